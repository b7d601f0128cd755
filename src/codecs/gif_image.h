// GIF files: every frame with its palette, position, delay, disposal and transparency, the loop
// count of the looping block, and writing one or many frames. The LZW coding goes through the
// image pack's hooks (lzw_hooks.h), so nothing is read or written until the codecs are installed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codecs/lzw_hooks.h"
#include "codecs/picture_io.h"
#include "platform/pixel_buffer.h"

namespace brm {

// Disposal methods of the graphic control extension.
enum : uint8_t { gdNone = 0, gdKeep = 1, gdBackground = 2, gdPrevious = 3 };

struct TGifFrame {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  TByteBuffer Indexes;            // Width x Height palette indexes, rows top to bottom
  std::vector<uint32_t> Palette;  // the colours in effect (local table, else the global one), TColor32
  bool LocalPalette = false;
  int32_t TransparentIndex = -1;  // -1: none
  int32_t DelayCs = 0;            // hundredths of a second
  uint8_t Disposal = gdNone;
  bool Interlaced = false;
};

struct TGifFile {
  int32_t ScreenWidth = 0, ScreenHeight = 0;
  std::vector<uint32_t> GlobalPalette;  // empty when the file has none
  int32_t BackgroundIndex = 0;
  int32_t LoopCount = -1;  // -1: no looping block; 0: endless
  std::string Comment;     // the comment extensions joined
  std::vector<TGifFrame> Frames;
};

// Reads every frame. Raises EInvalidGraphic for a file that is not a GIF, a frame whose data do
// not decode, or a picture larger than MaxPicturePixels; raises EInvalidGraphic
// ("GIF support is not installed") when the LZW hooks are empty.
TGifFile ReadGif(const uint8_t* data, size_t size, const TLzwHooks& hooks = DefaultLzwHooks);

// False when a frame's data or an extension runs past the end of the file (a truncated file,
// which ReadGif still reads as far as it goes). A missing trailer after complete blocks is no
// damage.
bool GifDataComplete(const uint8_t* data, size_t size);
// The frames as whole pictures of the logical screen, each composed over the ones before it as
// the disposal methods say; uncovered and transparent pixels have alpha 0.
std::vector<TRawImage> ComposeGifFrames(const TGifFile& gif);
// The same frames handed one at a time to `visit` (frame number, picture): one canvas serves every
// frame, so no frame is copied. The picture is valid during the call only; `visit` may take the
// pixels of the last frame.
void ComposeGifFrames(const TGifFile& gif, const std::function<void(size_t, TRawImage&)>& visit);

// The first frame composed on its logical screen (the per-format reader of LoadPictureStream).
TRawImage ReadGifStream(const uint8_t* data, size_t size);

// Writes the file: the header, the global palette (when given), the looping block (LoopCount
// >= 0), then per frame its control extension (when it has a delay, a disposal or a transparent
// colour), its descriptor, its local palette and its LZW data.
std::vector<uint8_t> EncodeGif(const TGifFile& gif, const TLzwHooks& hooks = DefaultLzwHooks);

struct TGifWriteOptions {
  bool Interlaced = false;
  bool Transparent = false;
  uint32_t TransparentColor = 0;  // TColor32, alpha ignored; pixels of this colour become transparent
  // A fixed palette to map the picture to (e.g. the program palette); empty: the picture's own
  // colours when at most 256, else a palette chosen for the picture.
  std::vector<uint32_t> Palette;
  int32_t BitsPerPixel = 8;  // 1, 4 or 8: the most colours the palette may hold
};

// One 32-bit picture as a frame at (0, 0) with its own palette, indexes and transparency.
TGifFrame MakeGifFrame(const uint32_t* bits, int32_t width, int32_t height, const TGifWriteOptions& options = {});
// One 32-bit picture as a single-frame GIF.
std::vector<uint8_t> EncodeGifImage(const uint32_t* bits, int32_t width, int32_t height,
                                    const TGifWriteOptions& options = {});
void SaveGifFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height,
                 const TGifWriteOptions& options = {});

}  // namespace brm
