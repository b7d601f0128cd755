// The three sine waves and the quarter turn of the effects dialog.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "codecs/rotate_flip.h"
#include "platform/arith.h"
#include "raster/effect_routines.h"

namespace brm {

namespace {

// The colour of a pixel as a 24-bit copy drawn back through a device context leaves it.
constexpr TColor32 WaveColour(TColor32 c) { return c & 0x00FFFFFFu; }

}  // namespace

void SineLr(int32_t amplitude, TBitmap32& bmp, float waveLength) {
  const int32_t W = bmp.Width(), H = bmp.Height();
  if (W <= 0 || H <= 0) return;
  const int32_t A = std::clamp(amplitude, 0, W);
  std::vector<TColor32> source(static_cast<size_t>(W));
  for (int32_t y = 0; y < H; ++y) {
    TColor32* row = bmp.ScanLine(y);
    std::memcpy(source.data(), row, size_t(W) * sizeof(TColor32));
    const int32_t shift = A + Round(std::sin(double(y) / double(waveLength)) * A);
    // The strip's first W columns: the row moved right by `shift`; before it the left edge
    // colour, except column W - 1 of a strip whose right edge fill reaches back that far.
    const int32_t moved = std::max(W - shift, 0);
    std::memcpy(row + (W - moved), source.data(), size_t(moved) * sizeof(TColor32));
    std::fill(row, row + (W - moved), source[0]);
    if (shift > W - 1) row[W - 1] = source[size_t(W - 1)];
    for (int32_t x = 0; x < W; ++x) row[x] = WaveColour(row[x]);
  }
}

void SineUD(int32_t amplitude, TBitmap32& bmp, float waveLength) {
  const int32_t W = bmp.Width(), H = bmp.Height();
  if (W <= 0 || H <= 0) return;
  const int32_t A = std::clamp(amplitude, 0, H);
  std::vector<int32_t> shift(static_cast<size_t>(W));
  for (int32_t x = 0; x < W; ++x) shift[size_t(x)] = A + Round(std::sin(double(x) / double(waveLength)) * A);
  TBitmap32 source;
  source.Assign(&bmp);
  const TColor32* top = source.ScanLine(0);
  const TColor32* last = source.ScanLine(H - 1);
  for (int32_t y = 0; y < H; ++y) {
    TColor32* row = bmp.ScanLine(y);
    for (int32_t x = 0; x < W; ++x) {
      const int32_t s = shift[size_t(x)];
      const TColor32 c = y >= s ? source.GetPixel(x, y - s) : (y >= H - 1 ? last[x] : top[x]);
      row[x] = WaveColour(c);
    }
  }
}

void SineBoth(int32_t vertAmplitude, int32_t horzAmplitude, float horzWaves, float vertWaves, TBitmap32& bmp,
              const TGaugeProc& gauge) {
  const int32_t W = bmp.Width(), H = bmp.Height();
  // The waves divide by W - 1 and H - 1: a picture 1 pixel wide or high stays as it is.
  if (W < 2 || H < 2) return;
  const int32_t AV = std::clamp(vertAmplitude, -H, H), AH = std::clamp(horzAmplitude, -W, W);
  std::vector<int32_t> rowOffset(static_cast<size_t>(W)), columnOffset(static_cast<size_t>(H));
  for (int32_t x = 0; x < W; ++x)
    rowOffset[size_t(x)] = Round(std::sin(x * std::numbers::pi * horzWaves / (W - 1)) * AV);
  for (int32_t y = 0; y < H; ++y)
    columnOffset[size_t(y)] = Round(std::sin(y * std::numbers::pi * vertWaves / (H - 1)) * AH);
  TBitmap32 source;
  source.Assign(&bmp);
  for (int32_t x = 0; x < W; ++x) {
    if (gauge) gauge(x, W);
    for (int32_t y = 0; y < H; ++y) {
      int32_t sy = y + rowOffset[size_t(x)], sx = x + columnOffset[size_t(y)];
      if (sy < 0)
        sy += H;
      else if (sy > H - 1)
        sy -= H;
      if (sx < 0)
        sx += W;
      else if (sx > W - 1)
        sx -= W;
      bmp.SetPixel(x, y, WaveColour(source.GetPixel(sx, sy)));
    }
  }
  if (gauge) gauge(0, W);
}

void rotateimage(int32_t angle, bool toPreview, TRotateImages& images) {
  if (!images.Result) return;
  *images.Result = RotatePicture24(*images.Result, angle, images.Background, false);
  TBitmap32* target = toPreview ? images.Preview : images.EffectImage;
  if (target) target->Assign(*images.Result);
  if (images.WorkBitmap) images.WorkBitmap->Assign(*images.Result);
}

}  // namespace brm
