#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/document_host_double.h"
#include "document/frame_effects.h"
#include "document/layer_commands.h"
#include "platform/alerts.h"
#include "raster/bitmap_layer.h"
#include "raster/effects.h"
#include "shared/controls/picture_show.h"
#include "views/image32.h"

namespace brm {
namespace {

using testing_tools::TDocumentHostDouble;

// Frame i (from 0) has a colour that tells it apart, a pattern in its first row (so a blur
// changes it) and delay 3 + i.
struct FxAnimation {
  TDocumentHostDouble host;
  std::unique_ptr<TChildForm> form;
  TBitmap32 work;
  static uint32_t Colour(int32_t i) {
    return 0xFF000000u | uint32_t(10 + 40 * i) << 16 | uint32_t(200 - 30 * i) << 8 | 9u;
  }
  explicit FxAnimation(int32_t frames, int32_t w = 6, int32_t h = 5) {
    host.S.PaperColor = 0xFF6A5B4Cu;
    form = std::make_unique<TChildForm>(&host);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->IsAnimation = 1;
    form->ImgView321->Bitmap()->SetSize(w, h);
    for (int32_t i = 0; i < frames; ++i) {
      TBitmapLayer* f = AddLayer(*form, "Frame " + std::to_string(i + 1));
      f->Bitmap()->SetSize(w, h);
      f->Bitmap()->Clear(Colour(i));
      f->Bitmap()->SetPixel(0, 0, 0xFFFFFFFFu);
      f->FrameDelay = 3 + i;
    }
    form->AniPanel->HomeBtnClick();
  }
  int32_t Count() const { return form->ImageLayerCount(); }
  TBitmap32& Frame(int32_t number) { return *form->ImageLayer(number - 1)->Bitmap(); }
  // The frame number (from 1) each frame's colour came from, read at pixel (3, 3).
  std::vector<int32_t> Order() {
    std::vector<int32_t> order;
    for (int32_t i = 1; i <= Count(); ++i)
      for (int32_t k = 0; k < 10; ++k)
        if (Frame(i).GetPixel(3, 3) == Colour(k)) order.push_back(k + 1);
    return order;
  }
  void Run(const TFrameEffectValues& v) {
    work.Assign(&Frame(v.From));
    RunFrameEffect(*form, work, v);
  }
};

// The source blurred `times` times, each a 5 x 5 pass over the whole picture.
bool BlurredTimesIs(const TBitmap32& picture, const TBitmap32& source, int32_t times);

bool SamePicture(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

bool BlurredTimesIs(const TBitmap32& picture, const TBitmap32& source, int32_t times) {
  TBitmap32 a, b;
  a.Assign(&source);
  for (int32_t i = 0; i < times; ++i) {
    BlurInto(b, a, 1);
    a.Assign(&b);
  }
  return SamePicture(picture, a);
}

TEST(FrameEffects, ReverseReordersTheRangeInEitherDirection) {
  for (const auto& [from, to] : {std::pair{2, 4}, std::pair{4, 2}}) {
    FxAnimation a(5);
    TFrameEffectValues v;
    v.Effect = "Reverse";
    v.From = from;
    v.To = to;
    v.N = 7;  // N does not apply
    a.Run(v);
    EXPECT_EQ(a.Order(), (std::vector<int32_t>{1, 4, 3, 2, 5})) << from << " to " << to;
    EXPECT_TRUE(a.form->Modified);
  }
}

TEST(FrameEffects, BlurMakesNewFramesOrReworksExistingOnes) {
  {
    FxAnimation a(4);
    TBitmap32 original;
    original.Assign(&a.Frame(2));
    TFrameEffectValues v;
    v.Effect = "Blur";
    v.From = v.To = 2;
    v.N = 3;
    a.Run(v);
    ASSERT_EQ(a.Count(), 7);
    // The new frames follow frame 2; frames 3 and 4 move behind them.
    EXPECT_EQ(a.Frame(6).GetPixel(3, 3), FxAnimation::Colour(2));
    EXPECT_EQ(a.Frame(7).GetPixel(3, 3), FxAnimation::Colour(3));
    EXPECT_TRUE(SamePicture(a.Frame(2), original)) << "the From frame itself is kept";
    for (int32_t k = 1; k <= 3; ++k) EXPECT_TRUE(BlurredTimesIs(a.Frame(2 + k), original, k)) << k;
  }
  for (const int32_t n : {3, 5}) {
    // Existing frames only: frames 2 to 4 blurred once each; N = 5 is lowered to 3.
    FxAnimation a(4);
    std::vector<TBitmap32> before(4);
    for (int32_t i = 0; i < 4; ++i) before[size_t(i)].Assign(&a.Frame(i + 1));
    TFrameEffectValues v;
    v.Effect = "Blur";
    v.From = v.To = 2;
    v.N = n;
    v.ExistingOnly = true;
    a.Run(v);
    ASSERT_EQ(a.Count(), 4);
    EXPECT_TRUE(SamePicture(a.Frame(1), before[0]));
    for (int32_t i = 2; i <= 4; ++i) EXPECT_TRUE(BlurredTimesIs(a.Frame(i), before[size_t(i - 1)], 1)) << i;
  }
}

TEST(FrameEffects, DissolveBlendsThePaperInSteps) {
  FxAnimation a(1);
  TFrameEffectValues v;
  v.Effect = "Dissolve";
  v.N = 3;
  a.Run(v);
  ASSERT_EQ(a.Count(), 4);
  // Each copy has the paper blended over the copy before it at 64, 128 and 192.
  TBitmap32 expected, paper;
  expected.Assign(&a.Frame(1));
  paper.SetSize(expected.Width(), expected.Height());
  paper.Clear(0xFF6A5B4Cu);
  paper.SetDrawMode(dmBlend);
  for (int32_t k = 1; k <= 3; ++k) {
    paper.SetMasterAlpha(uint32_t(64 * k));
    paper.DrawToAt(&expected, 0, 0);
    EXPECT_TRUE(SamePicture(a.Frame(1 + k), expected)) << k;
  }
}

TEST(FrameEffects, CurlSizesGrowInEqualSteps) {
  FxAnimation a(1, 40, 30);
  TFrameEffectValues v;
  v.Effect = "Curl Edges";
  v.N = 4;
  v.CurlSize = 100;
  TBitmap32 from;
  from.Assign(&a.Frame(1));
  a.Run(v);
  ASSERT_EQ(a.Count(), 5);
  TBitmap32 expected;
  expected.Assign(&from);
  for (int32_t k = 1; k <= 4; ++k) {
    CurlEdge(expected, from, 0, 25 * k, 255, v.CurlColor, false, false);
    EXPECT_TRUE(SamePicture(a.Frame(1 + k), expected)) << "curl " << 25 * k;
  }
}

TEST(FrameEffects, FrameRangeStopsAtTheLastFrame) {
  struct Case {
    int32_t action, frames, from, n;
    std::vector<int32_t> order;
    std::vector<int32_t> delays;  // empty: not checked
  };
  const std::vector<Case> cases = {
      {3, 5, 2, 3, {1, 2, 3, 4, 5}, {3, 44, 44, 44, 7}},
      {3, 5, 4, 3, {1, 2, 3, 4, 5}, {3, 4, 5, 44, 44}},
      {0, 5, 2, 2, {1, 4, 5}, {}},
      {0, 5, 4, 3, {1, 2, 3}, {}},
      {0, 3, 1, 3, {3}, {}},  // never the only frame left
      {2, 3, 2, 2, {1, 2, 2, 2, 3}, {}},
  };
  for (const Case& c : cases) {
    FxAnimation a(c.frames);
    TFrameEffectValues v;
    v.Effect = "Frame Range";
    v.RangeAction = c.action;
    v.RangeDelay = 44;
    v.From = v.To = c.from;
    v.N = c.n;
    a.Run(v);
    EXPECT_EQ(a.Order(), c.order) << "action " << c.action << " from " << c.from;
    for (size_t i = 0; i < c.delays.size(); ++i)
      EXPECT_EQ(a.form->ImageLayer(int32_t(i))->FrameDelay, c.delays[i]) << i;
    EXPECT_EQ(a.form->AniPanel->SpinEdit6.Max, a.Count());
  }
  // Blank frames take the paper colour.
  FxAnimation a(2);
  TFrameEffectValues v;
  v.Effect = "Frame Range";
  v.RangeAction = 1;
  v.N = 2;
  a.Run(v);
  ASSERT_EQ(a.Count(), 4);
  EXPECT_EQ(a.Frame(2).GetPixel(3, 3), 0xFF6A5B4Cu);
  EXPECT_EQ(a.Frame(3).GetPixel(0, 0), 0xFF6A5B4Cu);
  EXPECT_EQ(a.Frame(4).GetPixel(3, 3), FxAnimation::Colour(1));
}

TEST(FrameEffects, ScrollTextKeepsTheFrameSizeInEveryDirection) {
  for (int32_t dir = 0; dir < 4; ++dir)
    for (const int32_t start : {0, 5}) {
      FxAnimation a(1, 60, 40);
      TFrameEffectValues v;
      v.Effect = "Scroll Text";
      v.ScrollText = "Hi";
      v.ScrollDirection = dir;
      v.ScrollStart = start;
      v.N = 4;
      a.Run(v);
      ASSERT_EQ(a.Count(), 5);
      int32_t changed = 0;
      for (int32_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(a.Frame(i).Width(), 60) << dir;
        EXPECT_EQ(a.Frame(i).Height(), 40) << dir;
        for (int32_t y = 0; y < 40; ++y)
          for (int32_t x = 1; x < 60; ++x) changed += a.Frame(i).GetPixel(x, y) != FxAnimation::Colour(0);
      }
      EXPECT_GT(changed, 0) << "the text shows somewhere, direction " << dir;
    }
}

TEST(FrameEffects, NothingChosenChangesNothingAndAnUnreadableTextureIsReported) {
  FxAnimation a(2);
  TFrameEffectValues v;
  v.Effect = "Filters";  // no filter line chosen
  v.N = 2;
  a.Run(v);
  EXPECT_EQ(a.Count(), 2);
  EXPECT_FALSE(a.form->Modified);

  TPromptRecorder recorder;
  v.Effect = "Texture";
  v.TextureFile = "/nonexistent/texture.bmp";
  a.Run(v);
  EXPECT_EQ(a.Count(), 2) << "no frame is made";
  EXPECT_EQ(recorder.Records.size(), 1u);

  // A parsed filter line runs: the identity kernel leaves the copies equal to the frame.
  v.Effect = "Filters";
  v.FilterLine = "Same,0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,1";
  a.Run(v);
  ASSERT_EQ(a.Count(), 4);
  EXPECT_EQ(a.Frame(2).GetPixel(3, 3), a.Frame(1).GetPixel(3, 3));
}

TEST(FrameEffects, FlashAlternatesWithTheNegative) {
  FxAnimation a(1);
  TFrameEffectValues v;
  v.Effect = "Flash";
  v.N = 2;
  a.Run(v);
  ASSERT_EQ(a.Count(), 3);
  EXPECT_EQ(a.Frame(2).GetPixel(3, 3), ~FxAnimation::Colour(0));
  EXPECT_EQ(a.Frame(3).GetPixel(3, 3), FxAnimation::Colour(0));
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

TEST(FrameEffects, WipeTurnsEachTransitionPictureIntoAFrame) {
  FxAnimation a(1, 40, 30);
  TFrameEffectValues v;
  v.Effect = "Wipe";
  v.N = 4;
  v.WipeStyle = 1;
  // The window's own transition control plays the wipe, shown at the picture's size while it runs
  // and hidden again when it has finished.
  TMyPicShow* show = a.form->MyPicShow1;
  ASSERT_NE(show, nullptr);
  EXPECT_TRUE(show->isHidden());
  bool shownWhileRunning = false;
  QSize runSize;
  show->OnProgress = [&](QObject*) {
    shownWhileRunning = shownWhileRunning || !show->isHidden();
    runSize = show->size();
  };
  a.Run(v);
  EXPECT_TRUE(shownWhileRunning);
  EXPECT_EQ(runSize, QSize(40, 30));
  EXPECT_TRUE(show->isHidden()) << "hidden when the transition has finished";
  EXPECT_GT(a.Count(), 2) << "the transition's pictures became frames";
  for (int32_t i = 1; i <= a.Count(); ++i) {
    EXPECT_EQ(a.Frame(i).Width(), 40) << i;
    EXPECT_EQ(a.Frame(i).Height(), 30) << i;
  }
}

}  // namespace
}  // namespace brm
