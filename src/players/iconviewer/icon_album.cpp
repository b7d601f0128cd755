/*
 * Reads and writes the album that a viewer copy carries at its end. Reading works backwards: the
 * trailer fills the last 416 bytes, its count gives the length of the entry table before it, and
 * the entries' offsets, counted from the start of the file, lead to the items. Open keeps the
 * path, trailer and entries but no item bytes; ReadItem opens the file again, so Open has to come
 * first and the file has to stay in place. Encoders and decoders share fixed byte positions and
 * must change together.
 */
#include "players/iconviewer/icon_album.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/ansi_text.h"
#include "platform/byte_order.h"
#include "platform/exceptions.h"
#include "platform/file_write.h"
#include "platform/stream.h"

namespace brm::iconviewer {

namespace {

// A length byte, then the text: a 50-byte field has room for 49 characters, so a stored length of
// 200 is read as 49 and the read stays inside the record.
std::string IconAlbumText(const uint8_t* p, size_t fieldSize) {
  size_t length = p[0];
  if (length > fieldSize - 1) length = fieldSize - 1;
  return AnsiToUtf8(std::string(reinterpret_cast<const char*>(p + 1), length));
}

// The cut comes after the conversion because the field counts ANSI bytes, not UTF-8 ones. Bytes
// behind the text are left alone, so the buffer has to arrive zero-filled.
void PutIconAlbumText(std::vector<uint8_t>& b, size_t at, size_t fieldSize, const std::string& text) {
  std::string t = Utf8ToAnsi(text);
  if (t.size() > fieldSize - 1) t.resize(fieldSize - 1);
  b[at] = uint8_t(t.size());
  std::memcpy(b.data() + at + 1, t.data(), t.size());
}

// A file descriptor closed when it goes out of scope.
class TIconAlbumFd {
 public:
  explicit TIconAlbumFd(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    // When the constructor throws, the destructor does not run, so close is not called on -1.
    if (fd_ < 0) throw EInOutError("Cannot open file " + path, errno == ENOENT ? 2 : 5);
  }
  ~TIconAlbumFd() { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  TIconAlbumFd(const TIconAlbumFd&) = delete;
  TIconAlbumFd& operator=(const TIconAlbumFd&) = delete;
  int Fd() const { return fd_; }
  uint64_t Length() const {
    struct stat st {};
    // A failed fstat counts as length 0, which Open then takes for a file without an album.
    return ::fstat(fd_, &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) : 0;
  }

 private:
  int fd_;
};

}  // namespace

// Positions are running sums of the field sizes: 1 + 50 = 51, + 50 = 101, + 128 = 229, + 50 = 279,
// + 128 = 407.
IconAlbumTrailer DecodeIconAlbumTrailer(const uint8_t* p) {
  IconAlbumTrailer t;
  t.Marker = p[0];
  t.Title = IconAlbumText(p + 1, 50);
  t.Date = IconAlbumText(p + 51, 50);
  t.StatusText = IconAlbumText(p + 101, 128);
  t.Author = IconAlbumText(p + 229, 50);
  t.ExportFolder = IconAlbumText(p + 279, 128);
  t.Flags = p[407];
  t.WindowWidth = LoadU16LE(p + 408);
  t.WindowHeight = LoadU16LE(p + 410);
  t.Count = LoadU32LE(p + 412);
  return t;
}

IconAlbumEntry DecodeIconAlbumEntry(const uint8_t* p) {
  IconAlbumEntry e;
  e.Name = IconAlbumText(p, 50);
  e.DataOffset = LoadU32LE(p + 50);
  e.DataSize = LoadU32LE(p + 54);
  return e;
}

std::vector<uint8_t> EncodeIconAlbumTrailer(const IconAlbumTrailer& t) {
  std::vector<uint8_t> b(kIconTrailerSize, 0);
  b[0] = t.Marker;
  PutIconAlbumText(b, 1, 50, t.Title);
  PutIconAlbumText(b, 51, 50, t.Date);
  PutIconAlbumText(b, 101, 128, t.StatusText);
  PutIconAlbumText(b, 229, 50, t.Author);
  PutIconAlbumText(b, 279, 128, t.ExportFolder);
  b[407] = t.Flags;
  StoreU16LE(b.data() + 408, t.WindowWidth);
  StoreU16LE(b.data() + 410, t.WindowHeight);
  StoreU32LE(b.data() + 412, t.Count);
  return b;
}

std::vector<uint8_t> EncodeIconAlbumEntry(const IconAlbumEntry& e) {
  std::vector<uint8_t> b(kIconEntrySize, 0);
  PutIconAlbumText(b, 0, 50, e.Name);
  StoreU32LE(b.data() + 50, e.DataOffset);
  StoreU32LE(b.data() + 54, e.DataSize);
  return b;
}

void WriteIconAlbum(const std::string& program, const std::string& target,
                    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& items, IconAlbumTrailer trailer) {
  std::ifstream in(program, std::ios::binary);
  if (!in) throw EInOutError("Cannot open file " + program, 2);
  std::vector<uint8_t> out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<IconAlbumEntry> entries;
  for (const auto& [name, data] : items) {
    // The offset is the buffer's size before the item is appended. A 1000-byte program with items
    // of 10 and 20 bytes gives offsets 1000 and 1010, the table at 1030, the trailer at 1146 and a
    // file of 1562 bytes.
    entries.push_back({name, uint32_t(out.size()), uint32_t(data.size())});
    out.insert(out.end(), data.begin(), data.end());
  }
  for (const IconAlbumEntry& e : entries) {
    const std::vector<uint8_t> b = EncodeIconAlbumEntry(e);
    out.insert(out.end(), b.begin(), b.end());
  }
  trailer.Count = uint32_t(entries.size());
  const std::vector<uint8_t> b = EncodeIconAlbumTrailer(trailer);
  out.insert(out.end(), b.begin(), b.end());
  int error = 0;
  // Mode 0755 keeps the copy runnable, as it begins with the program itself.
  if (!ReplaceFileContents(target, out.data(), out.size(), 0755, &error))
    throw EInOutError("Cannot create file " + target, error ? error : 5);
}

bool TIconAlbum::Open(const std::string& file) {
  file_ = file;
  entries_.clear();
  trailer_ = {};
  const TIconAlbumFd in(file);
  length_ = in.Length();
  if (length_ < kIconTrailerSize) return false;
  uint8_t t[kIconTrailerSize];
  if (ReadFileAt(in.Fd(), int64_t(length_ - kIconTrailerSize), t, kIconTrailerSize) != kIconTrailerSize ||
      t[0] != kIconAlbumMarker)
    return false;
  trailer_ = DecodeIconAlbumTrailer(t);
  // The table must start inside the file: a count it cannot hold gives no list at all.
  const uint64_t tableBytes = uint64_t(trailer_.Count) * kIconEntrySize;
  // The length test above keeps this subtraction from wrapping. Returning true leaves the
  // trailer's title and flags usable with an empty list.
  if (tableBytes > length_ - kIconTrailerSize) return true;
  const uint64_t table = length_ - kIconTrailerSize - tableBytes;
  std::vector<uint8_t> bytes(static_cast<size_t>(tableBytes));
  if (ReadFileAt(in.Fd(), int64_t(table), bytes.data(), bytes.size()) != bytes.size()) return true;
  entries_.reserve(trailer_.Count);
  for (uint32_t i = 0; i < trailer_.Count; ++i)
    entries_.push_back(DecodeIconAlbumEntry(bytes.data() + size_t(i) * kIconEntrySize));
  return true;
}

std::vector<uint8_t> TIconAlbum::ReadItem(size_t index) const {
  if (index >= entries_.size()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  const IconAlbumEntry& e = entries_[index];
  const TIconAlbumFd in(file_);
  const uint64_t length = in.Length();
  // Added in 64 bits, since in 32 bits an offset of 0xFFFFFFFF plus a size of 2 would wrap to 1
  // and pass.
  if (uint64_t(e.DataOffset) + e.DataSize > length) throw EInOutError("Disk read error! File may be damaged.", 100);
  std::vector<uint8_t> data(e.DataSize);
  if (ReadFileAt(in.Fd(), int64_t(e.DataOffset), data.data(), data.size()) != data.size())
    throw EInOutError("Disk read error! File may be damaged.", 100);
  return data;
}

std::string IconExportTarget(const std::string& storedName, const std::string& folder) {
  // Both separators count, so "C:\Icons\a.ico" gives "a.ico"; a name that ends in a separator
  // leaves nothing and is refused below.
  const size_t slash = storedName.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? storedName : storedName.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return "";
  return (std::filesystem::path(folder) / name).string();
}

}  // namespace brm::iconviewer
