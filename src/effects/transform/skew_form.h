// The "Skew Image" dialog: a horizontal and a vertical bar of -100 to 100 (per cent of a pixel per
// pixel) and a preview of the source picture sheared by the bar moved last; only that one shear
// applies.
#pragma once

#include <QDialog>

#include "raster/bitmap32.h"

class QLabel;
class QSlider;

namespace brm {

class TGlyphButton;

class TSkewForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSkewForm(QWidget* parent = nullptr);

  QLabel* Preview;     // Image321 shown fitted and centred
  TBitmap32 Image321;  // the result
  TBitmap32 Image322;  // the source
  QSlider* GaugeBar1;  // across
  QSlider* GaugeBar2;  // down
  TGlyphButton* QelBitBtn1;
  TGlyphButton* QelBitBtn2;
  TGlyphButton* QelBitBtn3;

  // The last bar moved: its value and whether it was the vertical one.
  int32_t SkewValue = 0;
  bool SkewVertical = false;
  // The colour of pixels the sheared picture does not cover.
  TColor32 Fill = 0x00FFFFFFu;

  static constexpr int32_t kHelpContext = 2650;
  // Image322 sheared by the stored value into Image321, and shown.
  void RenderSkew();
  void GaugeBar1Change(bool vertical);
  void QelBitBtn3Click();
  int ShowModal();
};

// The preview size of a canvas side: above 200 pixels, 200 and a quarter of the rest.
int32_t ReducedPreviewSide(int32_t side);

}  // namespace brm
