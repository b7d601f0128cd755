// The scanner interface: the frames a scanner sends turned into pictures, and the system's
// scanner library driven end to end through its own test device.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "common/test_util.h"
#include "files/scanner.h"
#include "raster/bitmap32.h"

namespace brm {
namespace {

struct TScanFrameCase {
  const char* Name;
  int32_t Format, Depth, Width, BytesPerLine;
  std::vector<uint8_t> Data;
  std::vector<uint32_t> Expected;  // row 0, then row 1
};

TEST(ScanFrame, EveryFormatBecomesOpaquePixels) {
  uint16_t big = 0xAB12, small = 0x0480;
  uint8_t b16[4];
  std::memcpy(b16, &big, 2);
  std::memcpy(b16 + 2, &small, 2);
  const TScanFrameCase cases[] = {
      {"grey 8", 0, 8, 2, 3, {10, 200, 99, 30, 40, 99}, {0xFF0A0A0A, 0xFFC8C8C8, 0xFF1E1E1E, 0xFF282828}},
      // A set bit is black; the row stride leaves the padding byte alone.
      {"line art", 0, 1, 2, 2, {0x80, 0xFF, 0x40, 0x00}, {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}},
      {"colour 8", 1, 8, 1, 3, {1, 2, 3, 250, 128, 0}, {0xFF010203, 0xFFFA8000}},
      {"grey 16", 0, 16, 1, 2, {b16[0], b16[1], b16[2], b16[3]}, {0xFFABABAB, 0xFF040404}},
  };
  for (const TScanFrameCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitmap32 picture;
    picture.SetSize(c.Width, 2);
    picture.Clear(0);
    ASSERT_TRUE(DecodeScanFrame(c.Data.data(), c.Data.size(), c.Format, c.Depth, c.Width, 2, c.BytesPerLine, picture));
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < c.Width; ++x)
        EXPECT_EQ(picture.ScanLine(y)[x], c.Expected[size_t(y * c.Width + x)]) << x << "," << y;
  }
}

TEST(ScanFrame, ThreePassesFillTheirOwnChannel) {
  TBitmap32 picture;
  picture.SetSize(2, 1);
  picture.Clear(0xFF000000u);
  const uint8_t red[] = {10, 20}, green[] = {30, 40}, blue[] = {50, 60};
  EXPECT_TRUE(DecodeScanFrame(green, 2, 3, 8, 2, 1, 2, picture));
  EXPECT_TRUE(DecodeScanFrame(red, 2, 2, 8, 2, 1, 2, picture));
  EXPECT_TRUE(DecodeScanFrame(blue, 2, 4, 8, 2, 1, 2, picture));
  EXPECT_EQ(picture.ScanLine(0)[0], 0xFF0A1E32u);
  EXPECT_EQ(picture.ScanLine(0)[1], 0xFF14283Cu);
}

TEST(ScanFrame, RefusesWhatItCannotRead) {
  TBitmap32 picture;
  picture.SetSize(4, 2);
  const uint8_t data[16] = {};
  EXPECT_FALSE(DecodeScanFrame(data, 16, 1, 1, 4, 2, 4, picture));  // colour line art
  EXPECT_FALSE(DecodeScanFrame(data, 16, 0, 4, 4, 2, 4, picture));  // 4 bits
  EXPECT_FALSE(DecodeScanFrame(data, 16, 1, 8, 4, 2, 4, picture));  // a stride shorter than a row
  EXPECT_FALSE(DecodeScanFrame(data, 16, 0, 8, 5, 2, 8, picture));  // not the picture's width
  // A row stride must hold a whole row: exactly enough is read, one byte less refused.
  struct Stride {
    int32_t format, depth, width, bytesPerLine;
    bool read;
  };
  const uint8_t wide[64] = {};
  for (const Stride c : {Stride{0, 1, 9, 2, true}, Stride{0, 1, 9, 1, false}, Stride{0, 1, 8, 1, true},
                         Stride{1, 8, 4, 12, true}, Stride{1, 8, 4, 11, false}, Stride{0, 16, 3, 6, true},
                         Stride{0, 16, 3, 5, false}, Stride{1, 16, 2, 12, true}, Stride{1, 16, 2, 11, false}}) {
    TBitmap32 p;
    p.SetSize(c.width, 2);
    EXPECT_EQ(DecodeScanFrame(wide, 64, c.format, c.depth, c.width, 2, c.bytesPerLine, p), c.read)
        << c.format << " " << c.depth << "-bit, " << c.width << " wide, stride " << c.bytesPerLine;
  }
  // A short frame fills the rows it has.
  picture.Clear(0x11223344u);
  const uint8_t row[4] = {7, 7, 7, 7};
  EXPECT_TRUE(DecodeScanFrame(row, 4, 0, 8, 4, 2, 4, picture));
  EXPECT_EQ(picture.ScanLine(0)[3], 0xFF070707u);
  EXPECT_EQ(picture.ScanLine(1)[0], 0x11223344u);
}

TEST(ScanFrame, FeederSourcesAreKnownByName) {
  for (const char* s : {"Automatic Document Feeder", "ADF Front", "ADF Duplex", "Document feeder"})
    EXPECT_TRUE(IsFeederSource(s)) << s;
  for (const char* s : {"Flatbed", "Transparency Adapter", ""}) EXPECT_FALSE(IsFeederSource(s)) << s;
}

// The scanner library reads its configuration from SANE_CONFIG_DIR: here only its test device.
class TSaneTestConfig {
 public:
  TSaneTestConfig() {
    test::WriteFile(dir_ / "dll.conf", "test\n");
    test::WriteFile(dir_ / "test.conf", "number_of_devices 2\nresolution 50\n");
    if (const char* old = std::getenv("SANE_CONFIG_DIR")) previous_ = old;
    setenv("SANE_CONFIG_DIR", dir_.Path().c_str(), 1);
  }
  ~TSaneTestConfig() {
    if (previous_)
      setenv("SANE_CONFIG_DIR", previous_->c_str(), 1);
    else
      unsetenv("SANE_CONFIG_DIR");
  }

 private:
  test::TTempDir dir_;
  std::optional<std::string> previous_;
};

TEST(SystemScanner, ScansPagesFromTheTestDevice) {
  TSaneTestConfig config;
  std::unique_ptr<TScanner> scanner = MakeSystemScanner();
  ASSERT_TRUE(scanner->Start());
  const std::vector<TScanDevice> devices = scanner->Devices();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].Name, "test:0");
  TScanChoices choices;
  ASSERT_TRUE(scanner->Choices("test:0", choices));
  EXPECT_EQ(choices.Resolution, 50);
  EXPECT_NE(std::find(choices.Modes.begin(), choices.Modes.end(), "Color"), choices.Modes.end());
  EXPECT_NE(std::find(choices.Sources.begin(), choices.Sources.end(), "Automatic Document Feeder"),
            choices.Sources.end());
  EXPECT_FALSE(choices.Resolutions.empty());

  // One page of the flatbed: 80 x 100 mm at 100 dots per inch, the test picture solid black.
  TScanSettings settings;
  settings.Mode = "Color";
  settings.Resolution = 100;
  int32_t width = 0, height = 0, dpi = 0;
  uint32_t corner = 0;
  EXPECT_EQ(scanner->Scan("test:0", settings, 1,
                          [&](const TScannedPage& page) {
                            width = page.Picture->Width(), height = page.Picture->Height();
                            dpi = page.DpiX;
                            corner = page.Picture->ScanLine(0)[0];
                            return true;
                          }),
            1);
  EXPECT_NEAR(width, 315, 1);
  EXPECT_NEAR(height, 394, 1);
  EXPECT_EQ(dpi, 100);
  EXPECT_EQ(corner, 0xFF000000u);

  // The feeder gives its ten sheets, then is empty.
  settings.Source = "Automatic Document Feeder";
  settings.Resolution = 25;
  int32_t pages = 0;
  EXPECT_EQ(scanner->Scan("test:0", settings, 0, [&](const TScannedPage&) { return ++pages < 100; }), 10);
  EXPECT_EQ(pages, 10);
  // A device that does not exist scans nothing.
  EXPECT_EQ(scanner->Scan("test:9", settings, 1, [](const TScannedPage&) { return true; }), 0);
}

// Back ends end their reader threads with a cancel; asked for asynchronously, it could kill a
// reader inside the C runtime with a lock held and hang the next scan. A back end loaded at run
// time binds to the program's guard, which keeps every thread's cancellation deferred.
TEST(SystemScanner, AReaderThreadAskingForAsynchronousCancellationGetsDeferred) {
  using TSetCancelType = int (*)(int, int*);
  const auto bound = reinterpret_cast<TSetCancelType>(dlsym(RTLD_DEFAULT, "pthread_setcanceltype"));
  ASSERT_NE(bound, nullptr);
  int asked = -1, after = -1;
  std::thread([&] {
    asked = bound(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
    bound(PTHREAD_CANCEL_DEFERRED, &after);
  }).join();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(after, PTHREAD_CANCEL_DEFERRED);
}

}  // namespace
}  // namespace brm
