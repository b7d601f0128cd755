#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <filesystem>
#include <map>
#include <set>

#include "files/icon_test_util.h"
#include "files/icons/resource_file.h"
#include "mainwindow/cursor_library.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "mainwindow/tool_cursors.h"
#include "platform/exceptions.h"
#include "platform/user_paths.h"
#include "views/image32.h"

namespace brm {
namespace {

using namespace icontest;
using test::TMainWindowEnv;

// A library of twelve 32 x 32 pictures in a group of 4 and a group of 8; picture n is icon n + 1
// and its colour tells it apart.
struct Library {
  TempDir dir;
  std::string path = dir / "interface.cul";
  std::vector<Bytes> icons;
  static uint32_t Colour(int n) {
    return 0xFF000000u | uint32_t(0x10 * (n + 1)) << 16 | uint32_t(0xF0 - 0x10 * n) << 8 | 0x35u;
  }
  Library() {
    std::vector<GroupEntry> first, second;
    for (int n = 0; n < 12; ++n) {
      icons.push_back(ImageBytes(Solid(32, 32, 32, Colour(n))));
      const GroupEntry e{32, 32, 0, 32, uint32_t(icons.back().size()), uint16_t(n + 1)};
      (n < 4 ? first : second).push_back(e);
    }
    uint32_t tree = 0;
    WriteFile(path, ThirtyTwoBitProgram({{3, icons}, {14, {GroupOf(first), GroupOf(second)}}}, &tree));
  }
};

Bytes Expected(const GroupEntry& e, const Bytes& data) {
  Bytes b = {0, 0, 1, 0, 1, 0, e.w, e.h, e.colours, 0, 1, 0};
  Put16(b, e.bits);
  Put32(b, e.size);
  Put32(b, 22);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// The black strokes of a tool's sign in the cursor's lower right quarter, beside the cross at the
// hot spot (16, 16): the line tool's is a 45-degree line from (21, 30) up to (30, 21), the text
// tool's a T with its bar on row 21 and its stem on column 25, the 3D tool's a wire cube whose
// front face is the square (20, 23) to (27, 30) and whose back face is shifted 3 up and right,
// its slanted edges leaving the front face's corners; the rectangle tool's the outline of the box
// from (21, 21) to (30, 29), the eraser's that of (20, 23) to (30, 28); the retouch tool's is an
// eight-armed star about (25, 25): a vertical and a horizontal bar of 13 pixels and two diagonals
// of 9.
TEST(ToolCursorPictures, TheSignsLieWhereTheyAreDrawn) {
  using Pixels = std::set<std::pair<int, int>>;
  Pixels line, text, cube, star, box, eraser;
  for (int k = 0; k <= 9; ++k) line.insert({21 + k, 30 - k});
  for (int x = 21; x <= 29; ++x) text.insert({x, 21});
  for (int y = 21; y <= 30; ++y) text.insert({25, y});
  for (int k = 0; k <= 7; ++k) {
    for (const auto& p : {std::pair{20 + k, 23}, {20 + k, 30}, {20, 23 + k}, {27, 23 + k}, {23 + k, 20}, {30, 20 + k}})
      cube.insert(p);
  }
  for (int k = 0; k <= 3; ++k) {
    for (const auto& p : {std::pair{20 + k, 23 - k}, {27 + k, 23 - k}, {27 + k, 30 - k}}) cube.insert(p);
  }
  for (int k = 0; k <= 12; ++k) {
    star.insert({25, 19 + k});
    star.insert({19 + k, 25});
  }
  for (int k = 0; k <= 8; ++k) {
    star.insert({21 + k, 21 + k});
    star.insert({21 + k, 29 - k});
  }
  // The outline of the box from (left, top) to (right, bottom), both corners on it.
  const auto outline = [](Pixels& into, int left, int top, int right, int bottom) {
    for (int x = left; x <= right; ++x) into.insert({{x, top}, {x, bottom}});
    for (int y = top; y <= bottom; ++y) into.insert({{left, y}, {right, y}});
  };
  outline(box, 21, 21, 30, 29);
  outline(eraser, 20, 23, 30, 28);
  const std::pair<const char*, Pixels> cases[] = {{"Linecur", line},    {"textcur", text}, {"3dcur", cube},
                                                  {"specialcur", star}, {"RectCur", box},  {"erasecur", eraser}};
  for (const auto& [name, expected] : cases) {
    const QImage picture = ToolCursorPicture(name);
    ASSERT_EQ(picture.size(), QSize(32, 32)) << name;
    Pixels black;
    for (int y = 17; y < 32; ++y)
      for (int x = 17; x < 32; ++x)
        if (picture.pixel(x, y) == 0xFF000000u) black.insert({x, y});
    EXPECT_EQ(black, expected) << name;
  }
}

// Every drawing cursor has the same cross about its hot spot (16, 16): four black arms of five
// pixels, 3 to 7 pixels off the spot, the spot itself left clear. Outside the sign's corner
// nothing else is black.
TEST(ToolCursorPictures, TheCrossSurroundsTheHotSpot) {
  using Pixels = std::set<std::pair<int, int>>;
  Pixels cross;
  for (int k = 0; k < 5; ++k)
    for (const auto& p : {std::pair{16, 9 + k}, {16, 19 + k}, {9 + k, 16}, {19 + k, 16}}) cross.insert(p);
  int drawn = 0;
  for (const auto& c : ToolCursors) {
    const std::string name = c.Name;
    if (name == "openhand" || name == "Zoom") continue;  // a hand and a glass, without the cross
    ++drawn;
    const QImage picture = ToolCursorPicture(name);
    ASSERT_EQ(picture.size(), QSize(32, 32)) << name;
    Pixels black;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if ((x < 18 || y < 18) && picture.pixel(x, y) == 0xFF000000u) black.insert({x, y});
    EXPECT_EQ(black, cross) << name;
    EXPECT_EQ(qAlpha(picture.pixel(16, 16)), 0) << name;
  }
  EXPECT_EQ(drawn, 13);
}

// The long crosshair and the small target of the library aim at the hot spot (16, 16): along its
// row and its column, outside the target's ring, their black arms lie alike on all four sides, the
// crosshair's from 3 to 14 pixels off the spot, the target's from 6 to 10.
TEST(CursorLibrary, TheCrosshairAndTheTargetAimAtTheHotSpot) {
  using Pixels = std::set<std::pair<int, int>>;
  struct Case {
    const char* name;
    int ring;  // pixels off the spot that its ring may reach
    int nearest, farthest;
  };
  std::map<std::string, QImage> pictures;
  for (const TCursorLibraryPicture& entry : CursorLibraryPictures()) pictures[entry.Name] = entry.Picture;
  for (const Case c : {Case{"Crosshair", 0, 3, 14}, Case{"Target", 5, 6, 10}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(pictures.count(c.name), 1u);
    const QImage& picture = pictures[c.name];
    ASSERT_EQ(picture.size(), QSize(32, 32));
    Pixels arms, black;
    for (int d = c.nearest; d <= c.farthest; ++d)
      for (const auto& p : {std::pair{16 - d, 16}, {16 + d, 16}, {16, 16 - d}, {16, 16 + d}}) arms.insert(p);
    for (int d = c.ring + 1; d < 16; ++d)
      for (const auto& [x, y] : {std::pair{16 - d, 16}, {16 + d, 16}, {16, 16 - d}, {16, 16 + d}})
        if (x < 32 && y < 32 && picture.pixel(x, y) == 0xFF000000u) black.insert({x, y});
    EXPECT_EQ(black, arms);
  }
}

TEST(CursorLibrary, PicturesAreCountedAcrossTheGroups) {
  Library lib;
  for (int index : {0, 3, 4, 5, 11}) {
    const std::string out = lib.dir / ("out" + std::to_string(index));
    ASSERT_TRUE(ExtractCursorPicture(lib.path, out, index)) << index;
    const Bytes& data = lib.icons[size_t(index)];
    EXPECT_EQ(ReadFile(out), Expected({32, 32, 0, 32, uint32_t(data.size()), 0}, data)) << index;
  }
  // Past the last picture, and below the first, nothing is written.
  EXPECT_FALSE(ExtractCursorPicture(lib.path, lib.dir / "past", 12));
  EXPECT_FALSE(ExtractCursorPicture(lib.path, lib.dir / "below", -1));
  EXPECT_FALSE(std::filesystem::exists(lib.dir / "past"));
  EXPECT_FALSE(std::filesystem::exists(lib.dir / "below"));
}

TEST(CursorLibrary, TheWholeResourceIsCopiedAndTheHeaderSaysIcon) {
  TempDir dir;
  Bytes big(70000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7 + (i >> 9));
  const GroupEntry entry{48, 40, 16, 4, 70000, 1};
  uint32_t tree = 0;
  // A cursor group (type 2) in the library still gives an icon file.
  Bytes group = GroupOf({entry});
  group[2] = 2;
  WriteFile(dir / "lib", ThirtyTwoBitProgram({{3, {big}}, {14, {group}}}, &tree));
  ASSERT_TRUE(ExtractCursorPicture(dir / "lib", dir / "out", 0));
  const Bytes out = ReadFile(dir / "out");
  ASSERT_EQ(out.size(), 22u + 70000u);
  EXPECT_EQ(out, Expected(entry, big));
}

TEST(CursorLibrary, OnlyTheLowByteOfTheCountIsUsed) {
  TempDir dir;
  const Bytes a = ImageBytes(Solid(16, 16, 32, 0xFF112233u));
  const Bytes b = ImageBytes(Solid(16, 16, 32, 0xFF445566u));
  const GroupEntry ea{16, 16, 0, 32, uint32_t(a.size()), 1};
  const GroupEntry eb{16, 16, 0, 32, uint32_t(b.size()), 2};
  uint32_t tree = 0;
  // The count word 0x0101 names one picture in the first group; the second group gives the next.
  WriteFile(dir / "lib", ThirtyTwoBitProgram({{3, {a, b}}, {14, {GroupOf({ea, ea}, 0x0101), GroupOf({eb})}}}, &tree));
  ASSERT_TRUE(ExtractCursorPicture(dir / "lib", dir / "out", 1));
  EXPECT_EQ(ReadFile(dir / "out"), Expected(eb, b));
}

TEST(CursorLibrary, AnEntryLargerThanTheFileRaisesAndWritesNothing) {
  TempDir dir;
  const Bytes a = ImageBytes(Solid(16, 16, 32, 0xFF112233u));
  uint32_t tree = 0;
  WriteFile(dir / "lib", ThirtyTwoBitProgram({{3, {a}}, {14, {GroupOf({{16, 16, 0, 32, 0x7FFFFFF0u, 1}})}}}, &tree));
  EXPECT_THROW(ExtractCursorPicture(dir / "lib", dir / "out", 0), EInOutError);
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  // An entry naming an icon the library lacks raises the same way.
  WriteFile(dir / "lib2",
            ThirtyTwoBitProgram({{3, {a}}, {14, {GroupOf({{16, 16, 0, 32, uint32_t(a.size()), 9}})}}}, &tree));
  EXPECT_THROW(ExtractCursorPicture(dir / "lib2", dir / "out", 0), EInOutError);
  // A file that is no program is refused by the resource reader.
  WriteFile(dir / "plain", Bytes(200, 0x41));
  EXPECT_THROW(ExtractCursorPicture(dir / "plain", dir / "out", 0), EResourceError);
}

// A picture whose data runs short (here its mask is cut off) reads as no picture rather than as
// whatever part of it could be read; the pictures after it read as they are.
TEST(CursorLibrary, APictureCutShortReadsAsNoPicture) {
  TempDir dir;
  const Bytes whole = ImageBytes(Solid(32, 32, 24, 0xFF3366AAu));
  Bytes cut = whole;
  cut.resize(cut.size() - 32 * 4);  // the 32 mask rows of 4 bytes
  uint32_t tree = 0;
  WriteFile(
      dir / "lib",
      ThirtyTwoBitProgram(
          {{3, {cut, whole}},
           {14, {GroupOf({{32, 32, 0, 24, uint32_t(cut.size()), 1}, {32, 32, 0, 24, uint32_t(whole.size()), 2}})}}},
          &tree));
  ASSERT_EQ(CountCursorPictures(dir / "lib"), 2);
  EXPECT_TRUE(CursorLibraryPicture(dir / "lib", 0, dir.Path()).isNull());
  const QImage read = CursorLibraryPicture(dir / "lib", 1, dir.Path());
  ASSERT_EQ(read.size(), QSize(32, 32));
  EXPECT_EQ(read.pixel(5, 5), 0xFF3366AAu);
  EXPECT_EQ(read.pixel(31, 31), 0xFF3366AAu);
}

// The main window's side: the NoMouse setting, the ten slots, the shared temporary file.
struct InterfaceCursorTest : ::testing::Test {
  TMainWindowEnv env;
  Library lib;
  void SetUp() override {
    TMainWindowEnv::PutText("InterfaceCursors", lib.path);
    for (int16_t n : InterfaceCursorSlots) UnregisterCursor(n);
  }
  void TearDown() override {
    for (int16_t n : InterfaceCursorSlots) UnregisterCursor(n);
  }
  static QRgb Centre(int16_t number) {
    const QCursor* c = RegisteredCursor(number);
    return c ? c->pixmap().toImage().pixel(16, 16) : 0;
  }
  bool WorkFolderHasTemporaries() const {
    for (const auto& e : std::filesystem::directory_iterator(env.WorkDir()))
      if (e.path().extension() == ".$$$") return true;
    return false;
  }
};

TEST_F(InterfaceCursorTest, TheStartUpTakesEachSlotsPicture) {
  TMainWindowEnv::PutText("Cursor1", "6");
  TMainForm form({"brightmere"}, {});
  for (size_t n = 0; n < 10; ++n) {
    const int pictureNumber = n == 1 ? 6 : int(n);
    EXPECT_EQ(Centre(InterfaceCursorSlots[n]), Library::Colour(pictureNumber)) << n;
  }
  EXPECT_FALSE(WorkFolderHasTemporaries());
}

TEST_F(InterfaceCursorTest, ASlotPastTheLibraryKeepsItsCursor) {
  TMainForm form({"brightmere"}, {});
  const QRgb before = Centre(781);
  std::array<int32_t, 10> indexes{0, 1, 2, 3, 4, 5, 6, 7, 12, 9};
  indexes[0] = 11;
  form.LoadInterfaceCursors(indexes);
  EXPECT_EQ(Centre(772), Library::Colour(11));
  EXPECT_EQ(Centre(781), before);  // slot 8 asked for picture 12 of 12
  EXPECT_FALSE(WorkFolderHasTemporaries());
}

TEST_F(InterfaceCursorTest, WithoutTheToolsOwnCursorsNothingIsExtracted) {
  TMainWindowEnv::PutText("NoMouse", "0");
  TMainForm form({"brightmere"}, {});
  EXPECT_FALSE(form.ExtractCursor(env / "out", 0));
  EXPECT_FALSE(std::filesystem::exists(env / "out"));
  for (int16_t n : InterfaceCursorSlots) EXPECT_EQ(RegisteredCursor(n), nullptr) << n;
  form.NoMouse = true;
  EXPECT_TRUE(form.ExtractCursor(env / "out", 0));
  EXPECT_EQ(ReadFile(env / "out").size(), 22 + lib.icons[0].size());
}

// Which pixels of a picture are seen (at least half opaque): the shape a cursor shows.
std::vector<bool> Shape(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  std::vector<bool> seen;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) seen.push_back(qAlpha(image.pixel(x, y)) >= 128);
  return seen;
}

// Every picture of a library read back has the shape and the colours it was drawn with.
void ExpectPicturesOf(const std::string& library, const std::vector<TCursorLibraryPicture>& drawn) {
  ASSERT_EQ(CountCursorPictures(library), int32_t(drawn.size()));
  TempDir work;
  for (size_t n = 0; n < drawn.size(); ++n) {
    const QImage read = CursorLibraryPicture(library, int32_t(n), work.Path());
    ASSERT_EQ(read.size(), QSize(32, 32)) << drawn[n].Name;
    EXPECT_EQ(Shape(read), Shape(drawn[n].Picture)) << drawn[n].Name;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const QRgb want = drawn[n].Picture.pixel(x, y);
        if (qAlpha(want) == 255) {
          EXPECT_EQ(read.pixel(x, y) & 0xFFFFFFu, want & 0xFFFFFFu) << drawn[n].Name;
        }
      }
    }
  }
}

// The library built from the cursor pictures keeps each picture in order, with its shape (the
// icon's mask) and its colours; a picture of another size is refused.
TEST(CursorLibraryBuilder, KeepsEveryPictureWithItsMask) {
  const std::vector<TCursorLibraryPicture> drawn = CursorLibraryPictures();
  ASSERT_GT(drawn.size(), 10u);
  TempDir dir;
  WriteFile(dir / "built.cul", BuildCursorLibrary(drawn));
  ExpectPicturesOf(dir / "built.cul", drawn);
  EXPECT_THROW(BuildCursorLibrary({{"big", QImage(48, 48, QImage::Format_ARGB32)}}), EWriteError);
}

// A cursor drawn in magenta and its near neighbours keeps every seen pixel: no colour of a
// picture is taken for the transparent places, whichever colours the picture uses.
TEST(CursorLibraryBuilder, KeepsPixelsOfEveryColourSeen) {
  QImage magentas(32, 32, QImage::Format_ARGB32);
  magentas.fill(Qt::transparent);
  const QRgb colours[] = {qRgb(255, 0, 255), qRgb(254, 0, 255), qRgb(255, 0, 254), qRgb(255, 1, 255)};
  for (int y = 4; y < 28; ++y)
    for (int x = 4; x < 28; ++x) magentas.setPixel(x, y, colours[(x + y) % 4]);
  // Magenta and the 959 colours just below it, each once, around a transparent strip.
  QImage crowded(32, 32, QImage::Format_ARGB32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      crowded.setPixel(x, y, y < 2 ? qRgba(0, 0, 0, 0) : 0xFF000000u | (0xFF00FFu - uint32_t((y - 2) * 32 + x)));
  const std::vector<TCursorLibraryPicture> drawn = {{"magentas", magentas}, {"crowded", crowded}};
  TempDir dir;
  WriteFile(dir / "magenta.cul", BuildCursorLibrary(drawn));
  ExpectPicturesOf(dir / "magenta.cul", drawn);
}

// The library the program data ships holds the same pictures, and the start-up of the main window
// takes the first ten as the slots' cursors, so that the circle slot (which no tool picture fills
// otherwise) shows the circle.
TEST(ShippedCursorLibrary, HoldsEveryPictureAndFillsTheSlots) {
  const std::string library = FindProgramDataFile("interface.cul");
  ASSERT_TRUE(std::filesystem::exists(library)) << library;
  ExpectPicturesOf(library, CursorLibraryPictures());

  TMainWindowEnv env;
  for (int16_t number : InterfaceCursorSlots) UnregisterCursor(number);
  TMainForm form({"brightmere"}, {});
  EXPECT_EQ(form.InterfaceCursors, library);
  const char* slotPictures[10] = {"HoleCros",   "Syringe",    "CircleCur", "Linecur",  "RectCur",
                                  "ScissorCur", "specialcur", "textcur",   "erasecur", "fillcur"};
  for (size_t n = 0; n < 10; ++n) {
    const QCursor* cursor = RegisteredCursor(InterfaceCursorSlots[n]);
    ASSERT_NE(cursor, nullptr) << n;
    EXPECT_EQ(Shape(cursor->pixmap().toImage()), Shape(ToolCursorPicture(slotPictures[n]))) << n;
    EXPECT_EQ(cursor->hotSpot(), QPoint(16, 16)) << n;
  }
}

}  // namespace
}  // namespace brm
