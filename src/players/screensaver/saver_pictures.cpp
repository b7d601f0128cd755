/*
 * Reads an album entry's bytes and decodes them with its stored name; errors pass to the caller.
 */
#include "players/screensaver/saver_pictures.h"

#include <vector>

namespace brm::saver {

TRawImage ReadAlbumPicture(const AlbumReader& album, size_t index) {
  const std::vector<uint8_t> data = album.ReadItem(index);
  return LoadPictureStream(data.data(), data.size(), album.Entries()[index].Name);
}

}  // namespace brm::saver
