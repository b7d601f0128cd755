// deps: brm_codecs
// corpus: images/tiff
// dict: fuzz/dict/tiff.dict
// The TIFF reader with the program's LZW codec: every page decoded.
#include <cstdint>

#include "codecs/tif_lzw.h"
#include "codecs/tiff_image.h"
#include "platform/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = (brm::InstallLzwCodecs(), true);
  (void)installed;
  try {
    brm::ReadTiff(data, size);
  } catch (const brm::Exception&) {
  }
  return 0;
}
