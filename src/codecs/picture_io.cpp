// Picture files: the format table that recognises a file by its signature, and file access.
#include "codecs/picture_io.h"

#include "codecs/gif_image.h"
#include "codecs/tiff_image.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "platform/exceptions.h"
#include "codecs/picture_io_internal.h"

namespace brm {

namespace {

bool IsBitmap(const uint8_t* d, size_t n) { return n >= 2 && d[0] == 'B' && d[1] == 'M'; }
bool IsPng(const uint8_t* d, size_t n) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return n >= 8 && std::memcmp(d, sig, 8) == 0;
}
bool IsJpeg(const uint8_t* d, size_t n) { return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }
bool IsGif(const uint8_t* d, size_t n) { return n >= 6 && std::memcmp(d, "GIF8", 4) == 0; }
bool IsTiff(const uint8_t* d, size_t n) {
  return n >= 4 && ((d[0] == 'I' && d[1] == 'I' && (d[2] == 42 || d[2] == 43) && d[3] == 0) ||
                    (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43)));
}

// One line per format: how it is recognised and who reads it.
struct TPictureFormat {
  const char* Name;
  bool (*Matches)(const uint8_t* data, size_t size);
  TRawImage (*Read)(const uint8_t* data, size_t size);
};

const TPictureFormat kPictureFormats[] = {
    {"BMP", IsBitmap, ReadBitmapStream},
    {"PNG", IsPng, ReadPngStream},
    {"JPEG", IsJpeg, ReadJpegStream},
    {"GIF", IsGif, ReadGifStream},
    {"TIFF", IsTiff, ReadTiffStream},
};

const TPictureFormat* FindFormat(const uint8_t* data, size_t size) {
  for (const TPictureFormat& format : kPictureFormats)
    if (format.Matches(data, size)) return &format;
  return nullptr;
}

const char* const kUnknownFormat = "Unknown picture format: the file is not a picture this program can read";

}  // namespace

TRawImage LoadPictureStream(const uint8_t* data, size_t size) {
  if (!data || size == 0) throw EInvalidGraphic("The picture file is empty");
  if (const TPictureFormat* format = FindFormat(data, size)) return format->Read(data, size);
  throw EInvalidGraphic(kUnknownFormat);
}

std::FILE* picture_detail::OpenPictureFile(const std::string& fileName, size_t& size) {
  FILE* f = std::fopen(fileName.c_str(), "rb");
  if (!f) {
    int err = errno;
    throw EInOutError("Cannot open file \"" + fileName + "\". " + std::strerror(err), err);
  }
  struct stat st {};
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
  bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) picture_detail::FailReading(fileName);
  bytes.resize(got);
  return bytes;
}

TRawImage LoadPictureFile(const std::string& fileName) {
  const std::vector<uint8_t> bytes =
      ReadPictureFileBytes(fileName, [](const uint8_t* d, size_t n) { return FindFormat(d, n) != nullptr; });
  return LoadPictureStream(bytes.data(), bytes.size());
}

}  // namespace brm
