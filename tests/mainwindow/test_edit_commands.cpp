// The Edit menu through the main window and a real document window, on Qt's offscreen clipboard:
// Copy, Cut and Paste with the mask descriptor, Paste as new Image, Show Clipboard, and the
// selection commands Place Region, Replicate, Delete and Select All.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

#include "commands/rotation_bar.h"
#include "mainwindow/layered_document_fixture.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_painting.h"
#include "raster/rubberband_layer.h"

namespace brm {
namespace {

using EditCommands = test::LayeredDocuments;

std::string ClipText() { return QGuiApplication::clipboard()->mimeData()->text().toStdString(); }
QImage ClipImage() {
  return qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData())
      .convertToFormat(QImage::Format_RGB32);
}
void PutClipboard(const QImage& image, const std::string& text) {
  auto* data = new QMimeData;
  if (!text.empty()) data->setText(QString::fromStdString(text));
  if (!image.isNull()) data->setImageData(image);
  QGuiApplication::clipboard()->setMimeData(data);
}
QImage Picture(int32_t w, int32_t h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) image.setPixel(x, y, qRgb((x * 3) & 255, (y * 5) & 255, (x + y) & 255));
  return image;
}

// A selection as the scissor leaves it: its band, with the pointer's button down.
TRubberbandLayer* Band(TChildForm& doc, TFloatRect where, int32_t shape) {
  doc.Host()->PressToolButton(tiPointer);
  auto* band = new TRubberbandLayer(doc.ImgView321->Layers());
  band->ShapeCode = shape;
  band->SetLocation(where);
  doc.RubberBand = band;
  return band;
}
TRubberbandLayer* Triangle(TChildForm& doc) {
  TRubberbandLayer* band = Band(doc, TFloatRect{0, 0, 50, 40}, 6);
  band->SetScaled(true);
  band->Points[0] = {0, 0};
  band->Points[1] = {49, 0};
  band->Points[2] = {25, 39};
  band->PointCount = 3;
  return band;
}
std::vector<TColor32> Pixels(const TBitmap32& b) { return {b.Bits(), b.Bits() + b.Width() * b.Height()}; }
uint32_t Alpha(TColor32 c) { return c >> 24; }

TEST_F(EditCommands, CopyOfARectanglePutsItsDescriptorAndPictureAndTakesTheZoomIntoAccount) {
  for (const float zoom : {1.0f, 2.0f}) {
    SCOPED_TRACE(zoom);
    TChildForm* doc = NewDocument(200, 150, 1);
    ASSERT_NE(doc, nullptr);
    const std::vector<TColor32> before = Pixels(*doc->ActiveLayer->Bitmap());
    doc->Zoom = zoom;
    Band(*doc, TFloatRect{10 * zoom, 20 * zoom, 130 * zoom, 100 * zoom}, 8);
    form->RunCommand("Copy1");
    EXPECT_EQ(ClipText(), "BRMMask30,8,120,80,");
    const QImage image = ClipImage();
    ASSERT_EQ(image.size(), QSize(120, 80));
    EXPECT_EQ(image.pixel(7, 9), Pixel(0, 17, 29) | 0xFF000000u);
    ASSERT_NE(doc->FloatingLayer, nullptr);
    EXPECT_EQ(doc->RubberBand, nullptr);
    const TFloatRect l = doc->FloatingLayer->Location();
    EXPECT_EQ((TRect{int32_t(l.Left), int32_t(l.Top), int32_t(l.Right), int32_t(l.Bottom)}), (TRect{10, 20, 130, 100}));
    EXPECT_EQ(Pixels(*doc->ActiveLayer->Bitmap()), before);  // Copy changes no pixel
    EXPECT_EQ(form->PaintingHost()->WorkImage().Width(), 120);
  }
}

// Another drawing colour, chosen while a copied selection floats over the picture, leaves the
// selection's pixels as they are (only text being typed takes the colour).
TEST_F(EditCommands, ANewDrawingColourLeavesTheFloatingSelectionAsItIs) {
  TChildForm* doc = NewDocument(80, 60, 1);
  ASSERT_NE(doc, nullptr);
  Band(*doc, TFloatRect{10, 10, 40, 30}, 8);
  form->RunCommand("Copy1");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  ASSERT_FALSE(doc->TextLayerPending);
  const std::vector<TColor32> copied = Pixels(*doc->FloatingLayer->Bitmap());
  ASSERT_EQ(copied.size(), 30u * 20u);
  for (const TDrawingColorSlot slot : {dcLeft, dcRight}) {
    SCOPED_TRACE(slot == dcLeft ? "left" : "right");
    form->DocumentHost()->SetDrawingColor(slot, 0x0000FF);
    ASSERT_NE(doc->FloatingLayer, nullptr);
    EXPECT_EQ(Pixels(*doc->FloatingLayer->Bitmap()), copied);
  }
}

TEST_F(EditCommands, CutOfARegionLeavesATransparentHoleWithOneUndoStateAndListsThePoints) {
  TChildForm* doc = NewDocument(80, 60, 1);
  ASSERT_NE(doc, nullptr);
  const std::vector<TColor32> before = Pixels(*doc->ActiveLayer->Bitmap());
  doc->Zoom = 2.0f;  // a region's location is in image pixels at every zoom
  Triangle(*doc);
  form->RunCommand("Cut1");
  EXPECT_EQ(ClipText(), "BRMMask30,6,50,40,3,0,0,49,0,25,39,");
  const TBitmap32& layer = *doc->ActiveLayer->Bitmap();
  EXPECT_EQ(Alpha(layer.GetPixel(25, 10)), 0u);         // inside the triangle
  EXPECT_EQ(layer.GetPixel(48, 38), Pixel(0, 48, 38));  // outside it, inside the box
  EXPECT_EQ(layer.GetPixel(60, 10), Pixel(0, 60, 10));  // outside the box
  ASSERT_NE(doc->FloatingLayer, nullptr);
  EXPECT_EQ(Alpha(doc->FloatingLayer->Bitmap()->GetPixel(25, 10)), 255u);
  EXPECT_EQ(Alpha(doc->FloatingLayer->Bitmap()->GetPixel(48, 38)), 0u);
  delete doc->FloatingLayer;
  doc->FloatingLayer = nullptr;
  doc->Undo();
  EXPECT_EQ(Pixels(*doc->ActiveLayer->Bitmap()), before);
}

TEST_F(EditCommands, CopyOfARegionTravelsAsAMaskPictureAndCutThenClearsNothingMore) {
  TChildForm* doc = NewDocument(80, 60, 1);
  ASSERT_NE(doc, nullptr);
  const std::vector<TColor32> before = Pixels(*doc->ActiveLayer->Bitmap());
  Triangle(*doc);
  form->RunCommand("Copy1");
  EXPECT_EQ(ClipText(), "BRMMask30,16,100,40,");
  const QImage image = ClipImage();
  ASSERT_EQ(image.size(), QSize(100, 40));
  EXPECT_EQ(image.pixel(25, 10), Pixel(0, 25, 10));
  EXPECT_EQ(image.pixel(75, 10), 0xFFFFFFFFu);  // alpha 255 as grey
  EXPECT_EQ(image.pixel(98, 38), 0xFF000000u);  // alpha 0 as grey
  ASSERT_NE(doc->FloatingLayer, nullptr);
  EXPECT_EQ(doc->FloatingLayer->ShapeCode, 16);
  // With the floating selection present, Cut only puts it on the clipboard again.
  QGuiApplication::clipboard()->clear();
  form->RunCommand("Cut1");
  EXPECT_EQ(ClipText(), "BRMMask30,16,100,40,");
  EXPECT_EQ(Pixels(*doc->ActiveLayer->Bitmap()), before);
  // Pasting it back gives the same transparency.
  form->RunCommand("Pasteasnewselection1");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  const TBitmap32& pasted = *doc->FloatingLayer->Bitmap();
  ASSERT_EQ(pasted.Width(), 50);
  EXPECT_EQ(pasted.GetPixel(25, 10), Pixel(0, 25, 10));
  EXPECT_EQ(Alpha(pasted.GetPixel(48, 38)), 0u);
}

TEST_F(EditCommands, CopyAndCutWithoutASelectionLeaveTheClipboardAlone) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  PutClipboard({}, "untouched");
  form->RunCommand("Copy1");
  form->RunCommand("Cut1");
  EXPECT_EQ(ClipText(), "untouched");
}

TEST_F(EditCommands, PasteReadsTheDescriptorStrictlyAndADamagedOneGivesNoMask) {
  struct Case {
    const char* text;
    bool ellipse;
  };
  const Case cases[] = {{"", false},
                        {"Some text from another program", false},
                        {"BRMMask30,3,120,", false},
                        {"BRMMask30,6,50,40,2000,", false},
                        {"BRMMask30,6,50,40,-1,", false},
                        {"BRMMask30,16,1,60,", false},
                        {"BRMMask30,3,100,60,", true}};
  TChildForm* doc = NewDocument(200, 150, 1);
  ASSERT_NE(doc, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QImage picture = Picture(c.text == std::string("BRMMask30,16,1,60,") ? 1 : 100, 60);
    PutClipboard(picture, c.text);
    form->RunCommand("Pasteasnewselection1");
    ASSERT_NE(doc->FloatingLayer, nullptr);
    const TBitmap32& f = *doc->FloatingLayer->Bitmap();
    ASSERT_EQ(f.Width(), picture.width());
    // Red, green and blue exactly as on the clipboard.
    EXPECT_EQ(f.GetPixel(0, 30) & 0xFFFFFFu, picture.pixel(0, 30) & 0xFFFFFFu);
    EXPECT_EQ(Alpha(f.GetPixel(0, 0)), c.ellipse ? 0u : 255u);
    EXPECT_EQ(Alpha(f.GetPixel(f.Width() - 1, 59)), c.ellipse ? 0u : 255u);
    EXPECT_EQ(Alpha(f.GetPixel(f.Width() / 2, 30)), 255u);
  }
}

TEST_F(EditCommands, TransparentPasteClearsEveryPixelOfTheCornerColour) {
  TChildForm* doc = NewDocument(100, 100, 1);
  ASSERT_NE(doc, nullptr);
  QImage picture = Picture(30, 20);
  picture.setPixel(0, 0, 0xFFFFFFFFu);
  picture.setPixel(15, 10, 0xFFFFFFFFu);
  PutClipboard(picture, "");
  form->RunCommand("Pastetrans");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  const TBitmap32& f = *doc->FloatingLayer->Bitmap();
  EXPECT_EQ(f.GetPixel(0, 0), 0u);
  EXPECT_EQ(f.GetPixel(15, 10), 0u);
  EXPECT_EQ(f.GetPixel(5, 5), picture.pixel(5, 5));
  // With "Use paper color as transparent color" checked the key is the paper colour (white
  // here), not the corner's.
  picture.setPixel(0, 0, 0xFF123456u);
  PutClipboard(picture, "");
  form->RunCommand("Usepapercolor");
  form->RunCommand("Pastetrans");
  form->RunCommand("Usepapercolor");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  EXPECT_EQ(doc->FloatingLayer->Bitmap()->GetPixel(0, 0), 0xFF123456u);
  EXPECT_EQ(doc->FloatingLayer->Bitmap()->GetPixel(15, 10), 0u);
}

TEST_F(EditCommands, PasteLandsAtTheVisibleCornerOrBecomesAnObjectOnTheObjectsTab) {
  TChildForm* doc = NewDocument(1200, 900, 1);
  ASSERT_NE(doc, nullptr);
  doc->Zoom = 2.0f;
  doc->SetScrollPosition({90, 40});
  ASSERT_EQ(doc->ScrollPosition(), (TPoint{90, 40}));
  PutClipboard(Picture(300, 200), "");
  form->RunCommand("Pasteasnewselection1");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  const TFloatRect l = doc->FloatingLayer->Location();
  EXPECT_EQ((TRect{int32_t(l.Left), int32_t(l.Top), int32_t(l.Right), int32_t(l.Bottom)}), (TRect{45, 20, 345, 220}));
  EXPECT_TRUE(doc->ToolDown(tiPointer));

  doc->SetTabIndex(tabObjects);
  const int32_t layers = doc->ImgView321->Layers()->Count();
  form->RunCommand("Pasteasnewselection1");
  EXPECT_EQ(doc->FloatingLayer, nullptr);
  auto* object = dynamic_cast<TBitmapLayer*>(doc->ImgView321->Layers()->Items(doc->ImgView321->Layers()->Count() - 1));
  ASSERT_NE(object, nullptr);
  EXPECT_GE(doc->ImgView321->Layers()->Count(), layers);
  // Made as kind 21 from the pasted picture, it is a plain picture object.
  EXPECT_EQ(object->ObjectKind, 0);
  EXPECT_EQ(object->Bitmap()->GetPixel(7, 3) & 0xFFFFFFu, Picture(300, 200).pixel(7, 3) & 0xFFFFFFu);
  const TFloatRect o = object->Location();
  EXPECT_EQ((TRect{int32_t(o.Left), int32_t(o.Top), int32_t(o.Right), int32_t(o.Bottom)}), (TRect{45, 20, 345, 220}));
}

TEST_F(EditCommands, PasteAsNewImageWithoutAPictureMakesAnEmptyUntitledDocument) {
  PutClipboard({}, "only text");
  form->UntitledCount = 3;
  form->RunCommand("PasteasnewImage1");
  auto* doc = dynamic_cast<TChildForm*>(form->MDIClient->subWindowList().last());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->windowTitle().toStdString(), "UNTITLED3");
  EXPECT_EQ(form->UntitledCount, 4);
  const TBitmap32& b = *doc->ActiveLayer->Bitmap();
  ASSERT_EQ(b.Width(), 100);
  ASSERT_EQ(b.Height(), 100);
  EXPECT_EQ(b.GetPixel(50, 50) & 0xFFFFFFu, 0xFFFFFFu);  // the default paper colour
  EXPECT_EQ(doc->ColorText(), "16M Colors");
  EXPECT_EQ(doc->SizeLabel->text().toStdString(), "100 x 100");
  // The side panel's size and colour labels are fixed at 81 pixels.
  for (const QLabel* label : {doc->SizeLabel, doc->ColorLabel}) {
    EXPECT_EQ(label->minimumWidth(), 81) << label->text().toStdString();
    EXPECT_EQ(label->maximumWidth(), 81) << label->text().toStdString();
  }

  PutClipboard(Picture(30, 20), "");
  form->RunCommand("PasteasnewImage1");
  auto* second = dynamic_cast<TChildForm*>(form->MDIClient->subWindowList().last());
  ASSERT_NE(second, doc);
  EXPECT_EQ(second->windowTitle().toStdString(), "UNTITLED4");
  EXPECT_EQ(second->ActiveLayer->Bitmap()->Width(), 30);
  EXPECT_EQ(second->ActiveLayer->Bitmap()->GetPixel(7, 3) & 0xFFFFFFu, Picture(30, 20).pixel(7, 3) & 0xFFFFFFu);
}

TEST_F(EditCommands, ShowClipboardWithoutAViewerReportsItOrPreviewsThePicture) {
  PutClipboard({}, "text only");
  form->RunCommand("ShowClipboard1");
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Cannot Run Program");
  EXPECT_EQ(prompts.Records[0].Text,
            "Unable to activate the clipboard viewer!\rThe Windows file CLIPBRD.EXE may be missing\ror corrupted.");
  int previews = 0;
  form->RunModal = [&](QDialog& d) {
    previews += d.windowTitle() == "Preview";
    return 1;
  };
  PutClipboard(Picture(10, 10), "");
  form->RunCommand("ShowClipboard1");
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(prompts.Records.size(), 1u);
}

// The mask an outline gives, drawn whole at the box's size: what every pass that builds a
// selection, its hole, its clipboard picture or a pasted picture must match pixel for pixel.
QImage WholeOutline(int32_t w, int32_t h, const std::vector<TPoint>& points, TPoint origin, bool ellipse) {
  QImage mask(w, h, QImage::Format_Grayscale8);
  mask.fill(0);
  QPainter p(&mask);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  if (ellipse) {
    p.drawEllipse(QRectF(0, 0, w, h));
  } else {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (size_t i = 0; i < points.size(); ++i) {
      const QPointF at(points[i].X - origin.X, points[i].Y - origin.Y);
      if (i == 0)
        path.moveTo(at);
      else
        path.lineTo(at);
    }
    path.closeSubpath();
    p.drawPath(path);
  }
  return mask;
}

// A self-crossing star of 17 wavy points whose box (-20, 30, 180, 190) reaches past the left and
// bottom edges of a 200 x 160 layer and is taller than one band of rows.
std::vector<TPoint> CrossingStar() {
  std::vector<TPoint> points;
  for (int32_t i = 0; i < 17; ++i) {
    const double a = 2 * M_PI * 7 * i / 17, r = i % 2 ? 74.0 : 66.0;
    points.push_back({int32_t(std::lround(60 + r * std::cos(a))), int32_t(std::lround(110 + r * std::sin(a)))});
  }
  return points;
}
TRubberbandLayer* StarBand(TChildForm& doc, const std::vector<TPoint>& points) {
  TRubberbandLayer* band = Band(doc, TFloatRect{-20, 30, 180, 190}, 6);
  band->SetScaled(true);
  std::copy(points.begin(), points.end(), band->Points.begin());
  band->PointCount = int32_t(points.size());
  return band;
}

TEST_F(EditCommands, CutCopyAndPasteOfALargeCrossingRegionMatchTheWholeOutlinePixelForPixel) {
  TChildForm* doc = NewDocument(200, 160, 2);
  ASSERT_NE(doc, nullptr);
  const TBitmap32& layer = *doc->ActiveLayer->Bitmap();
  const std::vector<TColor32> before = Pixels(layer);
  const std::vector<TPoint> star = CrossingStar();
  const QImage mask = WholeOutline(200, 160, star, {-20, 30}, false);
  // The selection as the whole outline takes it: the layer's pixels inside it, their colour
  // without alpha outside it and past the layer's edges.
  std::vector<TColor32> selection(200 * 160), hole = before;
  for (int32_t y = 0; y < 160; ++y)
    for (int32_t x = 0; x < 200; ++x) {
      const int32_t lx = x - 20, ly = y + 30;
      const bool onLayer = lx >= 0 && ly < 160;
      const TColor32 c = onLayer ? before[size_t(ly * 200 + lx)] : 0;
      const bool in = mask.constScanLine(y)[x] != 0;
      selection[size_t(y * 200 + x)] = in ? c : c & 0xFFFFFFu;
      if (onLayer && in) hole[size_t(ly * 200 + lx)] = 0x00FFFFFFu;
    }

  StarBand(*doc, star);
  form->RunCommand("Cut1");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  EXPECT_EQ(Pixels(*doc->FloatingLayer->Bitmap()), selection);
  EXPECT_EQ(Pixels(layer), hole);
  EXPECT_EQ(Pixels(form->PaintingHost()->WorkImage()), selection);
  QImage clip = ClipImage();
  ASSERT_EQ(clip.size(), QSize(200, 160));
  for (int32_t y = 0; y < 160; ++y)
    for (int32_t x = 0; x < 200; ++x)
      ASSERT_EQ(clip.pixel(x, y), selection[size_t(y * 200 + x)] | 0xFF000000u) << x << "," << y;

  // Pasted back, the descriptor's outline gives the same transparency (inside now opaque).
  std::vector<TColor32> pasted = selection;
  for (int32_t y = 0; y < 160; ++y)
    for (int32_t x = 0; x < 200; ++x)
      if (mask.constScanLine(y)[x]) pasted[size_t(y * 200 + x)] |= 0xFF000000u;
  delete doc->FloatingLayer;
  doc->FloatingLayer = nullptr;
  form->RunCommand("Pasteasnewselection1");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  EXPECT_EQ(Pixels(*doc->FloatingLayer->Bitmap()), pasted);
  EXPECT_EQ(Pixels(form->PaintingHost()->WorkImage()), pasted);
  delete doc->FloatingLayer;
  doc->FloatingLayer = nullptr;
  const QImage cutPicture = clip;
  const std::string cutText = ClipText();

  // Undo gives the layer back; Copy of the same region travels as a mask picture and pastes back
  // to exactly the copied selection.
  doc->Undo();
  ASSERT_EQ(Pixels(layer), before);
  StarBand(*doc, star);
  form->RunCommand("Copy1");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  EXPECT_EQ(Pixels(*doc->FloatingLayer->Bitmap()), selection);
  EXPECT_EQ(Pixels(*doc->ActiveLayer->Bitmap()), before);
  EXPECT_EQ(Pixels(form->PaintingHost()->WorkImage()), selection);
  EXPECT_EQ(ClipText(), "BRMMask30,16,400,160,");
  clip = ClipImage();
  ASSERT_EQ(clip.size(), QSize(400, 160));
  for (int32_t y = 0; y < 160; ++y)
    for (int32_t x = 0; x < 200; ++x) {
      const TColor32 c = selection[size_t(y * 200 + x)];
      ASSERT_EQ(clip.pixel(x, y), c | 0xFF000000u) << x << "," << y;
      ASSERT_EQ(clip.pixel(200 + x, y), 0xFF000000u | (c >> 24) * 0x010101u) << x << "," << y;
    }
  delete doc->FloatingLayer;
  doc->FloatingLayer = nullptr;
  form->RunCommand("Pasteasnewselection1");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  EXPECT_EQ(Pixels(*doc->FloatingLayer->Bitmap()), selection);

  // Paste as new Layer masks the picture it has taken the same way, the mask picture and the
  // outline alike.
  delete doc->FloatingLayer;
  doc->FloatingLayer = nullptr;
  form->RunCommand("PasteasNewLayer1");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  EXPECT_EQ(Pixels(*doc->FloatingLayer->Bitmap()), selection);
  delete doc->FloatingLayer;
  doc->FloatingLayer = nullptr;
  PutClipboard(cutPicture, cutText);
  form->RunCommand("PasteasNewLayer1");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  EXPECT_EQ(Pixels(*doc->FloatingLayer->Bitmap()), pasted);
}

TEST_F(EditCommands, CopyOfAnEllipseOnTheBackgroundAndAPastedEllipseOfAnotherSizeMatchTheWholeOutline) {
  TChildForm* doc = NewDocument(300, 200, 1);
  ASSERT_NE(doc, nullptr);
  const std::vector<TColor32> before = Pixels(*doc->ActiveLayer->Bitmap());
  Band(*doc, TFloatRect{17, 9, 288, 190}, 3);
  form->RunCommand("Copy1");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  const int32_t w = 271, h = 181;
  const QImage mask = WholeOutline(w, h, {}, {0, 0}, true);
  std::vector<TColor32> selection(size_t(w * h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const TColor32 c = before[size_t((y + 9) * 300 + x + 17)];
      // On the background Copy takes the pixels opaque.
      selection[size_t(y * w + x)] = mask.constScanLine(y)[x] ? c | 0xFF000000u : c & 0xFFFFFFu;
    }
  EXPECT_EQ(Pixels(*doc->FloatingLayer->Bitmap()), selection);
  EXPECT_EQ(ClipText(), "BRMMask30,3,271,181,");
  delete doc->FloatingLayer;
  doc->FloatingLayer = nullptr;

  // An ellipse wider and lower than the picture: outside its box counts as outside.
  const QImage picture = Picture(120, 100);
  const QImage ellipse = WholeOutline(150, 90, {}, {0, 0}, true);
  PutClipboard(picture, "BRMMask30,3,150,90,");
  form->RunCommand("Pasteasnewselection1");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  const TBitmap32& f = *doc->FloatingLayer->Bitmap();
  ASSERT_EQ(f.Width(), 120);
  ASSERT_EQ(f.Height(), 100);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 120; ++x) {
      const TColor32 c = picture.pixel(x, y);
      const bool in = y < 90 && ellipse.constScanLine(y)[x];
      ASSERT_EQ(f.GetPixel(x, y), in ? c | 0xFF000000u : c & 0xFFFFFFu) << x << "," << y;
    }
}

TEST_F(EditCommands, ExtractingAnEllipseLeavesATransparentHoleAndOneUndoState) {
  TChildForm* doc = NewDocument(60, 50, 1);
  ASSERT_NE(doc, nullptr);
  const std::vector<TColor32> before = Pixels(*doc->ActiveLayer->Bitmap());
  Band(*doc, TFloatRect{10, 10, 50, 40}, 3);
  form->RunCommand("SpeedButton5");
  const TBitmap32& layer = *doc->ActiveLayer->Bitmap();
  EXPECT_EQ(layer.GetPixel(30, 25), 0x00FFFFFFu);  // the paper colour's RGB, transparent
  EXPECT_EQ(layer.GetPixel(11, 11), Pixel(0, 11, 11));
  ASSERT_NE(doc->FloatingLayer, nullptr);
  const TBitmap32& f = *doc->FloatingLayer->Bitmap();
  EXPECT_EQ(Alpha(f.GetPixel(0, 0)), 0u);
  EXPECT_EQ(f.GetPixel(20, 15), Pixel(0, 30, 25));
  // Placing it puts the pixels back.
  form->RunCommand("SpeedButton5");
  EXPECT_EQ(doc->FloatingLayer, nullptr);
  EXPECT_EQ(doc->ActiveLayer->Bitmap()->GetPixel(30, 25), Pixel(0, 30, 25));
  doc->Undo();
  doc->Undo();
  EXPECT_EQ(Pixels(*doc->ActiveLayer->Bitmap()), before);
}

TBitmapLayer* BitmapObject(TChildForm& doc, TRect at, TColor32 colour, int32_t tab = tabImage) {
  auto* object = new TBitmapLayer(doc.ImgView321->Layers());
  object->Bitmap()->SetSize(at.Width(), at.Height());
  object->Bitmap()->Clear(colour);
  object->SetLocation({float(at.Left), float(at.Top), float(at.Right), float(at.Bottom)});
  object->ObjectKind = 0;
  object->OwnTab = object->CurrentTab = tab;
  object->SetSelected(true);
  return object;
}

TEST_F(EditCommands, PlaceRegionDrawsEverySelectedObjectAndRemovesOnlyTheTopmost) {
  TChildForm* doc = NewDocument(60, 50, 1);
  ASSERT_NE(doc, nullptr);
  TLayerCollection* layers = doc->ImgView321->Layers();
  BitmapObject(*doc, {0, 0, 10, 10}, 0xFFFF0000u);
  BitmapObject(*doc, {20, 0, 30, 10}, 0xFF00FF00u);
  TBitmapLayer* top = BitmapObject(*doc, {40, 0, 50, 10}, 0xFF0000FFu);
  const int32_t count = layers->Count();
  form->RunCommand("SpeedButton5");
  const TBitmap32& b = *doc->ActiveLayer->Bitmap();
  EXPECT_EQ(b.GetPixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(b.GetPixel(25, 5), 0xFF00FF00u);
  EXPECT_EQ(b.GetPixel(45, 5), 0xFF0000FFu);
  EXPECT_EQ(layers->Count(), count - 1);
  EXPECT_EQ(layers->IndexOf(top), -1);
  EXPECT_TRUE(doc->Modified);
}

TEST_F(EditCommands, PlaceRegionDrawsAFreehandLineThroughItsPointsOnly) {
  // A freehand line of three points: along the bottom and up the right side. The placed layer
  // changes on those two segments and nowhere else (no segment back to the origin or beyond).
  TChildForm* doc = NewDocument(60, 50, 1);
  ASSERT_NE(doc, nullptr);
  TLayerCollection* layers = doc->ImgView321->Layers();
  auto* line = new TBitmapLayer(layers);
  line->Bitmap()->SetSize(41, 21);
  line->SetLocation({10.0f, 20.0f, 51.0f, 41.0f});
  line->ObjectKind = 13;
  line->OwnTab = line->CurrentTab = tabObjects;
  line->Color1 = 0xFFFF0000u;
  line->LineWidth = 1;
  line->PointCount = 3;
  line->Points[0] = {10, 40};
  line->Points[1] = {50, 40};
  line->Points[2] = {50, 20};
  line->SetSelected(true);
  const int32_t count = layers->Count();
  const TBitmap32& b = *doc->ActiveLayer->Bitmap();
  const auto before = Pixels(b);
  form->RunCommand("SpeedButton5");
  EXPECT_EQ(b.GetPixel(30, 40) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(b.GetPixel(50, 30) & 0xFFFFFFu, 0xFF0000u);
  const auto after = Pixels(b);
  ASSERT_EQ(after.size(), before.size());
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) {
      const bool nearBottom = y >= 39 && y <= 41 && x >= 9 && x <= 51;
      const bool nearSide = x >= 49 && x <= 51 && y >= 19 && y <= 41;
      if (nearBottom || nearSide) continue;
      ASSERT_EQ(after[size_t(y) * size_t(b.Width()) + size_t(x)], before[size_t(y) * size_t(b.Width()) + size_t(x)])
          << x << "," << y;
    }
  // The line was the topmost drawn object: it is placed and gone.
  EXPECT_EQ(layers->Count(), count - 1);
  EXPECT_EQ(layers->IndexOf(line), -1);
}

TEST_F(EditCommands, ReplicateStampsTheFloatingSelectionAndKeepsIt) {
  TChildForm* doc = NewDocument(60, 50, 1);
  ASSERT_NE(doc, nullptr);
  PutClipboard(Picture(10, 10), "BRMMask30,8,10,10,");
  form->RunCommand("Pasteasnewselection1");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  form->RunCommand("SpeedButton38");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  EXPECT_EQ(doc->ActiveLayer->Bitmap()->GetPixel(3, 4) & 0xFFFFFFu, Picture(10, 10).pixel(3, 4) & 0xFFFFFFu);
  // The rotate panel shows, so that the copy can be turned at once.
  EXPECT_TRUE(form->DocumentHost()->OptionBar()[osRotatePanel].Visible);
  EXPECT_TRUE(form->RotatePanel->isVisibleTo(form.get()));
  // Moved and replicated again: a second copy.
  doc->FloatingLayer->SetLocation({30, 20, 40, 30});
  form->RunCommand("SpeedButton38");
  EXPECT_EQ(doc->ActiveLayer->Bitmap()->GetPixel(33, 24) & 0xFFFFFFu, Picture(10, 10).pixel(3, 4) & 0xFFFFFFu);
  EXPECT_EQ(doc->ActiveLayer->Bitmap()->GetPixel(3, 4) & 0xFFFFFFu, Picture(10, 10).pixel(3, 4) & 0xFFFFFFu);
}

// Floating text of two pixels: (0, 0) half-covered red, (1, 0) fully covered blue.
TBitmapLayer* FloatingText(TChildForm& doc, TFloatRect at) {
  doc.Host()->PressToolButton(tiPointer);
  auto* text = new TBitmapLayer(doc.ImgView321->Layers());
  text->Bitmap()->SetSize(2, 1);
  text->Bitmap()->SetPixel(0, 0, 0x80FF0000u);
  text->Bitmap()->SetPixel(1, 0, 0xFF0000FFu);
  text->SetLocation(at);
  doc.FloatingLayer = text;
  doc.TextLayerPending = true;
  return text;
}

TEST_F(EditCommands, ReplicateOfFloatingTextOnAnUpperLayerLaysItOverThePixels) {
  TChildForm* doc = NewDocument(20, 10, 2);
  ASSERT_NE(doc, nullptr);
  TBitmap32& upper = *doc->ActiveLayer->Bitmap();
  ASSERT_NE(doc->ActiveLayer, doc->ImageLayer(0));
  upper.SetPixel(3, 2, 0x00000000u);
  upper.SetPixel(4, 2, 0x00000000u);
  upper.SetPixel(3, 4, 0xFF00FF00u);
  upper.SetPixel(4, 4, 0xFF00FF00u);
  FloatingText(*doc, {3, 2, 5, 3});
  form->RunCommand("SpeedButton38");
  EXPECT_EQ(upper.GetPixel(3, 2), 0x80FF0000u);  // over transparent pixels: the text as it is
  EXPECT_EQ(upper.GetPixel(4, 2), 0xFF0000FFu);
  ASSERT_NE(doc->FloatingLayer, nullptr);  // it stays floating
  doc->FloatingLayer->SetLocation({3, 4, 5, 5});
  form->RunCommand("SpeedButton38");
  // Over opaque pixels: mixed by the text's alpha, alpha stays 255.
  EXPECT_EQ(upper.GetPixel(3, 4), 0xFF807F00u);
  EXPECT_EQ(upper.GetPixel(4, 4), 0xFF0000FFu);
}

// Text of two rows on an upper layer: only the text's own pixels are laid over the layer; the
// transparent pixel right of each row keeps nothing of the next row.
TEST_F(EditCommands, ReplicateOfFloatingTextOnAnUpperLayerStaysInsideTheText) {
  TChildForm* doc = NewDocument(20, 10, 2);
  ASSERT_NE(doc, nullptr);
  TBitmap32& upper = *doc->ActiveLayer->Bitmap();
  ASSERT_NE(doc->ActiveLayer, doc->ImageLayer(0));
  upper.Clear(0);
  TBitmapLayer* text = FloatingText(*doc, {3, 2, 5, 4});
  text->Bitmap()->SetSize(2, 2);
  const TColor32 p[2][2] = {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0x80102030u}};
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x) text->Bitmap()->SetPixel(x, y, p[y][x]);
  form->RunCommand("SpeedButton38");
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 20; ++x) {
      const bool inside = x >= 3 && x < 5 && y >= 2 && y < 4;
      EXPECT_EQ(upper.GetPixel(x, y), inside ? p[y - 2][x - 3] : 0u) << x << "," << y;
    }
}

// Text on an upper layer that hangs over the layer's edges: the part on the layer is laid from its
// first column and row to its last, nothing of the rest lands anywhere.
TEST_F(EditCommands, ReplicateOfFloatingTextOnAnUpperLayerIsClippedToTheLayer) {
  struct Case {
    TFloatRect at;
    int32_t left, top;  // where the text's pixel (0, 0) lands
  };
  for (const Case c : {Case{{-1, -2, 2, 1}, -1, -2}, Case{{0, 0, 3, 3}, 0, 0}, Case{{18, 8, 21, 11}, 18, 8},
                       Case{{17, 7, 20, 10}, 17, 7}}) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
    TChildForm* doc = NewDocument(20, 10, 2);
    ASSERT_NE(doc, nullptr);
    TBitmap32& upper = *doc->ActiveLayer->Bitmap();
    ASSERT_NE(doc->ActiveLayer, doc->ImageLayer(0));
    upper.Clear(0);
    TBitmapLayer* text = FloatingText(*doc, c.at);
    text->Bitmap()->SetSize(3, 3);
    auto ink = [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(0x10 + x) << 16 | uint32_t(0x20 + y) << 8; };
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 3; ++x) text->Bitmap()->SetPixel(x, y, ink(x, y));
    form->RunCommand("SpeedButton38");
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 20; ++x) {
        const int32_t tx = x - c.left, ty = y - c.top;
        const bool inside = tx >= 0 && tx < 3 && ty >= 0 && ty < 3;
        EXPECT_EQ(upper.GetPixel(x, y), inside ? ink(tx, ty) : 0u) << x << "," << y;
      }
    delete doc;
  }
}

TEST_F(EditCommands, ReplicateOfFloatingTextOnTheBackgroundFollowsTheZoomWithItsShadow) {
  TChildForm* doc = NewDocument(20, 10, 1);
  ASSERT_NE(doc, nullptr);
  doc->ActiveLayer->Bitmap()->ShadowDistance = 4;
  doc->Zoom = 3.0f;
  TBitmapLayer* text = FloatingText(*doc, {3, 2, 5, 3});
  form->RunCommand("SpeedButton38");
  EXPECT_EQ(text->Bitmap()->ShadowDistance, 12);
  EXPECT_EQ(doc->ActiveLayer->Bitmap()->GetPixel(4, 2), 0xFF0000FFu);
}

// The selection panel holds the selection's commands as buttons: extract or place, replicate, use
// as a brush and crop, each enabled as its command allows and running it when clicked.
TEST_F(EditCommands, TheSelectionPanelsButtonsRunTheSelectionCommands) {
  form->show();
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  Band(*doc, TFloatRect{4, 6, 20, 18}, 8);
  doc->UpdateToolState();
  form->UpdateCommandStates();
  ASSERT_TRUE(form->CutPanel->isVisibleTo(form.get()));
  for (QToolButton* b : {form->SpeedButton5, form->SpeedButton38, form->SpeedButton15, form->SpeedButton54})
    EXPECT_TRUE(b->isVisibleTo(form.get())) << b->objectName().toStdString();
  EXPECT_TRUE(form->SpeedButton5->isEnabled());
  EXPECT_TRUE(form->SpeedButton54->isEnabled());
  // Nothing floats yet: nothing to replicate or to take as a brush.
  EXPECT_FALSE(form->SpeedButton38->isEnabled());
  EXPECT_FALSE(form->SpeedButton15->isEnabled());

  form->SpeedButton5->click();  // extract
  ASSERT_NE(doc->FloatingLayer, nullptr);
  EXPECT_EQ(doc->FloatingLayer->Bitmap()->Width(), 16);
  EXPECT_TRUE(form->SpeedButton38->isEnabled());
  EXPECT_TRUE(form->SpeedButton15->isEnabled());
  form->SpeedButton15->click();  // the floating piece becomes the stamp's picture
  EXPECT_EQ(doc->FloatingLayer, nullptr);
  ASSERT_EQ(form->Bitmap32List2.size(), 1u);
  EXPECT_EQ(form->Bitmap32List2[0]->Width(), 16);

  TChildForm* other = NewDocument(40, 30, 1);
  ASSERT_NE(other, nullptr);
  Band(*other, TFloatRect{4, 6, 20, 18}, 8);
  other->UpdateToolState();
  form->UpdateCommandStates();
  form->SpeedButton54->click();  // crop
  EXPECT_EQ(other->ActiveLayer->Bitmap()->Width(), 16);
  EXPECT_EQ(other->ActiveLayer->Bitmap()->Height(), 12);
}

TEST_F(EditCommands, UseRegionAsABrushMakesTheStampPictureWithoutPlacingIt) {
  TChildForm* doc = NewDocument(60, 50, 1);
  ASSERT_NE(doc, nullptr);
  const std::vector<TColor32> before = Pixels(*doc->ActiveLayer->Bitmap());
  ASSERT_TRUE(form->Bitmap32List2.empty());
  form->StampIndex = 0;
  // The stamp in the overlay was turned before: its unturned picture is kept.
  doc->Host()->PressToolButton(tiStamp);
  ASSERT_NE(doc->StampOverlay, nullptr);
  ASSERT_TRUE(TurnStamp(*doc, 90));
  ASSERT_NE(doc->StampOverlay->BaseBitmap, nullptr);
  doc->Host()->PressToolButton(tiPointer);
  PutClipboard(Picture(12, 8), "");
  form->RunCommand("Pasteasnewselection1");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  form->RunCommand("SpeedButton15");
  EXPECT_EQ(doc->FloatingLayer, nullptr);
  ASSERT_EQ(form->Bitmap32List2.size(), 1u);
  EXPECT_EQ(form->Bitmap32List2[0]->Width(), 12);
  EXPECT_EQ(form->Bitmap32List2[0]->GetPixel(5, 5) & 0xFFFFFFu, Picture(12, 8).pixel(5, 5) & 0xFFFFFFu);
  EXPECT_TRUE(doc->ToolDown(tiStamp));
  EXPECT_TRUE(doc->StampChosen);
  EXPECT_EQ(Pixels(*doc->ActiveLayer->Bitmap()), before);  // not placed
  EXPECT_FALSE(form->CutPanel->isVisibleTo(form.get()));
  // The region is the stamp's unturned picture now: a quarter turn stands it up.
  ASSERT_TRUE(TurnStamp(*doc, 90));
  EXPECT_EQ(doc->StampOverlay->Bitmap()->Width(), 8);
  EXPECT_EQ(doc->StampOverlay->Bitmap()->Height(), 12);
  // Without a floating selection nothing happens.
  form->RunCommand("SpeedButton15");
  EXPECT_EQ(form->Bitmap32List2.size(), 1u);
}

TEST_F(EditCommands, DeleteOnTheObjectsTabDeletesOnlyTheLowestSelectedObjectOfThatTab) {
  TChildForm* doc = NewDocument(60, 50, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  TBitmapLayer* otherTab = BitmapObject(*doc, {0, 0, 5, 5}, 0xFF111111u, tabImage);
  TBitmapLayer* lowest = BitmapObject(*doc, {0, 0, 5, 5}, 0xFF222222u, tabObjects);
  TBitmapLayer* higher = BitmapObject(*doc, {0, 0, 5, 5}, 0xFF333333u, tabObjects);
  TRubberbandLayer* band = Band(*doc, TFloatRect{0, 0, 10, 10}, 8);
  TLayerCollection* layers = doc->ImgView321->Layers();
  form->RunCommand("Delete1");
  EXPECT_EQ(layers->IndexOf(lowest), -1);
  EXPECT_NE(layers->IndexOf(higher), -1);
  EXPECT_NE(layers->IndexOf(otherTab), -1);
  EXPECT_EQ(doc->RubberBand, band);
  // Off the Objects tab the selection pieces go.
  doc->SetTabIndex(tabImage);
  doc->RubberBand = Band(*doc, TFloatRect{0, 0, 10, 10}, 8);
  form->RunCommand("Delete1");
  EXPECT_EQ(doc->RubberBand, nullptr);
  EXPECT_EQ(doc->FloatingLayer, nullptr);
}

TEST_F(EditCommands, SelectAllAtZoomTwoCoversTheViewWithImagePoints) {
  TChildForm* doc = NewDocument(100, 50, 1);
  ASSERT_NE(doc, nullptr);
  doc->Zoom = 2.0f;
  doc->PaintBox1->setCursor(Qt::CrossCursor);
  form->RunCommand("SelectAll1");
  TRubberbandLayer* band = doc->RubberBand;
  ASSERT_NE(band, nullptr);
  const TFloatRect l = band->Location();
  EXPECT_EQ((TFloatRect{l.Left, l.Top, l.Right, l.Bottom}), (TFloatRect{0, 0, 200, 100}));
  // The location is in view pixels: the band is not scaled by the view again.
  EXPECT_FALSE(band->Scaled());
  EXPECT_EQ(band->Zoom, 2.0f);
  EXPECT_TRUE(band->Selected());
  EXPECT_EQ(band->ShapeCode, 8);
  EXPECT_EQ(band->PointCount, 4);
  const TPoint corners[] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(band->Points[i], corners[i]) << i;
  EXPECT_TRUE(doc->ToolDown(tiPointer));
  // The mouse surface shows the arrow.
  EXPECT_EQ(doc->PaintBox1->cursor().shape(), Qt::ArrowCursor);
  // With Copy: the whole picture on the clipboard.
  delete doc->RubberBand;
  doc->RubberBand = nullptr;
  form->RunCommand("SelectAllwithCopy1");
  EXPECT_EQ(ClipText(), "BRMMask30,8,100,50,");
}

// Every floating selection the Edit menu makes follows the view's zoom: its location is in image
// pixels and the view shows it at twice its size at zoom 2.
TEST_F(EditCommands, FloatingSelectionsFollowTheViewsZoom) {
  for (const char* command : {"Copy1", "Cut1", "Pasteasnewselection1"}) {
    SCOPED_TRACE(command);
    TChildForm* doc = NewDocument(200, 150, 1);
    ASSERT_NE(doc, nullptr);
    doc->ImgView321->SetScale(2);
    doc->Zoom = 2.0f;
    if (std::string(command) == "Pasteasnewselection1")
      PutClipboard(Picture(60, 40), "");
    else
      Band(*doc, TFloatRect{20, 40, 140, 120}, 8);  // (10, 20)-(70, 60) in image pixels
    form->RunCommand(command);
    ASSERT_NE(doc->FloatingLayer, nullptr);
    EXPECT_TRUE(doc->FloatingLayer->Scaled());
    const TFloatRect l = doc->FloatingLayer->Location();
    EXPECT_EQ(l.Right - l.Left, 60);
    EXPECT_EQ(l.Bottom - l.Top, 40);
    // The view shows it where it shows those image pixels: twice its size.
    const TPoint from = doc->ImgView321->BitmapToControl({int32_t(l.Left), int32_t(l.Top)});
    const TPoint to = doc->ImgView321->BitmapToControl({int32_t(l.Right), int32_t(l.Bottom)});
    EXPECT_EQ(to.X - from.X, 120);
    const TFloatRect shown = doc->FloatingLayer->GetAdjustedLocation();
    EXPECT_EQ((TRect{int32_t(shown.Left), int32_t(shown.Top), int32_t(shown.Right), int32_t(shown.Bottom)}),
              (TRect{from.X, from.Y, to.X, to.Y}));
  }
}

}  // namespace
}  // namespace brm
