// The main window's one timer through the real window: the frame strip's playback, the floating
// text's status, auto-scroll and stamping share it, each tick doing the first job that applies,
// and the slide-out colour picker asked for by the tool box comes after them.
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <thread>

#include "document/animation_frames.h"
#include "mainwindow/layered_document_fixture.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_painting.h"
#include "palettes/slideout_picker.h"
#include "raster/paint_context.h"
#include "raster/rubberband_layer.h"

namespace brm {
namespace {

using MainTimer = test::LayeredDocuments;

std::vector<TColor32> TimerTestPixels(const TBitmap32& b) {
  std::vector<TColor32> v;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) v.push_back(b.GetPixel(x, y));
  return v;
}

int32_t FrameIndexOf(const TChildForm& doc, const TBitmapLayer* layer) {
  for (int32_t i = 0; i < doc.ImageLayerCount(); ++i)
    if (doc.ImageLayer(i) == layer) return i;
  return -1;
}

TEST_F(MainTimer, PlaybackRunsOnTheMainWindowsTimerAndWrapsToFrameZero) {
  TChildForm* doc = NewDocument(8, 6, 3, true);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(form->Timer1, nullptr);
  EXPECT_FALSE(form->Timer1->isActive());
  // The strip plays on the main window's timer, not on one of its own.
  EXPECT_EQ(doc->AniPanel->Timer1, form->Timer1);
  doc->ImageLayer(0)->FrameDelay = 6;
  doc->ImageLayer(1)->FrameDelay = 0;
  doc->ImageLayer(2)->FrameDelay = 3;
  doc->PlayFrame = 1;
  doc->AniPanel->VcrPlay->click();
  EXPECT_TRUE(form->Timer1->isActive());
  struct Step {
    int32_t frame, interval;
  };
  for (const Step s : {Step{2, 50}, Step{0, 100}, Step{1, 1}, Step{2, 50}}) {
    form->Timer1Timer();
    EXPECT_EQ(doc->PlayFrame, s.frame);
    EXPECT_EQ(FrameIndexOf(*doc, doc->ActiveLayer), s.frame);
    EXPECT_EQ(form->Timer1->interval(), s.interval) << "frame " << s.frame;
    EXPECT_TRUE(form->Timer1->isActive()) << "the tick switches the timer on again";
  }
  doc->AniPanel->vcrstop->click();
  EXPECT_FALSE(form->Timer1->isActive());
  // Stopped, a tick leaves the frames alone.
  form->Timer1Timer();
  EXPECT_EQ(doc->PlayFrame, 2);
}

TEST_F(MainTimer, APlayingAnimationKeepsTheOtherJobsWaiting) {
  TChildForm* doc = NewDocument(8, 6, 2, true);
  ASSERT_NE(doc, nullptr);
  doc->RubberBand = new TRubberbandLayer(doc->ImgView321->Layers());
  doc->AutoScrollEdges = 1;
  doc->FloatingLayer = doc->ImageLayer(1);
  doc->TextLayerPending = true;
  form->PaintingHost()->SetStatusText(1, "before");
  doc->AniPanel->VcrPlay->click();
  const TPoint scroll = doc->ScrollPosition();
  form->Timer1Timer();
  EXPECT_EQ(form->PaintingHost()->StatusText(1), "before");
  EXPECT_EQ(doc->ScrollPosition().X, scroll.X);
  // Stopped, the floating text comes first and auto-scroll still waits.
  doc->AniPanel->vcrstop->click();
  struct Case {
    TFloatRect place;
    const char* text;
  };
  for (const Case c :
       {Case{{10, 20, 40, 60}, "X:10 Y:20 W:30 H:40"}, Case{{10.2f, 19.6f, 40.0f, 60.4f}, "X:10 Y:20 W:30 H:41"},
        Case{{-2.5f, 0.5f, 1.5f, 3.5f}, "X:-2 Y:0 W:4 H:3"}}) {
    doc->FloatingLayer->SetLocation(c.place);
    form->Timer1Timer();
    EXPECT_EQ(form->PaintingHost()->StatusText(1), c.text);
  }
  EXPECT_EQ(doc->ScrollPosition().X, scroll.X);
  doc->FloatingLayer = nullptr;
  doc->TextLayerPending = false;
}

// A large picture in a small window with a selection band being dragged: a view that can scroll.
TChildForm* ScrollableDocumentWithBand(test::LayeredDocuments& t) {
  TChildForm* doc = t.NewDocument(900, 700, 1);
  if (!doc) return nullptr;
  t.form->resize(640, 480);
  doc->resize(200, 150);
  QApplication::processEvents();
  doc->RubberBand = new TRubberbandLayer(doc->ImgView321->Layers());
  return doc;
}

TEST_F(MainTimer, AutoScrollMovesByThirtyOneLessTheZoom) {
  TChildForm* doc = ScrollableDocumentWithBand(*this);
  ASSERT_NE(doc, nullptr);
  struct Case {
    float zoom;
    int32_t edges, dx, dy;
  };
  for (const Case c : {Case{1.0f, 1 | 4, 30, 30}, Case{1.5f, 1, 29, 0}, Case{31.0f, 1 | 4, 0, 0},
                       Case{1.0f, 2 | 8, -30, -30}, Case{1.0f, 1 | 2 | 8, 30, -30}}) {
    SCOPED_TRACE(c.zoom);
    doc->SetScrollPosition({200, 200});
    ASSERT_EQ(doc->ScrollPosition().X, 200) << "the view must be able to scroll";
    doc->Zoom = c.zoom;
    doc->AutoScrollEdges = c.edges;
    form->Timer1->setInterval(77);
    form->Timer1Timer();
    EXPECT_EQ(doc->ScrollPosition().X, 200 + c.dx);
    EXPECT_EQ(doc->ScrollPosition().Y, 200 + c.dy);
    EXPECT_EQ(doc->RubberBand->ScrollX, 200 + c.dx) << "the band keeps the new scroll";
    EXPECT_EQ(form->Timer1->interval(), 1);
  }
  doc->Zoom = 1.0f;
  doc->AutoScrollEdges = 0;
}

// A selection dragged against an edge keeps scrolling while the picker waits: the tick scrolls,
// keeps the timer running and leaves the picker for the first tick after the release.
TEST_F(MainTimer, AutoScrollKeepsThePickerWaitingAndTheTimerRunning) {
  TChildForm* doc = ScrollableDocumentWithBand(*this);
  ASSERT_NE(doc, nullptr);
  doc->SetScrollPosition({200, 200});
  ASSERT_EQ(doc->ScrollPosition().X, 200) << "the view must be able to scroll";
  int32_t shown = 0;
  form->RunSlideout = [&](TPaletteSlideout&) {
    ++shown;
    return 2;
  };
  doc->AutoScrollEdges = 1;
  form->RequestSlideout();
  for (const int32_t x : {230, 260}) {
    form->Timer1Timer();
    EXPECT_EQ(doc->ScrollPosition().X, x);
    EXPECT_EQ(shown, 0) << "the picker waits for the scrolling";
    EXPECT_TRUE(form->SlideoutDue);
    EXPECT_TRUE(form->Timer1->isActive()) << "the scrolling goes on";
  }
  doc->AutoScrollEdges = 0;
  form->Timer1Timer();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(doc->ScrollPosition().X, 260);
  EXPECT_FALSE(form->SlideoutDue);
}

TEST_F(MainTimer, IdleStampingKeepsPlacingAtTheLastPointWhileTheButtonIsHeld) {
  TChildForm* doc = NewStampDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  TPaintingOptions& o = form->PaintingHost()->Options();
  o.StampWhileIdle = true;
  o.StampFlowRate = 3;
  o.StampPoint = {20, 15};
  doc->MouseIsDown = true;
  // The stamp tool's own stamp event supplies the picture the preview shows and moves the list
  // on: with four stamps taken in order, the index counts the pictures asked for.
  o.StampSelection = 1;
  form->Bitmap32List2.clear();
  for (int i = 0; i < 4; ++i) {
    form->Bitmap32List2.push_back(std::make_unique<TBitmap32>());
    form->Bitmap32List2.back()->SetSize(4, 4);
    form->Bitmap32List2.back()->Clear(0xFF102030u + uint32_t(i));
  }
  form->StampIndex = 0;
  TBitmap32& layer = *doc->ActiveLayer->Bitmap();
  const std::vector<TColor32> before = TimerTestPixels(layer);
  for (int i = 0; i < 3; ++i) form->Timer1Timer();
  EXPECT_NE(TimerTestPixels(layer), before) << "a held button stamps without any mouse move";
  EXPECT_EQ(form->StampIndex, 3) << "each tick asks for the next picture";
  // Without idle stamping a tick only asks the next move for a stamp.
  o.StampWhileIdle = false;
  o.StampDue = false;
  const std::vector<TColor32> was = TimerTestPixels(layer);
  form->Timer1Timer();
  EXPECT_TRUE(o.StampDue);
  EXPECT_EQ(TimerTestPixels(layer), was);
  // Released, the stamp job no longer applies.
  doc->MouseIsDown = false;
  o.StampDue = false;
  form->Timer1Timer();
  EXPECT_FALSE(o.StampDue);
}

TEST_F(MainTimer, TheSlideOutPickerWaitsForTheOtherJobsAndSetsTheColourPicked) {
  TChildForm* doc = NewDocument(8, 6, 2, true);
  ASSERT_NE(doc, nullptr);
  auto* box = dynamic_cast<TDockableForm*>(form->DockableForm);
  ASSERT_NE(box, nullptr);
  int32_t shown = 0;
  form->RunSlideout = [&](TPaletteSlideout& s) {
    ++shown;
    EXPECT_EQ(s.LeftColor, doc->LeftColor);
    // A right-button pick.
    s.RightColor = s.PickedColor = 0x123456;
    return 1;
  };
  // A right click on the colour indicator asks for it and starts the timer.
  box->Image5RightClick();
  EXPECT_TRUE(form->SlideoutDue);
  EXPECT_TRUE(form->Timer1->isActive());
  doc->AniPanel->VcrPlay->click();
  form->Timer1Timer();
  EXPECT_EQ(shown, 0) << "the playing animation comes first";
  doc->AniPanel->vcrstop->click();
  form->Timer1Timer();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(form->SlideoutDue);
  EXPECT_FALSE(form->Timer1->isActive()) << "nothing is left for the timer";
  EXPECT_EQ(doc->RightColor, TColor(0x123456));
  form->Timer1Timer();
  EXPECT_EQ(shown, 1);
  // Cancel changes nothing.
  form->RunSlideout = [&](TPaletteSlideout& s) {
    ++shown;
    s.PickedColor = 0x654321;
    return 2;
  };
  form->RequestSlideout();
  form->Timer1Timer();
  EXPECT_EQ(shown, 2);
  EXPECT_NE(doc->LeftColor, TColor(0x654321));
  EXPECT_NE(doc->RightColor, TColor(0x654321));
}

// Asked for while the timer already runs a job (a slow animation here), the picker waits for the
// next tick: the request does not start the count to that tick afresh, so the frames keep their
// rhythm.
TEST_F(MainTimer, ThePickerAskedForDuringPlaybackLeavesTheNextTickWhereItWas) {
  TChildForm* doc = NewDocument(8, 6, 2, true);
  ASSERT_NE(doc, nullptr);
  for (int32_t i = 0; i < 2; ++i) doc->ImageLayer(i)->FrameDelay = 600;  // ten seconds a frame
  form->Timer1->setTimerType(Qt::PreciseTimer);                          // no rounding of the tick's time to compare
  doc->AniPanel->VcrPlay->click();
  form->Timer1Timer();
  ASSERT_TRUE(form->Timer1->isActive());
  ASSERT_EQ(form->Timer1->interval(), 10000);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  const int left = form->Timer1->remainingTime();
  ASSERT_LT(left, 9950);
  form->RequestSlideout();
  EXPECT_TRUE(form->SlideoutDue);
  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_LE(form->Timer1->remainingTime(), left);
  EXPECT_EQ(form->Timer1->interval(), 10000);
  doc->AniPanel->vcrstop->click();
  EXPECT_FALSE(form->Timer1->isActive());
}

// A main window made without the program's tool box (none, or a window of another kind) still
// opens the slide-out picker when asked, starting from the drawing colours, and takes the pick.
TEST(MainTimerWithoutToolBox, TheSlideOutPickerOpensAndSetsTheColourPicked) {
  for (const bool plainWindow : {false, true}) {
    test::TMainWindowEnv env;
    TPromptRecorder prompts;
    TMainFormParts parts;
    if (plainWindow) parts.CreateToolBox = [](TMainForm& form) { return new QWidget(&form, Qt::Tool); };
    TMainForm form({"brightmere"}, parts);
    ASSERT_EQ(dynamic_cast<TDockableForm*>(form.DockableForm), nullptr);
    int32_t shown = 0;
    form.RunSlideout = [&](TPaletteSlideout& s) {
      ++shown;
      s.RightColor = s.PickedColor = 0x2468AC;
      return 1;
    };
    form.RequestSlideout();
    form.Timer1Timer();
    EXPECT_EQ(shown, 1) << plainWindow;
    EXPECT_EQ(form.DocumentHost()->RightColor, TColor(0x2468AC)) << plainWindow;
    form.RunSlideout = nullptr;
  }
}

}  // namespace
}  // namespace brm
