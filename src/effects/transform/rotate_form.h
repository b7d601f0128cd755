// The "Rotate by Degree" dialog: an angle bar of 0 to 360 degrees with its read-out, the
// "Anti-Alias" choice and a preview of the source picture turned by the bar's angle (positive
// counter-clockwise) on the skin's background colour.
#pragma once

#include <QDialog>
#include <QImage>

#include "raster/bitmap32.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSlider;

namespace brm {

class TGlyphButton;

class TRotateForm : public QDialog {
  Q_OBJECT
 public:
  explicit TRotateForm(QWidget* parent = nullptr);

  QFrame* Panel3;
  QLabel* ImageEn1;  // the preview, the turned picture fitted into the panel
  QSlider* GaugeBar4;
  QLineEdit* Edit6;
  QCheckBox* SRCheckBox1;
  TGlyphButton* QelBitBtn1;
  TGlyphButton* QelBitBtn2;
  TGlyphButton* QelBitBtn3;
  TGlyphButton* BitBtn5;  // "Apply", hidden
  TGlyphButton* UndoBtn;  // "Undo", hidden and disabled

  // The unrotated source and the preview's picture (24-bit, the source turned by the bar).
  TBitmap32 Image321;
  QImage Rotated;
  // The preview's background (a class-library colour).
  TColor Background = 0xFFFFFF;

  static constexpr int32_t kHelpContext = 770;
  // The source the preview turns; the preview is rendered again.
  void SetSource(const TBitmap32& source);
  // The bar's angle and the read-out; the preview follows.
  void GaugeBar4Change();
  // The preview follows the anti-alias choice.
  void SRCheckBox1Click();
  // The unrotated source back in the preview; Undo and OK are disabled.
  void UndoBtnClick();
  void QelBitBtn3Click();
  int ShowModal();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Render();
};

}  // namespace brm
