#include "raster/frame_warps.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/arith.h"
#include "raster/random.h"
#include "raster/shapes.h"

namespace brm {

namespace {

// round(A sin(t)), with a period of 0 or less taken as no wave (sin 0).
int32_t WaveShift(int32_t A, int32_t i, int32_t P) {
  if (P <= 0) return A;
  return A + Round(A * std::sin(double(i) / double(P)));
}

// A class-library colour (red in the low byte) from a pixel, for the shape routines.
TColor ToLibraryColor(TColor32 c) { return TColor(((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16)); }

// The sample point of block (bx, by): (c, c) inside a full block, the last column or row of
// the picture in a remainder.
TColor32 BlockSample(const TBitmap32& src, int32_t x0, int32_t y0, int32_t s, int32_t c) {
  const int32_t W = src.Width(), H = src.Height();
  const int32_t x = x0 + s <= W ? x0 + c : W - 1;
  const int32_t y = y0 + s <= H ? y0 + c : H - 1;
  return src.GetPixel(x, y);
}

}  // namespace

void SineLr(int32_t A, TBitmap32& bitmap, int32_t P) {
  const int32_t W = bitmap.Width(), H = bitmap.Height();
  if (W <= 0 || H <= 0) return;
  A = std::min(A, W);
  std::vector<TColor32> row(size_t(W), 0);
  for (int32_t y = 0; y < H; ++y) {
    TColor32* line = bitmap.ScanLine(y);
    const int32_t d = std::clamp(WaveShift(A, y, P), 0, W);
    const TColor32 first = line[0] | 0xFF000000u;
    for (int32_t x = 0; x < W; ++x) row[size_t(x)] = x < d ? first : (line[x - d] | 0xFF000000u);
    std::copy(row.begin(), row.end(), line);
  }
  bitmap.Changed();
}

void SineUD(int32_t A, TBitmap32& bitmap, int32_t P) {
  const int32_t W = bitmap.Width(), H = bitmap.Height();
  if (W <= 0 || H <= 0) return;
  A = std::min(A, H);
  std::vector<TColor32> column(size_t(H), 0);
  for (int32_t x = 0; x < W; ++x) {
    const int32_t d = std::clamp(WaveShift(A, x, P), 0, H);
    const TColor32 top = bitmap.GetPixel(x, 0) | 0xFF000000u;
    for (int32_t y = 0; y < H; ++y) column[size_t(y)] = y < d ? top : (bitmap.GetPixel(x, y - d) | 0xFF000000u);
    for (int32_t y = 0; y < H; ++y) bitmap.SetPixel(x, y, column[size_t(y)]);
  }
  bitmap.Changed();
}

void SineBoth(int32_t Ay, int32_t Ax, TBitmap32& bitmap, int32_t Ny, int32_t Nx) {
  const int32_t W = bitmap.Width(), H = bitmap.Height();
  if (W <= 0 || H <= 0) return;
  Ax = std::min(Ax, W);
  Ay = std::min(Ay, H);
  const double pi = std::numbers::pi;
  // A picture one pixel high (wide) would divide by zero: that term is 0.
  std::vector<int32_t> dx(size_t(H), 0), dy(size_t(W), 0);
  if (H > 1)
    for (int32_t y = 0; y < H; ++y) dx[size_t(y)] = Round(Ax * std::sin(y * pi * Ny / double(H - 1)));
  if (W > 1)
    for (int32_t x = 0; x < W; ++x) dy[size_t(x)] = Round(Ay * std::sin(x * pi * Nx / double(W - 1)));
  const auto wrap = [](int32_t v, int32_t n) {
    if (v < 0) v += n;
    if (v >= n) v -= n;
    return std::clamp(v, 0, n - 1);
  };
  std::vector<TColor32> out(size_t(W) * size_t(H));
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      out[size_t(y) * size_t(W) + size_t(x)] = bitmap.GetPixel(wrap(x + dx[size_t(y)], W), wrap(y + dy[size_t(x)], H));
  std::copy(out.begin(), out.end(), bitmap.Bits());
  bitmap.Changed();
}

void PixelizeBlocks(int32_t s, TBitmap32& frame) {
  const int32_t W = frame.Width(), H = frame.Height();
  if (s < 1 || W <= 0 || H <= 0) return;
  const int32_t c = s / 2;
  for (int32_t y0 = 0; y0 < H; y0 += s)
    for (int32_t x0 = 0; x0 < W; x0 += s) {
      const TColor32 colour = BlockSample(frame, x0, y0, s, c);
      const int32_t x1 = std::min(W, x0 + s), y1 = std::min(H, y0 + s);
      for (int32_t y = y0; y < y1; ++y) std::fill(frame.GetPixelPtr(x0, y), frame.GetPixelPtr(x1 - 1, y) + 1, colour);
    }
  frame.Changed();
}

void PixelizeShapes(int32_t s, TBitmap32& frame, const TBitmap32& work, bool star) {
  const int32_t W = frame.Width(), H = frame.Height();
  if (s < 1 || W <= 0 || H <= 0 || work.Width() <= 0 || work.Height() <= 0) return;
  const int32_t c = s / 2;
  // The shapes are drawn through the canvas, which leaves alpha 0 in what it paints: every
  // pixel the shapes change is made opaque afterwards, the rest keeps its alpha.
  const std::vector<TColor32> before(frame.Bits(), frame.Bits() + size_t(W) * size_t(H));
  for (int32_t y0 = 0; y0 < H; y0 += s)
    for (int32_t x0 = 0; x0 < W; x0 += s) {
      // A remainder is drawn as a whole cell ending at the frame's edge.
      const int32_t left = x0 + s <= W ? x0 : W - s, top = y0 + s <= H ? y0 : H - s;
      const int32_t sx = std::min(x0 + s <= W ? x0 + c : W - 1, work.Width() - 1);
      const int32_t sy = std::min(y0 + s <= H ? y0 + c : H - 1, work.Height() - 1);
      const TColor32 colour = work.GetPixel(sx, sy) | 0xFF000000u;
      if (star)
        DrawStar(frame, left, top, left + s, top + s, colour, colour, 5, 2 * s, 255);
      else
        DrawEllipse(frame, left, top, left + s, top + s, frame.linewidth(), ToLibraryColor(colour),
                    ToLibraryColor(colour), 255);
    }
  TColor32* p = frame.Bits();
  for (size_t i = 0; i < before.size(); ++i)
    if (p[i] != before[i]) p[i] |= 0xFF000000u;
  frame.Changed();
}

void SprayPixels(int32_t r, TBitmap32& frame) {
  const int32_t W = frame.Width(), H = frame.Height();
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const int32_t b = Random(r);
      const int32_t dx = b - Random(2 * b);
      const int32_t dy = b - Random(2 * b);
      const int32_t px = x + dx, py = y + dy;
      if (px >= 0 && py >= 0 && px < W && py < H) frame.SetPixel(x, y, frame.GetPixel(px, py));
    }
  frame.Changed();
}

}  // namespace brm
