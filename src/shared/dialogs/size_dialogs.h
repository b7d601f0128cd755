// Three small modal forms that collect numbers for image commands: the general size dialog
// (a width and height in pixels, inches, centimetres or percent, with proportions, centring,
// resampling, sharpening and a magnification panel), the resolution dialog, and the dialog of
// how a source picture is painted onto an image. They change no image: the caller fills them,
// shows them and reads their controls back after OK.
#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace brm {

class TBalloon;
class TEPanel;
class TGlyphButton;
class TMVShape;
class TPictureBox;

// The units of the size dialog's unit box, by index.
enum TSizeUnit : int32_t { suPixels = 0, suInches = 1, suCentimeters = 2, suPercent = 3 };
constexpr double kCentimetersPerInch = 2.54;
// A length in inches or centimetres as pixels at `dpi` (truncated toward zero); pixels and
// percent are returned as they stand (truncated).
int32_t LengthToPixels(double value, TSizeUnit unit, int32_t dpi);

class TEnlargeForm : public QDialog {
  Q_OBJECT
 public:
  explicit TEnlargeForm(QWidget* parent = nullptr);

  QFrame* Panel1;
  TBalloon* Prompt;
  TPictureBox* Image2;
  QLabel* Label5;
  QComboBox* ComboBox2;
  QLabel* Label1;
  QSpinBox* SpinEdit1;
  QLabel* Label2;
  QSpinBox* SpinEdit2;
  QDoubleSpinBox* SpinFloatEdit1;
  QDoubleSpinBox* SpinFloatEdit2;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;
  QCheckBox* spSkinCheckRadioBox1;
  QLabel* Label3;
  QComboBox* ComboBox1;
  QFrame* Panel3;
  QLabel* Label7;
  QSpinBox* SpinEdit3;
  QCheckBox* CheckBox3;
  QLabel* Label4;
  TMVShape* Patterns;
  TGlyphButton* FillPatternButton;
  QFrame* Panel2;
  TEPanel* MVScrollBox1;
  TGlyphButton* QelBitBtn1;
  TGlyphButton* QelBitBtn2;
  TGlyphButton* QelBitBtn3;

  int32_t ImageWidth = 0, ImageHeight = 0;
  int32_t DpiX = 0, DpiY = 0;
  double AspectRatio = 0;
  int32_t ActiveEdit = 0;

  // Lays the size controls out for the chosen unit.
  void ComboBox2Change();
  // Takes AspectRatio from the two integer boxes.
  void CheckBox2Click();
  void SpinEdit1Change();
  void SpinEdit2Change();
  void SpinFloatEdit1Change();
  void SpinFloatEdit2Change();
  // Picks the grid colour through the colour pop-up and switches grid lines on.
  void FillPatternButtonClick();
  int32_t HelpContext() const;
  void QelBitBtn3Click();
  // 1 OK, 2 Cancel.
  int ShowModal();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitSizeRow();
};

class TdpiForm : public QDialog {
  Q_OBJECT
 public:
  explicit TdpiForm(QWidget* parent = nullptr);

  QLabel* Label1;
  QLabel* Label2;
  QSpinBox* SpinEdit1;
  QSpinBox* SpinEdit2;
  TBalloon* Prompt;
  TPictureBox* Image2;
  TEPanel* EPanel1;
  TGlyphButton* BitBtn1;
  TGlyphButton* BitBtn2;
  TGlyphButton* BitBtn3;

  static constexpr int32_t kHelpContext = 3210;
  static constexpr int32_t kSkinPicture = 21;
  void BitBtn3Click();
  int ShowModal();
};

class TmergeImageForm : public QDialog {
  Q_OBJECT
 public:
  explicit TmergeImageForm(QWidget* parent = nullptr);

  QFrame* Panel1;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QRadioButton* RadioButton3;
  QRadioButton* RadioButton4;
  QLabel* Label2;
  QSpinBox* SpinEdit1;
  QLabel* Label3;
  QSpinBox* SpinEdit2;
  QCheckBox* CheckBox2;
  QCheckBox* CheckBox1;
  QLabel* Label85;
  QSlider* TrackBar1;
  TGlyphButton* BitBtn1;
  TGlyphButton* BitBtn5;
  TGlyphButton* BitBtn6;

  static constexpr int32_t kHelpContext = 1590;
  // The painting mode of the checked radio button (0 tile, 1 stretch, 2 centre, 3 at a point),
  // and the other way round.
  int32_t Mode() const;
  void SetMode(int32_t mode);
  void BitBtn6Click();
  int ShowModal();
};

}  // namespace brm
