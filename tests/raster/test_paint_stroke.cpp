// Paint strokes and dabs: the per-pixel blend, the fade, and the paint modes of the context.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "paint_support.h"
#include "raster/blend.h"
#include "raster/effects.h"
#include "raster/paint_stroke.h"
#include "raster/random.h"

using namespace brm;
using namespace brm::testpaint;

namespace {

// Work3 (the copy of the layer) with every pixel different in every channel.
void FillPicture(TBitmap32& b) {
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      b.SetPixel(x, y, Color32FromRGBA(uint8_t(x * 7 + 3), uint8_t(y * 5 + 11), uint8_t((x + y) * 3 + 1)));
}

TTimeOfDay FixedTime() { return {42, 250}; }

struct TFixedClock {
  TTimeOfDaySource saved = PaintTimeSource;
  TFixedClock() { PaintTimeSource = FixedTime; }
  ~TFixedClock() { PaintTimeSource = saved; }
};

}  // namespace

TEST(PaintStroke, BlendsTheDabByItsAlphaAndTheToolOpacityInRealArithmetic) {
  TPainter p(4, 4, 1, 1, Gray32(128));
  p.Ctx->Alpha = 200;
  p.Layer.SetPixel(1, 1, 0x9A102030u);  // partly transparent target
  p.View.PaintStroke(&p.Layer, 1, 1, 0xFFC08040u, kNoClone);
  p.View.PaintStroke(&p.Layer, 2, 2, 0xFFC08040u, kNoClone);
  // a = 200 / 255 x 128, k = a / 255.
  const double a = 200.0 / 255.0 * 128.0, k = a / 255.0;
  auto mix = [&](int d, int t) { return uint32_t(k * d + (1 - k) * t); };
  const TColor32 expect =
      (uint32_t((1 - k) * 0x9A + a) << 24) | (mix(0xC0, 0x10) << 16) | (mix(0x80, 0x20) << 8) | mix(0x40, 0x30);
  EXPECT_EQ(p.Layer.GetPixel(1, 1), expect);
  // On a transparent target the channels are the dab's own.
  EXPECT_EQ(p.Layer.GetPixel(2, 2), (uint32_t(a) << 24) | 0xC08040u);
}

TEST(PaintStroke, DabHalfOutsideTheLeftEdgeBlendsOnlyColumnsInside) {
  TPainter p(10, 10, 5, 5);
  p.View.PaintStroke(&p.Layer, 1, 5, 0xFF336699u, kNoClone);  // origin (-1, 3)
  TPixelSet expect;
  for (int32_t y = 3; y < 8; ++y)
    for (int32_t x = 0; x < 4; ++x) expect.insert({x, y});
  EXPECT_EQ(p.Painted(), expect);
}

TEST(PaintStroke, FadeLowersTheOpacityEveryCallAndAFadedStrokePaintsNothing) {
  TPainter p(64, 4);
  p.View.FadeOn = true;
  p.View.FadeLevel = 255;
  p.View.FadeStep = 5;
  for (int32_t i = 0; i < 49; ++i) p.View.PaintStroke(nullptr, i, 0, 0xFFFFFFFFu, kNoClone);
  p.View.PaintStroke(&p.Layer, 3, 2, 0xFF80FF00u, kNoClone);
  EXPECT_EQ(p.Ctx->Alpha, 5);
  EXPECT_EQ(p.Layer.GetPixel(3, 2), 0x0580FF00u);
  p.View.PaintStroke(&p.Layer, 4, 2, 0xFF80FF00u, kNoClone);  // level 0
  p.View.PaintStroke(&p.Layer, 5, 2, 0xFF80FF00u, kNoClone);  // level -5
  EXPECT_EQ(p.Ctx->Alpha, 0);
  EXPECT_EQ(p.Layer.GetPixel(4, 2), 0u);
  EXPECT_EQ(p.Layer.GetPixel(5, 2), 0u);
}

TEST(PaintStroke, ColourPickUpMixesTheColourUnderTheCentreByOpacity) {
  struct Case {
    int32_t alpha;
    uint32_t weight;
  } cases[] = {{255, 45}, {50, 250}, {30, 255}, {10, 255}};
  for (const Case& c : cases) {
    TPainter p(8, 8);
    FillPicture(*p.Ctx->Work3);
    p.Ctx->PaintMode = 2;
    p.Ctx->Alpha = c.alpha;
    p.View.PaintStroke(&p.Layer, 3, 4, 0xFF0000FFu, kNoClone);
    const TColor32 under = p.Ctx->Work3->GetPixel(3, 4) | 0xFF000000u;
    SCOPED_TRACE(c.alpha);
    EXPECT_EQ(p.View.StrokeOption, int32_t(c.weight));
    EXPECT_EQ(p.Layer.GetPixel(3, 4) & 0x00FFFFFFu, CombineReg(under, 0xFF0000FFu, c.weight) & 0x00FFFFFFu);
  }
}

TEST(PaintStroke, CloneCopiesFromTheCentreOfTheCloneMarker) {
  TPainter p(200, 200, 20, 20);
  FillPicture(*p.Ctx->Work3);
  p.Ctx->PaintMode = 40;
  p.View.PaintStroke(&p.Layer, 50, 50, 0xFFFFFFFFu, {100, 100, 124, 124});
  for (int32_t j = 0; j < 20; ++j)
    for (int32_t i = 0; i < 20; ++i)
      ASSERT_EQ(p.Layer.GetPixel(40 + i, 40 + j), p.Ctx->Work3->GetPixel(102 + i, 102 + j)) << i << "," << j;
  EXPECT_EQ(p.Painted().size(), 400u);
  EXPECT_EQ(p.Layer.DabState, 0);
}

TEST(PaintStroke, EraserLowersAlphaByTheBrushAndKeepsTheColour) {
  TPainter p(8, 8, 3, 1);
  p.Ctx->Brush->SetPixel(0, 0, 0xFF000000u);  // outside the brush
  p.Ctx->Brush->SetPixel(1, 0, 0xFFFFFFFFu);  // white centre
  p.Ctx->Brush->SetPixel(2, 0, 0xFF404040u);
  p.Layer.Clear(0xF0123456u);
  p.Ctx->PaintMode = 80;
  p.View.PaintStroke(&p.Layer, 3, 3, 0xFFFF0000u, kNoClone);  // origin (2, 3)
  EXPECT_EQ(p.Layer.GetPixel(2, 3), 0xF0123456u);
  EXPECT_EQ(p.Layer.GetPixel(3, 3), 0x00123456u);
  EXPECT_EQ(p.Layer.GetPixel(4, 3), 0xBF123456u);  // min(0xF0, 255 - 0x40)
  // Random rotation on: the eraser lays nothing.
  TPainter q(8, 8, 3, 3);
  q.Layer.Clear(0xF0123456u);
  q.Ctx->PaintMode = 80;
  q.View.RandomRotate = true;
  q.View.PaintStroke(&q.Layer, 3, 3, 0xFFFF0000u, kNoClone);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(q.Layer.GetPixel(x, y), 0xF0123456u);
}

TEST(PaintStroke, SmallBrushModesWorkOnTwoByTwoAndRestoreTheOnePixelBrush) {
  for (int32_t mode : {25, 26, 3, 4}) {
    TPainter p(8, 8, 1, 1, 0x00FFFFFFu);
    FillPicture(*p.Ctx->Work3);
    p.Ctx->Work2->SetSize(2, 2);
    p.Ctx->PaintMode = mode;
    p.View.PaintStroke(&p.Layer, 3, 3, 0xFF00FF00u, kNoClone);
    SCOPED_TRACE(mode);
    EXPECT_EQ(p.View.linewidth(), 1);
    for (TBitmap32* b : {p.Ctx->Stamp, p.Ctx->Brush}) {
      EXPECT_EQ(b->Width(), 1);
      EXPECT_EQ(b->Height(), 1);
      EXPECT_EQ(b->GetPixel(0, 0), 0x00FFFFFFu);
    }
  }
  // The blur's 2 x 2 dab paints only its (1, 1) pixel: origin (3, 3) plus (1, 1).
  TPainter b(8, 8, 1, 1, 0x00FFFFFFu);
  FillPicture(*b.Ctx->Work3);
  b.Ctx->Work2->SetSize(2, 2);
  b.Ctx->PaintMode = 25;
  b.View.PaintStroke(&b.Layer, 3, 3, 0xFF00FF00u, kNoClone);
  // (Pixels cut from the brush still leave their colour at alpha 0 on a transparent layer.)
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x)
      EXPECT_EQ(AlphaComponent(b.Layer.GetPixel(x, y)) > 0, x == 4 && y == 4) << x << "," << y;
}

TEST(PaintStroke, LightenAndDarkenTakeThePictureUnderTheBrush) {
  for (int32_t mode : {27, 28}) {
    TPainter p(12, 12, 3, 3);
    FillPicture(*p.Ctx->Work3);
    p.Ctx->Work2->SetSize(3, 3);
    p.Ctx->PaintMode = mode;
    p.View.PaintStroke(&p.Layer, 5, 6, 0xFF000000u, kNoClone);  // origin (4, 5)
    const int32_t d = mode == 27 ? 10 : -10;
    EXPECT_EQ(p.Painted().size(), 9u);
    for (int32_t j = 0; j < 3; ++j)
      for (int32_t i = 0; i < 3; ++i) {
        const TColor32 src = p.Ctx->Work3->GetPixel(4 + i, 5 + j);
        EXPECT_EQ(p.Layer.GetPixel(4 + i, 5 + j), Lighten(src, d) | 0xFF000000u) << mode << " " << i << "," << j;
      }
  }
}

TEST(PaintStroke, WaterBrushAveragesTheColourWithTheNeighbourhoodAndWetsThePicture) {
  TPainter p(10, 10);
  p.Ctx->Work3->Clear(0xFF6496C8u);
  p.Ctx->PaintMode = 1;
  p.View.PaintStroke(&p.Layer, 0, 0, 0xFF0A141Eu, kNoClone);  // corner: neighbours clamped
  const TColor32 wet =
      0xFF000000u | (((0x0A + 25 * 0x64) / 26) << 16) | (((0x14 + 25 * 0x96) / 26) << 8) | ((0x1E + 25 * 0xC8) / 26);
  EXPECT_EQ(p.Layer.GetPixel(0, 0), wet);
  EXPECT_EQ(p.Ctx->Work3->GetPixel(0, 0), wet);
  EXPECT_EQ(p.Ctx->Work3->GetPixel(1, 0), 0xFF6496C8u);
}

TEST(PaintStroke, ToolFlagCutsTheDabFromThePicture) {
  TPainter p(8, 8, 2, 2);
  FillPicture(*p.Ctx->Work3);
  p.View.ToolFlag = true;
  p.View.PaintStroke(&p.Layer, 4, 4, 0xFF000000u, kNoClone);  // origin (3, 3)
  for (int32_t j = 3; j < 5; ++j)
    for (int32_t i = 3; i < 5; ++i) EXPECT_EQ(p.Layer.GetPixel(i, j), p.Ctx->Work3->GetPixel(i, j));
}

TEST(PaintStroke, JitterOnlyExchangesTargetPixelsUnderTheDab) {
  TFixedClock clock;
  auto run = [] {
    TPainter p(16, 16, 8, 8);
    FillPicture(p.Layer);
    p.Ctx->PaintMode = 3;
    p.View.PaintStroke(&p.Layer, 8, 8, 0xFFFFFFFFu, kNoClone);
    std::vector<TColor32> px(p.Layer.Bits(), p.Layer.Bits() + 256);
    return px;
  };
  TBitmap32 original;
  original.SetSize(16, 16);
  FillPicture(original);
  const std::vector<TColor32> a = run(), b = run();
  EXPECT_EQ(a, b);  // the seed comes from the time of day and the place
  std::vector<TColor32> inside, before;
  int moved = 0;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const TColor32 now = a[size_t(y * 16 + x)], was = original.GetPixel(x, y);
      if (x >= 4 && x < 12 && y >= 4 && y < 12) {
        inside.push_back(now);
        before.push_back(was);
        moved += now != was;
      } else {
        EXPECT_EQ(now, was) << x << "," << y;
      }
    }
  // At full opacity an exchange is a swap: the same pixels, some in other places.
  std::sort(inside.begin(), inside.end());
  std::sort(before.begin(), before.end());
  EXPECT_EQ(inside, before);
  EXPECT_GT(moved, 0);
}

TEST(PaintStroke, StampAsksTheDocumentForAStampAndCastsItsShadowFirst) {
  TPainter p(40, 40);
  p.Layer.Clear(0xFF808080u);
  // The document's stamp handler: hands back a record whose Work1 is a 4 x 4 stamp.
  TPaintContext record;
  record.Work1 = NewBitmap(4, 4, 0xFFC00000u);
  record.Alpha = 255;
  int asked = 0;
  p.View.OnStampEvent = [&](BrushPtr& stamp) {
    ++asked;
    stamp = &record;
  };
  p.Ctx->PaintMode = 100;
  p.View.ShadowDirection = 5;
  p.View.ShadowDistance = 8;
  p.View.ShadowAlpha = 96;
  p.View.PaintStroke(&p.Layer, 10, 10, 0xFFFFFFFFu, kNoClone);  // stamp at (8, 8)
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(p.View.BrushStamp, &record);
  EXPECT_EQ(p.Layer.GetPixel(9, 9), 0xFFC00000u);
  // The silhouette 8 right and 8 down: alpha 256 - 96 = 160 as the weight of the layer.
  const TColor32 shade = CombineReg(0xFF808080u, 0xA0000000u, 160) | 0xFF000000u;
  EXPECT_EQ(p.Layer.GetPixel(17, 17), shade);
  EXPECT_EQ(p.Layer.GetPixel(12, 12), 0xFF808080u);
  EXPECT_EQ(p.Layer.GetPixel(19, 19), shade);
  EXPECT_EQ(p.Layer.GetPixel(20, 20), 0xFF808080u);
  p.View.PaintStroke(&p.Layer, 30, 30, 0xFFFFFFFFu, kNoClone);
  EXPECT_EQ(asked, 1);  // the stamp is kept
  p.View.BrushStamp = nullptr;
}

TEST(PaintStroke, StampAtOpacityZeroLightensByTheStampsGreyAndKeepsAlpha) {
  TPainter p(20, 20);
  p.View.Clear(0xFF405060u);
  p.Layer.Clear(0x11000000u);
  TPaintContext record;
  record.Work1 = NewBitmap(2, 2, Gray32(200));
  record.Work1->SetPixel(1, 1, Gray32(50));
  record.Work1->SetPixel(0, 1, Gray32(50, 0));  // transparent: left alone
  p.View.BrushStamp = &record;
  p.Ctx->PaintMode = 100;
  p.Ctx->Alpha = 0;
  p.View.PaintStroke(&p.Layer, 5, 5, 0xFFFFFFFFu, kNoClone);  // stamp at (4, 4)
  EXPECT_EQ(p.Layer.GetPixel(4, 4), Lighten(0xFF405060u, 200 - 128));
  EXPECT_EQ(p.Layer.GetPixel(5, 5), Lighten(0xFF405060u, 50 - 128));
  EXPECT_EQ(p.Layer.GetPixel(4, 5), 0x11000000u);
  p.View.BrushStamp = nullptr;
}

TEST(PaintStroke, StampWithoutAHandlerOrWithoutAStampPaintsNothing) {
  TPainter p(10, 10);
  p.Ctx->PaintMode = 100;
  p.View.PaintStroke(&p.Layer, 5, 5, 0xFFFFFFFFu, kNoClone);
  p.View.OnStampEvent = [](BrushPtr&) {};
  p.View.PaintStroke(&p.Layer, 5, 5, 0xFFFFFFFFu, kNoClone);
  EXPECT_TRUE(p.Painted().empty());
}

TEST(PaintDab, FadesGeometricallyAndLaysTheColourThroughTheBrush) {
  TPainter p(10, 10, 3, 1);
  p.Ctx->Brush->SetPixel(0, 0, 0xFF000000u);
  p.View.FadeOn = true;
  p.View.FadeStep = 1;
  p.View.DabFadeLevel = 200;
  p.View.PaintDab(&p.Layer, 4, 4, 0xFF10A0F0u);  // level 100, origin (3, 4)
  EXPECT_EQ(p.Ctx->Alpha, 100);
  EXPECT_EQ(AlphaComponent(p.Layer.GetPixel(3, 4)), 0);  // black brush pixel
  EXPECT_EQ(p.Layer.GetPixel(4, 4) & 0x00FFFFFFu, 0x10A0F0u);
  EXPECT_EQ(AlphaComponent(p.Layer.GetPixel(4, 4)), 100);
  // Below a level of 1 the fade has run out: the opacity stays where it was and nothing is laid,
  // also when the caller has set the opacity to 0 (which would lay the dab unscaled).
  for (const int32_t alpha : {100, 0}) {
    SCOPED_TRACE(alpha);
    p.Ctx->Alpha = alpha;
    p.View.DabFadeLevel = 1.5L;
    p.View.PaintDab(&p.Layer, 4, 6, 0xFF10A0F0u);
    EXPECT_EQ(p.Ctx->Alpha, alpha);
    EXPECT_EQ(p.Layer.GetPixel(4, 6), 0u);
  }
}

TEST(PaintDab, WithoutATargetDrawsOntoThePaintingBitmap) {
  TPainter p(6, 6);
  p.View.Clear(0xFF000000u);
  p.View.PaintDab(nullptr, 2, 3, 0xFF30C060u);
  EXPECT_EQ(p.View.GetPixel(2, 3), 0xFF30C060u);
  EXPECT_EQ(p.View.GetPixel(3, 3), 0xFF000000u);
}

TEST(PaintStroke, EveryModeStaysInsideTheDabAndTheBitmapsAtTheEdges) {
  const int32_t modes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13, 16,
                           17, 18, 19, 20, 21, 25, 26, 27, 28, 40, 80, 99, 220};
  for (int32_t mode : modes) {
    for (TPoint at : {TPoint{1, 1}, TPoint{18, 14}, TPoint{10, 8}}) {
      TPainter p(20, 16, 6, 6);
      for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
          p.Ctx->Brush->SetPixel(x, y, (x + y) % 3 ? Gray32(uint8_t(40 * x + 20)) : 0xFF000000u);
      FillPicture(*p.Ctx->Work3);
      FillPicture(p.Layer);
      p.Ctx->Work2->SetSize(6, 6);
      p.Ctx->Work2->Clear(0xFF000000u);
      p.Ctx->PaintMode = mode;
      p.Ctx->Alpha = 180;
      TBitmap32 before;
      before.Assign(&p.Layer);
      p.View.PaintStroke(&p.Layer, at.X, at.Y, 0xFF20C040u, {at.X - 12, at.Y - 12, at.X + 12, at.Y + 12});
      p.View.PaintDab(&p.Layer, at.X, at.Y, 0xFF20C040u);
      const TRect dab{at.X - 3, at.Y - 3, at.X + 3, at.Y + 3};
      for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 20; ++x)
          if (!PtInRect(dab, {x, y})) {
            ASSERT_EQ(p.Layer.GetPixel(x, y), before.GetPixel(x, y)) << "mode " << mode << " at " << x << "," << y;
          }
    }
  }
}

TEST(PaintStroke, GreyModesTakeTheGreyOfThePictureUnderTheBrush) {
  for (int32_t mode : {19, 20}) {
    TPainter p(10, 10, 3, 3);
    FillPicture(*p.Ctx->Work3);
    p.Ctx->Work2->SetSize(3, 3);
    p.Ctx->PaintMode = mode;
    p.View.PaintStroke(&p.Layer, 5, 5, 0xFF4080C0u, kNoClone);
    for (int32_t j = 4; j < 7; ++j)
      for (int32_t i = 4; i < 7; ++i) {
        const uint8_t g = uint8_t(Intensity(p.Ctx->Work3->GetPixel(i, j)));
        TColor32 expect = Gray32(g);
        if (mode == 20) {
          // Tinted: the colour scaled by the grey's level.
          TBitmap32 one;
          one.SetSize(1, 1);
          one.SetPixel(0, 0, expect);
          Colorize(one, 0xFF4080C0u);
          expect = one.GetPixel(0, 0);
        }
        EXPECT_EQ(p.Layer.GetPixel(i, j), expect) << mode << " " << i << "," << j;
      }
  }
}

TEST(PaintDab, RandomRotationTurnsTheBrushAboutItsCentre) {
  TPainter p(20, 20, 9, 9);
  RandSeed = 12345;
  const int32_t angle = Random(360);
  RandSeed = 12345;
  p.View.RandomRotate = true;
  p.View.PaintDab(&p.Layer, 10, 10, 0xFFFFFFFFu);  // origin (6, 6)
  // A square brush turned by the angle: its centre is inside, a corner only when the turn is a
  // multiple of 90 degrees.
  EXPECT_EQ(AlphaComponent(p.Layer.GetPixel(10, 10)), 255);
  EXPECT_EQ(AlphaComponent(p.Layer.GetPixel(6, 6)) > 0, angle % 90 == 0) << angle;
}

TEST(PaintStroke, PatternFillLaysThePenColourWhereThePatternIsWhite) {
  // A 2 x 2 pattern file: white on the diagonal, black elsewhere.
  TBitmap32 pattern;
  pattern.SetSize(2, 2);
  pattern.Clear(0xFF000000u);
  pattern.SetPixel(0, 0, 0xFFFFFFFFu);
  pattern.SetPixel(1, 1, 0xFFFFFFFFu);
  const std::string file = testing::TempDir() + "paint_pattern_" + std::to_string(::getpid()) + ".bmp";
  pattern.SaveToFile(file);
  TPainter p(12, 12, 4, 4);
  p.View.UsePattern = true;
  p.View.PatternBitmap = std::make_unique<TBitmap32>();
  p.View.PatternFile = file;
  p.View.PenColor = 0xFF2040F0u;
  p.View.PaintStroke(&p.Layer, 5, 6, 0xFFE0A010u, kNoClone);  // origin (3, 4)
  std::remove(file.c_str());
  for (int32_t y = 4; y < 8; ++y)
    for (int32_t x = 3; x < 7; ++x) {
      // The pattern stays fixed to the picture as the brush moves: pattern (x mod 2, y mod 2).
      const bool white = (x & 1) == (y & 1);
      EXPECT_EQ(p.Layer.GetPixel(x, y), white ? 0xFF2040F0u : 0xFFE0A010u) << x << "," << y;
    }
}

TEST(PaintStroke, EraserWithoutATargetErasesThePaintingBitmap) {
  TPainter p(6, 6, 1, 1);
  p.View.Clear(0xFF336699u);
  p.Ctx->PaintMode = 80;
  p.View.PaintStroke(nullptr, 2, 2, 0xFFFFFFFFu, kNoClone);
  EXPECT_EQ(p.View.GetPixel(2, 2), 0x00336699u);
  EXPECT_EQ(p.View.GetPixel(3, 2), 0xFF336699u);
}

TEST(PaintStroke, ZoomSmearStretchesThePictureUnderTheDabIntoShrinkingFrames) {
  // Brush 9 x 9 at (10, 10): the dab covers (6, 6)-(14, 14). Frames i = 0, 1, 2 each take the whole
  // area under the dab stretched into (i, i)-(9 - i, 9 - i); only the first, a same-size copy,
  // reaches the last column and row, so those hold the picture's own pixels there.
  TPainter p(20, 20, 9, 9);
  FillPicture(*p.Ctx->Work3);
  p.Ctx->Work2->SetSize(20, 20);
  p.Ctx->Work2->Clear(0xFFFFFFFFu);  // the smear's mask: white, the dab fully covering
  p.Ctx->PaintMode = 5;
  TBitmap32 picture;
  picture.Assign(p.Ctx->Work3);
  p.View.PaintStroke(&p.Layer, 10, 10, 0xFF000000u, kNoClone);
  EXPECT_EQ(p.Painted().size(), 81u);
  for (int32_t k = 0; k < 9; ++k) {
    EXPECT_EQ(p.Layer.GetPixel(14, 6 + k) & 0xFFFFFFu, picture.GetPixel(14, 6 + k) & 0xFFFFFFu) << "column, " << k;
    EXPECT_EQ(p.Layer.GetPixel(6 + k, 14) & 0xFFFFFFu, picture.GetPixel(6 + k, 14) & 0xFFFFFFu) << "row, " << k;
  }
  // The middle of the smallest frame holds the middle of the area.
  EXPECT_EQ(p.Layer.GetPixel(10, 10) & 0xFFFFFFu, picture.GetPixel(10, 10) & 0xFFFFFFu);
}

TEST(PaintStroke, MagnifyAndColourReplaceCutTheDabToTransparentBlackOutsideTheBrush) {
  // Both modes prepare the dab from the picture and cut it to the brush to transparent black, so a
  // transparent layer stays transparent black wherever the brush is black (a cut that only cleared
  // the alpha would leave the picture's colours in the layer's transparent pixels).
  for (int32_t mode : {10, 12}) {
    TPainter p(20, 16, 6, 6);
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 6; ++x) p.Ctx->Brush->SetPixel(x, y, (x + y) % 3 ? 0xFFFFFFFFu : 0xFF000000u);
    FillPicture(*p.Ctx->Work3);
    p.Ctx->PaintMode = mode;
    p.View.PenColor = 0xFF2040C0u;
    p.View.PaintStroke(&p.Layer, 10, 8, 0xFF20C040u, kNoClone);
    TPixelSet expect;
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 6; ++x)
        if ((x + y) % 3) expect.insert({7 + x, 5 + y});
    EXPECT_EQ(p.Painted(), expect) << "mode " << mode;
  }
}

TEST(PaintStroke, RippleAndPinchModesDistortThePictureUnderTheDabCutToBrushAndSource) {
  // The dab is the picture under it (Work3), run through the mode's distortion with its fixed
  // settings, then cut to the brush and to the picture's own transparency: pixels outside keep
  // their colour at alpha 0. On a transparent layer at full opacity the layer takes the dab as it is.
  constexpr int32_t kW = 21, kH = 21, kX = 20, kY = 20;  // dab origin (10, 10)
  struct TCase {
    int32_t Mode;
    std::function<void(TBitmap32&, const TBitmap32&)> Distort;
  } cases[] = {
      {7,
       [](TBitmap32& s, const TBitmap32& w2) {
         Ripple(s, w2, 2, 5, 2.9f, false, {0, 0, kW, kH});
       }},
      {8, [](TBitmap32& s, const TBitmap32& w2) { Pinch(s, w2, kW / 2, kH / 2, 1.5, 0.5, 65.0); }},
      {9, [](TBitmap32& s, const TBitmap32& w2) { Pinch(s, w2, kW / 2, kH / 2, 1.0, 0.5, 30.0); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Mode);
    TPainter p(40, 40, kW, kH);
    FillPicture(*p.Ctx->Work3);
    for (int32_t y = 0; y < 40; ++y) p.Ctx->Work3->SetPixel(24, y, p.Ctx->Work3->GetPixel(24, y) & 0xFFFFFFu);
    p.Ctx->Brush->SetPixel(1, 2, 0xFF000000u);
    p.Ctx->Brush->SetPixel(17, 14, 0xFF000000u);
    p.Ctx->PaintMode = c.Mode;
    p.Ctx->Alpha = 255;
    p.View.GradientAngle = 30;
    TBitmap32 under;
    under.SetSize(kW, kH);
    for (int32_t j = 0; j < kH; ++j)
      for (int32_t i = 0; i < kW; ++i) under.SetPixel(i, j, p.Ctx->Work3->GetPixel(10 + i, 10 + j));
    TBitmap32 dab;
    dab.Assign(&under);
    c.Distort(dab, under);
    p.View.PaintStroke(&p.Layer, kX, kY, 0xFF20C040u, kNoClone);
    for (int32_t j = 0; j < kH; ++j)
      for (int32_t i = 0; i < kW; ++i) {
        const bool out = (p.Ctx->Brush->GetPixel(i, j) & 0xFFFFFFu) == 0 || (under.GetPixel(i, j) >> 24) == 0;
        const TColor32 expect = out ? dab.GetPixel(i, j) & 0xFFFFFFu : dab.GetPixel(i, j);
        EXPECT_EQ(p.Layer.GetPixel(10 + i, 10 + j), expect) << i << "," << j;
      }
  }
}

TEST(PaintStroke, BulgeLaysThePictureUnderTheDabThroughTheDisplacedMask) {
  // Bulge takes its mask from Work2's scratch picture: white there lets the displaced picture
  // under the dab show, opaque, wherever the brush is white; a black brush pixel keeps it out.
  TPainter p(20, 20, 9, 9);
  FillPicture(*p.Ctx->Work3);
  p.Ctx->Work2->PatternBitmap = std::make_unique<TBitmap32>();
  p.Ctx->Work2->PatternBitmap->SetSize(20, 20);
  p.Ctx->Work2->PatternBitmap->Clear(0xFFFFFFFFu);
  p.Ctx->Brush->SetPixel(4, 4, 0xFF000000u);
  p.Ctx->PaintMode = 6;
  p.View.PaintStroke(&p.Layer, 10, 10, 0xFF000000u, kNoClone);
  int opaque = 0;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x) {
      const TColor32 c = p.Layer.GetPixel(x, y);
      const bool inDab = x >= 6 && x <= 14 && y >= 6 && y <= 14;
      if (!inDab) {
        EXPECT_EQ(c, 0u) << x << "," << y;
      }
      opaque += (c >> 24) == 255;
    }
  EXPECT_GT(opaque, 40);
  EXPECT_EQ(p.Layer.GetPixel(10, 10) >> 24, 0u);  // under the black brush pixel
}
