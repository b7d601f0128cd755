// Home-computer screen dumps and GEM bit images.
#include <algorithm>
#include <cstring>

#include "codecs/picture_io_internal.h"
#include "codecs/raster_formats.h"
#include "platform/exceptions.h"

namespace brm {

using namespace picture_detail;

namespace {

constexpr const char* kScr = "SCR";
constexpr const char* kGem = "IMG";

// The 16 colours of the screen: index bits 1 blue, 2 red, 4 green; bright ones at full level.
std::vector<uint32_t> ScreenPalette() {
  std::vector<uint32_t> p;
  for (int bright = 0; bright < 2; ++bright)
    for (int i = 0; i < 8; ++i) {
      const uint32_t level = bright ? 0xFF : 0xD7;
      p.push_back(0xFF000000u | ((i & 2) ? level : 0) << 16 | ((i & 4) ? level : 0) << 8 | ((i & 1) ? level : 0));
    }
  return p;
}

}  // namespace

TRawImage ReadScrStream(const uint8_t* data, size_t size, TPictureFacts* facts) {
  if (size != 6912 && size != 6144) Fail(kScr, "a screen dump holds 6144 or 6912 bytes, not " + std::to_string(size));
  const std::vector<uint32_t> palette = ScreenPalette();
  TRawImage img;
  img.Width = 256;
  img.Height = 192;
  img.Pixels.ResizeForOverwrite(256 * 192);  // every pixel is written below
  for (int y = 0; y < 192; ++y) {
    const size_t row = size_t((y & 0xC0) << 5 | (y & 0x07) << 8 | (y & 0x38) << 2);
    for (int x = 0; x < 256; ++x) {
      const bool set = (data[row + size_t(x / 8)] >> (7 - x % 8)) & 1;
      uint32_t ink = 0xFF000000u, paper = 0xFFFFFFFFu;
      if (size == 6912) {
        const uint8_t a = data[6144 + size_t(y / 8) * 32 + size_t(x / 8)];
        const int bright = (a & 0x40) ? 8 : 0;
        ink = palette[size_t(bright + (a & 7))];
        paper = palette[size_t(bright + ((a >> 3) & 7))];
      }
      img.Pixels[size_t(y) * 256 + size_t(x)] = set ? ink : paper;
    }
  }
  img.BitsPerPixel = 4;
  if (facts) {
    TPictureFacts f;
    f.BitsPerSample = size == 6912 ? 4 : 1;
    f.SamplesPerPixel = 1;
    f.Palette = size == 6912 ? palette : std::vector<uint32_t>{0xFFFFFFFFu, 0xFF000000u};
    *facts = std::move(f);
  }
  return img;
}

TRawImage ReadGemStream(const uint8_t* data, size_t size, TPictureFacts* facts) {
  if (size < 16) Fail(kGem, "the file is shorter than its header");
  const uint32_t headerWords = LoadU16BE(data + 2);
  const int planes = LoadU16BE(data + 4);
  const uint32_t patternLength = LoadU16BE(data + 6);
  const int32_t width = LoadU16BE(data + 12), height = LoadU16BE(data + 14);
  if (headerWords < 8 || size_t(headerWords) * 2 > size) Fail(kGem, "the header length is damaged");
  if (planes < 1 || planes > 8) Fail(kGem, std::to_string(planes) + " planes");
  if (patternLength < 1 || patternLength > 8) Fail(kGem, "pattern length " + std::to_string(patternLength));
  CheckDimensions(kGem, width, height);
  std::vector<uint32_t> palette;
  if (planes == 1) {
    palette = {0xFFFFFFFFu, 0xFF000000u};
  } else {
    // The extended header: "XIMG", colour model 0 (RGB), then 3 words of 0..1000 a colour.
    const size_t colours = size_t(1) << planes;
    if (headerWords < 11 + 3 * colours || std::memcmp(data + 16, "XIMG", 4) != 0 || LoadU16BE(data + 20) != 0)
      Fail(kGem, "a picture of " + std::to_string(planes) + " planes without its palette");
    for (size_t i = 0; i < colours; ++i) {
      uint32_t c = 0xFF000000u;
      for (int k = 0; k < 3; ++k) {
        const uint32_t v = std::min<uint32_t>(LoadU16BE(data + 22 + 6 * i + 2 * size_t(k)), 1000);
        c |= ((v * 255 + 500) / 1000) << (16 - 8 * k);
      }
      palette.push_back(c);
    }
  }
  const size_t lineBytes = (size_t(width) + 7) / 8;
  const size_t rowBytes = lineBytes * size_t(planes);
  // At best a group of up to 255 repeated lines is a 4-byte repeat marker and one line of data,
  // and a pattern run of 2 + 8 bytes fills at most 255 x 8 bytes of it: a picture needs at least
  // that many bytes.
  const uint64_t groups = (uint64_t(height) + 254) / 255;
  const uint64_t leastLine = std::max<uint64_t>(1, (uint64_t(rowBytes) + 203) / 204);
  if (!FitsBudget(groups * leastLine + 4 * (groups - 1), size - size_t(headerWords) * 2, 1))
    Fail(kGem, "the file is too short for its picture");
  const size_t first = size_t(headerWords) * 2;
  size_t pos = first;
  auto need = [&](size_t n) {
    if (n > size - pos) Fail(kGem, "the data end early");
  };
  // The lines a repeat marker at pos makes (1 without one).
  auto repeatAt = [&]() -> size_t {
    if (size - pos >= 4 && data[pos] == 0 && data[pos + 1] == 0 && data[pos + 2] == 0xFF) {
      pos += 4;
      return std::max<size_t>(1, data[pos - 1]);
    }
    return 1;
  };
  // Reads one line's data from pos, writing it to row when one is given.
  auto readLine = [&](uint8_t* row) {
    size_t filled = 0;
    while (filled < rowBytes) {
      need(1);
      const uint8_t b = data[pos++];
      if (b == 0) {  // pattern run
        need(1);
        const size_t count = data[pos++];
        need(patternLength);
        for (size_t c = 0; c < count && filled < rowBytes; ++c) {
          const size_t take = std::min<size_t>(patternLength, rowBytes - filled);
          if (row) std::memcpy(row + filled, data + pos, take);
          filled += take;
        }
        pos += patternLength;
      } else if (b == 0x80) {  // bit string
        need(1);
        const size_t n = data[pos++];
        need(n);
        const size_t take = std::min(n, rowBytes - filled);
        if (row) std::memcpy(row + filled, data + pos, take);
        filled += take;
        pos += n;
      } else {  // solid run
        const size_t take = std::min<size_t>(b & 0x7F, rowBytes - filled);
        if (row) std::memset(row + filled, (b & 0x80) ? 0xFF : 0x00, take);
        filled += take;
      }
    }
  };
  // The stream is walked once without output, so that a file whose data end early is refused
  // before the picture is allocated.
  for (int64_t y = 0; y < height;) {
    const size_t repeat = repeatAt();
    readLine(nullptr);
    y += int64_t(repeat);
  }
  TRawImage img;
  img.Width = width;
  img.Height = height;
  img.Pixels.ResizeForOverwrite(size_t(width) * size_t(height));
  std::vector<uint8_t> row(rowBytes), index(static_cast<size_t>(width));
  pos = first;
  int32_t y = 0;
  while (y < height) {
    const size_t repeat = repeatAt();
    readLine(row.data());
    // The planes of the line give each pixel's palette index, most significant bit first: the
    // first plane sets the index, the others add their bits to it.
    uint32_t* out = img.Pixels.data() + size_t(y) * size_t(width);
    if (planes == 1) {
      for (int32_t x = 0; x < width; ++x) out[x] = palette[(row[size_t(x) >> 3] >> (7 - (x & 7))) & 1];
    } else {
      for (int32_t x = 0; x < width; ++x) index[size_t(x)] = uint8_t((row[size_t(x) >> 3] >> (7 - (x & 7))) & 1);
      for (int p = 1; p < planes; ++p) {
        const uint8_t* plane = row.data() + size_t(p) * lineBytes;
        for (int32_t x = 0; x < width; ++x)
          index[size_t(x)] |= uint8_t(((plane[size_t(x) >> 3] >> (7 - (x & 7))) & 1) << p);
      }
      for (int32_t x = 0; x < width; ++x) out[x] = palette[index[size_t(x)]];
    }
    const size_t lines = std::min<size_t>(repeat, size_t(height - y));
    for (size_t r = 1; r < lines; ++r) std::memcpy(out + r * size_t(width), out, size_t(width) * sizeof(uint32_t));
    y += int32_t(lines);
  }
  img.BitsPerPixel = planes;
  if (facts) {
    TPictureFacts f;
    f.BitsPerSample = planes;
    f.SamplesPerPixel = 1;
    f.Palette = palette;
    const uint32_t microns = LoadU16BE(data + 8);
    if (microns > 0) f.DpiX = f.DpiY = int32_t((25400 + microns / 2) / microns);
    *facts = std::move(f);
  }
  return img;
}

}  // namespace brm
