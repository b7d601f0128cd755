// Undo and redo after the clipboard and selection commands through the main window, comparing
// the whole picture before and after every edit, with selections reaching past the layer's
// edges, at zoom 1 and 2, on the background and on a half-transparent upper layer, and after
// changes the history did not record.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <string>
#include <vector>

#include "mainwindow/layered_document_fixture.h"
#include "mainwindow/main_painting.h"
#include "raster/rubberband_layer.h"

namespace brm {
namespace {

using ClipboardUndo = test::LayeredDocuments;

std::vector<TColor32> CuPixels(const TBitmap32& b) { return {b.Bits(), b.Bits() + b.Width() * b.Height()}; }

// A band as the selection tools leave it, the pointer's button down. `box` is in image pixels;
// a region's points are the corners of a triangle in it, other shapes take the box at the zoom.
TRubberbandLayer* CuBand(TChildForm& doc, TRect box, int32_t shape) {
  doc.Host()->PressToolButton(tiPointer);
  auto* band = new TRubberbandLayer(doc.ImgView321->Layers());
  band->ShapeCode = shape;
  const float z = shape == 6 ? 1.0f : float(doc.Zoom);
  band->SetLocation({box.Left * z, box.Top * z, box.Right * z, box.Bottom * z});
  if (shape == 6) {
    band->SetScaled(true);
    band->Points[0] = {box.Left, box.Top};
    band->Points[1] = {box.Right - 1, box.Top + box.Height() / 3};
    band->Points[2] = {box.Left + box.Width() / 2, box.Bottom - 1};
    band->PointCount = 3;
  }
  doc.RubberBand = band;
  return band;
}

void CuDropFloating(TChildForm& doc) {
  delete doc.FloatingLayer;
  doc.FloatingLayer = nullptr;
}

// Cut and the extract of Place Region: every shape, inside the layer and past each of its edges,
// at zoom 1 and 2, on the background and on an upper layer.
TEST_F(ClipboardUndo, CutAndExtractAreUndoneAndRedoneToTheWholePicture) {
  struct Case {
    const char* command;
    int32_t shape;  // 8 rectangle, 3 ellipse, 6 region
    TRect box;
  };
  const Case cases[] = {
      {"Cut1", 8, {70, 30, 150, 100}},          {"Cut1", 3, {-40, -25, 90, 70}},
      {"Cut1", 6, {100, 60, 260, 190}},         {"Cut1", 6, {-30, -20, 140, 90}},
      {"SpeedButton5", 8, {120, 70, 250, 180}}, {"SpeedButton5", 3, {60, 60, 129, 129}},
      {"SpeedButton5", 6, {-50, 100, 90, 230}},
  };
  for (const int32_t layers : {1, 2})
    for (const float zoom : {1.0f, 2.0f})
      for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.command << " shape " << c.shape << " at (" << c.box.Left << ", " << c.box.Top << ", "
                     << c.box.Right << ", " << c.box.Bottom << ") zoom " << zoom << " layers " << layers);
        TChildForm* doc = NewDocument(200, 150, layers);
        ASSERT_NE(doc, nullptr);
        doc->Zoom = zoom;
        TBitmap32& layer = *doc->ActiveLayer->Bitmap();
        const std::vector<TColor32> before = CuPixels(layer);
        CuBand(*doc, c.box, c.shape);
        form->RunCommand(c.command);
        ASSERT_NE(doc->FloatingLayer, nullptr);
        const std::vector<TColor32> after = CuPixels(layer);
        ASSERT_NE(after, before);
        if (std::string(c.command) == "Cut1") {
          // The shared selection buffer is a copy of the cut-out.
          const TBitmap32& buffer = form->PaintingHost()->WorkImage();
          const TBitmap32& cut = *doc->FloatingLayer->Bitmap();
          EXPECT_EQ(buffer.Width(), cut.Width());
          EXPECT_EQ(CuPixels(buffer), CuPixels(cut));
          EXPECT_EQ(buffer.DrawMode(), cut.DrawMode());
        }
        CuDropFloating(*doc);
        doc->Undo();
        EXPECT_EQ(CuPixels(layer), before);
        doc->Redo();
        EXPECT_EQ(CuPixels(layer), after);
      }
}

// Changes the history did not record before a Cut belong to the Cut's state: redo brings them
// back, also where they lie outside the cut.
TEST_F(ClipboardUndo, ChangesWithoutAnUndoStateBeforeACutComeBackWithItsRedo) {
  struct Case {
    const char* what;
    void (*change)(TMainForm& form, TChildForm& doc);
  };
  const Case cases[] = {
      {"Place Region stamps a selected object (no undo state)",
       [](TMainForm& main, TChildForm& doc) {
         auto* object = new TBitmapLayer(doc.ImgView321->Layers());
         object->Bitmap()->SetSize(20, 20);
         object->Bitmap()->Clear(0xFFFF0000u);
         object->SetLocation({170, 120, 190, 140});
         object->ObjectKind = 0;
         object->OwnTab = object->CurrentTab = tabImage;
         object->SetSelected(true);
         doc.Host()->PressToolButton(tiPointer);
         main.RunCommand("SpeedButton5");
       }},
      {"the layer moved under another layer's states",
       [](TMainForm&, TChildForm& doc) {
         doc.MoveImageLayer(1, 0);
         doc.ActiveLayer = doc.ImageLayer(0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TChildForm* doc = NewDocument(200, 150, 2);
    ASSERT_NE(doc, nullptr);
    c.change(*form, *doc);
    TBitmap32& layer = *doc->ActiveLayer->Bitmap();
    CuBand(*doc, {10, 10, 60, 50}, 8);
    form->RunCommand("Cut1");
    const std::vector<TColor32> after = CuPixels(layer);
    CuDropFloating(*doc);
    doc->Undo();
    doc->Redo();
    EXPECT_EQ(CuPixels(layer), after);
  }
}

// Replicate of floating text with a shadow on the background writes the shadow beside the text;
// on an upper layer it lays the text over the pixels. Use region as a brush changes no pixel.
TEST_F(ClipboardUndo, ReplicatedTextWithItsShadowAndABrushRegionAreUndoneExactly) {
  for (const int32_t layers : {1, 2}) {
    SCOPED_TRACE(layers);
    TChildForm* doc = NewDocument(200, 150, layers);
    ASSERT_NE(doc, nullptr);
    TBitmap32& layer = *doc->ActiveLayer->Bitmap();
    layer.ShadowDistance = 30;
    doc->Host()->PressToolButton(tiPointer);
    // Text just left of and above a tile corner: its shadow falls into three more tiles.
    auto* text = new TBitmapLayer(doc->ImgView321->Layers());
    text->Bitmap()->SetSize(6, 4);
    text->Bitmap()->Clear(0xC00000FFu);
    text->Bitmap()->ShadowDirection = 4;
    text->Bitmap()->ShadowAlpha = 200;
    text->SetLocation({58, 58, 64, 62});
    doc->FloatingLayer = text;
    doc->TextLayerPending = true;
    const std::vector<TColor32> before = CuPixels(layer);
    form->RunCommand("SpeedButton38");
    const std::vector<TColor32> after = CuPixels(layer);
    ASSERT_NE(after, before);
    doc->TextLayerPending = false;
    CuDropFloating(*doc);
    doc->Undo();
    EXPECT_EQ(CuPixels(layer), before);
    doc->Redo();
    EXPECT_EQ(CuPixels(layer), after);

    CuBand(*doc, {20, 20, 90, 80}, 8);
    form->RunCommand("Copy1");
    ASSERT_NE(doc->FloatingLayer, nullptr);
    form->RunCommand("SpeedButton15");
    EXPECT_EQ(CuPixels(layer), after);
    doc->Undo();
    doc->Redo();
    EXPECT_EQ(CuPixels(layer), after);
  }
}

// Paste as new Selection fills the shared selection buffer with what it floats; Paste as new
// Layer reads the clipboard's picture straight into the floating selection: the same pixels and
// mask. A region goes by Cut as its outline (code 6) and by Copy as a mask picture (code 16).
TEST_F(ClipboardUndo, PasteAsNewLayerFloatsWhatPasteAsNewSelectionFloatsAndBuffers) {
  for (const char* command : {"Cut1", "Copy1"}) {
    SCOPED_TRACE(command);
    TChildForm* doc = NewDocument(200, 150, 1);
    ASSERT_NE(doc, nullptr);
    CuBand(*doc, {-30, -20, 140, 90}, 6);
    form->RunCommand(command);
    CuDropFloating(*doc);
    form->PaintingHost()->WorkImage().SetSize(0, 0);
    form->RunCommand("Pasteasnewselection1");
    ASSERT_NE(doc->FloatingLayer, nullptr);
    const TBitmap32& pasted = *doc->FloatingLayer->Bitmap();
    ASSERT_EQ(pasted.Width(), 170);
    const std::vector<TColor32> selection = CuPixels(pasted);
    EXPECT_EQ(CuPixels(form->PaintingHost()->WorkImage()), selection);
    EXPECT_EQ(form->PaintingHost()->WorkImage().Width(), 170);
    // The outline's corner is outside it: transparent; a point inside is opaque.
    EXPECT_EQ(pasted.GetPixel(169, 109) >> 24, 0u);
    EXPECT_EQ(pasted.GetPixel(85, 50) >> 24, 255u);
    CuDropFloating(*doc);
    const int32_t count = doc->ImageLayerCount();
    form->RunCommand("PasteasNewLayer1");
    EXPECT_EQ(doc->ImageLayerCount(), count + 1);
    ASSERT_NE(doc->FloatingLayer, nullptr);
    EXPECT_EQ(CuPixels(*doc->FloatingLayer->Bitmap()), selection);
  }
}

}  // namespace
}  // namespace brm
