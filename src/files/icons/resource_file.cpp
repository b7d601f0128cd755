#include "files/icons/resource_file.h"

#include <cstring>

namespace brm {

namespace {

uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t DWord(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Reads count bytes at pos; false when fewer arrive.
bool ReadAt(TStream& s, int64_t pos, void* buf, size_t count) {
  if (pos < 0) return false;
  if (s.Seek(pos, soBeginning) != pos) return false;
  return s.Read(buf, count) == count;
}

// Reads exactly count bytes or raises the input/output error of a short read.
void MustRead(TStream& s, void* buf, size_t count) {
  if (s.Read(buf, count) != count) RaiseReadPastEnd();
}

constexpr uint32_t kSubdirectory = 0x80000000u;

}  // namespace

void RaiseReadPastEnd() { throw EInOutError("Disk read error! File may be damaged.", 100); }

uint32_t FindNeHeader(TStream& s, bool* notNE) {
  if (notNE) *notNE = false;
  uint8_t mz[64];
  if (!ReadAt(s, 0, mz, 2) || mz[0] != 'M' || mz[1] != 'Z') return 0;
  uint8_t off[4];
  uint8_t ne[2];
  if (!ReadAt(s, 60, off, 4) || DWord(off) == 0 || !ReadAt(s, DWord(off), ne, 2) || ne[0] != 'N' || ne[1] != 'E') {
    if (notNE) *notNE = true;
    return 0;
  }
  return DWord(off);
}

std::vector<TNeResource> ReadNeResources(TStream& s, int64_t tableOffset, uint16_t typeId) {
  std::vector<TNeResource> result;
  const int64_t size = s.Size();
  if (tableOffset < 0 || tableOffset >= size || s.Seek(tableOffset, soBeginning) != tableOffset) RaiseReadPastEnd();
  uint8_t w[2];
  MustRead(s, w, 2);
  const unsigned shift = Word(w);
  for (;;) {
    uint8_t t[8];
    MustRead(s, t, 2);
    const uint16_t id = Word(t);
    if (id == 0) return result;
    MustRead(s, t + 2, 6);
    const uint16_t count = Word(t + 2);
    const int64_t here = s.Position();
    // The entries must lie inside the file before anything is made of them.
    if (here + int64_t(count) * 12 > size) RaiseReadPastEnd();
    if (id != typeId) {
      s.Seek(here + int64_t(count) * 12, soBeginning);
      continue;
    }
    result.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
      uint8_t e[12];
      MustRead(s, e, 12);
      TNeResource r;
      // A shift beyond the width of a file offset points nowhere inside any file.
      r.Offset = shift < 32 ? uint64_t(Word(e)) << shift : ~uint64_t(0);
      r.Length = shift < 32 ? uint64_t(Word(e + 2)) << shift : ~uint64_t(0);
      r.Flags = Word(e + 4);
      r.Id = Word(e + 6);
      result.push_back(r);
    }
    return result;
  }
}

TResourceFile::TResourceFile(const char* fileName) {
  if (fileName == nullptr) throw EResourceError("File name is NIL");
  fileName_ = fileName;
  try {
    file_ = std::make_unique<TFileStream>(fileName_, fmOpenRead);
  } catch (const Exception&) {
    throw EResourceError("Unable to open file");
  }
  Open();
}

TResourceFile::TResourceFile(std::unique_ptr<TStream> stream) : file_(std::move(stream)) {
  if (!file_) throw EResourceError("Unable to open file");
  Open();
}

TResourceFile::~TResourceFile() = default;

void TResourceFile::Open() {
  fileSize_ = file_->Size();
  if (!ReadAt(*file_, 0, dosHeader_, 64) || dosHeader_[0] != 'M' || dosHeader_[1] != 'Z')
    throw EResourceError("Invalid image");
  newHeader_ = DWord(dosHeader_ + 60);
  if (newHeader_ == 0) throw EResourceError("Invalid image");
  if (!ReadAt(*file_, newHeader_, neHeader_, 64) || !ReadAt(*file_, newHeader_, peHeaders_, 248))
    throw EResourceError("Invalid image");
  peHeaderBytes_ = 248;
  if (neHeader_[0] == 'N' && neHeader_[1] == 'E') {
    isPE_ = false;
    return;
  }
  if (peHeaders_[0] == 'P' && peHeaders_[1] == 'E') {
    isPE_ = true;
    // A 64-bit program's optional header is 16 bytes longer; its data directory sits there.
    if (Word(peHeaders_ + 24) == 0x20B) {
      if (!ReadAt(*file_, newHeader_, peHeaders_, 264)) throw EResourceError("Invalid image");
      peHeaderBytes_ = 264;
    }
    return;
  }
  throw EResourceError("Invalid image, must be a PE or NE.");
}

uint32_t TResourceFile::Checked(uint64_t offset) const {
  return offset > 0 && offset < uint64_t(fileSize_) && offset <= 0xFFFFFFFFu ? uint32_t(offset) : 0;
}

uint32_t TResourceFile::GetGroupIconOffset(const char* fileName, int32_t index) {
  if (fileName == nullptr || index < 0) return 0;
  return isPE_ ? PeLookup(14, index, true) : NeLookup(rtNeGroupIcon, index);
}

uint32_t TResourceFile::GetIconOffset(const char* fileName, int32_t index) {
  if (fileName == nullptr || index < 0) return 0;
  return isPE_ ? PeLookup(3, index, false) : NeLookup(rtNeIcon, index);
}

int32_t TResourceFile::GroupIconCount() {
  if (!isPE_) {
    const int64_t table = int64_t(newHeader_) + Word(neHeader_ + 36);
    return int32_t(ReadNeResources(*file_, table, rtNeGroupIcon).size());
  }
  uint32_t count = 0;
  PeLookup(14, 0, true, &count);
  return int32_t(count);
}

uint32_t TResourceFile::NeLookup(uint16_t typeValue, int32_t index) {
  const int64_t table = int64_t(newHeader_) + Word(neHeader_ + 36);
  std::vector<TNeResource> res = ReadNeResources(*file_, table, typeValue);
  if (size_t(index) >= res.size()) return 0;
  return Checked(res[size_t(index)].Offset);
}

uint32_t TResourceFile::PeLookup(uint32_t typeId, int32_t index, bool byPosition, uint32_t* typeCount) {
  const bool pe64 = peHeaderBytes_ == 264;
  const uint32_t ddCount = DWord(peHeaders_ + (pe64 ? 132 : 116));
  if (ddCount <= 3) return 0;
  const uint32_t resRva = DWord(peHeaders_ + (pe64 ? 152 : 136));
  const uint16_t sections = Word(peHeaders_ + 6);
  // The section table follows the optional header, whose size the file header gives.
  const int64_t sectionTable = int64_t(newHeader_) + 24 + Word(peHeaders_ + 20);
  int64_t base = -1;
  uint32_t baseAddress = 0;
  for (uint16_t i = 0; i < sections; ++i) {
    uint8_t sh[40];
    if (!ReadAt(*file_, sectionTable + 40 * int64_t(i), sh, 40)) return 0;
    const uint32_t va = DWord(sh + 12), rawSize = DWord(sh + 16), rawOffset = DWord(sh + 20);
    if (resRva >= va && uint64_t(resRva) < uint64_t(va) + rawSize) {
      base = rawOffset;
      baseAddress = va;
      break;
    }
  }
  if (base < 0) return 0;
  // Offsets inside the resource tree count from the root directory.
  const int64_t root = base + int64_t(resRva - baseAddress);

  // Reads the directory at dirOffset (relative to the root) and calls pick on its entries.
  auto readDir = [&](uint32_t dirOffset, uint32_t& count, int64_t& entries) -> bool {
    uint8_t h[16];
    if (!ReadAt(*file_, root + dirOffset, h, 16)) return false;
    count = uint32_t(Word(h + 12)) + Word(h + 14);
    entries = root + dirOffset + 16;
    return entries + int64_t(count) * 8 <= fileSize_;
  };
  auto entryAt = [&](int64_t entries, uint32_t i, uint32_t& name, uint32_t& offset) -> bool {
    uint8_t e[8];
    if (!ReadAt(*file_, entries + 8 * int64_t(i), e, 8)) return false;
    name = DWord(e);
    offset = DWord(e + 4);
    return true;
  };

  uint32_t count = 0, name = 0, offset = 0;
  int64_t entries = 0;
  if (!readDir(0, count, entries)) return 0;
  uint32_t typeDir = 0;
  bool found = false;
  for (uint32_t i = 0; i < count && !found; ++i) {
    if (!entryAt(entries, i, name, offset)) return 0;
    if (name == typeId && (offset & kSubdirectory)) {
      typeDir = offset & ~kSubdirectory;
      found = true;
    }
  }
  if (!found) return 0;
  if (!readDir(typeDir, count, entries)) return 0;
  if (typeCount) {
    *typeCount = count;
    return 0;
  }
  uint32_t nameDir = 0;
  found = false;
  if (byPosition) {
    if (uint32_t(index) >= count || !entryAt(entries, uint32_t(index), name, offset)) return 0;
    found = (offset & kSubdirectory) != 0;
    nameDir = offset & ~kSubdirectory;
  } else {
    for (uint32_t i = 0; i < count && !found; ++i) {
      if (!entryAt(entries, i, name, offset)) return 0;
      if (name == uint32_t(index) + 1 && (offset & kSubdirectory)) {
        nameDir = offset & ~kSubdirectory;
        found = true;
      }
    }
  }
  if (!found) return 0;
  // The language directory: its first entry leads to the data entry.
  if (!readDir(nameDir, count, entries) || count == 0 || !entryAt(entries, 0, name, offset)) return 0;
  if (offset & kSubdirectory) return 0;
  uint8_t data[16];
  if (!ReadAt(*file_, root + offset, data, 16)) return 0;
  const uint32_t address = DWord(data);
  if (address < baseAddress) return 0;
  return Checked(uint64_t(address - baseAddress) + uint64_t(base));
}

}  // namespace brm
