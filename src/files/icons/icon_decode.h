// Decoding of icon and cursor images: the icon file layout, the pixel decoders of each colour
// depth, the transparency rules, and the thumbnail strip of an icon or cursor file.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "codecs/picture_io.h"
#include "platform/pixel_buffer.h"
#include "platform/stream.h"
#include "raster/color32.h"

namespace brm {

// A plain 32-bit picture (row 0 at the top) with the few bitmap operations the icon readers use.
// Pixel writes outside the picture are ignored, reads outside give 0.
class TIconPicture {
 public:
  TIconPicture() = default;
  TIconPicture(int32_t w, int32_t h) { SetSize(w, h); }
  // A new size clears every pixel to `fill`; the same size keeps the pixels.
  bool SetSize(int32_t w, int32_t h, TColor32 fill = 0);
  // A new size whose pixels are left as the memory holds them: the caller writes every pixel
  // before any is read (a decoder that fills what it does not cover). The same size keeps them.
  bool SetSizeForOverwrite(int32_t w, int32_t h);
  // A copy of the w x h pixels at bits (row 0 at the top).
  void Assign(const TColor32* bits, int32_t w, int32_t h);
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  TColor32* Bits() { return pixels_.data(); }
  const TColor32* Bits() const { return pixels_.data(); }
  const TPixelBuffer& Pixels() const { return pixels_; }
  void Clear(TColor32 c);
  TColor32 GetPixelS(int32_t x, int32_t y) const;
  void SetPixelS(int32_t x, int32_t y, TColor32 c);
  void Assign(const TIconPicture* other) { *this = other ? *other : TIconPicture(); }

 private:
  int32_t width_ = 0, height_ = 0;
  TPixelBuffer pixels_;
};

// Where a decoder writes: a top-down buffer of width x height pixels.
struct TPixelTarget {
  TColor32* Bits = nullptr;
  int32_t Width = 0, Height = 0;
};
template <class TBitmap>
TPixelTarget PixelsOf(TBitmap& b) {
  return {b.Bits(), b.Width(), b.Height()};
}
// A copy of a bitmap's pixels as a plain picture.
template <class TBitmap>
TIconPicture PictureOf(const TBitmap& b) {
  TIconPicture p;
  p.Assign(b.Bits(), b.Width(), b.Height());
  return p;
}

// The program palette as the icon readers see it: 256 colours, alpha 255.
using TIconPalette = std::array<TColor32, 256>;

// The standard 16-colour table the readers put into entries 0 to 15 for two-colour icons
// (grey 128 at entry 7, silver 192 at entry 8).
extern const std::array<TColor32, 16> StandardIconColours;

// Colour-count code of a bit count: 32 for 32 bits, else 2 to the power of the bit count, 257
// when that exceeds 256.
int32_t IconColourCode(int32_t bitCount);
// The thumbnail tag word: width in bits 24-31, height in 16-23, colour code - 1 in 0-15.
uint32_t IconTagWord(int32_t width, int32_t height, int32_t colours);
// Bytes of one icon image (information header, colour table, pixels and mask) of that size and
// colour code.
int64_t IconImageSize(int32_t width, int32_t height, int32_t colours);

// Two readings of the same pixels: the thumbnail flavour paints an ordinary picture (transparent
// pixels take the interface background), the record flavour a bitmap with alpha (transparent
// pixels take the paper colour at alpha 0, screen-inverting ones alpha 1).
enum class TIconFlavour { Thumbnail, Record };

struct TIconImageInfo {
  int64_t Offset = 0;        // file offset of the image
  int32_t Width = 0;         // pixels per row
  int32_t Height = 0;        // pixel rows (half the stored height)
  int32_t Colours = 0;       // colour-count code
  int32_t TableEntries = 0;  // colour-table entries stored
  bool Png = false;          // the image is a PNG stream
  int64_t End = 0;           // where the image's mask ends
};

// Largest side of a bitmap image in an icon file; larger headers are refused as "Invalid image".
constexpr int32_t MaxIconSide = 1024;
// Most pixels one file may make the readers decode in all (a directory or an animation can name
// the same image any number of times); past it the reading ends with "Invalid image".
constexpr int64_t MaxDecodedPixels = std::min(int64_t(1) << 24, MaxPicturePixels);

// Reads the header of the image at `offset`. A short read raises EReadError; an image of no
// pixels or of absurd size raises EInvalidGraphic("Invalid image").
TIconImageInfo ReadIconImageHeader(TStream& s, int64_t offset);

// Gives every pixel of the target the colour.
void FillPixels(TPixelTarget target, TColor32 colour);

// True when the stream of `size` bytes holds the image's header, colour table and pixel rows (a
// mask cut short is allowed: its pass reports it). The pixels of such an image are stored
// uncompressed, so an image whose rows lie past the end cannot be filled; the readers that size a
// picture from the header refuse it before allocating, with the read error of the end of the data.
// PNG images are bounded by ReadIconImageHeader itself.
bool IconPixelsInFile(const TIconImageInfo& info, int64_t size);

// Loads the colour table into `palette` by the readers' rules, then decodes the pixels and the
// mask into `target` (pixels that fall outside the target are dropped). An error inside the pixel
// pass or the mask pass is handed to onError and ends that pass only; pixels already decoded
// stay. A PNG image is decoded whole (its alpha is its transparency).
// With `unset`, the target's pixels are taken to hold nothing yet: every pixel the pixel pass does
// not write (outside the image, or past the row where a read error ended the pass) is given that
// colour before the mask pass, as if the target had been filled with it first.
void DecodeIconImage(TStream& s, const TIconImageInfo& info, TIconFlavour flavour, TIconPalette& palette,
                     TColor32 transparent, TPixelTarget target,
                     const std::function<void(const std::exception&)>& onError,
                     std::optional<TColor32> unset = std::nullopt);

// One thumbnail of the preview strip.
struct TIconThumbnail {
  TIconPicture Picture;  // the image at its own size
  uint32_t Tag = 0;      // the tag word
  int32_t Left = 0, Top = 0, Width = 36, Height = 36;
  bool Stretch = false;  // shown stretched into its cell (images above 32 pixels)
};

struct TIconThumbnailStrip {
  std::vector<TIconThumbnail> Thumbnails;
  uint32_t FirstIconTag = 0;
};

// Reads every image of an icon or cursor file into thumbnails laid out for a preview box of the
// given width. Transparent pixels take bkColor. Errors are handed to onError (the caller shows
// them); the thumbnails made before an error stay.
TIconThumbnailStrip ReadIconThumbnails(const std::string& fileName, int32_t previewWidth, TColor32 bkColor,
                                       TIconPalette& programPalette,
                                       const std::function<void(const std::exception&)>& onError);
// The same for an icon or cursor file held in memory.
TIconThumbnailStrip ReadIconThumbnails(TStream& s, int32_t previewWidth, TColor32 bkColor, TIconPalette& programPalette,
                                       const std::function<void(const std::exception&)>& onError);

}  // namespace brm
