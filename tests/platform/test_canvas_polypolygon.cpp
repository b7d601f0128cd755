// Several closed polygons drawn and clipped as one figure: the winding and the alternate rule.
#include <gtest/gtest.h>

#include <vector>

#include "platform/canvas.h"

using namespace brm;

namespace {

// An outer square (2, 2)-(12, 12) clockwise and an inner one (5, 5)-(9, 9) in either direction.
std::vector<TCanvasPoint> Squares(bool innerReversed) {
  std::vector<TCanvasPoint> pts = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
  if (innerReversed)
    pts.insert(pts.end(), {{5, 5}, {5, 9}, {9, 9}, {9, 5}});
  else
    pts.insert(pts.end(), {{5, 5}, {9, 5}, {9, 9}, {5, 9}});
  return pts;
}

}  // namespace

TEST(CanvasPolyPolygon, RegionFollowsTheFillRule) {
  struct Case {
    bool reversed, winding, holeInside;
  } cases[] = {{false, true, false}, {true, true, true}, {false, false, true}, {true, false, true}};
  for (const Case& c : cases) {
    const TRegion r = TRegion::FromPolyPolygon(Squares(c.reversed), {4, 4}, c.winding);
    EXPECT_TRUE(r.Contains(3, 3));
    EXPECT_TRUE(r.Contains(11, 11));
    EXPECT_FALSE(r.Contains(12, 7));  // right and bottom edges stay out
    EXPECT_FALSE(r.Contains(7, 12));
    EXPECT_FALSE(r.Contains(1, 7));
    EXPECT_EQ(r.Contains(7, 7), !c.holeInside) << c.reversed << c.winding;
    EXPECT_EQ(r.Contains(5, 5), !c.holeInside) << c.reversed << c.winding;
    EXPECT_TRUE(r.Contains(4, 7));
    EXPECT_TRUE(r.Contains(9, 7));
  }
}

TEST(CanvasPolyPolygon, CountsBeyondThePointsAreCutAndShortPolygonsAddNothing) {
  const std::vector<TCanvasPoint> pts = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {8, 8}, {9, 9}};
  const TRegion r = TRegion::FromPolyPolygon(pts, {4, 2, 50});
  EXPECT_EQ(r.Bounds().Right, 6);
  EXPECT_EQ(r.Bounds().Bottom, 6);
  EXPECT_TRUE(TRegion::FromPolyPolygon(pts, {}).IsEmpty());
  EXPECT_TRUE(TRegion::FromPolyPolygon(pts, {0, -3}).IsEmpty());
}

TEST(CanvasPolyPolygon, FillsAsOneFigureAndOutlinesEachPolygon) {
  std::vector<uint32_t> bits(16 * 16, 0xFF808080u);
  TCanvas c(bits.data(), 16, 16);
  c.Pen = TCanvasPen{0x0000FF, 1, psSolid};
  c.Brush.Color = 0x00FF00;
  c.PolyPolygon(Squares(true), {4, 4}, true);
  auto at = [&](int x, int y) { return bits[size_t(y) * 16 + x]; };
  EXPECT_EQ(at(3, 3), 0x0000FF00u);  // fill, alpha 0 where drawn
  EXPECT_EQ(at(2, 7), 0x00FF0000u);  // outer outline (red)
  EXPECT_EQ(at(5, 7), 0x00FF0000u);  // inner outline
  EXPECT_EQ(at(7, 7), 0xFF808080u);  // the hole is not filled
  EXPECT_EQ(at(14, 14), 0xFF808080u);
}
