// The effects dialog's frame: its pages and their numbers, Apply, Undo and Redo with the alpha,
// the preview, the shared page controls (swatches, folders, the filter list, the file edit,
// centre picking) and the plug-in page without a host.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/test_util.h"
#include "effects/add_filter_form.h"
#include "effects/catalogue/catalogue.h"
#include "effects/catalogue/plugins.h"
#include "effects/frame/effect_identity.h"
#include "effects/frame/effects_form.h"
#include "palettes/color_palette.h"
#include "platform/alerts.h"
#include "raster/color32.h"
#include "raster/effects.h"
#include "raster/filters.h"
#include "shared/controls/shape.h"
#include "shared/help_routing.h"

namespace brm {
namespace {

using test::TTempDir;

// The user's folders point into a fresh folder for each test (the filter file lives there).
struct EffectsFormTest : ::testing::Test {
  TTempDir dir;
  std::string oldData;
  void SetUp() override {
    if (const char* d = std::getenv("XDG_DATA_HOME")) oldData = d;
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    std::filesystem::create_directories((dir / "data") + "/brightmere");
  }
  void TearDown() override {
    if (oldData.empty())
      unsetenv("XDG_DATA_HOME");
    else
      setenv("XDG_DATA_HOME", oldData.c_str(), 1);
  }
};

// A picture whose pixels differ, half transparent in places.
void Paint(TBitmap32& b, int32_t w, int32_t h) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.SetPixel(x, y, Color32FromRGBA(uint8_t(20 + x % 200), uint8_t(30 + y % 200), 90, uint8_t(60 + (x + y) % 100)));
}

struct Picture : TBitmap32 {
  Picture(int32_t w, int32_t h) { Paint(*this, w, h); }
};

std::vector<TColor32> Pixels(const TBitmap32& b) { return {b.Bits(), b.Bits() + size_t(b.Width()) * b.Height()}; }

// The form on its "Fuzz Edge" page over a small picture, and that page's colour swatch.
TEffectSwatch* FuzzEdgeSwatch(TEffectsForm& form) {
  form.LoadSource(Picture(20, 20), false);
  form.ShowPage("Fuzz Edge");
  form.FormShow();
  return form.Swatch("MVShape2");
}

// The picture brightened by `amount` on every channel, opaque.
std::vector<TColor32> Brightened(const TBitmap32& b, int32_t amount) {
  TBitmap32 out;
  out.SetSize(b.Width(), b.Height());
  AdjustBrightness(out, b, amount, true, true, true);
  return Pixels(out);
}

std::vector<TColor32> Opaque(const TBitmap32& b) {
  std::vector<TColor32> p = Pixels(b);
  for (TColor32& c : p) c |= 0xFF000000u;
  return p;
}

TEffectControl Spin(const std::string& name, int32_t def = 0) {
  TEffectControl c;
  c.Kind = TEffectControlKind::SpinEdit;
  c.Name = name;
  c.Bounded = false;
  c.Default = def;
  return c;
}

// Pages standing in for those of the catalogue that the tests need, with the controls the frame
// reads by name; the real Brightness and Plugins pages come from the catalogue.
struct TTestPages {
  TEffectPage blur, pinch, lens, fuzz, user, watermark, through;
  int32_t throughRuns = 0;
  TTestPages() {
    // "Blur" inverts colours, alpha pass first.
    blur.Caption = "Blur";
    blur.FiltersAlphaFirst = true;
    blur.Apply = [](TEffectImages& images, TBitmap32& target, const TEffectValues&, const TEffectContext&) {
      target.Assign(&images.Work);
      InvertColors(target);
    };
    pinch.Caption = "Pinch";
    pinch.Controls = {Spin("SpinEdit42"), Spin("SpinEdit43")};
    lens.Caption = "Lens";
    TEffectControl fish;
    fish.Kind = TEffectControlKind::RadioButton;
    fish.Name = "RadioButton3";
    fish.Default = 1;
    fish.Group = "lens";
    TEffectControl bubble = fish;
    bubble.Name = "RadioButton4";
    bubble.Default = 0;
    lens.Controls = {fish, bubble, Spin("SpinEdit33", 7), Spin("SpinEdit34", 9)};
    fuzz.Caption = "Fuzz Edge";
    TEffectControl swatch;
    swatch.Kind = TEffectControlKind::Swatch;
    swatch.Name = "MVShape2";
    fuzz.Controls = {swatch};
    user.Caption = "User Defined";
    TEffectControl list;
    list.Kind = TEffectControlKind::FilterList;
    list.Name = "ComboBox3";
    user.Controls = {list};
    for (int i = 3; i <= 27; ++i) user.Controls.push_back(Spin("SpinEdit" + std::to_string(i)));
    user.Controls.push_back(Spin("SpinEdit28"));
    user.Controls.push_back(Spin("SpinEdit39", 1));
    watermark.Caption = "WaterMark";
    TEffectControl file;
    file.Kind = TEffectControlKind::FileEdit;
    file.Name = "Edit5";
    watermark.Controls = {file, Spin("SpinEdit44"), Spin("SpinEdit45")};
    // "Threshold" previews through the result image and applies on it.
    through.Caption = "Threshold";
    through.Controls = {Spin("threshholdbar", 120)};
    through.PreviewThroughResult = true;
    through.ResultIn = TEffectResultPlace::Result;
    through.Apply = [](TEffectImages& images, TBitmap32&, const TEffectValues&, const TEffectContext&) {
      images.Result.Assign(&images.Effect);
      images.Result.Clear(0xFF000000u);
    };
    through.Preview = [this](TEffectImages& images, const TEffectValues&, const TEffectContext&) {
      ++throughRuns;
      images.Result.Clear(0xFFFFFFFFu);
    };
  }
  std::function<const TEffectPage*(const std::string&)> Finder() {
    return [this](const std::string& caption) -> const TEffectPage* {
      for (const TEffectPage* p : {&blur, &pinch, &lens, &fuzz, &user, &watermark, &through})
        if (p->Caption == caption) return p;
      return FindEffectPage(caption);
    };
  }
};

TEST(EffectIdentity, TheFortySixPagesTheirNumbersAndHelp) {
  const std::vector<TEffectIdentity>& table = EffectIdentities();
  ASSERT_EQ(table.size(), 46u);
  EXPECT_STREQ(table.front().Caption, "Acid Wash");
  EXPECT_STREQ(table.back().Caption, "Whirlpool");
  // Every page number 0..45 once.
  std::vector<int> seen(46, 0);
  for (const TEffectIdentity& e : table) {
    ASSERT_GE(e.PageNumber, 0);
    ASSERT_LT(e.PageNumber, 46);
    ++seen[size_t(e.PageNumber)];
  }
  for (int n : seen) EXPECT_EQ(n, 1);
  struct Case {
    int32_t page;
    const char* caption;
  };
  for (const Case c : {Case{0, "Brightness"}, Case{17, "Detect Edges"}, Case{45, "Color Correction"},
                       Case{99, "Brightness"}, Case{32, "Plugins"}, Case{43, "WaterMark"}})
    EXPECT_EQ(EffectCaptionOfPage(c.page), c.caption) << c.page;
  EXPECT_EQ(EffectCaptionOfPage(46), "");
  struct Help {
    const char* caption;
    int32_t context;
  };
  for (const Help h : {Help{"Blur", 151}, Help{"Acid Wash", 3220}, Help{"Enhance Photo", 3230},
                       Help{"Color Correction", 0}, Help{"brightness", 152}})
    EXPECT_EQ(EffectHelpContext(h.caption), h.context) << h.caption;
}

TEST_F(EffectsFormTest, TheListHoldsThePagesInOrderAndChoosesThePageByItsEntry) {
  TEffectsForm form;
  ASSERT_EQ(form.ListBox1->count(), 46);
  for (int i = 0; i < 46; ++i)
    EXPECT_EQ(form.ListBox1->item(i)->text().toStdString(), EffectIdentities()[size_t(i)].Caption);
  EXPECT_EQ(form.PageCaption(), "Gamma Correction");
  form.ShowPage("detect edges");
  EXPECT_EQ(form.PageCaption(), "Detect Edges");
  EXPECT_EQ(form.ListBox1->currentRow(), 11);
  form.ListBox1->setCurrentRow(3);
  form.ListBox1Click();
  EXPECT_EQ(form.PageCaption(), "Blur");
  EXPECT_EQ(form.Notebook1->currentIndex(), 3);
}

// The bars and lists of a page start in one column, whatever the length of their captions.
TEST_F(EffectsFormTest, ThePageControlsStartInOneColumn) {
  TEffectsForm form;
  form.show();
  struct Case {
    const char* Page;
    std::vector<const char*> Controls;
  };
  const Case cases[] = {
      {"Hue and Saturation", {"HueBar", "satbar", "hbrightbar", "ComboBox1"}},
      {"Gamma Correction", {"gammabrightbar", "Gammacbar", "Gammaredbar", "GammaGreenBar", "gammabluebar"}},
  };
  for (const Case& c : cases) {
    form.ShowPage(c.Page);
    QApplication::processEvents();
    std::vector<int> lefts;
    for (const char* name : c.Controls) {
      QWidget* row = form.findChild<QWidget*>(QString(name) + ".Row");
      ASSERT_NE(row, nullptr) << name;
      QWidget* control = nullptr;
      for (QWidget* w : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QLabel*>(w) && w->isVisible()) {
          control = w;
          break;
        }
      ASSERT_NE(control, nullptr) << name;
      lefts.push_back(control->mapTo(&form, QPoint(0, 0)).x());
    }
    for (size_t i = 1; i < lefts.size(); ++i) EXPECT_EQ(lefts[i], lefts[0]) << c.Page << " " << c.Controls[i];
  }
}

// At the dialog's design size every page shows its captions whole (no label, check box or radio
// button is narrower than its text) and its controls at their full height (no bar, spin edit,
// list or caption is squeezed below the height it needs: a page with more rows than fit would
// draw its spin edits as lines).
TEST_F(EffectsFormTest, EveryPageShowsItsCaptionsAndControlsWhole) {
  TEffectsForm form;
  form.resize(697, 434);
  form.show();
  std::vector<std::string> cut, squeezed;
  for (const TEffectIdentity& e : EffectIdentities()) {
    form.ShowPage(e.Caption);
    QApplication::processEvents();
    for (QWidget* w : form.Notebook1->currentWidget()->findChildren<QWidget*>()) {
      if (!w->isVisible() || w->objectName().startsWith("qt_")) continue;
      if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QScrollBar*>(w) || qobject_cast<QComboBox*>(w) ||
          qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w)) {
        const int needed = w->minimumSizeHint().height();
        if (w->height() < needed)
          squeezed.push_back(std::string(e.Caption) + ": " + w->metaObject()->className() + " '" +
                             w->objectName().toStdString() + "' " + std::to_string(w->height()) + " < " +
                             std::to_string(needed));
      }
      QString text;
      if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap())
        text = l->text();
      else if (auto* b = qobject_cast<QAbstractButton*>(w);
               b && (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)))
        text = b->text();
      if (text.trimmed().isEmpty() || text.contains('<')) continue;
      if (w->width() < w->sizeHint().width())
        cut.push_back(std::string(e.Caption) + ": '" + text.toStdString() + "' " + std::to_string(w->width()) + " < " +
                      std::to_string(w->sizeHint().width()));
    }
  }
  EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
  EXPECT_TRUE(squeezed.empty()) << ::testing::PrintToString(squeezed);
}

// The bottom row: Apply, Undo and Redo, then OK, Cancel and Help. OK is the default button (Enter
// presses it) and closes with OK once an Apply has enabled it; Cancel closes with Cancel.
TEST_F(EffectsFormTest, OkIsTheDefaultButtonAndClosesWithOkCancelWithCancel) {
  TEffectsForm form;
  const Picture source(12, 8);
  form.LoadSource(source, false);
  form.ShowPage("Brightness");
  form.FormShow();
  const std::vector<QPushButton*> row = {form.BitBtn5, form.UndoBtn, form.spSkinButton1,
                                         form.BitBtn2, form.BitBtn3, form.BitBtn4};
  const std::vector<QString> captions = {"Apply", "Undo", "Redo", "OK", "Cancel", "&Help"};
  for (size_t i = 0; i < row.size(); ++i) {
    EXPECT_EQ(row[i]->text(), captions[i]);
    EXPECT_EQ(row[i]->isDefault(), row[i] == form.BitBtn2) << captions[i].toStdString();
  }
  EXPECT_FALSE(form.BitBtn2->isEnabled());
  form.BitBtn5Click();
  ASSERT_TRUE(form.BitBtn2->isEnabled());
  form.setResult(-1);
  form.BitBtn2->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  form.setResult(-1);
  form.BitBtn3->click();
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(EffectsFormTest, ApplyUndoRedoFollowThePageBaseAndBrightnessAccumulates) {
  TEffectsForm form;
  const Picture source(30, 20);
  form.LoadSource(source, false);
  form.ShowPage("Brightness");
  form.FormShow();
  EXPECT_FALSE(form.BitBtn2->isEnabled());
  EXPECT_FALSE(form.UndoBtn->isEnabled());
  EXPECT_FALSE(form.spSkinButton1->isEnabled());
  EXPECT_EQ(form.PageValues().Int("brightbar"), 10);
  const std::vector<TColor32> base = Opaque(source);
  EXPECT_EQ(Pixels(form.Images.Result), base);

  form.BitBtn5Click();
  EXPECT_TRUE(form.BitBtn2->isEnabled());
  EXPECT_TRUE(form.UndoBtn->isEnabled());
  EXPECT_EQ(Pixels(form.Images.Result), Brightened(source, 10));
  form.BitBtn5Click();
  EXPECT_EQ(Pixels(form.Images.Result), Brightened(source, 20));

  // Undo goes back to the page entry, past both Applies.
  form.UndoBtnClick();
  EXPECT_EQ(Pixels(form.Images.Result), base);
  EXPECT_FALSE(form.UndoBtn->isEnabled());
  EXPECT_TRUE(form.spSkinButton1->isEnabled());
  // Apply again; Redo then shows what this effect started from.
  form.SetControlValue("brightbar", 50);
  form.BitBtn5Click();
  EXPECT_EQ(Pixels(form.Images.Result), Brightened(source, 50));
  EXPECT_TRUE(form.spSkinButton1->isEnabled());
  form.spSkinButton1Click();
  EXPECT_EQ(Pixels(form.Images.Result), base);
  EXPECT_TRUE(form.UndoBtn->isEnabled());
  EXPECT_FALSE(form.spSkinButton1->isEnabled());

  // A page change keeps the result: Undo on the new page does not take it back.
  form.BitBtn5Click();
  const std::vector<TColor32> kept = Pixels(form.Images.Result);
  form.ShowPage("Acid Wash");
  form.UndoBtnClick();
  EXPECT_EQ(Pixels(form.Images.Result), kept);
}

TEST_F(EffectsFormTest, TheAlphaIsFilteredWithThePictureAndUndoRedoRestoreIt) {
  TTestPages pages;
  TEffectsForm form(nullptr, pages.Finder());
  const Picture source(16, 12);
  TBitmap32 alpha;
  AlphaToGrayscale(alpha, source);
  form.LoadSource(source, true);
  form.ShowPage("Blur");
  form.FormShow();
  form.BitBtn5Click();
  // Both passes inverted: the picture and its alpha.
  TBitmap32 inverted;
  inverted.Assign(&alpha);
  InvertColors(inverted);
  EXPECT_EQ(Pixels(form.Images.Alpha), Pixels(inverted));
  form.UndoBtnClick();
  EXPECT_EQ(Pixels(form.Images.Alpha), Pixels(alpha));
  form.spSkinButton1Click();
  EXPECT_EQ(Pixels(form.Images.Alpha), Pixels(inverted));
}

TEST_F(EffectsFormTest, AControlChangeAfterApplyOnAPagePreviewedThroughTheResultShowsThePageBaseAgain) {
  TTestPages pages;
  TEffectsForm form(nullptr, pages.Finder());
  const Picture source(20, 10);
  form.LoadSource(source, false);
  form.ShowPage("Threshold");
  form.FormShow();
  EXPECT_GT(pages.throughRuns, 0);
  // The preview came from the result image; the result was the page base again afterwards.
  EXPECT_EQ(form.Images.Preview.GetPixel(3, 3), 0xFFFFFFFFu);
  EXPECT_EQ(Pixels(form.Images.Result), Opaque(source));
  form.BitBtn5Click();
  EXPECT_EQ(form.Images.Result.GetPixel(0, 0), 0xFF000000u);
  form.SetControlValue("threshholdbar", 100);
  EXPECT_EQ(Pixels(form.Images.Result), Opaque(source));
}

TEST_F(EffectsFormTest, AnEmptySourceHasNoScaleAndEveryEffectLeavesItAlone) {
  TEffectsForm form;
  TBitmap32 empty;
  form.LoadSource(empty, false);
  form.ShowPage("Brightness");
  form.FormShow();
  EXPECT_EQ(form.Images.PreviewScaleX, 0.0f);
  EXPECT_EQ(form.Images.PreviewScaleY, 0.0f);
  form.BitBtn5Click();
  EXPECT_TRUE(form.Images.Result.Empty());
  form.Image321MouseDown(10, 10);
}

TEST_F(EffectsFormTest, PreviewClicksSetThePageCentre) {
  TTestPages pages;
  TEffectsForm form(nullptr, pages.Finder());
  form.LoadSource(Picture(244, 178), false);
  form.ShowPage("Pinch");
  form.FormShow();
  // Shown, the centre starts in the middle.
  EXPECT_EQ(form.PageValues().Int("SpinEdit42"), 122);
  EXPECT_EQ(form.PageValues().Int("SpinEdit43"), 89);
  form.Image321MouseDown(61, 44);
  EXPECT_EQ(form.PageValues().Int("SpinEdit42"), 122);
  EXPECT_EQ(form.PageValues().Int("SpinEdit43"), 88);
  form.Image321MouseDown(0, 1);
  EXPECT_EQ(form.PageValues().Int("SpinEdit42"), 0);
  EXPECT_EQ(form.PageValues().Int("SpinEdit43"), 2);

  // The Lens page takes a centre only for the bubble lens.
  form.ShowPage("Lens");
  form.Image321MouseDown(61, 44);
  EXPECT_EQ(form.PageValues().Int("SpinEdit33"), 7);
  EXPECT_EQ(form.PageValues().Int("SpinEdit34"), 9);
  form.SetControlValue("RadioButton4", 1);
  EXPECT_EQ(form.PageValues().Int("RadioButton3"), 0);
  form.Image321MouseDown(61, 44);
  EXPECT_EQ(form.PageValues().Int("SpinEdit33"), 122);
  EXPECT_EQ(form.PageValues().Int("SpinEdit34"), 88);
}

TEST_F(EffectsFormTest, TheSwatchChooserSetsEitherColourAndTheRampKeepsItsColours) {
  TTestPages pages;
  TEffectsForm form(nullptr, pages.Finder());
  TEffectSwatch* swatch = FuzzEdgeSwatch(form);
  ASSERT_NE(swatch, nullptr);
  // The field: hues across from full red at the top left, down to row 139; from row 140 on, what
  // the ramp leaves (its first and last columns, and its last row) stays white.
  EXPECT_EQ(WinColor(swatch->ChooserPicture.GetPixel(0, 0)), TColor(0x0000FF));
  EXPECT_NE(WinColor(swatch->ChooserPicture.GetPixel(0, 139)), TColor(0xFFFFFF));
  EXPECT_NE(WinColor(swatch->ChooserPicture.GetPixel(160, 139)), TColor(0xFFFFFF));
  for (const QPoint at : {QPoint(0, 140), QPoint(160, 140), QPoint(0, 158), QPoint(160, 158), QPoint(80, 159)})
    EXPECT_EQ(WinColor(swatch->ChooserPicture.GetPixel(at.x(), at.y())), TColor(0xFFFFFF)) << at.x() << "," << at.y();
  const TColor first = swatch->Shape->Color();
  // Right button: the second colour, which redraws the ramp towards it.
  const TColor field = WinColor(swatch->ChooserPicture.GetPixel(40, 20));
  swatch->ChooserMouseUp(Qt::RightButton, 40, 20);
  EXPECT_EQ(swatch->Shape->Color2(), field);
  EXPECT_EQ(swatch->Shape->Color(), first);
  EXPECT_EQ(form.PageValues().Int("MVShape2.Color2"), field);
  // The ramp runs from the first colour to (within a step of) the second.
  EXPECT_EQ(WinColor(swatch->ChooserPicture.GetPixel(1, 150)), first);
  const TColor32 rampEnd = swatch->ChooserPicture.GetPixel(159, 150);
  const TColor32 want = Color32(field);
  EXPECT_NEAR(RedComponent(rampEnd), RedComponent(want), 2);
  EXPECT_NEAR(GreenComponent(rampEnd), GreenComponent(want), 2);
  EXPECT_NEAR(BlueComponent(rampEnd), BlueComponent(want), 2);
  // A click in the ramp takes its colour and leaves the ramp as it was.
  const std::vector<TColor32> before = Pixels(swatch->ChooserPicture);
  const TColor ramp = WinColor(swatch->ChooserPicture.GetPixel(80, 150));
  swatch->ChooserMouseUp(Qt::LeftButton, 80, 150);
  EXPECT_EQ(swatch->Shape->Color(), ramp);
  EXPECT_EQ(Pixels(swatch->ChooserPicture), before);
  // The palette's colour is taken also when the pop-up is cancelled.
  form.RunColorPalette = [](TColorPalette& p) {
    p.QelBtn1.Color = 0x123456;
    return 2;
  };
  swatch->PaletteClick();
  EXPECT_EQ(swatch->Shape->Color(), 0x123456);
}

// A click anywhere on the chooser, its first and last columns and rows included, takes the colour
// under it; a release that ends past the chooser's edges (the button was pressed inside it and
// dragged out) leaves both colours as they were.
TEST_F(EffectsFormTest, TheSwatchChooserAnswersUpToItsEdgesAndNotPastThem) {
  TTestPages pages;
  TEffectsForm form(nullptr, pages.Finder());
  TEffectSwatch* swatch = FuzzEdgeSwatch(form);
  ASSERT_NE(swatch, nullptr);
  const int32_t w = swatch->ChooserPicture.Width(), h = swatch->ChooserPicture.Height();
  ASSERT_EQ(w, 161);
  ASSERT_EQ(h, 160);
  const auto release = [&](Qt::MouseButton button, QPoint at) {
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), swatch->Chooser->mapToGlobal(QPointF(at)), button,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(swatch->Chooser, &up);
  };
  const TColor unused = 0x010203;
  struct Case {
    QPoint at;
    Qt::MouseButton button;
  } inside[] = {
      {{0, 0}, Qt::LeftButton},      {{0, 70}, Qt::RightButton},       {{0, 139}, Qt::LeftButton},
      {{w - 1, 0}, Qt::RightButton}, {{w - 1, 100}, Qt::LeftButton},   {{40, 0}, Qt::LeftButton},
      {{0, h - 1}, Qt::RightButton}, {{w - 1, h - 1}, Qt::LeftButton}, {{80, h - 1}, Qt::LeftButton},
  };
  for (const Case& c : inside) {
    SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
    swatch->Shape->SetColor(unused);
    swatch->Shape->SetColor2(unused);
    const TColor under = WinColor(swatch->ChooserPicture.GetPixel(c.at.x(), c.at.y()));
    ASSERT_NE(under, unused);
    release(c.button, c.at);
    EXPECT_EQ(c.button == Qt::LeftButton ? swatch->Shape->Color() : swatch->Shape->Color2(), under);
  }
  for (const QPoint at : {QPoint(-1, 10), QPoint(w, 10), QPoint(10, -1), QPoint(10, h), QPoint(-5, -5)}) {
    SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
    swatch->Shape->SetColor(unused);
    swatch->Shape->SetColor2(unused);
    release(Qt::LeftButton, at);
    release(Qt::RightButton, at);
    EXPECT_EQ(swatch->Shape->Color(), unused);
    EXPECT_EQ(swatch->Shape->Color2(), unused);
  }
}

// Runs act on the "New Filter" dialog once it shows.
void WhenAddFilterUp(const std::function<void(TAddFilterForm&)>& act) {
  QTimer::singleShot(0, [act] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<TAddFilterForm*>(w); dialog && dialog->isVisible()) act(*dialog);
  });
}

TEST_F(EffectsFormTest, DeletingTheFirstFilterLeavesNoneSelected) {
  {
    std::ofstream out((dir / "data") + "/brightmere/BRM3Filters.brm", std::ios::binary);
    out << "Edge,0,0,0,0,0,0,0,-1,0,0,0,-1,5,-1,0,0,0,-1,0,0,0,0,0,0,0,0,1\r\n";
    out << "Soft,0,0,0,0,0,0,1,1,1,0,0,1,1,1,0,0,1,1,1,0,0,0,0,0,0,0,9\r\n";
  }
  TTestPages pages;
  TEffectsForm form(nullptr, pages.Finder());
  form.ShowPage("User Defined");
  auto* list = form.findChild<QComboBox*>("ComboBox3");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->currentIndex(), 0);
  EXPECT_EQ(form.PageValues().Int("SpinEdit15"), 5);
  form.SpeedButton4Click();
  EXPECT_EQ(list->count(), 1);
  EXPECT_EQ(list->currentIndex(), -1);
  EXPECT_EQ(form.Filters.ItemIndex(), -1);
  // The controls keep what they showed.
  EXPECT_EQ(form.PageValues().Int("SpinEdit15"), 5);
  // The page's New button asks for the name in the "New Filter" dialog, which starts with
  // "Filter" and carries the effects dialog's button captions. Cancel adds nothing.
  auto* add = form.findChild<QToolButton*>("SpeedButton3");
  ASSERT_NE(add, nullptr);
  std::string title, shownName, cancelCaption;
  WhenAddFilterUp([&](TAddFilterForm& dialog) {
    title = dialog.windowTitle().toStdString();
    shownName = dialog.Edit1->text().toStdString();
    cancelCaption = dialog.BitBtn2->text().toStdString();
    dialog.BitBtn2->click();
  });
  add->click();
  EXPECT_EQ(title, "New Filter");
  EXPECT_EQ(shownName, "Filter");
  EXPECT_EQ(cancelCaption, form.BitBtn3->text().toStdString());
  EXPECT_EQ(list->count(), 1);
  // A new filter named as another gives two of that name; it is selected and shows the identity.
  WhenAddFilterUp([](TAddFilterForm& dialog) {
    dialog.Edit1->setText("Soft");
    dialog.BitBtn1->click();
  });
  add->click();
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->itemText(0), "Soft");
  EXPECT_EQ(list->itemText(1), "Soft");
  EXPECT_EQ(list->currentIndex(), 1);
  EXPECT_EQ(form.PageValues().Int("SpinEdit15"), 1);
}

TEST_F(EffectsFormTest, TheWatermarkTakesOnlyABitmapFile) {
  TTestPages pages;
  TEffectsForm form(nullptr, pages.Finder());
  form.ShowPage("WaterMark");
  auto* edit = qobject_cast<QLineEdit*>(form.ControlWidget("Edit5"));
  ASSERT_NE(edit, nullptr);
  edit->setText("/pictures/mark.bmp");
  std::string answer = "/pictures/photo.jpg";
  form.ChoosePicture = [&](const std::string&) { return answer; };
  auto* browse = edit->parentWidget()->findChild<QToolButton*>();
  ASSERT_NE(browse, nullptr);
  browse->click();
  EXPECT_EQ(edit->text(), "/pictures/mark.bmp");
  answer = "/pictures/Other.BMP";
  browse->click();
  EXPECT_EQ(edit->text(), "/pictures/Other.BMP");
}

TEST_F(EffectsFormTest, FolderListsMatchBitmapsWithoutRegardToCaseAndBothBrowseButtonsStartAtTheTextureFolder) {
  const std::string textures = dir / "textures";
  std::filesystem::create_directories(textures);
  Picture(8, 8).SaveToFile(textures + "/wood.bmp");
  Picture(8, 8).SaveToFile(textures + "/STONE.BMP");
  std::ofstream(textures + "/broken.bmp") << "not a picture";
  std::ofstream(textures + "/note.png") << "x";
  std::vector<std::string> files = TEffectsForm::BitmapFiles(textures);
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0], textures + "/STONE.BMP");
  EXPECT_EQ(files[1], textures + "/broken.bmp");
  EXPECT_EQ(files[2], textures + "/wood.bmp");
  EXPECT_TRUE(TEffectsForm::BitmapFiles(dir / "missing").empty());

  // The texture list shows each bitmap by name (an unreadable one without its picture) and
  // chooses the first; the plug-in page's browse button starts at the texture folder and stores
  // its choice at once.
  TEffectPage texture;
  texture.Caption = "Texture";
  TEffectControl list;
  list.Kind = TEffectControlKind::FolderList;
  list.Name = "ListBox4";
  list.Echo = "Edit4";
  texture.Controls = {list};
  TEffectsForm form(nullptr, [&](const std::string& c) { return c == "Texture" ? &texture : FindEffectPage(c); });
  form.TextureDir = textures;
  form.SetControlText("Edit4", textures);
  std::string started;
  form.ChooseFolder = [&](const std::string& start) {
    started = start;
    return std::string(dir / "plugins");
  };
  std::string stored;
  form.OnPluginDir = [&](const std::string& f) { stored = f; };
  auto* textureList = form.findChild<QListWidget*>("ListBox4");
  ASSERT_NE(textureList, nullptr);
  ASSERT_EQ(textureList->count(), 3);
  QStringList names;
  for (int i = 0; i < 3; ++i) {
    names << textureList->item(i)->text();
    EXPECT_EQ(textureList->item(i)->icon().isNull(), textureList->item(i)->text() == "broken");
  }
  names.sort();
  EXPECT_EQ(names, (QStringList{"STONE", "broken", "wood"}));
  EXPECT_EQ(textureList->currentRow(), 0);
  EXPECT_FALSE(form.PageValues("Texture").Text("ListBox4").empty());
  // Naming the list chooses its entry for that file; the folder line keeps the folder.
  auto* folderEdit = form.findChild<QLineEdit*>("Edit4");
  ASSERT_NE(folderEdit, nullptr);
  const bool woodFirst = textureList->item(0)->text() == QStringLiteral("wood");
  const QString pick = woodFirst ? QStringLiteral("STONE") : QStringLiteral("wood");
  const std::string file = textures + (woodFirst ? "/STONE.BMP" : "/wood.bmp");
  form.SetControlText("ListBox4", file);
  EXPECT_EQ(folderEdit->text().toStdString(), textures);
  ASSERT_EQ(textureList->count(), 3);
  ASSERT_NE(textureList->currentItem(), nullptr);
  EXPECT_EQ(textureList->currentItem()->text(), pick);
  EXPECT_EQ(form.PageValues("Texture").Text("ListBox4"), file);
  form.ShowPage("Plugins");
  auto* edit3 = qobject_cast<QLineEdit*>(form.ControlWidget("Edit3"));
  ASSERT_NE(edit3, nullptr);
  edit3->parentWidget()->findChild<QToolButton*>()->click();
  EXPECT_EQ(started, textures);
  EXPECT_EQ(stored, dir / "plugins");
  EXPECT_EQ(form.PluginFolder(), dir / "plugins");
}

TEST_F(EffectsFormTest, ThePluginPageListsNothingWithoutAHostAndApplyChangesNothing) {
  const std::string plugins = dir / "plugins";
  std::filesystem::create_directories(plugins);
  std::ofstream(plugins + "/filter.8bf") << "MZ";
  TPromptRecorder prompts;
  TEffectsForm form;
  form.SetControlText("Edit3", plugins);
  const Picture source(12, 9);
  form.LoadSource(source, false);
  form.ShowPage("Plugins");
  form.FormShow();
  auto* list = form.findChild<QListWidget*>("ListBox3");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 0);
  EXPECT_FALSE(TPluginHost::IsAvailable());
  form.BitBtn5Click();
  EXPECT_EQ(Pixels(form.Images.Result), Opaque(source));
  EXPECT_TRUE(prompts.Records.empty());
}

TEST_F(EffectsFormTest, HelpOpensThePageContextAndNothingForColorCorrection) {
  std::vector<int32_t> asked;
  const TUseHTMLHelp router;
  SetHtmlHelpViewer(
      [&](const std::string&, uint32_t, const THelpData& data) { asked.push_back(int32_t(data.Number)); });
  TEffectsForm form;
  form.ShowPage("Blur");
  form.BitBtn4Click();
  form.ShowPage("Color Correction");
  form.BitBtn4Click();
  form.ShowPage("Enhance Photo");
  form.BitBtn4Click();
  SetHtmlHelpViewer(nullptr);
  EXPECT_EQ(asked, (std::vector<int32_t>{151, 3230}));
}

TEST_F(EffectsFormTest, ZoomStepsByAHundredWhileNotFitting) {
  TEffectsForm form;
  form.LoadSource(Picture(50, 40), false);
  form.SpeedButton1Click();
  EXPECT_EQ(form.ImageEn1->Zoom(), 200);
  EXPECT_EQ(form.ImageEn1->width(), 100);
  form.SpeedButton2Click();
  EXPECT_EQ(form.ImageEn1->Zoom(), 100);
  form.SpeedButton29Click();
  EXPECT_TRUE(form.ImageEn1->Fit());
  form.SpeedButton1Click();
  EXPECT_EQ(form.ImageEn1->Zoom(), 100);
  form.SpeedButton29Click();
  EXPECT_FALSE(form.ImageEn1->Fit());
  EXPECT_EQ(form.ImageEn1->Zoom(), 100);
}

TEST_F(EffectsFormTest, TheReduceColorsPageCountsTheColoursOfTheResultEachTimeItIsShown) {
  TEffectsForm form;
  // Seven bands of three columns, each its own colour.
  TBitmap32 source;
  source.SetSize(21, 10);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 21; ++x) source.SetPixel(x, y, 0xFF000000u | uint32_t(x / 3) * 0x203418u);
  form.LoadSource(source, false);
  auto shown = [&] {
    auto* label = qobject_cast<QLabel*>(form.ControlWidget("Label36"));
    return label ? label->text().toStdString() : std::string("no label");
  };
  form.ShowPage("Reduce Colors");
  EXPECT_EQ(shown(), "This image currently contains 7 unique colors.");

  // Reduced to two colours, the count shown on coming back is that of the new result.
  form.SetControlValue("colorsbar", 2);
  form.BitBtn5Click();
  std::set<TColor32> left;
  for (const TColor32 c : Pixels(form.Images.Result)) left.insert(c & 0xFFFFFFu);
  ASSERT_LE(left.size(), 2u);
  form.ShowPage("Blur");
  form.ShowPage("Reduce Colors");
  EXPECT_EQ(shown(), "This image currently contains " + std::to_string(left.size()) + " unique colors.");
}

// A bar of an effect page: its range and the value it opens at.
struct TBarCase {
  const char* Page;
  const char* Bar;
  int Min, Max, Start;
};

// Each bar on its page has its range and opens at its start value, which the page reads; the low
// end itself is a value the page reads back.
void ExpectBarRanges(const std::vector<TBarCase>& cases) {
  TEffectsForm form;
  for (const TBarCase& c : cases) {
    SCOPED_TRACE(std::string(c.Page) + " " + c.Bar);
    form.ShowPage(c.Page);
    auto* bar = qobject_cast<QScrollBar*>(form.ControlWidget(c.Bar));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), c.Min);
    EXPECT_EQ(bar->maximum(), c.Max);
    EXPECT_EQ(bar->value(), c.Start);
    EXPECT_EQ(form.PageValues().Int(c.Bar), c.Start);
    form.SetControlValue(c.Bar, c.Min);
    EXPECT_EQ(form.PageValues().Int(c.Bar), c.Min);
    form.SetControlValue(c.Bar, c.Start);
  }
}

// The bars of the picture-moving pages open at their start values and stop at the ends their
// routines are made for (sizes of at least 2, refraction of at least 10).
TEST_F(EffectsFormTest, TheDistortingBarsHaveTheirRangesAndStartValues) {
  ExpectBarRanges({
      {"Lens", "trackbar16", 10, 200, 20},
      {"Mosaic", "GaugeBar5", 2, 20, 10},
      {"Mosaic", "GaugeBar4", 0, 255, 255},
      {"Pinch", "pinchbar", -100, 100, 20},
      {"Pinch", "radiusbar", 1, 100, 20},
      {"Pinch", "twistbar", -360, 360, 0},
      {"Pixelize", "TrackBar1", 2, 100, 2},
      {"Pixelize", "GaugeBar11", 0, 255, 255},
      {"Ripple", "ampbar", 1, 100, 6},
      {"Ripple", "Wavelenbar", 1, 200, 6},
      {"Ripple", "phasebar", 0, 360, 2},
      {"Spray", "TrackBar4", 2, 100, 6},
      {"Wave", "TrackBar2", 2, 100, 6},
      {"Wave", "Trackbar3", 2, 100, 6},
      {"Whirlpool", "Whirlpoolbar", 1, 30, 10},
  });
}

// The bars of the colour pages open at their start values and reach both ends of their ranges:
// brightness and contrast run from -255 to 255, the gamma offsets from 0 to 255.
TEST_F(EffectsFormTest, TheColourBarsHaveTheirRangesAndStartValues) {
  ExpectBarRanges({
      {"Brightness", "brightbar", -255, 255, 10},
      {"Gamma Correction", "gammabrightbar", -255, 255, 0},
      {"Gamma Correction", "Gammacbar", -255, 255, 0},
      {"Gamma Correction", "Gammaredbar", 0, 255, 0},
      {"Gamma Correction", "GammaGreenBar", 0, 255, 0},
      {"Gamma Correction", "gammabluebar", 0, 255, 0},
      {"Hue and Saturation", "HueBar", -180, 180, 0},
      {"Hue and Saturation", "satbar", -100, 100, 0},
      {"Hue and Saturation", "hbrightbar", -100, 100, 0},
  });
}

// The bars of the tone pages: thresholds and levels over the channel's range, each opening at
// its own value; Solarize's threshold starts at 1.
TEST_F(EffectsFormTest, TheToneBarsHaveTheirRangesAndStartValues) {
  ExpectBarRanges({
      {"Solarize", "slider1", 1, 255, 125},
      {"Posterize", "posterizebar", 0, 255, 205},
      {"Threshold", "threshholdbar", 0, 255, 120},
      {"Line Engrave", "engravebar", 0, 255, 120},
      {"Line Engrave", "Linesizebar", -10, 10, 1},
      {"Tile Maker", "GaugeBar1", 0, 255, 125},
  });
}

// A page's rules may choose an entry of one of its radio groups: that entry shows checked (and
// only it), and the page reads it back.
TEST_F(EffectsFormTest, APageRuleChoosesTheEntryOfARadioGroup) {
  TEffectPage mosaic;
  mosaic.Caption = "Mosaic";
  TEffectControl shape;
  shape.Kind = TEffectControlKind::RadioGroup;
  shape.Name = "RadioGroup3";
  shape.Caption = "Shape";
  shape.Items = {"Rectangle", "Ellipse", "3D Button"};
  shape.Max = 2;
  shape.Default = 0;
  TEffectControl round;
  round.Kind = TEffectControlKind::CheckBox;
  round.Name = "CheckBox7";
  round.Caption = "Round";
  round.Max = 1;
  round.Redraws = false;
  mosaic.Controls = {shape, round};
  mosaic.OnChange = [](const std::string& changed, TEffectPageState& state) {
    if (changed == "CheckBox7") state.Values.Ints["RadioGroup3"] = state.Values.Int("CheckBox7") ? 2 : 1;
  };
  TEffectsForm form(nullptr, [&](const std::string& c) { return c == "Mosaic" ? &mosaic : FindEffectPage(c); });
  form.ShowPage("Mosaic");  // names are unique within a page only
  QWidget* box = form.ControlWidget("RadioGroup3");
  ASSERT_NE(box, nullptr);
  const QList<QRadioButton*> entries = box->findChildren<QRadioButton*>();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_TRUE(entries[0]->isChecked());
  struct Case {
    int32_t round;
    int32_t entry;
  };
  for (const Case c : {Case{1, 2}, Case{0, 1}, Case{1, 2}}) {
    form.SetControlValue("CheckBox7", c.round);
    EXPECT_EQ(form.PageValues("Mosaic").Int("RadioGroup3"), c.entry) << c.round;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(entries[i]->isChecked(), i == c.entry) << c.round << " entry " << i;
  }
}

}  // namespace
}  // namespace brm
