// The pictures the side-by-side benchmarks share, so that every program measures the same
// input: 4000 x 3000, made the same way each time.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "codecs/gif_image.h"
#include "raster/bitmap32.h"

namespace bench_pictures {

constexpr int32_t kW = 4000, kH = 3000;

// Photograph-like: smooth gradients with grain in every channel, alpha varied too.
inline void MakePhoto(brm::TBitmap32& p) {
  p.SetSize(kW, kH);
  uint32_t seed = 2024;
  for (int32_t y = 0; y < kH; ++y) {
    brm::TColor32* row = p.ScanLine(y);
    for (int32_t x = 0; x < kW; ++x) {
      seed = seed * 134775813u + 1;
      const uint32_t grain = seed >> 27;
      const uint32_t r = (x * 255 / kW + grain) & 0xFF, g = (y * 255 / kH + grain) & 0xFF,
                     bl = ((x + y) * 255 / (kW + kH) + grain) & 0xFF, a = 0xC0 + (grain & 0x3F);
      row[x] = a << 24 | r << 16 | g << 8 | bl;
    }
  }
}

// The photograph, made once for the whole program.
inline const brm::TBitmap32& Photo() {
  static brm::TBitmap32 p;
  static bool made = (bench_pictures::MakePhoto(p), true);
  (void)made;
  return p;
}

// A maze of one-colour corridors (120, 160, 200), 5 pixels wide between black walls with gaps
// at alternating ends, so that a fill from (0, 0) winds through the whole picture.
constexpr brm::TColor32 kCorridor = 0xFF78A0C8u;
inline void MakeMaze(brm::TBitmap32& p) {
  p.SetSize(kW, kH);
  for (int32_t y = 0; y < kH; ++y) {
    brm::TColor32* row = p.ScanLine(y);
    for (int32_t x = 0; x < kW; ++x) row[x] = kCorridor;
    if (y % 6 == 5) {
      const int32_t gap = (y / 6) % 2 ? 3 : kW - 4;
      for (int32_t x = 0; x < kW; ++x)
        if (x < gap - 2 || x > gap + 2) row[x] = 0xFF000000u;
    }
  }
}

// An 8-bit picture of palette indexes: smooth areas with some noise, so that no coder has it
// easy.
inline std::vector<uint8_t> MakeIndexes() {
  std::vector<uint8_t> p(size_t(kW) * kH);
  std::mt19937 gen(1);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      p[size_t(y) * kW + size_t(x)] = uint8_t(((x / 40 + y / 30) * 7 + (gen() % 4 == 0 ? gen() % 6 : 0)) & 0xFF);
  return p;
}

// Those indexes as a one-frame GIF picture with a grey palette.
inline brm::TGifFile MakeGreyGif() {
  brm::TGifFile gif;
  gif.ScreenWidth = kW;
  gif.ScreenHeight = kH;
  for (uint32_t i = 0; i < 256; ++i) gif.GlobalPalette.push_back(0xFF000000u | i << 16 | i << 8 | i);
  brm::TGifFrame f;
  f.Width = kW;
  f.Height = kH;
  f.Indexes = MakeIndexes();
  f.Palette = gif.GlobalPalette;
  gif.Frames.push_back(std::move(f));
  return gif;
}

}  // namespace bench_pictures
