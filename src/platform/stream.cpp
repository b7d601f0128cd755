/*
 * Carries bytes to and from memory, borrowed buffers and files behind one interface. The base
 * class builds exact-length transfers, little-endian integers and copying on the virtual Read and
 * Write, so a short transfer in a subclass becomes an exception there. The memory, view and
 * windowed file streams keep their own position, while TFileStream leaves it to stdio. The
 * windowed reader fetches with pread at explicit offsets, so its seeks cost no system call.
 */
#include "platform/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>

#include "platform/byte_order.h"
#include "platform/exceptions.h"
#include "platform/huge_pages.h"

namespace brm {

// A count of 0 returns before Read is called, so the buffer may then be null, as it can be for an
// empty vector.
void TStream::ReadBuffer(void* buffer, size_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

// Streams whose Write returns 0, such as the read-only ones, end up raising here for any non-zero
// count.
void TStream::WriteBuffer(const void* buffer, size_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // Zero means the whole source: it is rewound first, so where it stood does not matter.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  int64_t left = count;
  uint8_t buf[65536];
  while (left > 0) {
    // Copies in blocks: 150000 bytes go as 65536, 65536 and 18928. If the source runs short, the
    // exception comes after the earlier blocks have already been written.
    size_t n = left > int64_t(sizeof buf) ? sizeof buf : size_t(left);
    source.ReadBuffer(buf, n);
    WriteBuffer(buf, n);
    left -= int64_t(n);
  }
  return count;
}

uint8_t TStream::ReadU8() {
  uint8_t b;
  ReadBuffer(&b, 1);
  return b;
}
uint16_t TStream::ReadU16() {
  uint8_t b[2];
  ReadBuffer(b, 2);
  return LoadU16LE(b);
}
uint32_t TStream::ReadU32() {
  uint8_t b[4];
  ReadBuffer(b, 4);
  return LoadU32LE(b);
}
void TStream::WriteU16(uint16_t v) {
  // Shifting out the bytes fixes the order whatever the machine's own: 0x1234 is written as 34 12.
  uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  WriteBuffer(b, 2);
}
void TStream::WriteU32(uint32_t v) {
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  WriteBuffer(b, 4);
}

size_t TMemoryStream::Read(void* buffer, size_t count) {
  // Seek may leave the position past the end; without this test the unsigned subtraction below
  // would wrap around.
  if (pos_ >= data_.size()) return 0;
  size_t n = std::min(count, data_.size() - pos_);
  std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  // The capacity grows geometrically; large streams get huge pages, so that the first touch of
  // their memory costs one fault per 2 MB.
  if (pos_ + count > data_.capacity()) ReserveLarge(data_, std::max(pos_ + count, data_.capacity() * 2));
  // A write past the end leaves a gap that reads as zeros.
  if (pos_ > data_.size()) data_.resize(pos_);
  // The part that lands on existing bytes is copied over them; the rest is appended, without
  // clearing the bytes that are about to be written.
  const size_t over = std::min(count, data_.size() - pos_);
  // With 10 bytes held, position 8 and count 5, two bytes are overwritten and three appended.
  if (over) std::memcpy(data_.data() + pos_, bytes, over);
  if (over < count) data_.insert(data_.end(), bytes + over, bytes + count);
  pos_ += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? int64_t(pos_) : int64_t(data_.size());
  int64_t p = base + offset;
  // A target before the start becomes 0, whereas one past the end is kept and only a later write
  // grows the data.
  if (p < 0) p = 0;
  pos_ = size_t(p);
  return p;
}

// Growth is filled with zeros and a negative size counts as 0. Shrinking pulls the position back
// to the new end.
void TMemoryStream::SetSize(int64_t newSize) {
  data_.resize(size_t(newSize < 0 ? 0 : newSize));
  if (pos_ > data_.size()) pos_ = data_.size();
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream f(fileName, fmOpenRead);
  // The file is read into a separate vector, so a failed open or read leaves the present contents
  // and position untouched.
  std::vector<uint8_t> bytes(size_t(f.Size()));
  f.ReadBuffer(bytes.data(), bytes.size());
  data_ = std::move(bytes);
  pos_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
  TFileStream f(fileName, fmCreate);
  f.WriteBuffer(data_.data(), data_.size());
}

size_t TByteViewStream::Read(void* buffer, size_t count) {
  if (pos_ >= size_) return 0;
  size_t n = std::min(count, size_ - pos_);
  std::memcpy(buffer, data_ + pos_, n);
  pos_ += n;
  return n;
}

int64_t TByteViewStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? int64_t(pos_) : int64_t(size_);
  int64_t p = base + offset;
  if (p < 0) p = 0;
  pos_ = size_t(p);
  return p;
}

void TByteViewStream::SetSize(int64_t) { throw EWriteError("Stream write error: the stream is read-only"); }

namespace {
int IoCode(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE: return 4;
    case EACCES:
    // Several errno values share one code, so callers see a single "access denied" for
    // permissions, directories and read-only file systems.
    case EPERM:
    case EISDIR:
    case EROFS: return 5;
    default: return err;
  }
}
}  // namespace

TFileStream::TFileStream(const std::string& fileName, uint32_t mode) : fileName_(fileName) {
  // fmCreate must be tested first, because its low two bits are 0 and would otherwise look like
  // fmOpenRead. It empties an existing file; the other write modes need the file to exist.
  const char* m = mode == fmCreate ? "w+b" : (mode & 3) == fmOpenRead ? "rb" : "r+b";
  file_ = std::fopen(fileName.c_str(), m);
  if (!file_) {
    // errno is saved at once, since building the message may allocate and change it.
    int err = errno;
    throw EInOutError(
        (mode == fmCreate ? "Cannot create file \"" : "Cannot open file \"") + fileName + "\". " + std::strerror(err),
        IoCode(err));
  }
}

TFileStream::~TFileStream() {
  if (file_) std::fclose(file_);
}

size_t TFileStream::Read(void* buffer, size_t count) { return std::fread(buffer, 1, count, file_); }

size_t TFileStream::Write(const void* buffer, size_t count) { return std::fwrite(buffer, 1, count, file_); }

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  // Position() arrives here as a move of 0 from the current place; skipping fseeko keeps what
  // stdio has buffered.
  if (!(origin == soCurrent && offset == 0)) fseeko(file_, off_t(offset), whence);
  return int64_t(ftello(file_));
}

// Measures by seeking to the end and back. The seek also writes out pending output, so unflushed
// bytes are counted.
int64_t TFileStream::Size() {
  off_t here = ftello(file_);
  fseeko(file_, 0, SEEK_END);
  off_t size = ftello(file_);
  fseeko(file_, here, SEEK_SET);
  return int64_t(size);
}

void TFileStream::SetSize(int64_t newSize) {
  // Buffered bytes must reach the file before it is cut; flushed later, they could extend it
  // again.
  std::fflush(file_);
  if (ftruncate(fileno(file_), off_t(newSize)) != 0) throw EWriteError("Stream write error");
}

TReadOnlyFileStream::TReadOnlyFileStream(const std::string& fileName) {
  fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd_ >= 0 && ::fstat(fd_, &st) != 0) {
    const int err = errno;
    ::close(fd_);
    // The destructor does not run when a constructor throws, so the descriptor is closed here;
    // close may change errno, hence the saved copy.
    fd_ = -1;
    errno = err;
  }
  if (fd_ < 0) {
    const int err = errno;
    throw EInOutError("Cannot open file \"" + fileName + "\". " + std::strerror(err), IoCode(err));
  }
  // Anything but a regular file gets size 0, so every Read on it returns 0.
  size_ = S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
}

TReadOnlyFileStream::~TReadOnlyFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

size_t ReadFileAt(int fd, int64_t offset, void* out, size_t count) {
  auto* bytes = static_cast<uint8_t*>(out);
  size_t done = 0;
  while (done < count) {
    // pread takes its own offset and leaves the descriptor's alone, so a retry simply continues at
    // offset + done.
    const ssize_t got = ::pread(fd, bytes + done, count - done, off_t(offset + int64_t(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += size_t(got);
  }
  return done;
}

size_t TReadOnlyFileStream::Read(void* buffer, size_t count) {
  if (pos_ >= size_ || count == 0) return 0;
  // Clamping to the size known at opening keeps size_ - at positive in the loop below.
  count = size_t(std::min<int64_t>(int64_t(count), size_ - pos_));
  auto* out = static_cast<uint8_t*>(buffer);
  if (count > kWindowSize) {
    const size_t got = ReadFileAt(fd_, pos_, out, count);
    pos_ += int64_t(got);
    return got;
  }
  size_t done = 0;
  while (done < count) {
    const int64_t at = pos_ + int64_t(done);
    // A read may straddle windows: in a 20000-byte file with the window at 0, 100 bytes from 16380
    // take 4 from it, then the window is refilled at 16384 with 3616 bytes and gives the other 96.
    if (at < windowStart_ || at >= windowStart_ + int64_t(windowLength_)) {
      // A small file gets a window of its own size, left uninitialised: the read fills it.
      const size_t capacity = size_t(std::min<int64_t>(int64_t(kWindowSize), size_));
      // Allocated once and reused: the capacity depends only on constants and the fixed size_, so
      // it is the same at each refill.
      if (!window_) window_ = std::make_unique_for_overwrite<uint8_t[]>(capacity);
      windowStart_ = at;
      windowLength_ = ReadFileAt(fd_, at, window_.get(), size_t(std::min<int64_t>(int64_t(capacity), size_ - at)));
      if (windowLength_ == 0) break;  // the file became shorter than when it was opened
    }
    const size_t from = size_t(at - windowStart_);
    const size_t n = std::min(count - done, windowLength_ - from);
    std::memcpy(out + done, window_.get() + from, n);
    done += n;
  }
  pos_ += int64_t(done);
  return done;
}

int64_t TReadOnlyFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? pos_ : size_;
  // Before the start, or past what a position can hold: the position stays.
  if (offset < 0 ? base + offset < 0 : offset > INT64_MAX - base) return pos_;
  // A position past the end is accepted; Read then returns 0.
  pos_ = base + offset;
  return pos_;
}

void TReadOnlyFileStream::SetSize(int64_t) { throw EWriteError("Stream write error: the stream is read-only"); }

}  // namespace brm
