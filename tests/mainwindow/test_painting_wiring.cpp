#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "codecs/picture_io.h"
#include "common/dialog_driving.h"
#include "document/child_form.h"
#include "document/image_opener.h"
#include "files/browsers/selector_dialog.h"
#include "files/browsers/skinned_dialogs.h"
#include "mainwindow/drawing_colors.h"
#include "mainwindow/editor_window.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/main_painting.h"
#include "mainwindow/mainwindow_test_env.h"
#include "mainwindow/object_panels.h"
#include "mainwindow/pen_panel.h"
#include "mainwindow/toolbox_host.h"
#include "palettes/tool_box.h"
#include "platform/alerts.h"
#include "platform/user_paths.h"
#include "raster/bitmap_layer.h"
#include "raster/rubberband_layer.h"
#include "shared/controls/tree_file_list.h"
#include "views/image32.h"
#include "views/range_bar.h"

namespace brm {
namespace {

using test::TMainWindowEnv;

// A press and release in the middle of the widget, as the mouse gives them.
void Click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, at, button, button, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, at, button, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QCoreApplication::sendEvent(w, &release);
}

// The real main window with its tool box and a 48 x 32 picture whose pixels differ in every
// channel, opened through the opener as the program does.
struct PaintingWiring : ::testing::Test {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  std::unique_ptr<TMainForm> form;
  TChildForm* doc = nullptr;
  static constexpr int32_t W = 48, H = 32;

  void SetUp() override {
    form = test::PaintingMainWindow();
    std::vector<uint32_t> px(size_t(W * H));
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x)
        px[size_t(y * W + x)] =
            0xFF000000u | uint32_t(x * 5 + 7) << 16 | uint32_t(y * 7 + 3) << 8 | uint32_t(x + y * 2 + 11);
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
  // A selection band dragged from (x0, y0) to (x1, y1), resting a move at its end; its place, or
  // -1s when no band was made.
  TFloatRect DragBand(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Send(QEvent::MouseButtonPress, x0, y0);
    Send(QEvent::MouseMove, (x0 + x1) / 2, (y0 + y1) / 2);
    Send(QEvent::MouseMove, x1, y1);
    Send(QEvent::MouseMove, x1, y1);
    Send(QEvent::MouseButtonRelease, x1, y1);
    return doc->RubberBand ? doc->RubberBand->Location() : TFloatRect{-1, -1, -1, -1};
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

// A fading brush stroke on the background fades out and then paints nothing more: the rest of
// the stroke leaves the picture as it was rather than coming back at full strength.
TEST_F(PaintingWiring, AFadedOutBrushStrokePaintsNoMore) {
  Layer().Clear(0xFFFFFFFFu);
  form->PenPanel->GaugeBar2->setValue(100);  // the quickest fade
  TPoint at{2, 4};
  Send(QEvent::MouseButtonPress, at.X, at.Y);
  // Two-pixel moves, as a hand gives them, along a path that turns down the picture.
  auto moveTo = [&](int32_t x, int32_t y) {
    while (at.X != x || at.Y != y) {
      at.X += std::clamp(x - at.X, -2, 2);
      at.Y += std::clamp(y - at.Y, -2, 2);
      Send(QEvent::MouseMove, at.X, at.Y);
    }
  };
  moveTo(46, 4);
  moveTo(46, 16);
  moveTo(2, 16);
  moveTo(2, 28);
  moveTo(46, 28);
  Send(QEvent::MouseButtonRelease, at.X, at.Y);
  EXPECT_NE(Layer().GetPixel(4, 4), 0xFFFFFFFFu);  // the stroke's start is painted
  for (int32_t x = 0; x < W; ++x) EXPECT_EQ(Layer().GetPixel(x, 28), 0xFFFFFFFFu) << x;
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
  doc->RubberBand = new TRubberbandLayer(doc->ImgView321->Layers());
  doc->AutoScrollEdges = 1;
  form->PaintingHost()->SetAutoScrollTimer(true);
  EXPECT_TRUE(form->PaintingHost()->AutoScrollTimerOn());
  form->Timer1Timer();
  EXPECT_GT(bar->Position(), start);
  form->PaintingHost()->SetAutoScrollTimer(false);
  EXPECT_FALSE(form->PaintingHost()->AutoScrollTimerOn());
}

// The tool box's swatches and indicator through the real main window: a click sets the document's
// colour, shows it in the indicator, puts it first among the recent colours and, for the right
// button, makes it the pen colour.
TEST_F(PaintingWiring, SwatchClicksShowTheirColoursAndJoinTheRecentColours) {
  TDockableForm* box = Box();
  ASSERT_NE(box, nullptr);
  const auto shown = [&](int x, int y) { return box->Image5->grab().toImage().pixel(x, y) & 0xFFFFFFu; };
  Click(box->Swatches[5], Qt::LeftButton);    // red
  Click(box->Swatches[13], Qt::RightButton);  // blue
  EXPECT_EQ(doc->LeftColor, TColor(0x0000FF));
  EXPECT_EQ(doc->RightColor, TColor(0xFF0000));
  EXPECT_EQ(form->DocumentHost()->LeftColor, TColor(0x0000FF));
  EXPECT_EQ(form->DocumentHost()->RightColor, TColor(0xFF0000));
  EXPECT_EQ(shown(8, 8), 0xFF0000u);
  EXPECT_EQ(shown(34, 36), 0x0000FFu);
  EXPECT_EQ(form->RecentColors[0], 0xFF0000);
  EXPECT_EQ(form->RecentColors[1], 0x0000FF);
  EXPECT_EQ(doc->ImgView321->Bitmap()->PenColor, Color32(TColor(0xFF0000)));
  Click(box->Image5, Qt::LeftButton);  // swap
  EXPECT_EQ(doc->LeftColor, TColor(0xFF0000));
  EXPECT_EQ(shown(8, 8), 0x0000FFu);
  EXPECT_EQ(shown(34, 36), 0xFF0000u);
  // Both colours were in the list already: they only change places.
  EXPECT_EQ(form->RecentColors[0], 0x0000FF);
  EXPECT_EQ(form->RecentColors[1], 0xFF0000);
}

TEST(RecentColors, ANewColourComesFirstAndAKnownOneMovesThere) {
  struct Case {
    std::array<int32_t, 8> before;
    int32_t color;
    std::array<int32_t, 8> after;
  };
  const Case cases[] = {
      {{0, 0xFFFFFF, -1, -1, -1, -1, -1, -1}, 0xFF, {0xFF, 0, 0xFFFFFF, -1, -1, -1, -1, -1}},
      {{1, 2, 3, 4, 5, 6, 7, 8}, 9, {9, 1, 2, 3, 4, 5, 6, 7}},  // the last one drops out
      {{1, 2, 3, 4, 5, 6, 7, 8}, 5, {5, 1, 2, 3, 4, 6, 7, 8}},  // it leaves its old place
      {{1, 2, 3, 2, 5, 6, 7, 8}, 2, {2, 1, 3, 2, 5, 6, 7, 8}},  // its first place counts
      {{1, 2, 3, 4, 5, 6, 7, 8}, 1, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    std::array<int32_t, 8> recent = c.before;
    PushRecentColor(recent, c.color);
    EXPECT_EQ(recent, c.after) << c.color;
  }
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

// "Use Home Position" shows with the selection tools and starts every selection at the image's
// corner; the clone panel shows with the clone tool and its choices reach the painting.
TEST_F(PaintingWiring, TheHomePositionAndClonePanelsShowWithTheirToolsAndTakeEffect) {
  TObjectPanels& panels = *form->ObjectPanels;
  const auto shown = [&](QWidget* w) {
    form->UpdateCommandStates();
    return w->isVisibleTo(form.get());
  };
  Click(Box()->Tools[tiSelector]);
  ASSERT_TRUE(Box()->ToolDown(tiSelector));
  EXPECT_TRUE(shown(panels.HomePanel));
  EXPECT_FALSE(shown(panels.clonepanel));
  const TFloatRect plain = DragBand(20, 10, 40, 25);
  EXPECT_EQ(plain.Left, 20.0f);
  EXPECT_EQ(plain.Top, 10.0f);
  panels.SRCheckBox3->click();
  EXPECT_TRUE(form->PaintingHost()->Options().UseHomePosition);
  // A finished selection hands over to the pointer; the selector is taken up again.
  Click(Box()->Tools[tiSelector]);
  const TFloatRect home = DragBand(42, 28, 30, 20);
  EXPECT_EQ(home.Left, 0.0f);
  EXPECT_EQ(home.Top, 0.0f);
  // The far corner is where the pointer let go, as without the home position.
  EXPECT_EQ(home.Right - 30, plain.Right - 40);
  EXPECT_EQ(home.Bottom - 20, plain.Bottom - 25);

  Click(Box()->Tools[tiClone]);
  ASSERT_TRUE(Box()->ToolDown(tiClone));
  EXPECT_TRUE(shown(panels.clonepanel));
  EXPECT_FALSE(shown(panels.HomePanel));
  EXPECT_TRUE(panels.SRCheckBox1->isChecked());
  EXPECT_TRUE(form->PaintingHost()->Options().CloneFixedPoint);
  panels.SRCheckBox1->click();
  EXPECT_FALSE(form->PaintingHost()->Options().CloneFixedPoint);
  EXPECT_FALSE(form->PaintingHost()->Options().UpdateAfterEveryOperation);
  panels.SpeedButton44->click();
  EXPECT_TRUE(form->PaintingHost()->Options().UpdateAfterEveryOperation);
}

// "Draw from Center" in the Options menu makes a selection grow from the pressed point, as
// Shift does; unticked, the pressed point is a corner. (The mirrored corner follows the point of
// the move before: the drag rests a move at its end.)
TEST_F(PaintingWiring, TheDrawFromCenterTickGrowsASelectionFromThePressedPoint) {
  const auto select = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Click(Box()->Tools[tiSelector]);
    return DragBand(x0, y0, x1, y1);
  };
  const TFloatRect corner = select(30, 20, 40, 25);
  EXPECT_EQ(corner.Left, 30.0f);
  EXPECT_EQ(corner.Top, 20.0f);
  form->DrawfromCenter1->trigger();
  ASSERT_TRUE(form->TMainSettings::DrawfromCenter);
  const TFloatRect centred = select(30, 20, 40, 25);
  EXPECT_EQ(centred.Left, 20.0f);
  EXPECT_EQ(centred.Top, 15.0f);
  EXPECT_EQ(centred.Right, corner.Right);
  EXPECT_EQ(centred.Bottom, corner.Bottom);
  form->DrawfromCenter1->trigger();
  EXPECT_EQ(select(30, 20, 40, 25).Left, 30.0f);
}

// "Set Selection Tools to Auto Crop" crops the picture to a rectangular selection as soon as it
// is drawn; unticked, the selection stays and the picture keeps its size.
TEST_F(PaintingWiring, TheAutoCropTickCropsThePictureToTheDrawnSelection) {
  Click(Box()->Tools[tiSelector]);
  const TFloatRect band = DragBand(10, 6, 30, 21);
  ASSERT_GT(band.Right, band.Left);
  EXPECT_EQ(Layer().Width(), W);
  EXPECT_EQ(Layer().Height(), H);
  const TColor32 corner = Layer().GetPixel(int32_t(band.Left), int32_t(band.Top));
  form->SetSelectionToolstoAutoCrop1->trigger();
  ASSERT_TRUE(form->AutoCrop);
  Click(Box()->Tools[tiSelector]);
  DragBand(10, 6, 30, 21);
  EXPECT_EQ(Layer().Width(), int32_t(band.Right - band.Left));
  EXPECT_EQ(Layer().Height(), int32_t(band.Bottom - band.Top));
  EXPECT_EQ(Layer().GetPixel(0, 0), corner);
}

// The shared clone marker lives on one document's view: closing that document makes the main
// window forget it, and the clone brush makes a new one on the next press.
TEST_F(PaintingWiring, ClosingTheClonedDocumentDropsTheSharedMarker) {
  TMainDocumentHost& host = *form->DocumentHost();
  host.PressToolButton(tiClone);
  Send(QEvent::MouseButtonPress, 20, 15);
  Send(QEvent::MouseButtonRelease, 20, 15);
  ASSERT_NE(doc->CloneMarker, nullptr);
  EXPECT_EQ(host.CloneMarkerMember(), doc->CloneMarker);
  const TColor32 source = form->PaintingHost()->WorkImage().GetPixel(3, 3);
  EXPECT_EQ(source, Layer().GetPixel(3, 3));
  delete doc;
  doc = nullptr;
  EXPECT_EQ(host.CloneMarkerMember(), nullptr);
  EXPECT_EQ(form->PaintingHost()->WorkImage().GetPixel(3, 3), source);
  form->OpenImageFile(env / "photo.bmp");
  doc = form->NewDocument;
  ASSERT_NE(doc, nullptr);
  QApplication::processEvents();
  host.PressToolButton(tiClone);
  Send(QEvent::MouseButtonPress, 25, 12);
  Send(QEvent::MouseButtonRelease, 25, 12);
  ASSERT_NE(doc->CloneMarker, nullptr);
  EXPECT_EQ(host.CloneMarkerMember(), doc->CloneMarker);
}

// A second document that took up the shared marker holds a layer of the first one's view:
// closing the first lets it go, so that its crosshair key, its zoom and its next clone press
// never reach the freed layer, and the press makes a marker on its own view.
TEST_F(PaintingWiring, ClosingTheMarkersDocumentFreesItFromTheOtherDocuments) {
  TMainDocumentHost& host = *form->DocumentHost();
  TChildForm* first = doc;
  form->OpenImageFile(env / "photo.bmp");
  TChildForm* second = form->NewDocument;
  ASSERT_NE(second, first);
  QApplication::processEvents();
  // The tool box's click hands the clone tool to both documents.
  Click(Box()->Tools[tiClone]);
  EXPECT_EQ(first->CurrentTool, tiClone);
  EXPECT_EQ(second->CurrentTool, tiClone);
  form->MDIClient->setActiveSubWindow(first);
  Send(QEvent::MouseButtonPress, 20, 15);
  Send(QEvent::MouseButtonRelease, 20, 15);
  TBitmapLayer* shared = first->CloneMarker;
  ASSERT_NE(shared, nullptr);
  form->MDIClient->setActiveSubWindow(second);
  EXPECT_TRUE(host.ToolButtonDown(tiClone));
  EXPECT_EQ(host.CloneMarkerMember(), shared);
  doc = second;
  Send(QEvent::MouseButtonPress, 10, 10);
  Send(QEvent::MouseButtonRelease, 10, 10);
  ASSERT_EQ(doc->CloneMarker, shared);  // one marker for the whole program
  delete first;
  QApplication::processEvents();
  EXPECT_EQ(host.CloneMarkerMember(), nullptr);
  EXPECT_EQ(doc->CloneMarker, nullptr);
  QKeyEvent f7(QEvent::KeyRelease, Qt::Key_F7, Qt::NoModifier);
  QCoreApplication::sendEvent(doc, &f7);
  doc->slider1->setValue(doc->slider1->value() + 1);
  Send(QEvent::MouseButtonPress, 25, 12);
  Send(QEvent::MouseButtonRelease, 25, 12);
  ASSERT_NE(doc->CloneMarker, nullptr);
  EXPECT_EQ(host.CloneMarkerMember(), doc->CloneMarker);
  EXPECT_GE(doc->ImgView321->Layers()->IndexOf(doc->CloneMarker), 0);
}

// An Alt pick runs the main window's full colour update: a selected line object takes the
// colour as both of its colours, the band being dragged as its shape colour.
TEST_F(PaintingWiring, APickedColourReachesTheSelectedLineObject) {
  form->MDIClient->setActiveSubWindow(doc);
  ASSERT_EQ(form->ActiveDocument(), doc);
  doc->SetTabIndex(tabObjects);
  TBitmapLayer* line = doc->CreateObjectLayer(9, {4, 4, 30, 20});
  ASSERT_NE(line, nullptr);
  line->SetSelected(true);
  const TPoint c = doc->ImgView321->BitmapToControl({7, 5});
  const QPoint at = doc->PaintBox1->mapFrom(doc->ImgView321, QPoint(c.X, c.Y));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::AltModifier);
  QCoreApplication::sendEvent(doc->PaintBox1, &press);
  const TColor32 picked = Layer().GetPixel(7, 5);
  EXPECT_EQ(doc->LeftColor, WinColor(picked));
  EXPECT_EQ(line->Color1, Color32(WinColor(picked)));
  EXPECT_EQ(line->Color2, Color32(WinColor(picked)));
  EXPECT_EQ(form->RecentColors[0], int32_t(WinColor(picked)));
}

// With the gradient fill on, a new colour gives the gradient brush the tip's size and a gradient
// from the left to the right colour.
TEST_F(PaintingWiring, ANewColourRedrawsTheGradientBrush) {
  form->MDIClient->setActiveSubWindow(doc);
  TBitmap32& view = *doc->ImgView321->Bitmap();
  TPaintContext* ctx = doc->PaintContext();
  ASSERT_NE(ctx, nullptr);
  ctx->Brush->SetSize(16, 16);
  ctx->Brush->Clear(0xFFFFFFFFu);
  view.UseGradient = true;
  view.PatternBitmap = std::make_unique<TBitmap32>();
  view.PatternBitmap->GradientStyle = 1;
  doc->LeftColor = 0x0000FF;
  doc->RightColor = 0xFF0000;
  form->DocumentHost()->SetDrawingColor(dcLeft, doc->LeftColor);
  const TBitmap32& g = *view.PatternBitmap;
  ASSERT_EQ(g.Width(), 16);
  ASSERT_EQ(g.Height(), 16);
  EXPECT_NE(g.GetPixel(0, 8), g.GetPixel(15, 8));
  EXPECT_GT((g.GetPixel(0, 8) >> 16) & 0xFF, (g.GetPixel(15, 8) >> 16) & 0xFF) << "red on the left";
}

// The stamp runs the main window's timer at its flow rate while the button is held; a tick then
// asks for the next stamp.
TEST_F(PaintingWiring, TheStampRunsTheMainWindowsTimerWhileTheButtonIsHeld) {
  form->MDIClient->setActiveSubWindow(doc);
  TMainPaintingHost& painting = *form->PaintingHost();
  painting.Options().StampFlowRate = 40;
  form->DocumentHost()->PressToolButton(tiStamp);
  Send(QEvent::MouseButtonPress, 20, 15);
  EXPECT_TRUE(painting.StampTimerOn());
  EXPECT_EQ(painting.StampTimerInterval(), 391);
  form->Timer1Timer();
  EXPECT_TRUE(painting.Options().StampDue);
  Send(QEvent::MouseButtonRelease, 20, 15);
  EXPECT_FALSE(painting.StampTimerOn());
}

TEST(TintBitmap, KeepsTheShadingAndTheAlpha) {
  struct Case {
    TColor32 in;
    uint8_t r, g, b;
    TColor32 out;
  };
  const Case cases[] = {{0xFFFFFFFFu, 255, 0, 0, 0xFFFF0000u},
                        {0x80808080u, 255, 0, 0, 0x80800000u},
                        {0xFF404040u, 0, 0, 0, 0xFF000000u},
                        {0xFFFFFFFFu, 0, 0, 0, 0xFF010000u}};
  for (const Case& c : cases) {
    TBitmap32 b;
    b.SetSize(1, 1);
    b.SetPixel(0, 0, c.in);
    TintBitmap(b, c.r, c.g, c.b);
    EXPECT_EQ(b.GetPixel(0, 0), c.out) << std::hex << c.in;
  }
}

// The paper-colour extracter stores the picked pixel in the main window's setting as ARGB.
TEST_F(PaintingWiring, ThePaperColourExtracterStoresArgbInTheMainWindow) {
  form->DocumentHost()->SetToolButtonTag(tiNeedle, 1);
  const QPoint at = [&] {
    const TPoint c = doc->ImgView321->BitmapToControl({6, 4});
    return doc->PaintBox1->mapFrom(doc->ImgView321, QPoint(c.X, c.Y));
  }();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::AltModifier);
  QCoreApplication::sendEvent(doc->PaintBox1, &press);
  EXPECT_EQ(uint32_t(form->TMainSettings::PaperColor), Layer().GetPixel(6, 4));
}

TEST_F(PaintingWiring, FilesChosenInTheSelectorOpenInItsOrder) {
  std::filesystem::create_directory(env / "pictures");
  std::vector<uint32_t> px(6, 0xFF8040C0u);
  for (const char* name : {"one.bmp", "two.bmp", "skip.bmp"})
    SaveBitmapFile(env / ("pictures/" + std::string(name)), px.data(), 3, 2);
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

// File > Open without the program's own selector: the skinned picture dialog, started in
// ImageDir; a click previews a picture, a Ctrl+click adds a second one, Open opens both.
TEST_F(PaintingWiring, OpenThroughThePictureDialogPreviewsAndOpensEveryChosenFile) {
  std::filesystem::create_directory(env / "pictures");
  std::vector<uint32_t> px(6 * 4, 0xFF8040C0u);
  SaveBitmapFile(env / "pictures/one.bmp", px.data(), 6, 4);
  SaveBitmapFile(env / "pictures/two.bmp", px.data(), 4, 6);
  form->UseMVStyle = false;
  form->ImageDir = env / "pictures";
  bool seen = false;
  std::string listed;
  std::vector<int> previewed;
  testing_tools::WhenModal<TspOpenPictureDlgForm>(
      [&](TspOpenPictureDlgForm& dialog) {
        listed = dialog.ListedFolder();
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Select an Image");
        EXPECT_TRUE(
            testing_tools::WaitForListOrder(dialog.Model, {env / "pictures/one.bmp", env / "pictures/two.bmp"}));
        for (const auto& [name, modifiers] : {std::pair<const char*, Qt::KeyboardModifiers>{"one.bmp", Qt::NoModifier},
                                              {"two.bmp", Qt::ControlModifier}}) {
          QModelIndex item;
          testing_tools::WaitUntil([&] {
            item = dialog.Model->index(QString::fromStdString(env / ("pictures/" + std::string(name))));
            return item.isValid();
          });
          EXPECT_TRUE(testing_tools::ClickItem(dialog.ListView, item, modifiers));
          previewed.push_back(dialog.Viewer->isVisibleTo(&dialog) ? dialog.Viewer->pixmap().width() : 0);
        }
        testing_tools::ClickAt(dialog.OkButton, dialog.OkButton->rect().center());
      },
      &seen);
  const int before = form->DocumentCount();
  form->ToolButton2Click();
  EXPECT_TRUE(seen);
  EXPECT_EQ(listed, env / "pictures");
  EXPECT_EQ(previewed, (std::vector<int>{6, 4}));
  ASSERT_EQ(form->DocumentCount(), before + 2);
  const QList<QMdiSubWindow*> windows = form->MDIClient->subWindowList();
  EXPECT_EQ(windows[windows.size() - 2]->windowTitle().toStdString(), env / "pictures/one.bmp");
  EXPECT_EQ(windows[windows.size() - 1]->windowTitle().toStdString(), env / "pictures/two.bmp");
}

// The program's own selector: the preview shows the clicked picture, and a full path typed into
// the name box with nothing selected opens that file.
TEST_F(PaintingWiring, TheSelectorPreviewsAClickAndOpensATypedPath) {
  std::filesystem::create_directories(env / "pictures");
  std::filesystem::create_directories(env / "elsewhere");
  std::vector<uint32_t> px(6 * 4, 0xFF8040C0u);
  SaveBitmapFile(env / "pictures/one.bmp", px.data(), 6, 4);
  SaveBitmapFile(env / "elsewhere/far.bmp", px.data(), 5, 3);
  form->UseMVStyle = true;
  form->ImageDir = env / "pictures";
  int previewed = 0;
  testing_tools::WhenModal<TOpenSelectorDialog>([&](TOpenSelectorDialog& dialog) {
    if (!dialog.Preview->isChecked()) dialog.Preview->click();  // "Show Preview", as a person ticks it
    TspSkinTreeFileList& list = *dialog.TreeFileList1;
    for (int32_t i = 0; i < list.Count(); ++i)
      if (list.GetItemPath(i).ends_with("one.bmp")) testing_tools::ClickItem(&list, list.model()->index(i, 0));
    previewed = dialog.ImageViewer->isVisibleTo(&dialog) ? dialog.ImageViewer->pixmap().width() : 0;
    list.clearSelection();
    dialog.FName->setText(QString::fromStdString(env / "elsewhere/far.bmp"));
    dialog.OkButton->setFocus();
    dialog.OkButton->click();
  });
  const int before = form->DocumentCount();
  form->ToolButton2Click();
  EXPECT_EQ(previewed, 6);
  ASSERT_EQ(form->DocumentCount(), before + 1);
  EXPECT_EQ(form->MDIClient->subWindowList().back()->windowTitle().toStdString(), env / "elsewhere/far.bmp");
}

// ImageDir starts as the user's pictures folder (the XDG one), never the program's folder.
TEST(OpenFolders, ImageDirStartsInTheUsersPictures) {
  TMainWindowEnv env;
  std::filesystem::create_directories(env / "My Pictures");
  std::ofstream(env / "config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << (env / "My Pictures") << "\"\n";
  TMainForm form(std::vector<std::string>{"brightmere"}, TMainFormParts{});
  EXPECT_EQ(form.ImageDir, env / "My Pictures");
  EXPECT_NE(form.ImageDir, ProgramDir());
}

// The text tool as a person uses it: a click on the tool, a click on the picture, then keys typed
// on the keyboard go into a floating text layer at the click, drawn in the left colour on a box of
// the right colour ("Object is Solid").
TEST_F(PaintingWiring, ClickingWithTheTextToolAndTypingDrawsTheText) {
  Click(Box()->Tools[tiText]);
  Send(QEvent::MouseButtonPress, 10, 10);
  Send(QEvent::MouseButtonRelease, 10, 10);
  QApplication::processEvents();
  for (const char ch : std::string("Hi")) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    const auto key = Qt::Key(Qt::Key_A + (std::toupper(ch) - 'A'));
    QKeyEvent press(QEvent::KeyPress, key, std::isupper(ch) ? Qt::ShiftModifier : Qt::NoModifier, QString(QChar(ch)));
    QCoreApplication::sendEvent(target, &press);
  }
  EXPECT_EQ(doc->TypedText, "Hi");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  EXPECT_EQ(doc->FloatingLayer->Location().Left, 10);
  EXPECT_EQ(doc->FloatingLayer->Location().Top, 10);
  const TBitmap32& text = *doc->FloatingLayer->Bitmap();
  ASSERT_GT(text.Width(), 0);
  const TColor32 left = Color32(doc->LeftColor), right = Color32(doc->RightColor);
  ASSERT_NE(left, right);
  int32_t letters = 0, box = 0;
  for (int32_t y = 0; y < text.Height(); ++y)
    for (int32_t x = 0; x < text.Width(); ++x) {
      const TColor32 c = text.GetPixel(x, y);
      letters += c == left;
      box += c == right;
    }
  EXPECT_GT(letters, 0);
  EXPECT_GT(box, letters);
  EXPECT_EQ(letters + box, text.Width() * text.Height());
}

// A second click with the text tool places the typed text into the picture as one action: the
// main window's Undo button comes on, and Undo takes the text away again.
TEST_F(PaintingWiring, PlacedTextIsOneActionThatUndoTakesAway) {
  const std::vector<TColor32> before(Layer().Bits(), Layer().Bits() + W * H);
  Click(Box()->Tools[tiText]);
  Send(QEvent::MouseButtonPress, 4, 4);
  Send(QEvent::MouseButtonRelease, 4, 4);
  QApplication::processEvents();
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
  ASSERT_NE(target, nullptr);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::ShiftModifier, "W");
  QCoreApplication::sendEvent(target, &press);
  ASSERT_EQ(doc->TypedText, "W");
  ASSERT_FALSE(form->ToolButton5->isEnabled());
  // The first click pressed the pointer; the person picks the text tool again and clicks away.
  Click(Box()->Tools[tiText]);
  Send(QEvent::MouseButtonPress, 30, 24);
  Send(QEvent::MouseButtonRelease, 30, 24);
  QApplication::processEvents();
  const auto changed = [&] {
    int32_t n = 0;
    for (int32_t i = 0; i < W * H; ++i) n += Layer().Bits()[i] != before[size_t(i)];
    return n;
  };
  ASSERT_GT(changed(), 0);
  EXPECT_TRUE(form->ToolButton5->isEnabled());
  form->ToolButton5->trigger();
  QApplication::processEvents();
  EXPECT_EQ(changed(), 0);
}

}  // namespace
}  // namespace brm
