// The picture control: placement of the picture (plain, centred, stretched, tiled), the
// transparent colour, automatic size, its canvas, and the base's paint reaching the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <memory>

#include "shared/controls/graphic_control.h"
#include "shared/surface_pixels.h"

using namespace brm;

namespace {

using brm::test::At;

// A w x h picture whose pixel (x, y) is (10 x + 1, 20 y + 2, 99): every position recognisable.
std::unique_ptr<TPicture> Numbered(int32_t w, int32_t h) {
  TBitmap32 b;
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.SetPixel(x, y, Color32FromRGBA(uint8_t(10 * x + 1), uint8_t(20 * y + 2), 99));
  auto p = std::make_unique<TPicture>();
  p->SetBitmap(b);
  return p;
}
int64_t NumberedAt(int32_t x, int32_t y) { return (int64_t(10 * x + 1) << 16) | ((20 * y + 2) << 8) | 99; }

}  // namespace

TEST(QelImage, PlacesThePicturePlainCentredStretchedOrTiled) {
  TQelImage image;
  EXPECT_EQ(image.width(), 105);
  EXPECT_EQ(image.height(), 105);
  image.resize(9, 5);
  const TControlSurface& empty = image.PaintSurface(0);
  EXPECT_EQ(At(empty, 4, 2), -1);  // an empty picture paints nothing

  struct Case {
    int32_t w, h;
    bool center, stretch, tile;
    int32_t ox, oy;  // where the picture's (0, 0) lands
  } cases[] = {
      {4, 2, false, false, false, 0, 0},
      {4, 2, true, false, false, 2, 1},     // (9 - 4) div 2, (5 - 2) div 2
      {12, 8, true, false, false, -1, -1},  // larger: cut evenly, negative offsets
      {3, 2, false, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.center << c.tile);
    image.SetCenter(c.center);
    image.SetTile(c.tile);
    image.SetPicture(*Numbered(c.w, c.h));
    const TControlSurface& s = image.PaintSurface(0);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 9; ++x) {
        int32_t px = x - c.ox, py = y - c.oy;
        if (c.tile) px %= c.w, py %= c.h;
        bool inside = px >= 0 && py >= 0 && px < c.w && py < c.h;
        ASSERT_EQ(At(s, x, y), inside ? NumberedAt(px, py) : -1) << x << "," << y;
      }
  }
  image.SetTile(false);
  image.SetCenter(false);
  image.SetStretch(true);
  image.SetPicture(*Numbered(3, 1));
  const TControlSurface& s = image.PaintSurface(0);
  EXPECT_EQ(At(s, 0, 4), NumberedAt(0, 0));
  EXPECT_EQ(At(s, 8, 0), NumberedAt(2, 0));
  EXPECT_EQ(At(s, 4, 2), NumberedAt(1, 0));
}

TEST(QelImage, TransparentColourTakesColorOrTheParentsAndIsNotStretched) {
  QWidget parent;
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Window, QColor(1, 2, 3));
  parent.setPalette(pal);
  TQelImage image(&parent);
  image.resize(8, 6);
  auto p = Numbered(4, 3);
  const TColor32 key = p->Image().GetPixel(0, 0);
  p->Image().SetPixel(3, 2, key);  // a second pixel in the transparent colour
  image.SetPicture(*p);
  image.SetTransparent(true);
  image.SetStretch(true);
  const TControlSurface& s = image.PaintSurface(0);
  EXPECT_EQ(At(s, 0, 0), 0x010203);  // the parent's colour (color is -1)
  EXPECT_EQ(At(s, 3, 2), 0x010203);
  EXPECT_EQ(At(s, 1, 1), NumberedAt(1, 1));
  EXPECT_EQ(At(s, 6, 4), -1);  // drawn at its own size, not stretched
  image.color = 0x00C0FF;
  EXPECT_EQ(At(image.PaintSurface(0), 3, 2), 0xFFC000);
  // An icon is never made transparent.
  TPicture icon;
  icon.SetIcon(p->Image());
  image.SetPicture(icon);
  image.SetStretch(false);
  EXPECT_EQ(At(image.PaintSurface(0), 0, 0), NumberedAt(0, 0));
}

TEST(QelImage, AutoSizeTileAndCanvas) {
  TQelImage image;
  image.SetAutoSize(true);
  image.SetPicture(*Numbered(7, 3));
  EXPECT_EQ(image.width(), 7);
  EXPECT_EQ(image.height(), 3);
  EXPECT_TRUE(image.Opaque());
  TBitmap32 flat;
  flat.SetSize(0, 4);
  TPicture empty;
  empty.SetBitmap(flat);
  image.SetPicture(empty);  // a zero width leaves the bounds
  EXPECT_EQ(image.width(), 7);
  EXPECT_FALSE(image.Opaque());
  image.SetTile(true);
  EXPECT_FALSE(image.AutoSize());
  image.SetTile(false);
  EXPECT_FALSE(image.AutoSize());
  EXPECT_EQ(At(image.PaintSurface(0), 1, 1), -1);  // tiling a 0-size picture ends and draws nothing

  TQelImage fresh;
  fresh.resize(12, 9);
  TCanvas* canvas = fresh.GetCanvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->Width(), 12);
  EXPECT_EQ(canvas->Height(), 9);
  EXPECT_FALSE(fresh.Picture().Empty());
  TPicture icon;
  icon.SetIcon(Numbered(2, 2)->Image());
  fresh.SetPicture(icon);
  try {
    fresh.GetCanvas();
    FAIL() << "no exception";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "The image canvas needs a bitmap");
  }
  EXPECT_EQ(fresh.Picture().Kind(), TPicture::gkIcon);
}

TEST(QelImage, PaintReachesTheScreenAndLeavesTheRestToTheParent) {
  QWidget parent;
  parent.resize(20, 20);
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Window, QColor(200, 100, 50));
  parent.setPalette(pal);
  parent.setAutoFillBackground(true);
  TQelImage image(&parent);
  image.setGeometry(5, 5, 10, 10);
  image.SetPicture(*Numbered(3, 3));
  QImage shot = parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shot.pixel(6, 7) & 0xFFFFFFu, uint32_t(NumberedAt(1, 2)));
  EXPECT_EQ(shot.pixel(12, 12) & 0xFFFFFFu, 0xC86432u);  // the parent shows through
}

// An icon is drawn pixel by pixel: its pixels with alpha 128 or more land opaque, the others let
// the parent show, and nothing is drawn or read past the destination rectangle, centred or
// stretched (a 4 x 4 icon fills its pixel buffer exactly, so a row too many is noticed).
TEST(QelImage, IconsDrawTheirOpaquePixelsInsideTheirRectangleOnly) {
  auto p = Numbered(4, 4);
  const uint8_t alpha[4] = {255, 128, 127, 0};  // by column
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x)
      p->Image().SetPixel(x, y, (p->Image().GetPixel(x, y) & 0x00FFFFFFu) | uint32_t(alpha[x]) << 24);
  TPicture icon;
  icon.SetIcon(p->Image());
  TQelImage image;
  image.SetCenter(true);
  image.SetPicture(icon);
  struct Case {
    bool stretch;
    int32_t w, h;
    int32_t ox, oy, scale;  // where the icon's (0, 0) lands; the side each icon pixel covers
  } cases[] = {{false, 10, 9, 3, 2, 1}, {true, 8, 8, 0, 0, 2}};  // centred: (10 - 4) div 2, (9 - 4) div 2
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stretch);
    image.resize(c.w, c.h);
    image.SetStretch(c.stretch);
    const TControlSurface& s = image.PaintSurface(0);
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x) {
        const int32_t ix = (x - c.ox) / c.scale, iy = (y - c.oy) / c.scale;
        const bool inside = x >= c.ox && y >= c.oy && ix < 4 && iy < 4;
        const int64_t want = inside && alpha[ix] >= 128 ? NumberedAt(ix, iy) : -1;
        ASSERT_EQ(At(s, x, y), want) << x << "," << y;
      }
  }
}

namespace {

// A picture control that counts its paints.
class TCountingImage : public TQelImage {
 public:
  using TQelImage::TQelImage;
  int Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    TQelImage::Paint();
  }
};

// Lets the queued repaints of a shown window run.
void LetRepaintsRun() {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 150) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

// Enabling or disabling the control neither repaints it nor changes its look, while its other
// changes still reach it: a font change repaints as usual.
TEST(QelImage, EnablingNeitherRepaintsNorChangesTheLook) {
  QWidget window;
  window.resize(40, 40);
  TCountingImage image(&window);
  image.setGeometry(5, 5, 20, 20);
  image.SetPicture(*Numbered(3, 3));
  window.show();
  LetRepaintsRun();
  ASSERT_GT(image.Paints, 0);
  const QImage shown = window.grab().toImage();

  image.Paints = 0;
  image.setEnabled(false);
  LetRepaintsRun();
  EXPECT_EQ(image.Paints, 0);
  image.setEnabled(true);
  LetRepaintsRun();
  EXPECT_EQ(image.Paints, 0);
  image.setEnabled(false);
  EXPECT_EQ(window.grab().toImage(), shown);
  image.setEnabled(true);

  image.Paints = 0;
  QFont font = image.font();
  font.setPointSize(font.pointSize() + 3);
  image.setFont(font);
  LetRepaintsRun();
  EXPECT_GT(image.Paints, 0);
}
