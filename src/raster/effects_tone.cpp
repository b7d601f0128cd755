// Tone and colour effects, the band fill, the flood fill and the mirror.
#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/blend.h"
#include "raster/blend_modes.h"
#include "raster/effects.h"
#include "raster/effects_util.h"
#include "raster/gradient_fill.h"
#include "raster/random.h"

namespace brm {

using namespace fx;

// BlendFill draws its gradient through this pointer and skips the drawing when it is null.
TGradientFillProc EffectsGradientFill = &GradientFill;

// The limits are tested on the unrounded value, so only an x between lo and hi reaches SafeRound,
// which takes ties to even: 2.5 gives 2 and 3.5 gives 4. A NaN fails both tests and comes back as
// 0, whatever the limits are.
int32_t RoundClamp(int32_t lo, int32_t hi, double x) {
  if (x < lo) return lo;
  if (x > hi) return hi;
  return SafeRound(x);
}

// Shifts the draw down by half its range, the half being cut toward zero: n = 5 subtracts 2.
int32_t RandomCentred(int32_t n) { return Random(n) - n / 2; }

namespace {

// The common area of a destination and its source: effects write only where both have pixels.
struct TCommon {
  int32_t W, H;
};
TCommon Common(const TBitmap32& a, const TBitmap32& b) {
  return {std::min(a.Width(), b.Width()), std::min(a.Height(), b.Height())};
}

}  // namespace

// Each pixel goes to HSL and back, but only the selected channel takes the result: 0 is red, 1
// green, 2 blue, and the other two keep their source values. Any other channel number copies the
// colour unchanged. Alpha comes out as 255. Hue is in degrees, saturation and lightness in
// percent, so a lightness of 20 moves l from 0.5 to 0.7.
void AdjustHSL(TBitmap32& dst, const TBitmap32& src, int32_t hue, int32_t saturation, int32_t lightness,
               int32_t channel) {
  const auto [W, H] = Common(dst, src);
  for (int32_t y = 0; y < H; ++y) {
    const TColor32* s = src.ScanLine(y);
    TColor32* d = dst.ScanLine(y);
    for (int32_t x = 0; x < W; ++x) {
      const TColor32 c = s[x];
      double h, sat, l;
      RGBToHSL(R8(c) / 255.0, G8(c) / 255.0, B8(c) / 255.0, h, sat, l);
      h = std::clamp(h + hue / 360.0, 0.0, 1.0);  // limited, not wrapped
      sat = std::clamp(sat + saturation / 100.0, 0.0, 1.0);
      l = std::clamp(l + lightness / 100.0, 0.0, 1.0);
      double r, g, b;
      HSLToRGB(h, sat, l, r, g, b);
      uint32_t cr = R8(c), cg = G8(c), cb = B8(c);
      switch (channel) {
        case 0: cr = uint32_t(ClampByte(SafeTrunc(r * 255))); break;
        case 1: cg = uint32_t(ClampByte(SafeTrunc(g * 255))); break;
        case 2: cb = uint32_t(ClampByte(SafeTrunc(b * 255))); break;
        default: break;
      }
      d[x] = ARGB(255, cr, cg, cb);
    }
  }
}

void AdjustBrightness(TBitmap32& dst, const TBitmap32& src, int32_t amount, bool redOn, bool greenOn, bool blueOn) {
  const auto [W, H] = Common(dst, src);
  // One table per channel: the adjusted value, or the value itself when the channel is off.
  uint8_t on[256], off[256];
  for (int i = 0; i < 256; ++i) {
    // The sum is taken in 64 bits, so an extreme amount cannot overflow, and is pulled into
    // -1..256 before it is narrowed: 200 with amount 100 gives 300, then 256, then 255.
    on[i] = uint8_t(ClampByte(int32_t(std::clamp<int64_t>(int64_t(i) + amount, -1, 256))));
    off[i] = uint8_t(i);
  }
  const uint8_t* tr = redOn ? on : off;
  const uint8_t* tg = greenOn ? on : off;
  const uint8_t* tb = blueOn ? on : off;
  for (int32_t y = 0; y < H; ++y) {
    const TColor32* s = src.ScanLine(y);
    TColor32* d = dst.ScanLine(y);
    for (int32_t x = 0; x < W; ++x) d[x] = ARGB(255, tr[R8(s[x])], tg[G8(s[x])], tb[B8(s[x])]);
  }
}

void GammaCorrect(TBitmap32& dst, const TBitmap32& src, int32_t redOffset, int32_t greenOffset, int32_t blueOffset,
                  int32_t contrast, int32_t brightness) {
  const auto [W, H] = Common(dst, src);
  const int64_t k = contrast;
  auto clampByte64 = [](int64_t v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); };
  uint8_t curve[256];
  for (int64_t i = 0; i < 256; ++i) {
    const int64_t dist = i < 128 ? 128 - i : i - 128;
    // Contrast moves a value in proportion to its distance from 128. With k = 128, 64 drops by 128
    // * 64 / 256 = 32 to 32, and 192 rises by the same 32 to 224; a negative k pulls both toward
    // the middle.
    curve[i] = i < 127 ? clampByte64(i - (k * dist) / 256) : clampByte64(i + (dist * k) / 256);
  }
  // Offset, curve and brightness folded into one table per channel.
  uint8_t tr[256], tg[256], tb[256];
  for (int64_t i = 0; i < 256; ++i) {
    // The offset chooses the place on the curve and must be clamped first, because it becomes an
    // array index; brightness is added to the curve's result. On a flat curve (contrast 0), 250
    // with offset 20 is held at 255, and brightness -30 then makes it 225.
    tr[i] = clampByte64(int64_t(curve[clampByte64(i + redOffset)]) + brightness);
    tg[i] = clampByte64(int64_t(curve[clampByte64(i + greenOffset)]) + brightness);
    tb[i] = clampByte64(int64_t(curve[clampByte64(i + blueOffset)]) + brightness);
  }
  for (int32_t y = 0; y < H; ++y) {
    const TColor32* s = src.ScanLine(y);
    TColor32* d = dst.ScanLine(y);
    for (int32_t x = 0; x < W; ++x) d[x] = ARGB(255, tr[R8(s[x])], tg[G8(s[x])], tb[B8(s[x])]);
  }
}

// Keeps only the mask's bits in each colour channel: mask 0xE0 leaves eight levels and turns 0xB7
// into 0xA0. The alpha byte of m is 0xFF, so the forced opaque alpha survives the AND.
void Posterize(TBitmap32& dst, uint8_t mask) {
  const TColor32 m = 0xFF000000u | (TColor32(mask) << 16) | (TColor32(mask) << 8) | mask;
  TColor32* p = dst.Bits();
  const size_t n = size_t(dst.Width()) * size_t(dst.Height());
  for (size_t i = 0; i < n; ++i) p[i] = (p[i] | 0xFF000000u) & m;
}

// Channel values from the threshold up are inverted: with 128, 200 becomes 55 while 100 stays. A
// threshold of 0 or less inverts everything, one above 255 nothing; alpha is set to 255 either
// way.
void Solarize(TBitmap32& dst, int32_t threshold) {
  uint8_t t[256];
  for (int i = 0; i < 256; ++i) t[i] = uint8_t(i >= threshold ? 255 - i : i);
  TColor32* p = dst.Bits();
  const size_t n = size_t(dst.Width()) * size_t(dst.Height());
  for (size_t i = 0; i < n; ++i) p[i] = ARGB(255, t[R8(p[i])], t[G8(p[i])], t[B8(p[i])]);
}

void Colorize(TBitmap32& dst, TColor32 color) {
  // The result depends only on the largest channel: one table of 256 colours.
  TColor32 table[256];
  for (int i = 0; i < 256; ++i) {
    const double f = i / 255.0;
    // Table entries have alpha 0 so that the pixel's own alpha can be ORed in below. A red of 200
    // at a largest channel of 128 gives 200 * 128 / 255, rounded to 100.
    table[i] = ARGB(0, uint32_t(SafeRound(R8(color) * f)), uint32_t(SafeRound(G8(color) * f)),
                    uint32_t(SafeRound(B8(color) * f)));
  }
  TColor32* p = dst.Bits();
  const size_t n = size_t(dst.Width()) * size_t(dst.Height());
  for (size_t i = 0; i < n; ++i) {
    const TColor32 c = p[i];
    p[i] = (c & 0xFF000000u) | table[std::max({R8(c), G8(c), B8(c)})];
  }
}

// Grey noise adds one draw, sized by the largest of the three amounts, to all channels; otherwise
// each channel has its own draw and its own amount. The pixel's alpha is kept and the alpha of
// amounts is ignored.
void AddNoise(TBitmap32& dst, TColor32 amounts, bool grey) {
  const int32_t ar = R8(amounts), ag = G8(amounts), ab = B8(amounts);
  const int32_t d = std::max({ar, ag, ab});
  TColor32* p = dst.Bits();
  const size_t n = size_t(dst.Width()) * size_t(dst.Height());
  for (size_t i = 0; i < n; ++i) {
    const TColor32 c = p[i];
    int32_t r = R8(c), g = G8(c), b = B8(c);
    if (grey) {
      const int32_t v = RandomCentred(d);
      r += v;
      g += v;
      b += v;
    } else {
      r += RandomCentred(ar);
      g += RandomCentred(ag);
      b += RandomCentred(ab);
    }
    p[i] = ARGB(A8(c), uint32_t(ClampByte(r)), uint32_t(ClampByte(g)), uint32_t(ClampByte(b)));
  }
}

// Works in two passes, because the lighting overwrites pixels whose original brightness the
// neighbours' slopes still need: first the heights go into scratch, then each pixel is lit from
// them. With flat set every height is 255, so the slopes vanish and only the distance from the
// light counts. Scratch keeps its size between calls but its pixels are overwritten.
void BumpLight(TBitmap32& dst, TBitmap32& scratch, int32_t lx, int32_t ly, int32_t rx, int32_t ry, int32_t strength,
               int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 lightColor, bool flat) {
  const int32_t W = dst.Width(), H = dst.Height();
  // The area is inclusive and is kept inside the bitmap.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, W - 1);
  y2 = std::min(y2, H - 1);
  if (x1 > x2 || y1 > y2) return;
  // The height map: one byte a pixel in the scratch bitmap's rows.
  if (scratch.Width() != W || scratch.Height() != H) {
    TQuiet quiet(scratch);
    scratch.SetSize(W, H);
  }
  auto heightRow = [&](int32_t y) { return reinterpret_cast<uint8_t*>(scratch.ScanLine(y)); };
  for (int32_t y = y1; y <= y2; ++y) {
    const TColor32* s = dst.ScanLine(y);
    uint8_t* h = heightRow(y);
    for (int32_t x = x1; x <= x2; ++x) h[x] = flat ? 255 : uint8_t(Luminance(s[x]));
  }
  const uint8_t* table = dst.LightTable ? dst.LightTable : SharedLightTable();
  const double k = strength / 100.0;
  const double lr = R8(lightColor) / 255.0, lg = G8(lightColor) / 255.0, lb = B8(lightColor) / 255.0;
  const double dim = (100.0 - strength) / 100.0;
  // Distance from the light scaled so that one radius equals 128 table steps: with radius 50, a
  // pixel 25 to the right gives 64. A radius of 0 or less takes the other branch and so never
  // divides by zero.
  auto offset = [](int32_t p, int32_t l, int32_t radius) {
    return radius <= 0 ? SafeTrunc((double(p) - l) / 128.0) : SafeTrunc((double(p) - l) / radius * 128.0);
  };
  for (int32_t y = y1; y <= y2; ++y) {
    TColor32* d = dst.ScanLine(y);
    const uint8_t* h = heightRow(y);
    // Neighbours are held inside the area, since heights outside it were not written in this call;
    // at an edge the slope is taken against the pixel itself.
    const uint8_t* above = heightRow(std::max(y - 1, y1));
    const uint8_t* below = heightRow(std::min(y + 1, y2));
    const int32_t oy = offset(y, ly, ry);
    for (int32_t x = x1; x <= x2; ++x) {
      const int32_t sx = int32_t(h[std::min(x + 1, x2)]) - int32_t(h[std::max(x - 1, x1)]);
      const int32_t sy = int32_t(below[x]) - int32_t(above[x]);
      const int32_t ox = offset(x, lx, rx);
      // 128 is the table's middle, reached where slope and distance cancel. The difference is
      // taken in 64 bits because the distance can be as large as 2e9. Both u and v must end in
      // 0..255 to keep u * 256 + v inside 65536 entries.
      const int32_t u = ClampByte(int32_t(std::clamp<int64_t>(int64_t(sx) - ox + 128, -1, 256)));
      const int32_t v = ClampByte(int32_t(std::clamp<int64_t>(int64_t(sy) - oy + 128, -1, 256)));
      const double B = table[u * 256 + v];
      const TColor32 c = d[x];
      if (flat) {
        d[x] = ARGB(A8(c), uint32_t(ClampByte(SafeRound(k * B + R8(c) + lr * B))),
                    uint32_t(ClampByte(SafeRound(k * B + G8(c) + lg * B))),
                    uint32_t(ClampByte(SafeRound(k * B + B8(c) + lb * B))));
      } else if (x == lx && y == ly) {
        d[x] = (c & 0xFF000000u) | (lightColor & 0x00FFFFFFu);
      } else {
        // Strength shares the result between picture and light: at 50, a channel of 200 under B =
        // 100 and a full light channel gives 100 + 50 = 150. At 100 the light adds nothing here.
        const double b2 = dim * B;
        d[x] = ARGB(A8(c), uint32_t(ClampByte(SafeRound(k * R8(c) + lr * b2))),
                    uint32_t(ClampByte(SafeRound(k * G8(c) + lg * b2))),
                    uint32_t(ClampByte(SafeRound(k * B8(c) + lb * b2))));
      }
    }
  }
}

// Recolours in place the pixels that match refColor. A usable pattern takes precedence over
// BlendMode; without one, modes 0 to 2 are handled in the loop, 3 to 25 go to layer blend
// procedures 2 to 24, and other modes leave the pixels alone.
void BlendFill(TBitmap32& dst, TColor32 refColor, TColor32 color, TColor32 color2, int32_t band, int32_t weight) {
  const int32_t W = dst.Width(), H = dst.Height();
  const double r = LuminanceF(refColor);
  TBitmap32* pattern = dst.PatternBitmap.get();
  if (dst.UseGradient && pattern) {
    TQuiet quiet(*pattern);
    // The gradient replaces whatever the pattern bitmap held, after it has been made a copy of
    // dst.
    pattern->Assign(&dst);
    if (EffectsGradientFill && !pattern->Empty()) {
      // The centre is a percentage of the size: 50 on a width of 640 gives 320.
      const int32_t cx = int32_t(int64_t(pattern->GradientCenter.X) * W / 100);
      const int32_t cy = int32_t(int64_t(pattern->GradientCenter.Y) * H / 100);
      EffectsGradientFill(*pattern, *pattern, WinColor(color), WinColor(color2), cx, cy);
    }
  }
  const bool usePattern = (dst.UsePattern || dst.UseGradient) && pattern && !pattern->Empty();
  const TLayerBlendProc blendProc =
      dst.BlendMode >= 3 && dst.BlendMode <= 25 ? LayerBlendProc(dst.BlendMode - 1) : nullptr;
  for (int32_t y = 0; y < H; ++y) {
    TColor32* d = dst.ScanLine(y);
    const TColor32* pat = usePattern ? pattern->ScanLine(y % pattern->Height()) : nullptr;
    for (int32_t x = 0; x < W; ++x) {
      TColor32& c = d[x];
      bool selected;
      // A positive band selects by luminance, both ends included: reference 100 with band 10 takes
      // 90 to 110. Band 0 needs an exact match, alpha included, and a negative band selects
      // nothing.
      if (band > 0) {
        const double lum = LuminanceF(c);
        selected = r - band <= lum && lum <= r + band;
      } else {
        selected = band == 0 && c == refColor;
      }
      if (!selected) continue;
      if (pat) {
        const uint32_t j = uint32_t(Intensity(pat[x % pattern->Width()]));
        // Weight 256 uses the pattern as a mask between the picture and color, 255 as a mix of
        // color2 and color, and any other weight lays that mix over the pixel.
        if (weight == 256)
          c = CombineReg(c, color, j);
        else if (weight == 255)
          c = CombineReg(color2, color, j);
        else
          c = CombineReg(CombineReg(color2, color, j), c, uint32_t(std::clamp(weight, 0, 255)));
      } else if (dst.BlendMode == 0) {
        c = color;
      } else if (dst.BlendMode == 1) {
        c = Lighten(c, 10);
      } else if (dst.BlendMode == 2) {
        c = Lighten(c, -10);
      } else if (blendProc) {
        blendProc(color, c, uint8_t(std::clamp(weight, 0, 255)));
      }
    }
  }
  EMMS();
}

void FloodFill(TBitmap32& dst, int32_t x, int32_t y, TColor color) {
  const int32_t W = dst.Width(), H = dst.Height();
  if (x < 0 || y < 0 || x >= W || y >= H) return;
  // Spreads over the 4-connected pixels that do not already have the fill colour (the colour
  // is the border as well); what is filled becomes the colour, opaque.
  const TColor32 fill = Color32(ColorToRGB(color)) & 0x00FFFFFFu;
  auto isBorder = [&](int32_t px, int32_t py) { return (dst.GetPixel(px, py) & 0x00FFFFFFu) == fill; };
  if (isBorder(x, y)) return;
  const TColor32 painted = fill | 0xFF000000u;
  std::vector<std::pair<int32_t, int32_t>> stack;
  stack.emplace_back(x, y);
  while (!stack.empty()) {
    // The pair is copied, not referenced, so it stays valid after the pop.
    auto [sx, sy] = stack.back();
    stack.pop_back();
    // A point can be queued from several spans, or be painted after it was queued. Painted pixels
    // count as border, which drops such points and makes the loop end.
    if (isBorder(sx, sy)) continue;
    TColor32* row = dst.ScanLine(sy);
    int32_t left = sx, right = sx;
    while (left > 0 && (row[left - 1] & 0x00FFFFFFu) != fill) --left;
    while (right < W - 1 && (row[right + 1] & 0x00FFFFFFu) != fill) ++right;
    for (int32_t i = left; i <= right; ++i) row[i] = painted;
    // Seed one point per run of unfilled pixels in the rows above and below.
    for (int32_t ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= H) continue;
      const TColor32* nrow = dst.ScanLine(ny);
      bool inRun = false;
      for (int32_t i = left; i <= right; ++i) {
        const bool open = (nrow[i] & 0x00FFFFFFu) != fill;
        // With pixels 3, 4 and 6 open between left and right, points 3 and 6 are queued; a run
        // reaching beyond the span is widened when its point is popped.
        if (open && !inRun) stack.emplace_back(i, ny);
        inRun = open;
      }
    }
  }
}

namespace {

// Copies one half over the other rather than swapping them. With W = 5, columns 0 and 1 pair with
// 4 and 3, and column 2 stays.
void MirrorColumns(TBitmap32& b, bool leftToRight) {
  const int32_t W = b.Width(), H = b.Height();
  for (int32_t y = 0; y < H; ++y) {
    TColor32* row = b.ScanLine(y);
    for (int32_t x = 0; x < W / 2; ++x) {
      if (leftToRight)
        row[W - 1 - x] = row[x];
      else
        row[x] = row[W - 1 - x];
    }
  }
}

void MirrorRows(TBitmap32& b, bool topToBottom) {
  const int32_t W = b.Width(), H = b.Height();
  // Stopping at H / 2 keeps top and bottom different rows, so the copied ranges never overlap; an
  // odd middle row stays.
  for (int32_t y = 0; y < H / 2; ++y) {
    TColor32* top = b.ScanLine(y);
    TColor32* bottom = b.ScanLine(H - 1 - y);
    if (topToBottom)
      std::copy_n(top, W, bottom);
    else
      std::copy_n(bottom, W, top);
  }
}

}  // namespace

void Mirror(TBitmap32& dst, int32_t mode) {
  switch (mode) {
    case 0: MirrorColumns(dst, true); break;
    case 1: MirrorColumns(dst, false); break;
    case 2: MirrorRows(dst, true); break;
    case 3: MirrorRows(dst, false); break;
    // Modes 4 to 7 run both copies, so one quarter fills the picture: top left, top right, bottom
    // left and bottom right in that order.
    case 4:
      MirrorColumns(dst, true);
      MirrorRows(dst, true);
      break;
    case 5:
      MirrorColumns(dst, false);
      MirrorRows(dst, true);
      break;
    case 6:
      MirrorRows(dst, false);
      MirrorColumns(dst, true);
      break;
    case 7:
      MirrorRows(dst, false);
      MirrorColumns(dst, false);
      break;
    default: break;
  }
}

}  // namespace brm
