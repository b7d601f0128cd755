// deps: brm_file_icons
// corpus: tests/data/icl
// The resource-file reader on arbitrary program files: every group and icon lookup, then the
// extraction of every icon through it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "files/icons/icon_extract.h"
#include "files/icons/resource_file.h"
#include "fuzz_input_file.h"
#include "platform/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brm;
  try {
    TResourceFile res(std::make_unique<TMemoryStream>(std::vector<uint8_t>(data, data + size)));
    res.GroupIconCount();
    for (int i = 0; i < 16; ++i) {
      res.GetGroupIconOffset("f", i);
      res.GetIconOffset("f", i);
    }
  } catch (const Exception&) {
  }
  TFuzzInputFile file(data, size, ".dll");
  if (file.Path().empty()) return 0;
  const std::string& path = file.Path();
  // The largest icon met is counted afresh for every input, as the open dialog of the skinned
  // selector does for every file, so that no input changes the layout of the next.
  IconCellWidth = IconCellHeight = 0;
  TIconPalette palette{};
  TIconReaderContext ctx;
  ctx.ProgramPalette = &palette;
  TIconChain chain;
  ExtractFileIcons(path, 300, chain, ctx);
  return 0;
}
