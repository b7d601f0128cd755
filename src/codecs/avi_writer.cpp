/*
 * Writes an AVI file front to back and reads the WAV data that can go with it as sound. The
 * constructor checks the format and writes the complete header block, with zeros where sizes and
 * counts are not known yet. Added frames are packed into bottom-up rows and appended as chunks,
 * each followed by the sound that has come due, and every chunk is noted in index_. Finish must
 * come last: it writes the remaining sound and the index, then goes back to fill in the zeros.
 * pos_ tracks the file length throughout, and the index offsets and closing sizes are derived from
 * it.
 */
#include "codecs/avi_writer.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "codecs/picture_io_internal.h"
#include "platform/exceptions.h"

namespace brm {

using picture_detail::FourCC;

namespace {

// Frames are packed by storing pixels' bytes in memory order (blue, green, red, alpha).
static_assert(std::endian::native == std::endian::little);

constexpr uint32_t kAvifHasIndex = 0x10, kAvifIsInterleaved = 0x100;
constexpr uint32_t kKeyFrame = 0x10;
// The largest value a 32-bit size field can hold; sizes are summed in 64 bits and compared with it
// before being narrowed.
constexpr uint64_t kRiffLimit = 0xFFFFFFFFull;

uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct TBytes {
  std::vector<uint8_t> b;
  void U16(uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
  void U32(uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
  void Tag(const char (&s)[5]) { U32(FourCC(s)); }
};

}  // namespace

// Gives 0 when the format block is too short to hold the field, which the TAviWriter constructor
// then refuses.
uint32_t TWaveSound::AvgBytesPerSec() const { return Format.size() >= 12 ? Get32(Format.data() + 8) : 0; }

uint16_t TWaveSound::BlockAlign() const { return Format.size() >= 14 ? uint16_t(Format[12] | Format[13] << 8) : 0; }

// Walks the chunks and copies the first "fmt " and the first "data"; others are skipped. sound is
// reset at the start, so after a false result it may be empty or hold only part of the file.
bool ParseWave(const std::vector<uint8_t>& bytes, TWaveSound& sound) {
  sound = TWaveSound{};
  if (bytes.size() < 12 || Get32(bytes.data()) != FourCC("RIFF") || Get32(bytes.data() + 8) != FourCC("WAVE"))
    return false;
  // The RIFF size field does not count the first 8 bytes: a field of 36 means an end at 44. The
  // sum is made in 64 bits so a huge field cannot wrap, and the real size caps it.
  const uint64_t end = std::min<uint64_t>(bytes.size(), uint64_t(Get32(bytes.data() + 4)) + 8);
  bool haveFormat = false, haveData = false;
  for (uint64_t at = 12; at + 8 <= end;) {
    const uint32_t id = Get32(bytes.data() + at), size = Get32(bytes.data() + at + 4);
    // The loop condition guarantees at + 8 <= end, so this subtraction cannot go below zero.
    if (size > end - at - 8) return false;
    const auto from = bytes.begin() + ptrdiff_t(at + 8);
    if (id == FourCC("fmt ") && !haveFormat) {
      sound.Format.assign(from, from + ptrdiff_t(size));
      haveFormat = true;
    } else if (id == FourCC("data") && !haveData) {
      sound.Data.assign(from, from + ptrdiff_t(size));
      haveData = true;
    }
    // Chunks start at even offsets, so an odd size is followed by a pad byte: a size of 5 advances
    // by 14.
    at += 8 + uint64_t(size) + (size & 1);
  }
  return haveFormat && haveData && sound.Format.size() >= 16;
}

// Loads the whole file into memory. When the file cannot be opened, sound keeps its old contents,
// unlike after a failed parse.
bool ReadWaveFile(const std::string& fileName, TWaveSound& sound) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseWave(bytes, sound);
}

// Rows are padded to a multiple of 4 bytes. For 10 pixels of 24 bits: (240 + 31) / 32 = 8 units of
// 4 bytes, so 32 bytes for 30 bytes of pixels.
uint32_t AviRowBytes(int32_t width, int32_t bitCount) {
  return uint32_t((uint64_t(uint32_t(width)) * uint32_t(bitCount) + 31) / 32 * 4);
}

TAviWriter::TAviWriter(const std::string& fileName, TAviWriteFormat format)
    : fileName_(fileName), format_(std::move(format)) {
  const TAviWriteFormat& f = format_;
  const int32_t bits = f.BitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
    throw EInvalidGraphic("An AVI frame has 1, 4, 8 or 24 bits a pixel");
  if (f.Width <= 0 || f.Height <= 0 || f.Width > 0x7FFF || f.Height > 0x7FFF)
    throw EInvalidGraphic("The AVI frame size is out of range");
  if (uint64_t(AviRowBytes(f.Width, bits)) * uint64_t(f.Height) > kRiffLimit / 2)
    throw EInvalidGraphic("The AVI frame size is out of range");
  if (f.Rate == 0 || f.Scale == 0) throw EInvalidGraphic("The AVI frame rate is out of range");
  // A palette format needs a full table: 2, 16 or 256 entries.
  const size_t colors = bits == 24 ? 0 : size_t(1) << bits;
  if (bits != 24 && f.ColorTable.size() != colors) throw EInvalidGraphic("The AVI colour table does not fit the depth");
  const bool sound = !f.Sound.Format.empty();
  // Block alignment is a divisor below and in WriteSoundUpTo, so zero must be refused here.
  if (sound && (f.Sound.Format.size() < 16 || f.Sound.BlockAlign() == 0 || f.Sound.AvgBytesPerSec() == 0 ||
                f.Sound.Format.size() > 0xFFFF || f.Sound.Data.size() > kRiffLimit / 2))
    throw EInvalidGraphic("The sound cannot be written into the AVI file");

  // The file is created only after all checks, so a refused format does not truncate an existing
  // file.
  file_ = std::fopen(fileName.c_str(), "wb");
  if (!file_) throw EInOutError("Cannot create file \"" + fileName + "\". " + std::strerror(errno), errno);
  // Frames go straight to the file in one write each; the few small writes need no buffer either.
  std::setvbuf(file_, nullptr, _IONBF, 0);

  const uint32_t imageSize = AviRowBytes(f.Width, bits) * uint32_t(f.Height);
  const uint32_t strfVideo = 40 + 4 * uint32_t(colors);
  const uint32_t formatSize = uint32_t(f.Sound.Format.size());
  // A list's size counts its 4-byte type plus each chunk with its 8-byte header. For 24-bit video
  // without sound, strfVideo is 40, strlVideo 116 and hdrl 192. These sums must be kept in step
  // with the fields written below.
  const uint32_t strlVideo = 4 + (8 + 56) + (8 + strfVideo);
  const uint32_t strlSound = sound ? 4 + (8 + 56) + (8 + formatSize + (formatSize & 1)) : 0;
  const uint32_t hdrl = 4 + (8 + 56) + (8 + strlVideo) + (sound ? 8 + strlSound : 0);

  TBytes h;
  h.Tag("RIFF");
  // The header starts at file offset 0, so a position in this buffer is also the file offset that
  // Finish patches.
  riffSizeAt_ = h.b.size();
  h.U32(0);
  h.Tag("AVI ");
  h.Tag("LIST");
  h.U32(hdrl);
  h.Tag("hdrl");
  h.Tag("avih");
  h.U32(56);
  // Microseconds per frame, rounded to nearest: Scale 1001 and Rate 30000 give 33367.
  const uint64_t usPerFrame = (uint64_t(f.Scale) * 1000000 + f.Rate / 2) / f.Rate;
  h.U32(uint32_t(std::min<uint64_t>(usPerFrame, kRiffLimit)));
  const uint64_t bytesPerSec = uint64_t(imageSize) * f.Rate / f.Scale + (sound ? f.Sound.AvgBytesPerSec() : 0);
  h.U32(uint32_t(std::min<uint64_t>(bytesPerSec, kRiffLimit)));
  h.U32(0);  // padding granularity
  h.U32(kAvifHasIndex | (sound ? kAvifIsInterleaved : 0));
  totalFramesAt_ = h.b.size();
  h.U32(0);  // total frames
  h.U32(0);  // initial frames
  h.U32(sound ? 2 : 1);
  bufferAt_ = h.b.size();
  h.U32(0);  // suggested buffer size
  h.U32(uint32_t(f.Width));
  h.U32(uint32_t(f.Height));
  for (int i = 0; i < 4; ++i) h.U32(0);

  h.Tag("LIST");
  h.U32(strlVideo);
  h.Tag("strl");
  h.Tag("strh");
  h.U32(56);
  h.Tag("vids");
  h.U32(0);  // handler
  h.U32(0);  // flags
  h.U16(0);  // priority
  h.U16(0);  // language
  h.U32(0);  // initial frames
  h.U32(f.Scale);
  h.U32(f.Rate);
  h.U32(0);  // start
  videoLengthAt_ = h.b.size();
  h.U32(0);  // length
  videoBufferAt_ = h.b.size();
  h.U32(0);            // suggested buffer size
  h.U32(0xFFFFFFFFu);  // quality: default
  h.U32(0);            // sample size: varies
  h.U16(0), h.U16(0), h.U16(uint32_t(f.Width)), h.U16(uint32_t(f.Height));
  h.Tag("strf");
  h.U32(strfVideo);
  h.U32(40);
  h.U32(uint32_t(f.Width));
  h.U32(uint32_t(f.Height));  // positive: rows bottom-up
  h.U16(1);
  h.U16(uint32_t(bits));
  h.U32(0);  // BI_RGB
  h.U32(imageSize);
  h.U32(0), h.U32(0);
  h.U32(uint32_t(colors));
  h.U32(0);
  // Entries are stored blue, green, red and a zero byte; the colour's alpha is dropped.
  for (uint32_t c : f.ColorTable) h.b.insert(h.b.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});

  if (sound) {
    const uint32_t align = f.Sound.BlockAlign();
    h.Tag("LIST");
    h.U32(strlSound);
    h.Tag("strl");
    h.Tag("strh");
    h.U32(56);
    h.Tag("auds");
    h.U32(0), h.U32(0), h.U16(0), h.U16(0), h.U32(0);
    // Scale is the block size and rate the bytes per second, so their quotient is blocks per
    // second: 176400 / 4 = 44100.
    h.U32(align);
    h.U32(f.Sound.AvgBytesPerSec());
    h.U32(0);
    // An incomplete block at the end of the data is not counted, matching what WriteSoundUpTo
    // writes.
    h.U32(uint32_t(f.Sound.Data.size() / align));
    h.U32(f.Sound.AvgBytesPerSec());
    h.U32(0xFFFFFFFFu);
    h.U32(align);
    h.U16(0), h.U16(0), h.U16(0), h.U16(0);
    h.Tag("strf");
    h.U32(formatSize);
    h.b.insert(h.b.end(), f.Sound.Format.begin(), f.Sound.Format.end());
    if (formatSize & 1) h.b.push_back(0);
  }
  h.Tag("LIST");
  moviSizeAt_ = h.b.size();
  h.U32(0);
  // Taken before the "movi" tag, because both the list size and the index offsets count from the
  // tag.
  moviStart_ = h.b.size();
  h.Tag("movi");
  // The destructor does not run for an object whose constructor throws, so the file has to be
  // closed here.
  try {
    Put(h.b.data(), h.b.size());
  } catch (...) {
    std::fclose(file_);
    file_ = nullptr;
    throw;
  }
}

// Without a successful Finish the file is merely closed, and the sizes and counts not yet patched
// stay zero.
TAviWriter::~TAviWriter() {
  if (file_) std::fclose(file_);
}

void TAviWriter::Refuse() { throw Exception("Could not add frame"); }

// Appends at the current file position. PutAt moves that position without restoring it, so Put
// must not be called after it.
void TAviWriter::Put(const void* data, size_t size) {
  if (size && std::fwrite(data, 1, size, file_) != size)
    throw EInOutError("Cannot write file \"" + fileName_ + "\". " + std::strerror(errno), errno);
  pos_ += size;
}

void TAviWriter::PutAt(uint64_t offset, uint32_t value) {
  const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  if (std::fseek(file_, long(offset), SEEK_SET) != 0 || std::fwrite(b, 1, 4, file_) != 4)
    throw EInOutError("Cannot write file \"" + fileName_ + "\"", errno);
}

void TAviWriter::WriteChunk(uint32_t id, const uint8_t* data, uint32_t size, uint32_t flags) {
  // The file, its index and the closing counts must stay within the 32-bit RIFF sizes.
  const uint64_t after = pos_ + 8 + size + (size & 1) + (index_.size() + 1) * 16 + 8;
  if (after > kRiffLimit) throw EInOutError("The AVI file would exceed 4 GB", 0);
  // The offset points at the chunk's header, counted from the "movi" tag, so the first chunk has
  // offset 4.
  index_.push_back({id, flags, uint32_t(pos_ - moviStart_), size});
  TBytes head;
  head.U32(id);
  head.U32(size);
  Put(head.b.data(), head.b.size());
  Put(data, size);
  // The pad byte keeps the next chunk at an even offset; the stored size and the index entry leave
  // it out.
  if (size & 1) Put("", 1);
  largest_ = std::max(largest_, size);
}

// byteEnd is an absolute position in the sound data, not a length. It is rounded down to whole
// blocks and clipped, and nothing is written if that point was already reached. With 4-byte
// blocks, ends of 7350 and then 14700 write 7348 and then 7352 bytes.
void TAviWriter::WriteSoundUpTo(uint64_t byteEnd) {
  const TWaveSound& s = format_.Sound;
  if (s.Format.empty()) return;
  const uint32_t align = s.BlockAlign();
  const uint64_t whole = s.Data.size() / align * align;
  byteEnd = std::min(byteEnd / align * align, whole);
  if (byteEnd <= soundWritten_) return;
  WriteChunk(FourCC("01wb"), s.Data.data() + soundWritten_, uint32_t(byteEnd - soundWritten_), kKeyFrame);
  soundWritten_ = byteEnd;
}

// Expects rows already packed as the file stores them. Write failures are turned into the same
// exception as a refused frame.
void TAviWriter::WriteFrameBits(const std::vector<uint8_t>& bits) {
  if (!file_ || finished_) Refuse();
  try {
    WriteChunk(FourCC("00db"), bits.data(), uint32_t(bits.size()), kKeyFrame);
    ++frames_;
    // The sound that plays until the end of this frame follows it.
    const TWaveSound& s = format_.Sound;
    // Computed from the total frame count rather than added up per frame, so rounding does not
    // accumulate into drift between sound and picture.
    if (!s.Format.empty()) WriteSoundUpTo(uint64_t(frames_) * format_.Scale * s.AvgBytesPerSec() / format_.Rate);
  } catch (const EInOutError&) {
    Refuse();
  }
}

void TAviWriter::AddFrame(const uint32_t* pixels, int32_t width, int32_t height) {
  if (format_.BitCount != 24 || width != format_.Width || height != format_.Height || !pixels) Refuse();
  const uint32_t stride = AviRowBytes(width, 24);
  row_.resize(size_t(stride) * size_t(height));
  for (int32_t y = 0; y < height; ++y) {
    // The source has its top row first and the file its bottom row first, so rows are taken in
    // reverse.
    const uint32_t* src = pixels + size_t(height - 1 - y) * size_t(width);
    uint8_t* out = row_.data() + size_t(y) * stride;
    // Each pixel is stored as its four bytes (blue, green, red, alpha), three bytes apart: the
    // next pixel overwrites the alpha. The last pixel of a row is written byte by byte, so
    // nothing is written past the row.
    for (int32_t x = 0; x + 1 < width; ++x, out += 3) std::memcpy(out, &src[x], 4);
    const uint32_t last = src[width - 1];
    out[0] = uint8_t(last), out[1] = uint8_t(last >> 8), out[2] = uint8_t(last >> 16);
    out += 3;
    // The row's padding.
    std::memset(out, 0, size_t(row_.data() + size_t(y + 1) * stride - out));
  }
  WriteFrameBits(row_);
}

void TAviWriter::AddIndexedFrame(const uint8_t* indexes, int32_t width, int32_t height) {
  const int32_t bits = format_.BitCount;
  if (bits == 24 || width != format_.Width || height != format_.Height || !indexes) Refuse();
  const uint32_t stride = AviRowBytes(width, bits);
  const uint32_t colors = 1u << bits;
  // Cleared for every frame because the 4-bit and 1-bit cases below OR into the bytes; this also
  // zeroes the padding.
  row_.assign(size_t(stride) * size_t(height), 0);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = indexes + size_t(height - 1 - y) * size_t(width);
    uint8_t* out = row_.data() + size_t(y) * stride;
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t v = src[x];
      if (v >= colors) Refuse();  // an index outside the colour table
      // The leftmost pixel takes the highest bits: at 4 bits, indexes 3 and 10 make the byte 0x3A;
      // at 1 bit, pixel 2 lands in bit 5.
      if (bits == 8)
        out[x] = v;
      else if (bits == 4)
        out[x >> 1] |= uint8_t(v << ((x & 1) ? 0 : 4));
      else
        out[x >> 3] |= uint8_t(v << (7 - (x & 7)));
    }
  }
  WriteFrameBits(row_);
}

void TAviWriter::Finish() {
  if (!file_ || finished_) throw EInOutError("The AVI file is already complete", 0);
  // The largest possible end is clipped to the data, so this writes all whole blocks still left.
  // It must precede moviEnd, since these chunks belong to the "movi" list.
  WriteSoundUpTo(UINT64_MAX);
  const uint64_t moviEnd = pos_;
  TBytes idx;
  idx.Tag("idx1");
  idx.U32(uint32_t(index_.size() * 16));
  for (const TIndexEntry& e : index_) idx.U32(e.Id), idx.U32(e.Flags), idx.U32(e.Offset), idx.U32(e.Size);
  Put(idx.b.data(), idx.b.size());
  if (pos_ > kRiffLimit) throw EInOutError("The AVI file would exceed 4 GB", 0);
  // The RIFF size leaves out its own tag and size field, hence 8 less than the file length.
  PutAt(riffSizeAt_, uint32_t(pos_ - 8));
  PutAt(moviSizeAt_, uint32_t(moviEnd - moviStart_));
  PutAt(totalFramesAt_, uint32_t(frames_));
  PutAt(videoLengthAt_, uint32_t(frames_));
  // The file-wide buffer size is the largest chunk of either stream, while the video stream's is
  // one frame.
  PutAt(bufferAt_, largest_);
  PutAt(videoBufferAt_, AviRowBytes(format_.Width, format_.BitCount) * uint32_t(format_.Height));
  // file_ is cleared before closing so that a failed fclose, which still ends the use of the
  // handle, is not followed by a second one in the destructor.
  FILE* f = file_;
  file_ = nullptr;
  finished_ = true;
  if (std::fclose(f) != 0) throw EInOutError("Cannot write file \"" + fileName_ + "\"", errno);
}

}  // namespace brm
