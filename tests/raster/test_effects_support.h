// Small fixtures shared by the effect tests.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/bitmap32.h"
#include "raster/random.h"

namespace brm::testfx {

// A bitmap of the size with every pixel set by f(x, y).
template <class F>
void Fill(TBitmap32& b, int32_t w, int32_t h, F&& f) {
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.SetPixel(x, y, f(x, y));
}

// Pixels of repeatable noise (all four bytes) from a simple generator of the test's own.
inline void FillNoise(TBitmap32& b, int32_t w, int32_t h, uint32_t seed) {
  uint32_t s = seed * 2654435761u + 1;
  Fill(b, w, h, [&](int32_t, int32_t) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return TColor32(s);
  });
}

inline std::vector<TColor32> Pixels(const TBitmap32& b) {
  return std::vector<TColor32>(b.Bits(), b.Bits() + size_t(b.Width()) * size_t(b.Height()));
}

// Counts the OnChange notifications of a bitmap while it lives.
struct TChangeCounter {
  TBitmap32& B;
  int Count = 0;
  explicit TChangeCounter(TBitmap32& b) : B(b) {
    B.OnChange = [this](TThreadPersistent*) { ++Count; };
  }
  ~TChangeCounter() { B.OnChange = nullptr; }
};

constexpr TColor32 RGB(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace brm::testfx
