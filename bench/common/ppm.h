// Writing 32-bit pixels as a binary PPM file (red, green, blue bytes), as the whole-process
// drivers do beside djpeg: rows packed by the worker pool a wave at a time into one reused block
// and written with one call a wave, so that no second copy of the picture is made.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/worker_pool.h"

namespace bench_ppm {

// 32-bit pixels to red, green, blue bytes, four pixels to three 32-bit words at a time.
inline void PackRgbPlain(const uint32_t* px, uint8_t* out, int32_t w) {
  // A pixel 0xAARRGGBB byte-swapped and shifted is R | G << 8 | B << 16: its bytes in file order.
  auto rgb = [](uint32_t p) { return __builtin_bswap32(p) >> 8; };
  int32_t x = 0;
  for (; x + 4 <= w; x += 4, out += 12) {
    const uint32_t a = rgb(px[x]), b = rgb(px[x + 1]), c = rgb(px[x + 2]), d = rgb(px[x + 3]);
    const uint32_t words[3] = {a | b << 24, b >> 8 | c << 16, c >> 16 | d << 8};
    std::memcpy(out, words, 12);
  }
  for (; x < w; ++x, out += 3) {
    out[0] = uint8_t(px[x] >> 16);
    out[1] = uint8_t(px[x] >> 8);
    out[2] = uint8_t(px[x]);
  }
}

// The same with one byte shuffle per four pixels. Each store writes 16 bytes of which the last
// four are garbage, overwritten by the next store; groups are stored only while all 16 bytes stay
// inside the row, and the rest goes through the plain loop, so nothing past the row is written.
__attribute__((target("ssse3"))) inline void PackRgbSsse3(const uint32_t* px, uint8_t* out, int32_t w) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  int32_t x = 0;
  for (; x + 6 <= w; x += 4, out += 12) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(p, order));
  }
  PackRgbPlain(px + x, out, w - x);
}

inline void PackRgb(const uint32_t* px, uint8_t* out, int32_t w) {
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3)
    PackRgbSsse3(px, out, w);
  else
    PackRgbPlain(px, out, w);
}

inline void WriteAll(std::FILE* f, const void* p, size_t n) {
  if (std::fwrite(p, 1, n, f) != n) throw std::runtime_error("write failed");
}

// The picture (w x h words, rows top-down) as a PPM file.
inline void WritePpm(const std::string& name, const uint32_t* pixels, int32_t w, int32_t h) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + name);
  try {
    const std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    WriteAll(f, header.data(), header.size());
    const size_t rowBytes = size_t(w) * 3;
    // A wave: about 64 KB of rows for each worker.
    const int64_t band = std::max<int64_t>(1, int64_t(64 << 10) / int64_t(rowBytes));
    const int64_t wave = band * brm::WorkerCount();
    std::vector<uint8_t> block(size_t(std::min<int64_t>(wave, h)) * rowBytes);
    for (int64_t y0 = 0; y0 < h; y0 += wave) {
      const int64_t rows = std::min<int64_t>(wave, h - y0);
      brm::ParallelFor(rows, band, [&](int64_t a, int64_t b) {
        for (int64_t r = a; r < b; ++r)
          PackRgb(pixels + size_t(y0 + r) * size_t(w), block.data() + size_t(r) * rowBytes, w);
      });
      WriteAll(f, block.data(), size_t(rows) * rowBytes);
    }
  } catch (...) {
    std::fclose(f);
    throw;
  }
  if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + name);
}

}  // namespace bench_ppm
