// deps: brm_codecs
// corpus: tests/data/objects
// The object-file reader on arbitrary bytes: its records, or the input/output error, never a
// crash, a hang or an allocation the file does not pay for. The outline reading of the scissor's
// Shape runs on the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "codecs/object_file.h"
#include "platform/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    brm::TObjectFileReader reader(text, 3);
    brm::TObjectRecord record;
    while (reader.Next(record)) {
      // What a record claims must be there for the layer that takes it.
      const size_t pairs = size_t(record.Kind == 3 || record.OldKind == 4 ? 2 * record.PointCount : record.PointCount);
      if (record.Points.size() != pairs) __builtin_trap();
      if (record.Kind == 0 && record.OldKind < 0 &&
          record.Pixels.size() != size_t(record.BitmapWidth) * size_t(record.BitmapHeight))
        __builtin_trap();
    }
  } catch (const brm::EInOutError&) {
  }
  try {
    brm::TObjectFileReader reader(text);
    brm::TObjectRecord outline;
    reader.ReadOutline(outline);
  } catch (const brm::EInOutError&) {
  }
  return 0;
}
