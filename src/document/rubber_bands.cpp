/*
 * Places, stretches and completes the rubber band, a layer of the view that the document refers to
 * through RubberBand. RubberBandDown or LineBandDown must have provided a band before
 * RubberBandDrag can stretch it from StartPoint to the pointer; without one the drag does nothing.
 * The last three functions then settle the band's points, box and scroll data for later use.
 * Points are kept in image pixels, while the location is in image or zoomed pixels depending on
 * the band's shape code, so the two must not be mixed.
 */
#include "document/rubber_bands.h"

#include <algorithm>
#include <string>

#include "document/document_host.h"
#include "document/mouse_mapping.h"
#include "document/painting_host.h"
#include "platform/arith.h"
#include "raster/bitmap_layer.h"
#include "raster/rubberband_layer.h"

namespace brm {

namespace {

// The scissor's variants that this unit tells apart.
enum : int32_t { selRectangle = 0, selCircle = 1, selRegion = 2, selByFilling = 3, selShape = 12 };

// A region band takes no more points than its list holds.
constexpr int32_t kRegionCapacity = kObjectPointSlots;

// A rectangle without extent, for a band that has not been dragged yet.
TFloatRect PointRect(float x, float y) { return {x, y, x, y}; }

// The band's location moves by the scroll change since it was placed, and the band remembers the
// scroll position it is placed for.
void FollowScroll(TRubberbandLayer& band, TPoint scroll) {
  // Scrolling on moves the picture the other way: a band placed at scroll 10 and seen at scroll 30
  // shifts by -20.
  const float dx = float(band.ScrollX - scroll.X), dy = float(band.ScrollY - scroll.Y);
  if (dx != 0 || dy != 0) {
    const TFloatRect& l = band.Location();
    band.SetLocation({l.Left + dx, l.Top + dy, l.Right + dx, l.Bottom + dy});
  }
  band.ScrollX = scroll.X;
  band.ScrollY = scroll.Y;
}

void CopyPointsToFloat(TRubberbandLayer& band) {
  // The clamp keeps a count outside the arrays' range from reading or writing past their slots.
  const int32_t n = std::clamp(band.PointCount, 0, kObjectPointSlots);
  for (int32_t i = 0; i < n; ++i)
    band.PointsF[size_t(i)] = {double(band.Points[size_t(i)].X), double(band.Points[size_t(i)].Y)};
}

// The box of a region band's points, in image pixels.
void RegionBoxLocation(TRubberbandLayer& band) {
  const TRect b = PointsBoundingBox(band.Points.data(), std::clamp(band.PointCount, 0, kObjectPointSlots), 32000, 0);
  band.SetLocation({float(b.Left), float(b.Top), float(b.Right), float(b.Bottom)});
}

}  // namespace

// Thins a region's outline by snapping to a grid of 4 image pixels, or 2 from zoom 4 on. (13, 7)
// becomes (12, 4) at zoom 1 and (12, 6) at zoom 4. The integer division rounds towards zero, so -3
// becomes 0.
TPoint CoarseRegionPoint(TPoint p, float zoom) {
  const int32_t step = zoom >= 4.0f ? 2 : 4;
  return {(p.X / step) * step, (p.Y / step) * step};
}

void RubberBandDown(TEditTarget& target, int32_t toolId, const TToolGesture& g) {
  TPaintingOptions& o = target.Painting->Options();
  target.Modified = true;
  TPoint p = g.P;
  const bool homeTool = toolId == tiRectangle || toolId == tiMagnify || toolId == tiPointer || toolId == tiSelector;
  if (o.UseHomePosition && homeTool) {
    // The start point moves along with the local point, since the drag measures its box from
    // StartPoint.
    target.StartPoint = {0, 0};
    p = {0, 0};
  }
  const TPoint scroll = target.ScrollPosition();
  // A band that is already there is only collapsed to the pressed point; its shape code, zoom and
  // options stay as they were.
  if (target.RubberBand) {
    target.RubberBand->SetLocation(PointRect(float(p.X - scroll.X), float(p.Y - scroll.Y)));
    return;
  }
  TLayerCollection* layers = target.ViewLayers();
  if (!layers) return;
  // The document keeps a plain pointer to this layer of the view, which DeleteViewLayer clears
  // when it removes the band.
  auto* band = new TRubberbandLayer(layers);
  band->Zoom = band->OldZoom = target.Zoom;
  band->SetSelected(false);
  const int32_t scissor = target.ToolTag(tiSelector);
  // A rectangle is the default for each tool and scissor variant not singled out below.
  int32_t code = bandRectangle;
  if (toolId == tiCircle) {
    code = bandEllipse;
  } else if (toolId == tiSelector && scissor == selCircle) {
    code = bandEllipse;
  } else if (toolId == tiSelector && scissor == selRegion) {
    code = bandRegion;
    // The region starts with the pressed point twice and a count of 2, so the first point the drag
    // adds goes into slot 2.
    band->Points[0] = band->Points[1] = p;
    band->PointCount = 2;
    band->SetScaled(true);
  } else if (toolId == tiText && scissor == selByFilling) {
    code = bandNone;
  }
  band->ShapeCode = code;
  band->ScrollX = scroll.X;
  band->ScrollY = scroll.Y;
  band->SetLocation(PointRect(float(p.X), float(p.Y)));
  // The visible flag is left out: a new band stays unseen until RubberBandDrag sets it, so a mere
  // click shows nothing.
  band->SetLayerOptions(LOB_MOUSE_EVENTS | LOB_GDI_OVERLAY);
  target.AttachBandEvents(*band);
  target.RubberBand = band;
}

void LineBandDown(TEditTarget& target, const TToolGesture& g) {
  target.Modified = true;
  TBitmap32* draw = target.DrawBitmap();
  TPaintContext* ctx = target.PaintContext();
  if (draw && draw->PatternBitmap && ctx && ctx->BrushMask()) ctx->BrushMask()->Draw(0, 0, draw->PatternBitmap.get());
  TRubberbandLayer* band = target.RubberBand;
  if (!band) {
    TLayerCollection* layers = target.ViewLayers();
    if (!layers) return;
    band = new TRubberbandLayer(layers);
    target.RubberBand = band;
  }
  // Unlike in RubberBandDown, an existing band runs through the whole setup again, so one that had
  // become a curve turns back into a line.
  band->Zoom = band->OldZoom = target.Zoom;
  band->SetScaled(true);
  band->ShapeCode = bandLine;
  band->Points[0] = g.P;
  band->SetSelected(false);
  band->SetLocation(PointRect(float(g.P.X), float(g.P.Y)));
  const TPoint scroll = target.ScrollPosition();
  const double z = target.Zoom;
  // The scroll is noted in whole image pixels here, 101 at zoom 2 giving 50; the first drag
  // replaces it with the unscaled scroll position.
  band->ScrollX = Trunc(scroll.X / z);
  band->ScrollY = Trunc(scroll.Y / z);
  target.AttachBandEvents(*band);
}

void RubberBandDrag(TEditTarget& target, const TToolGesture& g) {
  TRubberbandLayer* band = target.RubberBand;
  if (!band || target.DraggingMarker) return;
  TPaintingOptions& o = target.Painting->Options();
  const TPoint S = target.StartPoint;
  TPoint p = g.P;
  // The end point is squared before the box, the points and the status text are worked out, so
  // that all of them agree.
  if (o.DrawSquare1) p = SquareEnd(S, p);
  // The far edge is exclusive: a drag from 10 to 20 gives left 10 and right 21, which is 11 pixels
  // wide and covers both end pixels.
  const int32_t left = std::min(S.X, p.X + 1), top = std::min(S.Y, p.Y + 1);
  const int32_t right = std::max(S.X, p.X + 1), bottom = std::max(S.Y, p.Y + 1);
  target.AutoScrollEdges = AutoScrollEdgesAt(g.X, g.Y, target.SurfaceWidth(), target.SurfaceHeight());
  // The timer runs only while the pointer is at a scrolling edge, and moving away stops it.
  target.Painting->SetAutoScrollTimer(target.AutoScrollEdges != 0);
  // Each branch below sets the location anew, so what lasts from this call is the scroll position
  // noted in the band.
  FollowScroll(*band, target.ScrollPosition());
  // The numeric order of the band codes matters here and below: codes up to bandLine take the
  // pointer as their second point and an image-pixel location, while those above it, except the
  // region, get a zoomed one.
  if (band->ShapeCode <= bandLine) {
    if (o.DrawfromCenter1) band->Points[0] = S;
    band->Points[1] = p;
  }
  TPoint coarse{0, 0};
  if (band->ShapeCode == bandRegion) {
    coarse = CoarseRegionPoint(p, target.Zoom);
    const int32_t n = band->PointCount;
    const bool differs =
        n <= 0 || (coarse.X != band->Points[size_t(n - 1)].X && coarse.Y != band->Points[size_t(n - 1)].Y);
    // A full list takes no more points.
    if (differs && n < kRegionCapacity) {
      // A count of zero or less starts the list at slot 0.
      band->Points[size_t(std::max(n, 0))] = coarse;
      band->PointCount = std::max(n, 0) + 1;
    }
  }
  band->Zoom = target.Zoom;
  const double z = target.Zoom;
  if (band->ShapeCode == bandRegion) {
    // A region is scaled with the view: its location stays in image pixels.
    band->SetLocation({float(left), float(top), float(coarse.X), float(coarse.Y)});
  } else if (band->ShapeCode > bandLine) {
    // The edges are scaled and then truncated: an edge at 3 with zoom 1.5 lies at 4.
    band->SetLocation(
        {float(Trunc(left * z)), float(Trunc(top * z)), float(Trunc(right * z)), float(Trunc(bottom * z))});
  } else {
    band->SetLocation({float(left), float(top), float(right), float(bottom)});
  }
  // Width and height count both end pixels, 10 to 20 giving 11, and are zero or negative when the
  // pointer lies before the start point.
  target.Painting->SetStatusText(1, "X:" + std::to_string(S.X) + " Y:" + std::to_string(S.Y) +
                                        " W:" + std::to_string(p.X - S.X + 1) + " H:" + std::to_string(p.Y - S.Y + 1));
  band->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
}

void FinishSelection(TEditTarget& target, const TToolGesture& g) {
  TPaintingOptions& o = target.Painting->Options();
  const int32_t variant = target.ToolTag(tiSelector);
  if (TRubberbandLayer* band = target.RubberBand) {
    band->GridX = o.GridX;
    band->GridY = o.GridY;
    band->SnapToGrid = o.SnaptoGrid1;
  }
  // The band is fetched again after this call and the fill below, because both work on the
  // document and may change which band it holds.
  if (variant == selShape) target.Painting->SelectShape(&target);
  // During the drag the location ended at the latest point; the finished region needs the box
  // around all its points.
  if (variant == selRegion && target.RubberBand) RegionBoxLocation(*target.RubberBand);
  if (variant == selByFilling) {
    target.FillRegionToObject(g.P.X, g.P.Y);
    // The fill may leave no floating selection, and then the work image keeps its contents.
    if (target.FloatingLayer) {
      target.Painting->WorkImage().Assign(target.FloatingLayer->Bitmap());
      target.FloatingLayer->ShapeCode = 16;
    }
  }
  if (TRubberbandLayer* band = target.RubberBand) {
    // This uses the scroll noted in the band, not the view's present one.
    const TPoint phase = ScrollRemainderAt({band->ScrollX, band->ScrollY}, target.Zoom);
    band->SubPixelX = phase.X;
    band->SubPixelY = phase.Y;
  }
}

// Turns the band into a curve with four points taken from the corners of the dragged box. A drag
// from (10, 10) to (50, 30) gives (10, 10), (10, 30), (50, 10), (50, 30): the ends come first and
// last, unlike the walk around the box in KeepRubberBand.
void MakeCurveBand(TEditTarget& target) {
  TRubberbandLayer* band = target.RubberBand;
  if (!band) return;
  const TPoint S = target.StartPoint, L = target.LastPoint;
  band->ShapeCode = bandCurve;
  band->SetShapeColor(target.StrokeColor);
  band->LineWidth = target.Host()->Settings().LineWidth;
  const TPoint scroll = target.ScrollPosition();
  band->ScrollX = scroll.X;
  band->ScrollY = scroll.Y;
  band->Zoom = band->OldZoom = target.Zoom;
  band->Points[0] = {S.X, S.Y};
  band->Points[1] = {S.X, L.Y};
  band->Points[2] = {L.X, S.Y};
  band->Points[3] = {L.X, L.Y};
  band->PointCount = 4;
  for (size_t i : {size_t(0), size_t(2), size_t(3)})
    band->PointsF[i] = {double(band->Points[i].X), double(band->Points[i].Y)};
}

// Gives a region or rectangle band its final points, in whole and floating form; bands of other
// shapes are left as they are.
void KeepRubberBand(TEditTarget& target) {
  TRubberbandLayer* band = target.RubberBand;
  if (!band) return;
  if (band->ShapeCode == bandRegion) {
    CopyPointsToFloat(*band);
    RegionBoxLocation(*band);
  } else if (band->ShapeCode == bandRectangle) {
    const TPoint S = target.StartPoint, L = target.LastPoint;
    // The corners run around the box from the start point, so that they join up as a closed
    // outline: (10, 10), (50, 10), (50, 30), (10, 30).
    band->Points[0] = {S.X, S.Y};
    band->Points[1] = {L.X, S.Y};
    band->Points[2] = {L.X, L.Y};
    band->Points[3] = {S.X, L.Y};
    band->PointCount = 4;
    CopyPointsToFloat(*band);
  }
}

}  // namespace brm
