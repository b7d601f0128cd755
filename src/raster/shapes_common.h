// Steps shared by the shape, frame and button routines: the drop shadow of a contour, the
// gradient and pattern overlays, the clipped opaque copy of a work bitmap and the canvas state
// that a shape borrows.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/bitmap32.h"
#include "raster/polygon32.h"

namespace brm::shapes_detail {

// Puts the canvas's pen and brush back as they were when the scope ends, and removes the clip
// region the scope selected.
class TCanvasScope {
 public:
  explicit TCanvasScope(TBitmap32& bmp);
  ~TCanvasScope();
  TCanvas* operator->() const { return canvas_; }
  TCanvas& operator*() const { return *canvas_; }
  void Clip(const TRegion& region) {
    canvas_->SetClipRegion(region);
    clipped_ = true;
  }
  void Unclip() {
    canvas_->ClearClip();
    clipped_ = false;
  }

 private:
  TCanvas* canvas_;
  TCanvasPen pen_;
  TCanvasBrush brush_;
  bool clipped_ = false;
};

// A canvas rectangle from its four edges.
inline TCanvasRect CR(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }

inline void OrderCorners(int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2) {
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
}

// PatternBitmap exists and its own GradientStyle is above 0.
bool WorkGradient(const TBitmap32& bmp);

// A polygon of one contour.
TPolygon32 MakePolygon(const std::vector<TPoint>& points, TPolyFillMode mode, int32_t dx = 0, int32_t dy = 0);

// The shadow colour of the style.
TColor32 ShadowFill(const TBitmap32& bmp);

// Fills the shadow of a contour (points already on the shadow box, not yet moved): when hollow
// the outline grown by Max(1, (Wd - 1) div 2) with the given sharpness, else the polygon.
void ContourShadow(TBitmap32& bmp, const std::vector<TPoint>& points, TPolyFillMode mode, bool hollow, int32_t Wd,
                   float sharpness);

// Resizes the work bitmap to w x h and fills it with its own gradient from A to B about its
// GradientCenter.
void FillWorkGradient(TBitmap32& work, int32_t w, int32_t h, TColor A, TColor B);

// Copies work opaquely to (x, y) of bmp through the canvas, inside region when one is given.
void CopyClipped(TBitmap32& bmp, TBitmap32& work, int32_t x, int32_t y, const TRegion* region);

// The pattern overlay: FillPatternRect over the box, inside region when one is given.
void PatternOverlay(TBitmap32& bmp, const TRegion* region, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                    TColor32 color, int32_t mode);

// Sets alpha on every pixel of [X1, X2] x [Y1, Y2] (both ends) inside region (all when none).
void SetAlphaInBox(TBitmap32& bmp, const TRegion* region, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                   int32_t alpha);

// Gradient overlay: the work bitmap filled from A to B over the box, laid on the pixels of the box
// inside region (all when none): Alpha 255 replaces, 1..254 mixes, 0 presses a relief.
void GradientOverlay(TBitmap32& bmp, const TRegion* region, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor A,
                     TColor B, int32_t Alpha);

// Whether the overlay step runs for this style and box.
bool OverlayWanted(const TBitmap32& bmp, int32_t Alpha, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);

}  // namespace brm::shapes_detail
