// The resource tree of a 32-bit or 64-bit PE program file: the one walker behind the version
// service and the icon readers. Every read is checked against the file.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace brm {

class TStream;

// Reads n bytes at pos of the stream; false when fewer arrive.
bool ReadStreamAt(TStream& s, int64_t pos, void* buf, size_t n);

struct TPeResourceEntry {
  uint32_t Name = 0;    // an id, or (high bit set) the offset of a name
  uint32_t Offset = 0;  // high bit set: a sub-directory; else a data entry (offsets from the root)
  bool IsDirectory() const { return (Offset & 0x80000000u) != 0; }
  uint32_t Target() const { return Offset & 0x7FFFFFFFu; }
  bool HasId(uint32_t id) const { return (Name & 0x80000000u) == 0 && Name == id; }
};

class TPeResources {
 public:
  // Finds the resource tree of the PE file in `s` whose headers start ("PE\0\0") at peOffset.
  // Valid() is false when the file has none or its headers lie outside it.
  TPeResources(TStream& s, uint32_t peOffset);
  TPeResources(const TPeResources&) = delete;
  TPeResources& operator=(const TPeResources&) = delete;
  bool Valid() const { return root_ >= 0; }

  // The entries of the directory at dirOffset (from the root); nullopt when it lies outside the
  // resource section.
  std::optional<std::vector<TPeResourceEntry>> Directory(uint32_t dirOffset) const;
  // The first entry with the id, or the entry at a position.
  std::optional<TPeResourceEntry> EntryWithId(uint32_t dirOffset, uint32_t id) const;
  std::optional<TPeResourceEntry> EntryAt(uint32_t dirOffset, uint32_t position) const;
  // The relative virtual address and size a data entry gives.
  std::optional<std::pair<uint32_t, uint32_t>> Data(const TPeResourceEntry& entry) const;
  // File offset of an address counted from the resource section's own address (no size check).
  std::optional<uint64_t> SectionOffset(uint32_t rva) const;
  // File offset of `size` bytes at an address, when they lie inside one section's raw data.
  std::optional<uint64_t> FileOffset(uint32_t rva, uint32_t size) const;

 private:
  struct TSection {
    uint32_t VirtualAddress = 0, RawSize = 0, RawOffset = 0;
  };
  TStream& s_;
  uint64_t fileSize_ = 0;
  std::vector<TSection> sections_;
  int64_t root_ = -1;        // file offset of the root directory
  uint64_t sectionEnd_ = 0;  // end of the resource section's raw data
  const TSection* resources_ = nullptr;
};

}  // namespace brm
