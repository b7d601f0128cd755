/*
 * Gives bounded access to a file's bytes and turns them into numbers. Both sources clip reads at
 * their end, and ReadExact adds the all-or-nothing test that HasText and the free number readers
 * rely on. Those readers and MedicalBufferedReader reverse bytes stored most significant first, so
 * one little-endian assembly serves both orders. The buffered reader keeps its place in the file
 * as window start plus offset in the window, and each seek or refill must keep that sum right. The
 * conversions at the end refuse malformed text and saturate numbers that are too wide.
 */
#include "files/medical/medical_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/arith.h"
#include "platform/byte_order.h"
#include "platform/stream.h"

namespace brm {

bool MedicalSource::ReadExact(int64_t offset, void* buf, size_t n) const {
  // The length is compared with what remains after offset, since offset + n could overflow. Zero
  // bytes at exactly the end of the file still succeed.
  if (offset < 0 || offset > Size() || int64_t(n) > Size() - offset) return false;
  // A source can deliver less than its size promises, for example when a disk file was shortened
  // after opening, so the count is checked too.
  return ReadAt(offset, buf, n) == n;
}

bool MedicalSource::HasText(int64_t offset, const char* text) const {
  // The terminating null is not part of the comparison. Text that would run past the end gives
  // false, not a partial match.
  const size_t n = std::strlen(text);
  std::vector<char> bytes(n);
  return ReadExact(offset, bytes.data(), n) && std::memcmp(bytes.data(), text, n) == 0;
}

size_t MedicalMemorySource::ReadAt(int64_t offset, void* buf, size_t n) const {
  if (offset < 0 || uint64_t(offset) >= size_) return 0;
  // With 10 bytes in memory, asking for 4 at offset 8 copies 2.
  const size_t count = std::min(n, size_ - size_t(offset));
  // A zero count skips memcpy, which must not be given a null pointer even for no bytes.
  if (count) std::memcpy(buf, data_ + offset, count);
  return count;
}

std::unique_ptr<MedicalFileSource> MedicalFileSource::Open(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Only a regular file has an st_size that bounds its contents; pipes and devices are refused and
  // their descriptor closed here, as no object owns it yet.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  // The constructor is private, so make_unique cannot reach it. From here on the object owns the
  // descriptor.
  return std::unique_ptr<MedicalFileSource>(new MedicalFileSource(fd, int64_t(st.st_size)));
}

MedicalFileSource::~MedicalFileSource() { ::close(fd_); }

size_t MedicalFileSource::ReadAt(int64_t offset, void* buf, size_t n) const {
  if (offset < 0 || offset >= size_) return 0;
  // The limit is the size taken at opening, so bytes appended later stay out of reach.
  n = size_t(std::min<int64_t>(int64_t(n), size_ - offset));
  return ReadFileAt(fd_, offset, buf, n);
}

// ---------------------------------------------------------------------------------------------

MedicalBufferedReader::MedicalBufferedReader(const MedicalSource& source)
    : source_(source), fileSize_(source.Size()), window_(size_t(kWindowSize)) {}

// A start at or past the end leaves an empty window but keeps the place, so Position() still
// reports what was sought and the typed reads can refuse it.
void MedicalBufferedReader::Fill(int64_t start) {
  if (start < 0) start = 0;
  windowStart_ = start;
  windowPos_ = 0;
  const int64_t length = std::min(kWindowSize, fileSize_ - start);
  windowLength_ = length < 1 ? 0 : source_.ReadAt(start, window_.data(), size_t(length));
}

void MedicalBufferedReader::Seek(int64_t position) {
  // A seek inside the window only moves the offset and costs no read of the source.
  if (position >= windowStart_ && position < windowStart_ + int64_t(windowLength_)) {
    windowPos_ = size_t(position - windowStart_);
    return;
  }
  Fill(position);
}

size_t MedicalBufferedReader::Read(uint8_t* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    if (windowPos_ >= windowLength_) {
      // The next window begins right where this one ended. The same test loads the first window,
      // because a new reader starts with an empty one.
      Fill(windowStart_ + int64_t(windowLength_));
      // Nothing loaded means the end of the file or a failed read; without this exit the loop
      // would never finish.
      if (windowLength_ == 0) break;
    }
    const size_t chunk = std::min(n - done, windowLength_ - windowPos_);
    std::memcpy(buf + done, window_.data() + windowPos_, chunk);
    windowPos_ += chunk;
    done += chunk;
  }
  return done;
}

bool MedicalBufferedReader::ReadTyped(uint8_t* bytes, size_t width, int32_t littleEndian) {
  // Testing before reading keeps the position unchanged on refusal. In a file shorter than width
  // the limit is negative, so the read is refused as well.
  if (Position() > fileSize_ - int64_t(width)) return false;
  if (Read(bytes, width) != width) return false;
  // Any value other than 1 counts as big-endian. The bytes 01 02 become 02 01, which LoadU16LE
  // turns into 258.
  if (littleEndian != 1) std::reverse(bytes, bytes + width);
  return true;
}

bool MedicalBufferedReader::ReadU16(uint16_t& value, int32_t littleEndian) {
  uint8_t b[2];
  if (!ReadTyped(b, 2, littleEndian)) return false;
  value = LoadU16LE(b);
  return true;
}

bool MedicalBufferedReader::ReadU32(uint32_t& value, int32_t littleEndian) {
  uint8_t b[4];
  if (!ReadTyped(b, 4, littleEndian)) return false;
  value = LoadU32LE(b);
  return true;
}

bool MedicalBufferedReader::ReadF64(double& value, int32_t littleEndian) {
  uint8_t b[8];
  if (!ReadTyped(b, 8, littleEndian)) return false;
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
  value = std::bit_cast<double>(bits);
  return true;
}

// ---------------------------------------------------------------------------------------------

namespace {

bool ReadOrdered(const MedicalSource& source, int64_t offset, uint8_t* bytes, size_t width, bool littleEndian) {
  if (!source.ReadExact(offset, bytes, width)) return false;
  if (!littleEndian) std::reverse(bytes, bytes + width);
  return true;
}

// Starts at the last byte, the most significant one: 34 12 gives 0x12, then 0x1234.
uint64_t Assemble(const uint8_t* b, size_t width) {
  uint64_t v = 0;
  for (size_t i = width; i-- > 0;) v = (v << 8) | b[i];
  return v;
}

}  // namespace

std::optional<uint16_t> MedicalReadU16(const MedicalSource& source, int64_t offset, bool littleEndian) {
  uint8_t b[2];
  if (!ReadOrdered(source, offset, b, 2, littleEndian)) return std::nullopt;
  return uint16_t(Assemble(b, 2));
}

std::optional<int16_t> MedicalReadI16(const MedicalSource& source, int64_t offset, bool littleEndian) {
  auto v = MedicalReadU16(source, offset, littleEndian);
  if (!v) return std::nullopt;
  return int16_t(*v);
}

std::optional<int32_t> MedicalReadI32(const MedicalSource& source, int64_t offset, bool littleEndian) {
  uint8_t b[4];
  if (!ReadOrdered(source, offset, b, 4, littleEndian)) return std::nullopt;
  // Going through uint32_t makes the top bit the sign: FF FF FF FE gives -2.
  return int32_t(uint32_t(Assemble(b, 4)));
}

std::optional<float> MedicalReadF32(const MedicalSource& source, int64_t offset, bool littleEndian) {
  uint8_t b[4];
  if (!ReadOrdered(source, offset, b, 4, littleEndian)) return std::nullopt;
  return std::bit_cast<float>(uint32_t(Assemble(b, 4)));
}

std::optional<double> MedicalReadF64(const MedicalSource& source, int64_t offset, bool littleEndian) {
  uint8_t b[8];
  if (!ReadOrdered(source, offset, b, 8, littleEndian)) return std::nullopt;
  return std::bit_cast<double>(Assemble(b, 8));
}

std::optional<double> MedicalTextToFloat(const std::string& text) {
  // Check the shape first: from_chars alone would accept a prefix and refuse a leading "+".
  size_t i = 0;
  const size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // A lone sign or point ends here, as do words such as "inf" that from_chars would accept; "5."
  // and ".5" pass.
  if (!digits) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    bool expDigits = false;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
      expDigits = true;
      ++i;
    }
    if (!expDigits) return std::nullopt;
  }
  if (i != n) return std::nullopt;
  // At least one digit was found, so text[0] exists.
  std::string plain = text[0] == '+' ? text.substr(1) : text;
  double value = 0;
  const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // A value beyond the range of a double counts as unconvertible.
  if (result.ec != std::errc() || result.ptr != plain.data() + plain.size()) return std::nullopt;
  return value;
}

std::optional<int32_t> MedicalTextToInt(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Testing after each digit keeps value far from 64-bit overflow. The limit is one above the
    // largest int32_t so that "-2147483648" gets through; the same digits without the minus fail
    // the range test below.
    if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) return std::nullopt;
  return int32_t(value);
}

int32_t MedicalRound(double value) {
  // NaN compares false with everything, so it would slip past both limits and reach the
  // conversion.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return Round(value);
}

int32_t MedicalTrunc(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return Trunc(value);
}

int32_t MedicalClamp32(int64_t value) {
  // A plain cast would wrap 4294967296 to 0; this gives 2147483647.
  return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace brm
