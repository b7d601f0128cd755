// The document's mouse surface: the three handlers of PaintBox1 with the point mapping, the
// modifier rules, the status texts, the overlays that follow the cursor and the modified and undo
// rules. Each step hands the tool's own part to the handlers of the tool that is down (the tool
// table).
#include <QCursor>
#include <QPainter>
#include <QPen>
#include <QToolButton>
#include <string>

#include "document/child_form.h"
#include "document/mouse_mapping.h"
#include "document/painting_host.h"
#include "document/rubber_bands.h"
#include "document/tool_state.h"
#include "document/tool_table.h"
#include "platform/arith.h"
#include "raster/filters.h"
#include "shared/controls/ruler.h"
#include "views/image32.h"

namespace brm {

namespace {

constexpr TCursor crAltPick = 774;  // cursor of the interface set shown while Alt is held

TColor32 Opaque(TColor c) { return Color32(c); }

}  // namespace

TBitmap32* TChildForm::DrawBitmap() const { return ImgView321->Bitmap(); }
void TChildForm::ViewChanged() { ImgView321->Changed(); }
void TChildForm::RepaintSurface() { PaintBox1->update(); }
int32_t TChildForm::SurfaceWidth() const { return PaintBox1->width(); }
int32_t TChildForm::SurfaceHeight() const { return PaintBox1->height(); }

TPoint TChildForm::MapWindowPoint(int32_t X, int32_t Y, TShiftState Shift, bool altRound) {
  TPaintingOptions& o = Painting->Options();
  const TPoint scroll = ScrollPosition();
  TPoint p{WindowToImage(X, scroll.X, Zoom), WindowToImage(Y, scroll.Y, Zoom)};
  if (o.SnaptoGrid1) {
    // A grid spacing of 0 is stored as 1 before it divides.
    if (o.GridX <= 0) o.GridX = 1;
    if (o.GridY <= 0) o.GridY = 1;
    p.X = SnapToGridStep(p.X, o.GridX);
    p.Y = SnapToGridStep(p.Y, o.GridY);
  }
  if (altRound && (Shift & ssAlt)) {
    p.X = AltRound(p.X, StartPoint.X);
    p.Y = AltRound(p.Y, StartPoint.Y);
  }
  return p;
}

void TChildForm::PaintBox1MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (!Painting || !ActiveLayer) return;
  TPaintingOptions& o = Painting->Options();
  TDocumentSettings& s = Host_->Settings();
  TBitmap32* draw = ImgView321->Bitmap();
  TPaintContext* ctx = PaintContext();
  const bool alt = (Shift & ssAlt) != 0;
  const int32_t tab = TabIndex();

  // Prologue.
  if (o.NoCursor) PaintBox1->setCursor(Qt::BlankCursor);
  // Shapes and selections grow from the pressed point with Shift held or the menu item ticked.
  o.DrawfromCenter1 = (Shift & ssShift) != 0 || o.DrawFromCenterTick;
  o.DrawSquare1 = (Shift & ssCtrl) != 0;
  draw->Assign(ActiveLayer->Bitmap());
  draw->FadeLevel = s.Intensity;
  // The system's cursor clip has no Qt form: the surface keeps the mouse while a button is held.
  if (PaintBox1->isVisible()) PaintBox1->grabMouse();
  draw->BrushStamp = nullptr;
  if (Button == mbLeft) {
    StrokeColor = LeftColor;
    draw->PenColor = Opaque(RightColor);
  } else {
    StrokeColor = RightColor;
    draw->PenColor = Opaque(LeftColor);
  }
  if (LightLayer) {
    LightLayer->SetLayerOptions(LightLayer->LayerOptions() & ~(LOB_MOUSE_EVENTS | LOB_VISIBLE));
  }
  draw->RandomRotate = o.RandomlyRotateBrush;
  draw->ToolFlag = false;
  const TPoint p = MapWindowPoint(X, Y, Shift, false);
  const bool plainEraser = ToolDown(tiErase) && ToolTag(tiErase) == 0;
  if (s.LineWidth < 2 && ctx) {
    const TColor32 one = plainEraser ? 0x00FFFFFFu : 0xFFFFFFFFu;
    for (TBitmap32* b : {ctx->Brush, ctx->Stamp}) {
      if (b && !b->Empty()) b->SetPixel(0, 0, one);
    }
  }
  DownPoint = StartPoint = LastPoint = p;
  const bool channelEraser = ToolDown(tiErase) && ToolTag(tiErase) == 2;
  const bool colorEraser = ToolDown(tiErase) && ToolTag(tiErase) == 1;
  if (ctx && ctx->Work3 && ((o.UpdateAfterEveryOperation && !channelEraser) || colorEraser)) {
    const TBitmap32* src = tab == tabMask && MaskBitmap ? MaskBitmap.get() : ActiveLayer->Bitmap();
    ctx->Work3->Assign(src);
    if (GlobalMask) {
      GlobalMask->SetSize(src->Width(), src->Height());
      AlphaToGrayscale(*GlobalMask, *ctx->Work3);
    }
  }

  // The tool's part.
  const TToolHandlers& tool = ToolTable().Of(DownTool());
  const TToolGesture gesture{Button, Shift, X, Y, p, p};
  if (alt) {
    if (const TToolHandlers& picker = ToolTable().Of(tiNeedle); picker.AltPick) picker.AltPick(*this, gesture);
  } else if (tool.MouseDown)
    tool.MouseDown(*this, gesture);

  // Epilogue.
  if (!alt) MouseIsDown = true;
  if (tool.AfterMouseDown) tool.AfterMouseDown(*this, gesture);
  if (o.Fade > 0) {
    draw->FadeOn = true;
    draw->DabFadeLevel = s.Intensity;
    draw->FadeStep = (long double)o.Fade / 1000;
  } else {
    draw->FadeOn = false;
  }
}

void TChildForm::PaintBox1MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (!Painting) return;
  TPaintingOptions& o = Painting->Options();
  TDocumentSettings& s = Host_->Settings();
  const int32_t tab = TabIndex();

  if (!o.NoCursor) ApplyCursorOfTool();
  RsRuler1->SetHairLinePos(X);
  RsRuler2->SetHairLinePos(Y);
  // Drawing from the centre: the anchor mirrors the previous point through the down point.
  if (MouseIsDown && o.DrawfromCenter1) StartPoint = CentreMirror(DownPoint, LastPoint);
  TPoint p = MapWindowPoint(X, Y, Shift, false);
  const TPoint unrounded = p;
  if (Shift & ssAlt) {
    p.X = AltRound(p.X, StartPoint.X);
    p.Y = AltRound(p.Y, StartPoint.Y);
  }
  Painting->SetStatusText(1, "X:" + std::to_string(p.X) + " Y:" + std::to_string(p.Y));
  const int32_t toolId = DownTool();
  const TToolHandlers& tool = ToolTable().Of(toolId);
  const TToolGesture gesture{mbLeft, Shift, X, Y, p, unrounded};
  if (tool.Hover) tool.Hover(*this, gesture);
  if (MouseIsDown && ActiveLayer && tool.MouseMove) tool.MouseMove(*this, gesture);

  // The brush outline follows the pointer.
  const bool outlineTool = tool.ShowsBrushOutline && tool.ShowsBrushOutline(ToolTag(toolId));
  if (tab != tabInternet && s.ShowShadow && outlineTool && BrushOverlay) {
    const TBitmap32* b = BrushOverlay->Bitmap();
    const float left = float(p.X - b->Width() / 2), top = float(p.Y - b->Height() / 2);
    const TFloatRect& l = BrushOverlay->Location();
    BrushOverlay->SetLocation({left, top, left + (l.Right - l.Left), top + (l.Bottom - l.Top)});
  }
  LastPoint = p;
  if (SpeedButton1 && SpeedButton1->isChecked()) PaintBox2Paint();
  if (Shift & ssAlt) {
    if (const QCursor* qc = RegisteredCursor(crAltPick)) PaintBox1->setCursor(*qc);
  }
}

void TChildForm::PaintBox1MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (!Painting) return;
  TPaintingOptions& o = Painting->Options();
  TDocumentSettings& s = Host_->Settings();
  TBitmap32* draw = ImgView321->Bitmap();
  TPaintContext* ctx = PaintContext();
  const int32_t tab = TabIndex();

  // Prologue.
  if (draw->FadeOn) {
    draw->FadeOn = false;
    if (ctx) ctx->Alpha = s.Intensity;
  }
  draw->ShadowAlpha = o.ShadowPercent;
  if (o.NoCursor || !s.NoMouse) ApplyCursorOfTool();
  if (QWidget::mouseGrabber() == PaintBox1) PaintBox1->releaseMouse();
  if (LightLayer) LightLayer->SetLayerOptions(LightLayer->LayerOptions() | LOB_VISIBLE | LOB_MOUSE_EVENTS);
  TPoint p = MapWindowPoint(X, Y, Shift, true);
  LastPoint = p;
  const bool wasDown = MouseIsDown;
  MouseIsDown = false;
  if (o.DrawSquare1) LastPoint = p = SquareEnd(StartPoint, p);
  if (!wasDown || !ActiveLayer) return;

  // The tool's part.
  const TToolHandlers& tool = ToolTable().Of(DownTool());
  if (tool.MouseUp) tool.MouseUp(*this, TToolGesture{Button, Shift, X, Y, p, p});

  // Epilogue.
  if (RubberBand) {
    if (!(tool.KeepsRubberBand && tool.KeepsRubberBand(*this))) {
      delete RubberBand;
      RubberBand = nullptr;
    } else {
      KeepRubberBand(*this);
      Host_->PressToolButton(tiPointer);
      CurrentTool = 6;
      ToolVariant = 6;
      RubberBand->SetSelected(true);
    }
  }
  // A kept rubber band has pressed the pointer: the rules below are the tool's that is down now.
  const TToolHandlers& now = ToolTable().Of(DownTool());
  if (now.UpdatesStateAfterGesture) UpdateToolState();
  if (!now.NoUndoAfterGesture && (tab == tabImage || tab == tabMask)) History.SaveUndo();
  if (tab == tabMask && MaskBitmap) {
    // The mask stays a grey picture: each pixel's colour becomes its intensity, alpha kept.
    TColor32* px = MaskBitmap->Bits();
    const int64_t n = int64_t(MaskBitmap->Width()) * MaskBitmap->Height();
    for (int64_t i = 0; i < n; ++i) {
      const TColor32 c = px[i];
      const uint32_t g = Intensity(c);
      px[i] = (c & 0xFF000000u) | g << 16 | g << 8 | g;
    }
    ImgView321->Changed();
  }
  Host_->SetToolBarButtonEnabled(3, Modified);
  PaintBox2Paint();
  if (ctx) ctx->Alpha = s.Intensity;
}

}  // namespace brm
