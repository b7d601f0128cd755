// The formats that an outside imaging library reads for the image pack: WMF, WPG, SGI, RLA, CUT,
// PCD, PSD and WBMP through the library in-process (an allow-list of exactly these coders, each
// asked for by name after the format table's signature test, with memory, pixel and size limits
// set in code). PostScript is drawn by Ghostscript (codecs/postscript_reader.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "codecs/picture_io.h"
#include "codecs/raster_formats.h"

namespace brm {

// Reads a picture through the library's coder of that name (one of the allowed ones; the format
// table's rows name them and check the signature first). A file the coder cannot decode, or that
// passes a limit, raises EInvalidGraphic ("Invalid image" or the library's reason).
// A metafile (WMF) whose picture passes `maxPixels` is drawn scaled down to fit it.
TRawImage ReadWithMagick(const uint8_t* data, size_t size, const char* coder, TPictureFacts* facts = nullptr,
                         int64_t maxPixels = DefaultVectorPixels);

// Limits the library works within for one picture.
constexpr int64_t MagickMaxPixels = std::min(int64_t(1) << 26, MaxPicturePixels);  // 64 megapixels
constexpr int64_t MagickMaxSide = 16384;
constexpr int64_t MagickMaxMemory = int64_t(512) << 20;

}  // namespace brm
