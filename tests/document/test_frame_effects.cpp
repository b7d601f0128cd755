#include <gtest/gtest.h>

#include <functional>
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
#include "raster/frame_warps.h"
#include "raster/picture_turns.h"
#include "raster/text_render.h"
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
    // The view, held still while the frames move, takes input again afterwards.
    EXPECT_TRUE(a.form->ImgView321->isEnabled()) << from << " to " << to;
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

// Frame 1 painted so that every pixel differs from its neighbours (any move, flip or warp shows).
void PaintFxPattern(TBitmap32& b) {
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      b.SetPixel(
          x, y,
          0xFF000000u | uint32_t(x * 23 % 256) << 16 | uint32_t(y * 37 % 256) << 8 | uint32_t((x * y * 11) % 256));
}

TEST(FrameEffects, EachChoiceOfAPageRunsItsOwnRoutineWithItsOwnValues) {
  // Each case sets the page's values; `step` makes the expected picture of target k from the one
  // before it (new copies start from the frame before, so the steps build on each other).
  struct Case {
    const char* what;
    std::function<void(TFrameEffectValues&)> set;
    std::function<void(TBitmap32& expected, TBitmap32& work, int32_t k)> step;
  };
  TBitmap32 scratch;
  const std::vector<Case> cases = {
      {"wave left to right",
       [](TFrameEffectValues& v) { v.Effect = "Wave", v.WaveKind = 0, v.WaveAmplitude = 3, v.WaveLength = 5; },
       [](TBitmap32& e, TBitmap32&, int32_t) { SineLr(3, e, 5); }},
      {"wave top to bottom",
       [](TFrameEffectValues& v) { v.Effect = "Wave", v.WaveKind = 1, v.WaveAmplitude = 3, v.WaveLength = 5; },
       [](TBitmap32& e, TBitmap32&, int32_t) { SineUD(3, e, 5); }},
      // Both ways: the vertical amplitude and horizontal waves are the wave length, the others
      // the amplitude.
      {"wave both ways",
       [](TFrameEffectValues& v) { v.Effect = "Wave", v.WaveKind = 2, v.WaveAmplitude = 3, v.WaveLength = 5; },
       [](TBitmap32& e, TBitmap32&, int32_t) { SineBoth(5, 3, e, 3, 5); }},
      {"pixelize squares", [](TFrameEffectValues& v) { v.Effect = "Pixelize", v.PixelizeShape = 0; },
       [](TBitmap32& e, TBitmap32&, int32_t k) { PixelizeBlocks(k + 1, e); }},
      {"pixelize circles", [](TFrameEffectValues& v) { v.Effect = "Pixelize", v.PixelizeShape = 1; },
       [](TBitmap32& e, TBitmap32& w, int32_t k) { PixelizeShapes(k + 1, e, w, false); }},
      {"pixelize stars", [](TFrameEffectValues& v) { v.Effect = "Pixelize", v.PixelizeShape = 2; },
       [](TBitmap32& e, TBitmap32& w, int32_t k) { PixelizeShapes(k + 1, e, w, true); }},
      {"flip left to right", [](TFrameEffectValues& v) { v.Effect = "Rotate", v.RotateKind = 0; },
       [](TBitmap32& e, TBitmap32&, int32_t) { FlipKeepingAlpha(e, 0); }},
      {"flip top to bottom", [](TFrameEffectValues& v) { v.Effect = "Rotate", v.RotateKind = 1; },
       [](TBitmap32& e, TBitmap32&, int32_t) { FlipKeepingAlpha(e, 1); }},
      {"rotate by degrees", [](TFrameEffectValues& v) { v.Effect = "Rotate", v.RotateKind = 2, v.RotateDegrees = 30; },
       [&scratch](TBitmap32& e, TBitmap32& w, int32_t) {
         scratch.Assign(&e);
         RotateAboutCenter(e, scratch, w, 30);
       }},
      {"motion linear", [](TFrameEffectValues& v) { v.Effect = "Motion", v.MotionAmount = 4, v.MotionAngle = 30; },
       [&scratch](TBitmap32& e, TBitmap32& w, int32_t) {
         MotionBlur(e, w, scratch, 4, 30, 0);
         w.Assign(&e);
       }},
      {"motion zoom",
       [](TFrameEffectValues& v) {
         v.Effect = "Motion", v.MotionAmount = 4, v.MotionAngle = 30, v.MotionZoom = true, v.MotionRadial = true;
       },
       [&scratch](TBitmap32& e, TBitmap32& w, int32_t) {
         MotionBlur(e, w, scratch, 4, 30, 1);
         w.Assign(&e);
       }},
      {"motion radial",
       [](TFrameEffectValues& v) {
         v.Effect = "Motion", v.MotionAmount = 4, v.MotionAngle = 30, v.MotionRadial = true;
       },
       [&scratch](TBitmap32& e, TBitmap32& w, int32_t) {
         scratch.Assign(&e);
         MotionBlur(e, w, scratch, 4, 30, 2);
         w.Assign(&e);
       }},
      // Diffuse light: the picture is its own height map, the light of the given size at the
      // middle, strength 1, over the whole picture; a light without width or height lights nothing.
      {"spotlight diffuse",
       [](TFrameEffectValues& v) {
         v.Effect = "Spotlight", v.SpotGlare = false, v.SpotColor = 0xFFE0C040u, v.SpotX = 6, v.SpotY = 4;
         v.SpotWidth = 7, v.SpotHeight = 3;
       },
       [](TBitmap32& e, TBitmap32& w, int32_t) {
         w.Assign(&e);
         BumpLight(e, w, 6, 4, 7, 3, 1, 0, 0, e.Width() - 1, e.Height() - 1, 0xFFE0C040u, false);
       }},
      {"spotlight diffuse without width",
       [](TFrameEffectValues& v) {
         v.Effect = "Spotlight", v.SpotGlare = false, v.SpotX = 6, v.SpotY = 4, v.SpotWidth = 0, v.SpotHeight = 3;
       },
       [](TBitmap32&, TBitmap32&, int32_t) {}},
      {"spotlight diffuse without height",
       [](TFrameEffectValues& v) {
         v.Effect = "Spotlight", v.SpotGlare = false, v.SpotX = 6, v.SpotY = 4, v.SpotWidth = 7, v.SpotHeight = 0;
       },
       [](TBitmap32&, TBitmap32&, int32_t) {}},
  };
  for (const Case& c : cases) {
    FxAnimation a(1, 13, 11);
    PaintFxPattern(a.Frame(1));
    TFrameEffectValues v;
    v.N = 3;
    c.set(v);
    TBitmap32 expected, work;
    expected.Assign(&a.Frame(1));
    work.Assign(&a.Frame(1));
    a.Run(v);
    ASSERT_EQ(a.Count(), 4) << c.what;
    for (int32_t k = 0; k < 3; ++k) {
      c.step(expected, work, k);
      EXPECT_TRUE(SamePicture(a.Frame(2 + k), expected)) << c.what << ", target " << k;
    }
  }
}

// Rotating by 90 degrees over three new frames turns each copy a quarter more, counter-clockwise
// on the screen: the right column of the frame before becomes the top row.
TEST(FrameEffects, RotateTurnsEachNewFrameAQuarterMore) {
  FxAnimation a(1, 7, 7);
  PaintFxPattern(a.Frame(1));
  TBitmap32 original;
  original.Assign(&a.Frame(1));
  TFrameEffectValues v;
  v.Effect = "Rotate";
  v.RotateKind = 2;
  v.RotateDegrees = 90;
  v.N = 3;
  a.Run(v);
  ASSERT_EQ(a.Count(), 4);
  auto turned = [&](int32_t x, int32_t y, int32_t quarters) {
    for (int32_t q = 0; q < quarters; ++q) {
      const int32_t from = 6 - y;
      y = x;
      x = from;
    }
    return original.GetPixel(x, y);
  };
  int32_t differing = 0;
  for (int32_t k = 1; k <= 3; ++k)
    for (int32_t y = 0; y < 7; ++y)
      for (int32_t x = 0; x < 7; ++x) {
        EXPECT_EQ(a.Frame(1 + k).GetPixel(x, y), turned(x, y, k)) << "frame " << 1 + k << " at " << x << "," << y;
        differing += a.Frame(1 + k).GetPixel(x, y) != original.GetPixel(x, y);
      }
  EXPECT_GT(differing, 100);
}

TEST(FrameEffects, BrightnessChangesOnlyTheChosenChannels) {
  for (int32_t channels = 0; channels < 4; ++channels) {
    FxAnimation a(1, 7, 5);
    PaintFxPattern(a.Frame(1));
    TFrameEffectValues v;
    v.Effect = "Brightness";
    v.Brightness = 40;
    v.BrightnessChannels = channels;
    TBitmap32 expected, copy;
    expected.Assign(&a.Frame(1));
    copy.Assign(&expected);
    AdjustBrightness(expected, copy, 40, channels == 0 || channels == 1, channels == 0 || channels == 2,
                     channels == 0 || channels == 3);
    a.Run(v);
    ASSERT_EQ(a.Count(), 2);
    EXPECT_TRUE(SamePicture(a.Frame(2), expected)) << "channels " << channels;
  }
}

TEST(FrameEffects, TheRunStartsAtFromAndDissolvesIntoTo) {
  // Blur from frame 2 with To at 3: the one new frame follows frame 2, whatever To says.
  {
    FxAnimation a(3);
    TBitmap32 second;
    second.Assign(&a.Frame(2));
    TFrameEffectValues v;
    v.Effect = "Blur";
    v.From = 2;
    v.To = 3;
    a.Run(v);
    ASSERT_EQ(a.Count(), 4);
    EXPECT_TRUE(BlurredTimesIs(a.Frame(3), second, 1));
    EXPECT_EQ(a.Order(), (std::vector<int32_t>{1, 2, 2, 3}));
  }
  // Dissolve from frame 1 to frame 2 in one step: frame 2 drawn over frame 1 at half strength
  // (256 / 2), not the paper.
  FxAnimation a(2);
  TBitmap32 expected, to;
  expected.Assign(&a.Frame(1));
  to.Assign(&a.Frame(2));
  to.SetDrawMode(dmBlend);
  to.SetMasterAlpha(128);
  to.DrawToAt(&expected, 0, 0);
  TFrameEffectValues v;
  v.Effect = "Dissolve";
  v.From = 1;
  v.To = 2;
  a.Run(v);
  ASSERT_EQ(a.Count(), 3);
  EXPECT_TRUE(SamePicture(a.Frame(2), expected));
}

TEST(FrameEffects, ScrollTextStartsAndStepsAsItsDirectionSays) {
  // With w x h = 60 x 40, N = 3 new frames and start S = 5, the text's place on each new frame.
  const int32_t w = 60, h = 40, N = 3, S = 5;
  for (int32_t dir = 0; dir < 4; ++dir) {
    FxAnimation a(1, w, h);
    TFrameEffectValues v;
    v.Effect = "Scroll Text";
    v.ScrollText = "Hi";
    v.ScrollDirection = dir;
    v.ScrollStart = S;
    v.N = N;
    TBitmap32 from;
    from.Assign(&a.Frame(1));
    from.SetFont(v.ScrollFont);
    const TSize extent = from.TextExtent("Hi");
    const int32_t q = dir < 2 ? (2 * extent.cx + w) / N : (2 * extent.cy + h) / N;
    int32_t x = 0, y = 0, dx = 0, dy = 0;
    switch (dir) {
      case 0: x = w / 2 - ((N + 1) / 2) * q, y = S, dx = q; break;
      case 1: x = w - q, y = S, dx = -q; break;
      case 2: x = S, y = -q, dy = q; break;
      default: x = S, y = h - q, dy = -q; break;
    }
    a.Run(v);
    ASSERT_EQ(a.Count(), N + 1);
    for (int32_t k = 0; k < N; ++k, x += dx, y += dy) {
      TBitmap32 expected;
      expected.Assign(&from);
      expected.SetFont(v.ScrollFont);
      RenderText(expected, x, y, "Hi", 0, v.ScrollTextColor, v.ScrollBackColor, v.ScrollTransparent);
      EXPECT_TRUE(SamePicture(a.Frame(2 + k), expected))
          << "direction " << dir << ", frame " << k << " at " << x << "," << y;
    }
  }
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

namespace brm {
namespace {

// A From frame without pixels gives the wipe nothing to play: the transition control is never
// shown and no frame is added.
TEST(FrameEffects, WipeFromAFrameWithoutPixelsMakesNoFrames) {
  FxAnimation a(2, 40, 30);
  a.Frame(1).SetSize(0, 0);
  TFrameEffectValues v;
  v.Effect = "Wipe";
  v.From = 1;
  v.To = 2;
  v.N = 4;
  v.WipeStyle = 1;
  TMyPicShow* show = a.form->MyPicShow1;
  ASSERT_NE(show, nullptr);
  bool shown = false;
  int32_t steps = 0;
  show->OnProgress = [&](QObject*) {
    ++steps;
    shown = shown || !show->isHidden();
  };
  a.Run(v);
  EXPECT_EQ(steps, 0);
  EXPECT_FALSE(shown);
  EXPECT_TRUE(show->isHidden());
  ASSERT_EQ(a.Count(), 2) << "no frame was added";
  EXPECT_TRUE(a.Frame(1).Empty());
  EXPECT_EQ(a.Frame(2).Width(), 40);
  EXPECT_EQ(a.Frame(2).GetPixel(3, 3), FxAnimation::Colour(1));
}

}  // namespace
}  // namespace brm
