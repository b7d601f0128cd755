// deps: brm_codecs
// corpus: tests/data/seeds/paint
// The layered paint-program and animator picture readers: a damaged file raises the program's own
// exception; anything read is a whole picture of the size it reports.
#include <cstdint>
#include <cstdlib>

#include "codecs/paint_formats.h"
#include "platform/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (auto reader : {brm::ReadPspStream, brm::ReadAnimatorPicStream}) {
    try {
      brm::TPictureFacts facts;
      const brm::TRawImage img = reader(data, size, &facts);
      if (img.Width <= 0 || img.Height <= 0 || img.Pixels.size() != size_t(img.Width) * size_t(img.Height))
        std::abort();
      if (facts.Palette.size() > 256) std::abort();
    } catch (const brm::Exception&) {
    }
  }
  return 0;
}
