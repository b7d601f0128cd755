// deps: brm_files
// corpus: tests/data/icl
// The resource-file reader on arbitrary program files: every group and icon lookup, then the
// extraction of every icon through it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "files/icon_extract.h"
#include "files/resource_file.h"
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
  static const std::string path = "/tmp/brm_fuzz_resources_" + std::to_string(getpid()) + ".dll";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  TIconPalette palette{};
  TIconReaderContext ctx;
  ctx.ProgramPalette = &palette;
  TIconChain chain;
  ExtractFileIcons(path, 300, chain, ctx);
  std::remove(path.c_str());
  return 0;
}
