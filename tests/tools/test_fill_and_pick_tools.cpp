#include <gtest/gtest.h>

#include <cstdlib>

#include "document/painting_fixture.h"
#include "raster/tolerance_fill.h"
#include "tools/tool_handlers.h"

namespace brm {
namespace {

using testing_tools::PaintDoc;
using testing_tools::Pixels;

// A layer of one colour with a 10 x 8 block of another at (5, 5).
void BlockPicture(TBitmap32& b, TColor32 ground = 0xFF204060u, TColor32 block = 0xFFC0A080u) {
  b.Clear(ground);
  b.FillRectS(5, 5, 15, 13, block);
}

void FillClick(PaintDoc& d, int32_t x, int32_t y, Qt::MouseButton b = Qt::LeftButton) {
  d.Down(x, y, b);
  d.Up(x, y, b);
}

TEST(FillTool, StyledNormalFillKeepsOrSetsAlphaByIntensity) {
  struct Case {
    int32_t intensity;
    uint32_t alphaInside;
  };
  for (const Case c : {Case{255, 255}, Case{128, 128}}) {
    PaintDoc d;
    BlockPicture(d.Layer());
    d.host.S.Intensity = c.intensity;
    d.Tool(tiFill, 0);
    FillClick(d, 8, 8);
    EXPECT_EQ(d.Layer().GetPixel(8, 8) >> 24, c.alphaInside) << c.intensity;
    EXPECT_EQ(d.Layer().GetPixel(14, 12) >> 24, c.alphaInside) << c.intensity;
    // Outside the region nothing changes.
    EXPECT_EQ(d.Layer().GetPixel(2, 2), 0xFF204060u) << c.intensity;
    EXPECT_EQ(d.Layer().GetPixel(15, 8), 0xFF204060u) << c.intensity;
    // At full intensity the region takes the left colour.
    if (c.intensity == 255) {
      EXPECT_EQ(d.Layer().GetPixel(8, 8), 0xFF996633u);
    }
  }
}

// The picture fill marks what it fills on the alpha picture, so a half-transparent region it fills
// becomes opaque; the colour fill at full intensity keeps the region's alpha. Outside the region
// the alpha stays either way.
TEST(FillTool, PictureFillMakesTheFilledRegionOpaque) {
  struct Case {
    int32_t style;
    uint32_t alphaInside;
  };
  for (const Case c : {Case{fmImage, 255}, Case{fmColor, 128}}) {
    PaintDoc d;
    BlockPicture(d.Layer(), 0x80204060u, 0x80C0A080u);
    d.painting.O.FillStyle = c.style;
    d.Tool(tiFill, 0);
    FillClick(d, 8, 8);
    EXPECT_EQ(d.Layer().GetPixel(8, 8) >> 24, c.alphaInside) << "style " << c.style;
    EXPECT_EQ(d.Layer().GetPixel(14, 12) >> 24, c.alphaInside) << "style " << c.style;
    EXPECT_EQ(d.Layer().GetPixel(2, 2) >> 24, 128u) << "style " << c.style;
    EXPECT_EQ(d.Layer().GetPixel(15, 8) >> 24, 128u) << "style " << c.style;
  }
}

TEST(FillTool, UpperLayersTransparentPixelsTakeThePaperColourFirst) {
  PaintDoc d(40, 30, 2);
  BlockPicture(d.Layer());
  d.Layer().FillRectS(30, 20, 35, 25, 0x00000000u);
  d.host.S.PaperColor = 0xFF123456u;
  d.Tool(tiFill, 0);
  FillClick(d, 8, 8);
  EXPECT_EQ(d.Layer().GetPixel(32, 22), 0x00123456u);
  // On the bottom layer transparent pixels stay as they are.
  PaintDoc bottom;
  BlockPicture(bottom.Layer());
  bottom.Layer().FillRectS(30, 20, 35, 25, 0x00000000u);
  bottom.host.S.PaperColor = 0xFF123456u;
  bottom.Tool(tiFill, 0);
  FillClick(bottom, 8, 8);
  EXPECT_EQ(bottom.Layer().GetPixel(32, 22), 0x00000000u);
}

TEST(FillTool, ReplaceColourWithHollowBlendsAtFullWeight) {
  auto run = [](bool hollow, int32_t intensity) {
    PaintDoc d;
    BlockPicture(d.Layer());
    d.painting.O.FillBlendIndex = 13;  // "Multiply"
    d.painting.O.ObjectHollow = hollow;
    d.host.S.Intensity = intensity;
    d.Tool(tiFill, 2);
    FillClick(d, 8, 8);
    return d.Layer().GetPixel(8, 8);
  };
  const TColor32 hollow = run(true, 128), full = run(false, 255), half = run(false, 128);
  EXPECT_EQ(hollow, full);
  EXPECT_NE(hollow, half);
  EXPECT_NE(half, 0xFFC0A080u);
}

// "Replace Color" through a pattern mixes the stroke colour with the other button's colour: a
// black pattern pixel gives the stroke colour, a white one the other colour (the engine's mix at
// full weight lands within one step of it), whichever button pressed.
TEST(FillTool, ReplaceColourThroughAPatternTakesTheOtherButtonsColour) {
  const TColor32 left = 0xFF996633u, right = 0xFF4488CCu;  // the fixture's two colours
  auto within1 = [](TColor32 got, TColor32 want) {
    for (int32_t shift : {0, 8, 16, 24})
      if (std::abs(int32_t((got >> shift) & 0xFF) - int32_t((want >> shift) & 0xFF)) > 1) return false;
    return true;
  };
  struct Case {
    Qt::MouseButton button;
    TColor32 onBlack, onWhite;
  };
  for (const Case& c : {Case{Qt::LeftButton, left, right}, Case{Qt::RightButton, right, left}}) {
    SCOPED_TRACE(c.button);
    PaintDoc d;
    BlockPicture(d.Layer());
    // Pattern columns alternate black and white.
    auto pattern = std::make_unique<TBitmap32>();
    pattern->SetSize(2, 1);
    pattern->SetPixel(0, 0, 0xFF000000u);
    pattern->SetPixel(1, 0, 0xFFFFFFFFu);
    d.Layer().PatternBitmap = std::move(pattern);
    d.Layer().UsePattern = true;
    d.host.S.Intensity = 255;
    d.Tool(tiFill, 2);
    FillClick(d, 8, 8, c.button);
    EXPECT_EQ(d.Layer().GetPixel(8, 8), c.onBlack);
    EXPECT_PRED2(within1, d.Layer().GetPixel(9, 8), c.onWhite);
    EXPECT_EQ(d.Layer().GetPixel(14, 12), c.onBlack);
    EXPECT_PRED2(within1, d.Layer().GetPixel(5, 5), c.onWhite);
    // Pixels of another colour stay.
    EXPECT_EQ(d.Layer().GetPixel(4, 8), 0xFF204060u);
  }
}

TEST(FillTool, FillToBorderOnTheMaskTabFillsTheLayer) {
  PaintDoc d;
  BlockPicture(d.Layer());
  d.form->SetTabIndex(tabMask);
  ASSERT_TRUE(d.form->MaskBitmap);
  const std::vector<TColor32> mask = Pixels(*d.form->MaskBitmap);
  d.Tool(tiFill, 1);
  FillClick(d, 8, 8);
  EXPECT_EQ(d.Layer().GetPixel(8, 8), 0xFF996633u);
  EXPECT_EQ(Pixels(*d.form->MaskBitmap), mask);
}

TEST(FillTool, EveryFillRecordsOneUndoStateAtMouseDownOnEveryTab) {
  for (const int32_t tab : {tabImage, tabObjects, tabMask})
    for (const int32_t variant : {0, 1, 2}) {
      PaintDoc d;
      BlockPicture(d.Layer());
      if (tab != tabImage) d.form->SetTabIndex(tab);
      d.Tool(tiFill, variant);
      const int32_t before = d.UndoStates();
      d.Down(8, 8);
      EXPECT_EQ(d.UndoStates(), before + 1) << tab << "/" << variant;
      d.Up(8, 8);
      EXPECT_EQ(d.UndoStates(), before + 1) << tab << "/" << variant;
    }
}

// The gradient needs a region two pixels wide and two high; in a narrower one only the pressed
// pixel takes the stroke colour.
TEST(FillTool, AGradientFillNeedsARegionTwoPixelsWideAndTwoHigh) {
  struct Case {
    int32_t w, h;
    bool gradient;
  };
  const Case cases[] = {{1, 23, false}, {2, 23, true}, {3, 23, true}, {23, 1, false}, {23, 2, true}, {2, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    PaintDoc d;
    d.Layer().Clear(0xFF204060u);
    d.Layer().FillRectS(10, 2, 10 + c.w, 2 + c.h, 0xFFC0A080u);
    d.Draw().UseGradient = true;
    const std::vector<TColor32> before = Pixels(d.Layer());
    d.Tool(tiFill, 0);
    const int32_t pressY = 2 + c.h / 2;
    FillClick(d, 10, pressY);
    const std::vector<TColor32> after = Pixels(d.Layer());
    int32_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    if (c.gradient) {
      EXPECT_GT(changed, 1);
    } else {
      EXPECT_EQ(changed, 1);
      EXPECT_EQ(d.Layer().GetPixel(10, pressY) & 0x00FFFFFFu, 0x996633u);
    }
  }
}

TEST(FillTool, APressOutsideThePictureChangesNothingButIsRecorded) {
  for (const int32_t variant : {0, 1, 2}) {
    PaintDoc d(40, 30, 2);
    BlockPicture(d.Layer());
    d.Layer().FillRectS(30, 20, 35, 25, 0x00000000u);
    d.Tool(tiFill, variant);
    const std::vector<TColor32> before = Pixels(d.Layer());
    const int32_t undo = d.UndoStates();
    FillClick(d, 60, 50);
    EXPECT_EQ(Pixels(d.Layer()), before) << variant;
    EXPECT_EQ(d.UndoStates(), undo + 1) << variant;
  }
}

TEST(Eyedropper, ReadoutInDecimalOrHexadecimal) {
  EXPECT_EQ(ColorReadout(0xFF0AC8FFu, true), "R:0A G:C8 B:FF");
  EXPECT_EQ(ColorReadout(0xFF0AC8FFu, false), "R:10 G:200 B:255");
  for (const bool hex : {true, false}) {
    PaintDoc d;
    d.Layer().SetPixel(7, 9, 0xFF0AC8FFu);
    d.Draw().Assign(&d.Layer());
    d.painting.O.StatusIsHex = hex;
    d.Tool(tiNeedle, 0);
    d.Move(7, 9);
    EXPECT_EQ(d.painting.Status[2], hex ? "R:0A G:C8 B:FF" : "R:10 G:200 B:255");
  }
}

TEST(Eyedropper, AltRightClickSetsTheRightColourAndStartsNoStroke) {
  PaintDoc d;
  d.SetTip(3);
  const std::vector<TColor32> before = Pixels(d.Layer());
  d.Down(12, 10, Qt::RightButton, Qt::AltModifier);
  d.Move(14, 12);
  d.Move(20, 15);
  d.Up(20, 15, Qt::RightButton);
  EXPECT_EQ(d.form->RightColor, WinColor(before[10 * 40 + 12]));
  ASSERT_FALSE(d.host.DrawingColors.empty());
  EXPECT_EQ(d.host.DrawingColors.back().first, dcRight);
  EXPECT_EQ(Pixels(d.Layer()), before);
  // Outside the picture the pick gives the bitmap's outer colour.
  d.Draw().SetOuterColor(0xFF0A0B0Cu);
  d.Layer().SetOuterColor(0xFF0A0B0Cu);
  d.Down(100, 100, Qt::LeftButton, Qt::AltModifier);
  d.Up(100, 100);
  EXPECT_EQ(d.form->LeftColor, TColor(0x0C0B0A));
}

TEST(Eyedropper, OnTheMaskTabTheToolReadsTheMask) {
  PaintDoc d;
  d.form->SetTabIndex(tabMask);
  ASSERT_TRUE(d.form->MaskBitmap);
  d.form->MaskBitmap->SetPixel(6, 4, 0xFF404040u);
  d.Tool(tiNeedle, 0);
  FillClick(d, 6, 4);
  EXPECT_EQ(d.form->LeftColor, TColor(0x404040));
}

// Alt with any tool picks the button's colour from the mask on the Mask tab and from the drawing
// bitmap on every other tab, also once the document has a mask; the paper variant always reads
// the drawing bitmap.
TEST(Eyedropper, AltPickReadsTheMaskOnlyOnTheMaskTab) {
  struct Case {
    int32_t tab, variant;
    Qt::MouseButton button;
    bool fromMask;
  };
  const Case cases[] = {{tabMask, 0, Qt::LeftButton, true},     {tabMask, 0, Qt::RightButton, true},
                        {tabImage, 0, Qt::LeftButton, false},   {tabImage, 0, Qt::RightButton, false},
                        {tabObjects, 0, Qt::LeftButton, false}, {tabMask, 1, Qt::LeftButton, false}};
  const TColor32 mask = 0xFF404850u, drawn = 0xFF102030u;
  for (const Case& c : cases) {
    PaintDoc d;
    d.form->SetTabIndex(tabMask);
    ASSERT_TRUE(d.form->MaskBitmap);
    d.form->SetTabIndex(c.tab);
    ASSERT_TRUE(d.form->MaskBitmap);
    ASSERT_NE(d.form->MaskBitmap.get(), &d.Draw());
    d.form->MaskBitmap->SetPixel(6, 4, mask);
    // The drawing bitmap is a copy of the active layer.
    d.Layer().SetPixel(6, 4, drawn);
    d.Draw().SetPixel(6, 4, drawn);
    d.host.Tags[tiNeedle] = c.variant;
    d.Tool(tiDrawing, 0);
    const TColor left = d.form->LeftColor, right = d.form->RightColor;
    const TColor32 paper = d.host.S.PaperColor;
    d.Down(6, 4, c.button, Qt::AltModifier);
    d.Up(6, 4, c.button);
    const std::string at = "tab " + std::to_string(c.tab) + " variant " + std::to_string(c.variant);
    if (c.variant == 1) {
      EXPECT_EQ(d.host.S.PaperColor, drawn) << at;
      EXPECT_EQ(d.form->LeftColor, left) << at;
      EXPECT_EQ(d.form->RightColor, right) << at;
      continue;
    }
    const TColor want = WinColor(c.fromMask ? mask : drawn);
    const bool rightButton = c.button == Qt::RightButton;
    EXPECT_EQ(rightButton ? d.form->RightColor : d.form->LeftColor, want) << at;
    EXPECT_EQ(rightButton ? d.form->LeftColor : d.form->RightColor, rightButton ? left : right) << at;
    ASSERT_FALSE(d.host.DrawingColors.empty()) << at;
    EXPECT_EQ(d.host.DrawingColors.back(), (std::pair<int32_t, int32_t>{rightButton ? dcRight : dcLeft, int32_t(want)}))
        << at;
    EXPECT_EQ(d.host.S.PaperColor, paper) << at;
  }
}

TEST(Eyedropper, PaperColourExtracterStoresTheArgbValue) {
  PaintDoc d;
  d.Layer().SetPixel(3, 3, 0xFF112233u);
  d.Tool(tiNeedle, 1);
  d.Down(3, 3, Qt::LeftButton, Qt::AltModifier);
  d.Up(3, 3);
  EXPECT_EQ(d.host.S.PaperColor, 0xFF112233u);
  EXPECT_EQ(d.form->LeftColor, TColor(0x00336699));
}

}  // namespace
}  // namespace brm
