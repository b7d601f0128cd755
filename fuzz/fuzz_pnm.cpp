// deps: brm_codecs
// corpus: tests/data/pnm
// The PNM reader: a damaged file raises the program's own exception; anything read is a whole
// picture whose facts agree with it.
#include <cstdint>
#include <cstdlib>

#include "codecs/raster_formats.h"
#include "platform/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    brm::TPictureFacts facts;
    const brm::TRawImage img = brm::ReadPnmStream(data, size, &facts);
    if (img.Width <= 0 || img.Height <= 0 || img.Pixels.size() != size_t(img.Width) * size_t(img.Height)) std::abort();
    if (facts.Palette.size() > 256) std::abort();
  } catch (const brm::Exception&) {
  }
  return 0;
}
