// Brush lines: the pixels and order of the dab and stroke walks, the clone rectangle that follows
// the stroke, StrokeStep, and the Bezier's sampling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "paint_support.h"
#include "raster/bitmap32.h"
#include "raster/paint_stroke.h"

using namespace brm;
using namespace brm::testpaint;

namespace {

struct TVisit {
  int32_t X, Y;
  friend bool operator==(const TVisit&, const TVisit&) = default;
};

// The painted pixels in painting order: with a fading stroke every call paints with a lower
// opacity, so the alpha left on a transparent layer falls along the walk.
std::vector<TVisit> PaintOrder(const TPainter& p) {
  std::vector<std::pair<int, TVisit>> found;
  for (int32_t y = 0; y < p.Layer.Height(); ++y)
    for (int32_t x = 0; x < p.Layer.Width(); ++x)
      if (p.Layer.GetPixel(x, y) != 0) found.push_back({-AlphaComponent(p.Layer.GetPixel(x, y)), {x, y}});
  std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<TVisit> order;
  for (auto& f : found) order.push_back(f.second);
  return order;
}

struct TWalkCase {
  int32_t x1, y1, x2, y2;
  std::vector<TVisit> pixels;
};

const TWalkCase kWalks[] = {
    {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},
    {2, 1, 0, 0, {{2, 1}, {1, 0}, {0, 0}}},
    {3, 3, 3, 3, {{3, 3}}},
    {1, 5, 4, 2, {{1, 5}, {2, 4}, {3, 3}, {4, 2}}},
    {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
    {4, 0, 0, 2, {{4, 0}, {3, 0}, {2, 1}, {1, 1}, {0, 2}}},
};

}  // namespace

TEST(DabLine, PaintsEveryPixelOfTheWalkInOrder) {
  for (const TWalkCase& c : kWalks) {
    TPainter p(8, 8);
    p.View.FadeOn = true;
    p.View.FadeStep = 0.1L;  // each dab keeps 95% of the level: a falling opacity
    p.View.DabFadeLevel = 250;
    p.View.DabLine(&p.Layer, c.x1, c.y1, c.x2, c.y2, 0xFF3060C0u);
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
    EXPECT_EQ(PaintOrder(p), c.pixels);
    // Full-strength colour on a transparent layer: the dab's own channels.
    EXPECT_EQ(p.Layer.GetPixel(c.x1, c.y1) & 0x00FFFFFFu, 0x3060C0u);
  }
}

TEST(StrokeLine, PaintsTheSameWalkAndSignalsChangedOnce) {
  for (const TWalkCase& c : kWalks) {
    TPainter p(8, 8);
    p.View.FadeOn = true;
    p.View.FadeStep = 10;
    p.View.FadeLevel = 250;
    int changes = 0;
    p.View.OnChange = [&](TThreadPersistent*) { ++changes; };
    TRect none{-1, 0, -1, 5};
    p.View.StrokeLine(&p.Layer, c.x1, c.y1, c.x2, c.y2, 0xFF3060C0u, none);
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
    EXPECT_EQ(PaintOrder(p), c.pixels);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(none, (TRect{-1, 0, -1, 5}));  // no clone source: untouched
  }
}

TEST(StrokeLine, RecordsTheLastDiagonalStep) {
  struct Case {
    int32_t x1, y1, x2, y2, code;
  } cases[] = {{0, 0, 4, 4, 2}, {4, 4, 0, 0, 1}, {4, 0, 0, 4, 3}, {0, 4, 4, 0, 4}, {0, 0, 4, 0, 9}, {0, 0, 0, 4, 9}};
  for (const Case& c : cases) {
    TPainter p(6, 6);
    p.View.StrokeStep = 9;  // axis steps leave it alone
    TRect none{-1, -1, -1, -1};
    p.View.StrokeLine(&p.Layer, c.x1, c.y1, c.x2, c.y2, 0xFFFFFFFFu, none);
    EXPECT_EQ(p.View.StrokeStep, c.code) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

TEST(StrokeLine, CloneRectangleFollowsThePoint) {
  TRect r{0, 0, 20, 20};
  TPainter p(30, 30);
  p.View.StrokeLine(&p.Layer, 10, 10, 13, 10, 0xFFFFFFFFu, r);
  EXPECT_EQ(r, (TRect{3, 0, 23, 20}));
  TRect d{5, 6, 29, 30};
  p.View.StrokeLine(&p.Layer, 2, 2, 6, 4, 0xFFFFFFFFu, d);
  EXPECT_EQ(d, (TRect{9, 8, 33, 32}));
}

TEST(StrokeLine, EveryPointClonesFromItsOwnOffset) {
  // Clone mode with a one-pixel brush: the source of a point is (Left + 12, Top + 12), so a
  // rectangle starting 12 pixels up-left of (start + (5, 0)) clones each pixel from 5 to its right.
  TPainter p(30, 20);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 30; ++x) p.Ctx->Work3->SetPixel(x, y, Color32FromRGBA(uint8_t(x * 8), uint8_t(y * 12), 77));
  p.Ctx->PaintMode = 40;
  TRect r{2 + 5 - 12, 3 - 12, 2 + 5 + 12, 3 + 12};
  p.View.StrokeLine(&p.Layer, 2, 3, 9, 6, 0xFFFFFFFFu, r);
  const TPixelSet painted = p.Painted();
  EXPECT_EQ(painted.size(), 8u);
  for (auto [x, y] : painted) EXPECT_EQ(p.Layer.GetPixel(x, y), p.Ctx->Work3->GetPixel(x + 5, y)) << x << "," << y;
  EXPECT_EQ(p.Layer.DabState, 0);
}

TEST(StrokeLine, AFailingPaintStillSignalsChangedAndKeepsTheRectangleOnThePoint) {
  TPainter p(20, 20);
  p.Ctx->PaintMode = 100;
  int stamps = 0;
  p.View.OnStampEvent = [&](BrushPtr&) {
    if (++stamps == 3) throw std::runtime_error("no stamp");
  };
  int changes = 0;
  p.View.OnChange = [&](TThreadPersistent*) { ++changes; };
  TRect r{0, 0, 24, 24};
  EXPECT_THROW(p.View.StrokeLine(&p.Layer, 1, 1, 8, 1, 0xFFFFFFFFu, r), std::runtime_error);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(r, (TRect{2, 0, 26, 24}));  // the third point, (3, 1), was being painted
}

TEST(DabBezier, SamplesAsManyStepsAsTheBitmapIsWideAndStopsAtTheLastOddStep) {
  struct Case {
    int32_t w, h;
    int32_t lastX;  // the curve x(t) = 99 t ends at the last odd step
    int calls;      // dabs: |x| moves plus one per line piece plus the final dab
  } cases[] = {{100, 60, 98, 98 + 50 + 1}, {101, 60, 99, 99 + 51 + 1}, {100, 120, 98, 98 + 60 + 1}};
  for (const Case& c : cases) {
    TPainter p(c.w, c.h);
    // Every dab doubles the fade level (L - L / 2 * -2), so the level counts the calls.
    p.View.FadeOn = true;
    p.View.FadeStep = -2;
    p.View.DabFadeLevel = 1;
    p.View.DabBezier(&p.Layer, {{0, 0}, {33, 0}, {66, 0}, {99, 0}}, 0xFFFFFFFFu);
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    EXPECT_EQ(p.View.DabFadeLevel, std::ldexp(1.0L, c.calls));
    TPixelSet expect;
    for (int32_t x = 0; x <= c.lastX; ++x) expect.insert({x, 0});
    EXPECT_EQ(p.Painted(), expect);
  }
}

TEST(DabBezier, FewerThanFourPointsPaintNothing) {
  TPainter p(10, 10);
  p.View.DabBezier(&p.Layer, {{1, 1}, {2, 2}, {3, 3}}, 0xFFFFFFFFu);
  EXPECT_TRUE(p.Painted().empty());
}
