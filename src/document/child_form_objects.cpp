// Objects of the document: object layers of every kind on the edit view (index 2 up), their
// mouse events, the option panels of a selected object, and the filled-region object.
#include <QCursor>
#include <QGuiApplication>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <vector>

#include "document/child_form.h"
#include "document/mouse_mapping.h"
#include "document/painting_host.h"
#include "document/scene_fonts.h"
#include "platform/arith.h"
#include "raster/filters.h"
#include "raster/tolerance_fill.h"
#include "raster/transforms.h"
#include "views/image32.h"

namespace brm {

namespace {

// The status bar's text for a layer's place: "X:" left " Y:" top " W:" width " H:" height, in
// picture pixels at zoom z, each rounded.
std::string StatusPlace(const TFloatRect& l, float z) {
  // Width and height are rounded from the difference, not from the rounded edges: left 10.4 and
  // right 20.6 at zoom 1 give X 10 and W 10, where rounded edges would give 11.
  return "X:" + std::to_string(Round(l.Left / z)) + " Y:" + std::to_string(Round(l.Top / z)) +
         " W:" + std::to_string(Round((l.Right - l.Left) / z)) + " H:" + std::to_string(Round((l.Bottom - l.Top) / z));
}

// The option panels of the main window's option bar that object properties show or hide.
constexpr TOptionSlot kObjectPanels[] = {oscircletextpanel, osCutPanel,  osTransPanel,   osShadowpanel,  osRectPanel,
                                         osPolyTextPanel,   osdirpanel,  osRotatePanel,  osPolygonPanel, osPanel3dstyle,
                                         osLinePanel,       osfontpanel, osRotate3dPanel};

// The panels each kind shows.
std::vector<TOptionSlot> PanelsOfKind(int32_t kind) {
  switch (kind) {
    case 0: return {osTransPanel, osRotatePanel, osCutPanel};
    case 1:
    case 5:
    case 6: return {osTransPanel, osShadowpanel};
    case 2:
    case 3: return {osTransPanel, osShadowpanel, osPolygonPanel};
    case 4:
    case 7: return {osTransPanel, osShadowpanel, osRectPanel};
    case 8: return {osPanel3dstyle, osTransPanel};
    case 9: return {osTransPanel, osdirpanel};
    case 10: return {osTransPanel, osdirpanel, osLinePanel};
    case 12: return {osTransPanel, osRotatePanel, osCutPanel, osPolyTextPanel};
    case 15: return {osTransPanel, osfontpanel, osShadowpanel, osRotatePanel};
    case 16: return {osTransPanel, osfontpanel, osShadowpanel, oscircletextpanel};
    case 20: return {osShadowpanel};
    case 25: return {osRotate3dPanel};
    // Kinds without a case, such as 11, 13 and 14, add no panels here; ShowObjectProperties still
    // shows the rotate panel for 13.
    default: return {};
  }
}

// Copies the part r of src to (0, 0) of dst (clipped to both).
void CopyPart(TBitmap32& dst, TBitmap32& src, const TRect& r) { BlockTransfer(&dst, 0, 0, &src, r, dmOpaque); }

// Tells objects from the form's helper layers by comparing pointers; null is no object.
// Object3DLayer is not on the list, so the pending 3D object counts as an object.
bool IsObjectLayer(const TBitmapLayer* layer, const TChildForm& f) {
  return layer && layer != f.BrushOverlay && layer != f.StampOverlay && layer != f.FloatingLayer &&
         layer != f.CloneMarker && layer != f.LightLayer;
}

}  // namespace

// Press and move are handled alike for floating selections and objects; only the release differs,
// as a selection stays pending while an object is finished there. The lambdas hold a bare pointer
// to this form, so they must not run after it is gone.
void TChildForm::AttachObjectEvents(TBitmapLayer* layer, bool floating) {
  layer->OnMouseDown = [this](TCustomLayer* l, TMouseButton b, TShiftState s, int32_t x, int32_t y) {
    LayerMouseDown(l, b, s, x, y);
  };
  layer->OnMouseMove = [this](TCustomLayer* l, TShiftState s, int32_t x, int32_t y) { LayerMouseMove(l, s, x, y); };
  if (floating)
    layer->OnMouseUp = [this](TCustomLayer* l, TMouseButton b, TShiftState s, int32_t x, int32_t y) {
      SelectionMouseUp(l, b, s, x, y);
    };
  else
    layer->OnMouseUp = [this](TCustomLayer* l, TMouseButton b, TShiftState s, int32_t x, int32_t y) {
      ObjectMouseUp(l, b, s, x, y);
    };
}

TLayerCollection* TChildForm::ViewLayers() const { return ImgView321->Layers(); }

// A band shares the press and move handlers of the objects, which is why LayerMouseDown tests its
// sender for both layer types. Only the release is its own.
void TChildForm::AttachBandEvents(TRubberbandLayer& band) {
  band.OnMouseDown = [this](TCustomLayer* l, TMouseButton b, TShiftState s, int32_t x, int32_t y) {
    LayerMouseDown(l, b, s, x, y);
  };
  band.OnMouseMove = [this](TCustomLayer* l, TShiftState s, int32_t x, int32_t y) { LayerMouseMove(l, s, x, y); };
  band.OnMouseUp = [this](TCustomLayer* l, TMouseButton b, TShiftState s, int32_t x, int32_t y) {
    RubberbandMouseUp(l, b, s, x, y);
  };
}

// Makes an object in stages: the layer and its place, the look from the options, then the picture
// by kind. Kind is a request that FillObjectOfKind may change, so the final value is stored only
// after it. The result is null without a Painting host or when a scene gives no object; the new
// layer belongs to the view's collection, so a caller may ignore the result, as FillRegionToObject
// does.
TBitmapLayer* TChildForm::CreateObjectLayer(int32_t Kind, TRect Rect) {
  if (!Painting) return nullptr;
  TPaintingOptions& o = Painting->Options();
  TBitmap32* view = ImgView321->Bitmap();
  const int32_t tab = TabIndex();

  // A 3D scene is made in its dialog first; the object covers what the scene drew.
  if (Kind == 18 && !PlaceSceneObject(Rect)) return nullptr;

  // The drag direction, then the rectangle put in order.
  const int32_t direction = DragDirection(Rect);
  // Ordering the corners loses which one the drag began at, so the direction has to be taken
  // first.
  Rect = NormalizedRect(Rect);

  // The layer: the pending 3D object's, or a new one in the rectangle.
  TBitmapLayer* layer = nullptr;
  // The pending 3D layer is taken over as it stands: it keeps its own location and Rect does not
  // move it.
  if (Kind == 25 && Object3DLayer) {
    layer = Object3DLayer;
    layer->FadeStyle = o.ObjectHollow ? 0 : 255;
  } else {
    layer = new TBitmapLayer(ImgView321->Layers());
    layer->SetScaled(true);
    layer->SetLocation({float(Rect.Left), float(Rect.Top), float(Rect.Right), float(Rect.Bottom)});
  }
  layer->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  AttachObjectEvents(layer, false);
  TBitmap32* bmp = layer->Bitmap();

  // The picture takes the view's settings at the rectangle's size; zoom, scroll and grid follow
  // the window.
  if (Kind != 18) {
    bmp->Assign(view);
    bmp->SetSize(Rect.Width(), Rect.Height());
  }
  const TPoint scroll = ScrollPosition();
  layer->Zoom = Zoom;
  layer->ScrollX = scroll.X;
  layer->ScrollY = scroll.Y;
  layer->SnapToGrid = o.SnapToGridItem;
  layer->GridX = o.GridX;
  layer->GridY = o.GridY;

  // Style.
  StyleObjectLayer(*layer, tab);

  // Lines and arrows.
  if (Kind == 9 || Kind == 10) SetObjectArrows(*layer, Rect, direction);

  // Kinds 9-19 paint with a context of their own.
  if (Kind >= 9 && Kind <= 19) GiveObjectPaintContext(*bmp);

  // Not selected yet.
  layer->SetSelected(false);

  // By kind.
  Kind = FillObjectOfKind(*layer, Kind, Rect, scroll);

  // The kind and the layer's place.
  layer->ObjectKind = Kind;
  // The 3D layer taken over skipped the branch that scales a new layer, so this call covers both.
  layer->SetScaled(true);
  // PointsF starts as an exact copy of the integer points. The clamp keeps a bad count inside the
  // point slots.
  for (int32_t i = 0; i < std::clamp(layer->PointCount, 0, kObjectPointSlots); ++i)
    layer->PointsF[size_t(i)] = {double(layer->Points[size_t(i)].X), double(layer->Points[size_t(i)].Y)};
  // Keeps a copy of the picture as first made. Kind is already the returned one here, so stamps,
  // selections and scenes, which became 0, get a copy too.
  if ((Kind == 0 || Kind == 15) && !layer->BaseBitmap) {
    layer->BaseBitmap = std::make_unique<TBitmap32>();
    layer->BaseBitmap->Assign(bmp);
  }
  return layer;
}

// The 3D scene dialog for a scene object; the rectangle becomes what the scene drew. False when
// the dialog is cancelled or the scene drew nothing.
bool TChildForm::PlaceSceneObject(TRect& Rect) {
  TBitmap32* view = ImgView321->Bitmap();
  TBitmap32 first, second;
  const bool ok =
      Painting->RunSceneDialog(this, ScalableFonts(), ToolTag(tiRect3d) == 4, *view, RightColor, first, second);
  if (!ok) return false;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  TBitmap32& work = Painting->WorkImage();
  // The work image carries the scene from here to FillObjectOfKind, which cuts Rect out of it for
  // kind 18. Nothing between the two steps may overwrite it.
  work.Assign(&second);
  IntensityToAlpha(work, first);
  // The limits start reversed, so the first pixel found sets all four, and minX stays above maxX
  // when none is found.
  int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
  // A pixel of first counts as drawn when it is anything but opaque black.
  for (int32_t y = 0; y < first.Height(); ++y)
    for (int32_t x = 0; x < first.Width(); ++x)
      if (first.GetPixel(x, y) != 0xFF000000u) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  // Restored ahead of the empty test, so both returns below leave the override cursor balanced.
  QGuiApplication::restoreOverrideCursor();
  // A scene that drew nothing has no place: no object.
  if (minX > maxX) return false;
  // One pixel of margin on each side: columns 10 to 50 and rows 20 to 30 give {9, 19, 51, 31}. A
  // scene touching column 0 gives Left -1, which CopyPart clips.
  Rect = {minX - 1, minY - 1, maxX + 1, maxY + 1};
  return true;
}

// The object's colours, line, fill, shadow, pattern and font from the view and the options; the
// Internet tab's objects are plain.
void TChildForm::StyleObjectLayer(TBitmapLayer& objectLayer, int32_t tab) {
  TBitmapLayer* layer = &objectLayer;
  TPaintingOptions& o = Painting->Options();
  const TDocumentSettings& s = Host_->Settings();
  TBitmap32* view = ImgView321->Bitmap();
  TBitmap32* bmp = layer->Bitmap();
  if (tab == tabInternet) {
    // Fixed values instead of the user's options; the settings after the branch, such as shadow
    // distance, fade style and font, still come from the view and the options on this tab.
    layer->Color2 = 0xFFFFFF;
    layer->Color1 = 0;
    layer->LineWidth = 1;
    bmp->Setlinewidth(1);
    bmp->Hollow = false;
    layer->SetOpacity(100);
    bmp->ShadowDirection = 0;
    bmp->UsePattern = false;
  } else {
    layer->Color2 = Color32(RightColor);
    layer->Color1 = Color32(LeftColor);
    layer->LineWidth = s.LineWidth;
    layer->Sides = o.SidesSpin;
    layer->RadiusPercent = o.RadiusSpin;
    // The bitmap takes a 16-bit width, so the value is clamped rather than wrapped: 70000 becomes
    // 65535, where a plain cast would give 4464. The layer keeps the full number.
    bmp->Setlinewidth(uint16_t(std::clamp(s.LineWidth, 0, 65535)));
    bmp->Hollow = view->Hollow;
    bmp->ShadowDirection = view->ShadowDirection;
    bmp->UsePattern = view->UsePattern;
    bmp->UseGradient = view->UseGradient;
    // The object gets a pattern bitmap of its own, so a later change of the view's pattern does
    // not reach it.
    bmp->PatternBitmap = std::make_unique<TBitmap32>();
    if (view->PatternBitmap) {
      bmp->PatternBitmap->GradientCenter = view->PatternBitmap->GradientCenter;
      bmp->PatternBitmap->GradientAngle = view->PatternBitmap->GradientAngle;
      bmp->PatternBitmap->GradientStyle = view->PatternBitmap->GradientStyle;
      bmp->UseGradient = view->UseGradient;
      bmp->UsePattern = view->UsePattern;
    }
    // The pattern's pixels come from the paint context's Stamp, not from the view's PatternBitmap,
    // which supplies only gradient settings.
    if (TPaintContext* ctx = PaintContext(); ctx && ctx->Stamp) bmp->PatternBitmap->Assign(ctx->Stamp);
  }
  bmp->PatternFile = view->PatternFile;
  bmp->ShadowDistance = view->ShadowDistance;
  // For lines and arrows this is only provisional: SetObjectArrows runs later and replaces
  // ShapeKind with a shape for the drag direction.
  bmp->ShapeKind = o.Style3DIndex;
  layer->FadeStyle = o.FadeStyleTag;
  // OwnTab is the tab the object belongs to, and TabSet1Change shows layers by it. CurrentTab
  // starts equal but is rewritten at each tab change.
  layer->OwnTab = layer->CurrentTab = tab;
  layer->Text.clear();
  bmp->SetFont(o.Font);
}

// The arrow heads of a line or arrow object and its shape by the drag direction; a line without
// width or height gets 10 pixels of it.
void TChildForm::SetObjectArrows(TBitmapLayer& layer, TRect& Rect, int32_t direction) {
  TPaintingOptions& o = Painting->Options();
  TBitmap32* bmp = layer.Bitmap();
  // The controls hold twice the length and ten times the width: 15 is stored as 7.5 and, below, a
  // width of 25 as 2.5. ObjectMouseUpKind multiplies back, so the factors must change in both
  // places.
  bmp->SetArrowLength(float(o.ArrowLengthSpin) / 2);
  // The automatic choice reads StartPoint and LastPoint because Rect is already in order and no
  // longer tells the direction. A drag to the left, or straight up, gives 0; one to the right or
  // straight down, or with no movement, gives 1.
  int32_t ends = o.ArrowEndsIndex;
  if (ends == 3)  // "Auto": the end the drag finished at
    ends = (LastPoint.X < StartPoint.X || (LastPoint.X == StartPoint.X && LastPoint.Y < StartPoint.Y)) ? 0 : 1;
  bmp->SetArrowEnds(uint8_t(ends));
  bmp->ArrowOnly = o.JustArrowhead;
  bmp->SetArrowWidth(float(o.ArrowWidthSpin) / 10);
  // A level line from (10, 40) to (90, 40) has height 0, so its bottom becomes 50. Rect is a
  // reference, so CreateObjectLayer goes on with the widened rectangle.
  if (Rect.Width() == 0) Rect.Right += 10;
  if (Rect.Height() == 0) Rect.Bottom += 10;
  layer.SetLocation({float(Rect.Left), float(Rect.Top), float(Rect.Right), float(Rect.Bottom)});
  // Indexed by DragDirection's result, which must lie in 0 to 3.
  static constexpr int32_t kLineShape[4] = {5, 6, 1, 3};
  bmp->ShapeKind = kLineShape[direction];
}

// A paint context of the object's own, copied from the view's, in place of the bitmap's.
void TChildForm::GiveObjectPaintContext(TBitmap32& objectBitmap) {
  TBitmap32* bmp = &objectBitmap;
  const TDocumentSettings& s = Host_->Settings();
  // The object gets separate bitmaps rather than pointers to the view's, so painting it leaves the
  // view's brush and stamp alone. Work3 is created but not filled, and without a view context the
  // others stay as created too.
  TPaintContext* own = new TPaintContext;
  TPaintContext* ctx = PaintContext();
  own->Stamp = new TBitmap32;
  own->Brush = new TBitmap32;
  own->Work1 = new TBitmap32;
  own->Work2 = new TBitmap32;
  own->Work3 = new TBitmap32;
  if (ctx) {
    own->Stamp->Assign(ctx->Stamp);
    own->Brush->Assign(ctx->Brush);
    own->Work1->Assign(ctx->Work1);
    own->Work2->Assign(ctx->Work2);
  }
  own->Param28 = s.AntiAliasLine ? 1 : 0;
  // Colour, alpha and paint mode are set to fixed values, not taken over from the view's context.
  own->Color = Color32(TColor(0xFF0000));
  own->Alpha = 255;
  own->PaintMode = 0;
  // The bitmap's former context is freed here, so nothing else may still be using it.
  FreePaintContextChain(bmp->PaintContext);
  bmp->PaintContext = own;
}

// The object's picture and points by its kind; the kind it keeps (stamps, selections and scenes
// become plain pictures, kind 0).
int32_t TChildForm::FillObjectOfKind(TBitmapLayer& objectLayer, int32_t Kind, const TRect& Rect, TPoint scroll) {
  TBitmapLayer* layer = &objectLayer;
  TPaintingOptions& o = Painting->Options();
  TBitmap32* view = ImgView321->Bitmap();
  TBitmap32* bmp = layer->Bitmap();
  switch (Kind) {
    case 20:
      // The stamp is drawn from its full bounds into the object's full bounds, so it is scaled to
      // the rectangle.
      if (StampOverlay) bmp->DrawRects(bmp->BoundsRect(), StampOverlay->Bitmap()->BoundsRect(), StampOverlay->Bitmap());
      Kind = 0;
      break;
    case 21:
      // The selection's bitmap is copied, which lets FillRegionToObject delete the floating layer
      // straight after the object is made.
      if (FloatingLayer) bmp->Assign(FloatingLayer->Bitmap());
      Kind = 0;
      break;
    case 11:
      // The corners go row by row, top left, top right, bottom left, bottom right, not round the
      // outline.
      layer->Points[0] = {Rect.Left, Rect.Top};
      layer->Points[1] = {Rect.Right, Rect.Top};
      layer->Points[2] = {Rect.Left, Rect.Bottom};
      layer->Points[3] = {Rect.Right, Rect.Bottom};
      layer->PointCount = 4;
      CopyPart(*bmp, *view, Rect);
      break;
    case 13:
    case 14:
    case 17: {
      // The form's last collected point is left out: 5 points give an object of 4. A count of 0
      // gives -1, which the clamp lifts to 0, and a long path is cut at the available slots.
      const int32_t n = std::clamp(PointCount - 1, 0, kObjectPointSlots);
      layer->PointCount = n;
      layer->ShapeCode = 6;
      // At least one point is passed even when n is 0, so the first slot of Points is read in that
      // case. The box then replaces the location made from the dragged rectangle.
      const TRect box = PointsBoundingBox(Points.data(), std::max(n, 1), 32000, -32000);
      layer->SetLocation({float(box.Left), float(box.Top), float(box.Right), float(box.Bottom)});
      for (int32_t i = 0; i < n; ++i) layer->Points[size_t(i)] = Points[size_t(i)];
      if (Kind != 17) {
        layer->Zoom = Zoom;
        layer->ScrollX = scroll.X;
        layer->ScrollY = scroll.Y;
      }
      CopyPart(*bmp, *view, Rect);
      break;
    }
    case 15:
    case 16:
      bmp->TextAntiAlias = 0;
      // Here the gradient settings go onto the bitmap itself; StyleObjectLayer gave them to its
      // pattern bitmap.
      if (bmp->PatternBitmap && view->PatternBitmap) {
        bmp->GradientAngle = view->GradientAngle;
        bmp->GradientStyle = view->GradientStyle;
        bmp->GradientCenter = view->GradientCenter;
        bmp->UseGradient = view->UseGradient;
        bmp->UsePattern = view->UsePattern;
        bmp->PatternFile = view->PatternFile;
      }
      // A text object is selected at once, overriding the unselected state set by
      // CreateObjectLayer, and the pointer tool goes down with it. The tool numbers are set beside
      // the button so that both agree.
      layer->SetSelected(true);
      Host_->PressToolButton(tiPointer);
      CurrentTool = ToolVariant = 6;
      break;
    case 25:
      if (layer == Object3DLayer) {
        layer->SetSelected(true);
        Host_->PressToolButton(tiPointer);
        CurrentTool = ToolVariant = 6;
        // With the reference cleared, the layer is an ordinary object. Left set, MergePieces would
        // still take it for a pending piece, and a commit could draw it into the picture and
        // delete it.
        Object3DLayer = nullptr;
        // StyleObjectLayer has meanwhile put the general fade style here, so the hollow choice
        // must be written again before rendering.
        layer->FadeStyle = o.ObjectHollow ? 0 : 255;
        // CreateObjectLayer stores the kind only after this method returns, which is too late for
        // the render call below.
        layer->ObjectKind = 25;
        Painting->Render3DObject(this, layer);
      } else {
        CopyPart(*bmp, *view, Rect);
      }
      break;
    case 18:
      // CreateObjectLayer does not size the bitmap for this kind, so it happens here. Rect is the
      // box PlaceSceneObject measured in the work image.
      bmp->SetSize(Rect.Width(), Rect.Height());
      CopyPart(*bmp, Painting->WorkImage(), Rect);
      Kind = 0;
      break;
    // Other kinds take the view's pixels under the rectangle as their starting picture.
    default: CopyPart(*bmp, *view, Rect); break;
  }

  return Kind;
}

// Makes the clicked object the current one: the option bar shows the panels of its kind, its
// colours become the drawing colours, and it is selected. Panels are shown only on the Image and
// Objects tabs, but the old ones are hidden on each tab.
void TChildForm::ShowObjectProperties(int32_t X, int32_t Y, TBitmapLayer* Layer) {
  if (!Painting || !Layer) return;
  for (TOptionSlot name : kObjectPanels) Host_->OptionBar()[name].Visible = false;
  // Kept in window coordinates as the start of a drag; ObjectMouseUp subtracts it from the release
  // point to move the rest of the selection.
  StartPoint = {X, Y};
  const int32_t tab = TabIndex();
  // The pending 3D object counts as kind 25 whatever its ObjectKind holds.
  const int32_t kind = Layer == Object3DLayer ? 25 : Layer->ObjectKind;
  if (tab == tabImage || tab == tabObjects) {
    Host_->OptionBar()[osBrushPanel].Visible = false;
    Host_->OptionBar()[osOvcFourWaySpinner4].Visible = kind == 12 || kind == 13;
    if (kind == 12 || kind == 13) Host_->OptionBar()[osRotatePanel].Visible = true;
    for (TOptionSlot name : PanelsOfKind(kind)) Host_->OptionBar()[name].Visible = true;
    TPaintingOptions& o = Painting->Options();
    if (kind == 16) {
      // The text's radius and angle go back to the options, so the panel starts from this object's
      // values.
      o.TextRadius = Layer->RadiusPercent;
      o.TextAngle = Layer->SecondParam;
    }
    if (kind == 25) Painting->Render3DObject(this, Layer);
  }
  // The form's colours and the host's display of them change together. A 3D object leaves the
  // current colours alone.
  if (kind != 25) {
    RightColor = WinColor(Layer->Color2);
    LeftColor = WinColor(Layer->Color1);
    Host_->SetDrawingColor(dcRight, RightColor);
    Host_->SetDrawingColor(dcLeft, LeftColor);
  }
  Layer->SetSelected(true);
  Layer->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
}

// Decides what a press on a layer means, by priority: the lamp, then a floating selection, then,
// unless a clone marker is present, an unfinished band, and last an object. While one of the
// earlier pieces exists, a press on an object neither changes the selection nor opens its
// properties or menu.
void TChildForm::LayerMouseDown(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  auto* layer = dynamic_cast<TBitmapLayer*>(Sender);
  // Bands with this shape code are selected one at a time, so the other bands are cleared first.
  if (auto* band = dynamic_cast<TRubberbandLayer*>(Sender); band && band->ShapeCode == 7) {
    TLayerCollection* layers = ImgView321->Layers();
    for (int32_t i = 0; i < layers->Count(); ++i)
      if (auto* other = dynamic_cast<TRubberbandLayer*>(layers->Items(i))) other->SetSelected(false);
    band->SetSelected(true);
  }
  if (LightLayer && layer && layer->ObjectKind == 30) {
    LightLayer->SetSelected(true);
  } else if (FloatingLayer) {
    FloatingLayer->SetSelected(false);
    // Runs until the release, where SelectionMouseUp stops it.
    if (Painting) Painting->SetAutoScrollTimer(true);
  } else if (!CloneMarker) {
    if (RubberBand) {
      const TPoint r = ScrollRemainderAt(ScrollPosition(), Zoom);
      RubberBand->SubPixelX = r.X;
      RubberBand->SubPixelY = r.Y;
    } else if (layer && IsObjectLayer(layer, *this)) {
      // The old selection survives with Shift, or when the object was already selected and Alt is
      // up, so a group can be dragged by one of its members. Clicking an unselected object, or a
      // selected one with Alt, clears the selection. The loop clears the clicked object too; it is
      // selected again below.
      if (!(Shift & ssShift) && !(layer->Selected() && !(Shift & ssAlt))) {
        TLayerCollection* layers = ImgView321->Layers();
        for (int32_t i = 2; i < layers->Count(); ++i)
          if (auto* other = dynamic_cast<TBitmapLayer*>(layers->Items(i)); other && IsObjectLayer(other, *this)) {
            other->SetSelected(false);
            other->BeginQuickDraw();
          }
      }
      const int32_t tab = TabIndex();
      if ((tab == tabImage || tab == tabObjects) && Button == mbRight) {
        // The object menu acts on the selection: the object clicked belongs to it.
        layer->SetSelected(true);
        PopupAt(PopupMenu2, ImgView321->mapToGlobal(QPoint(X, Y)));
      } else if (tab == tabImage || tab == tabObjects) {
        ShowObjectProperties(X, Y, layer);
      }
    }
  }
}

// Reports the place of the layer being dragged and keeps the lamp's effect and the second paint
// box up to date. The texts share status slot 1, so the last one written shows, and a floating
// selection wins over the rest.
void TChildForm::LayerMouseMove(TCustomLayer* Sender, TShiftState, int32_t X, int32_t Y) {
  if (!Painting) return;
  if (Object3DLayer) Painting->SetStatusText(1, StatusPlace(Object3DLayer->Location(), 1.0f));
  if (auto* layer = dynamic_cast<TBitmapLayer*>(Sender); layer && IsObjectLayer(layer, *this))
    Painting->SetStatusText(1, StatusPlace(layer->Location(), Zoom));
  if (LightLayer) {
    // The lamp relights the last selected 3D object of the Objects tab, and the pending one.
    const TFloatRect& lamp = LightLayer->Location();
    // The light comes from a point 16 right of and 24 below the lamp layer's top left corner.
    const float lx = float(Round(lamp.Left + 16)), ly = float(Round(lamp.Top + 24));
    auto relight = [&](TBitmapLayer* obj) {
      const TFloatRect& o = obj->Location();
      // The light is measured from the object's centre with y pointing up. A lamp point of (116,
      // 74) and an object centred on (100, 150) give (16, 76). LightPosition is shared by the
      // form, so it must be set just before each render.
      LightPosition[0] = lx - (o.Left + o.Right) / 2;
      LightPosition[1] = (o.Top + o.Bottom) / 2 - ly;
      Painting->Render3DObject(this, obj);
    };
    // With several 3D objects selected, only the one furthest on in the layer list is relit.
    if (TabIndex() == tabObjects) {
      TBitmapLayer* last = nullptr;
      TLayerCollection* layers = ImgView321->Layers();
      for (int32_t i = 1; i < layers->Count(); ++i)
        if (auto* l = dynamic_cast<TBitmapLayer*>(layers->Items(i)); l && l->Selected() && l->ObjectKind == 25)
          last = l;
      if (last) relight(last);
    }
    if (Object3DLayer) relight(Object3DLayer);
  }
  if (SpeedButton1 && SpeedButton1->isChecked()) {
    const TPoint scroll = ScrollPosition();
    // From window to picture: X 50 with scroll 30 at zoom 2 gives 40. Unlike MapWindowPoint, this
    // does not snap to the grid.
    LastPoint = {Trunc((X + scroll.X) / double(Zoom)), Trunc((Y + scroll.Y) / double(Zoom))};
    PaintBox2Paint();
  }
  if (FloatingLayer) Painting->SetStatusText(1, StatusPlace(FloatingLayer->Location(), 1.0f));
}

// Ends a press on an object: snaps the dropped layer, copies its settings to the options, carries
// the rest of the selection along and reapplies a rotation that is set. The snap comes before the
// status text so that the text shows the final place.
void TChildForm::ObjectMouseUp(TCustomLayer* Sender, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
  auto* layer = dynamic_cast<TBitmapLayer*>(Sender);
  if (!Painting || !layer) return;
  Modified = true;
  Host_->SetToolBarButtonEnabled(3, true);
  if (Button == mbRight) return;  // the pop-up menu of pictures belongs to the main window
  TPaintingOptions& o = Painting->Options();
  if (o.SnapToGridItem) {
    // A grid of 0 counts as 1. The four edges are snapped separately, so the object's size can
    // change as well as its place.
    const int32_t gx = std::max(1, o.GridX), gy = std::max(1, o.GridY);
    const TFloatRect& l = layer->Location();
    layer->SetLocation({float(SnapToGridStep(Trunc(l.Left), gx)), float(SnapToGridStep(Trunc(l.Top), gy)),
                        float(SnapToGridStep(Trunc(l.Right), gx)), float(SnapToGridStep(Trunc(l.Bottom), gy))});
  }
  // The move events report the place before each step, so the drop shows where the object lies.
  Painting->SetStatusText(1, StatusPlace(layer->Location(), Zoom));
  Host_->SetIntensity(layer->Opacity());
  o.ObjectHollow = layer->Bitmap()->Hollow;
  ObjectMouseUpKind(layer);
  if (layer->DragState == dsMove) {
    // Mouse travel in window pixels becomes a layer shift: 100 to 160 at zoom 2 moves the others
    // by 30. The dragged layer itself is skipped below because the drag has already moved it.
    const float dx = float(X - StartPoint.X) / Zoom, dy = float(Y - StartPoint.Y) / Zoom;
    TLayerCollection* layers = ImgView321->Layers();
    for (int32_t i = 2; i < layers->Count(); ++i) {
      auto* other = dynamic_cast<TBitmapLayer*>(layers->Items(i));
      if (!other || other == layer || !other->Selected()) continue;
      const TFloatRect& l = other->Location();
      other->SetLocation({l.Left + dx, l.Top + dy, l.Right + dx, l.Bottom + dy});
      // A point path keeps its points apart from its location, so both must shift or the path
      // would part from its frame. The integer points take a rounded step, while PointsF keeps the
      // exact one.
      if (other->ObjectKind == 12) {
        other->EndQuickDraw();
        // The slot at index PointCount is shifted as well; the cap stops at the last slot when the
        // path is full.
        for (int32_t k = 0; k <= std::min(other->PointCount, kObjectPointSlots - 1); ++k) {
          other->Points[size_t(k)].X += Round(dx);
          other->Points[size_t(k)].Y += Round(dy);
          other->PointsF[size_t(k)].X += dx;
          other->PointsF[size_t(k)].Y += dy;
        }
      }
    }
  }
  const int32_t k = layer->ObjectKind;
  if ((k == 0 || k == 1 || k == 5 || k == 6 || k == 11 || k == 13 || k == 15) && o.RotationBar != 0) {
    if (k == 13) {
      Host_->OptionBar()[osRotatePanel].Visible = true;
      Host_->OptionBar()[osCutPanel].Visible = true;
    }
    // A rotation bar away from 0 is applied again to these kinds after the drop.
    Painting->TrackBar4Change(this);
  }
}

// Copies the settings peculiar to a kind from the object back to the options, the reverse of
// StyleObjectLayer and SetObjectArrows, so the next object starts from the values of the one just
// released.
void TChildForm::ObjectMouseUpKind(TBitmapLayer* layer) {
  TPaintingOptions& o = Painting->Options();
  switch (layer->ObjectKind) {
    case 2: o.SidesSpin = layer->Sides; break;
    case 3:
      o.SidesSpin = layer->Sides;
      o.RadiusSpin = layer->RadiusPercent;
      break;
    case 4:
    case 7: o.FadeStyleTag = layer->FadeStyle; break;
    case 8: o.Style3DIndex = layer->Bitmap()->ShapeKind; break;
    case 10:
      // Undoes the scaling of SetObjectArrows: 7.5 becomes 15 again, and a width of 2.5 becomes
      // 25.
      o.ArrowLengthSpin = Trunc(layer->Bitmap()->ArrowLength * 2);
      o.ArrowWidthSpin = Trunc(layer->Bitmap()->ArrowWidth * 10);
      o.ArrowEndsIndex = layer->Bitmap()->ArrowEnds;
      o.JustArrowhead = layer->Bitmap()->ArrowOnly;
      break;
    case 16:
      o.TextRadius = layer->RadiusPercent;
      o.TextAngle = layer->SecondParam;
      break;
    default: break;
  }
}

// Ends a press on the floating selection: a right click opens the selection menu, and either
// button leaves the selection selected with auto-scroll stopped. FloatingLayer is tested after the
// menu call, so one that is gone by then is not touched.
void TChildForm::SelectionMouseUp(TCustomLayer*, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
  if (Button == mbRight && Painting) {
    const QPoint at = ImgView321->mapToGlobal(QPoint(X, Y));
    Painting->PopupSelectionMenu(true, at.x(), at.y());
  }
  if (!FloatingLayer || !Painting) return;
  FloatingLayer->SetSelected(true);
  // Sets the options afresh, without the overlay flag the layer was created with.
  FloatingLayer->SetLayerOptions(LOB_VISIBLE | LOB_MOUSE_EVENTS);
  Painting->SetAutoScrollTimer(false);
  const TFloatRect& l = FloatingLayer->Location();
  Painting->SetStatusText(1, "X:" + std::to_string(Round(l.Left)) + " Y:" + std::to_string(Round(l.Top)) +
                                 " W:" + std::to_string(Round(l.Right - l.Left)) +
                                 " H:" + std::to_string(Round(l.Bottom - l.Top)));
}

// Stops auto-scroll and opens the selection menu on a right click. The first argument tells the
// host which case it is: false for a band, true for the floating selection of SelectionMouseUp.
void TChildForm::RubberbandMouseUp(TCustomLayer*, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
  if (!Painting) return;
  Painting->SetAutoScrollTimer(false);
  if (Button == mbRight) {
    const QPoint at = ImgView321->mapToGlobal(QPoint(X, Y));
    Painting->PopupSelectionMenu(false, at.x(), at.y());
  }
}

// With the pointer tool, a click drops the selection of objects other than the one clicked; on
// empty ground Layer is null, so none is spared. The Internet tab reacts only to empty ground.
void TChildForm::ImgView321MouseUp(TMouseButton, TShiftState Shift, int32_t, int32_t, TCustomLayer* Layer) {
  if (!ToolDown(tiPointer)) return;
  const int32_t tab = TabIndex();
  TLayerCollection* layers = ImgView321->Layers();
  if (tab == tabImage || tab == tabObjects) {
    auto* clicked = dynamic_cast<TBitmapLayer*>(Layer);
    // The end of a drag is not a click: a group moved together stays selected, as it does with
    // Shift below.
    if (clicked && clicked->DragState == dsMove) return;
    if (Shift & ssShift) return;
    for (int32_t i = 2; i < layers->Count(); ++i) {
      auto* other = dynamic_cast<TBitmapLayer*>(layers->Items(i));
      if (!other || other == clicked || !IsObjectLayer(other, *this)) continue;
      other->SetSelected(false);
      // The flags are added to those already set, so a layer's other options survive.
      other->SetLayerOptions(other->LayerOptions() | LOB_VISIBLE | LOB_MOUSE_EVENTS);
    }
  } else if (tab == tabInternet && !Layer) {
    for (int32_t i = 2; i < layers->Count(); ++i)
      if (auto* other = dynamic_cast<TBitmapLayer*>(layers->Items(i)); other && other->OwnTab == tabInternet)
        other->SetSelected(false);
    if (Painting) Host_->OptionBar()[osEdit4].Visible = false;
    // No area is selected now: the palette's link field goes with them.
    Host_->SetLayersUrlControlsVisible(false);
    PaintBox1->show();
    PaintBox1->update();
  }
}

// Turns the region of similar colour around a point into a movable piece. A first fill finds the
// region's box, a floating layer is cut out at that size, and on the Objects tab it becomes an
// object of kind 21. On other tabs it stays floating. If a selection already floats, no new piece
// is made.
void TChildForm::FillRegionToObject(int32_t X, int32_t Y) {
  if (!Painting || !ActiveLayer) return;
  TPaintingOptions& o = Painting->Options();
  const TDocumentSettings& s = Host_->Settings();
  // A point outside the layer fills nothing and leaves no region box.
  if (X < 0 || Y < 0 || X >= ActiveLayer->Bitmap()->Width() || Y >= ActiveLayer->Bitmap()->Height()) return;
  // From here to the restore at the end there must be no early return, or the wait cursor would
  // stay.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  TBitmap32 B;
  // The fills work on a copy, so the active layer keeps its pixels.
  B.Assign(ActiveLayer->Bitmap());
  B.ResetAlpha();
  // Both settings become fractions: a similarity of 75 gives 0.75, and an intensity of 51 gives a
  // transparency of 0.8, with 255 giving 0.
  const double similarity = o.ColorSimilarity / 100.0;
  const double transparency = (255 - s.Intensity) / 255.0;
  TBitmap32 work;
  TColor seed = WinColor(B.GetPixelS(X, Y));
  // This pass is run for the region's extent; its picture in work is not used afterwards. The box
  // is read before the second fill.
  ToleranceFill(work, B, X, Y, StrokeColor, seed, similarity, 0.1, transparency, 7, "");
  const TFillRegionBox box = FillRegionBox();
  // A box without width or height makes no layer: equal minimum and maximum fail the test.
  if (!FloatingLayer && box.MinX < box.MaxX && box.MinY < box.MaxY) {
    const TRect rect{box.MinX, box.MinY, box.MaxX, box.MaxY};
    auto* floating = new TBitmapLayer(ImgView321->Layers());
    floating->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
    AttachObjectEvents(floating, true);
    floating->Zoom = Zoom;
    floating->SetScaled(true);
    floating->Bitmap()->Assign(ImgView321->Bitmap());
    floating->Bitmap()->SetSize(rect.Width(), rect.Height());
    // Must be set before CreateObjectLayer below, which takes the picture of kind 21 from
    // FloatingLayer.
    FloatingLayer = floating;
    TBitmap32 M;
    M.Assign(&B);
    M.SetDrawMode(dmBlend);
    M.SetMasterAlpha(255);
    TBitmap32& P = Painting->WorkImage();
    // On the Objects tab the region is filled again with the chosen style and image, into M.
    // Otherwise, or at intensity 0, M stays a copy of the layer and the colours come from the
    // view.
    if (TabIndex() == tabObjects && s.Intensity > 0) {
      seed = WinColor(B.GetPixelS(X, Y));
      ToleranceFill(M, B, X, Y, StrokeColor, seed, similarity, 0.1, transparency, uint8_t(o.FillStyle), o.FillImage);
      P.Assign(&B);
    } else {
      P.Assign(ImgView321->Bitmap());
    }
    // P must have its colours by now: its alpha is set from M over the full picture, and only then
    // is the region's box cut out.
    IntensityToAlpha(P, M);
    CopyPart(*floating->Bitmap(), P, rect);
    floating->SetLocation({float(rect.Left), float(rect.Top), float(rect.Right), float(rect.Bottom)});
    if (TabIndex() == tabObjects) {
      CreateObjectLayer(21, rect);
      // The object holds its own copy by now, so the floating layer was only a carrier and goes.
      delete FloatingLayer;
      FloatingLayer = nullptr;
    }
    Host_->PressToolButton(tiPointer);
  }
  Host_->ProcessMessages();
  QGuiApplication::restoreOverrideCursor();
}

}  // namespace brm
