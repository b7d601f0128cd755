// The image effects of TBitmap32: tone, colour and neighbourhood filters, the band and flood
// fills, and the distortions and glare.
//
// Each effect is an operation of the destination bitmap, written here as a free function whose
// first argument is that destination. Most also take a source bitmap of the same size and read
// only from it, so the caller passes an unchanged copy; the ones without a source work in place.
// Common rules:
// - neighbourhood reads clamp their coordinates to the bitmap (edge pixels repeat);
// - every channel result is limited to 0..255;
// - no effect signals Changed (transfers used inside are kept quiet too): callers repaint;
// - random numbers come from the program's generator (raster/random.h).
// Every effect accepts bitmaps of any size, empty ones included, and never reads or writes
// outside them; a source smaller than the destination is read only where it has pixels.
#pragma once

#include <cstdint>
#include <functional>

#include "raster/bitmap32.h"
#include "raster/color_models.h"  // RGBToHSL, HSLToRGB

namespace brm {

// ---- small routines shared by the effects ----

constexpr int32_t ClampByte(int32_t x) { return x < 0 ? 0 : (x > 255 ? 255 : x); }
constexpr int32_t ClampRange(int32_t x, int32_t lo, int32_t hi) { return x < lo ? lo : (x > hi ? hi : x); }
constexpr double ClampRange(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }
// lo below lo, hi above hi, else the nearest integer (ties to even).
int32_t RoundClamp(int32_t lo, int32_t hi, double x);
// Random(n) - n div 2.
int32_t RandomCentred(int32_t n);
// (30 R + 59 G + 11 B) div 100: the brightness of height maps.
constexpr int32_t Luminance(TColor32 c) {
  return int32_t((30u * ((c >> 16) & 0xFF) + 59u * ((c >> 8) & 0xFF) + 11u * (c & 0xFF)) / 100u);
}
// 0.299 R + 0.587 G + 0.114 B.
constexpr double LuminanceF(TColor32 c) {
  return 0.299 * double((c >> 16) & 0xFF) + 0.587 * double((c >> 8) & 0xFF) + 0.114 * double(c & 0xFF);
}

// The gradient painter used by the band fill and the seamless tile: GradientFill unless a test
// puts another in its place. It fills `bmp` with a gradient in its own GradientStyle between two
// class-library colours around (cx, cy), drawing through `target` (always `bmp` itself).
// When empty, the steps that need a gradient leave their scratch picture as it was.
using TGradientFillProc = void (*)(TBitmap32& bmp, TBitmap32& target, TColor color1, TColor color2, int32_t cx,
                                   int32_t cy);
extern TGradientFillProc EffectsGradientFill;

// ---- tone, colour and filter effects ----

// Shifts hue (degrees), saturation and lightness (percent) and keeps only the chosen channel's
// new value (0 red, 1 green, 2 blue); the hue is limited to 0..1, not wrapped. Alpha 255.
void AdjustHSL(TBitmap32& dst, const TBitmap32& src, int32_t hue, int32_t saturation, int32_t lightness,
               int32_t channel);
// Adds amount to each enabled channel; disabled ones keep the source's. Alpha 255.
void AdjustBrightness(TBitmap32& dst, const TBitmap32& src, int32_t amount, bool redOn, bool greenOn, bool blueOn);
// Channel offsets, then a contrast curve, then brightness. Alpha 255.
void GammaCorrect(TBitmap32& dst, const TBitmap32& src, int32_t redOffset, int32_t greenOffset, int32_t blueOffset,
                  int32_t contrast, int32_t brightness);
// In place: every channel AND mask; alpha 255.
void Posterize(TBitmap32& dst, uint8_t mask);
// In place: every channel at or above the threshold inverted; alpha 255.
void Solarize(TBitmap32& dst, int32_t threshold);
// In place: each pixel becomes the colour scaled by its largest channel; alpha kept.
void Colorize(TBitmap32& dst, TColor32 color);
// In place: random noise up to the red, green and blue bytes of amounts (one value for all
// three channels when grey); alpha kept.
void AddNoise(TBitmap32& dst, TColor32 amounts, bool grey);
// 5 x 5 convolution (kernel rows top to bottom); divisor 0 divides by 1. Alpha from the source.
void Convolve(TBitmap32& dst, const TBitmap32& src, const int32_t kernel[25], int32_t divisor, int32_t bias);
// Grey relief: lower-right minus upper-left plus 198, taken from the blue channel; with copyOnly
// the blue channel of the source as grey. Opaque.
void Emboss3x3(TBitmap32& dst, const TBitmap32& src, bool copyOnly);

// While set, Blur lets the application handle pending events as it works, at most every 30 ms
// (the layer-shadow command sets it). It calls BlurYieldHook when one is set, else the
// application's event loop.
extern bool BlurPumpsMessages;
extern std::function<void()> BlurYieldHook;
// Passes of a 5 x 5 box average, alpha included; area 0 everywhere, 1 inside and 2 outside the
// rectangle (margin, margin, W - 2 margin, H - 2 margin), 3 inside and 4 outside the ellipse in
// it, other areas write nothing. After each pass the source takes a copy of the destination.
// The rows are shared out over the worker pool (platform/worker_pool.h).
void Blur(TBitmap32& dst, TBitmap32& src, int32_t passes, int32_t area, int32_t margin);
// The same passes over the whole picture (area 0) into dst, which takes the source's size; the
// source is left as it is. For callers that need no copy of the result in the source: Blur's
// copy back costs a third of the work.
void BlurInto(TBitmap32& dst, const TBitmap32& src, int32_t passes);
// The row routines the blur runs: the widest this processor has (AVX-512, AVX2, SSE2), or at
// most AVX2, or SSE2. All give the same bytes; tests run each.
enum class TBlurRows { Widest, AVX2, SSE2 };
void SetBlurRows(TBlurRows rows);
// In place: brightest pixel of the square window, then darkest. The chosen pixel's word
// (alpha included) is copied.
void OilFilter(TBitmap32& dst, int32_t radius);
// Copies the source (clipped transfer) and runs OilFilter.
void OilPaint(TBitmap32& dst, TBitmap32& src, int32_t radius);
// Relief lit by a coloured spot light over the inclusive area; the height map goes into the
// scratch bitmap (resized to the destination when it is another size).
void BumpLight(TBitmap32& dst, TBitmap32& scratch, int32_t lx, int32_t ly, int32_t rx, int32_t ry, int32_t strength,
               int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 lightColor, bool flat);
// In place: pixels whose luminance lies within band of the reference colour's (band 0: equal in
// all 32 bits) are painted by pattern, gradient or BlendMode.
void BlendFill(TBitmap32& dst, TColor32 refColor, TColor32 color, TColor32 color2, int32_t band, int32_t weight);
// In place: fills from (x, y) up to the pixels of the colour itself (class-library colour),
// 4-connected; the filled pixels get alpha 255.
void FloodFill(TBitmap32& dst, int32_t x, int32_t y, TColor color);
// In place: one half (or quarter) mirrored onto the other; modes 0..7.
void Mirror(TBitmap32& dst, int32_t mode);

// ---- distortion and glare effects ----

// Rotates about the centre into the scratch, then draws the scratch (made opaque) onto the
// destination. The source is left opaque white.
void RotateAboutCenter(TBitmap32& dst, TBitmap32& src, TBitmap32& scratch, double angle, int32_t ignored = 0);
// Kind 0 linear (2 x count shifted copies), 1 zoom, 2 spin; the work copy's draw mode and
// master alpha blend the copies.
void MotionBlur(TBitmap32& dst, TBitmap32& work, TBitmap32& scratch, int32_t count, int32_t angle, int32_t kind);
// Lays each half of the work copy over the opposite half so that the picture tiles: kind 0
// horizontal, 1 vertical, 2 both with an elliptic mask, 3 both without.
void MakeTile(TBitmap32& dst, TBitmap32& work, int32_t strength, int32_t kind);

// Progress of the long effects (Melt): the maximum, then one step at a time.
class TEffectGauge {
 public:
  virtual ~TEffectGauge() = default;
  virtual void SetMaxValue(int32_t value) = 0;
  virtual void AddProgress(int32_t steps) = 0;
};
void Melt(TBitmap32& dst, TBitmap32& work, int32_t passes, TEffectGauge* gauge);
// Side 0 left, 1 right, 2 top, 3 bottom.
void CurlEdge(TBitmap32& dst, const TBitmap32& src, int32_t side, int32_t size, int32_t opacity, TColor32 background,
              bool keepBackground, bool shading);
// Turns the inside of the circle around (cx, cy); direction 1 turns the other way. Keeps the
// mirror image across the diagonal that the sine/cosine order gives. Sets dst.StrokeStep.
void Whirlpool(TBitmap32& dst, const TBitmap32& src, int32_t strength, int32_t direction, int32_t centreX,
               int32_t centreY);
// Bulge of the map about its centre into the paint context's Work2 (a scratch of the map's size
// when the destination has none); the map then takes a copy of the result.
void Displace(TBitmap32& dst, TBitmap32& map, double amount);
// Concentric waves inside the ellipse of the rectangle.
void Ripple(TBitmap32& dst, const TBitmap32& src, int32_t amplitude, int32_t wavelength, float phase, bool reflect,
            const TRect& rect);
void Pinch(TBitmap32& dst, const TBitmap32& src, int32_t centreX, int32_t centreY, double radiusFactor, double amount,
           double twist);
// Rays of random length and hue; seeds the generator from the clock first (Randomize).
void Glare(TBitmap32& dst, const TBitmap32& src, TColor32 color, int32_t centreX, int32_t centreY, int32_t radius,
           int32_t rayCount, int32_t hueSpread);

}  // namespace brm
