// The OpenGL scene and the "3d Scene" dialog on Mesa's software renderer: the objects it opens
// with, the two pictures OK renders, wire frames, text, and the controls' states.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>

#include "scene3d/object3d_form.h"
#include "shared/controls/four_way_spinner.h"

namespace brm {
namespace {

// Counts and bounding box of the white pixels of a mask, and whether it holds only black and
// white.
struct TMaskFacts {
  int White = 0, Other = 0;
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
};

TMaskFacts MaskFacts(const TBitmap32& mask) {
  TMaskFacts f;
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) {
      const TColor32 c = mask.GetPixel(x, y) & 0xFFFFFF;
      if (c == 0xFFFFFF) {
        ++f.White;
        f.Left = std::min(f.Left, x), f.Right = std::max(f.Right, x);
        f.Top = std::min(f.Top, y), f.Bottom = std::max(f.Bottom, y);
      } else if (c != 0) {
        ++f.Other;
      }
    }
  return f;
}

// A dialog with pictures of 200 x 150, shown once (its first object made), in the colour given.
struct TSceneRig {
  TObject3dForm form;
  explicit TSceneRig(bool text, TColor color = 0x0000FF) {
    form.StartWithText = text;
    form.SetPictureSize(200, 150);
    form.SetColor(color);
    form.FormShow();
    form.FormActivate();
  }
};

TEST(SceneDialog, TheSceneHasAnOpenGLContext) {
  TSceneRig rig(false);
  ASSERT_TRUE(rig.form.Scene().Active) << "no OpenGL: run under xvfb-run with Mesa";
  EXPECT_FALSE(rig.form.Scene().Renderer().empty());
  const QImage picture = rig.form.Picture();
  ASSERT_EQ(picture.size(), QSize(200, 150));
  EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));  // the window clears to black
  int lit = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) lit += picture.pixel(x, y) != qRgb(0, 0, 0);
  EXPECT_GT(lit, 2000);                              // about the sphere's disc of 28 pixels' radius
  EXPECT_NE(picture.pixel(100, 75), qRgb(0, 0, 0));  // the sphere is lit in the middle
}

TEST(SceneDialog, OpensWithATextInTextModeElseASphereInTheCallersColour) {
  {
    TSceneRig rig(true);
    ASSERT_EQ(rig.form.Objects().size(), 1u);
    ASSERT_EQ(rig.form.ListBox1->count(), 1);
    EXPECT_EQ(rig.form.ListBox1->item(0)->text(), "Text");
    auto* text = dynamic_cast<T3Dtext*>(rig.form.Objects()[0].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "Morrowvane");
    EXPECT_EQ(text->Caption, "Morrowvane");
    EXPECT_EQ(text->ListBase, 500);
    EXPECT_EQ(text->Position[0], -1.0f);
    EXPECT_EQ(text->Position[1], 1.0f);
    EXPECT_EQ(text->Position[2], -10.0f);
    EXPECT_EQ(rig.form.SelectedIndex(), 0);
  }
  TSceneRig rig(false, 0x20A040);
  ASSERT_EQ(rig.form.Objects().size(), 1u);
  EXPECT_EQ(rig.form.ListBox1->item(0)->text(), "Sphere");
  const Tentity& sphere = *rig.form.Objects()[0];
  EXPECT_EQ(sphere.Kind(), TEntityKind::Sphere);
  EXPECT_EQ(sphere.Sides, 12);
  EXPECT_EQ(sphere.Position[2], -10.0f);
  EXPECT_EQ(sphere.Position[0], 0.0f);
  EXPECT_EQ((std::array<int, 3>{sphere.Color[0], sphere.Color[1], sphere.Color[2]}),
            (std::array<int, 3>{0x40, 0xA0, 0x20}));
}

TEST(SceneDialog, OkRendersAMaskWhereTheSceneCoversAndTheLitSceneOnWhite) {
  TSceneRig rig(false);
  rig.form.QelBitBtn1Click();
  const TMaskFacts f = MaskFacts(rig.form.MaskBitmap());
  EXPECT_EQ(f.Other, 0);  // black and white only
  // A sphere of radius 1 at distance 10 under a 30 degree field of view over 150 rows: about 28
  // pixels of radius around the centre.
  const double r = std::tan(std::asin(0.1)) / std::tan(M_PI / 12) * 75;
  EXPECT_NEAR(f.White, M_PI * r * r, 0.08 * M_PI * r * r);
  EXPECT_NEAR((f.Left + f.Right) / 2.0, 99.5, 1.5);
  EXPECT_NEAR((f.Top + f.Bottom) / 2.0, 74.5, 1.5);
  EXPECT_NEAR(f.Right - f.Left + 1, 2 * r, 3);
  // The image: white outside the mask, the sphere's red inside.
  const TBitmap32& image = rig.form.ImageBitmap();
  ASSERT_EQ(image.Width(), 200);
  EXPECT_EQ(image.GetPixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
  const TColor32 middle = image.GetPixel(100, 75);
  EXPECT_GT(RedComponent(middle), GreenComponent(middle));
  EXPECT_GT(RedComponent(middle), BlueComponent(middle));
}

TEST(SceneDialog, AWireFrameMaskHoldsItsLinesOnly) {
  TSceneRig solid(false), wire(false);
  wire.form.CheckBox1->setChecked(true);
  wire.form.CheckBox1Click();
  EXPECT_EQ(wire.form.Objects()[0]->Style, 1);
  solid.form.QelBitBtn1Click();
  wire.form.QelBitBtn1Click();
  const TMaskFacts s = MaskFacts(solid.form.MaskBitmap()), w = MaskFacts(wire.form.MaskBitmap());
  EXPECT_GT(w.White, 20);
  EXPECT_LT(w.White, s.White / 2);
  // The lines reach as far as the solid sphere does.
  EXPECT_NEAR(w.Left, s.Left, 3);
  EXPECT_NEAR(w.Right, s.Right, 3);
  EXPECT_NEAR(w.Top, s.Top, 3);
  EXPECT_NEAR(w.Bottom, s.Bottom, 3);
}

TEST(SceneDialog, TextIsExtrudedFromGlyphOutlinesAndNotScaled) {
  TSceneRig rig(true);
  rig.form.QelBitBtn1Click();
  const TMaskFacts plain = MaskFacts(rig.form.MaskBitmap());
  EXPECT_GT(plain.White, 200);
  EXPECT_EQ(plain.Other, 0);
  // Starts right of the centre's left by its x of -1 and reads left to right.
  EXPECT_GT(plain.Right - plain.Left, 3 * (plain.Bottom - plain.Top));
  Tentity& text = *rig.form.Objects()[0];
  text.Scale[0] = text.Scale[1] = text.Scale[2] = 3;
  rig.form.QelBitBtn1Click();
  const TMaskFacts scaled = MaskFacts(rig.form.MaskBitmap());
  EXPECT_EQ(scaled.White, plain.White);

  // A text longer than 255 characters is cut to 255.
  rig.form.Edit1->setText(QString(300, QChar('W')));
  auto& t = dynamic_cast<T3Dtext&>(text);
  EXPECT_EQ(t.TextLength(), 255);
  EXPECT_EQ(t.Caption.size(), 255u);
}

TEST(SceneDialog, ConeApexChangesTheSelectedConeOnlyAndDeletingTheLastObjectDisablesTheControls) {
  TSceneRig rig(false);
  rig.form.SpeedButton8Click();
  rig.form.SpeedButton8Click();
  ASSERT_EQ(rig.form.Objects().size(), 3u);
  EXPECT_EQ(rig.form.SelectedIndex(), 2);
  EXPECT_TRUE(rig.form.GaugeBar4->isVisibleTo(&rig.form));
  rig.form.GaugeBar4->setValue(40);
  auto* first = dynamic_cast<T3DCone*>(rig.form.Objects()[1].get());
  auto* second = dynamic_cast<T3DCone*>(rig.form.Objects()[2].get());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(second->BottomRadius, 2.0f);
  EXPECT_EQ(first->BottomRadius, 1.0f);

  // The move spinner moves the selected object by 0.1.
  rig.form.OvcFourWaySpinner1Click(fwRight);
  EXPECT_FLOAT_EQ(second->Position[0], 0.1f);
  rig.form.OvcFourWaySpinner1Click(fwUp);
  EXPECT_FLOAT_EQ(second->Position[1], 0.1f);

  while (!rig.form.Objects().empty()) rig.form.SpeedButton16Click();
  EXPECT_EQ(rig.form.SelectedIndex(), -1);
  EXPECT_EQ(rig.form.ListBox1->count(), 0);
  for (QWidget* w : std::initializer_list<QWidget*>{rig.form.GaugeBar1, rig.form.GaugeBar9, rig.form.GaugeBar12,
                                                    rig.form.OvcFourWaySpinner1, rig.form.SpinEdit1, rig.form.DupBtn,
                                                    rig.form.CheckBox1, rig.form.ListBox1, rig.form.Edit1})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  // Adding an object enables them again.
  rig.form.SpeedButton4Click();
  EXPECT_TRUE(rig.form.GaugeBar1->isEnabled());
  EXPECT_EQ(rig.form.ListBox1->item(0)->text(), "Cube");
}

TEST(SceneDialog, RenderedTextShowsTheGlyphOfEachCharacterItself) {
  // A glyph drawn from its neighbour's list would show ' ' for '!' (nothing) and ',' for '-'.
  struct Case {
    const char* text;
    bool tall;  // the glyph's mask is more than twice as tall as wide, else wider than tall
  } cases[] = {{"!", true}, {"-", false}, {"l", true}};
  for (const Case& c : cases) {
    TSceneRig rig(true);
    rig.form.Edit1->setText(QString::fromLatin1(c.text));
    ASSERT_EQ(dynamic_cast<T3Dtext&>(*rig.form.Objects()[0]).Caption, c.text);
    rig.form.QelBitBtn1Click();
    const TMaskFacts f = MaskFacts(rig.form.MaskBitmap());
    EXPECT_GT(f.White, 10) << c.text;
    if (f.White <= 10) continue;
    const int w = f.Right - f.Left + 1, h = f.Bottom - f.Top + 1;
    if (c.tall)
      EXPECT_GT(h, 2 * w) << c.text << ": " << w << " x " << h;
    else
      EXPECT_GT(w, h) << c.text << ": " << w << " x " << h;
  }
}

int LitPixels(const QImage& picture) {
  int lit = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) lit += picture.pixel(x, y) != qRgb(0, 0, 0);
  return lit;
}

TEST(SceneDialog, PreviewExtrusionTakesAFifthOfTheDepthBox) {
  TSceneRig rig(true);
  auto& text = dynamic_cast<T3Dtext&>(*rig.form.Objects()[0]);
  struct Case {
    int depth;  // -1: the box as the dialog opens
    float extrusion;
  } cases[] = {{-1, 1.2f}, {0, 0.0f}, {13, 2.6f}, {100, 20.0f}};
  for (const Case& c : cases) {
    if (c.depth >= 0) rig.form.SpinEdit2->setValue(c.depth);
    rig.form.SpeedButton2Click();
    EXPECT_FLOAT_EQ(text.Extrusion, c.extrusion) << c.depth;
  }
}

TEST(SceneDialog, DeletingOneOfTwoTextsKeepsTheSharedGlyphsOfTheOther) {
  TSceneRig rig(true);
  const int one = LitPixels(rig.form.Picture());
  EXPECT_GT(one, 100);
  rig.form.SpeedButton11Click();
  ASSERT_EQ(rig.form.Objects().size(), 2u);
  rig.form.SpeedButton16Click();  // the second text, selected
  ASSERT_EQ(rig.form.Objects().size(), 1u);
  EXPECT_EQ(LitPixels(rig.form.Picture()), one);
}

TEST(SceneDialog, DuplicateCopiesPlaceAndScaleButTakesTheDepthBar) {
  TSceneRig rig(false);
  Tentity& sphere = *rig.form.Objects()[0];
  sphere.Rotation[1] = 30;
  sphere.Scale[0] = 2;
  sphere.Position[0] = 0.5f;
  rig.form.GaugeBar9->blockSignals(true);
  rig.form.GaugeBar9->setValue(25);
  rig.form.GaugeBar9->blockSignals(false);
  rig.form.DupBtnClick();
  ASSERT_EQ(rig.form.Objects().size(), 2u);
  const Tentity& copy = *rig.form.Objects()[1];
  EXPECT_EQ(copy.Kind(), TEntityKind::Sphere);
  EXPECT_EQ(copy.Rotation[1], 30.0f);
  EXPECT_EQ(copy.Scale[0], 2.0f);
  EXPECT_EQ(copy.Position[0], 0.5f);
  EXPECT_EQ(copy.Position[2], -5.0f);
  EXPECT_EQ(rig.form.ListBox1->item(1)->text(), "Sphere");
}

// The rendered pictures turn each object about x, then y, then z: a sphere stretched along x lies
// wide, and turned a quarter about the view axis (z) it stands tall.
TEST(SceneDialog, OkTurnsObjectsAboutTheViewAxis) {
  for (const float turn : {0.0f, 90.0f}) {
    SCOPED_TRACE(turn);
    TSceneRig rig(false);
    Tentity& sphere = *rig.form.Objects()[0];
    sphere.Scale[0] = 3;
    sphere.Rotation[2] = turn;
    rig.form.QelBitBtn1Click();
    const TMaskFacts f = MaskFacts(rig.form.MaskBitmap());
    ASSERT_GT(f.White, 0);
    const int wide = f.Right - f.Left + 1, tall = f.Bottom - f.Top + 1;
    if (turn == 0.0f)
      EXPECT_GT(wide, 2 * tall);
    else
      EXPECT_GT(tall, 2 * wide);
  }
}

}  // namespace
}  // namespace brm
