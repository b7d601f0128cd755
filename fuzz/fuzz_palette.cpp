// deps: brm_shared
// corpus: tests/data/palette
// The palette file readers on arbitrary bytes: a table, or the file's error, never a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/exceptions.h"
#include "raster/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  brm::TPaletteEntries entries{};
  try {
    brm::ReadPaletteData(bytes, entries);
  } catch (const brm::EInOutError&) {
  }
  brm::ReadPlanarPaletteData(bytes, entries);
  return 0;
}
