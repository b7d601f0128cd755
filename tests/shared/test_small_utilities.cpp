#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "codecs/dib_bits.h"
#include "common/test_util.h"
#include "platform/user_paths.h"
#include "shared/accu_timer.h"
#include "shared/array_bitmap.h"
#include "shared/help_routing.h"

namespace brm {
namespace {

// ---- Accumulating timer, driven by a tick counter the test sets.

struct TFakeTicks {
  uint32_t now = 0;
  void Attach(TAccuTimer& timer) {
    timer.TickCount = [this] { return now; };
  }
};

void ExpectParts(const TAccuTimer& t, uint32_t d, uint32_t h, uint32_t m, uint32_t s, uint32_t ms) {
  EXPECT_EQ(t.Days, d);
  EXPECT_EQ(t.Hours, h);
  EXPECT_EQ(t.Minutes, m);
  EXPECT_EQ(t.Seconds, s);
  EXPECT_EQ(t.Milliseconds, ms);
}

TEST(AccuTimer, SplitsTheElapsedTime) {
  struct Case {
    uint32_t start, elapsed, d, h, m, s, ms;
  };
  for (const Case& c :
       {Case{1000, 86400000u + 3600000u + 60000u + 1000u + 1u, 1, 1, 1, 1, 1}, Case{7, 86399999u, 0, 23, 59, 59, 999},
        Case{7, 86400000u, 1, 0, 0, 0, 0}, Case{0, 0, 0, 0, 0, 0, 0},
        // The tick counter wraps within the run.
        Case{0xFFFFFF00u, 0x200u, 0, 0, 0, 0, 512}}) {
    TAccuTimer timer;
    TFakeTicks ticks;
    ticks.Attach(timer);
    ticks.now = c.start;
    timer.Start();
    EXPECT_TRUE(timer.Running);
    ticks.now = c.start + c.elapsed;
    timer.UpdateElapsed();
    SCOPED_TRACE(c.elapsed);
    ExpectParts(timer, c.d, c.h, c.m, c.s, c.ms);
  }
}

TEST(AccuTimer, AccumulatesRunsAndCountsNothingWhileStopped) {
  TAccuTimer timer;
  TFakeTicks ticks;
  ticks.Attach(timer);
  ticks.now = 10000;
  timer.Start();
  ticks.now = 11500;
  timer.Stop();
  EXPECT_FALSE(timer.Running);
  ticks.now = 50000;  // idle time between the runs does not count
  timer.Start();
  ExpectParts(timer, 0, 0, 0, 0, 0);  // Start clears the parts
  ticks.now = 52000;
  timer.UpdateElapsed();
  ExpectParts(timer, 0, 0, 0, 3, 500);
  timer.Stop();
  ticks.now = 90000;
  timer.UpdateElapsed();  // stopped: the two runs only, 1.5 s + 2 s
  ExpectParts(timer, 0, 0, 0, 3, 500);
}

// ---- 24-bit bitmap with its rows at hand.

TEST(ArrayBitmap, RowSizeAndFirstScanLineFollowEveryChange) {
  struct Case {
    int32_t width, rowSize;
  };
  TArrayBitmap bitmap;
  EXPECT_EQ(bitmap.ScanLine0, nullptr);
  EXPECT_EQ(bitmap.RowSize, 0);
  for (const Case& c : {Case{1, 4}, Case{3, 12}, Case{4, 12}, Case{5, 16}, Case{8, 24}, Case{9, 28}}) {
    bitmap.SetSize(c.width, 2);
    EXPECT_EQ(bitmap.RowSize, c.rowSize) << c.width;
    EXPECT_NE(bitmap.ScanLine0, nullptr);
  }
  bitmap.SetSize(0, 2);
  EXPECT_EQ(bitmap.ScanLine0, nullptr);
  bitmap.SetSize(-3, -1);
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 0);
  bitmap.SetPixelFormat(32);
  EXPECT_EQ(bitmap.PixelFormat(), 24);
}

TEST(ArrayBitmap, RowsAreTopDownBlueGreenRed) {
  QImage picture(5, 3, QImage::Format_ARGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) picture.setPixel(x, y, qRgba(10 + x, 100 + y, 200 + x + y, 77));
  TArrayBitmap bitmap;
  bitmap.Assign(picture);
  ASSERT_EQ(bitmap.RowSize, 16);
  const uint8_t* p = bitmap.ScanLine0 + 2 * bitmap.RowSize + 3 * 3;  // pixel (3, 2)
  EXPECT_EQ(p[0], 205);
  EXPECT_EQ(p[1], 102);
  EXPECT_EQ(p[2], 13);
  EXPECT_EQ(bitmap.ScanLine(1), bitmap.ScanLine0 + 16);
  // Growing keeps the pixels where they were and makes the new ones black.
  bitmap.SetSize(6, 4);
  ASSERT_EQ(bitmap.RowSize, 20);
  const QImage back = bitmap.ToImage();
  EXPECT_EQ(back.pixel(3, 2), qRgb(13, 102, 205));
  EXPECT_EQ(back.pixel(5, 1), qRgb(0, 0, 0));
  EXPECT_EQ(back.pixel(0, 3), qRgb(0, 0, 0));
}

// ---- Device-independent bitmap description and reading.

TEST(DIBRoutines, SizesByColourCount) {
  const QImage screen(5, 3, QImage::Format_RGB32);
  struct Case {
    QImage::Format format;
    int32_t colors, header, image;
  };
  for (const Case& c : {Case{QImage::Format_RGB32, 0, 40, 3 * 16},  // 32 bits read as 24
                        Case{QImage::Format_RGB16, 0, 40, 3 * 16},  // 16 bits too
                        Case{QImage::Format_RGB32, 256, 1064, 3 * 8}, Case{QImage::Format_Indexed8, 0, 1064, 3 * 8},
                        Case{QImage::Format_RGB32, 16, 104, 3 * 4}, Case{QImage::Format_RGB32, 2, 48, 3 * 4},
                        Case{QImage::Format_RGB32, 257, 40, 3 * 16},
                        Case{QImage::Format_RGB32, 3, 44, 0}}) {  // no bit count for 3 colours
    int32_t header = -1, image = -1;
    DIBSizes(QImage(5, 3, c.format), header, image, c.colors);
    EXPECT_EQ(header, c.header) << c.format << " " << c.colors;
    EXPECT_EQ(image, c.image) << c.format << " " << c.colors;
  }
  TBitmapInfoHeader info;
  InitializeBitmapInfoHeader(screen, info, 16);
  EXPECT_EQ(info.biSize, 40u);
  EXPECT_EQ(info.biWidth, 5);
  EXPECT_EQ(info.biHeight, 3);
  EXPECT_EQ(info.biPlanes, 1);
  EXPECT_EQ(info.biBitCount, 4);
  EXPECT_EQ(info.biClrUsed, 16u);
  InitializeBitmapInfoHeader(screen, info, 257);
  EXPECT_EQ(info.biClrUsed, 0u);
}

// Every row of a DIB is padded to a whole number of 32-bit words: the image size is the height
// times that padded row, checked on each side of a word boundary for every bit count.
TEST(DIBRoutines, RowsArePaddedToWholeWords) {
  struct Case {
    int32_t colors, width, rowBytes;
  };
  for (const Case& c : {Case{2, 1, 4}, Case{2, 31, 4}, Case{2, 32, 4}, Case{2, 33, 8}, Case{2, 65, 12}, Case{16, 7, 4},
                        Case{16, 8, 4}, Case{16, 9, 8}, Case{256, 3, 4}, Case{256, 4, 4}, Case{256, 5, 8},
                        Case{257, 1, 4}, Case{257, 2, 8}, Case{257, 3, 12}, Case{257, 4, 12}, Case{257, 5, 16}}) {
    TBitmapInfoHeader info;
    InitializeBitmapInfoHeader(QImage(c.width, 3, QImage::Format_RGB32), info, c.colors);
    EXPECT_EQ(info.biSizeImage, uint32_t(3 * c.rowBytes)) << c.colors << " colours, " << c.width << " wide";
  }
}

TEST(DIBRoutines, ReadsRowsBottomUpAsBlueGreenRed) {
  QImage picture(3, 2, QImage::Format_ARGB32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) picture.setPixel(x, y, qRgba(11 * x + 1, 50 + y, 90 + 7 * x + y, 200));
  TBitmapInfo info;
  std::vector<uint8_t> bits;
  ASSERT_TRUE(ReadDIBBits(picture, nullptr, info, 0, bits));
  EXPECT_EQ(info.bmiHeader.biBitCount, 24);
  ASSERT_EQ(bits.size(), 24u);  // two rows of 9 bytes padded to 12
  // The file's first row is the picture's last.
  const std::vector<uint8_t> expected = {90 + 1, 51, 1, 97 + 1, 51, 12, 104 + 1, 51, 23, 0, 0, 0,
                                         90,     50, 1, 97,     50, 12, 104,     50, 23, 0, 0, 0};
  EXPECT_EQ(bits, expected);
}

TEST(DIBRoutines, LowBitCountsIndexTheColourTable) {
  QImage picture(10, 2, QImage::Format_RGB32);
  picture.fill(qRgb(250, 250, 250));
  picture.setPixel(0, 0, qRgb(5, 5, 5));
  picture.setPixel(9, 0, qRgb(5, 5, 5));
  picture.setPixel(1, 1, qRgb(5, 5, 5));
  TBitmapInfo info;
  std::vector<uint8_t> bits;
  ASSERT_TRUE(ReadDIBBits(picture, nullptr, info, 2, bits));
  EXPECT_EQ(info.bmiColors, (std::vector<uint32_t>{0x000000, 0xFFFFFF}));
  // Rows of 10 one-bit pixels take 4 bytes; the picture's row 1 comes first.
  EXPECT_EQ(bits, (std::vector<uint8_t>{0xBF, 0xC0, 0, 0, 0x7F, 0x80, 0, 0}));

  // A given palette: its entries in order, the rest of the table black.
  const std::vector<uint32_t> palette = {0xFF0000, 0x00FF00, 0xFAFAFA};
  ASSERT_TRUE(ReadDIBBits(picture, &palette, info, 16, bits));
  ASSERT_EQ(info.bmiColors.size(), 16u);
  EXPECT_EQ(info.bmiColors[2], 0xFAFAFAu);
  EXPECT_EQ(info.bmiColors[15], 0u);
  // Rows of 10 four-bit pixels take 8 bytes. Row 1: grey-white (2) then near black (3, the first
  // black entry); row 0: near black then grey-white, and its last pair grey-white then near black.
  ASSERT_EQ(bits.size(), 16u);
  EXPECT_EQ(bits[0], 0x23);
  EXPECT_EQ(bits[4], 0x22);
  EXPECT_EQ(bits[8], 0x32);
  EXPECT_EQ(bits[12], 0x23);
  EXPECT_EQ(bits[13], 0x00);  // padding
}

TEST(DIBRoutines, NothingIsReadWithoutABitCount) {
  TBitmapInfo info;
  std::vector<uint8_t> bits = {1, 2, 3};
  EXPECT_FALSE(ReadDIBBits(QImage(4, 4, QImage::Format_RGB32), nullptr, info, 100, bits));
  EXPECT_EQ(info.bmiHeader.biBitCount, 0);
  EXPECT_FALSE(ReadDIBBits(QImage(), nullptr, info, 0, bits));
}

// ---- Help routing.

struct THelpCall {
  std::string file;
  uint32_t command;
  int64_t number;
  std::string keyword;
};

TEST(HelpRouting, EveryRequestBecomesOneViewerCall) {
  std::vector<THelpCall> calls;
  SetHtmlHelpViewer([&](const std::string& file, uint32_t command, const THelpData& data) {
    calls.push_back({file, command, data.Number, data.Keyword});
  });
  SetApplicationHelpFile("/opt/help/index.html");
  struct Case {
    uint16_t command;
    THelpData data;
    THelpCall call;
  };
  const Case cases[] = {
      {HELP_CONTEXT, {42, ""}, {"/opt/help/index.html", HH_HELP_CONTEXT, 42, ""}},
      {HELP_CONTEXTPOPUP, {7, ""}, {"/opt/help/index.html", HH_HELP_CONTEXT, 7, ""}},
      {HELP_KEY, {0, "Layers"}, {"/opt/help/index.html", HH_DISPLAY_INDEX, 0, "Layers"}},
      {HELP_QUIT, {99, "x"}, {"", HH_CLOSE_ALL, 0, ""}},
      {0x0B, {99, "x"}, {"/opt/help/index.html", HH_DISPLAY_TOPIC, 0, ""}},
  };
  for (const Case& c : cases) {
    calls.clear();
    EXPECT_TRUE(ApplicationHelpCommand(c.command, c.data));
    ASSERT_EQ(calls.size(), 1u) << c.command;
    EXPECT_EQ(calls[0].file, c.call.file) << c.command;
    EXPECT_EQ(calls[0].command, c.call.command) << c.command;
    EXPECT_EQ(calls[0].number, c.call.number) << c.command;
    EXPECT_EQ(calls[0].keyword, c.call.keyword) << c.command;
  }
  {
    TUseHTMLHelp router;  // a second router (not installed by the test) answers the same way
    bool callHelp = true;
    EXPECT_TRUE(router.ApplicationHelp(HELP_CONTEXT, {3, ""}, callHelp));
    EXPECT_FALSE(callHelp);
    calls.clear();
    EXPECT_TRUE(ApplicationHelpContext(5));  // the newest router takes the program's requests
    ASSERT_EQ(calls.size(), 1u);
  }
  // Its end hands the requests back to the router before it: the program keeps its help.
  calls.clear();
  EXPECT_TRUE(ApplicationHelpContext(6));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].number, 6);
  SetHtmlHelpViewer(nullptr);
  SetApplicationHelpFile("");
}

TEST(HelpRouting, PagesOfTheHelpFolder) {
  test::TTempDir dir;
  test::WriteFile(dir / "index.html", "<html></html>");
  test::WriteFile(dir / "42.html", "<html></html>");
  const std::string index = dir / "index.html";
  EXPECT_EQ(HelpPageUrl(index, HH_HELP_CONTEXT, {42, ""}).toLocalFile().toStdString(), dir / "42.html");
  EXPECT_EQ(HelpPageUrl(index, HH_HELP_CONTEXT, {43, ""}).toLocalFile().toStdString(), index);
  EXPECT_EQ(HelpPageUrl(index, HH_DISPLAY_TOPIC, {}).toLocalFile().toStdString(), index);
  // A keyword is only ever the page's anchor, whatever it holds.
  const QUrl url = HelpPageUrl(index, HH_DISPLAY_INDEX, {0, "a b/../#?x"});
  EXPECT_EQ(url.toLocalFile().toStdString(), index);
  EXPECT_EQ(url.fragment(QUrl::FullyDecoded).toStdString(), "a b/../#?x");
  EXPECT_TRUE(HelpPageUrl("", HH_DISPLAY_TOPIC, {}).isEmpty());
  EXPECT_TRUE(HelpPageUrl(index, HH_CLOSE_ALL, {}).isEmpty());
}

TEST(HelpRouting, TheHelpFolderIsTheUsersBeforeTheProgramsOne) {
  const std::string users = UserDataDir() + "/help";
  std::filesystem::remove_all(users);
  // The build lays out the help pages as the install does, in ../share/brightmere beside the
  // programs.
  const std::string installed = ProgramDataSearchPath()[1] + "/help";
  EXPECT_EQ(HelpFolder(), installed);
  EXPECT_EQ(ApplicationHelpFile(), installed + "/index.html");
  EXPECT_TRUE(std::filesystem::is_regular_file(ApplicationHelpFile()));
  std::filesystem::create_directories(users);
  EXPECT_EQ(HelpFolder(), users);
  EXPECT_EQ(ApplicationHelpFile(), users + "/index.html");
  std::filesystem::remove_all(users);
}

}  // namespace
}  // namespace brm
