/*
 * Checks the plain functions behind a file selector: packing save options into a word, cutting
 * filter strings, matching extensions, icon status text, placing thumbnails, favourites, window
 * places and the user's folders. The tests pass small inputs and compare with values worked out by
 * hand, so a moved bit field, separator or blank shows as a changed literal. The folder test alone
 * uses the disk and the environment, and its steps must run in order because they rewrite one
 * settings file.
 */
#include "files/browsers/selector_logic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "codecs/format_table.h"
#include "common/sandbox.h"

namespace brm {
namespace {

using testing_tools::SandboxDir;
using testing_tools::TScopedEnv;

// The top byte tells the format and the lower bits hold its options. In the first row quality 75
// is 0x4B from bit 8 up, smoothness 10 shifted left by one is 0x14, and the progressive bit makes
// that 0x15. Case is ignored in the extension, but the spelling must match: .jpeg and .tiff give
// 0, the same as a name without an extension.
TEST(SaveOptionsWord, PacksTheFormatNamedByTheExtension) {
  struct Case {
    const char* name;
    TSaveOptionValues values;
    uint32_t word;
  };
  TSaveOptionValues jpg;
  jpg.Quality = 75.9;  // truncated, not rounded
  jpg.Smoothness = 10;
  jpg.Progressive = true;
  TSaveOptionValues png;
  png.PngCompression = 1;
  png.PngInterlaced = true;
  png.PngTransparent = true;
  TSaveOptionValues gif;
  gif.GifInterlaced = true;
  TSaveOptionValues gifTransparent;
  gifTransparent.GifTransparent = true;
  TSaveOptionValues os2;
  os2.BmpVersion = 3;
  // Left untouched, so its rows pin the initial values: a jpg word of 0x6400 in the low bits means
  // quality 100, smoothness 0 and not progressive.
  TSaveOptionValues defaults;
  const Case cases[] = {
      {"pic.jpg", jpg, 0x04004B15u},
      {"PIC.JPG", jpg, 0x04004B15u},
      {"pic.png", png, 0x10000043u},
      {"pic.gif", gif, 0x20000002u},
      {"pic.gif", gifTransparent, 0x20000001u},
      {"pic.tif", defaults, 0x08000005u},
      {"pic.bmp", defaults, 0x01000001u},
      {"pic.bmp", os2, 0x01000003u},
      {"pic.pcx", defaults, 0x02000000u},
      {"pic.jpg", defaults, 0x04006400u},
      {"pic.png", defaults, 0x10000004u},
      {"pic.brml", jpg, 0u},
      {"pic.jpeg", jpg, 0u},
      {"pic.tiff", defaults, 0u},
      {"pic.tga", defaults, 0u},
      {"pic", defaults, 0u},
      {"/a.jpg/pic", jpg, 0u},  // a dot in a folder name is no extension
  };
  for (const Case& c : cases) EXPECT_EQ(PackSaveOptions(c.name, c.values), c.word) << c.name;
}

// Smoothness 100 needs all seven bits from 1 to 7, right below quality at bit 8, so an overlap
// would change the 1 read back there. The fields add up to 0x040001C8.
TEST(SaveOptionsWord, QualityAndSmoothnessKeepTheirFields) {
  TSaveOptionValues v;
  v.Quality = 1;
  v.Smoothness = 100;
  const uint32_t word = PackSaveOptions("x.jpg", v);
  EXPECT_EQ((word >> 8) & 0x7F, 1u);
  EXPECT_EQ((word >> 1) & 0x7F, 100u);
  EXPECT_EQ(word & 1u, 0u);
  EXPECT_EQ(word & 0xFF000000u, 0x04000000u);
}

// Items end at a semicolon: one at the very end adds no empty item, while two in a row do give
// one. Within an item bars part the description, the masks and an optional extension, which stays
// empty when the second bar is missing.
TEST(SelectorFilter, CutsItemsAndFields) {
  EXPECT_EQ(SplitSelectorFilter("Wav files|*.Wav;All files (*.*)|*.*;"),
            (std::vector<std::string>{"Wav files|*.Wav", "All files (*.*)|*.*"}));
  EXPECT_EQ(SplitSelectorFilter("a|*.a;;b|*.b"), (std::vector<std::string>{"a|*.a", "", "b|*.b"}));
  EXPECT_TRUE(SplitSelectorFilter("").empty());
  const TSelectorFilterItem bmp = SplitFilterItem("Bitmap File (BMP)|*.Bmp *.Dib|.BMP");
  EXPECT_EQ(bmp.Description, "Bitmap File (BMP)");
  EXPECT_EQ(bmp.Masks, "*.Bmp *.Dib");
  EXPECT_EQ(bmp.Extension, ".BMP");
  const TSelectorFilterItem all = SplitFilterItem("All files (*.*)|*.*");
  EXPECT_EQ(all.Masks, "*.*");
  EXPECT_EQ(all.Extension, "");
}

// The list lookups here use upper case with the dot, the form UpperExtension returns, whereas
// TabOfExtension also takes lower case and answers -1 for an extension without a tab. An empty
// replacement strips the extension, dot included.
TEST(SelectorExtensions, ListsAndReplacement) {
  EXPECT_EQ(FileExtension("/a.b/pic"), "");
  EXPECT_EQ(FileExtension("pic."), ".");
  EXPECT_EQ(UpperExtension("/x/Pic.Cur"), ".CUR");
  EXPECT_TRUE(ListedAs(".CUR", fPreviewIcons));
  EXPECT_TRUE(ListedAs(".", fPreviewAnimatedCursor));  // the dot alone is found in every list
  EXPECT_FALSE(ListedAs("", fPreviewAnimatedCursor));
  EXPECT_FALSE(ListedAs(".JPEG", fPreviewPicture));
  EXPECT_EQ(ReplaceExtension("pic.bmp", ""), "pic");
  EXPECT_EQ(ReplaceExtension("pic.bmp", ".JPG"), "pic.JPG");
  EXPECT_EQ(ReplaceExtension("pic", ".TGA"), "pic.TGA");
  EXPECT_EQ(TabOfExtension(".png"), 5);
  EXPECT_EQ(TabOfExtension(".BRML"), 0);
  EXPECT_EQ(TabOfExtension(".jpeg"), -1);
}

// The tag carries the two sides in its upper two bytes and a colour code in the low 16 bits: 15
// reads as 16 colours, 255 as 256, 256 as 16M and 31 as 32 bit XP. Blanks count, since the whole
// line is compared.
TEST(IconStatus, LineForEachColourCode) {
  struct Case {
    uint32_t tag;
    bool player;
    const char* line;
  };
  const Case cases[] = {
      {(48u << 24) | (48u << 16) | 256u, false, " Icon 1 out of 3  48 x 48 x 16M"},
      {(32u << 24) | (32u << 16) | 31u, false, " Icon  1 out of 3  32 x 32 x 16M (32 bit XP)"},
      {(16u << 24) | (16u << 16) | 15u, false, " Icon 1 out of 3  16 x 16 x 16"},
      {(32u << 24) | (32u << 16) | 255u, true, "           Icon 1 out of 3  32 x 32 x 256"},
  };
  for (const Case& c : cases) EXPECT_EQ(IconStatusLine(1, 3, c.tag, c.player), c.line);
}

// Cells are placed from (10, 10) in steps of the cell + 8; a row ends once x reaches the pane's
// width less (cell + 18).
TEST(ThumbnailPlaces, EqualCellsWrapWhereXReachesTheLimit) {
  struct Case {
    int32_t cellW, cellH, pane;
    // The limit is tested after a cell is placed, so even the pane of 50, whose limit is 0, gets
    // one cell in each row.
    size_t perRow;
  } cases[] = {
      {32, 32, 219, 4}, {32, 32, 220, 4}, {32, 32, 221, 5},  // the fifth x is 170; the limit 169, 170, 171
      {16, 20, 115, 3}, {16, 20, 116, 3}, {16, 20, 117, 4},  // the fourth x is 82
      {32, 32, 50, 1},                                       // every x is past the limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cellW << "x" << c.cellH << " in " << c.pane);
    // Eleven cells fill at least two rows at the widest case of five, so both the wrap and the
    // return to x = 10 are seen.
    std::vector<TIconThumbnail> cells(11);
    PlaceThumbnailCells(cells, c.cellW, c.cellH, c.pane);
    for (size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(cells[i].Left, 10 + int32_t(i % c.perRow) * (c.cellW + 8)) << i;
      EXPECT_EQ(cells[i].Top, 10 + int32_t(i / c.perRow) * (c.cellH + 8)) << i;
      // The cell takes 4 of the 8 pixels added to each step, which leaves a gap of 4 between
      // neighbours.
      EXPECT_EQ(cells[i].Width, c.cellW + 4);
      EXPECT_EQ(cells[i].Height, c.cellH + 4);
    }
  }
}

// At their own sizes: a picture is stretched only when it is larger than 32 pixels in either
// direction, and the row ends once the next x reaches the pane's width less (its width + 18).
TEST(ThumbnailPlaces, OwnSizesStretchAbove32AndWrapAtTheLimit) {
  struct Case {
    int32_t w, h;
    bool stretch;
  } sizes[] = {{32, 32, false}, {33, 32, true}, {32, 33, true}, {1, 1, false}, {16, 31, false}, {48, 48, true}};
  for (const Case& c : sizes) {
    std::vector<TIconThumbnail> t(1);
    t[0].Picture.SetSize(c.w, c.h);
    const auto largest = PlaceThumbnailsOwnSize(t, 1000);
    EXPECT_EQ(t[0].Stretch, c.stretch) << c.w << "x" << c.h;
    EXPECT_EQ(t[0].Width, c.w + 4);
    EXPECT_EQ(t[0].Height, c.h + 4);
    EXPECT_EQ(largest, std::make_pair(c.w, c.h));
  }
  struct Wrap {
    int32_t pane;
    size_t perRow;
  } wraps[] = {{219, 4}, {220, 4}, {221, 5}};
  for (const Wrap& c : wraps) {
    // Nine pictures of 32 x 24 step by 40 across and 32 down; at four in a row the last one starts
    // a third row at y = 74.
    std::vector<TIconThumbnail> t(9);
    for (TIconThumbnail& x : t) x.Picture.SetSize(32, 24);
    PlaceThumbnailsOwnSize(t, c.pane);
    for (size_t i = 0; i < t.size(); ++i) {
      EXPECT_EQ(t[i].Left, 10 + int32_t(i % c.perRow) * 40) << c.pane << ": " << i;
      EXPECT_EQ(t[i].Top, 10 + int32_t(i / c.perRow) * 32) << c.pane << ": " << i;
    }
  }
  // The row ends by the width of the picture just placed; the largest sizes are those of any picture.
  std::vector<TIconThumbnail> mixed(3);
  mixed[0].Picture.SetSize(16, 40);
  mixed[1].Picture.SetSize(48, 16);
  mixed[2].Picture.SetSize(16, 16);
  // The pair need not belong to one picture: 48 is the width of the second and 40 the height of
  // the first.
  EXPECT_EQ(PlaceThumbnailsOwnSize(mixed, 100), std::make_pair(48, 40));
  EXPECT_EQ(mixed[1].Left, 34);  // 10 + 16 + 8: 34 is below 100 - 34
  EXPECT_EQ(mixed[1].Top, 10);
  EXPECT_EQ(mixed[2].Left, 10);  // 34 + 56 = 90 reaches 100 - 66
  // The new row is also set by the picture just placed, whose height is 16, and not by the tallest
  // in the row, which is 40.
  EXPECT_EQ(mixed[2].Top, 10 + 16 + 8);
}

// The folder is what follows the last bar, and an entry without a bar serves as both caption and
// folder.
TEST(Favorites, CaptionAndFolderOfAnEntry) {
  EXPECT_EQ(FavoriteCaption("Work|/home/u/Work"), "Work");
  EXPECT_EQ(FavoriteFolder("Work|/home/u/Work"), "/home/u/Work");
  EXPECT_EQ(FavoriteCaption("/bare/path"), "/bare/path");
  EXPECT_EQ(FavoriteFolder("/bare/path"), "/bare/path");
  EXPECT_EQ(FavoriteFolder("a|b|/c"), "/c");
}

// Each stored number is the value less its delta, as 600 - 8 = 592 and -5 - -3 = -2. On reading, a
// field that is no number becomes 0, while a field missing at the end keeps the default passed in.
TEST(WindowPlace, StoredLessTheDeltaAndReadBack) {
  EXPECT_EQ(FormatWindowPlace({10, 20, 600, 400}, {0, 0, 8, 27}), "10,20,592,373");
  EXPECT_EQ(FormatWindowPlace({-5, 0, 1, 1}, {-3, 2, 0, 0}), "-2,-2,1,1");
  EXPECT_EQ(ParseWindowPlace("10,20,600,400", {1, 2, 3, 4}), (std::array<int32_t, 4>{10, 20, 600, 400}));
  EXPECT_EQ(ParseWindowPlace("10, x ,600", {1, 2, 3, 4}), (std::array<int32_t, 4>{10, 0, 600, 4}));
  EXPECT_EQ(ParseWindowPlace("", {1, 2, 3, 4}), (std::array<int32_t, 4>{1, 2, 3, 4}));
}

TEST(UserFolders, DocumentsAndPicturesFromUserDirs) {
  const std::string home = SandboxDir() + "/home_xdg";
  const std::string config = home + "/.config";
  std::filesystem::create_directories(config);
  TScopedEnv homeEnv("HOME", home);
  TScopedEnv configEnv("XDG_CONFIG_HOME", config);
  // An earlier run may have left the file behind, and the first check needs it absent; removing a
  // missing file is no error.
  std::filesystem::remove(config + "/user-dirs.dirs");
  EXPECT_EQ(UserDocumentsFolder(), home);  // no file: the home folder
  {
    // The inner block closes the stream, so the text is on disk before the folders are looked up.
    std::ofstream f(config + "/user-dirs.dirs");
    f << "# written by xdg-user-dirs-update\n"
      << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      << "XDG_DOCUMENTS_DIR=\"$HOME/Papers/\"\n"
      << "XDG_PICTURES_DIR=\"/srv/Photos\"\n";
  }
  // $HOME is replaced and the closing slash dropped. The answer differs from the one above, so the
  // file has to be read again on each call.
  EXPECT_EQ(UserDocumentsFolder(), home + "/Papers");
  EXPECT_EQ(UserPicturesFolder(), "/srv/Photos");
  {
    // Opening for output empties the file first, so the absolute pictures folder from before
    // cannot answer the next check.
    std::ofstream f(config + "/user-dirs.dirs");
    f << "XDG_PICTURES_DIR=\"relative/path\"\n";
  }
  EXPECT_EQ(UserPicturesFolder(), home);  // not an absolute folder: ignored
}

}  // namespace
}  // namespace brm
