#include "mainwindow/cursor_library.h"

#include <QImage>
#include <QPixmap>
#include <vector>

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
    QImage image(QString::fromStdString(work), "ICO");
    return image;
  } catch (const std::exception&) {
    return {};
  }
}

bool LoadCursorFromIconFile(const std::string& fileName, QCursor& cursor) {
  QImage image(QString::fromStdString(fileName));
  if (image.isNull()) image = QImage(QString::fromStdString(fileName), "ICO");
  if (image.isNull()) return false;
  cursor = QCursor(QPixmap::fromImage(image), image.width() / 2, image.height() / 2);
  return true;
}

}  // namespace brm
