// The effects dialog's lens, fish-eye, spray, pixelize, mosaic and wave routines, and its plasma
// and colour routines: their stated results, their edge cases, and every routine on the smallest
// pictures (the sanitizer build checks that nothing outside a bitmap is touched).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "raster/color_correction.h"
#include "raster/effect_routines.h"
#include "raster/palette.h"
#include "raster/plasma.h"
#include "raster/random.h"
#include "test_effects_support.h"

using namespace brm;
using namespace brm::testfx;

namespace {

constexpr TColor32 Rgb32(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// A picture whose every pixel is its own colour: red x, green y, blue a fixed byte.
void FillIndexed(TBitmap32& b, int32_t w, int32_t h) {
  Fill(b, w, h, [](int32_t x, int32_t y) { return Rgb32(uint32_t(x), uint32_t(y), 77); });
}

// Fixes the clock seed of the plasma (and the generator itself) for the test's lifetime.
struct TFixedSeed {
  explicit TFixedSeed(uint32_t seed) {
    static uint32_t value;
    value = seed;
    RandSeed = seed;
    RandomizeSource = [] { return value; };
  }
  ~TFixedSeed() { RandomizeSource = nullptr; }
};

// ---- every routine on the smallest pictures ----

TEST(EffectRoutines, EveryRoutineOnTinyPictures) {
  TFixedSeed seed(99);
  TBitmap32 stamp;
  FillNoise(stamp, 3, 2, 5);
  struct Case {
    const char* name;
    std::function<void(TBitmap32&)> run;
  };
  const std::vector<Case> cases = {
      {"Lens",
       [](TBitmap32& b) {
         TBitmap32 work;
         int32_t cx = b.Width() / 2, cy = b.Height() / 2;
         Lens(b, work, cx, cy, 40, 40, 200);
       }},
      {"FishEye", [](TBitmap32& b) { FishEye(b, 0.7f); }},
      {"Spray", [](TBitmap32& b) { Spray(6, b); }},
      {"Pixelize", [](TBitmap32& b) { Pixelize(7, b); }},
      {"PixelizeSize0", [](TBitmap32& b) { Pixelize(0, b); }},
      {"CircMosaic0", [](TBitmap32& b) { CircMosaic(5, b, 0); }},
      {"CircMosaic1", [](TBitmap32& b) { CircMosaic(5, b, 1); }},
      {"CircMosaic3",
       [&](TBitmap32& b) {
         TBitmap32 effect;
         effect.Assign(&b);
         CircMosaic(5, b, 3, TClipArtMosaic{&effect, {&stamp}, 200});
       }},
      {"CircMosaic3NoStamps",
       [](TBitmap32& b) {
         CircMosaic(1, b, 3, TClipArtMosaic{&b, {}, 255});
       }},
      {"SineLr", [](TBitmap32& b) { SineLr(1000, b, 3); }},
      {"SineUD", [](TBitmap32& b) { SineUD(1000, b, 3); }},
      {"SineBoth", [](TBitmap32& b) { SineBoth(1000, 1000, 3, 4, b); }},
      {"Marble",
       [](TBitmap32& b) {
         TBitmap32 work;
         Marble(40, 180, 4, b, work);
       }},
      {"DoPlasma", [](TBitmap32& b) { DoPlasma(b, 64, 50); }},
      {"CouleursBalance",
       [](TBitmap32& b) {
         TBitmap32 work;
         Couleurs(0, 0, 8, 0, b, work);
       }},
      {"CouleursSaturation",
       [](TBitmap32& b) {
         TBitmap32 work;
         Couleurs(10, 10, 6, 10, b, work);
       }},
      {"dograd", [](TBitmap32& b) { dograd(b, TColor(0x0000FF), TColor(0xFF0000)); }},
  };
  const int sizes[][2] = {{0, 0}, {1, 1}, {1, 100}, {100, 1}, {2, 2}, {3, 200}};
  for (const Case& c : cases) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size[0]) + "x" + std::to_string(size[1]));
      TBitmap32 b;
      FillNoise(b, size[0], size[1], 3);
      c.run(b);
      EXPECT_EQ(b.Width(), size[0]);
      EXPECT_EQ(b.Height(), size[1]);
    }
  }
}

// ---- lens ----

TEST(EffectRoutines, LensBoxIsCutToThePictureAndEmptyBoxesEmptyTheWork) {
  TBitmap32 b, work;
  FillIndexed(b, 50, 40);
  int32_t cx = 45, cy = 5;
  Lens(b, work, cx, cy, 20, 20, 20);
  // Left 35, top 0, right and bottom cut to 49 and 15.
  EXPECT_EQ(cx, 35);
  EXPECT_EQ(cy, 0);
  EXPECT_EQ(work.Width(), 14);
  EXPECT_EQ(work.Height(), 15);
  // Outside the ellipse the box shows the picture unbent.
  EXPECT_EQ(work.GetPixel(0, 0), b.GetPixel(35, 0));
  // An empty box in either direction leaves no work at all and the centre where it was.
  for (int32_t bad : {0, -10}) {
    SCOPED_TRACE(bad);
    for (const bool wide : {false, true}) {
      SCOPED_TRACE(wide ? "no height" : "no width");
      work.SetSize(5, 5);
      int32_t x = 20, y = 20;
      Lens(b, work, x, y, wide ? 10 : bad, wide ? bad : 10, 20);
      EXPECT_EQ(work.Width(), 0);
      EXPECT_EQ(work.Height(), 0);
      EXPECT_EQ(x, 20);
      EXPECT_EQ(y, 20);
    }
  }
}

TEST(EffectRoutines, LensRefractionBendsTowardTheCentre) {
  double sx, sy;
  // Index 1 does not bend.
  LensRefraction(3, -2, 10, 8, 1, sx, sy);
  EXPECT_NEAR(sx, 3, 1e-9);
  EXPECT_NEAR(sy, -2, 1e-9);
  // A stronger index reads from nearer the centre.
  LensRefraction(3, -2, 10, 8, 2, sx, sy);
  EXPECT_LT(sx, 3);
  EXPECT_GT(sx, 0);
  EXPECT_GT(sy, -2);
  EXPECT_LT(sy, 0);
}

// ---- fish-eye ----

TEST(EffectRoutines, FishEyeKeepsTheCentrePixel) {
  TBitmap32 b;
  FillIndexed(b, 10, 10);
  const TColor32 centre = b.GetPixel(5, 5);
  int calls = 0, last = -1;
  FishEye(b, 0.7f, [&](int32_t position, int32_t) { ++calls, last = position; });
  EXPECT_EQ(b.GetPixel(5, 5), centre);
  EXPECT_EQ(calls, 11);  // each row, then the reset
  EXPECT_EQ(last, 0);
}

TEST(EffectRoutines, FishEyeNearTheLensEdgeStaysInThePicture) {
  // The corner pixel lies a hair inside R = 200 x 0.70710677: its source point runs to about
  // 4 x 10^9, past a 32-bit index; it must wrap into the picture all the same.
  TBitmap32 b;
  FillIndexed(b, 200, 200);
  std::set<TColor32> before(b.Bits(), b.Bits() + 200 * 200);
  FishEye(b, float(std::sqrt(2.0) / 2));
  // The picture's blue byte is 77 everywhere, so every result is a mix of picture pixels.
  for (int32_t i = 0; i < 200 * 200; ++i) ASSERT_EQ(b.Bits()[i] & 0xFF, 77u) << i;
  EXPECT_EQ(b.GetPixel(100, 100), Rgb32(100, 100, 77));
  // The corner by hand: its source point, about 2.9 x 10^9 out on both axes (the opposite side),
  // wraps as a 64-bit index would, the weights from its fraction.
  const double R = 200.0 * double(float(std::sqrt(2.0) / 2)), d = std::sqrt(20000.0);
  const double s0 = 100 - 100 * ((1 / (1 - d / R) - 1) * R / 2) / d;
  ASSERT_GT(std::fabs(s0), 2.2e9);  // past what a 32-bit index holds
  const int64_t i0 = int64_t(std::trunc(s0));
  auto wrap = [](int64_t i) { return i >= 0 ? i % 200 : 200 - (-i % 200) - 1; };
  const double w1 = s0 >= 0 ? s0 - double(i0) : 1 - (double(i0) - s0), w0 = 1 - w1;
  const uint32_t want = uint32_t(std::nearbyint(w0 * double(wrap(i0)) + w1 * double(wrap(i0 + 1))));
  EXPECT_EQ(b.GetPixel(0, 0), Rgb32(want, want, 77));
  // A pixel exactly at distance R (here (0, 5) with R = 5) enlarges R rather than dividing by 0.
  TBitmap32 c;
  FillIndexed(c, 10, 10);
  FishEye(c, 0.5f);
  for (int32_t i = 0; i < 100; ++i) ASSERT_EQ(c.Bits()[i] >> 24, 255u);
}

TEST(EffectRoutines, FishEyeMixesEachSourceColumnWithTheNextOne) {
  // On the middle row of a 20 x 20 picture (R = 20) the source point of a pixel d columns left
  // of the middle lies c = 10 d / (20 - d) left of it, on the same row. The picture's red rises
  // by 12 a column, so mixing columns ix and ix + 1 by the fraction gives 12 sx exactly; the
  // columns read lie right of the pixel, not yet written.
  TBitmap32 b;
  Fill(b, 20, 20, [](int32_t x, int32_t y) { return Rgb32(uint32_t(12 * x), uint32_t(10 + y), 77); });
  FishEye(b, 1.0f);
  for (int32_t x = 1; x <= 9; ++x) {
    const double d = 10 - x, sx = 10 - (1 / (1 - d / 20) - 1) * 10;
    SCOPED_TRACE(x);
    EXPECT_EQ(b.GetPixel(x, 10), Rgb32(uint32_t(std::lround(12 * sx)), 20, 77));
  }
  EXPECT_EQ(b.GetPixel(6, 10), Rgb32(90, 20, 77));  // source 7.5: halfway between columns 7 and 8
  EXPECT_EQ(b.GetPixel(10, 10), Rgb32(120, 20, 77));
}

// ---- spray ----

TEST(EffectRoutines, SprayMovesAtMostRadiusMinusOne) {
  TFixedSeed seed(7);
  TBitmap32 b;
  FillIndexed(b, 30, 20);
  Spray(1, b);
  TBitmap32 fresh;
  FillIndexed(fresh, 30, 20);
  EXPECT_EQ(Pixels(b), Pixels(fresh));
  Spray(2, b);
  int moved = 0;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 30; ++x) {
      const TColor32 c = b.GetPixel(x, y);
      const int32_t fromX = int32_t((c >> 16) & 0xFF), fromY = int32_t((c >> 8) & 0xFF);
      ASSERT_TRUE(fromX - x == 0 || fromX - x == 1) << x << "," << y;
      ASSERT_TRUE(fromY - y == 0 || fromY - y == 1) << x << "," << y;
      moved += (fromX != x || fromY != y);
    }
  EXPECT_GT(moved, 0);
}

// ---- pixelize and shapes ----

TEST(EffectRoutines, PixelizeBlocksTakeTheirMiddleAndLeftoversTheLastPixel) {
  TBitmap32 b;
  FillIndexed(b, 7, 5);
  Pixelize(3, b);
  // Full blocks: the middle pixel (1, 1) and (4, 1); column 6 leftover takes (6, 1); the rows
  // below the full block row take (x, 4); the corner (6, 4).
  EXPECT_EQ(b.GetPixel(0, 0), Rgb32(1, 1, 77));
  EXPECT_EQ(b.GetPixel(5, 2), Rgb32(4, 1, 77));
  EXPECT_EQ(b.GetPixel(6, 0), Rgb32(6, 1, 77));
  EXPECT_EQ(b.GetPixel(2, 3), Rgb32(1, 4, 77));
  EXPECT_EQ(b.GetPixel(6, 4), Rgb32(6, 4, 77));
  // Size 1 is taken as 2.
  FillIndexed(b, 4, 4);
  Pixelize(1, b);
  EXPECT_EQ(b.GetPixel(0, 0), Rgb32(1, 1, 77));
}

TEST(EffectRoutines, SmallerThanTheBlockTakesTheBottomRightColour) {
  for (int mode : {-1, 0, 1}) {
    SCOPED_TRACE(mode);
    TBitmap32 b;
    FillIndexed(b, 5, 4);
    if (mode < 0)
      Pixelize(8, b);
    else
      CircMosaic(8, b, mode);
    const TColor32 corner = Rgb32(4, 3, 77) & 0xFFFFFF;
    int cornerCount = 0;
    for (TColor32 c : Pixels(b)) cornerCount += (c & 0xFFFFFF) == corner;
    if (mode == 1) {  // a thin star with smoothed edges: its colour shows, at least at its core
      EXPECT_GT(cornerCount, 1);
      continue;
    }
    // The block reaches past the picture: its colour covers the picture's middle, and any pixel
    // it leaves keeps its own colour.
    EXPECT_EQ(b.GetPixel(2, 2) & 0xFFFFFF, corner);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 5; ++x) {
        const TColor32 c = b.GetPixel(x, y) & 0xFFFFFF;
        EXPECT_TRUE(c == corner || c == (Rgb32(uint32_t(x), uint32_t(y), 77) & 0xFFFFFF)) << x << "," << y;
      }
  }
}

TEST(EffectRoutines, ClipArtMosaicTintsStampsAndDrawsNothingWithoutThem) {
  TFixedSeed seed(3);
  TBitmap32 b, effect, stamp;
  Fill(b, 20, 20, [](int32_t, int32_t) { return Rgb32(10, 10, 10); });
  Fill(effect, 20, 20, [](int32_t, int32_t) { return Rgb32(0, 200, 0); });
  Fill(stamp, 4, 4, [](int32_t, int32_t) { return Rgb32(255, 255, 255); });
  TBitmap32 untouched;
  untouched.Assign(&b);
  CircMosaic(5, b, 3, TClipArtMosaic{&effect, {}, 255});
  EXPECT_EQ(Pixels(b), Pixels(untouched));
  CircMosaic(5, b, 3, TClipArtMosaic{&effect, {&stamp}, 255});
  int green = 0;
  for (TColor32 c : Pixels(b)) green += (c & 0xFFFFFF) == (Rgb32(0, 200, 0) & 0xFFFFFF);
  EXPECT_GT(green, 0);
  EXPECT_EQ(b.DrawMode(), dmBlend);  // the target keeps the stamp settings
}

// ---- waves ----

TEST(EffectRoutines, SineLrMovesRowsAndHoldsTheAmplitudeToTheWidth) {
  TBitmap32 b;
  FillIndexed(b, 10, 20);
  SineLr(50, b, 4);  // amplitude 50 is taken as 10
  ASSERT_EQ(b.Width(), 10);
  for (int32_t y = 0; y < 20; ++y) {
    const int32_t shift = 10 + int32_t(std::nearbyint(std::sin(y / 4.0) * 10));
    for (int32_t x = 0; x < 10; ++x) {
      const uint32_t want = x >= shift ? uint32_t(x - shift) : (x == 9 ? 9u : 0u);
      ASSERT_EQ(b.GetPixel(x, y), Rgb32(want, uint32_t(y), 77, 0)) << x << "," << y;
    }
  }
}

TEST(EffectRoutines, SineUDMovesColumns) {
  TBitmap32 b;
  FillIndexed(b, 12, 8);
  SineUD(3, b, 2);
  for (int32_t x = 0; x < 12; ++x) {
    const int32_t shift = 3 + int32_t(std::nearbyint(std::sin(x / 2.0) * 3));
    for (int32_t y = 0; y < 8; ++y) {
      const uint32_t want = y >= shift ? uint32_t(y - shift) : 0u;
      ASSERT_EQ(b.GetPixel(x, y), Rgb32(uint32_t(x), want, 77, 0)) << x << "," << y;
    }
  }
}

TEST(EffectRoutines, SineBothWrapsAndLeavesThinPicturesAlone) {
  for (auto size : {std::pair{1, 30}, std::pair{30, 1}}) {
    TBitmap32 b, before;
    FillIndexed(b, size.first, size.second);
    before.Assign(&b);
    SineBoth(5, 5, 2, 2, b);
    EXPECT_EQ(Pixels(b), Pixels(before));
  }
  TBitmap32 b;
  FillIndexed(b, 16, 16);
  SineBoth(4, 4, 1, 1, b);
  // Column 0 and row 0 have sine 0: pixel (0, 0) reads itself.
  EXPECT_EQ(b.GetPixel(0, 0), Rgb32(0, 0, 77, 0));
  // Every pixel is a picture pixel (wrapped, never outside).
  for (TColor32 c : Pixels(b)) ASSERT_LT((c >> 16) & 0xFF, 16u);
}

// ---- quarter turn ----

TEST(EffectRoutines, RotateImageTurnsTheResultAndCopiesItOut) {
  QImage result(5, 3, QImage::Format_BGR888);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) result.setPixel(x, y, qRgb(x, y, 9));
  const QImage original = result;
  TBitmap32 preview, effect, work;
  TRotateImages images{&result, 0, &preview, &effect, &work};
  rotateimage(90, true, images);
  ASSERT_EQ(result.size(), QSize(3, 5));
  EXPECT_EQ(preview.Width(), 3);
  EXPECT_EQ(preview.Height(), 5);
  EXPECT_TRUE(effect.Empty());
  EXPECT_EQ(Pixels(work), Pixels(preview));
  EXPECT_EQ(preview.GetPixel(0, 0), Rgb32(4, 0, 9));  // counter-clockwise: top right to top left
  rotateimage(-90, false, images);
  EXPECT_EQ(result, original);
  EXPECT_EQ(effect.Width(), 5);
  EXPECT_EQ(effect.GetPixel(4, 2), Rgb32(4, 2, 9));
  EXPECT_EQ(Pixels(work), Pixels(effect));
}

// ---- plasma ----

TEST(Plasma, EvenFieldTilesAndOddFieldLeavesItsLastColumnAndRow) {
  TFixedSeed seed(11);
  TPlasmaField f;
  MakePlasma(f, 256, 48, 64);
  ASSERT_EQ(f.size(), 64u * 48u);
  for (int32_t y = 0; y < 48; ++y) ASSERT_EQ(f[size_t(y * 64)], f[size_t(y * 64 + 63)]) << y;
  for (int32_t x = 0; x < 64; ++x) ASSERT_EQ(f[size_t(x)], f[size_t(47 * 64 + x)]) << x;
  for (size_t i = 0; i < f.size(); ++i) ASSERT_LE(f[i], 255);
  MakePlasma(f, 256, 9, 11);
  for (int32_t y = 0; y < 9; ++y) EXPECT_EQ(f[size_t(y * 11 + 10)], 0);
  for (int32_t x = 0; x < 11; ++x) EXPECT_EQ(f[size_t(8 * 11 + x)], 0);
}

// Walks the subdivision as Divide does and checks that every edge midpoint holds the rounded mean
// of its two ends (at least 1), as it must without displacement.
void CheckMeans(const TPlasmaField& f, int32_t w, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (x1 - x0 < 2 && y1 - y0 < 2) return;
  const int32_t xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
  auto v = [&](int32_t x, int32_t y) { return f[size_t(x + y * w)]; };
  auto check = [&](int32_t mx, int32_t my, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    if ((mx == ax && my == ay) || (mx == bx && my == by)) return;  // a midpoint that is an end
    ASSERT_EQ(v(mx, my), std::max(1, (v(ax, ay) + v(bx, by) + 1) / 2)) << mx << "," << my;
  };
  check(xm, y0, x0, y0, x1, y0);
  check(x1, ym, x1, y0, x1, y1);
  check(xm, y1, x0, y1, x1, y1);
  check(x0, ym, x0, y0, x0, y1);
  CheckMeans(f, w, x0, y0, xm, ym);
  CheckMeans(f, w, xm, y0, x1, ym);
  CheckMeans(f, w, xm, ym, x1, y1);
  CheckMeans(f, w, x0, ym, xm, y1);
}

TEST(Plasma, RoughnessZeroGivesMeansAndAFixedSeedRepeats) {
  TFixedSeed seed(5);
  TPlasmaField f, g;
  MakePlasma(f, 0, 48, 64);
  CheckMeans(f, 64, 0, 0, 32, 24);
  CheckMeans(f, 64, 32, 0, 63, 24);
  CheckMeans(f, 64, 32, 24, 63, 47);
  CheckMeans(f, 64, 0, 24, 32, 47);
  MakePlasma(f, 300, 48, 64);
  MakePlasma(g, 300, 48, 64);
  EXPECT_EQ(f, g);
}

TEST(Plasma, ClockSeededFieldsDifferFromCallToCall) {
  // Two builds inside one millisecond of the clock must still differ.
  TPlasmaField f, g;
  MakePlasma(f, 200, 8, 8);
  MakePlasma(g, 200, 8, 8);
  EXPECT_NE(f, g);
}

TEST(Plasma, ThinFieldsAreCutFromATwoByTwoField) {
  TFixedSeed seed(8);
  for (auto size : {std::pair{1, 40}, std::pair{40, 1}, std::pair{1, 1}}) {
    TPlasmaField f;
    MakePlasma(f, 100, size.second, size.first);
    ASSERT_EQ(f.size(), size_t(size.first * size.second));
    EXPECT_EQ(PlasmaWidth, size.first);
  }
}

TEST(Plasma, CloudAtFullIntensityIsThePlasma) {
  TFixedSeed seed(21);
  TBitmap32 b;
  FillNoise(b, 32, 24, 1);
  DoPlasma(b, 64, 100);
  TPlasmaField f;
  MakePlasma(f, 640, 24, 32);
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      const uint32_t p = uint32_t(f[size_t(x + y * 32)]);
      ASSERT_EQ(b.GetPixel(x, y), Rgb32(p, p, p)) << x << "," << y;
    }
  // Intensity 1 barely changes the picture.
  TBitmap32 c, before;
  FillNoise(c, 32, 24, 1);
  before.Assign(&c);
  DoPlasma(c, 64, 1);
  for (int32_t i = 0; i < 32 * 24; ++i) {
    const TColor32 a = c.Bits()[i], o = before.Bits()[i];
    for (int shift : {0, 8, 16}) ASSERT_LE(std::abs(int((a >> shift) & 0xFF) - int((o >> shift) & 0xFF)), 3);
  }
}

TEST(Plasma, MarbleReadsOnlyPicturePixels) {
  TFixedSeed seed(2);
  TBitmap32 b, work;
  FillIndexed(b, 40, 30);
  Marble(40, 180, 4, b, work);
  EXPECT_EQ(Pixels(b), Pixels(work));
  for (TColor32 c : Pixels(b)) {
    ASSERT_LT((c >> 16) & 0xFF, 40u);
    ASSERT_LT((c >> 8) & 0xFF, 30u);
  }
}

// ---- colour routines ----

TEST(ColorRoutines, ToneTableAndCorrections) {
  const std::pair<int, int> tones[] = {{0, 128}, {64, 97}, {128, 73}, {192, 56}, {255, 42}};
  for (auto [i, want] : tones) EXPECT_EQ(ToneTable[size_t(i)], want) << i;

  struct Case {
    const char* name;
    int32_t p1, p2, mode, p3;
    TColor32 in, out;
  };
  const Case cases[] = {
      {"Reduce Red from Green", 1, 0, 7, 0, Rgb32(255, 0, 0), Rgb32(223, 0, 0)},
      {"Reduce Blue from Red", 4, 0, 7, 0, Rgb32(80, 0, 160), Rgb32(80, 0, 150)},
      // Every mixing of (80, 40, 160): the named channel becomes (other + 7 x itself) >> 3.
      {"Mix 1: red from green", 1, 0, 7, 0, Rgb32(80, 40, 160), Rgb32(75, 40, 160)},
      {"Mix 2: blue from green", 2, 0, 7, 0, Rgb32(80, 40, 160), Rgb32(80, 40, 145)},
      {"Mix 3: green from red", 3, 0, 7, 0, Rgb32(80, 40, 160), Rgb32(80, 45, 160)},
      {"Mix 4: blue from red", 4, 0, 7, 0, Rgb32(80, 40, 160), Rgb32(80, 40, 150)},
      {"Mix 5: red from blue", 5, 0, 7, 0, Rgb32(80, 40, 160), Rgb32(90, 40, 160)},
      {"Mix 6: green from blue", 6, 0, 7, 0, Rgb32(80, 40, 160), Rgb32(80, 55, 160)},
      {"Mix 7: none", 7, 0, 7, 0, Rgb32(80, 40, 160), Rgb32(80, 40, 160)},
      // Saturation: m = (largest + smallest) / 2 = 105; each channel moves by gain x (c - m) x 2
      // / 256, truncated toward zero (gains 128, 64 and 25 here; -128 each below).
      {"Saturation of a colour", 50, 25, 6, 10, Rgb32(150, 100, 60), Rgb32(195, 98, 52)},
      {"Saturation taken away", -50, -50, 6, -50, Rgb32(150, 100, 60), Rgb32(105, 105, 105)},
      {"Balance", 0, 0, 8, 0, Rgb32(200, 160, 145), Rgb32(200, 160, 145)},
      {"Saturation of grey", 10, 10, 6, 10, Rgb32(90, 90, 90, 0), Rgb32(90, 90, 90)},
      // Tone gains: t = ToneTable[average]; red moves by gain (t - 4) / 256, green by gain (t - 8)
      // / 256 and blue by gain t / 256, each truncated toward zero, then held to a byte.
      {"Full tone gains on black", 100, 100, 1, 100, Rgb32(0, 0, 0), Rgb32(124, 120, 128)},
      {"Full tone losses on white", -100, -100, 1, -100, Rgb32(255, 255, 255), Rgb32(217, 221, 213)},
      {"Full tone gains on white", 100, 100, 1, 100, Rgb32(255, 255, 255), Rgb32(255, 255, 255)},
      {"Mixed tone gains truncate", 50, -50, 1, 25, Rgb32(64, 64, 64), Rgb32(110, 20, 88)},
      {"Balance of a mid grey", 0, 0, 8, 0, Rgb32(128, 128, 128), Rgb32(147, 136, 132)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap32 effect, work;
    Fill(effect, 16, 16, [&](int32_t, int32_t) { return c.in; });
    QImage result;
    Couleurs(c.p1, c.p2, c.mode, c.p3, effect, work, &result);
    EXPECT_EQ(effect.GetPixel(3, 7), c.out);
    EXPECT_EQ(work.GetPixel(3, 7), c.out);
    ASSERT_EQ(result.format(), QImage::Format_BGR888);
    EXPECT_EQ(result.pixel(3, 7) & 0xFFFFFF, c.out & 0xFFFFFF);
  }
  // Balance only looks at the centre: a frame of other colours changes nothing.
  TBitmap32 effect, work;
  Fill(effect, 32, 32, [](int32_t x, int32_t y) {
    return (x < 6 || y < 6 || x > 26 || y > 26) ? Rgb32(0, 0, 0) : Rgb32(200, 160, 145);
  });
  TBitmap32 before;
  before.Assign(&effect);
  Couleurs(0, 0, 8, 0, effect, work);
  EXPECT_EQ(Pixels(effect), Pixels(before));
}

TEST(ColorRoutines, TintPaletteRamps) {
  // The ramp rewrites the program palette for the rest of the run: keep the test's neighbours'.
  const HPALETTE saved = ProgramPalette ? std::make_shared<TLogPalette>(*ProgramPalette) : nullptr;
  const int32_t savedSize = ProgramPaletteSize;
  struct TRestore {
    HPALETTE p;
    int32_t size;
    ~TRestore() {
      ProgramPalette = p;
      ProgramPaletteSize = size;
    }
  } restore{saved, savedSize};
  BuildTintPalette(clBlack, false, false);
  ASSERT_TRUE(ProgramPalette);
  const auto& e = ProgramPalette->palPalEntry;
  ASSERT_EQ(e.size(), 256u);
  for (int i = 0; i <= 128; ++i) ASSERT_EQ(e[size_t(i)], (TPaletteEntry{0, 0, 0, 0})) << i;
  EXPECT_EQ(e[255], (TPaletteEntry{253, 253, 253, 0}));
  EXPECT_EQ(e[129], (TPaletteEntry{1, 1, 1, 0}));
  // Both boxes: 55 up to the tint at 128, then toward 200.
  BuildTintPalette(TColor(0x204080), true, true);  // red 0x80, green 0x40, blue 0x20
  EXPECT_EQ(e[0], (TPaletteEntry{55, 55, 55, 0}));
  EXPECT_EQ(e[128], (TPaletteEntry{0x80, 0x40, 0x20, 0}));
  EXPECT_LE(std::abs(int(e[255].peRed) - 200), 1);
  EXPECT_LE(std::abs(int(e[255].peBlue) - 200), 2);
}

TEST(ColorRoutines, ColourRampSwatch) {
  TBitmap32 b;
  Fill(b, 2, 170, [](int32_t, int32_t) { return Rgb32(1, 2, 3); });
  TBitmap32 before;
  before.Assign(&b);
  dograd(b, TColor(0x0000FF), TColor(0xFF0000));
  EXPECT_EQ(Pixels(b), Pixels(before));
  const int32_t savedColors = DisplayColors;
  DisplayColors = 1 << 24;
  Fill(b, 12, 170, [](int32_t, int32_t) { return Rgb32(1, 2, 3); });
  dograd(b, TColor(0x0000FF), TColor(0xFF0000));
  DisplayColors = savedColors;
  EXPECT_EQ(b.GetPixel(1, 140), Rgb32(255, 0, 0, 0));
  EXPECT_EQ(b.GetPixel(1, 158), Rgb32(255, 0, 0, 0));
  EXPECT_EQ(b.GetPixel(1, 159), Rgb32(1, 2, 3));  // the end point is not drawn
  EXPECT_EQ(b.GetPixel(0, 150), Rgb32(1, 2, 3));
  EXPECT_EQ(b.GetPixel(11, 150), Rgb32(1, 2, 3));
  EXPECT_EQ(b.GetPixel(10, 150), Rgb32(25, 0, 229, 0));  // 255 - 9 x 25.5, truncated, and back
}

}  // namespace
