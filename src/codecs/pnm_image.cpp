// Portable anymaps: bitmaps, graymaps and pixmaps, in text (P1 to P3) and binary (P4 to P6).
#include <algorithm>

#include "codecs/picture_io_internal.h"
#include "codecs/raster_formats.h"
#include "platform/exceptions.h"

namespace brm {

using namespace picture_detail;

namespace {

// Decodes portable anymaps into 32-bit pixels with an opaque top byte, and encodes such pixels in
// the binary kinds alone. ReadPnmStream takes the header numbers through one TPnmScanner whose
// position carries on into the pixels: text samples come from it too, while binary rows are
// indexed directly from where it stops. Grey and colour samples pass through Scale to land in 0 to
// 255. EncodePnm writes a header, then appends the rows from the top, using Luminance for its two
// colourless kinds.
constexpr const char* kPnm = "PNM";

class TPnmScanner {
 public:
  TPnmScanner(const uint8_t* d, size_t n, size_t pos) : d_(d), n_(n), pos_(pos) {}
  // The next decimal number, skipping white space and comments.
  uint32_t Number() {
    SkipSpace();
    if (pos_ >= n_ || d_[pos_] < '0' || d_[pos_] > '9') Fail(kPnm, "a number is missing or damaged");
    uint64_t v = 0;
    while (pos_ < n_ && d_[pos_] >= '0' && d_[pos_] <= '9') {
      // Testing after every digit keeps v within 32 bits before the next multiplication, so the
      // 64-bit value cannot wrap however long the number is.
      v = v * 10 + uint64_t(d_[pos_++] - '0');
      if (v > 0xFFFFFFFFu) Fail(kPnm, "a number is too large");
    }
    return uint32_t(v);
  }
  // One bit of a text bitmap: '0' or '1', digits need not be separated.
  uint32_t Bit() {
    // Takes one digit at a time, so "0110" gives four pixels where Number would give 110.
    SkipSpace();
    if (pos_ >= n_ || (d_[pos_] != '0' && d_[pos_] != '1')) Fail(kPnm, "a pixel is missing or damaged");
    return uint32_t(d_[pos_++] - '0');
  }
  // The single white-space byte that ends a binary header.
  void EndOfHeader() {
    // Exactly one byte goes: the next is pixel data, and a sample that happens to equal a blank or
    // '#' would be lost if SkipSpace ran here.
    if (pos_ >= n_ || !IsSpace(d_[pos_])) Fail(kPnm, "the header does not end in white space");
    ++pos_;
  }
  size_t Pos() const { return pos_; }

 private:
  static bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
  void SkipSpace() {
    while (pos_ < n_) {
      if (IsSpace(d_[pos_]))
        ++pos_;
      else if (d_[pos_] == '#') {
        while (pos_ < n_ && d_[pos_] != '\n' && d_[pos_] != '\r') ++pos_;
      } else
        break;
    }
  }
  const uint8_t* d_;
  size_t n_, pos_;
};

uint32_t Scale(uint32_t v, uint32_t maxval) {
  if (v > maxval) Fail(kPnm, "a sample is above the maximum value");
  // Adding half of maxval rounds to nearest: 2 of 7 gives (510 + 3) / 7 = 73. The largest case,
  // 65535 of 65535, still fits 32 bits.
  return (v * 255 + maxval / 2) / maxval;
}

uint32_t Luminance(uint32_t c) {
  // The weights add up to 1000, so white stays 255; the top byte is ignored.
  return (((c >> 16) & 255) * 299 + ((c >> 8) & 255) * 587 + (c & 255) * 114 + 500) / 1000;
}

}  // namespace

TRawImage ReadPnmStream(const uint8_t* data, size_t size, TPictureFacts* facts) {
  if (size < 3 || data[0] != 'P' || data[1] < '1' || data[1] > '6') Fail(kPnm, "not a portable anymap");
  const int kind = data[1] - '0';
  TPnmScanner s(data, size, 2);
  const uint32_t w = s.Number(), h = s.Number();
  CheckDimensions(kPnm, w, h);
  const bool bitmap = kind == 1 || kind == 4;
  // Bitmap headers carry no maximum, and asking for one would swallow pixels.
  const uint32_t maxval = bitmap ? 1 : s.Number();
  if (maxval < 1 || maxval > 65535) Fail(kPnm, "maximum value " + std::to_string(maxval));
  const bool colour = kind == 3 || kind == 6;
  const size_t samples = colour ? 3 : 1;
  const size_t count = size_t(w) * size_t(h);
  TRawImage img;
  img.Width = int32_t(w);
  img.Height = int32_t(h);
  if (kind >= 4) {
    s.EndOfHeader();
    const size_t pos = s.Pos();
    // Bitmap rows are padded to whole bytes, so 10 pixels take 2; samples take two bytes once
    // maxval exceeds 255.
    const size_t rowBytes = bitmap ? (size_t(w) + 7) / 8 : size_t(w) * samples * (maxval > 255 ? 2 : 1);
    // Dividing avoids the overflow that rowBytes * h could meet. Bytes after the last row are
    // ignored.
    if ((size - pos) / rowBytes < h) Fail(kPnm, "the file is truncated");
    img.Pixels.ResizeForOverwrite(count);  // every row is written below
    for (uint32_t y = 0; y < h; ++y) {
      const uint8_t* row = data + pos + size_t(y) * rowBytes;
      uint32_t* out = img.Pixels.data() + size_t(y) * w;
      for (uint32_t x = 0; x < w; ++x) {
        if (bitmap) {
          // The highest bit is the leftmost pixel and a set bit is black: x = 10 reads byte 1,
          // shifted by 5.
          out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFF000000u : 0xFFFFFFFFu;
          continue;
        }
        uint32_t v[3];
        for (size_t k = 0; k < samples; ++k) {
          const size_t i = size_t(x) * samples + k;
          v[k] = Scale(maxval > 255 ? LoadU16BE(row + 2 * i) : row[i], maxval);
        }
        out[x] = colour ? 0xFF000000u | v[0] << 16 | v[1] << 8 | v[2] : 0xFF000000u | v[0] * 0x010101u;
      }
    }
  } else {
    // Each text sample takes at least two bytes (a digit and a separator), bits at least one.
    if (!FitsBudget(count * samples, size - s.Pos(), bitmap ? 1 : 2) && !(count * samples == 1))
      Fail(kPnm, "the file is too short for its picture");
    img.Pixels.ResizeForOverwrite(count);  // every pixel is written or the read fails
    for (size_t i = 0; i < count; ++i) {
      if (bitmap) {
        img.Pixels[i] = s.Bit() ? 0xFF000000u : 0xFFFFFFFFu;
        continue;
      }
      uint32_t v[3];
      for (size_t k = 0; k < samples; ++k) v[k] = Scale(s.Number(), maxval);
      img.Pixels[i] = colour ? 0xFF000000u | v[0] << 16 | v[1] << 8 | v[2] : 0xFF000000u | v[0] * 0x010101u;
    }
  }
  // Describes the file's samples, not the decoded ones: a 16-bit pixmap reports 48 bits a pixel.
  const int bps = bitmap ? 1 : maxval > 255 ? 16 : 8;
  img.BitsPerPixel = bps * int(samples);
  // Filled only after all pixels are read, so a failed read leaves the caller's facts as they
  // were.
  if (facts) {
    TPictureFacts f;
    f.BitsPerSample = bps;
    f.SamplesPerPixel = int(samples);
    if (bitmap) f.Palette = {0xFFFFFFFFu, 0xFF000000u};
    *facts = std::move(f);
  }
  return img;
}

std::vector<uint8_t> EncodePnm(const uint32_t* bits, int32_t width, int32_t height, TPnmKind kind) {
  CheckWriteArguments(kPnm, bits, width, height);
  const char* magic = kind == TPnmKind::Bitmap ? "P4" : kind == TPnmKind::Graymap ? "P5" : "P6";
  std::string header = std::string(magic) + "\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  if (kind != TPnmKind::Bitmap) header += "255\n";
  std::vector<uint8_t> out(header.begin(), header.end());
  const size_t w = size_t(width);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* row = bits + size_t(y) * w;
    switch (kind) {
      case TPnmKind::Bitmap: {
        // Starts zeroed for each row, so white pixels and the padding bits need no writing.
        std::vector<uint8_t> line((w + 7) / 8, 0);
        for (size_t x = 0; x < w; ++x)
          if (Luminance(row[x]) < 128) line[x / 8] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), line.begin(), line.end());
        break;
      }
      case TPnmKind::Graymap:
        for (size_t x = 0; x < w; ++x) out.push_back(uint8_t(Luminance(row[x])));
        break;
      case TPnmKind::Pixmap:
        for (size_t x = 0; x < w; ++x) {
          out.push_back(uint8_t(row[x] >> 16));
          out.push_back(uint8_t(row[x] >> 8));
          out.push_back(uint8_t(row[x]));
        }
        break;
    }
  }
  return out;
}

}  // namespace brm
