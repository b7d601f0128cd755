// The image frame control: its constructed look, the content box each frame leaves, picture
// placement (centre, stretch, tile, clip), transparent bitmaps, gradient frames and the shaped
// bitmap with its pressed state.
#include "shared/controls/image_frame.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cstdint>

#include "shared/controls/control_support.h"
#include "surface_pixels.h"

using namespace brm;
using test::At;
using test::Rgb;

namespace brm {
bool operator==(const TCanvasRect& a, const TCanvasRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}
std::ostream& operator<<(std::ostream& o, const TCanvasRect& r) {
  return o << "(" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << ")";
}
}  // namespace brm

namespace {

constexpr TCanvasColor kBack = 0x336699;  // the parent behind the control

// A bitmap of w x h filled with one colour.
void Fill(TBitmap32& b, int32_t w, int32_t h, TColor32 color) {
  b.SetSize(w, h);
  b.Clear(color);
}
// The control's picture as a bitmap of one colour.
void SetFilled(TMVImage& image, int32_t w, int32_t h, TColor32 color) {
  TBitmap32 b;
  Fill(b, w, h, color);
  image.Picture().SetBitmap(b);
}

// The bounding box (Left, Top, Right, Bottom exclusive) of the surface pixels of one colour.
TCanvasRect BoxOf(const TControlSurface& s, int64_t rgb) {
  TCanvasRect r{1 << 20, 1 << 20, -1, -1};
  for (int32_t y = 0; y < s.Bitmap().Height(); ++y)
    for (int32_t x = 0; x < s.Bitmap().Width(); ++x)
      if (At(s, x, y) == rgb) {
        r.Left = std::min(r.Left, x), r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1), r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r;
}

const TColor32 kMark = Color32FromRGBA(0x21, 0x8C, 0xE7);  // the picture's colour, unlike any frame's
const int64_t kMarkRgb = Rgb(0x21, 0x8C, 0xE7);

void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent e(type, QPointF(at), QPointF(at), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

}  // namespace

TEST(MVImage, NewControlIsASunkenDoubleBevelInSilver) {
  TMVImage image;
  EXPECT_EQ(image.Shape(), TMVImageType::mvDepressed);
  EXPECT_EQ(image.Color(), clSilverColor);
  EXPECT_EQ(image.Color2(), clWhiteColor);
  EXPECT_EQ(image.PenColor(), clBlackColor);
  EXPECT_FALSE(image.Transparent());
  EXPECT_EQ(image.Pattern(), 0);
  image.resize(20, 14);
  const TControlSurface& s = image.PaintSurface(kBack);
  const int64_t black = 0, white = Rgb(255, 255, 255), gray = Rgb(128, 128, 128), silver = Rgb(192, 192, 192);
  struct Case {
    int32_t x, y;
    int64_t expect;
  } cases[] = {
      {0, 0, black},  {19, 13, black}, {0, 7, black},    {10, 13, black},  // the outline
      {1, 5, gray},   {5, 1, gray},    {2, 5, gray},     {5, 2, gray},     // top-left dark: sunken
      {18, 5, white}, {5, 12, white},  {17, 5, white},   {5, 11, white},   // bottom-right light
      {3, 3, silver}, {10, 6, silver}, {16, 10, silver},
  };
  for (const Case& c : cases) EXPECT_EQ(At(s, c.x, c.y), c.expect) << c.x << "," << c.y;
}

TEST(MVImage, PatternOneSwitchesTransparentOnAndBackToZeroLeavesIt) {
  TMVImage image;
  image.SetPattern(2);
  EXPECT_FALSE(image.Transparent());
  image.SetPattern(1);
  EXPECT_TRUE(image.Transparent());
  image.SetPattern(0);
  EXPECT_TRUE(image.Transparent());
  image.SetTransparent(false);
  image.SetPattern(0);  // unchanged: nothing happens
  EXPECT_FALSE(image.Transparent());
}

TEST(MVImage, EachFrameLeavesItsContentBox) {
  // A one-pixel picture stretched over the content box shows where the box lies.
  struct Case {
    TMVImageType shape;
    int32_t penWidth;
    int32_t inset;
  } cases[] = {
      {TMVImageType::mvClear, 1, 1},
      {TMVImageType::mvRectangle, 1, 2},
      {TMVImageType::mv3dBorder, 1, 3},
      {TMVImageType::mvDepressed, 1, 3},
      {TMVImageType::mv3DFatBorder, 1, 6},
      {TMVImageType::mvDoubleDepressed, 1, 6},
      {TMVImageType::mvDoubleBorder, 1, 10},
      {TMVImageType::mvGradDoubleBorder, 1, 10},
      {TMVImageType::mv3DFrame, 1, 2},
      {TMVImageType::mvHiBeveled, 1, 2},
      {TMVImageType::mvGradDepressed, 1, 3},
      {TMVImageType::mvGradDoubleDepressed, 1, 6},
      {TMVImageType::mvGradDoubleRectangle, 1, 2},
      {TMVImageType::mvRectangle, 2, 3},
      {TMVImageType::mvRectangle, 3, 4},
      {TMVImageType::mvRectangle, 0, 1},
      {TMVImageType::mv3dBorder, 0, 2},
  };
  for (const Case& c : cases) {
    TMVImage image;
    image.resize(40, 30);
    image.SetShape(c.shape);
    image.SetPen({clBlackColor, c.penWidth, psSolid});
    image.SetStretch(true);
    SetFilled(image, 1, 1, kMark);
    const TControlSurface& s = image.PaintSurface(kBack);
    EXPECT_EQ(BoxOf(s, kMarkRgb), (TCanvasRect{c.inset, c.inset, 40 - c.inset, 30 - c.inset}))
        << int(c.shape) << " pen " << c.penWidth;
  }
}

TEST(MVImage, PicturePlacementCentreStretchTileAndClip) {
  // Content box of the default frame on 30 x 24: (3, 3, 27, 21); the clip ends at (27, 21).
  struct Case {
    const char* name;
    int32_t pw, ph;
    bool center, stretch, tile;
    TCanvasRect expect;
  } cases[] = {
      {"plain", 5, 4, false, false, false, {3, 3, 8, 7}},
      {"centred", 5, 4, true, false, false, {13, 10, 18, 14}},  // (27+3)/2-2, (21+3)/2-2
      {"stretched", 5, 4, false, true, false, {3, 3, 27, 21}},
      {"centred and stretched", 5, 4, true, true, false, {13, 10, 27, 21}},
      {"clipped right and bottom", 40, 40, false, false, false, {3, 3, 27, 21}},
      {"tiled", 7, 5, false, false, true, {3, 3, 27, 21}},
  };
  for (const Case& c : cases) {
    TMVImage image;
    image.resize(30, 24);
    image.SetCenter(c.center);
    image.SetStretch(c.stretch);
    image.SetTile(c.tile);
    SetFilled(image, c.pw, c.ph, kMark);
    const TControlSurface& s = image.PaintSurface(kBack);
    EXPECT_EQ(BoxOf(s, kMarkRgb), c.expect) << c.name;
  }
}

TEST(MVImage, TilingRepeatsThePictureFromTheContentCorner) {
  TMVImage image;
  image.resize(30, 24);
  image.SetShape(TMVImageType::mvRectangle);  // content box (2, 2, 28, 22)
  TBitmap32 b;
  Fill(b, 3, 2, kMark);
  b.SetPixel(0, 0, Color32FromRGBA(0xF0, 0x0F, 0x5A));
  image.SetTile(true);
  image.Picture().SetBitmap(b);
  const TControlSurface& s = image.PaintSurface(kBack);
  for (int32_t y = 2; y < 22; ++y)
    for (int32_t x = 2; x < 28; ++x) {
      const bool corner = (x - 2) % 3 == 0 && (y - 2) % 2 == 0;
      ASSERT_EQ(At(s, x, y), corner ? Rgb(0xF0, 0x0F, 0x5A) : kMarkRgb) << x << "," << y;
    }
  EXPECT_NE(At(s, 28, 10), kMarkRgb);  // the frame past the content box stays
  // A picture without extent ends the tiling at once.
  image.Picture().Clear();
  image.PaintSurface(kBack);
}

TEST(MVImage, TransparentBitmapShowsTheFillWhereItHasItsCornerColour) {
  TMVImage image;
  image.resize(12, 10);
  image.SetShape(TMVImageType::mvRectangle);  // content from (2, 2); fill silver
  const TColor32 key = Color32FromRGBA(0x12, 0x34, 0x56), a = Color32FromRGBA(0xE1, 0x07, 0x99),
                 b = Color32FromRGBA(0x0A, 0xC3, 0x3F);
  TBitmap32 pic;
  Fill(pic, 4, 3, key);
  pic.SetPixel(1, 0, a);
  pic.SetPixel(2, 1, b);
  pic.SetPixel(3, 2, a);
  image.Picture().SetBitmap(pic);
  image.SetTransparent(true);
  const TControlSurface& s = image.PaintSurface(kBack);
  const int64_t silver = Rgb(192, 192, 192);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      const TColor32 p = pic.GetPixel(x, y) & 0x00FFFFFFu;
      ASSERT_EQ(At(s, 2 + x, 2 + y), p == (key & 0x00FFFFFFu) ? silver : int64_t(p)) << x << "," << y;
    }
  // Not transparent: the corner colour is drawn as it is.
  image.SetTransparent(false);
  EXPECT_EQ(At(image.PaintSurface(kBack), 2, 2), Rgb(0x12, 0x34, 0x56));
  // An icon is drawn normally though Transparent is set: its opaque corner colour shows.
  TPicture icon;
  icon.SetIcon(pic);
  image.SetPicture(icon);
  image.SetTransparent(true);
  const TControlSurface& t = image.PaintSurface(kBack);
  EXPECT_EQ(At(t, 2, 2), Rgb(0x12, 0x34, 0x56));
  EXPECT_EQ(At(t, 3, 2), Rgb(0xE1, 0x07, 0x99));
}

TEST(MVImage, GradientFramesRunFromColorDownToColor2) {
  TMVImage image;
  image.resize(30, 40);
  image.SetColor(0x0000F0);   // red
  image.SetColor2(0xC03000);  // blue with some green
  for (TMVImageType shape : {TMVImageType::mvGrad3DBorder, TMVImageType::mvGradDepressed}) {
    image.SetShape(shape);
    const TControlSurface& s = image.PaintSurface(kBack);
    const int64_t top = At(s, 15, 3), bottom = At(s, 15, 36);
    ASSERT_GE(top, 0);
    ASSERT_GE(bottom, 0);
    EXPECT_GT((top >> 16) & 0xFF, (bottom >> 16) & 0xFF) << int(shape);  // red falls
    EXPECT_LT(top & 0xFF, bottom & 0xFF) << int(shape);                  // blue rises
  }
  // The double rectangle's inner gradient runs the other way round.
  image.SetShape(TMVImageType::mvGradDoubleRectangle);
  const TControlSurface& s = image.PaintSurface(kBack);
  const int64_t innerTop = At(s, 15, 15), innerBottom = At(s, 15, 25);
  EXPECT_LT((innerTop >> 16) & 0xFF, (innerBottom >> 16) & 0xFF);
}

// A shaped-bitmap image control placed at `at` with `size` inside its parent (a child the parent
// owns).
TMVImage& ShapedImage(QWidget& parent, QPoint at, QSize size) {
  auto* image = new TMVImage(&parent);
  image->move(at);
  image->resize(size);
  image->SetShape(TMVImageType::mvbitmap);
  return *image;
}

TEST(MVImage, ShapedBitmapDrawsAndPressesOnlyItsOpaquePixels) {
  QWidget parent;
  parent.resize(100, 100);
  TMVImage& image = ShapedImage(parent, {10, 20}, {6, 5});
  const TColor32 key = Color32FromRGBA(0xFE, 0x01, 0x80), up = Color32FromRGBA(0x31, 0xA2, 0x57),
                 down = Color32FromRGBA(0x9C, 0x6D, 0x14);
  TBitmap32 pic, pressed;
  Fill(pic, 6, 5, key);
  for (int32_t y = 1; y <= 3; ++y) pic.SetPixel(2, y, up), pic.SetPixel(3, y, up);
  Fill(pressed, 6, 5, key);
  for (int32_t y = 1; y <= 3; ++y) pressed.SetPixel(2, y, down), pressed.SetPixel(3, y, down);
  image.Picture().SetBitmap(pic);
  image.SetBitMapDown(pressed);

  std::optional<TRegion> region = image.ShapeRegion();
  ASSERT_TRUE(region.has_value());
  const TCanvasRect bounds = region->Bounds();
  EXPECT_EQ(bounds, (TCanvasRect{12, 21, 14, 24}));  // parent coordinates
  const TControlSurface& s = image.PaintSurface(kBack);
  EXPECT_EQ(At(s, 2, 1), Rgb(0x31, 0xA2, 0x57));
  EXPECT_EQ(At(s, 0, 0), -1);  // the corner colour is cut away
  EXPECT_EQ(At(s, 4, 2), -1);

  int downs = 0, clicks = 0;
  image.OnMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++downs; };
  image.OnClick = [&](QObject*) { ++clicks; };
  Mouse(image, QEvent::MouseButtonPress, {0, 0});  // outside the opaque pixels
  EXPECT_EQ(downs, 1);
  EXPECT_FALSE(image.Pressed());
  Mouse(image, QEvent::MouseButtonRelease, {0, 0});
  Mouse(image, QEvent::MouseButtonPress, {3, 2});
  EXPECT_TRUE(image.Pressed());
  EXPECT_EQ(At(image.PaintSurface(kBack), 3, 2), Rgb(0x9C, 0x6D, 0x14));  // the pressed bitmap
  Mouse(image, QEvent::MouseButtonPress, {3, 2}, Qt::RightButton);
  EXPECT_FALSE(image.Pressed());
  Mouse(image, QEvent::MouseButtonPress, {2, 3});
  Mouse(image, QEvent::MouseButtonRelease, {2, 3});
  EXPECT_FALSE(image.Pressed());
  EXPECT_EQ(downs, 4);
  EXPECT_GE(clicks, 1);

  // Every pixel of the corner colour: nothing drawn, no region, never pressed.
  SetFilled(image, 6, 5, key);
  EXPECT_FALSE(image.ShapeRegion().has_value());
  const TControlSurface& none = image.PaintSurface(kBack);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 6; ++x) ASSERT_EQ(At(none, x, y), -1);
  Mouse(image, QEvent::MouseButtonPress, {3, 2});
  EXPECT_FALSE(image.Pressed());
}

// The frame bevels on 40 x 30 with a one-pixel pen lie on the box (1, 1, 39, 29): the frame bevel
// has rings at insets 0, 1 (outer colours) and 5, 6 (swapped); the groove and ridge rings at 2 and
// 3 of that box. A gradient frame draws the same bevel as its plain one.
TEST(MVImage, FrameBevelsAreRaisedOrSunkAsTheirFrame) {
  const int64_t white = Rgb(255, 255, 255), gray = Rgb(128, 128, 128);
  struct Case {
    TMVImageType shape;
    int32_t outerX, innerX;  // the left edges of the first ring and of the swapped ring
    int64_t outer, inner;    // their colours
  } cases[] = {
      {TMVImageType::mv3DFrame, 1, 6, white, gray},       {TMVImageType::mvChiseled, 1, 6, gray, white},
      {TMVImageType::mvGrad3DFrame, 1, 6, white, gray},   {TMVImageType::mvGradChiseled, 1, 6, gray, white},
      {TMVImageType::mvHiBeveled, 3, 4, white, gray},     {TMVImageType::mvLowBeveled, 3, 4, gray, white},
      {TMVImageType::mvGradHiBeveled, 3, 4, white, gray}, {TMVImageType::mvGradLowBeveled, 3, 4, gray, white},
  };
  for (const Case& c : cases) {
    TMVImage image;
    image.resize(40, 30);
    image.SetShape(c.shape);
    image.SetPen({clBlackColor, 1, psSolid});
    const TControlSurface& s = image.PaintSurface(kBack);
    EXPECT_EQ(At(s, c.outerX, 15), c.outer) << int(c.shape);
    EXPECT_EQ(At(s, c.innerX, 15), c.inner) << int(c.shape);
    EXPECT_EQ(At(s, 20, c.outerX), c.outer) << int(c.shape);  // the top edge like the left
  }
}

// A pattern fill with a pen of width 0 draws no outline; a pen of width 1 does.
TEST(MVImage, APatternedRectangleHasAnOutlineOnlyWithAPen) {
  const int64_t green = Rgb(0, 255, 0);
  for (int32_t width : {0, 1}) {
    TMVImage image;
    image.resize(24, 16);
    image.SetShape(TMVImageType::mvRectangle);
    image.SetPattern(2);
    image.SetPenColor(0x00FF00);
    image.SetPen({clBlackColor, width, psSolid});
    const TControlSurface& s = image.PaintSurface(kBack);
    for (QPoint p : {QPoint(0, 8), QPoint(12, 0), QPoint(23, 8), QPoint(12, 15)})
      EXPECT_EQ(At(s, p.x(), p.y()) == green, width == 1) << "pen " << width << " at " << p.x() << "," << p.y();
  }
}

// A double click lets go of the shaped bitmap pressed by the click before it.
TEST(MVImage, ADoubleClickReleasesTheShapedBitmap) {
  QWidget parent;
  parent.resize(40, 40);
  TMVImage& image = ShapedImage(parent, {0, 0}, {6, 5});
  TBitmap32 pic;
  Fill(pic, 6, 5, Color32FromRGBA(0xFE, 0x01, 0x80));
  pic.SetPixel(3, 2, kMark);
  image.Picture().SetBitmap(pic);
  Mouse(image, QEvent::MouseButtonPress, {3, 2});
  ASSERT_TRUE(image.Pressed());
  Mouse(image, QEvent::MouseButtonDblClick, {3, 2});
  EXPECT_FALSE(image.Pressed());
}

// The shape region is every pixel whose colour differs from the top-left one, in the parent's
// coordinates, and nothing else: runs that reach the bottom row end with it, and a column that
// differs all the way down is one run of the whole height.
TEST(MVImage, TheShapeRegionHoldsExactlyThePixelsUnlikeTheCorner) {
  QWidget parent;
  parent.resize(100, 100);
  TMVImage& image = ShapedImage(parent, {4, 7}, {5, 4});
  const TColor32 key = Color32FromRGBA(0x10, 0x20, 0x30), ink = Color32FromRGBA(0xC8, 0x40, 0x08);
  const char* const rows[] = {
      "k#kk#",
      "k##k#",
      "kk#k#",
      "k#k##",
  };
  TBitmap32 pic;
  Fill(pic, 5, 4, key);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 5; ++x)
      if (rows[y][x] == '#') pic.SetPixel(x, y, ink);
  image.Picture().SetBitmap(pic);

  const std::optional<TRegion> region = image.ShapeRegion();
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(region->Bounds(), (TCanvasRect{5, 7, 9, 11}));
  for (int32_t y = -1; y <= 4; ++y)
    for (int32_t x = -1; x <= 5; ++x) {
      const bool inside = x >= 0 && y >= 0 && x < 5 && y < 4 && rows[y][x] == '#';
      EXPECT_EQ(region->Contains(4 + x, 7 + y), inside) << x << "," << y;
    }
}
