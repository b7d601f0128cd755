// How the screen saver gets a picture of its album: the item read from the program's own file,
// inflated and decoded. No widgets, so that a benchmark driver can run the same reading alone.
#pragma once

#include <cstddef>

#include "codecs/picture_io.h"
#include "publish/album/album_format.h"

namespace brm::saver {

// Item `index` of the album as a picture. Raises what the reading, the inflating or the decoding
// raises (an entry outside the item data, data that do not inflate, a picture that does not read).
TRawImage ReadAlbumPicture(const AlbumReader& album, size_t index);

}  // namespace brm::saver
