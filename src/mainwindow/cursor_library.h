// The cursor library: a program file whose icon groups hold the pictures of the ten interface
// cursors. Its pictures are the group entries numbered from 0 across all groups in resource
// order; one of them is copied out as a single-image icon file and loaded as a cursor.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <QCursor>
#include <QImage>
#include <vector>

namespace brm {

// The screen cursor number of each of the ten slots.
constexpr std::array<int16_t, 10> InterfaceCursorSlots{772, 774, 784, 779, 776, 782, 778, 780, 781, 777};

// Writes picture `index` of `library` to `fileName` as a one-image icon file (reserved 0, type 1,
// count 1, the first 12 bytes of the picture's group entry, the data offset 22, then the whole
// icon resource as the entry sizes it). Returns false and writes nothing when index is below 0
// or past the library's last picture. Raises the resource reader's errors for a file it refuses,
// and EInOutError when the library ends before the bytes the entry names.
bool ExtractCursorPicture(const std::string& library, const std::string& fileName, int32_t index);

// The number of pictures of a library, counted as ExtractCursorPicture numbers them; 0 for a file
// that cannot be read as a library.
int32_t CountCursorPictures(const std::string& library);
// Picture `index` of a library, copied out through a work file in `workDir`; an empty picture
// when there is none.
QImage CursorLibraryPicture(const std::string& library, int32_t index, const std::string& workDir);

// A picture of a cursor library and the name of the icon group that holds it.
struct TCursorLibraryPicture {
  std::string Name;
  QImage Picture;
};

// A cursor library holding the pictures in order, one icon group each: every picture (32 x 32)
// is kept as a true-colour icon whose pixels of less than half opacity are transparent.
std::vector<uint8_t> BuildCursorLibrary(const std::vector<TCursorLibraryPicture>& pictures);

// A cursor from a single-image icon file, its hot spot at the picture's centre; false when the
// file holds no picture.
bool LoadCursorFromIconFile(const std::string& fileName, QCursor& cursor);

}  // namespace brm
