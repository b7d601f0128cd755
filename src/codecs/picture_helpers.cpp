// Helpers shared by the picture readers and writers: the failures they raise, the checks of
// sizes and arguments, whole-file writing and the palette mapper. Kept apart from the format
// table, so that a program that uses one reader does not link every format with it.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "codecs/picture_io_internal.h"
#include "platform/exceptions.h"

namespace brm {

namespace picture_detail {

void Fail(const char* format, const std::string& reason) { throw EInvalidGraphic(std::string(format) + ": " + reason); }

void CheckDimensions(const char* format, int64_t width, int64_t height) {
  if (width <= 0 || height <= 0)
    Fail(format, "the picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")");
  if (width > MaxPicturePixels || height > MaxPicturePixels || width * height > MaxPicturePixels)
    Fail(format, "the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
}

void CheckWriteArguments(const char* format, const uint32_t* bits, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) throw EInvalidGraphic(std::string("Cannot write an empty picture as ") + format);
  if (int64_t(width) * height > MaxPicturePixels)
    throw EInvalidGraphic(std::string("The picture is too large to be written as ") + format);
  if (!bits) throw EInvalidGraphic(std::string("No pixels to write as ") + format);
}

void WriteWholeFile(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(fileName.c_str(), "wb");
  if (!f) {
    int err = errno;
    throw EInOutError("Cannot create file \"" + fileName + "\". " + std::strerror(err), err);
  }
  size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
  int err = written == bytes.size() ? 0 : (errno ? errno : EIO);
  if (std::fclose(f) != 0 && err == 0) err = errno ? errno : EIO;
  if (err) throw EInOutError("Cannot write file \"" + fileName + "\". " + std::strerror(err), err);
}

TPaletteMapper::TPaletteMapper(const std::vector<uint32_t>& palette, int cacheBits)
    : palette_(palette.begin(), palette.begin() + std::ptrdiff_t(std::min<size_t>(palette.size(), 256))),
      cacheKey_(size_t(1) << cacheBits, 0),
      cacheIndex_(size_t(1) << cacheBits, 0),
      shift_(32 - cacheBits),
      mask_((1u << cacheBits) - 1) {
  // Key 0 with a valid entry would be confused with an empty slot: keys are stored with alpha set.
}

const uint8_t* TPaletteMapper::Candidates(uint32_t cell, int32_t& count) {
  if (cellStart_.empty()) cellStart_.assign(4096, -1), cellCount_.assign(4096, 0);
  if (cellStart_[cell] < 0) {
    // For a colour c of the cell, the nearest entry e has |c - e| <= |c - j| for every entry j, and
    // |c - j| is at most j's farthest distance from the cell; so e lies no farther from the cell
    // than the smallest farthest distance. Every such entry is kept, in index order.
    const int lo[3] = {int(cell >> 8) * 16, int((cell >> 4) & 15) * 16, int(cell & 15) * 16};
    int nearD[256], limit = INT_MAX;
    for (size_t i = 0; i < palette_.size(); ++i) {
      const uint32_t p = palette_[i];
      int nearSum = 0, farSum = 0;
      for (int k = 0; k < 3; ++k) {
        const int v = int((p >> (16 - 8 * k)) & 255), a = lo[k], b = lo[k] + 15;
        const int nearest = v < a ? a - v : v > b ? v - b : 0;
        const int farthest = std::max(v - a, b - v);
        nearSum += nearest * nearest;
        farSum += farthest * farthest;
      }
      nearD[i] = nearSum;
      limit = std::min(limit, farSum);
    }
    cellStart_[cell] = int32_t(candidates_.size());
    for (size_t i = 0; i < palette_.size(); ++i)
      if (nearD[i] <= limit) candidates_.push_back(uint8_t(i));
    cellCount_[cell] = uint16_t(candidates_.size() - size_t(cellStart_[cell]));
  }
  count = cellCount_[cell];
  return candidates_.data() + cellStart_[cell];
}

uint8_t TPaletteMapper::Index(uint32_t color) {
  uint32_t key = color | 0xFF000000u;
  size_t slot = ((key * 2654435761u) >> shift_) & mask_;
  if (cacheKey_[slot] == key) return cacheIndex_[slot];
  if (palette_.empty()) return 0;
  int r = (key >> 16) & 255, g = (key >> 8) & 255, b = key & 255;
  // The nearest entry, the lowest index among equally near ones.
  int32_t count = 0;
  const uint8_t* list = Candidates(uint32_t(r >> 4) << 8 | uint32_t(g >> 4) << 4 | uint32_t(b >> 4), count);
  int best = 0;
  int bestDist = 1 << 30;
  for (int32_t n = 0; n < count; ++n) {
    const uint32_t p = palette_[list[n]];
    int dr = int((p >> 16) & 255) - r, dg = int((p >> 8) & 255) - g, db = int(p & 255) - b;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = list[n];
      if (d == 0) break;
    }
  }
  cacheKey_[slot] = key;
  cacheIndex_[slot] = uint8_t(best);
  return uint8_t(best);
}

}  // namespace picture_detail

}  // namespace brm
