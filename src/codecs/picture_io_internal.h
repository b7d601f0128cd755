// Helpers shared by the picture readers and writers (not part of the public interface).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "codecs/picture_io.h"
#include "platform/byte_order.h"

namespace brm::picture_detail {

// Raises EInvalidGraphic with "<format>: <reason>".
[[noreturn]] void Fail(const char* format, const std::string& reason);

// Refuses a header size before anything is allocated for it.
void CheckDimensions(const char* format, int64_t width, int64_t height);

// The size budget of the readers: true when `stored` bytes can give `decoded` bytes at a best
// compression of `ratio` decoded bytes a stored byte. A header declaring more than its file's
// bytes can hold is damage and is refused before anything is allocated for it.
inline bool FitsBudget(uint64_t decoded, uint64_t stored, uint64_t ratio) {
  return ratio != 0 && (decoded + ratio - 1) / ratio <= stored;
}

// Checks the arguments every writer receives.
void CheckWriteArguments(const char* format, const uint32_t* bits, int32_t width, int32_t height);

// Writes a whole encoded file; EInOutError when it cannot be created or written.
void WriteWholeFile(const std::string& fileName, const std::vector<uint8_t>& bytes);
// Opens a picture file for reading and gives its size; raises EInOutError as
// ReadPictureFileBytes does when it cannot be opened or is no regular file.
std::FILE* OpenPictureFile(const std::string& fileName, size_t& size);
// Raises the error of a file that could not be read to its end.
[[noreturn]] void FailReading(const std::string& fileName);

// Maps pixels to the index of the nearest palette colour (alpha ignored).
class TPaletteMapper {
 public:
  // cacheBits: size of the look-up cache as a power of two (larger for the many colours that
  // dithering asks for).
  explicit TPaletteMapper(const std::vector<uint32_t>& palette, int cacheBits = 12);
  uint8_t Index(uint32_t color);

 private:
  // The entries that can be nearest to some colour of a cell of the colour cube (16 levels a
  // channel), made when a colour of the cell is first looked up.
  const uint8_t* Candidates(uint32_t cell, int32_t& count);
  std::vector<uint32_t> palette_;
  std::vector<int32_t> cellStart_;  // -1: not made yet
  std::vector<uint16_t> cellCount_;
  std::vector<uint8_t> candidates_;
  // Small direct-mapped cache of recent look-ups (colour -> index).
  std::vector<uint32_t> cacheKey_;
  std::vector<uint8_t> cacheIndex_;
  int shift_ = 20;
  uint32_t mask_ = 4095;
};

// Expands an n-bit channel value (1 <= n <= 32) to 8 bits by repeating its bits.
inline uint32_t ExpandTo8(uint32_t value, int bits) {
  if (bits >= 8) return (value >> (bits - 8)) & 0xFF;
  uint32_t out = 0;
  int filled = 0;
  while (filled < 8) {
    out = (out << bits) | value;
    filled += bits;
  }
  return (out >> (filled - 8)) & 0xFF;
}

// A RIFF chunk or form type as the 32-bit little-endian value it is stored as.
constexpr uint32_t FourCC(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}

// The compression codes of a device-independent bitmap's header.
enum : uint32_t {
  BI_RGB = 0,
  BI_RLE8 = 1,
  BI_RLE4 = 2,
  BI_BITFIELDS = 3,
  BI_JPEG = 4,
  BI_PNG = 5,
  BI_ALPHABITFIELDS = 6
};

}  // namespace brm::picture_detail
