// Random access to the bytes of a medical image file, from disk or from memory, and the small
// helpers every medical header reader shares: the 16 KiB window reader, byte-order aware number
// reads that never pass the end of the file, and the text-to-number conversions of the readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brm {

// The bytes of one file. Reads outside the file copy nothing.
class MedicalSource {
 public:
  virtual ~MedicalSource() = default;
  virtual int64_t Size() const = 0;
  // Copies up to n bytes from offset into buf and returns the number copied.
  virtual size_t ReadAt(int64_t offset, void* buf, size_t n) const = 0;

  // True when all n bytes at offset lie inside the file and were copied.
  bool ReadExact(int64_t offset, void* buf, size_t n) const;
  // True when the n bytes at offset equal text.
  bool HasText(int64_t offset, const char* text) const;
};

// A file in memory (the fuzz targets and tests read through this one).
class MedicalMemorySource final : public MedicalSource {
 public:
  MedicalMemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int64_t Size() const override { return int64_t(size_); }
  size_t ReadAt(int64_t offset, void* buf, size_t n) const override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// A file on disk, opened read-only for the lifetime of the object.
class MedicalFileSource final : public MedicalSource {
 public:
  // Null when the file cannot be opened or is no regular file.
  static std::unique_ptr<MedicalFileSource> Open(const std::string& fileName);
  ~MedicalFileSource() override;
  int64_t Size() const override { return size_; }
  size_t ReadAt(int64_t offset, void* buf, size_t n) const override;

 private:
  MedicalFileSource(int fd, int64_t size) : fd_(fd), size_(size) {}
  int fd_;
  int64_t size_;
};

// Reads the file through one window of at most 16384 bytes. The byte order of the typed reads is
// the caller's LittleEndian value at the moment of the read (1: least significant byte first).
class MedicalBufferedReader {
 public:
  static constexpr int64_t kWindowSize = 16384;

  explicit MedicalBufferedReader(const MedicalSource& source);

  int64_t FileSize() const { return fileSize_; }
  int64_t Position() const { return windowStart_ + int64_t(windowPos_); }
  void Seek(int64_t position);
  // Reads up to n bytes and returns the number read; stops early at the end of the file.
  size_t Read(uint8_t* buf, size_t n);
  // Typed reads: nothing is read and false returned when the value would pass the end of the file.
  bool ReadU16(uint16_t& value, int32_t littleEndian);
  bool ReadU32(uint32_t& value, int32_t littleEndian);
  bool ReadF64(double& value, int32_t littleEndian);

 private:
  void Fill(int64_t start);
  bool ReadTyped(uint8_t* bytes, size_t width, int32_t littleEndian);

  const MedicalSource& source_;
  int64_t fileSize_;
  std::vector<uint8_t> window_;
  int64_t windowStart_ = 0;
  size_t windowLength_ = 0;
  size_t windowPos_ = 0;
};

// Big-endian and little-endian numbers at a file offset; empty when they pass the end of the file.
std::optional<uint16_t> MedicalReadU16(const MedicalSource& source, int64_t offset, bool littleEndian);
std::optional<int16_t> MedicalReadI16(const MedicalSource& source, int64_t offset, bool littleEndian);
std::optional<int32_t> MedicalReadI32(const MedicalSource& source, int64_t offset, bool littleEndian);
std::optional<float> MedicalReadF32(const MedicalSource& source, int64_t offset, bool littleEndian);
std::optional<double> MedicalReadF64(const MedicalSource& source, int64_t offset, bool littleEndian);

// A decimal text such as "-1.5E3" converted the strict way the readers expect: an optional sign,
// digits with at most one point, an optional exponent, and nothing else. Empty on failure.
std::optional<double> MedicalTextToFloat(const std::string& text);
// An optional sign and decimal digits that fit a 32-bit signed integer. Empty on failure.
std::optional<int32_t> MedicalTextToInt(const std::string& text);
// Round (halves to even) and Trunc into 32 bits, saturating instead of overflowing; NaN gives 0.
int32_t MedicalRound(double value);
int32_t MedicalTrunc(double value);
// Saturates a wide value into 32 bits.
int32_t MedicalClamp32(int64_t value);

}  // namespace brm
