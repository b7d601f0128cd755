/*
 * Renders 3D object layers through one shared renderer, whose flip handler copies each finished
 * frame into a layer's bitmap. Render sets mode, colours and size, then names the receiving layer
 * in flipTarget_ just for the length of its flip. The solid or hollow choice and the arrow pads
 * both end in Render; a pad press takes one step at once and leaves the rest to a timer. Objects
 * are looked up again for each step, so no layer pointer is kept between steps.
 */
#include "commands/object3d_commands.h"

#include <QTimer>
#include <filesystem>

#include "commands/command_table.h"
#include "document/document_host.h"
#include "document/edit_target.h"
#include "document/painting_host.h"
#include "document/tool_state.h"
#include "raster/text_render.h"

namespace brm {

namespace {

// A full turn takes about 63 steps (6.283 / 0.1), so a little over six seconds at the Alt pace of
// 100 ms.
constexpr float kPadStep = 0.1f;  // radians a step
constexpr int kAltStepIntervalMs = 100;

// The texture edit's text, empty without an option bar.
std::string TextureFileName(TEditTarget& doc) {
  return doc.Host() ? doc.Host()->OptionBar().Get(osEdit6).Text : std::string();
}

// The floating text drawn again as the text tool's variant 0 (plain) or 1 (round) draws it;
// other variants keep their picture.
void RedrawFloatingText(TEditTarget& doc, bool hollow) {
  // Without pending text there is no layer to draw on, and the function does nothing.
  TBitmapLayer* layer = doc.TextLayerPending ? doc.FloatingLayer : nullptr;
  if (!layer || !doc.Host()) return;
  const int32_t variant = doc.ToolTag(tiText);
  if (variant != 0 && variant != 1) return;
  TBitmap32& b = *layer->Bitmap();
  b.SetDrawMode(dmBlend);
  // The view's gradient and pattern settings are taken over only when it has a pattern picture;
  // otherwise the text bitmap keeps its own.
  if (const TBitmap32* view = doc.DrawBitmap(); view && view->PatternBitmap) {
    b.GradientAngle = view->GradientAngle;
    b.GradientStyle = view->GradientStyle;
    b.GradientCenter = view->GradientCenter;
    b.UseGradient = view->UseGradient;
    b.UsePattern = view->UsePattern;
    b.SetPatternFile(view->PatternFile);
  }
  b.Hollow = hollow;
  const TColor32 left = Color32(doc.LeftColor), right = Color32(doc.RightColor);
  if (b.Empty()) b.SetSize(1, 1);
  if (variant == 0) {
    RenderText(b, 0, 0, doc.TypedText, 0, left, right, hollow);
  } else {
    // Without painting options the round text is drawn with radius and angle 0.
    const TPaintingOptions* o = doc.Painting ? &doc.Painting->Options() : nullptr;
    TRect bounds{};
    DrawFilledText(b, o ? o->TextRadius : 0, o ? o->TextAngle : 0, doc.TypedText, 1, left, right, false, bounds);
  }
  layer->Changed();
}

}  // namespace

// The search does not stop at the first match: with selected objects at indexes 2 and 5, the one
// at 5 is returned.
TBitmapLayer* LastSelected3DObject(TEditTarget& doc) {
  TBitmapLayer* last = nullptr;
  TLayerCollection* layers = doc.ViewLayers();
  if (!layers) return nullptr;
  for (int32_t i = 1; i < layers->Count(); ++i)
    if (auto* l = dynamic_cast<TBitmapLayer*>(layers->Items(i)); l && l->Selected() && l->ObjectKind == 25) last = l;
  return last;
}

TObject3dCommands::TObject3dCommands(TCommandHost& host, TGMP& renderer)
    : host_(host), gmp_(renderer), timer_(std::make_unique<QTimer>()) {
  TextureExists = [](const std::string& name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(name, ec);
  };
  // The handler captures this, so the renderer must not call it after this object is gone; the
  // destructor clears it for that reason.
  gmp_.BeforeFlip = [this](const QImage& canvas) { GMP1BeforeFlip(canvas); };
  // The timer repeats until a step finds nothing to turn. It is owned by this object, so the
  // captured pointer cannot outlive it.
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    if (!SpinStep()) timer_->stop();
  });
}

TObject3dCommands::~TObject3dCommands() { gmp_.BeforeFlip = nullptr; }

void TObject3dCommands::GMP1BeforeFlip(const QImage& canvas) {
  TEditTarget* doc = host_.ActiveTarget();
  if (!doc) return;
  TBitmapLayer* target = flipTarget_;
  if (!target) target = doc->Object3DLayer;
  if (!target && doc->TabIndex() == tabObjects) target = LastSelected3DObject(*doc);
  // A null frame leaves the object's last picture in place.
  if (!target || canvas.isNull()) return;
  TBitmap32& b = *target->Bitmap();
  FrameToObjectPicture(canvas, b);
  b.Changed();
  target->Changed();
}

// Changes the shared renderer's mode for either kind of object, but its size only for a finished
// one. With turn set, the mesh is rotated by the held pad's angle and axis before it is drawn;
// without it, the object is redrawn as it stands.
void TObject3dCommands::Render(TEditTarget& doc, TBitmapLayer& layer, bool turn) {
  Mesh3D& mesh = layer.Mesh;
  // The object in construction follows the "Object is Hollow" choice, a finished one its fill alpha.
  const bool pending = &layer == doc.Object3DLayer;
  const bool hollow = pending && doc.Painting ? doc.Painting->Options().ObjectHollow : layer.FillAlpha == 0;
  if (pending) {
    // The object in construction: the document's colours, lit by its light marker, textured
    // when the texture file exists. The renderer keeps its size.
    if (hollow) {
      gmp_.RenderMode = rmWireframe;
      TGMP::SetObjectColor(mesh, doc.LeftColor, doc.RightColor);
    } else {
      gmp_.RenderMode = SolidRenderMode(doc.LightLayer != nullptr, TextureExists(TextureFileName(doc)));
      // Solid bodies take the two colours in the opposite order to wire frames; the finished
      // objects below keep the same swap with their own stored colours.
      TGMP::SetObjectColor(mesh, doc.RightColor, doc.LeftColor);
    }
  } else {
    gmp_.RenderMode = hollow ? rmWireframe : rmSolid;
    if (hollow)
      TGMP::SetObjectColor(mesh, WinColor(layer.Color1), WinColor(layer.Color2));
    else
      TGMP::SetObjectColor(mesh, WinColor(layer.Color2), WinColor(layer.Color1));
    // A finished object is rendered at its recorded surface size, or at its bitmap's size when
    // none is recorded.
    const int32_t w = layer.SurfaceWidth > 0 ? layer.SurfaceWidth : layer.Bitmap()->Width();
    const int32_t h = layer.SurfaceHeight > 0 ? layer.SurfaceHeight : layer.Bitmap()->Height();
    if (w > 0 && h > 0) gmp_.SetSize(w, h);
  }
  gmp_.ClearFrame();
  if (turn)
    gmp_.RotateObject(mesh, angle_, axis_ == TPadAxis::X ? 1.0f : 0.0f, axis_ == TPadAxis::Y ? 1.0f : 0.0f,
                      axis_ == TPadAxis::Z ? 1.0f : 0.0f);
  gmp_.RenderObject(mesh);
  // Each object receives its own frame, whichever objects are selected.
  flipTarget_ = &layer;
  gmp_.Flip();
  // Cleared at once, so that a later frame flipped from elsewhere goes through the handler's own
  // search and not into this layer.
  flipTarget_ = nullptr;
}

void TObject3dCommands::RenderObjectLayer(TEditTarget& doc, TBitmapLayer& layer) { Render(doc, layer, false); }

void TObject3dCommands::RadioButton1Click() { SolidOrHollow(false); }
void TObject3dCommands::RadioButton2Click() { SolidOrHollow(true); }

void TObject3dCommands::SolidOrHollow(bool hollow) {
  TEditTarget* doc = host_.ActiveTarget();
  if (!doc) return;
  if (doc->Host()) {
    TOptionBar& bar = doc->Host()->OptionBar();
    bar[osRadioButton1].Checked = !hollow;
    bar[osRadioButton2].Checked = hollow;
  }
  // Must be set before the object in construction is rendered, because Render reads its hollow
  // state from this option and not from FillAlpha.
  if (doc->Painting) doc->Painting->Options().ObjectHollow = hollow;
  if (TBitmap32* view = doc->DrawBitmap()) view->Hollow = hollow;
  if (TBitmapLayer* object = doc->Object3DLayer) {
    object->FillAlpha = hollow ? 0 : 255;
    Render(*doc, *object, false);
  } else {
    RedrawFloatingText(*doc, hollow);
  }
  if (doc->ActiveLayer) doc->ActiveLayer->Bitmap()->Hollow = hollow;
  for (TBitmapLayer* layer : doc->SelectedObjects()) {
    TBitmap32& b = *layer->Bitmap();
    b.Hollow = hollow;
    switch (layer->ObjectKind) {
      case 15:
        RenderText(b, 0, 0, layer->Text, 0, layer->Color1, layer->Color2, b.Hollow);
        if (!layer->BaseBitmap) layer->BaseBitmap = std::make_unique<TBitmap32>();
        // The base bitmap receives a copy of the newly drawn text, so it does not keep the picture
        // from before the change.
        layer->BaseBitmap->Assign(&b);
        break;
      case 16: {
        TRect bounds{};
        DrawFilledText(b, layer->RadiusPercent, layer->TextAngle, layer->Text, 1, layer->Color1, layer->Color2, false,
                       bounds);
        break;
      }
      case 25:
        // Render tells a finished wire frame by a fill alpha of 0, so this comes before the call.
        layer->FillAlpha = hollow ? 0 : 255;
        Render(*doc, *layer, false);
        break;
      default: break;
    }
    layer->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  }
  doc->RepaintView();
}

// The tab is the one noted at the press, so a held pad keeps looking in the same place even if the
// tab changes meanwhile.
TBitmapLayer* TObject3dCommands::SpinTarget(TEditTarget& doc) const {
  return spinOnObjectsTab_ ? LastSelected3DObject(doc) : doc.Object3DLayer;
}

void TObject3dCommands::MVStarMouseDown(TPadAxis axis, Qt::MouseButton button, Qt::KeyboardModifiers shift) {
  // SpinStep refuses to turn while this is false, so it is set before the first step. It stays
  // true until mouse-up, even when no object was found and the timer never started.
  rotating_ = true;
  timer_->stop();
  TEditTarget* doc = host_.ActiveTarget();
  if (!doc) return;
  axis_ = axis;
  angle_ = button == Qt::LeftButton ? kPadStep : -kPadStep;
  spinOnObjectsTab_ = doc->TabIndex() == tabObjects;
  if (!SpinStep()) return;
  // An interval of 0 fires each time the event loop has handled its waiting events, so the turning
  // speed then depends on how long a render takes.
  timer_->start((shift & Qt::AltModifier) ? kAltStepIntervalMs : 0);
}

void TObject3dCommands::MVStar4MouseUp() {
  rotating_ = false;
  timer_->stop();
}

bool TObject3dCommands::SpinStep() {
  // Also ends a timer tick that arrives after the pad was released.
  if (!rotating_) return false;
  TEditTarget* doc = host_.ActiveTarget();
  TBitmapLayer* target = doc ? SpinTarget(*doc) : nullptr;
  if (!target) return false;
  Render(*doc, *target, true);
  doc->RepaintView();
  return true;
}

}  // namespace brm
