// The "Perspective" dialog: the direction the picture recedes in, the near and far margins and
// the focal point (each 1 to 100 per cent), "Retain Image", and a live preview of the result.
#pragma once

#include <QDialog>

#include "raster/bitmap32.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

namespace brm {

class TGlyphButton;

class TPerspectiveform : public QDialog {
  Q_OBJECT
 public:
  explicit TPerspectiveform(QWidget* parent = nullptr);

  QComboBox* ComboBox7;  // "Left to Right", "Top to Bottom", "Right to Left", "Bottom to Top"
  QSlider* GaugeBar9;    // near margin
  QSlider* GaugeBar8;    // far margin
  QSlider* GaugeBar7;    // focal point
  QCheckBox* SRCheckBox1;
  QLabel* Preview;     // Image321 shown fitted and centred
  TBitmap32 Image321;  // the result
  TBitmap32 Image323;  // the unchanged source
  TGlyphButton* QelBitBtn1;
  TGlyphButton* QelBitBtn2;
  TGlyphButton* QelBitBtn3;
  // The colour of the cleared area (a class-library colour), transparent in the result.
  TColor Background = 0xFFFFFF;

  static constexpr int32_t kHelpContext = 822;
  // Image323 with the dialog's perspective into Image321, and shown.
  void ApplyPerspective();
  void GaugeBar8Change() { ApplyPerspective(); }
  void QelBitBtn3Click();
  int ShowModal();
};

}  // namespace brm
