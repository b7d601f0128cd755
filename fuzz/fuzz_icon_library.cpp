// deps: brm_files
// corpus: tests/data/icl
// The icon-library readers on arbitrary files: the library reading (and writing back what was
// read) and the icon extraction's own walk over 16-bit resource tables.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/icon_extract.h"
#include "files/icon_library.h"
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
  static const std::string path = "/tmp/brm_fuzz_icon_library_" + std::to_string(getpid()) + ".icl";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  TIconPalette palette{};
  TIconReaderContext ctx;
  ctx.ProgramPalette = &palette;
  TIconChain icons;
  ExtractFileIcons(path, 300, icons, ctx);
  std::remove(path.c_str());
  return 0;
}
