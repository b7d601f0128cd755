// deps: brm_codecs
// corpus: images/bmp images/other tests/data/png tests/data/jpeg
// Feeds arbitrary bytes to the picture reader (bitmap files with any PNG or JPEG data they embed,
// PNG and JPEG files; the seed folders can also be given to a libFuzzer run one format at a time).
// A damaged file may only raise the program's own exception; anything it returns must be a whole
// picture.
#include <cstdint>
#include <cstdlib>

#include "platform/exceptions.h"
#include "codecs/picture_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    brm::TRawImage img = brm::LoadPictureStream(data, size);
    if (img.Width <= 0 || img.Height <= 0 || img.Pixels.size() != size_t(img.Width) * size_t(img.Height)) std::abort();
  } catch (const brm::Exception&) {
  }
  return 0;
}
