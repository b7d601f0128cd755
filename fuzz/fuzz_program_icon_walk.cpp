// deps: brm_files
// corpus: tests/data/icl
// The save selector's walk over the icon groups of arbitrary program files: every count, offset,
// identifier and size it reads must be checked against the file.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "files/browsers/program_icon_walk.h"
#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brm;
  TFuzzInputFile file(data, size, ".dll");
  if (file.Path().empty()) return 0;
  TIconPalette palette{};
  TIconReaderContext context;
  context.ProgramPalette = &palette;
  context.OnError = [](const std::exception&) {};
  WalkProgramIcons(file.Path(), 300, context);
  return 0;
}
