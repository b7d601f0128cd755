#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <filesystem>
#include <fstream>

#include "codecs/picture_io.h"
#include "platform/user_paths.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/dialogs/dxf_preview.h"
#include "shared/dxf_drawing.h"
#include "help_recorder.h"
#include "test_services.h"
#include "test_util.h"

namespace brm {
namespace {

const std::string kDxf = std::string(BRM_SOURCE_ROOT) + "/tests/data/dxf/";

TEST(DxfDrawing, ReadsLayersListsAndHeaderExtents) {
  DXF_Object d(kDxf + "square_and_circle.dxf");
  EXPECT_EQ(d.Name, "square_and_circle.dxf");
  EXPECT_EQ(d.ExtentMin.X, 0.0);
  EXPECT_EQ(d.ExtentMax.X, 200.0);
  EXPECT_EQ(d.ExtentMax.Y, 100.0);
  std::vector<std::string> outline;
  for (const auto& line : d.Outline()) outline.push_back(line.Text + (line.List ? "*" : ""));
  EXPECT_EQ(outline, (std::vector<std::string>{"square_and_circle.dxf", "  WALLS", "    LINE*", "    POLYLINE*",
                                               "  DOORS", "    CIRCLE*", "    ARC*"}));
  const Entity_List& lines = *d.Layers[0]->Lists[0];
  ASSERT_EQ(lines.Entities.size(), 2u);
  EXPECT_EQ(lines.Entities[1].Points[0].X, 200.0);
  EXPECT_EQ(lines.Entities[1].Points[1].Y, 100.0);
  const TDxfEntity& poly = d.Layers[0]->Lists[1]->Entities[0];
  EXPECT_TRUE(poly.Closed);
  ASSERT_EQ(poly.Points.size(), 3u);
  EXPECT_EQ(poly.Points[2].Y, 50.0);
  const TDxfEntity& arc = d.Layers[1]->Lists[1]->Entities[0];
  EXPECT_EQ(arc.Radius, 10.0);
  EXPECT_EQ(arc.EndAngle, 90.0);
  EXPECT_EQ(d.Layers[1]->Color, 3);
}

TEST(DxfDrawing, ExtentsFromEntitiesWithoutHeader) {
  DXF_Object d(kDxf + "polyline_no_header.dxf");
  ASSERT_EQ(d.Name, "polyline_no_header.dxf");
  EXPECT_EQ(d.ExtentMin.X, -5.5);
  EXPECT_EQ(d.ExtentMin.Y, -7.75);
  EXPECT_EQ(d.ExtentMax.X, 12.0);
  EXPECT_EQ(d.ExtentMax.Y, 3.0);
  ASSERT_EQ(d.Layers.size(), 2u);
  EXPECT_EQ(d.Layers[0]->Name, "0");
  EXPECT_EQ(d.Layers[0]->Lists[0]->Entities[0].Points.size(), 2u);
  EXPECT_EQ(d.Layers[1]->Lists[1]->Entities[0].Text, "Hello");
}

TEST(DxfDrawing, UnreadableFilesAreNamedError) {
  for (const std::string& name : {kDxf + "bad_number.dxf", kDxf + "missing.dxf", std::string("/")}) {
    DXF_Object d(name);
    EXPECT_EQ(d.Name, "ERROR") << name;
    EXPECT_TRUE(d.Layers.empty());
  }
  EXPECT_EQ(DXF_Object::FromText("", "x")->Name, "ERROR");                          // no section
  EXPECT_EQ(DXF_Object::FromText("0\nSECTION\n2\n", "x")->Name, "ERROR");           // value missing
  EXPECT_EQ(DXF_Object::FromText("zero\nSECTION\n", "x")->Name, "ERROR");            // code not a number
  EXPECT_EQ(DXF_Object::FromText("0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n", "ok")->Name, "ok");
}

// The bounding box of the non-white pixels.
QRect InkBounds(const QImage& image) {
  QRect r;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) r = r.united(QRect(x, y, 1, 1));
  return r;
}

// A work folder of the test's own, named to the preview as the main window's TempDir.
class DxfPreview : public ::testing::Test {
 protected:
  DxfPreview() { services.Temp = dir.Path(); }
  // A preview that has shown `file` of the test data.
  std::unique_ptr<TDxfform> Shown(const std::string& file) {
    auto form = std::make_unique<TDxfform>();
    form->FileName = kDxf + file;
    form->FormShow();
    return form;
  }
  test::TTempDir dir;
  test::TTestServices services;
  test::THelpRecorder help;
};

TEST_F(DxfPreview, FitsTheDrawingAndTheSliderShrinksIt) {
  auto shown = Shown("square_and_circle.dxf");
  TDxfform& form = *shown;
  ASSERT_TRUE(form.Drawing);
  EXPECT_EQ(form.FileName, dir / "00000001.bmp");
  EXPECT_EQ(form.ListBox2->count(), 7);
  EXPECT_EQ(form.ListBox2->selectedItems().size(), 7);
  EXPECT_EQ(form.ListBox2->selectionMode(), QAbstractItemView::MultiSelection);
  // The drawing is twice as wide as high: in a view as wide as it is high, the width limits it.
  form.Zoom_panel1->resize(300, 300);
  form.gaugebar2->setValue(0);
  QRect ink = InkBounds(form.Zoom_panel1->Picture());
  EXPECT_NEAR(ink.width(), 300, 2);
  EXPECT_NEAR(ink.height(), 150, 2);
  // In a wide view the height limits it: at margin 0 the full height, then margins above and below.
  form.Zoom_panel1->resize(600, 200);
  form.gaugebar2->setValue(1);
  form.gaugebar2->setValue(0);
  ink = InkBounds(form.Zoom_panel1->Picture());
  EXPECT_NEAR(ink.height(), 200, 2);
  form.gaugebar2->setValue(50);
  ink = InkBounds(form.Zoom_panel1->Picture());
  EXPECT_NEAR(ink.height(), 100, 2);
  EXPECT_NEAR(ink.top(), 50, 2);
  // Deselecting an entity list leaves it out of the view.
  for (int i = 0; i < form.ListBox2->count(); ++i)
    if (form.ListBox2->item(i)->text().trimmed() != "CIRCLE") form.ListBox2->item(i)->setSelected(false);
  ink = InkBounds(form.Zoom_panel1->Picture());
  EXPECT_NEAR(ink.height(), 50, 2);  // only the circle, radius 25 of a 100-unit height
}

TEST_F(DxfPreview, ClosingWritesTheViewEvenForAnUnreadableDrawing) {
  {
    auto shown = Shown("bad_number.dxf");
    TDxfform& form = *shown;
    EXPECT_FALSE(form.Drawing);
    EXPECT_EQ(form.FileName, dir / "00000001.bmp");
    form.done(1);
    TRawImage picture = LoadPictureFile(form.FileName);
    EXPECT_EQ(picture.Width, form.Zoom_panel1->width());
    EXPECT_EQ(picture.Height, form.Zoom_panel1->height());
    for (uint32_t p : picture.Pixels) ASSERT_EQ(p & 0xFFFFFF, 0xFFFFFFu);
  }
  auto shown = Shown("square_and_circle.dxf");
  TDxfform& form = *shown;
  form.done(1);
  EXPECT_EQ(form.FileName, dir / "00000002.bmp");
  TRawImage picture = LoadPictureFile(form.FileName);
  size_t ink = 0;
  for (uint32_t p : picture.Pixels) ink += (p & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(ink, 200u);
  form.QelBitBtn3->click();
  EXPECT_EQ(help.Topics, std::vector<int32_t>{2660});
}

TEST_F(DxfPreview, AnUnusableWorkFolderFallsBackToThePrivateOne) {
  const std::string blocked = dir / "file";
  test::WriteFile(blocked, std::string("x"));
  services.Temp = blocked + "/sub";  // a folder below a file cannot be made
  auto shown = Shown("square_and_circle.dxf");
  const std::string work = shown->FileName;
  ASSERT_FALSE(work.empty());
  EXPECT_EQ(work.rfind(PrivateWorkDir(), 0), 0u) << work;
  shown->done(1);
  EXPECT_EQ(LoadPictureFile(work).Width, shown->Zoom_panel1->width());
  std::filesystem::remove(work);
  EXPECT_EQ(std::filesystem::file_size(blocked), 1u);
}

}  // namespace
}  // namespace brm
