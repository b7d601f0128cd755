// Reading and writing picture files: the per-format readers and writers behind
// TBitmap32::LoadFromFile and SaveToFile and behind the save routines of the editor.
//
// Every reader turns a file into a 32-bit top-down image in TColor32 layout
// (alpha << 24 | red << 16 | green << 8 | blue). What decides a file's format is said once, in
// the format table (format_table.h): LoadPictureFile and LoadPictureStream go by the signature.
// A file that cannot be understood raises EInvalidGraphic with a message saying why; a file that
// cannot be opened raises EInOutError. No reader ever returns part of an image.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/pixel_buffer.h"

namespace brm {

// A decoded picture. Pixels holds Width * Height words, row 0 at the top. Files without an alpha
// channel give alpha 255 everywhere and HasAlpha false. BitsPerPixel is the depth the file stored
// (1, 4, 8, 16, 24, 32, 48, 64...), for callers that keep the colour depth of what they opened.
// Pixels is a TPixelBuffer so that readers can size it without clearing what they overwrite.
struct TRawImage {
  int32_t Width = 0, Height = 0;
  TPixelBuffer Pixels;
  int BitsPerPixel = 32;
  bool HasAlpha = false;
};

// Reads a picture file of any format the table recognises by its signature, or, when no
// signature claims it, of the format its extension names (see LoadPictureStream).
TRawImage LoadPictureFile(const std::string& fileName);
// The whole file. When `accept` is given it sees the first bytes (up to 16) first, and a file it
// refuses raises EInvalidGraphic without being read whole. EInOutError when the file cannot be
// opened or read, or is no regular file.
std::vector<uint8_t> ReadPictureFileBytes(const std::string& fileName,
                                          bool (*accept)(const uint8_t* head, size_t size) = nullptr);
// A picture file's bytes as a reader sees them: a small file read into memory, a large one mapped
// read-only, so that no copy of it is made and only the pages a reader touches are read. When
// `accept` is given it sees the first bytes (up to HeadBytes) before anything more is read, and
// a file it refuses raises EInvalidGraphic(`refusal`). EInOutError as ReadPictureFileBytes.
class TPictureFileBytes {
 public:
  static constexpr size_t HeadBytes = 4096;
  static constexpr size_t MappedFrom = size_t(16) << 20;
  explicit TPictureFileBytes(const std::string& fileName,
                             const std::function<bool(const uint8_t* head, size_t size)>& accept = {},
                             const std::string& refusal = "Invalid image");
  ~TPictureFileBytes();
  TPictureFileBytes(const TPictureFileBytes&) = delete;
  TPictureFileBytes& operator=(const TPictureFileBytes&) = delete;
  const uint8_t* Data() const { return mapped_ ? static_cast<const uint8_t*>(mapped_) : bytes_.data(); }
  size_t Size() const { return mapped_ ? mappedSize_ : bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
  void* mapped_ = nullptr;
  size_t mappedSize_ = 0;
};

// Reads a picture held in memory, recognised by its signature. Pictures that came with a file
// name (an album's item, a file) give it as `name`: when no signature claims the bytes, they are
// read as the format the name's extension names, so that formats without a signature of their
// own (PCX, Targa, a metafile without its placeable header) still read.
TRawImage LoadPictureStream(const uint8_t* data, size_t size, const std::string& name = std::string());

// Largest picture the readers accept, in pixels; larger headers are refused before anything is
// allocated. Fuzzing builds accept one megapixel: a few bytes of well packed data can legitimately
// declare a picture of the full limit, and filling one takes a large share of a second, so the
// fuzzer would spend its time writing pixels instead of trying inputs. Every limit and budget
// check still runs; the full limit is tested by the readers' own tests. Other limits on what a
// file may make a reader allocate are stated in terms of this one.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr int64_t MaxPicturePixels = int64_t(1) << 20;
#else
constexpr int64_t MaxPicturePixels = int64_t(1) << 28;
#endif

// Vector pictures (EPS, EMF, WMF, WPG) are drawn at the size they declare while it holds at most
// a budget of pixels (the editor's setting, this by default), and scaled down to fit it beyond.
constexpr int64_t DefaultVectorPixels = int64_t(1) << 24 < MaxPicturePixels ? int64_t(1) << 24 : MaxPicturePixels;
// The size a vector picture declared width x height is drawn at within `budget` pixels: its own
// size, or scaled down by one factor on both sides (each side at least 1) so that the pixels fit.
// False when nothing fits: a declared side below 1, or sides so unequal that the budget cannot
// hold the longer one.
bool FitVectorSize(double width, double height, int64_t budget, int32_t& fitWidth, int32_t& fitHeight);

// ---------------------------------------------------------------------------------------------
// Windows bitmap files

// Writes a 32-bit BMP (BITMAPINFOHEADER, bottom-up rows, alpha bytes kept as they are).
void SaveBitmapFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height);

struct TBitmapWriteOptions {
  // 1, 4 and 8 write a palette; 24 drops alpha; 32 keeps it.
  int BitsPerPixel = 32;
  // Colours of the palette for 1, 4 and 8 bits (TColor32, alpha ignored), at most 2^bits entries.
  // Empty: the picture's own colours when they fit, otherwise a palette chosen for the picture
  // (ChoosePalette, the same as for GIF and TIFF).
  // Pixels are written as the index of the nearest palette colour.
  std::vector<uint32_t> Palette;
  // Run-length compression (RLE8 for 8 bits, RLE4 for 4 bits); ignored for other depths.
  bool Rle = false;
  // Resolution stored in the header, pixels per metre (0: none given).
  int32_t XPelsPerMeter = 0, YPelsPerMeter = 0;
  // Header version, as the save options number them: 0 old Windows and 2 OS/2 1.x, both the
  // 12-byte core header (1, 4, 8 and 24 bits, no RLE, 3-byte palette entries); 1 Windows 3.x,
  // the 40-byte information header; 3 OS/2 2.x, the 64-byte header (1, 4, 8 and 24 bits).
  int HeaderVersion = 1;
};

void SaveBitmapFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height,
                    const TBitmapWriteOptions& options);
std::vector<uint8_t> EncodeBitmap(const uint32_t* bits, int32_t width, int32_t height,
                                  const TBitmapWriteOptions& options = {});

// ---------------------------------------------------------------------------------------------
// PNG files

enum class TPngColorType { Gray = 0, RGB = 2, Palette = 3, GrayAlpha = 4, RGBA = 6 };

struct TPngWriteOptions {
  TPngColorType ColorType = TPngColorType::RGBA;
  // Gray: 1, 2, 4, 8, 16; Palette: 1, 2, 4, 8; RGB, GrayAlpha, RGBA: 8, 16.
  int BitDepth = 8;
  bool Interlaced = false;
  // zlib level 0..9, or -1 for libpng's default.
  int CompressionLevel = -1;
  // libpng's filter flags (PNG_FILTER_NONE 0x08 ... PNG_ALL_FILTERS 0xF8), or -1 for its default.
  int Filters = -1;
  // Palette colour type: the palette (TColor32), at most 2^BitDepth entries; empty as for BMP.
  // Entries with alpha below 255 give a tRNS chunk when PaletteAlpha is set.
  std::vector<uint32_t> Palette;
  bool PaletteAlpha = false;
  // Background colour (bKGD), TColor32; written when HasBackground.
  bool HasBackground = false;
  uint32_t Background = 0;
  // Resolution (pHYs), pixels per metre; written when both are above 0.
  int32_t PixelsPerMetreX = 0, PixelsPerMetreY = 0;
};

void SavePngFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height,
                 const TPngWriteOptions& options = {});
std::vector<uint8_t> EncodePng(const uint32_t* bits, int32_t width, int32_t height,
                               const TPngWriteOptions& options = {});

// Dots per inch as pixels per metre, the unit of the BMP and PNG headers; 0 (none) for 0 or less.
inline int32_t PixelsPerMetre(int32_t dpi) { return dpi > 0 ? int32_t(std::lround(dpi / 0.0254)) : 0; }

// The transparent colour of SavePngFile that means "none": the file is then plain 8-bit RGB.
constexpr uint32_t NoTransparentColor = 0x1FFFFFFF;

// Writes the picture's colours (its own alpha is not read) as a PNG file whose transparency is an
// alpha channel: with NoTransparentColor 8-bit RGB; otherwise RGBA, alpha 0 exactly where a pixel's
// colour equals `transparentColour` (0x00BBGGRR, red in the low byte, only its low 24 bits
// compared) and 255 elsewhere. Raises Exception "Error Opening File <fileName>!" when the file
// cannot be created and "Error Writing PNG File!" when writing fails (a picture without pixels
// included); a failed write leaves no file behind. A resolution above 0 (pixels per metre) is
// written too.
void SavePngFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height,
                 uint32_t transparentColour, int32_t pixelsPerMetreX = 0, int32_t pixelsPerMetreY = 0);

// ---------------------------------------------------------------------------------------------
// JPEG files

struct TJpegWriteOptions {
  int Quality = 75;  // 1..100
  bool Progressive = false;
  int Smoothing = 0;                   // 0..100, the encoder's smoothing factor
  bool Grayscale = false;              // one component instead of YCbCr
  int32_t XDensity = 0, YDensity = 0;  // dots per inch in the JFIF header (0: none given)
};

void SaveJpegFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height,
                  const TJpegWriteOptions& options = {});
std::vector<uint8_t> EncodeJpeg(const uint32_t* bits, int32_t width, int32_t height,
                                const TJpegWriteOptions& options = {});

// ---------------------------------------------------------------------------------------------
// Per-format readers, for callers that already know the format (the format table's rows hold
// them).
TRawImage ReadBitmapStream(const uint8_t* data, size_t size);
TRawImage ReadPngStream(const uint8_t* data, size_t size);
TRawImage ReadJpegStream(const uint8_t* data, size_t size);

// The same JPEG reading, a band of rows at a time, for callers that stream the picture out
// (a converter writing another file) instead of keeping it. The sink receives the 32-bit pixels
// of rows FirstRow .. FirstRow + Rows - 1 of a Width x Height picture, from the top down, in
// memory that is reused for the next band. Returns the picture's Width, Height and BitsPerPixel
// with no Pixels. Raises as ReadJpegStream does; on damaged data the bands handed over before the
// damage stay handed over.
struct TJpegBand {
  const uint32_t* Pixels;
  int32_t Width, Height, FirstRow, Rows;
};
using TJpegBandSink = std::function<void(const TJpegBand& band)>;
TRawImage ReadJpegBands(const uint8_t* data, size_t size, const TJpegBandSink& band);

struct TPictureFacts;
// A JPEG file read as ReadJpegStream reads its bytes, a chunk at a time, so that the file is
// never held whole in memory; `facts` (when given) gets what its header says, as
// ProbePictureFacts gives for its bytes. Raises EInOutError as ReadPictureFileBytes does when the
// file cannot be opened or read, else as ReadJpegStream.
TRawImage ReadJpegFile(const std::string& fileName, TPictureFacts* facts = nullptr);

}  // namespace brm
