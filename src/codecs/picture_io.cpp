// Picture files recognised by their signature (through the format table), and file access.
#include "codecs/picture_io.h"

#include "codecs/format_table.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "codecs/picture_io_internal.h"
#include "platform/exceptions.h"

namespace brm {

namespace {

// Turns a file name or bytes in memory into a decoded picture. The format table chooses the format
// by signature, with the name's extension as a fallback, and the chosen row's decoder or reader
// makes the image. For files, the same choice is first made on the leading bytes, so an unknown
// file is refused early, and again on the whole content. The bytes arrive either as a vector or
// through an object that reads small files and maps large ones.
const char* const kUnknownFormat = "Unknown picture format: the file is not a picture this program can read";

// The signature decides; a name is asked only when no signature claims the bytes.
const TPictureFormat* FormatOfPicture(const uint8_t* data, size_t size, const std::string& name) {
  if (const TPictureFormat* format = FormatOfContent(data, size)) return format;
  if (name.empty()) return nullptr;
  const TPictureFormat* named = FormatOfName(name);
  // A format known by name but without any way to read it counts as unknown.
  return named && (named->Decode || HasPictureReader(*named)) ? named : nullptr;
}

}  // namespace

TRawImage LoadPictureStream(const uint8_t* data, size_t size, const std::string& name) {
  if (!data || size == 0) throw EInvalidGraphic("The picture file is empty");
  if (const TPictureFormat* format = FormatOfPicture(data, size, name)) {
    if (format->Decode) return format->Decode(data, size);
    // A format read only through its row's reader (one added to the image pack at start).
    TPictureRead r;
    const std::string noName;
    ReadPictureAs(*format, TPictureSource{noName, data, size}, r, true);
    // A member of a local variable is not moved on return by itself, hence the explicit move.
    return std::move(r.Image);
  }
  throw EInvalidGraphic(kUnknownFormat);
}

// The caller owns the returned file and must close it.
std::FILE* picture_detail::OpenPictureFile(const std::string& fileName, size_t& size) {
  FILE* f = std::fopen(fileName.c_str(), "rb");
  if (!f) {
    // Saved at once, because building the message may change errno.
    int err = errno;
    throw EInOutError("Cannot open file \"" + fileName + "\". " + std::strerror(err), err);
  }
  struct stat st {};
  // Opening a directory for reading can succeed, so the kind is checked here. If fstat itself
  // fails, the zeroed st gives EINVAL.
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    throw EInOutError("Cannot open file \"" + fileName + "\". " + std::strerror(err), err);
  }
  size = size_t(st.st_size);
  return f;
}

void picture_detail::FailReading(const std::string& fileName) {
  throw EInOutError("Cannot read file \"" + fileName + "\". " + std::strerror(EIO), EIO);
}

std::vector<uint8_t> ReadPictureFileBytes(const std::string& fileName, bool (*accept)(const uint8_t*, size_t)) {
  size_t fileSize = 0;
  FILE* f = picture_detail::OpenPictureFile(fileName, fileSize);
  // Look at the signature first, so that a large file of another kind is never read whole.
  if (accept) {
    uint8_t head[16];
    size_t headSize = std::fread(head, 1, sizeof head, f);
    // An empty file skips the test and comes back as an empty vector.
    if (headSize > 0 && !accept(head, headSize)) {
      std::fclose(f);
      throw EInvalidGraphic(kUnknownFormat);
    }
    std::rewind(f);
  }
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(fileSize);
  } catch (const std::bad_alloc&) {
    std::fclose(f);
    throw EOutOfMemory();
  }
  size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
  // The error flag must be read before fclose ends the stream.
  bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) picture_detail::FailReading(fileName);
  // A file that shrank after its size was taken gives fewer bytes without an error.
  bytes.resize(got);
  return bytes;
}

bool FitVectorSize(double width, double height, int64_t budget, int32_t& fitWidth, int32_t& fitHeight) {
  // Written as a negation so that NaN sides are refused too.
  if (!(width >= 1 && height >= 1) || budget < 1) return false;
  budget = std::min(budget, MaxPicturePixels);
  const double area = width * height;
  // For 4000 x 3000 and a budget of 3,000,000 the scale is sqrt(0.25) = 0.5, giving 2000 x 1500.
  // The small term added below keeps a product such as 1999.9999999999 from losing a pixel.
  const double scale = area <= double(budget) ? 1.0 : std::sqrt(double(budget) / area);
  // Rounded down, so that the product never passes the budget; a side never below one pixel.
  const double w = std::max(1.0, std::floor(width * scale + 1e-9));
  const double h = std::max(1.0, std::floor(height * scale + 1e-9));
  // Raising a side to 1 can break the budget: 1,000,000 x 1 with a budget of 100 scales to 10,000
  // x 1 and is refused.
  if (w * h > double(budget) || w > INT32_MAX || h > INT32_MAX) return false;
  fitWidth = int32_t(w);
  fitHeight = int32_t(h);
  return true;
}

TPictureFileBytes::TPictureFileBytes(const std::string& fileName,
                                     const std::function<bool(const uint8_t*, size_t)>& accept,
                                     const std::string& refusal) {
  size_t fileSize = 0;
  FILE* f = picture_detail::OpenPictureFile(fileName, fileSize);
  // Closes the file on every way out, exceptions included. A mapping stays valid after its file is
  // closed.
  struct Closer {
    FILE* File;
    ~Closer() { std::fclose(File); }
  } closer{f};
  if (accept) {
    uint8_t head[HeadBytes];
    const size_t headSize = std::fread(head, 1, std::min(fileSize, sizeof head), f);
    if (std::ferror(f)) picture_detail::FailReading(fileName);
    if (!accept(head, headSize)) throw EInvalidGraphic(refusal);
    std::rewind(f);
  }
  if (fileSize >= MappedFrom) {
    void* map = mmap(nullptr, fileSize, PROT_READ, MAP_PRIVATE, fileno(f), 0);
    // When mapping fails, the file is read into memory below instead.
    if (map != MAP_FAILED) {
      mapped_ = map;
      mappedSize_ = fileSize;
      return;
    }
  }
  try {
    bytes_.resize(fileSize);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  const size_t got = bytes_.empty() ? 0 : std::fread(bytes_.data(), 1, bytes_.size(), f);
  if (std::ferror(f)) picture_detail::FailReading(fileName);
  bytes_.resize(got);
}

TPictureFileBytes::~TPictureFileBytes() {
  if (mapped_) munmap(mapped_, mappedSize_);
}

TRawImage LoadPictureFile(const std::string& fileName) {
  // An empty file is let through so that LoadPictureStream can report it as empty rather than as
  // an unknown format. The name takes part in the early test too, else formats without a signature
  // would be turned away.
  const TPictureFileBytes bytes(
      fileName, [&](const uint8_t* d, size_t n) { return n == 0 || FormatOfPicture(d, n, fileName) != nullptr; },
      kUnknownFormat);
  return LoadPictureStream(bytes.Data(), bytes.Size(), fileName);
}

}  // namespace brm
