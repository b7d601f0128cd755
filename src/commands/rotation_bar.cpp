#include "commands/rotation_bar.h"

#include <cmath>
#include <memory>

#include "commands/selection_transform.h"
#include "document/document_host.h"
#include "document/edit_target.h"
#include "document/painting_host.h"
#include "document/tool_state.h"
#include "raster/picture_turns.h"

namespace brm {

namespace {

// A picture object or cut-out turned to `angle` from its unturned copy (taken the first time),
// the alpha on black; its top-left corner stays.
void TurnFromSource(TBitmapLayer& layer, double angle) {
  if (!layer.BaseBitmap) {
    layer.BaseBitmap = std::make_unique<TBitmap32>();
    layer.BaseBitmap->Assign(layer.Bitmap());
  }
  TBitmap32& picture = *layer.Bitmap();
  picture.Assign(layer.BaseBitmap.get());
  TurnKeepingAlpha(picture, angle, 0, false);
  const TFloatRect r = layer.Location();
  layer.SetLocation(TFloatRect{r.Left, r.Top, r.Left + float(picture.Width()), r.Top + float(picture.Height())});
  layer.Changed();
}

bool IsPicture(const TBitmapLayer& layer) { return layer.ObjectKind == 0 || layer.ObjectKind == 15; }

}  // namespace

bool TurnStamp(TEditTarget& doc, double angle) {
  if (!doc.ToolDown(tiStamp) || !doc.StampOverlay) return false;
  if (angle > 360) angle -= 360;
  TBitmapLayer& stamp = *doc.StampOverlay;
  // A stamp from the clip-art library turns from its icon there, and its entry in the stamp list
  // takes the turned picture.
  TPaintingHost* painting = doc.Painting;
  const int32_t entry = painting ? painting->StampIndex() : -1;
  const bool fromLibrary = painting && painting->ReloadLibraryStamp(entry);
  if (const TBitmap32* icon = fromLibrary ? painting->StampPicture(entry) : nullptr) {
    stamp.BaseBitmap = std::make_unique<TBitmap32>();
    stamp.BaseBitmap->Assign(icon);
  }
  TurnFromSource(stamp, angle);
  if (fromLibrary) painting->SetStampPicture(entry, *stamp.Bitmap());
  stamp.Angle = angle;
  if (doc.Host()) doc.Host()->StampInverted(*stamp.Bitmap());
  return true;
}

void TrackBar4Change(TEditTarget& doc, int32_t position) {
  const int32_t p = position % 360;
  // With the circle tool's border polygon the bar sets only where the next polygon starts.
  if (doc.TabIndex() != tabObjects && doc.ToolDown(tiCircle) && doc.ToolTag(tiCircle) == 4) {
    if (TBitmap32* view = doc.DrawBitmap()) view->PolygonRotation = p;
    return;
  }
  const bool outlineShown = doc.RubberBand && doc.Host() && doc.Host()->OptionBar().Get(osCutPanel).Visible;
  if (doc.TabIndex() == tabObjects || !outlineShown) {
    bool turnedOutline = false;
    for (TBitmapLayer* selected : doc.SelectedObjects()) {
      TBitmapLayer& layer = *selected;
      if (!IsPicture(layer)) {
        turnedOutline = turnedOutline || layer.ObjectKind == 12;
        ScaleRotateSelectedObjects(doc, layer.Scale, p);
      } else if (layer.BaseBitmap) {
        TurnFromSource(layer, p);
      }
    }
    if (doc.TabIndex() != tabObjects && !turnedOutline && !TurnStamp(doc, p) && doc.FloatingLayer)
      TurnFromSource(*doc.FloatingLayer, p);
    doc.RepaintView();
    return;
  }
  TRubberbandLayer& band = *doc.RubberBand;
  if (band.ShapeCode != 16) {
    const float zoom = doc.Zoom > 0 ? doc.Zoom : 1.0f;
    const TFloatRect r = band.Location();
    // A rectangle records its corners as the base of the turn.
    if (band.PointCount == 4 && band.ShapeCode != 6) {
      const int32_t l = int32_t(std::lround(r.Left / zoom)), t = int32_t(std::lround(r.Top / zoom));
      const int32_t rr = int32_t(std::lround(r.Right / zoom)), b = int32_t(std::lround(r.Bottom / zoom));
      band.BasePoints[0] = {l, t}, band.BasePoints[1] = {rr, t}, band.BasePoints[2] = {rr, b},
      band.BasePoints[3] = {l, b};
    }
    if (band.ShapeCode != 6) band.ShapeCode = 16;
  }
  band.Angle = p;
  ScaleRotateSelectedObjects(doc, 1.0, p);
  doc.RepaintView();
}

}  // namespace brm
