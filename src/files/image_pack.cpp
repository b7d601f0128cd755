// The image pack: readers and writers chosen by extension, reporting through one parameter record.
#include "files/image_pack.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sys/stat.h>

#include "platform/file_names.h"
#include "codecs/color_quantize.h"
#include "codecs/gif_image.h"
#include "codecs/magick_bridge.h"
#include "codecs/metafile_writers.h"
#include "codecs/paint_formats.h"
#include "codecs/picture_io_internal.h"
#include "codecs/raster_formats.h"
#include "codecs/tiff_image.h"
#include "files/emf_reader.h"
#include "files/icons/icon_decode.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace brm {

namespace {

bool OneOf(const std::string& e, std::initializer_list<const char*> list) {
  for (const char* x : list)
    if (e == x) return true;
  return false;
}

// Bits a palette index needs for n colours.
int IndexBits(size_t n) {
  int b = 1;
  while ((size_t(1) << b) < n && b < 8) ++b;
  return b;
}

// What a read produced, before it is handed to the caller all at once.
struct TReadResult {
  TRawImage Image;
  TImagePackParams Params;
};

void TakeFacts(TImagePackParams& p, const TPictureFacts& f) {
  p.BitsPerSample = f.BitsPerSample;
  p.SamplesPerPixel = f.SamplesPerPixel;
  p.Palette = f.Palette;
  p.DpiX = f.DpiX;
  p.DpiY = f.DpiY;
}

// ---------------------------------------------------------------------------------------------
// Readers

void ReadGifInto(const std::vector<uint8_t>& bytes, TReadResult& r, bool pixels) {
  const TGifFile gif = ReadGif(bytes.data(), bytes.size());
  if (!GifDataComplete(bytes.data(), bytes.size())) throw EInvalidGraphic("Invalid GIF image: the file ends early");
  if (gif.Frames.empty()) throw EInvalidGraphic("GIF: the file holds no picture");
  TImagePackParams& p = r.Params;
  p.GifImageCount = int32_t(gif.Frames.size());
  p.GifScreenWidth = gif.ScreenWidth;
  p.GifScreenHeight = gif.ScreenHeight;
  p.GifLoopCount = gif.LoopCount;
  p.GifFrames.clear();
  for (const TGifFrame& f : gif.Frames)
    p.GifFrames.push_back({f.Left, f.Top, f.Width, f.Height, f.DelayCs, f.Disposal, f.TransparentIndex, f.Interlaced,
                           f.Palette});
  if (p.ImageIndex < 0 || p.ImageIndex >= p.GifImageCount)
    throw EInvalidGraphic("GIF: the file has no frame " + std::to_string(p.ImageIndex + 1));
  const TGifFrame& f = gif.Frames[size_t(p.ImageIndex)];
  p.Width = f.Width;
  p.Height = f.Height;
  p.BitsPerSample = IndexBits(f.Palette.size());
  p.SamplesPerPixel = 1;
  p.Palette = f.Palette;
  p.DpiX = p.DpiY = 0;
  p.GifTransparent = f.TransparentIndex >= 0;
  p.GifTransparentColor = p.GifTransparent && size_t(f.TransparentIndex) < f.Palette.size()
                              ? f.Palette[size_t(f.TransparentIndex)] : 0;
  p.GifInterlaced = f.Interlaced;
  p.GifDelayCs = f.DelayCs;
  p.GifDisposal = f.Disposal;
  if (!pixels) return;
  r.Image.Width = f.Width;
  r.Image.Height = f.Height;
  r.Image.BitsPerPixel = 8;
  r.Image.Pixels.resize(f.Indexes.size());
  for (size_t i = 0; i < f.Indexes.size(); ++i) {
    const uint8_t idx = f.Indexes[i];
    r.Image.Pixels[i] = int32_t(idx) == f.TransparentIndex ? (p.GifFillColor | 0xFF000000u)
                        : idx < f.Palette.size()            ? f.Palette[idx] | 0xFF000000u
                                                            : 0xFF000000u;
  }
}

void ReadTiffInto(const std::vector<uint8_t>& bytes, TReadResult& r, bool pixels) {
  TImagePackParams& p = r.Params;
  p.TiffPageCount = TiffPageCount(bytes.data(), bytes.size());
  if (p.ImageIndex < 0 || p.ImageIndex >= p.TiffPageCount)
    throw EInvalidGraphic("TIFF: the file has no page " + std::to_string(p.ImageIndex + 1));
  TTiffPage page = ReadTiffPage(bytes.data(), bytes.size(), p.ImageIndex);
  p.Width = page.Image.Width;
  p.Height = page.Image.Height;
  p.BitsPerSample = page.BitsPerSample;
  p.SamplesPerPixel = page.SamplesPerPixel;
  p.Palette = page.Palette;
  const double toInch = page.ResolutionUnit == 3 ? 2.54 : 1.0;
  p.DpiX = int32_t(std::lround(page.XResolution * toInch));
  p.DpiY = int32_t(std::lround(page.YResolution * toInch));
  p.TiffCompression = page.Compression == tcUncompressed ? 0 : page.Compression == tcCcittRle ? 1
                    : page.Compression == tcCcittFax3 ? 2 : page.Compression == tcCcittFax4 ? 4
                    : page.Compression == tcPackBits ? 5 : 6;
  if (pixels) r.Image = std::move(page.Image);
}

// Colour-count codes in the order of the colours they hold: 2, 16 and 256, then 24-bit (257),
// then 32-bit (32: as many colours and an alpha channel besides).
int64_t IconColourRank(int32_t code) { return code == 32 ? int64_t(1) << 25 : code == 257 ? int64_t(1) << 24 : code; }

// The icon image must lie inside the file (a header naming bytes past its end is damage).
bool IconImageInFile(const TIconImageInfo& info, size_t size) { return info.Width > 0 && info.End <= int64_t(size); }

void ReadIconInto(const std::vector<uint8_t>& bytes, TReadResult& r, bool pixels) {
  TMemoryStream s(bytes);
  const auto fail = [] { throw EInvalidGraphic("Invalid image"); };
  if (bytes.size() < 6) fail();
  s.SetPosition(2);
  const uint16_t type = s.ReadU16();
  const uint16_t count = s.ReadU16();
  if ((type != 1 && type != 2) || count == 0 || 6 + 16 * size_t(count) > bytes.size()) fail();
  // The largest image, of equal sizes the one of most colours, and of equals the first.
  TIconImageInfo best;
  int64_t bestArea = -1;
  for (uint16_t i = 0; i < count; ++i) {
    s.SetPosition(6 + 16 * int64_t(i) + 12);
    const int64_t offset = s.ReadU32();
    const TIconImageInfo info = ReadIconImageHeader(s, offset);
    const int64_t area = int64_t(info.Width) * info.Height;
    if (area > bestArea || (area == bestArea && IconColourRank(info.Colours) > IconColourRank(best.Colours))) {
      best = info;
      bestArea = area;
    }
  }
  if (!IconImageInFile(best, bytes.size())) fail();
  TImagePackParams& p = r.Params;
  p.Width = best.Width;
  p.Height = best.Height;
  const bool trueColour = IconColourRank(best.Colours) > 256;  // 24 and 32 bits
  p.BitsPerSample = trueColour ? 8 : IndexBits(size_t(best.Colours));
  p.SamplesPerPixel = trueColour ? (best.Colours == 32 ? 4 : 3) : 1;
  p.DpiX = p.DpiY = 0;
  TIconPalette palette{};
  TIconPicture picture(best.Width, best.Height);
  picture.Clear(p.IconBackground & 0x00FFFFFFu);
  std::string error;
  DecodeIconImage(s, best, TIconFlavour::Record, palette, p.IconBackground & 0x00FFFFFFu, PixelsOf(picture),
                  [&](const std::exception& e) {
                    if (error.empty()) error = e.what();
                  });
  if (!error.empty()) throw EInvalidGraphic(error == "Invalid image" ? error : "Invalid image: " + error);
  p.Palette.clear();
  if (!trueColour)
    for (int32_t i = 0; i < std::min(best.Colours, 256); ++i) p.Palette.push_back(palette[size_t(i)] | 0xFF000000u);
  if (!pixels) return;
  r.Image.Width = best.Width;
  r.Image.Height = best.Height;
  r.Image.Pixels = picture.Pixels();
  r.Image.HasAlpha = true;
  r.Image.BitsPerPixel = trueColour ? best.Colours == 32 ? 32 : 24 : p.BitsPerSample;
}

using TReader = TRawImage (*)(const uint8_t*, size_t, TPictureFacts*);

TRawImage ReadBitmapFacts(const uint8_t* d, size_t n, TPictureFacts* f) {
  TRawImage img = ReadBitmapStream(d, n);
  *f = ProbePictureFacts(d, n);
  return img;
}
TRawImage ReadPngFacts(const uint8_t* d, size_t n, TPictureFacts* f) {
  TRawImage img = ReadPngStream(d, n);
  *f = ProbePictureFacts(d, n);
  return img;
}
TRawImage ReadJpegFacts(const uint8_t* d, size_t n, TPictureFacts* f) {
  TRawImage img = ReadJpegStream(d, n);
  *f = ProbePictureFacts(d, n);
  return img;
}

TReader ReaderOf(const std::string& e) {
  if (OneOf(e, {".BMP", ".DIB", ".RLE"})) return ReadBitmapFacts;
  if (OneOf(e, {".JPG", ".JPE", ".JPEG", ".JFIF"})) return ReadJpegFacts;
  if (e == ".PNG") return ReadPngFacts;
  if (OneOf(e, {".PCX"})) return ReadPcxStream;
  if (OneOf(e, {".TGA", ".TARGA", ".VDA", ".ICB", ".VST"})) return ReadTgaStream;
  if (OneOf(e, {".PPM", ".PBM", ".PGM", ".PNM"})) return ReadPnmStream;
  if (e == ".SCR") return ReadScrStream;
  if (e == ".IMG") return ReadGemStream;
  if (e == ".PSP") return ReadPspStream;
  if (OneOf(e, {".PIC", ".CEL"})) return ReadAnimatorPicStream;
  if (e == ".EMF") return ReadEmfStream;
  return nullptr;
}

bool IsGifExt(const std::string& e) { return e == ".GIF"; }
bool IsTiffExt(const std::string& e) { return OneOf(e, {".TIF", ".TIFF", ".FAX"}); }
bool IsIconExt(const std::string& e) { return OneOf(e, {".ICO", ".CUR"}); }

TReadResult ReadAny(const std::string& fileName, const TImagePackParams& given, bool pixels) {
  const std::string e = UpperExtension(fileName);
  TReadResult r;
  r.Params = given;
  if (const TReader reader = ReaderOf(e)) {
    const std::vector<uint8_t> bytes = ReadPictureFileBytes(fileName);
    TPictureFacts facts;
    r.Image = reader(bytes.data(), bytes.size(), &facts);
    TakeFacts(r.Params, facts);
    r.Params.Width = r.Image.Width;
    r.Params.Height = r.Image.Height;
  } else if (IsGifExt(e)) {
    ReadGifInto(ReadPictureFileBytes(fileName), r, pixels);
  } else if (IsTiffExt(e)) {
    ReadTiffInto(ReadPictureFileBytes(fileName), r, pixels);
  } else if (IsIconExt(e)) {
    ReadIconInto(ReadPictureFileBytes(fileName), r, pixels);
  } else if (MagickCanRead(e)) {
    TPictureFacts facts;
    r.Image = ReadWithMagick(fileName, e, &facts);
    TakeFacts(r.Params, facts);
    r.Params.Width = r.Image.Width;
    r.Params.Height = r.Image.Height;
  } else {
    throw EInvalidGraphic("Unsupported format");
  }
  if (!pixels) r.Image = TRawImage();
  return r;
}

// ---------------------------------------------------------------------------------------------
// Writers

// The palette of a paletted write: the record's (cut to what the depth holds), else chosen for the
// picture.
std::vector<uint32_t> WritePalette(const TRawImage& img, const TImagePackParams& p, int bits) {
  const size_t most = size_t(1) << bits;
  if (!p.Palette.empty()) {
    std::vector<uint32_t> pal(p.Palette.begin(), p.Palette.begin() + std::ptrdiff_t(std::min(most, p.Palette.size())));
    for (uint32_t& c : pal) c |= 0xFF000000u;
    return pal;
  }
  return ChoosePalette(img.Pixels.data(), img.Pixels.size(), int(most));
}

// Depth of a paletted or true-colour write: 1, 4, 8 (one sample) or 24 / 32.
int DepthOf(const TImagePackParams& p) {
  if (p.SamplesPerPixel == 1) return p.BitsPerSample <= 1 ? 1 : p.BitsPerSample <= 4 ? 4 : 8;
  return p.SamplesPerPixel >= 4 ? 32 : 24;
}

int32_t PerMetre(int32_t dpi) { return dpi > 0 ? int32_t(std::lround(dpi / 0.0254)) : 0; }

void SaveBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  picture_detail::WriteWholeFile(fileName, bytes);
}

std::vector<uint8_t> EncodeBmpFor(const TRawImage& img, const TImagePackParams& p, bool rle) {
  TBitmapWriteOptions o;
  o.BitsPerPixel = DepthOf(p);
  if (rle && o.BitsPerPixel != 4) o.BitsPerPixel = 8;
  if (o.BitsPerPixel <= 8) o.Palette = WritePalette(img, p, o.BitsPerPixel);
  o.Rle = rle || p.BmpRle;
  o.HeaderVersion = p.BmpVersion;
  // Only the Windows 3.x header holds 32 bits; the core headers (old Windows, OS/2 1.x) no RLE.
  if (o.HeaderVersion != 1 && o.BitsPerPixel == 32) o.BitsPerPixel = 24;
  if (o.Rle && (o.HeaderVersion == 0 || o.HeaderVersion == 2)) o.HeaderVersion = 1;
  o.XPelsPerMeter = PerMetre(p.DpiX);
  o.YPelsPerMeter = PerMetre(p.DpiY);
  return EncodeBitmap(img.Pixels.data(), img.Width, img.Height, o);
}

std::vector<uint8_t> EncodePngFor(const TRawImage& img, const TImagePackParams& p) {
  TPngWriteOptions o;
  const int depth = DepthOf(p);
  o.Interlaced = p.PngInterlaced;
  o.CompressionLevel = p.PngCompression < 0 ? -1 : std::min(p.PngCompression, 9);
  static const int kFilters[6] = {0x08, 0x10, 0x20, 0x40, 0x80, 0xF8};
  o.Filters = p.PngFilter >= 0 && p.PngFilter <= 5 ? kFilters[p.PngFilter] : -1;
  if (depth <= 8) {
    o.ColorType = TPngColorType::Palette;
    o.BitDepth = depth;
    o.Palette = WritePalette(img, p, depth);
    if (p.PngTransparent) {
      uint32_t bg = p.PngBackground | 0xFF000000u;
      const uint8_t index = MapToPalette(&bg, 1, o.Palette)[0];
      o.Palette[index] &= 0x00FFFFFFu;
      o.PaletteAlpha = true;
      o.HasBackground = true;
      o.Background = p.PngBackground;
    }
  } else {
    o.ColorType = depth == 32 ? TPngColorType::RGBA : TPngColorType::RGB;
  }
  return EncodePng(img.Pixels.data(), img.Width, img.Height, o);
}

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
  const bool fax = setting >= 1 && setting <= 4;
  const int depth = fax ? 1 : DepthOf(p);
  o.BitsPerPixel = depth == 4 ? 8 : depth;
  if (o.BitsPerPixel == 8) o.Palette = WritePalette(img, p, depth);
  o.XResolution = p.DpiX > 0 ? p.DpiX : 72;
  o.YResolution = p.DpiY > 0 ? p.DpiY : 72;
  struct stat st {};
  if (p.TiffAppend && stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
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
  if (!p.Palette.empty()) o.Palette = WritePalette(img, p, o.BitsPerPixel);
  return o;
}

void CheckImage(const TRawImage& img) {
  if (img.Width <= 0 || img.Height <= 0 || int64_t(img.Width) * img.Height > MaxPicturePixels ||
      img.Pixels.size() < size_t(img.Width) * size_t(img.Height))
    throw EInvalidGraphic("Cannot write an empty picture");
}

}  // namespace

bool ImagePackCanRead(const std::string& fileName) {
  const std::string e = UpperExtension(fileName);
  return ReaderOf(e) || IsGifExt(e) || IsTiffExt(e) || IsIconExt(e) || MagickCanRead(e);
}

bool ImagePackCanWrite(const std::string& fileName) {
  const std::string e = UpperExtension(fileName);
  return OneOf(e, {".BMP", ".DIB", ".RLE", ".JPG", ".JPE", ".JPEG", ".JFIF", ".PNG", ".GIF", ".TIF", ".TIFF",
                   ".FAX", ".PCX", ".TGA", ".PPM", ".PBM", ".PGM", ".PNM", ".EPS", ".WPG", ".WMF", ".EMF"});
}

void ReadImageFile(const std::string& fileName, TRawImage& image, TImagePackParams& params) {
  TReadResult r = ReadAny(fileName, params, true);
  image = std::move(r.Image);
  params = std::move(r.Params);
}

void ReadImageParams(const std::string& fileName, TImagePackParams& params) {
  params = ReadAny(fileName, params, false).Params;
}

void WriteImageFile(const std::string& fileName, const TRawImage& image, const TImagePackParams& params) {
  const std::string e = UpperExtension(fileName);
  if (!ImagePackCanWrite(fileName)) throw EInvalidGraphic("Unsupported format");
  CheckImage(image);
  const TRawImage& img = image;
  const TImagePackParams& p = params;
  if (OneOf(e, {".BMP", ".DIB", ".RLE"})) {
    SaveBytes(fileName, EncodeBmpFor(img, p, e == ".RLE"));
  } else if (OneOf(e, {".JPG", ".JPE", ".JPEG", ".JFIF"})) {
    TJpegWriteOptions o;
    o.Quality = std::clamp(p.JpegQuality, 1, 100);
    o.Smoothing = std::clamp(p.JpegSmoothing, 0, 100);
    o.Progressive = p.JpegProgressive;
    o.XDensity = p.DpiX;
    o.YDensity = p.DpiY;
    SaveBytes(fileName, EncodeJpeg(img.Pixels.data(), img.Width, img.Height, o));
  } else if (e == ".PNG") {
    SaveBytes(fileName, EncodePngFor(img, p));
  } else if (e == ".GIF") {
    WriteGifAnimation(fileName, {img}, {p});
  } else if (OneOf(e, {".TIF", ".TIFF"})) {
    WriteTiffFor(fileName, img, p, p.TiffCompression);
  } else if (e == ".FAX") {
    WriteTiffFor(fileName, img, p, 2);
  } else if (e == ".PCX") {
    TPcxWriteOptions o;
    o.BitsPerPixel = DepthOf(p) == 32 ? 24 : DepthOf(p);
    if (o.BitsPerPixel <= 8) o.Palette = WritePalette(img, p, o.BitsPerPixel);
    o.DpiX = p.DpiX;
    o.DpiY = p.DpiY;
    SaveBytes(fileName, EncodePcx(img.Pixels.data(), img.Width, img.Height, o));
  } else if (e == ".TGA") {
    TTgaWriteOptions o;
    const int depth = DepthOf(p);
    o.BitsPerPixel = depth <= 8 ? 8 : depth;
    if (o.BitsPerPixel == 8) o.Palette = WritePalette(img, p, depth);
    o.Rle = p.TgaCompressed;
    SaveBytes(fileName, EncodeTga(img.Pixels.data(), img.Width, img.Height, o));
  } else if (OneOf(e, {".PPM", ".PNM"})) {
    SaveBytes(fileName, EncodePnm(img.Pixels.data(), img.Width, img.Height, TPnmKind::Pixmap));
  } else if (e == ".PGM") {
    SaveBytes(fileName, EncodePnm(img.Pixels.data(), img.Width, img.Height, TPnmKind::Graymap));
  } else if (e == ".PBM") {
    SaveBytes(fileName, EncodePnm(img.Pixels.data(), img.Width, img.Height, TPnmKind::Bitmap));
  } else if (e == ".EPS") {
    SaveBytes(fileName, EncodeEps(img.Pixels.data(), img.Width, img.Height, p.DpiX, p.DpiY));
  } else if (e == ".WPG") {
    SaveBytes(fileName, EncodeWpg(img.Pixels.data(), img.Width, img.Height, WritePalette(img, p, 8)));
  } else if (e == ".WMF") {
    SaveBytes(fileName, EncodeWmf(img.Pixels.data(), img.Width, img.Height, p.DpiX));
  } else if (e == ".EMF") {
    SaveBytes(fileName, EncodeEmf(img.Pixels.data(), img.Width, img.Height, p.DpiX, p.DpiY));
  }
}

void WriteGifAnimation(const std::string& fileName, const std::vector<TRawImage>& frames,
                       const std::vector<TImagePackParams>& frameParams) {
  if (frames.empty() || frames.size() != frameParams.size())
    throw EInvalidGraphic("A GIF file needs one record for each of its frames");
  TGifFile gif;
  gif.LoopCount = frameParams[0].GifLoopCount;
  for (size_t i = 0; i < frames.size(); ++i) {
    CheckImage(frames[i]);
    const TImagePackParams& p = frameParams[i];
    TGifFrame f = MakeGifFrame(frames[i].Pixels.data(), frames[i].Width, frames[i].Height, GifOptionsOf(frames[i], p));
    f.LocalPalette = true;
    f.DelayCs = p.GifDelayCs;
    f.Disposal = p.GifDisposal;
    gif.ScreenWidth = std::max(gif.ScreenWidth, frames[i].Width);
    gif.ScreenHeight = std::max(gif.ScreenHeight, frames[i].Height);
    gif.Frames.push_back(std::move(f));
  }
  SaveBytes(fileName, EncodeGif(gif));
}

}  // namespace brm
