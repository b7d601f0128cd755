/*
 * Checks how a palette gets into the global ProgramPalette and back out to a file. Tests write
 * small palette files into a temporary folder or read samples from the data folder, run a loader,
 * and then compare the resulting table entry by entry. The loaders and SetProgramPalette act on
 * shared globals, so those tests run under a fixture that puts the globals back. The colour map
 * and ramp tests work on their own tables and need no fixture.
 */
#include "raster/palette.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/test_util.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

using test::TTempDir;
using test::WriteFile;

const std::string kData = std::string(BRM_SOURCE_ROOT) + "/tests/data/palette/";

// Takes ints so that tests can pass loop arithmetic; each value is cut to 8 bits. The fourth byte
// is 0.
TPaletteEntry Rgb(int r, int g, int b) { return {uint8_t(r), uint8_t(g), uint8_t(b), 0}; }

// Keeps tests independent of order: whatever a test does to the program palette is undone before
// the next one starts.
class PaletteTest : public ::testing::Test {
 protected:
  // Saves a copy of the table, not the handle, so changes made in place during the test cannot
  // reach it. With no palette installed an empty table is saved.
  void SetUp() override { saved_ = ProgramPalette ? *ProgramPalette : TLogPalette{}; }
  void TearDown() override {
    ProgramPalette = std::make_shared<TLogPalette>(saved_);
    // Some tests also change the size, as a count of 2 does, so it needs resetting along with the
    // table.
    ProgramPaletteSize = DisplayColors;
  }
  // Returns a copy, so a result kept in a variable is a snapshot that later loads do not alter.
  // Two calls give two vectors: never pair begin() of one with end() of another.
  static std::vector<TPaletteEntry> Entries() { return ProgramPalette->palPalEntry; }
  TTempDir temp_;

 private:
  TLogPalette saved_;
};

TEST_F(PaletteTest, BuiltInTables) {
  ASSERT_TRUE(ProgramPalette);
  ASSERT_EQ(ProgramPalette->palPalEntry.size(), 256u);
  // At start the program palette holds the default 256-colour table.
  EXPECT_TRUE(std::equal(DefaultPalette256.begin(), DefaultPalette256.end(), Entries().begin()));
  EXPECT_EQ(DefaultPalette256[16], Rgb(0, 0, 0xC3));
  EXPECT_EQ(DefaultPalette256[37], Rgb(0xF7, 0xFB, 0xFF));
  EXPECT_EQ(DefaultPalette256[38], Rgb(0x53, 0x2B, 0x2B));
  EXPECT_EQ(DefaultPalette256[233], Rgb(0x54, 0, 0x7C));
  EXPECT_EQ(DefaultPalette256[248], Rgb(128, 128, 128));
  EXPECT_EQ(DefaultPalette256[255], Rgb(255, 255, 255));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(DefaultPalette256[size_t(i)], DefaultPalette16[size_t(i)]);
  EXPECT_EQ(DefaultPalette16[8], Rgb(192, 192, 192));
  EXPECT_EQ(DefaultPalette16[20], Rgb(0, 0, 0));
  EXPECT_EQ(GreyRampPalette[77], Rgb(77, 77, 77));
  EXPECT_EQ(DisplayColorCount(), 16777216);
  EXPECT_EQ(PaletteIndexColor(9), 0x0000FF);   // red: red in the low byte
  EXPECT_EQ(PaletteIndexColor(12), 0xFF0000);  // blue
}

TEST_F(PaletteTest, SetProgramPaletteChoosesTheTableByCount) {
  // The table passed in counts only for 256 colours. With 16 or 2 the built-in tables win, so the
  // marked entry 3 serves to tell the cases apart.
  TPaletteEntries own{};
  own[3] = Rgb(1, 2, 3);
  SetProgramPalette(own, 256);
  EXPECT_EQ(Entries()[3], Rgb(1, 2, 3));
  SetProgramPalette(own, 16);
  EXPECT_EQ(Entries()[9], Rgb(255, 0, 0));
  EXPECT_EQ(Entries()[100], Rgb(0, 0, 0));
  SetProgramPalette(own, 2);
  EXPECT_EQ(ProgramPaletteSize, 2);
  EXPECT_TRUE(std::equal(DefaultPalette256.begin(), DefaultPalette256.end(), Entries().begin()));
}

TEST_F(PaletteTest, RawTableEvenWhenItStartsWithR) {
  std::string raw(768, '\0');
  raw[0] = 'R';
  raw[1] = 'I';
  // Fills only the blue byte of each triple: entry 200 is read from bytes 600 to 602, giving 0, 0,
  // 200.
  for (int i = 1; i < 256; ++i) raw[size_t(i) * 3 + 2] = char(i);
  WriteFile(temp_ / "raw.act", raw);
  LoadPalette(temp_ / "raw.act");
  EXPECT_EQ(Entries()[0], Rgb('R', 'I', 0));
  EXPECT_EQ(Entries()[200], Rgb(0, 0, 200));
}

TEST_F(PaletteTest, RiffPaletteSetsItsEntries) {
  LoadPalette(kData + "sixteen.pal");
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Entries()[size_t(i)], Rgb(i * 16, 255 - i * 16, i * 8)) << i;
  // The rest is the system palette.
  EXPECT_EQ(Entries()[16], SystemPaletteEntries()[16]);
  EXPECT_EQ(Entries()[255], Rgb(255, 255, 255));
}

TEST_F(PaletteTest, JascTextInAnyCase) {
  LoadPalette(kData + "grey.pal");  // written with CR LF line ends
  EXPECT_EQ(Entries()[0], Rgb(0, 0, 0));
  EXPECT_EQ(Entries()[128], Rgb(128, 128, 128));
  EXPECT_EQ(Entries()[255], Rgb(255, 255, 255));

  // The count of 3 asks for nine numbers, so the word after the last one is never needed. 300 is
  // 256 + 44 and gives 44; -1 gives 255.
  WriteFile(temp_ / "low.pal", "jasc-pal\n0100\n3\n1 2 3\n300 -1 7\n  9\n10\n11 extra\n");
  LoadPalette(temp_ / "low.pal");
  EXPECT_EQ(Entries()[0], Rgb(1, 2, 3));
  EXPECT_EQ(Entries()[1], Rgb(44, 255, 7));  // each value keeps its low 8 bits
  EXPECT_EQ(Entries()[2], Rgb(9, 10, 11));   // numbers may run over line ends
  EXPECT_EQ(Entries()[3], SystemPaletteEntries()[3]);

  // A file typed by hand may end its last line without a line end; every entry still loads.
  WriteFile(temp_ / "open.pal", "JASC-PAL\r\n0100\r\n2\r\n5 6 7\r\n8 9 10");
  LoadPalette(temp_ / "open.pal");
  EXPECT_EQ(Entries()[0], Rgb(5, 6, 7));
  EXPECT_EQ(Entries()[1], Rgb(8, 9, 10));
  EXPECT_EQ(Entries()[2], SystemPaletteEntries()[2]);
}

TEST_F(PaletteTest, UnknownTextGivesTheSystemPalette) {
  std::string text = "Some text that is no palette\n";
  text.resize(772, 'x');
  WriteFile(temp_ / "text.pal", text);
  LoadPalette(temp_ / "text.pal");
  EXPECT_TRUE(std::equal(SystemPaletteEntries().begin(), SystemPaletteEntries().end(), Entries().begin()));

  // One line with no line end is read to its last byte and no further.
  SetProgramPalette(DefaultPalette256, 256);
  // The default table was put back just before this, so the check below cannot pass on what the
  // previous load left.
  WriteFile(temp_ / "line.pal", "no palette");
  LoadPalette(temp_ / "line.pal");
  EXPECT_TRUE(std::equal(SystemPaletteEntries().begin(), SystemPaletteEntries().end(), Entries().begin()));
}

TEST_F(PaletteTest, MalformedFilesRaiseAndLeaveThePaletteAlone) {
  // The size field 0x0444 is 1092; less 4 bytes, at 4 bytes an entry, that makes 272, while the
  // data holds a single entry.
  std::vector<uint8_t> riffPastEnd = {'R', 'I',  'F',  'F', 0, 0, 0, 0,  'P', 'A', 'L', ' ', 'd', 'a', 't',
                                      'a', 0x44, 0x04, 0,   0, 0, 3, 16, 0,   1,   2,   3,   0};  // claims 272 entries
  std::vector<uint8_t> riffShort = {'R', 'I', 'F', 'F', 0, 0};
  // Here all 300 entries are really present, so the file does not end early and only the limit of
  // 256 can reject it.
  std::vector<uint8_t> riffTooMany(24 + 300 * 4, 0);
  riffTooMany[0] = 'R';
  riffTooMany[16] = uint8_t((300 * 4 + 4) & 0xFF);
  riffTooMany[17] = uint8_t((300 * 4 + 4) >> 8);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  for (const Case& c :
       {Case{"riff past the end", riffPastEnd}, Case{"riff too short", riffShort}, Case{"riff over 256", riffTooMany},
        Case{"jasc count over 256", text("JASC-PAL\n0100\n300\n1 2 3\n")},
        Case{"jasc missing number", text("JASC-PAL\n0100\n2\n1 2 3\n4 5\n")},
        Case{"jasc not a number", text("JASC-PAL\n0100\n1\n1 x 3\n")},
        Case{"jasc number past 32 bits", text("JASC-PAL\n0100\n1\n1 2147483648 3\n")},
        Case{"jasc no count", text("JASC-PAL\n0100\n")}}) {
    SetProgramPalette(DefaultPalette256, 256);
    // Holding the handle shows whether the palette object was replaced; the copied entries show
    // whether it was altered in place. Both must stay the same after a failed load.
    HPALETTE before = ProgramPalette;
    std::vector<TPaletteEntry> entries = Entries();
    WriteFile(temp_ / "bad.pal", c.bytes);
    // Caught by hand because the error code is checked too: 106 for bad contents, 2 further down
    // for a missing file.
    try {
      LoadPalette(temp_ / "bad.pal");
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, 106) << c.name;
    }
    EXPECT_EQ(ProgramPalette, before) << c.name;
    EXPECT_EQ(Entries(), entries) << c.name;
  }
  try {
    LoadPalette(temp_ / "missing.pal");
    ADD_FAILURE() << "missing file: no exception";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 2);
  }
}

TEST_F(PaletteTest, PlanarTextTable) {
  // After L the values are 16 bits wide and the high byte is kept: 65280 / 256 = 255 and 32768 /
  // 256 = 128. Entry 1 staying black shows that the digits in the comment line are skipped.
  WriteFile(temp_ / "t.lut", "*comment with 1 2 3 4 digits\r\nL\r\n5 65280 0 32768\r\n");
  LoadPlanarPalette(temp_ / "t.lut");
  EXPECT_EQ(Entries()[5], Rgb(255, 0, 128));
  EXPECT_EQ(Entries()[1], Rgb(0, 0, 0));
  EXPECT_EQ(Entries()[0], Rgb(0, 0, 0));  // entries not named are black

  // One file switches scale midway: after l, 255 becomes 0 and 256 becomes 1, while after S the
  // values are taken as they are. Entry 9 lacks its last number, so it stays black.
  WriteFile(temp_ / "w.lut", "l 7 65535 255 256 S 8 1 2 3 9 4 5 6");  // the last number is dropped
  LoadPlanarPalette(temp_ / "w.lut");
  EXPECT_EQ(Entries()[7], Rgb(255, 0, 1));
  EXPECT_EQ(Entries()[8], Rgb(1, 2, 3));
  EXPECT_EQ(Entries()[9], Rgb(0, 0, 0));

  WriteFile(temp_ / "idx.lut", "261 1 2 3\n");  // the index keeps its low 8 bits
  LoadPlanarPalette(temp_ / "idx.lut");
  EXPECT_EQ(Entries()[5], Rgb(1, 2, 3));
}

TEST_F(PaletteTest, PlanarBinaryTables) {
  LoadPlanarPalette(kData + "planar800.lut");  // 32 bytes before the three planes
  EXPECT_EQ(Entries()[0], Rgb(0, 255, 0));
  EXPECT_EQ(Entries()[100], Rgb(100, 155, 44));
  // Three planes of 256 bytes with only the first, red, filled. Read as triples, entry 42 would be
  // 126, 127, 128 instead of 42, 0, 0.
  std::vector<uint8_t> plain(768);
  for (int i = 0; i < 256; ++i) plain[size_t(i)] = uint8_t(i);
  WriteFile(temp_ / "p.lut", plain);
  LoadPlanarPalette(temp_ / "p.lut");
  EXPECT_EQ(Entries()[42], Rgb(42, 0, 0));

  std::vector<TPaletteEntry> before = Entries();
  // Unlike LoadPalette, a missing file raises nothing here and the palette stays as it was.
  LoadPlanarPalette(temp_ / "does-not-exist.lut");
  EXPECT_EQ(Entries(), before);
}

TEST(PaletteColors, AColourMapGivesAtMost256Entries) {
  auto palette = std::make_shared<TLogPalette>();
  palette->palPalEntry.assign(300, Rgb(1, 1, 1));
  // Map and palette both run past 256, so only the cap can keep entries 256 and up unchanged. Map
  // colours have red in bits 16 to 23.
  std::vector<uint32_t> map(300, 0xFF102030u);
  SetPaletteColors(palette, map);
  EXPECT_EQ(palette->palPalEntry[255], Rgb(0x10, 0x20, 0x30));
  EXPECT_EQ(palette->palPalEntry[256], Rgb(1, 1, 1));
  EXPECT_EQ(palette->palPalEntry[299], Rgb(1, 1, 1));
  SetPaletteColors(nullptr, map);  // no palette: nothing
}

TEST(PaletteRamp, EvenRampWhicheverWayTheLocationsGo) {
  struct Case {
    int32_t from, to;
  };
  for (const Case c : {Case{16, 100}, Case{100, 16}}) {
    std::vector<TPaletteEntry> e(256, Rgb(7, 7, 7));
    // The start colour goes to the lower index in both cases: from 100 to 16 still puts black at
    // 16.
    PaletteRamp(e, c.from, c.to, 0x000000, 0xFFFFFF);
    EXPECT_EQ(e[16], Rgb(0, 0, 0)) << c.from;
    // The last entry may fall one short of 255 through rounding.
    for (uint8_t v : {e[100].peRed, e[100].peGreen, e[100].peBlue}) EXPECT_GE(v, 254) << c.from;
    for (int i = 17; i <= 100; ++i) {
      const int step = e[size_t(i)].peRed - e[size_t(i) - 1].peRed;
      // 255 spread over 84 steps is about 3.04, so neighbours differ by 3 or, now and then, 4.
      ASSERT_TRUE(step == 3 || step == 4) << i << " " << step;
      ASSERT_EQ(e[size_t(i)].peRed, e[size_t(i)].peBlue);
    }
    EXPECT_EQ(e[15], Rgb(7, 7, 7));
    EXPECT_EQ(e[101], Rgb(7, 7, 7));
  }
  // Downwards in one channel, up in another, still in the other.
  std::vector<TPaletteEntry> e(256);
  // Ramp colours have red in the low byte, the reverse of the colour map above.
  PaletteRamp(e, 0, 255, 0x40FF00, 0x4000FF);  // red 0 -> 255, green 255 -> 0, blue 64
  EXPECT_EQ(e[0], Rgb(0, 255, 64));
  EXPECT_GE(e[255].peRed, 254);
  EXPECT_LE(e[255].peGreen, 1);
  EXPECT_EQ(e[128].peBlue, 64);
  // Equal locations: one entry, the start colour.
  std::vector<TPaletteEntry> one(256, Rgb(7, 7, 7));
  PaletteRamp(one, 50, 50, 0x0000FF, 0xFF0000);
  EXPECT_EQ(one[50], Rgb(255, 0, 0));
  EXPECT_EQ(one[49], Rgb(7, 7, 7));
  EXPECT_EQ(one[51], Rgb(7, 7, 7));
}

TEST_F(PaletteTest, JascTextIsWrittenWholeOverTheOldFile) {
  std::vector<TPaletteEntry> entries(256, Rgb(0, 0, 0));
  entries[1] = Rgb(255, 0, 128);
  entries[255] = Rgb(9, 10, 11);
  const std::string text = PaletteText(entries);
  const std::string head = "JASC-PAL\r\n0100\r\n256\r\n0 0 0\r\n255 0 128\r\n", tail = "\r\n9 10 11\r\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  size_t lines = 0;
  for (size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  // Three header lines plus 256 entries.
  EXPECT_EQ(lines, 259u);
  // Fewer entries than 256: black lines for the rest.
  const std::string few = PaletteText({Rgb(1, 2, 3)});
  EXPECT_EQ(few.substr(0, 26), "JASC-PAL\r\n0100\r\n256\r\n1 2 3");
  EXPECT_EQ(few.substr(few.size() - 9), "\r\n0 0 0\r\n");
  const std::string path = temp_ / "p.pal";
  // The old file is longer than the new text, so any bytes not cut off would show up in the
  // comparison.
  WriteFile(path, std::string(5000, 'x'));
  WritePaletteFile(path, entries);
  // Binary mode keeps the CR LF pairs as written on every platform.
  std::ifstream in(path, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, text);
  // Into a missing folder: the file's error.
  EXPECT_THROW(WritePaletteFile(temp_ / "none/p.pal", entries), EInOutError);
}

}  // namespace
}  // namespace brm
