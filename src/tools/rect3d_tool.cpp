// The 3D tool (cube, cone, sphere, pyramid; 3D text and a scene by the last two variants): on the
// picture tabs the first four build a body that the pointer can then move and turn, the last two
// lay what the "3d Scene" dialog made onto the active layer; on the Objects tab the gesture builds
// a 3D object, or a scene object for the last two variants.
#include "document/document_host.h"
#include "document/document_saving.h"
#include "document/scene_fonts.h"
#include "raster/filters.h"
#include "tools/tool_handlers.h"
#include "tools/tool_steps.h"

namespace brm {

namespace {

// Variants 4 and 5 on a picture tab: the "3d Scene" dialog, and on OK its lit scene, with the
// mask's intensity as alpha, blended onto the active layer. Cancel leaves the picture.
void SceneOntoLayer(TEditTarget& t) {
  if (t.FloatingLayer && t.TextLayerPending) {
    delete t.FloatingLayer;
    t.FloatingLayer = nullptr;
    t.TextLayerPending = false;
  }
  TBitmap32* view = t.DrawBitmap();
  if (!view || !t.ActiveLayer) return;
  TBitmap32 mask, scene;
  bool ok = false;
  {
    // The hourglass while the scene dialog is prepared.
    TWaitCursor busy;
    ok =
        t.Painting->RunSceneDialog(nullptr, ScalableFonts(), t.ToolTag(tiRect3d) == 4, *view, t.LeftColor, mask, scene);
  }
  if (!ok) return;
  TBitmap32& work = t.Painting->WorkImage();
  work.Assign(&scene);
  IntensityToAlpha(work, mask);
  work.SetDrawMode(dmBlend);
  TBitmap32& layer = *t.ActiveLayer->Bitmap();
  layer.Draw(0, 0, &work);
  // The view shows the layer again (on the Mask tab it shows the mask, which stays).
  if (t.TabIndex() != tabMask) view->Assign(&layer);
  t.Modified = true;
  t.ViewChanged();
}

void Rect3dUp(TEditTarget& t, const TToolGesture& g) {
  const int32_t tab = t.TabIndex();
  if (tab == tabInternet) return;
  if (tab != tabObjects) {
    HandToToolFamily(t, tiRect3d, TToolPhase::Up, g);
    const int32_t v = t.ToolTag(tiRect3d);
    if (v >= 0 && v <= 3) {
      // The body can then be moved and turned with the pointer.
      t.Painting->Build3DObject(&t);
      if (t.Host()) t.Host()->PressToolButton(tiPointer);
      t.CurrentTool = t.ToolVariant = 6;
    } else if (v == 4 || v == 5) {
      SceneOntoLayer(t);
    }
    return;
  }
  const int32_t v = t.ToolTag(tiRect3d);
  if (v >= 0 && v <= 3) {
    t.Painting->Build3DObject(&t);
    t.CreateObjectLayer(25, DragRect(t));
  } else if (v == 4 || v == 5) {
    t.CreateObjectLayer(18, DragRect(t));
  }
}

// The option bar, overlays and cursor of the tool.
void Rect3dPanels(int32_t variant, TToolPanels& p) {
  p.NoMouseCursor = 787;
  p.Rotate3dPanel = variant < 4;
  p.SolidHollow = true;
}

}  // namespace

const TToolHandlers& Rect3dToolHandlers() {
  static const TToolHandlers h{.MouseDown = [](TEditTarget& t, const TToolGesture& g) { BandToolDown(t, tiRect3d, g); },
                               .MouseMove = [](TEditTarget& t, const TToolGesture& g) { DragShape(t, tiRect3d, g); },
                               .MouseUp = Rect3dUp,
                               .Panels = Rect3dPanels};
  return h;
}

}  // namespace brm
