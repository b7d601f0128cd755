// Enhanced metafiles read as pictures: the records are checked against the file, converted to
// vector drawing and rendered at the size of the header's bounds on white.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codecs/picture_io.h"
#include "codecs/raster_formats.h"
#include "files/converter_process.h"

namespace brm {

// Raises EInvalidGraphic ("Invalid image: ...") for a file that is no enhanced metafile, whose
// records overrun it, whose bounds enclose no area, or whose drawing cannot be rendered. The
// picture has the size of the bounds while it holds at most `maxPixels` pixels and no side
// passes 16384; beyond, the drawing is scaled down to fit.
// The drawing is converted by the program's one converter child (EmfConverter), or by the one given.
TRawImage ReadEmfStream(const uint8_t* data, size_t size, TPictureFacts* facts = nullptr,
                        int64_t maxPixels = DefaultVectorPixels);
TRawImage ReadEmfStream(const uint8_t* data, size_t size, TPictureFacts* facts, TConverterProcess& converter,
                        int64_t maxPixels = DefaultVectorPixels);

// The converter child every read shares; started by the first read, started again after it dies.
TConverterProcess& EmfConverter();

}  // namespace brm
