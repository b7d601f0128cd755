// The formats that an outside imaging library reads for the image pack: WMF, WPG, SGI and RGB,
// RLA and RPF, CUT, PCD, PSD and PDD, WBMP through the library in-process (an allow-list of
// exactly these coders, checked by extension and by content before the library sees the file,
// with memory, pixel and size limits set in code), and EPS through Ghostscript in its safe mode
// with no file access beyond the input.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "codecs/picture_io.h"
#include "codecs/raster_formats.h"

namespace brm {

// True for an upper-cased extension (with the point) that ReadWithMagick takes.
bool MagickCanRead(const std::string& upperExtension);

// Reads the file as the format of its extension. A file whose content is not of that format, that
// the library cannot decode, or that passes a limit raises EInvalidGraphic ("Invalid image" or
// the library's reason); EInOutError when it cannot be opened.
TRawImage ReadWithMagick(const std::string& fileName, const std::string& upperExtension, TPictureFacts* facts = nullptr);

// Limits the library works within for one picture.
constexpr int64_t MagickMaxPixels = std::min(int64_t(1) << 26, MaxPicturePixels);   // 64 megapixels
constexpr int64_t MagickMaxSide = 16384;
constexpr int64_t MagickMaxMemory = int64_t(512) << 20;
// Seconds Ghostscript may take for one page before it is stopped.
constexpr int MagickGhostscriptSeconds = 20;

}  // namespace brm
