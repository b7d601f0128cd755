// deps: brm_shared
// corpus: tests/data/seeds/skin
// dict: fuzz/dict/skin.dict
// The skin folder loader on an arbitrary folder: the input's parts (cut at "\n%%\n") become the
// picture list, the colour list and the pictures "a.bmp", "b.png" and "c.gif" the list may name.
#include <cstdint>
#include <cstdlib>

#include "codecs/skin_data.h"
#include "fuzz_input_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = SplitFuzzInput(data, size, 5);
  TFuzzFolder folder;
  if (folder.Path().empty()) return 0;
  static const char* const kNames[] = {"pictures.lst", "colors.lst", "a.bmp", "b.png", "c.gif"};
  for (size_t i = 0; i < parts.size(); ++i)
    if (!folder.Write(kNames[i], parts[i])) return 0;
  brm::TSkinData skin;
  const bool loaded = skin.LoadFromFolder(folder.Path());
  if (!loaded && skin.PictureCount() != 0) std::abort();
  for (int32_t i = -1; i <= skin.PictureCount(); ++i) (void)skin.Picture(i).size();
  (void)skin.Color("Background", 0x123456);
  return 0;
}
