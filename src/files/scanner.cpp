/*
 * Lists scanners, reports their choices and scans pages into 32-bit bitmaps through the SANE
 * library. Start must succeed first, as the other calls give nothing without a running session.
 * Each question or scan opens its own TDevice, which finds options by name and closes the handle
 * when it goes out of scope. ReadPage gathers the raw bytes of each frame, DecodeScanFrame writes
 * them into the bitmap, and Scan lends the finished page to the callback. Without the library, a
 * scanner that refuses each request takes its place behind the same factory function.
 */
#include "files/scanner.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "raster/bitmap32.h"

#ifdef BRM_HAVE_SANE
#include <dlfcn.h>
#include <pthread.h>
#include <sane/sane.h>
#include <sane/saneopts.h>
#endif

namespace brm {

// Vendor "V", model "M1" and type "flatbed" give "V M1 (flatbed)". With neither vendor nor model,
// the bare device name is returned without the type.
std::string TScanDevice::Label() const {
  std::string label = Vendor;
  if (!Model.empty()) label += (label.empty() ? "" : " ") + Model;
  if (label.empty()) return Name;
  if (!Type.empty()) label += " (" + Type + ")";
  return label;
}

bool IsFeederSource(const std::string& source) {
  std::string s = source;
  // The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
  // 127 can be where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s.find("feeder") != std::string::npos || s.find("adf") != std::string::npos ||
         s.find("duplex") != std::string::npos;
}

bool DecodeScanFrame(const uint8_t* data, size_t size, int32_t format, int32_t depth, int32_t width, int32_t height,
                     int32_t bytesPerLine, TBitmap32& picture) {
  // Format 0 is gray, 1 is interleaved red, green and blue, and 2 to 4 are single red, green and
  // blue planes. All the refusals come before the first pixel is written, so a false result leaves
  // the picture untouched.
  if (format < 0 || format > 4 || (depth != 1 && depth != 8 && depth != 16)) return false;
  if (format == 1 && depth == 1) return false;
  if (width <= 0 || height <= 0 || bytesPerLine <= 0) return false;
  // The width must match exactly, while a picture taller than the frame is accepted and keeps its
  // lower rows.
  if (picture.Width() != width || picture.Height() < height) return false;
  const int32_t samples = format == 1 ? 3 : 1;
  // Ten pixels need 2 bytes at depth 1, and 60 bytes as 16-bit colour. A longer line is allowed
  // and its padding skipped, because rows are stepped by bytesPerLine.
  const int64_t needed = depth == 1 ? (int64_t(width) + 7) / 8 : int64_t(width) * samples * (depth / 8);
  if (bytesPerLine < needed) return false;
  // Only whole lines present in the data are decoded. Missing ones leave their rows as they were,
  // and the result is still true.
  const int32_t rows = int32_t(std::min<int64_t>(height, int64_t(size) / bytesPerLine));
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* in = data + size_t(y) * size_t(bytesPerLine);
    TColor32* out = picture.ScanLine(y);
    auto sample = [&](int32_t i) -> uint32_t {
      if (depth == 8) return in[i];
      uint16_t v;
      // 16-bit samples come in the machine's own byte order. Copying avoids an unaligned access,
      // and the shift keeps the high byte: 0xABCD gives 0xAB.
      std::memcpy(&v, in + size_t(i) * 2, 2);
      return v >> 8;
    };
    for (int32_t x = 0; x < width; ++x) {
      if (format == 1) {
        out[x] = 0xFF000000u | sample(x * 3) << 16 | sample(x * 3 + 1) << 8 | sample(x * 3 + 2);
        continue;
      }
      uint32_t v;
      if (depth == 1)
        v = (in[x >> 3] >> (7 - (x & 7)) & 1) ? 0 : 255;  // a set bit is black
      else
        v = sample(x);
      if (format == 0) {
        // The multiplication copies the gray value into all three channels: 0x80 becomes 0x808080.
        out[x] = 0xFF000000u | v * 0x010101u;
      } else {
        const int32_t shift = (4 - format) * 8;  // red 16, green 8, blue 0
        // Only this plane's channel is replaced, so three successive frames build up one colour
        // picture.
        out[x] = (out[x] & ~(0xFFu << shift)) | 0xFF000000u | v << shift;
      }
    }
  }
  return true;
}

#ifdef BRM_HAVE_SANE

namespace {

// One session of the scanner library: started once, ended with the object.
class TSaneScanner : public TScanner {
 public:
  ~TSaneScanner() override {
    // sane_exit may only follow a successful sane_init.
    if (started_) sane_exit();
  }

  bool Start() override {
    // Repeated calls keep the running session; after a failure the next call tries again.
    if (started_) return true;
    SANE_Int version = 0;
    started_ = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    return started_;
  }

  std::vector<TScanDevice> Devices() override {
    std::vector<TScanDevice> out;
    if (!started_) return out;
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network scanners as well as local ones. The list belongs to the library
    // and lasts only until its next query, so the texts are copied below.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return out;
    for (const SANE_Device** d = list; *d; ++d) {
      TScanDevice device;
      device.Name = (*d)->name ? (*d)->name : "";
      device.Vendor = (*d)->vendor ? (*d)->vendor : "";
      device.Model = (*d)->model ? (*d)->model : "";
      device.Type = (*d)->type ? (*d)->type : "";
      // The name is what sane_open needs, so an entry without one could not be used.
      if (!device.Name.empty()) out.push_back(device);
    }
    return out;
  }

  bool Choices(const std::string& device, TScanChoices& choices) override {
    TDevice open(device, started_);
    if (!open.Handle) return false;
    // Old choices are cleared only once the device is open; a failed open leaves the caller's
    // values alone.
    choices = TScanChoices{};
    if (const int32_t n = open.Find(SANE_NAME_SCAN_RESOLUTION); n > 0) {
      const SANE_Option_Descriptor* d = sane_get_option_descriptor(open.Handle, n);
      const bool fixed = d->type == SANE_TYPE_FIXED;
      // SANE fixed-point words carry 16 fraction bits: 19660800 is 300.0. Adding 0.5 before the
      // cut rounds positive values to the nearest integer.
      auto value = [fixed](SANE_Word w) { return fixed ? int32_t(SANE_UNFIX(w) + 0.5) : int32_t(w); };
      if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        // Element 0 holds the number of values that follow it.
        for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i)
          choices.Resolutions.push_back(value(d->constraint.word_list[i]));
      } else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
        const int32_t lo = std::max(1, value(d->constraint.range->min)), hi = value(d->constraint.range->max);
        // A range is offered as its two ends plus common values between them. The list must stay
        // ascending, since each entry is compared with the last one kept: 50 to 600 gives 50, 75,
        // 100, 150, 200, 300, 400, 600, and the second 600 is dropped.
        for (const int32_t r : {lo, 75, 100, 150, 200, 300, 400, 600, 1200, 2400, hi})
          if (r >= lo && r <= hi && (choices.Resolutions.empty() || r > choices.Resolutions.back()))
            choices.Resolutions.push_back(r);
      }
      SANE_Word current = 0;
      if (sane_control_option(open.Handle, n, SANE_ACTION_GET_VALUE, &current, nullptr) == SANE_STATUS_GOOD)
        choices.Resolution = value(current);
    }
    open.Strings(SANE_NAME_SCAN_MODE, choices.Modes, choices.Mode);
    open.Strings(SANE_NAME_SCAN_SOURCE, choices.Sources, choices.Source);
    return true;
  }

  int32_t Scan(const std::string& device, const TScanSettings& settings, int32_t maxPages,
               const std::function<bool(const TScannedPage&)>& onPage) override {
    TDevice open(device, started_);
    if (!open.Handle) return 0;
    // Mode and source go before the resolution, because setting one option can change which others
    // are active and what values they take.
    if (!settings.Mode.empty()) open.SetString(SANE_NAME_SCAN_MODE, settings.Mode);
    if (!settings.Source.empty()) open.SetString(SANE_NAME_SCAN_SOURCE, settings.Source);
    if (settings.Resolution > 0) open.SetResolution(settings.Resolution);
    // Read back after setting, since a device may settle on a nearby value; the pages then carry
    // the resolution in effect.
    const int32_t dpi = open.Resolution();
    int32_t pages = 0;
    // A maxPages of 0 sets no limit; the loop then ends when no further page comes or the callback
    // returns false.
    while (maxPages == 0 || pages < maxPages) {
      TBitmap32 picture;
      if (!open.ReadPage(picture)) break;
      ++pages;
      TScannedPage page;
      // The callback only borrows the picture, which is destroyed at the end of this pass; it must
      // copy what it wants to keep.
      page.Picture = &picture;
      page.DpiX = page.DpiY = dpi;
      if (!onPage(page)) break;
    }
    // Ends the acquisition on each way out of the loop, before the destructor of open closes the
    // handle.
    sane_cancel(open.Handle);
    return pages;
  }

 private:
  // A device opened for one question or one scan, closed with the object.
  struct TDevice {
    SANE_Handle Handle = nullptr;
    TDevice(const std::string& name, bool started) {
      // A null Handle is the single sign of failure that callers test, so it is reset even if
      // sane_open wrote to it.
      if (!started || name.empty() || sane_open(name.c_str(), &Handle) != SANE_STATUS_GOOD) Handle = nullptr;
    }
    ~TDevice() {
      if (Handle) sane_close(Handle);
    }
    // A copy would close the same handle twice.
    TDevice(const TDevice&) = delete;
    TDevice& operator=(const TDevice&) = delete;

    // The option's number; 0 when the device has no active option of that name.
    int32_t Find(const char* name) const {
      // Option 0 holds the option count, so the search starts at 1 and ends at the first null
      // descriptor. An inactive option of the right name is passed over.
      for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(Handle, i);
        if (!d) return 0;
        if (d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap)) return i;
      }
    }

    void Strings(const char* name, std::vector<std::string>& list, std::string& current) const {
      const int32_t n = Find(name);
      // A missing option leaves both list and current as the caller had them.
      if (n <= 0) return;
      const SANE_Option_Descriptor* d = sane_get_option_descriptor(Handle, n);
      if (d->type != SANE_TYPE_STRING) return;
      if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) list.emplace_back(*s);
      // The option's size includes its terminating null; one more zero byte ends the text even if
      // the device fills the whole size.
      std::vector<char> value(size_t(std::max<SANE_Int>(d->size, 1)) + 1, '\0');
      if (sane_control_option(Handle, n, SANE_ACTION_GET_VALUE, value.data(), nullptr) == SANE_STATUS_GOOD)
        current = value.data();
    }

    void SetString(const char* name, const std::string& text) const {
      const int32_t n = Find(name);
      if (n <= 0) return;
      const SANE_Option_Descriptor* d = sane_get_option_descriptor(Handle, n);
      if (d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(d->cap)) return;
      // The buffer covers the option's full declared size even for a short text, because the
      // device may write the value it accepted back into it.
      std::vector<char> value(std::max<size_t>(size_t(d->size), text.size() + 1), '\0');
      std::memcpy(value.data(), text.data(), text.size());
      sane_control_option(Handle, n, SANE_ACTION_SET_VALUE, value.data(), nullptr);
    }

    void SetResolution(int32_t dpi) const {
      const int32_t n = Find(SANE_NAME_SCAN_RESOLUTION);
      if (n <= 0) return;
      const SANE_Option_Descriptor* d = sane_get_option_descriptor(Handle, n);
      if (!SANE_OPTION_IS_SETTABLE(d->cap)) return;
      // The word must match the option's type: 300 is passed as 19660800 to a fixed-point option
      // and as 300 to an integer one.
      SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(double(dpi)) : SANE_Word(dpi);
      sane_control_option(Handle, n, SANE_ACTION_SET_VALUE, &w, nullptr);
    }

    int32_t Resolution() const {
      const int32_t n = Find(SANE_NAME_SCAN_RESOLUTION);
      // 0 stands for an unknown resolution and reaches the page in DpiX and DpiY.
      if (n <= 0) return 0;
      const SANE_Option_Descriptor* d = sane_get_option_descriptor(Handle, n);
      SANE_Word w = 0;
      if (sane_control_option(Handle, n, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD) return 0;
      return d->type == SANE_TYPE_FIXED ? int32_t(SANE_UNFIX(w) + 0.5) : int32_t(w);
    }

    // Reads one page, all its frames; false when there is none (an empty feeder, a cancel or a
    // failure).
    bool ReadPage(TBitmap32& picture) const {
      bool first = true;
      for (;;) {
        // Each frame needs its own start. After a page's last frame, the same call begins the next
        // page, and an empty feeder makes it fail.
        if (sane_start(Handle) != SANE_STATUS_GOOD) return false;
        SANE_Parameters p{};
        // Asked after the start, when the values describe the actual frame and are no longer an
        // estimate.
        if (sane_get_parameters(Handle, &p) != SANE_STATUS_GOOD) return false;
        if (p.format > SANE_FRAME_BLUE || p.pixels_per_line <= 0 || p.bytes_per_line <= 0) return false;
        std::vector<uint8_t> data;
        // The line count is -1 when the device cannot tell it beforehand; data then simply grows.
        if (p.lines > 0) data.reserve(size_t(p.lines) * size_t(p.bytes_per_line));
        std::vector<SANE_Byte> buffer(65536);
        for (;;) {
          SANE_Int got = 0;
          const SANE_Status status = sane_read(Handle, buffer.data(), SANE_Int(buffer.size()), &got);
          // End of frame is a status of its own and the normal way out; any other status but good
          // drops the partial page.
          if (status == SANE_STATUS_EOF) break;
          if (status != SANE_STATUS_GOOD) return false;
          // A read may fill only part of the buffer, so only the got bytes are appended.
          data.insert(data.end(), buffer.begin(), buffer.begin() + got);
        }
        // A hand scanner tells its length only at the end.
        const int32_t lines = p.lines > 0 ? p.lines : int32_t(data.size() / size_t(p.bytes_per_line));
        if (lines <= 0) return false;
        // Only the first frame sizes and clears the picture; doing so again would erase the colour
        // planes already decoded. Rows that receive no data stay opaque black.
        if (first) {
          picture.SetSize(p.pixels_per_line, lines);
          picture.Clear(0xFF000000u);
          first = false;
        }
        if (!DecodeScanFrame(data.data(), data.size(), int32_t(p.format), p.depth, p.pixels_per_line,
                             std::min(lines, picture.Height()), p.bytes_per_line, picture))
          return false;
        // A three-pass scanner sets this flag only on the last of its frames; until then the loop
        // fetches the next plane.
        if (p.last_frame) return true;
      }
    }
  };

  bool started_ = false;
};

}  // namespace

// The session is not started yet; the caller owns the object and must call Start.
std::unique_ptr<TScanner> MakeSystemScanner() { return std::make_unique<TSaneScanner>(); }

#else

namespace {

// Built without the scanner library: it never starts.
class TNoScanner : public TScanner {
 public:
  bool Start() override { return false; }
  std::vector<TScanDevice> Devices() override { return {}; }
  bool Choices(const std::string&, TScanChoices&) override { return false; }
  int32_t Scan(const std::string&, const TScanSettings&, int32_t,
               const std::function<bool(const TScannedPage&)>&) override {
    return 0;
  }
};

}  // namespace

// The same function exists in both builds, so callers need no conditional code and see only a
// Start that fails.
std::unique_ptr<TScanner> MakeSystemScanner() { return std::make_unique<TNoScanner>(); }

#endif

}  // namespace brm

#ifdef BRM_HAVE_SANE
// Scanner back ends end their reader thread at every page's end with an asynchronous cancel. A
// thread cancelled asynchronously can die in the middle of the C runtime, holding one of its locks
// (the dynamic loader's, the allocator's), and the next thread the program starts then waits on
// that lock forever: the scan hangs. Nothing in the program needs asynchronous cancellation, so a
// request for it is turned into deferred cancellation, process-wide (the executable exports this
// definition, so back ends loaded later bind to it). A cancelled reader then ends at its next
// cancellation point (its pipe write, its wait on the device), as the back end expects.
extern "C" int pthread_setcanceltype(int type, int* oldtype) {
  using TSetCancelType = int (*)(int, int*);
  // RTLD_NEXT finds the definition after this one in search order, the C library's; calling the
  // function by name would recurse. The lookup runs once, and initialisation of the static is
  // thread-safe.
  static const auto next = reinterpret_cast<TSetCancelType>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));
  if (!next) return ENOSYS;
  // Other values pass unchanged, so the real function still rejects invalid ones itself and fills
  // oldtype.
  return next(type == PTHREAD_CANCEL_ASYNCHRONOUS ? PTHREAD_CANCEL_DEFERRED : type, oldtype);
}
#endif
