#include "publish/album/album_format.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/ansi_text.h"
#include "platform/byte_order.h"
#include "platform/exceptions.h"
#include "platform/file_write.h"
#include "platform/huge_pages.h"
#include "platform/stream.h"

namespace brm {

namespace {

namespace fs = std::filesystem;

// A text field of fieldSize bytes: length byte, characters in the ANSI code page (one byte
// each, so the cut keeps whole characters), zeros.
void PutText(std::vector<uint8_t>& b, size_t at, size_t fieldSize, const std::string& text) {
  std::string t = Utf8ToAnsi(text);
  if (t.size() > fieldSize - 1) t.resize(fieldSize - 1);
  b[at] = uint8_t(t.size());
  std::memcpy(b.data() + at + 1, t.data(), t.size());
}
std::string GetText(const uint8_t* p, size_t fieldSize) {
  size_t len = p[0];
  if (len > fieldSize - 1) len = fieldSize - 1;  // a damaged length never reaches outside the field
  return AnsiToUtf8(std::string(reinterpret_cast<const char*>(p + 1), len));
}

// The last component of a stored name, whichever separator the program that wrote it used.
std::string StoredNamePart(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<uint8_t> EncodeAlbumEntry(const AlbumEntry& e) {
  std::vector<uint8_t> b(kAlbumEntrySize, 0);
  PutText(b, 0, 50, e.Name);
  StoreU32LE(b.data() + 50, e.DataOffset);
  StoreU32LE(b.data() + 54, e.DataSize);
  b[58] = e.Effect;
  b[59] = e.StepDelay;
  b[60] = e.Flags & 7;
  return b;
}

AlbumEntry DecodeAlbumEntry(const uint8_t* p) {
  AlbumEntry e;
  e.Name = GetText(p, 50);
  e.DataOffset = LoadU32LE(p + 50);
  e.DataSize = LoadU32LE(p + 54);
  e.Effect = p[58];
  e.StepDelay = p[59];
  e.Flags = p[60];
  return e;
}

std::vector<uint8_t> EncodeAlbumTrailer(const AlbumTrailer& t) {
  std::vector<uint8_t> b(kAlbumTrailerSize, 0);
  b[0] = kAlbumMarker;
  PutText(b, 1, 50, t.Title);
  PutText(b, 51, 50, t.Date);
  PutText(b, 101, 128, t.StatusText);
  PutText(b, 229, 50, t.Author);
  PutText(b, 279, 128, t.ExportFolder);
  PutText(b, 407, 50, t.MusicFile);
  b[457] = t.SlideDelay;
  b[458] = t.Options;
  StoreU16LE(b.data() + 459, t.LoopCount);
  StoreU16LE(b.data() + 461, t.WindowWidth);
  StoreU16LE(b.data() + 463, t.WindowHeight);
  StoreU32LE(b.data() + 465, t.EntryCount);
  return b;
}

AlbumTrailer DecodeAlbumTrailer(const uint8_t* p) {
  AlbumTrailer t;
  t.Title = GetText(p + 1, 50);
  t.Date = GetText(p + 51, 50);
  t.StatusText = GetText(p + 101, 128);
  t.Author = GetText(p + 229, 50);
  t.ExportFolder = GetText(p + 279, 128);
  t.MusicFile = GetText(p + 407, 50);
  t.SlideDelay = p[457];
  t.Options = p[458];
  t.LoopCount = LoadU16LE(p + 459);
  t.WindowWidth = LoadU16LE(p + 461);
  t.WindowHeight = LoadU16LE(p + 463);
  t.EntryCount = LoadU32LE(p + 465);
  return t;
}

SlideEntry ParseSlideLine(const std::string& line) {
  SlideEntry s;
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t bar = line.find('|', start);
    parts.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  auto number = [&](size_t i, long fallback) {
    if (i >= parts.size()) return fallback;
    try {
      return std::stol(parts[i]);
    } catch (...) {
      return fallback;
    }
  };
  // The three numbers are the last three fields: a file name on this system may itself hold "|".
  size_t first = parts.size() >= 4 ? parts.size() - 3 : 1;
  s.Path = parts[0];
  for (size_t i = 1; i < first; ++i) s.Path += "|" + parts[i];
  s.Effect = uint8_t(number(first, 0));
  s.StepDelay = uint8_t(number(first + 1, 5));
  s.Flags = uint8_t(number(first + 2, 0) & 7);
  return s;
}

std::string FormatSlideLine(const SlideEntry& s) {
  return s.Path + "|" + std::to_string(s.Effect) + "|" + std::to_string(s.StepDelay) + "|" +
         std::to_string(s.Flags & 7);
}

namespace {

// Writes all of size bytes to fd; false on an error.
bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= size_t(n);
  }
  return true;
}

// The album's new file while it is built: made beside the target, so that the finished file can
// take the target's name in one rename; removed again unless Commit ran.
class TAlbumTempFile {
 public:
  explicit TAlbumTempFile(const std::string& target) : target_(target) {
    fs::path t(target);
    fs::path folder = t.has_parent_path() ? t.parent_path() : fs::path(".");
    std::string pattern = (folder / ("." + t.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) throw EInOutError("Unable to create file " + target + ": " + std::strerror(errno), errno);
    path_ = name.data();
  }
  ~TAlbumTempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TAlbumTempFile(const TAlbumTempFile&) = delete;
  TAlbumTempFile& operator=(const TAlbumTempFile&) = delete;

  void Write(const void* data, size_t size) {
    if (!WriteAll(fd_, data, size)) throw EInOutError("Write error on " + target_ + ": " + std::strerror(errno), 101);
  }
  // Flushes the file to the disk, gives it the program mode and moves it over the target.
  void Commit() {
    if (::fchmod(fd_, 0755) != 0 || ::fsync(fd_) != 0 || ::close(fd_) != 0) {
      fd_ = -1;
      throw EInOutError("Write error on " + target_ + ": " + std::strerror(errno), 101);
    }
    fd_ = -1;
    if (::rename(path_.c_str(), target_.c_str()) != 0)
      throw EInOutError("Unable to create file " + target_ + ": " + std::strerror(errno), errno);
    path_.clear();
  }

 private:
  std::string target_;
  std::string path_;
  int fd_ = -1;
};

// Deflates the file into the album in pieces, so that no file is held whole and progress runs
// between pieces (a large file keeps the progress window painted). Returns the packed length.
uint64_t AppendDeflatedFile(const std::string& path, TAlbumTempFile& out, uint64_t offset,
                            const std::function<void()>& progress) {
  std::error_code ec;
  // A folder opens as a stream here but has no data (and no length to trust).
  if (fs::is_directory(path, ec)) throw EInOutError("Unable to open file " + path, 5);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EInOutError("Unable to open file " + path, 2);
  struct TCloser {
    int fd;
    z_stream* zs;
    ~TCloser() {
      ::close(fd);
      if (zs != nullptr) deflateEnd(zs);
    }
  } closer{fd, nullptr};
  z_stream zs{};
  // windowBits -15: a raw deflate stream with no header and no checksum.
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw EOutOfMemory();
  closer.zs = &zs;
  constexpr size_t kPiece = size_t(256) << 10;
  std::vector<uint8_t> in(kPiece), packed(kPiece);
  uint64_t written = 0;
  bool end = false;
  while (!end) {
    ssize_t got;
    do {
      got = ::read(fd, in.data(), in.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) throw EInOutError("Read error on " + path, 100);
    end = got == 0;
    zs.next_in = in.data();
    zs.avail_in = uInt(got);
    int rc;
    do {
      zs.next_out = packed.data();
      zs.avail_out = uInt(packed.size());
      rc = deflate(&zs, end ? Z_FINISH : Z_NO_FLUSH);
      if (rc == Z_STREAM_ERROR) throw Exception("Compression failed");
      const size_t produced = packed.size() - zs.avail_out;
      if (offset + written + produced > 0xFFFFFFFFull)
        throw Exception("The album is too large: its data must stay below 4 GiB");
      out.Write(packed.data(), produced);
      written += produced;
    } while (zs.avail_out == 0 || (end && rc != Z_STREAM_END));
    if (progress && !end) progress();
  }
  return written;
}

}  // namespace

void WriteAlbum(const std::string& playerProgram, const std::string& target, const std::vector<AlbumItemSource>& items,
                AlbumTrailer trailer, const std::function<void()>& progress) {
  // Everything goes into a new file beside the target first: a build that fails half-way (a
  // missing source, a full disk, an album too large) leaves an existing target as it was.
  std::error_code ec;
  if (fs::is_directory(playerProgram, ec)) throw EInOutError("Unable to open file " + playerProgram, 5);
  std::ifstream program(playerProgram, std::ios::binary);
  if (!program) throw EInOutError("Unable to open file " + playerProgram, 2);
  TAlbumTempFile out(target);
  uint64_t offset = 0;
  std::vector<char> chunk(size_t(1) << 20);
  while (program) {
    program.read(chunk.data(), std::streamsize(chunk.size()));
    const size_t got = size_t(program.gcount());
    if (got == 0) break;
    out.Write(chunk.data(), got);
    offset += got;
  }
  if (program.bad()) throw EInOutError("Read error on " + playerProgram, 100);

  std::vector<AlbumEntry> entries;
  for (const AlbumItemSource& item : items) {
    if (progress) progress();
    const uint64_t packedSize = AppendDeflatedFile(item.Path, out, offset, progress);
    AlbumEntry e;
    e.Name = fs::path(item.Path).filename().string();  // "/" separates here; "\\" is a name character
    e.DataOffset = uint32_t(offset);
    e.DataSize = uint32_t(packedSize);
    e.Effect = item.Effect;
    e.StepDelay = item.StepDelay;
    e.Flags = item.Flags & 7;
    entries.push_back(e);
    offset += packedSize;
  }
  std::vector<uint8_t> tail;
  tail.reserve(entries.size() * kAlbumEntrySize + kAlbumTrailerSize);
  for (const AlbumEntry& e : entries) {
    std::vector<uint8_t> b = EncodeAlbumEntry(e);
    tail.insert(tail.end(), b.begin(), b.end());
  }
  trailer.EntryCount = uint32_t(entries.size());
  std::vector<uint8_t> b = EncodeAlbumTrailer(trailer);
  tail.insert(tail.end(), b.begin(), b.end());
  if (offset + tail.size() > 0xFFFFFFFFull + 1)
    throw Exception("The album is too large: its data must stay below 4 GiB");
  out.Write(tail.data(), tail.size());
  if (progress) progress();
  out.Commit();
}

namespace {

// The album file opened for reading, closed again when it goes.
class TAlbumFile {
 public:
  explicit TAlbumFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) throw EInOutError("Unable to open file " + path, 2);
  }
  ~TAlbumFile() { ::close(fd_); }
  TAlbumFile(const TAlbumFile&) = delete;
  TAlbumFile& operator=(const TAlbumFile&) = delete;
  // The length of a regular file; -1 for anything else (a folder has no album).
  int64_t Length() const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
  }
  // Reads all of count bytes at offset; false when the file ends first or cannot be read.
  bool ReadAt(uint64_t offset, void* out, size_t count) const {
    return count == 0 || ReadFileAt(fd_, int64_t(offset), out, count) == count;
  }

  // count bytes at offset seen in place: the file's own cached pages mapped read-only, so that
  // an item of megabytes is neither copied nor given fresh (cleared) memory before it inflates.
  // Empty when the range is not inside the file or the mapping fails.
  class TView {
   public:
    TView() = default;
    TView(void* map, size_t length, size_t skip) : map_(map), length_(length), skip_(skip) {}
    ~TView() {
      if (map_) ::munmap(map_, length_);
    }
    TView(TView&& other) noexcept : map_(other.map_), length_(other.length_), skip_(other.skip_) {
      other.map_ = nullptr;
    }
    TView& operator=(TView&&) = delete;
    explicit operator bool() const { return map_ != nullptr; }
    const uint8_t* Data() const { return static_cast<const uint8_t*>(map_) + skip_; }

   private:
    void* map_ = nullptr;
    size_t length_ = 0, skip_ = 0;
  };
  TView Map(uint64_t offset, size_t count) const {
    const int64_t length = Length();
    if (count == 0 || length < 0 || offset + count > uint64_t(length)) return {};
    const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
    const uint64_t start = offset / page * page;
    const size_t skip = size_t(offset - start);
    void* map = ::mmap(nullptr, skip + count, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_, off_t(start));
    if (map == MAP_FAILED) return {};
    return TView(map, skip + count, skip);
  }

 private:
  int fd_;
};

}  // namespace

bool AlbumReader::Open(const std::string& programFile) {
  file_ = programFile;
  entries_.clear();
  trailer_ = AlbumTrailer{};
  dataEnd_ = 0;
  // Positioned reads of the trailer and the table: a program file is megabytes long, and only
  // its last bytes are read here.
  const TAlbumFile in(programFile);
  const int64_t fileLength = in.Length();
  if (fileLength < int64_t(kAlbumTrailerSize)) return false;
  const uint64_t length = uint64_t(fileLength);
  uint8_t t[kAlbumTrailerSize];
  if (!in.ReadAt(length - kAlbumTrailerSize, t, sizeof t) || t[0] != kAlbumMarker) return false;
  AlbumTrailer trailer = DecodeAlbumTrailer(t);
  uint64_t tableSize = uint64_t(trailer.EntryCount) * kAlbumEntrySize;
  if (tableSize > length - kAlbumTrailerSize) return false;  // more entries than the file holds
  uint64_t tableStart = length - kAlbumTrailerSize - tableSize;
  std::vector<uint8_t> table(static_cast<size_t>(tableSize));
  if (!in.ReadAt(tableStart, table.data(), table.size())) return false;
  std::vector<AlbumEntry> entries;
  entries.reserve(trailer.EntryCount);
  for (uint32_t i = 0; i < trailer.EntryCount; ++i)
    entries.push_back(DecodeAlbumEntry(table.data() + size_t(i) * kAlbumEntrySize));
  trailer_ = trailer;
  entries_ = std::move(entries);
  dataEnd_ = tableStart;
  return true;
}

std::vector<uint8_t> AlbumReader::ReadItem(size_t index) const {
  if (index >= entries_.size()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  const AlbumEntry& e = entries_[index];
  // Item data lie between the program and the entry table; an entry pointing elsewhere fails
  // here, when its item is used, and leaves the other items readable.
  if (uint64_t(e.DataOffset) + e.DataSize > dataEnd_) throw EInOutError("Read beyond end of file", 38);
  const TAlbumFile in(file_);
  if (const TAlbumFile::TView view = in.Map(e.DataOffset, e.DataSize)) return InflateRaw(view.Data(), e.DataSize);
  // Read straight into memory that is not cleared first: the read fills all of it or fails.
  const std::unique_ptr<uint8_t[]> packed = std::make_unique_for_overwrite<uint8_t[]>(e.DataSize);
  if (!in.ReadAt(e.DataOffset, packed.get(), e.DataSize)) throw EInOutError("Read beyond end of file", 38);
  return InflateRaw(packed.get(), e.DataSize);
}

TRawImage AlbumReader::ReadPicture(size_t index) const {
  const std::vector<uint8_t> data = ReadItem(index);
  return LoadPictureStream(data.data(), data.size(), entries_[index].Name);
}

std::string AlbumReader::ExportItem(size_t index, const std::string& folder) const {
  if (index >= entries_.size()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  const std::string path = ExportTarget(index, folder);
  if (path.empty()) throw EInOutError("Invalid file name \"" + entries_[index].Name + "\"", 123);
  std::vector<uint8_t> data = ReadItem(index);
  // The exported file replaces an old one only once it is whole.
  if (!ReplaceFileContents(path, data.data(), data.size(), 0644)) throw EInOutError("Cannot create file " + path, 5);
  return path;
}

std::string AlbumReader::ExportTarget(size_t index, const std::string& folder) const {
  if (index >= entries_.size()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  const std::string name = StoredNamePart(entries_[index].Name);
  if (name.empty() || name == "." || name == "..") return "";
  return (fs::path(folder) / name).string();
}

std::string OwnProgramFile() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

}  // namespace brm
