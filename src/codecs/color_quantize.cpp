#include "codecs/color_quantize.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <climits>
#include <cmath>

#include "codecs/picture_io_internal.h"
#include "platform/exceptions.h"
#include "platform/worker_pool.h"

namespace brm {

namespace {

// Minima, maxima and sums of the pixels are the same in any order: large boxes measure their
// pixels in pieces over the worker pool and join the pieces' figures.
template <class Measure, class Join>
void OverPixels(const uint32_t* first, size_t count, Measure&& measure, Join&& join) {
  std::mutex lock;
  ParallelFor(int64_t(count), int64_t(1) << 18, [&](int64_t a, int64_t b) {
    auto part = measure(first + a, first + b);
    std::lock_guard<std::mutex> guard(lock);
    join(part);
  });
}

struct Box {
  std::vector<uint32_t>::iterator begin, end;
  // Channel ranges (red, green, blue), measured once when the box is made.
  int ranges[3] = {0, 0, 0};
  Box(std::vector<uint32_t>::iterator b, std::vector<uint32_t>::iterator e) : begin(b), end(e) {
    struct TLimits {
      int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    } all;
    OverPixels(
        std::to_address(begin), size_t(end - begin),
        [](const uint32_t* p, const uint32_t* q) {
          TLimits l;
          for (; p != q; ++p)
            for (int k = 0; k < 3; ++k) {
              const int v = int((*p >> (16 - 8 * k)) & 0xFF);
              l.lo[k] = std::min(l.lo[k], v);
              l.hi[k] = std::max(l.hi[k], v);
            }
          return l;
        },
        [&](const TLimits& l) {
          for (int k = 0; k < 3; ++k) all.lo[k] = std::min(all.lo[k], l.lo[k]), all.hi[k] = std::max(all.hi[k], l.hi[k]);
        });
    for (int k = 0; k < 3; ++k) ranges[k] = std::max(0, all.hi[k] - all.lo[k]);
  }
  int Range(int shift) const { return ranges[(16 - shift) / 8]; }
};

uint32_t Average(const Box& b) {
  struct TSums {
    uint64_t r = 0, g = 0, bl = 0;
  } all;
  const uint64_t n = uint64_t(b.end - b.begin);
  if (n == 0) return 0xFF000000u;
  OverPixels(
      std::to_address(b.begin), size_t(n),
      [](const uint32_t* p, const uint32_t* q) {
        TSums s;
        for (; p != q; ++p) {
          s.r += (*p >> 16) & 0xFF;
          s.g += (*p >> 8) & 0xFF;
          s.bl += *p & 0xFF;
        }
        return s;
      },
      [&](const TSums& s) {
        all.r += s.r;
        all.g += s.g;
        all.bl += s.bl;
      });
  return 0xFF000000u | uint32_t((all.r + n / 2) / n) << 16 | uint32_t((all.g + n / 2) / n) << 8 |
         uint32_t((all.bl + n / 2) / n);
}

// Each pixel's nearest palette entry, written to out, with the pixels shared out over the
// worker pool: every piece has a mapper of its own (its caches only remember answers, so every
// piece gives each colour the same index).
void MapPixels(const uint32_t* pixels, size_t count, const std::vector<uint32_t>& palette, int cacheBits,
               uint8_t* out) {
  ParallelFor(int64_t(count), int64_t(1) << 16, [&](int64_t first, int64_t last) {
    picture_detail::TPaletteMapper mapper(palette, cacheBits);
    for (int64_t i = first; i < last; ++i) out[i] = mapper.Index(pixels[i]);
  });
}

}  // namespace

std::vector<uint32_t> ChoosePalette(const uint32_t* pixels, size_t count, int maxColors) {
  if (maxColors < 1) maxColors = 1;
  std::vector<uint32_t> distinct;
  std::unordered_map<uint32_t, bool> seen;
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = pixels[i] | 0xFF000000u;
    if (seen.emplace(c, true).second) {
      distinct.push_back(c);
      if (int(distinct.size()) > maxColors) break;
    }
  }
  if (int(distinct.size()) <= maxColors) return distinct;

  // Median cut over every pixel: split the box with the widest channel range at its median.
  std::vector<uint32_t> all(pixels, pixels + count);
  std::vector<Box> boxes{Box(all.begin(), all.end())};
  while (int(boxes.size()) < maxColors) {
    int best = -1, bestRange = 0, bestShift = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].end - boxes[i].begin < 2) continue;
      for (int shift : {16, 8, 0}) {
        int r = boxes[i].Range(shift);
        if (r > bestRange) {
          bestRange = r;
          best = int(i);
          bestShift = shift;
        }
      }
    }
    if (best < 0) break;
    Box b = boxes[size_t(best)];
    auto mid = b.begin + (b.end - b.begin) / 2;
    std::nth_element(b.begin, mid, b.end, [bestShift](uint32_t x, uint32_t y) {
      return ((x >> bestShift) & 0xFF) < ((y >> bestShift) & 0xFF);
    });
    boxes[size_t(best)] = Box(b.begin, mid);
    boxes.push_back(Box(mid, b.end));
  }
  std::vector<uint32_t> palette;
  for (const Box& b : boxes) palette.push_back(Average(b));
  return palette;
}

std::vector<uint8_t> MapToPalette(const uint32_t* pixels, size_t count, const std::vector<uint32_t>& palette) {
  std::vector<uint8_t> out(count, 0);
  if (palette.empty()) return out;
  MapPixels(pixels, count, palette, 12, out.data());
  return out;
}


// ---------------------------------------------------------------------------------------------
// Reduction with dithering

namespace {

enum class TDither { None, Bayer, Burkes, Floyd };

TDither DitherOf(int flags) {
  if (flags & 4) return TDither::Floyd;
  if (flags & 2) return TDither::Burkes;
  if (flags & 1) return TDither::Bayer;
  return TDither::None;
}

void CheckReduceArguments(const uint32_t* pixels, int32_t width, int32_t height) {
  if (width < 0 || height < 0 || int64_t(width) * height > MaxPicturePixels)
    throw EInvalidGraphic("Invalid image size for colour reduction");
  if (!pixels && width > 0 && height > 0) throw EInvalidGraphic("No pixels to reduce");
}

inline int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

inline uint32_t Pack(float r, float g, float b) {
  auto q = [](float v) { return uint32_t(std::clamp(int(std::lround(v)), 0, 255)); };
  return 0xFF000000u | q(r) << 16 | q(g) << 8 | q(b);
}

// The 4 x 4 Bayer threshold matrix, values 0 to 15.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Ordered dithering for any palette: each pixel lies between its nearest colour p1 and p2, the
// colour nearest to it among those on its far side of p1; the matrix picks p2 in proportion to
// where the pixel projects onto the line from p1 to p2, so a flat area's mean stays close to it.
// Each pixel's choice depends on its colour and place alone: the rows are shared out over the
// worker pool, each piece with its own mapper and cache.
void ReduceBayerRows(const uint32_t* pixels, int32_t width, int32_t y0, int32_t y1,
                     const std::vector<uint32_t>& palette, std::vector<uint8_t>& out) {
  picture_detail::TPaletteMapper mapper(palette, 16);
  // Per colour: the second colour's index and the projection 0..1024 (direct-mapped cache).
  std::vector<uint32_t> cacheKey(4096, 0);
  std::vector<uint16_t> cacheT(4096, 0);
  std::vector<uint8_t> cacheI2(4096, 0);
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const size_t i = size_t(y) * size_t(width) + size_t(x);
      const uint32_t c = pixels[i] | 0xFF000000u;
      const uint8_t i1 = mapper.Index(c);
      const size_t slot = ((c * 2654435761u) >> 20) & 4095;
      if (cacheKey[slot] != c) {
        const uint32_t p1 = palette[i1];
        int d[3];
        for (int k = 0; k < 3; ++k) d[k] = Channel(c, 16 - 8 * k) - Channel(p1, 16 - 8 * k);
        // p2: the entry on the far side whose segment from p1 passes closest to the colour.
        int best = -1;
        double bestResidual = 1e30, bestT = 0;
        int64_t bestLen = 0;
        for (size_t j = 0; j < palette.size(); ++j) {
          int64_t dot = 0, len = 0;
          int e[3];
          for (int k = 0; k < 3; ++k) {
            e[k] = Channel(palette[j], 16 - 8 * k) - Channel(p1, 16 - 8 * k);
            dot += int64_t(d[k]) * e[k];
            len += int64_t(e[k]) * e[k];
          }
          if (dot <= 0) continue;
          const double t = std::min(1.0, double(dot) / double(len));
          double residual = 0;
          for (int k = 0; k < 3; ++k) {
            const double r = double(d[k]) - t * double(e[k]);
            residual += r * r;
          }
          if (residual < bestResidual - 1e-9 || (residual < bestResidual + 1e-9 && len < bestLen)) {
            bestResidual = residual;
            best = int(j);
            bestT = t;
            bestLen = len;
          }
        }
        cacheKey[slot] = c;
        cacheI2[slot] = uint8_t(best < 0 ? i1 : best);
        cacheT[slot] = best < 0 ? 0 : uint16_t(std::lround(bestT * 1024));
      }
      // Take p2 when (threshold + 1/2) / 16 < t.
      const int64_t t = cacheT[slot];
      out[i] = (2 * kBayer[y & 3][x & 3] + 1) * 32 < t ? cacheI2[slot] : i1;
    }
  }
}

void ReduceBayer(const uint32_t* pixels, int32_t width, int32_t height, const std::vector<uint32_t>& palette,
                 std::vector<uint8_t>& out) {
  ParallelFor(height, std::max<int64_t>(1, (int64_t(1) << 16) / std::max(width, 1)), [&](int64_t y0, int64_t y1) {
    ReduceBayerRows(pixels, width, int32_t(y0), int32_t(y1), palette, out);
  });
}

struct TDiffusionTap {
  int Dx, Dy, Weight;
};

// Error diffusion over float rows (Floyd-Steinberg or Burkes), rows left to right.
void ReduceDiffusion(const uint32_t* pixels, int32_t width, int32_t height, const std::vector<uint32_t>& palette,
                     TDither dither, std::vector<uint8_t>& out) {
  picture_detail::TPaletteMapper mapper(palette, 16);
  static const TDiffusionTap floyd[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
  static const TDiffusionTap burkes[] = {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4},
                                         {0, 1, 8}, {1, 1, 4}, {2, 1, 2}};
  const TDiffusionTap* taps = dither == TDither::Floyd ? floyd : burkes;
  const size_t tapCount = dither == TDither::Floyd ? 4 : 7;
  const float divisor = dither == TDither::Floyd ? 16.0f : 32.0f;
  // Two rows of errors with two guard columns on each side.
  const size_t stride = size_t(width) + 4;
  std::vector<float> rows[2] = {std::vector<float>(stride * 3, 0.0f), std::vector<float>(stride * 3, 0.0f)};
  for (int32_t y = 0; y < height; ++y) {
    std::vector<float>& cur = rows[y & 1];
    std::vector<float>& next = rows[(y + 1) & 1];
    std::fill(next.begin(), next.end(), 0.0f);
    for (int32_t x = 0; x < width; ++x) {
      const size_t i = size_t(y) * size_t(width) + size_t(x);
      const size_t col = size_t(x) + 2;
      float want[3];
      for (int k = 0; k < 3; ++k)
        want[k] = std::clamp(float(Channel(pixels[i], 16 - 8 * k)) + cur[col * 3 + size_t(k)], 0.0f, 255.0f);
      const uint8_t idx = mapper.Index(Pack(want[0], want[1], want[2]));
      out[i] = idx;
      const uint32_t p = palette[idx];
      for (int k = 0; k < 3; ++k) {
        const float err = want[k] - float(Channel(p, 16 - 8 * k));
        if (err == 0.0f) continue;
        for (size_t t = 0; t < tapCount; ++t) {
          std::vector<float>& row = taps[t].Dy == 0 ? cur : next;
          row[(col + size_t(taps[t].Dx)) * 3 + size_t(k)] += err * float(taps[t].Weight) / divisor;
        }
      }
    }
  }
}

}  // namespace

TReducedImage ReduceToPalette(const uint32_t* pixels, int32_t width, int32_t height,
                              const std::vector<uint32_t>& palette, int flags) {
  CheckReduceArguments(pixels, width, height);
  if (palette.empty() || palette.size() > 256) throw EInvalidGraphic("Invalid palette for colour reduction");
  TReducedImage result;
  result.Palette.reserve(palette.size());
  for (uint32_t c : palette) result.Palette.push_back(c | 0xFF000000u);
  const size_t count = size_t(width) * size_t(height);
  result.Indexes.assign(count, 0);
  if (count == 0) return result;
  switch (DitherOf(flags)) {
    case TDither::None:
      MapPixels(pixels, count, result.Palette, 12, result.Indexes.data());
      break;
    case TDither::Bayer:
      ReduceBayer(pixels, width, height, result.Palette, result.Indexes);
      break;
    case TDither::Burkes:
      ReduceDiffusion(pixels, width, height, result.Palette, TDither::Burkes, result.Indexes);
      break;
    case TDither::Floyd:
      ReduceDiffusion(pixels, width, height, result.Palette, TDither::Floyd, result.Indexes);
      break;
  }
  return result;
}

TReducedImage ReduceColors(const uint32_t* pixels, int32_t width, int32_t height, int colors, int flags) {
  CheckReduceArguments(pixels, width, height);
  colors = std::clamp(colors, 2, 256);
  const size_t count = size_t(width) * size_t(height);
  std::vector<uint32_t> palette = ChoosePalette(pixels, count, colors);
  if (palette.empty()) palette.push_back(0xFF000000u);
  // A picture whose colours all fit is mapped exactly: there is no error to diffuse.
  if (int(palette.size()) <= colors && count > 0) {
    std::unordered_map<uint32_t, uint8_t> exact;
    for (size_t i = 0; i < palette.size(); ++i) exact.emplace(palette[i], uint8_t(i));
    bool allExact = true;
    TReducedImage result{std::vector<uint8_t>(count), palette};
    for (size_t i = 0; i < count && allExact; ++i) {
      auto it = exact.find(pixels[i] | 0xFF000000u);
      if (it == exact.end()) allExact = false;
      else result.Indexes[i] = it->second;
    }
    if (allExact) return result;
  }
  return ReduceToPalette(pixels, width, height, palette, flags);
}

std::vector<uint32_t> ExpandReduced(const TReducedImage& reduced, const uint32_t* source) {
  std::vector<uint32_t> out(reduced.Indexes.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t idx = reduced.Indexes[i];
    const uint32_t c = idx < reduced.Palette.size() ? reduced.Palette[idx] : 0xFF000000u;
    out[i] = source ? (c & 0x00FFFFFFu) | (source[i] & 0xFF000000u) : c;
  }
  return out;
}

}  // namespace brm
