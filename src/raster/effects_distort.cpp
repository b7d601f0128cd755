// Effects that move pixels (rotation, motion blur, seamless tile, melt, page curl, whirlpool,
// bulge, ripple, pinch) and the glare rays.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "raster/blend.h"
#include "raster/effects.h"
#include "raster/effects_util.h"
#include "raster/filters.h"
#include "raster/random.h"
#include "raster/transforms.h"

namespace brm {

using namespace fx;

namespace {

constexpr double kPi = std::numbers::pi;

}  // namespace

// Uses up src: once the rotated copy is in scratch, src is overwritten with white, so a caller
// that needs the picture again must refill it, as MotionBlur does. Pixels of scratch outside the
// rotated rectangle are drawn too, which makes its earlier contents part of the result.
void RotateAboutCenter(TBitmap32& dst, TBitmap32& src, TBitmap32& scratch, double angle, int32_t) {
  TQuiet quietDst(dst), quietSrc(src), quietScratch(scratch);
  const int32_t W = dst.Width(), H = dst.Height();
  // Translate the centre to the origin, rotate, translate back. Pixel centres lie on whole
  // coordinates, so the centre is ((W - 1) / 2, (H - 1) / 2); a positive angle turns the picture
  // counter-clockwise on the screen. Each scratch pixel that the rotated source rectangle
  // (0, 0, W, H) covers takes its nearest source pixel; the others keep what they held.
  const int32_t sw = std::min(W, src.Width()), sh = std::min(H, src.Height());
  RotateTransfer(scratch, src, {0, 0, sw, sh}, angle, (W - 1) / 2.0, (H - 1) / 2.0);
  // The source is cleared to opaque white and the scratch takes its alpha from it (255).
  src.Clear(clWhite32);
  IntensityToAlpha(scratch, src);
  scratch.DrawToAt(&dst, 0, 0);
}

// Kind 0 smears work along a line, kind 1 layers resized copies and kind 2 layers rotated ones;
// other kinds change nothing. How strongly the copies add up depends on the draw mode and alpha
// that work and scratch carry on entry.
void MotionBlur(TBitmap32& dst, TBitmap32& work, TBitmap32& scratch, int32_t count, int32_t angle, int32_t kind) {
  TQuiet quietDst(dst), quietWork(work), quietScratch(scratch);
  const int32_t W = dst.Width(), H = dst.Height();
  switch (kind) {
    case 0: {
      int32_t ux, uy;  // direction of one step
      // The axis directions own sectors of 60 degrees and the diagonals only 30. Rows grow
      // downwards, so 45 degrees gives (1, -1), right and up. The angle is not normalised: a
      // negative one, or one of 360 and more, counts as pointing right.
      if (angle < 30 || angle >= 330) {
        ux = 1;
        uy = 0;
      } else if (angle < 60) {
        ux = 1;
        uy = -1;
      } else if (angle < 120) {
        ux = 0;
        uy = -1;
      } else if (angle < 150) {
        ux = -1;
        uy = -1;
      } else if (angle < 210) {
        ux = -1;
        uy = 0;
      } else if (angle < 240) {
        ux = -1;
        uy = 1;
      } else if (angle < 300) {
        ux = 0;
        uy = 1;
      } else {
        ux = 1;
        uy = 1;
      }
      // Copies beyond the picture's extent draw nothing.
      const int64_t last = std::min<int64_t>(2 * int64_t(count), std::max(W, H));
      for (int64_t b = 1; b <= last; ++b) work.DrawToAt(&dst, int32_t(ux * b), int32_t(uy * b));
      break;
    }
    case 1: {
      const int64_t last = std::min<int64_t>(count, std::max(W, H));
      for (int64_t i = 1; i <= last; ++i) {
        const int32_t e = int32_t(2 * i);
        // Only the first rectangle shrinks, by 2i pixels on each side, while the second stays
        // fixed, so the copies differ in scale. With W = 100 and i = 3 it runs from 6 to 94.
        work.DrawToRects(&dst, {e, e, W - e, H - e}, {0, 0, W - 1, H - 1});
      }
      break;
    }
    case 2:
      for (int32_t i = 0; i < count; ++i) {
        RotateAboutCenter(dst, work, scratch, angle);
        // RotateAboutCenter has just whitened work, so it is reloaded from the accumulated result;
        // each turn therefore rotates the blur so far, not the first picture.
        work.Assign(&dst);
        // The corners that a rotation leaves uncovered keep scratch's old pixels. Refreshing it
        // here makes them show the current result instead of the previous turn's.
        scratch.Assign(&dst);
      }
      break;
    default: break;
  }
}

// Blends work over dst with its halves exchanged, which brings the outer edges together in the
// middle. Kind 0 exchanges left and right, kind 1 top and bottom, kinds 2 and 3 both; kind 3 uses
// no mask, just the even weight. The alpha of work is overwritten for the masked kinds.
void MakeTile(TBitmap32& dst, TBitmap32& work, int32_t strength, int32_t kind) {
  if (kind < 0 || kind > 3) return;
  TQuiet quietDst(dst), quietWork(work);
  const int32_t W = dst.Width(), H = dst.Height();
  // Strength is a weight 0..255; a negative one must not wrap into a large master alpha.
  const uint32_t weight = uint32_t(std::clamp(strength, 0, 255));
  work.SetDrawMode(dmBlend);
  work.SetMasterAlpha(weight);
  dst.SetDrawMode(dmBlend);
  dst.SetMasterAlpha(weight);
  if (kind != 3) {
    // The mask: a reflected linear gradient across the seam (kinds 0 and 1) or concentric
    // ellipses (kind 2); the work copy's alpha follows its intensity.
    TBitmap32 mask;
    mask.SetSize(W, H);
    mask.Clear(clBlack32);
    mask.GradientStyle = kind == 2 ? 6 : 8;
    mask.GradientAngle = kind == 1 ? 90 : 0;
    // The gradient fill is a hook that may be unset; the mask then stays black, and work takes its
    // alpha from that.
    if (EffectsGradientFill && !mask.Empty()) {
      switch (kind) {
        case 0: EffectsGradientFill(mask, mask, 0x000000, 0xFFFFFF, 1, H / 2); break;
        case 1: EffectsGradientFill(mask, mask, 0x000000, 0xFFFFFF, W / 2, 1); break;
        default: EffectsGradientFill(mask, mask, 0xFFFFFF, 0x111111, W / 2, H / 2); break;
      }
    }
    IntensityToAlpha(work, mask);
  }
  // With an odd size the halves differ by one pixel: W = 5 gives widths 2 and 3, so those copies
  // are slightly resized.
  const int32_t hw = W / 2, hh = H / 2;
  if (kind != 1) {
    work.DrawToRects(&dst, {0, 0, hw, H}, {hw, 0, W, H});
    work.DrawToRects(&dst, {hw, 0, W, H}, {0, 0, hw, H});
  }
  // For kinds 2 and 3 this pair blends over what the first pair left in dst. It still reads the
  // unshifted picture, since work is not drawn into.
  if (kind != 0) {
    work.DrawToRects(&dst, {0, 0, W, hh}, {0, hh, W, H});
    work.DrawToRects(&dst, {0, hh, W, H}, {0, 0, W, hh});
  }
}

// Where two of a pixel's four neighbours have equal luminance, both take that pixel's colour, so
// flat areas bleed into each other. More passes spread it further; zero or fewer leave dst alone.
void Melt(TBitmap32& dst, TBitmap32& work, int32_t passes, TEffectGauge* gauge) {
  TQuiet quietWork(work);
  const int32_t W = dst.Width(), H = dst.Height();
  if (gauge) gauge->SetMaxValue(int32_t(std::clamp<int64_t>(int64_t(passes) * H, 0, INT32_MAX)));
  for (int32_t pass = 0; pass < passes; ++pass) {
    // A pass compares and copies from this snapshot while writing to dst. Without it, pixels
    // already changed would feed the later comparisons of the same pass.
    work.Assign(&dst);
    for (int32_t y = H - 1; y >= 0; --y) {
      if (gauge) gauge->AddProgress(1);
      for (int32_t x = 0; x < W; x += Random(2)) {
        // Luminance of the four neighbours; outside ones count 0, 1, 2, 3 so they never match.
        auto lum = [&](int32_t px, int32_t py, int32_t outside) {
          if (px < 0 || py < 0 || px >= W || py >= H) return outside;
          // Dropping the fraction widens what counts as equal: 120.2 and 120.9 match.
          return SafeTrunc(LuminanceF(work.GetPixel(px, py)));
        };
        const int32_t b = lum(x - 1, y, 0), c = lum(x + 1, y, 1), d = lum(x, y - 1, 2), e = lum(x, y + 1, 3);
        const TColor32 p = work.GetPixel(x, y);
        const TPoint at[4] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        const int32_t v[4] = {b, c, d, e};
        // Checks the six pairs of neighbours. If left and right are both 120, both become p.
        // Neighbouring centres can write the same target, and the last write wins, so the scan
        // order shapes the result.
        for (int i = 0; i < 4; ++i)
          for (int j = i + 1; j < 4; ++j)
            if (v[i] == v[j]) {
              dst.SetPixelS(at[i].X, at[i].Y, p);
              dst.SetPixelS(at[j].X, at[j].Y, p);
            }
      }
    }
  }
}

// Draws one edge of src folded over into dst: untouched picture, a narrow shadow, the mirrored
// flap, then the bared strip. With keepBackground the bared strip keeps what dst held. An unknown
// side or an empty picture returns before any drawing.
void CurlEdge(TBitmap32& dst, const TBitmap32& src, int32_t side, int32_t size, int32_t opacity, TColor32 background,
              bool keepBackground, bool shading) {
  if (side < 0 || side > 3) return;
  const int32_t W = std::min(dst.Width(), src.Width()), H = std::min(dst.Height(), src.Height());
  if (W <= 0 || H <= 0) return;
  size = std::max(2, size);
  const int32_t D = side == 1 ? W : H;
  // Limits the curl so that l stays within half the extent and d + l within the whole. For D =
  // 100, g is 38, which gives l = 49 and f = 87 at most.
  const int32_t g = SafeTrunc((D / 2) / 1.3);
  const int32_t d = std::min(SafeTrunc(size / 1.3), g);
  // d is the depth of the flap and l that of the bared strip. For size 20 and D = 100, d = 15, l =
  // 19, f = 34 and fr = 65.
  const int32_t l = SafeTrunc(1.3 * d);
  // A picture too small for any curl has d = 0 and l = 0: no step and no shading then.
  const double s = l > 0 ? 1.3 * d / l : 0.0;
  const double m = d > 0 ? 255.0 / (d / 1.5) : 0.0;
  const int32_t half = d / 2;
  const int32_t f = d + l;
  const int32_t u = d / 8;
  const int32_t fr = (side == 1 ? W : H) - l - d - 1;  // the fold of the right and bottom edges
  const uint32_t op = uint32_t(std::clamp(opacity, 0, 255));

  auto put = [&](int32_t x, int32_t y, TColor32 c) { dst.SetPixelS(x, y, c); };
  auto srcAt = [&](int32_t x, int32_t y) { return Clamped(src, x, y); };
  auto curl = [&](int32_t x, int32_t y, TColor32 p, int32_t k) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    TColor32 c = p;
    if (shading) {
      // The tint towards the background is zero in the middle of the flap and grows to both ends,
      // which makes it look round. With d = 15, m is 25.5 and half is 7, so k = 0 gives weight 178
      // and k = 7 gives 0.
      const int32_t w = SafeTrunc(m * std::abs(half - k));
      c = CombineReg(background, p, uint32_t(std::clamp(w, 0, 255)));
    }
    // Reads src at the target position, which is why the bounds test at the top has to come first.
    if (op < 255) c = CombineReg(c, src.GetPixel(x, y), op);
    put(x, y, c);
  };
  auto shadow = [&](int32_t x, int32_t y) { put(x, y, CombineReg(clBlack32, src.GetPixel(x, y), 80)); };

  switch (side) {
    case 0:  // left edge
      for (int32_t i = 0; i < H; ++i) {
        double v = 0;
        const int32_t curlEnd = SafeTrunc(l / 1.3);
        for (int32_t j = 0; j < W; ++j) {
          if (j > f) {
            // The shadow covers the columns just past the fold. With f = 87 and u = 4 these are
            // 88, 89 and 90.
            if (shading && j < f + u)
              shadow(j, i);
            else
              put(j, i, src.GetPixel(j, i));
          } else if (j <= l + 1) {
            if (j < curlEnd) {
              const int32_t k = SafeTrunc(v);
              // Source column 0 lands on the fold at f and later columns land further left, so the
              // flap shows the edge mirrored.
              curl(f - k, i, src.GetPixel(j, i), k);
              v += s;
            }
            if (!keepBackground) put(j, i, background);
          }
        }
      }
      break;
    case 1:  // right edge
      for (int32_t i = 0; i < H; ++i) {
        double v = 0;
        for (int32_t j = 0; j < W; ++j) {
          if (j < fr) {
            if (shading && j > fr - u)
              shadow(j, i);
            else
              put(j, i, src.GetPixel(j, i));
          } else {
            // The background has to go down before the curl, as both write the same pixel here;
            // the other way round would erase the flap.
            if (!keepBackground) put(j, i, background);
            if (j < W - l - 1) {
              const int32_t k = SafeTrunc(v);
              curl(j, i, srcAt(W - 1 - k, i), k);
              v += s;
            }
          }
        }
      }
      break;
    case 2: {  // top edge
      double v = 0;
      int32_t curlRow = l, k = 0;
      for (int32_t i = 0; i < H; ++i) {
        const TColor32* row = src.ScanLine(i);
        for (int32_t j = 0; j < W; ++j) {
          if (i > f) {
            if (shading && i < f + u)
              shadow(j, i);
            else
              put(j, i, row[j]);
          } else if (i > l + 1) {
            curl(j, i, srcAt(j, curlRow), k);
          } else if (!keepBackground) {
            put(j, i, background);
          }
        }
        // Prepares the values for the next row, after this one is drawn. With l = 19, row 20 sets
        // k = 0 and curlRow = 19 for row 21, the first row of the flap.
        if (i > l) {
          k = SafeTrunc(v);
          curlRow = l - k;
          v += s;
        }
      }
      break;
    }
    case 3: {  // bottom edge
      double v = 0;
      int32_t curlRow = H - 1, k = 0;
      for (int32_t i = 0; i < H; ++i) {
        const TColor32* row = src.ScanLine(i);
        for (int32_t j = 0; j < W; ++j) {
          if (i < fr) {
            if (shading && i > fr - u)
              shadow(j, i);
            else
              put(j, i, row[j]);
          } else if (i < H - l) {
            curl(j, i, srcAt(j, curlRow), k);
          } else if (!keepBackground) {
            put(j, i, background);
          }
        }
        // Starts one row before the fold, so that row fr already finds k = 0 and the picture's
        // last row in curlRow.
        if (i >= fr - 1) {
          k = SafeTrunc(v);
          curlRow = H - 1 - k;
          v += s;
        }
      }
      break;
    }
    default: break;
  }
  EMMS();
}

// Works backwards: each target pixel inside the circle looks up the source pixel it shows. src
// must be a separate bitmap, since lookups reach rows that have already been written.
void Whirlpool(TBitmap32& dst, const TBitmap32& src, int32_t strength, int32_t direction, int32_t centreX,
               int32_t centreY) {
  // The direction is stored in dst itself, even when the empty-size test below returns early.
  dst.StrokeStep = direction == 1 ? -1 : 1;
  const int32_t W = std::min(dst.Width(), src.Width()), H = std::min(dst.Height(), src.Height());
  if (W <= 0 || H <= 0) return;
  // The lower limit of 1 also keeps R at 1 or more, so the division by R is defined.
  const double cx = std::max(1, centreX), cy = std::max(1, centreY);
  const double R = std::max(cx, cy);
  const double step = dst.StrokeStep;
  const double k1 = kPi / 8, k2 = strength * kPi / 8;
  const int32_t sw = src.Width(), sh = src.Height();
  for (int32_t y = 0; y < H; ++y) {
    TColor32* d = dst.ScanLine(y);
    const double dy = y - cy;
    for (int32_t x = 0; x < W; ++x) {
      const double dx = x - cx;
      const double r = std::sqrt(dx * dx + dy * dy);
      const double t = r / R;
      if (t > 1) {
        d[x] = src.GetPixel(x, y);
        continue;
      }
      const double theta = std::atan2(dy, dx);
      // The turn runs linearly from k2 at the centre to k1, 22.5 degrees, at the rim. Strength 8
      // turns the centre by 180 degrees and a pixel halfway out by 101.25.
      const double a = (t * k1 + (1 - t) * k2) * step + theta;
      // Sine for x and cosine for y: the turned picture is mirrored across the diagonal.
      const int32_t sx = std::clamp(SafeRound(cx + SafeRound(r * std::sin(a))), 0, sw - 1);
      const int32_t sy = std::clamp(SafeRound(cy + SafeRound(r * std::cos(a))), 0, sh - 1);
      d[x] = src.GetPixel(sx, sy);
    }
  }
}

// Distorts map in place; dst only supplies the paint context. The result is built in a second
// bitmap because the lookups need the undistorted map. The loops follow the size of that bitmap,
// so Work2 decides the area computed.
void Displace(TBitmap32& dst, TBitmap32& map, double amount) {
  TQuiet quietMap(map);
  // The result goes into the paint context's Work2; without one, into a scratch of the map's size.
  TBitmap32 own;
  TBitmap32* work = dst.PaintContext && dst.PaintContext->Work2 ? dst.PaintContext->Work2 : nullptr;
  if (!work) {
    own.SetSize(map.Width(), map.Height());
    work = &own;
  }
  TQuiet quietWork(*work);
  const int32_t mw = map.Width(), mh = map.Height();
  const double cx = mw / 2, cy = mh / 2;
  const double R = amount * mw;
  for (int32_t y = 0; y < work->Height(); ++y) {
    TColor32* d = work->ScanLine(y);
    const double dy = y - cy;
    for (int32_t x = 0; x < work->Width(); ++x) {
      const double dx = x - cx;
      double r = std::sqrt(dx * dx + dy * dy);
      int32_t sx, sy;
      if (r == 0) {
        sx = int32_t(cx);
        sy = int32_t(cy);
      } else {
        // Exactly on the radius the formula below would divide by zero, so the distance is moved
        // off it.
        if (r == R) r += 1;
        // A bulge of size 0 (an empty map or amount 0) pulls everything to the centre.
        const double k = R == 0 ? 0.0 : (1 / (1 - r / R) - 1) * R / 2;
        sx = SafeTrunc(dx * k / r + cx);
        sy = SafeTrunc(dy * k / r + cy);
      }
      d[x] = (sx < 0 || sy < 0 || sx >= mw || sy >= mh) ? clBlack32 : map.GetPixel(sx, sy);
    }
  }
  map.Assign(work);
}

// Rewrites only the pixels of an ellipse inside rect and leaves the rest of dst as it was. src
// must be a separate bitmap, because source positions can lie on rows already written.
void Ripple(TBitmap32& dst, const TBitmap32& src, int32_t amplitude, int32_t wavelength, float phase, bool reflect,
            const TRect& rect) {
  const int32_t W = std::min(dst.Width(), src.Width()), H = std::min(dst.Height(), src.Height());
  if (W <= 0 || H <= 0) return;
  const int64_t L = rect.Left, T = rect.Top, Rr = rect.Right, B = rect.Bottom;
  const int64_t extX = Rr - L, extY = B - T;
  if (extX <= 0 || extY <= 0) return;
  const std::vector<TSpan> spans =
      EllipseRowSpans({rect.Left + 2, rect.Top + 2, rect.Right - 1, rect.Bottom - 1}, W, H);
  const double a = double(extX) / 2, b = double(extY) / 2;
  // Scales the shorter axis up so that the waves follow the ellipse's shape: a = 50 and b = 100
  // give fx = 2. The factors are divided out again when the source position is computed.
  double fx = 1, fy = 1;
  if (a < b)
    fx = b / a;
  else if (a > b)
    fy = a / b;
  const double cx = L + double(extX - 1) / 2, cy = T + double(extY - 1) / 2;
  // A wavelength of 0 would divide by zero; it is taken as one. A negative one runs the wave
  // the other way.
  const double wl = wavelength == 0 ? 1.0 : double(wavelength);
  const double ph = double(phase) * kPi / 180;
  auto wrap = [](int64_t c, int64_t lo, int64_t hi, int64_t extent) {
    if (c < lo) return extent - ((-c) % extent) - 1;
    if (c > hi) return c % extent;
    return c;
  };
  for (int32_t row = 0; row < H; ++row) {
    if (row < T || row > B) continue;
    const TSpan sp = spans[size_t(row)];
    const int32_t x1 = int32_t(std::max<int64_t>(sp.X1, L)), x2 = int32_t(std::min<int64_t>(sp.X2, Rr + 1));
    TColor32* d = dst.ScanLine(row);
    const double py = (row - cy) * fy;
    for (int32_t col = x1; col < x2; ++col) {
      const double px = (col - cx) * fx;
      // One full sine cycle takes twice the wavelength: with wl = 10 it repeats every 20 units of
      // scaled distance, or every 10 in the reflect branch, which drops the sign.
      const double w = std::sqrt(px * px + py * py) / (2 * wl) * 2 * kPi + ph;
      int64_t sx, sy;
      if (reflect) {
        const double u = std::abs(std::sin(w)) * amplitude;
        // Here the wave scales the offset from the centre: u = 1 reads the pixel itself and u = 0
        // the centre. The other branch instead shifts both axes by the same u.
        sx = std::clamp<int64_t>(SafeRound(cx + px * u / fx), L, Rr);
        sy = std::clamp<int64_t>(SafeRound(cy + py * u / fy), T, B);
      } else {
        const double u = amplitude * std::sin(w);
        sx = wrap(SafeRound(cx + (px + u) / fx), L, Rr, extX);
        sy = wrap(SafeRound(cy + (py + u) / fy), T, B, extY);
      }
      // rect may reach outside the picture, so positions valid for rect still have to be limited
      // to src.
      d[col] = src.GetPixel(int32_t(std::clamp<int64_t>(sx, 0, src.Width() - 1)),
                            int32_t(std::clamp<int64_t>(sy, 0, src.Height() - 1)));
    }
  }
}

// Pulls pixels towards or away from the centre and twists them, inside a radius set by
// radiusFactor; pixels outside are copied. Row 0 and column 0 of dst are not written.
void Pinch(TBitmap32& dst, const TBitmap32& src, int32_t centreX, int32_t centreY, double radiusFactor, double amount,
           double twist) {
  const int32_t W = std::min(dst.Width(), src.Width()), H = std::min(dst.Height(), src.Height());
  if (W <= 1 || H <= 1) return;
  amount = ClampRange(amount, -1.0, 1.0);
  const double hw = (W - 2) / 2.0, hh = (H - 2) / 2.0;
  double fx = 1, fy = 1;
  // Pictures two pixels wide or high have a half size of 0: no aspect correction then.
  if (hw > 0 && hh > 0) {
    if (hw < hh)
      fx = hh / hw;
    else if (hw > hh)
      fy = hw / hh;
  }
  const double r0 = std::max(hh, hw);
  // With a factor of 0 or less, U is 0 and every visited pixel takes the copy branch, so the
  // division by t below is not reached.
  const double t = std::max(radiusFactor, 0.0);
  const double U = r0 * r0 * t;
  auto convert = [](double v) {
    if (v < 0) v -= 1;
    return SafeRound(v);
  };
  // Brings a position back into 0..size - 1: for size 100, -1 gives 98 and 103 gives 3.
  auto wrap = [](int64_t c, int64_t size) {
    if (c < 0) return size - ((-c) % size) - 1;
    if (c > size - 1) return c % size;
    return c;
  };
  for (int32_t y = 1; y < H; ++y) {
    TColor32* d = dst.ScanLine(y);
    const double py = fy * (double(y) - centreY);
    for (int32_t x = 1; x < W; ++x) {
      const double px = fx * (double(x) - centreX);
      const double q = px * px + py * py;
      // Passing this test means that e below is less than 1. Written as a negation, it also sends
      // a NaN to the plain copy.
      if (!(q < U)) {
        d[x] = src.GetPixel(x, y);
        continue;
      }
      const double e = std::sqrt(q / t) / r0;
      double k = std::sin(e * kPi / 2);
      // At the centre k is 0, and raising that to a negative power would be infinite. With e = 1/3
      // the sine is 0.5: amount 1 gives k = 2 and reads twice as far out, amount -1 gives 0.5 and
      // magnifies.
      if (k != 0) k = std::pow(k, -amount);
      // The twist fades with the square of the distance to the rim: 90 degrees has dropped to 22.5
      // at e = 0.5.
      const double g = (1 - e) * (1 - e) * twist * kPi / 180;
      const double cg = std::cos(g), sg = std::sin(g);
      const int64_t sx = wrap(convert((k * px * cg - k * py * sg) / fx + centreX), W);
      const int64_t sy = wrap(convert((k * px * sg + k * py * cg) / fy + centreY), H);
      // The fetch below uses sx - 1, so position 0 has no column to read and the target keeps its
      // old pixel.
      if (sx == 0) continue;
      d[x] = src.GetPixel(int32_t(sx - 1), int32_t(sy == 0 ? 0 : sy - 1));
    }
  }
}

// First draws up a random length and colour for each ray, then shades every pixel from the two
// rays nearest its angle. The generator is reseeded at the start, so repeated calls give different
// rays.
void Glare(TBitmap32& dst, const TBitmap32& src, TColor32 color, int32_t centreX, int32_t centreY, int32_t radius,
           int32_t rayCount, int32_t hueSpread) {
  // Without rays there is nothing to draw (a ring of no rays would divide by zero).
  if (rayCount < 1) return;
  const int32_t W = std::min(dst.Width(), src.Width()), H = std::min(dst.Height(), src.Height());
  radius = std::max(6, radius);
  Randomize();
  double hue, sat, lig;
  RGBToHSL(R8(color) / 255.0, G8(color) / 255.0, B8(color) / 255.0, hue, sat, lig);
  // More rays than a picture's circumference can show are not drawn (and not allocated).
  const int32_t n = std::min(rayCount, 1 << 16);
  std::vector<double> len(static_cast<size_t>(n)), cr(static_cast<size_t>(n)), cg(static_cast<size_t>(n)),
      cb(static_cast<size_t>(n));
  auto uniform = [] { return Random(2147483647) / 2147483647.0; };
  for (int32_t i = 0; i < n; ++i) {
    double p = 0;
    // The mean of six draws clusters around 0.5, so very long and very short rays are rare.
    for (int k = 0; k < 6; ++k) p += uniform();
    len[size_t(i)] = p / 6;
    // The hue carries over from ray to ray as a random walk, so neighbouring rays have related
    // colours. Taking off the floor keeps it within one turn of the colour circle.
    hue += (uniform() - 0.5) * hueSpread / 360.0;
    hue -= std::floor(hue);
    double r, g, b;
    HSLToRGB(hue, sat, lig, r, g, b);
    cr[size_t(i)] = SafeTrunc(r * 255);
    cg[size_t(i)] = SafeTrunc(g * 255);
    cb[size_t(i)] = SafeTrunc(b * 255);
  }
  for (int32_t y = 0; y < H; ++y) {
    const TColor32* s = src.ScanLine(y);
    TColor32* d = dst.ScanLine(y);
    const double ty = double(y - int64_t(centreY)) / radius;
    for (int32_t x = 0; x < W; ++x) {
      const double tx = double(x - int64_t(centreX)) / radius;
      // Turns the angle into a ray number plus a fraction. With n = 10, a pixel directly right of
      // the centre gets 5.1: nine tenths of ray 5 and one tenth of ray 6. Values past n wrap
      // round, and the last ray blends into the first.
      const double v = (std::atan2(ty, tx) / (2 * kPi) + 0.51) * n;
      const double fl = std::floor(v);
      const int32_t i = int32_t(((int64_t(fl) % n) + n) % n), j = (i + 1) % n;
      const double f = v - fl;
      // Brightness falls with distance measured in radii; the small addend avoids dividing by zero
      // at the centre. C passes 1 at about 0.9 radii, and inside that the picture no longer shows
      // through.
      const double C = 0.9 / (std::sqrt(tx * tx + ty * ty) + 0.001);
      const double Dc = ClampRange(C, 0.0, 1.0);
      const double Lr = (1 - f) * len[size_t(i)] + f * len[size_t(j)];
      const double G = ClampRange(C * Lr * Lr, 0.0, 1.0);
      auto channel = [&](const std::vector<double>& col, uint8_t sv) {
        const double k = (1 - f) * col[size_t(i)] + f * col[size_t(j)];
        // Outside the core, picture and ray colour are mixed by Dc, then a white glow G is added.
        // With C = 0.45, sv = 200, k = 100 and Lr = 0.5 the mix is 155 and the glow lifts it to
        // 183.
        const int32_t value = C > 1 ? ClampRange(SafeTrunc(C * k), 0, 255) : SafeTrunc(sv * (1 - Dc) + Dc * k);
        return uint32_t(ClampRange(SafeTrunc(G * 255 + value), 0, 255));
      };
      const TColor32 c = s[x];
      // The result is opaque whatever alpha the source pixel had.
      d[x] = ARGB(255, channel(cr, R8(c)), channel(cg, G8(c)), channel(cb, B8(c)));
    }
  }
}

}  // namespace brm
