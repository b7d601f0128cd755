// Transfers between bitmaps: block and stretched copies by draw mode and filter, the drop
// shadow, the clipped transfer with the global mask step, and copies onto a drawing surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/bitmap32.h"
#include "raster/blend.h"
#include "raster/transforms.h"

using namespace brm;

namespace {

TColor32 Blended(TColor32 fg, TColor32 bg) {
  BlendMem(fg, bg);
  return bg;
}

void Fill(TBitmap32& b, int w, int h, TColor32 c) {
  b.SetSize(w, h);
  b.Clear(c);
}

// A picture whose every pixel differs: x in red, y in green.
void Ramp(TBitmap32& b, int w, int h) {
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Color32FromRGBA(uint8_t(x * 7), uint8_t(y * 5), 99, 255));
}

struct GlobalMaskGuard {
  ~GlobalMaskGuard() { FreeGlobalMasks(); }
};

}  // namespace

TEST(Bitmap32Draw, OpaqueBlockCopyKeepsAlphaAndClips) {
  TBitmap32 src, dst;
  Ramp(src, 4, 3);
  src.SetPixel(0, 0, 0x12345678);
  Fill(dst, 5, 5, 0xFFFFFFFF);
  int fired = 0;
  dst.OnChange = [&](TThreadPersistent*) { ++fired; };
  dst.Draw(-1, 3, &src);
  EXPECT_EQ(fired, 1);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool inside = x < 3 && y >= 3;
      EXPECT_EQ(dst.GetPixel(x, y), inside ? src.GetPixel(x + 1, y - 3) : 0xFFFFFFFFu) << x << "," << y;
    }
  dst.Draw(0, 0, &src);
  EXPECT_EQ(dst.GetPixel(0, 0), 0x12345678u);  // whole words, alpha included
}

TEST(Bitmap32Draw, DrawModes) {
  TBitmap32 src;
  Fill(src, 2, 1, 0x80FF0000);
  src.SetPixel(1, 0, 0x00FF0000);
  const TColor32 bg = 0xFF0000FF;
  struct Case {
    const char* name;
    TDrawMode mode;
    uint32_t master;
    TColor32 expect0, expect1;
  };
  TColor32 ex = bg;
  BlendMemEx(0x80FF0000, ex, 100);
  const Case cases[] = {
      {"opaque", dmOpaque, 255, 0x80FF0000, 0x00FF0000},
      {"blend", dmBlend, 255, Blended(0x80FF0000, bg), bg},
      {"blend master 100", dmBlend, 100, ex, bg},
      {"blend master 0", dmBlend, 0, bg, bg},
      {"custom without event", dmCustom, 255, 0x80FF0000, 0x00FF0000},
  };
  for (const Case& c : cases) {
    TBitmap32 dst;
    Fill(dst, 2, 1, bg);
    src.SetDrawMode(c.mode);
    src.SetMasterAlpha(c.master);
    src.DrawTo(&dst);
    EXPECT_EQ(dst.GetPixel(0, 0), c.expect0) << c.name;
    EXPECT_EQ(dst.GetPixel(1, 0), c.expect1) << c.name;
  }
  // dmCustom with an event: called per pixel with the master alpha
  TBitmap32 dst;
  Fill(dst, 2, 1, bg);
  src.SetDrawMode(dmCustom);
  src.SetMasterAlpha(42);
  int calls = 0;
  src.OnPixelCombine = [&](TColor32 f, TColor32& b, TColor32 m) {
    ++calls;
    EXPECT_EQ(m, 42u);
    b = f ^ b;
  };
  src.DrawTo(&dst);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(dst.GetPixel(0, 0), 0x80FF0000u ^ bg);
}

TEST(Bitmap32Draw, NothingWithoutSourceOrOnEmptyBitmaps) {
  TBitmap32 dst, empty, src;
  Fill(dst, 3, 3, 0xFF000000);
  Fill(src, 2, 2, 0xFFFFFFFF);
  int fired = 0;
  dst.OnChange = [&](TThreadPersistent*) { ++fired; };
  dst.Draw(0, 0, nullptr);
  dst.DrawRects({0, 0, 3, 3}, {0, 0, 2, 2}, nullptr);
  dst.Draw(0, 0, &empty);
  empty.Draw(0, 0, &src);
  src.DrawToRect(&empty, {0, 0, 5, 5});
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(dst.GetPixel(0, 0), 0xFF000000u);
  EXPECT_FALSE(src.DrawClipped(&empty, {0, 0, 2, 2}, {0, 0, 2, 2}, false));
}

TEST(Bitmap32Draw, OverlappingCopyWithinOneBitmap) {
  TBitmap32 b;
  Ramp(b, 6, 1);
  std::vector<TColor32> before(b.Bits(), b.Bits() + 6);
  BlockTransfer(&b, 2, 0, &b, {0, 0, 4, 1}, dmOpaque);
  for (int x = 2; x < 6; ++x) EXPECT_EQ(b.GetPixel(x, 0), before[size_t(x - 2)]) << x;

  // An area with no width or no height, in any draw mode, copies nothing and changes no pixel.
  const struct {
    int32_t dstX;
    TRect src;
  } empty[] = {{0, {2, 0, 2, 3}}, {6, {0, 0, 6, 3}}, {1, {0, 1, 4, 1}}, {0, {7, 0, 9, 3}}};
  for (TDrawMode mode : {dmOpaque, dmBlend, dmCustom})
    for (const auto& c : empty) {
      TBitmap32 one;
      Ramp(one, 6, 3);
      const std::vector<TColor32> all(one.Bits(), one.Bits() + 18);
      int combined = 0;
      BlockTransfer(&one, c.dstX, 0, &one, c.src, mode, [&](TColor32, TColor32&, TColor32) { ++combined; });
      EXPECT_EQ(combined, 0);
      EXPECT_EQ(std::vector<TColor32>(one.Bits(), one.Bits() + 18), all) << int(mode) << " at " << c.dstX;
    }
}

TEST(Bitmap32Stretch, ATransferMissingEitherBitmapDoesNothing) {
  // Either side missing: the other bitmap keeps its pixels and hears of no change.
  const TStretchFilter filters[] = {sfNearest, sfLinear, sfLinear2, sfSpline};
  for (TStretchFilter f : filters) {
    TBitmap32 b;
    Fill(b, 4, 3, 0xFF102030u);
    int fired = 0;
    b.OnChange = [&](TThreadPersistent*) { ++fired; };
    StretchTransfer(nullptr, {0, 0, 4, 3}, &b, b.BoundsRect(), f, dmOpaque);
    StretchTransfer(&b, b.BoundsRect(), nullptr, {0, 0, 4, 3}, f, dmOpaque);
    BlockTransfer(nullptr, 0, 0, &b, b.BoundsRect(), dmOpaque);
    BlockTransfer(&b, 0, 0, nullptr, {0, 0, 4, 3}, dmOpaque);
    EXPECT_EQ(fired, 0) << int(f);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) ASSERT_EQ(b.GetPixel(x, y), 0xFF102030u) << int(f) << " at " << x << "," << y;
  }
}

TEST(Bitmap32Stretch, UniformPicturesStayUniformUnderEveryFilter) {
  // Weights that do not sum to one, or taps outside the source, show up as a changed colour.
  const TStretchFilter filters[] = {sfNearest, sfLinear, sfLinear2, sfSpline};
  const TRect targets[] = {{0, 0, 37, 23}, {3, 2, 9, 7}, {-5, -7, 40, 30}, {0, 0, 1, 1}};
  for (TStretchFilter f : filters)
    for (const TRect& r : targets) {
      TBitmap32 src, dst;
      Fill(src, 11, 7, 0x80C04020);
      Fill(dst, 30, 20, 0);
      src.SetStretchFilter(f);
      src.DrawToRect(&dst, r);
      TRect clip;
      IntersectRect(clip, r, dst.BoundsRect());
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
          ASSERT_EQ(dst.GetPixel(x, y), PtInRect(clip, {x, y}) ? 0x80C04020u : 0u)
              << "filter " << int(f) << " target " << r.Left << "," << r.Top << " at " << x << "," << y;
    }
}

TEST(Bitmap32Stretch, ClippedTargetMatchesTheVisiblePartOfTheWhole) {
  const TStretchFilter filters[] = {sfNearest, sfLinear, sfLinear2, sfSpline};
  for (TStretchFilter f : filters) {
    TBitmap32 src, whole, part;
    Ramp(src, 13, 9);
    Fill(whole, 40, 30, 0);
    Fill(part, 25, 18, 0);
    StretchTransfer(&whole, {0, 0, 40, 30}, &src, src.BoundsRect(), f, dmOpaque);
    // the same mapping, shifted so that the destination cuts it on the left and the top
    StretchTransfer(&part, {-15, -12, 25, 18}, &src, src.BoundsRect(), f, dmOpaque);
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 25; ++x)
        ASSERT_EQ(part.GetPixel(x, y), whole.GetPixel(x + 15, y + 12))
            << "filter " << int(f) << " at " << x << "," << y;
  }
}

TEST(Bitmap32Stretch, NearestRepeatsAndPicks) {
  TBitmap32 src, up, down;
  Ramp(src, 4, 2);
  Fill(up, 8, 4, 0);
  src.DrawToRect(&up, {0, 0, 8, 4});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(up.GetPixel(x, y), src.GetPixel(x / 2, y / 2));
  Fill(down, 2, 1, 0);
  src.DrawToRect(&down, {0, 0, 2, 1});
  // each target pixel takes a pixel of its own half of the source
  for (int x = 0; x < 2; ++x) {
    const TColor32 p = down.GetPixel(x, 0);
    EXPECT_TRUE(p == src.GetPixel(2 * x, 0) || p == src.GetPixel(2 * x + 1, 0) || p == src.GetPixel(2 * x, 1) ||
                p == src.GetPixel(2 * x + 1, 1))
        << x;
  }
}

TEST(Bitmap32Stretch, SmoothFiltersInterpolateAndAverage) {
  // Two columns, black and white, enlarged 8 times: the linear filters rise steadily from black
  // to white; shrinking a fine checker averages it to mid grey with the kernel filters.
  TBitmap32 src;
  src.SetSize(2, 1);
  src.SetPixel(0, 0, 0xFF000000);
  src.SetPixel(1, 0, 0xFFFFFFFF);
  for (TStretchFilter f : {sfLinear, sfLinear2, sfSpline}) {
    TBitmap32 dst;
    Fill(dst, 16, 1, 0);
    StretchTransfer(&dst, {0, 0, 16, 1}, &src, src.BoundsRect(), f, dmOpaque);
    EXPECT_EQ(dst.GetPixel(0, 0) >> 24, 255u);
    int previous = -1, distinct = 0;
    for (int x = 0; x < 16; ++x) {
      const int v = RedComponent(dst.GetPixel(x, 0));
      EXPECT_GE(v, previous) << "filter " << int(f) << " at " << x;
      if (v != previous) ++distinct;
      previous = v;
    }
    EXPECT_GE(distinct, 5) << "filter " << int(f);
    EXPECT_LT(RedComponent(dst.GetPixel(0, 0)), 60);
    EXPECT_GT(RedComponent(dst.GetPixel(15, 0)), 195);
  }
  TBitmap32 checker;
  checker.SetSize(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) checker.SetPixel(x, y, ((x + y) & 1) ? 0xFFFFFFFF : 0xFF000000);
  for (TStretchFilter f : {sfLinear2, sfSpline}) {
    TBitmap32 dst;
    Fill(dst, 8, 8, 0);
    StretchTransfer(&dst, {0, 0, 8, 8}, &checker, checker.BoundsRect(), f, dmOpaque);
    for (int y = 2; y < 6; ++y)  // away from the edges, where reads are clamped
      for (int x = 2; x < 6; ++x) EXPECT_NEAR(GreenComponent(dst.GetPixel(x, y)), 128, 3) << int(f);
  }
}

TEST(Bitmap32Stretch, BlendModeBlendsTheResampledRow) {
  TBitmap32 src, dst;
  Fill(src, 2, 2, 0x80FFFFFF);
  src.SetDrawMode(dmBlend);
  Fill(dst, 4, 4, 0xFF000000);
  src.DrawToRect(&dst, {0, 0, 4, 4});
  EXPECT_EQ(dst.GetPixel(3, 3), Blended(0x80FFFFFF, 0xFF000000));
}

TEST(Bitmap32Shadow, DropShadowUnderAnOpaqueSquare) {
  TBitmap32 src, dst;
  Fill(src, 10, 10, 0xFFFF0000);
  src.SetDrawMode(dmBlend);
  src.ShadowDirection = 5;
  src.ShadowDistance = 8;
  src.ShadowAlpha = 96;
  src.ShadowColor = 0xFF000000;
  const TColor32 bg = 0xFFFFFFFF;
  Fill(dst, 50, 50, bg);
  int fired = 0;
  dst.OnChange = [&](TThreadPersistent*) { ++fired; };
  dst.DrawRects({20, 20, 30, 30}, {0, 0, 10, 10}, &src);
  EXPECT_GE(fired, 1);
  const TColor32 shadow = Blended(0x60000000, bg);  // black at alpha 96
  for (int y = 15; y < 45; ++y)
    for (int x = 15; x < 45; ++x) {
      TColor32 expected = bg;
      if (x >= 28 && x < 38 && y >= 28 && y < 38) expected = shadow;
      if (x >= 20 && x < 30 && y >= 20 && y < 30) expected = 0xFFFF0000;  // the square on top
      ASSERT_EQ(dst.GetPixel(x, y), expected) << x << "," << y;
    }
}

TEST(Bitmap32Shadow, DirectionsAlphaAndTransparentPixels) {
  struct Dir {
    int direction, dx, dy;
  } dirs[] = {{1, -8, 0}, {2, 8, 0}, {3, 0, -8}, {4, 0, 8}, {5, 8, 8}, {6, -8, 8}, {7, 8, -8}, {8, -8, -8}, {9, 0, 0}};
  for (const Dir& d : dirs) {
    TBitmap32 src, dst;
    Fill(src, 4, 4, 0x01FFFFFF);     // barely visible pixels still cast a full shadow
    src.SetPixel(0, 0, 0x00FFFFFF);  // a transparent one casts none
    src.SetDrawMode(dmBlend);
    src.ShadowDirection = d.direction;
    src.ShadowAlpha = 300;  // only the low 8 bits count: 44
    src.ShadowColor = 0xFF102030;
    Fill(dst, 30, 30, 0xFFFFFFFF);
    dst.DrawRects({12, 12, 16, 16}, {0, 0, 4, 4}, &src);
    const TColor32 shade = Blended(0x2C102030, 0xFFFFFFFF);
    if (d.direction != 9) {
      // the shadow of source pixel (1, 1), clear of the square
      EXPECT_EQ(dst.GetPixel(13 + d.dx, 13 + d.dy), shade) << d.direction;
      // the transparent source pixel casts nothing
      EXPECT_EQ(dst.GetPixel(12 + d.dx, 12 + d.dy), 0xFFFFFFFFu) << d.direction;
    } else {
      // no offset: the shadow lies right under the picture
      EXPECT_EQ(dst.GetPixel(15, 15), Blended(0x01FFFFFF, shade));
      EXPECT_EQ(dst.GetPixel(12, 12), 0xFFFFFFFFu);
    }
  }
}

TEST(Bitmap32Shadow, ShadowIsStretchedToTheTargetButThePictureIsNot) {
  // The silhouette is stretched into the offset target rectangle; the picture itself goes to
  // the target's top-left corner at its own size.
  TBitmap32 src, dst;
  Fill(src, 4, 4, 0xFFFF0000);
  src.SetDrawMode(dmBlend);
  src.ShadowDirection = 4;  // down
  src.ShadowDistance = 3;
  const TColor32 bg = 0xFFFFFFFF;
  Fill(dst, 16, 16, bg);
  dst.DrawRects({2, 2, 10, 10}, {0, 0, 4, 4}, &src);
  const TColor32 shadow = Blended(0x60000000, bg);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      TColor32 expected = bg;
      if (x >= 2 && x < 10 && y >= 5 && y < 13) expected = shadow;
      if (x >= 2 && x < 6 && y >= 2 && y < 6) expected = 0xFFFF0000;
      ASSERT_EQ(dst.GetPixel(x, y), expected) << x << "," << y;
    }
}

TEST(Bitmap32Shadow, WithoutShadowTheTargetIsStretchedAndNoCombineEventIsUsed) {
  TBitmap32 src;
  Ramp(src, 2, 2);
  src.SetDrawMode(dmCustom);
  int calls = 0;
  src.OnPixelCombine = [&](TColor32, TColor32& b, TColor32) {
    ++calls;
    b = 0x12345678;
  };
  TBitmap32 dst;
  Fill(dst, 6, 6, 0);
  dst.DrawRects({1, 1, 5, 5}, {0, 0, 2, 2}, &src);
  EXPECT_EQ(calls, 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
      ASSERT_EQ(dst.GetPixel(x, y), inside ? src.GetPixel((x - 1) / 2, (y - 1) / 2) : 0u) << x << "," << y;
    }
  // the stretched transfer of the whole bitmap does pass the event
  src.DrawToRect(&dst, {0, 0, 4, 4});
  EXPECT_EQ(calls, 16);
  EXPECT_EQ(dst.GetPixel(3, 3), 0x12345678u);
}

TEST(Bitmap32Clipped, NegativeSourceLeftMovesThePicture) {
  struct Case {
    int dstLeft, expectedLeft;
  } cases[] = {{0, 5}, {10, 15}, {-2, 3}};
  for (const Case& c : cases) {
    TBitmap32 src, dst;
    Ramp(src, 6, 2);
    Fill(dst, 30, 2, 0);
    EXPECT_TRUE(src.DrawClipped(&dst, {c.dstLeft, 0, c.dstLeft + 11, 2}, {-5, 0, 6, 2}, false));
    for (int x = 0; x < 30; ++x) {
      const int sx = x - c.expectedLeft;
      EXPECT_EQ(dst.GetPixel(x, 1), sx >= 0 && sx < 6 ? src.GetPixel(sx, 1) : 0u) << c.dstLeft << " at " << x;
    }
  }
}

TEST(Bitmap32Clipped, NegativeSourceTopMovesThePictureDownAndNotifies) {
  struct Case {
    int dstTop, expectedTop;
  } cases[] = {{0, 4}, {10, 14}, {-2, 2}};
  for (const Case& c : cases) {
    TBitmap32 src, dst;
    Ramp(src, 2, 5);
    Fill(dst, 2, 30, 0);
    int fired = 0;
    dst.OnChange = [&](TThreadPersistent*) { ++fired; };
    EXPECT_TRUE(src.DrawClipped(&dst, {0, c.dstTop, 2, c.dstTop + 9}, {0, -4, 2, 5}, false));
    EXPECT_EQ(fired, 1);
    for (int y = 0; y < 30; ++y) {
      const int sy = y - c.expectedTop;
      EXPECT_EQ(dst.GetPixel(1, y), sy >= 0 && sy < 5 ? src.GetPixel(1, sy) : 0u) << c.dstTop << " at " << y;
    }
  }
}

TEST(Bitmap32Clipped, SourceBeyondBothSidesIsCutOnBothWithoutScaling) {
  // Left and right (and top and bottom) are each taken off the destination by their own excess,
  // so a 1:1 stretched transfer stays 1:1.
  TBitmap32 src, dst;
  Ramp(src, 4, 3);
  Fill(dst, 14, 9, 0);
  EXPECT_TRUE(src.DrawClipped(&dst, {3, 1, 11, 8}, {-2, -1, 6, 6}, true));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 14; ++x) {
      const bool inside = x >= 5 && x < 9 && y >= 2 && y < 5;
      ASSERT_EQ(dst.GetPixel(x, y), inside ? src.GetPixel(x - 5, y - 2) : 0u) << x << "," << y;
    }
}

TEST(Bitmap32Clipped, SourceBeyondTheRightAndBottomIsCut) {
  TBitmap32 src, dst;
  Fill(src, 4, 4, 0xFF00FF00);
  Fill(dst, 10, 10, 0);
  // stretched: the part beyond the source is taken off the destination too, so no scaling
  EXPECT_TRUE(src.DrawClipped(&dst, {2, 2, 8, 8}, {2, 2, 8, 8}, true));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(dst.GetPixel(x, y), (x >= 2 && x < 4 && y >= 2 && y < 4) ? 0xFF00FF00u : 0u) << x << "," << y;
}

TEST(Bitmap32Clipped, MaskStepOnlyWithALoadedMask) {
  GlobalMaskGuard guard;
  auto run = [](TColor32 dstColour) {
    TBitmap32 src, dst;
    Fill(src, 2, 2, 0xFF808080);
    Fill(dst, 4, 4, dstColour);
    src.DrawClipped(&dst, {1, 1, 3, 3}, {0, 0, 2, 2}, false);
    return std::vector<TColor32>(dst.Bits(), dst.Bits() + 16);
  };
  // no masks at all, and masks created but still empty: the destination keeps its alpha
  ASSERT_EQ(GlobalMask, nullptr);
  auto plain = run(0x40FFFFFF);
  EXPECT_EQ(plain[0], 0x40FFFFFFu);
  EXPECT_EQ(plain[5], 0xFF808080u);
  CreateGlobalMasks();
  ASSERT_NE(GlobalMask, nullptr);
  ASSERT_NE(GlobalMaskScratch, nullptr);
  EXPECT_TRUE(GlobalMask->Empty());
  EXPECT_EQ(run(0x40FFFFFF), plain);

  // a loaded mask: inside the transferred area alpha follows the mask, elsewhere the
  // destination's own intensity
  Fill(*GlobalMask, 2, 2, Gray32(200));
  GlobalMask->SetPixel(1, 1, Gray32(30));
  auto masked = run(0x40102030);
  EXPECT_EQ(masked[5], 0xC8808080u);   // mask 200
  EXPECT_EQ(masked[10], 0x1E808080u);  // mask 30
  EXPECT_EQ(masked[0], (uint32_t(Intensity(0x102030)) << 24) | 0x102030u);
  FreeGlobalMasks();
  EXPECT_EQ(GlobalMask, nullptr);
  EXPECT_EQ(GlobalMaskScratch, nullptr);
}

TEST(Bitmap32Canvas, CopiesToADrawingSurface) {
  std::vector<uint32_t> screen(8 * 6, 0xDEADBEEF);
  TCanvas dc(screen.data(), 8, 6);
  TBitmap32 b;
  Ramp(b, 3, 2);
  b.SetPixel(0, 0, 0x11223344);
  b.DrawToDC(dc, 2, 1);
  EXPECT_EQ(screen[1 * 8 + 2], 0x11223344u);
  EXPECT_EQ(screen[2 * 8 + 4], b.GetPixel(2, 1));
  EXPECT_EQ(screen[0], 0xDEADBEEFu);

  std::fill(screen.begin(), screen.end(), 0xDEADBEEF);
  // SrcW 0: a block copy of DstW x DstH from (SrcX, SrcY); SrcH and Other are not used
  TBitmap32 other;
  Fill(other, 2, 2, 0xFF00FF00);
  b.BlitToDC(dc, &other, 0, 0, 1, 0, 2, 2, 0, 99);
  EXPECT_EQ(screen[0], b.GetPixel(1, 0));
  EXPECT_EQ(screen[8 + 1], b.GetPixel(2, 1));
  EXPECT_EQ(screen[2], 0xDEADBEEFu);
  // with Other: a copy from Other
  b.BlitToDC(dc, &other, 4, 4, 0, 0, 2, 2, 2, 2);
  EXPECT_EQ(screen[4 * 8 + 4], 0xFF00FF00u);

  TBitmap32 empty;
  std::fill(screen.begin(), screen.end(), 0xDEADBEEF);
  empty.DrawToDC(dc, 0, 0);
  empty.BlitToDC(dc, nullptr, 0, 0, 0, 0, 2, 2, 0, 0);
  EXPECT_EQ(screen[0], 0xDEADBEEFu);
}

TEST(Bitmap32Canvas, StretchedCopiesToADrawingSurface) {
  std::vector<uint32_t> screen(8 * 8, 0xDEADBEEF);
  TCanvas dc(screen.data(), 8, 8);
  TBitmap32 b;
  Ramp(b, 4, 4);
  auto at = [&](int x, int y) { return screen[size_t(y * 8 + x)]; };
  auto reset = [&] { std::fill(screen.begin(), screen.end(), 0xDEADBEEF); };

  // straight from the pixels: the source rectangle counts
  b.DrawToDCRects(dc, {0, 0, 2, 2}, {2, 1, 4, 3}, true);
  EXPECT_EQ(at(0, 0), b.GetPixel(2, 1));
  EXPECT_EQ(at(1, 1), b.GetPixel(3, 2));
  EXPECT_EQ(at(2, 0), 0xDEADBEEFu);

  // through a picture: the whole bitmap into the destination, the source rectangle unused
  reset();
  b.DrawToDCRects(dc, {0, 0, 8, 8}, {2, 1, 4, 3}, false);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(at(x, y), b.GetPixel(x / 2, y / 2)) << x << "," << y;

  // sizes that differ: DstW and DstH are taken as the right and bottom edges
  reset();
  b.BlitToDC(dc, nullptr, 1, 2, 0, 0, 5, 6, 4, 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 1 && x < 5 && y >= 2 && y < 6;
      ASSERT_EQ(at(x, y), inside ? b.GetPixel(x - 1, y - 2) : 0xDEADBEEFu) << x << "," << y;
    }

  // equal sizes: a copy of that part
  reset();
  b.BlitToDC(dc, nullptr, 0, 0, 1, 2, 2, 2, 2, 2);
  EXPECT_EQ(at(0, 0), b.GetPixel(1, 2));
  EXPECT_EQ(at(1, 1), b.GetPixel(2, 3));
  EXPECT_EQ(at(2, 2), 0xDEADBEEFu);
}

TEST(Bitmap32Canvas, DrawFromDCCopiesIntoThePixels) {
  std::vector<uint32_t> picture(4 * 4, 0x7F010203);
  TCanvas dc(picture.data(), 4, 4);
  TBitmap32 b;
  Fill(b, 4, 4, 0);
  int fired = 0;
  b.OnChange = [&](TThreadPersistent*) { ++fired; };
  b.DrawFromDC({1, 1, 3, 3}, {0, 0, 2, 2}, dc);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(b.GetPixel(1, 1), 0x7F010203u);
  EXPECT_EQ(b.GetPixel(0, 0), 0u);
}

TEST(Bitmap32Stretch, LinearFilterMatchesAScalarReference) {
  // The row loops use SSE2; this reference does the same arithmetic one channel at a time:
  // pixel centres aligned, reads clamped, weights in 1/256, (a (256 - f) + b f + 128) shr 8.
  TBitmap32 src;
  src.SetSize(13, 7);
  uint32_t seed = 7;
  for (int i = 0; i < 13 * 7; ++i) src.Bits()[i] = (seed = seed * 134775813u + 1);
  auto tap = [](int i, int srcLen, int dstLen, int& i0, int& i1, uint32_t& f) {
    int64_t u = (int64_t(2 * i + 1) * srcLen * 65536) / (2 * int64_t(dstLen)) - 32768;
    if (u < 0) u = 0;
    i0 = int(u >> 16);
    f = uint32_t((u >> 8) & 255);
    if (i0 >= srcLen - 1) {
      i0 = srcLen - 1;
      f = 0;
    }
    i1 = std::min(i0 + 1, srcLen - 1);
  };
  auto lerp = [](TColor32 a, TColor32 b, uint32_t f) {
    TColor32 r = 0;
    for (int k = 0; k < 32; k += 8) r |= ((((a >> k) & 255) * (256 - f) + ((b >> k) & 255) * f + 128) >> 8) << k;
    return r;
  };
  for (auto [w, h] : {std::pair{37, 19}, {5, 3}, {64, 2}}) {
    TBitmap32 dst;
    Fill(dst, w, h, 0);
    StretchTransfer(&dst, {0, 0, w, h}, &src, src.BoundsRect(), sfLinear, dmOpaque);
    for (int y = 0; y < h; ++y) {
      int y0, y1, x0, x1;
      uint32_t fy, fx;
      tap(y, 7, h, y0, y1, fy);
      for (int x = 0; x < w; ++x) {
        tap(x, 13, w, x0, x1, fx);
        const TColor32 top = lerp(src.GetPixel(x0, y0), src.GetPixel(x1, y0), fx);
        const TColor32 bottom = lerp(src.GetPixel(x0, y1), src.GetPixel(x1, y1), fx);
        ASSERT_EQ(dst.GetPixel(x, y), fy ? lerp(top, bottom, fy) : top) << w << "x" << h << " at " << x << "," << y;
      }
    }
  }
}

TEST(Bitmap32Stretch, KernelFiltersMatchAFloatingPointConvolution) {
  // Separable convolution in double precision: tent (radius 1) and cubic B-spline (radius 2),
  // widened by the shrink factor, pixel centres aligned, taps outside folded onto the edge.
  // The engine works in fixed point with 8-bit rows between the passes: within 2 per channel.
  TBitmap32 src;
  src.SetSize(13, 7);
  uint32_t seed = 99;
  for (int i = 0; i < 13 * 7; ++i) src.Bits()[i] = (seed = seed * 134775813u + 1);
  auto tent = [](double x) {
    x = std::fabs(x);
    return x < 1 ? 1 - x : 0.0;
  };
  auto spline = [](double x) {
    x = std::fabs(x);
    if (x < 1) return 2.0 / 3 - x * x + x * x * x / 2;
    if (x < 2) return (2 - x) * (2 - x) * (2 - x) / 6;
    return 0.0;
  };
  auto weights = [](double (*k)(double), double radius, int i, int srcLen, int dstLen) {
    std::vector<double> w(size_t(srcLen), 0.0);
    const double scale = double(srcLen) / dstLen, widen = std::max(scale, 1.0), c = (i + 0.5) * scale;
    double total = 0;
    for (int j = int(std::floor(c - radius * widen)); j <= int(std::ceil(c + radius * widen)); ++j) {
      const double v = k((j + 0.5 - c) / widen);
      w[size_t(std::clamp(j, 0, srcLen - 1))] += v;
      total += v;
    }
    for (double& v : w) v /= total;
    return w;
  };
  struct Filter {
    TStretchFilter f;
    double (*k)(double);
    double radius;
  } filters[] = {{sfLinear2, +tent, 1.0}, {sfSpline, +spline, 2.0}};
  for (const Filter& fl : filters)
    for (auto [w, h] : {std::pair{29, 17}, {5, 3}, {40, 4}}) {
      TBitmap32 dst;
      Fill(dst, w, h, 0);
      StretchTransfer(&dst, {0, 0, w, h}, &src, src.BoundsRect(), fl.f, dmOpaque);
      for (int y = 0; y < h; ++y) {
        const auto wy = weights(fl.k, fl.radius, y, 7, h);
        for (int x = 0; x < w; ++x) {
          const auto wx = weights(fl.k, fl.radius, x, 13, w);
          for (int ch = 0; ch < 32; ch += 8) {
            double v = 0;
            for (int sy = 0; sy < 7; ++sy)
              for (int sx = 0; sx < 13; ++sx)
                v += wy[size_t(sy)] * wx[size_t(sx)] * ((src.GetPixel(sx, sy) >> ch) & 255);
            const int got = int((dst.GetPixel(x, y) >> ch) & 255);
            ASSERT_NEAR(got, v, 2.0) << "filter " << int(fl.f) << " " << w << "x" << h << " at " << x << "," << y
                                     << " channel " << ch;
          }
        }
      }
    }
}
