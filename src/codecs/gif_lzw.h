// LZW coding of GIF image data: the decoder and encoder the image pack calls through its hooks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brm {

class TStream;

// Decodes one image's LZW data, starting at its minimum-code-size byte, into width x height
// palette indexes (rows top to bottom; interlaced images are put in GIF's pass order). On a
// bad code size or damaged data the stream is set back to where it was, which is how callers
// see the failure. Returns the number of pixels written, counted in stored order from the first:
// pixels the data leave out are not touched.
size_t GifLzwDecode(TStream& source, int32_t height, int32_t width, uint8_t* output, bool interlaced);

// Writes the minimum-code-size byte, the LZW data in sub-blocks of at most 254 bytes and the
// zero-length block terminator. Bits per pixel of 1 or less are coded with a code size of 2.
void GifLzwEncode(TStream& target, int32_t height, int32_t width, bool interlaced, const uint8_t* pixels,
                  int32_t bitsPerPixel);

// Rows of an interlaced image in the order they are stored.
void GifInterlaceOrder(int32_t height, int32_t* rows);

}  // namespace brm
