/*
 * Turns a 16-bit icon library held in memory into pictures and works out where each one stands.
 * LoadLibraryIcons walks the icon table, has LibraryIconStream wrap each image as a small icon
 * file, decodes that and gathers the pictures together with a common cell size. The layout
 * functions take this cell size and a box width and fill rows from left to right. They share no
 * state, so a new width needs only a new layout, not a new decoding.
 */
#include "players/iconviewer/library_grid.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>

#include "files/icons/icon_decode.h"
#include "files/icons/icon_library.h"
#include "files/icons/resource_file.h"
#include "platform/byte_order.h"
#include "platform/stream.h"
#include "players/common/player_icon.h"
#include "raster/bitmap32.h"

namespace brm::iconviewer {

namespace {

// RGB32 ignores alpha, so the result is opaque; the decoding has already been given the backdrop
// for transparent pixels.
QImage LibraryPictureOf(const TBitmap32& bitmap) {
  QImage image;
  bitmap.AssignTo(image);
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

std::vector<uint8_t> LibraryIconStream(const uint8_t* data, size_t size, uint64_t groupEntry, uint64_t image) {
  std::vector<uint8_t> stream(22, 0);
  stream[2] = 1;
  stream[4] = 1;
  // Six bytes are skipped and twelve copied, hence 18. Comparing by subtraction keeps a huge
  // offset from wrapping past the check.
  if (groupEntry > size || size - groupEntry < 18) throw EReadError("Stream read error");
  std::memcpy(stream.data() + 6, data + groupEntry + 6, 12);
  StoreU32LE(stream.data() + 18, 22);
  if (image >= size) throw EReadError("Stream read error");
  const int32_t width = stream[6], height = stream[7];
  // The bit count is the word at offset 14 of the image header; with fewer than 16 bytes left it
  // counts as 0.
  const int32_t bits = size - image >= 16 ? LoadU16LE(data + image + 14) : 0;
  const int32_t colours = LibColourCode(stream[8], bits);
  const uint64_t bytes = uint64_t(std::max<int64_t>(0, IconImageSize(width, height, colours)));
  // An image running past the library keeps what the library holds; its decoding ends there.
  const size_t copied = size_t(std::min<uint64_t>(bytes, size - image));
  stream.insert(stream.end(), data + image, data + image + copied);
  return stream;
}

TLibraryIcons LoadLibraryIcons(const uint8_t* data, size_t size, TColor32 backdrop, bool printMode) {
  TLibraryIcons result;
  result.Cell = QSize(0, 0);
  try {
    TByteViewStream s(data, size);
    const uint32_t ne = FindNeHeader(s);
    // The table offset is the word at 36 in the header, so 38 bytes must be present.
    if (ne == 0 || uint64_t(ne) + 38 > size) return result;
    // An alignment shift above 15 moves every resource beyond any library: nothing is read.
    const uint64_t table = uint64_t(ne) + LoadU16LE(data + ne + 36);
    if (table + 2 > size || LoadU16LE(data + table) > 15) return result;
    const TNeIconTable icons = ReadNeIconTable(s, ne);
    for (const TNeIconTable::TIconRes& icon : icons.Icons) {
      if (icon.GroupEntryOffset < 0) break;  // no group entry describes it (nor any after it)
      const std::vector<uint8_t> stream =
          LibraryIconStream(data, size, uint64_t(icon.GroupEntryOffset), uint64_t(icon.DibOffset));
      result.Cell = result.Cell.expandedTo(QSize(stream[6], stream[7]));
      TBitmap32 picture;
      DecodeIconStream(stream.data(), stream.size(), backdrop, printMode, picture);
      // The directory holds each side in one byte, so a picture of 256 pixels enlarges the cell
      // only through its decoded size.
      result.Cell = result.Cell.expandedTo(QSize(picture.Width(), picture.Height()));
      result.Pictures.push_back(LibraryPictureOf(picture));
    }
  } catch (const std::exception& e) {
    result.Error = e.what();
  }
  return result;
}

std::vector<QPoint> LoadedGridPlaces(const std::vector<QSize>& sizes, QSize cell, int32_t boxWidth) {
  std::vector<QPoint> places;
  places.reserve(sizes.size());
  int64_t x = 10, y = 10;
  for (size_t i = 0; i < sizes.size(); ++i) {
    places.emplace_back(int(std::min<int64_t>(x, INT_MAX)), int(std::min<int64_t>(y, INT_MAX)));
    // The test runs before x moves on: with cells of 32 and a box of 200, x = 138 gives 202 and
    // wraps, so a row holds five.
    if (boxWidth < x + 2 * int64_t(cell.width())) {
      x = 10;
      y += cell.height();
    } else {
      x += cell.width();
    }
  }
  return places;
}

std::vector<QPoint> ResizedGridPlaces(size_t count, QSize cell, int32_t boxWidth) {
  std::vector<QPoint> places;
  places.reserve(count);
  int64_t x = 10, y = 10;
  for (size_t i = 0; i < count; ++i) {
    places.emplace_back(int(std::min<int64_t>(x, INT_MAX)), int(std::min<int64_t>(y, INT_MAX)));
    x += cell.width();
    // Here x has already moved on: for the same cells and box the limit is 178, so 170 still fits
    // and a row holds six.
    if (x >= int64_t(boxWidth) - cell.width() + 10) {
      x = 10;
      y += cell.height();
    }
  }
  return places;
}

QImage ComposeLibraryPrint(const std::vector<QImage>& pictures, QSize cell, int32_t boxWidth) {
  std::vector<QPoint> places;
  int64_t x = 2, y = 2, width = 2, height = 2;
  for (const QImage& p : pictures) {
    places.emplace_back(int(x), int(y));
    width = std::max<int64_t>(width, x + p.width());
    height = std::max<int64_t>(height, y + p.height());
    x += cell.width() + 2;
    if (boxWidth < x + cell.width()) {
      x = 2;
      y += cell.height() + 2;
    }
    // Pictures after this point get no place, which is why the drawing loop counts places and not
    // pictures.
    if (y > 65535) break;  // taller than any picture the printer takes
  }
  QImage composed(int(width), int(std::min<int64_t>(height, 65535)), QImage::Format_RGB32);
  composed.fill(Qt::white);
  QPainter painter(&composed);
  for (size_t i = 0; i < places.size(); ++i) painter.drawImage(places[i], pictures[i]);
  return composed;
}

int32_t AniStepMilliseconds(int32_t jiffies) {
  // Widened to 64 bits so the product cannot overflow: 10 jiffies give 166, and 0 is raised to 1.
  const int64_t ms = int64_t(jiffies) * 1000 / 60;
  return int32_t(std::clamp<int64_t>(ms, 1, INT32_MAX));
}

}  // namespace brm::iconviewer
