// Internals shared by the paint-stroke files: one dab being composed and the steps of the paint
// modes. Not part of the engine's interface (callers use TBitmap32::PaintStroke and PaintDab).
#pragma once

#include <cstdint>

#include "raster/bitmap32.h"

namespace brm {

// Time of day as the speckle and jitter modes seed the random generator from it. The clock by
// default; a test may put a fixed one in its place.
struct TTimeOfDay {
  int32_t Second = 0;
  int32_t Millisecond = 0;
};
using TTimeOfDaySource = TTimeOfDay (*)();
extern TTimeOfDaySource PaintTimeSource;

namespace paint {

struct TDab;

// Remembers a one-pixel brush while the small-brush modes work on 2 x 2.
struct TSmallBrush {
  bool Active = false;
  uint16_t SavedWidth = 1;
  // Enlarges to 2 x 2 when linewidth is below 2; all four pixels of Stamp and Brush become
  // $00FFFFFF when allWhite, else only (1, 1) (the others transparent black).
  void Begin(TDab& d, bool allWhite);
  // Restores linewidth and makes Stamp and Brush 1 x 1 with the pixel $00FFFFFF.
  void End(TDab& d);
};

// One call of PaintStroke or PaintDab: the painting bitmap, its context and the dab's place.
struct TDab {
  TBitmap32& Self;  // the painting bitmap (drawing style and context)
  TPaintContext& Ctx;
  TBitmap32* Target;  // the layer receiving the paint; nullptr: Self
  TColor32 Color;
  TRect Clone;             // clone-source rectangle
  int32_t X, Y;            // the pointer position
  int32_t OX = 0, OY = 0;  // dab origin
  int32_t W = 0, H = 0;    // dab size (the Stamp's)
  TSmallBrush Small;

  TDab(TBitmap32& self, TPaintContext& ctx, TBitmap32* target, TColor32 color, TRect clone, int32_t x, int32_t y)
      : Self(self), Ctx(ctx), Target(target), Color(color), Clone(clone), X(x), Y(y) {}

  TBitmap32* S() const { return Ctx.Stamp; }
  TBitmap32* B() const { return Ctx.Brush; }
  TBitmap32* W2() const { return Ctx.Work2; }
  TBitmap32* W3() const { return Ctx.Work3; }
  TRect R() const { return {OX, OY, OX + W, OY + H}; }

  // Takes the dab size from the Stamp and centres the dab on (X, Y) when linewidth is above 1.
  void Centre();
  // Block transfer of the Work3 area under the dab into dst at (0, 0); false on failure.
  bool CopyUnder(TBitmap32* dst) const;
  // Alpha 0 wherever the brush pixel is black (with transparentBlack the whole pixel 0); with
  // source also wherever Work2's alpha is 0.
  void CutToBrush(bool transparentBlack, bool source) const;
  // Fills the whole Stamp with one colour word.
  void FillStamp(TColor32 c) const;
  // Copies the part of Work3 under the dab that lies inside Work3 into the Stamp (hollow pattern).
  void CopyVisibleUnder() const;
  // Lays the Stamp: Draw without a target or when the target's DabState is 1, else the per-pixel
  // blend.
  void Lay(bool clone) const;
  // Brush turned by a random whole number of degrees about its centre into Work2 (which first
  // takes a copy of the brush, cleared to black when clearFirst); the dab's alpha from it.
  void RotatedBrushAlpha(bool clearFirst) const;
};

// The per-pixel blend of the Stamp onto the target at the dab origin.
void BlendDab(const TBitmap32& stamp, TBitmap32& target, int32_t ox, int32_t oy, int32_t alpha);

// The effect modes of PaintStroke's table (0..4 excepted), before the dab is painted. Sets prepared for the modes
// that keep their own alpha; false when the call must end without painting.
bool PrepareEffectMode(TDab& d, bool& prepared);
// The three modes that replace the pattern fill.
void WaterBrush(TDab& d);
void Jitter(TDab& d);
void Speckle(TDab& d);
// Mode 40: copies the clone source under the dab into the Stamp; false without a source picture.
bool CloneFromSource(TDab& d);
// Modes 5, 6 and 10: zoom smear, bulge and magnify; false when the call must end.
bool ZoomSmear(TDab& d);
bool Bulge(TDab& d);
bool Magnify(TDab& d);
// The eraser of mode 80: lowers the target's alpha under the brush.
void Erase(const TDab& d);
// Mode 100: the clip-art stamp.
void StampClipArt(TDab& d);

}  // namespace paint
}  // namespace brm
