/*
 * Locates icon resources in NE and PE programs and gives their file offsets without reading the
 * icons themselves. Opening a TResourceFile checks the headers and settles which of the two kinds
 * it is, and that choice routes every later lookup. The resource list of a type is read on its
 * first request and kept for the next ones. Offsets found either way pass through Checked, so
 * callers see 0 for whatever cannot be located. FindNeHeader and ReadNeResources work on a plain
 * stream and need no such object.
 */
#include "files/icons/resource_file.h"

#include <cstring>
#include <optional>

#include "platform/byte_order.h"
#include "platform/pe_resources.h"

namespace brm {

namespace {

// Reads exactly count bytes or raises the input/output error of a short read.
void MustRead(TStream& s, void* buf, size_t count) {
  if (s.Read(buf, count) != count) RaiseReadPastEnd();
}

}  // namespace

void RaiseReadPastEnd() { throw EInOutError("Disk read error! File may be damaged.", 100); }

uint32_t FindNeHeader(TStream& s, bool* notNE) {
  if (notNE) *notNE = false;
  uint8_t mz[64];
  if (!ReadStreamAt(s, 0, mz, 2) || mz[0] != 'M' || mz[1] != 'Z') return 0;
  uint8_t off[4];
  uint8_t ne[2];
  // The tests run in this order because each uses what the one before it read. A file that starts
  // with "MZ" but whose offset at 60 cannot be read also counts as not NE.
  if (!ReadStreamAt(s, 60, off, 4) || LoadU32LE(off) == 0 || !ReadStreamAt(s, LoadU32LE(off), ne, 2) || ne[0] != 'N' ||
      ne[1] != 'E') {
    if (notNE) *notNE = true;
    return 0;
  }
  return LoadU32LE(off);
}

std::vector<TNeResource> ReadNeResources(TStream& s, int64_t tableOffset, uint16_t typeId) {
  std::vector<TNeResource> result;
  const int64_t size = s.Size();
  if (tableOffset < 0 || tableOffset >= size || s.Seek(tableOffset, soBeginning) != tableOffset) RaiseReadPastEnd();
  uint8_t w[2];
  MustRead(s, w, 2);
  const unsigned shift = LoadU16LE(w);
  for (;;) {
    uint8_t t[8];
    // The id is read alone because a zero id ends the table and nothing need follow it; a real
    // type block has 6 more bytes, of which only the count is used.
    MustRead(s, t, 2);
    const uint16_t id = LoadU16LE(t);
    if (id == 0) return result;
    MustRead(s, t + 2, 6);
    const uint16_t count = LoadU16LE(t + 2);
    const int64_t here = s.Position();
    // The entries must lie inside the file before anything is made of them.
    if (here + int64_t(count) * 12 > size) RaiseReadPastEnd();
    // Blocks of other types are stepped over by their entries, 12 bytes each: a count of 3 skips
    // 36 bytes.
    if (id != typeId) {
      s.Seek(here + int64_t(count) * 12, soBeginning);
      continue;
    }
    // The count was checked against the file size above, so it is fit to reserve by. The first
    // block of the type ends the search.
    result.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
      uint8_t e[12];
      MustRead(s, e, 12);
      TNeResource r;
      // A shift beyond the width of a file offset points nowhere inside any file.
      r.Offset = shift < 32 ? uint64_t(LoadU16LE(e)) << shift : ~uint64_t(0);
      // With a shift of 4, a word of 0x0120 becomes 0x1200. The largest shift let through, 31,
      // still keeps a 16-bit word within 64 bits.
      r.Length = shift < 32 ? uint64_t(LoadU16LE(e + 2)) << shift : ~uint64_t(0);
      r.Flags = LoadU16LE(e + 4);
      r.Id = LoadU16LE(e + 6);
      result.push_back(r);
    }
    return result;
  }
}

TResourceFile::TResourceFile(const char* fileName) {
  // This test comes before the assignment, since a std::string must not be made from a null
  // pointer.
  if (fileName == nullptr) throw EResourceError("File name is NIL");
  fileName_ = fileName;
  try {
    file_ = std::make_unique<TReadOnlyFileStream>(fileName_);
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
  if (!ReadStreamAt(*file_, 0, dosHeader_, 64) || dosHeader_[0] != 'M' || dosHeader_[1] != 'Z')
    throw EResourceError("Invalid image");
  newHeader_ = LoadU32LE(dosHeader_ + 60);
  if (newHeader_ == 0) throw EResourceError("Invalid image");
  // The headers at the new-header offset: 64 bytes of an NE header, or 248 of PE headers (264
  // for a 64-bit program, whose optional header is 16 bytes longer).
  uint8_t pe[264];
  // Both reads happen before the kind is known, so an NE file too needs 248 bytes from this offset
  // on. neHeader_ is kept because NeResources later takes the table offset from it.
  if (!ReadStreamAt(*file_, newHeader_, neHeader_, 64) || !ReadStreamAt(*file_, newHeader_, pe, 248))
    throw EResourceError("Invalid image");
  if (neHeader_[0] == 'N' && neHeader_[1] == 'E') {
    isPE_ = false;
    return;
  }
  if (pe[0] == 'P' && pe[1] == 'E') {
    isPE_ = true;
    // The optional header follows the 4-byte signature and the 20-byte file header, hence offset
    // 24; its first word is 0x20B in a 64-bit program.
    if (LoadU16LE(pe + 24) == 0x20B && !ReadStreamAt(*file_, newHeader_, pe, 264))
      throw EResourceError("Invalid image");
    return;
  }
  throw EResourceError("Invalid image, must be a PE or NE.");
}

// Offset 0 holds the DOS header and can never be a resource, which leaves 0 free to mean "not
// found". Offsets at or past the end of the file, or too large for 32 bits, become 0 as well.
uint32_t TResourceFile::Checked(uint64_t offset) const {
  return offset > 0 && offset < uint64_t(fileSize_) && offset <= 0xFFFFFFFFu ? uint32_t(offset) : 0;
}

uint32_t TResourceFile::GetGroupIconOffset(const char* fileName, int32_t index) {
  if (fileName == nullptr || index < 0) return 0;
  return isPE_ ? PeLookup(14, index, true) : NeLookup(rtNeGroupIcon, index);
}

uint32_t TResourceFile::GetIconOffset(const char* fileName, int32_t index) {
  if (fileName == nullptr || index < 0) return 0;
  // PE icons are looked up by id, groups by position; on an NE file both go by position and the
  // ids are ignored.
  return isPE_ ? PeLookup(3, index, false) : NeLookup(rtNeIcon, index);
}

int32_t TResourceFile::GroupIconCount() {
  if (!isPE_) return int32_t(NeResources(rtNeGroupIcon).size());
  uint32_t count = 0;
  // When the type is absent, PeLookup leaves count untouched, so it stays 0.
  PeLookup(14, 0, true, &count);
  return int32_t(count);
}

// The returned reference holds only until another type is added, since growing neTypes_ may move
// its elements. A failed read adds nothing to the list.
const std::vector<TNeResource>& TResourceFile::NeResources(uint16_t typeValue) {
  for (const TNeType& t : neTypes_)
    if (t.Id == typeValue) return t.Resources;
  // The word at byte 36 of the NE header gives the resource table's offset relative to that
  // header, not to the file.
  const int64_t table = int64_t(newHeader_) + LoadU16LE(neHeader_ + 36);
  std::vector<TNeResource> res = ReadNeResources(*file_, table, typeValue);
  neTypes_.push_back({typeValue, std::move(res)});
  return neTypes_.back().Resources;
}

uint32_t TResourceFile::NeLookup(uint16_t typeValue, int32_t index) {
  const std::vector<TNeResource>& res = NeResources(typeValue);
  if (size_t(index) >= res.size()) return 0;
  return Checked(res[size_t(index)].Offset);
}

// An absent type is stored too, as nullopt, so the tree is not searched for it again. The
// reference lasts until the next type is added.
const std::optional<std::vector<TPeResourceEntry>>& TResourceFile::PeNames(uint32_t typeId) {
  for (const TPeType& t : peTypes_)
    if (t.Id == typeId) return t.Names;
  if (!peTree_) peTree_ = std::make_unique<TPeResources>(*file_, newHeader_);
  TPeType t{typeId, std::nullopt};
  auto type = peTree_->EntryWithId(0, typeId);
  if (type && type->IsDirectory()) t.Names = peTree_->Directory(type->Target());
  peTypes_.push_back(std::move(t));
  return peTypes_.back().Names;
}

uint32_t TResourceFile::PeLookup(uint32_t typeId, int32_t index, bool byPosition, uint32_t* typeCount) {
  // This call must come first: it creates peTree_, which is dereferenced below.
  const auto& names = PeNames(typeId);
  if (!names) return 0;
  const TPeResources& tree = *peTree_;
  if (typeCount) {
    *typeCount = uint32_t(names->size());
    return 0;
  }
  std::optional<TPeResourceEntry> name;
  if (byPosition) {
    if (uint32_t(index) < names->size()) name = (*names)[size_t(index)];
  } else {
    // Ids start at 1 here while indexes start at 0, so index 4 looks for id 5. Entries that do not
    // lead to a directory are passed over.
    for (const TPeResourceEntry& e : *names)
      if (e.HasId(uint32_t(index) + 1) && e.IsDirectory()) {
        name = e;
        break;
      }
  }
  if (!name || !name->IsDirectory()) return 0;
  // The language directory: its first entry leads to the data entry.
  auto language = tree.EntryAt(name->Target(), 0);
  if (!language) return 0;
  auto data = tree.Data(*language);
  if (!data) return 0;
  // The data entry's address is not yet a file position; SectionOffset converts it, and a failed
  // conversion gives 0.
  auto offset = tree.SectionOffset(data->first);
  return offset ? Checked(*offset) : 0;
}

}  // namespace brm
