// The size, resolution and image-attribute dialogs: unit conversion (2.54 cm to the inch),
// proportional boxes, the percent layout, the grid colour through the colour pop-up, help
// contexts, and the attribute dialog's linked boxes.
#include "shared/dialogs/size_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <array>

#include "codecs/skin_data.h"
#include "shared/controls/shape.h"
#include "shared/dialogs/color_popup.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/help_routing.h"
#include "shared/main_services.h"

using namespace brm;

namespace {

// Stands in for the mouse moving onto a control. sendEvent delivers at once, so the form has
// reacted when this returns and the event may live on the stack.
void Enter(QWidget* w) {
  QEvent e(QEvent::Enter);
  QCoreApplication::sendEvent(w, &e);
}

// Help requests as the viewer receives them (through the program's installed help router).
struct THelpRecorder {
  std::vector<int64_t> Contexts;
  // The installed handler captures this object, so a recorder has to exist before the clicks it
  // should see.
  THelpRecorder() {
    SetHtmlHelpViewer([this](const std::string&, uint32_t, const THelpData& d) { Contexts.push_back(d.Number); });
  }
  // Without this the router would keep a handler that points to a destroyed recorder.
  ~THelpRecorder() { SetHtmlHelpViewer(nullptr); }
};

}  // namespace

// Inches are multiplied by the resolution, centimetres first divided by 2.54, and the fraction is
// dropped: 3.3 inches at 72 dpi is 237.6, so 237. Pixels and percent ignore the resolution. Too
// large a result stops at the 32-bit maximum. Because of the truncation, a tiny rounding error
// matters: 12.7 cm at 100 dpi must give 500, not 499.
TEST(SizeDialogs, LengthsTurnIntoPixelsWithTwoPointFiveFourCentimetresToTheInch) {
  struct Case {
    double value;
    TSizeUnit unit;
    int32_t dpi, expect;
  } cases[] = {
      {10, suInches, 100, 1000},       {2.54, suCentimeters, 100, 100}, {25.4, suCentimeters, 100, 1000},
      {12.7, suCentimeters, 100, 500}, {1, suCentimeters, 254, 100},    {3.3, suInches, 72, 237},
      {640.9, suPixels, 72, 640},      {150, suPercent, 72, 150},       {1e12, suInches, 300, 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(LengthToPixels(c.value, c.unit, c.dpi), c.expect) << c.value << " " << c.unit;
}

TEST(EnlargeForm, StartsInPixelsWithItsDesignLayout) {
  TEnlargeForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Enlarge Canvas"));
  EXPECT_EQ(form.size(), QSize(431, 257));
  EXPECT_EQ(form.ComboBox2->currentIndex(), suPixels);
  // 0 means the width box leads when proportions are kept, 1 the height box.
  EXPECT_EQ(form.ActiveEdit, 0);
  EXPECT_EQ(form.Label1->text(), QStringLiteral("Width (x):"));
  EXPECT_EQ(form.SpinEdit1->value(), 100);
  EXPECT_EQ(form.SpinEdit2->value(), 100);
  EXPECT_TRUE(form.SpinFloatEdit1->isHidden());
  EXPECT_TRUE(form.CheckBox2->isHidden());  // "Center Image" shows, so proportions do not
  EXPECT_EQ(form.SpinEdit1->minimum(), 0);
  EXPECT_EQ(form.SpinEdit3->minimum(), 2);
  EXPECT_EQ(form.SpinEdit3->maximum(), 65530);
  EXPECT_EQ(form.SpinEdit3->value(), 3);
  EXPECT_EQ(form.ComboBox1->count(), 7);
  EXPECT_EQ(form.Patterns->Color(), clBlackColor);

  // An image 24 pixels wide still opens in pixels.
  form.ImageWidth = 24, form.ImageHeight = 18, form.DpiX = 72, form.DpiY = 72;
  // The image size and resolution are set before showing, so this also checks that showing the
  // form does not change the unit because of them.
  form.show();
  EXPECT_EQ(form.ComboBox2->currentIndex(), suPixels);
  EXPECT_TRUE(form.SpinFloatEdit1->isHidden());
}

// In every unit the size row's labels show their whole text, inside the panel, and no two
// controls of the row cover each other, whatever the desktop's font.
TEST(EnlargeForm, TheSizeRowShowsEveryLabelWhole) {
  TEnlargeForm form;
  for (const int unit : {suPixels, suInches, suPercent}) {
    form.ComboBox2->setCurrentIndex(unit);
    SCOPED_TRACE(unit);
    // In inches and centimetres the decimal boxes lie raised over the whole-number ones.
    const bool decimals = !form.SpinFloatEdit1->isHidden();
    // Geometry is relative to the parent, so the rectangles are compared with each other and with
    // the panel's own rect.
    std::vector<QWidget*> row = {form.Label5, form.ComboBox2, form.Label1, form.Label2};
    if (decimals) {
      row.insert(row.end(), {form.SpinFloatEdit1, form.SpinFloatEdit2});
    } else {
      row.insert(row.end(), {form.SpinEdit1, form.SpinEdit2});
    }
    for (QLabel* label : {form.Label5, form.Label1, form.Label2})
      if (!label->isHidden()) {
        // The needed width is asked of the label at run time, since it depends on the font.
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
      }
    for (size_t i = 0; i < row.size(); ++i) {
      // Hidden controls keep their geometry and would count as false overlaps. isHidden is used
      // because the form is never shown, which makes isVisible false for every control.
      if (row[i]->isHidden()) continue;
      EXPECT_TRUE(form.Panel1->rect().contains(row[i]->geometry())) << i;
      for (size_t j = i + 1; j < row.size(); ++j)
        if (!row[j]->isHidden()) {
          EXPECT_FALSE(row[i]->geometry().intersects(row[j]->geometry())) << i << " covers " << j;
        }
    }
  }
}

// Each axis is divided by its own resolution: 600 pixels at 150 dpi are 4 inches and 450 at 90 dpi
// are 5, or 10.16 and 12.7 cm.
TEST(EnlargeForm, InchesAndCentimetresShowTheImageSizeAtItsResolution) {
  struct Case {
    int32_t w, h, dpiX, dpiY;
    TSizeUnit unit;
    double expectW, expectH;
  } cases[] = {
      {1000, 500, 100, 100, suInches, 10, 5}, {1000, 500, 100, 100, suCentimeters, 25.4, 12.7},
      {600, 450, 150, 90, suInches, 4, 5},    {600, 450, 150, 90, suCentimeters, 10.16, 12.7},
      {300, 200, 0, 0, suInches, 0, 0},  // no resolution: no division by zero
  };
  for (const Case& c : cases) {
    TEnlargeForm form;
    form.ImageWidth = c.w, form.ImageHeight = c.h, form.DpiX = c.dpiX, form.DpiY = c.dpiY;
    // Choosing the unit fills the decimal boxes from the image fields, so those must be set first.
    // A fresh form starts in pixels, which makes each choice a real change that the combo box
    // signals.
    form.ComboBox2->setCurrentIndex(c.unit);
    EXPECT_FALSE(form.SpinFloatEdit1->isHidden());
    EXPECT_FALSE(form.SpinFloatEdit2->isHidden());
    EXPECT_DOUBLE_EQ(form.SpinFloatEdit1->value(), c.expectW) << c.w << " unit " << c.unit;
    EXPECT_DOUBLE_EQ(form.SpinFloatEdit2->value(), c.expectH) << c.h << " unit " << c.unit;
    form.ComboBox2->setCurrentIndex(suPixels);
    EXPECT_TRUE(form.SpinFloatEdit1->isHidden());
  }
}

TEST(EnlargeForm, ProportionsFollowTheBoxTheMouseLastEntered) {
  TEnlargeForm form;
  form.CheckBox1->hide();
  // Hiding "Center Image" does not lay out the form again, and the unit has not changed, so the
  // handler is called directly to bring up the proportional box.
  form.ComboBox2Change();
  EXPECT_FALSE(form.CheckBox2->isHidden());
  form.SpinEdit1->setValue(200);
  form.SpinEdit2->setValue(100);
  form.show();  // showing checks the proportional box, which takes the ratio
  EXPECT_TRUE(form.CheckBox2->isChecked());
  // The ratio is height over width, 100 / 200. A new width is multiplied by it and a new height
  // divided by it.
  EXPECT_DOUBLE_EQ(form.AspectRatio, 0.5);

  Enter(form.SpinEdit1);
  EXPECT_EQ(form.ActiveEdit, 0);
  form.SpinEdit1->setValue(301);
  EXPECT_EQ(form.SpinEdit2->value(), 150);  // 150.5 with the fraction dropped
  Enter(form.SpinEdit2);
  EXPECT_EQ(form.ActiveEdit, 1);
  form.SpinEdit2->setValue(75);
  // 75 / 0.5 gives 150. The width follows now because the mouse last entered the height box.
  EXPECT_EQ(form.SpinEdit1->value(), 150);

  // The decimal boxes follow the same rules, truncated to whole numbers.
  form.ImageWidth = 1000, form.ImageHeight = 500, form.DpiX = 100, form.DpiY = 100;
  form.ComboBox2->setCurrentIndex(suInches);
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit2->value(), 5);  // filling the boxes applies no ratio
  Enter(form.SpinFloatEdit1);
  form.SpinFloatEdit1->setValue(3.3);
  // 3.3 * 0.5 is 1.65, cut to 1; in the other direction below, 2.4 / 0.5 is 4.8, cut to 4.
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit2->value(), 1);
  Enter(form.SpinFloatEdit2);
  form.SpinFloatEdit2->setValue(2.4);
  EXPECT_DOUBLE_EQ(form.SpinFloatEdit1->value(), 4);

  // Unchecked: the boxes are free.
  form.CheckBox2->setChecked(false);
  Enter(form.SpinEdit1);
  form.SpinEdit1->setValue(500);
  // 75 is still the height set before the change to inches: neither the decimal boxes nor the
  // unchecked proportions have touched it.
  EXPECT_EQ(form.SpinEdit2->value(), 75);
}

TEST(EnlargeForm, AWidthOfZeroGivesNoRatioAndLeavesTheHeightAlone) {
  TEnlargeForm form;
  form.CheckBox1->hide();
  form.ComboBox2Change();
  form.SpinEdit1->setValue(0);
  form.SpinEdit2->setValue(80);
  // The ratio is taken at the moment the box is checked, so both sizes have to be in place before.
  form.CheckBox2->setChecked(true);
  // A ratio of 0 stands for "none". Applied as a number, it would turn the height into 0 and make
  // the other direction divide by zero.
  EXPECT_EQ(form.AspectRatio, 0);
  Enter(form.SpinEdit1);
  form.SpinEdit1->setValue(120);
  EXPECT_EQ(form.SpinEdit2->value(), 80);
  Enter(form.SpinEdit2);
  form.SpinEdit2->setValue(90);
  EXPECT_EQ(form.SpinEdit1->value(), 120);
}

TEST(EnlargeForm, PercentagesHideTheHeightAndKeepCentredSizesAtLeastWhole) {
  TEnlargeForm form;  // "Center Image" visible
  form.SpinEdit1->setValue(40);
  // Changing to percent replaces the 40 with 100 and raises the minimum to 100 while "Center
  // Image" is present, so 99 is pushed back up to 100.
  form.ComboBox2->setCurrentIndex(suPercent);
  EXPECT_EQ(form.Label1->text(), QStringLiteral("Percent%:"));
  EXPECT_TRUE(form.SpinEdit2->isHidden());
  EXPECT_TRUE(form.Label2->isHidden());
  EXPECT_TRUE(form.CheckBox2->isHidden());
  EXPECT_EQ(form.SpinEdit1->value(), 100);
  EXPECT_EQ(form.SpinEdit1->minimum(), 100);
  form.SpinEdit1->setValue(99);
  EXPECT_EQ(form.SpinEdit1->value(), 100);
  form.SpinEdit1->setValue(101);
  EXPECT_EQ(form.SpinEdit1->value(), 101);
  // Back in pixels: the height returns and the width may shrink to 0 again.
  form.ComboBox2->setCurrentIndex(suPixels);
  EXPECT_FALSE(form.SpinEdit2->isHidden());
  EXPECT_EQ(form.Label1->text(), QStringLiteral("Width (x):"));
  EXPECT_EQ(form.SpinEdit1->minimum(), 0);

  // Without "Center Image" percent may go below 100 (a reduction).
  TEnlargeForm resize;
  // The box has to be hidden before the unit changes, since that change decides the lower limit.
  resize.CheckBox1->hide();
  resize.ComboBox2->setCurrentIndex(suPercent);
  resize.SpinEdit1->setValue(50);
  EXPECT_EQ(resize.SpinEdit1->value(), 50);
  EXPECT_TRUE(resize.CheckBox2->isHidden());
}

TEST(EnlargeForm, GridColourComesFromTheColourPopup) {
  // Replaces the real pop-up: it records what the form passes and returns a fixed colour at once,
  // so no window waits for a user.
  struct TPopupDouble : TColorPopup {
    QPoint At;
    int32_t Count = 0;
    TCanvasColor Given = -1;
    TCanvasColor Popup(QWidget*, QPoint at, int32_t colorCount, TCanvasColor color) override {
      At = at, Count = colorCount, Given = color;
      return 0x3A7FC1;
    }
  } popup;
  SetColorPopup(&popup);
  TEnlargeForm form;
  form.Panel3->show();
  form.FillPatternButtonClick();
  // The pop-up is a local object, so it is uninstalled before it goes out of scope.
  SetColorPopup(nullptr);
  EXPECT_EQ(popup.Count, 257);
  EXPECT_EQ(popup.Given, clBlackColor);
  // The pop-up is to open at the button's lower left corner, in screen coordinates.
  EXPECT_EQ(popup.At, form.FillPatternButton->mapToGlobal(QPoint(0, form.FillPatternButton->height())));
  EXPECT_EQ(form.Patterns->Color(), 0x3A7FC1);
  // Picking a colour also turns on CheckBox3, which the test has not touched itself.
  EXPECT_TRUE(form.CheckBox3->isChecked());
}

TEST(SizeDialogs, HelpOpensTheContextOfTheDialogInUse) {
  // Declared before the forms, so the handler is in place for every click and is removed only
  // after the forms are gone.
  THelpRecorder help;
  TEnlargeForm enlarge;
  enlarge.QelBitBtn3->click();
  // One form serves several uses, so the title and Panel3 are changed between clicks. The contexts
  // 450, 835 and 800 belong to its three states in click order.
  enlarge.setWindowTitle(QStringLiteral("Magnify Canvas"));
  enlarge.Panel3->show();
  enlarge.QelBitBtn3->click();
  enlarge.setWindowTitle(QStringLiteral("Resize Image"));
  enlarge.Panel3->hide();
  enlarge.QelBitBtn3->click();
  TdpiForm dpi;
  dpi.BitBtn3->click();
  TmergeImageForm merge;
  merge.BitBtn6->click();
  EXPECT_EQ(help.Contexts, (std::vector<int64_t>{450, 835, 800, 3210, 1590}));
}

TEST(SizeDialogs, OkAndCancelEndWithTheirResults) {
  TdpiForm dpi;
  dpi.show();
  dpi.BitBtn1->click();
  EXPECT_EQ(dpi.result(), 1);
  EXPECT_FALSE(dpi.isVisible());
  TEnlargeForm enlarge;
  enlarge.show();
  enlarge.QelBitBtn2->click();
  // Cancel ends with 2, not with 0 as QDialog::Rejected does. A caller has to compare with 1,
  // because a test for non-zero would take Cancel for OK.
  EXPECT_EQ(enlarge.result(), 2);
}

TEST(DpiForm, ResolutionsStayBetweenTwoAndNineHundredNinetyNineThousand) {
  TdpiForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Set DPI of Image"));
  EXPECT_EQ(form.SpinEdit1->value(), 100);
  EXPECT_EQ(form.SpinEdit2->value(), 100);
  // Both limits are allowed values; anything outside is moved to the nearer one, so 1 becomes 2
  // and 1000000 becomes 999999.
  struct Case {
    int typed, expect;
  } cases[] = {{1, 2}, {2, 2}, {300, 300}, {999999, 999999}, {1000000, 999999}};
  for (const Case& c : cases) {
    form.SpinEdit2->setValue(c.typed);
    EXPECT_EQ(form.SpinEdit2->value(), c.expect) << c.typed;
  }
}

// The two resolution boxes stand in one column, one under the other and of one size, each on
// the row of its label and to the right of it.
TEST(DpiForm, TheResolutionBoxesStandInOneColumnBesideTheirLabels) {
  TdpiForm form;
  const QRect first = form.SpinEdit1->geometry(), second = form.SpinEdit2->geometry();
  // Positions are relative to the parent, so the comparisons below mean something only if both
  // boxes share one.
  ASSERT_EQ(form.SpinEdit1->parentWidget(), form.SpinEdit2->parentWidget());
  EXPECT_EQ(second.x(), first.x());
  EXPECT_EQ(second.size(), first.size());
  EXPECT_GT(second.y(), first.bottom());
  struct Row {
    QLabel* label;
    QWidget* box;
  };
  for (const Row& r : {Row{form.Label1, form.SpinEdit1}, Row{form.Label2, form.SpinEdit2}}) {
    SCOPED_TRACE(r.label->text().toStdString());
    ASSERT_EQ(r.label->parentWidget(), r.box->parentWidget());
    EXPECT_LT(r.label->geometry().right(), r.box->x());
    // A label and its box may differ in height, so sharing a row means that their vertical ranges
    // overlap, not that their tops are equal.
    EXPECT_TRUE(r.label->geometry().top() <= r.box->geometry().bottom() &&
                r.box->geometry().top() <= r.label->geometry().bottom());
  }
  EXPECT_EQ(form.Label2->x(), form.Label1->x());
}

TEST(DpiForm, ShowsTheSkinsPictureTwentyOneWhenThereIsOne) {
  struct TServices : TMainServices {
    TSkinData Skin;
    const TSkinData* SkinData() const override { return &Skin; }
  } services;
  // Picture i is 10 + i pixels wide, so a width tells which one was taken: index 21 has 31.
  for (int i = 0; i < 22; ++i) {
    QImage picture(10 + i, 12, QImage::Format_ARGB32);
    picture.fill(QColor(i * 10, 200 - i * 5, 33));
    services.Skin.Pictures.push_back(picture);
  }
  SetMainServices(&services);
  TdpiForm with;
  // Leaves indexes 0 to 20, one short of the picture the form asks for. The first form must still
  // show its picture afterwards, so it cannot depend on the list entry.
  services.Skin.Pictures.resize(21);  // no picture 21
  TdpiForm without;
  // The services are a local object and must not stay installed after the test. Both forms were
  // built before this, while the skin could still be reached.
  SetMainServices(nullptr);
  EXPECT_EQ(with.Image2->Picture().width(), 31);
  EXPECT_TRUE(without.Image2->Picture().isNull());
}

TEST(MergeImageForm, TintAndEmbossExcludeEachOtherAndBoxesCheckTheirModes) {
  TmergeImageForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Image Attributes"));
  EXPECT_EQ(form.Mode(), 3);
  EXPECT_EQ(form.TrackBar1->value(), 1);

  form.CheckBox1->setChecked(true);  // emboss
  form.CheckBox2->setChecked(true);  // then tint
  EXPECT_TRUE(form.CheckBox2->isChecked());
  EXPECT_FALSE(form.CheckBox1->isChecked());
  form.CheckBox1->setChecked(true);
  EXPECT_FALSE(form.CheckBox2->isChecked());

  form.CheckBox1->setChecked(false);
  form.CheckBox2->setChecked(true);
  // Moving the slider checks emboss, and that in turn unchecks tint through the same exclusion as
  // a click.
  form.TrackBar1->setValue(60);  // the intensity belongs to embossing
  EXPECT_TRUE(form.CheckBox1->isChecked());
  EXPECT_FALSE(form.CheckBox2->isChecked());

  for (int mode : {0, 1, 2, 3}) {
    form.SetMode(mode);
    EXPECT_EQ(form.Mode(), mode);
  }
  // Starts from another mode so that the jump to 3 is visible. The new value must also differ from
  // the box's current one, because a spin box signals only a change.
  form.SetMode(1);
  form.SpinEdit1->setValue(17);
  EXPECT_EQ(form.Mode(), 3);
  form.SetMode(0);
  // Start points may be negative; were -4 cut off at 0, the box might not change and the mode
  // would stay at 0.
  form.SpinEdit2->setValue(-4);
  EXPECT_EQ(form.Mode(), 3);
}

// The four placement choices stand in one column above the start point's rows, one under another
// at one even pitch, none covering the next.
TEST(MergeImageForm, ThePlacementChoicesStandInOneEvenColumn) {
  TmergeImageForm form;
  const std::array<QRadioButton*, 4> radios = {form.RadioButton1, form.RadioButton2, form.RadioButton3,
                                               form.RadioButton4};
  // The first gap sets the pitch for the rest, so the test does not depend on a fixed distance.
  const int pitch = radios[1]->y() - radios[0]->y();
  for (size_t i = 1; i < radios.size(); ++i) {
    SCOPED_TRACE(radios[i]->text().toStdString());
    EXPECT_EQ(radios[i]->parentWidget(), radios[0]->parentWidget());
    EXPECT_EQ(radios[i]->x(), radios[0]->x());
    EXPECT_EQ(radios[i]->y() - radios[i - 1]->y(), pitch);
    EXPECT_GT(radios[i]->y(), radios[i - 1]->geometry().bottom());
  }
  EXPECT_LE(radios[3]->geometry().bottom(), form.SpinEdit1->y());
}

// Each dialog keeps OK, Cancel and Help in one column: one left edge, one size, top to bottom in
// that order without overlapping, and inside the dialog.
TEST(SizeDialogs, OkCancelAndHelpStandInOneColumn) {
  TEnlargeForm enlarge;
  TdpiForm dpi;
  TmergeImageForm merge;
  struct Case {
    QDialog* dialog;
    std::array<QWidget*, 3> buttons;
  };
  for (const Case& c : {Case{&enlarge, {enlarge.QelBitBtn1, enlarge.QelBitBtn2, enlarge.QelBitBtn3}},
                        Case{&dpi, {dpi.BitBtn1, dpi.BitBtn2, dpi.BitBtn3}},
                        Case{&merge, {merge.BitBtn1, merge.BitBtn5, merge.BitBtn6}}}) {
    SCOPED_TRACE(c.dialog->windowTitle().toStdString());
    QRect previous;
    for (QWidget* button : c.buttons) {
      // Buttons may sit inside panels, so their corners are mapped to the dialog before being
      // compared with its rectangle.
      const QRect r(button->mapTo(c.dialog, QPoint(0, 0)), button->size());
      EXPECT_EQ(r.size(), QSize(87, 25));
      EXPECT_TRUE(c.dialog->rect().contains(r)) << r.x() << "," << r.y();
      // A default QRect is null, which marks the first button as having none above it to compare
      // with.
      if (!previous.isNull()) {
        EXPECT_EQ(r.x(), previous.x());
        EXPECT_GT(r.y(), previous.bottom());
      }
      previous = r;
    }
  }
}
