// Neighbourhood filters: convolution, emboss, box blur and the oil filters, checked against
// plain pixel-by-pixel forms of their rules.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <string>
#include <vector>

#include "raster/effects.h"
#include "test_effects_support.h"

using namespace brm;
using namespace brm::testfx;

namespace {

TColor32 At(const TBitmap32& b, int x, int y) {
  return b.GetPixel(std::clamp(x, 0, b.Width() - 1), std::clamp(y, 0, b.Height() - 1));
}

TEST(Convolve, IdentityKernelKeepsColoursAndCopiesAlpha) {
  TBitmap32 src, dst;
  FillNoise(src, 7, 5, 1);
  dst.SetSize(7, 5);
  dst.Clear(0);
  int32_t k[25] = {};
  k[12] = 1;
  Convolve(dst, src, k, 1, 0);
  EXPECT_EQ(Pixels(dst), Pixels(src));
}

TEST(Convolve, ClampsReadsDividesTowardZeroAndTakesDivisorZeroAsOne) {
  TBitmap32 src, dst;
  Fill(src, 4, 4, [](int x, int y) { return RGB(x * 10 + y, 51, 0, 9); });
  dst.SetSize(4, 4);
  int32_t k[25] = {};
  k[0] = 1;  // the pixel two up and two left
  Convolve(dst, src, k, 0, 0);
  EXPECT_EQ(dst.GetPixel(0, 0), RGB(0, 51, 0, 9));
  EXPECT_EQ(dst.GetPixel(3, 3), RGB(11, 51, 0, 9));
  EXPECT_EQ(dst.GetPixel(1, 3), RGB(1, 51, 0, 9));
  // -51 div 2 truncates to -25: 100 - 25 = 75 (a floor would give 74); red 0 gives 100.
  int32_t neg[25] = {};
  neg[12] = -1;
  Convolve(dst, src, neg, 2, 100);
  EXPECT_EQ(dst.GetPixel(0, 0), RGB(100, 75, 100, 9));
}

TEST(Convolve, SharpenKernelOfThePaintingMode) {
  TBitmap32 src, dst;
  Fill(src, 3, 3, [](int x, int y) { return x == 1 && y == 1 ? RGB(100, 60, 40) : RGB(50, 50, 50); });
  dst.SetSize(3, 3);
  int32_t k[25] = {};
  k[7] = k[11] = k[13] = k[17] = -1;
  k[12] = 5;
  Convolve(dst, src, k, 1, 0);
  EXPECT_EQ(dst.GetPixel(1, 1), RGB(255, 100, 0));
  // A corner sees itself twice (clamped) and the centre once: 5*50 - 50 - 50 - 50 - 50 = 50.
  EXPECT_EQ(dst.GetPixel(0, 0), RGB(50, 50, 50));
}

TEST(Emboss3x3, LowerRightMinusUpperLeftOfTheBlueChannel) {
  TBitmap32 src, dst;
  Fill(src, 4, 3, [](int x, int y) { return RGB(255, 0, x * 20 + y * 7, 0); });
  dst.SetSize(4, 3);
  Emboss3x3(dst, src, false);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const int v = int(At(src, x + 1, y + 1) & 0xFF) - int(At(src, x - 1, y - 1) & 0xFF) + 198;
      EXPECT_EQ(dst.GetPixel(x, y), Gray32(uint8_t(std::clamp(v, 0, 255)))) << x << "," << y;
    }
  Emboss3x3(dst, src, true);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.GetPixel(x, y), Gray32(uint8_t(src.GetPixel(x, y))));
}

// The blur's rule pixel by pixel: 5 x 5 clamped box of every byte, sum div 25.
TColor32 BoxAt(const TBitmap32& s, int x, int y) {
  uint32_t out = 0;
  for (int c = 0; c < 32; c += 8) {
    uint32_t sum = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) sum += (At(s, x + dx, y + dy) >> c) & 0xFF;
    out |= (sum / 25) << c;
  }
  return out;
}

TEST(Blur, AgreesWithTheBoxRuleForEveryAreaAndPassCount) {
  for (int area = 0; area <= 5; ++area)
    for (int passes : {1, 2}) {
      TBitmap32 src, dst;
      FillNoise(src, 23, 17, uint32_t(area * 10 + passes));
      FillNoise(dst, 23, 17, 99);
      // The expected picture, pass by pass. The region of areas 1..4 is the rectangle
      // (3, 3, 23 - 6, 17 - 6) or the ellipse in it; the ellipse rows are taken from what the
      // blur wrote on a white picture.
      TBitmap32 expSrc, expDst;
      expSrc.Assign(&src);
      expDst.Assign(&dst);
      std::vector<bool> inside(23 * 17, false);
      if (area == 3 || area == 4) {
        // Find the ellipse: blur a black picture with a white source inside-only.
        TBitmap32 probeSrc, probeDst;
        Fill(probeSrc, 23, 17, [](int, int) { return clWhite32; });
        Fill(probeDst, 23, 17, [](int, int) { return 0u; });
        Blur(probeDst, probeSrc, 1, 3, 3);
        for (int i = 0; i < 23 * 17; ++i) inside[size_t(i)] = probeDst.Bits()[i] != 0;
        // It lies within the rectangle and is not empty.
        for (int y = 0; y < 17; ++y)
          for (int x = 0; x < 23; ++x)
            if (inside[size_t(y * 23 + x)]) {
              EXPECT_TRUE(x >= 3 && x < 17 && y >= 3 && y < 11) << x << "," << y;
            }
        EXPECT_TRUE(inside[size_t(7 * 23 + 10)]);
      } else {
        for (int y = 3; y < 11; ++y)
          for (int x = 3; x < 17; ++x) inside[size_t(y * 23 + x)] = true;
      }
      for (int p = 0; p < passes; ++p) {
        for (int y = 0; y < 17; ++y)
          for (int x = 0; x < 23; ++x) {
            const bool in = inside[size_t(y * 23 + x)];
            const bool write = area == 0 || ((area == 1 || area == 3) && in) || ((area == 2 || area == 4) && !in);
            if (write) expDst.SetPixel(x, y, BoxAt(expSrc, x, y));
          }
        expSrc.Assign(&expDst);
      }
      Blur(dst, src, passes, area, 3);
      EXPECT_EQ(Pixels(dst), Pixels(expDst)) << "area " << area << " passes " << passes;
      EXPECT_EQ(Pixels(src), Pixels(dst)) << "the source ends as a copy of the destination";
    }
}

TEST(Blur, NarrowAndShortPicturesRepeatTheirEdges) {
  for (int w = 1; w <= 9; ++w)
    for (int h : {1, 2, 3, 6}) {
      TBitmap32 src, dst, expect;
      FillNoise(src, w, h, uint32_t(w * 16 + h));
      dst.SetSize(w, h);
      Fill(expect, w, h, [&](int x, int y) { return BoxAt(src, x, y); });
      Blur(dst, src, 1, 0, 0);
      EXPECT_EQ(Pixels(dst), Pixels(expect)) << w << "x" << h;
    }
}

TEST(Blur, ManyPassesOnShortPicturesCompoundAsSeparatePasses) {
  // Pictures no taller than a few rows, where every pass reads clamped edge rows of the one
  // before; the result must be that of passes run one after the other, and the source its copy.
  for (int h : {1, 2, 3, 4, 5, 7})
    for (int passes : {3, 4}) {
      TBitmap32 src, dst, expect;
      FillNoise(src, 11, h, uint32_t(h * 7 + passes));
      dst.SetSize(11, h);
      expect.Assign(&src);
      for (int p = 0; p < passes; ++p) {
        TBitmap32 next;
        Fill(next, 11, h, [&](int x, int y) { return BoxAt(expect, x, y); });
        expect.Assign(&next);
      }
      Blur(dst, src, passes, 0, 0);
      EXPECT_EQ(Pixels(dst), Pixels(expect)) << "height " << h << " passes " << passes;
      EXPECT_EQ(Pixels(src), Pixels(expect)) << "height " << h << " passes " << passes;
    }
}

TEST(Blur, AreaTwoWithMarginTenChangesOnlyOutsideTheRectangle) {
  TBitmap32 src, dst;
  FillNoise(src, 100, 100, 5);
  dst.Assign(&src);
  const auto before = Pixels(dst);
  Blur(dst, src, 1, 2, 10);
  int changedOutside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool inside = x >= 10 && x <= 79 && y >= 10 && y <= 79;
      const bool changed = dst.GetPixel(x, y) != before[size_t(y * 100 + x)];
      if (inside) {
        EXPECT_FALSE(changed) << x << "," << y;
      }
      changedOutside += changed;
    }
  EXPECT_GT(changedOutside, 100 * 100 - 70 * 70 - 200);
}

TEST(Blur, ExtremeSumsDivideExactly) {
  // Every remainder of the division by 25 near the top of the range: a 5 x 5 block of 255 with
  // some pixels lowered gives the sums 6375 - k in every byte.
  for (int k = 0; k < 60; ++k) {
    TBitmap32 src, dst;
    Fill(src, 5, 5, [&](int x, int y) {
      const int dec = k / 25 + (y * 5 + x < k % 25 ? 1 : 0);
      return Gray32(uint8_t(255 - dec), uint8_t(255 - dec));
    });
    dst.SetSize(5, 5);
    const TColor32 want = BoxAt(src, 2, 2);
    EXPECT_EQ(want & 0xFF, uint32_t((6375 - k) / 25));
    Blur(dst, src, 1, 0, 0);
    EXPECT_EQ(dst.GetPixel(2, 2), want) << k;
  }
}

TEST(Blur, YieldsToTheApplicationOnlyWhenAsked) {
  TBitmap32 src, dst;
  FillNoise(src, 64, 64, 3);
  dst.SetSize(64, 64);
  int calls = 0;
  BlurYieldHook = [&] { ++calls; };
  Blur(dst, src, 1, 0, 0);
  EXPECT_EQ(calls, 0);
  BlurPumpsMessages = true;
  Blur(dst, src, 1, 0, 0);
  BlurPumpsMessages = false;
  EXPECT_GE(calls, 1);
  BlurYieldHook = nullptr;
}

// OilFilter's rule literally: scan rows then columns of the window, strict improvement from the
// pixel itself with the start value 0 (brightest) or 255 (darkest).
void OilReference(TBitmap32& b, int r) {
  for (int pass = 0; pass < 2; ++pass) {
    TBitmap32 before;
    before.Assign(&b);
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        int ref = pass == 0 ? 0 : 255;
        TColor32 chosen = before.GetPixel(x, y);
        for (int dy = -r; dy <= r; ++dy)
          for (int dx = -r; dx <= r; ++dx) {
            const TColor32 c = At(before, x + dx, y + dy);
            const int v = int((21 * ((c >> 16) & 0xFF) + 71 * ((c >> 8) & 0xFF) + 7 * (c & 0xFF)) / 100);
            if (pass == 0 ? v > ref : v < ref) {
              ref = v;
              chosen = c;
            }
          }
        b.SetPixel(x, y, chosen);
      }
  }
}

TEST(OilFilter, AgreesWithTheScanOrderRuleIncludingTies) {
  for (int r : {0, 1, 2, 3, 20}) {
    TBitmap32 a, b;
    // Few brightness levels, and a distinct alpha for each pixel so that ties show which
    // pixel was taken.
    Fill(a, 13, 11, [](int x, int y) {
      const uint32_t v = uint32_t((x * 7 + y * 3) % 4) * 80;
      return (uint32_t(y * 13 + x) << 24) | (v << 16) | (v << 8) | v;
    });
    b.Assign(&a);
    OilFilter(a, r);
    OilReference(b, r);
    EXPECT_EQ(Pixels(a), Pixels(b)) << "radius " << r;
  }
}

TEST(OilFilter, TheBrightestPassThenTheDarkestCloseGapsAndDropDarkSpecks) {
  // Grey shapes on a 9 x 9 picture: the first pass widens every bright shape by the radius, the
  // second narrows it back, so a shape survives whole, a gap narrower than twice the radius fills
  // and a dark speck smaller than the window goes. '#' is white, '.' black.
  struct Case {
    int radius;
    std::vector<std::string> in, out;
  } cases[] = {
      {1,
       {".........", ".........", ".........", ".........", "....#....", ".........", ".........", ".........",
        "........."},
       {".........", ".........", ".........", ".........", "....#....", ".........", ".........", ".........",
        "........."}},
      {2,
       {".........", ".........", ".........", ".........", "..#...#..", ".........", ".........", ".........",
        "........."},
       {".........", ".........", ".........", ".........", "#########", ".........", ".........", ".........",
        "........."}},
      {1,
       {"#########", "#########", "#########", "#########", "####.####", "#########", "#########", "#########",
        "#########"},
       {"#########", "#########", "#########", "#########", "#########", "#########", "#########", "#########",
        "#########"}},
  };
  for (const Case& c : cases) {
    TBitmap32 b;
    Fill(b, 9, 9, [&](int x, int y) { return c.in[size_t(y)][size_t(x)] == '#' ? 0xFFFFFFFFu : 0xFF000000u; });
    OilFilter(b, c.radius);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x)
        EXPECT_EQ(b.GetPixel(x, y) & 0xFFFFFFu, c.out[size_t(y)][size_t(x)] == '#' ? 0xFFFFFFu : 0u)
            << "radius " << c.radius << " " << c.in[4] << " at " << x << "," << y;
  }
}

TEST(OilPaint, CopiesTheSourceThenFilters) {
  TBitmap32 src, dst, expect;
  FillNoise(src, 9, 9, 4);
  dst.SetSize(9, 9);
  dst.Clear(0);
  expect.Assign(&src);
  OilFilter(expect, 1);
  OilPaint(dst, src, 1);
  EXPECT_EQ(Pixels(dst), Pixels(expect));
  // An empty source copies nothing and filters nothing.
  TBitmap32 empty;
  dst.Clear(0x12345678);
  OilPaint(dst, empty, 1);
  EXPECT_EQ(dst.GetPixel(4, 4), 0x12345678u);
}

// Counts the events posted to it.
class TEventCounter : public QObject {
 public:
  int Seen = 0;
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    ++Seen;
    return true;
  }
};

TEST(Blur, EveryBlurThatPumpsMessagesHandlesTheEventsPostedBeforeIt) {
  ASSERT_NE(QCoreApplication::instance(), nullptr);
  TBitmap32 src, dst;
  FillNoise(src, 64, 64, 3);
  dst.SetSize(64, 64);
  TEventCounter counter;
  BlurPumpsMessages = true;
  for (int round = 1; round <= 3; ++round) {
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    Blur(dst, src, 1, 0, 0);
    EXPECT_EQ(counter.Seen, round) << round;
  }
  // Without the setting nothing is handled.
  BlurPumpsMessages = false;
  QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
  Blur(dst, src, 1, 0, 0);
  EXPECT_EQ(counter.Seen, 3);
  QCoreApplication::removePostedEvents(&counter);
}

}  // namespace
