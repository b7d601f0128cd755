// deps: brm_file_icons
// corpus: tests/data/ani images/ico
// dict: fuzz/dict/riff.dict
// The animated-cursor reader on arbitrary bytes, then the step player over what it built.
#include <cstdint>
#include <vector>

#include "files/icons/ani_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brm;
  TMemoryStream s(std::vector<uint8_t>(data, data + size));
  TIconPalette palette{};
  TIconReaderContext ctx;
  ctx.ProgramPalette = &palette;
  ctx.OnError = [](const std::exception&) {};
  TIconChain chain;
  ReadAniFrames(s, chain, ctx);
  TAniPlayer player(chain);
  player.Play();
  for (int i = 0; i < 8; ++i) player.Tick();
  return 0;
}
