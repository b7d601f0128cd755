// The format table's readers and writers: per format, the file to a picture and its parameter
// record, and back.
#include "codecs/format_codecs.h"

#include <sys/stat.h>
#include <algorithm>
#include <cmath>

#include "codecs/color_quantize.h"
#include "codecs/gif_image.h"
#include "codecs/magick_bridge.h"
#include "codecs/metafile_writers.h"
#include "codecs/picture_io_internal.h"
#include "codecs/postscript_reader.h"
#include "codecs/raw_deflate.h"
#include "codecs/tiff_image.h"
#include "platform/exceptions.h"

namespace brm {

namespace {

// The palette of a paletted write: the record's (cut to what the depth holds), else chosen for the
// picture.
std::vector<uint32_t> WritePalette(const TRawImage& img, const TImagePackParams& p, int bits) {
  // The depth sets the largest table: 1 bit gives 2 colours, 4 bits 16 and 8 bits 256. A record
  // with 300 colours written at 4 bits keeps its first 16.
  const size_t most = size_t(1) << bits;
  if (!p.Palette.empty()) {
    std::vector<uint32_t> pal(p.Palette.begin(), p.Palette.begin() + std::ptrdiff_t(std::min(most, p.Palette.size())));
    // Makes the entries opaque whatever alpha the record held. PngOptionsFor relies on this when
    // it marks one entry transparent by clearing its alpha.
    for (uint32_t& c : pal) c |= 0xFF000000u;
    return pal;
  }
  return ChoosePalette(img.Pixels.data(), img.Pixels.size(), int(most));
}

// Depth of a paletted or true-colour write: 1, 4, 8 (one sample) or 24 / 32.
int DepthOf(const TImagePackParams& p) {
  // In-between depths round up to one that can be written: 2 bits become 4 and 5 become 8. Without
  // exactly one sample the picture is true colour, so a record with 0 samples gives 24 bits.
  if (p.SamplesPerPixel == 1) return p.BitsPerSample <= 1 ? 1 : p.BitsPerSample <= 4 ? 4 : 8;
  return p.SamplesPerPixel >= 4 ? 32 : 24;
}

// The callers finish encoding before they call this, so an encoder that throws leaves a file
// already under that name untouched.
void SaveBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  picture_detail::WriteWholeFile(fileName, bytes);
}

std::vector<uint8_t> EncodeBmpFor(const TRawImage& img, const TImagePackParams& p, bool rle) {
  TBitmapWriteOptions o;
  o.BitsPerPixel = DepthOf(p);
  // Run-length bitmaps exist for 4 and 8 bits per pixel, so an RLE write of a 1-bit or true-colour
  // record moves to 8. This must come before the palette is chosen, since the depth sets its size.
  if (rle && o.BitsPerPixel != 4) o.BitsPerPixel = 8;
  if (o.BitsPerPixel <= 8) o.Palette = WritePalette(img, p, o.BitsPerPixel);
  // Either the caller or the record can ask for run lengths; the plain writer passes false and
  // still honours the record.
  o.Rle = rle || p.BmpRle;
  o.HeaderVersion = p.BmpVersion;
  // Only the Windows 3.x header holds 32 bits; the core headers (old Windows, OS/2 1.x) no RLE.
  if (o.HeaderVersion != 1 && o.BitsPerPixel == 32) o.BitsPerPixel = 24;
  if (o.Rle && (o.HeaderVersion == 0 || o.HeaderVersion == 2)) o.HeaderVersion = 1;
  o.XPelsPerMeter = PixelsPerMetre(p.DpiX);
  o.YPelsPerMeter = PixelsPerMetre(p.DpiY);
  return EncodeBitmap(img.Pixels.data(), img.Width, img.Height, o);
}

TPngWriteOptions PngOptionsFor(const TRawImage& img, const TImagePackParams& p) {
  TPngWriteOptions o;
  const int depth = DepthOf(p);
  o.Interlaced = p.PngInterlaced;
  // A negative level becomes -1, the encoder's own default, and one above 9 is cut to 9.
  o.CompressionLevel = p.PngCompression < 0 ? -1 : std::min(p.PngCompression, 9);
  // One flag per row filter. The last entry, 0xF8, is the other five combined (0x08 + 0x10 + 0x20
  // + 0x40 + 0x80), so setting 5 allows them all; a setting outside 0 to 5 gives -1.
  static const int kFilters[6] = {0x08, 0x10, 0x20, 0x40, 0x80, 0xF8};
  o.Filters = p.PngFilter >= 0 && p.PngFilter <= 5 ? kFilters[p.PngFilter] : -1;
  o.PixelsPerMetreX = PixelsPerMetre(p.DpiX);
  o.PixelsPerMetreY = PixelsPerMetre(p.DpiY);
  if (depth <= 8) {
    o.ColorType = TPngColorType::Palette;
    o.BitDepth = depth;
    o.Palette = WritePalette(img, p, depth);
    if (p.PngTransparent) {
      // The palette entries are opaque, so the background is made opaque too and the match depends
      // on the colour alone.
      uint32_t bg = p.PngBackground | 0xFF000000u;
      const uint8_t index = MapToPalette(&bg, 1, o.Palette)[0];
      // Clears the alpha and keeps the colour: 0xFFC0C0C0 becomes 0x00C0C0C0. The entry is the one
      // the background maps to, which need not equal the background when the palette lacks that
      // colour.
      o.Palette[index] &= 0x00FFFFFFu;
      o.PaletteAlpha = true;
      o.HasBackground = true;
      o.Background = p.PngBackground;
    }
  } else {
    // Four samples per pixel keep the alpha channel; other true-colour records are written without
    // it.
    o.ColorType = depth == 32 ? TPngColorType::RGBA : TPngColorType::RGB;
  }
  return o;
}

// Settings 2 and 3 share one TIFF compression code and are told apart by the Fax2D option that
// WriteTiffFor sets. A number not listed, 6 among them, means LZW.
uint16_t TiffCompressionOf(int setting) {
  switch (setting) {
    case 0: return tcUncompressed;
    case 1: return tcCcittRle;
    case 2:
    case 3: return tcCcittFax3;
    case 4: return tcCcittFax4;
    case 5: return tcPackBits;
    default: return tcLzw;
  }
}

void WriteTiffFor(const std::string& fileName, const TRawImage& img, const TImagePackParams& p, int setting) {
  TTiffWriteOptions o;
  o.Compression = TiffCompressionOf(setting);
  o.Fax2D = setting == 3;
  o.FillOrder = p.TiffFillOrder == 2 ? 2 : 1;
  // The CCITT methods code black-and-white pixels, so settings 1 to 4 force one bit per pixel
  // whatever depth the record asks for.
  const bool fax = setting >= 1 && setting <= 4;
  const int depth = fax ? 1 : DepthOf(p);
  o.BitsPerPixel = depth;
  if (depth == 4 || depth == 8) o.Palette = WritePalette(img, p, depth);
  // A record without a resolution is written at 72 dots per inch.
  o.XResolution = p.DpiX > 0 ? p.DpiX : 72;
  o.YResolution = p.DpiY > 0 ? p.DpiY : 72;
  struct stat st {};
  // Appends only to an existing regular file with content. A missing or empty file has no pages to
  // extend, so it is written as a new one below.
  if (p.TiffAppend && stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    // The old pages and the new one are joined in memory and the whole file is written back, so a
    // failure while reading or joining happens before the file is touched.
    std::vector<uint8_t> file = ReadPictureFileBytes(fileName);
    AppendTiffPages(file, {img}, o);
    SaveBytes(fileName, file);
    return;
  }
  SaveBytes(fileName, EncodeTiff({img}, o));
}

TGifWriteOptions GifOptionsOf(const TRawImage& img, const TImagePackParams& p) {
  TGifWriteOptions o;
  o.Interlaced = p.GifInterlaced;
  o.Transparent = p.GifTransparent;
  o.TransparentColor = p.GifTransparentColor;
  o.BitsPerPixel = DepthOf(p) <= 8 ? DepthOf(p) : 8;
  // Only a palette from the record is handed on; without one the option stays empty and no palette
  // is chosen here.
  if (!p.Palette.empty()) o.Palette = WritePalette(img, p, o.BitsPerPixel);
  return o;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Readers

int PaletteIndexBits(size_t n) {
  // Finds the smallest b with 2^b >= n, held to 1 to 8: 0 to 2 colours give 1, 3 give 2, 17 give
  // 5, and 300 still give 8.
  int b = 1;
  while ((size_t(1) << b) < n && b < 8) ++b;
  return b;
}

// The size is taken from the decoded picture, not from the facts, so the record agrees with the
// pixels a caller gets.
void TakePictureFacts(TImagePackParams& p, const TPictureFacts& f, const TRawImage& image) {
  p.BitsPerSample = f.BitsPerSample;
  p.SamplesPerPixel = f.SamplesPerPixel;
  p.Palette = f.Palette;
  p.DpiX = f.DpiX;
  p.DpiY = f.DpiY;
  p.Width = image.Width;
  p.Height = image.Height;
}

TRawImage DecodeBitmapFacts(const uint8_t* d, size_t n, TPictureFacts* f) {
  TRawImage img = ReadBitmapStream(d, n);
  // The facts are filled only after the decoding has succeeded, and a caller that does not need
  // them may pass null.
  if (f) *f = ProbePictureFacts(d, n);
  return img;
}

TRawImage DecodePngFacts(const uint8_t* d, size_t n, TPictureFacts* f) {
  TRawImage img = ReadPngStream(d, n);
  if (f) *f = ProbePictureFacts(d, n);
  return img;
}

TRawImage DecodeJpegFacts(const uint8_t* d, size_t n, TPictureFacts* f) {
  TRawImage img = ReadJpegStream(d, n);
  if (f) *f = ProbePictureFacts(d, n);
  return img;
}

TRawImage DecodeSkin(const uint8_t* d, size_t n, TPictureFacts* f) {
  std::vector<uint8_t> bmp;
  try {
    // The limit leaves room for the largest allowed picture at 4 bytes a pixel plus 4096 bytes for
    // headers and palette, so a small file cannot inflate without bound.
    bmp = InflateRaw(d, n, size_t(MaxPicturePixels) * 4 + 4096);
  } catch (const EInvalidGraphic&) {
    // Caught ahead of the general clause so that this error keeps its own message.
    throw;
  } catch (const Exception&) {
    throw EInvalidGraphic("Invalid image: the skin's data do not inflate");
  }
  TRawImage img = ReadBitmapStream(bmp.data(), bmp.size());
  // A skin is taken as a true-colour picture without palette or resolution.
  if (f) *f = TPictureFacts{};
  return img;
}

void ReadGifPicture(const TPictureFormat&, const TPictureSource& source, TPictureRead& r, bool pixels) {
  const TGifFile gif = ReadGif(source.Data, source.Size);
  if (!GifDataComplete(source.Data, source.Size)) throw EInvalidGraphic("Invalid GIF image: the file ends early");
  if (gif.Frames.empty()) throw EInvalidGraphic("GIF: the file holds no picture");
  TImagePackParams& p = r.Params;
  p.GifImageCount = int32_t(gif.Frames.size());
  p.GifScreenWidth = gif.ScreenWidth;
  p.GifScreenHeight = gif.ScreenHeight;
  p.GifLoopCount = gif.LoopCount;
  // The record may come in with frames from an earlier read.
  p.GifFrames.clear();
  for (const TGifFrame& f : gif.Frames)
    p.GifFrames.push_back(
        {f.Left, f.Top, f.Width, f.Height, f.DelayCs, f.Disposal, f.TransparentIndex, f.Interlaced, f.Palette});
  // ImageIndex counts from 0 and the message from 1: index 3 in a file of 3 frames reports that
  // frame 4 is missing.
  if (p.ImageIndex < 0 || p.ImageIndex >= p.GifImageCount)
    throw EInvalidGraphic("GIF: the file has no frame " + std::to_string(p.ImageIndex + 1));
  const TGifFrame& f = gif.Frames[size_t(p.ImageIndex)];
  p.Width = f.Width;
  p.Height = f.Height;
  p.BitsPerSample = PaletteIndexBits(f.Palette.size());
  p.SamplesPerPixel = 1;
  p.Palette = f.Palette;
  // GIF stores no dots per inch, so 0 stands for an unknown resolution.
  p.DpiX = p.DpiY = 0;
  p.GifTransparent = f.TransparentIndex >= 0;
  // A transparent index beyond the palette has no colour to report, so the colour is 0 while
  // GifTransparent stays set.
  p.GifTransparentColor =
      p.GifTransparent && size_t(f.TransparentIndex) < f.Palette.size() ? f.Palette[size_t(f.TransparentIndex)] : 0;
  p.GifInterlaced = f.Interlaced;
  p.GifDelayCs = f.DelayCs;
  p.GifDisposal = f.Disposal;
  if (!pixels) return;
  r.Image.Width = f.Width;
  r.Image.Height = f.Height;
  // This is the depth of the source; Pixels holds full 32-bit colours.
  r.Image.BitsPerPixel = 8;
  r.Image.Pixels.resize(f.Indexes.size());
  for (size_t i = 0; i < f.Indexes.size(); ++i) {
    const uint8_t idx = f.Indexes[i];
    // Transparent pixels take the record's fill colour, made opaque. An index past the end of the
    // palette becomes opaque black instead of reading beyond it.
    r.Image.Pixels[i] = int32_t(idx) == f.TransparentIndex ? (p.GifFillColor | 0xFF000000u)
                        : idx < f.Palette.size()           ? f.Palette[idx] | 0xFF000000u
                                                           : 0xFF000000u;
  }
}

void ReadTiffPicture(const TPictureFormat&, const TPictureSource& source, TPictureRead& r, bool pixels) {
  TImagePackParams& p = r.Params;
  p.TiffPageCount = TiffPageCount(source.Data, source.Size);
  // The count is already in the record when a wrong page number throws. Like GIF frames, pages
  // count from 0 and are named from 1.
  if (p.ImageIndex < 0 || p.ImageIndex >= p.TiffPageCount)
    throw EInvalidGraphic("TIFF: the file has no page " + std::to_string(p.ImageIndex + 1));
  TTiffPage page = ReadTiffPage(source.Data, source.Size, p.ImageIndex);
  p.Width = page.Image.Width;
  p.Height = page.Image.Height;
  p.BitsPerSample = page.BitsPerSample;
  p.SamplesPerPixel = page.SamplesPerPixel;
  p.Palette = page.Palette;
  p.DpiX = TiffDotsPerInch(page, page.XResolution);
  p.DpiY = TiffDotsPerInch(page, page.YResolution);
  // The reverse of TiffCompressionOf, so a file read and saved keeps its kind of compression. Both
  // Group 3 settings read back as 2, and a method without a setting becomes 6, LZW.
  p.TiffCompression = page.Compression == tcUncompressed ? 0
                      : page.Compression == tcCcittRle   ? 1
                      : page.Compression == tcCcittFax3  ? 2
                      : page.Compression == tcCcittFax4  ? 4
                      : page.Compression == tcPackBits   ? 5
                                                         : 6;
  // The page's picture is moved out last, because its width and height are read from it above.
  if (pixels) r.Image = std::move(page.Image);
}

void ReadLibraryPicture(const TPictureFormat& format, const TPictureSource& source, TPictureRead& r, bool) {
  // The library never sees a file whose content is not of the format the name says.
  if (format.Signature && !format.Signature(source.Data, source.Size)) throw EInvalidGraphic("Invalid image");
  TPictureFacts facts;
  r.Image = ReadWithMagick(source.Data, source.Size, format.Coder, &facts, r.Params.VectorPixels);
  TakePictureFacts(r.Params, facts, r.Image);
}

void ReadPostScriptPicture(const TPictureFormat& format, const TPictureSource& source, TPictureRead& r, bool) {
  if (format.Signature && !format.Signature(source.Data, source.Size)) throw EInvalidGraphic("Invalid image");
  TPictureFacts facts;
  TPostScriptDrawing drawing;
  // The drawing gets the caller's pixel limit and its means to stop the work.
  drawing.MaxPixels = r.Params.VectorPixels;
  drawing.Stop = r.Params.StopDrawing;
  r.Image = ReadPostScript(source.FileName, source.Data, source.Size, drawing, &facts);
  TakePictureFacts(r.Params, facts, r.Image);
}

// ---------------------------------------------------------------------------------------------
// Writers

void CheckWritablePicture(const TRawImage& img) {
  // The product is taken in 64 bits, since 65536 by 65536 would overflow 32. The sides are tested
  // first, so the casts to size_t below never see a negative number.
  if (img.Width <= 0 || img.Height <= 0 || int64_t(img.Width) * img.Height > MaxPicturePixels ||
      img.Pixels.size() < size_t(img.Width) * size_t(img.Height))
    throw EInvalidGraphic("Cannot write an empty picture");
}

void WriteBitmapPicture(const std::string& fileName, const TRawImage& img, const TImagePackParams& p) {
  SaveBytes(fileName, EncodeBmpFor(img, p, false));
}

void WriteRleBitmapPicture(const std::string& fileName, const TRawImage& img, const TImagePackParams& p) {
  SaveBytes(fileName, EncodeBmpFor(img, p, true));
}

namespace {

TJpegWriteOptions JpegOptionsOf(const TImagePackParams& p) {
  TJpegWriteOptions o;
  // A quality of 0 is raised to 1 and one above 100 is cut to 100.
  o.Quality = std::clamp(p.JpegQuality, 1, 100);
  o.Smoothing = std::clamp(p.JpegSmoothing, 0, 100);
  o.Progressive = p.JpegProgressive;
  o.XDensity = p.DpiX;
  o.YDensity = p.DpiY;
  return o;
}

}  // namespace

void WriteJpegPixels(const std::string& fileName, const uint32_t* pixels, int32_t width, int32_t height,
                     const TImagePackParams& params) {
  SaveBytes(fileName, EncodeJpeg(pixels, width, height, JpegOptionsOf(params)));
}

void WriteJpegPicture(const std::string& fileName, const TRawImage& img, const TImagePackParams& p) {
  WriteJpegPixels(fileName, img.Pixels.data(), img.Width, img.Height, p);
}

// Written as it is compressed, with no copy of the file in memory; its failures read as the
// other formats' ("Cannot create file", "Cannot write file"), and a regular file left half
// written is removed.
void WritePngPicture(const std::string& fileName, const TRawImage& img, const TImagePackParams& p) {
  SavePngFile(fileName, img.Pixels.data(), img.Width, img.Height, PngOptionsFor(img, p));
}

void WriteGifPicture(const std::string& fileName, const TRawImage& img, const TImagePackParams& p) {
  // A single picture is an animation of one frame, so it gets the same size check and frame
  // options.
  WriteGifAnimation(fileName, {img}, {p});
}

void WriteTiffPicture(const std::string& fileName, const TRawImage& img, const TImagePackParams& p) {
  WriteTiffFor(fileName, img, p, p.TiffCompression);
}

void WriteFaxPicture(const std::string& fileName, const TRawImage& img, const TImagePackParams& p) {
  // Setting 2 is one-dimensional Group 3 coding at one bit per pixel; the record's own TIFF
  // compression is ignored.
  WriteTiffFor(fileName, img, p, 2);
}

void WritePcxPicture(const std::string& fileName, const TRawImage& img, const TImagePackParams& p) {
  TPcxWriteOptions o;
  // A 32-bit record is written as 24 bits here, which drops the alpha.
  o.BitsPerPixel = DepthOf(p) == 32 ? 24 : DepthOf(p);
  if (o.BitsPerPixel <= 8) o.Palette = WritePalette(img, p, o.BitsPerPixel);
  o.DpiX = p.DpiX;
  o.DpiY = p.DpiY;
  SaveBytes(fileName, EncodePcx(img.Pixels.data(), img.Width, img.Height, o));
}

void WriteTgaPicture(const std::string& fileName, const TRawImage& img, const TImagePackParams& p) {
  TTgaWriteOptions o;
  const int depth = DepthOf(p);
  o.BitsPerPixel = depth <= 8 ? 8 : depth;
  // The palette is limited by the record's own depth although indexes take 8 bits: a 4-bit record
  // gives at most 16 entries.
  if (o.BitsPerPixel == 8) o.Palette = WritePalette(img, p, depth);
  o.Rle = p.TgaCompressed;
  SaveBytes(fileName, EncodeTga(img.Pixels.data(), img.Width, img.Height, o));
}

void WritePixmapPicture(const std::string& fileName, const TRawImage& img, const TImagePackParams&) {
  SaveBytes(fileName, EncodePnm(img.Pixels.data(), img.Width, img.Height, TPnmKind::Pixmap));
}

void WriteGraymapPicture(const std::string& fileName, const TRawImage& img, const TImagePackParams&) {
  SaveBytes(fileName, EncodePnm(img.Pixels.data(), img.Width, img.Height, TPnmKind::Graymap));
}

void WriteBitmapAnymapPicture(const std::string& fileName, const TRawImage& img, const TImagePackParams&) {
  SaveBytes(fileName, EncodePnm(img.Pixels.data(), img.Width, img.Height, TPnmKind::Bitmap));
}

void WriteEpsPicture(const std::string& fileName, const TRawImage& img, const TImagePackParams& p) {
  SaveBytes(fileName, EncodeEps(img.Pixels.data(), img.Width, img.Height, p.DpiX, p.DpiY));
}

void WriteWpgPicture(const std::string& fileName, const TRawImage& img, const TImagePackParams& p) {
  // Always written with a palette of up to 256 colours, even when the record asks for true colour.
  SaveBytes(fileName, EncodeWpg(img.Pixels.data(), img.Width, img.Height, WritePalette(img, p, 8)));
}

void WriteWmfPicture(const std::string& fileName, const TRawImage& img, const TImagePackParams& p) {
  SaveBytes(fileName, EncodeWmf(img.Pixels.data(), img.Width, img.Height, p.DpiX));
}

void WriteEmfPicture(const std::string& fileName, const TRawImage& img, const TImagePackParams& p) {
  SaveBytes(fileName, EncodeEmf(img.Pixels.data(), img.Width, img.Height, p.DpiX, p.DpiY));
}

void WriteSkinPicture(const std::string& fileName, const TRawImage& img, const TImagePackParams& p) {
  // A skin file is a whole BMP file, raw-deflated.
  const std::vector<uint8_t> bmp = EncodeBmpFor(img, p, false);
  SaveBytes(fileName, DeflateRaw(bmp.data(), bmp.size()));
}

void WriteGifAnimation(const std::string& fileName, const std::vector<TRawImage>& frames,
                       const std::vector<TImagePackParams>& frameParams) {
  // Also keeps frameParams[0] below from being read in an empty list.
  if (frames.empty() || frames.size() != frameParams.size())
    throw EInvalidGraphic("A GIF file needs one record for each of its frames");
  TGifFile gif;
  gif.LoopCount = frameParams[0].GifLoopCount;
  for (size_t i = 0; i < frames.size(); ++i) {
    // Each frame is checked before its pixels are used, and nothing is written until they have all
    // been encoded, so one bad frame stops the whole save.
    CheckWritablePicture(frames[i]);
    const TImagePackParams& p = frameParams[i];
    TGifFrame f = MakeGifFrame(frames[i].Pixels.data(), frames[i].Width, frames[i].Height, GifOptionsOf(frames[i], p));
    // Each frame carries its own colour table, so frames with different palettes do not disturb
    // each other.
    f.LocalPalette = true;
    f.DelayCs = p.GifDelayCs;
    f.Disposal = p.GifDisposal;
    // The screen grows to hold the widest and the tallest frame: 100 by 50 and 80 by 60 give 100
    // by 60.
    gif.ScreenWidth = std::max(gif.ScreenWidth, frames[i].Width);
    gif.ScreenHeight = std::max(gif.ScreenHeight, frames[i].Height);
    gif.Frames.push_back(std::move(f));
  }
  SaveBytes(fileName, EncodeGif(gif));
}

}  // namespace brm
