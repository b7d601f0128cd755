// Byte streams of the class library: a position, a size, reads and writes. TMemoryStream keeps
// its bytes in memory; TFileStream reads and writes a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace brm {

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream {
 public:
  virtual ~TStream() = default;
  // Read up to count bytes; returns how many were read.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Write count bytes; returns how many were written.
  virtual size_t Write(const void* buffer, size_t count) = 0;
  // Moves the position and returns the new one.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size() = 0;
  virtual void SetSize(int64_t newSize) = 0;

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t pos) { Seek(pos, soBeginning); }
  // Reads or writes exactly count bytes; raises EReadError ("Stream read error") or EWriteError.
  void ReadBuffer(void* buffer, size_t count);
  void WriteBuffer(const void* buffer, size_t count);
  // Copies count bytes (all that remain when count is 0) from source; returns the count copied.
  int64_t CopyFrom(TStream& source, int64_t count);

  uint8_t ReadU8();
  uint16_t ReadU16();  // little-endian
  uint32_t ReadU32();
  void WriteU8(uint8_t v) { WriteBuffer(&v, 1); }
  void WriteU16(uint16_t v);
  void WriteU32(uint32_t v);
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return int64_t(data_.size()); }
  void SetSize(int64_t newSize) override;
  void Clear() {
    data_.clear();
    pos_ = 0;
  }
  const uint8_t* Memory() const { return data_.data(); }
  std::vector<uint8_t>& Bytes() { return data_; }
  const std::vector<uint8_t>& Bytes() const { return data_; }
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;

 private:
  std::vector<uint8_t> data_;
  size_t pos_ = 0;
};

// A read-only stream over bytes it does not own (they must outlive it).
class TByteViewStream : public TStream {
 public:
  TByteViewStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return int64_t(size_); }
  void SetSize(int64_t) override;

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Reads count bytes of an open file from offset, going on after short reads and interruptions;
// returns how many were read (fewer only at the end of the file or on an error).
size_t ReadFileAt(int fd, int64_t offset, void* out, size_t count);

// A file opened read-only through one window of its bytes: a seek only moves the position, and
// a read outside the window reads the window anew at that place (a read larger than the window
// goes straight to the file). For readers that walk a file's tables with many small seeks and
// reads. The size is taken when the file is opened.
class TReadOnlyFileStream : public TStream {
 public:
  static constexpr size_t kWindowSize = 16384;
  // Raises EInOutError as TFileStream does when the file cannot be opened.
  explicit TReadOnlyFileStream(const std::string& fileName);
  ~TReadOnlyFileStream() override;
  TReadOnlyFileStream(const TReadOnlyFileStream&) = delete;
  TReadOnlyFileStream& operator=(const TReadOnlyFileStream&) = delete;
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void*, size_t) override { return 0; }
  // A position before the start leaves the position where it was.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return size_; }
  void SetSize(int64_t) override;

 private:
  int fd_ = -1;
  int64_t size_ = 0;
  int64_t pos_ = 0;
  std::unique_ptr<uint8_t[]> window_;
  int64_t windowStart_ = 0;
  size_t windowLength_ = 0;
};

// File open modes of TFileStream.
enum : uint32_t { fmOpenRead = 0x0000, fmOpenWrite = 0x0001, fmOpenReadWrite = 0x0002, fmCreate = 0xFF00 };

class TFileStream : public TStream {
 public:
  // Raises EInOutError (code 2 "File not found", 5 "Access denied", ...) when it cannot open.
  TFileStream(const std::string& fileName, uint32_t mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void SetSize(int64_t newSize) override;
  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
  FILE* file_ = nullptr;
};

}  // namespace brm
