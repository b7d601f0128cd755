#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>

#include "document/child_form.h"
#include "document/document_host_double.h"
#include "document/layer_commands.h"
#include "document/painting_host_double.h"
#include "painting_fixture.h"
#include "platform/alerts.h"
#include "raster/palette.h"
#include "raster/rubberband_layer.h"
#include "shared/controls/ruler.h"
#include "views/image32.h"

namespace brm {
namespace {

using testing_tools::TDocumentHostDouble;

// A document whose view shows a picture of w x h pixels, each pixel different in every channel.
struct Doc {
  TDocumentHostDouble host;
  std::unique_ptr<TChildForm> form;

  explicit Doc(int32_t w = 64, int32_t h = 48) {
    form = std::make_unique<TChildForm>(&host);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    SetPicture(w, h);
  }
  void SetPicture(int32_t w, int32_t h) {
    TBitmapLayer* layer = form->ImageLayerCount() > 0 ? form->ImageLayer(0) : form->AddImageLayer();
    TBitmap32* b = layer->Bitmap();
    b->SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        b->SetPixelS(x, y,
                     0xFF000000u | uint32_t(x * 3 % 256) << 16 | uint32_t(y * 5 % 256) << 8 | uint32_t((x + y) % 256));
    form->ActiveLayer = layer;
    form->ImgView321->SetBitmap(b);
  }
  void Show() {
    form->resize(500, 400);
    form->show();
  }
};

// ---------------------------------------------------------------- zoom slider

TEST(DocumentZoom, SliderSkipsZeroInTheDirectionOfTravel) {
  struct Case {
    int32_t from, to, lands;
    float zoom;
  };
  const Case cases[] = {{1, 0, -1, 0.9f}, {-1, 0, 1, 1.0f}, {1, -9, -9, 0.1f}, {1, 30, 30, 30.0f}, {4, 2, 2, 2.0f}};
  for (const Case& c : cases) {
    Doc d;
    d.form->slider1->setValue(c.from);
    d.form->slider1->setValue(c.to);
    EXPECT_EQ(d.form->slider1->value(), c.lands) << c.from << " -> " << c.to;
    EXPECT_FLOAT_EQ(d.form->Zoom, c.zoom) << c.from << " -> " << c.to;
    EXPECT_FLOAT_EQ(d.form->ImgView321->Scale(), c.zoom);
    EXPECT_EQ(d.form->Label1->text().toInt(), c.lands);
    EXPECT_EQ(d.form->RsRuler1->Scale(), int32_t(c.zoom * 100 + 0.5f));
    EXPECT_EQ(d.form->RsRuler2->Scale(), int32_t(c.zoom * 100 + 0.5f));
  }
}

TEST(DocumentZoom, SmallPicturesKeepTheirZoomAtNegativePositions) {
  struct Case {
    int32_t w, h;
    float zoom;
  };
  // 7 pixels is the limit; 8 by 8 is the first size that zooms out.
  const Case cases[] = {{7, 7, 1.0f}, {8, 7, 1.0f}, {7, 8, 1.0f}, {8, 8, 0.5f}};
  for (const Case& c : cases) {
    Doc d(c.w, c.h);
    d.form->slider1->setValue(-5);
    EXPECT_FLOAT_EQ(d.form->Zoom, c.zoom) << c.w << " x " << c.h;
    EXPECT_EQ(d.form->Label1->text(), "-5");
    EXPECT_EQ(d.form->RsRuler1->Scale(), int32_t(c.zoom * 100));
  }
}

TEST(DocumentZoom, LayersFromIndexOneFollowTheZoomAndShowWithMouseEvents) {
  Doc d;
  auto* object = new TBitmapLayer(d.form->ImgView321->Layers());
  object->SetLayerOptions(0);  // hidden by a tab change
  d.form->slider1->setValue(4);
  EXPECT_FLOAT_EQ(object->Zoom, 4.0f);
  EXPECT_EQ(object->LayerOptions(), LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  EXPECT_EQ(d.form->LastMagnification, 4);
  EXPECT_EQ(d.form->ImgView321->ScrollBars()->Increment(), 4);
  // Layer 0 (the stamp overlay) is left alone.
  EXPECT_FALSE(d.form->StampOverlay->GetVisible());
  // Scrolling with the bars moves the layers' origin but changes no options.
  object->SetLayerOptions(LOB_VISIBLE);
  d.form->ImgView321Scroll();
  EXPECT_EQ(object->LayerOptions(), LOB_VISIBLE);
}

// A floating selection follows a zoom change: its zoom, its scroll origin and, at whole zooms, the
// scroll positions modulo the zoom as its remainder; below zoom 1 the remainder stays as it was.
TEST(DocumentZoom, AFloatingSelectionTakesTheZoomAndItsScrollRemainder) {
  struct Case {
    int32_t slider;
    float zoom;
    bool remainderSet;
  };
  for (const Case& c : {Case{3, 3.0f, true}, Case{4, 4.0f, true}, Case{1, 1.0f, true}, Case{-5, 0.5f, false}}) {
    SCOPED_TRACE(c.slider);
    Doc d(400, 300);
    d.Show();
    d.form->slider1->setValue(2);
    d.form->SetScrollPosition({50, 34});
    auto* floating = new TBitmapLayer(d.form->ImgView321->Layers());
    floating->Bitmap()->SetSize(10, 10);
    floating->SetLocation({4, 6, 14, 16});
    floating->SetScaled(true);
    floating->SubPixelX = 7;
    floating->SubPixelY = 5;
    d.form->FloatingLayer = floating;
    d.form->slider1->setValue(c.slider);
    const TPoint scroll = d.form->ScrollPosition();
    // The piece is shown, and answers the mouse, over the picture pixels it lies on at the new zoom.
    d.form->ImgView321->UpdateCache();  // as the next paint does
    const TRect shown = d.form->ImgView321->GetBitmapRect();
    const TFloatRect at = floating->GetAdjustedLocation();
    EXPECT_FLOAT_EQ(at.Left, float(shown.Left) + 4 * c.zoom);
    EXPECT_FLOAT_EQ(at.Top, float(shown.Top) + 6 * c.zoom);
    EXPECT_FLOAT_EQ(at.Right, float(shown.Left) + 14 * c.zoom);
    EXPECT_FLOAT_EQ(at.Bottom, float(shown.Top) + 16 * c.zoom);
    EXPECT_FLOAT_EQ(floating->Zoom, c.zoom);
    EXPECT_EQ(floating->ScrollX, scroll.X);
    EXPECT_EQ(floating->ScrollY, scroll.Y);
    const int32_t z = int32_t(c.zoom);
    const TPoint expected = c.remainderSet ? TPoint{scroll.X % z, scroll.Y % z} : TPoint{7, 5};
    EXPECT_EQ((TPoint{floating->SubPixelX, floating->SubPixelY}), expected);
    d.form->FloatingLayer = nullptr;
  }
}

TEST(DocumentZoom, ShowShadowIsOffDuringTheChangeAndRestoredAfter) {
  Doc d;
  d.host.S.ShowShadowDefault = true;
  d.host.S.ShowShadow = true;
  bool seenDuring = true;
  d.form->ImgView321->OnChange = [&](TCustomImage32*) { seenDuring = seenDuring && d.host.S.ShowShadow; };
  d.form->slider1->setValue(3);
  EXPECT_FALSE(seenDuring);
  EXPECT_TRUE(d.host.S.ShowShadow);
}

TEST(DocumentZoom, ToggleReturnsToOneAndRestoresLevelAndScroll) {
  Doc d(400, 300);
  d.Show();
  d.form->slider1->setValue(4);
  d.form->SetScrollPosition({120, 80});
  const TPoint at4 = d.form->ScrollPosition();
  ASSERT_EQ(at4.X, 120);
  d.form->SpeedButton20Click();
  EXPECT_EQ(d.form->slider1->value(), 1);
  EXPECT_FLOAT_EQ(d.form->Zoom, 1.0f);
  EXPECT_EQ(d.form->SavedScroll, at4);
  d.form->SpeedButton20Click();
  EXPECT_EQ(d.form->slider1->value(), 4);
  EXPECT_EQ(d.form->ScrollPosition(), at4);
  EXPECT_EQ(d.form->RsRuler1->StartPos(), -at4.X);
  EXPECT_EQ(d.form->RsRuler2->StartPos(), -at4.Y);
}

TEST(DocumentZoom, ToggleAtOneBeforeAnyZoomLandsOnMinusOne) {
  Doc d;
  d.form->SpeedButton20Click();
  EXPECT_EQ(d.form->slider1->value(), -1);
  EXPECT_FLOAT_EQ(d.form->Zoom, 0.9f);
}

// ---------------------------------------------------------------- paint stages

TEST(DocumentPaint, CheckerboardOfFourPixelSquares) {
  TBitmap32 b;
  b.SetSize(17, 13);
  FillCheckerboard(b);
  struct Case {
    int32_t x, y;
    TColor32 c;
  };
  const Case cases[] = {{0, 0, 0xFF66FFFFu}, {3, 3, 0xFF66FFFFu},  {4, 0, 0xFFFFFFFFu},   {7, 3, 0xFFFFFFFFu},
                        {0, 4, 0xFFFFFFFFu}, {3, 7, 0xFFFFFFFFu},  {4, 4, 0xFF66FFFFu},   {7, 7, 0xFF66FFFFu},
                        {8, 8, 0xFF66FFFFu}, {12, 8, 0xFFFFFFFFu}, {16, 12, 0xFFFFFFFFu}, {16, 8, 0xFF66FFFFu}};
  for (const Case& c : cases) EXPECT_EQ(b.GetPixelS(c.x, c.y), c.c) << c.x << "," << c.y;
}

// A whole repaint (the checkerboard stage, then the layers' stage) over a buffer holding stale
// pixels: the checkerboard around the picture, and inside it the bottom layer's own pixels when
// it is shown, or its ghost over the paper when it is hidden.
TEST(DocumentPaint, RepaintShowsTheBackgroundOnlyWhereThePictureLetsItShow) {
  for (bool shown : {true, false}) {
    Doc d(5, 3);
    d.host.S.PaperColor = 0xFFF0E0D0u;
    d.host.S.Overlay = 51;  // 0.2
    TBitmapLayer* bottom = d.form->ImageLayer(0);
    bottom->SetSelected(shown);
    TBitmap32 buffer, checker;
    buffer.SetSize(11, 9);
    buffer.Clear(0xFF123456u);
    checker.SetSize(11, 9);
    FillCheckerboard(checker);
    d.form->ImgView321PaintStage(&buffer, 0);
    d.form->ImgView321PaintStage(&buffer, 2);
    const TRect r = d.form->ImgView321->GetBitmapRect();
    ASSERT_EQ(r.Right - r.Left, 5);
    ASSERT_EQ(r.Bottom - r.Top, 3);
    ASSERT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right < 11 && r.Bottom < 9);
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < 11; ++x) {
        const TColor32 got = buffer.GetPixelS(x, y);
        if (x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom) {
          ASSERT_EQ(got, checker.GetPixelS(x, y)) << x << "," << y << " shown " << shown;
          continue;
        }
        const TColor32 own = bottom->Bitmap()->GetPixelS(x - r.Left, y - r.Top);
        if (shown) {
          ASSERT_EQ(got, own) << x << "," << y;
          continue;
        }
        for (int shift : {16, 8, 0}) {
          const int paper = int(0xFFF0E0D0u >> shift & 255), layer = int(own >> shift & 255);
          ASSERT_NEAR(int(got >> shift & 255), (layer * 51 + paper * 204) / 255, 1)
              << x << "," << y << " channel " << shift;
        }
      }
  }
}

TEST(DocumentPaint, GridShowsFromPositionThreeAndNeverOnTheMaskTab) {
  struct Case {
    int32_t p;
    int32_t tab;
    bool grid;
  };
  const Case cases[] = {{2, tabImage, false}, {3, tabImage, true}, {5, tabObjects, true}, {3, tabMask, false}};
  for (const Case& c : cases) {
    Doc d(10, 10);
    d.host.S.ShowGrid = true;
    d.host.S.GridColor = 0xFF123456u;
    d.form->slider1->setValue(c.p);
    d.form->TabSet1->setCurrentIndex(c.tab);
    TBitmap32 buffer;
    buffer.SetSize(40, 40);
    buffer.Clear(0xFFABCDEFu);
    d.form->ImgView321PaintStage(&buffer, 4);
    EXPECT_EQ(buffer.GetPixelS(0, 1) == 0xFF123456u, c.grid) << "p " << c.p << " tab " << c.tab;
    EXPECT_EQ(buffer.GetPixelS(1, 1), 0xFFABCDEFu);
  }
}

TEST(DocumentPaint, GridLinesFollowTheScrollAndStopAtTheImage) {
  TBitmap32 b;
  b.SetSize(30, 30);
  b.Clear(0);
  // Zoom 4, image 5 x 6: lines where (1 + j) mod 4 = 0 and (2 + i) mod 4 = 0, inside 20 x 24.
  DrawMagnificationGrid(b, 4, {5, 6}, 5, 6, 0xFFFF0000u);
  EXPECT_EQ(b.GetPixelS(3, 1), 0xFFFF0000u);  // column 3
  EXPECT_EQ(b.GetPixelS(1, 2), 0xFFFF0000u);  // row 2
  EXPECT_EQ(b.GetPixelS(4, 1), 0u);
  EXPECT_EQ(b.GetPixelS(19, 2), 0xFFFF0000u);  // last column of the image area
  EXPECT_EQ(b.GetPixelS(20, 2), 0u);           // one past it
  EXPECT_EQ(b.GetPixelS(3, 23), 0xFFFF0000u);
  EXPECT_EQ(b.GetPixelS(3, 24), 0u);
}

TEST(DocumentPaint, LayersComposeOnPaperWithAGhostOfAHiddenBottomLayer) {
  Doc d(4, 4);
  d.host.S.PaperColor = 0xFFFFFFFFu;
  d.host.S.Overlay = 51;  // 0.2
  TBitmapLayer* bottom = d.form->ImageLayer(0);
  bottom->Bitmap()->Clear(0xFF0A1464u);
  TBitmapLayer* top = d.form->AddImageLayer();
  top->Bitmap()->SetSize(4, 4);
  top->Bitmap()->Clear(0xFFC86432u);
  top->SetOpacity(128);
  top->SetSelected(true);
  TBitmap32 buffer;
  buffer.SetSize(8, 8);
  buffer.Clear(0);
  // Bottom shown: opaque bottom, then the top at half opacity.
  d.form->ImgView321PaintStage(&buffer, 2);
  const TColor32 shown = buffer.GetPixelS(1, 1);
  EXPECT_NEAR(int(shown >> 16 & 255), (10 * 127 + 200 * 128) / 255, 1);
  EXPECT_NEAR(int(shown >> 8 & 255), (20 * 127 + 100 * 128) / 255, 1);
  EXPECT_NEAR(int(shown & 255), (100 * 127 + 50 * 128) / 255, 1);
  EXPECT_EQ(buffer.GetPixelS(5, 5), 0u);  // outside the image rectangle
  // Bottom hidden, top hidden: only the ghost of the bottom over the paper.
  bottom->SetSelected(false);
  top->SetSelected(false);
  d.form->ImgView321PaintStage(&buffer, 2);
  const TColor32 ghost = buffer.GetPixelS(2, 2);
  EXPECT_NEAR(int(ghost >> 16 & 255), (10 * 51 + 255 * 204) / 255, 1);
  EXPECT_NEAR(int(ghost >> 8 & 255), (20 * 51 + 255 * 204) / 255, 1);
  EXPECT_NEAR(int(ghost & 255), (100 * 51 + 255 * 204) / 255, 1);
}

TEST(DocumentPaint, MaskTabDrawsTheMaskAloneOrMergedAtHalfAlpha) {
  for (bool merged : {false, true}) {
    Doc d(4, 4);
    d.form->ImageLayer(0)->Bitmap()->Clear(0xFF204060u);
    d.form->MaskBitmap = std::make_unique<TBitmap32>();
    d.form->MaskBitmap->SetSize(4, 4);
    d.form->MaskBitmap->Clear(0xFFA0C0E0u);
    d.form->TabSet1->setCurrentIndex(tabMask);
    d.host.MergePreview = merged;
    TBitmap32 buffer;
    buffer.SetSize(6, 6);
    buffer.Clear(0xFF000000u);
    d.form->ImgView321PaintStage(&buffer, 4);
    const TColor32 c = buffer.GetPixelS(1, 1);
    if (!merged) {
      EXPECT_EQ(c, 0xFFA0C0E0u);
    } else {
      EXPECT_NEAR(int(c >> 16 & 255), (0x20 * 127 + 0xA0 * 128) / 255, 1);
      EXPECT_NEAR(int(c >> 8 & 255), (0x40 * 127 + 0xC0 * 128) / 255, 1);
      EXPECT_NEAR(int(c & 255), (0x60 * 127 + 0xE0 * 128) / 255, 1);
    }
    EXPECT_EQ(buffer.GetPixelS(5, 5), 0xFF000000u);
  }
}

TEST(DocumentPaint, ObjectsTabWithTheBackgroundOffWhitensTheImageArea) {
  Doc d(5, 4);
  d.form->slider1->setValue(2);
  d.form->TabSet1->setCurrentIndex(tabObjects);
  d.host.BackgroundToggle = true;
  TBitmap32 buffer;
  buffer.SetSize(12, 12);
  buffer.Clear(0xFF000000u);
  d.form->ImgView321PaintStage(&buffer, 4);
  // (width - 1) x 2 = 8 and (height - 1) x 2 = 6 are the last column and row whitened.
  EXPECT_EQ(buffer.GetPixelS(8, 6), 0xFFFFFFFFu);
  EXPECT_EQ(buffer.GetPixelS(9, 6), 0xFF000000u);
  EXPECT_EQ(buffer.GetPixelS(8, 7), 0xFF000000u);
}

TEST(DocumentPaint, PreviewPaletteTakesTheActiveLayerWhenShown) {
  for (bool shown : {false, true}) {
    Doc d(4, 4);
    d.host.S.ShowCan = shown;
    TBitmap32 buffer;
    buffer.SetSize(4, 4);
    d.form->ImgView321PaintStage(&buffer, 0);
    EXPECT_EQ(d.host.NavigatorShown, shown ? d.form->ActiveLayer->Bitmap() : nullptr);
  }
}

// A window that holds no image layer yet (its picture not loaded) still shows its mask with the
// merge preview down: there is nothing to merge under it.
TEST(DocumentPaint, MaskTabMergePreviewWithoutAnImageLayerShowsTheMaskAtHalfAlpha) {
  TDocumentHostDouble host;
  TChildForm f(&host);
  ASSERT_EQ(f.ImageLayerCount(), 0);
  TBitmap32 picture;
  picture.SetSize(4, 4);
  f.ImgView321->SetBitmap(&picture);
  f.MaskBitmap = std::make_unique<TBitmap32>();
  f.MaskBitmap->SetSize(4, 4);
  f.MaskBitmap->Clear(0xFFA0C0E0u);
  f.TabSet1->setCurrentIndex(tabMask);
  host.MergePreview = true;
  TBitmap32 buffer;
  buffer.SetSize(6, 6);
  buffer.Clear(0xFF000000u);
  ASSERT_NO_THROW(f.ImgView321PaintStage(&buffer, 4));
  const TColor32 c = buffer.GetPixelS(1, 1);
  EXPECT_NEAR(int(c >> 16 & 255), 0xA0 * 128 / 255, 1);
  EXPECT_NEAR(int(c >> 8 & 255), 0xC0 * 128 / 255, 1);
  EXPECT_NEAR(int(c & 255), 0xE0 * 128 / 255, 1);
}

// ---------------------------------------------------------------- preview

// A new window starts with the standard preview down; the two buttons are a radio pair.
TEST(DocumentPreview, ANewWindowStartsWithTheStandardPreviewDown) {
  Doc d;
  EXPECT_TRUE(d.form->SpeedButton29->isChecked());
  EXPECT_FALSE(d.form->SpeedButton1->isChecked());
  d.form->SpeedButton1->click();
  EXPECT_FALSE(d.form->SpeedButton29->isChecked());
  EXPECT_TRUE(d.form->SpeedButton1->isChecked());
  d.form->SpeedButton29->click();
  EXPECT_TRUE(d.form->SpeedButton29->isChecked());
  EXPECT_FALSE(d.form->SpeedButton1->isChecked());
}

// The mouse camera setting starts every new window with the enlarged preview down instead.
TEST(DocumentPreview, TheMouseCameraSettingStartsWithTheEnlargedPreviewDown) {
  for (bool camera : {false, true}) {
    TDocumentHostDouble host;
    host.S.MouseCam = camera;
    TChildForm f(&host);
    EXPECT_EQ(f.SpeedButton1->isChecked(), camera);
    EXPECT_EQ(f.SpeedButton29->isChecked(), !camera);
  }
}

TEST(DocumentPreview, StandardPreviewFollowsTheScrollAtEveryZoom) {
  struct Case {
    int32_t slider;
    TPoint scroll;
    TPoint expected;
  };
  // Below zoom 1 the scroll positions are divided by the zoom, not by the slider position.
  const Case cases[] = {{1, {30, 20}, {30, 20}}, {3, {90, 60}, {30, 20}}, {-5, {15, 10}, {30, 20}}};
  for (const Case& c : cases) {
    Doc d(1000, 800);
    d.Show();
    d.form->slider1->setValue(c.slider);
    d.form->SetScrollPosition(c.scroll);
    ASSERT_EQ(d.form->ScrollPosition(), c.scroll) << c.slider;
    d.form->PaintBox2Paint();
    const TBitmap32* src = d.form->ActiveLayer->Bitmap();
    EXPECT_EQ(d.form->PaintBox2->Picture.GetPixelS(0, 0), src->GetPixelS(c.expected.X, c.expected.Y)) << c.slider;
    EXPECT_EQ(d.form->PaintBox2->Picture.GetPixelS(69, 61), src->GetPixelS(c.expected.X + 69, c.expected.Y + 61));
  }
}

TEST(DocumentPreview, StandardPreviewStaysInsideThePicture) {
  Doc d(100, 80);
  d.Show();
  d.form->slider1->setValue(1);
  d.form->SetScrollPosition({1000, 1000});
  d.form->PaintBox2Paint();
  const TPoint scroll = d.form->ScrollPosition();
  const int32_t x = std::max(0, std::min(scroll.X, 100 - 70)), y = std::max(0, std::min(scroll.Y, 80 - 62));
  EXPECT_EQ(d.form->PaintBox2->Picture.GetPixelS(0, 0), d.form->ActiveLayer->Bitmap()->GetPixelS(x, y));
  // Scrolled to the far corner at zoom 10, the 70 x 62 box ends on the picture's last pixel.
  EXPECT_EQ(d.form->PaintBox2->size(), QSize(70, 62));
  d.form->slider1->setValue(10);
  d.form->SetScrollPosition({5000, 5000});
  ASSERT_GT(d.form->ScrollPosition().X / 10, 100 - 70);
  ASSERT_GT(d.form->ScrollPosition().Y / 10, 80 - 62);
  d.form->PaintBox2Paint();
  const TBitmap32& box = d.form->PaintBox2->Picture;
  ASSERT_EQ(box.Width(), 70);
  ASSERT_EQ(box.Height(), 62);
  EXPECT_EQ(box.GetPixel(0, 0), d.form->ActiveLayer->Bitmap()->GetPixel(30, 18));
  EXPECT_EQ(box.GetPixel(69, 61), d.form->ActiveLayer->Bitmap()->GetPixel(99, 79));
  // A picture smaller than the box: the rest of the box is cleared.
  Doc small(20, 10);
  small.form->PaintBox2Paint();
  EXPECT_EQ(small.form->PaintBox2->Picture.GetPixelS(19, 9), small.form->ActiveLayer->Bitmap()->GetPixelS(19, 9));
  EXPECT_NE(small.form->PaintBox2->Picture.GetPixelS(20, 9), small.form->ActiveLayer->Bitmap()->GetPixelS(19, 9));
}

// A pointer move over the picture keeps the point as the last one, and repaints the preview only
// while the enlarged preview is down: the box then shows the square round the new point, while the
// standard preview is left as it was painted.
TEST(DocumentPreview, APointerMoveRepaintsOnlyTheEnlargedPreview) {
  const TColor32 untouched = 0xFF0000FFu;  // no pixel of the fixture's picture is pure blue
  for (const bool enlarged : {false, true}) {
    SCOPED_TRACE(enlarged ? "enlarged" : "standard");
    testing_tools::PaintDoc d(40, 30);
    d.Tool(tiPointer, 0);
    (enlarged ? d.form->SpeedButton1 : d.form->SpeedButton29)->setChecked(true);
    ASSERT_EQ(d.form->SpeedButton1->isChecked(), enlarged);
    d.form->PaintBox2->Picture.Clear(untouched);
    d.Move(20, 15);
    EXPECT_EQ(d.form->LastPoint, (TPoint{20, 15}));
    const TBitmap32& box = d.form->PaintBox2->Picture;
    const TBitmap32& src = d.Layer();
    if (enlarged) {
      EXPECT_EQ(box.GetPixelS(35, 31), src.GetPixelS(20, 15));
      EXPECT_EQ(box.GetPixelS(0, 0), src.GetPixelS(16, 11));
      EXPECT_EQ(box.GetPixelS(box.Width() - 1, box.Height() - 1), src.GetPixelS(24, 19));
    } else {
      for (const TPoint at : {TPoint{0, 0}, TPoint{35, 31}, TPoint{box.Width() - 1, box.Height() - 1}})
        EXPECT_EQ(box.GetPixelS(at.X, at.Y), untouched) << at.X << "," << at.Y;
    }
  }
}

TEST(DocumentPreview, EnlargedPreviewStretchesNinePixelsAroundTheLastPoint) {
  struct Case {
    TPoint last;
    TPoint centre;
    TPoint frame, frameEnd;  // the white rectangle's corners, the far ones excluded
  };
  const Case cases[] = {
      {{10, 10}, {10, 10}, {30, 27}, {38, 33}},  // inside: the frame at its place
      {{1, 10}, {4, 10}, {6, 27}, {14, 33}},     // left border: first nine columns
      {{38, 10}, {35, 10}, {54, 27}, {62, 33}},  // right border (width 40): last nine columns
      {{36, 10}, {35, 10}, {38, 27}, {46, 33}},  // c + 4 at the width: last nine columns, the frame moved in
      {{4, 10}, {4, 10}, {30, 27}, {38, 33}},    // four columns in: no longer the left border
      {{10, 2}, {10, 4}, {30, 13}, {38, 21}},    // top border: 8 rows high
      {{10, 3}, {10, 4}, {30, 20}, {38, 28}},    // last row of the top border
      {{10, 4}, {10, 4}, {30, 27}, {38, 33}},    // four rows in: the frame at its place, 6 rows high
      {{10, 27}, {10, 25}, {30, 41}, {38, 49}},  // bottom border (height 30): last nine rows, the frame moved down
  };
  for (const Case& c : cases) {
    Doc d(40, 30);
    d.form->SpeedButton1->setChecked(true);
    d.form->LastPoint = c.last;
    d.form->PaintBox2Paint();
    const TBitmap32& box = d.form->PaintBox2->Picture;
    // The middle of the box shows the square's centre pixel.
    EXPECT_EQ(box.GetPixelS(35, 31), d.form->ActiveLayer->Bitmap()->GetPixelS(c.centre.X, c.centre.Y))
        << c.last.X << "," << c.last.Y;
    // The frames are outlines as a device context draws them, the right column and bottom row
    // left out: white on (frame)-(frameEnd), black one pixel further out; the picture shows
    // inside the white one and round the black one (no picture pixel here is black or white).
    const auto ring = [&](int32_t grow, int32_t x, int32_t y) {
      const int32_t x1 = c.frame.X - grow, y1 = c.frame.Y - grow, x2 = c.frameEnd.X + grow - 1,
                    y2 = c.frameEnd.Y + grow - 1;
      return x >= x1 && x <= x2 && y >= y1 && y <= y2 && (x == x1 || x == x2 || y == y1 || y == y2);
    };
    for (int32_t y = c.frame.Y - 3; y <= c.frameEnd.Y + 2; ++y)
      for (int32_t x = c.frame.X - 3; x <= c.frameEnd.X + 2; ++x) {
        const TColor32 got = box.GetPixelS(x, y);
        if (ring(0, x, y))
          EXPECT_EQ(got, 0xFFFFFFFFu) << x << "," << y << " for " << c.last.X << "," << c.last.Y;
        else if (ring(1, x, y))
          EXPECT_EQ(got, 0xFF000000u) << x << "," << y << " for " << c.last.X << "," << c.last.Y;
        else
          EXPECT_TRUE(got != 0xFFFFFFFFu && got != 0xFF000000u)
              << x << "," << y << " for " << c.last.X << "," << c.last.Y;
      }
    // The box's corners show the square's corners: nine columns and nine rows, no fewer.
    const TBitmap32& src = *d.form->ActiveLayer->Bitmap();
    EXPECT_EQ(box.GetPixelS(0, 0), src.GetPixelS(c.centre.X - 4, c.centre.Y - 4)) << c.last.X << "," << c.last.Y;
    EXPECT_EQ(box.GetPixelS(box.Width() - 1, box.Height() - 1), src.GetPixelS(c.centre.X + 4, c.centre.Y + 4))
        << c.last.X << "," << c.last.Y;
  }
}

// The enlarged square is centred one pixel up and left of the last point, except in the
// directions in which the floating piece's or the selection's drag handle pulls; a selection adds
// the scroll in image pixels while the button is up, and nothing moves while it is down.
TEST(DocumentPreview, EnlargedPreviewCentreFollowsTheDragHandle) {
  enum Owner { kFloating, kBand, kBandPressed };
  struct Case {
    Owner owner;
    uint8_t drag;
    TPoint centre;  // for the last point (10, 10) and no scroll
  };
  const Case cases[] = {
      {kFloating, 0, {9, 9}},  {kFloating, 2, {10, 9}}, {kFloating, 3, {9, 10}},     {kFloating, 6, {10, 10}},
      {kFloating, 7, {9, 10}}, {kFloating, 8, {10, 9}}, {kFloating, 4, {9, 9}},      {kBand, 0, {9, 9}},
      {kBand, 3, {9, 10}},     {kBand, 8, {10, 9}},     {kBandPressed, 0, {10, 10}},
  };
  for (const Case& c : cases) {
    Doc d(40, 30);
    d.form->SpeedButton1->setChecked(true);
    if (c.owner == kFloating) {
      d.form->FloatingLayer = new TBitmapLayer(d.form->ImgView321->Layers());
      d.form->FloatingLayer->DragState = c.drag;
    } else {
      d.form->RubberBand = new TRubberbandLayer(d.form->ImgView321->Layers());
      d.form->RubberBand->DragState = c.drag;
      d.form->MouseIsDown = c.owner == kBandPressed;
    }
    d.form->LastPoint = {10, 10};
    d.form->PaintBox2Paint();
    EXPECT_EQ(d.form->PaintBox2->Picture.GetPixelS(35, 31),
              d.form->ActiveLayer->Bitmap()->GetPixelS(c.centre.X, c.centre.Y))
        << "owner " << c.owner << " handle " << int(c.drag);
    d.form->FloatingLayer = nullptr;
    d.form->RubberBand = nullptr;
  }
  // A scrolled view at zoom 2: the selection's offset adds the scroll divided by the zoom.
  Doc d(400, 300);
  d.Show();
  d.form->slider1->setValue(2);
  d.form->SetScrollPosition({40, 20});
  ASSERT_EQ(d.form->ScrollPosition(), (TPoint{40, 20}));
  d.form->SpeedButton1->setChecked(true);
  d.form->RubberBand = new TRubberbandLayer(d.form->ImgView321->Layers());
  d.form->LastPoint = {50, 50};
  d.form->PaintBox2Paint();
  EXPECT_EQ(d.form->PaintBox2->Picture.GetPixelS(35, 31), d.form->ActiveLayer->Bitmap()->GetPixelS(50 - 21, 50 - 11));
  d.form->RubberBand = nullptr;
}

TEST(DocumentPreview, EnlargedPreviewOfATinyPictureUsesAGreyWorkPicture) {
  Doc d(3, 3);
  d.form->SpeedButton1->setChecked(true);
  d.form->LastPoint = {1, 1};
  d.form->PaintBox2Paint();
  // Columns 3..8 of the nine lie outside the picture and show the grey fill.
  EXPECT_EQ(d.form->PaintBox2->Picture.GetPixelS(66, 58), 0xFF404040u);
  EXPECT_EQ(d.form->PaintBox2->Picture.GetPixelS(2, 2), d.form->ActiveLayer->Bitmap()->GetPixelS(0, 0));
}

TEST(DocumentPreview, DragScrollsTheViewByTheZoomedDistance) {
  Doc d(400, 300);
  d.Show();
  d.form->slider1->setValue(3);
  d.form->SetScrollPosition({60, 60});
  auto* object = new TBitmapLayer(d.form->ImgView321->Layers());
  object->SetLayerOptions(0);
  d.form->PaintBox2MouseDown(20, 20);
  d.form->PaintBox2MouseMove(30, 20);
  EXPECT_EQ(d.form->ScrollPosition(), (TPoint{90, 60}));
  EXPECT_EQ(d.form->RsRuler1->StartPos(), -90);
  EXPECT_EQ(object->ScrollX, 90);
  EXPECT_EQ(object->LayerOptions(), LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  EXPECT_EQ(d.form->PreviewDragPoint, (TPoint{30, 20}));
  d.form->PaintBox2MouseUp();
  d.form->PaintBox2MouseMove(40, 40);
  EXPECT_EQ(d.form->ScrollPosition(), (TPoint{90, 60}));
}

// ---------------------------------------------------------------- rulers and panel

TEST(DocumentRulers, MenuItemsSetUnitsRulersGuidesAndPanel) {
  Doc d;
  d.Show();
  d.form->Pixels1->trigger();
  EXPECT_EQ(d.form->RsRuler1->Units(), ruPixel);
  EXPECT_EQ(d.form->RsRuler2->Units(), ruPixel);
  EXPECT_EQ(d.form->RsRulerCorner1->Units(), ruPixel);
  d.form->Centimeters1->trigger();
  EXPECT_EQ(d.form->RsRuler2->Units(), ruCenti);
  EXPECT_EQ(d.form->EPanel1->width(), 82);
  d.form->ShowRulers1->trigger();
  EXPECT_FALSE(d.form->ShowRulers1->isChecked());
  EXPECT_TRUE(d.form->EPanel2->isHidden());
  EXPECT_TRUE(d.form->EPanel3->isHidden());
  EXPECT_EQ(d.form->EPanel1->width(), 90);
  d.form->ShowRulers1->trigger();
  EXPECT_FALSE(d.form->EPanel2->isHidden());
  EXPECT_EQ(d.form->EPanel1->width(), 81);
  d.form->Showguidelines1->trigger();
  EXPECT_TRUE(d.form->RsRuler1->HairLine());
  EXPECT_TRUE(d.form->RsRuler2->HairLine());
  d.form->ShowPreviewPanel1->trigger();
  EXPECT_FALSE(d.form->ShowPreviewPanel1->isChecked());
  EXPECT_TRUE(d.form->EPanel1->isHidden());
  d.form->ShowPreviewPanel1->trigger();
  EXPECT_FALSE(d.form->EPanel1->isHidden());
}

// The pointer passing over the side panel (no button held) gives the panel and the rulers the
// default cursor back.
TEST(DocumentRulers, HoverOverTheSidePanelRestoresTheDefaultCursor) {
  Doc d;
  d.Show();
  for (QWidget* w : {static_cast<QWidget*>(d.form->EPanel1), static_cast<QWidget*>(d.form->RsRuler1),
                     static_cast<QWidget*>(d.form->RsRuler2)})
    w->setCursor(Qt::CrossCursor);
  QMouseEvent move(QEvent::MouseMove, QPointF(40, 200), QPointF(40, 200), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(d.form->EPanel1, &move);
  EXPECT_FALSE(d.form->EPanel1->testAttribute(Qt::WA_SetCursor));
  EXPECT_FALSE(d.form->RsRuler1->testAttribute(Qt::WA_SetCursor));
  EXPECT_FALSE(d.form->RsRuler2->testAttribute(Qt::WA_SetCursor));
}

TEST(DocumentRulers, ChangeDpiTakesTheDialogValuesOnlyOnOk) {
  Doc d;
  d.host.DpiAnswer = {150, 72};
  d.host.DpiOk = false;
  d.form->ChangeDPI1->trigger();
  EXPECT_EQ(d.host.DpiAsked, (std::pair<int32_t, int32_t>{90, 90}));
  EXPECT_EQ(d.form->RsRuler1->DPI(), 90);
  d.host.DpiOk = true;
  d.form->ChangeDPI1->trigger();
  EXPECT_EQ(d.form->RsRuler1->DPI(), 150);
  EXPECT_EQ(d.form->RsRuler2->DPI(), 72);
}

TEST(DocumentRulers, TheRulersStartAtTheViewsFirstColumnAndRow) {
  // The corner is as wide as the left ruler and as high as the top one, so that the top ruler's
  // zero stands above the view's first column and the left ruler's beside its first row.
  Doc d(100, 80);
  d.Show();
  QCoreApplication::processEvents();
  QWidget* panel = d.form->MVPanel1;
  const QPoint view = d.form->ImgView321->mapTo(panel, QPoint(0, 0));
  EXPECT_EQ(d.form->RsRuler1->mapTo(panel, QPoint(0, 0)).x(), view.x());
  EXPECT_EQ(d.form->RsRuler2->mapTo(panel, QPoint(0, 0)).y(), view.y());
  EXPECT_EQ(d.form->RsRulerCorner1->size(), QSize(28, 28));
  EXPECT_EQ(d.form->RsRuler1->height(), 28);
  EXPECT_EQ(d.form->RsRuler2->width(), 28);
}

TEST(DocumentRulers, MenuOpensOnTheCornerAndOnRightReleases) {
  Doc d;
  int opened = 0;
  d.form->PopupAt = [&](QMenu* m, const QPoint&) { opened += m == d.form->PopupMenu1; };
  d.form->RsRulerCorner1MouseDown({5, 5});
  d.form->EPanel1MouseUp(Qt::LeftButton, {5, 5});
  d.form->TabSet1MouseUp(Qt::LeftButton, {5, 5});
  EXPECT_EQ(opened, 1);
  d.form->EPanel1MouseUp(Qt::RightButton, {5, 5});
  d.form->TabSet1MouseUp(Qt::RightButton, {5, 5});
  EXPECT_EQ(opened, 3);
}

// After a picture command the view shows layer 0, the size label its size at width 81 and the
// document is modified.
TEST(DocumentRulers, CanvasRefreshShowsLayerZeroAndItsSize) {
  Doc d(300, 200);
  d.Show();
  QCoreApplication::processEvents();
  d.form->SizeLabel->setFixedWidth(60);
  // Layer 0 is changed as a picture command changes it; the view still holds its old copy.
  TBitmap32* layer = d.form->ImageLayer(0)->Bitmap();
  layer->SetSize(250, 180);
  layer->Clear(0xFF102030u);
  d.form->Modified = false;
  d.form->RefreshCanvas();
  const TBitmap32* view = d.form->ImgView321->Bitmap();
  EXPECT_EQ(view->Width(), 250);
  EXPECT_EQ(view->Height(), 180);
  EXPECT_EQ(view->GetPixel(249, 179), 0xFF102030u);
  EXPECT_EQ(d.form->SizeLabel->text().toStdString(), "250 x 180");
  EXPECT_EQ(d.form->SizeLabel->minimumWidth(), 81);
  EXPECT_EQ(d.form->SizeLabel->maximumWidth(), 81);
  EXPECT_TRUE(d.form->Modified);
}

// ---------------------------------------------------------------- creation, start-up tool

TEST(DocumentCreation, FieldsPaintContextAndOverlays) {
  Doc d;
  d.Show();
  TChildForm& f = *d.form;
  EXPECT_EQ(f.History.UndoId, -1);
  EXPECT_EQ(f.PlayFrame, 1);
  EXPECT_EQ(f.ColorLabelTag, 4);
  EXPECT_FALSE(f.Modified);
  EXPECT_EQ(f.minimumSize(), QSize(300, 296));
  EXPECT_EQ(f.slider1->height(), 93);
  EXPECT_EQ(f.Label3->text().toStdString(), "Magnify");
  EXPECT_EQ(f.Label3->font().pointSize(), 9);
  EXPECT_TRUE(d.host.BandsVisible);
  // The option bar follows the tool (the pen panel always shows).
  EXPECT_TRUE(d.host.OptionBar().Visible(osPenPanel));
  // Without the start-up flag the colours stay 0.
  EXPECT_EQ(f.LeftColor, 0);
  EXPECT_EQ(f.RightColor, 0);
  EXPECT_TRUE(d.host.DrawingColors.empty());
  // Five pictures of the document's own, none shared, none the main window's.
  TPaintContext* ctx = f.PaintContext();
  ASSERT_NE(ctx, nullptr);
  std::vector<TBitmap32*> pics = {ctx->Brush, ctx->Work1, ctx->Work2, ctx->Work3, ctx->Stamp};
  for (size_t i = 0; i < pics.size(); ++i) {
    ASSERT_NE(pics[i], nullptr);
    for (const auto& b : d.host.Brushes) EXPECT_NE(pics[i], b.get());
    for (size_t j = i + 1; j < pics.size(); ++j) EXPECT_NE(pics[i], pics[j]);
  }
  EXPECT_EQ(ctx->Color, 0xFF0000FFu);
  EXPECT_EQ(ctx->Alpha, 255);
  // Stamp overlay first, brush overlay second, both hidden off the view.
  EXPECT_EQ(f.ImgView321->Layers()->Items(0), f.StampOverlay);
  EXPECT_EQ(f.ImgView321->Layers()->Items(1), f.BrushOverlay);
  EXPECT_EQ(f.StampOverlay->Bitmap()->Width(), 12);
  EXPECT_EQ(f.BrushOverlay->Location().Left, -200);
  EXPECT_EQ(f.BrushOverlay->Location().Right, -200);
  EXPECT_TRUE(f.BrushOverlay->Scaled());
  // Custom stages at 0, 2 and 4, the layers after them.
  auto* stages = f.ImgView321->PaintStages();
  EXPECT_EQ(stages->Items(0).Stage, PST_CUSTOM);
  EXPECT_EQ(stages->Items(2).Stage, PST_CUSTOM);
  EXPECT_EQ(stages->Items(4).Stage, PST_CUSTOM);
  EXPECT_EQ(stages->Items(5).Stage, PST_DRAW_LAYERS);
}

TEST(DocumentCreation, StartupColoursComeFromTheStoreOrTheDefaults) {
  struct Case {
    bool usebrushcolor;
    TColor left, right;
  };
  const Case cases[] = {{true, 0x0A0B0C, 0x0D0E0F}, {false, 0, 0xFFFFFF}};
  for (const Case& c : cases) {
    TDocumentHostDouble host;
    host.S.ApplyStartupTool = true;
    host.S.usebrushcolor = c.usebrushcolor;
    host.Stored = {{"LeftColor", 0x0A0B0C}, {"RightColor", 0x0D0E0F}};
    TChildForm f(&host);
    EXPECT_EQ(f.LeftColor, c.left);
    EXPECT_EQ(f.RightColor, c.right);
    ASSERT_EQ(host.DrawingColors.size(), 2u);
    EXPECT_EQ(host.DrawingColors[0], (std::pair<int32_t, int32_t>{2, int32_t(c.left)}));
    EXPECT_EQ(host.DrawingColors[1], (std::pair<int32_t, int32_t>{3, int32_t(c.right)}));
  }
}

TEST(DocumentCreation, StartMagnifySetsTheZoom) {
  TDocumentHostDouble host;
  host.S.StartMagnify = 3;
  TChildForm f(&host);
  EXPECT_EQ(f.slider1->value(), 3);
  EXPECT_FLOAT_EQ(f.Zoom, 3.0f);
}

TEST(DocumentStartup, StartToolPressesItsButtonAndSetsTheTool) {
  struct Case {
    int32_t starttool;
    int32_t button;
    int32_t tool;
  };
  const Case cases[] = {{1, 0, 0},    {3, 2, 2},    {6, 9, 9},    {8, 12, 12}, {12, 5, 5},
                        {13, 14, 14}, {14, 13, 13}, {15, -1, 14}, {18, -1, 17}};
  for (const Case& c : cases) {
    TDocumentHostDouble host;
    host.S.ApplyStartupTool = true;
    host.S.starttool = c.starttool;
    host.Tags[2] = 5;
    TChildForm f(&host);
    host.Pressed.clear();
    f.FormShow();
    EXPECT_EQ(f.CurrentTool, c.tool) << c.starttool;
    if (c.button < 0) {
      EXPECT_TRUE(host.Pressed.empty()) << c.starttool;
    } else {
      EXPECT_EQ(host.Pressed, std::vector<int32_t>{c.button}) << c.starttool;
    }
    if (c.starttool == 3) {
      EXPECT_EQ(f.ToolVariant, 5);
    }
    EXPECT_FALSE(host.S.ApplyStartupTool);
  }
}

TEST(DocumentStartup, BrushStyleBitsSetGradientAndPatternFlags) {
  TDocumentHostDouble host;
  host.S.ApplyStartupTool = true;
  host.S.usebrushstyle = 1 | 2 | 8 | (5 << 4);  // gradient style 5 for the pattern, 10 + 1 for the view
  host.S.brushstylename = "weave.bmp";
  TChildForm f(&host);
  f.FormShow();
  TBitmap32* vb = f.ImgView321->Bitmap();
  ASSERT_TRUE(vb->PatternBitmap);
  EXPECT_EQ(vb->PatternBitmap->GradientStyle, 5);
  EXPECT_EQ(vb->GradientStyle, 11);
  EXPECT_TRUE(vb->UseGradient);
  EXPECT_FALSE(vb->UsePattern);
  EXPECT_TRUE(vb->Hollow);
  EXPECT_EQ(vb->GradientCenter, (TPoint{50, 50}));
  EXPECT_EQ(vb->PatternFile, "weave.bmp");
}

// Where no icon theme has pictures for them, the preview buttons draw their own: a small frame for
// the standard preview, a frame out to near the edges and crossed by a plus for the enlarged one.
TEST(DocumentPreview, WithoutAnIconThemeThePreviewButtonsDrawTheirOwnPictures) {
  { Doc first; }  // the first window sets the program's icon themes up
  struct ThemeLess {
    const QString theme = QIcon::themeName(), fallback = QIcon::fallbackThemeName();
    const QStringList paths = QIcon::themeSearchPaths(), fallbackPaths = QIcon::fallbackSearchPaths();
    ThemeLess() {
      QIcon::setThemeSearchPaths({});
      QIcon::setFallbackSearchPaths({});
      QIcon::setThemeName("no-such-theme");
      QIcon::setFallbackThemeName("no-such-theme");
    }
    ~ThemeLess() {
      QIcon::setThemeSearchPaths(paths);
      QIcon::setFallbackSearchPaths(fallbackPaths);
      QIcon::setThemeName(theme);
      QIcon::setFallbackThemeName(fallback);
    }
  };
  QImage standard, enlarged;
  {
    ThemeLess none;
    Doc d;
    standard = d.form->SpeedButton29->icon().pixmap(16, 16).toImage();
    enlarged = d.form->SpeedButton1->icon().pixmap(16, 16).toImage();
  }
  ASSERT_EQ(standard.size(), QSize(16, 16));
  ASSERT_EQ(enlarged.size(), QSize(16, 16));
  // Two pixels in from the corner: outside the small frame, inside the large one.
  EXPECT_EQ(qAlpha(standard.pixel(2, 2)), 0);
  EXPECT_EQ(qAlpha(enlarged.pixel(2, 2)), 255);
  EXPECT_EQ(qAlpha(standard.pixel(13, 13)), 0);
  EXPECT_EQ(qAlpha(enlarged.pixel(13, 13)), 255);
  // The centre: white inside the small frame, dark where the plus crosses.
  EXPECT_EQ(standard.pixel(8, 8), qRgb(255, 255, 255));
  EXPECT_EQ(qAlpha(enlarged.pixel(8, 8)), 255);
  EXPECT_LT(qRed(enlarged.pixel(8, 8)), 200);
}

// ---------------------------------------------------------------- activation

TEST(DocumentActivation, DeactivationReturnsOneAndChangesNothing) {
  Doc d;
  d.host.Log.clear();
  EXPECT_EQ(d.form->WMNCActivate(false), 1);
  EXPECT_TRUE(d.host.Log.empty());
  EXPECT_TRUE(d.host.Pressed.empty());
}

TEST(DocumentActivation, TrueColourTakesTheSwatchOtherDepthsHandTheirColoursOut) {
  Doc d;
  testing_tools::TPaintingHostDouble painting;
  d.form->Painting = &painting;
  d.form->LeftColor = 0x111111;
  d.form->RightColor = 0x222222;
  EXPECT_EQ(d.form->WMNCActivate(true), 0);
  EXPECT_EQ(d.form->LeftColor, 0x123456);
  EXPECT_EQ(d.form->RightColor, 0x654321);
  EXPECT_TRUE(d.host.Called("RefreshLayerList"));
  // The tab change of the window's tab ran: the Image tab enables every tool.
  EXPECT_EQ(painting.ToolEnabled.size(), size_t(ToolCount));
  EXPECT_EQ(d.host.PanelsTab, 0);
  EXPECT_FALSE(d.form->Activating);

  Doc g;
  g.form->ColorLabelTag = 2;
  g.form->LeftColor = 0x111111;
  g.form->RightColor = 0x222222;
  g.form->WMNCActivate(true);
  EXPECT_EQ(g.form->LeftColor, 0x111111);
  ASSERT_GE(g.host.DrawingColors.size(), 2u);
  EXPECT_EQ(g.host.DrawingColors.back(), (std::pair<int32_t, int32_t>{3, 0x222222}));
}

TEST(DocumentActivation, ToolButtonAndTagOfTheDocument) {
  Doc d;
  d.form->CurrentTool = 6;
  d.form->ToolVariant = 3;
  d.form->WMNCActivate(true);
  EXPECT_EQ(d.host.Pressed.back(), 6);
  EXPECT_EQ(d.host.Tags[6], 0);  // the pointer tool's Tag is 0
  d.form->CurrentTool = 2;
  d.form->WMNCActivate(true);
  EXPECT_EQ(d.host.Tags[2], 3);
}

// With NoMouse on, moving the mouse over the surface keeps showing the cursor the tool was
// chosen with (the tools whose cursor is the same on activation and on choosing).
TEST(DocumentActivation, AMouseMoveKeepsTheToolsOwnCursor) {
  const struct Case {
    int32_t tool;
    TCursor cursor;
  } cases[] = {{tiDrawing, 772},  {tiNeedle, 774},  {tiRectangle, 776}, {tiLine, 779},         {tiSpecial, 778},
               {tiSelector, 782}, {tiMagnify, 785}, {tiFill, 777},      {tiErase, 781},        {tiText, 780},
               {tiEffect, 786},   {tiRect3d, 787},  {tiPutty, 772},     {tiPointer, crDefault}};
  for (const Case& c : cases) {
    Doc d;
    testing_tools::TPaintingHostDouble painting;
    d.form->Painting = &painting;
    d.host.S.NoMouse = true;
    d.host.Pressed = {c.tool};
    d.form->CurrentTool = c.tool;
    d.form->UpdateToolState();
    ASSERT_EQ(d.form->PaintBox1Cursor, c.cursor) << c.tool;
    d.form->PaintBox1MouseMove(0, 5, 5);
    EXPECT_EQ(d.form->PaintBox1Cursor, c.cursor) << c.tool;
    d.form->Painting = nullptr;
  }
}

TEST(DocumentActivation, CloneToolRecreatesTheRedMarker) {
  Doc d;
  auto* old = new TBitmapLayer(d.form->ImgView321->Layers());
  d.form->CloneMarker = old;
  d.form->CurrentTool = 12;
  d.host.Pressed = {0};  // another tool shows in the tool box
  d.form->WMNCActivate(true);
  ASSERT_NE(d.form->CloneMarker, old);
  EXPECT_EQ(d.host.CloneMarkerSet, d.form->CloneMarker);
  EXPECT_EQ(d.form->CloneMarker->Bitmap()->Width(), d.host.Brushes[2]->Width());
  EXPECT_EQ(d.form->CloneMarker->Bitmap()->GetPixelS(0, 0), 0xFFFF0000u);
  EXPECT_TRUE(d.form->CloneMarker->Scaled());
  EXPECT_EQ(d.form->CloneMarker->LayerOptions(), LOB_VISIBLE | LOB_MOUSE_EVENTS);
  // With the clone button already down the activation only repaints.
  TBitmapLayer* marker = d.form->CloneMarker;
  d.host.Log.clear();
  d.form->WMNCActivate(true);
  EXPECT_EQ(d.form->CloneMarker, marker);
  EXPECT_TRUE(d.host.Log.empty());
}

// The marker is made again only for a window that had one and whose clone tool is now down: a
// window without a marker gets none, and one whose tool is another lets its marker go.
TEST(DocumentActivation, TheMarkerIsMadeAgainOnlyWithAMarkerAndTheCloneTool) {
  struct Case {
    bool hasMarker;
    int32_t tool;
    bool remade;
  };
  for (const Case& c : {Case{true, 12, true}, Case{true, 0, false}, Case{false, 12, false}, Case{false, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "marker " << c.hasMarker << ", tool " << c.tool);
    Doc d;
    TBitmapLayer* old = c.hasMarker ? new TBitmapLayer(d.form->ImgView321->Layers()) : nullptr;
    d.form->CloneMarker = old;
    d.form->CurrentTool = c.tool;
    d.host.Pressed = {1};  // the tool box shows a third tool before
    const int32_t layers = d.form->ImgView321->Layers()->Count();
    d.form->WMNCActivate(true);
    EXPECT_EQ(d.form->ImgView321->Layers()->Count(), layers + (c.remade ? 1 : 0));
    if (c.remade) {
      EXPECT_NE(d.form->CloneMarker, old);
      EXPECT_EQ(d.host.CloneMarkerSet, d.form->CloneMarker);
    } else {
      EXPECT_EQ(d.form->CloneMarker, nullptr);
      EXPECT_EQ(d.host.CloneMarkerSet, nullptr);
    }
  }
}

// The clone marker a tool may use: the program's shared one or a layer of this document's own
// view; a marker on another view that is not the shared one is let go.
TEST(DocumentActivation, OnlyTheSharedOrAnOwnCloneMarkerIsLive) {
  enum Where { kNone, kOwnView, kSharedOnOtherView, kOtherView };
  struct Case {
    Where where;
    bool live;
  };
  for (const Case& c :
       {Case{kNone, false}, Case{kOwnView, true}, Case{kSharedOnOtherView, true}, Case{kOtherView, false}}) {
    Doc d, other;
    TBitmapLayer* marker = nullptr;
    if (c.where == kOwnView) marker = new TBitmapLayer(d.form->ImgView321->Layers());
    if (c.where == kSharedOnOtherView || c.where == kOtherView)
      marker = new TBitmapLayer(other.form->ImgView321->Layers());
    if (c.where == kSharedOnOtherView) d.host.CloneMarkerSet = marker;
    d.form->CloneMarker = marker;
    EXPECT_EQ(d.form->LiveCloneMarker(), c.live ? marker : nullptr) << c.where;
    EXPECT_EQ(d.form->CloneMarker, c.live ? marker : nullptr) << c.where;
  }
}

// The preview palette takes the active layer on activation only while it is shown, and never
// without an active layer.
TEST(DocumentActivation, ThePreviewPaletteTakesTheActiveLayerOnlyWhenShown) {
  struct Case {
    bool shown, layer, takes;
  };
  for (const Case& c :
       {Case{false, true, false}, Case{true, true, true}, Case{true, false, false}, Case{false, false, false}}) {
    SCOPED_TRACE(testing::Message() << "shown " << c.shown << ", layer " << c.layer);
    Doc d;
    d.host.S.ShowCan = c.shown;
    if (!c.layer) d.form->ActiveLayer = nullptr;
    d.host.NavigatorShown = nullptr;
    EXPECT_EQ(d.form->WMNCActivate(true), 0);
    EXPECT_EQ(d.host.NavigatorShown, c.takes ? d.form->ImageLayer(0)->Bitmap() : nullptr);
  }
}

TEST(DocumentActivation, SkippedWhileInAPopup) {
  Doc d;
  d.form->InPopup = true;
  d.host.Log.clear();
  EXPECT_EQ(d.form->WMNCActivate(true), 0);
  EXPECT_TRUE(d.host.Log.empty());
}

TEST(DocumentActivation, AreaActivationReachesTheDocument) {
  TDocumentHostDouble host;
  QMdiArea area;
  TChildForm::ConnectActivation(&area);
  auto* f = new TChildForm(&host);
  area.addSubWindow(f);
  area.show();
  f->show();
  host.Log.clear();
  area.setActiveSubWindow(nullptr);
  area.setActiveSubWindow(f);
  EXPECT_TRUE(host.Called("RefreshLayerList"));
}

// ---------------------------------------------------------------- undo and navigator

TEST(DocumentUndo, UndoLaysTheStateBackIntoTheLayerAndTheView) {
  Doc d(6, 5);
  d.host.S.UndoLevels = 2;
  TBitmap32* pixels = d.form->ActiveLayer->Bitmap();
  const TColor32 before = pixels->GetPixelS(2, 3);
  d.form->History.SaveUndo();  // the base state
  pixels->SetPixelS(2, 3, 0xFF010203u);
  d.form->History.SaveUndo();
  EXPECT_TRUE(d.host.ButtonEnabled.at(5));
  d.form->Modified = false;
  d.form->ColorLabelTag = 2;
  d.form->History.Undo();
  EXPECT_EQ(pixels->GetPixelS(2, 3), before);
  EXPECT_EQ(d.form->ImgView321->Bitmap()->GetPixelS(2, 3), before);
  EXPECT_TRUE(d.form->Modified);
  EXPECT_EQ(d.form->ColorLabelTag, 4);
  EXPECT_EQ(d.form->SizeLabel->text(), "6 x 5");
  EXPECT_FALSE(d.host.ButtonEnabled.at(5));
  EXPECT_TRUE(d.host.ButtonEnabled.at(6));
  // Activation sets both buttons from the lists.
  d.host.ButtonEnabled.clear();
  d.form->WMNCActivate(true);
  EXPECT_FALSE(d.host.ButtonEnabled.at(5));
  EXPECT_TRUE(d.host.ButtonEnabled.at(6));
}

// Undoing back to a 2- or 16-colour state lays that state's own palette entries back into the
// program's palette and the document's, not the default 16 colours.
TEST(DocumentUndo, UndoToFewColoursRestoresTheRecordedPaletteEntries) {
  struct TProgramPaletteGuard {
    TLogPalette saved = ProgramPalette ? *ProgramPalette : TLogPalette{};
    int32_t savedSize = ProgramPaletteSize;
    ~TProgramPaletteGuard() {
      ProgramPalette = std::make_shared<TLogPalette>(saved);
      ProgramPaletteSize = savedSize;
    }
  } guard;
  for (int32_t code : {0, 1}) {
    Doc d(6, 5);
    d.host.S.UndoLevels = 4;
    // The picture reduced to few colours with a palette of its own.
    std::vector<TPaletteEntry> reduced(256);
    for (size_t i = 0; i < reduced.size(); ++i)
      reduced[i] = TPaletteEntry{uint8_t(i * 7 + 3), uint8_t(200 - i), uint8_t(i ^ 0x55), 0};
    ProgramPalette->palPalEntry = reduced;
    d.form->ColorLabelTag = code;
    d.form->History.SaveUndo();  // the base state, at few colours
    // The next action takes the picture to true colour with another palette.
    d.form->ActiveLayer->Bitmap()->SetPixelS(1, 1, 0xFF102030u);
    ProgramPalette->palPalEntry.assign(GreyRampPalette.begin(), GreyRampPalette.end());
    d.form->ColorLabelTag = 4;
    d.form->History.SaveUndo();
    d.form->History.Undo();
    EXPECT_EQ(d.form->ColorLabelTag, code);
    EXPECT_EQ(d.form->ColorLabel->text(), code == 0 ? "2 Colors" : "16 Colors");
    EXPECT_EQ(ProgramPaletteSize, 16);
    ASSERT_TRUE(ProgramPalette);
    ASSERT_GE(ProgramPalette->palPalEntry.size(), 16u);
    ASSERT_TRUE(d.form->Palette);
    ASSERT_EQ(d.form->Palette->palPalEntry.size(), 16u);
    for (size_t i = 0; i < 16; ++i) {
      EXPECT_EQ(ProgramPalette->palPalEntry[i], reduced[i]) << "code " << code << " entry " << i;
      EXPECT_EQ(d.form->Palette->palPalEntry[i], reduced[i]) << "code " << code << " entry " << i;
      EXPECT_EQ(PaletteIndexColor(int32_t(i)),
                TColor(reduced[i].peRed) | TColor(reduced[i].peGreen) << 8 | TColor(reduced[i].peBlue) << 16);
    }
    // Redo lays the true-colour state's palette back.
    d.form->History.Redo();
    EXPECT_EQ(ProgramPaletteSize, 256);
    EXPECT_EQ(ProgramPalette->palPalEntry[200], GreyRampPalette[200]);
  }
}

TEST(DocumentNavigator, TheNavigatorSeesTheMouseSurfaceAndMovesTheView) {
  Doc d(400, 300);
  d.Show();
  d.form->slider1->setValue(2);
  const TRect viewport = d.form->ImgView321->GetViewportRect();
  EXPECT_EQ(d.form->NavigatorTarget.MouseSurfaceWidth(), viewport.Right - viewport.Left);
  EXPECT_EQ(d.form->NavigatorTarget.MouseSurfaceHeight(), viewport.Bottom - viewport.Top);
  EXPECT_DOUBLE_EQ(d.form->NavigatorTarget.Zoom(), 2.0);
  d.form->NavigatorTarget.SetViewScroll(100, 40);
  EXPECT_EQ(d.form->ScrollPosition(), (TPoint{100, 40}));
}

// ---------------------------------------------------------------- close query

TEST(DocumentClose, ModifiedDocumentAsksAndFollowsTheAnswer) {
  struct Case {
    int answer;
    bool saveSucceeds;
    bool canClose;
    bool saved;
  };
  const Case cases[] = {{mrNo, true, true, false},
                        {mrCancel, true, false, false},
                        {mrYes, true, true, true},
                        {mrYes, false, false, true}};
  for (const Case& c : cases) {
    Doc d;
    testing_tools::TPaintingHostDouble painting;
    d.form->Painting = &painting;
    d.form->setWindowTitle("picture.png");
    d.form->Modified = true;
    d.form->TextLayerPending = true;
    d.host.SaveSucceeds = c.saveSucceeds;
    TPromptRecorder recorder;
    recorder.Answers.push_back(c.answer);
    bool canClose = false;
    d.form->FormCloseQuery(canClose);
    EXPECT_EQ(canClose, c.canClose) << c.answer;
    EXPECT_EQ(d.host.Called("SaveDocument"), c.saved) << c.answer;
    // Pending edits were committed: the text is no longer pending, the Image-tab objects merged.
    EXPECT_FALSE(d.form->TextLayerPending);
    EXPECT_TRUE(painting.Called("Merge 0 delete"));
    ASSERT_EQ(recorder.Records.size(), 1u);
    EXPECT_EQ(recorder.Records[0].Caption, "Save Image");
    EXPECT_EQ(recorder.Records[0].Text, "picture.png\rhas been modified. Do you want to save the changes?");
  }
}

TEST(DocumentClose, AnimationIsSavedAsAnimation) {
  Doc d;
  d.form->Modified = true;
  d.form->IsAnimation = 1;
  TPromptRecorder recorder;
  recorder.Answers.push_back(mrYes);
  bool canClose = false;
  d.form->FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
  EXPECT_TRUE(d.host.Called("SaveAnimation"));
  EXPECT_FALSE(d.host.Called("SaveDocument"));
}

TEST(DocumentClose, LastDocumentDisablesTheToolBarAndEmptiesTheNavigator) {
  for (int32_t documents : {1, 2}) {
    Doc d;
    d.host.Documents = documents;
    d.host.Bands[0] = 100;
    d.host.ButtonEnabled.clear();  // the buttons the creation set
    TPromptRecorder recorder;
    bool canClose = false;
    d.form->FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    EXPECT_TRUE(recorder.Records.empty());
    EXPECT_EQ(d.host.S.PanelWidth[0], 100);
    EXPECT_EQ(d.host.S.PanelHeight[2], 52);
    const bool last = documents == 1;
    EXPECT_EQ(d.host.NavigatorEmptied, last);
    EXPECT_EQ(d.host.ButtonEnabled.size(), last ? 10u : 0u);
    for (int32_t n = 3; n <= 12 && last; ++n) EXPECT_FALSE(d.host.ButtonEnabled.at(n)) << n;
    EXPECT_FALSE(d.host.ButtonEnabled.count(2));
    EXPECT_FALSE(d.host.ButtonEnabled.count(13));
    if (last) {
      EXPECT_EQ(d.host.LayersCaption, "Layers");
    }
  }
}

// Closing the last document hides the document bands, the layers panel (captioned "Layers" again)
// and the tool box's bar; a window that stays open, or one of several, leaves them shown.
TEST(DocumentClose, OnlyTheLastWindowClosingHidesTheBandsThePanelAndTheToolBoxBar) {
  struct Case {
    int32_t documents;
    bool modified;
    int answer;
    bool hides;
  };
  const Case cases[] = {{1, false, mrNone, true},
                        {1, true, mrNo, true},
                        {1, true, mrCancel, false},
                        {2, false, mrNone, false},
                        {0, false, mrNone, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.documents << " documents, answer " << c.answer);
    Doc d;
    d.host.Documents = c.documents;
    d.host.BandsVisible = d.host.LayersPanelVisible = d.host.ToolBoxBarVisible = true;
    d.host.LayersCaption = "Frames";
    d.form->Modified = c.modified;
    TPromptRecorder recorder;
    if (c.modified) recorder.Answers.push_back(c.answer);
    bool canClose = false;
    d.form->FormCloseQuery(canClose);
    EXPECT_EQ(canClose, c.answer != mrCancel);
    EXPECT_EQ(d.host.BandsVisible, !c.hides);
    EXPECT_EQ(d.host.LayersPanelVisible, !c.hides);
    EXPECT_EQ(d.host.ToolBoxBarVisible, !c.hides);
    EXPECT_EQ(d.host.LayersCaption, c.hides ? "Layers" : "Frames");
    EXPECT_EQ(d.host.NavigatorEmptied, c.hides);
  }
}

TEST(DocumentClose, CancelKeepsTheWindowNoFreesIt) {
  TDocumentHostDouble host;
  QPointer<TChildForm> f = new TChildForm(&host);
  f->Modified = true;
  f->show();
  {
    TPromptRecorder recorder;
    recorder.Answers.push_back(mrCancel);
    EXPECT_FALSE(f->close());
  }
  ASSERT_FALSE(f.isNull());
  {
    TPromptRecorder recorder;
    recorder.Answers.push_back(mrNo);
    EXPECT_TRUE(f->close());
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(f.isNull());
  EXPECT_TRUE(host.Called("ClearLayers"));
  EXPECT_FALSE(host.Called("SaveDocument"));
}

// ---------------------------------------------------------------- mouse surface

// The surface keeps the mouse while a button is held on a shown window, and lets it go on the
// release, so that other widgets get the mouse again.
TEST(DocumentMouse, ThePressGrabsTheMouseAndTheReleaseLetsItGo) {
  testing_tools::PaintDoc d;
  d.form->resize(300, 200);
  d.form->show();
  ASSERT_TRUE(d.form->PaintBox1->isVisible());
  ASSERT_EQ(QWidget::mouseGrabber(), nullptr);
  d.Tool(tiRectangle, 0);
  d.Down(5, 5);
  EXPECT_EQ(QWidget::mouseGrabber(), d.form->PaintBox1);
  d.Move(12, 9);
  d.Up(12, 9);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// A window whose layers were cleared (as while a file is read into it) has no active layer: a
// click and a drag on its surface start nothing and change nothing.
TEST(DocumentMouse, WithoutAnActiveLayerTheMouseChangesNothing) {
  for (const int32_t tool : {tiDrawing, tiRectangle, tiFill}) {
    testing_tools::PaintDoc d;
    d.Tool(tool, 0);
    ClearLayers(*d.form);
    ASSERT_EQ(d.form->ActiveLayer, nullptr);
    const std::vector<TColor32> view = testing_tools::Pixels(d.Draw());
    const int32_t undo = d.UndoStates();
    d.Down(5, 5);
    EXPECT_FALSE(d.form->MouseIsDown) << tool;
    d.Move(12, 9);
    d.Up(12, 9);
    EXPECT_EQ(testing_tools::Pixels(d.Draw()), view) << tool;
    EXPECT_EQ(d.UndoStates(), undo) << tool;
    EXPECT_FALSE(d.form->Modified) << tool;
    EXPECT_EQ(d.form->RubberBand, nullptr) << tool;
  }
}

// The stamp overlay is made unselected, also in a window opened while the pointer (which leaves
// the view's layers as they are) is the tool: shown, it draws the stamp's picture alone, with no
// selection frame or handles over its edges.
TEST(DocumentMouse, TheStampOverlayShowsItsPictureWithoutSelectionMarks) {
  TDocumentHostDouble host;
  host.Pressed.push_back(tiPointer);
  TChildForm form(&host);
  form.setAttribute(Qt::WA_DeleteOnClose, false);
  TBitmapLayer* layer = form.AddImageLayer();
  layer->Bitmap()->SetSize(40, 30);
  layer->Bitmap()->Clear(0xFF808080u);
  form.ActiveLayer = layer;
  form.ImgView321->SetBitmap(layer->Bitmap());
  form.resize(300, 200);
  form.show();
  TBitmapLayer* overlay = form.StampOverlay;
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->Selected());
  const TColor32 stamp = 0xFF12AB34u;
  overlay->Bitmap()->SetSize(12, 9);
  overlay->Bitmap()->Clear(stamp);
  overlay->SetScaled(true);
  overlay->SetLocation({10, 8, 22, 17});
  overlay->SetVisible(true);
  form.ImgView321->PaintBuffer();
  const TBitmap32& shown = *form.ImgView321->Buffer();
  int32_t n = 0;
  for (int32_t y = 0; y < shown.Height(); ++y)
    for (int32_t x = 0; x < shown.Width(); ++x) n += shown.GetPixel(x, y) == stamp;
  EXPECT_EQ(n, 12 * 9);
}

// While a freehand object is drawn on the Objects tab the stroke so far shows on the surface: a
// polyline through the points in the left colour, as wide as the line width at the zoom.
TEST(DocumentMouse, TheFreehandStrokeShowsInTheLeftColourAtTheLineWidth) {
  struct Case {
    int32_t lineWidth;
    int32_t firstRow, lastRow;  // the rows the horizontal stretch at y 10 covers
  };
  for (const Case& c : {Case{1, 10, 10}, Case{3, 9, 11}}) {
    SCOPED_TRACE(c.lineWidth);
    testing_tools::PaintDoc d;  // left colour: red 0x99, green 0x66, blue 0x33
    d.form->SetTabIndex(tabObjects);
    d.Tool(tiDrawing, 0);
    d.host.S.LineWidth = c.lineWidth;
    d.form->PaintBox1->resize(40, 30);
    d.Down(5, 10);
    d.Move(25, 10);
    d.Move(25, 25);
    ASSERT_GE(d.form->PointCount, 2);
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 0));
    d.form->PaintBox1->render(&img);
    const QRgb left = qRgb(0x99, 0x66, 0x33);
    for (int32_t x = 8; x <= 22; ++x)
      for (int32_t y = c.firstRow - 1; y <= c.lastRow + 1; ++y)
        EXPECT_EQ(img.pixel(x, y), y < c.firstRow || y > c.lastRow ? qRgb(0, 0, 0) : left) << x << "," << y;
    for (int32_t y = 14; y <= 22; ++y) EXPECT_EQ(img.pixel(25, y), left) << y;
    EXPECT_EQ(img.pixel(12, 20), qRgb(0, 0, 0));
    d.Up(25, 25);
  }
}

}  // namespace
}  // namespace brm
