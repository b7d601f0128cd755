/*
 * Checks how characters become closed contours of straight strokes, and how a stroke collection
 * answers queries. The converter holds a font, a precision and an ANSI or wide-code mode, which
 * apply to the outlines requested afterwards. The returned collection is then examined by contour,
 * by stroke index and through its bounds.
 */
#include <gtest/gtest.h>

#include "raster/glyph_outline.h"

namespace brm {
namespace {

// Every contour runs head to tail and returns to its start.
void ExpectClosedContours(const TStrokeCollection& s) {
  for (int32_t c = 0; c < s.ContourCount(); ++c) {
    const int32_t first = s.FirstStrokeOfContour(c), n = s.ContourStrokeCount(c);
    ASSERT_GT(n, 0) << c;
    for (int32_t i = 0; i < n; ++i) {
      TStrokeRecord a, b;
      s.GetStroke(first + i, a);
      // The modulo pairs the last stroke with the first, which tests the closing joint: with n =
      // 4, stroke 3 is followed by stroke 0.
      s.GetStroke(first + (i + 1) % n, b);
      EXPECT_EQ(a.contour, c);
      EXPECT_EQ(a.x2, b.x1) << "contour " << c << " stroke " << i;
      EXPECT_EQ(a.y2, b.y1) << "contour " << c << " stroke " << i;
    }
  }
}

TEST(GlyphOutline, LetterLIsOneRectangle) {
  TTTFToVectorConverter converter;
  EXPECT_EQ(converter.Font().Name, "Arial");
  EXPECT_EQ(converter.Font().Size, 28);
  auto strokes = converter.CharacterOutline('l');
  ASSERT_TRUE(strokes);
  // Making an outline leaves the converter's own font at 1024, not at the 28 it started with.
  EXPECT_EQ(converter.Font().Size, 1024);
  EXPECT_EQ(strokes->ContourCount(), 1);
  EXPECT_EQ(strokes->Count(), 4);
  EXPECT_EQ(strokes->ContourStrokeCount(0), 4);
  ExpectClosedContours(*strokes);
  for (const TStrokeRecord& r : strokes->Strokes()) EXPECT_TRUE(r.x1 == r.x2 || r.y1 == r.y2);  // axis-aligned
  TOutlineBounds b;
  strokes->GetBounds(b);
  // At 1024 points (1365 pixels to the em) the stem stands on the baseline, y upwards.
  EXPECT_EQ(b.Top, 0);
  EXPECT_GT(b.Bottom, 900);
  EXPECT_LT(b.Bottom, 1100);
  EXPECT_GT(b.Right - b.Left, 50);
  EXPECT_LT(b.Right - b.Left, 200);
}

TEST(GlyphOutline, LetterOHasTwoContoursAndPrecisionStepsEachSpline) {
  TTTFToVectorConverter converter;
  int32_t counts[4] = {};
  const int32_t precisions[4] = {1, 2, 4, 8};
  for (int i = 0; i < 4; ++i) {
    converter.SetPrecision(precisions[i]);
    auto strokes = converter.CharacterOutline('O');
    ASSERT_TRUE(strokes);
    EXPECT_EQ(strokes->ContourCount(), 2);
    // Two contours have indexes 0 and 1, so 2 is the first index past the end and both queries
    // answer -1.
    EXPECT_EQ(strokes->FirstStrokeOfContour(2), -1);
    EXPECT_EQ(strokes->ContourStrokeCount(2), -1);
    EXPECT_EQ(strokes->FirstStrokeOfContour(-1), -1);
    EXPECT_EQ(strokes->ContourStrokeCount(0) + strokes->ContourStrokeCount(1), strokes->Count());
    ExpectClosedContours(*strokes);
    counts[i] = strokes->Count();
  }
  // Each spline segment becomes Precision lines, so the count grows linearly with it.
  const int32_t splines = counts[1] - counts[0];
  EXPECT_GT(splines, 4);
  // With L straight strokes and S splines the count is L + S * Precision, so going from 2 to 4
  // adds 2S and from 4 to 8 adds 4S; L cancels out.
  EXPECT_EQ(counts[2] - counts[1], 2 * splines);
  EXPECT_EQ(counts[3] - counts[2], 4 * splines);
}

TEST(GlyphOutline, BlankGivesNoneAndPrecisionLimits) {
  TTTFToVectorConverter converter;
  EXPECT_EQ(converter.CharacterOutline(' '), nullptr);
  EXPECT_EQ(converter.Precision(), 8);
  // Values outside 1 to 100 are ignored, not clamped: 101 leaves 8 in place where a clamp would
  // give 100.
  for (int32_t bad : {0, 101, -5}) {
    converter.SetPrecision(bad);
    EXPECT_EQ(converter.Precision(), 8) << bad;
  }
  converter.SetPrecision(1);
  EXPECT_EQ(converter.Precision(), 1);
  converter.SetPrecision(100);
  EXPECT_EQ(converter.Precision(), 100);

  // A font without a name has no font file: none, and the converter's font keeps its size.
  TCanvasFont none;
  none.Name = "";
  none.Size = 30;
  converter.SetFont(none);
  EXPECT_EQ(converter.CharacterOutline('l'), nullptr);
  EXPECT_EQ(converter.Font().Size, 30);
}

TEST(GlyphOutline, AnsiAndWideCodes) {
  TTTFToVectorConverter converter;
  // 0x80 is the euro sign in the ANSI code page; as a wide code it is a control character.
  auto euro = converter.CharacterOutline(0x80);
  ASSERT_TRUE(euro);
  converter.SetUNICODE(true);
  auto wideEuro = converter.CharacterOutline(0x20AC);
  ASSERT_TRUE(wideEuro);
  EXPECT_EQ(euro->Strokes(), wideEuro->Strokes());
}

TEST(GlyphOutline, CollectionQueries) {
  TStrokeCollection s;
  // The non-zero start values show that an empty collection writes zeros into the bounds instead
  // of leaving them alone.
  TOutlineBounds b{1, 2, 3, 4};
  s.GetBounds(b);
  EXPECT_EQ(b.Left, 0);
  EXPECT_EQ(b.Bottom, 0);
  EXPECT_EQ(s.ContourCount(), 0);
  EXPECT_EQ(s.FirstStrokeOfContour(0), -1);
  s.Add({0, 5, -3, 9, 7});
  s.Add({0, 9, 7, 5, -3});
  s.Add({1, -2, 4, 12, 4});
  s.Add({1, 12, 4, -2, 4});
  EXPECT_EQ(s.ContourCount(), 2);
  EXPECT_EQ(s.FirstStrokeOfContour(1), 2);
  EXPECT_EQ(s.ContourStrokeCount(0), 2);
  EXPECT_EQ(s.ContourStrokeCount(1), 2);
  s.GetBounds(b);
  // The x extremes come from contour 1 and the y extremes from contour 0. Top is the smallest y
  // and Bottom the largest.
  EXPECT_EQ(b.Left, -2);
  EXPECT_EQ(b.Right, 12);
  EXPECT_EQ(b.Top, -3);
  EXPECT_EQ(b.Bottom, 7);
  TStrokeRecord r{7, 7, 7, 7, 7};
  // Four strokes end at index 3, so index 4, like -1, leaves the caller's record untouched.
  s.GetStroke(4, r);
  EXPECT_EQ(r, (TStrokeRecord{7, 7, 7, 7, 7}));
  s.GetStroke(-1, r);
  EXPECT_EQ(r, (TStrokeRecord{7, 7, 7, 7, 7}));
  s.GetStroke(2, r);
  EXPECT_EQ(r, (TStrokeRecord{1, -2, 4, 12, 4}));
  s.FreeStrokes();
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.ContourCount(), 0);
}

}  // namespace
}  // namespace brm
