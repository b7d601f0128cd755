// The palette editor and its gradient dialog, driven through their controls and handlers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QRect>
#include <QScrollBar>
#include <QSpinBox>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "codecs/tif_lzw.h"
#include "common/dialog_driving.h"
#include "common/test_util.h"
#include "files/browsers/browser_host.h"
#include "files/browsers/selector_dialog.h"
#include "files/browsers/skinned_dialogs.h"
#include "files/image_pack.h"
#include "palettes/color_palette.h"
#include "palettes/palette_editor.h"
#include "palettes/palette_gradient.h"
#include "platform/alerts.h"
#include "raster/palette.h"
#include "shared/controls/shape.h"
#include "shared/dialogs/dialog_parts.h"

namespace brm {
namespace {

using test::TTempDir;

// Narrows each channel to a byte and sets the fourth field to 0, so callers have to stay within 0
// to 255.
TPaletteEntry Rgb(int r, int g, int b) { return {uint8_t(r), uint8_t(g), uint8_t(b), 0}; }
// Gives a reference into the live program palette, not a copy. It is good until the vector is
// resized or replaced, as SetUp and TearDown do.
TPaletteEntry& Entry(int i) { return ProgramPalette->palPalEntry[size_t(i)]; }

// Binary mode keeps CR LF pairs as they are on disk, which the line-end checks rely on. A file
// that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every test starts from a known program palette (entry i = (i, 255 - i, i / 2)) and leaves the
// program palette and the default table as they were.
struct PaletteEditor : ::testing::Test {
  std::vector<TPaletteEntry> before;
  // Copied while the fixture is being constructed, before a test body can change the default
  // table; TearDown puts it back.
  TPaletteEntries defaultBefore = DefaultPalette256;
  TPromptRecorder prompts;
  void SetUp() override {
    before = ProgramPalette->palPalEntry;
    ProgramPalette->palPalEntry.resize(256);
    for (int i = 0; i < 256; ++i) Entry(i) = Rgb(i, 255 - i, i / 2);
  }
  void TearDown() override {
    ProgramPalette->palPalEntry = before;
    DefaultPalette256 = defaultBefore;
  }
  // Returns a copy, so a snapshot stays as it was while the form goes on writing to the program
  // palette.
  static std::vector<TPaletteEntry> Snapshot() { return ProgramPalette->palPalEntry; }
  // Sends just the release, with no press before it. That is enough to make a bar write its colour
  // to the palette; setValue alone does not.
  static void Release(QWidget* w) {
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(w, &up);
  }
  // The pixels of the grid in the frame colour.
  static int FramePixels(TColorForm& f) {
    const QImage image = f.PaintBox1->grab().toImage();
    // The frame colour comes from the widget's own palette, so the count works under any style. A
    // cell that happens to have this colour would be counted too, so callers choose their entries
    // with that in mind.
    const QRgb frame = f.PaintBox1->palette().color(QPalette::ButtonText).rgb();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (frame & 0xFFFFFF);
    return n;
  }
};

TEST_F(PaletteEditor, GridSizeAndCellOfAnEntryFollowTheDocument) {
  struct Case {
    int32_t depth, columns, cell, clickX, clickY, index;
  };
  // Entries run down the columns: the index is the x cell times Columns plus the y cell. A click
  // at 45, 45 with cells of 40 gives 1 * 4 + 1 = 5. The click at 500, -7 is clamped to column 3,
  // row 0, which is entry 12.
  const Case cases[] = {{1, 4, 40, 45, 45, 5}, {1, 4, 40, 500, -7, 12}, {2, 16, 10, 15, 15, 17}, {3, 16, 10, 0, 9, 0}};
  for (const Case& c : cases) {
    TColorForm f({0, c.depth});
    EXPECT_EQ(f.Columns, c.columns) << c.depth;
    EXPECT_EQ(f.CellSize, c.cell) << c.depth;
    // Both layouts give the same width: 4 cells of 40 or 16 cells of 10, plus one frame line.
    EXPECT_EQ(f.PaintBox1->width(), 161);
    EXPECT_EQ(f.BitBtn3->isHidden(), c.depth == 1);
    f.PaintBox1MouseUp(c.clickX, c.clickY);
    EXPECT_EQ(f.SelectedIndex, c.index) << c.depth << " " << c.clickX;
    EXPECT_EQ(f.SelectedColumn, c.index / c.columns);
    EXPECT_EQ(f.SelectedRow, c.index % c.columns);
    EXPECT_EQ(f.RedEdit->text().toInt(), Entry(c.index).peRed);
    // The brightness bar shows the largest of the three channels.
    EXPECT_EQ(f.BrightBar->value(), std::max({Entry(c.index).peRed, Entry(c.index).peGreen, Entry(c.index).peBlue}));
  }
}

TEST_F(PaletteEditor, WithoutASelectedEntryNothingIsFramedOrChanged) {
  // One flat grey for the whole grid keeps the cells themselves out of the frame count.
  for (int i = 0; i < 256; ++i) Entry(i) = Rgb(100, 100, 100);
  {
    TColorForm framed({5, 2});
    EXPECT_GT(FramePixels(framed), 0);  // the check sees a frame where there is one
  }
  // Index 256 is one past the last entry and stands for no selection.
  TColorForm f({256, 2});
  EXPECT_EQ(FramePixels(f), 0);
  const auto start = Snapshot();
  // Four ways to write to an entry follow: letting go of a bar, the colour reset and the shift.
  // With nothing selected each has to return before it uses the index.
  f.RedBar->setValue(200);
  Release(f.RedBar);
  f.ResetColorClick();
  f.BitBtn1Click();
  EXPECT_EQ(Snapshot(), start);
  // DisplayColor reads nothing: the bars keep what the user set.
  f.DisplayColor();
  EXPECT_EQ(f.RedBar->value(), 200);
}

TEST_F(PaletteEditor, ABarChangesOnlyTheCurrentColourUntilItIsLetGo) {
  TColorForm f({40, 2});
  const auto start = Snapshot();
  f.GreenBar->setValue(7);
  EXPECT_EQ(f.GreenEdit->text(), "7");
  // A TColor holds red in the low byte, then green, then blue. Entry 40 starts as (40, 215, 20),
  // and only its green is replaced by 7.
  EXPECT_EQ(f.ShownColor(), TColor(40 | 7 << 8 | 20 << 16));
  EXPECT_EQ(Snapshot(), start);
  Release(f.GreenBar);
  EXPECT_EQ(Entry(40), Rgb(40, 7, 20));
  EXPECT_EQ(Entry(41), start[41]);
}

TEST_F(PaletteEditor, BrightnessMovesTheThreeBarsClamped) {
  // Set before the form opens, because the reset further down returns to the colour the entry had
  // at opening.
  Entry(9) = Rgb(250, 10, 5);
  TColorForm f({9, 2});
  EXPECT_EQ(f.BrightEdit->text(), "250");
  // The bar goes from 250 to 240, so 10 is taken from each channel: 250 becomes 240, 10 becomes 0,
  // and 5 would become -5 and is held at 0.
  f.BrightBar->setValue(240);
  EXPECT_EQ(f.RedBar->value(), 240);
  EXPECT_EQ(f.GreenBar->value(), 0);
  EXPECT_EQ(f.BlueBar->value(), 0);
  EXPECT_EQ(f.BrightEdit->text(), "240");
  EXPECT_EQ(Entry(9), Rgb(250, 10, 5));
  Release(f.BrightBar);
  EXPECT_EQ(Entry(9), Rgb(240, 0, 0));
  // The clamped channels cannot be worked back from (240, 0, 0), so the reset needs the colour
  // kept from opening.
  f.ResetColorClick();
  EXPECT_EQ(Entry(9), Rgb(250, 10, 5));
  // Raised to the top, the brightest channel reaches full 255 and the others rise with it.
  TColorForm g({9, 2});
  // Five up from 250, so the same 5 is added to the other two: 10 becomes 15 and 5 becomes 10.
  g.BrightBar->setValue(255);
  EXPECT_EQ(g.RedBar->value(), 255);
  EXPECT_EQ(g.GreenBar->value(), 15);
  EXPECT_EQ(g.BlueBar->value(), 10);
  Release(g.BrightBar);
  EXPECT_EQ(Entry(9), Rgb(255, 15, 10));
}

TEST_F(PaletteEditor, ShiftPaletteMovesEntriesUpFromTheSelectedOne) {
  const auto start = Snapshot();
  {
    // From the last entry there is nothing above to move, so the palette stays as it is.
    TColorForm f({255, 2});
    f.BitBtn1Click();
    EXPECT_EQ(Snapshot(), start);
  }
  TColorForm f({0, 2});
  f.BitBtn1Click();
  EXPECT_EQ(Entry(0), start[0]);
  // Entry 1 receives the old entry 0, which also stays in place, and the old entry 255 drops out.
  // A copy made upwards in place would spread entry 0 over the whole table.
  for (int i = 1; i < 256; ++i) ASSERT_EQ(Entry(i), start[size_t(i) - 1]) << i;
}

TEST_F(PaletteEditor, MakeAllGrayFoldsOntoSixteenEntriesOnTheSmallGrid) {
  const auto start = Snapshot();
  {
    TColorForm f({0, 1});
    f.BitBtn2Click();
    EXPECT_EQ(Entry(0), Rgb(0, 0, 0));
    // Each entry takes the lightest grey of its group of sixteen: entry 1 gets 31 and entry 15
    // gets 255. Entry 0 is the exception, black instead of 15.
    for (int k = 1; k < 16; ++k) EXPECT_EQ(Entry(k), Rgb(16 * k + 15, 16 * k + 15, 16 * k + 15)) << k;
    for (int i = 16; i < 256; ++i) ASSERT_EQ(Entry(i), start[size_t(i)]) << i;
  }
  TColorForm f({0, 2});
  f.CheckBox1->setChecked(true);
  f.BitBtn2Click();
  // On the large grid the grey equals the index from 16 up. With the box ticked, the first sixteen
  // are kept for standard greys and colours instead.
  for (int i = 16; i < 256; ++i) ASSERT_EQ(Entry(i), Rgb(i, i, i)) << i;
  // These two differ from plain greys of 7 and 8, and entry 7 also differs from the 128 that
  // ticking the box puts there in the next test.
  EXPECT_EQ(Entry(7), Rgb(192, 192, 192));
  EXPECT_EQ(Entry(8), Rgb(128, 128, 128));
}

TEST_F(PaletteEditor, StandardColoursInFrontAndBackOnUntick) {
  const auto start = Snapshot();
  TColorForm f({0, 2});
  f.CheckBox1->click();
  EXPECT_EQ(Entry(1), Rgb(128, 0, 0));
  EXPECT_EQ(Entry(4), Rgb(0, 0, 128));
  EXPECT_EQ(Entry(7), Rgb(128, 128, 128));
  EXPECT_EQ(Entry(15), Rgb(255, 255, 255));
  // The standard colours take up entries 0 to 15, so 16 is the first one that must be untouched.
  EXPECT_EQ(Entry(16), start[16]);
  // The second click unticks the box, and the sixteen covered entries have to come back from a
  // stored copy.
  f.CheckBox1->click();
  EXPECT_EQ(Snapshot(), start);
}

TEST_F(PaletteEditor, CancelRestoresOkKeeps) {
  const auto start = Snapshot();
  {
    TColorForm f({3, 2});
    f.BitBtn2Click();
    f.CancelBtnClick();
    EXPECT_EQ(f.result(), mrCancel);
    EXPECT_EQ(Snapshot(), start);
  }
  {
    TColorForm f({3, 2});
    f.BitBtn2Click();
    // QDialog::reject is virtual and public in the base class, so this call takes the route of Esc
    // and not that of the Cancel button's handler.
    static_cast<QDialog&>(f).reject();  // Esc or the close box
    EXPECT_EQ(Snapshot(), start);
  }
  TColorForm f({3, 2});
  f.BitBtn2Click();
  f.OkBtnClick();
  EXPECT_EQ(f.result(), mrOk);
  EXPECT_EQ(Entry(3), Rgb(3, 3, 3));
}

TEST_F(PaletteEditor, DefaultModeResetsToTheBuiltInTableAndMakesItTheDefault) {
  // Makes the default table differ from the built-in one at entry 20; without this the test could
  // not tell which of them the reset used.
  DefaultPalette256[20] = Rgb(1, 2, 3);
  {
    TColorForm f({256, -1});
    f.ResetPalClick();  // not in default mode: back to the palette at opening
    EXPECT_EQ(Entry(20), Rgb(20, 235, 10));
    EXPECT_EQ(DefaultPalette256[20], Rgb(1, 2, 3));
  }
  TColorForm f({256, -1});
  // DefaultMode is a plain field set after construction. It changes both the source of the reset
  // and its reach: the default table is overwritten too.
  f.DefaultMode = true;
  f.ResetPalClick();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Entry(i), FactoryPalette256[size_t(i)]) << i;
  EXPECT_EQ(DefaultPalette256, FactoryPalette256);
}

TEST_F(PaletteEditor, WithoutADocumentTheGridWaitsForItsSize) {
  // A depth of -1 means no document, so neither columns nor cell size can be worked out yet.
  TColorForm f({17, -1});
  EXPECT_EQ(f.Columns, 0);
  EXPECT_EQ(f.CellSize, 0);
  const int32_t before = f.SelectedIndex;
  // The cell size is still 0 here, so the click has to be turned away before a position is divided
  // by it.
  f.PaintBox1MouseUp(30, 30);  // an empty grid: nothing selected
  EXPECT_EQ(f.SelectedIndex, before);
  f.PaintBox1->grab();  // paints nothing, fails nothing
  // The preferences set the size, then show the dialog.
  f.CellSize = 10, f.Columns = 16;
  // Showing the form is what places the selection, so both sizes must be set first: entry 17 with
  // 16 columns gives column 17 / 16 = 1 and row 17 % 16 = 1.
  f.show();
  EXPECT_EQ(f.SelectedColumn, 1);
  EXPECT_EQ(f.SelectedRow, 1);
  EXPECT_EQ(f.PaintBox1->width(), 161);
  f.CancelBtnClick();
}

TEST_F(PaletteEditor, SetPaletteSizePutsTheBuiltInColours) {
  {
    TColorForm f({0, -1});
    const auto start = Snapshot();
    // A size other than 16 or 256 is ignored, and the grid stays without columns.
    f.SetPaletteSize(100);
    EXPECT_EQ(Snapshot(), start);
    EXPECT_EQ(f.Columns, 0);
    f.SetPaletteSize(16);
    EXPECT_EQ(f.Columns, 4);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(Entry(i), DefaultPalette16[size_t(i)]) << i;
    // The small size writes sixteen entries and leaves the rest of the 256 alone.
    EXPECT_EQ(Entry(16), start[16]);
  }
  TColorForm f({0, -1});
  const auto start = Snapshot();
  f.SetPaletteSize(256);
  EXPECT_EQ(f.Columns, 16);
  EXPECT_FALSE(f.BitBtn3->isHidden());
  EXPECT_EQ(Entry(0), start[0]);
  // For the large size both tables are placed sixteen entries up: entry 16 gets colour 0 of the
  // small table, while entry 32 gets colour 16 of the large one and entry 255 its colour 239.
  for (int i = 16; i < 32; ++i) ASSERT_EQ(Entry(i), DefaultPalette16[size_t(i) - 16]) << i;
  for (int i = 32; i < 256; ++i) ASSERT_EQ(Entry(i), DefaultPalette256[size_t(i) - 16]) << i;
}

// ---------------------------------------------------------------- files

TEST_F(PaletteEditor, SavedFileIsJascTextOfAllEntries) {
  TTempDir dir;
  Entry(0) = Rgb(0, 0, 0);
  Entry(1) = Rgb(255, 0, 128);
  TColorForm f({0, 2});
  const std::string path = dir / "a.bmp";  // always JASC-PAL text, whatever the extension
  ASSERT_TRUE(f.SavePaletteFile(path));
  const std::string text = ReadAll(path);
  std::vector<std::string> lines;
  size_t pos = 0;
  // Splits at each CR LF and leaves pos just behind the last one. Text after the final line end
  // would make pos smaller than the file size.
  for (size_t end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2)
    lines.push_back(text.substr(pos, end - pos));
  EXPECT_EQ(pos, text.size());  // every line ends with CR LF
  // Three header lines and one line for each of the 256 entries, so entry i is on line i + 3.
  ASSERT_EQ(lines.size(), 259u);
  EXPECT_EQ(lines[0], "JASC-PAL");
  EXPECT_EQ(lines[1], "0100");
  EXPECT_EQ(lines[2], "256");
  EXPECT_EQ(lines[3], "0 0 0");
  EXPECT_EQ(lines[4], "255 0 128");
  EXPECT_EQ(lines[258], "255 0 127");
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  // The loader reads it back as it was written.
  const auto written = Snapshot();
  // Overwrites the table first; otherwise a loader that did nothing would pass.
  for (int i = 0; i < 256; ++i) Entry(i) = Rgb(9, 9, 9);
  // Loading picks its reader by extension, so the text has to be called .pal before it is read as
  // a palette.
  std::filesystem::rename(path, dir / "a.pal");
  f.LoadPaletteFile(dir / "a.pal");
  EXPECT_EQ(Snapshot(), written);
  EXPECT_TRUE(prompts.Records.empty());
}

TEST_F(PaletteEditor, SavingOverAFileAsksAndOnlyYesWrites) {
  TTempDir dir;
  const std::string path = dir / "old.pal";
  struct Case {
    int answer;
    bool written;
  };
  for (const Case c : {Case{mrYes, true}, Case{mrNo, false}, Case{mrCancel, false}}) {
    // Written again in each round, so the file exists and starts with "old" whatever the round
    // before did to it.
    test::WriteFile(path, std::string("old"));
    TColorForm f({0, 2});
    f.PalDir = "/nowhere";
    std::string seenDir;
    f.ChooseFile = [&](TPaletteFileRequest& r) {
      EXPECT_TRUE(r.Save);
      EXPECT_EQ(r.Caption, "Save Palette");
      EXPECT_EQ(r.ProposedName, "Untitled.PAL");
      seenDir = r.InitialDir;
      r.FileName = path;
      return true;
    };
    prompts.Records.clear();
    prompts.Answers = {c.answer};
    f.SavePalClick();
    EXPECT_EQ(seenDir, "/nowhere");
    // The folder of the chosen file is remembered even when the answer is No or Cancel and nothing
    // is written.
    EXPECT_EQ(f.PalDir, dir.Path());
    ASSERT_EQ(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Caption, "Save Palette");
    EXPECT_EQ(prompts.Records[0].Text, path + "already exists, Overwrite?");
    // The old content does not begin with the JASC header, so the header shows whether the file
    // was replaced.
    EXPECT_EQ(ReadAll(path).rfind("JASC-PAL\r\n", 0) == 0, c.written) << c.answer;
  }
  // A new name is written without a question.
  TColorForm f({0, 2});
  f.ChooseFile = [&](TPaletteFileRequest& r) {
    r.FileName = dir / "new.pal";
    return true;
  };
  prompts.Records.clear();
  f.SavePalClick();
  EXPECT_TRUE(prompts.Records.empty());
  EXPECT_EQ(ReadAll(dir / "new.pal"), PaletteText(ProgramPalette->palPalEntry));
}

TEST_F(PaletteEditor, AWriteThatFailsKeepsTheOldFileAndIsReported) {
  TTempDir dir;
  const std::string path = dir / "keep.pal";
  const std::string old = "JASC-PAL\r\n0100\r\n1\r\n1 2 3\r\n";
  test::WriteFile(path, old);
  TColorForm f({0, 2});
  // Files may grow to 100 bytes only: the 3 KB text cannot be written.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // A write beyond the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write call fails with an error that the form can report.
  const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowers the soft limit and keeps the hard one, because a process without privileges may raise
  // its soft limit again only up to the hard one.
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool written = f.SavePaletteFile(path);
  // Limit and signal handler are put back before the first check, so that output from the test run
  // itself is not cut off at 100 bytes.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldSignal);
  EXPECT_FALSE(written);
  // The old text can survive only if the new one is written under another name first and takes the
  // old file's place after it is complete.
  EXPECT_EQ(ReadAll(path), old);
  EXPECT_EQ(prompts.Records.size(), 1u);
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);  // the unfinished new file is gone
}

TEST_F(PaletteEditor, LoadingChoosesTheReaderByExtension) {
  TTempDir dir;
  TColorForm f({2, 2});
  std::string file;
  // The lambda holds file by reference, so assigning a new path below changes what the next load
  // picks.
  f.ChooseFile = [&](TPaletteFileRequest& r) {
    EXPECT_FALSE(r.Save);
    EXPECT_EQ(r.Caption, "Select a Palette File");
    r.FileName = file;
    return true;
  };
  // A look-up table of 800 bytes: a 32-byte header, then red, green and blue planes.
  std::vector<uint8_t> lut(800, 0xEE);
  // The planes begin at 32, 288 and 544, each 256 bytes long, and end exactly at 800. The header
  // keeps its 0xEE filler, which would show up in the colours if the reader started too early.
  for (int i = 0; i < 256; ++i) lut[32 + size_t(i)] = uint8_t(i), lut[288 + size_t(i)] = 7, lut[544 + size_t(i)] = 9;
  file = dir / "x.lut";
  test::WriteFile(file, lut);
  f.LoadPalClick();
  EXPECT_EQ(Entry(0), Rgb(0, 7, 9));
  EXPECT_EQ(Entry(200), Rgb(200, 7, 9));
  EXPECT_EQ(f.PalDir, dir.Path());
  EXPECT_EQ(f.RedBar->value(), 2);  // the selected entry is shown again
  // A raw 768-byte table as ".ACT".
  std::vector<uint8_t> act(768);
  // This table holds red, green and blue side by side for each entry. Entry 77 starts at byte 231,
  // a multiple of 3, so it reads 5, 6, 6.
  for (size_t i = 0; i < 768; ++i) act[i] = uint8_t(i % 3 == 0 ? 5 : 6);
  file = dir / "x.act";
  test::WriteFile(file, act);
  f.LoadPalClick();
  EXPECT_EQ(Entry(77), Rgb(5, 6, 6));
  EXPECT_TRUE(prompts.Records.empty());
}

// Whichever dialog the setting picks (the program's own selector or the skinned picture dialog),
// the editor's chooser reports a file only when one was picked: closing the dialog without one is
// no choice.
TEST_F(PaletteEditor, EitherChooserGivesAFileOnlyWhenOneIsPicked) {
  struct TSelectorHost : TBrowserHost {
    bool Own = true;
    // The answer decides which of the two dialogs opens; the loop below switches it through Own.
    bool UseMVStyle() const override { return Own; }
  } host;
  SetBrowserHost(&host);
  struct TRestoreHost {
    // The host is a global pointer to a local object. Clearing it in a destructor also covers an
    // early return, and as restore is declared after host it is destroyed first, so the pointer
    // never outlives the object.
    ~TRestoreHost() { SetBrowserHost(nullptr); }
  } restore;
  TTempDir dir;
  const std::string path = dir / "pick.pal";
  test::WriteFile(path, std::string("JASC-PAL\r\n0100\r\n1\r\n1 2 3\r\n"));
  for (const bool own : {true, false}) {
    host.Own = own;
    for (const bool pick : {true, false}) {
      SCOPED_TRACE(std::string(own ? "own selector" : "skinned dialog") + (pick ? ", picked" : ", closed"));
      TColorForm f({0, 2});
      bool shown = false;
      if (own) {
        // Must be set up before ChooseFile is called, since that call blocks until the dialog
        // closes. The shown flag proves that a dialog of the expected type really came up.
        testing_tools::WhenModal<TOpenSelectorDialog>(
            [&](TOpenSelectorDialog& dialog) {
              if (!pick) return;  // closed without a choice
              dialog.FName->setText(QString::fromStdString(path));
              dialog.OkButton->setFocus();
              dialog.OkButton->click();
            },
            &shown);
      } else {
        testing_tools::WhenModal<TspOpenDlgForm>(
            [&](TspOpenDlgForm& dialog) {
              if (!pick) return;
              dialog.NameEdit->setText(QString::fromStdString(path));
              dialog.OkButton->click();
            },
            &shown);
      }
      TPaletteFileRequest request;
      request.Caption = "Select a Palette File";
      request.InitialDir = dir.Path();
      // A name left from before must not pass for a choice: after a dialog closed without one,
      // FileName has to be empty.
      request.FileName = "stale.pal";
      EXPECT_EQ(f.ChooseFile(request), pick);
      EXPECT_TRUE(shown);
      EXPECT_EQ(request.FileName, pick ? path : std::string());
    }
  }
}

TEST_F(PaletteEditor, AnImagesColourMapSetsItsEntriesOnly) {
  // GIF pixels are LZW packed, so the codecs have to be in place before the file is written and
  // read.
  InstallLzwCodecs();
  TTempDir dir;
  TImagePackParams params;
  params.Width = 4, params.Height = 4, params.BitsPerSample = 8, params.SamplesPerPixel = 1;
  std::vector<uint32_t> pixels;
  for (uint32_t i = 0; i < 16; ++i) {
    // Packed as alpha, red, green, blue from the top byte down: colour 5 is red 80, green 3, blue
    // 200. Each of the sixteen pixels uses a different colour, so the whole map is in use.
    params.Palette.push_back(0xFF000000u | (i * 16) << 16 | 3u << 8 | 200u);
    pixels.push_back(params.Palette.back());
  }
  const std::string gif = dir / "sixteen.gif";
  WriteOpaqueImageFile(gif, pixels.data(), 4, 4, params);
  const auto start = Snapshot();
  TColorForm f({0, 2});
  f.LoadPaletteFile(gif);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Entry(i), Rgb(i * 16, 3, 200)) << i;
  // A map of sixteen colours replaces sixteen entries; the table is neither cleared nor padded
  // beyond them.
  for (int i = 16; i < 256; ++i) ASSERT_EQ(Entry(i), start[size_t(i)]) << i;
  // A true-colour picture has no map: the palette stays.
  const std::string png = dir / "true.png";
  TImagePackParams truth;
  truth.Width = 4, truth.Height = 4;
  WriteOpaqueImageFile(png, pixels.data(), 4, 4, truth);
  const auto loaded = Snapshot();
  f.LoadPaletteFile(png);
  EXPECT_EQ(Snapshot(), loaded);
  EXPECT_TRUE(prompts.Records.empty());
}

TEST_F(PaletteEditor, DamagedFilesAreReportedAndChangeNothing) {
  TTempDir dir;
  // The samples cover a count that is too large, a letter among the numbers, another container
  // format, cut headers and an empty file. Those with zero bytes inside give their length, because
  // a plain string literal would end at the first zero.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"short.pal", "JASC-PAL\r\n0100\r\n300\r\n1 2 3\r\n"},
      {"letters.pal", "JASC-PAL\r\n0100\r\n2\r\n1 x 3\r\n"},
      {"riff.pal", std::string("RIFF\x10\0\0\0PAL data\xff\x7f", 18)},
      {"cut.gif", std::string("GIF89a\x10\0\x10\0\xf3\0\0", 13)},
      {"noise.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"empty.bmp", ""},
  };
  const auto start = Snapshot();
  TColorForm f({0, 2});
  for (const auto& [name, bytes] : files) {
    test::WriteFile(dir / name, bytes);
    prompts.Records.clear();
    f.LoadPaletteFile(dir / name);
    EXPECT_EQ(prompts.Records.size(), 1u) << name;
    // Nothing at all may change, so a reader has to get through the whole file before it touches
    // the program palette. In short.pal the first colour line is valid, yet it must not be stored.
    EXPECT_EQ(Snapshot(), start) << name;
  }
  // A missing palette file too.
  prompts.Records.clear();
  f.LoadPaletteFile(dir / "missing.pal");
  EXPECT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(Snapshot(), start);
  // The crafted crashers of the shared test data end without a crash, the palette whole.
  const std::filesystem::path crashers = std::string(BRM_TESTDATA) + "/crashers";
  std::error_code ec;
  // With the error code overload, a missing folder gives an empty iteration instead of an
  // exception, and the loop is skipped.
  for (const auto& e : std::filesystem::directory_iterator(crashers, ec)) {
    const std::string ext = e.path().extension().string();
    if (ext != ".gif" && ext != ".tif") continue;
    f.LoadPaletteFile(e.path().string());
    // Only the size is checked here, since a damaged picture may still hold a readable colour map
    // that changes entries.
    EXPECT_EQ(ProgramPalette->palPalEntry.size(), 256u) << e.path();
  }
}

// ---------------------------------------------------------------- gradient

TEST_F(PaletteEditor, TypingALocationShowsItsColourAsClickingItsCellDoes) {
  TGradForm g;
  EXPECT_EQ(g.SpinEdit1->value(), 16);
  EXPECT_EQ(g.SpinEdit2->value(), 100);
  EXPECT_EQ(g.StartColor(), PaletteIndexColor(16));
  EXPECT_EQ(g.EndColor(), PaletteIndexColor(100));
  for (int32_t index : {0, 37, 170, 255}) {
    // The middle of the cell, with the column taken from the index divided by 16: entry 37 is
    // column 2, row 5, so the click goes to 25, 55.
    const int32_t x = (index / 16) * 10 + 5, y = (index % 16) * 10 + 5;
    g.SpinEdit1->setValue(index);
    EXPECT_EQ(g.StartColor(), PaletteIndexColor(index)) << index;
    EXPECT_EQ(g.FromColumn, index / 16);
    EXPECT_EQ(g.FromRow, index % 16);
    const TColor typed = g.StartColor();
    // Moves to another entry first, so that the click has to bring the value back by itself.
    g.SpinEdit1->setValue(index == 0 ? 1 : 0);
    g.PaintBox1MouseUp(x, y);
    EXPECT_EQ(g.SpinEdit1->value(), index);
    EXPECT_EQ(g.StartColor(), typed);
    g.SpinEdit2->setValue(index);
    EXPECT_EQ(g.EndColor(), typed);
    EXPECT_EQ(g.ToColumn, index / 16);
    g.PaintBox2MouseUp(x + 400, y);  // clamped to the last column
    // Far to the right the column is held at 15, which is 15 * 16 = 240, while the row stays: from
    // entry 37 this gives 245.
    EXPECT_EQ(g.SpinEdit2->value(), 240 + index % 16);
    EXPECT_EQ(g.EndColor(), PaletteIndexColor(240 + index % 16));
  }
}

// Each grid is 16 cells of 10 pixels and a frame line: 161 pixels square, the last row and
// column of cells drawn up to its edge.
TEST_F(PaletteEditor, TheGradientGridsAre161PixelsSquare) {
  TGradForm g;
  for (QWidget* grid : {static_cast<QWidget*>(g.PaintBox1), static_cast<QWidget*>(g.PaintBox2)}) {
    ASSERT_EQ(grid->size(), QSize(161, 161));
    const QImage shot = grid->grab().toImage();
    ASSERT_EQ(shot.width(), 161);
    const TColor last = PaletteIndexColor(255);
    // The last cell starts at x = 150, and pixel 160 is the final column of the grid. It must show
    // entry 255 and not a leftover line of background.
    const QColor edge = shot.pixelColor(160, 155);
    EXPECT_EQ(edge.red(), int(last & 0xFF));
    EXPECT_EQ(edge.green(), int(last >> 8 & 0xFF));
    EXPECT_EQ(edge.blue(), int(last >> 16 & 0xFF));
  }
}

TEST_F(PaletteEditor, GradientButtonRampsBetweenTheChosenColours) {
  // Entry 20 is selected because it lies inside the range 16 to 100 that the ramp will cover.
  TColorForm f({20, 2});
  EXPECT_FALSE(f.BitBtn3->isHidden());
  const auto start = Snapshot();
  int32_t seenCount = 0;
  TColor seenColor = -1;
  // Takes the place of running the gradient dialog: the lambda works its controls and returns the
  // result the user would have given.
  f.RunGradForm = [&](TGradForm& g) {
    g.RunColorPalette = [&](TColorPalette& p) {
      seenCount = p.ColorCount;
      seenColor = p.CurrentColor;
      p.CurrentColor = 0xFFFFFF;  // a colour the pop-up chose
      return 1;
    };
    g.SpinEdit1->setValue(100);
    g.SpinEdit2->setValue(50);
    // A click at 15, 5 is column 1, row 0, so the end location changes from 50 to 16 and now lies
    // below the start location, 100.
    g.PaintBox2MouseUp(15, 5);  // entry 16
    g.MVShape1->SetColor(0x000000);
    g.SpeedButton1Click();  // the end colour through the pop-up
    return int(mrOk);
  };
  f.BitBtn3Click();
  EXPECT_EQ(seenCount, 257);
  EXPECT_EQ(seenColor, TColor(16 | 239 << 8 | 8 << 16));  // entry 16 before the ramp
  // The start colour (black) lands on the lower entry.
  EXPECT_EQ(Entry(16), Rgb(0, 0, 0));
  // The white end is allowed to be one step short of 255, which leaves room for rounding along the
  // ramp.
  EXPECT_GE(Entry(100).peRed, 254);
  // The neighbours on both sides show that the ramp stops at its two end entries.
  EXPECT_EQ(Entry(15), start[15]);
  EXPECT_EQ(Entry(101), start[101]);
  EXPECT_EQ(f.RedBar->value(), Entry(20).peRed);  // the selected entry shows its new colour
  // Cancelled: nothing is written.
  const auto ramped = Snapshot();
  f.RunGradForm = [](TGradForm& g) {
    g.SpinEdit1->setValue(0);
    return int(mrCancel);
  };
  f.BitBtn3Click();
  EXPECT_EQ(Snapshot(), ramped);
}

// The grid is 161 pixels square in both sizes and sits at the dialog's top left margin: in line
// with the buttons and the check box below it and with the top of the colour frame beside it,
// clear of both.
TEST_F(PaletteEditor, TheGridSitsInTheCornerInLineWithTheControlsAroundIt) {
  for (const int32_t depth : {1, 2}) {
    SCOPED_TRACE(depth);
    // The form is never shown, so the positions read below have to be in place once the
    // constructor is done.
    TColorForm f({0, depth});
    const QRect grid = f.PaintBox1->geometry();
    EXPECT_EQ(grid.size(), QSize(161, 161));
    EXPECT_EQ(grid.left(), grid.top());
    for (const QWidget* w :
         {static_cast<QWidget*>(f.ResetPal), static_cast<QWidget*>(f.BitBtn1), static_cast<QWidget*>(f.CheckBox1)})
      EXPECT_EQ(w->x(), grid.left());
    EXPECT_EQ(f.selectedcolor->y(), grid.top());
    // right() and bottom() name the last pixel inside the grid, so a strict comparison is enough
    // to rule out an overlap.
    EXPECT_LT(grid.right(), f.selectedcolor->x());
    EXPECT_LT(grid.bottom(), f.ResetPal->y());
  }
}

}  // namespace
}  // namespace brm
