// The floating preview palette ("Preview"): the active document's current layer at the
// palette's own zoom; a click scrolls the document's view to the clicked point.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "document/navigator_target.h"
#include "raster/color32.h"
#include "raster/geometry.h"

class QLabel;
class QScrollBar;

namespace brm {

class TBitmap32;
class TImgView32;

// ---- the arithmetic, without widgets ----

// The zoom of a slider position: p from 1 up; (p + 20) / 20 below 0. Position 0 is never a zoom.
double NavigatorZoom(int32_t position);
// The scale after the slider moved to `position` (not 0): below 0 the scale only changes for a
// bitmap wider and taller than 7 pixels.
double NavigatorScale(int32_t position, double currentScale, int32_t bitmapWidth, int32_t bitmapHeight);
// Where the slider goes from 0: down to -1 while the scale is at least 1, else up to 1.
int32_t NavigatorSkipZero(double currentScale);
// A scroll position snapped to whole image pixels at `scale`.
int32_t SnapScrollPosition(double position, double scale);
// The image point under the preview point (X, Y) with the preview's scroll positions.
TPoint NavigatorImagePoint(int32_t X, int32_t Y, int32_t horzScroll, int32_t vertScroll, int32_t sliderPosition,
                           double scale);
// The document view's scroll positions that centre image point `p` in a mouse surface of
// surfaceWidth x surfaceHeight shown at `zoom`. Positions below zero are kept.
TPoint NavigatorJumpScroll(TPoint p, int32_t surfaceWidth, int32_t surfaceHeight, double zoom);

class TDropForm : public QWidget {
 public:
  explicit TDropForm(QWidget* parent = nullptr);

  double Scale = 1.0;  // the preview's zoom

  TImgView32* ImgView321 = nullptr;
  QWidget* PaintBox1 = nullptr;   // transparent, over the view; takes the clicks
  QScrollBar* slider1 = nullptr;  // -19..30
  QLabel* Label1 = nullptr;

  // The active document window; returns nullptr when none is open or the active window is not
  // a document. Filled by the main window.
  std::function<TNavigatorTarget*()> ActiveDocument;

  // Shows a copy of the active layer's picture (after a change or an activation); Empty shows
  // nothing (no document left). The zoom and the slider stay as they are.
  void ShowPicture(const TBitmap32* picture);
  void Empty();

  // The view's background, from the main window's skin.
  void SetBackgroundColor(TColor color);
  // A rolled-up palette has no minimum size.
  void SetRolledUp(bool value);
  bool RolledUp() const { return RolledUp_; }

  void slider1Change();
  void PaintBox1MouseUp(int32_t X, int32_t Y);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateMinimumSize();
  bool RolledUp_ = false;
};

}  // namespace brm
