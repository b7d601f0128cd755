// deps: brm_codecs
// corpus: images/gif
// The GIF reader with the program's LZW codecs: every frame decoded and composed.
#include <cstdint>

#include "codecs/tif_lzw.h"
#include "platform/exceptions.h"
#include "codecs/gif_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = (brm::InstallLzwCodecs(), true);
  (void)installed;
  try {
    brm::TGifFile gif = brm::ReadGif(data, size);
    if (int64_t(gif.ScreenWidth) * gif.ScreenHeight * int64_t(gif.Frames.size()) < (int64_t(1) << 24))
      brm::ComposeGifFrames(gif);
  } catch (const brm::Exception&) {
  }
  return 0;
}
