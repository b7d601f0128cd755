// deps: brm_publish brm_codecs
// corpus: tests/data/album
// The album reader on arbitrary program files: open, then read, inflate and decode every item as
// the player shows it (the picture reader with the LZW codecs installed).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codecs/picture_io.h"
#include "codecs/tif_lzw.h"
#include "fuzz_input_file.h"
#include "platform/exceptions.h"
#include "publish/album/album_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = (brm::InstallLzwCodecs(), true);
  (void)installed;
  TFuzzInputFile file(data, size);
  if (file.Path().empty()) return 0;
  const std::string& path = file.Path();
  try {
    brm::AlbumReader reader;
    if (reader.Open(path))
      for (size_t i = 0; i < reader.Entries().size(); ++i) {
        try {
          const std::vector<uint8_t> item = reader.ReadItem(i);
          const brm::TRawImage img = brm::LoadPictureStream(item.data(), item.size());
          if (img.Width <= 0 || img.Height <= 0 || img.Pixels.size() != size_t(img.Width) * size_t(img.Height))
            std::abort();
        } catch (const brm::Exception&) {
        }
      }
  } catch (const brm::Exception&) {
  }
  return 0;
}
