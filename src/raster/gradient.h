// TGradient: a small control that turns two colours into a gradient pattern. It builds a
// 256-entry colour ramp from its two colours (moved toward each other by Shift, folded by
// Rotation, swapped by Reverse), renders the ramp into a small pattern picture in one of 28
// styles, and paints that pattern stretched over its client area. The pattern is what the rest
// of the editor uses: the bitmap's gradient fill and the gradient list stretch it over their
// targets.
//
// The control keeps no window of its own: the widget that shows it (or nobody, as in the
// gradient fill) hooks OnChange to repaint and calls Paint with its drawing surface.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "raster/bitmap32.h"
#include "raster/color32.h"

namespace brm {

enum TGradientStyle : uint8_t {
  gsCustom,
  gsRadialC,
  gsRadialT,
  gsRadialB,
  gsRadialL,
  gsRadialR,
  gsRadialTL,
  gsRadialTR,
  gsRadialBL,
  gsRadialBR,
  gsLinearH,
  gsLinearV,
  gsReflectedH,
  gsReflectedV,
  gsDiagonalLF,
  gsDiagonalLB,
  gsDiagonalRF,
  gsDiagonalRB,
  gsArrowL,
  gsArrowR,
  gsArrowU,
  gsArrowD,
  gsDiamond,
  gsButterfly,
  gsRectangleul,
  gsrectangleur,
  gsrectanglell,
  gsrectanglelr
};
constexpr int32_t kGradientStyleCount = 28;

using TGradientShift = int8_t;     // -100..100
using TGradientRotation = int8_t;  // -100..100

// One ramp entry, in the byte order of a 24-bit pixel.
struct TRGBTriple {
  uint8_t Blue = 0, Green = 0, Red = 0;
  friend bool operator==(const TRGBTriple&, const TRGBTriple&) = default;
};
using TGradientColors = std::array<TRGBTriple, 256>;

// The angle in degrees by which the gsDiamond pattern is turned, shared by every TGradient:
// every construction sets it to 15 and every Style assignment to that control's Angle.
extern int32_t DiamondAngle;

// The platform's MulDiv: a * b / c with a 64-bit product, rounded to nearest with halves away
// from zero; -1 when c is 0 or the result does not fit in 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// The colour ramp of two RGB colours (TColor, red in the low byte, already resolved) with the
// given shift and rotation, both clamped to -100..100.
TGradientColors MakeGradientColors(TColor c1, TColor c2, int32_t shift, int32_t rotation);

// Renders the pattern of one style from a ramp into pattern: resizes it to the style's size
// (gsCustom keeps the size and recolours what is there) and writes every pixel's colour with
// alpha 0, as a 24-bit picture drawn into a 32-bit surface. gsDiamond is turned by
// diamondAngle degrees. A style outside 0..27 leaves pattern as it is.
void RenderGradientPattern(TGradientStyle style, const TGradientColors& colors, TBitmap32& pattern,
                           int32_t diamondAngle);

// Turns a picture by angle degrees (counter-clockwise for positive angles) about its centre,
// sampling bilinearly, onto a canvas enlarged to hold the whole turned picture; the corners
// that the picture does not reach take background. A multiple of 360 returns an exact copy.
void RotatePicture(const TBitmap32& src, TBitmap32& dst, double angle, TColor32 background);

class TGradient {
 public:
  TGradient();
  virtual ~TGradient();
  TGradient(const TGradient&) = delete;
  TGradient& operator=(const TGradient&) = delete;

  // ---- published properties ----
  TColor ColorBegin() const { return ColorBegin_; }
  void SetColorBegin(TColor value);
  TColor ColorEnd() const { return ColorEnd_; }
  void SetColorEnd(TColor value);
  TGradientStyle Style() const { return Style_; }
  // Rebuilds when the value differs; in every case then copies Angle into DiamondAngle.
  void SetStyle(TGradientStyle value);
  TGradientShift Shift() const { return Shift_; }
  void SetShift(int32_t value);  // clamped to -100..100
  TGradientRotation Rotation() const { return Rotation_; }
  void SetRotation(int32_t value);  // clamped to -100..100
  bool Reverse() const { return Reverse_; }
  void SetReverse(bool value);

  int32_t Width() const { return Width_; }
  int32_t Height() const { return Height_; }
  void SetWidth(int32_t value);
  void SetHeight(int32_t value);
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  int32_t Left() const { return Left_; }
  int32_t Top() const { return Top_; }

  // ---- loading from a stored form: no rebuild between BeginLoading and Loaded ----
  void BeginLoading() { Loading_ = true; }
  bool IsLoading() const { return Loading_; }
  virtual void Loaded();

  // Stretches Pattern over (0, 0, Width, Height) on canvas; nothing while Updating.
  virtual void Paint(TCanvas& canvas);

  // Rebuilds Pattern from the current properties and asks for a repaint.
  virtual void UpdatePattern();

  // Repaint request: fires OnChange (the showing widget repaints); without a listener nothing.
  void Invalidate();

  // ---- state read by callers ----
  TBitmap32 Pattern;      // last pattern built; colour only, alpha 0
  bool Updating = false;  // true only while a style's pattern routine runs
  int32_t Angle = 0;      // copied into DiamondAngle by SetStyle

  std::function<void(TGradient* Sender)> OnChange;

 private:
  TColor ColorBegin_ = clWhite;
  TColor ColorEnd_ = clBtnFace;
  TGradientStyle Style_ = gsRadialC;
  TGradientShift Shift_ = 0;
  TGradientRotation Rotation_ = 0;
  bool Reverse_ = false;
  int32_t Left_ = 0, Top_ = 0, Width_ = 100, Height_ = 100;
  bool Loading_ = false;
};

}  // namespace brm
