// What the documents read of the main window, through the real main window, its document host
// and its tool box: every setting, the start-up tool for the first document only, the brush
// work file, the brush pictures and the stamp preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QStatusBar>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "codecs/picture_io.h"
#include "document/child_form.h"
#include "document/image_opener.h"
#include "mainwindow/editor_window.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "mainwindow/toolbox_host.h"
#include "palettes/tool_box.h"
#include "platform/alerts.h"
#include "raster/bitmap_layer.h"
#include "raster/palette.h"
#include "views/image32.h"

namespace brm {
namespace {

using test::TMainWindowEnv;

struct DocumentSettings : ::testing::Test {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  std::unique_ptr<TMainForm> form;

  void Start() {
    form = test::MainWindowWithToolBox();
    form->AdjustOpener = [](TOpenerEnvironment& e) { e.ShowProgressWindows = false; };
    form->show();
  }
  TChildForm* Open(const std::string& name, int32_t width, int32_t height) {
    std::vector<uint32_t> px(size_t(width * height), 0xFF336699u);
    SaveBitmapFile(env / name, px.data(), width, height);
    form->OpenImageFile(env / name);
    QApplication::processEvents();
    return form->NewDocument;
  }
  TDockableForm* Box() const { return dynamic_cast<TDockableForm*>(form->DockableForm); }
};

TEST_F(DocumentSettings, EverySettingTheDocumentsReadComesFromTheMainWindow) {
  TMainWindowEnv::PutText("brushedge", "200");
  TMainWindowEnv::PutText("NoMouse", "1");
  TMainWindowEnv::PutText("MouseCam", "1");
  TMainWindowEnv::PutText("ShowShadow", "1");
  TMainWindowEnv::PutText("usebrushstyle", "9");
  TMainWindowEnv::PutText("brushstylename", "/patterns/dots.bmp");
  TMainWindowEnv::PutText("PenStyle", "1");
  TMainWindowEnv::PutText("Polycount", "9");
  Start();
  ASSERT_NE(Open("a.bmp", 20, 10), nullptr);
  const TDocumentSettings& s = form->DocumentHost()->Settings();
  EXPECT_EQ(s.brushedge, 200);
  EXPECT_TRUE(s.NoMouse);
  EXPECT_TRUE(s.MouseCam);
  EXPECT_TRUE(s.ShowShadowDefault);
  EXPECT_EQ(s.usebrushstyle, 9);
  EXPECT_EQ(s.brushstylename, "/patterns/dots.bmp");
  EXPECT_EQ(s.PenStyle, 1);
  EXPECT_EQ(s.Polycount, 9);
  EXPECT_EQ(s.ShowCan, form->ShowPaintCan);
  EXPECT_EQ(s.AutoHideToolBar, form->AutoHide);
  ASSERT_FALSE(form->BrushTempFile.empty());
  EXPECT_EQ(s.BrushTempFile, form->BrushTempFile);
  // The document's pattern follows the brush style it was given.
  EXPECT_EQ(form->NewDocument->ImgView321->Bitmap()->PatternFile, "/patterns/dots.bmp");
}

TEST_F(DocumentSettings, TheStartUpToolGoesToTheFirstDocumentOnly) {
  TMainWindowEnv::PutText("starttool", "3");  // the third start-up tool: tool box button 2
  Start();
  ASSERT_NE(Box(), nullptr);
  ASSERT_TRUE(form->ApplyStartupTool);
  TChildForm* first = Open("a.bmp", 20, 10);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->CurrentTool, 2);
  EXPECT_TRUE(Box()->ToolDown(2));
  Box()->PressTool(tiDrawing);
  TChildForm* second = Open("b.bmp", 20, 10);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(form->ApplyStartupTool);
  EXPECT_TRUE(Box()->ToolDown(tiDrawing));
}

TEST_F(DocumentSettings, BrushPicturesBrushFileAndStampAreTheMainWindows) {
  Start();
  // The brush work file carries the brush picture from the start, 100 x 100.
  ASSERT_FALSE(form->BrushTempFile.empty());
  ASSERT_GT(std::filesystem::file_size(form->BrushTempFile), 0u);
  TBitmap32 file;
  file.LoadFromFile(form->BrushTempFile);
  EXPECT_EQ(file.Width(), 100);
  EXPECT_EQ(file.Height(), 100);
  // The tool box and the documents share one brush list: the brush is soft (not one grey), the
  // crosshair 24 x 24.
  TMainDocumentHost* host = form->DocumentHost();
  TBitmap32* brush = host->BrushImage(0);
  ASSERT_EQ(brush->Width(), 100);
  EXPECT_NE(brush->GetPixel(50, 50) & 0xFFFFFFu, brush->GetPixel(2, 2) & 0xFFFFFFu);
  EXPECT_NE(brush->GetPixel(50, 50) & 0xFFFFFFu, brush->GetPixel(30, 50) & 0xFFFFFFu);
  EXPECT_EQ(host->BrushImage(2)->Width(), 24);
  // The crosshair: one opaque row and the same column through the middle, the rest clear, so
  // that its lines cross on the point it marks.
  TBitmap32* cross = host->BrushImage(2);
  ASSERT_EQ(cross->Height(), 24);
  int32_t line = -1;
  for (int32_t y = 0; y < 24; ++y)
    if (cross->GetPixel(0, y) == 0xFF000000u) line = y;
  EXPECT_TRUE(line == 11 || line == 12) << line;
  int32_t wrong = 0;
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 24; ++x) wrong += cross->GetPixel(x, y) != (x == line || y == line ? 0xFF000000u : 0u);
  EXPECT_EQ(wrong, 0);
  for (int32_t i : {4, 5, 6}) EXPECT_EQ(host->BrushImage(i)->Width(), 100) << i;
  // The stamp preview is the current clip-art picture: the file's left half, its right half the
  // mask (white: opaque).
  std::vector<uint32_t> px(size_t(14 * 5), 0xFF00FF00u);
  for (size_t i = 0; i < px.size(); ++i)
    if (i % 14 >= 7) px[i] = 0xFFFFFFFFu;
  SaveBitmapFile(env / "star.bmp", px.data(), 14, 5);
  form->listbox1->clear();
  form->listbox1->addItem(QString::fromStdString(env / "star.bmp"));
  form->StampIndex = 0;
  TChildForm* doc = Open("a.bmp", 20, 10);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->StampOverlay, nullptr);
  EXPECT_EQ(doc->StampOverlay->Bitmap()->Width(), 7);
  EXPECT_EQ(doc->StampOverlay->Bitmap()->Height(), 5);
  EXPECT_EQ(doc->StampOverlay->Bitmap()->GetPixel(3, 2), 0xFF00FF00u);
}

TEST_F(DocumentSettings, TheToolBoxsRecentColoursAndPaletteGridAnswerThroughTheMainWindow) {
  Start();
  TChildForm* doc = Open("a.bmp", 20, 10);
  ASSERT_NE(doc, nullptr);
  TDockableForm* box = Box();
  ASSERT_NE(box, nullptr);
  // Picking a recent colour makes it the left colour and the pen, and the first of the list; an
  // empty slot changes nothing.
  form->RecentColors = {0x112233, 0x445566, -1, -1, -1, -1, -1, -1};
  box->RefreshRecentColors();
  struct Pick {
    int index;
    TColor left;
  };
  for (const Pick p : {Pick{1, 0x445566}, Pick{2, 0x445566}, Pick{1, 0x112233}, Pick{1, 0x445566}}) {
    box->ComboBox2->setCurrentIndex(p.index);
    emit box->ComboBox2->activated(p.index);
    EXPECT_EQ(doc->LeftColor, p.left) << p.index;
    EXPECT_EQ(doc->StrokeColor, p.left) << p.index;
  }
  // Over the palette grid (cells of 7 pixels, 8 a row) the status bar names the entry's colour.
  const TColor entry = PaletteIndexColor(8 * 3 + 2);
  const int r = entry & 0xFF, g = entry >> 8 & 0xFF, b = entry >> 16 & 0xFF;
  form->TMainSettings::StatusIsHex = false;
  box->PaintBox2MouseMove(15, 22);
  EXPECT_EQ(form->StatusBar1->currentMessage().toStdString(),
            "R:" + std::to_string(r) + " G:" + std::to_string(g) + " B:" + std::to_string(b));
  form->TMainSettings::StatusIsHex = true;
  box->PaintBox2MouseMove(20, 27);
  char hex[32];
  std::snprintf(hex, sizeof hex, "R:%02X G:%02X B:%02X", r, g, b);
  EXPECT_EQ(form->StatusBar1->currentMessage().toStdString(), hex);
}

}  // namespace
}  // namespace brm
