// deps: brm_codecs
// corpus: tests/data/pnm
// The screen-dump and GEM image readers: a damaged file raises the program's own exception;
// anything read is a whole picture whose pixels are colours of its palette.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "codecs/raster_formats.h"
#include "platform/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (auto reader : {brm::ReadScrStream, brm::ReadGemStream}) {
    try {
      brm::TPictureFacts facts;
      const brm::TRawImage img = reader(data, size, &facts);
      if (img.Width <= 0 || img.Height <= 0 || img.Pixels.size() != size_t(img.Width) * size_t(img.Height)) std::abort();
      // Runs of one colour are long in these pictures: each new colour is looked up once.
      bool checked = false;
      uint32_t last = 0;
      for (uint32_t p : img.Pixels) {
        if (checked && p == last) continue;
        if (std::find(facts.Palette.begin(), facts.Palette.end(), p) == facts.Palette.end()) std::abort();
        checked = true;
        last = p;
      }
    } catch (const brm::Exception&) {
    }
  }
  return 0;
}
