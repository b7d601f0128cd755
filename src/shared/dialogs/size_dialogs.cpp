/*
 * Builds three fixed-size modal forms out of absolutely placed Qt controls and keeps those
 * controls consistent while the user works. Small factory helpers create the widgets, WireButtons
 * ends a dialog with 1 or 2, and ModalResult folds every other ending into Cancel. In the size
 * form the unit box chooses between integer and fractional boxes, while AspectRatio and ActiveEdit
 * decide whether an edit in one box drives the other. ImageWidth, ImageHeight, DpiX and DpiY have
 * to be filled before the unit changes, because ComboBox2Change reads them at that moment.
 */
#include "shared/dialogs/size_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <cmath>
#include <limits>

#include "codecs/skin_data.h"
#include "shared/controls/back_image_panel.h"
#include "shared/controls/shape.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/color_popup.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/dialogs/dialog_support.h"
#include "shared/help_routing.h"
#include "shared/main_services.h"

namespace brm {

// Scales the value by its unit first, then limits it, then truncates. For example, 1.5 inches at
// 300 DPI gives 450, while 150 percent stays 150 whatever the DPI.
int32_t LengthToPixels(double value, TSizeUnit unit, int32_t dpi) {
  double pixels = value;
  if (unit == suInches) pixels = value * dpi;
  if (unit == suCentimeters) pixels = value / kCentimetersPerInch * dpi;
  const double limit = std::numeric_limits<int32_t>::max();
  // Converting a double outside the range of int32_t is undefined, so such values stop at the
  // limit with their sign kept. The test is written as a negation so that NaN, which fails every
  // comparison, is caught too and becomes the positive limit.
  if (!(pixels > -limit && pixels < limit)) return pixels < 0 ? -int32_t(limit) : int32_t(limit);
  // A hair of tolerance so that 2.54 cm at 100 DPI is 100 pixels, not 99 after rounding error.
  return int32_t(std::trunc(pixels + (pixels >= 0 ? 1e-9 : -1e-9)));
}

namespace {

// Used with both signs as a spin box range that accepts practically any integer.
constexpr int kIntMax = std::numeric_limits<int>::max();

// No layout manages these forms, so the label has to take its size from its own text here.
QLabel* MakeLabel(QWidget* parent, const char* text, int x, int y) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->move(x, y);
  label->adjustSize();
  return label;
}

// The range must be set before the value: a new QSpinBox runs from 0 to 99 and clamps what it is
// given, so a start value of 100 would otherwise end as 99.
QSpinBox* MakeSpin(QWidget* parent, int x, int y, int min, int max, int value) {
  auto* spin = new QSpinBox(parent);
  spin->setGeometry(x, y, 81, 22);
  spin->setRange(min, max);
  spin->setValue(value);
  return spin;
}

QCheckBox* MakeCheck(QWidget* parent, const char* text, int x, int y) {
  auto* box = new QCheckBox(QString::fromLatin1(text), parent);
  box->move(x, y);
  box->adjustSize();
  return box;
}

// The result is only stored on the button here; the click that ends the dialog is connected in
// WireButtons, whose numbers 1 and 2 must agree with the ones passed in.
TGlyphButton* MakeButton(QWidget* parent, const char* caption, int x, int y, int modalResult, TButtonGlyph glyph) {
  auto* button = new TGlyphButton(parent);
  button->SetCaption(caption);
  button->SetGlyph(glyph);
  button->setGeometry(x, y, 87, 25);
  button->ModalResult = modalResult;
  return button;
}

TBalloon* MakePrompt(QWidget* parent, const char* text, const QRect& geometry) {
  auto* balloon = new TBalloon(parent);
  balloon->setGeometry(geometry);
  balloon->SetCaption(text);
  balloon->SetCornerSize(14);
  balloon->SetXOffset(8);
  balloon->SetYOffset(8);
  balloon->SetStemOffset(15);
  return balloon;
}

// The skin's picture number `index` in the picture box; nothing without a skin or picture.
void ShowSkinPicture(TPictureBox* box, int32_t index) {
  if (const TSkinData* skin = MainServices().SkinData()) {
    QImage picture = skin->Picture(index);
    if (!picture.isNull()) box->SetPicture(picture);
  }
}

// OK and Cancel end the dialog with their results; Help runs `help`.
void WireButtons(QDialog* dialog, TGlyphButton* ok, TGlyphButton* cancel, TGlyphButton* help,
                 const std::function<void()>& onHelp) {
  // As the default button, OK also answers the Enter key. The dialog is the context object of all
  // three connections, so they end with it.
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->done(1); });
  QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(2); });
  QObject::connect(help, &QPushButton::clicked, dialog, onHelp);
}

// Escape ends a QDialog with 0, which is reported as 2 here, so callers need to test for only two
// results.
int ModalResult(QDialog* dialog) { return dialog->exec() == 1 ? 1 : 2; }

// A fixed-size dialog without caption buttons.
void SetUpDialog(QDialog* dialog, const char* caption, int width, int height) {
  // The customize hint switches off the usual title bar buttons, and the title hint then brings
  // back the bar alone. The size is fixed because the child positions do not adapt to another one.
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dialog->setWindowTitle(QString::fromLatin1(caption));
  dialog->setFixedSize(width, height);
}

}  // namespace

// ---------------------------------------------------------------- TEnlargeForm

void TEnlargeForm::FitSizeRow() {
  // The form's places suit a narrower font than the desktop's: each label is as wide as its
  // text and ends just before its box, and the two size boxes narrow when "Height (y):" needs the
  // room between them, so that no label is cut or covered.
  const int unitsRight = ComboBox2->x() - 6;
  // The label ends 6 pixels before the unit box at 180, so at 174. A text 150 pixels wide starts
  // at 24; one of 180 pixels starts at the margin of 4 and is cut to 170.
  const int unitsWidth = Label5->sizeHint().width();
  Label5->setGeometry(std::max(4, unitsRight - unitsWidth), Label5->y(), std::min(unitsWidth, unitsRight - 4),
                      Label5->height());
  const int right = Panel1->width() - 6, gap = 4;
  const int heightText = Label2->sizeHint().width();
  // What remains after the height label and two gaps is shared by both boxes, up to 81 pixels
  // each. With the first box at 90 and the right limit at 322, a label of 60 leaves 82 and the
  // boxes stay at 81; a label of 70 narrows them to 77.
  const int box = std::min(81, (right - SpinEdit1->x() - heightText - 2 * gap) / 2);
  SpinEdit1->setGeometry(SpinEdit1->x(), SpinEdit1->y(), box, SpinEdit1->height());
  Label2->setFixedWidth(heightText);
  // QRect::right() is the last column inside the rectangle, hence the added 1 before the gap.
  Label2->move(SpinEdit1->geometry().right() + 1 + gap, Label2->y());
  SpinEdit2->setGeometry(Label2->geometry().right() + 1 + gap, SpinEdit2->y(), box, SpinEdit2->height());
  // The width's label also reads "Percent%:" in percentages.
  const int widthText = std::max(Label1->sizeHint().width(), Label1->fontMetrics().horizontalAdvance("Percent%:"));
  // The limit keeps the label at least 4 pixels from the panel's edge: with the box at 90 it may
  // be 82 wide and then starts at exactly 4.
  Label1->setFixedWidth(std::min(widthText, SpinEdit1->x() - gap - 4));
  Label1->move(SpinEdit1->x() - gap - Label1->width(), Label1->y());
}

// Creates every control for all uses of the form and hides those of the optional ones. Signals are
// connected only after the start values are in place, so that building the form runs no handler
// until the final ComboBox2Change.
TEnlargeForm::TEnlargeForm(QWidget* parent) : QDialog(parent) {
  SetUpDialog(this, "Enlarge Canvas", 431, 257);

  Panel1 = new QFrame(this);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setGeometry(0, 0, 328, 257);
  Prompt = MakePrompt(Panel1, "Enter the size that you wish to make the image.", {96, 160, 213, 65});
  Image2 = new TPictureBox(Panel1);
  Image2->setGeometry(16, 145, 65, 85);
  Image2->setAttribute(Qt::WA_TranslucentBackground);

  Label5 = MakeLabel(Panel1, "Specify size of canvas in:", 38, 20);
  ComboBox2 = new QComboBox(Panel1);
  ComboBox2->addItems({"Pixels", "Inches", "Centimeters", "Percentages"});
  ComboBox2->setGeometry(180, 16, 121, 22);

  Label1 = MakeLabel(Panel1, "Width (x):", 16, 58);
  Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label1->setFixedWidth(70);
  SpinEdit1 = MakeSpin(Panel1, 90, 54, -kIntMax, kIntMax, 100);
  Label2 = MakeLabel(Panel1, "Height (y):", 176, 58);
  Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label2->setFixedWidth(60);
  SpinEdit2 = MakeSpin(Panel1, 240, 54, -kIntMax, kIntMax, 100);
  auto makeFloat = [this](QSpinBox* over) {
    auto* spin = new QDoubleSpinBox(Panel1);
    spin->setGeometry(over->geometry());
    spin->setDecimals(2);
    spin->setSingleStep(0.1);
    spin->setRange(-1e9, 1e9);
    spin->hide();
    return spin;
  };
  // Has to run before the fractional boxes are made, because makeFloat copies the geometry of the
  // integer boxes it will cover.
  FitSizeRow();
  SpinFloatEdit1 = makeFloat(SpinEdit1);
  SpinFloatEdit2 = makeFloat(SpinEdit2);

  // This box is left unhidden while CheckBox2 is hidden. ComboBox2Change reads that as the
  // centring layout, so hiding this box is what switches the form to proportions.
  CheckBox1 = MakeCheck(Panel1, "Center Image", 36, 88);
  CheckBox2 = MakeCheck(Panel1, "Maintain proportional size", 40, 92);
  CheckBox2->hide();
  spSkinCheckRadioBox1 = MakeCheck(Panel1, "Sharpen", 228, 92);
  spSkinCheckRadioBox1->hide();
  Label3 = MakeLabel(Panel1, "Resample Method:", 36, 120);
  Label3->hide();
  ComboBox1 = new QComboBox(Panel1);
  ComboBox1->addItems({"Spline", "Hermite", "Box", "Triangle", "Bell", "Lanczos3", "Mitchell"});
  ComboBox1->setGeometry(180, 116, 121, 22);
  ComboBox1->hide();

  Panel3 = new QFrame(Panel1);
  Panel3->setGeometry(8, 4, 313, 109);
  // The panel lies over the unit and size rows, which stay in place beneath it. Without a filled
  // background they would show through.
  Panel3->setAutoFillBackground(true);
  Panel3->hide();
  Label7 = MakeLabel(Panel3, "Magnification Factor:", 16, 16);
  SpinEdit3 = MakeSpin(Panel3, 160, 12, 2, 65530, 3);
  CheckBox3 = MakeCheck(Panel3, "Magnify with Grid Lines", 16, 48);
  Label4 = MakeLabel(Panel3, "Grid Color:", 16, 78);
  Patterns = new TMVShape(Panel3);
  Patterns->setGeometry(100, 74, 41, 22);
  Patterns->SetShape(mvDepressed);
  Patterns->SetColor(clBlackColor);
  FillPatternButton = new TGlyphButton(Panel3);
  FillPatternButton->setGeometry(144, 74, 22, 22);
  FillPatternButton->SetCaption("...");

  Panel2 = new QFrame(this);
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel2->setGeometry(328, 0, 103, 257);
  MVScrollBox1 = new TEPanel(Panel2);
  MVScrollBox1->setGeometry(0, 0, 103, 257);
  MVScrollBox1->SetBackImage(MainServices().BackImage());
  QelBitBtn1 = MakeButton(MVScrollBox1, "OK", 7, 148, 1, bgOk);
  QelBitBtn2 = MakeButton(MVScrollBox1, "Cancel", 7, 175, 2, bgCancel);
  QelBitBtn3 = MakeButton(MVScrollBox1, "&Help", 7, 202, 0, bgNone);
  WireButtons(this, QelBitBtn1, QelBitBtn2, QelBitBtn3, [this] { QelBitBtn3Click(); });

  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
  connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { SpinEdit1Change(); });
  connect(SpinEdit2, &QSpinBox::valueChanged, this, [this] { SpinEdit2Change(); });
  connect(SpinFloatEdit1, &QDoubleSpinBox::valueChanged, this, [this] { SpinFloatEdit1Change(); });
  connect(SpinFloatEdit2, &QDoubleSpinBox::valueChanged, this, [this] { SpinFloatEdit2Change(); });
  connect(FillPatternButton, &QPushButton::clicked, this, [this] { FillPatternButtonClick(); });
  // The filter watches all four size boxes, so ActiveEdit follows the pointer in the integer and
  // the fractional layout alike.
  for (QWidget* box : {static_cast<QWidget*>(SpinEdit1), static_cast<QWidget*>(SpinEdit2),
                       static_cast<QWidget*>(SpinFloatEdit1), static_cast<QWidget*>(SpinFloatEdit2)})
    box->installEventFilter(this);

  ShowSkinPicture(Image2, MainServices().SkinFormPictureIndex());
  ActiveEdit = 0;
  ComboBox2->setCurrentIndex(suPixels);
  ComboBox2Change();  // the pixel layout, also when the index did not change
}

// The box the mouse pointer enters becomes the one that drives the other. The event is only
// observed and goes on to the base class.
bool TEnlargeForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    if (watched == SpinEdit1 || watched == SpinFloatEdit1) ActiveEdit = 0;
    if (watched == SpinEdit2 || watched == SpinFloatEdit2) ActiveEdit = 1;
  }
  return QDialog::eventFilter(watched, event);
}

// The ratio is taken when the form appears, so that it reflects the sizes filled in before. A box
// that is already checked would send no toggled signal from setChecked, so its handler is called
// directly.
void TEnlargeForm::showEvent(QShowEvent* event) {
  if (!CheckBox2->isHidden()) {
    if (CheckBox2->isChecked())
      CheckBox2Click();
    else
      CheckBox2->setChecked(true);  // which takes the ratio
  }
  QDialog::showEvent(event);
}

// First undoes what the percent layout hides and renames, then applies the chosen unit, so any
// unit can follow any other.
void TEnlargeForm::ComboBox2Change() {
  // isHidden tells whether the box itself was hidden. isVisible would be false for every control
  // until the dialog is on screen, and this method already runs in the constructor.
  const bool centre = !CheckBox1->isHidden();
  SpinEdit2->show();
  Label2->show();
  Label1->setText(QStringLiteral("Width (x):"));
  // Also lowers the minimum of 100 that the percent layout may have left behind.
  if (centre) SpinEdit1->setMinimum(0);
  CheckBox2->setVisible(!centre);
  // An unset resolution of 0 gives a length of 0 instead of a division by zero.
  auto inches = [](int32_t pixels, int32_t dpi) { return dpi > 0 ? double(pixels) / dpi : 0.0; };
  switch (ComboBox2->currentIndex()) {
    case suInches:
    case suCentimeters: {
      const double factor = ComboBox2->currentIndex() == suCentimeters ? kCentimetersPerInch : 1.0;
      // Filling the boxes is no change of the user's: proportions are not applied to it.
      const QSignalBlocker b1(SpinFloatEdit1), b2(SpinFloatEdit2);
      // An image 300 pixels wide at 100 DPI shows as 3.00 inches or 7.62 centimetres.
      SpinFloatEdit1->setValue(inches(ImageWidth, DpiX) * factor);
      SpinFloatEdit2->setValue(inches(ImageHeight, DpiY) * factor);
      SpinFloatEdit1->show();
      SpinFloatEdit2->show();
      // The integer boxes stay visible at the same place, so the fractional ones must be raised to
      // cover them.
      SpinFloatEdit1->raise();
      SpinFloatEdit2->raise();
      break;
    }
    case suPercent:
      SpinEdit2->hide();
      Label2->hide();
      Label1->setText(QStringLiteral("Percent%:"));
      SpinEdit1->setValue(100);
      CheckBox2->hide();
      // With centring a percentage below 100 cannot be entered. The value is already 100 by now,
      // so the new minimum does not change it.
      if (centre) SpinEdit1->setMinimum(100);
      SpinFloatEdit1->hide();
      SpinFloatEdit2->hide();
      break;
    default:
      SpinFloatEdit1->hide();
      SpinFloatEdit2->hide();
      break;
  }
}

// The ratio is height over width: 400 by 300 gives 0.75.
void TEnlargeForm::CheckBox2Click() {
  // Without a width there is no ratio: 0 leaves the boxes uncoupled.
  AspectRatio = SpinEdit1->value() != 0 ? double(SpinEdit2->value()) / SpinEdit1->value() : 0.0;
}

// Acts only while this box is the driver. Setting the height calls SpinEdit2Change, which returns
// at once because ActiveEdit is 0, so rounding cannot feed back. At a ratio of 0.75 a width of 401
// gives 300.75 and so 300.
void TEnlargeForm::SpinEdit1Change() {
  if (!CheckBox2->isChecked() || ActiveEdit != 0 || AspectRatio == 0) return;
  const int h = int(std::trunc(SpinEdit1->value() * AspectRatio));
  if (h != SpinEdit2->value()) SpinEdit2->setValue(h);
}

// The reverse direction divides, so the test for a ratio of 0 also prevents a division by zero. At
// 0.75 a height of 301 gives a width of 401.
void TEnlargeForm::SpinEdit2Change() {
  if (!CheckBox2->isChecked() || ActiveEdit != 1 || AspectRatio == 0) return;
  const int w = int(std::trunc(SpinEdit2->value() / AspectRatio));
  if (w != SpinEdit1->value()) SpinEdit1->setValue(w);
}

// Follows the same driver rule as the integer boxes and uses the AspectRatio taken from them.
void TEnlargeForm::SpinFloatEdit1Change() {
  if (!CheckBox2->isChecked() || ActiveEdit != 0 || AspectRatio == 0) return;
  const double h = std::trunc(SpinFloatEdit1->value() * AspectRatio);
  if (h != SpinFloatEdit2->value()) SpinFloatEdit2->setValue(h);
}

void TEnlargeForm::SpinFloatEdit2Change() {
  if (!CheckBox2->isChecked() || ActiveEdit != 1 || AspectRatio == 0) return;
  const double w = std::trunc(SpinFloatEdit2->value() / AspectRatio);
  if (w != SpinFloatEdit1->value()) SpinFloatEdit1->setValue(w);
}

void TEnlargeForm::FillPatternButtonClick() {
  // The lower left corner of the button in screen coordinates, so the pop-up opens directly
  // beneath it.
  const QPoint at = FillPatternButton->mapToGlobal(QPoint(0, 0)) + QPoint(0, FillPatternButton->height());
  Patterns->SetColor(ColorPopup().Popup(this, at, 257, Patterns->Color()));
  CheckBox3->setChecked(true);
}

// The window title selects the topic, so giving the form another title also changes its help. Any
// other title is then told apart by whether the magnification panel is in use.
int32_t TEnlargeForm::HelpContext() const {
  if (windowTitle() == QStringLiteral("Enlarge Canvas")) return 450;
  return Panel3->isHidden() ? 800 : 835;
}

void TEnlargeForm::QelBitBtn3Click() { ApplicationHelpContext(HelpContext()); }

int TEnlargeForm::ShowModal() { return ModalResult(this); }

// ---------------------------------------------------------------- TdpiForm

TdpiForm::TdpiForm(QWidget* parent) : QDialog(parent) {
  SetUpDialog(this, "Set DPI of Image", 431, 205);
  EPanel1 = new TEPanel(this);
  EPanel1->setGeometry(0, 0, 431, 205);
  EPanel1->SetBackImage(MainServices().BackImage());
  Label1 = MakeLabel(EPanel1, "DPI Width (x):", 24, 28);
  // The minimum of 2 means that a resolution read from these boxes can never be zero when it is
  // used as a divisor.
  SpinEdit1 = MakeSpin(EPanel1, 130, 24, 2, 999999, 100);
  Label2 = MakeLabel(EPanel1, "DPI Height (y):", 24, 60);
  SpinEdit2 = MakeSpin(EPanel1, 130, 56, 2, 999999, 100);
  Prompt =
      MakePrompt(EPanel1, "Images may be saved or printed using a specific dots per inch (DPI). ", {96, 104, 213, 65});
  Image2 = new TPictureBox(EPanel1);
  Image2->setGeometry(16, 96, 65, 85);
  ShowSkinPicture(Image2, kSkinPicture);
  BitBtn1 = MakeButton(EPanel1, "OK", 336, 104, 1, bgOk);
  BitBtn2 = MakeButton(EPanel1, "Cancel", 336, 131, 2, bgCancel);
  BitBtn3 = MakeButton(EPanel1, "&Help", 336, 158, 0, bgNone);
  WireButtons(this, BitBtn1, BitBtn2, BitBtn3, [this] { BitBtn3Click(); });
}

void TdpiForm::BitBtn3Click() { ApplicationHelpContext(kHelpContext); }

int TdpiForm::ShowModal() { return ModalResult(this); }

// ---------------------------------------------------------------- TmergeImageForm

TmergeImageForm::TmergeImageForm(QWidget* parent) : QDialog(parent) {
  SetUpDialog(this, "Image Attributes", 478, 312);
  Panel1 = new QFrame(this);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setGeometry(0, 0, 478, 312);
  auto radio = [this](const char* text, int y) {
    auto* button = new QRadioButton(QString::fromLatin1(text), Panel1);
    button->move(16, y);
    button->adjustSize();
    return button;
  };
  // The four buttons share one parent, so Qt keeps exactly one of them checked. Their order
  // matches the numbers of Mode and SetMode.
  RadioButton1 = radio("Tile source image if smaller then the destination image", 16);
  RadioButton2 = radio("Stretch source image to match destination image", 40);
  RadioButton3 = radio("Center source image on destination image", 64);
  RadioButton4 = radio("Specify a starting point on the destination image", 88);
  RadioButton4->setChecked(true);
  Label2 = MakeLabel(Panel1, "Start the image at this X location:", 40, 118);
  SpinEdit1 = MakeSpin(Panel1, 260, 114, -kIntMax, kIntMax, 0);
  Label3 = MakeLabel(Panel1, "Start the image at this Y location:", 40, 146);
  SpinEdit2 = MakeSpin(Panel1, 260, 142, -kIntMax, kIntMax, 0);
  CheckBox2 = MakeCheck(Panel1, "Tint source image using pen color", 16, 180);
  CheckBox1 = MakeCheck(Panel1, "Emboss source image using light source", 16, 204);
  Label85 = MakeLabel(Panel1, "Color Intensity:", 16, 236);
  TrackBar1 = new QSlider(Qt::Horizontal, Panel1);
  TrackBar1->setGeometry(120, 232, 200, 24);
  TrackBar1->setRange(1, 100);
  TrackBar1->setValue(1);
  BitBtn1 = MakeButton(Panel1, "OK", 376, 200, 1, bgOk);
  BitBtn5 = MakeButton(Panel1, "Cancel", 376, 232, 2, bgCancel);
  BitBtn6 = MakeButton(Panel1, "&Help", 376, 264, 0, bgNone);
  WireButtons(this, BitBtn1, BitBtn5, BitBtn6, [this] { BitBtn6Click(); });

  // Tint and emboss exclude each other, but both may be off. Unchecking sends the other handler
  // false, which it ignores, so the two do not call each other endlessly.
  connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
    if (on) CheckBox1->setChecked(false);
  });
  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
    if (on) CheckBox2->setChecked(false);
  });
  // Changing a coordinate selects the starting-point mode. Code that fills the coordinates must
  // therefore call SetMode afterwards, or its choice is replaced by mode 3.
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { RadioButton4->setChecked(true); });
  connect(SpinEdit2, &QSpinBox::valueChanged, this, [this] { RadioButton4->setChecked(true); });
  // Moving the slider checks emboss, which in turn unchecks tint, so the slider has to be set
  // before the two check boxes.
  connect(TrackBar1, &QSlider::valueChanged, this, [this] { CheckBox1->setChecked(true); });
}

int32_t TmergeImageForm::Mode() const {
  if (RadioButton1->isChecked()) return 0;
  if (RadioButton2->isChecked()) return 1;
  if (RadioButton3->isChecked()) return 2;
  return 3;
}

// A mode outside 0 to 3 leaves the present choice as it is.
void TmergeImageForm::SetMode(int32_t mode) {
  QRadioButton* buttons[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
  if (mode >= 0 && mode <= 3) buttons[mode]->setChecked(true);
}

void TmergeImageForm::BitBtn6Click() { ApplicationHelpContext(kHelpContext); }

int TmergeImageForm::ShowModal() { return ModalResult(this); }

}  // namespace brm
