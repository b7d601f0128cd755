#include "codecs/color_quantize.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "codecs/picture_io_internal.h"

namespace brm {

namespace {

struct Box {
  std::vector<uint32_t>::iterator begin, end;
  int Range(int shift) const {
    int lo = 255, hi = 0;
    for (auto it = begin; it != end; ++it) {
      int v = int((*it >> shift) & 0xFF);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    return hi - lo;
  }
};

uint32_t Average(const Box& b) {
  uint64_t r = 0, g = 0, bl = 0, n = 0;
  for (auto it = b.begin; it != b.end; ++it, ++n) {
    r += (*it >> 16) & 0xFF;
    g += (*it >> 8) & 0xFF;
    bl += *it & 0xFF;
  }
  if (n == 0) return 0xFF000000u;
  return 0xFF000000u | uint32_t((r + n / 2) / n) << 16 | uint32_t((g + n / 2) / n) << 8 | uint32_t((bl + n / 2) / n);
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
  std::vector<Box> boxes{{all.begin(), all.end()}};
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
    boxes[size_t(best)] = {b.begin, mid};
    boxes.push_back({mid, b.end});
  }
  std::vector<uint32_t> palette;
  for (const Box& b : boxes) palette.push_back(Average(b));
  return palette;
}

std::vector<uint8_t> MapToPalette(const uint32_t* pixels, size_t count, const std::vector<uint32_t>& palette) {
  std::vector<uint8_t> out(count, 0);
  if (palette.empty()) return out;
  picture_detail::TPaletteMapper mapper(palette);
  for (size_t i = 0; i < count; ++i) out[i] = mapper.Index(pixels[i]);
  return out;
}

}  // namespace brm
