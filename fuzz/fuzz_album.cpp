// deps: brm_publish
// corpus: tests/data/album
// The album reader on arbitrary program files: open, then read and inflate every item.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/exceptions.h"
#include "publish/album_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/brm_fuzz_album_" + std::to_string(getpid());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  try {
    brm::AlbumReader reader;
    if (reader.Open(path))
      for (size_t i = 0; i < reader.Entries().size(); ++i) {
        try {
          reader.ReadItem(i);
        } catch (const brm::Exception&) {
        }
      }
  } catch (const brm::Exception&) {
  }
  std::remove(path.c_str());
  return 0;
}
