// TIFF files through libtiff: every page (classic and BigTIFF, either byte order), strips and
// tiles, chunky and planar samples, 1 to 32 bits a sample, signed and floating-point samples,
// every compression libtiff has (LZW through the image pack's hooks), and writing one or many
// pages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "codecs/lzw_hooks.h"
#include "codecs/picture_io.h"

namespace brm {

// Compression codes of the TIFF tag.
enum : uint16_t {
  tcUncompressed = 1,
  tcCcittRle = 2,
  tcCcittFax3 = 3,
  tcCcittFax4 = 4,
  tcLzw = 5,
  tcOldJpeg = 6,
  tcJpeg = 7,
  tcDeflate = 8,
  tcPackBits = 32773,
  tcDeflateOld = 32946,
  tcLzma = 34925,
  tcZstd = 50000,
  tcWebp = 50001
};

struct TTiffPage {
  TRawImage Image;
  uint16_t Compression = tcUncompressed;
  uint16_t Photometric = 2;
  double XResolution = 0, YResolution = 0;     // dots per ResolutionUnit
  uint16_t ResolutionUnit = 2;                 // 1 none, 2 inch, 3 centimetre
  int BitsPerSample = 8, SamplesPerPixel = 3;  // as stored
  std::vector<uint32_t> Palette;               // the colour map of a paletted page (TColor32)
};

// A resolution of the page (its XResolution or YResolution) in dots per inch, rounded; 0 when the
// value is none that makes sense (0, negative, not a number or absurdly large).
int32_t TiffDotsPerInch(const TTiffPage& page, double resolution);

// Reads every page. Raises EInvalidGraphic for a damaged file or one whose compression or
// sample layout is not supported (the message says which), EInvalidGraphic ("LZW support is
// not installed") for LZW data when the hooks are empty.
std::vector<TTiffPage> ReadTiff(const uint8_t* data, size_t size, const TLzwHooks& hooks = DefaultLzwHooks);
// Page `index` (from 0) alone; EInvalidGraphic when the file has fewer pages.
TTiffPage ReadTiffPage(const uint8_t* data, size_t size, int32_t index, const TLzwHooks& hooks = DefaultLzwHooks);
// The first page (the per-format reader of LoadPictureStream).
TRawImage ReadTiffStream(const uint8_t* data, size_t size);
// Number of pages, without decoding them.
int32_t TiffPageCount(const uint8_t* data, size_t size);
// Width and height of every page as its directory declares them, without decoding the pages.
std::vector<std::pair<int64_t, int64_t>> TiffPageSizes(const uint8_t* data, size_t size);
// Decodes the pages one at a time in file order and hands each to `visit` with its number (from
// 0); the page is valid during the call only. `visit` returns false to stop. Raises as ReadTiff.
void ForEachTiffPage(const uint8_t* data, size_t size, const std::function<bool(int32_t, TTiffPage&)>& visit,
                     const TLzwHooks& hooks = DefaultLzwHooks);

struct TTiffWriteOptions {
  // tcUncompressed, tcLzw, tcPackBits, tcDeflate or tcLzma at every depth; the fax codings at 1 bit; tcJpeg
  // at 24 bits.
  uint16_t Compression = tcLzw;
  // 1 (black and white), 4 or 8 (palette, up to 16 or 256 colours), 24 (RGB) or 32 (RGB with
  // alpha).
  int BitsPerPixel = 24;
  std::vector<uint32_t> Palette;  // for 4 and 8 bits: the colours to map to; empty: chosen per page
  bool Predictor = false;         // horizontal differencing for LZW and Deflate (8 bits a sample)
  double XResolution = 72, YResolution = 72;
  int32_t RowsPerStrip = 0;  // 0: strips of about 64 KiB
  bool Fax2D = false;        // tcCcittFax3: two-dimensional coding (else one-dimensional)
  // FillOrder tag: 1 (the default, not written) most significant bit first, 2 least significant
  // bit first (the coded bytes are stored bit-reversed).
  uint16_t FillOrder = 1;
};

// One 32-bit picture per page; pages of different sizes are allowed.
std::vector<uint8_t> EncodeTiff(const std::vector<TRawImage>& pages, const TTiffWriteOptions& options = {},
                                const TLzwHooks& hooks = DefaultLzwHooks);
// Adds the pages after the last page of the TIFF file held in `file` (classic or BigTIFF), keeping
// the pages it has as they are. Raises EInvalidGraphic when `file` is not a readable TIFF file.
void AppendTiffPages(std::vector<uint8_t>& file, const std::vector<TRawImage>& pages,
                     const TTiffWriteOptions& options = {}, const TLzwHooks& hooks = DefaultLzwHooks);
void SaveTiffFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height,
                  const TTiffWriteOptions& options = {});

}  // namespace brm
