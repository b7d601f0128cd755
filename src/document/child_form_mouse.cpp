// The document's mouse surface: the three handlers of PaintBox1 with the point mapping, the
// modifier rules, the two dispatch tables of the tools, the status texts, the overlays that follow
// the cursor, auto-scroll and the modified and undo rules.
#include <QCursor>
#include <QToolButton>
#include <QPainter>
#include <QPen>
#include <string>

#include "document/child_form.h"
#include "document/mouse_mapping.h"
#include "document/painting_host.h"
#include "document/tool_state.h"
#include "platform/arith.h"
#include "raster/filters.h"
#include "shared/controls/ruler.h"
#include "views/image32.h"

namespace brm {

namespace {

constexpr TCursor crAltPick = 774;  // cursor of the interface set shown while Alt is held

TColor32 Opaque(TColor c) { return Color32(c); }

}  // namespace

bool TChildForm::ToolDown(int32_t toolId) const { return Host_->ToolButtonDown(toolId); }

int32_t TChildForm::ToolTag(int32_t toolId) const { return Host_->ToolButtonTag(toolId); }

TBitmap32* TChildForm::PaintTarget() const {
  if (TabIndex() == tabMask && MaskBitmap) return MaskBitmap.get();
  return ActiveLayer ? ActiveLayer->Bitmap() : nullptr;
}

bool TChildForm::ActiveIsBottomLayer() const { return ImageLayerCount() > 0 && ActiveLayer == ImageLayer(0); }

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
  o.DrawfromCenter1 = (Shift & ssShift) != 0;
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

  // Dispatch.
  if (alt) {
    Painting->PickColor(this, Button, p);
  } else if (ToolDown(tiFill)) {
    Painting->OtherTool(this, tiFill, TToolPhase::Down, Button, Shift, p);
    Modified = true;
    // The fill's undo state is a snapshot right after filling, on every tab.
    History.SaveUndo();
  } else if (ToolDown(tiRectangle) || (ToolDown(tiSelector) && ToolTag(tiSelector) != 3) ||
             ToolDown(tiText) || ToolDown(tiRect3d) || ToolDown(tiMagnify) ||
             ToolDown(tiPointer)) {
    const int32_t id = ToolDown(tiRectangle)  ? tiRectangle
                       : ToolDown(tiSelector) ? tiSelector
                       : ToolDown(tiText)     ? tiText
                       : ToolDown(tiRect3d)   ? tiRect3d
                       : ToolDown(tiMagnify)  ? tiMagnify
                                                   : tiPointer;
    Painting->OtherTool(this, id, TToolPhase::Down, Button, Shift, p);
    Modified = true;
  } else if (ToolDown(tiCircle)) {
    Painting->OtherTool(this, tiCircle, TToolPhase::Down, Button, Shift, p);
    Modified = true;
  } else if (ToolDown(tiLine) && tab == tabInternet) {
    Painting->OtherTool(this, tiLine, TToolPhase::Down, Button, Shift, p);
  } else if (ToolDown(tiLine)) {
    Painting->OtherTool(this, tiLine, TToolPhase::Down, Button, Shift, p);
    Modified = true;
  } else if (ToolDown(tiPutty)) {
    RetouchDown(tiPutty, Button, p);
  } else if (ToolDown(tiDrawing) && (tab == tabObjects || tab == tabInternet)) {
    PointCount = 1;
    Points[0] = p;
  } else if (ToolDown(tiDrawing)) {
    BrushDown(p);
  } else if (ToolDown(tiNeedle)) {
    Painting->PickColor(this, Button, p);
  } else if (ToolDown(tiClone)) {
    Painting->OtherTool(this, tiClone, TToolPhase::Down, Button, Shift, p);
    Modified = true;
  } else if (ToolDown(tiErase)) {
    EraserDown(p);
  } else if (ToolDown(tiStamp)) {
    Painting->OtherTool(this, tiStamp, TToolPhase::Down, Button, Shift, p);
    Modified = true;
  } else if (ToolDown(tiSpecial)) {
    RetouchDown(tiSpecial, Button, p);
  } else if (ToolDown(tiEffect)) {
    RetouchDown(tiEffect, Button, p);
  }

  // Epilogue.
  if (!alt) MouseIsDown = true;
  if (tab == tabInternet && ToolDown(tiPointer))
    Painting->OtherTool(this, tiPointer, TToolPhase::SliceHitTest, Button, Shift, p);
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
  if (tab == tabInternet && !MouseIsDown && ToolDown(tiPointer))
    Painting->OtherTool(this, tiPointer, TToolPhase::Hover, mbLeft, Shift, p);
  if (Shift & ssAlt) {
    p.X = AltRound(p.X, StartPoint.X);
    p.Y = AltRound(p.Y, StartPoint.Y);
  }
  Painting->SetStatusText(1, "X:" + std::to_string(p.X) + " Y:" + std::to_string(p.Y));
  if (ToolDown(tiNeedle)) Painting->OtherTool(this, tiNeedle, TToolPhase::Hover, mbLeft, Shift, p);

  if (MouseIsDown && ActiveLayer) {
    if (ToolDown(tiDrawing) && (tab == tabObjects || tab == tabInternet)) {
      // The point buffer keeps the first 1,002 points; later moves add none.
      if (PointCount >= 0 && PointCount < int32_t(Points.size())) {
        Points[size_t(PointCount)] = p;
        ++PointCount;
      }
      PaintBox1->update();
    } else if (ToolDown(tiDrawing)) {
      BrushMove(p);
    } else if (ToolDown(tiPutty)) {
      StrokeMove(tiPutty, p);
    } else if (ToolDown(tiEffect)) {
      StrokeMove(tiEffect, p);
    } else if (ToolDown(tiClone)) {
      Painting->OtherTool(this, tiClone, TToolPhase::Move, mbLeft, Shift, p);
    } else if (ToolDown(tiErase)) {
      EraserMove(p);
    } else if (ToolDown(tiRectangle) || ToolDown(tiCircle) || ToolDown(tiSelector) ||
               ToolDown(tiLine) || ToolDown(tiText) || ToolDown(tiRect3d) ||
               ToolDown(tiMagnify)) {
      TPoint end = p;
      if (RubberBand) {
        if (o.DrawSquare1) end = SquareEnd(StartPoint, p);
        AutoScrollEdges = AutoScrollEdgesAt(X, Y, PaintBox1->width(), PaintBox1->height());
        Painting->SetAutoScrollTimer(AutoScrollEdges != 0);
      }
      const int32_t id = ToolDown(tiRectangle)  ? tiRectangle
                         : ToolDown(tiCircle)   ? tiCircle
                         : ToolDown(tiSelector) ? tiSelector
                         : ToolDown(tiLine)     ? tiLine
                         : ToolDown(tiText)     ? tiText
                         : ToolDown(tiRect3d)   ? tiRect3d
                                                     : tiMagnify;
      Painting->OtherTool(this, id, TToolPhase::Move, mbLeft, Shift, end);
    } else if (ToolDown(tiStamp)) {
      Painting->OtherTool(this, tiStamp, TToolPhase::Move, mbLeft, Shift, p);
    } else if (ToolDown(tiSpecial)) {
      StrokeMove(tiSpecial, p);
    }
  } else if (!MouseIsDown && ToolDown(tiStamp)) {
    Painting->OtherTool(this, tiStamp, TToolPhase::Hover, mbLeft, Shift, p);
  }

  // The brush outline follows the pointer.
  const bool outlineTool = ToolDown(tiDrawing) || ToolDown(tiErase) || ToolDown(tiClone) ||
                           ToolDown(tiPutty) || ToolDown(tiSpecial) || ToolDown(tiEffect) ||
                           (ToolDown(tiLine) && ToolTag(tiLine) == 0);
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
  (void)Button;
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
  const TRect drag{StartPoint.X, StartPoint.Y, LastPoint.X, LastPoint.Y};

  // Dispatch.
  if (tab == tabInternet && (ToolDown(tiCircle) || ToolDown(tiRectangle) || ToolDown(tiDrawing))) {
    CreateObjectLayer(ToolDown(tiCircle) ? 1 : ToolDown(tiRectangle) ? 5 : 14, drag);
  } else if (tab == tabInternet) {
    if (ToolDown(tiPointer)) Painting->OtherTool(this, tiPointer, TToolPhase::Up, Button, Shift, p);
    if (ToolDown(tiLine)) Painting->OtherTool(this, tiLine, TToolPhase::Up, Button, Shift, p);
  } else if (tab == tabObjects) {
    static constexpr int32_t kCircle[4] = {1, 2, 3, 4};
    static constexpr int32_t kRect[4] = {5, 6, 8, 7};
    if (ToolDown(tiCircle)) {
      const int32_t v = ToolTag(tiCircle);
      if (v >= 0 && v <= 3) CreateObjectLayer(kCircle[v], drag);
    } else if (ToolDown(tiRectangle)) {
      const int32_t v = ToolTag(tiRectangle);
      if (v >= 0 && v <= 3) CreateObjectLayer(kRect[v], drag);
    } else if (ToolDown(tiLine)) {
      const int32_t v = ToolTag(tiLine);
      if (v == 0 || v == 1 || v == 3) CreateObjectLayer(v == 0 ? 9 : v == 1 ? 10 : 11, drag);
    } else if (ToolDown(tiFill)) {
      FillRegionToObject(p.X, p.Y);
      Host_->ProcessMessages();
    } else if (ToolDown(tiText)) {
      const int32_t v = ToolTag(tiText);
      if (v == 0 || v == 1) {
        CreateObjectLayer(v == 0 ? 15 : 16, drag);
        TextObjectPending = true;
      } else if (v == 2) {
        Painting->OtherTool(this, tiText, TToolPhase::Up, Button, Shift, p);
      }
    } else if (ToolDown(tiRect3d)) {
      const int32_t v = ToolTag(tiRect3d);
      if (v >= 0 && v <= 3) {
        Painting->Build3DObject(this);
        CreateObjectLayer(25, drag);
      } else if (v == 4 || v == 5) {
        CreateObjectLayer(18, drag);
      }
    } else if (ToolDown(tiDrawing) && ToolTag(tiDrawing) == 0) {
      CreateObjectLayer(13, drag);
    }
  } else {
    if (ToolDown(tiMagnify)) {
      Painting->OtherTool(this, tiMagnify, TToolPhase::Up, Button, Shift, p);
    } else if (ToolDown(tiCircle)) {
      Painting->OtherTool(this, tiCircle, TToolPhase::Up, Button, Shift, p);
    } else if (ToolDown(tiPutty)) {
      if (ctx) ctx->Alpha = s.Intensity;
    } else if (ToolDown(tiRectangle)) {
      Painting->OtherTool(this, tiRectangle, TToolPhase::Up, Button, Shift, p);
    } else if (ToolDown(tiSelector)) {
      Painting->OtherTool(this, tiSelector, TToolPhase::Up, Button, Shift, p);
    } else if (ToolDown(tiStamp) || ToolDown(tiClone)) {
      Painting->OtherTool(this, ToolDown(tiStamp) ? tiStamp : tiClone, TToolPhase::Up, Button, Shift,
                          p);
    } else if (ToolDown(tiText)) {
      Painting->OtherTool(this, tiText, TToolPhase::Up, Button, Shift, p);
    } else if (ToolDown(tiRect3d)) {
      Painting->OtherTool(this, tiRect3d, TToolPhase::Up, Button, Shift, p);
    } else if (ToolDown(tiDrawing)) {
      // On the Mask tab the painted mask becomes the layer's transparency at once.
      if (tab == tabMask && MaskBitmap && MaskBitmap->Width() == ActiveLayer->Bitmap()->Width() &&
          MaskBitmap->Height() == ActiveLayer->Bitmap()->Height())
        IntensityToAlpha(*ActiveLayer->Bitmap(), *MaskBitmap);
    } else if (ToolDown(tiLine)) {
      Painting->OtherTool(this, tiLine, TToolPhase::Up, Button, Shift, p);
    }
  }

  // Epilogue.
  if (RubberBand) {
    const bool keeps = ToolDown(tiSelector) || (ToolDown(tiLine) && ToolTag(tiLine) == 3 &&
                                                     tab != tabObjects);
    if (!keeps) {
      delete RubberBand;
      RubberBand = nullptr;
    } else {
      Host_->PressToolButton(tiPointer);
      CurrentTool = 6;
      ToolVariant = 6;
      RubberBand->SetSelected(true);
    }
  }
  if (ToolDown(tiPointer) && !ToolDown(tiStamp)) UpdateToolState();
  if (!ToolDown(tiFill) && !ToolDown(tiPointer) && (tab == tabImage || tab == tabMask)) History.SaveUndo();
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
