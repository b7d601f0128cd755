// The lens, fish-eye, spray and pixelize routines of the effects dialog.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/arith.h"
#include "raster/effect_routines.h"
#include "raster/effects.h"
#include "raster/random.h"
#include "raster/shapes.h"

namespace brm {

void LensRefraction(double u, double v, double b, double a, double n, double& sx, double& sy) {
  const double r = std::min(a, b);
  const double z = std::sqrt((1 - u * u / (b * b) - v * v / (a * a)) * r * r);
  auto bend = [&](double w) {
    const double t = std::acos(w / std::sqrt(w * w + z * z));
    const double i = std::numbers::pi / 2 - t;
    const double q = std::asin(std::sin(i) / n);
    return w - std::tan(i - q) * z;
  };
  sx = bend(u);
  sy = bend(v);
}

void Lens(const TBitmap32& source, TBitmap32& workBitmap, int32_t& centreX, int32_t& centreY, int32_t width,
          int32_t height, double refraction) {
  const int32_t W = source.Width(), H = source.Height();
  // The dialog's spin edits are unbounded: an empty box, or an empty source, gives an empty lens.
  if (width <= 0 || height <= 0 || W <= 0 || H <= 0) {
    workBitmap.SetSize(0, 0);
    return;
  }
  const int32_t hw = width / 2, hh = height / 2;
  const int32_t left = std::clamp(centreX - hw, 0, W - 1), top = std::clamp(centreY - hh, 0, H - 1);
  const int32_t right = std::clamp(centreX + hw, 0, W - 1), bottom = std::clamp(centreY + hh, 0, H - 1);
  const int32_t n = right - left, m = bottom - top;
  workBitmap.SetSize(n, m);
  centreX = left;
  centreY = top;
  if (n <= 0 || m <= 0) return;
  const double a = m / 2.0, b = n / 2.0;
  const double index = std::max(refraction / 10, 1.0);
  for (int32_t k = 0; k < m; ++k) {
    TColor32* out = workBitmap.ScanLine(k);
    const double v = a - k - 0.5;
    for (int32_t i = 0; i < n; ++i) {
      const double u = i - b + 0.5;
      int32_t sx = left + i, sy = top + k;
      if (a * a - a * a * u * u / (b * b) > v * v) {
        double ox, oy;
        LensRefraction(u, v, b, a, index, ox, oy);
        if (std::isfinite(ox) && std::isfinite(oy)) {
          sx = int32_t(std::clamp(std::trunc(b + ox), 0.0, double(W - 1))) + left;
          sy = int32_t(std::clamp(std::trunc(a - oy), 0.0, double(H - 1))) + top;
        }
      }
      out[i] = source.GetPixelS(sx, sy);
    }
  }
}

namespace {

// An index wrapped into 0..size-1 the fish-eye's way: above the last, index mod size; below 0,
// size - (|index| mod size) - 1. Indexes are 64-bit: near the lens edge they run far out.
int32_t FishEyeWrap(int64_t index, int32_t size) {
  if (index >= 0) return int32_t(index >= size ? index % size : index);
  return int32_t(size - (-index % size) - 1);
}

// The source coordinate as a 64-bit index, held where it still converts.
int64_t FishEyeIndex(double v) { return int64_t(std::clamp(std::trunc(v), -4e18, 4e18)); }

}  // namespace

void FishEye(TBitmap32& bmp, float factor, const TGaugeProc& gauge) {
  const int32_t W = bmp.Width(), H = bmp.Height();
  if (W <= 0 || H <= 0) return;
  const double cx = W / 2.0, cy = H / 2.0;
  double R = double(W) * double(factor);
  for (int32_t y = 0; y < H; ++y) {
    if (gauge) gauge(y, H);
    TColor32* row = bmp.ScanLine(y);
    for (int32_t x = 0; x < W; ++x) {
      const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
      double sx = cx, sy = cy;
      if (d != 0) {
        // d = R is tested as 1 - d/R = 0, so that a d that only rounds to R cannot divide by 0.
        if (1 - d / R == 0) R += 0.01;
        const double c = (1 / (1 - d / R) - 1) * R / 2;
        sx = cx + dx * c / d;
        sy = cy + dy * c / d;
      }
      const int64_t ix = FishEyeIndex(sx), iy = FishEyeIndex(sy);
      double wy0, wy1, wx0, wx1;
      if (sy >= 0) {
        wy1 = sy - double(iy);
        wy0 = 1 - wy1;
      } else {
        wy0 = double(iy) - sy;
        wy1 = 1 - wy0;
      }
      if (sx >= 0) {
        wx1 = sx - double(ix);
        wx0 = 1 - wx1;
      } else {
        wx0 = double(ix) - sx;
        wx1 = 1 - wx0;
      }
      const int32_t x0 = FishEyeWrap(ix, W), x1 = FishEyeWrap(ix + 1, W);
      const int32_t y0 = FishEyeWrap(iy, H), y1 = FishEyeWrap(iy + 1, H);
      const TColor32 p00 = bmp.GetPixel(x0, y0), p01 = bmp.GetPixel(x1, y0);
      const TColor32 p10 = bmp.GetPixel(x0, y1), p11 = bmp.GetPixel(x1, y1);
      auto channel = [&](int shift) {
        const double v = wy0 * (wx0 * double((p00 >> shift) & 0xFF) + wx1 * double((p01 >> shift) & 0xFF)) +
                         wy1 * (wx0 * double((p10 >> shift) & 0xFF) + wx1 * double((p11 >> shift) & 0xFF));
        return uint32_t(ClampByte(Round(v)));
      };
      row[x] = 0xFF000000u | (channel(16) << 16) | (channel(8) << 8) | channel(0);
    }
  }
  if (gauge) gauge(0, H);
}

void Spray(int32_t radius, TBitmap32& bmp) {
  const int32_t W = bmp.Width(), H = bmp.Height();
  for (int32_t y = 0; y < H; ++y) {
    TColor32* row = bmp.ScanLine(y);
    for (int32_t x = 0; x < W; ++x) {
      const int32_t d = Random(radius);
      const int32_t ox = Random(2 * d);
      const int32_t oy = Random(2 * d);
      const int32_t sx = x + d - ox, sy = y + d - oy;
      if (sx >= 0 && sy >= 0 && sx < W && sy < H) row[x] = bmp.GetPixel(sx, sy);
    }
  }
}

namespace {

// One block of the pixelize and mosaic routines: its rectangle (right and bottom excluded) and
// the pixel its colour comes from.
struct TMosaicBlock {
  int32_t Left, Top, Right, Bottom, SampleX, SampleY;
};

// The blocks in the routines' order: each full block row left to right with its leftover block,
// then the leftover bottom row with the corner. `fill` gives the filled area of Pixelize (only
// the picture's leftover strips); otherwise leftover blocks are Size wide, as the shapes draw them.
template <class Visit>
void VisitMosaicBlocks(int32_t W, int32_t H, int32_t size, bool fill, Visit&& visit) {
  const int32_t c = size / 2, cols = W / size, rows = H / size;
  const int32_t restX = W % size, restY = H % size;
  auto rowBlocks = [&](int32_t row, int32_t top, int32_t bottom, int32_t sampleY) {
    for (int32_t col = 0; col < cols; ++col) {
      const int32_t left = col * size;
      visit(row, TMosaicBlock{left, top, left + size, bottom, left + c, sampleY});
    }
    if (restX != 0) visit(row, TMosaicBlock{fill ? W - restX : W - size, top, W, bottom, W - 1, sampleY});
  };
  for (int32_t row = 0; row < rows; ++row) rowBlocks(row, row * size, row * size + size, row * size + c);
  if (restY != 0) rowBlocks(rows, fill ? H - restY : H - size, H, H - 1);
}

}  // namespace

void Pixelize(int32_t size, TBitmap32& bmp) {
  size = std::max(size, 2);
  const int32_t W = bmp.Width(), H = bmp.Height();
  VisitMosaicBlocks(W, H, size, true, [&](int32_t, const TMosaicBlock& b) {
    const TColor32 colour = bmp.GetPixel(b.SampleX, b.SampleY);
    for (int32_t y = b.Top; y < b.Bottom; ++y) std::fill(bmp.ScanLine(y) + b.Left, bmp.ScanLine(y) + b.Right, colour);
  });
}

void CircMosaic(int32_t size, TBitmap32& bmp, int32_t mode, const TClipArtMosaic& clipArt, const TGaugeProc& gauge) {
  size = std::max(size, 2);
  const int32_t W = bmp.Width(), H = bmp.Height();
  const int32_t gaugeMax = H / size;
  VisitMosaicBlocks(W, H, size, false, [&](int32_t row, const TMosaicBlock& b) {
    if (gauge) gauge(row, gaugeMax);
    const TColor32 colour = bmp.GetPixel(b.SampleX, b.SampleY);
    switch (mode) {
      case 0: DrawEllipse(bmp, b.Left, b.Top, b.Right, b.Bottom, 1, WinColor(colour), WinColor(colour), 255); break;
      case 1: DrawStar(bmp, b.Left, b.Top, b.Right, b.Bottom, colour, colour, 5, 2 * size, 255); break;
      case 3: {
        const int32_t X = Random(W), Y = Random(H);
        const TColor32 tint = clipArt.EffectImage ? clipArt.EffectImage->GetPixelS(X, Y) : colour;
        const int32_t k = Random(int32_t(clipArt.Stamps.size()));
        // An empty stamp list has no image to pick: nothing is drawn.
        if (clipArt.Stamps.empty() || !clipArt.Stamps[size_t(k)] || !clipArt.Stamps[0]) break;
        TBitmap32 stamp;
        stamp.Assign(clipArt.Stamps[size_t(k)]);
        Colorize(stamp, tint);
        stamp.SetDrawMode(dmBlend);
        stamp.SetMasterAlpha(clipArt.Opacity);
        bmp.SetDrawMode(dmBlend);
        bmp.SetMasterAlpha(clipArt.Opacity);
        bmp.Draw(X - clipArt.Stamps[0]->Width() / 2, Y - clipArt.Stamps[0]->Height() / 2, &stamp);
        break;
      }
      default: break;
    }
  });
}

}  // namespace brm
