#include "mainwindow/cursor_library.h"

#include <QImage>
#include <QPixmap>
#include <unordered_set>
#include <vector>

#include "files/icons/icon_decode.h"
#include "files/icons/icon_file.h"
#include "files/icons/icon_library.h"
#include "files/icons/resource_file.h"
#include "platform/file_paths.h"
#include "platform/stream.h"

#include <unistd.h>

namespace brm {

namespace {

constexpr int64_t GroupEntrySize = 14;

uint8_t ReadByteAt(TStream& s, int64_t offset) {
  uint8_t b = 0;
  s.Seek(offset, soBeginning);
  s.ReadBuffer(&b, 1);
  return b;
}

void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) out.push_back(uint8_t(value >> (8 * k)));
}

// The first image of an icon or cursor file with its transparency: pixels under a set mask bit
// are transparent (a screen-inverting one too, as a cursor picture cannot invert). An empty
// picture when the file is no icon or cursor file or its image cannot be read.
QImage ReadFirstIconImage(const std::string& fileName) {
  try {
    TFileStream file(fileName, fmOpenRead);
    std::vector<uint8_t> bytes(size_t(file.Size()));
    file.ReadBuffer(bytes.data(), bytes.size());
    TMemoryStream s(bytes);
    if (bytes.size() < 22) return {};
    s.SetPosition(2);
    const uint16_t type = s.ReadU16();
    const uint16_t count = s.ReadU16();
    if ((type != 1 && type != 2) || count == 0) return {};
    s.SetPosition(18);
    const TIconImageInfo info = ReadIconImageHeader(s, s.ReadU32());
    if (!IconPixelsInFile(info, int64_t(bytes.size()))) return {};
    QImage image(info.Width, info.Height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    TIconPalette palette{};
    bool failed = false;
    DecodeIconImage(s, info, TIconFlavour::Record, palette, 0,
                    {reinterpret_cast<TColor32*>(image.bits()), info.Width, info.Height},
                    [&](const std::exception&) { failed = true; });
    if (failed) return {};
    // Alpha 1 marks a screen-inverting pixel: shown as transparent.
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<TColor32*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if (AlphaComponent(row[x]) == 1) row[x] = 0;
    }
    return image;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

bool ExtractCursorPicture(const std::string& library, const std::string& fileName, int32_t index) {
  if (index < 0) return false;
  TResourceFile reader(library.c_str());
  TFileStream file(library, fmOpenRead);
  const int64_t fileSize = file.Size();

  uint8_t entry[GroupEntrySize] = {};
  int64_t picture = 0;
  for (int32_t group = 0; picture <= index; ++group) {
    const uint32_t offset = reader.GetGroupIconOffset(library.c_str(), group);
    if (offset == 0) return false;
    // Only the low byte of the count word is taken: a group gives at most 255 pictures.
    const int32_t count = ReadByteAt(file, int64_t(offset) + 4);
    for (int32_t e = 0; e < count && picture <= index; ++e, ++picture) {
      file.Seek(int64_t(offset) + 6 + e * GroupEntrySize, soBeginning);
      file.ReadBuffer(entry, sizeof entry);
    }
  }

  const uint32_t size =
      uint32_t(entry[8]) | uint32_t(entry[9]) << 8 | uint32_t(entry[10]) << 16 | uint32_t(entry[11]) << 24;
  const uint16_t iconId = uint16_t(entry[12] | entry[13] << 8);
  const uint32_t dataOffset = reader.GetIconOffset(library.c_str(), int32_t(iconId) - 1);
  // The whole resource as the entry sizes it, provided the file holds it.
  if (dataOffset == 0 || int64_t(dataOffset) + int64_t(size) > fileSize) RaiseReadPastEnd();
  std::vector<uint8_t> out;
  out.reserve(22 + size_t(size));
  PutLE(out, 0, 2);
  PutLE(out, 1, 2);
  PutLE(out, 1, 2);
  out.insert(out.end(), entry, entry + 12);
  PutLE(out, 22, 4);
  out.resize(22 + size_t(size));
  file.Seek(dataOffset, soBeginning);
  file.ReadBuffer(out.data() + 22, size);

  TFileStream target(fileName, fmCreate);
  target.WriteBuffer(out.data(), out.size());
  return true;
}

int32_t CountCursorPictures(const std::string& library) {
  try {
    TResourceFile reader(library.c_str());
    TFileStream file(library, fmOpenRead);
    int32_t total = 0;
    for (int32_t group = 0;; ++group) {
      const uint32_t offset = reader.GetGroupIconOffset(library.c_str(), group);
      if (offset == 0) break;
      total += ReadByteAt(file, int64_t(offset) + 4);
    }
    return total;
  } catch (const std::exception&) {
    return 0;
  }
}

QImage CursorLibraryPicture(const std::string& library, int32_t index, const std::string& workDir) {
  std::string work;
  try {
    if (!CreateUniqueFile(workDir, "ico", work)) return {};
    struct TRemove {
      std::string path;
      ~TRemove() { unlink(path.c_str()); }
    } remove{work};
    if (!ExtractCursorPicture(library, work, index)) return {};
    return ReadFirstIconImage(work);
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<uint8_t> BuildCursorLibrary(const std::vector<TCursorLibraryPicture>& pictures) {
  constexpr int32_t trueColour = 4;
  TIconPalette palette{};
  TLibChain chain;
  int32_t group = 0;
  for (const TCursorLibraryPicture& item : pictures) {
    const QImage picture = item.Picture.convertToFormat(QImage::Format_ARGB32);
    if (picture.width() != 32 || picture.height() != 32) throw EWriteError("A cursor picture must be 32 x 32.");
    std::vector<TColor32> bits(32 * 32);
    std::vector<bool> seen(32 * 32);
    std::unordered_set<TColor32> used;
    for (int y = 0; y < 32; ++y) {
      const auto* row = reinterpret_cast<const TColor32*>(picture.constScanLine(y));
      for (int x = 0; x < 32; ++x) {
        const size_t at = size_t(y * 32 + x);
        seen[at] = AlphaComponent(row[x]) >= 128;
        bits[at] = row[x] | 0xFF000000u;
        if (seen[at]) used.insert(bits[at]);
      }
    }
    // Transparent pixels go to the icon writer as a key colour, which the writer then masks out:
    // one that no seen pixel of this picture has (of any 1025 colours one is free).
    TColor32 hole = Color32FromRGBA(255, 0, 255);
    while (used.contains(hole)) --hole;
    for (size_t at = 0; at < bits.size(); ++at)
      if (!seen[at]) bits[at] = hole;
    TMemoryStream icon(EncodeIcon(bits.data(), 32, 32, trueColour, hole, palette));
    tLibRec* r = chain.Append();
    r->Icon.LoadFromStream(icon);
    r->GroupId = ++group;
    r->Name = item.Name;
  }
  return BuildLibrary(chain);
}

bool LoadCursorFromIconFile(const std::string& fileName, QCursor& cursor) {
  // The icon's own mask decides what is transparent; other pictures are read as they are.
  QImage image = ReadFirstIconImage(fileName);
  if (image.isNull()) image = QImage(QString::fromStdString(fileName));
  if (image.isNull()) image = QImage(QString::fromStdString(fileName), "ICO");
  if (image.isNull()) return false;
  cursor = QCursor(QPixmap::fromImage(image), image.width() / 2, image.height() / 2);
  return true;
}

}  // namespace brm
