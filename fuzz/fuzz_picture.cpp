// deps: brm_raster brm_codecs
// corpus: images/bmp images/other images/gif images/tiff tests/data/png tests/data/jpeg
// dict: fuzz/dict/tiff.dict
// The picture path of File > Open on arbitrary files: the LZW codecs installed as at start-up, the
// file read by the bitmap's LoadFromFile (every format the picture table recognises: BMP with any
// PNG or JPEG data it embeds, PNG, JPEG, GIF, TIFF). A damaged file may only raise the program's
// own exception and leaves the bitmap as it was; anything read must be a whole picture.
#include <cstdint>
#include <cstdlib>

#include "codecs/tif_lzw.h"
#include "fuzz_input_file.h"
#include "platform/exceptions.h"
#include "raster/bitmap32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = (brm::InstallLzwCodecs(), true);
  (void)installed;
  TFuzzInputFile file(data, size);
  if (file.Path().empty()) return 0;
  brm::TBitmap32 bitmap;
  bitmap.SetSize(3, 2);
  try {
    bitmap.LoadFromFile(file.Path());
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) std::abort();
  } catch (const brm::Exception&) {
    if (bitmap.Width() != 3 || bitmap.Height() != 2) std::abort();
  }
  return 0;
}
