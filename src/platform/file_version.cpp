#include "platform/file_version.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace brm {

namespace {

// Bounded reads from a file: every read is checked against the file's size.
class TPeReader {
 public:
  explicit TPeReader(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = static_cast<uint64_t>(st.st_size);
  }
  ~TPeReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  uint64_t Size() const { return size_; }
  bool Read(uint64_t pos, void* out, size_t n) const {
    if (fd_ < 0 || pos > size_ || n > size_ - pos) return false;
    return ::pread(fd_, out, n, static_cast<off_t>(pos)) == static_cast<ssize_t>(n);
  }
  bool U16(uint64_t pos, uint32_t& v) const {
    uint8_t b[2];
    if (!Read(pos, b, 2)) return false;
    v = b[0] | (b[1] << 8);
    return true;
  }
  bool U32(uint64_t pos, uint32_t& v) const {
    uint8_t b[4];
    if (!Read(pos, b, 4)) return false;
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
  }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

struct TSection {
  uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

constexpr uint32_t kResourceVersion = 16;
constexpr uint32_t kFixedSignature = 0xFEEF04BDu;

// File offset of `size` bytes at a relative virtual address, or false when they lie outside
// the raw data of one section.
bool RvaToOffset(const std::vector<TSection>& sections, uint32_t rva, uint32_t size, uint64_t& offset) {
  for (const TSection& s : sections) {
    const uint64_t extent = s.rawSize;
    if (rva >= s.virtualAddress && static_cast<uint64_t>(rva) - s.virtualAddress < extent) {
      const uint64_t within = static_cast<uint64_t>(rva) - s.virtualAddress;
      if (size > extent - within) return false;
      offset = s.rawOffset + within;
      return true;
    }
  }
  return false;
}

// Follows one level of the resource tree: the entry with `id` (or the first entry when id is 0)
// of the directory at `dirOffset` (relative to the resource section). Returns the entry's offset word.
bool FindResourceEntry(const TPeReader& f, uint64_t base, uint64_t sectionEnd, uint32_t dirOffset,
                       uint32_t id, bool first, uint32_t& target) {
  const uint64_t dir = base + dirOffset;
  if (dir + 16 > sectionEnd) return false;
  uint32_t named, numbered;
  if (!f.U16(dir + 12, named) || !f.U16(dir + 14, numbered)) return false;
  const uint64_t count = static_cast<uint64_t>(named) + numbered;
  if (dir + 16 + count * 8 > sectionEnd) return false;
  for (uint64_t i = 0; i < count; ++i) {
    uint32_t name, offset;
    if (!f.U32(dir + 16 + i * 8, name) || !f.U32(dir + 20 + i * 8, offset)) return false;
    if (first || (!(name & 0x80000000u) && name == id)) {
      target = offset;
      return true;
    }
  }
  return false;
}

}  // namespace

bool GetFileFixedVersion(const std::string& path, uint32_t& versionMS, uint32_t& versionLS) {
  TPeReader f(path);
  uint8_t mz[2];
  if (!f.Read(0, mz, 2) || mz[0] != 'M' || mz[1] != 'Z') return false;
  uint32_t peOffset;
  if (!f.U32(60, peOffset) || peOffset == 0) return false;
  uint8_t sig[4];
  if (!f.Read(peOffset, sig, 4) || sig[0] != 'P' || sig[1] != 'E' || sig[2] != 0 || sig[3] != 0) return false;
  const uint64_t fileHeader = static_cast<uint64_t>(peOffset) + 4;
  uint32_t sectionCount, optionalSize, magic;
  if (!f.U16(fileHeader + 2, sectionCount) || !f.U16(fileHeader + 16, optionalSize)) return false;
  const uint64_t optional = fileHeader + 20;
  if (!f.U16(optional, magic)) return false;
  uint64_t dirCountAt;
  if (magic == 0x10B)
    dirCountAt = optional + 92;
  else if (magic == 0x20B)
    dirCountAt = optional + 108;
  else
    return false;
  uint32_t dirCount, resourceRva, resourceSize;
  if (dirCountAt + 4 + 3 * 8 > optional + optionalSize) return false;
  if (!f.U32(dirCountAt, dirCount) || dirCount < 3) return false;
  if (!f.U32(dirCountAt + 4 + 16, resourceRva) || !f.U32(dirCountAt + 8 + 16, resourceSize)) return false;
  if (resourceRva == 0) return false;

  std::vector<TSection> sections;
  const uint64_t table = optional + optionalSize;
  if (sectionCount > 96) return false;
  for (uint32_t i = 0; i < sectionCount; ++i) {
    TSection s;
    const uint64_t at = table + i * 40ull;
    if (!f.U32(at + 8, s.virtualSize) || !f.U32(at + 12, s.virtualAddress) || !f.U32(at + 16, s.rawSize) ||
        !f.U32(at + 20, s.rawOffset))
      return false;
    if (s.rawOffset > f.Size()) continue;
    if (s.rawSize > f.Size() - s.rawOffset) s.rawSize = static_cast<uint32_t>(f.Size() - s.rawOffset);
    sections.push_back(s);
  }
  // The resource tree: every offset in it is relative to the start of the resource data.
  const TSection* rsrc = nullptr;
  for (const TSection& s : sections)
    if (resourceRva >= s.virtualAddress && resourceRva - s.virtualAddress < s.rawSize) {
      rsrc = &s;
      break;
    }
  if (!rsrc) return false;
  const uint64_t base = rsrc->rawOffset + (resourceRva - rsrc->virtualAddress);
  const uint64_t sectionEnd = static_cast<uint64_t>(rsrc->rawOffset) + rsrc->rawSize;

  uint32_t entry;
  if (!FindResourceEntry(f, base, sectionEnd, 0, kResourceVersion, false, entry) || !(entry & 0x80000000u))
    return false;
  if (!FindResourceEntry(f, base, sectionEnd, entry & 0x7FFFFFFFu, 0, true, entry) || !(entry & 0x80000000u))
    return false;
  if (!FindResourceEntry(f, base, sectionEnd, entry & 0x7FFFFFFFu, 0, true, entry) || (entry & 0x80000000u))
    return false;
  const uint64_t dataEntry = base + entry;
  if (dataEntry + 16 > sectionEnd) return false;
  uint32_t dataRva, dataSize;
  if (!f.U32(dataEntry, dataRva) || !f.U32(dataEntry + 4, dataSize)) return false;
  uint64_t data;
  if (dataSize < 6 || !RvaToOffset(sections, dataRva, dataSize, data)) return false;

  // VS_VERSIONINFO: u16 length, u16 value length, u16 type, the key "VS_VERSION_INFO" in UTF-16
  // with its zero, padding to 4 bytes, then the 52-byte fixed part.
  uint32_t length, valueLength;
  if (!f.U16(data, length) || !f.U16(data + 2, valueLength)) return false;
  if (length > dataSize) length = dataSize;
  static const char kKey[] = "VS_VERSION_INFO";
  for (size_t i = 0; i <= 15; ++i) {
    uint32_t c;
    if (6 + 2 * i + 2 > length || !f.U16(data + 6 + 2 * i, c)) return false;
    if (c != static_cast<uint8_t>(kKey[i])) return false;
  }
  const uint64_t fixed = (6 + 32 + 3) & ~uint64_t{3};
  if (valueLength < 52 || fixed + 52 > length) return false;
  uint32_t signature;
  if (!f.U32(data + fixed, signature) || signature != kFixedSignature) return false;
  uint32_t ms, ls;
  if (!f.U32(data + fixed + 8, ms) || !f.U32(data + fixed + 12, ls)) return false;
  versionMS = ms;
  versionLS = ls;
  return true;
}

}  // namespace brm
