// Typing into a document: characters go into the selected text objects of the tab, become glyph
// objects in the text tool's "Polygon" variant, or are typed into the floating text layer; the
// sizing routines fit text layers and text objects to their text.
#include "document/text_typing.h"

#include <algorithm>
#include <memory>

#include "document/document_host.h"
#include "document/edit_target.h"
#include "document/painting_host.h"
#include "document/tool_state.h"
#include "platform/arith.h"
#include "raster/color32.h"
#include "raster/glyph_outline.h"
#include "raster/text_render.h"

namespace brm {

namespace {

const char* const kCircleAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Glyph objects hold at most this many stroke points (indices 0 to 999); the closing point
// follows them.
constexpr int32_t kGlyphPoints = 1000;

bool IsTextObject(const TBitmapLayer& layer) { return layer.ObjectKind == 15 || layer.ObjectKind == 16; }

const TPaintingOptions& TextOptions(TEditTarget& doc) {
  static const TPaintingOptions none{};
  return doc.Painting ? doc.Painting->Options() : none;
}

int32_t TextVariant(const TEditTarget& doc) { return doc.Host() ? doc.ToolTag(tiText) : 0; }

void FitLocation(TBitmapLayer& layer) {
  const TFloatRect l = layer.Location();
  const TBitmap32& b = *layer.Bitmap();
  layer.SetLocation({l.Left, l.Top, l.Left + float(b.Width()), l.Top + float(b.Height())});
}

// The text font (the font dialog's name and size over the drawing style's font) and the
// extrusion offsets of the bitmap's depth and direction.
void TakeTextFont(TEditTarget& doc, TBitmap32& b) {
  const TCanvasFont& chosen = TextOptions(doc).Font;
  if (TBitmap32* style = doc.DrawBitmap()) {
    style->Font().Assign(chosen);
    b.SetFont(style->Font());
  }
  b.Font().SetName(chosen.Name);
  b.Font().SetSize(chosen.Size);
  const TExtrusion e = ExtrusionOf(b.TextExtrudeDir, b.TextExtrudeDepth);
  b.TextExtrudeOffset[0] = e.OffsetX;
  b.TextExtrudeOffset[1] = e.OffsetY;
}

TRect RoundedLocation(const TBitmapLayer& layer) {
  const TFloatRect& l = layer.Location();
  return {Round(l.Left), Round(l.Top), Round(l.Right), Round(l.Bottom)};
}

}  // namespace

// ---------------------------------------------------------------- shared routines

TSize TextLineMeasure(TBitmap32& b, const std::string& text, TSize start) {
  int32_t w = start.cx, h = start.cy;
  size_t from = 0;
  std::string last;
  while (from < text.size()) {
    const size_t cr = text.find('\r', from);
    const size_t end = cr == std::string::npos ? text.size() : cr + 1;
    last = text.substr(from, end - from);
    w = std::max(w, CachedTextExtent(b, last + " ").cx);
    h += CachedTextExtent(b, last).cy;
    from = end;
  }
  if (!text.empty() && text.back() == '\r') h += CachedTextExtent(b, last).cy;
  return {w, h};
}

TSize TextCircleMeasure(TBitmap32& b, int32_t radius, int32_t angle, TColor32 left, TColor32 right) {
  TRect a{};
  DrawFilledText(b, radius, angle, kCircleAlphabet, 1, left, right, true, a);
  // The text is drawn about the bitmap's centre, so the box reaches as far from the centre on
  // each side as the letters reach on the farther one: on a circle the alphabet does not go round
  // (a large radius), its letters' box lies mostly above or below the centre, and a box only as
  // high as the letters would leave the text near the top of the circle outside the bitmap.
  const int32_t cx = b.Width() / 2, cy = b.Height() / 2;
  const int32_t across = std::max(cx - a.Left, a.Right - cx), down = std::max(cy - a.Top, a.Bottom - cy);
  return {2 * CachedTextExtent(b, "MI").cx + 2 * std::max(across, 0),
          2 * CachedTextExtent(b, "Mg").cy + 2 * std::max(down, 0)};
}

void SizeTextLayer(TBitmapLayer& layer, TSize size) {
  layer.Bitmap()->SetSize(std::max(size.cx, 0), std::max(size.cy, 0));
  const TFloatRect l = layer.Location();
  layer.SetLocation({l.Left, l.Top, l.Left + float(std::max(size.cx, 0)), l.Top + float(std::max(size.cy, 0))});
}

void RenderNormalText(TBitmapLayer& layer, const std::string& text, TColor32 textColor, TColor32 second, bool hollow) {
  TBitmap32& b = *layer.Bitmap();
  if (b.Empty()) b.SetSize(1, 1);
  RenderText(b, 0, 0, text, 0, textColor, second, hollow);
  if (b.TextExtrude) RenderText(b, 0, 0, text, 0, textColor, second, hollow);
  FitLocation(layer);
}

void RenderRoundedText(TBitmapLayer& layer, const std::string& text, int32_t radius, int32_t angle, TColor32 textColor,
                       TColor32 second) {
  TRect bounds{};
  DrawFilledText(*layer.Bitmap(), radius, angle, text, 1, textColor, second, false, bounds);
}

void RepaintObject(TBitmapLayer& layer) {
  layer.SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  layer.Changed();
}

void KeepSource(TBitmapLayer& layer) {
  if (!layer.BaseBitmap) layer.BaseBitmap = std::make_unique<TBitmap32>();
  layer.BaseBitmap->Assign(layer.Bitmap());
}

namespace {

// The typed text drawn into the prepared floating layer by the text tool's variant.
void RenderFloatingText(TEditTarget& doc, TBitmapLayer& layer) {
  const TPaintingOptions& o = TextOptions(doc);
  TBitmap32& b = *layer.Bitmap();
  const TColor32 left = Color32(doc.LeftColor), right = Color32(doc.RightColor);
  switch (TextVariant(doc)) {
    case 1:
      b.Hollow = o.ObjectHollow;
      RenderRoundedText(layer, doc.TypedText, o.TextRadius, o.TextAngle, left, right);
      break;
    case 2: RenderTextMask(b, doc.TypedText, 2, left, right, o.ObjectHollow); break;
    default: RenderNormalText(layer, doc.TypedText, left, right, o.ObjectHollow); break;
  }
  layer.SetLayerOptions(LOB_VISIBLE | LOB_MOUSE_EVENTS);
  layer.Changed();
}

}  // namespace

void DrawFloatingText(TEditTarget& doc, TBitmapLayer& layer) {
  doc.PrepareTextLayer(layer, doc.TypedText, TextVariant(doc) == 1);
  RenderFloatingText(doc, layer);
}

void AppendCharacter(std::string& text, uint32_t c) {
  if (c < 0x80) {
    text += char(c);
  } else if (c < 0x800) {
    text += char(0xC0 | (c >> 6));
    text += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += char(0xE0 | (c >> 12));
    text += char(0x80 | ((c >> 6) & 0x3F));
    text += char(0x80 | (c & 0x3F));
  } else {
    text += char(0xF0 | ((c >> 18) & 0x07));
    text += char(0x80 | ((c >> 12) & 0x3F));
    text += char(0x80 | ((c >> 6) & 0x3F));
    text += char(0x80 | (c & 0x3F));
  }
}

void RemoveLastCharacter(std::string& text) {
  if (text.empty()) return;
  size_t n = text.size() - 1;
  while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
  text.erase(n);
}

// ---------------------------------------------------------------- sizing

void TEditTarget::PrepareTextLayer(TBitmapLayer& layer, const std::string& text, bool rounded) {
  TBitmap32& b = *layer.Bitmap();
  TakeTextFont(*this, b);
  TSize size{};
  if (rounded) {
    const TPaintingOptions& o = TextOptions(*this);
    size = TextCircleMeasure(b, o.TextRadius, o.TextAngle, Color32(LeftColor), Color32(RightColor));
  } else {
    const TSize start = text.empty() ? TSize{CachedTextExtent(b, " ").cx, CachedTextExtent(b, "Mg").cy} : TSize{0, 0};
    size = TextLineMeasure(b, text, start);
    if (b.TextExtrude) size.cx += b.TextExtrudeOffset[0], size.cy += b.TextExtrudeOffset[1];
  }
  SizeTextLayer(layer, size);
}

void TEditTarget::RenderTextLayer() {
  if (TBitmap32* draw = DrawBitmap()) draw->Font().Assign(TextOptions(*this).Font);
  if (TabIndex() == tabObjects) {
    // Each text object is fitted to its own text; other objects keep their pictures.
    for (TBitmapLayer* layer : SelectedObjects())
      if (IsTextObject(*layer)) PrepareTextLayer(*layer, layer->Text, layer->ObjectKind == 16);
    return;
  }
  // Only a floating text has a text to fit: a floating cut-out keeps its pixels.
  if (FloatingLayer && TextLayerPending) PrepareTextLayer(*FloatingLayer, TypedText, TextVariant(*this) == 1);
}

void TEditTarget::MeasureText(TBitmap32& Bitmap, const std::string& Text, TRect& Rect, int32_t Kind) {
  TSize size = TextLineMeasure(Bitmap, Text, {0, 0});
  if (Kind == 16) {
    const TPaintingOptions& o = TextOptions(*this);
    size = TextCircleMeasure(Bitmap, o.TextRadius, o.TextAngle, Color32(LeftColor), Color32(RightColor));
  }
  Bitmap.SetSize(std::max(size.cx, 0), std::max(size.cy, 0));
  Rect.Right = Rect.Left + Bitmap.Width();
  Rect.Bottom = Rect.Top + Bitmap.Height();
}

// ---------------------------------------------------------------- glyph objects

TBitmapLayer* TEditTarget::AddGlyphObject(uint32_t c, bool objectsTab) {
  TLayerCollection* layers = ViewLayers();
  TBitmap32* draw = DrawBitmap();
  if (!layers || !draw || !Painting || !Host()) return nullptr;
  const TPaintingOptions& o = Painting->Options();
  const TDocumentSettings& s = Host()->Settings();
  // The converter draws at three times the text size; k scales its units back to pixels.
  const int32_t S = std::max(1, o.Font.Size);
  TTTFToVectorConverter& converter = Painting->GlyphConverter();
  TCanvasFont font = o.Font;
  font.Size = 3 * S;
  font.Height = 0;
  converter.SetFont(font);
  const int32_t k = std::max(1, Round(100.0 / double(converter.Font().Size > 0 ? converter.Font().Size : 3 * S) * 5));
  // Characters beyond ASCII are looked up by their Unicode value.
  if (c > 0xFFFF) return nullptr;
  converter.SetUNICODE(c >= 0x80);
  const std::unique_ptr<TStrokeCollection> outline = converter.CharacterOutline(c);
  // A character without an outline makes no object and moves nothing.
  if (!outline || outline->Count() == 0) return nullptr;

  auto* layer = new TBitmapLayer(layers);
  layer->SetSelected(objectsTab);
  layer->LineWidth = s.LineWidth;
  layer->SnapToGrid = o.SnapToGridItem;
  layer->GridX = o.GridX;
  layer->GridY = o.GridY;

  auto map = [&](int32_t x, int32_t y) {
    return TPoint{x / k + StartPoint.X + TextAdvance, 3 * S + StartPoint.Y - y / k};
  };
  const int32_t contours = std::min(outline->ContourCount(), kMaxStrokes);
  layer->StrokeCount = uint32_t(contours);
  layer->StrokeLengths.fill(0);
  int32_t minX = 32000, minY = 32000, maxX = 0, maxY = 0;
  int32_t g = 0;
  TStrokeRecord last{};
  bool any = false;
  for (int32_t n = 0; n < contours; ++n) {
    const int32_t first = outline->FirstStrokeOfContour(n);
    const int32_t count = outline->ContourStrokeCount(n);
    int32_t kept = 0;
    for (int32_t i = 0; i < count && g < kGlyphPoints; ++i) {
      TStrokeRecord r;
      outline->GetStroke(first + i, r);
      const TPoint p = map(r.x1, r.y1);
      layer->Points[size_t(g)] = p;
      layer->BasePoints[size_t(g)] = p;
      layer->PointsF[size_t(g)] = {double(p.X), double(p.Y)};
      minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
      minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
      last = r;
      any = true;
      ++g;
      ++kept;
    }
    layer->StrokeLengths[size_t(n)] = kept;
  }
  if (!any) {
    delete layer;
    return nullptr;
  }
  // The closing point belongs to no stroke.
  const TPoint end = map(last.x2, last.y2);
  layer->Points[size_t(g)] = end;
  layer->BasePoints[size_t(g)] = end;
  layer->PointsF[size_t(g)] = {double(end.X), double(end.Y)};
  layer->PointCount = g;

  layer->ShapeCode = Host()->OptionBar().Get(osComboBox8).ItemIndex == 1 ? 8 : 7;
  layer->ObjectKind = 12;
  layer->Zoom = Zoom;
  layer->OwnTab = layer->CurrentTab = objectsTab ? tabObjects : TabIndex();
  layer->SetLocation({float(minX), float(minY), float(maxX), float(maxY)});
  layer->Color1 = Color32(LeftColor);
  layer->Color2 = Color32(RightColor);
  layer->SetScaled(true);
  layer->Scale = double(ObjectScale);
  layer->Angle = double(ObjectAngle);
  const TPoint scroll = ScrollPosition();
  layer->ScrollX = scroll.X;
  layer->ScrollY = scroll.Y;
  TextAdvance += draw->TextWidth(" ") + (maxX - minX);
  if (!objectsTab) layer->SetOpacity(s.Intensity);

  // The fill style of the drawing style, which carries the brush style chosen.
  TBitmap32& b = *layer->Bitmap();
  b.UsePattern = draw->UsePattern;
  b.Hollow = draw->Hollow;
  b.PatternFile = draw->PatternFile;
  b.UseGradient = draw->UseGradient;
  const TBitmap32& gradientFrom = draw->PatternBitmap ? *draw->PatternBitmap : *draw;
  TBitmap32* gradientTo = objectsTab ? b.PatternBitmap.get() : &b;
  if (gradientTo) {
    gradientTo->GradientStyle = gradientFrom.GradientStyle;
    gradientTo->GradientAngle = gradientFrom.GradientAngle;
    gradientTo->GradientCenter = gradientFrom.GradientCenter;
  }

  layer->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  AttachObjectLayerEvents(*layer);
  // Past the picture's right edge the next glyph starts again under the first.
  if (draw->Width() < TextAdvance) TextAdvance = 0;
  return layer;
}

// ---------------------------------------------------------------- typing

void TEditTarget::FormKeyPress(uint32_t Key) {
  const int32_t tab = TabIndex();
  const TPaintingOptions& o = TextOptions(*this);
  const TColor32 L32 = Color32(LeftColor), R32 = Color32(RightColor);

  // The selected text objects of the tab each take the key.
  bool treated = false;
  if (TLayerCollection* layers = ViewLayers()) {
    for (int32_t i = 0; i < layers->Count(); ++i) {
      auto* layer = dynamic_cast<TBitmapLayer*>(layers->Items(i));
      if (!layer || !layer->Selected() || layer->OwnTab != tab || !IsTextObject(*layer)) continue;
      TypedText = layer->Text;
      if (Key == 8)
        RemoveLastCharacter(TypedText);
      else
        AppendCharacter(TypedText, Key);
      TBitmap32& b = *layer->Bitmap();
      TRect r = RoundedLocation(*layer);
      MeasureText(b, TypedText, r, layer->ObjectKind);
      layer->SetLocation({float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)});
      if (layer->ObjectKind == 15) {
        RenderText(b, 0, 0, TypedText, 0, L32, R32, b.Hollow);
        KeepSource(*layer);
      } else {
        b.Hollow = o.ObjectHollow;
        TRect bounds{};
        DrawFilledText(b, o.TextRadius, o.TextAngle, TypedText, 1, L32, R32, false, bounds);
      }
      layer->Text = TypedText;
      RepaintObject(*layer);
      treated = true;
    }
  }
  if (treated) {
    RepaintView();
    return;
  }

  const int32_t variant = TextVariant(*this);
  const int32_t size = std::max(1, o.Font.Size);
  // Glyph text: a blank moves on by the font size, Backspace removes nothing, any other
  // character becomes a glyph object.
  auto glyphStep = [&](bool objectsTab) {
    delete FloatingLayer;
    FloatingLayer = nullptr;
    TextLayerPending = true;
    if (Key == ' ')
      TextAdvance += size;
    else if (Key != 8)
      AddGlyphObject(Key, objectsTab);
    RepaintView();
  };
  if (variant == 2 && tab == tabObjects) glyphStep(true);
  if (tab != tabImage && tab != tabMask) return;
  if (!TextLayerPending) {
    if (!Host()) return;
    if (Key == 27) Host()->RunCommand("Delete1");
    if (Key == 13) Host()->RunCommand("SpeedButton5");
    return;
  }

  // Typing into the text layer.
  if (Key == 8 || Key == 27)
    RemoveLastCharacter(TypedText);
  else
    AppendCharacter(TypedText, Key);
  if (variant == 2 && ToolDown(tiPointer)) {
    glyphStep(false);
  } else if (FloatingLayer) {
    RenderTextLayer();
    TBitmap32& b = *FloatingLayer->Bitmap();
    b.SetDrawMode(dmBlend);
    if (const TBitmap32* draw = DrawBitmap(); draw && draw->PatternBitmap) {
      b.GradientAngle = draw->PatternBitmap->GradientAngle;
      b.GradientStyle = draw->PatternBitmap->GradientStyle;
      b.GradientCenter = draw->PatternBitmap->GradientCenter;
      b.UseGradient = draw->UseGradient;
      b.UsePattern = draw->UsePattern;
      b.PatternFile = draw->PatternFile;
    }
    RenderFloatingText(*this, *FloatingLayer);
    RepaintView();
  } else if ((Key == '+' || Key == '-') && Host()) {
    TDocumentSettings& s = Host()->Settings();
    // Kept within the line widths the program offers.
    s.LineWidth = std::clamp(Key == '+' ? s.LineWidth * 2 : s.LineWidth / 2, 1, 300);
    if (TBitmap32* draw = DrawBitmap()) draw->Setlinewidth(uint16_t(s.LineWidth));
    Host()->SetLineWidthField(s.LineWidth);
  }
}

}  // namespace brm
