// deps: brm_shared
// corpus: tests/data/palette
// The palette file readers on arbitrary bytes: a table, or the file's error, never a crash. A
// table that was read comes back unchanged through the JASC-PAL text the editor saves.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "raster/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  brm::TPaletteEntries entries{};
  bool read = true;
  try {
    brm::ReadPaletteData(bytes, entries);
  } catch (const brm::EInOutError&) {
    read = false;
  }
  if (read) {
    const std::string text = brm::PaletteText(std::vector<brm::TPaletteEntry>(entries.begin(), entries.end()));
    brm::TPaletteEntries again{};
    brm::ReadPaletteData(std::vector<uint8_t>(text.begin(), text.end()), again);
    if (again != entries) __builtin_trap();
  }
  brm::ReadPlanarPaletteData(bytes, entries);
  return 0;
}
