// deps: brm_file_icons
// corpus: images/ico tests/data/ico
// The icon and cursor readers on arbitrary bytes: the thumbnail strip, the record decoder, the
// true-colour reader and the one-image icon object.
#include <cstdint>
#include <vector>

#include "files/icons/icon_decode.h"
#include "files/icons/icon_file.h"
#include "files/icons/icon_object.h"
#include "files/icons/icon_records.h"
#include "platform/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brm;
  const std::vector<uint8_t> bytes(data, data + size);
  TIconPalette palette{};
  {
    TMemoryStream s(bytes);
    ReadIconThumbnails(s, 200, 0xFF808080u, palette, [](const std::exception&) {});
  }
  {
    TMemoryStream s(bytes);
    TIconReaderContext ctx;
    ctx.ProgramPalette = &palette;
    ctx.ProgramPaletteSize = 16;
    tMultiRec rec;
    DecodeIconToRecord(s, rec, ctx);
  }
  {
    TMemoryStream s(bytes);
    std::vector<TColor32> doc(32 * 32);
    LoadIconPixels(s, doc.data(), 32, 32, 0xFFFFFFFFu);
  }
  try {
    TMemoryStream s(bytes);
    TIcon icon;
    icon.LoadFromStream(s);
  } catch (const Exception&) {
  }
  return 0;
}
