// Reading through the outside imaging library (in-process, allow-listed coders, limits set in
// code).
//
// The library is not linked: it is loaded (with the many libraries it needs) the first time one
// of its formats is read, so that a program that never reads one starts without it.
#include "codecs/magick_bridge.h"

#include <magick/MagickCore.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "codecs/loaded_library.h"
#include "codecs/picture_io_internal.h"
#include "platform/byte_order.h"
#include "platform/exceptions.h"

namespace brm {

namespace {

// The library's entry points this file calls, looked up when the library is loaded.
struct TMagickCalls {
  decltype(&::MagickCoreGenesis) MagickCoreGenesis;
  decltype(&::AcquireExceptionInfo) AcquireExceptionInfo;
  decltype(&::DestroyExceptionInfo) DestroyExceptionInfo;
  decltype(&::SetMagickSecurityPolicy) SetMagickSecurityPolicy;
  decltype(&::SetMagickResourceLimit) SetMagickResourceLimit;
  decltype(&::ExportImagePixels) ExportImagePixels;
  decltype(&::AcquireImageInfo) AcquireImageInfo;
  decltype(&::DestroyImageInfo) DestroyImageInfo;
  decltype(&::CopyMagickString) CopyMagickString;
  decltype(&::BlobToImage) BlobToImage;
  decltype(&::DestroyImageList) DestroyImageList;
  decltype(&::TransformImageColorspace) TransformImageColorspace;
  decltype(&::CloneString) CloneString;
  decltype(&::ResizeImage) ResizeImage;
};

// Loads the library once; nullptr when it or one of the entry points is missing.
const TMagickCalls* LoadLibrary() {
  static const TMagickCalls* const calls = []() -> const TMagickCalls* {
    TLoadedLibrary library(BRM_MAGICKCORE_LIBRARY);
    static TMagickCalls c;
    library.Find(c.MagickCoreGenesis, "MagickCoreGenesis");
    library.Find(c.AcquireExceptionInfo, "AcquireExceptionInfo");
    library.Find(c.DestroyExceptionInfo, "DestroyExceptionInfo");
    library.Find(c.SetMagickSecurityPolicy, "SetMagickSecurityPolicy");
    library.Find(c.SetMagickResourceLimit, "SetMagickResourceLimit");
    library.Find(c.ExportImagePixels, "ExportImagePixels");
    library.Find(c.AcquireImageInfo, "AcquireImageInfo");
    library.Find(c.DestroyImageInfo, "DestroyImageInfo");
    library.Find(c.CopyMagickString, "CopyMagickString");
    library.Find(c.BlobToImage, "BlobToImage");
    library.Find(c.DestroyImageList, "DestroyImageList");
    library.Find(c.TransformImageColorspace, "TransformImageColorspace");
    library.Find(c.CloneString, "CloneString");
    library.Find(c.ResizeImage, "ResizeImage");
    library.CloseIfUnusable();
    return library.Error().empty() ? &c : nullptr;
  }();
  return calls;
}

[[noreturn]] void InvalidImage(const std::string& why) {
  throw EInvalidGraphic(why.empty() ? std::string("Invalid image") : "Invalid image: " + why);
}

// Started once: the library, its security policy (no coder and no delegate but the allowed
// ones; DIB and MIFF are what the metafile coder draws embedded bitmaps through, and are never
// asked for by name) and its resource limits. Raises when the library is not installed.
const TMagickCalls& StartLibrary() {
  const TMagickCalls* library = LoadLibrary();
  if (!library) InvalidImage("the imaging library is not installed");
  const TMagickCalls& m = *library;
  static std::once_flag once;
  std::call_once(once, [&m] {
    m.MagickCoreGenesis(nullptr, MagickFalse);
    ExceptionInfo* ex = m.AcquireExceptionInfo();
    m.SetMagickSecurityPolicy(
        "<policymap>"
        "<policy domain=\"delegate\" rights=\"none\" pattern=\"*\"/>"
        "<policy domain=\"coder\" rights=\"none\" pattern=\"*\"/>"
        "<policy domain=\"coder\" rights=\"read\" pattern=\"{WMF,WPG,SGI,RLA,CUT,PCD,PSD,WBMP,DIB}\"/>"
        "<policy domain=\"coder\" rights=\"read|write\" pattern=\"MIFF\"/>"
        "<policy domain=\"path\" rights=\"none\" pattern=\"@*\"/>"
        "</policymap>",
        ex);
    m.DestroyExceptionInfo(ex);
    m.SetMagickResourceLimit(MemoryResource, MagickSizeType(MagickMaxMemory));
    m.SetMagickResourceLimit(MapResource, MagickSizeType(MagickMaxMemory));
    m.SetMagickResourceLimit(DiskResource, MagickSizeType(MagickMaxMemory));
    m.SetMagickResourceLimit(AreaResource, MagickSizeType(MagickMaxPixels));
    m.SetMagickResourceLimit(WidthResource, MagickSizeType(MagickMaxSide));
    m.SetMagickResourceLimit(HeightResource, MagickSizeType(MagickMaxSide));
    m.SetMagickResourceLimit(ThreadResource, 1);
  });
  return m;
}

TRawImage FromMagick(const TMagickCalls& m, Image* image, TPictureFacts* facts) {
  const size_t w = image->columns, h = image->rows;
  if (w == 0 || h == 0 || int64_t(w) * int64_t(h) > MaxPicturePixels) InvalidImage("the picture has no usable size");
  // Photo-CD pictures come in YCC, some Photoshop files in CMYK or Lab: the pixels are handed over
  // in sRGB, as the library's own command line writes them.
  if (image->colorspace != sRGBColorspace && image->colorspace != RGBColorspace &&
      image->colorspace != GRAYColorspace && image->colorspace != UndefinedColorspace &&
      !m.TransformImageColorspace(image, sRGBColorspace))
    InvalidImage("the picture's colours cannot be converted");
  TRawImage img;
  img.Width = int32_t(w);
  img.Height = int32_t(h);
  img.Pixels.resize(w * h);
  ExceptionInfo* ex = m.AcquireExceptionInfo();
  // "BGRA" bytes in memory are TColor32 words on a little-endian machine.
  const MagickBooleanType ok = m.ExportImagePixels(image, 0, 0, w, h, "BGRA", CharPixel, img.Pixels.data(), ex);
  const std::string reason = ex->reason ? ex->reason : "";
  m.DestroyExceptionInfo(ex);
  if (!ok) InvalidImage(reason);
  img.HasAlpha = image->matte != MagickFalse;
  const bool paletted = image->storage_class == PseudoClass && image->colors > 0 && image->colors <= 256;
  img.BitsPerPixel = paletted ? 8 : int(std::min<size_t>(image->depth, 16)) * (img.HasAlpha ? 4 : 3);
  if (facts) {
    TPictureFacts f;
    f.BitsPerSample = paletted ? 8 : int(std::min<size_t>(image->depth, 16));
    f.SamplesPerPixel = paletted ? 1 : img.HasAlpha ? 4 : 3;
    if (paletted)
      for (size_t i = 0; i < image->colors; ++i) {
        const PixelPacket& c = image->colormap[i];
        f.Palette.push_back(0xFF000000u | uint32_t(ScaleQuantumToChar(c.red)) << 16 |
                            uint32_t(ScaleQuantumToChar(c.green)) << 8 | ScaleQuantumToChar(c.blue));
      }
    const double toInch = image->units == PixelsPerCentimeterResolution ? 2.54 : 1.0;
    if (image->units != UndefinedResolution && image->x_resolution > 0 && image->x_resolution < 1e6) {
      f.DpiX = int32_t(std::lround(image->x_resolution * toInch));
      f.DpiY = int32_t(std::lround(image->y_resolution * toInch));
    }
    *facts = std::move(f);
  }
  return img;
}

}  // namespace

namespace {

// The size the coder gives the picture without drawing it; false when it tells none.
bool PingedSize(const TMagickCalls& m, ImageInfo* info, const uint8_t* data, size_t size, double& width,
                double& height) {
  ExceptionInfo* ex = m.AcquireExceptionInfo();
  info->ping = MagickTrue;
  Image* probe = m.BlobToImage(info, data, size, ex);
  info->ping = MagickFalse;
  const bool known = probe && probe->columns > 0 && probe->rows > 0;
  if (known) {
    width = double(probe->columns);
    height = double(probe->rows);
  }
  if (probe) m.DestroyImageList(probe);
  m.DestroyExceptionInfo(ex);
  return known;
}

// The size a placeable metafile's header gives at 72 dots an inch, which is what the coder draws
// it at; false for a metafile without that header.
bool PlaceableSize(const uint8_t* data, size_t size, double& width, double& height) {
  if (size < 22 || LoadU32LE(data) != 0x9AC6CDD7u) return false;
  const int16_t left = int16_t(LoadU16LE(data + 6)), top = int16_t(LoadU16LE(data + 8));
  const int16_t right = int16_t(LoadU16LE(data + 10)), bottom = int16_t(LoadU16LE(data + 12));
  const uint16_t unitsAnInch = LoadU16LE(data + 14);
  if (unitsAnInch == 0) return false;
  width = std::fabs(double(right) - left) * 72.0 / unitsAnInch;
  height = std::fabs(double(bottom) - top) * 72.0 / unitsAnInch;
  return width >= 1 && height >= 1;
}

}  // namespace

TRawImage ReadWithMagick(const uint8_t* data, size_t size, const char* coder, TPictureFacts* facts, int64_t maxPixels) {
  if (!coder) throw EInvalidGraphic("Unsupported format");
  const TMagickCalls& m = StartLibrary();
  ImageInfo* info = m.AcquireImageInfo();
  ExceptionInfo* ex = m.AcquireExceptionInfo();
  // The coder is named; the data come as a blob, so no file name is ever interpreted.
  m.CopyMagickString(info->filename, (std::string(coder) + ":picture").c_str(), MaxTextExtent);
  m.CopyMagickString(info->magick, coder, MaxTextExtent);
  info->number_scenes = 1;
  info->scene = 0;
  // A metafile is drawn at 72 dots an inch while its picture fits the budget, else at the
  // density that scales it down to fit.
  double width = 0, height = 0;
  int32_t fitWidth = 0, fitHeight = 0;
  // The size comes from the placeable header, else from the coder (which reads the whole file for it).
  if (std::strcmp(coder, "WMF") == 0 &&
      (PlaceableSize(data, size, width, height) || PingedSize(m, info, data, size, width, height)) &&
      width * height > double(maxPixels) && FitVectorSize(width, height, maxPixels, fitWidth, fitHeight)) {
    char density[64];
    const double dpi = 72.0 * std::min(fitWidth / width, fitHeight / height);
    std::snprintf(density, sizeof density, "%.6fx%.6f", dpi, dpi);
    m.CloneString(&info->density, density);
  }
  Image* image = m.BlobToImage(info, data, size, ex);
  std::string reason;
  if (ex->severity >= ErrorException) reason = ex->reason ? ex->reason : "";
  if (!image) {
    m.DestroyExceptionInfo(ex);
    m.DestroyImageInfo(info);
    InvalidImage(reason);
  }
  TRawImage img;
  try {
    if (!reason.empty() && ex->severity >= ErrorException && (image->columns == 0 || image->rows == 0))
      InvalidImage(reason);
    // A WordPerfect graphic's pictures past the budget are scaled down to fit it.
    if (std::strcmp(coder, "WPG") == 0 && double(image->columns) * double(image->rows) > double(maxPixels) &&
        FitVectorSize(double(image->columns), double(image->rows), maxPixels, fitWidth, fitHeight)) {
      Image* smaller = m.ResizeImage(image, size_t(fitWidth), size_t(fitHeight), TriangleFilter, 1.0, ex);
      if (!smaller) InvalidImage("the picture cannot be scaled down");
      m.DestroyImageList(image);
      image = smaller;
    }
    img = FromMagick(m, image, facts);
  } catch (...) {
    m.DestroyImageList(image);
    m.DestroyExceptionInfo(ex);
    m.DestroyImageInfo(info);
    throw;
  }
  // A coder that reported damage gives no picture, even when it made one.
  const bool damaged = ex->severity >= ErrorException;
  m.DestroyImageList(image);
  m.DestroyExceptionInfo(ex);
  m.DestroyImageInfo(info);
  if (damaged) InvalidImage(reason);
  return img;
}

}  // namespace brm
