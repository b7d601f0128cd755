// The paint box, image and image-view controls: buffer sizing, bitmap placement and zoom,
// paint stages, scrolling with the range bars, mouse events with layers, cursor layers, and
// the bitmap list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/exceptions.h"
#include "raster/color32.h"
#include "views/image32.h"

using namespace brm;

namespace {

// A layer that fills its (adjusted) rectangle with one colour.
class TFillLayer : public TPositionedLayer {
 public:
  using TPositionedLayer::TPositionedLayer;
  // Opaque red: the alpha byte comes first, then red, green and blue. The checks on buffer pixels
  // use the same order.
  TColor32 Color = 0xFFFF0000u;
  // Counts the calls of Paint, so a test can tell a layer that was skipped from one that was
  // painted over.
  int32_t Paints = 0;

 protected:
  void Paint(TBitmap32* buffer) override {
    ++Paints;
    // Each edge is rounded by itself, so a layer at (0, 0, 5, 5) fills five pixels each way and
    // the probe at (2, 2) falls inside it.
    const TFloatRect r = GetAdjustedLocation();
    buffer->FillRectS(Round(r.Left), Round(r.Top), Round(r.Right), Round(r.Bottom), Color);
  }
};

// sendEvent delivers the event before it returns, so the event may live on the stack and the
// checks after the call see the handler's result. The button is the one that changed, the buttons
// are those held after the event: a release passes NoButton for the second, a drag passes NoButton
// for the first and LeftButton for the second.
void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Red is the column and green the row, so each pixel of a bitmap up to 256 x 256 has its own
// colour and a wrong offset of even one pixel shows. Beyond 256 the bytes wrap and colours repeat.
// An empty bitmap runs neither loop. The caller announces the change with Changed().
void FillGradient(TBitmap32* bmp) {
  for (int32_t y = 0; y < bmp->Height(); ++y)
    for (int32_t x = 0; x < bmp->Width(); ++x)
      bmp->SetPixel(x, y, Color32FromRGBA(uint8_t(x), uint8_t(y), uint8_t(x ^ y)));
}

}  // namespace

TEST(ImageView, CentredBitmapOffsetsAndSmallestScale) {
  TImgView32 view;
  view.ScrollBars()->SetSize(16);
  view.resize(316, 316);
  // The bars take 16 of the 316 pixels on each axis, which leaves 300 x 300.
  EXPECT_EQ(view.GetViewportRect(), MakeRect(0, 0, 300, 300));
  view.Bitmap()->SetSize(100, 50);
  view.SetScale(2.0f);
  // At scale 2 the 100 x 50 bitmap shows as 200 x 100, so the margins are (300 - 200) / 2 = 50 and
  // (300 - 100) / 2 = 100.
  EXPECT_FLOAT_EQ(view.OffsetHorz(), 50.0f);
  EXPECT_FLOAT_EQ(view.OffsetVert(), 100.0f);
  EXPECT_EQ(view.GetBitmapRect(), MakeRect(50, 100, 250, 200));

  // Zero and negative scales are raised to the smallest scale, not refused and not kept.
  view.SetScale(0);
  EXPECT_FLOAT_EQ(view.Scale(), 0.001f);
  view.SetScale(-3);
  EXPECT_FLOAT_EQ(view.Scale(), 0.001f);
}

TEST(ImageView, DefaultsOfTheView) {
  TImgView32 view;
  EXPECT_TRUE(view.Centered());
  EXPECT_EQ(view.ScaleMode(), smScale);
  EXPECT_EQ(view.BitmapAlign(), baCustom);
  EXPECT_EQ(view.ScrollBars()->Increment(), 8);
  // A set size of 0 leaves the choice to the view: the effective size is still above 0. Tests that
  // count pixels therefore set a size of their own first.
  EXPECT_EQ(view.ScrollBars()->Size(), 0);
  EXPECT_GT(view.EffectiveScrollBarSize(), 0);
  EXPECT_EQ(view.HorzScroll()->Kind(), sbHorizontal);
  EXPECT_EQ(view.VertScroll()->Kind(), sbVertical);
  EXPECT_EQ(view.SizeGrip(), sgAuto);
  TImage32 image;
  EXPECT_EQ(image.width(), 192);
  EXPECT_EQ(image.height(), 192);
  EXPECT_EQ(image.ScaleMode(), smNormal);
  EXPECT_EQ(image.BitmapAlign(), baTopLeft);
  ASSERT_EQ(image.PaintStages()->Count(), 5);
  // The order is the paint order: the background must come before the bitmap, and the layers come
  // last to lie on top. Both frame stages are off at run time but on at design time. A stage added
  // later gets index 5, which the custom-stage test relies on.
  const uint32_t stages[] = {PST_CLEAR_BACKGND, PST_CONTROL_FRAME, PST_DRAW_BITMAP, PST_BITMAP_FRAME, PST_DRAW_LAYERS};
  const bool run[] = {true, false, true, false, true};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(image.PaintStages()->Items(i).Stage, stages[i]);
    EXPECT_EQ(image.PaintStages()->Items(i).RunVisible, run[i]);
    EXPECT_TRUE(image.PaintStages()->Items(i).DsgnVisible);
  }
  EXPECT_EQ(image.PaintStages()->Items(4).Parameter, LOB_VISIBLE);
}

TEST(ImageView, ScrollingALargeBitmapMovesThePictureAndKeepsTheBuffer) {
  TImgView32 view;
  view.ScrollBars()->SetSize(16);
  view.resize(116, 116);        // viewport 100 x 100
  FillGradient(view.Bitmap());  // empty: nothing
  view.Bitmap()->SetSize(250, 200);
  FillGradient(view.Bitmap());
  view.Bitmap()->Changed();
  // Centred on the middle of the bitmap.
  EXPECT_FLOAT_EQ(view.HorzScroll()->Position(), 75.0f);
  // The middle of the range: (250 - 100) / 2 = 75 across and (200 - 100) / 2 = 50 down.
  EXPECT_FLOAT_EQ(view.VertScroll()->Position(), 50.0f);
  // The picture's offset is the bar's position with the sign turned: scrolling right by 75 moves
  // the bitmap 75 to the left.
  EXPECT_FLOAT_EQ(view.OffsetHorz(), -75.0f);
  view.PaintBuffer();
  // Kept to compare after scrolling: the viewport keeps its size, so the pixels must stay in the
  // same memory.
  TColor32* bits = view.Buffer()->Bits();
  EXPECT_EQ(view.Buffer()->GetPixel(0, 0), view.Bitmap()->GetPixel(75, 50));

  int scrolls = 0;
  view.OnScroll = [&](TCustomImgView32*) { ++scrolls; };
  // One increment of 8 takes the bar from 75 to 83. Each of the two moves fires OnScroll once.
  view.ScrollBars()->SetHorzPosition(view.ScrollBars()->GetHorzPosition() + view.ScrollBars()->Increment());
  view.ScrollBars()->SetVertPosition(10);
  EXPECT_EQ(scrolls, 2);
  // Scrolling just marks the buffer as out of date; its pixels are right again after the next
  // PaintBuffer.
  EXPECT_FALSE(view.BufferValid());
  view.PaintBuffer();
  EXPECT_EQ(view.Buffer()->Bits(), bits);  // the same buffer, repainted
  EXPECT_EQ(view.Buffer()->GetPixel(0, 0), view.Bitmap()->GetPixel(83, 10));
  // The far corner of the viewport: 83 + 99 = 182 and 10 + 99 = 109.
  EXPECT_EQ(view.Buffer()->GetPixel(99, 99), view.Bitmap()->GetPixel(182, 109));

  // The bars stop at the ends.
  view.ScrollBars()->SetHorzPosition(1000);
  // The last position is the range less the window, 250 - 100 = 150. The vertical bar stands at 10
  // of 100, so it is not at its end.
  EXPECT_EQ(view.ScrollBars()->GetHorzPosition(), 150);
  EXPECT_TRUE(view.ScrollBars()->HorzAtEnd());
  EXPECT_FALSE(view.ScrollBars()->VertAtEnd());
  view.ScrollBars()->SetVertPosition(-20);
  EXPECT_EQ(view.ScrollBars()->GetVertPosition(), 0);
  EXPECT_FLOAT_EQ(view.OffsetVert(), 0.0f);

  // At zoom 2 the range doubles and ScrollToCenter lands on the point.
  view.SetScale(2.0f);
  EXPECT_EQ(view.HorzScroll()->Range(), 500);
  // The point is given in bitmap pixels. At zoom 2 it lies at 200, and half the viewport is taken
  // off: 200 - 50 = 150. Both bars reach further than that (400 and 300), so neither is stopped at
  // an end.
  view.ScrollToCenter(100, 100);
  EXPECT_FLOAT_EQ(view.HorzScroll()->Position(), 150.0f);
  EXPECT_FLOAT_EQ(view.VertScroll()->Position(), 150.0f);
  view.PaintBuffer();
  // The viewport's middle shows content pixel 150 + 50 = 200, which is bitmap pixel 100 at zoom 2.
  EXPECT_EQ(view.Buffer()->GetPixel(50, 50), view.Bitmap()->GetPixel(100, 100));
}

TEST(ImageView, UncentredViewStartsAtTheOrigin) {
  TImgView32 view;
  view.ScrollBars()->SetSize(10);
  view.resize(110, 110);
  // Without centring, content smaller than the 100 x 100 viewport sits at the top left. With it
  // the margins are (100 - 40) / 2 = 30 and (100 - 30) / 2 = 35.
  view.SetCentered(false);
  view.Bitmap()->SetSize(40, 30);
  EXPECT_FLOAT_EQ(view.OffsetHorz(), 0.0f);
  EXPECT_FLOAT_EQ(view.OffsetVert(), 0.0f);
  view.SetCentered(true);
  EXPECT_FLOAT_EQ(view.OffsetHorz(), 30.0f);
  EXPECT_FLOAT_EQ(view.OffsetVert(), 35.0f);
}

TEST(PaintBox, BufferGrowsAtOnceAndShrinksPastTheOversize) {
  TCustomPaintBox32 box;
  // Pairs of viewport width and expected buffer width. One box goes through them in turn, so each
  // row starts from the buffer the row before left. Growth is exact (110). At 75 the surplus of 35
  // columns is kept; at 69 it would be 41, and the buffer is cut to fit. An empty viewport still
  // gets a buffer one pixel wide.
  const int widths[][2] = {{100, 100}, {110, 110}, {75, 110}, {69, 69}, {0, 1}};
  for (const auto& w : widths) {
    box.resize(w[0], 50);
    box.PaintBuffer();
    EXPECT_EQ(box.Buffer()->Width(), w[1]) << "viewport " << w[0];
    EXPECT_TRUE(box.BufferValid());
  }
}

TEST(PaintStages, InsertClampsAndIndexIsChecked) {
  TPaintStages stages;
  stages.Add().Stage = 1;
  stages.Add().Stage = 2;
  // A negative index counts as 0, so the new stage goes to the front. It starts with stage 0,
  // shown at run time and not at design time. The reference is used just until the next insertion.
  TPaintStage& front = stages.Insert(-3);
  EXPECT_EQ(front.Stage, 0u);
  EXPECT_FALSE(front.DsgnVisible);
  EXPECT_TRUE(front.RunVisible);
  front.Stage = 9;
  // Index 3 + 5 = 8 is past the end and is brought back to 3, so the stage is appended.
  stages.Insert(stages.Count() + 5).Stage = 7;
  ASSERT_EQ(stages.Count(), 4);
  EXPECT_EQ(stages.Items(0).Stage, 9u);
  EXPECT_EQ(stages.Items(1).Stage, 1u);
  EXPECT_EQ(stages.Items(3).Stage, 7u);
  // With four stages the valid indexes are 0 to 3; the first one past them throws.
  EXPECT_THROW(stages.GetItem(4), Exception);
}

TEST(Image, StampEventForwardsToTheBitmapAndSurvivesAssign) {
  TImgView32 view;
  int asked = 0;
  view.Setonstampevent([&](BrushPtr&) { ++asked; });
  // An assertion that ends the test, because the handler is called two lines further on and there
  // must be one to call.
  ASSERT_TRUE(view.Bitmap()->OnStampEvent);
  BrushPtr p = nullptr;
  view.Bitmap()->OnStampEvent(p);
  EXPECT_EQ(asked, 1);
  TBitmap32 other;
  other.SetSize(5, 5);
  // The other bitmap has no handler of its own. Its picture is taken over (width 5), yet the
  // view's handler must stay in place, so the second call still counts.
  view.SetBitmap(&other);
  EXPECT_EQ(view.Bitmap()->Width(), 5);
  ASSERT_TRUE(view.onStampEvent());
  view.onstampevent()(p);
  EXPECT_EQ(asked, 2);
}

TEST(Image, BitmapSizeAndRectByScaleModeAndAlignment) {
  TImage32 image;
  image.resize(200, 100);
  image.Bitmap()->SetSize(50, 40);
  // One image goes through the rows, so each row sets mode, alignment and scale. The control is
  // 200 x 100 and the bitmap 50 x 40. smResize takes the smaller ratio, 100 / 40 = 2.5 against 200
  // / 50 = 4, giving 125 x 100. Its left edge 37.5 is cut to 37, as 87.5 is cut to 87 at scale
  // 0.5. In the last row the picture is taller than the control and the rectangle is not clipped.
  struct Case {
    TScaleMode mode;
    TBitmapAlign align;
    float scale;
    TRect rect;
  } cases[] = {
      {smNormal, baTopLeft, 1, {0, 0, 50, 40}},     {smNormal, baCenter, 1, {75, 30, 125, 70}},
      {smStretch, baTopLeft, 1, {0, 0, 200, 100}},  {smResize, baCenter, 1, {37, 0, 162, 100}},
      {smScale, baCenter, 0.5f, {87, 40, 112, 60}}, {smScale, baTopLeft, 3, {0, 0, 150, 120}},
  };
  for (const Case& c : cases) {
    image.SetScaleMode(c.mode);
    image.SetBitmapAlign(c.align);
    image.SetScale(c.scale);
    EXPECT_EQ(image.GetBitmapRect(), c.rect) << int(c.mode) << " " << int(c.align);
  }
  // Resizing keeps the aspect: the other side is the exact product rounded, not cut
  // (30 x 100 / 70 = 42.86, 30 x 200 / 70 = 85.71).
  image.SetScaleMode(smResize);
  image.SetBitmapAlign(baTopLeft);
  image.Bitmap()->SetSize(30, 70);
  EXPECT_EQ(image.GetBitmapRect(), MakeRect(0, 0, 43, 100));
  image.Bitmap()->SetSize(70, 30);
  EXPECT_EQ(image.GetBitmapRect(), MakeRect(0, 0, 200, 86));
  image.Bitmap()->SetSize(50, 40);
  // The smallest scale is 0.001; anything below it (and NaN) becomes 0.001.
  for (auto [set, kept] : {std::pair{0.005f, 0.005f}, {0.001f, 0.001f}, {0.0009f, 0.001f}, {NAN, 0.001f}}) {
    // NaN compares false with every number, so a plain test for "below 0.001" would let it
    // through; the row with NAN guards that case.
    image.SetScale(set);
    EXPECT_FLOAT_EQ(image.Scale(), kept) << set;
  }
  image.SetScaleMode(smScale);
  image.SetBitmapAlign(baCustom);
  image.SetScale(2);
  image.SetOffsetHorz(10.5f);  // nearest, ties to even
  image.SetOffsetVert(-3.5f);
  // The offsets round to 10 and -4, and the bitmap is 100 x 80 at scale 2: 10 + 100 = 110 and -4 +
  // 80 = 76.
  EXPECT_EQ(image.GetBitmapRect(), MakeRect(10, -4, 110, 76));
  image.UpdateCache();
  // The cached scales are fixed-point numbers with 16 fraction bits: 2 << 16 is 2.0, and the
  // reverse scale 1 << 15 is 0.5. The shifts are the rounded offsets in whole pixels.
  EXPECT_EQ(image.CachedXForm().ScaleX, 2 << 16);
  EXPECT_EQ(image.CachedXForm().RevScaleX, 1 << 15);
  EXPECT_EQ(image.CachedXForm().ShiftX, 10);
  EXPECT_EQ(image.CachedXForm().ShiftY, -4);
  // Back through the cache: (30 - 10) / 2 = 10 and (16 + 4) / 2 = 10. The next check goes the
  // other way, 10 x 2 + 10 = 30 and 10 x 2 - 4 = 16.
  EXPECT_EQ(image.ControlToBitmap(Point(30, 16)), Point(10, 10));
  EXPECT_EQ(image.BitmapToControl(Point(10, 10)), Point(30, 16));

  // An empty bitmap has an empty rectangle at the origin, even though custom offsets are still
  // set.
  image.Bitmap()->SetSize(0, 0);
  EXPECT_EQ(image.GetBitmapRect(), MakeRect(0, 0, 0, 0));
}

TEST(Image, ShownSizeIsTheExactProductRoundedOnce) {
  // 0.1 as a 32-bit float is a little above 0.1: 25 x 0.1f is 2.5000000373 and rounds to 3. A
  // product taken in single precision is exactly 2.5 and rounds (to even) to 2.
  struct TCase {
    int32_t Width, Height;
    float Scale;
    int32_t ShownWidth, ShownHeight;
  } cases[] = {{25, 15, 0.1f, 3, 2}, {35, 45, 0.1f, 4, 5}, {5, 7, 0.5f, 2, 4}, {3, 333, 1.5f, 4, 500}};
  // Scales 0.5 and 1.5 are exact in binary, so those products are true ties and go to even: 2.5
  // gives 2, 3.5 gives 4, 4.5 gives 4 and 499.5 gives 500. 45 x 0.1f lies just above 4.5 and gives
  // 5.
  for (const TCase& c : cases) {
    TImage32 image;
    image.resize(1000, 1000);
    image.Bitmap()->SetSize(c.Width, c.Height);
    image.SetScaleMode(smScale);
    image.SetBitmapAlign(baTopLeft);
    image.SetScale(c.Scale);
    EXPECT_EQ(image.GetBitmapRect(), MakeRect(0, 0, c.ShownWidth, c.ShownHeight)) << c.Width << " x " << c.Scale;
    image.SetAutoSize(true);
    // The size hint has to round the same way as the rectangle, or an auto-sized control would be
    // a pixel off its picture.
    EXPECT_EQ(image.sizeHint(), QSize(c.ShownWidth, c.ShownHeight));
  }
  // Fitted into the control (smResize), the other side is the bitmap's side times the 32-bit
  // float ratio, taken exactly: 1 / 10 as a float is a little above 0.1, so 25 x 10 in a
  // 200 x 1 control shows 3 x 1 (a single-precision product is exactly 2.5, which gives 2).
  struct TFit {
    int32_t Width, Height, ControlWidth, ControlHeight;
    int32_t ShownWidth, ShownHeight;
  } fits[] = {{25, 10, 200, 1, 3, 1}, {10, 25, 1, 200, 1, 3}, {35, 10, 200, 1, 4, 1}, {50, 40, 200, 100, 125, 100}};
  // The second row is the first one turned on its side, so both the height and the width get to be
  // the limiting side. In the last row the ratio 2.5 is exact and the product needs no rounding.
  for (const TFit& c : fits) {
    TImage32 image;
    image.resize(c.ControlWidth, c.ControlHeight);
    image.Bitmap()->SetSize(c.Width, c.Height);
    image.SetScaleMode(smResize);
    image.SetBitmapAlign(baTopLeft);
    EXPECT_EQ(image.GetBitmapRect(), MakeRect(0, 0, c.ShownWidth, c.ShownHeight))
        << c.Width << " x " << c.Height << " in " << c.ControlWidth << " x " << c.ControlHeight;
  }
}

TEST(Image, ZoomTooSmallToShowAPixelIsAnAssertionAndThePaintIsAbandoned) {
  TImage32 image;
  image.resize(50, 50);
  image.Bitmap()->SetSize(100, 100);
  image.Bitmap()->Clear(0xFF112233u);
  image.SetScaleMode(smScale);
  image.SetScale(0.001f);
  // Caught by hand because the message is checked as well as the type. 100 x 0.001 = 0.1 rounds to
  // a picture of 0 pixels, which has no usable transform.
  try {
    image.UpdateCache();
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Assertion failure");
  }
  image.SetColor(0x00FFFFFF);
  // The same assertion must not leave PaintBuffer: an exception from a paint would otherwise run
  // into the event loop. The background, white here, is what remains in the buffer.
  EXPECT_NO_THROW(image.PaintBuffer());
  EXPECT_EQ(image.Buffer()->GetPixel(10, 10), 0xFFFFFFFFu);
}

TEST(Image, PaintStagesDrawMarginsBitmapTilesAndVisibleLayersOnly) {
  TImage32 image;
  image.resize(40, 30);
  // Control colours hold red in the lowest byte, buffer pixels hold it above green and blue, so
  // this red appears as 0xFFFF0000 in the checks.
  image.SetColor(0x000000FF);  // red
  image.Bitmap()->SetSize(10, 10);
  image.Bitmap()->Clear(0xFF00FF00u);
  image.SetBitmapAlign(baCenter);
  image.PaintBuffer();
  TBitmap32* buf = image.Buffer();
  // The centred bitmap starts at (40 - 10) / 2 = 15 and (30 - 10) / 2 = 10, so it covers columns
  // 15 to 24 and rows 10 to 19. The probes lie on both sides of its edges.
  EXPECT_EQ(buf->GetPixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(buf->GetPixel(14, 10), 0xFFFF0000u);
  EXPECT_EQ(buf->GetPixel(15, 10), 0xFF00FF00u);
  EXPECT_EQ(buf->GetPixel(24, 19), 0xFF00FF00u);
  EXPECT_EQ(buf->GetPixel(25, 19), 0xFFFF0000u);
  EXPECT_EQ(buf->GetPixel(24, 20), 0xFFFF0000u);

  auto* shown = image.Layers()->Add<TFillLayer>();
  shown->SetLocation(FloatRect(0, 0, 5, 5));
  shown->Color = 0xFF0000FFu;
  auto* hidden = image.Layers()->Add<TFillLayer>();
  hidden->SetLocation(FloatRect(30, 20, 40, 30));
  hidden->Color = 0xFFFFFF00u;
  hidden->SetVisible(false);
  EXPECT_FALSE(image.BufferValid());  // layer changes repaint
  image.PaintBuffer();
  // However many properties were changed before, the layer is painted once per PaintBuffer.
  EXPECT_EQ(shown->Paints, 1);
  EXPECT_EQ(hidden->Paints, 0);
  EXPECT_EQ(buf->GetPixel(2, 2), 0xFF0000FFu);
  EXPECT_EQ(buf->GetPixel(35, 25), 0xFFFF0000u);  // background, not the hidden layer

  // Tiles repeat from the top-left corner.
  image.SetBitmapAlign(baTile);
  // Marks the tile's first pixel. With tiles of 10 x 10, (30, 20) is the first pixel of a tile and
  // (39, 29) the last one of the same tile.
  image.Bitmap()->SetPixel(0, 0, 0xFF123456u);
  image.Bitmap()->Changed();
  image.Layers()->Clear();
  image.PaintBuffer();
  EXPECT_EQ(buf->GetPixel(30, 20), 0xFF123456u);
  EXPECT_EQ(buf->GetPixel(39, 29), 0xFF00FF00u);

  // A custom stage reports its index.
  int seen = -1;
  // The stage is added behind the five default ones, so it has index 5 and runs last: its Clear
  // covers the tiles, and (30, 20) turns from the marked colour to black.
  image.OnPaintStage = [&](TCustomImage32*, TBitmap32* b, uint32_t n) {
    seen = int(n);
    b->Clear(0xFF000000u);
  };
  image.PaintStages()->Add().Stage = PST_CUSTOM;
  image.Invalidate();
  image.PaintBuffer();
  EXPECT_EQ(seen, 5);
  EXPECT_EQ(buf->GetPixel(30, 20), 0xFF000000u);
}

TEST(Image, MouseEventsNameTheLayerAndCaptureOnLeftPress) {
  TImage32 image;
  image.resize(100, 100);
  image.show();
  auto* layer = image.Layers()->Add<TFillLayer>();
  layer->SetLocation(FloatRect(10, 10, 30, 30));
  TCustomLayer* downLayer = nullptr;
  // An address no layer has; it is compared and not followed, so it needs no object behind it.
  TCustomLayer* upLayer = reinterpret_cast<TCustomLayer*>(1);
  TShiftState downShift = 0;
  image.OnMouseDown = [&](TCustomImage32*, TMouseButton, TShiftState s, int32_t, int32_t, TCustomLayer* l) {
    downLayer = l;
    downShift = s;
  };
  image.OnMouseUp = [&](TCustomImage32*, TMouseButton, TShiftState, int32_t, int32_t, TCustomLayer* l) { upLayer = l; };

  SendMouse(&image, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {20, 20});
  EXPECT_EQ(downLayer, layer);
  EXPECT_EQ(downShift, ssLeft);
  EXPECT_TRUE(image.MouseCaptured());
  // The pressed layer becomes the listener. The release at (80, 80) is well outside its 10 to 30
  // square and must still name it.
  EXPECT_EQ(image.Layers()->MouseListener(), layer);
  SendMouse(&image, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {80, 80});
  EXPECT_EQ(upLayer, layer);  // the listener gets the release wherever it happens
  EXPECT_FALSE(image.MouseCaptured());

  // A right press away from the layers captures nothing.
  SendMouse(&image, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {80, 80});
  // The variable still held the layer from the first press, so null shows that the handler ran
  // again and found no layer at this place.
  EXPECT_EQ(downLayer, nullptr);
  EXPECT_FALSE(image.MouseCaptured());
  SendMouse(&image, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {80, 80});

  // Without layer mouse events no layer is named.
  image.Layers()->SetMouseEvents(false);
  // The same point that named the layer at the start of the test; with layer events off it is an
  // ordinary press on the control.
  SendMouse(&image, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {20, 20});
  EXPECT_EQ(downLayer, nullptr);
  SendMouse(&image, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {20, 20});
}

TEST(Image, ScreenCursorFollowsTheLayerUnderTheMouse) {
  TImage32 image;
  image.resize(100, 100);
  image.SetCursor(crCross);
  auto* layer = image.Layers()->Add<TPositionedLayer>();
  layer->Cursor = crHandPoint;
  // Called directly, without a Qt event, with no buttons or keys held. The layer keeps its default
  // place, which must cover (20, 20) but not (90, 90). Off the layer the control's own cursor
  // comes back.
  image.MouseMove(0, 20, 20);
  EXPECT_EQ(image.ScreenCursor(), crHandPoint);
  EXPECT_EQ(image.cursor().shape(), Qt::PointingHandCursor);
  image.MouseMove(0, 90, 90);
  EXPECT_EQ(image.ScreenCursor(), crCross);
  EXPECT_EQ(image.cursor().shape(), Qt::CrossCursor);
}

TEST(ImageView, CursorLayersHideOnLeaveAndShowOnEnter) {
  TImgView32 view;
  auto* cursorLayer = view.Layers()->Add<TPositionedLayer>();
  // The tag marks this layer as a cursor layer. The other one keeps its default tag and must stay
  // visible when the mouse leaves.
  cursorLayer->Tag = 1;
  cursorLayer->SetLocation(FloatRect(5, 5, 15, 15));
  auto* other = view.Layers()->Add<TPositionedLayer>();
  int enters = 0, leaves = 0;
  view.OnMouseEnter = [&](TCustomImage32*) { ++enters; };
  view.OnMouseLeave = [&](TCustomImage32*) { ++leaves; };

  view.MouseLeave();
  EXPECT_FALSE(cursorLayer->Visible());
  EXPECT_EQ(cursorLayer->Location(), FloatRect(-500, -500, 0, 0));
  EXPECT_TRUE(other->Visible());
  view.MouseEnter();
  EXPECT_TRUE(cursorLayer->Visible());
  // The counters can just go up, so a sum of 0 means both are 0.
  EXPECT_EQ(enters + leaves, 0);  // the view fires neither

  TImage32 image;
  // No handlers are set yet: entering and leaving must do without them.
  image.MouseEnter();
  image.MouseLeave();
  EXPECT_EQ(0, enters);
  int imageEnters = 0, imageLeaves = 0;
  image.OnMouseEnter = [&](TCustomImage32*) { ++imageEnters; };
  image.OnMouseLeave = [&](TCustomImage32*) { ++imageLeaves; };
  image.MouseEnter();
  image.MouseLeave();
  EXPECT_EQ(imageEnters, 1);
  EXPECT_EQ(imageLeaves, 1);
}

TEST(Image, UpdatesNestAndBitmapChangesRepaint) {
  TImage32 image;
  int changes = 0;
  image.OnChange = [&](TCustomImage32*) { ++changes; };
  // Painted first so that the buffer starts valid; otherwise the later check that a change makes
  // it invalid would prove nothing.
  image.PaintBuffer();
  EXPECT_TRUE(image.BufferValid());
  image.BeginUpdate();
  image.Bitmap()->Changed();
  EXPECT_EQ(changes, 0);
  image.EndUpdate();
  image.Bitmap()->Changed();
  // The count is 1 after one change inside the update and one after it: EndUpdate does not make up
  // for the change held back.
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(image.BufferValid());
  try {
    // The one BeginUpdate has been closed already, so this call has no partner and must throw
    // instead of taking the count below zero.
    image.EndUpdate();
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Unpaired EndUpdate call");
  }
}

TEST(Image, AutoSizeTakesTheScaledBitmapSize) {
  TImage32 image;
  image.SetScaleMode(smScale);
  image.SetScale(1.5f);
  image.SetAutoSize(true);
  image.Bitmap()->SetSize(40, 20);
  // The control follows a bitmap sized after AutoSize was set: 40 x 1.5 = 60 and 20 x 1.5 = 30.
  EXPECT_EQ(image.width(), 60);
  EXPECT_EQ(image.height(), 30);
  int resized = 0;
  image.OnBitmapResize = [&](TCustomImage32*) { ++resized; };
  image.BeginUpdate();
  image.Bitmap()->SetSize(10, 10);
  image.EndUpdate();
  EXPECT_EQ(resized, 1);
}

TEST(Image, AutoSizeTakesTheScaledSizeOnlyWhenBothSidesArePositive) {
  // A side that scales to nothing (rounded to 0) leaves the control at the size it had; the
  // resize event fires only while an update is open, so never here.
  const struct {
    float scale;
    int32_t bw, bh, w, h;
  } cases[] = {
      {0.02f, 20, 40, 77, 55},  // 0.4 x 0.8: the width rounds to 0
      {0.02f, 40, 20, 77, 55},  // 0.8 x 0.4: the height does
      {0.02f, 10, 10, 77, 55},  // both do
      {0.05f, 20, 40, 1, 2},    // 1 x 2 is taken
      {2.0f, 3, 1, 6, 2},
  };
  for (const auto& c : cases) {
    TImage32 image;
    // A size that no row would produce, so a size that was kept cannot be mistaken for one that
    // was taken.
    image.resize(77, 55);
    image.SetScaleMode(smScale);
    image.SetScale(c.scale);
    image.SetAutoSize(true);
    int resized = 0;
    image.OnBitmapResize = [&](TCustomImage32*) { ++resized; };
    image.Bitmap()->SetSize(c.bw, c.bh);
    EXPECT_EQ(image.width(), c.w) << c.scale << " " << c.bw << "x" << c.bh;
    EXPECT_EQ(image.height(), c.h) << c.scale << " " << c.bw << "x" << c.bh;
    EXPECT_EQ(resized, 0);
  }
}

TEST(RangeBar, PositionStaysInsideTheRangeOrCentresSmallContent) {
  TCustomRangeBar bar;
  int changes = 0;
  bar.OnChange = [&](TCustomRangeBar*) { ++changes; };
  bar.SetRange(500);
  bar.SetWindow(100);
  // The window of 100 leaves positions 0 to 400; values outside stop at the nearer end. Fractions
  // are kept, as 10.5 shows.
  struct Case {
    float set, expect;
  } cases[] = {{10.5f, 10.5f}, {-5, 0}, {399, 399}, {401, 400}, {1e9f, 400}};
  for (const Case& c : cases) {
    bar.SetPosition(c.set);
    EXPECT_FLOAT_EQ(bar.Position(), c.expect) << c.set;
  }
  EXPECT_EQ(changes, 4);  // 1e9 left it at 400
  // Content of 50 is now smaller than the window of 100, so the position no longer follows
  // SetPosition: it is 0, or (50 - 100) / 2 = -25 when centred, which puts a margin of 25 on each
  // side.
  bar.SetRange(50);
  EXPECT_FLOAT_EQ(bar.Position(), 0);
  bar.SetCentered(true);
  EXPECT_FLOAT_EQ(bar.Position(), -25);
  bar.SetPosition(10);
  EXPECT_FLOAT_EQ(bar.Position(), -25);
  EXPECT_EQ(bar.Increment(), 8);
}

TEST(RangeBar, ArrowButtonsStepByTheIncrement) {
  TCustomRangeBar bar(nullptr, sbHorizontal);
  bar.resize(200, 16);
  bar.show();
  bar.SetRange(1000);
  bar.SetWindow(200);
  bar.SetIncrement(5);
  bar.SetPosition(100);
  // Square buttons at both ends; the handle is 168 x 200 / 1000 = 33 wide and starts
  // 135 x 100 / 800 = 16.9, rounded to 17, into the track.
  EXPECT_EQ(bar.ButtonRect(true), QRect(0, 0, 16, 16));
  EXPECT_EQ(bar.ButtonRect(false), QRect(184, 0, 16, 16));
  EXPECT_EQ(bar.TrackRect(), QRect(16, 0, 168, 16));
  EXPECT_EQ(bar.HandleRect(), QRect(33, 0, 33, 16));
  const QPoint second = bar.ButtonRect(false).center();
  SendMouse(&bar, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, second);
  SendMouse(&bar, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, second);
  EXPECT_FLOAT_EQ(bar.Position(), 105);
  const QPoint first = bar.ButtonRect(true).center();
  SendMouse(&bar, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, first);
  SendMouse(&bar, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, first);
  EXPECT_FLOAT_EQ(bar.Position(), 100);
  // Dragging the handle moves in proportion to the free track.
  const QRect handle = bar.HandleRect();
  ASSERT_FALSE(handle.isNull());
  const int free = bar.TrackRect().width() - handle.width();
  // The handle is moved 60 pixels and starts 17 into the free 135, so it must have room to end at
  // 77 without meeting the far end.
  ASSERT_GT(free, 60);
  SendMouse(&bar, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, handle.center());
  SendMouse(&bar, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, handle.center() + QPoint(60, 0));
  SendMouse(&bar, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, handle.center() + QPoint(60, 0));
  // Each pixel of free track is 800 / 135 of the range, so 60 pixels add about 355.6.
  EXPECT_NEAR(bar.Position(), 100 + 60.0f * 800 / free, 1e-3);
  // Pressing the track beyond the handle pages by the window.
  const QRect h2 = bar.HandleRect();
  const float before = bar.Position();
  const QPoint beyond(h2.right() + 3, 8);
  SendMouse(&bar, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, beyond);
  SendMouse(&bar, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, beyond);
  EXPECT_FLOAT_EQ(bar.Position(), std::min(before + 200, 800.0f));
}

TEST(RangeBar, WheelStepsThreeIncrementsPerNotchAndKindAndButtonSizeLayTheParts) {
  TCustomRangeBar bar(nullptr, sbHorizontal);
  bar.resize(16, 200);
  bar.SetKind(sbVertical);
  bar.SetRange(1000);
  bar.SetWindow(200);
  bar.SetIncrement(5);
  bar.SetPosition(100);
  EXPECT_EQ(bar.ButtonRect(true), QRect(0, 0, 16, 16));
  EXPECT_EQ(bar.ButtonRect(false), QRect(0, 184, 16, 16));
  bar.SetButtonSize(10);
  // The button size is measured along the bar; across it the button keeps the full 16. The track
  // gets what is left, 200 - 2 x 10 = 180.
  EXPECT_EQ(bar.ButtonRect(false), QRect(0, 190, 16, 10));
  EXPECT_EQ(bar.TrackRect(), QRect(0, 10, 16, 180));
  bar.SetShowArrows(false);
  EXPECT_TRUE(bar.ButtonRect(true).isNull());
  EXPECT_EQ(bar.TrackRect(), QRect(0, 0, 16, 200));
  // A notch away from the user (+120) scrolls back, towards the user forward; the ends hold.
  struct Case {
    int delta;
    float expect;
  } cases[] = {{120, 85}, {-240, 115}, {60, 115}, {1200, 0}, {-120 * 100, 800}};
  for (const Case& c : cases) {
    QWheelEvent e(QPointF(8, 100), bar.mapToGlobal(QPointF(8, 100)), QPoint(), QPoint(0, c.delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&bar, &e);
    EXPECT_FLOAT_EQ(bar.Position(), c.expect) << c.delta;
  }
}

TEST(RangeBar, LooksAreDrawnAsSet) {
  TCustomRangeBar bar(nullptr, sbHorizontal);
  bar.resize(200, 16);
  bar.SetRange(1000);
  bar.SetWindow(200);
  bar.SetPosition(400);
  const QRgb track = qRgb(0, 0, 255), handle = qRgb(255, 0, 0);
  bar.SetBackgnd(bgSolid);
  bar.SetColor(QColor(track));
  bar.SetHandleColor(QColor(handle));
  const QRect h = bar.HandleRect();
  ASSERT_GT(h.width(), 20);
  // Four pixels in from the left: inside the frame, and clear of the grip lines around the centre.
  const QPoint inHandle(h.left() + 4, h.center().y());
  // Each call grabs a new picture, so it shows the settings made just before. The alpha byte is
  // masked off here and in the palette colours they are compared with.
  auto at = [&](QPoint p) { return bar.grab().toImage().pixel(p) & 0xFFFFFFu; };
  auto role = [&](QPalette::ColorRole r) { return bar.palette().color(r).rgb() & 0xFFFFFFu; };
  EXPECT_EQ(at(inHandle), handle & 0xFFFFFFu);
  EXPECT_EQ(at(h.center()), handle & 0xFFFFFFu);     // no grip
  EXPECT_EQ(at(h.topLeft()), role(QPalette::Dark));  // square frame
  EXPECT_EQ(at(QPoint(h.left() - 3, 8)), track & 0xFFFFFFu);
  EXPECT_EQ(at(QPoint(0, 0)), role(QPalette::Mid));  // the first button's frame
  bar.SetShowHandleGrip(true);
  EXPECT_EQ(at(h.center()), role(QPalette::Shadow));  // the middle grip line
  EXPECT_EQ(at(h.center() + QPoint(1, 0)), handle & 0xFFFFFFu);
  EXPECT_EQ(at(h.center() + QPoint(2, 0)), role(QPalette::Shadow));
  bar.SetStyle(rbsMac);
  // Without buttons the handle is 200 x 200 / 1000 = 40 wide and starts at 160 x 400 / 800 = 80.
  // The old probe point near column 88 is still inside it, but its corner has to be asked for
  // again.
  bar.SetShowArrows(false);
  EXPECT_EQ(at(inHandle), handle & 0xFFFFFFu);
  EXPECT_EQ(at(bar.HandleRect().topLeft()), track & 0xFFFFFFu);  // rounded corners leave the track
  EXPECT_EQ(at(QPoint(0, 0)), track & 0xFFFFFFu);                // no buttons
}

TEST(RangeBar, PatternBackgroundAlternatesTheColourLightenedAndDarkenedByATenth) {
  // The hatched track is a checkerboard of the bar colour at 110 % and at 100 / 110 of its value:
  // grey 110 gives greys 121 and 100, neighbours across and down always differing.
  TCustomRangeBar bar(nullptr, sbHorizontal);
  bar.resize(200, 16);
  bar.SetRange(1000);
  bar.SetWindow(200);
  bar.SetPosition(800);  // the handle at the far end
  bar.SetColor(QColor(110, 110, 110));
  ASSERT_EQ(bar.Backgnd(), bgPattern);
  ASSERT_GT(bar.HandleRect().left(), 100);
  const QImage shown = bar.grab().toImage();
  const QRgb light = qRgb(121, 121, 121), dark = qRgb(100, 100, 100);
  // The rows and columns stay clear of the bar's edges, the first button and the handle, also for
  // the neighbours read one pixel further on.
  for (int y = 2; y < 14; ++y)
    for (int x = 20; x < 90; ++x) {
      const QRgb c = shown.pixel(x, y) | 0xFF000000u, right = shown.pixel(x + 1, y) | 0xFF000000u,
                 down = shown.pixel(x, y + 1) | 0xFF000000u;
      ASSERT_TRUE(c == light || c == dark) << std::hex << c << std::dec << " at " << x << "," << y;
      EXPECT_NE(c, right) << x << "," << y;
      EXPECT_NE(c, down) << x << "," << y;
    }
}

TEST(BitmapList, ItemsHoldTheirOwnCopies) {
  TBitmap32List list;
  TBitmap32Item* item = list.Bitmaps()->Add();
  TBitmap32 picture;
  picture.SetSize(3, 2);
  picture.Clear(0xFF010203u);
  item->SetBitmap(&picture);
  item->Tag = 4;
  // Wiping the source must leave the item as it was: SetBitmap copies the pixels.
  picture.Clear(0);
  EXPECT_EQ(list.Bitmap(0)->GetPixel(2, 1), 0xFF010203u);
  EXPECT_EQ(item->Index(), 0);
  EXPECT_EQ(list.Bitmaps()->GetOwner(), &list);

  TBitmap32List other;
  other.SetBitmaps(*list.Bitmaps());
  // Clearing the first list shows that the second holds items of its own, tag and picture
  // included.
  list.Bitmaps()->Clear();
  ASSERT_EQ(other.Bitmaps()->Count(), 1);
  EXPECT_EQ(other.Bitmaps()->Items(0)->Tag, 4);
  EXPECT_EQ(other.Bitmap(0)->Width(), 3);
  EXPECT_THROW(other.Bitmap(1), Exception);
}

TEST(Image, WindowShowsTheBufferThenTheOverlayLayers) {
  class TOverlay : public TPositionedLayer {
   public:
    using TPositionedLayer::TPositionedLayer;
    int Paints = 0;
    void PaintGDI(QPainter&) override { ++Paints; }
  };
  TImage32 image;
  image.resize(60, 40);
  image.Bitmap()->SetSize(60, 40);
  image.Bitmap()->Clear(0xFF204080u);
  image.Bitmap()->FillRectS(10, 10, 20, 20, 0xFFFFFF00u);
  auto* overlay = image.Layers()->Add<TOverlay>();
  overlay->SetLayerOptions(LOB_GDI_OVERLAY);
  int gdiOverlays = 0;
  image.OnGDIOverlay = [&](TCustomPaintBox32*) { ++gdiOverlays; };
  const QImage shown = image.grab().toImage();
  EXPECT_EQ(shown.pixel(5, 5), 0xFF204080u);
  EXPECT_EQ(shown.pixel(15, 15), 0xFFFFFF00u);
  EXPECT_GE(overlay->Paints, 1);
  // A grab may paint more than once, so the number itself is not fixed; what must hold is one
  // overlay event for each painting of the overlay layer.
  EXPECT_EQ(gdiOverlays, overlay->Paints);

  // Resized while hidden: the next picture follows the new size and placement.
  image.SetBitmapAlign(baCenter);
  // Shows the control once at the old size, so that a buffer and placement left from it would be
  // noticed after the resize.
  image.grab();
  image.resize(100, 40);
  const QImage wider = image.grab().toImage();
  // The margin is (100 - 60) / 2 = 20, so column 15 of the bitmap, inside the yellow square,
  // appears at 35.
  EXPECT_EQ(wider.pixel(35, 15), 0xFFFFFF00u);
  // The button face around it.
  EXPECT_EQ(wider.pixel(5, 5), 0xFF000000u | (Color32(clBtnFace) & 0xFFFFFFu));
}

TEST(ImageView, SizeGripShowsWhereTheViewReachesTheWindowCorner) {
  QWidget form;
  form.resize(300, 200);
  // The form is the parent and deletes the view, so the test does not.
  auto* view = new TImgView32(&form);
  view->setGeometry(0, 0, 300, 200);  // fills the form
  EXPECT_TRUE(view->GripVisible());
  // Its lower right corner is now at (210, 110), away from the form's (300, 200), so the automatic
  // grip goes. The other two settings decide without regard to the place.
  view->setGeometry(10, 10, 200, 100);  // inside it
  EXPECT_FALSE(view->GripVisible());
  view->SetSizeGrip(sgAlways);
  EXPECT_TRUE(view->GripVisible());
  view->setGeometry(0, 0, 300, 200);
  view->SetSizeGrip(sgNone);
  EXPECT_FALSE(view->GripVisible());
}

TEST(Image, LoadedFiresInitStagesAndCentresTheView) {
  TImgView32 view;
  view.ScrollBars()->SetSize(10);
  view.resize(110, 110);
  int inits = 0;
  view.OnInitStages = [&](TCustomImage32*) { ++inits; };
  view.Bitmap()->SetSize(300, 300);
  // Moved off the centre first, so that the 100 found below, (300 - 100) / 2, must come from
  // Loaded and not from sizing the bitmap.
  view.ScrollBars()->SetHorzPosition(0);
  view.Loaded();
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(view.ScrollBars()->GetHorzPosition(), 100);
  EXPECT_EQ(view.ScrollBars()->GetVertPosition(), 100);
}
