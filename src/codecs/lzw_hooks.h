// The image pack reads and writes GIF images and LZW-compressed TIFF strips only through these
// four replaceable routines. They start empty; the editor installs its codecs at start-up
// (InstallLzwCodecs of the files subsystem). Without them GIF and LZW-TIFF reads are aborted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace brm {

class TStream;

// Codec state kept between the row calls of the TIFF routines.
class TLzwState {
 public:
  virtual ~TLzwState() = default;
};

// Decodes one GIF image's LZW data (stream at its minimum-code-size byte) into width x height
// palette indexes. Failure leaves the stream position where it was. Returns the number of pixels
// written, counted in stored order (pass order when interlaced) from the first; the others are
// left untouched.
using TGifLzwDecode = size_t (*)(TStream& source, int32_t height, int32_t width, uint8_t* output, bool interlaced);
// Writes the minimum-code-size byte, the data sub-blocks and the block terminator.
using TGifLzwEncode = void (*)(TStream& target, int32_t height, int32_t width, bool interlaced, const uint8_t* pixels,
                               int32_t bitsPerPixel);
// Returns the next decoded row of rowBytes bytes of one strip, or nullptr on an error; a call
// with no data frees the state.
using TTiffLzwDecode = const uint8_t* (*)(const uint8_t* data, size_t dataSize, int32_t rowBytes,
                                          std::unique_ptr<TLzwState>& state);
// Appends one row to the strip's code stream; the call with no data ends the stream.
using TTiffLzwEncode = void (*)(const uint8_t* row, size_t count, TStream& target, std::unique_ptr<TLzwState>& state);

struct TLzwHooks {
  TGifLzwDecode GifDecode = nullptr;
  TGifLzwEncode GifEncode = nullptr;
  TTiffLzwDecode TiffDecode = nullptr;
  TTiffLzwEncode TiffEncode = nullptr;
};

// The pack's current hooks; each read or write copies them when it starts.
extern TLzwHooks DefaultLzwHooks;

}  // namespace brm
