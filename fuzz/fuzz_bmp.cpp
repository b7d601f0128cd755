// deps: brm_platform
// corpus: images/bmp
// Feeds arbitrary bytes to the picture reader (bitmap files (and the PNG or JPEG data a bitmap may embed)). A damaged file may only raise the
// program's own exception; anything it returns must be a whole picture.
#include <cstdint>
#include <cstdlib>

#include "platform/exceptions.h"
#include "platform/picture_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    brm::TRawImage img = brm::LoadPictureStream(data, size);
    if (img.Width <= 0 || img.Height <= 0 || img.Pixels.size() != size_t(img.Width) * size_t(img.Height)) std::abort();
  } catch (const brm::Exception&) {
  }
  return 0;
}
