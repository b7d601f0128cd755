// deps: brm_raster
// corpus: tests/data/bitmap32
// The bitmap's "Data" stream reader on arbitrary bytes: a bad stream raises, never overreads.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/exceptions.h"
#include "platform/stream.h"
#include "raster/bitmap32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brm::TMemoryStream stream(std::vector<uint8_t>(data, data + size));
  brm::TBitmap32 bitmap;
  try {
    bitmap.ReadData(stream);
    if (!bitmap.Empty()) {
      volatile uint32_t sum = 0;
      const size_t n = size_t(bitmap.Width()) * size_t(bitmap.Height());
      for (size_t i = 0; i < n; ++i) sum = sum + bitmap.Bits()[i];
    }
  } catch (const brm::Exception&) {
  }
  return 0;
}
