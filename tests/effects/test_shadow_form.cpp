// The drop shadow of a layer and the "Shadow" dialog: the silhouette's shift and darkening, the
// blur, the values the layer keeps, the dialog's ranges and its preview.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>

#include "effects/shadow_form.h"
#include "palettes/color_palette.h"
#include "raster/bitmap_layer.h"
#include "raster/effects.h"
#include "raster/layers.h"
#include "shared/controls/shape.h"

namespace brm {
namespace {

// A 40 x 30 layer: transparent but for a block of alphas varying by place.
void Silhouette(TBitmap32& b) {
  // The block covers x 10 to 29 and y 8 to 21, which leaves a clear margin of 10 columns at each
  // side and 8 rows above and below, so the smaller shifts in the tests keep it whole while a
  // shift of 30 to the left pushes it out entirely.
  b.SetSize(40, 30);
  b.Clear(0x00FFFFFFu);
  // The alpha differs between neighbours, so a shadow that is off by a single pixel shows up; at
  // (10, 8) it is 130 + 56 = 186. The block's colour 336699 must not appear in a shadow, which
  // takes only the alpha from the layer.
  for (int32_t y = 8; y < 22; ++y)
    for (int32_t x = 10; x < 30; ++x) b.SetPixel(x, y, TColor32((x * 13 + y * 7) % 256) << 24 | 0x00336699u);
}

// A place outside the bitmap counts as transparent. The shift tests rely on this, since they look
// up a shadow pixel at its unshifted place, which may lie off the layer.
uint32_t AlphaAt(const TBitmap32& b, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height()) return 0;
  return b.GetPixel(x, y) >> 24;
}

TEST(LayerShadow, EachDirectionShiftsTheDarkenedSilhouette) {
  TBitmap32 layer;
  Silhouette(layer);
  struct Case {
    int32_t direction, offset, brightness, dx, dy;
  };
  // Directions 0 to 7 go clockwise from bottom right, 8 lies directly behind and ignores the
  // offset, and a number outside that range (250, -1) acts as 0. The offset applies to each axis
  // in full, so a diagonal of 5 moves 5 across and 5 down.
  for (const Case c : {Case{4, 5, 0, -5, -5}, Case{4, 5, 100, -5, -5}, Case{0, 3, 40, 3, 3}, Case{1, 7, 0, 0, 7},
                       Case{2, 2, 0, -2, 2}, Case{3, 30, 0, -30, 0}, Case{5, 1, 0, 0, -1}, Case{6, 4, 0, 4, -4},
                       Case{7, 9, 0, 9, 0}, Case{8, 12, 0, 0, 0}, Case{250, 5, 0, 5, 5}, Case{-1, 5, 0, 5, 5}}) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction << " offset " << c.offset);
    const TPoint d = ShadowShift(c.direction, c.offset);
    EXPECT_EQ(d, (TPoint{c.dx, c.dy}));
    TBitmap32 shadow;
    MakeLayerShadow(layer, TShadowValues{0xFF204080u, 0, c.brightness, c.direction, c.offset}, shadow);
    ASSERT_EQ(shadow.Width(), 40);
    ASSERT_EQ(shadow.Height(), 30);
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        // The expected value is pulled from the source: with a shift of (-5, -5), shadow pixel (5,
        // 3) looks at layer pixel (10, 8), whose alpha is 186. Brightness 100 scales that to 186 *
        // 155 / 255, about 113. The tolerance of 1 leaves room for rounding to a whole alpha.
        const double want = AlphaAt(layer, x - c.dx, y - c.dy) * (255.0 - c.brightness) / 255.0;
        ASSERT_NEAR(double(AlphaAt(shadow, x, y)), want, 1.0) << x << "," << y;
        // The colour is checked where the alpha is 0 as well: the shadow bitmap carries its colour
        // throughout, and the silhouette lives in the alpha alone.
        ASSERT_EQ(shadow.GetPixel(x, y) & 0x00FFFFFFu, 0x00204080u) << x << "," << y;
      }
  }
}

TEST(LayerShadow, BrightnessLimitsTheAlphaAndATransparentLayerCastsNothing) {
  TBitmap32 shadow;
  TBitmap32 opaque;
  opaque.SetSize(20, 20);
  opaque.Clear(0xFF123456u);
  // Brightness 250 leaves 255 - 250 = 5 as the highest alpha an opaque layer can cast.
  MakeLayerShadow(opaque, TShadowValues{0xFF000000u, 0, 250, 0, 1}, shadow);
  uint32_t most = 0;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x) most = std::max(most, AlphaAt(shadow, x, y));
  EXPECT_EQ(most, 5u);
  TBitmap32 clear;
  clear.SetSize(25, 15);
  // The layer is white though transparent, so a shadow wrongly built from colour instead of alpha
  // would show here. It is tried without blur, with the least blur and with the strongest the
  // dialog allows.
  clear.Clear(0x00FFFFFFu);
  for (int32_t fuzz : {0, 1, 32}) {
    MakeLayerShadow(clear, TShadowValues{0xFFFF0000u, fuzz, 0, 8, 1}, shadow);
    for (int32_t y = 0; y < 15; ++y)
      for (int32_t x = 0; x < 25; ++x) ASSERT_EQ(AlphaAt(shadow, x, y), 0u) << fuzz;
  }
}

TEST(LayerShadow, FuzzinessSpreadsTheEdgeAndKeepsTheMiddle) {
  TBitmap32 layer;
  layer.SetSize(60, 60);
  layer.Clear(0);
  layer.FillRectS(20, 20, 40, 40, 0xFF000000u);
  TBitmap32 sharp, soft;
  // Direction 8 keeps the shadow in place, so the left edge stays between columns 19 and 20.
  // Blurring must raise the alpha just outside it and lower it just inside, while (30, 30) and (5,
  // 5) lie too far from an edge to change at fuzziness 4.
  MakeLayerShadow(layer, TShadowValues{0xFF000000u, 0, 0, 8, 1}, sharp);
  MakeLayerShadow(layer, TShadowValues{0xFF000000u, 4, 0, 8, 1}, soft);
  EXPECT_EQ(AlphaAt(sharp, 19, 30), 0u);
  EXPECT_GT(AlphaAt(soft, 19, 30), 0u);
  EXPECT_LT(AlphaAt(soft, 20, 30), 255u);
  EXPECT_EQ(AlphaAt(soft, 30, 30), 255u);
  EXPECT_EQ(AlphaAt(soft, 5, 5), 0u);
}

// The shadow's alpha is the blur of the grey picture of the shifted, darkened silhouette, taken
// whole: however the work is split, every pixel, the picture's edges included, comes out the same.
TEST(LayerShadow, TheBlurredAlphaIsTheBlurOfTheWholeGreyPicture) {
  struct Case {
    int32_t w, h, fuzz, direction, offset, brightness;
  };
  // The sizes include pictures narrower than the blur is strong (3 wide at fuzziness 20, 20 wide
  // at 32) and a shift of 30 on a width of 33, which leaves only three columns of the silhouette.
  for (const Case c : {Case{37, 300, 32, 0, 5, 0}, Case{50, 180, 5, 4, 3, 30}, Case{64, 257, 9, 8, 1, 0},
                       Case{20, 100, 32, 2, 7, 0}, Case{33, 41, 1, 7, 30, 100}, Case{3, 400, 20, 1, 2, 0}}) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " fuzziness " << c.fuzz);
    TBitmap32 layer;
    layer.SetSize(c.w, c.h);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x) {
        // A fixed seed and unsigned arithmetic that wraps give the same noise on each run. The
        // alpha is taken from bits 16 to 23 because the low bits of such a generator repeat
        // quickly.
        seed = seed * 1103515245u + 12345u;
        // Blocks of 5 x 7 are left transparent in a diagonal pattern, one in three, so the blur
        // meets many hard edges as well as noise.
        const bool inside = (x / 5 + y / 7) % 3 != 0;
        layer.SetPixel(x, y, (inside ? (seed >> 16) % 256 : 0u) << 24 | 0x00808080u);
      }
    const TPoint d = ShadowShift(c.direction, c.offset);
    TBitmap32 grey, want;
    grey.SetSize(c.w, c.h);
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x) {
        const uint32_t a = AlphaAt(layer, x - d.X, y - d.Y);
        // Adding 127 rounds to the nearest whole number: alpha 186 at brightness 100 gives (28830
        // + 127) / 255 = 113. The comparison below is exact, so the darkening has to round in this
        // way before the blur, not after it.
        grey.SetPixel(x, y, Gray32(uint8_t((a * uint32_t(255 - c.brightness) + 127) / 255)));
      }
    BlurInto(want, grey, c.fuzz);
    TBitmap32 shadow;
    MakeLayerShadow(layer, TShadowValues{0xFF000000u, c.fuzz, c.brightness, c.direction, c.offset}, shadow);
    // In a grey picture the colour channels are equal, so the lowest byte stands for the blurred
    // alpha.
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x) ASSERT_EQ(AlphaAt(shadow, x, y), want.GetPixel(x, y) & 0xFFu) << x << "," << y;
  }
}

TEST(LayerShadow, ApplyReplacesTheShadowAndRemoveKeepsTheValues) {
  TLayerCollection layers;
  TBitmapLayer& layer = *layers.Add<TBitmapLayer>();
  Silhouette(*layer.Bitmap());
  ApplyLayerShadow(layer, TShadowValues{0xFF00FF00u, 0, 0, 0, 3}, 0xFFFFFFFFu);
  ASSERT_TRUE(layer.BaseBitmap);
  // The second call must refill the shadow bitmap the layer already owns, so its address is kept
  // for comparison.
  const TBitmap32* first = layer.BaseBitmap.get();
  ApplyLayerShadow(layer, TShadowValues{0xFF0000FFu, 0, 0, 4, 2}, 0xFFFFFFFFu);
  ASSERT_EQ(layer.BaseBitmap.get(), first);
  TBitmap32 want;
  MakeLayerShadow(*layer.Bitmap(), TShadowValues{0xFF0000FFu, 0, 0, 4, 2}, want);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(layer.BaseBitmap->GetPixel(x, y), want.GetPixel(x, y));
  EXPECT_EQ(layer.ShadowColor, 0xFF0000FFu);
  EXPECT_EQ(layer.ShadowDirection, 4);
  EXPECT_EQ(layer.ShadowOffset, 2);
  // Removing reports whether there was a shadow to remove, hence true and then false. The values
  // outlive the bitmap, so the dialog can later start from them through TakeValues.
  EXPECT_TRUE(RemoveLayerShadow(layer));
  EXPECT_FALSE(layer.BaseBitmap);
  EXPECT_EQ(layer.ShadowDirection, 4);
  EXPECT_EQ(layer.ShadowColor, 0xFF0000FFu);
  EXPECT_FALSE(RemoveLayerShadow(layer));
}

TEST(ShadowDialog, OpensWithItsValuesAndTakesALayersValuesClamped) {
  TShadowform form;
  EXPECT_EQ(form.windowTitle(), "Shadow");
  EXPECT_EQ(form.size(), QSize(590, 257));
  EXPECT_EQ(form.GaugeBar2->value(), 2);
  EXPECT_EQ(form.GaugeBar3->value(), 10);
  EXPECT_EQ(form.GaugeBar1->value(), 2);
  EXPECT_EQ(form.ComboBox1->currentText(), "Bottom Right");
  EXPECT_EQ(form.Edit6->text(), "2");
  EXPECT_EQ(form.Edit7->text(), "10");
  EXPECT_EQ(form.Edit8->text(), "2");
  EXPECT_EQ(form.ComboBox1->count(), 9);
  EXPECT_EQ(form.ComboBox1->itemText(8), "Directly Behind");

  TLayerCollection layers;
  TBitmapLayer& layer = *layers.Add<TBitmapLayer>();
  struct Case {
    int32_t fuzz, bright, offset, direction;
    TColor32 color;
    TShadowValues want;
  };
  // Offset and direction stand in the other order inside the wanted values. Fuzziness is held to 0
  // to 32, brightness to 0 to 250 and offset to 1 to 30, while a direction out of range becomes 0
  // rather than the nearest end, so 9 gives 0 and not 8. The colour is made opaque: 80FF0000 comes
  // back as FFFF0000.
  for (const Case c :
       {Case{0, 0, 0, 0, 0, {0xFF000000u, 0, 0, 0, 1}}, Case{7, 120, 12, 5, 0xFF336699u, {0xFF336699u, 7, 120, 5, 12}},
        Case{99, 300, 64, 9, 0x80FF0000u, {0xFFFF0000u, 32, 250, 0, 30}},
        Case{-4, -9, -3, -2, 0xFF00FF00u, {0xFF00FF00u, 0, 0, 0, 1}}}) {
    layer.ShadowFuzziness = c.fuzz;
    layer.ShadowBrightness = c.bright;
    layer.ShadowOffset = c.offset;
    layer.ShadowDirection = c.direction;
    layer.ShadowColor = c.color;
    form.TakeValues(layer);
    const TShadowValues v = form.Values();
    SCOPED_TRACE(c.fuzz);
    EXPECT_EQ(v.Color, c.want.Color);
    EXPECT_EQ(v.Fuzziness, c.want.Fuzziness);
    EXPECT_EQ(v.Brightness, c.want.Brightness);
    EXPECT_EQ(v.Direction, c.want.Direction);
    EXPECT_EQ(v.Offset, c.want.Offset);
    EXPECT_EQ(form.Edit6->text().toInt(), c.want.Fuzziness);
    EXPECT_EQ(form.Edit8->text().toInt(), c.want.Offset);
  }
}

TEST(ShadowDialog, PreviewSilhouetteLiesUnderTheSampleDirectlyBehindAndMovesWithTheOffset) {
  TShadowform form;
  // The dialog opens with fuzziness 2 and brightness 10. Both go to 0 so that the shadow's alpha
  // is exactly 0 or 255 in the check below.
  form.GaugeBar2->setValue(0);
  form.GaugeBar3->setValue(0);
  form.ComboBox1->setCurrentIndex(kShadowDirectlyBehind);
  TShadowPreview& view = *form.ImgView321;
  const TBitmap32& sample = view.SampleLayer;
  const TBitmap32& shadow = view.ShadowLayer;
  // The stored sample is 75 x 53; the view's paper is its size and the shadow layer twice it.
  EXPECT_EQ((TPoint{sample.Width(), sample.Height()}), (TPoint{75, 53}));
  EXPECT_EQ((TPoint{view.ViewBitmap.Width(), view.ViewBitmap.Height()}), (TPoint{75, 53}));
  EXPECT_EQ((TPoint{shadow.Width(), shadow.Height()}), (TPoint{150, 106}));
  // Every sample pixel with alpha has shadow under it, and no shadow lies outside the sample.
  int32_t covered = 0;
  for (int32_t y = 0; y < shadow.Height(); ++y)
    for (int32_t x = 0; x < shadow.Width(); ++x) {
      // The two layers have their own positions in the view, so a shadow pixel is first taken to
      // view coordinates and then to the sample's.
      const int32_t sx = x + view.ShadowLayerPos.X - view.SampleLayerPos.X;
      const int32_t sy = y + view.ShadowLayerPos.Y - view.SampleLayerPos.Y;
      const bool inSample = AlphaAt(sample, sx, sy) != 0;
      ASSERT_EQ(AlphaAt(shadow, x, y), inSample ? 255u : 0u) << x << "," << y;
      covered += inSample;
    }
  // An empty sample would satisfy the loop above without proving anything, so a fair part of its
  // 3975 pixels must be covered.
  EXPECT_GT(covered, 1000);
  const TPoint behind = view.ShadowLayerPos;
  form.ComboBox1->setCurrentIndex(6);  // "Top Right"
  form.GaugeBar1->setValue(7);
  EXPECT_EQ(form.ShadowDX, 7);
  EXPECT_EQ(form.ShadowDY, -7);
  // The preview follows the direction and offset by moving the shadow layer from its place
  // directly behind: 7 to the right and 7 up.
  EXPECT_EQ(view.ShadowLayerPos, (TPoint{behind.X + 7, behind.Y - 7}));
  // The checkerboard: the coloured square first, then white, in squares of four.
  TBitmap32 shown;
  view.Compose(shown);
  EXPECT_EQ(shown.GetPixel(0, 0), 0xFF66FFFFu);
  EXPECT_EQ(shown.GetPixel(3, 3), 0xFF66FFFFu);
  EXPECT_EQ(shown.GetPixel(4, 0), 0xFFFFFFFFu);
  // The squares alternate in both directions, so one step across and one down leads back to the
  // coloured one.
  EXPECT_EQ(shown.GetPixel(4, 4), 0xFF66FFFFu);
}

TEST(ShadowDialog, TheColourButtonTakesThePopupsColourAndCancelKeepsIt) {
  TShadowform form;
  // The replaced function stands in for running the popup: a result of 1 accepts the colour left
  // in the palette and 2 cancels. A Windows colour keeps red in its lowest byte, so 0000FF becomes
  // FFFF0000 in the shadow's values.
  form.RunColorPalette = [](TColorPalette& p) {
    p.QelBtn1.Color = 0x0000FF;  // red, as a Windows colour
    return 1;
  };
  form.SpeedButton5Click();
  EXPECT_EQ(form.MVShape5->Color(), 0x0000FF);
  EXPECT_EQ(form.Values().Color, 0xFFFF0000u);
  EXPECT_EQ(form.ImgView321->ShadowLayer.GetPixel(0, 0) & 0x00FFFFFFu, 0x00FF0000u);
  form.RunColorPalette = [](TColorPalette&) { return 2; };
  form.SpeedButton5Click();
  EXPECT_EQ(form.MVShape5->Color(), 0x0000FF);
}

}  // namespace
}  // namespace brm
