/*
 * Tests a control that changes from its old image to a new picture in steps of progress, 0 to 100
 * or back. Most tests load a picture, choose the way of running and call Execute, then compare the
 * reported progress and the bitmap in Screen with what is expected. A threaded run, the default,
 * advances while the event loop is pumped; an unthreaded one is over when Execute returns; a
 * manual one moves by SetProgress. The last tests look at the paint buffer, where frame and
 * background are put together.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <cstring>
#include <vector>

#include "shared/controls/picture_show.h"

namespace brm {
namespace {

// A 40 x 20 picture whose pixels differ in every channel; the control starts on a plain colour.
void Load(TMvPicShow& show) {
  // Red is x * 6, green y * 11 and blue x + y + 1, at most 234, 209 and 59, so no channel
  // overflows into the next.
  TBitmap32 pic;
  pic.SetSize(40, 20);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 40; ++x)
      pic.SetPixel(x, y, 0xFF000000u | uint32_t(x * 6) << 16 | uint32_t(y * 11) << 8 | uint32_t(x + y + 1));
  show.SetPicture(&pic);
  // As a bitmap pixel this is 0x112233. Its red, 17, is no multiple of 6, so no pixel of the
  // picture can be mistaken for the plain colour.
  show.SetColor(0x00332211);  // blue 0x33, green 0x22, red 0x11
  show.SetDelay(0);
}

bool ShowsPicture(TMvPicShow& show) {
  const TBitmap32& s = *show.Screen();
  const TBitmap32& p = *show.Picture();
  // The sizes are compared first, so that memcmp never reads past the smaller bitmap. The alpha
  // byte counts in this comparison, unlike in ShowsOldImage.
  return s.Width() == p.Width() && s.Height() == p.Height() &&
         std::memcmp(s.Bits(), p.Bits(), size_t(p.Width()) * p.Height() * 4) == 0;
}

bool ShowsOldImage(TMvPicShow& show) {
  const TBitmap32& s = *show.Screen();
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < s.Width(); ++x)
      if ((s.GetPixel(x, y) & 0xFFFFFF) != 0x112233) return false;
  // An empty screen passes the loop without a check, so it must be refused here.
  return s.Width() > 0;
}

// Runs the event loop until done() or a second has passed.
template <class F>
void PumpUntil(F done, int ms = 1000) {
  // Running out of time is not reported: the caller has to check the result afterwards. With a
  // condition that stays false the function serves as a fixed wait, which shows that nothing more
  // happens.
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct TRecorder {
  std::vector<int> frames;
  int completes = 0;
  void Attach(TMvPicShow& show) {
    // The handlers keep references to the recorder and the show, so both must stay in place while
    // a run can still report.
    show.OnProgress = [this, &show](QObject*) { frames.push_back(show.Progress()); };
    show.OnComplete = [this](QObject*) { ++completes; };
  }
};

// A loaded show stepping by 25 every 30 ms, run until its first frame is drawn.
void StartQuarterSteps(TMvPicShow& show, TRecorder& rec) {
  Load(show);
  show.SetStep(25);
  // Set after Load, which puts the delay to 0. The 30 ms leave the caller time to step in at 25,
  // before the remaining three steps are drawn.
  show.SetDelay(30);
  rec.Attach(show);
  show.Execute();
  PumpUntil([&] { return rec.frames.size() >= 1; });
}

TEST(PictureShow, StepIsKeptWithinOneToAHundred) {
  TMyPicShow show;
  const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {4, 4}, {100, 100}, {101, 100}, {150, 100}};
  for (auto [in, out] : cases) {
    show.SetStep(in);
    EXPECT_EQ(show.Step(), out) << in;
  }
}

TEST(PictureShow, ForwardRunsDrawEveryStepAndEndOnTheWholePicture) {
  const struct {
    int step;
    // Steps of 30 would reach 120, so the last frame is cut to 100. A step of 150 is kept as 100
    // and gives a single frame. The empty list stands for 4, 8 and so on to 100, filled in below.
    std::vector<int> frames;
  } cases[] = {{30, {30, 60, 90, 100}}, {150, {100}}, {4, {}}};
  for (bool threaded : {false, true}) {
    for (const auto& c : cases) {
      TMyPicShow show;
      Load(show);
      show.SetThreaded(threaded);
      show.SetStep(c.step);
      TRecorder rec;
      rec.Attach(show);
      show.Execute();
      // Without a thread the run is already over here and the wait ends at once. Progress 0 is not
      // in the expected frames because a new control already stands at 0.
      PumpUntil([&] { return !show.Busy(); });
      std::vector<int> want = c.frames;
      if (want.empty())
        for (int p = 4; p <= 100; p += 4) want.push_back(p);
      EXPECT_EQ(rec.frames, want) << "step " << c.step << " threaded " << threaded;
      EXPECT_EQ(rec.completes, 1);
      EXPECT_TRUE(ShowsPicture(show));
      EXPECT_FALSE(show.Busy());
    }
  }
}

TEST(PictureShow, ThreadedExecuteReturnsBeforeTheFirstStep) {
  TMyPicShow show;
  Load(show);
  TRecorder rec;
  rec.Attach(show);
  show.Execute();
  EXPECT_TRUE(show.Busy());
  // No step may be drawn inside Execute itself; the 25 frames, from the default step of 4, come
  // once events are processed.
  EXPECT_TRUE(rec.frames.empty());
  PumpUntil([&] { return rec.completes > 0; });
  EXPECT_EQ(rec.frames.size(), 25u);
}

TEST(PictureShow, ReverseRunStartsOnThePictureAndEndsOnTheOldImage) {
  TMyPicShow show;
  Load(show);
  show.SetThreaded(false);
  show.SetReverse(true);
  show.SetStep(40);
  std::vector<bool> fullAt;
  show.OnProgress = [&](QObject*) { fullAt.push_back(ShowsPicture(show)); };
  show.Execute();
  // The step after 20 would be -20 and is cut to 0, which gives the fourth frame.
  EXPECT_EQ(fullAt, (std::vector<bool>{true, false, false, false}));  // 100, 60, 20, 0
  EXPECT_EQ(show.Progress(), 0);
  EXPECT_TRUE(ShowsOldImage(show));
}

TEST(PictureShow, CustomStyleWithoutHandlerJumpsToTheEndEitherWay) {
  for (bool reverse : {false, true}) {
    TMyPicShow show;
    Load(show);
    show.SetThreaded(false);
    // Style 0 leaves the drawing to OnCustomDraw. With no handler set there is nothing to draw in
    // between, so the run must still finish, complete once and leave the proper end image.
    show.SetStyle(0);
    show.SetReverse(reverse);
    TRecorder rec;
    rec.Attach(show);
    show.Execute();
    EXPECT_FALSE(show.Busy()) << reverse;
    EXPECT_EQ(rec.completes, 1) << reverse;
    EXPECT_EQ(show.Progress(), reverse ? 0 : 100);
    EXPECT_TRUE(reverse ? ShowsOldImage(show) : ShowsPicture(show));
  }
}

TEST(PictureShow, CustomHandlerIsTheOnlyDrawingBelowAHundred) {
  TMyPicShow show;
  Load(show);
  show.SetStyle(0);
  // A manual run can be held at 50, below the end where the whole picture would be shown.
  show.SetManual(true);
  int calls = 0;
  show.OnCustomDraw = [&](QObject*, TBitmap32* picture, TBitmap32* screen) {
    ++calls;
    screen->SetPixel(0, 0, picture->GetPixel(5, 5));
  };
  show.Execute();
  show.SetProgress(50);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(show.Screen()->GetPixel(0, 0), show.Picture()->GetPixel(5, 5));
  // The handler wrote one pixel; its neighbour still has the old colour, so the control added no
  // drawing of its own.
  EXPECT_EQ(show.Screen()->GetPixel(1, 0) & 0xFFFFFF, 0x112233u);
}

TEST(PictureShow, StopWithoutThreadFiresNoCompletionWithThreadItFollows) {
  {
    TMyPicShow show;
    Load(show);
    show.SetThreaded(false);
    TRecorder rec;
    show.OnComplete = [&](QObject*) { ++rec.completes; };
    show.OnProgress = [&](QObject*) {
      rec.frames.push_back(show.Progress());
      // 12 is the third step of 4. Stop is called from inside the loop that Execute is running,
      // and that loop must end without another frame.
      if (show.Progress() == 12) show.Stop();
    };
    show.Execute();
    EXPECT_EQ(rec.frames.back(), 12);
    EXPECT_EQ(rec.completes, 0);
    EXPECT_FALSE(show.Busy());
  }
  {
    TMyPicShow show;
    Load(show);
    show.SetDelay(30);
    TRecorder rec;
    rec.Attach(show);
    show.Execute();
    PumpUntil([&] { return rec.frames.size() >= 2; });
    show.Stop();
    EXPECT_EQ(rec.completes, 0);  // not yet: the completion follows Stop
    const size_t framesAtStop = rec.frames.size();
    PumpUntil([&] { return rec.completes > 0; });
    EXPECT_EQ(rec.completes, 1);
    EXPECT_EQ(rec.frames.size(), framesAtStop);
    EXPECT_FALSE(show.Busy());
  }
}

TEST(PictureShow, ManualRunIsDrivenByTheCaller) {
  TMyPicShow show;
  Load(show);
  show.SetManual(true);
  TRecorder rec;
  rec.Attach(show);
  show.Execute();
  EXPECT_TRUE(show.Busy());
  // A manual run must not advance by itself, even though the control is threaded by default.
  PumpUntil([] { return false; }, 100);
  EXPECT_TRUE(rec.frames.empty());
  show.SetProgress(50);
  show.SetProgress(50);   // the same value draws nothing
  show.SetProgress(120);  // taken as 100
  EXPECT_EQ(rec.frames, (std::vector<int>{50, 100}));
  EXPECT_TRUE(ShowsPicture(show));
  show.Clear();  // does nothing during a run
  EXPECT_FALSE(show.Screen()->Empty());
  // Reaching 100 by hand did not end the run, so Stop is needed before Clear can empty the screen.
  show.Stop();
  EXPECT_FALSE(show.Busy());
  EXPECT_EQ(rec.completes, 0);
  show.Clear();
  EXPECT_TRUE(show.Screen()->Empty());
}

TEST(PictureShow, ManualDuringAThreadedRunHoldsItAndReleasingItGoesOn) {
  TMyPicShow show;
  Load(show);
  show.SetStep(20);
  show.SetDelay(20);
  TRecorder rec;
  rec.Attach(show);
  show.Execute();
  PumpUntil([&] { return rec.frames.size() >= 2; });
  show.SetManual(true);
  // A step may still be under way when Manual is set, so the frames are counted once stepping has
  // ended. Busy stays true while the run is held.
  PumpUntil([&] { return !show.Stepping(); });
  const size_t held = rec.frames.size();
  PumpUntil([] { return false; }, 100);
  EXPECT_TRUE(show.Busy());
  EXPECT_EQ(rec.frames.size(), held);
  EXPECT_EQ(rec.completes, 0);
  show.SetManual(false);
  PumpUntil([&] { return rec.completes > 0; });
  // The run goes on from the value where it was held: no step is repeated or left out.
  EXPECT_EQ(rec.frames, (std::vector<int>{20, 40, 60, 80, 100}));
  EXPECT_EQ(rec.completes, 1);
  EXPECT_FALSE(show.Busy());
}

TEST(PictureShow, UndrawnStyleKeepsShowingTheOldImage) {
  TMyPicShow show;
  Load(show);
  show.SetThreaded(false);
  show.SetStyle(136);
  TRecorder rec;
  rec.Attach(show);
  show.Execute();
  EXPECT_EQ(rec.frames.size(), 25u);
  // Progress goes through all 25 steps to 100, yet for this style reaching 100 does not bring the
  // picture onto the screen.
  EXPECT_TRUE(ShowsOldImage(show));
}

TEST(PictureShow, ClearingBusyEndsTheSteppingSoASecondRunStepsAlone) {
  TMyPicShow show;
  TRecorder rec;
  StartQuarterSteps(show, rec);
  show.SetBusy(false);  // as the album builder does
  EXPECT_FALSE(show.Stepping());
  rec.frames.clear();
  show.Execute();  // back to 0 from 25, then its own steps only
  PumpUntil([&] { return rec.completes > 0; });
  // A step or completion left over from the first run would turn up during this wait and spoil the
  // counts below.
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(rec.frames, (std::vector<int>{0, 25, 50, 75, 100}));
  EXPECT_EQ(rec.completes, 1);
}

// Only clearing Busy ends a run: setting it again while the run steps leaves the run going to its
// end, with every step and one completion.
TEST(PictureShow, SettingBusyDuringARunKeepsItStepping) {
  TMyPicShow show;
  TRecorder rec;
  StartQuarterSteps(show, rec);
  show.SetBusy(true);
  EXPECT_TRUE(show.Stepping());
  PumpUntil([&] { return rec.completes > 0; });
  EXPECT_EQ(rec.frames, (std::vector<int>{25, 50, 75, 100}));
  EXPECT_EQ(rec.completes, 1);
  EXPECT_FALSE(show.Busy());
  EXPECT_TRUE(ShowsPicture(show));
}

TEST(PictureShow, DestroyingTheControlDuringARunLeavesNothingQueued) {
  int completes = 0;
  {
    auto* show = new TMyPicShow;
    Load(*show);
    show->SetDelay(30);
    show->OnComplete = [&](QObject*) { ++completes; };
    show->Execute();
    PumpUntil([&] { return show->Progress() >= 8; });
    show->Stop();  // its completion is now queued
    delete show;
  }
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(completes, 0);
  // Without a thread: a handler deletes the control in the middle of the loop.
  auto* show = new TMyPicShow;
  Load(*show);
  show->SetThreaded(false);
  show->SetDelay(20);
  QPointer<TMyPicShow> guard(show);
  // The timer can fire only if Execute processes events while it waits between steps. At 5 ms it
  // comes early in a run of 25 steps with 20 ms delays, so Execute has to notice that its object
  // is gone. Afterwards only the guard may be read.
  QTimer::singleShot(5, [show] { delete show; });
  show->Execute();
  EXPECT_TRUE(guard.isNull());
}

TEST(PictureShow, OldImageIsWhatTheControlShowed) {
  TMyPicShow show;
  Load(show);
  show.SetThreaded(false);
  show.Execute();
  ASSERT_TRUE(ShowsPicture(show));
  // A second run from a new picture starts from the first one.
  TBitmap32 second;
  second.SetSize(40, 20);
  second.Clear(0xFF102030u);
  show.SetPicture(&second);
  show.SetManual(true);
  // Execute takes what the screen shows now, the first picture, as the old image of this run.
  show.Execute();
  show.SetStyle(5);
  show.SetProgress(50);
  EXPECT_EQ(show.Screen()->GetPixel(10, 5), 0xFF102030u);
  EXPECT_NE(show.Screen()->GetPixel(30, 5), 0xFF102030u);
  // At progress 50 this pixel still belongs to the first picture: 30 * 6 = 180, 5 * 11 = 55 and 30
  // + 5 + 1 = 36.
  EXPECT_EQ(show.Screen()->GetPixel(30, 5) & 0xFFFFFF, (uint32_t(30 * 6) << 16 | uint32_t(5 * 11) << 8 | 36u));
}

TEST(PictureShow, PictureChangesNotifyOnceAndSizeTheControl) {
  TMyPicShow show;
  int changes = 0;
  show.OnChange = [&](QObject*) { ++changes; };
  TBitmap32 pic;
  pic.SetSize(37, 23);
  show.SetPicture(&pic);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(show.width(), 37);
  EXPECT_EQ(show.height(), 23);
  show.SetAutoSize(false);
  show.Picture()->SetSize(50, 10);  // a change made through the picture itself
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(show.width(), 37);
  show.SetAutoSize(true);
  // Switching the automatic size on again applies the picture's present width at once, without a
  // new change to the picture.
  EXPECT_EQ(show.width(), 50);
}

// A 30 x 25 background whose every pixel differs from its neighbours.
void FillBackground(TBitmap32& bg) {
  bg.SetSize(30, 25);
  for (int32_t y = 0; y < 25; ++y)
    for (int32_t x = 0; x < 30; ++x)
      bg.SetPixel(x, y, 0xFF000000u | uint32_t(200 - x) << 16 | uint32_t(y * 3) << 8 | 77u);
}

TEST(PictureShow, PaintingTilesTheBackgroundAndCentresTheFrame) {
  TMyPicShow show;
  Load(show);
  show.SetThreaded(false);
  show.SetAutoSize(false);
  show.resize(100, 60);
  show.SetCenter(true);
  // A 30 x 25 background: it also sets the frame's size, so the picture is cut to 30 x 25.
  TBitmap32 bg;
  FillBackground(bg);
  show.SetBgPicture(&bg);
  show.Execute();
  ASSERT_EQ(show.Screen()->Width(), 30);
  // (100 - 30) / 2 = 35 and (60 - 25) / 2 = 17, rounded down; right and bottom are exclusive.
  EXPECT_EQ(show.PictureRect(), (TRect{35, 17, 65, 42}));
  show.RenderPaintBuffer();
  const TBitmap32& buf = show.PaintBuffer();
  EXPECT_EQ(buf.GetPixel(0, 0), bg.GetPixel(0, 0));
  EXPECT_EQ(buf.GetPixel(31, 26), bg.GetPixel(1, 1));  // the second tile across and down
  EXPECT_EQ(buf.GetPixel(99, 59), bg.GetPixel(9, 9));  // 99 = 3 * 30 + 9, 59 = 2 * 25 + 9
  EXPECT_EQ(buf.GetPixel(35, 17), show.Picture()->GetPixel(0, 0));
  // 64 - 35 = 29 and 36 - 17 = 19: the last column of the frame and the last row of the picture.
  EXPECT_EQ(buf.GetPixel(64, 36), show.Picture()->GetPixel(29, 19));
  EXPECT_EQ(buf.GetPixel(64, 41) & 0xFFFFFF, 0x112233u);  // below the 20 rows of the picture
  // Stretched: the frame covers the whole client area.
  show.SetStretch(true);
  show.RenderPaintBuffer();
  EXPECT_EQ(buf.GetPixel(0, 0), show.Picture()->GetPixel(0, 0));
  EXPECT_EQ(buf.GetPixel(99, 44), show.Picture()->GetPixel(29, 18));  // 44 * 25 / 60 = 18.3
  // 59 * 25 / 60 = 24.6, so this is frame row 24, below the picture's 20 rows.
  EXPECT_EQ(buf.GetPixel(99, 59) & 0xFFFFFF, 0x112233u);
}

// Without a picture the background alone is painted: stretched over the client area, or centred
// in it with the colour around.
TEST(PictureShow, TheBackgroundIsStretchedOrCentredByItsMode) {
  TMyPicShow show;
  show.SetAutoSize(false);
  show.resize(100, 60);
  show.SetColor(0x332211);  // red 0x11, green 0x22, blue 0x33
  TBitmap32 bg;
  FillBackground(bg);
  show.SetBgPicture(&bg);
  // The reference is taken once and read after both renderings, so RenderPaintBuffer must go on
  // using the same bitmap object.
  const TBitmap32& buf = show.PaintBuffer();

  show.SetBgMode(bmCentered);
  show.RenderPaintBuffer();
  // (100 - 30) div 2 = 35 across, (60 - 25) div 2 = 17 down.
  EXPECT_EQ(buf.GetPixel(35, 17), bg.GetPixel(0, 0));
  EXPECT_EQ(buf.GetPixel(64, 41), bg.GetPixel(29, 24));
  // One point just outside each edge of the centred background: left, top, right and bottom.
  for (const QPoint outside : {QPoint(34, 17), QPoint(35, 16), QPoint(65, 41), QPoint(64, 42)})
    EXPECT_EQ(buf.GetPixel(outside.x(), outside.y()) & 0xFFFFFF, 0x112233u) << outside.x() << "," << outside.y();

  show.SetBgMode(bmStretched);
  show.RenderPaintBuffer();
  EXPECT_EQ(buf.GetPixel(0, 0), bg.GetPixel(0, 0));
  // 99 * 30 / 100 = 29.7 and 59 * 25 / 60 = 24.6, cut to the last pixel of the background.
  EXPECT_EQ(buf.GetPixel(99, 59), bg.GetPixel(29, 24));
}

}  // namespace
}  // namespace brm
