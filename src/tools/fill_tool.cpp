// The fill tool ("Flood Fill", "Fill to Border", "Replace Color" by variant): fills at mouse-down
// on the active layer or, on the Mask tab, the mask, and records the undo state right after
// filling, on every tab. On the Objects tab the filled region becomes an object at mouse-up.
#include <algorithm>

#include "document/document_host.h"
#include "raster/effects.h"
#include "raster/filters.h"
#include "raster/tolerance_fill.h"
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

enum : int32_t { fillFlood = 0, fillToBorder = 1, fillReplace = 2 };

bool Inside(const TBitmap32& b, const TPoint& p) { return p.X >= 0 && p.Y >= 0 && p.X < b.Width() && p.Y < b.Height(); }

// Every fully transparent pixel takes the paper colour, still at alpha 0, so that the similarity
// test of an upper layer compares the paper colour there.
void TransparentToPaper(TBitmap32& b, TColor32 paper) {
  TColor32* px = b.Bits();
  const int64_t n = int64_t(b.Width()) * b.Height();
  const TColor32 to = paper & 0x00FFFFFFu;
  for (int64_t i = 0; i < n; ++i)
    if ((px[i] >> 24) == 0) px[i] = to;
}

// The gradient or texture fill: the region of similar colour is collected first; a region at
// least two pixels wide and high then takes the fill picture, a thinner one only the pressed pixel.
void PatternFill(TEditTarget& t, TBitmap32& T, const TPoint& p, double tolerance, double keep) {
  const TPaintingOptions& o = t.Painting->Options();
  TBitmap32 B, W;
  B.Assign(&T);
  W.Assign(&T);
  ToleranceFill(W, B, p.X, p.Y, t.StrokeColor, WinColor(B.GetPixel(p.X, p.Y)), tolerance, 0.1, keep, fmRegion, "");
  B.Assign(&T);
  W.SetSize(T.Width(), T.Height());
  AlphaToGrayscale(W, T);
  const TFillRegionBox box = FillRegionBox();
  if (box.MaxX - box.MinX >= 2 && box.MaxY - box.MinY >= 2)
    ToleranceFill(W, B, p.X, p.Y, t.LeftColor, WinColor(B.GetPixel(p.X, p.Y)), tolerance, 0.1, keep, fmGradient,
                  o.FillImage);
  else
    B.SetPixel(p.X, p.Y, (B.GetPixel(p.X, p.Y) & 0xFF000000u) | (Color32(t.StrokeColor) & 0x00FFFFFFu));
  T.Assign(&B);
  if (t.TabIndex() != tabMask) IntensityToAlpha(T, W);
}

// The styled fill ("RGB (normal)", "Hue ", "Saturation", "Image", "Darken", "Lighten"). Below
// full intensity, or from a transparent pixel, the filled region takes the intensity as its alpha:
// the region is the one the colour fill reached, so that pixels of equal alpha elsewhere keep it.
void StyledFill(TEditTarget& t, TBitmap32& T, const TPoint& p, double tolerance, double keep, int32_t intensity) {
  const TPaintingOptions& o = t.Painting->Options();
  const int32_t style = o.FillStyle;
  const bool colourStyle = style == fmColor || style == fmImage;
  const TColor fill = colourStyle ? t.StrokeColor : t.LeftColor;
  const double k = colourStyle ? keep : 0.5;
  const TColor seed = WinColor(T.GetPixel(p.X, p.Y));
  const bool setAlpha = (T.GetPixel(p.X, p.Y) >> 24) == 0 || intensity < 255;
  // The region, white on black, before the colours change.
  TBitmap32 region;
  TFillRegionBox box;
  if (setAlpha) {
    region.Assign(&T);
    TBitmap32 unused;
    ToleranceFill(unused, region, p.X, p.Y, fill, seed, tolerance, 0.1, k, fmRegion, "");
    box = FillRegionBox();
  }
  // The fill keeps every alpha byte; the picture fill also marks what it filled on the grey
  // picture of the alpha channel, which becomes opaque there.
  TBitmap32 W;
  if (style == fmImage) AlphaToGrayscale(W, T);
  ToleranceFill(W, T, p.X, p.Y, fill, seed, tolerance, 0.1, k, uint8_t(style), o.FillImage);
  if (style == fmImage) IntensityToAlpha(T, W);
  if (!setAlpha) return;
  const TColor32 a = TColor32(std::clamp(intensity, 0, 255)) << 24;
  for (int32_t y = box.MinY; y < box.MaxY; ++y) {
    TColor32* px = T.ScanLine(y);
    const TColor32* in = region.ScanLine(y);
    for (int32_t x = box.MinX; x < box.MaxX; ++x)
      if (in[x] & 0x00FFFFFFu) px[x] = (px[x] & 0x00FFFFFFu) | a;
  }
  T.Changed();
}

void FillDown(TEditTarget& t, const TToolGesture& g) {
  t.Modified = true;
  const TPoint p = g.P;
  TBitmap32* layer = t.ActiveLayer->Bitmap();
  const TPaintingOptions& o = t.Painting->Options();
  const int32_t intensity = t.Host()->Settings().Intensity;
  switch (t.ToolTag(tiFill)) {
    case fillToBorder:
      if (Inside(*layer, p)) FloodFill(*layer, p.X, p.Y, t.StrokeColor);
      t.RepaintView();
      break;
    case fillReplace:
      if (Inside(*layer, p)) {
        layer->BlendMode = o.FillBlendIndex < 0 ? 0 : o.FillBlendIndex;
        const TColor other = t.StrokeColor == t.LeftColor ? t.RightColor : t.LeftColor;
        BlendFill(*layer, layer->GetPixel(p.X, p.Y), Color32(t.StrokeColor), Color32(other), o.ColorSimilarity,
                  o.ObjectHollow ? 256 : intensity);
      }
      t.RepaintView();
      break;
    case fillFlood: {
      if (t.TabIndex() == tabObjects) break;
      TBitmap32* T = t.PaintTarget();
      if (!T || !Inside(*T, p)) break;
      if (!t.ActiveIsBottomLayer()) TransparentToPaper(*layer, t.Host()->Settings().PaperColor);
      const double tolerance = o.ColorSimilarity / 100.0, keep = (255 - intensity) / 255.0;
      const TBitmap32* draw = t.DrawBitmap();
      if (draw->UseGradient || draw->UsePattern)
        PatternFill(t, *T, p, tolerance, keep);
      else
        StyledFill(t, *T, p, tolerance, keep, intensity);
      t.DrawBitmap()->Assign(layer);
      t.ViewChanged();
      break;
    }
    default: break;
  }
  t.SaveUndo();
}

void FillUp(TEditTarget& t, const TToolGesture& g) {
  if (t.TabIndex() != tabObjects) return;
  t.FillRegionToObject(g.P.X, g.P.Y);
  t.Host()->ProcessMessages();
}

// The option bar, overlays and cursor of the tool.
void FillPanels(int32_t variant, TToolPanels& p) {
  p.NoMouseCursor = 777;
  p.FillPanelClient = true;
  p.FillPanel = variant != 1;
  p.TransPanel = true;
}

}  // namespace

const TToolHandlers& FillToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = FillDown, .MouseUp = FillUp, .Panels = FillPanels, .NoUndoAfterGesture = true};
  return h;
}

}  // namespace brm
