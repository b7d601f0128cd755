// The image pack: reading and writing through the format table's rows, reporting through one
// parameter record. The icon and metafile readers of this library are bound to their rows here.
#include "files/image_pack.h"

#include <algorithm>
#include <functional>
#include <mutex>

#include "codecs/format_codecs.h"
#include "codecs/format_table.h"
#include "files/emf_reader.h"
#include "files/icons/icon_decode.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace brm {

namespace {

// Colour-count codes in the order of the colours they hold: 2, 16 and 256, then 24-bit (257),
// then 32-bit (32: as many colours and an alpha channel besides).
int64_t IconColourRank(int32_t code) { return code == 32 ? int64_t(1) << 25 : code == 257 ? int64_t(1) << 24 : code; }

// The icon image must lie inside the file (a header naming bytes past its end is damage).
bool IconImageInFile(const TIconImageInfo& info, size_t size) { return info.Width > 0 && info.End <= int64_t(size); }

void ReadIconPicture(const TPictureFormat&, const TPictureSource& source, TPictureRead& r, bool pixels) {
  const std::vector<uint8_t> bytes(source.Data, source.Data + source.Size);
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
  p.BitsPerSample = trueColour ? 8 : PaletteIndexBits(size_t(best.Colours));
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

void ReadEmfPicture(const TPictureFormat&, const TPictureSource& source, TPictureRead& r, bool) {
  TPictureFacts facts;
  r.Image = ReadEmfStream(source.Data, source.Size, &facts, r.Params.VectorPixels);
  TakePictureFacts(r.Params, facts, r.Image);
}

// The rows whose readers live in this library get them before the pack first asks the table.
void BindReaders() {
  static std::once_flag once;
  std::call_once(once, [] {
    BindFormatReader(TFormatId::Icon, ReadIconPicture);
    BindFormatReader(TFormatId::Cursor, ReadIconPicture);
    BindFormatReader(TFormatId::Emf, ReadEmfPicture);
    RegisterExtraReadFormats();
  });
}

// Every pixel blended over the opaque colour `background` by its alpha, rounded to nearest (the
// engine's blend sets round otherwise), then made opaque.
void LayOverBackground(TRawImage& image, uint32_t background) {
  const uint32_t bg[3] = {(background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF};
  for (uint32_t& px : image.Pixels) {
    const uint32_t a = px >> 24;
    if (a == 255) continue;
    uint32_t out = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
      const int shift = 16 - 8 * c;
      const uint32_t v = (px >> shift) & 0xFF;
      out |= ((v * a + bg[c] * (255 - a) + 127) / 255) << shift;
    }
    px = out;
  }
  image.HasAlpha = false;
}

TPictureRead ReadAny(const std::string& fileName, const TImagePackParams& given, bool pixels) {
  BindReaders();
  const TPictureFormat* format = FormatOfName(fileName);
  if (!format || !ImagePackCanRead(fileName)) throw EInvalidGraphic("Unsupported format");
  TPictureRead r;
  r.Params = given;
  if (format->Id == TFormatId::Jpeg && pixels) {
    // A JPEG file is read a chunk at a time: the file is never held whole beside the picture.
    TPictureFacts facts;
    r.Image = ReadJpegFile(fileName, &facts);
    TakePictureFacts(r.Params, facts, r.Image);
    return r;
  }
  // A file whose first bytes are not of the format is refused before it is read: a large file
  // of another kind costs nothing. Rows read by content test their signature themselves.
  std::function<bool(const uint8_t*, size_t)> accept;
  if (format->Signature && !format->Has(fReadsByContent)) accept = format->Signature;
  const TPictureFileBytes bytes(fileName, accept,
                                std::string("Invalid image: the file is no ") + format->Name + " file");
  ReadPictureAs(*format, TPictureSource{fileName, bytes.Data(), bytes.Size()}, r, pixels);
  if (pixels && format->Id == TFormatId::Png && r.Params.PngOverBackground)
    LayOverBackground(r.Image, r.Params.PngBackground);
  return r;
}

}  // namespace

bool ImagePackCanRead(const std::string& fileName) {
  BindReaders();
  const TPictureFormat* format = FormatOfName(fileName);
  return format && HasPictureReader(*format);
}

bool ImagePackCanWrite(const std::string& fileName) {
  const TPictureFormat* format = FormatOfName(fileName);
  return format && format->Write;
}

void ReadImageFile(const std::string& fileName, TRawImage& image, TImagePackParams& params) {
  TPictureRead r = ReadAny(fileName, params, true);
  image = std::move(r.Image);
  params = std::move(r.Params);
}

void ReadImageBitmap(const std::string& fileName, TBitmap32& picture, TImagePackParams& params) {
  TRawImage img;
  ReadImageFile(fileName, img, params);
  if (img.Pixels.size() == size_t(img.Width) * size_t(img.Height)) {
    picture.AdoptPicture(img.Width, img.Height, std::move(img.Pixels));
    return;
  }
  picture.SetSize(img.Width, img.Height);
  if (!img.Pixels.empty()) std::copy(img.Pixels.begin(), img.Pixels.end(), picture.Bits());
}

void ReadImageStream(const uint8_t* data, size_t size, TRawImage& image, TImagePackParams& params) {
  BindReaders();
  const TPictureFormat* format = FormatOfContent(data, size);
  if (!format) throw EInvalidGraphic("Unsupported format");
  TPictureRead r;
  r.Params = params;
  const std::string noName;
  ReadPictureAs(*format, TPictureSource{noName, data, size}, r, true);
  image = std::move(r.Image);
  params = std::move(r.Params);
}

void ReadImageParams(const std::string& fileName, TImagePackParams& params) {
  params = ReadAny(fileName, params, false).Params;
}

void WriteImageFile(const std::string& fileName, const TRawImage& image, const TImagePackParams& params) {
  BindReaders();
  const TPictureFormat* format = FormatOfName(fileName);
  if (format && !format->Write)
    if (const TExtraReadFormat* extra = ExtraReadFormatOf(fileName); extra && !extra->Writes) throw ESaveAborted();
  if (!format || !format->Write) throw EInvalidGraphic("Unsupported format");
  CheckWritablePicture(image);
  format->Write(fileName, image, params);
}

void WriteOpaqueImageFile(const std::string& fileName, const uint32_t* pixels, int32_t width, int32_t height,
                          const TImagePackParams& params) {
  const TPictureFormat* format = FormatOfName(fileName);
  if (format && format->Id == TFormatId::Jpeg && pixels && width > 0 && height > 0) {
    WriteJpegPixels(fileName, pixels, width, height, params);
    return;
  }
  TRawImage raw;
  raw.Width = width;
  raw.Height = height;
  if (pixels) raw.Pixels.assign(pixels, pixels + size_t(std::max(width, 0)) * size_t(std::max(height, 0)));
  for (uint32_t& p : raw.Pixels) p |= 0xFF000000u;
  WriteImageFile(fileName, raw, params);
}

}  // namespace brm
