// deps: brm_codecs
// corpus: images/gif
// The GIF reader with the program's LZW codecs: every frame decoded and composed on the logical
// screen; each composed frame must be a whole picture of the screen.
#include <cstdint>
#include <cstdlib>

#include "codecs/gif_image.h"
#include "codecs/tif_lzw.h"
#include "platform/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = (brm::InstallLzwCodecs(), true);
  (void)installed;
  try {
    const brm::TGifFile gif = brm::ReadGif(data, size);
    size_t next = 0;
    brm::ComposeGifFrames(gif, [&](size_t index, brm::TRawImage& frame) {
      if (index != next++ || frame.Width != gif.ScreenWidth || frame.Height != gif.ScreenHeight ||
          frame.Pixels.size() != size_t(frame.Width) * size_t(frame.Height))
        std::abort();
    });
    if (next != gif.Frames.size()) std::abort();
  } catch (const brm::Exception&) {
  }
  return 0;
}
