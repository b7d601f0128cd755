// deps: brm_codecs
// corpus: tests/data/pnm
// The screen-dump and GEM image readers: a damaged file raises the program's own exception;
// anything read is a whole picture whose pixels are colours of its palette.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codecs/raster_formats.h"
#include "platform/exceptions.h"

// Clang's coverage instrumentation skips a function so marked (the attribute is clang's own).
#if defined(__clang__)
#define NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define NO_COVERAGE
#endif

namespace {

// Every pixel is a colour of the palette. Runs of one colour are long in these pictures, so each
// new colour is looked up once. The check is left out of coverage: its branches say nothing about
// the reader, and tracing a compare per pixel of a megapixel picture doubled the time of a run.
NO_COVERAGE bool PixelsArePaletteColours(const brm::TRawImage& img, const std::vector<uint32_t>& palette) {
  bool checked = false;
  uint32_t last = 0;
  for (uint32_t p : img.Pixels) {
    if (checked && p == last) continue;
    if (std::find(palette.begin(), palette.end(), p) == palette.end()) return false;
    checked = true;
    last = p;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (auto reader : {brm::ReadScrStream, brm::ReadGemStream}) {
    try {
      brm::TPictureFacts facts;
      const brm::TRawImage img = reader(data, size, &facts);
      if (img.Width <= 0 || img.Height <= 0 || img.Pixels.size() != size_t(img.Width) * size_t(img.Height))
        std::abort();
      if (!PixelsArePaletteColours(img, facts.Palette)) std::abort();
    } catch (const brm::Exception&) {
    }
  }
  return 0;
}
