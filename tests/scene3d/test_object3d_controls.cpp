// The "3d Scene" dialog's controls as built and as the handlers change the scene's objects and
// light (no OpenGL needed: nothing here reads a drawn picture).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <vector>

#include "scene3d/object3d_form.h"

namespace brm {
namespace {

TEST(Object3dControls, TheTextDepthBoxRunsFromZeroToAHundredAndStartsAtSix) {
  TObject3dForm form;
  EXPECT_EQ(form.SpinEdit2->minimum(), 0);
  EXPECT_EQ(form.SpinEdit2->maximum(), 100);
  EXPECT_EQ(form.SpinEdit2->value(), 6);
}

// The dialog after its first show, without a scene window: it opens with a sphere selected.
struct TShownForm {
  TObject3dForm form;
  TShownForm() {
    form.SetPictureSize(40, 30);
    form.FormShow();
  }
};

TEST(Object3dControls, LightBarsMoveTheLightAndTheResetPutsItBack) {
  TShownForm s;
  Tlight& light = s.form.Light();
  // Each bar gives the light's position a twentieth of its value: x, y and z.
  s.form.GaugeBar6->setValue(40);
  s.form.GaugeBar7->setValue(-30);
  s.form.GaugeBar8->setValue(-100);
  EXPECT_FLOAT_EQ(light.Vertex.Point.X, 2.0f);
  EXPECT_FLOAT_EQ(light.Vertex.Point.Y, -1.5f);
  EXPECT_FLOAT_EQ(light.Vertex.Point.Z, -5.0f);
  light.SetDirection(1, 2, 3);
  s.form.SpeedButton13Click();
  EXPECT_EQ(s.form.GaugeBar6->value(), 0);
  EXPECT_EQ(s.form.GaugeBar7->value(), 0);
  EXPECT_EQ(s.form.GaugeBar8->value(), -4);
  EXPECT_FLOAT_EQ(light.Vertex.Point.X, 0.0f);
  EXPECT_FLOAT_EQ(light.Vertex.Point.Y, 0.0f);
  EXPECT_FLOAT_EQ(light.Vertex.Point.Z, 0.0f);
  EXPECT_FLOAT_EQ(light.Vertex.X, 0.0f);
  EXPECT_FLOAT_EQ(light.Vertex.Y, 0.0f);
  EXPECT_FLOAT_EQ(light.Vertex.Z, -4.0f);
}

TEST(Object3dControls, ObjectResetReturnsTheSphereAndTurnsItBack) {
  TShownForm s;
  Tentity* sphere = s.form.Selected();
  ASSERT_NE(sphere, nullptr);
  s.form.GaugeBar9->setValue(5);  // depth: z = 5 - 30
  EXPECT_FLOAT_EQ(sphere->Position[2], -25.0f);
  sphere->Position[0] = 3;
  sphere->Position[1] = -2;
  sphere->Rotation[0] = sphere->Rotation[1] = sphere->Rotation[2] = 45;
  s.form.SpeedButton1Click();
  EXPECT_FLOAT_EQ(sphere->Position[0], 0.0f);
  EXPECT_FLOAT_EQ(sphere->Position[1], 0.0f);
  EXPECT_FLOAT_EQ(sphere->Position[2], -10.0f);
  EXPECT_FLOAT_EQ(sphere->Rotation[0], 1.0f);
  EXPECT_FLOAT_EQ(sphere->Rotation[1], 1.0f);
  EXPECT_FLOAT_EQ(sphere->Rotation[2], 0.0f);
  EXPECT_EQ(s.form.GaugeBar9->value(), 20);
}

TEST(Object3dControls, OnlyTheFirstShowAddsTheOpeningObject) {
  TObject3dForm form;
  form.SetPictureSize(40, 30);
  for (int shown = 1; shown <= 3; ++shown) {
    form.show();
    form.hide();
    SCOPED_TRACE(shown);
    ASSERT_EQ(form.Objects().size(), 1u);
    ASSERT_EQ(form.ListBox1->count(), 1);
    EXPECT_EQ(form.ListBox1->item(0)->text(), "Sphere");
  }
}

TEST(Object3dControls, EachBarChangesOnlyItsOwnValueOfTheSelectedConeOrTheLight) {
  TShownForm s;
  s.form.SpeedButton8Click();  // adds a cone and selects it
  auto* cone = dynamic_cast<T3DCone*>(s.form.Selected());
  ASSERT_NE(cone, nullptr);
  const Tmypoint& light = s.form.Light().Vertex.Point;
  // Every value one of the bars sets, in one row.
  auto values = [&] {
    return std::vector<float>{cone->Scale[0],
                              cone->Scale[1],
                              cone->Scale[2],
                              cone->BottomRadius,
                              cone->Position[2],
                              cone->Rotation[0],
                              cone->Rotation[1],
                              cone->Rotation[2],
                              light.X,
                              light.Y,
                              light.Z};
  };
  struct Case {
    QScrollBar* bar;
    int position;
    size_t index;  // of the value in the row
    float value;
  } cases[] = {
      {s.form.GaugeBar4, 30, 3, 1.5f},   {s.form.GaugeBar1, 50, 0, 2.5f},     {s.form.GaugeBar2, 10, 1, 0.5f},
      {s.form.GaugeBar3, 70, 2, 3.5f},   {s.form.GaugeBar9, 5, 4, -25.0f},    {s.form.GaugeBar10, 90, 5, 90.0f},
      {s.form.GaugeBar11, 45, 6, 45.0f}, {s.form.GaugeBar12, 180, 7, 180.0f}, {s.form.GaugeBar6, 40, 8, 2.0f},
      {s.form.GaugeBar7, -30, 9, -1.5f}, {s.form.GaugeBar8, -100, 10, -5.0f}, {s.form.GaugeBar4, 0, 3, 0.0f},
  };
  for (const Case& c : cases) {
    std::vector<float> expected = values();
    expected[c.index] = c.value;
    c.bar->setValue(c.position);
    EXPECT_EQ(values(), expected) << c.bar->objectName().toStdString() << " at " << c.position;
  }
}

TEST(Object3dControls, AmbientLightSwitchesAndTheSidesBox) {
  TShownForm s;
  Tlight& light = s.form.Light();
  EXPECT_EQ(light.Kind, 1);  // a spot at creation
  s.form.SRCheckBox1->click();
  EXPECT_EQ(light.Kind, 2);
  s.form.SRCheckBox1->click();
  EXPECT_EQ(light.Kind, 1);
  s.form.pc1->trigger();  // the menu item toggles its check
  EXPECT_TRUE(s.form.pc1->isChecked());
  EXPECT_EQ(light.Kind, 2);
  s.form.pc1->trigger();
  EXPECT_EQ(light.Kind, 1);
  s.form.Label4Click();
  EXPECT_EQ(light.Kind, 2);
  // The sides of the selected sphere follow the box.
  s.form.SpinEdit1->setValue(30);
  EXPECT_EQ(s.form.Selected()->Sides, 30);
}

TEST(Object3dControls, TheChosenFillColourGoesToTheSwatchAndTheSelectedObject) {
  TShownForm s;
  Tentity* sphere = s.form.Selected();
  ASSERT_NE(sphere, nullptr);
  s.form.SetColor(0x0000FF);
  sphere->SetColor(0xFF, 0, 0);
  TColor offered = 0;
  s.form.ChooseColor = [&](TColor& c) {
    offered = c;
    return false;  // cancelled: nothing changes
  };
  s.form.FillPatternButtonClick();
  EXPECT_EQ(offered, TColor(0x0000FF));
  EXPECT_EQ(s.form.Color(), TColor(0x0000FF));
  EXPECT_EQ(sphere->Color[0], 0xFF);
  EXPECT_EQ(sphere->Color[1], 0);
  s.form.ChooseColor = [](TColor& c) {
    c = 0x336699;  // blue 0x33, green 0x66, red 0x99
    return true;
  };
  s.form.FillPatternButtonClick();
  EXPECT_EQ(s.form.Color(), TColor(0x336699));
  EXPECT_EQ(sphere->Color[0], 0x99);
  EXPECT_EQ(sphere->Color[1], 0x66);
  EXPECT_EQ(sphere->Color[2], 0x33);
}

TEST(Object3dControls, TheRightColumnLinesUpBesideTheScene) {
  // The labels, buttons and panels of the right column start on one line, 8 pixels right of the
  // scene's frame; the cone panel reaches as far right as the name box above it, and its bar to
  // the panel's own edge.
  TObject3dForm form;
  auto* scroll = qobject_cast<QScrollArea*>(form.Panel2->parentWidget()->parentWidget());
  ASSERT_NE(scroll, nullptr);
  const int left = scroll->geometry().right() + 1 + 8;
  EXPECT_EQ(left, 456);
  const QWidget* column[] = {form.SpeedButton1, form.Label9, form.Label13, form.Conepanel,
                             form.Label3,       form.Label5, form.Label1,  form.ListBox1};
  for (const QWidget* w : column) EXPECT_EQ(w->x(), left) << w->objectName().toStdString();
  EXPECT_EQ(form.Conepanel->geometry().right(), form.Edit1->geometry().right());
  EXPECT_EQ(form.GaugeBar4->geometry().right(), form.Conepanel->width() - 1);
}

}  // namespace
}  // namespace brm
