#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "codecs/picture_io.h"
#include "document/child_form.h"
#include "palettes/tool_box.h"
#include "files/browsers/selector_dialog.h"
#include "document/image_opener.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/main_painting.h"
#include "mainwindow/mainwindow_test_env.h"
#include "mainwindow/toolbox_host.h"
#include "platform/alerts.h"
#include "raster/bitmap_layer.h"
#include "shared/controls/tree_file_list.h"
#include "views/image32.h"
#include "views/range_bar.h"

namespace brm {
namespace {

using test::TMainWindowEnv;

// The real main window with its tool box and a 48 x 32 picture whose pixels differ in every
// channel, opened through the opener as the program does.
struct PaintingWiring : ::testing::Test {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  std::unique_ptr<TMainForm> form;
  TChildForm* doc = nullptr;
  static constexpr int32_t W = 48, H = 32;

  void SetUp() override {
    TMainFormParts parts;
    parts.CreateToolBox = CreateMainToolBox;
    form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, parts);
    form->TMainSettings::StartMagnify = 1;
    form->AdjustOpener = [](TOpenerEnvironment& e) { e.ShowProgressWindows = false; };
    std::vector<uint32_t> px(size_t(W * H));
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x)
        px[size_t(y * W + x)] = 0xFF000000u | uint32_t(x * 5 + 7) << 16 | uint32_t(y * 7 + 3) << 8 | uint32_t(x + y * 2 + 11);
    SaveBitmapFile(env / "photo.bmp", px.data(), W, H);
    form->DocumentHost()->LeftColor = 0x2A7FD3;  // red 0xD3, green 0x7F, blue 0x2A
    form->show();
    form->OpenImageFile(env / "photo.bmp");
    doc = form->NewDocument;
    ASSERT_NE(doc, nullptr);
    QApplication::processEvents();
  }

  TDockableForm* Box() const { return dynamic_cast<TDockableForm*>(form->DockableForm); }
  TBitmap32& Layer() const { return *doc->ActiveLayer->Bitmap(); }
  int32_t UndoStates() const {
    int32_t n = 0;
    for (const TUndoNode* u = doc->History.UndoList; u; u = u->Next) ++n;
    return n;
  }
  // A mouse event on the document's surface at the window point of an image point.
  void Send(QEvent::Type type, int32_t x, int32_t y) {
    const TPoint c = doc->ImgView321->BitmapToControl({x, y});
    const QPoint at = doc->PaintBox1->mapFrom(doc->ImgView321, QPoint(c.X, c.Y));
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, QPointF(at), QPointF(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(doc->PaintBox1, &e);
  }
  void Drag(int32_t x0, int32_t x1, int32_t y) {
    Send(QEvent::MouseButtonPress, x0, y);
    for (int32_t x = x0 + 2; x <= x1; x += 2) Send(QEvent::MouseMove, x, y);
    Send(QEvent::MouseButtonRelease, x1, y);
  }
};

TEST_F(PaintingWiring, EveryOpenedDocumentPaintsThroughTheMainWindow) {
  EXPECT_EQ(doc->Painting, static_cast<TPaintingHost*>(form->PaintingHost()));
  // The document's tool is the tool box's: the brush is down at start.
  ASSERT_NE(Box(), nullptr);
  EXPECT_TRUE(Box()->ToolDown(tiDrawing));
  EXPECT_TRUE(doc->Host()->ToolButtonDown(tiDrawing));
}

TEST_F(PaintingWiring, ABrushDragChangesOnlyPixelsAlongItsPathAndRecordsOneUndoState) {
  const std::vector<TColor32> before(Layer().Bits(), Layer().Bits() + W * H);
  const int32_t undoBefore = UndoStates();
  Drag(10, 30, 12);
  const TColor32 paint = 0xFFD37F2Au;
  int32_t painted = 0;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const TColor32 now = Layer().GetPixel(x, y);
      if (now == before[size_t(y * W + x)]) continue;
      ++painted;
      // A one-pixel brush: changes stay on the dragged row, between its ends, in the left colour.
      EXPECT_TRUE(y >= 11 && y <= 13 && x >= 9 && x <= 31) << x << "," << y;
      EXPECT_EQ(now, paint) << x << "," << y;
    }
  EXPECT_GE(painted, 15);
  EXPECT_EQ(Layer().GetPixel(20, 12), paint);
  EXPECT_EQ(UndoStates(), undoBefore + 1);
  EXPECT_TRUE(doc->Modified);
  // The move reported the image point in status panel 1.
  EXPECT_EQ(form->PaintingHost()->StatusText(1).rfind("X:", 0), 0u);
}

TEST_F(PaintingWiring, ChoosingThePointerInTheToolBoxStopsThePainting) {
  Box()->Tools[tiPointer]->click();
  EXPECT_TRUE(doc->Host()->ToolButtonDown(tiPointer));
  EXPECT_FALSE(doc->Host()->ToolButtonDown(tiDrawing));
  const std::vector<TColor32> before(Layer().Bits(), Layer().Bits() + W * H);
  Drag(10, 30, 12);
  EXPECT_EQ(std::vector<TColor32>(Layer().Bits(), Layer().Bits() + W * H), before);
}

TEST_F(PaintingWiring, ToolVariantsAndPressesGoThroughTheToolBox) {
  TMainDocumentHost& host = *form->DocumentHost();
  host.SetToolButtonTag(tiErase, 3);
  EXPECT_EQ(Box()->Tools[tiErase]->Tag, 3);
  EXPECT_EQ(host.ToolButtonTag(tiErase), 3);
  // Ids outside the tool box are refused, not read past its buttons.
  host.SetToolButtonTag(ToolCount, 5);
  EXPECT_EQ(host.ToolButtonTag(ToolCount), 0);
  EXPECT_EQ(host.ToolButtonTag(-1), 0);
  host.PressToolButton(tiFill);
  EXPECT_TRUE(Box()->ToolDown(tiFill));
  EXPECT_TRUE(host.ToolButtonDown(tiFill));
}

TEST_F(PaintingWiring, TheObjectsTabDisablesToolsOfTheImageOnlyThroughTheToolBox) {
  doc->SetTabIndex(tabMask);
  doc->SetTabIndex(tabInternet);
  // The Internet tab keeps the magnifier and takes the eraser away.
  EXPECT_TRUE(Box()->Tools[tiMagnify]->isEnabled());
  EXPECT_FALSE(Box()->Tools[tiErase]->isEnabled());
  doc->SetTabIndex(tabImage);
  EXPECT_TRUE(Box()->Tools[tiErase]->isEnabled());
}

TEST_F(PaintingWiring, OptionsFollowTheSettingsAndAZeroGridCountsAsOne) {
  TMainPaintingHost& painting = *form->PaintingHost();
  struct Case {
    int32_t gridX, gridY, wantX, wantY;
  } cases[] = {{0, 0, 1, 1}, {1, 7, 1, 7}, {-3, 2, 1, 2}};
  for (const Case& c : cases) {
    form->TMainSettings::GridX = c.gridX;
    form->TMainSettings::GridY = c.gridY;
    EXPECT_EQ(painting.Options().GridX, c.wantX);
    EXPECT_EQ(painting.Options().GridY, c.wantY);
  }
  form->TMainSettings::SnapToGrid = true;
  form->TMainSettings::FontStyle = fsBoldItalicCode;
  form->TMainSettings::FontName = "Serif";
  painting.Options().DrawSquare1 = true;
  const TPaintingOptions& o = painting.Options();
  EXPECT_TRUE(o.SnaptoGrid1);
  EXPECT_EQ(o.Font.Style, fsBold | fsItalic);
  EXPECT_EQ(o.Font.Name, "Serif");
  // The flags the surface writes survive the refresh.
  EXPECT_TRUE(o.DrawSquare1);
}

TEST_F(PaintingWiring, TheAutoScrollTimerMovesTheViewTowardTheEdgeAndStops) {
  form->MDIClient->setActiveSubWindow(doc);
  doc->ImgView321->SetScale(8);
  QApplication::processEvents();
  TCustomRangeBar* bar = doc->ImgView321->HorzScroll();
  ASSERT_NE(bar, nullptr);
  const float start = bar->Position();
  doc->AutoScrollEdges = 1;
  form->PaintingHost()->SetAutoScrollTimer(true);
  EXPECT_TRUE(form->PaintingHost()->AutoScrollTimerOn());
  form->PaintingHost()->AutoScrollTick();
  EXPECT_GT(bar->Position(), start);
  form->PaintingHost()->SetAutoScrollTimer(false);
  EXPECT_FALSE(form->PaintingHost()->AutoScrollTimerOn());
}

TEST_F(PaintingWiring, OpenAsksTheProgramsOwnSelectorForSeveralFiles) {
  form->UseMVStyle = true;
  form->ImageDir = env.Root();
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<TOpenSelectorDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    seen = true;
    EXPECT_TRUE(dialog->MultiSelect);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Select an Image");
    // The selector's file types, from its filter, the program's files first and all files last.
    ASSERT_EQ(dialog->FilterList->count(), 10);
    EXPECT_EQ(dialog->FilterList->itemText(0).toStdString(), "Brightmere files");
    EXPECT_EQ(dialog->FilterList->itemText(9).toStdString(), "All files (*.*)");
    EXPECT_EQ(dialog->InitialDir, env.Root());
    dialog->reject();
  });
  const int before = form->DocumentCount();
  form->ToolButton2Click();
  EXPECT_TRUE(seen);
  EXPECT_EQ(form->DocumentCount(), before);
}


TEST_F(PaintingWiring, FilesChosenInTheSelectorOpenInItsOrder) {
  std::filesystem::create_directory(env / "pictures");
  std::vector<uint32_t> px(6, 0xFF8040C0u);
  for (const char* name : {"one.bmp", "two.bmp", "skip.bmp"}) SaveBitmapFile(env / ("pictures/" + std::string(name)), px.data(), 3, 2);
  form->UseMVStyle = true;
  form->ImageDir = env / "pictures";
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<TOpenSelectorDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    // As the user does: a click on the first picture, then the second added to the choice.
    TspSkinTreeFileList& list = *dialog->TreeFileList1;
    for (int32_t i = 0; i < list.Count(); ++i)
      if (list.GetItemPath(i).ends_with("one.bmp")) {
        list.SetItemIndex(i);
        dialog->TreeFileList1ListBoxClick();
      }
    for (int32_t i = 0; i < list.Count(); ++i)
      if (list.GetItemPath(i).ends_with("two.bmp")) list.item(i)->setSelected(true);
    dialog->OkButton->setFocus();
    dialog->OkButton->click();
    // A dialog that refused the choice ends as Cancel, so the check fails instead of waiting.
    if (dialog->isVisible()) {
      ADD_FAILURE() << "the selector kept its window open; name box: " << dialog->FName->text().toStdString();
      dialog->reject();
    }
  });
  const int before = form->DocumentCount();
  form->ToolButton2Click();
  ASSERT_EQ(form->DocumentCount(), before + 2);
  const QList<QMdiSubWindow*> windows = form->MDIClient->subWindowList();
  EXPECT_EQ(windows[windows.size() - 2]->windowTitle().toStdString(), env / "pictures/one.bmp");
  EXPECT_EQ(windows[windows.size() - 1]->windowTitle().toStdString(), env / "pictures/two.bmp");
  EXPECT_EQ(form->ImageDir, env / "pictures");
  // Every document the Open command made paints through the main window.
  auto* last = dynamic_cast<TChildForm*>(windows.back());
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Painting, static_cast<TPaintingHost*>(form->PaintingHost()));
}

}  // namespace
}  // namespace brm
