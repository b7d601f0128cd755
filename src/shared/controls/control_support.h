// What the program's own drawn controls share: the 48 two-colour 8 x 8 fill patterns, the
// class library's colour names they use, the nearest entry of the program palette, and the
// drawing surface a control paints on before the picture reaches the screen.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <functional>

#include "platform/canvas.h"
#include "raster/bitmap32.h"
#include "raster/palette.h"  // NearestPaletteIndex
#include "shared/controls/control_events.h"

class QMouseEvent;
class QWidget;

namespace brm {

constexpr TCanvasColor clBlueColor = 0xFF0000;
constexpr TCanvasColor clNavyColor = 0x800000;
constexpr TCanvasColor clGrayColor = 0x808080;
constexpr TCanvasColor clSilverColor = 0xC0C0C0;
constexpr TCanvasColor clWhiteColor = 0xFFFFFF;
constexpr TCanvasColor clBlackColor = 0x000000;
constexpr TCanvasColor clRedColor = 0x0000FF;
constexpr TCanvasColor clLimeColor = 0x00FF00;
constexpr TCanvasColor clYellowColor = 0x00FFFF;
// System colours, resolved when drawn.
constexpr TCanvasColor clBtnShadowColor = TCanvasColor(0x80000010);
constexpr TCanvasColor clBtnHighlightColor = TCanvasColor(0x80000014);
constexpr TCanvasColor clInactiveCaptionColor = TCanvasColor(0x80000003);

constexpr int32_t kPatternCount = 48;
// The eight rows of pattern n (1..48), top to bottom; bit 7 is the leftmost pixel, 1 white.
// Any other number gives no rows.
const std::array<uint8_t, 8>* PatternRows(int32_t n);
// The pattern as an 8 x 8 brush: `one` where its bit is 1, `zero` where it is 0.
TCanvasBrush PatternBrush(int32_t n, TCanvasColor one, TCanvasColor zero);

// The colour itself on screens of more than 256 colours; the nearest program palette entry's
// colour on palette screens.
TCanvasColor SnapToScreen(TCanvasColor color);

// A control's drawing surface: a bitmap of the control's size whose pixels start as "not drawn"
// (alpha 255 over a background colour) and whose drawn pixels end with alpha 0, as drawing
// through the canvas leaves them. Copies of pictures onto it go through CopyOnto, which marks
// what they cover as drawn too.
class TControlSurface {
 public:
  void Begin(int32_t width, int32_t height, TCanvasColor background);
  TBitmap32& Bitmap() { return bitmap_; }
  const TBitmap32& Bitmap() const { return bitmap_; }
  TCanvas* Canvas() const { return bitmap_.Canvas(); }
  bool Drawn(int32_t x, int32_t y) const { return (bitmap_.GetPixel(x, y) >> 24) == 0; }
  // The picture for the screen: drawn pixels opaque, the rest fully transparent.
  QImage ScreenImage() const;
  // Copies (or stretches) srcRect of src onto dst of the surface with the raster operation and
  // marks the covered pixels (inside the clip region, if any) as drawn.
  void CopyOnto(const TCanvasRect& dst, const TCanvas& src, const TCanvasRect& srcRect, uint32_t rop = SRCCOPY);
  // Marks the covered pixels of a rectangle as drawn.
  void MarkDrawn(const TCanvasRect& r);
  // A region to clip the marks of CopyOnto with (none: no clip).
  void SetMarkClip(const TRegion* region) {
    clip_ = region ? *region : TRegion();
    hasClip_ = region != nullptr;
  }

 private:
  TBitmap32 bitmap_;
  TRegion clip_;
  bool hasClip_ = false;
};

// Colours the pixels of the surface that `drawFigure` covers (drawn on a scratch canvas of the
// surface's size) with `color` where pattern n has a 0 bit; the rest stays as it is. The pattern
// is anchored at the surface's origin.
void FillTransparentPattern(TControlSurface& surface, int32_t n, TCanvasColor color,
                            const std::function<void(TCanvas&)>& drawFigure);

// The mouse events a drawn control publishes, fired from its Qt mouse handlers: OnClick after a
// left release inside the control.
class TMouseEvents {
 public:
  TNotifyEvent OnClick, OnDblClick;
  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;

 protected:
  void FirePress(QObject* sender, const QMouseEvent* e) const;
  void FireRelease(QWidget* sender, const QMouseEvent* e) const;
  void FireDoubleClick(QObject* sender, const QMouseEvent* e) const;
  void FireMove(QObject* sender, const QMouseEvent* e) const;
};

}  // namespace brm
