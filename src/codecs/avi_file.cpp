#include "codecs/avi_file.h"

#include <algorithm>
#include <cstring>

#include "codecs/picture_io.h"
#include "codecs/picture_io_internal.h"
#include "platform/exceptions.h"
#include "platform/file_paths.h"
#include "platform/file_write.h"
#include "platform/stream.h"

namespace brm {

using picture_detail::BI_BITFIELDS;
using picture_detail::BI_RGB;
using picture_detail::BI_RLE4;
using picture_detail::BI_RLE8;
using picture_detail::FourCC;

namespace {

constexpr uint32_t AVIIF_LIST = 0x1, AVIIF_KEYFRAME = 0x10;
// Deepest nesting of lists that is followed (files nest two or three levels).
constexpr int kMaxListDepth = 8;
// Largest RLE frame read, in pixels (4096 x 4096, eight times a full-HD frame). A single
// end-of-bitmap code fills an RLE frame of any size, so its bytes cannot bound the frame: a few
// hundred bytes could otherwise make every frame read fill and copy gigabytes.
constexpr int64_t kMaxRleFramePixels = std::min(int64_t(1) << 24, MaxPicturePixels);

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int32_t I32(const uint8_t* p) { return int32_t(U32(p)); }
size_t U16Be(const uint8_t* p) { return size_t(p[0]) << 8 | p[1]; }

[[noreturn]] void BadAvi(const std::string& why) { throw EInvalidGraphic("Invalid AVI file: " + why); }

// Stream number of a movie chunk id ("01wb" is stream 1), -1 when the id has none.
int32_t StreamOfChunk(uint32_t id) {
  const int a = int(id & 0xFF) - '0', b = int((id >> 8) & 0xFF) - '0';
  if (a < 0 || a > 9 || b < 0 || b > 9) return -1;
  return a * 10 + b;
}

bool IsJpegCompression(uint32_t c) {
  return c == FourCC("MJPG") || c == FourCC("mjpg") || c == FourCC("JPEG") || c == FourCC("jpeg");
}

// The Huffman tables that Motion-JPEG frames may leave out (the usual luminance and chrominance
// tables); put in front of the scan when a frame defines none.
const uint8_t kStandardDht[] = {
    0xFF, 0xC4, 0x01, 0xA2, 0x00, 0x00, 0x01, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x01, 0x00, 0x03, 0x01, 0x01,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
    0x07, 0x08, 0x09, 0x0A, 0x0B, 0x10, 0x00, 0x02, 0x01, 0x03, 0x03, 0x02, 0x04, 0x03, 0x05, 0x05, 0x04, 0x04, 0x00,
    0x00, 0x01, 0x7D, 0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
    0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62,
    0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A,
    0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83, 0x84, 0x85,
    0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6,
    0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7,
    0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,
    0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0x11, 0x00, 0x02, 0x01, 0x02, 0x04,
    0x04, 0x03, 0x04, 0x07, 0x05, 0x04, 0x04, 0x00, 0x01, 0x02, 0x77, 0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21,
    0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1,
    0x09, 0x23, 0x33, 0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19,
    0x1A, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74,
    0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95,
    0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6,
    0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7,
    0xD8, 0xD9, 0xDA, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
    0xF9, 0xFA};

// A Motion-JPEG frame with the standard Huffman tables put in when it has none of its own.
std::vector<uint8_t> WithHuffmanTables(const std::vector<uint8_t>& jpeg) {
  size_t pos = 2;
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return jpeg;
  while (pos + 4 <= jpeg.size()) {
    if (jpeg[pos] != 0xFF) return jpeg;
    const uint8_t marker = jpeg[pos + 1];
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    if (marker == 0xC4) return jpeg;  // has its own tables
    if (marker == 0xDA) {
      std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + ptrdiff_t(pos));
      out.insert(out.end(), std::begin(kStandardDht), std::end(kStandardDht));
      out.insert(out.end(), jpeg.begin() + ptrdiff_t(pos), jpeg.end());
      return out;
    }
    pos += 2 + U16Be(jpeg.data() + pos + 2);
  }
  return jpeg;
}

// The colour of a palette index; indexes past the table are black.
uint32_t TableColor(const std::vector<uint32_t>& table, uint32_t index) {
  return index < table.size() ? table[index] : 0xFF000000u;
}

// Run-length decoding of RLE8 and RLE4 bitmaps onto pixels that already hold the previous frame
// (skipped pixels keep it). Rows count from the bottom. False for data that ends early. Runs are
// cut at the row's end and written in bulk; an end-of-bitmap code leaves the rest as it is.
bool DecodeRle(const std::vector<uint8_t>& data, bool rle4, int32_t w, int32_t h, bool bottomUp,
               const std::vector<uint32_t>& table, std::vector<uint32_t>& pixels) {
  // x and y only grow (delta codes move right and up), so neither goes below 0.
  int64_t x = 0, y = 0;
  size_t pos = 0;
  // The pixels of the current row, or null when the row is above the frame.
  auto row = [&]() -> uint32_t* {
    if (y >= h) return nullptr;
    return pixels.data() + size_t((bottomUp ? h - 1 - y : y) * int64_t(w));
  };
  while (pos + 2 <= data.size()) {
    const uint8_t count = data[pos], value = data[pos + 1];
    pos += 2;
    if (count > 0) {  // an encoded run: one colour, or for RLE4 two taking turns
      uint32_t* dst = row();
      const int64_t end = std::min<int64_t>(x + count, w);
      if (dst && x < end) {
        const uint32_t first = TableColor(table, rle4 ? value >> 4 : value);
        if (!rle4) {
          std::fill(dst + x, dst + end, first);
        } else {
          const uint32_t second = TableColor(table, value & 0x0F);
          for (int64_t i = x; i < end; ++i) dst[i] = ((i - x) & 1) ? second : first;
        }
      }
      x += count;
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      if (pos + 2 > data.size()) return false;
      x += data[pos];
      y += data[pos + 1];
      pos += 2;
    } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
      const size_t bytes = rle4 ? (size_t(value) + 1) / 2 : value;
      if (pos + bytes > data.size()) return false;
      uint32_t* dst = row();
      const int64_t end = std::min<int64_t>(x + value, w);
      for (int64_t i = x; dst && i < end; ++i) {
        const int64_t k = i - x;
        const uint8_t b = data[pos + size_t(rle4 ? k / 2 : k)];
        dst[i] = TableColor(table, rle4 ? ((k & 1) ? b & 0x0F : b >> 4) : b);
      }
      x += value;
      pos += bytes + (bytes & 1);
    }
    if (y >= h) return true;
  }
  return true;  // data without an end-of-bitmap code ends the picture
}

uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }

// The value of a bit-field, scaled to 8 bits.
uint32_t MaskChannel(uint32_t v, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  uint32_t m = mask >> shift;
  int bits = 0;
  while ((m >> bits) & 1) ++bits;
  uint32_t c = (v & mask) >> shift;
  if (bits >= 8) return c >> (bits - 8);
  // Repeat the bits to fill the byte (5 bits: v << 3 | v >> 2).
  uint32_t out = 0;
  int filled = 0;
  while (filled < 8) {
    out = (out << bits) | c;
    filled += bits;
  }
  return out >> (filled - 8);
}

}  // namespace

std::unique_ptr<TAviFile> TAviFile::Open(const std::string& fileName) {
  std::unique_ptr<TAviFile> file(new TAviFile(std::make_unique<TFileStream>(fileName, fmOpenRead)));
  file->Parse();
  return file;
}

std::unique_ptr<TAviFile> TAviFile::FromMemory(std::vector<uint8_t> data) {
  std::unique_ptr<TAviFile> file(new TAviFile(std::make_unique<TMemoryStream>(std::move(data))));
  file->Parse();
  return file;
}

TAviFile::TAviFile(std::unique_ptr<TStream> stream) : stream_(std::move(stream)), size_(uint64_t(stream_->Size())) {}

bool TAviFile::ReadAt(uint64_t offset, void* buffer, size_t n) {
  if (offset > size_ || n > size_ - offset) return false;
  if (n == 0) return true;
  stream_->SetPosition(int64_t(offset));
  return stream_->Read(buffer, n) == n;
}
TAviFile::~TAviFile() = default;

std::vector<uint8_t> TAviFile::ReadBytes(uint64_t offset, uint32_t size) {
  std::vector<uint8_t> out(size);
  if (!ReadAt(offset, out.data(), size)) BadAvi("the file is cut short");
  return out;
}

void TAviFile::Parse() {
  uint8_t head[12];
  if (!ReadAt(0, head, 12) || U32(head) != FourCC("RIFF") || U32(head + 8) != FourCC("AVI "))
    BadAvi("not a RIFF AVI file");
  const uint64_t end = std::min<uint64_t>(size_, 8 + uint64_t(U32(head + 4)));
  uint64_t pos = 12, moviStart = 0, moviEnd = 0, idxStart = 0, idxEnd = 0;
  bool haveHeader = false, haveMovi = false, haveIndex = false;
  while (pos + 8 <= end) {
    uint8_t ck[12];
    if (!ReadAt(pos, ck, 8)) break;
    const uint32_t id = U32(ck), size = U32(ck + 4);
    const uint64_t dataStart = pos + 8, dataEnd = dataStart + size;
    if (id == FourCC("LIST")) {
      if (size < 4 || !ReadAt(dataStart, ck + 8, 4)) BadAvi("a list is cut short");
      const uint32_t type = U32(ck + 8);
      const uint64_t listEnd = std::min(dataEnd, end);
      if (type == FourCC("hdrl") && !haveHeader) {
        ParseHeaderList(dataStart + 4, listEnd);
        haveHeader = true;
      } else if (type == FourCC("movi") && !haveMovi) {
        moviStart = dataStart;
        moviEnd = listEnd;
        haveMovi = true;
      }
    } else if (id == FourCC("idx1") && !haveIndex) {
      idxStart = dataStart;
      idxEnd = std::min(dataEnd, end);
      haveIndex = true;
    }
    pos = dataEnd + (size & 1);
  }
  if (!haveHeader) BadAvi("no header list");
  if (!hasVideo_) BadAvi("no video stream");
  if (!haveMovi) BadAvi("no movie data");
  if (haveIndex) ReadIndex(idxStart, idxEnd, moviStart, moviEnd);
  if (frames_.empty()) {
    frames_.clear();
    audioChunks_.clear();
    ScanMovi(moviStart + 4, moviEnd);
  }
  if (video_.dwLength == 0) video_.dwLength = uint32_t(frames_.size());
}

void TAviFile::ParseHeaderList(uint64_t pos, uint64_t end) {
  int32_t streamIndex = 0;
  while (pos + 8 <= end) {
    uint8_t ck[12];
    if (!ReadAt(pos, ck, 8)) BadAvi("the header is cut short");
    const uint32_t id = U32(ck), size = U32(ck + 4);
    const uint64_t dataStart = pos + 8, dataEnd = dataStart + size;
    if (dataEnd > end) BadAvi("the header is cut short");
    if (id == FourCC("LIST") && size >= 4) {
      if (!ReadAt(dataStart, ck + 8, 4)) BadAvi("the header is cut short");
      if (U32(ck + 8) == FourCC("strl")) ParseStreamList(dataStart + 4, dataEnd, streamIndex++);
    }
    pos = dataEnd + (size & 1);
  }
}

void TAviFile::ParseStreamList(uint64_t pos, uint64_t end, int32_t streamIndex) {
  TAviStreamInfo info;
  bool haveInfo = false;
  std::vector<uint8_t> format;
  while (pos + 8 <= end) {
    uint8_t ck[8];
    if (!ReadAt(pos, ck, 8)) BadAvi("a stream header is cut short");
    const uint32_t id = U32(ck), size = U32(ck + 4);
    const uint64_t dataStart = pos + 8, dataEnd = dataStart + size;
    if (dataEnd > end) BadAvi("a stream header is cut short");
    if (id == FourCC("strh")) {
      if (size < 48) BadAvi("a stream header is too short");
      const std::vector<uint8_t> h = ReadBytes(dataStart, std::min<uint32_t>(size, 56));
      info.fccType = U32(&h[0]);
      info.fccHandler = U32(&h[4]);
      info.dwFlags = U32(&h[8]);
      info.dwScale = U32(&h[20]);
      info.dwRate = U32(&h[24]);
      info.dwStart = U32(&h[28]);
      info.dwLength = U32(&h[32]);
      info.dwSuggestedBufferSize = U32(&h[36]);
      info.dwSampleSize = U32(&h[44]);
      if (h.size() >= 56) {
        info.rcLeft = int16_t(U16(&h[48]));
        info.rcTop = int16_t(U16(&h[50]));
        info.rcRight = int16_t(U16(&h[52]));
        info.rcBottom = int16_t(U16(&h[54]));
      }
      haveInfo = true;
    } else if (id == FourCC("strf")) {
      if (size > (1u << 20)) BadAvi("a stream format is too large");
      format = ReadBytes(dataStart, size);
    }
    pos = dataEnd + (size & 1);
  }
  if (!haveInfo) return;
  if (info.fccType == FourCC("vids") && !hasVideo_) {
    if (format.size() < 40) BadAvi("the video format is too short");
    TAviVideoFormat f;
    const uint32_t biSize = std::max<uint32_t>(U32(&format[0]), 40);
    f.biWidth = I32(&format[4]);
    f.biHeight = I32(&format[8]);
    f.biPlanes = U16(&format[12]);
    f.biBitCount = U16(&format[14]);
    f.biCompression = U32(&format[16]);
    f.biSizeImage = U32(&format[20]);
    f.biClrUsed = U32(&format[32]);
    const int64_t h = f.biHeight < 0 ? -int64_t(f.biHeight) : f.biHeight;
    if (f.biWidth <= 0 || h <= 0 || int64_t(f.biWidth) * h > MaxPicturePixels) BadAvi("bad frame size");
    if ((f.biCompression == BI_RLE8 || f.biCompression == BI_RLE4) && int64_t(f.biWidth) * h > kMaxRleFramePixels)
      BadAvi("the RLE frame is too large");
    size_t tablePos = biSize;
    if (f.biCompression == BI_BITFIELDS && format.size() >= 52) {
      f.RedMask = U32(&format[40]);
      f.GreenMask = U32(&format[44]);
      f.BlueMask = U32(&format[48]);
      if (biSize == 40) tablePos = 52;
    }
    uint32_t colors = f.biClrUsed;
    if (colors == 0 && f.biBitCount <= 8) colors = 1u << f.biBitCount;
    colors = std::min<uint32_t>(colors, 256);
    for (uint32_t i = 0; i < colors && tablePos + 4 * (i + 1) <= format.size(); ++i) {
      const uint8_t* c = &format[tablePos + 4 * i];
      f.ColorTable.push_back(0xFF000000u | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0]);
    }
    format_ = std::move(f);
    video_ = info;
    if (video_.rcRight <= video_.rcLeft || video_.rcBottom <= video_.rcTop) {
      video_.rcLeft = video_.rcTop = 0;
      video_.rcRight = int16_t(std::min<int32_t>(format_.biWidth, 0x7FFF));
      video_.rcBottom = int16_t(std::min<int64_t>(h, 0x7FFF));
    }
    videoStream_ = streamIndex;
    hasVideo_ = true;
  } else if (info.fccType == FourCC("auds") && !hasAudio_) {
    if (format.size() < 16) return;  // an audio stream without a usable format is left out
    audio_ = info;
    audioFormat_ = std::move(format);
    audioStream_ = streamIndex;
    hasAudio_ = true;
  }
}

void TAviFile::AddChunk(uint32_t id, uint64_t offset, uint32_t size, bool key) {
  const int32_t stream = StreamOfChunk(id);
  const uint32_t kind = id >> 16;
  if (stream == videoStream_ && (kind == (FourCC("00dc") >> 16) || kind == (FourCC("00db") >> 16)))
    frames_.push_back({offset, size, key});
  else if (stream == audioStream_ && hasAudio_ && kind == (FourCC("00wb") >> 16))
    audioChunks_.push_back({offset, size, key});
}

void TAviFile::ReadIndex(uint64_t start, uint64_t end, uint64_t moviStart, uint64_t moviEnd) {
  const uint64_t count = (end - start) / 16;
  if (count == 0) return;
  // Offsets count from the "movi" list type, or (some writers) from the start of the file; the
  // first entry that points at its own chunk id tells which.
  uint64_t base = moviStart;
  {
    uint8_t e[16], ck[4];
    if (!ReadAt(start, e, 16)) return;
    const uint64_t off = U32(e + 8);
    if (!(ReadAt(moviStart + off, ck, 4) && U32(ck) == U32(e)) && ReadAt(off, ck, 4) && U32(ck) == U32(e)) base = 0;
  }
  constexpr uint64_t kBatch = 4096;
  std::vector<uint8_t> buf;
  for (uint64_t i = 0; i < count; i += kBatch) {
    const uint64_t n = std::min(kBatch, count - i);
    buf.resize(size_t(n * 16));
    if (!ReadAt(start + i * 16, buf.data(), buf.size())) BadAvi("the index is cut short");
    for (uint64_t k = 0; k < n; ++k) {
      const uint8_t* e = &buf[size_t(k * 16)];
      const uint32_t flags = U32(e + 4), size = U32(e + 12);
      if (flags & AVIIF_LIST) continue;
      const uint64_t data = base + U32(e + 8) + 8;
      // Entries that point outside the movie data are left out; their frames cannot be read.
      if (data < moviStart || data + size > moviEnd) continue;
      AddChunk(U32(e), data, size, (flags & AVIIF_KEYFRAME) != 0);
    }
  }
}

// Without an index the movie list is walked chunk by chunk (also into "rec " lists).
void TAviFile::ScanMovi(uint64_t pos, uint64_t end) {
  struct TLevel {
    uint64_t pos, end;
  };
  std::vector<TLevel> stack{{pos, end}};
  while (!stack.empty()) {
    TLevel& lv = stack.back();
    if (lv.pos + 8 > lv.end) {
      stack.pop_back();
      continue;
    }
    uint8_t ck[12];
    if (!ReadAt(lv.pos, ck, 8)) break;
    const uint32_t id = U32(ck), size = U32(ck + 4);
    const uint64_t dataStart = lv.pos + 8, dataEnd = dataStart + size;
    lv.pos = dataEnd + (size & 1);
    if (id == FourCC("LIST")) {
      if (size >= 4 && dataEnd <= stack.back().end && stack.size() < kMaxListDepth)
        stack.push_back({dataStart + 4, dataEnd});
      continue;
    }
    if (dataEnd > stack.back().end) break;  // a chunk cut short ends the walk
    // Without an index, RLE frames are taken as delta frames after the first.
    AddChunk(id, dataStart, size, frames_.empty());
  }
}

bool TAviFile::DecodeInto(const std::vector<uint8_t>& data, std::vector<uint32_t>& pixels) {
  const TAviVideoFormat& f = format_;
  const int32_t w = f.biWidth;
  const bool bottomUp = f.biHeight > 0;
  const int32_t h = bottomUp ? f.biHeight : -f.biHeight;
  const size_t count = size_t(w) * size_t(h);
  if (f.biCompression == BI_RLE8 || f.biCompression == BI_RLE4) {
    // Pixels a delta frame skips keep what they held; a first frame starts from colour 0.
    if (pixels.size() != count) pixels.assign(count, TableColor(f.ColorTable, 0));
    return DecodeRle(data, f.biCompression == BI_RLE4, w, h, bottomUp, f.ColorTable, pixels);
  }
  if (IsJpegCompression(f.biCompression)) {
    try {
      const std::vector<uint8_t> jpeg = WithHuffmanTables(data);
      TRawImage img = ReadJpegStream(jpeg.data(), jpeg.size());
      if (img.Width != w || img.Height != h) return false;
      pixels.assign(img.Pixels.begin(), img.Pixels.end());  // reuses the frame's memory
      for (uint32_t& p : pixels) p |= 0xFF000000u;
      return true;
    } catch (const Exception&) {
      return false;
    }
  }
  if (f.biCompression != BI_RGB && f.biCompression != BI_BITFIELDS) return false;
  const int bpp = f.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  // The frame's bytes are checked before any pixel is allocated.
  const size_t stride = ((size_t(w) * size_t(bpp) + 31) / 32) * 4;
  if (data.size() < stride * size_t(h)) return false;
  pixels.resize(count);
  const bool fields = f.biCompression == BI_BITFIELDS;
  uint32_t rm = f.RedMask, gm = f.GreenMask, bm = f.BlueMask;
  if (!fields) {
    if (bpp == 16) {
      rm = 0x7C00;
      gm = 0x03E0;
      bm = 0x001F;
    }
    if (bpp == 32) {
      rm = 0xFF0000;
      gm = 0x00FF00;
      bm = 0x0000FF;
    }
  }
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* src = data.data() + stride * size_t(bottomUp ? h - 1 - row : row);
    uint32_t* dst = pixels.data() + size_t(row) * size_t(w);
    for (int32_t x = 0; x < w; ++x) {
      switch (bpp) {
        case 1: dst[x] = TableColor(f.ColorTable, (src[x >> 3] >> (7 - (x & 7))) & 1); break;
        case 4: dst[x] = TableColor(f.ColorTable, (x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4); break;
        case 8: dst[x] = TableColor(f.ColorTable, src[x]); break;
        case 16: {
          const uint32_t v = U16(src + 2 * x);
          if (!fields)
            dst[x] = 0xFF000000u | Expand5((v >> 10) & 31) << 16 | Expand5((v >> 5) & 31) << 8 | Expand5(v & 31);
          else
            dst[x] = 0xFF000000u | MaskChannel(v, rm) << 16 | MaskChannel(v, gm) << 8 | MaskChannel(v, bm);
          break;
        }
        case 24:
          dst[x] = 0xFF000000u | uint32_t(src[3 * x + 2]) << 16 | uint32_t(src[3 * x + 1]) << 8 | src[3 * x];
          break;
        case 32: {
          const uint32_t v = U32(src + 4 * x);
          dst[x] = 0xFF000000u | MaskChannel(v, rm) << 16 | MaskChannel(v, gm) << 8 | MaskChannel(v, bm);
          break;
        }
      }
    }
  }
  return true;
}

bool TAviFile::GetFrame(int32_t n, TAviFrame& frame) {
  const int64_t index = int64_t(n) - int64_t(video_.dwStart);
  if (index < 0 || index >= int64_t(frames_.size()) || index >= int64_t(FrameCount())) return false;
  const bool delta = format_.biCompression == BI_RLE8 || format_.biCompression == BI_RLE4;
  if (index != lastIndex_) {
    // The frame decoded last is taken over rather than copied: continued when this frame builds
    // on it, else emptied and its memory reused. It no longer counts as decoded until this frame
    // replaces it.
    std::vector<uint32_t> pixels = std::move(lastPixels_);
    const int64_t last = lastIndex_;
    lastIndex_ = -1;
    bool continued = false;
    auto decode = [&](int64_t i) {
      const TChunk& c = frames_[size_t(i)];
      if (c.Size == 0) return true;  // an empty chunk repeats the frame before it
      std::vector<uint8_t> data(c.Size);
      return ReadAt(c.Offset, data.data(), c.Size) && DecodeInto(data, pixels);
    };
    if (delta) {
      // Delta frames build on their key frame, or on the frame decoded last when that lies
      // between the key frame and this one.
      int64_t key = index;
      while (key > 0 && !frames_[size_t(key)].Key) --key;
      int64_t from = key;
      if (last >= key && last < index) {
        from = last + 1;
        continued = true;
      }
      if (!continued) pixels.clear();
      for (int64_t i = from; i <= index; ++i)
        if (!decode(i)) return false;
    } else {
      int64_t from = index;
      while (from > 0 && frames_[size_t(from)].Size == 0) --from;
      if (frames_[size_t(from)].Size == 0) return false;
      continued = from == last;
      if (!continued) {
        pixels.clear();
        if (!decode(from)) return false;
      }
    }
    if (pixels.empty()) return false;
    lastIndex_ = int32_t(index);
    lastPixels_ = std::move(pixels);
  }
  frame.Width = format_.biWidth;
  frame.Height = format_.biHeight < 0 ? -format_.biHeight : format_.biHeight;
  frame.BitCount = format_.biBitCount;
  frame.ColorTable = format_.ColorTable;
  frame.Pixels = lastPixels_;
  return true;
}

int64_t TAviFile::AudioSampleCount() const {
  if (!hasAudio_) return 0;
  uint64_t bytes = 0;
  for (const TChunk& c : audioChunks_) bytes += c.Size;
  const uint32_t ss = audio_.dwSampleSize ? audio_.dwSampleSize : std::max<uint32_t>(U16(&audioFormat_[12]), 1);
  return int64_t(bytes / ss);
}

std::vector<uint8_t> TAviFile::ReadAudio(int64_t start, int64_t count) {
  std::vector<uint8_t> out;
  if (!hasAudio_ || start < 0 || count <= 0) return out;
  const uint64_t ss = audio_.dwSampleSize ? audio_.dwSampleSize : std::max<uint32_t>(U16(&audioFormat_[12]), 1);
  const uint64_t from = uint64_t(start) * ss, to = from + uint64_t(count) * ss;
  uint64_t pos = 0;
  for (const TChunk& c : audioChunks_) {
    const uint64_t cs = pos, ce = pos + c.Size;
    pos = ce;
    if (ce <= from) continue;
    if (cs >= to) break;
    const uint64_t a = std::max(cs, from), b = std::min(ce, to);
    const size_t old = out.size();
    out.resize(old + size_t(b - a));
    if (!ReadAt(c.Offset + (a - cs), out.data() + old, size_t(b - a))) {
      out.resize(old);
      break;
    }
  }
  return out;
}

std::vector<uint8_t> TAviFile::SoundFileData() {
  std::vector<uint8_t> out;
  if (!hasAudio_) return out;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  auto tag = [&](const char(&s)[5]) { put32(FourCC(s)); };
  const std::vector<uint8_t> data = ReadAudio(0, AudioSampleCount());
  tag("RIFF");
  put32(0);  // filled in below
  tag("WAVE");
  tag("fmt ");
  put32(uint32_t(audioFormat_.size()));
  out.insert(out.end(), audioFormat_.begin(), audioFormat_.end());
  if (audioFormat_.size() & 1) out.push_back(0);
  tag("data");
  put32(uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() & 1) out.push_back(0);
  const uint32_t riffSize = uint32_t(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = uint8_t(riffSize >> (8 * i));
  return out;
}

bool TAviFile::SaveSound(const std::string& fileName) {
  if (!hasAudio_) return false;
  // Written whole or not at all: a failed write leaves no half sound file behind.
  const std::vector<uint8_t> bytes = SoundFileData();
  int error = 0;
  if (!ReplaceFileContents(fileName, bytes.data(), bytes.size(), 0644, &error))
    throw EInOutError("Cannot create file \"" + fileName + "\"", IOErrorCodeFromErrno(error));
  return true;
}

int64_t TAviFile::VideoSampleToTime(int64_t frame) const {
  if (video_.dwRate == 0) return 0;
  const __int128 t = __int128(frame) * video_.dwScale * 1000;
  return int64_t((t + video_.dwRate / 2) / video_.dwRate);
}

int64_t TAviFile::AudioTimeToSample(int64_t ms) const {
  if (!hasAudio_ || audio_.dwScale == 0) return 0;
  return int64_t(__int128(ms) * audio_.dwRate / (__int128(audio_.dwScale) * 1000));
}

}  // namespace brm
