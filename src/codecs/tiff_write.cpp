// Writing TIFF files through libtiff: one or many pages, black and white, paletted (16 or 256
// colours), RGB and RGB with alpha, in strips. LZW strips are coded by the image pack's hooks and written raw.
#include <algorithm>
#include <cmath>

#include "codecs/color_quantize.h"
#include "codecs/tiff_image.h"
#include "codecs/tiff_io.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace brm {

using namespace tiff_detail;

namespace {

// Never returns, so callers need no code after it. The text recorded in FirstError is added when
// there is one; otherwise the general message stands alone.
[[noreturn]] void WriteFail(const TTiffMemory& memory) {
  throw EInvalidGraphic("Unable to write the TIFF image" +
                        (memory.FirstError.empty() ? std::string() : ": " + memory.FirstError));
}

// Fax data code white as zero, as the fax standards define them.
bool IsFax(uint16_t compression) {
  // Both the photometric tag and the bit polarity in PageSamples are chosen from this one test.
  // They must agree, or black-and-white pages would come out inverted.
  return compression == tcCcittRle || compression == tcCcittFax3 || compression == tcCcittFax4;
}

// The fax coders take only 1-bit rows and JPEG is accepted only for 24-bit RGB. A compression
// value not listed here is refused at every depth.
bool CompressionWritable(uint16_t compression, int bpp) {
  switch (compression) {
    case tcUncompressed:
    case tcLzw:
    case tcPackBits:
    case tcDeflate:
    case tcLzma: return true;
    case tcCcittRle:
    case tcCcittFax3:
    case tcCcittFax4: return bpp == 1;
    case tcJpeg: return bpp == 24;
    default: return false;
  }
}

// The page's samples, row after row, in the layout the options ask for.
// Black-and-white rows set a bit for white, or for black where white is zero (fax data).
std::vector<uint8_t> PageSamples(const TRawImage& img, int bpp, const std::vector<uint32_t>& palette, size_t rowBytes,
                                 bool whiteIsZero) {
  const size_t n = size_t(img.Width) * size_t(img.Height);
  if (bpp == 8) return MapToPalette(img.Pixels.data(), n, palette);
  if (bpp == 4) {
    // Two indices a byte, the left pixel in the high half.
    const std::vector<uint8_t> index = MapToPalette(img.Pixels.data(), n, palette);
    // Starts zeroed because the halves are merged in with OR. Indices 3, 10, 5 become the bytes
    // 0x3A 0x50: with an odd width the last low half stays 0.
    std::vector<uint8_t> packed(rowBytes * size_t(img.Height), 0);
    for (int32_t y = 0; y < img.Height; ++y)
      for (int32_t x = 0; x < img.Width; ++x) {
        uint8_t& b = packed[size_t(y) * rowBytes + size_t(x >> 1)];
        const uint8_t v = uint8_t(index[size_t(y) * size_t(img.Width) + size_t(x)] & 0x0F);
        b = uint8_t(b | ((x & 1) ? v : v << 4));
      }
    return packed;
  }
  const int spp = bpp == 24 ? 3 : bpp == 32 ? 4 : 1;
  std::vector<uint8_t> samples(rowBytes * size_t(img.Height), 0);
  for (int32_t y = 0; y < img.Height; ++y) {
    uint8_t* row = samples.data() + size_t(y) * rowBytes;
    const uint32_t* in = img.Pixels.data() + size_t(y) * size_t(img.Width);
    for (int32_t x = 0; x < img.Width; ++x) {
      const uint32_t p = in[x];
      if (bpp == 1) {
        // The weights add up to 256, so white gives exactly 255 after the shift. Pure green gives
        // 173 and counts as white, pure red gives 60 and counts as black.
        const uint32_t lum = (61 * ((p >> 16) & 0xFF) + 174 * ((p >> 8) & 0xFF) + 21 * (p & 0xFF)) >> 8;
        // Only set bits are written, the rest keep the zero from the allocation. Pixel 10 is bit
        // 0x20 of byte 1. Light pixels set their bit normally, dark ones do so when white is zero.
        if ((lum >= 128) != whiteIsZero) row[x >> 3] = uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
        continue;
      }
      // Pixels hold alpha, red, green and blue from the top byte down, while the file wants R, G,
      // B and then alpha, so the bytes are placed one by one. Colours are not multiplied by alpha,
      // which matches the EXTRASAMPLE_UNASSALPHA tag.
      row[x * spp] = uint8_t(p >> 16);
      row[x * spp + 1] = uint8_t(p >> 8);
      row[x * spp + 2] = uint8_t(p);
      if (spp == 4) row[x * spp + 3] = uint8_t(p >> 24);
    }
  }
  return samples;
}

// Must run before the first strip of each page, since libtiff needs the layout to accept data. The
// compression is set early because libtiff knows the predictor, JPEG quality and Group 3 tags only
// once that coder is chosen. The bit depth must precede the colour map, whose length libtiff
// derives from it.
void SetPageTags(TIFF* tif, const TRawImage& img, const TTiffWriteOptions& o, const std::vector<uint32_t>& palette,
                 uint32_t rowsPerStrip, bool predictor) {
  const int bpp = o.BitsPerPixel;
  const uint16_t spp = bpp == 24 ? 3 : bpp == 32 ? 4 : 1;
  Libtiff().SetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(img.Width));
  Libtiff().SetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(img.Height));
  Libtiff().SetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bpp == 1 ? 1 : bpp == 4 ? 4 : 8));
  Libtiff().SetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
  Libtiff().SetField(tif, TIFFTAG_COMPRESSION, o.Compression);
  const bool fax = IsFax(o.Compression);
  Libtiff().SetField(tif, TIFFTAG_PHOTOMETRIC,
                     uint16_t(bpp == 1   ? (fax ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK)
                              : bpp <= 8 ? PHOTOMETRIC_PALETTE
                                         : PHOTOMETRIC_RGB));
  Libtiff().SetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  Libtiff().SetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  Libtiff().SetField(tif, TIFFTAG_XRESOLUTION, float(std::max(0.0, o.XResolution)));
  Libtiff().SetField(tif, TIFFTAG_YRESOLUTION, float(std::max(0.0, o.YResolution)));
  Libtiff().SetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
  if (predictor) Libtiff().SetField(tif, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
  if (o.Compression == tcJpeg) Libtiff().SetField(tif, TIFFTAG_JPEGQUALITY, 90);
  if (o.Compression == tcCcittFax3)
    Libtiff().SetField(tif, TIFFTAG_GROUP3OPTIONS, uint32_t(o.Fax2D ? GROUP3OPT_2DENCODING : 0));
  if (o.FillOrder == FILLORDER_LSB2MSB) Libtiff().SetField(tif, TIFFTAG_FILLORDER, uint16_t(FILLORDER_LSB2MSB));
  if (spp == 4) {
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    Libtiff().SetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
  }
  if (bpp == 4 || bpp == 8) {
    // The colour map has a fixed length of 16 or 256 entries per channel, so a shorter palette is
    // filled up with black.
    const size_t entries = size_t(1) << bpp;
    std::vector<uint16_t> r(entries, 0), g(entries, 0), b(entries, 0);
    for (size_t i = 0; i < std::min(palette.size(), entries); ++i) {
      // TIFF colour maps are 16 bits per channel. Multiplying by 257 repeats the byte, so 0x80
      // becomes 0x8080 and 255 reaches the full 65535.
      r[i] = uint16_t(((palette[i] >> 16) & 0xFF) * 257);
      g[i] = uint16_t(((palette[i] >> 8) & 0xFF) * 257);
      b[i] = uint16_t((palette[i] & 0xFF) * 257);
    }
    Libtiff().SetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
  }
}

// Writes one strip: LZW through the hooks (with our own horizontal differencing), every other
// compression through libtiff's coder.
void WriteStrip(TIFF* tif, uint32_t strip, uint8_t* samples, size_t rowBytes, uint32_t rows, int spp,
                const TTiffWriteOptions& o, bool predictor, const TLzwHooks& hooks, const TTiffMemory& memory) {
  const size_t bytes = rowBytes * rows;
  if (o.Compression != tcLzw) {
    if (Libtiff().WriteEncodedStrip(tif, strip, samples, tmsize_t(bytes)) < 0) WriteFail(memory);
    return;
  }
  if (predictor)
    for (uint32_t r = 0; r < rows; ++r) {
      // A raw strip bypasses libtiff's own predictor step, so the differences are taken here, in
      // place. Going from right to left keeps the left neighbour unchanged until it has been used:
      // 10, 12, 15 with one sample per pixel becomes 10, 2, 3. Differences wrap modulo 256, and
      // the first pixel of each row stays as it is.
      uint8_t* row = samples + size_t(r) * rowBytes;
      for (int64_t i = int64_t(rowBytes) - 1; i >= spp; --i) row[i] = uint8_t(row[i] - row[i - spp]);
    }
  TMemoryStream coded;
  // A new state for each strip, because TIFF readers decode every strip on its own. The rows go in
  // one after another, and the call without data ends the strip before its bytes are taken.
  std::unique_ptr<TLzwState> state;
  for (uint32_t r = 0; r < rows; ++r) hooks.TiffEncode(samples + size_t(r) * rowBytes, rowBytes, coded, state);
  hooks.TiffEncode(nullptr, 0, coded, state);
  if (Libtiff().WriteRawStrip(tif, strip, coded.Bytes().data(), tmsize_t(coded.Bytes().size())) < 0) WriteFail(memory);
}

void WritePage(TIFF* tif, const TRawImage& img, const TTiffWriteOptions& o, const TLzwHooks& hooks,
               const TTiffMemory& memory) {
  // The signs are tested first, since a negative size cast to size_t would turn into a huge count.
  if (img.Width <= 0 || img.Height <= 0 || img.Pixels.size() < size_t(img.Width) * size_t(img.Height))
    throw EInvalidGraphic("A TIFF page needs a picture");
  const int bpp = o.BitsPerPixel;
  const int spp = bpp == 24 ? 3 : bpp == 32 ? 4 : 1;
  // Rows are padded to whole bytes: 10 pixels take 2 bytes at 1 bit, 5 pixels take 3 bytes at 4
  // bits.
  const size_t rowBytes = bpp == 1   ? size_t((img.Width + 7) / 8)
                          : bpp == 4 ? size_t((img.Width + 1) / 2)
                                     : size_t(img.Width) * size_t(spp);
  std::vector<uint32_t> palette;
  if (bpp == 4 || bpp == 8) {
    const size_t n = size_t(img.Width) * size_t(img.Height), most = size_t(1) << bpp;
    // A given palette wins over a computed one. It is cut to the depth's limit before the pixels
    // are mapped, so that indices and colour map refer to the same entries.
    palette = o.Palette.empty() ? ChoosePalette(img.Pixels.data(), n, int(most)) : o.Palette;
    if (palette.size() > most) palette.resize(most);
  }
  std::vector<uint8_t> samples = PageSamples(img, bpp, palette, rowBytes, IsFax(o.Compression));
  // The differencing works on whole 8-bit samples.
  const bool predictor = o.Predictor && bpp >= 8 && (o.Compression == tcLzw || o.Compression == tcDeflate);
  // By default a strip holds about 64 KiB, but at least one row. A 24-bit row of 1000 pixels has
  // 3000 bytes, giving 21 rows, which JPEG rounds down to 16.
  uint32_t rowsPerStrip = o.RowsPerStrip > 0 ? uint32_t(o.RowsPerStrip)
                                             : uint32_t(std::max<size_t>(1, 65536 / std::max<size_t>(rowBytes, 1)));
  // JPEG strips hold whole blocks of 8 rows, or the whole picture.
  if (o.Compression == tcJpeg) rowsPerStrip = std::max<uint32_t>(8, rowsPerStrip / 8 * 8);
  rowsPerStrip = std::min(rowsPerStrip, uint32_t(img.Height));
  SetPageTags(tif, img, o, palette, rowsPerStrip, predictor);
  uint32_t strip = 0;
  // Strips are numbered from 0 on each page and the last may be shorter: 50 rows in strips of 21
  // give 21, 21 and 8.
  for (uint32_t y0 = 0; y0 < uint32_t(img.Height); y0 += rowsPerStrip, ++strip) {
    const uint32_t rows = std::min(rowsPerStrip, uint32_t(img.Height) - y0);
    WriteStrip(tif, strip, samples.data() + size_t(y0) * rowBytes, rowBytes, rows, spp, o, predictor, hooks, memory);
  }
  // Finishes this page's directory, so the next page starts with fresh tags.
  if (!Libtiff().WriteDirectory(tif)) WriteFail(memory);
}

}  // namespace

namespace {

// Runs before libtiff is opened. The page code relies on it, as it treats any depth other than 24
// and 32 as one sample per pixel.
void CheckWriteOptions(const TTiffWriteOptions& options, const TLzwHooks& hooks) {
  const int bpp = options.BitsPerPixel;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) throw EInvalidGraphic("Unsupported TIFF depth");
  if (!CompressionWritable(options.Compression, bpp)) throw EInvalidGraphic("This TIFF compression cannot be written");
  if (options.Compression == tcLzw && !hooks.TiffEncode) throw EInvalidGraphic("LZW support is not installed");
}

}  // namespace

std::vector<uint8_t> EncodeTiff(const std::vector<TRawImage>& pages, const TTiffWriteOptions& options,
                                const TLzwHooks& hooks) {
  if (pages.empty()) throw EInvalidGraphic("A TIFF file needs at least one page");
  CheckWriteOptions(options, hooks);
  std::vector<uint8_t> bytes;
  TTiffMemory memory;
  memory.Out = &bytes;
  {
    // The inner block closes the handle before `bytes` is measured and returned; `memory` is
    // declared outside it and so outlives the handle.
    TTiffPtr tif = OpenTiffForWriting(memory);
    if (!tif) WriteFail(memory);
    for (const TRawImage& img : pages) WritePage(tif.get(), img, options, hooks, memory);
  }  // closing writes the last directory's links
  if (bytes.size() > 0xFFFFFFFFull) throw EInvalidGraphic("The TIFF file would exceed 4 GiB");
  return bytes;
}

void AppendTiffPages(std::vector<uint8_t>& file, const std::vector<TRawImage>& pages, const TTiffWriteOptions& options,
                     const TLzwHooks& hooks) {
  CheckWriteOptions(options, hooks);
  // Work on a copy, so that a failure leaves the caller's file as it was.
  std::vector<uint8_t> bytes = file;
  TTiffMemory memory;
  memory.Out = &bytes;
  {
    TTiffPtr tif = OpenTiffForAppending(memory);
    if (!tif)
      throw EInvalidGraphic("TIFF: " +
                            (memory.FirstError.empty() ? std::string("not a TIFF file") : memory.FirstError));
    for (const TRawImage& img : pages) WritePage(tif.get(), img, options, hooks, memory);
  }
  // Closing returns no result here, so a failure at that point shows only in FirstError. The swap
  // comes after this test and is the only change to the caller's file.
  if (!memory.FirstError.empty()) throw EInvalidGraphic("TIFF: " + memory.FirstError);
  file.swap(bytes);
}

void SaveTiffFile(const std::string& fileName, const uint32_t* bits, int32_t width, int32_t height,
                  const TTiffWriteOptions& options) {
  TRawImage img;
  img.Width = width;
  img.Height = height;
  // A size of zero or less gives an empty pixel list, which WritePage then refuses.
  img.Pixels.assign(bits, bits + size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0));
  // Encoding comes before the file is created, so a refused picture or option leaves the disk
  // untouched.
  std::vector<uint8_t> bytes = EncodeTiff({img}, options);
  TFileStream out(fileName, fmCreate);
  out.WriteBuffer(bytes.data(), bytes.size());
}

}  // namespace brm
