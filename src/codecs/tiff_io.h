// libtiff over bytes in memory: a reader that hands libtiff the file without copying it and a
// writer that collects what libtiff writes, each reporting libtiff's first error message.
//
// libtiff is not linked: it is loaded, with the libraries it needs, by the first TIFF read or
// write, so that programs start without it. Its header gives the types and tag numbers; every
// call goes through the table of entry points below.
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

// The libtiff entry points the codecs call, looked up when the library is loaded.
struct TTiffCalls {
  decltype(&::TIFFClientOpenExt) ClientOpenExt;
  decltype(&::TIFFClose) Close;
  decltype(&::TIFFOpenOptionsAlloc) OpenOptionsAlloc;
  decltype(&::TIFFOpenOptionsFree) OpenOptionsFree;
  decltype(&::TIFFOpenOptionsSetMaxSingleMemAlloc) OpenOptionsSetMaxSingleMemAlloc;
  decltype(&::TIFFOpenOptionsSetErrorHandlerExtR) OpenOptionsSetErrorHandlerExtR;
  decltype(&::TIFFOpenOptionsSetWarningHandlerExtR) OpenOptionsSetWarningHandlerExtR;
  decltype(&::TIFFGetField) GetField;                    // variadic
  decltype(&::TIFFGetFieldDefaulted) GetFieldDefaulted;  // variadic
  decltype(&::TIFFSetField) SetField;                    // variadic
  decltype(&::TIFFGetStrileOffset) GetStrileOffset;
  decltype(&::TIFFIsByteSwapped) IsByteSwapped;
  decltype(&::TIFFIsCODECConfigured) IsCODECConfigured;
  decltype(&::TIFFIsTiled) IsTiled;
  decltype(&::TIFFNumberOfStrips) NumberOfStrips;
  decltype(&::TIFFNumberOfTiles) NumberOfTiles;
  decltype(&::TIFFReadDirectory) ReadDirectory;
  decltype(&::TIFFReadEncodedStrip) ReadEncodedStrip;
  decltype(&::TIFFReadEncodedTile) ReadEncodedTile;
  decltype(&::TIFFReadRawStrip) ReadRawStrip;
  decltype(&::TIFFReadRawTile) ReadRawTile;
  decltype(&::TIFFRGBAImageOK) RGBAImageOK;
  decltype(&::TIFFReadRGBAStripExt) ReadRGBAStripExt;
  decltype(&::TIFFReadRGBATileExt) ReadRGBATileExt;
  decltype(&::TIFFSwabArrayOfShort) SwabArrayOfShort;
  decltype(&::TIFFSwabArrayOfTriples) SwabArrayOfTriples;
  decltype(&::TIFFSwabArrayOfLong) SwabArrayOfLong;
  decltype(&::TIFFSwabArrayOfLong8) SwabArrayOfLong8;
  decltype(&::TIFFWriteDirectory) WriteDirectory;
  decltype(&::TIFFWriteEncodedStrip) WriteEncodedStrip;
  decltype(&::TIFFWriteRawStrip) WriteRawStrip;
};

// The shared object loaded as libtiff (its name, found where the loader looks).
extern const char* const kLibtiffFile;

// libtiff's entry points, the library loaded on the first call (once, whichever thread calls
// first). Raises EInvalidGraphic naming the library when it cannot be loaded or lacks one of them.
const TTiffCalls& Libtiff();

// For tests: loads libtiff from `file` instead (a missing file or another library tests the
// failure), so that later calls use that table; an empty name goes back to the system's libtiff.
void UseLibtiffFileForTesting(const std::string& file);

// Closes a handle through the table that opened it.
struct TTiffCloser {
  const TTiffCalls* Calls = nullptr;
  void operator()(TIFF* tif) const { Calls->Close(tif); }
};
using TTiffPtr = std::unique_ptr<TIFF, TTiffCloser>;

// Opens bytes in memory for reading; nullptr (with memory.FirstError set) when libtiff refuses
// the header. `memory` must outlive the handle. These three raise as Libtiff() does.
TTiffPtr OpenTiffForReading(TTiffMemory& memory);
// Opens an empty file in memory for writing into *memory.Out.
TTiffPtr OpenTiffForWriting(TTiffMemory& memory);
// Opens the file in *memory.Out for adding directories after its last one.
TTiffPtr OpenTiffForAppending(TTiffMemory& memory);

}  // namespace brm::tiff_detail
