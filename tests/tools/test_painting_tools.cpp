#include <gtest/gtest.h>

#include "document/painting_fixture.h"
#include "raster/bitmap32.h"

namespace brm {
namespace {

using testing_tools::PaintDoc;
using testing_tools::Pixels;

// The pixels where two pictures of one size differ.
std::vector<TPoint> Changed(const std::vector<TColor32>& before, const TBitmap32& after) {
  std::vector<TPoint> out;
  for (int32_t y = 0; y < after.Height(); ++y)
    for (int32_t x = 0; x < after.Width(); ++x)
      if (after.GetPixel(x, y) != before[size_t(y) * size_t(after.Width()) + size_t(x)]) out.push_back({x, y});
  return out;
}

// GlobalMask is made by the main window at start; the eraser and tint strokes refresh it.
class PaintingTools : public ::testing::Test {
 protected:
  void SetUp() override { CreateGlobalMasks(); }
  void TearDown() override { FreeGlobalMasks(); }
};

TEST_F(PaintingTools, OnePixelBrushPaintsExactlyThePressedPixel) {
  PaintDoc d;
  const std::vector<TColor32> before = Pixels(d.Layer());
  d.Down(7, 5);
  const std::vector<TPoint> changed = Changed(before, d.Layer());
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0], (TPoint{7, 5}));
  EXPECT_EQ(d.Layer().GetPixel(7, 5) & 0xFFFFFFu, Color32(d.form->LeftColor) & 0xFFFFFFu);
  d.Up(7, 5);
}

TEST_F(PaintingTools, SmallTipsAtTheirWidthLimits) {
  struct Case {
    int32_t variant, width;
    bool small, grey11, grey22;
  };
  const Case cases[] = {
      {0, 2, true, true, false},                                // normal at 2: white (0,0), grey (1,1), random rotation
      {0, 3, false, false, false},                              // one past the limit of the other variants
      {1, 1, true, false, false},                               // chalk is small below 2 only
      {1, 2, false, false, false}, {3, 4, false, false, true},  // pencil at 4: grey (2,2)
      {3, 5, false, false, false},
  };
  for (const Case& c : cases) {
    PaintDoc d;
    d.Tool(tiDrawing, c.variant);
    d.SetTip(c.width);
    d.Down(10, 10);
    const TBitmap32& tip = *d.Ctx().Brush;
    EXPECT_EQ(tip.GetPixel(0, 0) == 0xFFFFFFFFu, c.small) << c.variant << " at " << c.width;
    // (The brush mask is the dab's own picture: the first dab has already filled it.)
    EXPECT_EQ(tip.GetPixel(1, 1) == 0xFF808080u, c.grey11) << c.variant << " at " << c.width;
    if (c.width > 2) {
      EXPECT_EQ(tip.GetPixel(2, 2) == 0xFF808080u, c.grey22) << c.variant << " at " << c.width;
    }
    // Chalk and pencil rotate at every width; the normal brush only for its two-pixel tip.
    EXPECT_EQ(d.Draw().RandomRotate, c.variant != 0 || c.grey11) << c.variant << " at " << c.width;
    d.Up(10, 10);
  }
}

TEST_F(PaintingTools, BrushVariantsChooseTheirModes) {
  struct Case {
    int32_t variant, mode;
    bool source;
  };
  for (const Case& c : {Case{0, 0, false}, Case{1, 0, false}, Case{2, 2, true}, Case{3, 0, false}, Case{5, 1, true},
                        Case{8, 0, false}}) {
    PaintDoc d;
    d.Tool(tiDrawing, c.variant);
    d.SetTip(5);
    d.Ctx().Work3->SetSize(1, 1);
    d.Down(10, 10);
    EXPECT_EQ(d.Ctx().PaintMode, c.mode) << c.variant;
    EXPECT_EQ(d.Ctx().Work3->Width() == d.Layer().Width(), c.source) << c.variant;
    d.Up(10, 10);
  }
}

TEST_F(PaintingTools, RightButtonPaintsTheRightColourWithTheLeftAsSecond) {
  PaintDoc d;
  d.Down(4, 6, Qt::RightButton);
  EXPECT_EQ(d.form->StrokeColor, d.form->RightColor);
  EXPECT_EQ(d.Draw().PenColor, Color32(d.form->LeftColor));
  EXPECT_EQ(d.Layer().GetPixel(4, 6) & 0xFFFFFFu, Color32(d.form->RightColor) & 0xFFFFFFu);
  d.Up(4, 6, Qt::RightButton);
  d.Down(8, 6);
  EXPECT_EQ(d.form->StrokeColor, d.form->LeftColor);
  EXPECT_EQ(d.Draw().PenColor, Color32(d.form->RightColor));
  d.Up(8, 6);
}

TEST_F(PaintingTools, BrushMovePaintsTheSegmentFromTheLastPoint) {
  PaintDoc d;
  const std::vector<TColor32> before = Pixels(d.Layer());
  d.Down(3, 4);
  d.Move(9, 4);
  d.Up(9, 4);
  const std::vector<TPoint> changed = Changed(before, d.Layer());
  ASSERT_EQ(changed.size(), 7u);
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(changed[size_t(i)], (TPoint{3 + i, 4}));
}

TEST_F(PaintingTools, RetouchDarkenAndLightenFollowTheButton) {
  struct Case {
    int32_t variant;
    Qt::MouseButton button;
    int32_t mode;
  };
  const Case cases[] = {{4, Qt::LeftButton, 28},  {4, Qt::RightButton, 27}, {5, Qt::LeftButton, 27},
                        {5, Qt::RightButton, 28}, {0, Qt::LeftButton, 4},   {1, Qt::RightButton, 3},
                        {2, Qt::LeftButton, 25},  {3, Qt::LeftButton, 26}};
  for (const Case& c : cases) {
    PaintDoc d;
    d.SetTip(5);
    d.Tool(tiSpecial, c.variant);
    d.Down(10, 10, c.button);
    EXPECT_EQ(d.Ctx().PaintMode, c.mode) << c.variant << " " << int(c.button);
    EXPECT_TRUE(d.form->Modified);
    d.Up(10, 10, c.button);
  }
}

TEST_F(PaintingTools, EffectsBrushAndDistortModes) {
  struct Case {
    int32_t tool, variant, mode;
  };
  const Case cases[] = {{tiEffect, 0, 18}, {tiEffect, 1, 16}, {tiEffect, 2, 17}, {tiEffect, 3, 19}, {tiEffect, 4, 20},
                        {tiEffect, 6, 21}, {tiPutty, 0, 5},   {tiPutty, 1, 6},   {tiPutty, 2, 0},   {tiPutty, 3, 8},
                        {tiPutty, 5, 10},  {tiPutty, 6, 9},   {tiPutty, 8, 7}};
  for (const Case& c : cases) {
    PaintDoc d;
    d.SetTip(5);
    d.painting.O.RippleRadius = 6;
    d.Tool(c.tool, c.variant);
    d.Down(10, 10);
    EXPECT_EQ(d.Ctx().PaintMode, c.mode) << c.tool << " " << c.variant;
    d.Move(12, 11);
    EXPECT_FALSE(d.Draw().UpperLayer);
    d.Up(12, 11);
    EXPECT_EQ(d.Ctx().Alpha, d.host.S.Intensity);
  }
}

TEST_F(PaintingTools, EffectsRippleRendersTheSourceAroundThePoint) {
  PaintDoc d;
  d.SetTip(5);
  d.painting.O.RippleRadius = 6;
  d.Tool(tiEffect, 0);
  d.Down(20, 15);
  // The work image holds the layer; the stroke source differs from it only inside the square.
  ASSERT_EQ(Pixels(d.painting.Work), Pixels(d.Layer()));
  const std::vector<TPoint> changed = Changed(Pixels(d.Layer()), *d.Ctx().Work3);
  ASSERT_FALSE(changed.empty());
  for (const TPoint& p : changed) {
    EXPECT_GE(p.X, 14);
    EXPECT_LE(p.X, 26);
    EXPECT_GE(p.Y, 9);
    EXPECT_LE(p.Y, 21);
  }
  EXPECT_TRUE(d.Draw().ToolFlag);
  d.Up(20, 15);
}

TEST_F(PaintingTools, EraserModeDependsOnTheLayer) {
  // The bottom layer is painted in the paper colour with alpha 0 (mode 0); upper layers lose
  // alpha (mode 80).
  for (int32_t layers : {1, 2}) {
    PaintDoc d(40, 30, layers);
    d.Tool(tiErase, 0);
    d.SetTip(1);
    d.host.S.PaperColor = 0xFFE0D0C0u;
    d.Draw().UseGradient = true;
    const std::vector<TColor32> before = Pixels(d.Layer());
    d.Down(6, 7);
    EXPECT_EQ(d.Ctx().PaintMode, layers == 1 ? 0 : 80) << layers;
    // The fill flags are back and the layer holds no borrowed context.
    EXPECT_TRUE(d.Draw().UseGradient);
    EXPECT_EQ(d.Layer().PaintContext, nullptr);
    const std::vector<TPoint> changed = Changed(before, d.Layer());
    ASSERT_EQ(changed.size(), 1u) << layers;
    EXPECT_EQ(changed[0], (TPoint{6, 7}));
    if (layers == 2) {
      EXPECT_EQ(d.Layer().GetPixel(6, 7) >> 24, 0u);
      EXPECT_EQ(d.Layer().GetPixel(6, 7) & 0xFFFFFFu, before[7 * 40 + 6] & 0xFFFFFFu);
    } else {
      EXPECT_EQ(d.Layer().GetPixel(6, 7) & 0xFFFFFFu, 0xE0D0C0u);
    }
    d.Move(8, 7);
    EXPECT_EQ(d.Layer().PaintContext, nullptr);
    d.Up(8, 7);
  }
}

TEST_F(PaintingTools, ColourErasersTakeTheSimilarity) {
  struct Case {
    int32_t variant, mode;
  };
  for (const Case& c : {Case{1, 12}, Case{2, 13}}) {
    PaintDoc d;
    d.SetTip(3);
    d.Tool(tiErase, c.variant);
    d.painting.O.ColorSimilarity = 37;
    d.Down(10, 10);
    EXPECT_EQ(d.Ctx().PaintMode, c.mode);
    EXPECT_EQ(d.Draw().ShapeOption, 37);
    d.Up(10, 10);
  }
}

// The copy of the picture that retouching strokes work from is taken again at the press when
// "Update drawing area after every operation" is down (except for the channel eraser) or when the
// colour eraser is the tool in use. Otherwise the stroke works from the copy as it stood: the
// eraser's chosen variant matters only while the eraser itself is in use.
TEST_F(PaintingTools, ThePictureCopyIsTakenAgainForUpdatesAndTheColourEraserOnly) {
  struct Case {
    int32_t tool, variant, eraserVariant;
    bool update, retaken;
  };
  const Case cases[] = {
      {tiEffect, 1, 0, false, false}, {tiEffect, 1, 1, false, false}, {tiEffect, 1, 1, true, true},
      {tiErase, 0, 0, false, false},  {tiErase, 0, 0, true, true},    {tiErase, 1, 1, false, true},
      {tiErase, 2, 2, true, false},   {tiErase, 2, 2, false, false},
  };
  constexpr TColor32 kStale = 0xFF123456u;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tool " << c.tool << "/" << c.variant << " eraser " << c.eraserVariant
                                    << (c.update ? " update" : ""));
    PaintDoc d;
    d.SetTip(3);
    d.painting.O.UpdateAfterEveryOperation = c.update;
    d.host.Tags[tiErase] = c.eraserVariant;
    d.Tool(c.tool, c.variant);
    TBitmap32& copy = *d.Ctx().Work3;
    copy.SetSize(d.Layer().Width(), d.Layer().Height());
    copy.Clear(kStale);
    const TColor32 far = d.Layer().GetPixel(30, 20);
    ASSERT_NE(far, kStale);
    d.Down(5, 5);
    EXPECT_EQ(copy.GetPixel(30, 20), c.retaken ? far : kStale);
    d.Up(5, 5);
  }
}

TEST_F(PaintingTools, MaskTabBrushSetsTheLayerAlphaAtMouseUp) {
  PaintDoc d;
  d.form->SetTabIndex(tabMask);
  ASSERT_TRUE(d.form->MaskBitmap);
  // Painting black on the mask makes that pixel transparent once the button is released.
  d.form->LeftColor = 0x000000;
  d.Down(11, 12);
  EXPECT_EQ(d.Layer().GetPixel(11, 12) >> 24, 255u);
  d.Up(11, 12);
  EXPECT_EQ(d.Layer().GetPixel(11, 12) >> 24, 0u);
  EXPECT_EQ(d.Layer().GetPixel(12, 12) >> 24, 255u);
  EXPECT_EQ(d.Layer().GetPixel(10, 12) >> 24, 255u);
  // The mask stays grey.
  const TColor32 m = d.form->MaskBitmap->GetPixel(20, 20);
  EXPECT_EQ((m >> 16) & 0xFF, m & 0xFF);
  EXPECT_EQ((m >> 8) & 0xFF, m & 0xFF);
}

TEST_F(PaintingTools, EveryImageAndMaskToolRecordsOneUndoStateAtMouseUp) {
  struct Case {
    int32_t tool, variant, tab;
  };
  const Case cases[] = {{tiDrawing, 0, tabImage}, {tiDrawing, 2, tabImage}, {tiErase, 0, tabImage},
                        {tiErase, 1, tabImage},   {tiSpecial, 1, tabImage}, {tiEffect, 3, tabImage},
                        {tiPutty, 6, tabImage},   {tiDrawing, 0, tabMask},  {tiRectangle, 0, tabImage},
                        {tiClone, 12, tabImage}};
  for (const Case& c : cases) {
    PaintDoc d;
    d.SetTip(3);
    if (c.tab != tabImage) d.form->SetTabIndex(c.tab);
    d.Tool(c.tool, c.variant);
    // The clone's first press only places its marker.
    if (c.tool == tiClone) {
      d.Down(30, 30);
      d.Up(30, 30);
    }
    const int32_t before = d.UndoStates();
    d.Down(10, 10);
    d.Move(13, 12);
    EXPECT_EQ(d.UndoStates(), before) << c.tool << "/" << c.variant;
    d.Up(13, 12);
    EXPECT_EQ(d.UndoStates(), before + 1) << c.tool << "/" << c.variant;
    EXPECT_TRUE(d.host.ButtonEnabled[3]);
  }
}

TEST_F(PaintingTools, FillRecordsItsStateAtMouseDownOnly) {
  PaintDoc d;
  d.Tool(tiFill, 0);
  const int32_t before = d.UndoStates();
  d.Down(10, 10);
  EXPECT_EQ(d.UndoStates(), before + 1);
  d.Up(10, 10);
  EXPECT_EQ(d.UndoStates(), before + 1);
}

TEST_F(PaintingTools, FadeSetsUpTheStrokeAndEndsAtMouseUp) {
  PaintDoc d;
  d.host.S.Intensity = 200;
  d.painting.O.Fade = 25;
  d.Down(10, 10);
  EXPECT_TRUE(d.Draw().FadeOn);
  EXPECT_DOUBLE_EQ(double(d.Draw().FadeStep), 0.025);
  d.Up(10, 10);
  EXPECT_FALSE(d.Draw().FadeOn);
  EXPECT_EQ(d.Ctx().Alpha, 200);
  d.painting.O.Fade = 0;
  d.Down(10, 10);
  EXPECT_FALSE(d.Draw().FadeOn);
  d.Up(10, 10);
}

}  // namespace
}  // namespace brm
