// Further raster formats of the image pack: Truevision TGA, ZSoft PCX and the portable anymaps
// (PBM, PGM, PPM), each read from memory and written from a 32-bit picture; and a probe that
// reports what a BMP, PNG or JPEG header says about depth, palette and resolution.
//
// Readers give a 32-bit top-down TRawImage and, when asked, what the file says of itself; a file
// that is damaged, truncated or inconsistent raises EInvalidGraphic and gives nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codecs/picture_io.h"

namespace brm {

// What a file says about its picture beyond the pixels.
struct TPictureFacts {
  int BitsPerSample = 8;
  int SamplesPerPixel = 3;
  std::vector<uint32_t> Palette;  // TColor32 entries, alpha 255; empty for true colour
  int32_t DpiX = 0, DpiY = 0;     // 0: not given
};

// ---------------------------------------------------------------------------------------------
// TGA: colour-mapped (8 and 16-bit indexes), true colour (15, 16, 24, 32 bits) and grey (8 bits,
// 16 bits grey with alpha), raw or run-length, any origin corner.
TRawImage ReadTgaStream(const uint8_t* data, size_t size, TPictureFacts* facts = nullptr);

struct TTgaWriteOptions {
  // 8 (colour-mapped), 24 or 32 (with alpha).
  int BitsPerPixel = 24;
  std::vector<uint32_t> Palette;  // for 8 bits; empty: the picture's colours or a chosen palette
  bool Rle = false;
};
std::vector<uint8_t> EncodeTga(const uint32_t* bits, int32_t width, int32_t height,
                               const TTgaWriteOptions& options = {});

// ---------------------------------------------------------------------------------------------
// PCX: 1, 2, 4 and 8 bits in one plane, 1 bit in 2 to 4 planes, 8 bits in 3 or 4 planes.
TRawImage ReadPcxStream(const uint8_t* data, size_t size, TPictureFacts* facts = nullptr);

struct TPcxWriteOptions {
  // 1 (one plane), 4 (four 1-bit planes), 8 (one plane with the 256-entry palette) or 24 (three
  // planes).
  int BitsPerPixel = 24;
  std::vector<uint32_t> Palette;  // for 1, 4 and 8 bits; empty: chosen for the picture
  int32_t DpiX = 0, DpiY = 0;
};
std::vector<uint8_t> EncodePcx(const uint32_t* bits, int32_t width, int32_t height,
                               const TPcxWriteOptions& options = {});

// ---------------------------------------------------------------------------------------------
// Portable anymaps: P1 to P6, maximum values 1 to 65535.
TRawImage ReadPnmStream(const uint8_t* data, size_t size, TPictureFacts* facts = nullptr);

enum class TPnmKind { Bitmap, Graymap, Pixmap };  // P4, P5, P6
// Graymaps take the luminance (299 red, 587 green, 114 blue, rounded); bitmaps set a pixel black
// when its luminance is below 128.
std::vector<uint8_t> EncodePnm(const uint32_t* bits, int32_t width, int32_t height, TPnmKind kind);

// ---------------------------------------------------------------------------------------------
// Screen dumps of a home computer: 256 x 192 pixels, a 6144-byte bitmap in its interleaved row
// order and 768 attribute bytes (ink, paper and brightness of each 8 x 8 cell); a file of the
// bitmap alone is black ink on white paper.
TRawImage ReadScrStream(const uint8_t* data, size_t size, TPictureFacts* facts = nullptr);

// GEM bit images: 1 to 8 planes, pattern runs, solid runs, bit strings and repeated lines; more
// than one plane needs the palette of the extended ("XIMG") header.
TRawImage ReadGemStream(const uint8_t* data, size_t size, TPictureFacts* facts = nullptr);

// ---------------------------------------------------------------------------------------------
// Facts of a BMP, PNG or JPEG file from its headers alone; other data give the defaults.
TPictureFacts ProbePictureFacts(const uint8_t* data, size_t size);

}  // namespace brm
