// deps: brm_publish
// corpus: tests/data/album
// The album reader on arbitrary program files: open, then read and inflate every item.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_input_file.h"
#include "platform/exceptions.h"
#include "publish/album_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzInputFile file(data, size);
  if (file.Path().empty()) return 0;
  const std::string& path = file.Path();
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
  return 0;
}
