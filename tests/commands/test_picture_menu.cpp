// The Picture menu's helpers: the size of a 24-bit bitmap file, the compression a file's format
// uses, and a caption shortened from the left to fit the Info dialog.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include "commands/picture_menu.h"

namespace brm {
namespace {

TEST(PictureMenu, Bitmap24FileSizePadsRowsToFourBytes) {
  struct Case {
    int32_t w, h;
    int64_t bytes;
  };
  // 14 + 40 header bytes, then rows of 3 x width rounded up to 4.
  for (const Case c : {Case{1, 1, 58}, Case{3, 2, 78}, Case{4, 1, 66}, Case{1300, 100, 390054}}) {
    EXPECT_EQ(Bitmap24FileSize(c.w, c.h), c.bytes) << c.w << " x " << c.h;
  }
}

TEST(PictureMenu, CompressionFollowsTheFormatOfTheName) {
  struct Case {
    const char* name;
    const char* text;
  };
  for (const Case c :
       {Case{"a.bmp", "None"}, Case{"/p/B.PNG", "Deflate"}, Case{"c.jpeg", "JPEG"}, Case{"d.gif", "LZW"},
        Case{"e.tif", "TIFF"}, Case{"f.pcx", "RLE"}, Case{"g.xyz", "Unknown"}, Case{"noext", "Unknown"}}) {
    EXPECT_EQ(CompressionText(c.name), c.text) << c.name;
  }
}

TEST(PictureMenu, ACaptionLosesCharactersFromTheLeftUntilItFits) {
  const QFontMetrics metrics{QFont()};
  EXPECT_EQ(ShortenFromLeft("short.png", 280), "short.png");
  const std::string name = "/home/someone/pictures/" + std::string(200, 'x') + "/holiday.png";
  const std::string shown = ShortenFromLeft(name, 280);
  EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(shown)), 280);
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(name.ends_with(shown));
  // One character more would not fit.
  const std::string longer = name.substr(name.size() - shown.size() - 1);
  EXPECT_GT(metrics.horizontalAdvance(QString::fromStdString(longer)), 280);
}

}  // namespace
}  // namespace brm
