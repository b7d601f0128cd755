/*
 * Builds the New Image dialog and keeps a picture size that can be edited in pixels, inches or
 * centimetres. A unit change works out the pixels in the old unit and shows them in the new one.
 * The pixels last shown are remembered together with the box values and resolutions they belong
 * to, so untouched boxes give back the same pixels and only edited ones are computed again. A
 * common size passes through that unit change before its own lengths are entered. OK turns lengths
 * into pixels and ends with 1, Cancel ends with 2.
 */
#include "mainwindow/new_image_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "shared/help_routing.h"

namespace brm {

namespace {

// Upper limit of the pixel sides, of the length boxes in every unit and of the resolutions.
constexpr int32_t kMaxSide = 999999;

// Units is an index into the unit box: 0 pixels, 1 inches, 2 centimetres.
struct TCommonSize {
  const char* Caption;
  int32_t Units;
  double Width, Height;
};

// The common sizes, each in its own units; the empty last item changes nothing.
constexpr TCommonSize kCommonSizes[] = {
    {"320x200", 0, 320, 200},
    {"640x480", 0, 640, 480},
    {"800x600", 0, 800, 600},
    {"1024x768", 0, 1024, 768},
    {"3\" x 5\"", 1, 3, 5},
    {"4\" x 6\"", 1, 4, 6},
    {"5\" x 7\"", 1, 5, 7},
    {"8\" x 11\"", 1, 8, 11},
    {"A1 (59cm x 84cm)", 2, 59.4, 84.1},
    {"A2 (42cm x 59cm)", 2, 42, 59.4},
    {"A3 (29cm x 42cm)", 2, 29.7, 42},
    {"A4 (21cm x 29cm)", 2, 21, 29.7},
    {"A5 (14cm x 21cm)", 2, 14.8, 21},
    {"A6 (10cm x 14cm)", 2, 10.5, 14.8},
};

int32_t ClampSide(int32_t pixels) { return std::clamp(pixels, 1, kMaxSide); }

}  // namespace

// The widgets get their first values before the signals are connected, so filling them runs no
// handler. FormCreate comes last because it reads the finished boxes.
TNewForm::TNewForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("New Image");
  auto* grid = new QGridLayout;
  auto row = [&](int r, const char* text, QWidget* w) {
    grid->addWidget(new QLabel(QString::fromLatin1(text), this), r, 0);
    grid->addWidget(w, r, 1);
  };
  spSkinComboBox1 = new QComboBox(this);
  spSkinComboBox1->addItems({"Pixels", "Inches", "Centimeters"});
  ComboBox2 = new QComboBox(this);
  for (const TCommonSize& s : kCommonSizes) ComboBox2->addItem(QString::fromLatin1(s.Caption));
  ComboBox2->addItem(QString());
  // Starts with nothing selected, so the dialog does not suggest that the size shown comes from
  // the list.
  ComboBox2->setCurrentIndex(-1);
  SpinEdit1 = new QDoubleSpinBox(this);
  SpinEdit2 = new QDoubleSpinBox(this);
  for (QDoubleSpinBox* s : {SpinEdit1, SpinEdit2}) {
    s->setDecimals(0);
    s->setRange(1, kMaxSide);
    s->setValue(100);
  }
  SpinEdit3 = new QSpinBox(this);
  SpinEdit4 = new QSpinBox(this);
  for (QSpinBox* s : {SpinEdit3, SpinEdit4}) {
    // The minimum of 1 also keeps ShowPixels from dividing by zero.
    s->setRange(1, kMaxSide);
    s->setValue(96);
  }
  ComboBox1 = new QComboBox(this);
  ComboBox1->addItems({"2 Color", "16 Colors", "256 Colors", "256 Gray Colors", "16.7M Colors"});
  CheckBox1 = new QCheckBox("Make new image an animation", this);
  row(0, "Specify size of canvas in:", spSkinComboBox1);
  row(1, "Common Sizes:", ComboBox2);
  row(2, "Width (x) :", SpinEdit1);
  row(3, "Height (y):", SpinEdit2);
  row(4, "DPI(x):", SpinEdit3);
  row(5, "DPI (y):", SpinEdit4);
  row(6, "Number of Colors:", ComboBox1);
  grid->addWidget(CheckBox1, 7, 0, 1, 2);
  Prompt = new QLabel(
      "Please specify the size of the new image along with the number of colors.  Select the animation checkbox "
      "in order to generate animated GIF or AVI files",
      this);
  Prompt->setWordWrap(true);
  QelBitBtn1 = new QPushButton("OK", this);
  QelBitBtn2 = new QPushButton("Cancel", this);
  QelBitBtn3 = new QPushButton("&Help", this);
  QelBitBtn1->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {QelBitBtn1, QelBitBtn2, QelBitBtn3}) buttons->addWidget(b);
  auto* column = new QVBoxLayout(this);
  column->addWidget(Prompt);
  column->addLayout(grid);
  column->addLayout(buttons);

  connect(QelBitBtn1, &QPushButton::clicked, this, [this] {
    QelBitBtn1Click();
    done(1);
  });
  connect(QelBitBtn2, &QPushButton::clicked, this, [this] { done(2); });
  connect(QelBitBtn3, &QPushButton::clicked, this, [this] { QelBitBtn3Click(); });
  connect(spSkinComboBox1, &QComboBox::currentIndexChanged, this, [this] { spSkinComboBox1Change(); });
  // activated fires for the user's picks only, and also when the same item is picked again, which
  // restores its size after an edit.
  connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
  connect(SpinEdit3, &QSpinBox::valueChanged, this, [this] { SpinEdit3Change(); });
  connect(SpinEdit4, &QSpinBox::valueChanged, this, [this] { SpinEdit3Change(); });
  FormCreate();
}

void TNewForm::FormCreate() {
  creating_ = true;
  spSkinComboBox1->setCurrentIndex(0);
  CurrentUnits = 0;
  // Called directly because index 0 is already current after the items were added, so
  // setCurrentIndex emits no signal.
  spSkinComboBox1Change();
  ComboBox1->setCurrentIndex(4);
  creating_ = false;
}

int32_t TNewForm::PixelWidth() const {
  // Box values are rounded to four decimals, so computing back can miss: 500 pixels at 96 DPI show
  // as 5.2083 inches, and 5.2083 * 96 is 499.9968. While box and resolution are untouched, the
  // remembered 500 is returned.
  if (SpinEdit1->value() == shownWidth_ && SpinEdit3->value() == shownDpiX_) return shownWidthPx_;
  return ClampSide(LengthToPixels(SpinEdit1->value(), Unit(), SpinEdit3->value()));
}

int32_t TNewForm::PixelHeight() const {
  if (SpinEdit2->value() == shownHeight_ && SpinEdit4->value() == shownDpiY_) return shownHeightPx_;
  return ClampSide(LengthToPixels(SpinEdit2->value(), Unit(), SpinEdit4->value()));
}

// Expects the new unit to be set already. Decimals and range are set before the values, since a
// spin box rounds and limits what it is given by the settings it has at that moment.
void TNewForm::ShowPixels(int32_t width, int32_t height) {
  const double dpiX = SpinEdit3->value(), dpiY = SpinEdit4->value();
  double w = width, h = height;
  if (Unit() == suInches) w = width / dpiX, h = height / dpiY;
  if (Unit() == suCentimeters) w = width / dpiX * kCentimetersPerInch, h = height / dpiY * kCentimetersPerInch;
  const bool whole = Unit() == suPixels;
  for (QDoubleSpinBox* s : {SpinEdit1, SpinEdit2}) {
    s->setDecimals(whole ? 0 : 4);
    // Small sizes in inches or centimetres are below 1; the pixels keep their limits.
    s->setRange(whole ? 1 : 0.0001, kMaxSide);
  }
  SpinEdit1->setValue(w);
  SpinEdit2->setValue(h);
  shownWidthPx_ = width, shownHeightPx_ = height;
  // Read back from the boxes rather than taken from w and h, so the equality tests in PixelWidth
  // and PixelHeight compare with the rounded values.
  shownWidth_ = SpinEdit1->value(), shownHeight_ = SpinEdit2->value();
  shownDpiX_ = SpinEdit3->value(), shownDpiY_ = SpinEdit4->value();
}

void TNewForm::spSkinComboBox1Change() {
  const int32_t chosen = std::max(0, spSkinComboBox1->currentIndex());
  // Must come before CurrentUnits changes, because the boxes still hold lengths in the old unit:
  // 640 pixels at 96 DPI then become 6.6667 inches instead of being read as 640 inches.
  const int32_t w = PixelWidth(), h = PixelHeight();
  CurrentUnits = chosen;
  ShowPixels(w, h);
}

void TNewForm::ComboBox2Change() {
  const int32_t item = ComboBox2->currentIndex();
  // The blank last item has index 14, one past the table, and returns here.
  if (item < 0 || item >= int32_t(std::size(kCommonSizes))) return;
  const TCommonSize& s = kCommonSizes[item];
  // The unit goes first: entered while the boxes still show whole pixels, 29.7 would be rounded to
  // 30 and then converted as a pixel count.
  spSkinComboBox1->setCurrentIndex(s.Units);  // runs the unit change
  SpinEdit1->setValue(s.Width);
  SpinEdit2->setValue(s.Height);
}

void TNewForm::SpinEdit3Change() {
  // Lengths in inches and centimetres keep their value: the pixels follow the resolution.
  if (creating_ || Unit() == suPixels) return;
  // No box can hold -1, so both sides are computed from their lengths next time, even if the
  // resolution returns to its former value. 5 inches go from 480 pixels at 96 DPI to 1500 at 300.
  shownWidth_ = shownHeight_ = -1;
}

void TNewForm::QelBitBtn1Click() {
  // Taken before the boxes lose their decimals, which would round 5.2083 inches to 5.
  const int32_t w = PixelWidth(), h = PixelHeight();
  if (Unit() == suPixels) return;
  for (QDoubleSpinBox* s : {SpinEdit1, SpinEdit2}) {
    s->setDecimals(0);
    s->setRange(1, kMaxSide);
  }
  SpinEdit1->setValue(w);
  SpinEdit2->setValue(h);
  shownWidthPx_ = w, shownHeightPx_ = h;
  shownWidth_ = w, shownHeight_ = h;
}

void TNewForm::QelBitBtn3Click() { ApplicationHelpContext(kHelpContext); }

// Closing by Escape gives 0 from exec(), which is reported as 2 just like Cancel.
int TNewForm::ShowModal() { return exec() == 1 ? 1 : 2; }

}  // namespace brm
