#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/icon_program.h"
#include "files/icon_test_util.h"
#include "platform/alerts.h"
#include "raster/palette.h"

namespace brm {
namespace {

using namespace icontest;

TColor32 ProgramColour(int i) {
  const TPaletteEntry& e = ProgramPalette->palPalEntry[size_t(i)];
  return Color32FromRGBA(e.peRed, e.peGreen, e.peBlue);
}

// The program's icon writer answers a picture of the wrong size with its alert and writes
// nothing; a 256-colour save leaves the program palette's entry 0 black and 255 white.
TEST(IconProgram, SaveIconThroughTheProgram) {
  TempDir dir;
  TPromptRecorder recorder;
  TBitmap32 wide;
  wide.SetSize(48, 48);
  SaveIcon(dir / "wide.ico", wide, 4, 0xFFFFFFFFu);
  ASSERT_EQ(recorder.Records.size(), 1u);
  EXPECT_EQ(recorder.Records[0].Caption, "Saving Icon File");
  EXPECT_EQ(recorder.Records[0].Text,
            "Brightmere can only save icons with a Width and Height of 32 pixels.\r"
            "Use Glintmere if you wish to save icons in other sizes.");
  EXPECT_FALSE(std::filesystem::exists(dir / "wide.ico"));

  TBitmap32 doc;
  doc.SetSize(32, 32);
  doc.Clear(0xFF336699u);
  SaveIcon(dir / "doc.ico", doc, 2, 0xFFFFFFFFu);
  EXPECT_EQ(std::filesystem::file_size(dir / "doc.ico"), 2238u);
  EXPECT_EQ(recorder.Records.size(), 1u);
  ASSERT_TRUE(ProgramPalette);
  EXPECT_EQ(ProgramColour(0), clBlack32);
  EXPECT_EQ(ProgramColour(255), clWhite32);
}

// Decoding on the program palette: a two-colour icon leaves the standard sixteen colours and
// black above them; with a sixteen-entry program palette the built-in colours come back; errors
// are shown through the program's report.
TEST(IconProgram, ReadersLeaveTheirColoursInTheProgramPalette) {
  const int32_t savedSize = ProgramPaletteSize;
  const Bytes file = IconFile({Solid(16, 16, 1, 0)});
  {
    ProgramPaletteSize = 256;
    TProgramIconContext program(0xFFFFFFFFu, 0xFF808080u);
    tMultiRec rec;
    TMemoryStream s(file);
    DecodeIconToRecord(s, rec, program.Context());
  }
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ProgramColour(i), StandardIconColours[size_t(i)]) << i;
  EXPECT_EQ(ProgramColour(100), clBlack32);
  {
    ProgramPaletteSize = 16;
    TProgramIconContext program(0xFFFFFFFFu, 0xFF808080u);
    tMultiRec rec;
    TMemoryStream s(file);
    DecodeIconToRecord(s, rec, program.Context());
  }
  EXPECT_EQ(ProgramColour(7),
            Color32FromRGBA(DefaultPalette16[7].peRed, DefaultPalette16[7].peGreen, DefaultPalette16[7].peBlue));
  ProgramPaletteSize = savedSize;

  TPromptRecorder recorder;
  {
    TProgramIconContext program(0xFFFFFFFFu, 0xFF808080u);
    const Bytes cut(file.begin(), file.begin() + 70);
    TMemoryStream s(cut);
    tMultiRec rec;
    DecodeIconToRecord(s, rec, program.Context());
  }
  ASSERT_FALSE(recorder.Records.empty());
  EXPECT_EQ(recorder.Records[0].Text, "Stream read error");
}

}  // namespace
}  // namespace brm
