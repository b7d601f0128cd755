#include "effects/mesh_component.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <filesystem>

#include "common/mesh_fixtures.h"
#include "common/test_util.h"
#include "effects/mesh_overlays.h"
#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "raster/random.h"

namespace brm {
namespace {

using test::MeshText;
using test::TTempDir;
using test::TwoCellMesh;
using test::WriteFile;

const std::string kMissingVertices =
    "Error: \"[Number of vertices]\" expected, but end of file found. Mesh could not be loaded";

// A component with a 200 x 200 box.
struct TMeshFixture {
  TTempDir dir;
  TMesh mesh;
  TMeshFixture() {
    mesh.resize(216, 200 + 16 + 92);
    mesh.show();
    WriteFile(dir / "two.msh", TwoCellMesh());
  }
};

void Mouse(QWidget* box, QEvent::Type type, int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(x, y), box->mapToGlobal(QPointF(x, y)), button, button, mods);
  QApplication::sendEvent(box, &e);
}

TEST(MeshComponent, LoadResetsZoomScrollsAndHover) {
  TMeshFixture f;
  EXPECT_EQ(f.mesh.PaintBox->size(), QSize(200, 200));
  EXPECT_EQ(f.mesh.ZoomFactor(), 10);
  f.mesh.SetHorzScroll(0.3);
  EXPECT_EQ(f.mesh.HorzScrollBar->value(), 30);
  f.mesh.SetHorzScroll(1.5);  // ignored
  EXPECT_DOUBLE_EQ(f.mesh.HorzScroll(), 0.3);
  ASSERT_TRUE(f.mesh.LoadMesh(f.dir / "two.msh"));
  EXPECT_TRUE(f.mesh.Loaded());
  EXPECT_EQ(f.mesh.ZoomFactor(), 1);
  EXPECT_EQ(f.mesh.ZoomEdit->text(), "100");
  EXPECT_EQ(f.mesh.HorzScroll(), 0);
  EXPECT_EQ(f.mesh.HoverCell(), -1);
  EXPECT_EQ(f.mesh.Mesh().CellCount, 2);
  // The buffer is the box at the zoom, every cell drawn.
  QImage shot(200, 200, QImage::Format_RGB32);
  f.mesh.PaintBox->render(&shot);
  EXPECT_EQ(f.mesh.Buffer().Width(), 200);
  EXPECT_EQ(f.mesh.Buffer().GetPixel(50, 100) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(f.mesh.Buffer().GetPixel(100, 100) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(shot.pixel(100, 100) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(shot.pixel(50, 100) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(MeshComponent, AHiddenComponentFollowsItsSize) {
  TTempDir dir;
  WriteFile(dir / "two.msh", TwoCellMesh());
  TMesh mesh;
  ASSERT_TRUE(mesh.LoadMesh(dir / "two.msh"));
  mesh.resize(116, 100 + 16 + 92);
  EXPECT_EQ(mesh.CellAt(90, 50), 2);
  mesh.SaveBitmap(dir / "net.bmp");
  EXPECT_EQ(mesh.Buffer().Width(), 100);
  EXPECT_EQ(mesh.PaintBox->size(), QSize(100, 100));
}

TEST(MeshComponent, TheSeedFilesReadAsTheirNamesSay) {
  struct TCase {
    const char* file;
    bool ok;
    int cells;
  };
  for (const TCase c :
       {TCase{"two_cells.msh", true, 2}, TCase{"lf_only.msh", true, 2}, TCase{"grid16.msh", true, 16},
        TCase{"more_cells_than_records.msh", true, 9}, TCase{"bad_index.msh", false, 0}, TCase{"cut.msh", false, 0}}) {
    TPromptRecorder prompts;
    TMesh mesh;
    mesh.resize(216, 200 + 16 + 92);
    EXPECT_EQ(mesh.LoadMesh(std::string(BRM_SOURCE_ROOT) + "/tests/data/mesh/" + c.file), c.ok) << c.file;
    EXPECT_EQ(mesh.Mesh().CellCount, c.cells) << c.file;
    EXPECT_EQ(prompts.Records.size(), c.ok ? 0u : 1u) << c.file;
    if (std::string(c.file) == "grid16.msh") {
      // Sixteen squares of 50 pixels; the bottom row of the file is the bottom of the box.
      EXPECT_EQ(mesh.CellAt(25, 175), 1);
      EXPECT_EQ(mesh.CellAt(175, 175), 4);
      EXPECT_EQ(mesh.CellAt(175, 25), 16);
    }
  }
}

TEST(MeshComponent, FailedLoadsShowTheirMessage) {
  TMeshFixture f;
  ASSERT_TRUE(f.mesh.LoadMesh(f.dir / "two.msh"));
  TPromptRecorder prompts;
  // Beyond a capacity: refused, the mesh kept.
  WriteFile(f.dir / "big.msh", MeshText(1001, {}, {{0, 0}}));
  EXPECT_FALSE(f.mesh.LoadMesh(f.dir / "big.msh"));
  EXPECT_TRUE(f.mesh.Loaded());
  EXPECT_EQ(f.mesh.Mesh().CellCount, 2);
  // A number that is none: the conversion error, the mesh kept.
  std::string bad = TwoCellMesh();
  bad.replace(bad.find("750"), 3, "seven");
  WriteFile(f.dir / "bad.msh", bad);
  EXPECT_THROW(f.mesh.LoadMesh(f.dir / "bad.msh"), EConvertError);
  EXPECT_EQ(f.mesh.Mesh().Cells[2].Generator.X, 750);
  // A missing section: unloaded.
  WriteFile(f.dir / "cut.msh", "[Number of Generators]\r\n2\r\n");
  EXPECT_FALSE(f.mesh.LoadMesh(f.dir / "cut.msh"));
  EXPECT_FALSE(f.mesh.Loaded());
  EXPECT_EQ(f.mesh.Mesh().CellCount, 0);
  EXPECT_EQ(prompts.Texts(TPromptKind::MessageBox),
            (std::vector<std::string>{"Error: number of generators exceeds 1000. Mesh could not be loaded",
                                      kMissingVertices}));
  // Through the button the conversion error is reported, not raised.
  f.mesh.ChooseOpenFile = [&](const std::string& mask) {
    EXPECT_EQ(mask, "*.msh");
    return f.dir / "bad.msh";
  };
  f.mesh.LoadButton->click();
  EXPECT_EQ(prompts.Records.size(), 3u);
}

TEST(MeshComponent, PointerFindsTheCellAndFiresItsEvents) {
  TMeshFixture f;
  ASSERT_TRUE(f.mesh.LoadMesh(f.dir / "two.msh"));
  // At zoom 1 and no scroll the box shows the mesh square; y runs upward.
  EXPECT_EQ(f.mesh.CellAt(50, 100), 1);
  EXPECT_EQ(f.mesh.CellAt(150, 30), 2);
  // Scrolled by half the box, x = 10 is x' = 550 of the mesh.
  f.mesh.SetHorzScroll(0.5);
  EXPECT_EQ(f.mesh.CellAt(10, 100), 2);
  // Beyond the square, x' = 1100: the nearest generator is cell 2's, but the way from it to the
  // point crosses its polygon's edge at x' = 1000: no cell.
  f.mesh.SetHorzScroll(1);
  EXPECT_EQ(f.mesh.CellAt(20, 100), 0);
  EXPECT_EQ(f.mesh.CellAt(-20, 100), 2);
  std::vector<std::string> events;
  f.mesh.OnCellMouseMove = [&](TMesh*, int32_t cell, Qt::KeyboardModifiers, int32_t x, int32_t y) {
    events.push_back("move " + std::to_string(cell) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  f.mesh.OnCellClick = [&](TMesh*, int32_t cell, Qt::MouseButton b, Qt::KeyboardModifiers m) {
    events.push_back("click " + std::to_string(cell) + (m & Qt::ShiftModifier ? " shift" : ""));
  };
  f.mesh.OnCellDblClick = [&](TMesh*, int32_t cell, Qt::MouseButton, Qt::KeyboardModifiers) {
    events.push_back("double " + std::to_string(cell));
  };
  f.mesh.SetHorzScroll(0);
  Mouse(f.mesh.PaintBox, QEvent::MouseMove, 40, 100);
  Mouse(f.mesh.PaintBox, QEvent::MouseMove, 45, 90);  // the same cell: nothing
  Mouse(f.mesh.PaintBox, QEvent::MouseMove, 160, 90);
  Mouse(f.mesh.PaintBox, QEvent::MouseButtonPress, 160, 90, Qt::ShiftModifier);
  Mouse(f.mesh.PaintBox, QEvent::MouseButtonDblClick, 20, 20);
  EXPECT_EQ(events, (std::vector<std::string>{"move 1 40,100", "move 2 160,90", "click 2 shift", "double 1"}));
  EXPECT_EQ(f.mesh.HoverCell(), 2);
}

// A way from the generator that runs exactly through a corner of the cell's polygon touches two
// edges at their ends but crosses neither properly: the cell is still found. A way that crosses
// an edge between its ends is no cell.
TEST(MeshComponent, AWayThroughACornerOfTheCellIsNoProperCrossing) {
  TMeshFixture f;
  ASSERT_TRUE(f.mesh.LoadMesh(f.dir / "two.msh"));
  // Pixel (x, y) of the 200 x 200 box is the mesh point (5x, 5 (200 - y)).
  struct TCase {
    int x, y, cell;
  };
  for (const TCase c : {TCase{-25, 250, 1},     // (-125, -250): on the line from (250, 500) through corner (0, 0)
                        TCase{225, 250, 2},     // (1125, -250): through corner (1000, 0) from (750, 500)
                        TCase{-25, 245, 0},     // (-125, -225): crosses the bottom edge inside it
                        TCase{-30, 250, 0}}) {  // (-150, -250): crosses the left edge inside it
    EXPECT_EQ(f.mesh.CellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
  }
}

// Each scroll bar runs from no scroll at its start to one whole tile at its end: the mesh repeats
// like a tile, so the far end of a bar shows the start again and no further.
TEST(MeshComponent, EachScrollBarRunsFromNoScrollToOneWholeTile) {
  TMeshFixture f;
  ASSERT_TRUE(f.mesh.LoadMesh(f.dir / "two.msh"));
  struct BarCase {
    QScrollBar* Bar;
    double (TMesh::*Scroll)() const;
    const char* Name;
  };
  for (const BarCase& c : {BarCase{f.mesh.HorzScrollBar, &TMesh::HorzScroll, "horizontal"},
                           BarCase{f.mesh.VertScrollBar, &TMesh::VertScroll, "vertical"}}) {
    SCOPED_TRACE(c.Name);
    c.Bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_DOUBLE_EQ((f.mesh.*c.Scroll)(), 1.0);
    c.Bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_DOUBLE_EQ((f.mesh.*c.Scroll)(), 0.0);
  }
}

TEST(MeshComponent, ZoomEditShiftsAndProperties) {
  TMeshFixture f;
  ASSERT_TRUE(f.mesh.LoadMesh(f.dir / "two.msh"));
  f.mesh.ZoomEdit->setText("200");
  EXPECT_EQ(f.mesh.ZoomFactor(), 2);
  f.mesh.SaveBitmap(f.dir / "zoomed.bmp");  // rebuilds the buffer at the new zoom
  EXPECT_EQ(f.mesh.Buffer().Width(), 400);
  for (const char* text : {"", "abc", "0", "-5"}) {
    f.mesh.ZoomEdit->setText(text);
    EXPECT_EQ(f.mesh.ZoomFactor(), 2) << text;  // the zoom in effect stays
  }
  f.mesh.SetZoomFactor(0.5);
  EXPECT_EQ(f.mesh.ZoomEdit->text(), "50");
  EXPECT_EQ(f.mesh.ZoomFactor(), 0.5);
  f.mesh.ZoomArrows->stepUp();
  EXPECT_EQ(f.mesh.ZoomEdit->text(), "100");
  f.mesh.HorzShiftArrows->setValue(-21 + 1);
  EXPECT_DOUBLE_EQ(f.mesh.HorzShift(), -20.0 / 21);
  EXPECT_TRUE(f.mesh.ZoomScroll());
  f.mesh.SetZoomScroll(false);
  EXPECT_FALSE(f.mesh.ZoomScroll());
  EXPECT_FALSE(f.mesh.HorzScrollBar->isEnabled());
  EXPECT_FALSE(f.mesh.VertShiftArrows->isEnabled());
  f.mesh.SetZoomScroll(true);
  f.mesh.ZoomEdit->setEnabled(false);
  EXPECT_FALSE(f.mesh.ZoomScroll());
  f.mesh.SetLoadEnabled(false);
  EXPECT_FALSE(f.mesh.LoadButton->isEnabled());
  EXPECT_TRUE(f.mesh.SaveEnabled());
}

TEST(MeshComponent, SaveBitmapWritesTheTiledBuffer) {
  TMeshFixture f;
  f.mesh.ChooseSaveFile = [](const std::string&) { return std::string(); };
  f.mesh.SaveButton->click();  // no mesh: nothing asked, nothing written
  ASSERT_TRUE(f.mesh.LoadMesh(f.dir / "two.msh"));
  f.mesh.SaveButton->click();  // an empty name writes nothing
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.dir.Path()), {}), 1);
  f.mesh.VertShiftArrows->setValue(0);
  f.mesh.HorzShiftArrows->setValue(21 / 2);  // about half a tile to the right
  const std::string out = f.dir / "net.bmp";
  f.mesh.SaveBitmap(out);
  TBitmap32 read;
  read.LoadFromFile(out);
  ASSERT_EQ(read.Width(), 200);
  ASSERT_EQ(read.Height(), 200);
  // The shift moves the tile by trunc(200 * 10 / 21) = 95: the middle edge from x = 100 to 195,
  // the outer edge (x = 0 of the tile) to 95.
  const int edge = int(200 * (10.0 / 21));
  EXPECT_EQ(read.GetPixel(100 + edge, 100) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(read.GetPixel(edge, 100) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(read.GetPixel(edge + 50, 100) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(MeshComponent, CellColourAndCloseButton) {
  TMeshFixture f;
  ASSERT_TRUE(f.mesh.LoadMesh(f.dir / "two.msh"));
  f.mesh.SetCellColor(2, 0x0000FF);  // red
  EXPECT_EQ(f.mesh.Buffer().GetPixel(150, 100) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(f.mesh.Buffer().GetPixel(50, 100) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(f.mesh.CellBounds(), (TRect{100, 0, 201, 201}));
  f.mesh.SetCellColor(1, 0x00FF00, bsCross);  // green under a white hatch
  int green = 0, white = 0;
  for (int x = 20; x < 80; ++x) {
    const TColor32 c = f.mesh.Buffer().GetPixel(x, 100) & 0xFFFFFF;
    green += c == 0x00FF00u;
    white += c == 0xFFFFFFu;
  }
  EXPECT_GT(green, 20);
  EXPECT_GT(white, 3);
  f.mesh.show();
  int closed = 0;
  f.mesh.OnCloseClick = [&](TMesh* sender) { closed += sender == &f.mesh; };
  f.mesh.CloseButton->click();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(f.mesh.isVisible());
}

TEST(MeshOverlays, EntriesFindTheMeshFilesOfTheDataFolders) {
  TTempDir user, program;
  for (const char* name : {"b.msh", "A.MSH", "notes.txt"}) WriteFile(user / name, TwoCellMesh());
  for (const char* name : {"b.msh", "c.Msh"}) WriteFile(program / name, TwoCellMesh());
  const std::vector<TMeshFileEntry> files = FindMeshFilesIn({user.Path(), program.Path()});
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].Name, "A");
  EXPECT_EQ(files[1].Path, user / "b.msh");
  EXPECT_EQ(files[2].Path, program / "c.Msh");
  EXPECT_EQ(MeshListEntries(files), (std::vector<std::string>{"Fuzzy Polygon", "Grid", "A", "b", "c"}));
}

TEST(MeshOverlays, EachEntryLaysItsNetOverThePicture) {
  TTempDir dir;
  WriteFile(dir / "two.msh", TwoCellMesh());
  WriteFile(dir / "cut.msh", "[Number of Generators]\n1\n");
  const std::vector<TMeshFileEntry> files = FindMeshFilesIn({dir.Path()});
  TMesh mesh;
  TMeshOverlayOptions options;
  options.LineColor = 0x0000FF;  // red
  options.GridX = options.GridY = 10;
  auto points = std::make_unique<TFeaturePoints>();
  TBitmap32 picture, work;
  picture.SetSize(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) picture.SetPixel(x, y, x < 20 ? 0xFF000000u : 0xFFFFFFFFu);

  // A mesh file: the outlines in the line colour, the cells' insides untouched.
  TBitmap32 target;
  target.Assign(&picture);
  ApplyMeshEntry("two", target, work, mesh, files, options, *points);
  EXPECT_EQ(target.GetPixel(20, 15) & 0xFFFFFF, 0xFF0000u);  // the edge at x = 500
  EXPECT_EQ(target.GetPixel(5, 15) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(target.GetPixel(30, 15) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(work.Width(), 40);

  // A mesh file that does not load: the line colour over the picture's dark parts.
  TPromptRecorder prompts;
  target.Assign(&picture);
  ApplyMeshEntry("cut", target, work, mesh, files, options, *points);
  EXPECT_EQ(target.GetPixel(5, 15) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(target.GetPixel(30, 15) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(prompts.Texts(TPromptKind::MessageBox), std::vector<std::string>{kMissingVertices});

  // The grid at the main window's spacing.
  target.Assign(&picture);
  ApplyMeshEntry("Grid", target, work, mesh, files, options, *points);
  EXPECT_EQ(target.GetPixel(35, 5) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(target.GetPixel(35, 10) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(target.GetPixel(10, 5) & 0xFFFFFF, 0xFF0000u);

  // The fuzzy polygons: new feature points each time, so two previews differ.
  TBitmap32 first, second;
  first.Assign(&picture);
  second.Assign(&picture);
  options.MeshSize = 10;
  ApplyMeshEntry("Fuzzy Polygon", first, work, mesh, files, options, *points);
  ApplyMeshEntry("Fuzzy Polygon", second, work, mesh, files, options, *points);
  EXPECT_TRUE(first.DataDiffers(&picture));
  EXPECT_TRUE(first.DataDiffers(&second));
}

TEST(MeshComponent, AShownComponentRebuildsItsBufferAtEachNewSize) {
  // The two cells meet on the middle column of the box; the buffer is the box at zoom 1.
  TMeshFixture f;
  ASSERT_TRUE(f.mesh.LoadMesh(f.dir / "two.msh"));
  f.mesh.SaveBitmap(f.dir / "first.bmp");
  ASSERT_EQ(f.mesh.Buffer().Width(), 200);
  for (const int side : {100, 300, 160}) {
    SCOPED_TRACE(side);
    f.mesh.resize(side + 16, side + 16 + 92);
    ASSERT_EQ(f.mesh.PaintBox->size(), QSize(side, side));
    f.mesh.SaveBitmap(f.dir / "net.bmp");
    EXPECT_EQ(f.mesh.Buffer().Width(), side);
    EXPECT_EQ(f.mesh.Buffer().Height(), side);
    EXPECT_EQ(f.mesh.Buffer().GetPixel(side / 2, side / 2) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(f.mesh.Buffer().GetPixel(side / 4, side / 2) & 0xFFFFFF, 0xFFFFFFu);
  }
}

}  // namespace
}  // namespace brm
