// deps: brm_file_icons
// corpus: tests/data/icl
// The icon-library readers on arbitrary files: the library reading (and writing back what was
// read) and the icon extraction's own walk over 16-bit resource tables.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/icons/icon_extract.h"
#include "files/icons/icon_library.h"
#include "fuzz_input_file.h"
#include "platform/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brm;
  TLibChain chain;
  try {
    TMemoryStream s(std::vector<uint8_t>(data, data + size));
    ReadLibraryStream(s, chain);
  } catch (const Exception&) {
  }
  try {
    BuildLibrary(chain);
  } catch (const Exception&) {
  }
  TFuzzInputFile file(data, size, ".icl");
  if (file.Path().empty()) return 0;
  const std::string& path = file.Path();
  // The largest icon met is counted afresh for every input, as the open dialog of the skinned
  // selector does for every file, so that no input changes the layout of the next.
  IconCellWidth = IconCellHeight = 0;
  TIconPalette palette{};
  TIconReaderContext ctx;
  ctx.ProgramPalette = &palette;
  TIconChain icons;
  ExtractFileIcons(path, 300, icons, ctx);
  return 0;
}
