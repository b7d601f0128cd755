/*
 * Builds a 256-entry colour ramp from two colours and draws small pattern bitmaps in which a
 * pixel's position, or its brightness for the custom style, picks the ramp entry. In TGradient, a
 * setter that changes the colours or the style calls UpdatePattern, which makes the ramp, renders
 * the pattern and then reports through OnChange; Paint only stretches the finished pattern over
 * the bounds. The diamond angle lives in one global that all gradients share. The picture rotation
 * uses the same bilinear sampler as the diamond style.
 */
#include "raster/gradient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "raster/geometry.h"

namespace brm {

// In degrees. The TGradient constructor and SetStyle write it, and UpdatePattern reads it at each
// rebuild.
int32_t DiamondAngle = 15;

// Returns -1 for a zero divisor and for a quotient outside 32 bits, so a caller can't tell these
// from a true -1.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  // The product of two 32-bit values fits in 64 bits. For -255 * 50 / 100 the quotient is -127
  // with remainder -50, which is exactly half, so the result is -128.
  const int64_t p = int64_t(a) * b;
  int64_t q = p / c;
  const int64_t rem = p % c;
  // Halves go away from zero.
  if (2 * std::llabs(rem) >= std::llabs(int64_t(c))) q += ((p < 0) != (c < 0)) ? -1 : 1;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return int32_t(q);
}

namespace {

constexpr int32_t ClampPercent(int32_t v) { return v < -100 ? -100 : (v > 100 ? 100 : v); }

uint8_t ByteOf(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// The colour word of a ramp entry: colour only, alpha 0.
inline TColor32 PixelOf(const TRGBTriple& e) {
  return (TColor32(e.Red) << 16) | (TColor32(e.Green) << 8) | TColor32(e.Blue);
}

// Offset from the centre pair of a 362-pixel dimension: 0..180 count down to 0, 181..361 up from 0.
constexpr int32_t CentreOffset(int32_t v) { return v <= 180 ? 180 - v : v - 181; }

// Nearest-integer distance for offsets up to 180 on each axis, looked up once.
const std::vector<uint8_t>& DistanceTable() {
  static const std::vector<uint8_t> table = [] {
    // Offsets 0 to 180 need 181 entries per axis. The far corner (180, 180) is 254.56 away and
    // rounds to 255, so the distances span the whole ramp; (3, 4) gives 5.
    std::vector<uint8_t> t(181 * 181);
    for (int32_t dy = 0; dy <= 180; ++dy)
      for (int32_t dx = 0; dx <= 180; ++dx)
        t[size_t(dy) * 181 + size_t(dx)] = uint8_t(std::min(255, Round(std::sqrt(double(dx * dx + dy * dy)))));
    return t;
  }();
  return table;
}

// Sizes the pattern and asks indexOf(x, y) for the ramp entry of each pixel. The clamp keeps a
// formula that strays outside 0 to 255 from reading beyond the table.
template <class IndexOf>
void Render(TBitmap32& pattern, int32_t w, int32_t h, const TGradientColors& colors, IndexOf&& indexOf) {
  pattern.SetSize(w, h);
  if (pattern.Empty()) return;
  // The ramp is converted to pixel words once, so the inner loop only looks them up.
  TColor32 words[256];
  for (int i = 0; i < 256; ++i) words[i] = PixelOf(colors[size_t(i)]);
  for (int32_t y = 0; y < h; ++y) {
    TColor32* row = pattern.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) row[x] = words[std::clamp<int32_t>(indexOf(x, y), 0, 255)];
  }
}

// dxOf and dyOf turn a column and a row into offsets from the centre. These must stay within -180
// to 180, since they index the distance table directly.
template <class DX, class DY>
void RenderRadial(TBitmap32& pattern, int32_t w, int32_t h, const TGradientColors& colors, DX&& dxOf, DY&& dyOf) {
  const std::vector<uint8_t>& dist = DistanceTable();
  Render(pattern, w, h, colors, [&](int32_t x, int32_t y) {
    return int32_t(dist[size_t(std::abs(dyOf(y))) * 181 + size_t(std::abs(dxOf(x)))]);
  });
}

// Recolours the picture by the brightness of each pixel: 0.21 red + 0.71 green + 0.08 blue,
// truncated, picks the ramp entry.
void RenderCustom(TBitmap32& pattern, const TGradientColors& colors) {
  if (pattern.Empty()) return;
  const size_t n = size_t(pattern.Width()) * size_t(pattern.Height());
  TColor32* p = pattern.Bits();
  // The picture is both source and result: a second run reads the colours the first one wrote.
  // Alpha becomes 0.
  for (size_t i = 0; i < n; ++i) {
    const long double r = (p[i] >> 16) & 0xFF, g = (p[i] >> 8) & 0xFF, b = p[i] & 0xFF;
    // Red 200, green 100 and blue 40 give 42 + 71 + 3.2 = 116.2, so entry 116.
    const long double v = 0.21L * r + 0.71L * g + 0.08L * b;
    const int32_t index = std::clamp<int32_t>(int32_t(v), 0, 255);
    p[i] = PixelOf(colors[size_t(index)]);
  }
}

// The size of the canvas that holds a w x h picture turned by angle degrees: the bounding box
// of the turned picture, rounded up (a hair of tolerance keeps quarter turns from growing).
void TurnedSize(int32_t w, int32_t h, double angle, int32_t& nw, int32_t& nh) {
  const double rad = angle * M_PI / 180.0;
  const double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
  // At least one pixel remains in each direction. A 100 x 100 picture turned by 45 degrees needs
  // 141.42, so 142.
  nw = std::max(1, int32_t(std::ceil(w * c + h * s - 1e-6)));
  nh = std::max(1, int32_t(std::ceil(w * s + h * c - 1e-6)));
}

// Samples the window (left, top, dw x dh) of src turned counter-clockwise by angle degrees about
// its centre onto an nw x nh canvas, bilinearly; points outside src take background.
void SampleTurned(const TBitmap32& src, double angle, int32_t nw, int32_t nh, int32_t left, int32_t top, TBitmap32& dst,
                  TColor32 background) {
  const int32_t w = src.Width(), h = src.Height();
  const double rad = angle * M_PI / 180.0;
  const double c = std::cos(rad), s = std::sin(rad);
  // Both centres are halves of full sizes. nw and nh describe the whole turned canvas even when
  // dst is only a window of it.
  const double scx = w / 2.0, scy = h / 2.0, dcx = nw / 2.0, dcy = nh / 2.0;
  // A neighbour outside the source counts as background, so the edges of the turned picture blend
  // into it.
  auto at = [&](int32_t x, int32_t y) -> TColor32 {
    if (x < 0 || y < 0 || x >= w || y >= h) return background;
    return src.GetPixel(x, y);
  };
  for (int32_t y = 0; y < dst.Height(); ++y) {
    TColor32* row = dst.ScanLine(y);
    // The added half takes the middle of the pixel; the half subtracted from the source position
    // below goes back to pixel indices.
    const double py = top + y + 0.5 - dcy;
    for (int32_t x = 0; x < dst.Width(); ++x) {
      const double px = left + x + 0.5 - dcx;
      // Counter-clockwise on the screen (y down): the source point is the canvas point turned
      // clockwise back.
      const double sx = c * px - s * py + scx - 0.5;
      // At 90 degrees a canvas point one to the right of the centre reads the source one below it,
      // so the bottom side turns to the right.
      const double sy = s * px + c * py + scy - 0.5;
      const double fx = std::floor(sx), fy = std::floor(sy);
      // A position of -1 is still sampled because its right or lower neighbour lies in the source.
      // The test precedes the conversion to int, so far-off values never reach it.
      if (fx < -1 || fy < -1 || fx >= w || fy >= h) {
        row[x] = background;
        continue;
      }
      const int32_t x0 = int32_t(fx), y0 = int32_t(fy);
      const double ax = sx - fx, ay = sy - fy;
      const TColor32 p00 = at(x0, y0), p10 = at(x0 + 1, y0), p01 = at(x0, y0 + 1), p11 = at(x0 + 1, y0 + 1);
      TColor32 out = 0;
      // Blue, green, red and alpha are interpolated separately, one byte of the word at a time.
      for (int sh = 0; sh < 32; sh += 8) {
        const double upper = ((p00 >> sh) & 0xFF) * (1 - ax) + ((p10 >> sh) & 0xFF) * ax;
        const double lower = ((p01 >> sh) & 0xFF) * (1 - ax) + ((p11 >> sh) & 0xFF) * ax;
        out |= TColor32(std::clamp(Round(upper * (1 - ay) + lower * ay), 0, 255)) << sh;
      }
      row[x] = out;
    }
  }
}

// The diamond pattern shows the middle half of its table pattern magnified twice and turned by
// the shared angle: stretch to twice the size (nearest), turn, take the centre block back.
void TurnDiamond(TBitmap32& pattern, int32_t angle) {
  const int32_t w = pattern.Width(), h = pattern.Height();
  if (w <= 0 || h <= 0) return;
  TBitmap32 big;
  big.SetSize(2 * w, 2 * h);
  for (int32_t y = 0; y < 2 * h; ++y) {
    // Halving the row and column repeats each source pixel as a 2 x 2 block.
    const TColor32* src = pattern.ScanLine(y / 2);
    TColor32* dst = big.ScanLine(y);
    for (int32_t x = 0; x < 2 * w; ++x) dst[x] = src[x / 2];
  }
  // Only the centre block of the turned canvas is kept, so only that block is sampled.
  int32_t nw = 2 * w, nh = 2 * h;
  if (angle % 360 != 0) TurnedSize(2 * w, 2 * h, angle, nw, nh);
  // For a 256 pattern at 15 degrees the turned canvas is 628 wide, so the block starts at 314 -
  // 128 = 186.
  const int32_t left = nw / 2 - w / 2, top = nh / 2 - h / 2;
  // A whole turn is copied directly, which keeps the pixels exact instead of passing them through
  // the interpolation.
  if (angle % 360 == 0) {
    for (int32_t y = 0; y < h; ++y) std::copy_n(big.ScanLine(top + y) + left, w, pattern.ScanLine(y));
    return;
  }
  // The pattern can be overwritten while sampling because the pixels are read from the enlarged
  // copy.
  SampleTurned(big, angle, nw, nh, left, top, pattern, 0);
}

}  // namespace

void RotatePicture(const TBitmap32& src, TBitmap32& dst, double angle, TColor32 background) {
  if (&src == &dst) {
    // Turning in place: read from a copy, since resizing dst would drop the source pixels.
    TBitmap32 copy;
    // The copy is a different object, so the nested call takes the ordinary path and doesn't
    // recurse again.
    copy.SetSize(src.Width(), src.Height());
    if (!src.Empty()) std::copy_n(src.Bits(), size_t(src.Width()) * size_t(src.Height()), copy.Bits());
    RotatePicture(copy, dst, angle, background);
    return;
  }
  const int32_t w = src.Width(), h = src.Height();
  if (w <= 0 || h <= 0) {
    dst.SetSize(0, 0);
    return;
  }
  // Any multiple of 360, negative ones included, is a plain copy at the same size.
  if (std::fmod(angle, 360.0) == 0.0) {
    dst.SetSize(w, h);
    std::copy(src.Bits(), src.Bits() + size_t(w) * size_t(h), dst.Bits());
    return;
  }
  int32_t nw, nh;
  TurnedSize(w, h, angle, nw, nh);
  dst.SetSize(nw, nh);
  SampleTurned(src, angle, nw, nh, 0, 0, dst, background);
}

// Shift moves one end colour towards the other; rotation then moves the turning point of the ramp.
// Both are percentages limited to -100 to 100.
TGradientColors MakeGradientColors(TColor c1, TColor c2, int32_t shift, int32_t rotation) {
  shift = ClampPercent(shift);
  rotation = ClampPercent(rotation);
  int32_t a[3] = {c1 & 0xFF, (c1 >> 8) & 0xFF, (c1 >> 16) & 0xFF};  // red, green, blue
  int32_t b[3] = {c2 & 0xFF, (c2 >> 8) & 0xFF, (c2 >> 16) & 0xFF};
  for (int ch = 0; ch < 3; ++ch) {
    // With channel values 0 and 200, a shift of 50 raises the begin value to 100, while -50 lowers
    // the end value to 100.
    if (shift > 0)
      a[ch] = a[ch] + MulDiv(b[ch] - a[ch], shift, 100);
    else if (shift < 0)
      b[ch] = b[ch] + MulDiv(b[ch] - a[ch], shift, 100);
  }
  TGradientColors colors;
  const int32_t r = MulDiv(255, rotation, 100);
  for (int ch = 0; ch < 3; ++ch) {
    const int32_t d = b[ch] - a[ch];
    int32_t v[256];
    if (r == 0) {
      // Multiplying before dividing keeps the precision in whole numbers; the ends are exactly a
      // and b.
      for (int32_t i = 0; i <= 255; ++i) v[i] = a[ch] + d * i / 255;
    } else if (r > 0) {
      // The ramp climbs from a to b at index n and falls back to a at 255. Rotation 50 gives r =
      // 128 and n = 127. At rotation 100 n is 0, so the first loop, which divides by n, doesn't
      // run.
      const int32_t n = 255 - r;
      for (int32_t i = 0; i < n; ++i) v[i] = a[ch] + d * i / n;
      for (int32_t i = n; i <= 255; ++i) v[i] = a[ch] + d * (255 - i) / r;
    } else {
      // The mirrored case: from b down to a at index m, then up to b at 255. At rotation -100 m is
      // 255 and the second loop, with its divisor of 0, is skipped.
      const int32_t m = -r;
      for (int32_t i = 0; i <= m; ++i) v[i] = b[ch] - d * i / m;
      for (int32_t i = m + 1; i <= 255; ++i) v[i] = b[ch] - d * (255 - i) / (255 - m);
    }
    for (int32_t i = 0; i <= 255; ++i) {
      TRGBTriple& e = colors[size_t(i)];
      (ch == 0 ? e.Red : ch == 1 ? e.Green : e.Blue) = ByteOf(v[i]);
    }
  }
  return colors;
}

// Each style fixes a pattern size and a formula chosen together so that the entries stay within 0
// to 255. An unknown style leaves the pattern as it was.
void RenderGradientPattern(TGradientStyle style, const TGradientColors& colors, TBitmap32& pattern,
                           int32_t diamondAngle) {
  auto centre = [](int32_t v) { return CentreOffset(v); };
  auto same = [](int32_t v) { return v; };
  // Puts offset 0 on the last row or column, for a radial centre on the bottom or right edge.
  auto from180 = [](int32_t v) { return 180 - v; };
  switch (style) {
    // Draws no shape of its own: it recolours what the pattern already holds.
    case gsCustom: RenderCustom(pattern, colors); break;
    // Two middle rows and columns have offset 0, so the centre is a 2 x 2 block of entry 0 and the
    // corners reach 255.
    case gsRadialC: RenderRadial(pattern, 362, 362, colors, centre, centre); break;
    case gsRadialT: RenderRadial(pattern, 362, 181, colors, centre, same); break;
    case gsRadialB: RenderRadial(pattern, 362, 181, colors, centre, from180); break;
    case gsRadialL: RenderRadial(pattern, 181, 362, colors, same, centre); break;
    case gsRadialR: RenderRadial(pattern, 181, 362, colors, from180, centre); break;
    case gsRadialTL: RenderRadial(pattern, 181, 181, colors, same, same); break;
    case gsRadialTR: RenderRadial(pattern, 181, 181, colors, from180, same); break;
    case gsRadialBL: RenderRadial(pattern, 181, 181, colors, same, from180); break;
    case gsRadialBR: RenderRadial(pattern, 181, 181, colors, from180, from180); break;
    // One column is enough because Paint stretches the pattern over the whole width.
    case gsLinearH: Render(pattern, 1, 256, colors, [](int32_t, int32_t y) { return y; }); break;
    case gsLinearV: Render(pattern, 256, 10, colors, [](int32_t x, int32_t) { return x; }); break;
    case gsReflectedH:
      // Runs from 255 at the top to 0 on the two middle rows and back to 255 at the bottom.
      Render(pattern, 1, 512, colors, [](int32_t, int32_t y) { return y <= 255 ? 255 - y : y - 256; });
      break;
    case gsReflectedV:
      Render(pattern, 512, 1, colors, [](int32_t x, int32_t) { return x <= 255 ? 255 - x : x - 256; });
      break;
    // The extra row completes the range: (127, 0) gives 0 and (0, 128) gives 255.
    case gsDiagonalLF: Render(pattern, 128, 129, colors, [](int32_t x, int32_t y) { return y - x + 127; }); break;
    case gsDiagonalLB: Render(pattern, 128, 129, colors, [](int32_t x, int32_t y) { return x + y; }); break;
    // Entry 0 lies along the diagonal from the top left, 255 in the two corners off it; the next
    // style uses the other diagonal.
    case gsDiagonalRF: Render(pattern, 256, 256, colors, [](int32_t x, int32_t y) { return std::abs(x - y); }); break;
    case gsDiagonalRB:
      Render(pattern, 256, 256, colors, [](int32_t x, int32_t y) { return std::abs(x + y - 255); });
      break;
    case gsArrowL:
      // Entry 0 sits at the middle of the right edge and 255 in the two left corners; the halves
      // meet between rows 127 and 128. The other arrows are turned versions.
      Render(pattern, 129, 256, colors, [](int32_t x, int32_t y) { return y <= 127 ? 255 - x - y : y - x; });
      break;
    case gsArrowR:
      Render(pattern, 129, 256, colors, [](int32_t x, int32_t y) { return y <= 127 ? x - y + 127 : x + y - 128; });
      break;
    case gsArrowU:
      Render(pattern, 256, 129, colors, [](int32_t x, int32_t y) { return x <= 127 ? 255 - x - y : x - y; });
      break;
    case gsArrowD:
      Render(pattern, 256, 129, colors, [](int32_t x, int32_t y) { return x <= 127 ? y - x + 127 : x + y - 128; });
      break;
    case gsDiamond:
      // The four quadrants rise from 1 at the middle pixels to 255 in the corners.
      Render(pattern, 256, 256, colors, [](int32_t x, int32_t y) {
        if (y <= 127) return x <= 127 ? 255 - x - y : x - y;
        return x <= 127 ? y - x : x + y - 255;
      });
      // Has to follow the render, since it magnifies and turns the pattern just drawn.
      TurnDiamond(pattern, diamondAngle);
      break;
    case gsButterfly:
      // Low entries meet at the middle of the left and right edges, high ones at the middle of the
      // top and bottom; the corner (0, 0) gives 128.
      Render(pattern, 256, 256, colors, [](int32_t x, int32_t y) {
        if (y <= 127) return x <= 127 ? x - y + 128 : 383 - x - y;
        return x <= 127 ? x + y - 128 : y - x + 128;
      });
      break;
    // Entry 0 is in the top left corner and 255 along the right and bottom edges; the next three
    // mirror this for the other corners.
    case gsRectangleul: Render(pattern, 256, 256, colors, [](int32_t x, int32_t y) { return std::max(x, y); }); break;
    case gsrectangleur:
      Render(pattern, 256, 256, colors, [](int32_t x, int32_t y) { return std::max(255 - x, y); });
      break;
    case gsrectanglell:
      Render(pattern, 256, 256, colors, [](int32_t x, int32_t y) { return std::max(x, 255 - y); });
      break;
    case gsrectanglelr:
      Render(pattern, 256, 256, colors, [](int32_t x, int32_t y) { return std::max(255 - x, 255 - y); });
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// TGradient

TGradient::TGradient() {
  // Set before the first build, which already passes the angle on.
  DiamondAngle = 15;
  UpdatePattern();
}

TGradient::~TGradient() = default;

void TGradient::SetColorBegin(TColor value) {
  // An unchanged value causes neither a rebuild nor a notification.
  if (value == ColorBegin_) return;
  ColorBegin_ = value;
  UpdatePattern();
}

void TGradient::SetColorEnd(TColor value) {
  if (value == ColorEnd_) return;
  ColorEnd_ = value;
  UpdatePattern();
}

void TGradient::SetReverse(bool value) {
  if (value == Reverse_) return;
  Reverse_ = value;
  UpdatePattern();
}

void TGradient::SetShift(int32_t value) {
  // Limited before the comparison, so 150 is no change when the shift is already 100, and before
  // the narrowing cast.
  value = ClampPercent(value);
  if (value == Shift_) return;
  Shift_ = TGradientShift(value);
  UpdatePattern();
}

void TGradient::SetRotation(int32_t value) {
  value = ClampPercent(value);
  if (value == Rotation_) return;
  Rotation_ = TGradientRotation(value);
  UpdatePattern();
}

void TGradient::SetStyle(TGradientStyle value) {
  // Choosing the current style again rebuilds nothing, but the angle below is still passed on and
  // takes effect at the next diamond rebuild.
  if (value != Style_) {
    Style_ = value;
    UpdatePattern();
  }
  // After the rebuild: the rebuild a style change causes still uses the angle in force before.
  DiamondAngle = Angle;
}

void TGradient::SetWidth(int32_t value) { SetBounds(Left_, Top_, value, Height_); }
void TGradient::SetHeight(int32_t value) { SetBounds(Left_, Top_, Width_, value); }

void TGradient::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  width = std::max(0, width);
  height = std::max(0, height);
  // The pattern doesn't depend on the bounds, so a real change only notifies and needs no new
  // render.
  if (left == Left_ && top == Top_ && width == Width_ && height == Height_) return;
  Left_ = left;
  Top_ = top;
  Width_ = width;
  Height_ = height;
  Invalidate();
}

void TGradient::Loaded() {
  // Cleared first, because UpdatePattern returns at once while it is set. Changes made during
  // loading thus end in this single rebuild.
  Loading_ = false;
  UpdatePattern();
}

void TGradient::Paint(TCanvas& canvas) {
  // Nothing is drawn while the pattern is being rendered or when it has no canvas.
  if (Updating || !Pattern.Canvas()) return;
  canvas.StretchCopy({0, 0, Width_, Height_}, *Pattern.Canvas(), {0, 0, Pattern.Width(), Pattern.Height()});
}

void TGradient::Invalidate() {
  if (OnChange) OnChange(this);
}

void TGradient::UpdatePattern() {
  if (Loading_) return;
  TColor c1 = ColorToRGB(ColorBegin_), c2 = ColorToRGB(ColorEnd_);
  // Swapped before the ramp is made, so shift and rotation act on the reversed pair.
  if (Reverse_) std::swap(c1, c2);
  const TGradientColors colors = MakeGradientColors(c1, c2, Shift_, Rotation_);
  // Clears the flag even if rendering throws; a flag left set would stop Paint from drawing.
  struct UpdatingGuard {
    bool& flag;
    explicit UpdatingGuard(bool& f) : flag(f) { flag = true; }
    ~UpdatingGuard() { flag = false; }
  };
  {
    // The inner block ends the guard before the notification, so an OnChange handler that paints
    // at once finds Updating false and the pattern complete.
    UpdatingGuard guard(Updating);
    RenderGradientPattern(Style_, colors, Pattern, DiamondAngle);
  }
  Invalidate();
}

}  // namespace brm
