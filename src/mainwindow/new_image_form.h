// The "New Image" dialog: the size, resolution and colour count of a new image, with common
// paper and screen sizes and a choice of units. It changes nothing itself: File > New fills it,
// shows it and reads it back (width and height in pixels after OK, whatever the units).
#pragma once

#include <QDialog>
#include <cstdint>

#include "shared/dialogs/size_dialogs.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace brm {

class TNewForm : public QDialog {
  Q_OBJECT
 public:
  explicit TNewForm(QWidget* parent = nullptr);

  QDoubleSpinBox* SpinEdit1;   // "Width (x) :", in the current units
  QDoubleSpinBox* SpinEdit2;   // "Height (y):"
  QSpinBox* SpinEdit3;         // "DPI(x):"
  QSpinBox* SpinEdit4;         // "DPI (y):"
  QComboBox* spSkinComboBox1;  // "Pixels", "Inches", "Centimeters"
  QComboBox* ComboBox2;        // common sizes
  QComboBox* ComboBox1;        // number of colours
  QCheckBox* CheckBox1;        // "Make new image an animation"
  QLabel* Prompt;
  QPushButton* QelBitBtn1;  // OK
  QPushButton* QelBitBtn2;  // Cancel
  QPushButton* QelBitBtn3;  // Help

  // The units shown last: 0 Pixels, 1 Inches, 2 Centimeters.
  int32_t CurrentUnits = 0;
  static constexpr int32_t kHelpContext = 80;

  void FormCreate();
  // A common size: its units first, then its width and height.
  void ComboBox2Change();
  // Shows the size in the newly chosen units.
  void spSkinComboBox1Change();
  void SpinEdit3Change();
  // Turns the size into pixels in the two fields (as OK does before closing).
  void QelBitBtn1Click();
  void QelBitBtn3Click();
  // 1 OK, 2 Cancel.
  int ShowModal();

  // The size in pixels that the fields show now.
  int32_t PixelWidth() const;
  int32_t PixelHeight() const;

 private:
  // Puts pixel values into the fields in the current units.
  void ShowPixels(int32_t width, int32_t height);
  TSizeUnit Unit() const { return TSizeUnit(CurrentUnits); }
  // The pixels last shown and what the fields showed for them, so that a units round trip of
  // untouched fields gives the same pixels back.
  int32_t shownWidthPx_ = 0, shownHeightPx_ = 0;
  double shownWidth_ = -1, shownHeight_ = -1;
  int32_t shownDpiX_ = 0, shownDpiY_ = 0;
  bool creating_ = true;
};

}  // namespace brm
