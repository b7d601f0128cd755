// The slice tree on its own: cuts, picking a slice and a cut, moving a cut with everything on it,
// and the resize cursor near an edge.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "document/paint_surface.h"
#include "document/slice_tree.h"

namespace brm {
namespace {

TRect BoxOfSlice(const TSliceNode* n) { return {n->X1, n->Y1, n->X2, n->Y2}; }

// A 300 x 200 picture cut down at x 100, its right half cut across at y 80.
struct CutPicture {
  std::unique_ptr<TSliceNode> root = NewSliceRoot({0, 0, 299, 199});
  TSliceNode* left = nullptr;
  TSliceNode* right = nullptr;
  TSliceNode* top = nullptr;
  TSliceNode* bottom = nullptr;
  CutPicture() {
    TSliceNode* current = root.get();
    EXPECT_TRUE(SplitSlice(current, true, 100, 50));
    left = root->FirstChild.get();
    right = root->SecondChild.get();
    current = right;
    EXPECT_TRUE(SplitSlice(current, false, 150, 80));
    top = right->FirstChild.get();
    bottom = right->SecondChild.get();
  }
};

TEST(SliceTree, CutsShareTheirLineAndPointAtEachOther) {
  CutPicture p;
  EXPECT_EQ(BoxOfSlice(p.left), (TRect{0, 0, 100, 199}));
  EXPECT_EQ(BoxOfSlice(p.right), (TRect{100, 0, 299, 199}));
  EXPECT_EQ(p.left->Orientation, soVertical);
  EXPECT_EQ(p.left->Sibling, p.right);
  EXPECT_EQ(p.right->Sibling, p.left);
  EXPECT_EQ(BoxOfSlice(p.top), (TRect{100, 0, 299, 80}));
  EXPECT_EQ(BoxOfSlice(p.bottom), (TRect{100, 80, 299, 199}));
  EXPECT_EQ(p.top->Orientation, soHorizontal);
  TSliceNode* parent = nullptr;
  FindSliceParent(p.root.get(), p.bottom, parent);
  EXPECT_EQ(parent, p.right);
}

TEST(SliceTree, ACutOutsideTheSliceOrOnItsEdgeChangesNothing) {
  struct Case {
    bool vertical;
    int32_t x, y;
  };
  for (const Case c : {Case{true, 100, 50}, Case{true, 299, 50}, Case{true, 350, 50}, Case{false, 150, 0},
                       Case{false, 150, 199}, Case{false, 150, -5}}) {
    CutPicture p;
    TSliceNode* current = p.right;
    EXPECT_FALSE(SplitSlice(current, c.vertical, c.x, c.y)) << c.x << "," << c.y;
    EXPECT_EQ(current, p.right);
    EXPECT_EQ(p.right->FirstChild.get(), p.top);
  }
  TSliceNode* none = nullptr;
  EXPECT_FALSE(SplitSlice(none, true, 10, 10));
}

TEST(SliceTree, CuttingANodeWithChildrenReplacesTheOldSubtree) {
  CutPicture p;
  TSliceNode* current = p.right;
  ASSERT_TRUE(SplitSlice(current, true, 200, 10));
  EXPECT_EQ(current, nullptr);
  EXPECT_EQ(BoxOfSlice(p.right->FirstChild.get()), (TRect{100, 0, 200, 199}));
  EXPECT_TRUE(p.right->FirstChild->IsLeaf());
  EXPECT_TRUE(p.right->SecondChild->IsLeaf());
}

TEST(SliceTree, APointOnACutOrOutsideKeepsThePickedSlice) {
  CutPicture p;
  struct Case {
    TPoint at;
    const TSliceNode* want;
  };
  const Case cases[] = {{{50, 50}, p.left},  {{200, 40}, p.top},   {{200, 150}, p.bottom},
                        {{100, 50}, p.left}, {{200, 80}, p.left},  {{0, 10}, p.left},
                        {{400, 10}, p.left}, {{200, 199}, p.left}, {{-3, -3}, p.left}};
  for (const Case& c : cases) {
    TSliceNode* current = p.left;
    FindSliceAt(p.root.get(), c.at, c.at, current);
    EXPECT_EQ(current, c.want) << c.at.X << "," << c.at.Y;
  }
}

TEST(SliceTree, APressNearACutPicksItsUpperOrLeftHalfByTheCursor) {
  CutPicture p;
  struct Case {
    TCursor cursor;
    TPoint at;
    const TSliceNode* want;
  };
  // Six pixels off a cut lies outside the strict bounds of one of its halves: no pick.
  const Case cases[] = {
      {crSizeNS, {200, 85}, p.top},    {crSizeNS, {200, 75}, p.top},    {crSizeNS, {200, 86}, nullptr},
      {crSizeNS, {200, 74}, nullptr},  {crSizeWE, {104, 150}, p.left},  {crSizeWE, {96, 150}, p.left},
      {crSizeWE, {200, 85}, nullptr},  {crDefault, {200, 80}, nullptr}, {crSizeNS, {200, 199}, nullptr},
      {crSizeWE, {299, 50}, nullptr},  {crSizeWE, {105, 150}, p.left},  {crSizeWE, {95, 150}, p.left},
      {crSizeWE, {106, 150}, nullptr}, {crSizeWE, {94, 150}, nullptr}};
  for (const Case& c : cases) {
    TSliceNode* found = nullptr;
    HitSliceEdge(p.root.get(), p.root.get(), c.cursor, c.at, found);
    EXPECT_EQ(found, c.want) << c.cursor << " " << c.at.X << "," << c.at.Y;
  }
}

TEST(SliceTree, MovingACutCarriesEveryEdgeOnTheOldLine) {
  // Across at y 100 of a 300 x 200 picture; the upper half cut down at x 150, the lower at x 60.
  auto root = NewSliceRoot({0, 0, 299, 199});
  TSliceNode* current = root.get();
  ASSERT_TRUE(SplitSlice(current, false, 10, 100));
  TSliceNode* upper = root->FirstChild.get();
  TSliceNode* lower = root->SecondChild.get();
  current = upper;
  ASSERT_TRUE(SplitSlice(current, true, 150, 50));
  current = lower;
  ASSERT_TRUE(SplitSlice(current, true, 60, 150));
  ASSERT_TRUE(MoveSliceCut(upper, {20, 120}));
  EXPECT_EQ(upper->Y2, 120);
  EXPECT_EQ(lower->Y1, 120);
  EXPECT_EQ(upper->FirstChild->Y2, 120);
  EXPECT_EQ(upper->SecondChild->Y2, 120);
  EXPECT_EQ(lower->FirstChild->Y1, 120);
  EXPECT_EQ(lower->SecondChild->Y1, 120);
  // The crossing cuts keep their x.
  EXPECT_EQ(upper->FirstChild->X2, 150);
  EXPECT_EQ(lower->FirstChild->X2, 60);
  EXPECT_EQ(root->Y1, 0);
  EXPECT_EQ(root->Y2, 199);
}

TEST(SliceTree, ACutMovedPastTheNextParallelEdgeStopsShortOfIt) {
  struct Case {
    TPoint to;
    int32_t cutX;
  };
  // Down at x 100 of the picture; the right half cut down again at x 200.
  for (const Case c : {Case{{500, 10}, 199}, Case{{-40, 10}, 1}, Case{{0, 10}, 1}, Case{{150, 10}, 150}}) {
    auto root = NewSliceRoot({0, 0, 299, 199});
    TSliceNode* current = root.get();
    ASSERT_TRUE(SplitSlice(current, true, 100, 10));
    TSliceNode* left = root->FirstChild.get();
    TSliceNode* right = root->SecondChild.get();
    current = right;
    ASSERT_TRUE(SplitSlice(current, true, 200, 10));
    EXPECT_TRUE(MoveSliceCut(right, c.to)) << c.to.X;
    EXPECT_EQ(left->X2, c.cutX) << c.to.X;
    EXPECT_EQ(right->X1, c.cutX) << c.to.X;
    EXPECT_EQ(right->FirstChild->X1, c.cutX) << c.to.X;
    EXPECT_LT(right->FirstChild->X1, right->FirstChild->X2);
    EXPECT_EQ(right->SecondChild->X1, 200);
  }
  // The root is no cut.
  auto root = NewSliceRoot({0, 0, 9, 9});
  EXPECT_FALSE(MoveSliceCut(root.get(), {5, 5}));
}

TEST(SliceTree, TheResizeCursorShowsNearRightAndBottomEdges) {
  CutPicture p;
  struct Case {
    TPoint at;
    bool found;
    TCursor cursor;
  };
  const Case cases[] = {
      {{296, 50}, true, crSizeWE},                                  // the picture's right border
      {{294, 50}, false, crDefault},                                // 5 pixels off it
      {{303, 50}, true, crSizeWE},                                  // 4 pixels past it
      {{304, 50}, false, crDefault},                                // 5 pixels past it
      {{150, 204}, false, crDefault},                               // 5 pixels below the bottom
      {{150, 196}, true, crSizeNS},                                 // the bottom border
      {{150, 194}, false, crDefault}, {{103, 30}, true, crSizeWE},  // the cut down at x 100
      {{200, 82}, true, crSizeNS},                                  // the cut across at y 80
      {{297, 197}, true, crSizeNS},                                 // a corner: across wins
  };
  for (const Case& c : cases) {
    bool found = false;
    TCursor cursor = crDefault;
    HoverSliceEdge(found, c.at.X, p.root.get(), c.at.Y, cursor);
    EXPECT_EQ(found, c.found) << c.at.X << "," << c.at.Y;
    EXPECT_EQ(cursor, c.cursor) << c.at.X << "," << c.at.Y;
  }
}

// Whether a column of the picture holds the white or black of a cut between rows y0 and y1.
bool ColumnDrawn(const QImage& img, int32_t x, int32_t y0, int32_t y1) {
  int32_t marked = 0;
  for (int32_t y = y0; y < y1; ++y) {
    const QRgb c = img.pixel(x, y);
    if (c == qRgb(255, 255, 255) || c == qRgb(0, 0, 0)) ++marked;
  }
  return marked == y1 - y0;
}

TEST(SliceTree, CutsAreDrawnAtTheZoomAndScrollOfTheView) {
  auto root = NewSliceRoot({0, 0, 299, 199});
  TSliceNode* current = root.get();
  ASSERT_TRUE(SplitSlice(current, true, 100, 10));
  QImage img(500, 300, QImage::Format_RGB32);
  img.fill(qRgb(0, 128, 0));
  {
    QPainter painter(&img);
    DrawSlices(painter, root.get(), nullptr, 2.0f, {40, 0});
  }
  // (100 - 40 / 2) x 2: the right half's edge at 160.
  EXPECT_TRUE(ColumnDrawn(img, 160, 10, 290));
  EXPECT_FALSE(ColumnDrawn(img, 170, 10, 290));
  EXPECT_FALSE(ColumnDrawn(img, 200, 10, 290));
  // Unpicked halves are not filled.
  EXPECT_EQ(img.pixel(220, 100), qRgb(0, 128, 0));
}

TEST(SliceTree, BothHalvesOfThePickedCutAreHatched) {
  CutPicture p;
  QImage img(300, 200, QImage::Format_RGB32);
  img.fill(qRgb(0, 128, 0));
  {
    QPainter painter(&img);
    DrawSlices(painter, p.root.get(), p.top, 1.0f, {0, 0});
  }
  auto blackIn = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) n += img.pixel(x, y) == qRgb(0, 0, 0);
    return n;
  };
  EXPECT_GT(blackIn(120, 20, 280, 70), 100);   // the top half
  EXPECT_GT(blackIn(120, 90, 280, 190), 100);  // its sibling
  EXPECT_EQ(blackIn(10, 10, 90, 190), 0);      // the left slice
}

}  // namespace
}  // namespace brm
