// libtiff over bytes in memory: a reader that hands libtiff the file without copying it and a
// writer that collects what libtiff writes, each reporting libtiff's first error message.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brm::tiff_detail {

// The largest single allocation libtiff may make for one file (strip and tile buffers, tag
// arrays); a file that asks for more is refused by libtiff with its own message.
constexpr int64_t kMaxLibtiffAllocation = int64_t(512) << 20;

// The bytes libtiff works on: the file being read, or the file being written.
struct TTiffMemory {
  const uint8_t* Data = nullptr;  // reading
  size_t Size = 0;
  std::vector<uint8_t>* Out = nullptr;  // writing
  uint64_t Position = 0;
  std::string FirstError;
};

struct TTiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TTiffPtr = std::unique_ptr<TIFF, TTiffCloser>;

// Opens bytes in memory for reading; nullptr (with memory.FirstError set) when libtiff refuses
// the header. `memory` must outlive the handle.
TTiffPtr OpenTiffForReading(TTiffMemory& memory);
// Opens an empty file in memory for writing into *memory.Out.
TTiffPtr OpenTiffForWriting(TTiffMemory& memory);
// Opens the file in *memory.Out for adding directories after its last one.
TTiffPtr OpenTiffForAppending(TTiffMemory& memory);

}  // namespace brm::tiff_detail
