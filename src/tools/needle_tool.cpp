// The colour extracter ("Color Extractor", "Paper Color Extractor" by variant): a click picks the
// colour under the pointer as shown in the view (the mask on the Mask tab); every move shows the
// colour's read-out. With any tool, Alt at mouse-down picks from the picture being edited.
#include <cstdio>

#include "document/document_host.h"
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

enum : int32_t { pickDrawing = 0, pickPaper = 1 };

// The picked colour becomes the button's drawing colour, with the main window's full update.
void TakeColor(TEditTarget& t, TMouseButton button, TColor32 c) {
  const TColor color = WinColor(c);
  if (button == mbRight) {
    t.RightColor = color;
    t.Host()->SetDrawingColor(dcRight, color);
  } else {
    t.LeftColor = color;
    t.Host()->SetDrawingColor(dcLeft, color);
  }
}

// The Alt pick: the paper colour, or the button's colour from the mask (Mask tab) or the picture.
void AltPick(TEditTarget& t, const TToolGesture& g) {
  const TBitmap32* draw = t.DrawBitmap();
  if (t.ToolTag(tiNeedle) == pickPaper) {
    t.Host()->SetPaperColor(draw->GetPixelS(g.P.X, g.P.Y));
    return;
  }
  const TBitmap32* from = t.TabIndex() == tabMask && t.MaskBitmap ? t.MaskBitmap.get() : draw;
  TakeColor(t, g.Button, from->GetPixelS(g.P.X, g.P.Y));
}

// The tool's click reads what the view shows (objects and overlays included) outside the Mask tab.
void NeedleDown(TEditTarget& t, const TToolGesture& g) {
  t.Host()->ProcessMessages();
  if (t.ToolTag(tiNeedle) == pickPaper) {
    t.Host()->SetPaperColor(t.DisplayPixel(g.X, g.Y));
    return;
  }
  if (t.TabIndex() == tabMask && t.MaskBitmap)
    TakeColor(t, g.Button, t.MaskBitmap->GetPixelS(g.P.X, g.P.Y));
  else
    TakeColor(t, g.Button, t.DisplayPixel(g.X, g.Y));
}

void NeedleHover(TEditTarget& t, const TToolGesture& g) {
  const TColor32 c = t.DrawBitmap()->GetPixelS(g.P.X, g.P.Y);
  t.Painting->SetStatusText(2, ColorReadout(c, t.Painting->Options().StatusIsHex));
}

// The option bar, overlays and cursor of the tool.
void NeedlePanels(int32_t, TToolPanels& p) { p.NoMouseCursor = 774; }

}  // namespace

std::string ColorReadout(TColor32 c, bool hex) {
  const unsigned r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  char text[40];
  std::snprintf(text, sizeof text, hex ? "R:%02X G:%02X B:%02X" : "R:%u G:%u B:%u", r, g, b);
  return text;
}

const TToolHandlers& NeedleToolHandlers() {
  static const TToolHandlers h{
      .MouseDown = NeedleDown, .Hover = NeedleHover, .AltPick = AltPick, .Panels = NeedlePanels};
  return h;
}

}  // namespace brm
