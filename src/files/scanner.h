// Scanners and cameras: one small interface over the scanner library (SANE), delivering scanned
// pages as pictures, or nothing. The program asks it for the devices, for what a device can be
// set to (resolution, mode, source) and for a scan; tests put a double of their own in its place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brm {

class TBitmap32;

struct TScanDevice {
  std::string Name;  // what the library opens it by
  std::string Vendor, Model, Type;
  // "Vendor Model (type)", or the name when the device tells nothing else.
  std::string Label() const;
};

// What a device can be set to; empty lists where the device has no such choice.
struct TScanChoices {
  std::vector<int32_t> Resolutions;  // dots per inch offered (a range is given by a few steps)
  std::vector<std::string> Modes;    // "Color", "Gray", "Lineart", ...
  std::vector<std::string> Sources;  // "Flatbed", "Automatic Document Feeder", ...
  int32_t Resolution = 0;            // the device's present values
  std::string Mode, Source;
};

// What a scan is made with; 0 and empty texts leave the device's own value.
struct TScanSettings {
  int32_t Resolution = 0;
  std::string Mode, Source;
};

// One scanned page: the picture (opaque) and the resolution it was scanned at.
struct TScannedPage {
  const TBitmap32* Picture = nullptr;
  int32_t DpiX = 0, DpiY = 0;
};

class TScanner {
 public:
  virtual ~TScanner() = default;
  // Starts the library; false when it is missing or cannot start (nothing else works then).
  virtual bool Start() = 0;
  // The devices found now.
  virtual std::vector<TScanDevice> Devices() = 0;
  // What the device can be set to; false when it cannot be opened.
  virtual bool Choices(const std::string& device, TScanChoices& choices) = 0;
  // Scans up to `maxPages` pages (0: until the feeder is empty) and hands each to `onPage`, which
  // returns false to stop. Returns the pages delivered; a failure or a cancel ends the scan
  // quietly with the pages delivered so far.
  virtual int32_t Scan(const std::string& device, const TScanSettings& settings, int32_t maxPages,
                       const std::function<bool(const TScannedPage&)>& onPage) = 0;
};

// A scanner session over the system's scanner library; its Start fails where none is installed.
std::unique_ptr<TScanner> MakeSystemScanner();

// Whether a source name stands for a sheet feeder (which may deliver several pages).
bool IsFeederSource(const std::string& source);

// A scanned frame's bytes as opaque pixels: `format` 0 grey, 1 RGB, 2 to 4 the red, green or blue
// pass of a three-pass scan (written into the matching channel of `picture`, which must already
// have the size); `depth` 1, 8 or 16 bits per sample (16 as the host's order); `bytesPerLine` the
// row stride. Rows beyond the data stay as they are. False for a format or depth it cannot read.
bool DecodeScanFrame(const uint8_t* data, size_t size, int32_t format, int32_t depth, int32_t width, int32_t height,
                     int32_t bytesPerLine, TBitmap32& picture);

}  // namespace brm
