/*
 * Turns clicks on two four-way spinners and the answers of a size dialog into changes of the
 * active document's selection. A rubber band takes precedence over selected and floating layers.
 * Band locations may be in view pixels, so steps are multiplied by BandScale on the way in and
 * locations divided by it for the status text. Point-defined shapes also carry base points, which
 * have to move with the visible ones because ScaleRotateSelectedObjects rebuilds the shape from
 * them.
 */
#include "commands/selection_spinners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/canvas_size.h"
#include "commands/command_table.h"
#include "commands/selection_transform.h"
#include "document/edit_target.h"
#include "document/painting_host.h"
#include "platform/arith.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/size_dialogs.h"

namespace brm {

namespace {

enum : int32_t { kUp = 2, kDown = 3, kLeft = 4, kRight = 5 };

// The point-defined bands: their points say where they are.
bool PointBand(int32_t code) { return code == 4 || code == 6 || code == 7; }

// Image pixels per unit of the band's location: the zoom for a band placed in view pixels, 1 for
// one that follows the zoom.
float BandScale(const TEditTarget& doc, const TRubberbandLayer& band) {
  // A zoom of zero or less counts as 1, so callers can divide by the result. At zoom 2 a band in
  // view pixels gets 2: one image pixel is two units of its location.
  return band.Scaled() || doc.Zoom <= 0 ? 1.0f : doc.Zoom;
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t SpinRound(double v) { return int32_t(std::nearbyint(v)); }

void ShowStatus(TEditTarget& doc, double x, double y, double w, double h) {
  if (!doc.Painting) return;
  doc.Painting->SetStatusText(1, "X:" + std::to_string(SpinRound(x)) + " Y:" + std::to_string(SpinRound(y)) +
                                     " W:" + std::to_string(SpinRound(w)) + " H:" + std::to_string(SpinRound(h)));
}

// At zoom 2 a view-pixel band from left 20 to right 60 reads X:10 W:20.
void ShowBandStatus(TEditTarget& doc, const TRubberbandLayer& band) {
  const TFloatRect& l = band.Location();
  const double z = BandScale(doc, band);
  ShowStatus(doc, l.Left / z, l.Top / z, (l.Right - l.Left) / z, (l.Bottom - l.Top) / z);
}

// The selected layers of the edit view from index `first`: selected bitmap layers and the
// floating selection.
std::vector<TBitmapLayer*> SelectedLayers(const TEditTarget& doc, int32_t first) {
  std::vector<TBitmapLayer*> selected;
  TLayerCollection* layers = doc.ViewLayers();
  if (!layers) return selected;
  for (int32_t i = std::max(first, 0); i < layers->Count(); ++i) {
    auto* l = dynamic_cast<TBitmapLayer*>(layers->Items(i));
    // Items of another layer class fail the cast and drop out. The floating layer counts even when
    // not marked selected, and the single test keeps it from being listed twice.
    if (l && (l->Selected() || l == doc.FloatingLayer)) selected.push_back(l);
  }
  return selected;
}

TFloatRect Shifted(TFloatRect r, float dx, float dy) { return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

// Y grows downwards, so up is -1; a valid state sets exactly one step.
void Direction(int32_t state, int32_t& dx, int32_t& dy) {
  dx = state == kLeft ? -1 : state == kRight ? 1 : 0;
  dy = state == kUp ? -1 : state == kDown ? 1 : 0;
}

// A point band moves by one image pixel; its location becomes its points' bounding box.
void MovePointBand(TEditTarget& doc, TRubberbandLayer& band, int32_t dx, int32_t dy) {
  // The count is held to the size of Points; BasePoints and PointsF are indexed alike and must be
  // at least as long.
  const int32_t n = std::clamp(band.PointCount, 0, int32_t(band.Points.size()));
  if (n == 0) return;
  int32_t l = 32000, t = 32000, r = 0, b = 0;
  for (int32_t i = 0; i < n; ++i) {
    TPoint& p = band.Points[size_t(i)];
    p = {p.X + dx, p.Y + dy};
    // Scaling and turning start from the base points; left behind, they would throw the outline
    // back to its old place at the next turn.
    band.BasePoints[size_t(i)] = {band.BasePoints[size_t(i)].X + dx, band.BasePoints[size_t(i)].Y + dy};
    band.PointsF[size_t(i)] = {band.PointsF[size_t(i)].X + dx, band.PointsF[size_t(i)].Y + dy};
    l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
  }
  // Points are in image pixels, the location may not be: a box from x 10 to 30 at zoom 2 becomes
  // 20 to 60 for a view-pixel band.
  const float z = BandScale(doc, band);
  band.SetLocation({l * z, t * z, r * z, b * z});
}

void MoveLayer(TBitmapLayer& layer, int32_t dx, int32_t dy) {
  // These two kinds are rebuilt from base points by ScaleRotateSelectedObjects, so their points
  // must follow the location or the next scaling would undo the move.
  if (layer.ObjectKind == 12 || layer.ObjectKind == 13) {
    const int32_t n = std::clamp(layer.PointCount, 0, kObjectPointSlots);
    for (int32_t i = 0; i < n; ++i) {
      layer.BasePoints[size_t(i)] = {layer.BasePoints[size_t(i)].X + dx, layer.BasePoints[size_t(i)].Y + dy};
      layer.Points[size_t(i)] = {layer.Points[size_t(i)].X + dx, layer.Points[size_t(i)].Y + dy};
    }
  }
  layer.SetLocation(Shifted(layer.Location(), float(dx), float(dy)));
}

}  // namespace

void OvcFourWaySpinner1Click(TCommandHost& host, int32_t state) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc || state < kUp || state > kRight) return;
  int32_t dx = 0, dy = 0;
  Direction(state, dx, dy);
  bool moved = false;
  if (TRubberbandLayer* band = doc->RubberBand) {
    if (PointBand(band->ShapeCode)) {
      MovePointBand(*doc, *band, dx, dy);
    } else {
      const float s = BandScale(*doc, *band);
      band->SetLocation(Shifted(band->Location(), dx * s, dy * s));
    }
    moved = true;
  } else {
    for (TBitmapLayer* layer : SelectedLayers(*doc, 0)) {
      MoveLayer(*layer, dx, dy);
      moved = true;
    }
  }
  if (!moved) QCursor::setPos(QCursor::pos() + QPoint(dx, dy));
  if (doc->FloatingLayer) {
    const TFloatRect& l = doc->FloatingLayer->Location();
    ShowStatus(*doc, l.Left, l.Top, l.Right - l.Left, l.Bottom - l.Top);
  } else if (doc->RubberBand) {
    ShowBandStatus(*doc, *doc->RubberBand);
  } else {
    // Each pass overwrites the same status text, so with several layers the last one's values
    // stay.
    for (TBitmapLayer* layer : SelectedLayers(*doc, 1)) {
      const TFloatRect& l = layer->Location();
      ShowStatus(*doc, l.Left, l.Top, l.Right - l.Left + 1, l.Bottom - l.Top + 1);
    }
  }
  doc->RepaintView();
}

void OvcFourWaySpinner2Click(TCommandHost& host, int32_t state) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc || state < kUp || state > kRight) return;
  TRubberbandLayer* band = doc->RubberBand;
  bool pointObject = false;
  // One kind 12 object among the selected layers is enough for the scale and turn mode; item 0 is
  // not asked.
  for (TBitmapLayer* layer : SelectedLayers(*doc, 1)) pointObject = pointObject || layer->ObjectKind == 12;
  if (pointObject || (band && (band->ShapeCode == 6 || band->ShapeCode == 16))) {
    switch (state) {
      case kUp: doc->ObjectScale += 0.05L; break;
      case kDown:
        doc->ObjectScale -= 0.05L;
        // The scale stops at 0.1: a step down from 0.12 gives 0.07 and is raised to 0.1.
        if (doc->ObjectScale <= 0.1L) doc->ObjectScale = 0.1L;
        break;
      case kRight:
        doc->ObjectAngle += 1;
        // From 360 the next step gives 361 and wraps to 1, the same turn.
        if (doc->ObjectAngle > 360) doc->ObjectAngle = 1;
        break;
      default: doc->ObjectAngle -= 1; break;
    }
    // With a band the angle stepped above is replaced by the bar's position, or 0 without a
    // painting host, so only the scale step carries through. Code 16 also brings later clicks into
    // this branch when no object is selected.
    if (band) {
      // A band turns by the Rotate track bar.
      if (band->ShapeCode != 6) band->ShapeCode = 16;
      const int32_t position = doc->Painting ? doc->Painting->Options().RotationBar : 0;
      band->Angle = position;
      doc->ObjectAngle = position;
    }
    // The totals are passed, not this click's step, because the transform starts again from the
    // base points.
    ScaleRotateSelectedObjects(*doc, double(doc->ObjectScale), double(doc->ObjectAngle));
    doc->RepaintView();
    return;
  }
  // The top edge moves up or down, the right edge right or left.
  const float sign = (state == kUp || state == kLeft) ? -1.0f : 1.0f;
  const bool top = state == kUp || state == kDown;
  auto resized = [&](TFloatRect r, float step) {
    (top ? r.Top : r.Right) += sign * step;
    return r;
  };
  if (band) {
    band->SetLocation(resized(band->Location(), BandScale(*doc, *band)));
    ShowBandStatus(*doc, *band);
  } else {
    for (TBitmapLayer* layer : SelectedLayers(*doc, 0)) {
      layer->SetLocation(resized(layer->Location(), 1.0f));
      const TFloatRect& l = layer->Location();
      ShowStatus(*doc, l.Left, l.Top, l.Right - l.Left, l.Bottom - l.Top);
    }
  }
  doc->RepaintView();
}

void spSkinStatusPanel1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc || (!doc->RubberBand && !doc->FloatingLayer)) return;
  TPositionedLayer* target = doc->RubberBand ? static_cast<TPositionedLayer*>(doc->RubberBand) : doc->FloatingLayer;
  // The dialog speaks image pixels; a band placed in view pixels is divided by the zoom.
  const float z = doc->RubberBand ? BandScale(*doc, *doc->RubberBand) : 1.0f;
  const TFloatRect start = target->Location();
  const double w = (start.Right - start.Left) / z, h = (start.Bottom - start.Top) / z;
  TEnlargeForm dialog(host.MainWindow());
  dialog.setWindowTitle("Enlarge Selection");
  dialog.CheckBox1->hide();
  dialog.Prompt->SetCaption("Enter the size that you wish to make the selection.");
  dialog.Label5->setText("Specify size of selection in:");
  dialog.Label5->move(dialog.Label5->x() - 10, dialog.Label5->y());
  dialog.SpinEdit1->setValue(SpinRound(w));
  dialog.SpinEdit2->setValue(SpinRound(h));
  dialog.ImageWidth = Trunc(w);
  dialog.ImageHeight = Trunc(h);
  const TPoint dpi = doc->RulerDpi();
  // A ruler resolution of zero or less falls back to 96, so the dialog gets a positive value.
  dialog.DpiX = dpi.X > 0 ? dpi.X : 96;
  dialog.DpiY = dpi.Y > 0 ? dpi.Y : 96;
  if (host.RunDialog(dialog) != 1) return;
  int32_t width = 0, height = 0;
  // A size of no pixels leaves the selection as it is.
  if (!DialogTargetSize(dialog, width, height)) return;
  dialog.SpinEdit1->setValue(width);
  dialog.SpinEdit2->setValue(height);
  // Looked up again because the band or the floating layer may have changed while the dialog ran.
  target = doc->RubberBand ? static_cast<TPositionedLayer*>(doc->RubberBand) : doc->FloatingLayer;
  if (!target) return;
  const TFloatRect now = target->Location();
  // The left top corner stays put and the pixel size goes back to location units: width 50 at zoom
  // 2 spans 100.
  target->SetLocation({now.Left, now.Top, now.Left + width * z, now.Top + height * z});
  target->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  ShowStatus(*doc, now.Left / z, now.Top / z, width, height);
  doc->RepaintView();
}

}  // namespace brm
