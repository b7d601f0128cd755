#include "files/icons/icon_library.h"

#include <algorithm>
#include <memory>

#include "files/icons/icon_decode.h"
#include "files/icons/resource_file.h"
#include "platform/byte_order.h"
#include "platform/exceptions.h"

namespace brm {

namespace {

// Reads count bytes at pos or raises the input/output error of a short read.
void ReadAt(TStream& s, int64_t pos, void* buf, size_t count) {
  if (pos < 0 || pos > s.Size() || s.Seek(pos, soBeginning) != pos || s.Read(buf, count) != count) RaiseReadPastEnd();
}

constexpr int32_t kSector = 64;

}  // namespace

int32_t LibColourCode(int32_t colourCount, int32_t imageBitCount) {
  int32_t c = colourCount;
  if (imageBitCount == 32)
    c = 32;
  else if (c == 0)
    c = IconColourCode(imageBitCount);
  if (c > 256) c = 257;
  return c;
}

void RefreshLibRecord(tLibRec& r) {
  r.Width = r.Icon.Width();
  r.Height = r.Icon.Height();
  r.Planes = r.Icon.Planes();
  r.BitCount = r.Icon.BitCount();
  r.Colours = LibColourCode(r.Icon.ColourCount(), r.Icon.ImageBitCount());
  r.DibSize = int32_t(IconImageSize(r.Width, r.Height, r.Colours));
}

std::vector<uint8_t> BuildLibrary(TLibChain& chain) {
  struct TGroup {
    tLibRec* First;
    int32_t Position;  // of its first icon, from 1
    int32_t Count;
  };
  std::vector<TGroup> groups;
  int32_t n = 0;
  for (tLibRec* r = chain.Head(); r; r = r->Next) {
    RefreshLibRecord(*r);
    ++n;
    if (r == chain.Head() || r->GroupId != r->Prev->GroupId) groups.push_back({r, n, 0});
    groups.back().Count++;
  }
  const int32_t g = int32_t(groups.size());
  auto nameOf = [](const tLibRec* r) { return r->Name.substr(0, 255); };
  int64_t S = 0;
  for (const TGroup& gr : groups) S += int64_t(nameOf(gr.First).size()) + 1;
  const int64_t X = 217 + 12 * int64_t(n) + 12 * int64_t(g) + S;
  const int64_t H = X / kSector + 1;

  // Offsets and lengths are 16-bit sector numbers and ids 0x8000 plus a position.
  int64_t sectors = H + n;
  for (tLibRec* r = chain.Head(); r; r = r->Next) sectors += r->DibSize / kSector + 1;
  if (n > MaxLibraryIcons || sectors > 0xFFFF || 84 + 12 * int64_t(n) + 12 * int64_t(g) > 0xFFFF)
    throw EWriteError("The icon library is too large to be saved.");

  // Every part of the file is a whole number of sectors: the header area, one directory sector
  // per icon and the images. The buffer is sized for all of them at once.
  std::vector<uint8_t> b;
  b.reserve(size_t(sectors) * kSector);
  b.resize(size_t(H) * kSector, 0);
  b[0] = 'M';
  b[1] = 'Z';
  StoreU32LE(b.data() + 60, 128);
  b[126] = 'B';
  b[127] = 'R';
  b[128] = 'N';
  b[129] = 'E';
  StoreU16LE(b.data() + 164, 64);
  StoreU16LE(b.data() + 166, uint32_t(84 + 12 * n + 12 * g));
  b[182] = 2;
  b[191] = 3;
  StoreU16LE(b.data() + 192, 6);
  StoreU16LE(b.data() + 194, 0x8003);
  StoreU16LE(b.data() + 196, uint32_t(n));
  size_t at = 202;
  int64_t offset = H + n;
  int32_t i = 0;
  for (tLibRec* r = chain.Head(); r; r = r->Next) {
    ++i;
    const int64_t length = r->DibSize / kSector + 1;
    StoreU16LE(b.data() + at, uint32_t(offset));
    StoreU16LE(b.data() + at + 2, uint32_t(length));
    StoreU16LE(b.data() + at + 4, 0x1C30);
    StoreU16LE(b.data() + at + 6, 0x8000u + uint32_t(i));
    at += 12;
    offset += length;
  }
  StoreU16LE(b.data() + at, 0x800E);
  StoreU16LE(b.data() + at + 2, uint32_t(g));
  at += 8;
  for (const TGroup& gr : groups) {
    StoreU16LE(b.data() + at, uint32_t(H + gr.Position - 1));
    StoreU16LE(b.data() + at + 2, uint32_t(gr.Count));
    StoreU16LE(b.data() + at + 4, 0x1C30);
    StoreU16LE(b.data() + at + 6, 0x8000u + uint32_t(gr.Position));
    at += 12;
  }
  at += 2;  // end of the resource table
  b[at++] = 3;
  b[at++] = 'I';
  b[at++] = 'C';
  b[at++] = 'L';
  for (const TGroup& gr : groups) {
    const std::string name = nameOf(gr.First);
    b[at++] = uint8_t(name.size());
    std::copy(name.begin(), name.end(), b.begin() + ptrdiff_t(at));
    at += name.size();
  }
  // One zero byte ends the names; the header area is already zero up to its end.

  // Group directories, each padded to its icon count in sectors.
  tLibRec* r = chain.Head();
  for (const TGroup& gr : groups) {
    const size_t start = b.size();
    b.resize(start + size_t(gr.Count) * kSector, 0);
    uint8_t* d = b.data() + start;
    StoreU16LE(d + 2, 1);
    StoreU16LE(d + 4, uint32_t(gr.Count));
    for (int32_t j = 0; j < gr.Count; ++j, r = r->Next) {
      const size_t e = 6 + 14 * size_t(j);
      d[e] = uint8_t(r->Width);
      d[e + 1] = uint8_t(r->Height);
      StoreU16LE(d + e + 2, r->Colours < 256 ? uint32_t(r->Colours) : 0);
      StoreU16LE(d + e + 4, uint32_t(r->Planes));
      StoreU16LE(d + e + 6, uint32_t(r->BitCount));
      StoreU32LE(d + e + 8, uint32_t(r->DibSize));
      StoreU16LE(d + e + 12, uint32_t(gr.Position + j));
    }
  }
  // Images, each followed by zeros to the end of its last sector (a full sector when it ends on
  // a sector boundary).
  for (tLibRec* q = chain.Head(); q; q = q->Next) {
    const size_t start = b.size();
    const size_t take = std::min(q->Icon.ImageSize(), size_t(q->DibSize));
    if (take) b.insert(b.end(), q->Icon.Image(), q->Icon.Image() + take);
    b.resize(start + (size_t(q->DibSize) / kSector + 1) * kSector, 0);
  }
  return b;
}

void WriteLibrary(const std::string& fileName, TLibChain& chain) {
  const std::vector<uint8_t> bytes = BuildLibrary(chain);
  TFileStream f(fileName, fmCreate);
  f.WriteBuffer(bytes.data(), bytes.size());
}

TNeIconTable ReadNeIconTable(TStream& s, uint32_t neHeader) {
  TNeIconTable t;
  t.NeHeader = neHeader;
  uint8_t w[2];
  ReadAt(s, int64_t(neHeader) + 36, w, 2);
  const int64_t table = int64_t(neHeader) + LoadU16LE(w);
  const std::vector<TNeResource> icons = ReadNeResources(s, table, rtNeIcon);
  const std::vector<TNeResource> groups = ReadNeResources(s, table, rtNeGroupIcon);
  for (const TNeResource& r : icons) t.Icons.push_back({int64_t(std::min<uint64_t>(r.Offset, INT64_MAX)), -1, -1});
  size_t next = 0;
  for (size_t gi = 0; gi < groups.size(); ++gi) {
    const int64_t dir = int64_t(std::min<uint64_t>(groups[gi].Offset, INT64_MAX / 2));
    t.GroupOffsets.push_back(dir);
    uint8_t c[2];
    ReadAt(s, dir + 4, c, 2);
    const uint16_t k = LoadU16LE(c);
    for (uint16_t j = 0; j < k && next < t.Icons.size(); ++j, ++next) {
      t.Icons[next].GroupEntryOffset = dir + 14 * int64_t(j);
      t.Icons[next].Group = int32_t(gi);
    }
  }
  return t;
}

TLibReadInfo ReadLibraryStream(TStream& s, TLibChain& chain) {
  TLibReadInfo info;
  const uint32_t ne = FindNeHeader(s);
  if (ne == 0) return info;
  std::vector<tLibRec*> made;
  try {
    const TNeIconTable table = ReadNeIconTable(s, ne);
    uint8_t w[2];
    ReadAt(s, int64_t(ne) + 38, w, 2);
    const int64_t names = int64_t(ne) + LoadU16LE(w);
    // Icon resources that no group entry covers have no directory entry to describe them; they
    // are left out.
    std::vector<const TNeIconTable::TIconRes*> res;
    for (const auto& ic : table.Icons)
      if (ic.GroupEntryOffset >= 0 && ic.GroupEntryOffset <= INT32_MAX && ic.DibOffset <= INT32_MAX) {
        tLibRec* r = chain.Append();
        r->DibOffset = int32_t(ic.DibOffset);
        r->GroupEntryOffset = int32_t(ic.GroupEntryOffset);
        made.push_back(r);
        res.push_back(&ic);
      }
    info.IconCount = int32_t(made.size());
    // Names, one per group in order, each given to the records of its group.
    int64_t pos = names + 4;
    size_t k = 0;
    for (size_t gi = 0; gi < table.GroupOffsets.size(); ++gi) {
      uint8_t len;
      ReadAt(s, pos, &len, 1);
      std::string name(len, '\0');
      if (len) ReadAt(s, pos + 1, name.data(), len);
      pos += 1 + len;
      // Records follow their groups in order.
      const size_t first = k;
      for (; k < made.size() && res[k]->Group == int32_t(gi); ++k) {
        made[k]->Name = name;
        made[k]->GroupId = made[first]->GroupEntryOffset & 0xFFFF;
      }
    }
    const int64_t size = s.Size();
    int64_t held = 0;
    std::vector<uint8_t> image;  // one buffer for every image in turn
    for (tLibRec* r : made) {
      uint8_t h[22];
      ReadGroupEntryBytes(s, r->GroupEntryOffset, h);
      const uint32_t imageSize = LoadU32LE(h + 14);
      if (int64_t(r->DibOffset) + int64_t(imageSize) > size) RaiseReadPastEnd();
      // Entries may share one image; the bytes held in all are bounded.
      held += imageSize;
      if (held > MaxLibraryBytes) throw EInvalidGraphic("Invalid image");
      image.resize(imageSize);
      if (imageSize) ReadAt(s, r->DibOffset, image.data(), imageSize);
      const int32_t imageBits = imageSize >= 16 ? LoadU16LE(&image[14]) : 0;
      r->Colours = LibColourCode(LoadU16LE(h + 8), imageBits);
      r->Width = h[6] ? h[6] : 256;
      r->Height = h[7] ? h[7] : 256;
      r->Planes = LoadU16LE(h + 10);
      r->BitCount = LoadU16LE(h + 12);
      info.MaxWidth = std::max(info.MaxWidth, r->Width);
      info.MaxHeight = std::max(info.MaxHeight, r->Height);
      r->DibSize = int32_t(IconImageSize(r->Width, r->Height, r->Colours));
      r->Icon.Assign(h + 6, image.data(), image.size());
    }
  } catch (...) {
    // Records whose icon was never read carry nothing to show.
    for (tLibRec* r : made)
      if (r->Icon.Empty()) chain.Remove(r);
    throw;
  }
  return info;
}

TLibReadInfo ReadLibrary(const std::string& fileName, TLibChain& chain) {
  try {
    TFileStream f(fileName, fmOpenRead);
    return ReadLibraryStream(f, chain);
  } catch (const Exception&) {
    TLibReadInfo info;
    for (tLibRec* r = chain.Head(); r; r = r->Next) {
      ++info.IconCount;
      info.MaxWidth = std::max(info.MaxWidth, r->Width);
      info.MaxHeight = std::max(info.MaxHeight, r->Height);
    }
    return info;
  }
}

TLibReadInfo LoadIconLibrary(const std::string& fileName, TLibChain& chain,
                             const std::function<void(const std::exception&)>& onError) {
  try {
    TFileStream f(fileName, fmOpenRead);
    return ReadLibraryStream(f, chain);
  } catch (const Exception& e) {
    if (onError) onError(e);
    TLibReadInfo info;
    info.IconCount = chain.Count();
    return info;
  }
}

void MarkLibrarySelections(TLibChain& chain, const std::vector<int32_t>& libraryIndexes) {
  for (int32_t m : libraryIndexes) {
    tLibRec* r = chain.Head();
    for (int32_t k = 0; k < m && r && r->Next; ++k) r = r->Next;
    if (r) r->Selected = true;
  }
}

}  // namespace brm
