/*
 * Drives ReadSettings and WriteSettings against the per-user registry key and checks which values
 * come back, which text is stored and which fallbacks apply. A typical test plants raw values with
 * PutText or PutNumber, calls Read for a TMainSettings, and may then alter it, pass it to Write
 * and look at the result through StoredText. The store and the folders under env are the state
 * these steps share, so a planted value stays in force for later reads in the same test until it
 * is overwritten or the key is deleted. The last test walks SettingsTable itself, so a new row is
 * covered without a line of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <type_traits>
#include <variant>

#include "common/sandbox.h"
#include "mainwindow/main_settings.h"
#include "mainwindow/mainwindow_test_env.h"
#include "mainwindow/settings_section.h"

namespace brm {
namespace {

using test::TMainWindowEnv;

// GoogleTest builds a new fixture for each TEST_F, so env lives for one test only.
struct SettingsTest : ::testing::Test {
  TMainWindowEnv env;
  // Supplies what ReadSettings falls back on. The values are chosen to differ from the fixed
  // defaults, so a test can tell where a result came from: a bkColor of 0x123456 can only be
  // MemoColor.
  TSettingsEnvironment Environment() {
    TSettingsEnvironment e;
    e.ProgramDir = env / "program";
    e.PicturesDir = env / "Pictures";
    e.DataDir = env.DataHome();
    e.WorkDir = env.WorkDir();
    e.CursorLibrary = env / "program/interface.cul";
    e.CurrentWindow = {5, 6, 700, 500};
    e.MemoColor = 0x123456;
    // Tests put files such as mine.cul into this folder, so they must call Environment before
    // touching them. An existing folder is left as it is, which lets each Read repeat the call.
    std::filesystem::create_directories(e.ProgramDir);
    return e;
  }
  // Starts from a fresh TMainSettings each time, so nothing carries over from an earlier read
  // except through the store. The section is opened with false, where Write passes true.
  TMainSettings Read() {
    TMainSettings s;
    TSettingsSection section(HKEY_CURRENT_USER, SettingsKeyPath, false);
    ReadSettings(section, Environment(), s);
    return s;
  }
  // Returns void because ASSERT_TRUE needs it. A failed assertion leaves this helper only, and the
  // calling test goes on.
  void Write(const TMainSettings& s) {
    TSettingsSection section(HKEY_CURRENT_USER, SettingsKeyPath, true);
    ASSERT_TRUE(WriteSettings(section, s));
  }
  // The marker keeps an absent value apart from one stored as empty text.
  static std::string StoredText(const std::string& name) {
    std::string text;
    return TMainWindowEnv::Stored(name, text) ? text : "<missing>";
  }
};

TEST_F(SettingsTest, EmptyStoreGivesTheDefaults) {
  std::filesystem::create_directories(env / "no-programs");
  // The editor fallback looks along PATH, so an editor installed on the test machine would
  // otherwise be found before xdg-open is reached.
  const testing_tools::TScopedEnv path("PATH", env / "no-programs");
  const TMainSettings s = Read();
  EXPECT_EQ(s.Window, "0,0,660,480");
  // The default text names all four items, so nothing of CurrentWindow {5, 6, 700, 500} shows
  // through.
  EXPECT_EQ(s.WindowBounds, (std::array<int32_t, 4>{0, 0, 660, 480}));
  EXPECT_EQ(s.UndoLevels, 8);
  EXPECT_EQ(s.LineWidth, 1);
  EXPECT_EQ(s.FontName, "Arial");
  EXPECT_EQ(s.FontSize, 10);
  EXPECT_EQ(s.FontStyle, fsRegularCode);
  EXPECT_EQ(s.PaperColor, -1);
  EXPECT_EQ((std::array<int32_t, 4>{s.Previewx, s.Previewy, s.Previeww, s.Previewh}),
            (std::array<int32_t, 4>{386, 44, 256, 191}));
  EXPECT_EQ((std::array<int32_t, 4>{s.Layersx, s.Layersy, s.LayersW, s.LayersH}),
            (std::array<int32_t, 4>{386, 44, 254, 191}));
  EXPECT_TRUE(s.ShowPaintCan);
  EXPECT_FALSE(s.ShowLayers);
  EXPECT_TRUE(s.UndoOn);
  EXPECT_EQ(s.Dithermethod, 1);
  EXPECT_EQ(s.AlignBarLeft, 1);
  EXPECT_EQ(s.bkColor, 0x123456);
  EXPECT_TRUE(s.NoMouse);
  EXPECT_EQ(s.MaxUndo, 12);
  EXPECT_EQ(s.CursorIndex, (std::array<int32_t, 10>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The open dialogs start in the user's pictures, not in the program's folder.
  EXPECT_EQ(s.ImageDir, env / "Pictures");
  EXPECT_EQ(s.ClipArtDir, env / "program/clipart");
  // Without an editor beside the program or on the search path, the desktop's opener.
  EXPECT_EQ(s.HtmlEditor, "xdg-open");
  // Work files default to the private work folder; the folders below the data folder are made.
  EXPECT_EQ(s.TempDir, env.WorkDir());
  EXPECT_EQ(s.TextureDir, env.DataHome() + "/Morrowvane/Brightmere/Patterns");
  EXPECT_EQ(s.BrushDir, env.DataHome() + "/Morrowvane/Brightmere/Brushes");
  EXPECT_EQ(s.ViewersDir, env.DataHome() + "/Morrowvane/Brightmere/Viewers");
  for (const std::string& dir : {s.TextureDir, s.BrushDir, s.ViewersDir})
    EXPECT_TRUE(std::filesystem::is_directory(dir)) << dir;
  // Reading creates no section.
  EXPECT_FALSE(TMainWindowEnv::SectionExists());
}

// Numbers out of range are met in three ways. UndoLevels, Previewh, LayersH and FontSize are
// raised to a least value, and LineWidth is lowered to 300. Precision and the panel indexes take
// one fixed value, 2 and 1, whichever end was passed. MaxUndo is not limited but cut to a byte.
TEST_F(SettingsTest, LimitsAtAndPastTheirEdges) {
  struct Case {
    const char* name;
    const char* text;
    std::function<int32_t(const TMainSettings&)> get;
    int32_t expected;
  };
  const auto undo = [](const TMainSettings& s) { return s.UndoLevels; };
  const auto previewH = [](const TMainSettings& s) { return s.Previewh; };
  const auto layersH = [](const TMainSettings& s) { return s.LayersH; };
  const auto font = [](const TMainSettings& s) { return s.FontSize; };
  const auto line = [](const TMainSettings& s) { return s.LineWidth; };
  // MaxUndo holds a byte, so 256 wraps to 0 and 300 gives 300 - 256 = 44.
  const auto maxUndo = [](const TMainSettings& s) { return int32_t(s.MaxUndo); };
  const auto precision = [](const TMainSettings& s) { return s.Precision; };
  const auto panel1 = [](const TMainSettings& s) { return s.Panel1Index; };
  const auto panel2 = [](const TMainSettings& s) { return s.Panel2Index; };
  // Text that is empty or no number counts as if nothing were stored: UndoLevels then gives its
  // default 8, not its least value 2. The prefix 0x is understood, so "0x10" is 16.
  const Case cases[] = {
      {"UndoLevels", "1", undo, 2},       {"UndoLevels", "2", undo, 2},         {"UndoLevels", "3", undo, 3},
      {"Previewh", "100", previewH, 191}, {"Previewh", "190", previewH, 191},   {"Previewh", "192", previewH, 192},
      {"LayersH", "190", layersH, 191},   {"LayersH", "250", layersH, 250},     {"FontSize", "3", font, 6},
      {"FontSize", "5", font, 6},         {"FontSize", "7", font, 7},           {"LineWidth", "500", line, 300},
      {"LineWidth", "300", line, 300},    {"LineWidth", "301", line, 300},      {"LineWidth", "299", line, 299},
      {"MaxUndo", "255", maxUndo, 255},   {"MaxUndo", "256", maxUndo, 0},       {"MaxUndo", "300", maxUndo, 44},
      {"Precision", "0", precision, 2},   {"Precision", "100", precision, 100}, {"Precision", "101", precision, 2},
      {"UndoLevels", "0x10", undo, 16},   {"UndoLevels", "ten", undo, 8},       {"UndoLevels", "", undo, 8},
      {"Panel1Index", "0", panel1, 1},    {"Panel1Index", "6", panel1, 6},      {"Panel1Index", "7", panel1, 1},
      {"Panel2Index", "0", panel2, 1},    {"Panel2Index", "6", panel2, 6},      {"Panel2Index", "7", panel2, 1},
  };
  for (const Case& c : cases) {
    // Each case must be read alone; values left by earlier cases would still be in the store.
    TRegistryStore::Instance().DeleteKey(HKEY_CURRENT_USER, SettingsKeyPath);
    TMainWindowEnv::PutText(c.name, c.text);
    EXPECT_EQ(c.get(Read()), c.expected) << c.name << " = \"" << c.text << "\"";
  }
}

// A positive brush size replaces the line width with one less than itself, at most 300: 5 gives 4,
// 1 gives 0, and 302 gives 301, which is cut to 300. At zero or below, the stored LineWidth
// counts.
TEST_F(SettingsTest, BrushSizeDecidesTheLineWidth) {
  struct Case {
    const char* brushSize;
    const char* lineWidth;
    int32_t expected;
  };
  const Case cases[] = {{"5", "100", 4}, {"1", "100", 0},   {"0", "100", 100},
                        {"-3", "7", 7},  {"302", "1", 300}, {"301", "1", 300}};
  for (const Case& c : cases) {
    TRegistryStore::Instance().DeleteKey(HKEY_CURRENT_USER, SettingsKeyPath);
    TMainWindowEnv::PutText("usebrushsize", c.brushSize);
    TMainWindowEnv::PutText("LineWidth", c.lineWidth);
    EXPECT_EQ(Read().LineWidth, c.expected) << c.brushSize << " " << c.lineWidth;
  }
}

TEST_F(SettingsTest, NamesAreFoundWhateverTheirCaseAndBooleansAreAnyNonZero) {
  TMainWindowEnv::PutText("undolevels", "5");
  TMainWindowEnv::PutText("SHOWLAYERS", "2");
  TMainWindowEnv::PutText("ShowPaintCan", "0");
  TMainWindowEnv::PutText("gridx", "-1");
  const TMainSettings s = Read();
  EXPECT_EQ(s.UndoLevels, 5);
  EXPECT_TRUE(s.ShowLayers);
  EXPECT_FALSE(s.ShowPaintCan);
  EXPECT_EQ(s.GridX, -1);
}

// The number 5 would be a valid UndoLevels, so getting 8 shows that the type was refused and not
// the value. The two text values prove that a mismatch does not end the reading.
TEST_F(SettingsTest, AValueOfAnotherTypeTakesItsDefaultAndTheReadingGoesOn) {
  TMainWindowEnv::PutNumber("UndoLevels", 5);
  TMainWindowEnv::PutNumber("FontName", 7);
  TMainWindowEnv::PutText("GridX", "9");
  TMainWindowEnv::PutText("Cursor9", "3");
  const TMainSettings s = Read();
  EXPECT_EQ(s.UndoLevels, 8);
  EXPECT_EQ(s.FontName, "Arial");
  EXPECT_EQ(s.GridX, 9);
  EXPECT_EQ(s.CursorIndex[9], 3);
}

TEST_F(SettingsTest, WindowTextItemsOverTheCurrentBounds) {
  struct Case {
    const char* text;
    std::array<int32_t, 4> expected;
  };
  // Commas and blanks both part the items, and a fifth item is dropped.
  const Case cases[] = {
      {"10,20,300,200", {10, 20, 300, 200}},
      {"10 20", {10, 20, 700, 500}},      // missing items keep the current values
      {"x,5,300,200", {0, 5, 300, 200}},  // an item that is no number gives 0
      {"", {5, 6, 700, 500}},
      {"1,2,3,4,5", {1, 2, 3, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseWindowText(c.text, {5, 6, 700, 500}), c.expected) << c.text;
}

TEST_F(SettingsTest, SavedValuesAreTextUnderTheirWrittenNames) {
  TMainSettings s = Read();
  s.Interlace = true;
  s.GridColor = 0x00FF00;
  s.WindowBounds = {30, 40, 800, 600};
  // The stored window is the bounds less this delta, item by item: 30 - 2 = 28, 40 - 3 = 37, 800 +
  // 4 = 804, 600 - 5 = 595.
  s.WindowDelta = {2, 3, -4, 5};
  Write(s);
  const std::vector<std::string> names = TMainWindowEnv::StoredNames();
  // Compares names exactly. Reading ignores case, so a changed spelling would pass the read tests
  // and is caught only here.
  const auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  for (const char* written :
       {"Gridcolor", "InterLace", "bkcolor", "Layersw", "Layersh", "PreviewRollUp", "interfaceskin", "DrawCursor",
        "maxmru", "MRUCount", "Language", "Cursor0", "Cursor9", "Panel6Break"})
    EXPECT_TRUE(has(written)) << written;
  for (const char* never : {"Overlay", "StartMagnify", "Shadevalue", "Polycount", "RoundRect", "ShadowPercent",
                            "Interval", "UseOldPrint", "AlwaysCenter", "DrawfromCenter"})
    EXPECT_FALSE(has(never)) << never;
  for (const std::string& name : names) {
    std::string text;
    // Starting from REG_NONE makes the check below fail if Stored does not fill in the type.
    TRegValueType type = REG_NONE;
    ASSERT_TRUE(TMainWindowEnv::Stored(name, text, &type));
    EXPECT_EQ(type, REG_SZ) << name;
  }
  EXPECT_EQ(StoredText("InterLace"), "1");
  EXPECT_EQ(StoredText("ShowLayers"), "0");
  // Colours are stored as signed decimal text: 0x00FF00 is 65280, and -1 keeps its sign.
  EXPECT_EQ(StoredText("Gridcolor"), "65280");
  EXPECT_EQ(StoredText("PaperColor"), "-1");
  EXPECT_EQ(StoredText("Window"), "28,37,804,595");
}

TEST_F(SettingsTest, AValueEditedOutsideAndNeverWrittenKeepsItsText) {
  // Deliberately not a plain number: had the write stored this setting from memory, the words
  // could not have survived.
  TMainWindowEnv::PutText("Overlay", "55 percent");
  TMainWindowEnv::PutText("Interval", "7");
  Write(Read());
  EXPECT_EQ(StoredText("Overlay"), "55 percent");
  EXPECT_EQ(StoredText("Interval"), "7");
}

// An unknown style code comes through a read and a write as 7, unlike Dithermethod in the next
// test, which is replaced when written.
TEST_F(SettingsTest, FontStyleOutsideTheFourIsRegularAndNotRewritten) {
  TMainWindowEnv::PutText("FontStyle", "7");
  TMainSettings s = Read();
  EXPECT_EQ(s.FontStyle, 7);  // not one of the four: the font stays regular
  Write(s);
  EXPECT_EQ(StoredText("FontStyle"), "7");
  s.FontStyle = fsBoldItalicCode;
  Write(s);
  EXPECT_EQ(StoredText("FontStyle"), "4");
}

TEST_F(SettingsTest, DitheringOutsideTheMenuIsWrittenAsNone) {
  TMainWindowEnv::PutText("Dithermethod", "7");
  TMainSettings s = Read();
  // The read passes 7 through, and the change to 0 is made on writing. Write takes s as const, so
  // memory still holds 7 while the store holds 0.
  EXPECT_EQ(s.Dithermethod, 7);
  Write(s);
  EXPECT_EQ(StoredText("Dithermethod"), "0");
  s.Dithermethod = 4;
  Write(s);
  EXPECT_EQ(StoredText("Dithermethod"), "4");
}

TEST_F(SettingsTest, ValuesSurviveAWriteAndARead) {
  TMainSettings s = Read();
  // Nothing here makes this folder, so the check below also shows that a missing ImageDir is kept,
  // where a missing BrushDir is replaced.
  s.ImageDir = "/pictures/Holiday";
  s.UndoLevels = 17;
  s.ShowGrid = false;
  s.FontName = "DejaVu Serif";
  s.FontSize = 13;
  s.MRU = {"/a/one.bmp", "/b/two.png"};
  s.CursorIndex = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  s.previewRollUp = true;
  s.MaxUndo = 200;
  Write(s);
  const TMainSettings r = Read();
  EXPECT_EQ(r.ImageDir, "/pictures/Holiday");
  EXPECT_EQ(r.UndoLevels, 17);
  EXPECT_FALSE(r.ShowGrid);
  EXPECT_EQ(r.FontName, "DejaVu Serif");
  EXPECT_EQ(r.FontSize, 13);
  EXPECT_EQ(r.MRU, s.MRU);
  EXPECT_EQ(StoredText("MRUCount"), "2");
  // The stored names count from 1, so the second entry, MRU[1], is MRU2.
  EXPECT_EQ(StoredText("MRU2"), "/b/two.png");
  EXPECT_EQ(r.CursorIndex, s.CursorIndex);
  EXPECT_TRUE(r.previewRollUp);
  EXPECT_EQ(r.MaxUndo, 200);
}

TEST_F(SettingsTest, BandArrangementsReadByPanelAndWrittenByBand) {
  TMainWindowEnv::PutText("Panel1Index", "3");  // bands hold the second, first, third panel
  TMainWindowEnv::PutText("Panel1Left", "11");
  TMainWindowEnv::PutText("Panel2Left", "22");
  TMainWindowEnv::PutText("Panel3Left", "33");
  TMainWindowEnv::PutText("Panel2Index", "7");  // not an arrangement: the bar stays as it is
  // The tool box's panel heights are kept by panel, each under its own number; the second
  // panel's is 110 when none is stored.
  TMainWindowEnv::PutText("Panel1height", "71");
  TMainWindowEnv::PutText("Panel3height", "93");
  TMainSettings s = Read();
  EXPECT_EQ(s.Panel1Index, 3);
  EXPECT_EQ(s.Panel2Index, 1);
  EXPECT_EQ(s.PanelLeft, (std::array<int32_t, 3>{11, 22, 33}));
  EXPECT_EQ(s.PanelHeight, (std::array<int32_t, 3>{71, 110, 93}));
  Write(s);
  // Writing numbers the left edges by band. With arrangement 3 the first band holds the second
  // panel, so Panel1Left gets 22, and the second band holds the first panel, so Panel2Left gets
  // 11. The third stays in place.
  EXPECT_EQ(StoredText("Panel1Left"), "22");
  EXPECT_EQ(StoredText("Panel2Left"), "11");
  EXPECT_EQ(StoredText("Panel3Left"), "33");
  // The 7 planted above was read as 1, and the write puts that 1 in its place.
  EXPECT_EQ(StoredText("Panel2Index"), "1");
  EXPECT_EQ(StoredText("Panel1height"), "71");
  EXPECT_EQ(StoredText("Panel2height"), "110");
  EXPECT_EQ(StoredText("Panel3height"), "93");
  EXPECT_EQ(StoredText("Panel6Break"), "0");
}

TEST_F(SettingsTest, FolderAndProgramFallbacks) {
  const TSettingsEnvironment e = Environment();
  // A temporary folder that cannot be made (a file is in the way) falls back to the work folder.
  TMainWindowEnv::Touch(env / "blocker");
  TMainWindowEnv::PutText("TempDir", env / "blocker/temp");
  // An existing texture folder is kept; a missing brush folder gives way to the data folder's.
  std::filesystem::create_directories(env / "textures");
  TMainWindowEnv::PutText("TextureDir", env / "textures");
  TMainWindowEnv::PutText("BrushDir", env / "no-such-folder");
  TMainWindowEnv::PutText("HtmlEditor", "/no/such/editor");
  TMainWindowEnv::Touch(e.ProgramDir + "/mine.cul");
  // A bare file name is looked up in the program's folder, and the setting then holds the full
  // path.
  TMainWindowEnv::PutText("InterfaceCursors", "mine.cul");
  TMainSettings s = Read();
  EXPECT_EQ(s.TempDir, env.WorkDir());
  EXPECT_EQ(s.TextureDir, env / "textures");
  EXPECT_EQ(s.BrushDir, env.DataHome() + "/Morrowvane/Brightmere/Brushes");
  EXPECT_EQ(s.HtmlEditor, "/no/such/editor");  // only an empty value tries the candidates
  EXPECT_EQ(s.InterfaceCursors, e.ProgramDir + "/mine.cul");

  // The second round reuses the same store, overwriting three values; the texture and brush
  // folders keep what was planted before.
  TMainWindowEnv::PutText("TempDir", env / "made/below");
  TMainWindowEnv::PutText("HtmlEditor", "");
  // This test does not set PATH itself, so it expects an editor beside the program to win over
  // whatever the search path offers.
  TMainWindowEnv::Touch(e.ProgramDir + "/Html.Exe");
  TMainWindowEnv::PutText("InterfaceCursors", "gone.cul");
  s = Read();
  EXPECT_EQ(s.TempDir, env / "made/below");
  EXPECT_TRUE(std::filesystem::is_directory(env / "made/below"));
  EXPECT_EQ(s.HtmlEditor, e.ProgramDir + "/Html.Exe");
  EXPECT_EQ(s.InterfaceCursors, e.CursorLibrary);
}

// Without an editor beside the program, web pages open in a text editor of the desktop found
// on the search path, not in a program of another system.
TEST_F(SettingsTest, TheHtmlEditorIsADesktopTextEditorOnTheSearchPath) {
  const std::string bin = env / "bin";
  std::filesystem::create_directories(bin);
  TMainWindowEnv::Touch(bin + "/mousepad");
  // A program on the search path has to be executable, and owner_all sets that bit.
  std::filesystem::permissions(bin + "/mousepad", std::filesystem::perms::owner_all);
  // With bin as the whole search path, no editor of the test machine can be the one found.
  const testing_tools::TScopedEnv path("PATH", bin);
  EXPECT_EQ(Read().HtmlEditor, bin + "/mousepad");
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

// Every row of the settings table that is both read and written gives back what was written
// (text rows as existing folders, so that the folder rules keep them); read-only rows are never
// written, and written-only rows are.
TEST_F(SettingsTest, EveryRowOfTheTableReadsBackWhatWasWritten) {
  TMainSettings s = Read();
  int32_t n = 0;
  for (const TSettingRow& row : SettingsTable()) {
    // Rows lacking either name cannot make the round trip; the second loop checks them separately.
    if (!row.Name || !row.Written) continue;
    ++n;
    // Member is a variant of pointers to members of different types, so the generic lambda is
    // compiled once per type and picks a test value to suit it.
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(s.*member)>;
          if constexpr (std::is_same_v<T, std::string>) {
            const std::string folder = env / (std::string("value-") + row.Name);
            std::filesystem::create_directories(folder);
            s.*member = folder;
          } else if constexpr (std::is_same_v<T, bool>) {
            // The opposite of the default, so a row that was lost on the way falls back to its
            // default and fails the comparison.
            s.*member = !std::get<bool>(row.Default);
          } else {
            // Adding n gives neighbouring rows different numbers, so values stored under each
            // other's names would show. In a byte the sum wraps: with n = 70, 261 becomes 5.
            s.*member = T(191 + n);  // at or above every row's least value, a byte for a byte
          }
        },
        row.Member);
  }
  // Guards against a table that is empty or mostly skipped, with which the loops would pass while
  // checking little.
  ASSERT_GT(n, 80);
  s.usebrushsize = 0;  // a brush size would decide the line width
  Write(s);
  const TMainSettings r = Read();
  for (const TSettingRow& row : SettingsTable()) {
    // A row may lack one of its names, so the trace takes the one it has.
    SCOPED_TRACE(row.Name ? row.Name : row.Written);
    std::string text;
    if (!row.Name) {
      EXPECT_TRUE(TMainWindowEnv::Stored(row.Written, text));
      continue;
    }
    if (!row.Written) {
      // Nothing was planted in this test, so a value found here could only have come from Write.
      EXPECT_FALSE(TMainWindowEnv::Stored(row.Name, text));
      continue;
    }
    std::visit([&](auto member) { EXPECT_EQ(r.*member, s.*member); }, row.Member);
  }
}

}  // namespace
}  // namespace brm
