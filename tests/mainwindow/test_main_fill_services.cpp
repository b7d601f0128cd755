// The main window gives the tolerance fill what it needs of the windows above the engine: the
// active document (drawing colours, file name, edit view), the image attributes and the picture
// reader. Checked through the fills a person makes in the real main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <memory>
#include <set>
#include <vector>

#include "codecs/picture_io.h"
#include "document/child_form.h"
#include "document/image_opener.h"
#include "mainwindow/document_mouse.h"
#include "mainwindow/editor_window.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "mainwindow/pen_panel.h"
#include "mainwindow/toolbox_host.h"
#include "raster/bitmap_layer.h"
#include "raster/tolerance_fill.h"
#include "views/image32.h"

namespace brm {
namespace {

using test::TMainWindowEnv;

struct MainFillTest : ::testing::Test {
  TMainWindowEnv env;
  std::unique_ptr<TMainForm> form;
  TChildForm* doc = nullptr;

  void SetUp() override {
    form = test::PaintingMainWindow();
    const std::vector<uint32_t> white(60 * 50, 0xFFFFFFFFu);
    SaveBitmapFile(env / "white.bmp", white.data(), 60, 50);
    form->show();
    form->OpenImageFile(env / "white.bmp");
    doc = form->NewDocument;
    ASSERT_NE(doc, nullptr);
    QApplication::processEvents();
  }
  TMainDocumentHost& Host() const { return *form->DocumentHost(); }
  void Drag(TPoint from, TPoint to) {
    test::SurfaceDrag(*doc, from, to);
    QApplication::processEvents();
  }
};

// The "Gradient Rectangle" draws its border in the gradient from the left to the right drawing
// colour: reds and blues and the mixtures between them, not the left colour alone.
TEST_F(MainFillTest, TheGradientRectanglesBorderRunsFromTheLeftToTheRightColour) {
  Host().PressToolButton(tiRectangle);
  Host().SetToolButtonTag(tiRectangle, 5);
  form->PenPanel->Edit7->setText("");
  form->PenPanel->Edit7->setText("8");
  Host().SetDrawingColor(dcLeft, 0x0000FF);   // red
  Host().SetDrawingColor(dcRight, 0xFF0000);  // blue
  doc->LeftColor = 0x0000FF;
  doc->RightColor = 0xFF0000;
  Drag({5, 5}, {54, 44});

  const TBitmap32& layer = *doc->ActiveLayer->Bitmap();
  std::set<uint32_t> border;
  int32_t reddish = 0, bluish = 0;
  for (int32_t y = 0; y < layer.Height(); ++y) {
    for (int32_t x = 0; x < layer.Width(); ++x) {
      const uint32_t c = layer.ScanLine(y)[x] & 0xFFFFFFu;
      if (c == 0xFFFFFFu) continue;
      border.insert(c);
      const int32_t r = int32_t(c >> 16), g = int32_t((c >> 8) & 0xFF), b = int32_t(c & 0xFF);
      EXPECT_LT(g, 40) << x << "," << y;  // a mixture of red and blue only
      if (r > 200 && b < 60) ++reddish;
      if (b > 200 && r < 60) ++bluish;
    }
  }
  ASSERT_FALSE(border.empty());
  EXPECT_GT(border.size(), 8u);
  EXPECT_GT(reddish, 0);
  EXPECT_GT(bluish, 0);
}

// While the main window lives the fill reads its picture through the program's reader and lays
// it out by the image attributes: stretched over the region, which the engine alone cannot do.
// Without a document the fill has none to read from; the window's end restores the engine's own
// answers.
TEST_F(MainFillTest, ThePictureFillIsStretchedByTheImageAttributes) {
  // A 20 x 20 picture of four quarters: red, green over blue, yellow.
  std::vector<uint32_t> quads(20 * 20);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x)
      quads[size_t(y * 20 + x)] = y < 10 ? (x < 10 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 10 ? 0xFF0000FFu : 0xFFFFFF00u);
  SaveBitmapFile(env / "quads.bmp", quads.data(), 20, 20);
  Host().Settings().MergePlacement = 1;
  TBitmap32 bmp, mask;
  bmp.SetSize(40, 40);
  bmp.Clear(0xFFFFFFFFu);
  mask.SetSize(40, 40);
  mask.Clear(0xFF000000u);
  ASSERT_NO_THROW(ToleranceFill(mask, bmp, 20, 20, 0x000000, 0xFFFFFF, 0.0, 0.1, 0.0, fmImage, env / "quads.bmp"));
  // The 40 x 40 region shows each quarter twice as large: the middle of each quarter of the
  // region holds that quarter's colour.
  const struct {
    int32_t x, y;
    uint32_t colour;
  } quarters[] = {{10, 10, 0xFF0000u}, {30, 10, 0x00FF00u}, {10, 30, 0x0000FFu}, {30, 30, 0xFFFF00u}};
  for (const auto& q : quarters) {
    const uint32_t c = bmp.GetPixel(q.x, q.y);
    for (const int shift : {16, 8, 0})
      EXPECT_NEAR(int((c >> shift) & 0xFF), int((q.colour >> shift) & 0xFF), 8) << q.x << "," << q.y;
  }

  EXPECT_TRUE(ToleranceFillServices().HasActiveDocument());
  EXPECT_EQ(ToleranceFillServices().DocumentViewBitmap(), doc->ImgView321->Bitmap());
  EXPECT_EQ(ToleranceFillServices().DocumentCaption(), doc->FileName());
  form.reset();
  EXPECT_FALSE(ToleranceFillServices().HasActiveDocument());
  EXPECT_EQ(ToleranceFillServices().MergePlacement(), 0);
}

}  // namespace
}  // namespace brm
