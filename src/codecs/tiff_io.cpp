/*
 * Loads libtiff at run time into a table of function pointers and gives it callbacks that treat a
 * block of memory as a file. Libtiff() picks the table, a test one if set and otherwise the
 * installed one, and Open() uses it to create a handle whose callbacks share one TTiffMemory. That
 * structure carries the position, the bytes and the first error text between calls. Whether Out is
 * set, not the open mode, decides if the callbacks work on the vector or on the read-only bytes.
 */
#include "codecs/tiff_io.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "codecs/loaded_library.h"
#include "platform/exceptions.h"

namespace brm::tiff_detail {

namespace {

// A library loaded as libtiff: its table, or why it cannot be used.
struct TLoadedLibtiff {
  TTiffCalls Calls{};
  std::string Error;  // empty when every entry point was found
};

// A failure is stored in Error, not raised here; Libtiff() raises it, so a failed load is kept and
// reported again on each later call.
std::unique_ptr<TLoadedLibtiff> LoadLibtiff(const std::string& file) {
  auto loaded = std::make_unique<TLoadedLibtiff>();
  TLoadedLibrary library(file);
  TTiffCalls& c = loaded->Calls;
  library.Find(c.ClientOpenExt, "TIFFClientOpenExt");
  library.Find(c.Close, "TIFFClose");
  library.Find(c.OpenOptionsAlloc, "TIFFOpenOptionsAlloc");
  library.Find(c.OpenOptionsFree, "TIFFOpenOptionsFree");
  library.Find(c.OpenOptionsSetMaxSingleMemAlloc, "TIFFOpenOptionsSetMaxSingleMemAlloc");
  library.Find(c.OpenOptionsSetErrorHandlerExtR, "TIFFOpenOptionsSetErrorHandlerExtR");
  library.Find(c.OpenOptionsSetWarningHandlerExtR, "TIFFOpenOptionsSetWarningHandlerExtR");
  library.Find(c.GetField, "TIFFGetField");
  library.Find(c.GetFieldDefaulted, "TIFFGetFieldDefaulted");
  library.Find(c.SetField, "TIFFSetField");
  library.Find(c.GetStrileOffset, "TIFFGetStrileOffset");
  library.Find(c.IsByteSwapped, "TIFFIsByteSwapped");
  library.Find(c.IsCODECConfigured, "TIFFIsCODECConfigured");
  library.Find(c.IsTiled, "TIFFIsTiled");
  library.Find(c.NumberOfStrips, "TIFFNumberOfStrips");
  library.Find(c.NumberOfTiles, "TIFFNumberOfTiles");
  library.Find(c.ReadDirectory, "TIFFReadDirectory");
  library.Find(c.ReadEncodedStrip, "TIFFReadEncodedStrip");
  library.Find(c.ReadEncodedTile, "TIFFReadEncodedTile");
  library.Find(c.ReadRawStrip, "TIFFReadRawStrip");
  library.Find(c.ReadRawTile, "TIFFReadRawTile");
  library.Find(c.RGBAImageOK, "TIFFRGBAImageOK");
  library.Find(c.ReadRGBAStripExt, "TIFFReadRGBAStripExt");
  library.Find(c.ReadRGBATileExt, "TIFFReadRGBATileExt");
  library.Find(c.SwabArrayOfShort, "TIFFSwabArrayOfShort");
  library.Find(c.SwabArrayOfTriples, "TIFFSwabArrayOfTriples");
  library.Find(c.SwabArrayOfLong, "TIFFSwabArrayOfLong");
  library.Find(c.SwabArrayOfLong8, "TIFFSwabArrayOfLong8");
  library.Find(c.WriteDirectory, "TIFFWriteDirectory");
  library.Find(c.WriteEncodedStrip, "TIFFWriteEncodedStrip");
  library.Find(c.WriteRawStrip, "TIFFWriteRawStrip");
  library.CloseIfUnusable();
  loaded->Error = library.Error();
  return loaded;
}

// The table tests asked for instead of the installed libtiff. Tables once used are kept to the
// end, as the installed one is.
std::atomic<const TLoadedLibtiff*> testLibtiff{nullptr};
std::mutex testLibtiffLock;
// Handles keep a pointer to their table. Growing this vector moves only the unique_ptrs, so the
// tables stay at their addresses.
std::vector<std::unique_ptr<TLoadedLibtiff>> testLibtiffs;

// Valid because Open() passes the TTiffMemory itself as libtiff's client handle.
TTiffMemory& Memory(thandle_t handle) { return *static_cast<TTiffMemory*>(handle); }

uint64_t CurrentSize(const TTiffMemory& m) { return m.Out ? m.Out->size() : m.Size; }

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t count) {
  TTiffMemory& m = Memory(handle);
  const uint8_t* data = m.Out ? m.Out->data() : m.Data;
  const uint64_t size = CurrentSize(m);
  // Stopping at or past the end also keeps the subtraction below from wrapping.
  if (count <= 0 || m.Position >= size) return 0;
  // A read may be short: with size 100 and position 90, a request for 16 gives 10, and the next
  // gives 0.
  const uint64_t n = std::min<uint64_t>(uint64_t(count), size - m.Position);
  std::memcpy(buffer, data + m.Position, size_t(n));
  m.Position += n;
  return tmsize_t(n);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t count) {
  TTiffMemory& m = Memory(handle);
  if (!m.Out || count < 0) return -1;
  const uint64_t end = m.Position + uint64_t(count);
  // Grow before taking data(), since resize may move the storage. With 8 bytes held and position
  // 12, writing 4 makes 16 bytes, with 8 to 11 zero. A write inside the file leaves its size
  // alone.
  if (end > m.Out->size()) m.Out->resize(size_t(end));
  std::memcpy(m.Out->data() + m.Position, buffer, size_t(count));
  m.Position = end;
  return count;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  TTiffMemory& m = Memory(handle);
  uint64_t base = whence == SEEK_CUR ? m.Position : whence == SEEK_END ? CurrentSize(m) : 0;
  // toff_t is unsigned, so a backward seek relies on wrapping: position 100 plus an offset of -20
  // gives 80. When reading, a seek to before the start wraps to a huge value and is refused below.
  const uint64_t target = base + offset;
  // Reading never moves past the end; writing may, and the gap is zero-filled when written.
  if (!m.Out && target > m.Size) return toff_t(-1);
  m.Position = target;
  return target;
}

int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t handle) { return CurrentSize(Memory(handle)); }

// Reading maps the caller's bytes, so strips are read without a copy.
int MapProc(thandle_t handle, void** base, toff_t* size) {
  TTiffMemory& m = Memory(handle);
  // No mapping while writing: WriteProc may move the vector's storage, which would leave libtiff
  // with a dangling pointer.
  if (m.Out) return 0;
  *base = const_cast<uint8_t*>(m.Data);
  *size = m.Size;
  return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

int ErrorHandler(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto& m = *static_cast<TTiffMemory*>(user);
  // Later messages are dropped, and the kept one is cut to 511 characters.
  if (m.FirstError.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    m.FirstError = text;
  }
  // Nonzero tells libtiff the message is handled, so its global handlers are not called.
  return 1;
}

// Warnings (unknown tags, odd but readable fields) are not the user's concern.
int WarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TTiffPtr Open(TTiffMemory& memory, const char* mode) {
  const TTiffCalls& t = Libtiff();
  TIFFOpenOptions* options = t.OpenOptionsAlloc();
  t.OpenOptionsSetMaxSingleMemAlloc(options, kMaxLibtiffAllocation);
  t.OpenOptionsSetErrorHandlerExtR(options, ErrorHandler, &memory);
  t.OpenOptionsSetWarningHandlerExtR(options, WarningHandler, &memory);
  TIFF* tif = t.ClientOpenExt("memory", mode, &memory, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                              UnmapProc, options);
  // libtiff has taken what it needs from the options by now, so they are freed whether or not the
  // open succeeded.
  t.OpenOptionsFree(options);
  return TTiffPtr(tif, TTiffCloser{&t});
}

}  // namespace

const char* const kLibtiffFile = BRM_LIBTIFF_LIBRARY;

const TTiffCalls& Libtiff() {
  // Pairs with the release store in UseLibtiffFileForTesting, so a thread that sees the pointer
  // also sees the filled table.
  const TLoadedLibtiff* loaded = testLibtiff.load(std::memory_order_acquire);
  if (!loaded) {
    // Kept to the end of the process: no handle outlives the table that closes it.
    static const TLoadedLibtiff* const installed = LoadLibtiff(kLibtiffFile).release();
    loaded = installed;
  }
  if (!loaded->Error.empty()) throw EInvalidGraphic("TIFF support is not available: " + loaded->Error);
  return loaded->Calls;
}

void UseLibtiffFileForTesting(const std::string& file) {
  std::lock_guard<std::mutex> hold(testLibtiffLock);
  if (file.empty()) {
    testLibtiff.store(nullptr, std::memory_order_release);
    return;
  }
  testLibtiffs.push_back(LoadLibtiff(file));
  testLibtiff.store(testLibtiffs.back().get(), std::memory_order_release);
}

TTiffPtr OpenTiffForReading(TTiffMemory& memory) { return Open(memory, "r"); }

// Needs memory.Out set, as WriteProc returns -1 without it.
TTiffPtr OpenTiffForWriting(TTiffMemory& memory) { return Open(memory, "w"); }
TTiffPtr OpenTiffForAppending(TTiffMemory& memory) { return Open(memory, "a"); }

}  // namespace brm::tiff_detail
