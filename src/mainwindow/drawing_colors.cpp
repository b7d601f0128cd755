/*
 * Carries a changed drawing colour, or a changed colour depth, into what a document and its tool
 * box show. RecolourDocument hands the colour to the rubber band, the 3D object, the selected
 * layers and then either the pending text or the stamp, using TintBitmap where only a picture is
 * left to recolour. The other functions rebuild the gradient brush, the colour buttons and the pen
 * tip from the document's own fields, so those fields must be current before the calls.
 */
#include "mainwindow/drawing_colors.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/child_form.h"
#include "document/painting_host.h"
#include "document/text_typing.h"
#include "palettes/tool_box.h"
#include "raster/filters.h"
#include "raster/gradient_fill.h"
#include "raster/palette.h"
#include "raster/text_render.h"
#include "views/image32.h"

namespace brm {

namespace {

// The palette entry each colour button QelBtn1 .. QelBtn16 shows for a sixteen-colour document.
constexpr int32_t kButtonEntry[16] = {14, 9, 1, 4, 12, 10, 3, 0, 8, 13, 11, 7, 6, 5, 2, 15};

}  // namespace

// Only the brightest channel of the old pixel counts, so its hue is lost. With the tint (200, 100,
// 0), the pixel (64, 32, 16) has m = 64/255, about 0.251, and becomes (50, 25, 0).
void TintBitmap(TBitmap32& bitmap, uint8_t R, uint8_t G, uint8_t B) {
  // With R at 1, pixels whose brightest channel is 128 or more become (1, 0, 0) and darker ones
  // (0, 0, 0), so a black tint does not make every pixel pure black.
  if (R == 0 && G == 0 && B == 0) R = 1;
  const int64_t n = int64_t(bitmap.Width()) * bitmap.Height();
  TColor32* px = bitmap.Bits();
  for (int64_t i = 0; i < n; ++i) {
    const TColor32 c = px[i];
    const double m = double(std::max({(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu})) / 255.0;
    auto scaled = [m](uint8_t v) { return TColor32(std::nearbyint(v * m)); };
    px[i] = (c & 0xFF000000u) | scaled(R) << 16 | scaled(G) << 8 | scaled(B);
  }
  bitmap.Changed();
}

namespace {

void Tint(TBitmap32& bitmap, TColor color) {
  // TColor holds red in its low byte while TColor32 holds it in bits 16 to 23, so the channels are
  // taken apart here: 0x0000FF gives R = 255.
  TintBitmap(bitmap, uint8_t(color & 0xFF), uint8_t((color >> 8) & 0xFF), uint8_t((color >> 16) & 0xFF));
}

// A selected object takes the colours by its kind: lines and arrows both in the new colour,
// texts drawn again, a 3D object rendered again.
void RecolourObject(TChildForm& doc, TPaintingHost& painting, TBitmapLayer& layer, TColor color) {
  layer.Color1 = Color32(doc.LeftColor);
  layer.Color2 = Color32(doc.RightColor);
  layer.SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  TBitmap32& b = *layer.Bitmap();
  const TPaintingOptions& o = painting.Options();
  switch (layer.ObjectKind) {
    case 9:
    case 10:
    case 11: layer.Color1 = layer.Color2 = Color32(color); break;
    case 15: RenderText(b, 0, 0, layer.Text, 0, layer.Color1, layer.Color2, b.Hollow); break;
    case 16: {
      TRect bounds{};
      DrawFilledText(b, o.TextRadius, o.TextAngle, layer.Text, 1, layer.Color1, layer.Color2, false, bounds);
      break;
    }
    case 25: painting.Render3DObject(&doc, &layer); break;
    default: break;
  }
}

}  // namespace

bool RecolourDocument(TChildForm& doc, TPaintingHost& painting, bool left, TColor color, bool stampReplacesRight,
                      TBitmap32* stampPicture) {
  // Tabs above tabMask are left before anything is touched, the document's colours included.
  if (doc.TabIndex() > tabMask) return false;
  if (doc.RubberBand) doc.RubberBand->SetShapeColor(color);
  // This is the one branch that stores the colour in the document. The layers handled below read
  // LeftColor and RightColor as they stand, and use the argument only for lines, arrows and tints.
  if (TBitmapLayer* object = doc.Object3DLayer) {
    (left ? doc.LeftColor : doc.RightColor) = color;
    object->Color1 = Color32(doc.LeftColor);
    object->Color2 = Color32(doc.RightColor);
    painting.Render3DObject(&doc, object);
  }
  TLayerCollection* layers = doc.ImgView321->Layers();
  // Layer 0 is never recoloured. The cast gives null for layers of other types, and the floating
  // layer is left out because it has its own handling below.
  for (int32_t i = 1; i < layers->Count(); ++i) {
    auto* layer = dynamic_cast<TBitmapLayer*>(layers->Items(i));
    if (layer && layer->Selected() && layer != doc.FloatingLayer) RecolourObject(doc, painting, *layer, color);
  }
  // Pending text comes first: while it exists, the stamp is not tinted and the result is false.
  if (doc.FloatingLayer && doc.TextLayerPending) {
    doc.FloatingLayer->Color1 = Color32(doc.LeftColor);
    doc.FloatingLayer->Color2 = Color32(doc.RightColor);
    Tint(*doc.FloatingLayer->Bitmap(), color);
    // Text being typed is drawn again in the new colours; the word-wrapped mask keeps the tint.
    if (!doc.TypedText.empty() && doc.ToolTag(tiText) != 2) DrawFloatingText(doc, *doc.FloatingLayer);
  } else if (doc.StampOverlay && !stampReplacesRight && doc.ToolDown(tiStamp)) {
    Tint(*doc.StampOverlay->Bitmap(), color);
    if (stampPicture) stampPicture->Assign(doc.StampOverlay->Bitmap());
    return true;
  }
  return false;
}

void RefreshGradientBrush(TChildForm& doc, int32_t lineWidth) {
  TBitmap32& view = *doc.ImgView321->Bitmap();
  TPaintContext* ctx = doc.PaintContext();
  if (!view.UseGradient || !ctx || !ctx->Brush) return;
  if (!view.PatternBitmap) view.PatternBitmap = std::make_unique<TBitmap32>();
  TBitmap32& gradient = *view.PatternBitmap;
  // The style, angle and centre live on the bitmap that Assign is about to overwrite, so they are
  // saved first and put back before GradientFill, which both reads and writes that bitmap.
  const int32_t style = gradient.GradientStyle, angle = gradient.GradientAngle;
  const TPoint centre = gradient.GradientCenter;
  gradient.Assign(ctx->Brush);
  gradient.GradientStyle = style;
  gradient.GradientAngle = angle;
  gradient.GradientCenter = centre;
  const int32_t cx = int32_t(std::nearbyint(centre.X / 110.0 * lineWidth));
  const int32_t cy = int32_t(std::nearbyint(centre.Y / 100.0 * lineWidth));
  GradientFill(gradient, gradient, doc.LeftColor, doc.RightColor, cx, cy);
}

void UpdateColorButtons(TDockableForm& box, TChildForm& doc) {
  const int32_t code = doc.ColorDepthCode();
  // Only a two-colour document has its colours reset, with white as the right colour and black as
  // the left and stroke colours; at other depths the document is not changed.
  if (code == 0) {
    doc.RightColor = 0xFFFFFF;
    doc.LeftColor = 0;
    doc.StrokeColor = 0;
  }
  box.PaintBox2->setVisible(code == 2);
  box.Image6->setVisible(code == 3 || code == 4);
  // The buttons stand in two columns of eight rows, 12 pixels apart.
  auto buttonTop = [&box](int32_t number) { return box.Swatches[size_t(TDockableForm::SwatchOfButton(number))]->y(); };
  QWidget* paper = box.spSkinSpeedButton15;
  paper->move(paper->x(), code == 0 ? buttonTop(12) + 2 : buttonTop(7) + 14);
  for (int32_t number = 1; number <= 16; ++number) {
    const int32_t swatch = TDockableForm::SwatchOfButton(number);
    box.Swatches[size_t(swatch)]->setVisible(code != 0 || number == 8 || number == 16);
    // Button n holds palette entry (its place in the fixed colours' order) for sixteen colours.
    const TColor fixed = TDockableForm::SwatchColors[size_t(swatch)];
    // Button 1 shows palette entry 14 at code 1; buttons 8 and 16 map to entries 0 and 15. Other
    // depths use the fixed colours.
    box.SetSwatchColor(swatch, code == 1 ? PaletteIndexColor(kButtonEntry[number - 1]) : fixed);
  }
}

void ShowPenTip(TChildForm& doc, TBitmap32* variantTip, TColor color) {
  // The variant's tip is set before the brush is read, so the overlay takes its size and shape
  // from the new tip; null keeps the current brush.
  if (variantTip) doc.SetBrushBitmap(variantTip);
  TPaintContext* ctx = doc.PaintContext();
  if (!ctx || !ctx->Brush || !doc.BrushOverlay) return;
  TBitmap32& tip = *doc.BrushOverlay->Bitmap();
  tip.SetSize(ctx->Brush->Width(), ctx->Brush->Height());
  // The fill must come before IntensityToAlpha, since clearing afterwards would overwrite the
  // alpha taken from the brush.
  tip.Clear(Color32(color));
  IntensityToAlpha(tip, *ctx->Brush);
  doc.RepaintView();
}

}  // namespace brm
