#include "codecs/tiff_io.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace brm::tiff_detail {

namespace {

TTiffMemory& Memory(thandle_t handle) { return *static_cast<TTiffMemory*>(handle); }

uint64_t CurrentSize(const TTiffMemory& m) { return m.Out ? m.Out->size() : m.Size; }

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t count) {
  TTiffMemory& m = Memory(handle);
  const uint8_t* data = m.Out ? m.Out->data() : m.Data;
  const uint64_t size = CurrentSize(m);
  if (count <= 0 || m.Position >= size) return 0;
  const uint64_t n = std::min<uint64_t>(uint64_t(count), size - m.Position);
  std::memcpy(buffer, data + m.Position, size_t(n));
  m.Position += n;
  return tmsize_t(n);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t count) {
  TTiffMemory& m = Memory(handle);
  if (!m.Out || count < 0) return -1;
  const uint64_t end = m.Position + uint64_t(count);
  if (end > m.Out->size()) m.Out->resize(size_t(end));
  std::memcpy(m.Out->data() + m.Position, buffer, size_t(count));
  m.Position = end;
  return count;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  TTiffMemory& m = Memory(handle);
  uint64_t base = whence == SEEK_CUR ? m.Position : whence == SEEK_END ? CurrentSize(m) : 0;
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
  if (m.Out) return 0;
  *base = const_cast<uint8_t*>(m.Data);
  *size = m.Size;
  return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

int ErrorHandler(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto& m = *static_cast<TTiffMemory*>(user);
  if (m.FirstError.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    m.FirstError = text;
  }
  return 1;
}

// Warnings (unknown tags, odd but readable fields) are not the user's concern.
int WarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TTiffPtr Open(TTiffMemory& memory, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibtiffAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, ErrorHandler, &memory);
  TIFFOpenOptionsSetWarningHandlerExtR(options, WarningHandler, &memory);
  TIFF* tif = TIFFClientOpenExt("memory", mode, &memory, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                UnmapProc, options);
  TIFFOpenOptionsFree(options);
  return TTiffPtr(tif);
}

}  // namespace

TTiffPtr OpenTiffForReading(TTiffMemory& memory) { return Open(memory, "r"); }

TTiffPtr OpenTiffForWriting(TTiffMemory& memory) { return Open(memory, "w"); }
TTiffPtr OpenTiffForAppending(TTiffMemory& memory) { return Open(memory, "a"); }

}  // namespace brm::tiff_detail
