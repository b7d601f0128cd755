#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <filesystem>
#include <fstream>

#include "codecs/dxf_drawing.h"
#include "codecs/picture_io.h"
#include "common/test_util.h"
#include "help_recorder.h"
#include "platform/user_paths.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/dialogs/dxf_preview.h"
#include "test_services.h"

namespace brm {
namespace {

const std::string kDxf = std::string(BRM_SOURCE_ROOT) + "/tests/data/dxf/";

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
