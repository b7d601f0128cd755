// Files of paint programs: layered paint-program images (PSP) and animator pictures (PIC, CEL).
// Readers give a 32-bit top-down TRawImage and, when asked, what the file says of itself; a file
// that is damaged, truncated or inconsistent raises EInvalidGraphic and gives nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codecs/raster_formats.h"

namespace brm {

// Layered paint-program images, file versions 3 (its fifth program version) and later: the
// composite picture when the file keeps one uncompressed, run-length or deflate coded, else the
// first layer that holds pixels, placed on the canvas (transparent outside it). 8-bit paletted
// or grey and 24-bit colour; the layer's transparency mask becomes its alpha.
TRawImage ReadPspStream(const uint8_t* data, size_t size, TPictureFacts* facts = nullptr);

// Animator pictures: a 32-byte header (magic 0x9119, width, height, position, depth 8, no
// compression, data size), a 256-entry palette of 6-bit levels and the pixel indexes row by row.
TRawImage ReadAnimatorPicStream(const uint8_t* data, size_t size, TPictureFacts* facts = nullptr);

}  // namespace brm
