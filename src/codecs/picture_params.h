// The parameter record of picture reading and writing: what a read found and what a write should
// produce. The image pack (files/image_pack.h) and the format table's readers and writers
// (codecs/format_table.h) share it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codecs/picture_io.h"

namespace brm {

// One frame of a GIF file as a read reports it.
struct TImagePackGifFrame {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  int32_t DelayCs = 0;            // hundredths of a second, as stored
  uint8_t Disposal = 0;           // 0 none, 1 keep, 2 background, 3 previous
  int32_t TransparentIndex = -1;  // -1: none
  bool Interlaced = false;
  std::vector<uint32_t> Palette;  // the colours in effect for the frame (TColor32)
};

// The parameter record. Reads set the fields of the first group and those of their format; writes
// read the fields of the second group and those of their format.
struct TImagePackParams {
  // --- what the picture is (set by every read, read by every write) ---
  int32_t Width = 0, Height = 0;
  // Depth as bits per sample by samples per pixel: 1x1, 4x1, 8x1 (palette or grey), 8x3 (RGB),
  // 8x4 (RGB with alpha), 16x1 / 16x3 for files with 16-bit samples. A write chooses its depth by
  // these two numbers where its format has a choice.
  int BitsPerSample = 8;
  int SamplesPerPixel = 3;
  // Dots per inch (0: the file gives none).
  int32_t DpiX = 0, DpiY = 0;
  // The palette the file holds (TColor32 entries, alpha 255), empty for true-colour files. For a
  // paletted write, the colours to map to; empty: chosen for the picture.
  std::vector<uint32_t> Palette;

  // --- which picture of a many-picture file a read takes ---
  int32_t ImageIndex = 0;  // GIF frame or TIFF page, from 0

  // --- GIF ---
  int32_t GifImageCount = 0;  // frames in the file (reads)
  int32_t GifScreenWidth = 0, GifScreenHeight = 0;
  std::vector<TImagePackGifFrame> GifFrames;  // every frame's report (reads)
  // Reads: a frame is given alone at its own size; pixels of its transparent index take
  // GifFillColor (alpha 255). Writes: pixels of GifTransparentColor become the transparent index.
  uint32_t GifFillColor = 0xFFFFFFFF;
  bool GifTransparent = false;
  uint32_t GifTransparentColor = 0;  // TColor32, alpha ignored
  bool GifInterlaced = false;
  int32_t GifDelayCs = 0;     // delay of the frame written
  uint8_t GifDisposal = 0;    // disposal of the frame written
  int32_t GifLoopCount = -1;  // -1: no looping block; 0: endless

  // --- TIFF ---
  int32_t TiffPageCount = 0;  // pages in the file (reads)
  // The compression setting of the save options: 0 none, 1 CCITT modified Huffman, 2 Group 3
  // one-dimensional, 3 Group 3 two-dimensional, 4 Group 4, 5 PackBits, 6 LZW. The fax codings
  // write 1 bit by 1 sample.
  int TiffCompression = 6;
  // Writes: add the picture as the next page of an existing file instead of replacing it.
  bool TiffAppend = false;
  // Writes: the FillOrder tag, 1 most significant bit first (no tag), 2 least significant first.
  int TiffFillOrder = 1;

  // --- BMP ---
  // Header version of the writer, as the save options list them: 0 old Windows and 2 OS/2 1.x
  // (the 12-byte core header), 1 Windows 3.x or newer (the 40-byte information header), 3 OS/2
  // 2.x (the 64-byte header). 32-bit pictures go in 24 bits except with version 1. Extension
  // ".RLE" writes RLE (with the 40-byte header where the version's header has none).
  int BmpVersion = 1;
  bool BmpRle = false;

  // --- JPEG ---
  int JpegQuality = 75;   // 1..100
  int JpegSmoothing = 0;  // 0..100
  bool JpegProgressive = false;

  // --- PNG ---
  bool PngInterlaced = false;
  int PngFilter = -1;       // the writer's filter value: -1 default, 0 none ... 4 Paeth, 5 all
  int PngCompression = -1;  // zlib level 0..9, -1 default
  // Paletted writes: the palette entry nearest to PngBackground becomes transparent (tRNS) and is
  // also stored as the background colour.
  bool PngTransparent = false;
  uint32_t PngBackground = 0xFFFFFFFF;
  // Reads: each pixel is laid over PngBackground and becomes opaque, so that a picture with
  // transparency shows as it would on that colour instead of showing the colours kept under it.
  bool PngOverBackground = false;

  // --- TGA ---
  bool TgaCompressed = false;  // run-length packets

  // --- vector pictures (EPS, EMF, WMF, WPG) ---
  // Reads: drawn at the declared size while it holds at most this many pixels, else scaled down
  // to fit them (FitVectorSize).
  int64_t VectorPixels = DefaultVectorPixels;
  // Reads: asked every few hundredths of a second while an outside program draws the picture;
  // true stops the drawing and the read fails.
  std::function<bool()> StopDrawing;

  // --- icons and cursors ---
  // Reads: transparent pixels of the image read take this colour at alpha 0.
  uint32_t IconBackground = 0xFFFFFFFF;
};

// What one read produced, handed to the caller all at once (a read that fails gives nothing).
struct TPictureRead {
  TRawImage Image;
  TImagePackParams Params;
};

}  // namespace brm
