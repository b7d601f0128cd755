// The document's five edit modes (Image, Objects, Mask, Composite, Internet) and the pending
// pieces (floating selection, 3D object and lamp, unfinished curve, point paths, Image-tab
// objects) that a tab change, a new tool or a command turns into pixels.
#include <QTabBar>

#include "document/child_form.h"
#include "document/painting_host.h"
#include "platform/arith.h"
#include "raster/filters.h"
#include "views/image32.h"

namespace brm {

namespace {

// The seventeen tools a mode enables or disables (the magnifier apart).
constexpr int32_t kSeventeen[] = {tiDrawing, tiNeedle, tiRectangle, tiCircle, tiText,  tiSelector,
                                  tiPointer, tiFill,   tiClone,     tiStamp,  tiLine,  tiSpecial,
                                  tiErase,   tiEffect, tiPutty,     tiLight,  tiRect3d};

bool EnabledOnTab(int32_t tool, int32_t tab) {
  switch (tab) {
    case tabObjects:
      return !(tool == tiSelector || tool == tiClone || tool == tiSpecial || tool == tiErase || tool == tiEffect ||
               tool == tiPutty);
    case tabComposite: return false;
    case tabInternet:
      return tool == tiDrawing || tool == tiRectangle || tool == tiCircle || tool == tiPointer || tool == tiLine;
    default: return true;
  }
}

TRect RoundedPlace(const TFloatRect& l) { return {Round(l.Left), Round(l.Top), Round(l.Right), Round(l.Bottom)}; }

TRect TruncatedPlace(const TFloatRect& l) { return {Trunc(l.Left), Trunc(l.Top), Trunc(l.Right), Trunc(l.Bottom)}; }

// The layer's whole bitmap drawn into a rectangle of target.
void DrawInto(TBitmapLayer& layer, TBitmap32& target, const TRect& r) {
  layer.Bitmap()->DrawToRects(&target, r, layer.Bitmap()->BoundsRect());
}

}  // namespace

void TChildForm::SetTabIndex(int32_t tab) {
  if (tab == TabIndex()) return;
  TabSet1Change(tab);
  const QSignalBlocker block(TabSet1);
  TabSet1->setCurrentIndex(tab);
}

void TChildForm::LineWidthButtonClick(int32_t Tag) {
  if (Tag < 5) SetTabIndex(Tag);
}

void TChildForm::TabSet1Change(int32_t NewTab) {
  if (!Painting) return;
  TDocumentSettings& s = Host_->Settings();
  const int32_t oldTab = TabIndex();
  TLayerCollection* layers = ImgView321->Layers();
  TBitmap32* view = ImgView321->Bitmap();

  // An unfinished band.
  if (RubberBand) {
    CommitPendingEdits();
    delete RubberBand;
    RubberBand = nullptr;
  }
  // A pending 3D object is drawn where it stands. On the Image tab it goes into the active
  // layer as well (the view bitmap alone is replaced at the next mouse-down) with one undo state.
  if (Object3DLayer && (oldTab == tabImage || oldTab == tabMask)) {
    const TRect r = RoundedPlace(Object3DLayer->Location());
    if (oldTab == tabMask && MaskBitmap) {
      DrawInto(*Object3DLayer, *MaskBitmap, r);
    } else if (oldTab == tabImage) {
      if (ActiveLayer) DrawInto(*Object3DLayer, *ActiveLayer->Bitmap(), r);
      DrawInto(*Object3DLayer, *view, r);
      Modified = true;
      History.SaveUndo();
    }
    delete Object3DLayer;
    Object3DLayer = nullptr;
    Host_->OptionBar()[osRotate3dPanel].Visible = false;
  }
  // The brush shadow returns to its default.
  s.ShowShadow = s.ShowShadowDefault;
  if (BrushOverlay) BrushOverlay->Tag = s.ShowShadowDefault ? 1 : 0;
  // Leaving the composite preview.
  if (oldTab == tabComposite && Painting->ButtonDown("SpeedButton24")) {
    Painting->SetButtonDown("SpeedButton24", false);
    view->Assign(&Painting->WorkImage());
  }

  auto hideFromOne = [&] {
    for (int32_t i = 1; i < layers->Count(); ++i) layers->Items(i)->SetLayerOptions(LOB_GDI_OVERLAY);
  };
  auto showTab = [&](int32_t tab) {
    for (int32_t i = 1; i < layers->Count(); ++i)
      if (auto* l = dynamic_cast<TBitmapLayer*>(layers->Items(i)); l && l->OwnTab == tab)
        l->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  };

  // The new mode.
  if (!Activating) {
    Host_->ShowDocumentBands(NewTab != tabComposite && NewTab != tabInternet);
    if (NewTab == tabImage && MaskBitmap && ActiveLayer) IntensityToAlpha(*ActiveLayer->Bitmap(), *MaskBitmap);
    for (int32_t tool : kSeventeen) Painting->SetToolEnabled(tool, EnabledOnTab(tool, NewTab));
    Painting->SetToolEnabled(tiMagnify, true);
    for (int32_t button : {7, 8, 10, 11, 12})
      Host_->SetToolBarButtonEnabled(button, NewTab == tabImage || NewTab == tabMask || NewTab == tabObjects);
    switch (NewTab) {
      case tabImage:
        hideFromOne();
        if (ActiveLayer && PaintContext() && PaintContext()->Work3)
          PaintContext()->Work3->Assign(ActiveLayer->Bitmap());
        break;
      case tabObjects:
        if (ToolTag(tiRectangle) == 4) {
          Painting->SetToolGlyph(tiRectangle, "Rectangle1");
          Host_->SetToolButtonTag(tiRectangle, 0);
        }
        if (ToolTag(tiCircle) == 4) {
          Painting->SetToolGlyph(tiCircle, "Circle1");
          Host_->SetToolButtonTag(tiCircle, 0);
        }
        Painting->SetToolGlyph(tiDrawing, "Normal1");
        Host_->SetToolButtonTag(tiDrawing, 0);
        if (ToolDown(tiSpecial) || ToolDown(tiPutty) || ToolDown(tiSelector) || ToolDown(tiErase) ||
            ToolDown(tiClone) || ToolDown(tiEffect)) {
          Host_->PressToolButton(tiDrawing);
          CurrentTool = 0;
          ToolVariant = 0;
        }
        Painting->SetToolGlyph(tiFill, "FloodFill1");
        Host_->SetToolButtonTag(tiFill, 0);
        if (ToolDown(tiFill)) {
          CurrentTool = 9;
          ToolVariant = 0;
        }
        showTab(tabObjects);
        break;
      case tabMask:
        hideFromOne();
        if (!MaskBitmap) {
          MaskBitmap = std::make_unique<TBitmap32>();
          MaskBitmap->Assign(view);
        }
        if (ActiveLayer) AlphaToGrayscale(*MaskBitmap, *ActiveLayer->Bitmap());
        MaskBitmap->Setlinewidth(uint16_t(std::clamp(s.LineWidth, 0, 65535)));
        break;
      case tabComposite:
        hideFromOne();
        Painting->WorkImage().Assign(view);
        Host_->PressToolButton(tiMagnify);
        break;
      case tabInternet:
        hideFromOne();
        if (BrushOverlay) BrushOverlay->Tag = 0;
        s.ShowShadow = false;
        Host_->PressToolButton(tiLine);
        Painting->SetButtonDown("HorzBtn", true);
        if (!SliceRoot) SliceRoot = NewSliceRoot({0, 0, view->Width() - 1, view->Height() - 1});
        for (auto [tool, item] : {std::pair{tiDrawing, "Normal1"}, std::pair{tiCircle, "Circle1"},
                                  std::pair{tiRectangle, "Rectangle1"}, std::pair{tiLine, "Line1"}}) {
          Painting->SetToolGlyph(tool, item);
          Host_->SetToolButtonTag(tool, 0);
        }
        Host_->PressToolButton(tiLine);
        showTab(tabInternet);
        break;
      default: break;
    }
    Host_->SetEditTabPanels(NewTab);
  }
  // Pending edits are committed in the new mode.
  if (!Activating) {
    CommitPendingEdits();
    ImgView321->Changed();
  }
  // Every layer learns the new tab; the bands keep their widths.
  for (int32_t i = 1; i < layers->Count(); ++i)
    if (auto* l = dynamic_cast<TBitmapLayer*>(layers->Items(i))) l->CurrentTab = NewTab;
  Host_->SetBandWidths(s.PanelWidth);
}

void TChildForm::CommitPendingEdits() { MergePieces(true); }

void TChildForm::MergePendingEdits() { MergePieces(false); }

void TChildForm::MergePieces(bool commit) {
  if (!Painting) return;
  const int32_t tab = TabIndex();
  TLayerCollection* layers = ImgView321->Layers();
  TBitmap32* view = ImgView321->Bitmap();
  TBitmap32* active = ActiveLayer ? ActiveLayer->Bitmap() : nullptr;

  // No text is pending any more.
  TextLayerPending = TextObjectPending = false;
  TypedText.clear();
  // Selected point paths are drawn (and kept); a commit leaves those of the Objects tab.
  if (active)
    for (int32_t i = 1; i < layers->Count(); ++i)
      if (auto* l = dynamic_cast<TBitmapLayer*>(layers->Items(i));
          l && l->Selected() && l->ObjectKind == 12 && (!commit || l->OwnTab != tabObjects))
        l->RenderObject(active, active->ShadowDirection, active->ShadowDistance, active->ShadowAlpha,
                        active->ShadowColor);
  // The brush returns to brush image 0.
  if (TPaintContext* ctx = PaintContext(); commit && ctx && ctx->Brush) {
    ctx->Brush->Assign(Host_->BrushImage(0));
    SetBrushBitmap(ctx->Brush);
  }
  const bool pointer = ToolDown(tiPointer), light = ToolDown(tiLight);
  // The 3D object.
  if (Object3DLayer && (tab == tabImage || tab == tabMask) && !pointer && !light) {
    const TRect r = RoundedPlace(Object3DLayer->Location());
    if (tab == tabMask && MaskBitmap) {
      DrawInto(*Object3DLayer, *MaskBitmap, r);
    } else if (tab == tabImage) {
      if (active) DrawInto(*Object3DLayer, *active, r);
      DrawInto(*Object3DLayer, *view, r);
    }
    Modified = true;
    History.SaveUndo();
    if (commit) {
      delete Object3DLayer;
      Object3DLayer = nullptr;
    }
  }
  // The lamp stays only with its 3D object and one of its tools.
  if (commit && LightLayer && !((ToolDown(tiRect3d) || pointer || light) && Object3DLayer)) {
    delete LightLayer;
    LightLayer = nullptr;
  }
  // The floating selection or text: drawn on the Image and Mask tabs, on every tab one undo
  // state. A text still being typed is placed too, whatever tool is down: left on the view
  // without a reference it would show on screen yet never reach the picture or its file.
  if (FloatingLayer) {
    const TRect R = TruncatedPlace(FloatingLayer->Location());
    TBitmap32* f = FloatingLayer->Bitmap();
    const int32_t intensity = Host_->Settings().Intensity;
    if (active) f->ShadowDistance = active->ShadowDistance;
    f->SetDrawMode(intensity < 255 || (active && active->Hollow) ? dmBlend : dmOpaque);
    f->SetMasterAlpha(uint32_t(std::clamp(intensity, 0, 255)));
    if (tab == tabImage) {
      f->SetDrawMode(dmBlend);
      if (active) f->DrawToRects(active, R, f->BoundsRect());
      f->DrawToRects(view, R, f->BoundsRect());
      // A kept floating layer is shown scaled, so its shadow follows the zoom.
      if (!commit && active) f->ShadowDistance = Trunc(Zoom) * active->ShadowDistance;
    } else if (tab == tabMask && MaskBitmap) {
      f->DrawToRects(MaskBitmap.get(), R, f->BoundsRect());
    }
    History.SaveUndo();
    Modified = true;
    if (commit) {
      delete FloatingLayer;
      FloatingLayer = nullptr;
    }
  }
  // The unfinished curve is painted with the current brush.
  if (RubberBand && RubberBand->ShapeCode == 4) {
    std::vector<TPoint> pts(RubberBand->Points.begin(), RubberBand->Points.begin() + 4);
    if (active) view->DabBezier(active, pts, Color32(RubberBand->ShapeColor()));
    History.SaveUndo();
    RubberBand->ShapeCode = 0;
    Modified = true;
    if (commit) {
      delete RubberBand;
      RubberBand = nullptr;
      ImgView321->Invalidate();
    }
  }
  // Image-tab objects go into the layer unless the pointer is working on them.
  if (!pointer && Painting->MergeObjectsIntoLayer(this, tabImage, true)) History.SaveUndo();
  // The Save button follows the modified flag.
  Host_->SetToolBarButtonEnabled(3, Modified);
}

}  // namespace brm
