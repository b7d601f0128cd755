#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <utility>
#include <vector>

#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/document_host_double.h"
#include "document/layer_commands.h"
#include "platform/alerts.h"
#include "raster/bitmap_layer.h"
#include "views/image32.h"

namespace brm {
namespace {

using testing_tools::TDocumentHostDouble;

// Frame i (from 0) is filled with a colour that differs from every other frame in every channel.
uint32_t FrameColor(int32_t i) {
  return 0xFF000000u | uint32_t(10 + 40 * i) << 16 | uint32_t(200 - 30 * i) << 8 | uint32_t(7 + 13 * i);
}

struct Animation {
  TDocumentHostDouble host;
  std::unique_ptr<TChildForm> form;
  explicit Animation(int32_t frames) {
    host.S.PaperColor = 0xFF6A5B4Cu;
    form = std::make_unique<TChildForm>(&host);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->IsAnimation = 1;
    form->ImgView321->Bitmap()->SetSize(4, 3);
    for (int32_t i = 0; i < frames; ++i) {
      TBitmapLayer* f = AddLayer(*form, "Frame " + std::to_string(i + 1));
      f->Bitmap()->Clear(FrameColor(i));
      f->FrameDelay = 3 + i;
    }
    Strip().HomeBtnClick();
  }
  TAnimationStrip& Strip() { return *form->AniPanel; }
  int32_t ActiveIndex() const { return form->Image322->Layers()->IndexOf(form->ActiveLayer); }
  void Show(int32_t number) { Strip().SpinEdit6.SetValue(number); }
};

// The six playing buttons show six different pictures: "Play" and "Next frame" must not look alike.
TEST(AnimationFrames, ThePlayingButtonsLookDifferent) {
  Animation a(2);
  TAnimationStrip& s = a.Strip();
  const std::vector<QToolButton*> buttons = {s.HomeBtn, s.LeftBtn, s.VcrPlay, s.vcrstop, s.RightBtn, s.EndBtn};
  std::vector<QImage> pictures;
  for (QToolButton* b : buttons) {
    SCOPED_TRACE(b->toolTip().toStdString());
    ASSERT_FALSE(b->icon().isNull());
    pictures.push_back(b->icon().pixmap(16, 16).toImage());
    for (size_t i = 0; i + 1 < pictures.size(); ++i) EXPECT_NE(pictures[i], pictures.back()) << "like button " << i;
  }
}

// In a document window of the usual width every control of the strip is in sight, the frame
// counter with all its digits.
TEST(AnimationFrames, TheWholeStripFitsAnOrdinaryWindow) {
  Animation a(12);
  a.Strip().EndBtnClick();
  a.Strip().show();
  a.form->resize(300, 420);
  a.form->show();
  QCoreApplication::processEvents();
  TAnimationStrip& s = a.Strip();
  EXPECT_EQ(s.Label12->text().toStdString(), "Frame 12/12");
  for (QWidget* w : s.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!w->isVisible()) continue;
    SCOPED_TRACE(w->toolTip().toStdString() + w->property("text").toString().toStdString());
    EXPECT_GE(w->x(), 0);
    EXPECT_LE(w->geometry().right(), s.width() - 1);
    EXPECT_GE(w->width(), w->sizeHint().width());
  }
}

TEST(AnimationFrames, NextAndPreviousWrapAround) {
  struct Case {
    int32_t from;
    bool next;
    int32_t shows;
  };
  for (const Case c : {Case{5, true, 1}, Case{1, false, 5}, Case{2, true, 3}, Case{3, false, 2}}) {
    Animation a(5);
    a.Show(c.from);
    ASSERT_EQ(a.ActiveIndex(), c.from - 1);
    if (c.next)
      a.Strip().RightBtnClick();
    else
      a.Strip().LeftBtnClick();
    EXPECT_EQ(a.ActiveIndex(), c.shows - 1) << c.from << (c.next ? " next" : " previous");
    EXPECT_EQ(a.Strip().SpinEdit6.Value, c.shows);
    EXPECT_EQ(a.form->ActiveLayer->Name.substr(0, 2), "++");
    EXPECT_TRUE(a.form->ActiveLayer->Selected());
    EXPECT_EQ(a.Strip().SpinEdit7.Value, 3 + c.shows - 1) << "the delay of the shown frame";
    EXPECT_EQ(a.Strip().Label12->text().toStdString(), "Frame " + std::to_string(c.shows) + "/5");
    for (int32_t i = 0; i < 5; ++i)
      if (i != c.shows - 1) {
        EXPECT_FALSE(a.form->ImageLayer(i)->Selected()) << i;
      }
  }
}

TEST(AnimationFrames, FirstAndLast) {
  Animation a(4);
  a.Strip().EndBtnClick();
  EXPECT_EQ(a.ActiveIndex(), 3);
  EXPECT_EQ(a.Strip().SpinEdit6.Value, 4);
  a.Strip().HomeBtnClick();
  EXPECT_EQ(a.ActiveIndex(), 0);
  EXPECT_EQ(a.Strip().SpinEdit6.Value, 1);
}

TEST(AnimationFrames, AddOnFrameThreeOfFiveInsertsABlankPaperFrameThere) {
  Animation a(5);
  a.Show(3);
  a.host.LayersPanelVisible = false;
  a.host.LayersCaption.clear();
  a.Strip().SpeedButton21Click();
  ASSERT_EQ(a.form->ImageLayerCount(), 6);
  // The layers palette comes up listing the frames.
  EXPECT_TRUE(a.host.LayersPanelVisible);
  EXPECT_EQ(a.host.LayersCaption, "Frames");
  TBitmapLayer* added = a.form->ImageLayer(2);
  EXPECT_EQ(a.form->ActiveLayer, added);
  EXPECT_EQ(LayerDisplayName(added->Name), "Frame 6");
  EXPECT_EQ(added->Bitmap()->GetPixel(0, 0), 0xFF6A5B4Cu);
  EXPECT_EQ(added->Bitmap()->GetPixel(3, 2), 0xFF6A5B4Cu);
  const int32_t oldOrder[] = {0, 1, -1, 2, 3, 4};
  for (int32_t i = 0; i < 6; ++i)
    if (oldOrder[i] >= 0) {
      EXPECT_EQ(a.form->ImageLayer(i)->Bitmap()->GetPixel(1, 1), FrameColor(oldOrder[i])) << i;
      EXPECT_EQ(a.form->ImageLayer(i)->Tag, i);
    }
  EXPECT_EQ(a.Strip().SpinEdit6.Value, 3);
  EXPECT_EQ(a.Strip().SpinEdit6.Max, 6);
  EXPECT_TRUE(a.form->Modified);
}

TEST(AnimationFrames, DuplicatePutsTheCopyAfterTheCurrentFrameAndShowsIt) {
  struct Case {
    int32_t current;
    int32_t copyAt;
  };
  for (const Case c : {Case{3, 3}, Case{5, 5}, Case{1, 1}}) {
    Animation a(5);
    a.Show(c.current);
    a.Strip().DupBtnClick();
    ASSERT_EQ(a.form->ImageLayerCount(), 6);
    EXPECT_EQ(a.ActiveIndex(), c.copyAt) << c.current;
    EXPECT_EQ(a.Strip().SpinEdit6.Value, c.copyAt + 1);
    EXPECT_EQ(a.form->ActiveLayer->Bitmap()->GetPixel(2, 1), FrameColor(c.current - 1));
    EXPECT_EQ(a.form->ActiveLayer->FrameDelay, 10) << "only the pixels are copied";
    EXPECT_EQ(a.form->ImageLayer(c.copyAt - 1)->Bitmap()->GetPixel(2, 1), FrameColor(c.current - 1));
    if (c.copyAt < 5) {
      EXPECT_EQ(a.form->ImageLayer(c.copyAt + 1)->Bitmap()->GetPixel(2, 1), FrameColor(c.current));
    }
  }
}

// The view is put out of use only while frames move: after a frame is added or copied, at the
// start, in the middle or at the end of the strip, it takes the mouse again.
TEST(AnimationFrames, AddingOrCopyingAFrameGivesTheViewBack) {
  const std::vector<std::pair<const char*, void (TAnimationStrip::*)()>> actions = {
      {"add", &TAnimationStrip::SpeedButton21Click}, {"duplicate", &TAnimationStrip::DupBtnClick}};
  for (const auto& [what, action] : actions)
    for (const int32_t current : {1, 2, 3}) {
      Animation a(3);
      a.Show(current);
      ASSERT_TRUE(a.form->ImgView321->isEnabled());
      (a.Strip().*action)();
      ASSERT_EQ(a.form->ImageLayerCount(), 4);
      EXPECT_TRUE(a.form->ImgView321->isEnabled()) << what << " on frame " << current;
    }
}

// The colour the edit view shows in the middle of the picture, as it paints itself now.
uint32_t ShownColour(TChildForm& form) {
  const QImage shot = form.ImgView321->grab().toImage();
  const TRect r = form.ImgView321->GetBitmapRect();
  return shot.pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2) | 0xFF000000u;
}

// Every way of stepping to another frame (the strip's buttons, the frame spin, playback and
// deleting a frame) shows that frame in the view at once, without waiting for another event.
TEST(AnimationFrames, TheViewShowsTheSteppedToFrameAtOnce) {
  Animation a(4);
  a.form->ImgView321->resize(120, 90);
  ASSERT_EQ(ShownColour(*a.form), FrameColor(0));
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"next", [&] { a.Strip().RightBtnClick(); }},    {"next", [&] { a.Strip().RightBtnClick(); }},
      {"previous", [&] { a.Strip().LeftBtnClick(); }}, {"last", [&] { a.Strip().EndBtnClick(); }},
      {"first", [&] { a.Strip().HomeBtnClick(); }},    {"spin", [&] { a.Show(3); }},
  };
  for (const auto& [what, step] : steps) {
    step();
    EXPECT_EQ(ShownColour(*a.form), FrameColor(a.ActiveIndex())) << what;
  }
  a.Strip().VcrPlayClick();
  for (int32_t tick = 0; tick < 3; ++tick) {
    a.Strip().Timer1Timer();
    EXPECT_EQ(ShownColour(*a.form), FrameColor(a.ActiveIndex())) << "tick " << tick;
  }
  a.Strip().vcrstopClick();
  a.Show(2);
  ASSERT_EQ(ShownColour(*a.form), FrameColor(1));
  TPromptRecorder recorder;
  recorder.Answers.push_back(mrYes);
  a.Strip().DelBtnClick();
  ASSERT_EQ(a.form->ImageLayerCount(), 3);
  ASSERT_EQ(a.form->ActiveLayer, a.form->ImageLayer(0));
  EXPECT_EQ(ShownColour(*a.form), FrameColor(0)) << "deleted: frame 1 shows";
}

// The side panel's preview follows the frame shown, a new blank frame and a copy included.
TEST(AnimationFrames, ThePreviewShowsTheFrameShown) {
  Animation a(4);
  auto previewed = [&] { return a.form->PaintBox2->Picture.GetPixelS(1, 1); };
  ASSERT_EQ(a.form->ActiveLayer->Bitmap()->GetPixelS(1, 1), FrameColor(0));
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"next", [&] { a.Strip().RightBtnClick(); }},     {"next", [&] { a.Strip().RightBtnClick(); }},
      {"previous", [&] { a.Strip().LeftBtnClick(); }},  {"last", [&] { a.Strip().EndBtnClick(); }},
      {"first", [&] { a.Strip().HomeBtnClick(); }},     {"spin", [&] { a.Show(3); }},
      {"add", [&] { a.Strip().SpeedButton21Click(); }}, {"next", [&] { a.Strip().RightBtnClick(); }},
      {"duplicate", [&] { a.Strip().DupBtnClick(); }},
  };
  for (const auto& [what, step] : steps) {
    step();
    EXPECT_EQ(previewed(), a.form->ActiveLayer->Bitmap()->GetPixelS(1, 1)) << what;
  }
  // The added frame is paper, the others keep their colours: the preview did change.
  a.Show(3);
  EXPECT_EQ(previewed(), 0xFF6A5B4Cu);
}

// The strip never names a frame 0: First on the only frame, and deleting frame 1 of two, show
// "Frame 1/1".
TEST(AnimationFrames, TheOnlyFrameIsFrameOneOfOne) {
  {
    Animation a(1);
    a.Strip().HomeBtnClick();
    EXPECT_EQ(a.Strip().Label12->text().toStdString(), "Frame 1/1");
    EXPECT_EQ(a.Strip().SpinEdit6.Value, 1);
  }
  {
    Animation a(2);
    TPromptRecorder recorder;
    recorder.Answers.push_back(mrYes);
    a.Strip().DelBtnClick();
    ASSERT_EQ(a.form->ImageLayerCount(), 1);
    EXPECT_EQ(a.Strip().Label12->text().toStdString(), "Frame 1/1");
    EXPECT_EQ(a.Strip().SpinEdit6.Value, 1);
    // A frame added after it is frame 2 of 2 once shown, the first still frame 1.
    a.Strip().SpeedButton21Click();
    ASSERT_EQ(a.form->ImageLayerCount(), 2);
    a.Strip().HomeBtnClick();
    EXPECT_EQ(a.Strip().Label12->text().toStdString(), "Frame 1/2");
    a.Strip().EndBtnClick();
    EXPECT_EQ(a.Strip().Label12->text().toStdString(), "Frame 2/2");
  }
}

TEST(AnimationFrames, DelayIntervals) {
  struct Case {
    int32_t delay, ms;
  };
  // The product is taken in 64 bits: 40,000,000 x 1000 does not fit 32.
  for (const Case c : {Case{0, 1}, Case{6, 100}, Case{10, 166}, Case{-5, 1}, Case{60, 1000}, Case{40000000, 666666666}})
    EXPECT_EQ(FrameDelayInterval(c.delay), c.ms) << c.delay;
}

TEST(AnimationFrames, PlaybackStartsAfterPlayFrameAndStops) {
  Animation a(3);
  a.Strip().SpinEdit7.SetValue(6);
  a.Strip().VcrPlayClick();
  EXPECT_TRUE(a.Strip().Playing());
  EXPECT_TRUE(a.Strip().Timer1->isActive());
  EXPECT_EQ(a.Strip().Timer1->interval(), 100);
  // PlayFrame starts at 1, so the first tick shows frame 3 (index 2); then it wraps to frame 1.
  a.Strip().Timer1Timer();
  EXPECT_EQ(a.ActiveIndex(), 2);
  EXPECT_EQ(a.Strip().Timer1->interval(), FrameDelayInterval(3 + 2));
  a.Strip().Timer1Timer();
  EXPECT_EQ(a.ActiveIndex(), 0);
  EXPECT_EQ(a.Strip().SpinEdit6.Value, 1) << "playback leaves the spin alone";
  a.Strip().vcrstopClick();
  EXPECT_FALSE(a.Strip().Playing());
  EXPECT_FALSE(a.Strip().Timer1->isActive());
  a.Strip().Timer1Timer();
  EXPECT_EQ(a.ActiveIndex(), 0) << "no advance once stopped";
}

TEST(AnimationFrames, DeleteAsksAndKeepsTheLastFrame) {
  {
    Animation a(1);
    TPromptRecorder recorder;
    a.Strip().DelBtnClick();
    EXPECT_TRUE(recorder.Records.empty());
    EXPECT_EQ(a.form->ImageLayerCount(), 1);
    EXPECT_EQ(a.Strip().SpinEdit6.Max, 1);
    EXPECT_FALSE(a.form->Modified);
  }
  {
    Animation a(3);
    TPromptRecorder recorder;
    recorder.Answers.push_back(mrNo);
    a.Strip().DelBtnClick();
    ASSERT_EQ(recorder.Records.size(), 1u);
    EXPECT_EQ(recorder.Records[0].Caption, "Delete Frame");
    EXPECT_EQ(recorder.Records[0].Text, "Do you wish to Delete Frame 1?");
    EXPECT_EQ(a.form->ImageLayerCount(), 3);
    recorder.Answers.push_back(mrYes);
    a.Strip().DelBtnClick();
    ASSERT_EQ(a.form->ImageLayerCount(), 2);
    EXPECT_EQ(a.ActiveIndex(), 0);
    EXPECT_EQ(a.form->ActiveLayer->Bitmap()->GetPixel(0, 0), FrameColor(1)) << "the former frame 2 is current";
    EXPECT_EQ(a.Strip().SpinEdit6.Max, 2);
    EXPECT_TRUE(a.form->Modified);
  }
}

// Deleting a frame, whichever it is, leaves frame 1 the active frame and the only selected one,
// with "++" before its name and "--" before every other.
TEST(AnimationFrames, DeletingAFrameLeavesFrameOneTheOnlySelectedOne) {
  for (const int32_t gone : {0, 1, 3}) {
    SCOPED_TRACE(gone);
    Animation a(4);
    a.form->ActiveLayer = a.form->ImageLayer(gone);
    for (int32_t i = 0; i < 4; ++i) a.form->ImageLayer(i)->SetSelected(i == gone);
    ASSERT_TRUE(DeleteCurrentLayer(*a.form));
    ASSERT_EQ(a.form->ImageLayerCount(), 3);
    EXPECT_EQ(a.ActiveIndex(), 0);
    EXPECT_EQ(a.form->ActiveLayer->Bitmap()->GetPixel(1, 1), FrameColor(gone == 0 ? 1 : 0));
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(a.form->ImageLayer(i)->Selected(), i == 0) << "frame " << i + 1;
      EXPECT_EQ(a.form->ImageLayer(i)->Name.substr(0, 2), i == 0 ? "++" : "--") << "frame " << i + 1;
      EXPECT_EQ(a.form->ImageLayer(i)->Tag, i);
    }
  }
}

// Deleting frame 1 of two leaves the spin at 0 (its bounds meet at 1, so it does not clamp);
// Add and Duplicate then work on the one frame shown: Add puts the blank frame before it,
// Duplicate puts the copy after it, and no error reaches the user.
TEST(AnimationFrames, AddAndDuplicateAfterDeletingFrameOneOfTwo) {
  for (bool duplicate : {false, true}) {
    SCOPED_TRACE(duplicate ? "duplicate" : "add");
    Animation a(2);
    TPromptRecorder recorder;
    recorder.Answers.push_back(mrYes);
    a.Strip().DelBtn->click();
    ASSERT_EQ(a.form->ImageLayerCount(), 1);
    EXPECT_EQ(a.form->ActiveLayer->Bitmap()->GetPixel(0, 0), FrameColor(1));
    (duplicate ? a.Strip().DupBtn : a.Strip().SpeedButton21)->click();
    EXPECT_EQ(recorder.Records.size(), 1u) << "only the delete question";
    ASSERT_EQ(a.form->ImageLayerCount(), 2);
    const int32_t made = duplicate ? 1 : 0;
    EXPECT_EQ(a.ActiveIndex(), made);
    EXPECT_EQ(a.form->ImageLayer(made)->Bitmap()->GetPixel(1, 1), duplicate ? FrameColor(1) : 0xFF6A5B4Cu);
    EXPECT_EQ(a.form->ImageLayer(1 - made)->Bitmap()->GetPixel(1, 1), FrameColor(1));
    EXPECT_EQ(a.Strip().SpinEdit6.Value, made + 1);
    EXPECT_EQ(a.Strip().SpinEdit6.Max, 2);
    EXPECT_EQ(a.Strip().Label12->text().toStdString(), "Frame " + std::to_string(made + 1) + "/2");
  }
}

}  // namespace
}  // namespace brm
