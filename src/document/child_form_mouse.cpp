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
  const bool plainEraser = ToolDown(tidEraseTool) && ToolTag(tidEraseTool) == 0;
  if (s.LineWidth < 2 && ctx) {
    const TColor32 one = plainEraser ? 0x00FFFFFFu : 0xFFFFFFFFu;
    for (TBitmap32* b : {ctx->Brush, ctx->Stamp}) {
      if (b && !b->Empty()) b->SetPixel(0, 0, one);
    }
  }
  DownPoint = StartPoint = LastPoint = p;
  const bool channelEraser = ToolDown(tidEraseTool) && ToolTag(tidEraseTool) == 2;
  const bool colorEraser = ToolDown(tidEraseTool) && ToolTag(tidEraseTool) == 1;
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
  } else if (ToolDown(tidfilltool)) {
    Painting->OtherTool(this, tidfilltool, TToolPhase::Down, Button, Shift, p);
    Modified = true;
    // The fill's undo state is a snapshot right after filling, on every tab.
    History.SaveUndo();
  } else if (ToolDown(tidRectangleTool) || (ToolDown(tidSelectorTool) && ToolTag(tidSelectorTool) != 3) ||
             ToolDown(tidTextTool) || ToolDown(tidrect3dtool) || ToolDown(tidMagnifyTool) ||
             ToolDown(tidPointerTool)) {
    const int32_t id = ToolDown(tidRectangleTool)  ? tidRectangleTool
                       : ToolDown(tidSelectorTool) ? tidSelectorTool
                       : ToolDown(tidTextTool)     ? tidTextTool
                       : ToolDown(tidrect3dtool)   ? tidrect3dtool
                       : ToolDown(tidMagnifyTool)  ? tidMagnifyTool
                                                   : tidPointerTool;
    Painting->OtherTool(this, id, TToolPhase::Down, Button, Shift, p);
    Modified = true;
  } else if (ToolDown(tidCircleTool)) {
    Painting->OtherTool(this, tidCircleTool, TToolPhase::Down, Button, Shift, p);
    Modified = true;
  } else if (ToolDown(tidLineTool) && tab == tabInternet) {
    Painting->OtherTool(this, tidLineTool, TToolPhase::Down, Button, Shift, p);
  } else if (ToolDown(tidLineTool)) {
    Painting->OtherTool(this, tidLineTool, TToolPhase::Down, Button, Shift, p);
    Modified = true;
  } else if (ToolDown(tidputtytool)) {
    RetouchDown(tidputtytool, Button, p);
  } else if (ToolDown(tidDrawingTool) && (tab == tabObjects || tab == tabInternet)) {
    PointCount = 1;
    Points[0] = p;
  } else if (ToolDown(tidDrawingTool)) {
    BrushDown(p);
  } else if (ToolDown(tidNeedleTool)) {
    Painting->PickColor(this, Button, p);
  } else if (ToolDown(tidCloneTool)) {
    Painting->OtherTool(this, tidCloneTool, TToolPhase::Down, Button, Shift, p);
    Modified = true;
  } else if (ToolDown(tidEraseTool)) {
    EraserDown(p);
  } else if (ToolDown(tidStampTool)) {
    Painting->OtherTool(this, tidStampTool, TToolPhase::Down, Button, Shift, p);
    Modified = true;
  } else if (ToolDown(tidSpecialTool)) {
    RetouchDown(tidSpecialTool, Button, p);
  } else if (ToolDown(tidEffectTool)) {
    RetouchDown(tidEffectTool, Button, p);
  }

  // Epilogue.
  if (!alt) MouseIsDown = true;
  if (tab == tabInternet && ToolDown(tidPointerTool))
    Painting->OtherTool(this, tidPointerTool, TToolPhase::SliceHitTest, Button, Shift, p);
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
  if (tab == tabInternet && !MouseIsDown && ToolDown(tidPointerTool))
    Painting->OtherTool(this, tidPointerTool, TToolPhase::Hover, mbLeft, Shift, p);
  if (Shift & ssAlt) {
    p.X = AltRound(p.X, StartPoint.X);
    p.Y = AltRound(p.Y, StartPoint.Y);
  }
  Painting->SetStatusText(1, "X:" + std::to_string(p.X) + " Y:" + std::to_string(p.Y));
  if (ToolDown(tidNeedleTool)) Painting->OtherTool(this, tidNeedleTool, TToolPhase::Hover, mbLeft, Shift, p);

  if (MouseIsDown && ActiveLayer) {
    if (ToolDown(tidDrawingTool) && (tab == tabObjects || tab == tabInternet)) {
      // The point buffer keeps the first 1,002 points; later moves add none.
      if (PointCount >= 0 && PointCount < int32_t(Points.size())) {
        Points[size_t(PointCount)] = p;
        ++PointCount;
      }
      PaintBox1->update();
    } else if (ToolDown(tidDrawingTool)) {
      BrushMove(p);
    } else if (ToolDown(tidputtytool)) {
      StrokeMove(tidputtytool, p);
    } else if (ToolDown(tidEffectTool)) {
      StrokeMove(tidEffectTool, p);
    } else if (ToolDown(tidCloneTool)) {
      Painting->OtherTool(this, tidCloneTool, TToolPhase::Move, mbLeft, Shift, p);
    } else if (ToolDown(tidEraseTool)) {
      EraserMove(p);
    } else if (ToolDown(tidRectangleTool) || ToolDown(tidCircleTool) || ToolDown(tidSelectorTool) ||
               ToolDown(tidLineTool) || ToolDown(tidTextTool) || ToolDown(tidrect3dtool) ||
               ToolDown(tidMagnifyTool)) {
      TPoint end = p;
      if (RubberBand) {
        if (o.DrawSquare1) end = SquareEnd(StartPoint, p);
        AutoScrollEdges = AutoScrollEdgesAt(X, Y, PaintBox1->width(), PaintBox1->height());
        Painting->SetAutoScrollTimer(AutoScrollEdges != 0);
      }
      const int32_t id = ToolDown(tidRectangleTool)  ? tidRectangleTool
                         : ToolDown(tidCircleTool)   ? tidCircleTool
                         : ToolDown(tidSelectorTool) ? tidSelectorTool
                         : ToolDown(tidLineTool)     ? tidLineTool
                         : ToolDown(tidTextTool)     ? tidTextTool
                         : ToolDown(tidrect3dtool)   ? tidrect3dtool
                                                     : tidMagnifyTool;
      Painting->OtherTool(this, id, TToolPhase::Move, mbLeft, Shift, end);
    } else if (ToolDown(tidStampTool)) {
      Painting->OtherTool(this, tidStampTool, TToolPhase::Move, mbLeft, Shift, p);
    } else if (ToolDown(tidSpecialTool)) {
      StrokeMove(tidSpecialTool, p);
    }
  } else if (!MouseIsDown && ToolDown(tidStampTool)) {
    Painting->OtherTool(this, tidStampTool, TToolPhase::Hover, mbLeft, Shift, p);
  }

  // The brush outline follows the pointer.
  const bool outlineTool = ToolDown(tidDrawingTool) || ToolDown(tidEraseTool) || ToolDown(tidCloneTool) ||
                           ToolDown(tidputtytool) || ToolDown(tidSpecialTool) || ToolDown(tidEffectTool) ||
                           (ToolDown(tidLineTool) && ToolTag(tidLineTool) == 0);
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
  if (tab == tabInternet && (ToolDown(tidCircleTool) || ToolDown(tidRectangleTool) || ToolDown(tidDrawingTool))) {
    CreateObjectLayer(ToolDown(tidCircleTool) ? 1 : ToolDown(tidRectangleTool) ? 5 : 14, drag);
  } else if (tab == tabInternet) {
    if (ToolDown(tidPointerTool)) Painting->OtherTool(this, tidPointerTool, TToolPhase::Up, Button, Shift, p);
    if (ToolDown(tidLineTool)) Painting->OtherTool(this, tidLineTool, TToolPhase::Up, Button, Shift, p);
  } else if (tab == tabObjects) {
    static constexpr int32_t kCircle[4] = {1, 2, 3, 4};
    static constexpr int32_t kRect[4] = {5, 6, 8, 7};
    if (ToolDown(tidCircleTool)) {
      const int32_t v = ToolTag(tidCircleTool);
      if (v >= 0 && v <= 3) CreateObjectLayer(kCircle[v], drag);
    } else if (ToolDown(tidRectangleTool)) {
      const int32_t v = ToolTag(tidRectangleTool);
      if (v >= 0 && v <= 3) CreateObjectLayer(kRect[v], drag);
    } else if (ToolDown(tidLineTool)) {
      const int32_t v = ToolTag(tidLineTool);
      if (v == 0 || v == 1 || v == 3) CreateObjectLayer(v == 0 ? 9 : v == 1 ? 10 : 11, drag);
    } else if (ToolDown(tidfilltool)) {
      FillRegionToObject(p.X, p.Y);
      Painting->ProcessMessages();
    } else if (ToolDown(tidTextTool)) {
      const int32_t v = ToolTag(tidTextTool);
      if (v == 0 || v == 1) {
        CreateObjectLayer(v == 0 ? 15 : 16, drag);
        TextObjectPending = true;
      } else if (v == 2) {
        Painting->OtherTool(this, tidTextTool, TToolPhase::Up, Button, Shift, p);
      }
    } else if (ToolDown(tidrect3dtool)) {
      const int32_t v = ToolTag(tidrect3dtool);
      if (v >= 0 && v <= 3) {
        Painting->Build3DObject(this);
        CreateObjectLayer(25, drag);
      } else if (v == 4 || v == 5) {
        CreateObjectLayer(18, drag);
      }
    } else if (ToolDown(tidDrawingTool) && ToolTag(tidDrawingTool) == 0) {
      CreateObjectLayer(13, drag);
    }
  } else {
    if (ToolDown(tidMagnifyTool)) {
      Painting->OtherTool(this, tidMagnifyTool, TToolPhase::Up, Button, Shift, p);
    } else if (ToolDown(tidCircleTool)) {
      Painting->OtherTool(this, tidCircleTool, TToolPhase::Up, Button, Shift, p);
    } else if (ToolDown(tidputtytool)) {
      if (ctx) ctx->Alpha = s.Intensity;
    } else if (ToolDown(tidRectangleTool)) {
      Painting->OtherTool(this, tidRectangleTool, TToolPhase::Up, Button, Shift, p);
    } else if (ToolDown(tidSelectorTool)) {
      Painting->OtherTool(this, tidSelectorTool, TToolPhase::Up, Button, Shift, p);
    } else if (ToolDown(tidStampTool) || ToolDown(tidCloneTool)) {
      Painting->OtherTool(this, ToolDown(tidStampTool) ? tidStampTool : tidCloneTool, TToolPhase::Up, Button, Shift,
                          p);
    } else if (ToolDown(tidTextTool)) {
      Painting->OtherTool(this, tidTextTool, TToolPhase::Up, Button, Shift, p);
    } else if (ToolDown(tidrect3dtool)) {
      Painting->OtherTool(this, tidrect3dtool, TToolPhase::Up, Button, Shift, p);
    } else if (ToolDown(tidDrawingTool)) {
      // On the Mask tab the painted mask becomes the layer's transparency at once.
      if (tab == tabMask && MaskBitmap && MaskBitmap->Width() == ActiveLayer->Bitmap()->Width() &&
          MaskBitmap->Height() == ActiveLayer->Bitmap()->Height())
        IntensityToAlpha(*ActiveLayer->Bitmap(), *MaskBitmap);
    } else if (ToolDown(tidLineTool)) {
      Painting->OtherTool(this, tidLineTool, TToolPhase::Up, Button, Shift, p);
    }
  }

  // Epilogue.
  if (RubberBand) {
    const bool keeps = ToolDown(tidSelectorTool) || (ToolDown(tidLineTool) && ToolTag(tidLineTool) == 3 &&
                                                     tab != tabObjects);
    if (!keeps) {
      delete RubberBand;
      RubberBand = nullptr;
    } else {
      Host_->PressToolButton(tidPointerTool);
      CurrentTool = 6;
      ToolVariant = 6;
      RubberBand->SetSelected(true);
    }
  }
  if (ToolDown(tidPointerTool) && !ToolDown(tidStampTool)) Host_->UpdateToolState(this);
  if (!ToolDown(tidfilltool) && !ToolDown(tidPointerTool) && (tab == tabImage || tab == tabMask)) History.SaveUndo();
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
