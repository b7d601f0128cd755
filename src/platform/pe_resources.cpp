/*
 * Finds the resource section of a PE file once, in the constructor, and then answers lookups by
 * reading the stream on demand. The constructor walks headers, data directories and section table;
 * root_ stays -1 unless the walk gets to its end. A caller goes down from the directory at offset
 * 0 to a data entry, passes that to Data, and turns the address it gets into a file position with
 * FileOffset or SectionOffset. Lookups move the stream's position, and the stream must outlive the
 * object.
 */
#include "platform/pe_resources.h"

#include "platform/byte_order.h"
#include "platform/stream.h"

namespace brm {

bool ReadStreamAt(TStream& s, int64_t pos, void* buf, size_t n) {
  if (pos < 0) return false;
  if (s.Seek(pos, soBeginning) != pos) return false;
  return s.Read(buf, n) == n;
}

TPeResources::TPeResources(TStream& s, uint32_t peOffset) : s_(s), fileSize_(uint64_t(s.Size())) {
  // Signature, file header (20 bytes), then the optional header whose size the file header gives.
  uint8_t head[24];
  if (!ReadStreamAt(s, peOffset, head, 24) || head[0] != 'P' || head[1] != 'E' || head[2] || head[3]) return;
  const uint32_t sectionCount = LoadU16LE(head + 6), optionalSize = LoadU16LE(head + 20);
  const uint64_t optional = uint64_t(peOffset) + 24;
  uint8_t magic[2];
  if (!ReadStreamAt(s, int64_t(optional), magic, 2)) return;
  // The data directories follow 92 bytes of a 32-bit optional header, 108 of a 64-bit one.
  const uint16_t kind = LoadU16LE(magic);
  // Any other kind adds 0, which the next line takes as a refusal.
  const uint64_t dirCountAt = optional + (kind == 0x20B ? 108 : kind == 0x10B ? 92 : 0);
  if (dirCountAt == optional || dirCountAt + 4 + 3 * 8 > optional + optionalSize) return;
  uint8_t dirs[4 + 3 * 8];
  if (!ReadStreamAt(s, int64_t(dirCountAt), dirs, sizeof dirs)) return;
  // Past the 4-byte count and two 8-byte entries: the resource directory is the third, hence the
  // demand below for a count of at least 3.
  const uint32_t resourceRva = LoadU32LE(dirs + 4 + 16);
  if (LoadU32LE(dirs) < 3 || resourceRva == 0 || sectionCount > 96) return;
  const uint64_t table = optional + optionalSize;
  for (uint32_t i = 0; i < sectionCount; ++i) {
    uint8_t h[40];
    if (!ReadStreamAt(s, int64_t(table + 40ull * i), h, 40)) return;
    TSection sec{LoadU32LE(h + 12), LoadU32LE(h + 16), LoadU32LE(h + 20)};
    // Raw data reaching past the end of the file count only as far as the file goes.
    if (sec.RawOffset > fileSize_) continue;
    // With a 1000-byte file, a section at 800 claiming 500 bytes keeps 200.
    if (sec.RawSize > fileSize_ - sec.RawOffset) sec.RawSize = uint32_t(fileSize_ - sec.RawOffset);
    sections_.push_back(sec);
  }
  for (const TSection& sec : sections_)
    if (resourceRva >= sec.VirtualAddress && uint64_t(resourceRva) - sec.VirtualAddress < sec.RawSize) {
      // sections_ is complete by now, so the pointer stays valid; taken while the vector still
      // grew, it could dangle.
      resources_ = &sec;
      root_ = int64_t(sec.RawOffset) + (resourceRva - sec.VirtualAddress);
      sectionEnd_ = uint64_t(sec.RawOffset) + sec.RawSize;
      return;
    }
}

std::optional<std::vector<TPeResourceEntry>> TPeResources::Directory(uint32_t dirOffset) const {
  if (!Valid()) return std::nullopt;
  const uint64_t dir = uint64_t(root_) + dirOffset;
  uint8_t h[16];
  if (dir + 16 > sectionEnd_ || !ReadStreamAt(s_, int64_t(dir), h, 16)) return std::nullopt;
  const uint64_t count = uint64_t(LoadU16LE(h + 12)) + LoadU16LE(h + 14);
  // Checked before the vector is sized, so a false count cannot ask for more than the section
  // holds.
  if (dir + 16 + count * 8 > sectionEnd_) return std::nullopt;
  std::vector<uint8_t> raw(size_t(count) * 8);
  if (count && !ReadStreamAt(s_, int64_t(dir + 16), raw.data(), raw.size())) return std::nullopt;
  std::vector<TPeResourceEntry> entries(static_cast<size_t>(count));
  for (size_t i = 0; i < entries.size(); ++i) entries[i] = {LoadU32LE(&raw[8 * i]), LoadU32LE(&raw[8 * i + 4])};
  return entries;
}

std::optional<TPeResourceEntry> TPeResources::EntryWithId(uint32_t dirOffset, uint32_t id) const {
  auto entries = Directory(dirOffset);
  if (!entries) return std::nullopt;
  for (const TPeResourceEntry& e : *entries)
    if (e.HasId(id)) return e;
  return std::nullopt;
}

std::optional<TPeResourceEntry> TPeResources::EntryAt(uint32_t dirOffset, uint32_t position) const {
  auto entries = Directory(dirOffset);
  if (!entries || position >= entries->size()) return std::nullopt;
  return (*entries)[position];
}

std::optional<std::pair<uint32_t, uint32_t>> TPeResources::Data(const TPeResourceEntry& entry) const {
  // The address in a data entry is relative to the image, not to the root like the entry's own
  // offset, so it still needs SectionOffset or FileOffset.
  if (!Valid() || entry.IsDirectory()) return std::nullopt;
  const uint64_t at = uint64_t(root_) + entry.Offset;
  uint8_t d[16];
  if (at + 16 > sectionEnd_ || !ReadStreamAt(s_, int64_t(at), d, 16)) return std::nullopt;
  return std::make_pair(LoadU32LE(d), LoadU32LE(d + 4));
}

std::optional<uint64_t> TPeResources::SectionOffset(uint32_t rva) const {
  if (!resources_ || rva < resources_->VirtualAddress) return std::nullopt;
  return uint64_t(rva - resources_->VirtualAddress) + resources_->RawOffset;
}

std::optional<uint64_t> TPeResources::FileOffset(uint32_t rva, uint32_t size) const {
  // Address 0x1010 in a section at 0x1000 whose raw data starts at 0x400 gives 0x410.
  for (const TSection& sec : sections_) {
    if (rva < sec.VirtualAddress || uint64_t(rva) - sec.VirtualAddress >= sec.RawSize) continue;
    const uint64_t within = uint64_t(rva) - sec.VirtualAddress;
    // within is below RawSize here, so the subtraction cannot wrap.
    if (size > sec.RawSize - within) return std::nullopt;
    return sec.RawOffset + within;
  }
  return std::nullopt;
}

}  // namespace brm
