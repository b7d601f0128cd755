/*
 * Puts a bitmap or drawn object on screen as a layer and turns mouse input into changes of its
 * location and point list. A press classifies the hit through GetDragState and stores the start
 * location and grab offset; moves then work from that stored state, and the release ends the drag
 * and applies the Shift and Alt point edits. Kinds 11 to 14 are edited through their points, other
 * kinds through a box with eight handles. Painting lends the object's style to the target buffer,
 * draws the object and then the selection marks, using the same zoom and scroll mapping as the hit
 * tests.
 */
#include "raster/bitmap_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "raster/stroke_drawing.h"
#include "raster/update_scope.h"

namespace brm {

// ---------------------------------------------------------------- shared helpers

TCursor DragStateCursor(uint8_t dragState) {
  switch (dragState) {
    case dsMove: return crMoveCursor;
    case dsSizeL:
    case dsSizeR: return crSizeWE;
    case dsSizeT:
    case dsSizeB: return crSizeNS;
    case dsSizeTL:
    case dsSizeBR: return crSizeNWSE;
    case dsSizeTR:
    case dsSizeBL: return crSizeNESW;
    case dsPoint: return crHandPoint;
    default: return crDefault;
  }
}

// Within handleSize + 1 pixels counts as near, so a handle size of 3 catches distances up to 4.
// Corners go first because a point near a corner is also near two sides. Right and bottom win over
// left and top, which matters on a box so small that opposite edges are both near. The 64-bit
// differences keep extreme coordinates from overflowing.
uint8_t BoxDragState(const TRect& R, int32_t X, int32_t Y, int32_t handleSize, uint8_t handles) {
  const int64_t s = int64_t(handleSize) + 1;
  const bool nearL = std::llabs(int64_t(R.Left) - X) <= s, nearR = std::llabs(int64_t(R.Right) - X) <= s;
  const bool nearT = std::llabs(int64_t(R.Top) - Y) <= s, nearB = std::llabs(int64_t(R.Bottom) - Y) <= s;
  if (handles & rhCorners) {
    if (nearR && nearB) return dsSizeBR;
    if (nearL && nearB) return dsSizeBL;
    if (nearR && nearT) return dsSizeTR;
    if (nearL && nearT) return dsSizeTL;
  }
  if (handles & rhSides) {
    if (nearR) return dsSizeR;
    if (nearB) return dsSizeB;
    if (nearL) return dsSizeL;
    if (nearT) return dsSizeT;
  }
  if ((handles & rhCenter) && PtInRect(R, Point(X, Y))) return dsMove;
  return dsNone;
}

// A corner state yields two bits, such as right and top for dsSizeTR, so MouseMove can treat the
// horizontal and vertical edges independently. States that do not size give 0 and move no edge.
uint8_t SizingEdges(uint8_t dragState) {
  switch (dragState) {
    case dsSizeL: return edLeft;
    case dsSizeT: return edTop;
    case dsSizeR: return edRight;
    case dsSizeB: return edBottom;
    case dsSizeTL: return edLeft | edTop;
    case dsSizeTR: return edRight | edTop;
    case dsSizeBL: return edLeft | edBottom;
    case dsSizeBR: return edRight | edBottom;
    default: return 0;
  }
}

// With n of 0 the start values come back unchanged; with lo 32000 and hi 0 that is an inverted
// box, not an empty one at the origin. Points (10, 20) and (50, 5) with those starts give left 10,
// top 5, right 50, bottom 20.
TRect PointsBoundingBox(const TPoint* points, int32_t n, int32_t lo, int32_t hi) {
  TRect r{lo, lo, hi, hi};
  for (int32_t i = 0; i < n; ++i) {
    r.Left = std::min(r.Left, points[i].X);
    r.Top = std::min(r.Top, points[i].Y);
    r.Right = std::max(r.Right, points[i].X);
    r.Bottom = std::max(r.Bottom, points[i].Y);
  }
  return r;
}

// The opposite edge stays fixed and the moved one is pulled back. With low 0, high 50, d 45 and a
// minimum of 10, low first becomes 45, leaving a span of 5, and is then set to 40. A maximum not
// above the minimum, such as the default 0, means no upper limit.
void MoveLowEdge(float& low, float high, float d, float minSize, float maxSize) {
  low += d;
  if (high - low < minSize) low = high - minSize;
  if (minSize < maxSize && high - low > maxSize) low = high - maxSize;
}

void MoveHighEdge(float low, float& high, float d, float minSize, float maxSize) {
  high += d;
  if (high - low < minSize) high = low + minSize;
  if (minSize < maxSize && high - low > maxSize) high = low + maxSize;
}

// The diagonal repeats every 4 pixels, which divides the tile size of 8, so neighbouring tiles
// join without a seam.
void FillStripePattern(TBitmap32& stripe) {
  stripe.SetSize(8, 8);
  for (int32_t i = 0; i < 8; ++i)
    for (int32_t j = 0; j < 8; ++j) stripe.SetPixel(j, i, ((i + j) % 4 >= 2) ? 0xFFFFFFFFu : 0xFF000000u);
}

// The pixels are copied into the brush, so it does not depend on the stripe bitmap afterwards.
TCanvasBrush StripeBrush(const TBitmap32& stripe) {
  TCanvasBrush brush;
  brush.Style = bsPattern;
  brush.PatternWidth = stripe.Width();
  brush.PatternHeight = stripe.Height();
  brush.Pattern.assign(stripe.Bits(), stripe.Bits() + size_t(stripe.Width()) * size_t(stripe.Height()));
  return brush;
}

namespace {

// A grid step of 0 or less leaves the coordinate alone.
int32_t SnapTo(int32_t v, int32_t step) { return step > 0 ? step * ((v + step / 2) / step) : v; }

TRect RoundRect(const TFloatRect& r) { return {Round(r.Left), Round(r.Top), Round(r.Right), Round(r.Bottom)}; }

}  // namespace

// ---------------------------------------------------------------- TBitmapLayer

namespace {

// The pattern is built on the first call and C++ guarantees a single initialisation even with
// several threads. It is const because all layers hold the same picture.
const std::shared_ptr<const TBitmap32>& SharedStripe() {
  static const std::shared_ptr<const TBitmap32> stripe = [] {
    auto b = std::make_shared<TBitmap32>();
    FillStripePattern(*b);
    return b;
  }();
  return stripe;
}

}  // namespace

TBitmapLayer::TBitmapLayer(TLayerCollection* layerCollection)
    : TPositionedLayer(layerCollection), StripeBitmap(SharedStripe()), Bitmap_(std::make_unique<TBitmap32>()) {
  // The handler captures a bare pointer to this layer, so it must not outlive the layer; the
  // destructor detaches it.
  Bitmap_->OnChange = [this](TThreadPersistent*) { Changed(); };
  // Created hidden: the creator shows the layer once it is filled.
  LayerOptions_ = LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS;
}

// Members are destroyed after this body runs. Detaching the handler first means that no change
// raised by the bitmap during teardown can call into a layer that is already partly gone.
TBitmapLayer::~TBitmapLayer() { Bitmap_->OnChange = nullptr; }

void TBitmapLayer::SetOpacity(int32_t value) {
  value = std::max(1, value);
  if (value == Opacity_) return;
  Opacity_ = value;
  if (LayerCollection()) LayerCollection()->Changed();
}

void TBitmapLayer::SetSelected(bool value) {
  if (value == Selected_) return;
  Selected_ = value;
  if (LayerCollection()) LayerCollection()->Changed();
}

// There is one set of saved values, so calls must pair with EndQuickDraw. A second call before it
// would save the quick settings themselves and lose the real ones.
void TBitmapLayer::BeginQuickDraw() {
  SavedUsePattern = Bitmap_->UsePattern;
  SavedUseGradient = Bitmap_->UseGradient;
  SavedShapeCode = ShapeCode;
  Bitmap_->UsePattern = false;
  Bitmap_->UseGradient = false;
  ShapeCode = 7;
}

void TBitmapLayer::EndQuickDraw() {
  Bitmap_->UsePattern = SavedUsePattern;
  Bitmap_->UseGradient = SavedUseGradient;
  ShapeCode = SavedShapeCode;
  // This replaces the whole option set rather than adding the visible bit, so other options set
  // earlier do not survive a quick draw.
  SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
}

// Points are recomputed from BasePoints instead of from their own last value, so repeated zoom
// changes do not pile up rounding errors. The float copy takes the already truncated value: a base
// X of 5 at zoom 1.5 gives 7 in Points and 7.0 in PointsF, not 7.5.
void TBitmapLayer::UpdateScaledPoints() {
  const int32_t n = std::clamp(PointCount, 0, kObjectPointSlots);
  for (int32_t i = 0; i < n; ++i) {
    Points[i] = {Trunc(BasePoints[i].X * double(Zoom)), Trunc(BasePoints[i].Y * double(Zoom))};
    PointsF[i] = {double(Points[i].X), double(Points[i].Y)};
  }
}

std::vector<int32_t> TBitmapLayer::StrokeCounts() const {
  return StrokePointCounts(StrokeLengths.data(), StrokeCount, PointCount);
}

TFloatRect TBitmapLayer::PointsBounds() const {
  return FloatRectFromRect(PointsBoundingBox(Points.data(), std::clamp(PointCount, 0, kObjectPointSlots), 32000, 0));
}

// The centre is the middle of the points' bounding box, not their average. Points itself is only
// read, so the caller must store a moved point there before calling.
void TBitmapLayer::RebuildUnrotatedPoints() {
  const int32_t n = std::clamp(PointCount, 0, kObjectPointSlots);
  if (n == 0) return;
  int32_t minX = Points[0].X, maxX = Points[0].X, minY = Points[0].Y, maxY = Points[0].Y;
  for (int32_t i = 1; i < n; ++i) {
    minX = std::min(minX, Points[i].X);
    maxX = std::max(maxX, Points[i].X);
    minY = std::min(minY, Points[i].Y);
    maxY = std::max(maxY, Points[i].Y);
  }
  const double cx = (double(minX) + maxX) / 2, cy = (double(minY) + maxY) / 2;
  // A scale of 0 cannot be undone; the points are then kept at their size.
  const double inv = Scale != 0 ? 1.0 / Scale : 1.0;
  // The negated angle undoes the rotation. With Angle 90 and Scale 2, an offset of (20, 0) from
  // the centre is first halved to (10, 0) and then turned to (0, -10).
  const double a = -Angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  for (int32_t i = 0; i < n; ++i) {
    const double x = (Points[i].X - cx) * inv, y = (Points[i].Y - cy) * inv;
    PointsF[i] = {c * x - s * y + cx, s * x + c * y + cy};
  }
}

// An index outside the list is ignored. Points and PointsF shift together so that equal indices
// keep naming the same point.
void TBitmapLayer::DeletePoint(int32_t index) {
  const int32_t n = std::clamp(PointCount, 0, kObjectPointSlots);
  if (index < 0 || index >= n) return;
  for (int32_t i = index; i + 1 < n; ++i) {
    Points[i] = Points[i + 1];
    PointsF[i] = PointsF[i + 1];
  }
  PointCount = n - 1;
}

// An index equal to the count appends. A full list or an index out of range leaves everything as
// it was.
void TBitmapLayer::InsertPoint(int32_t index, const TPoint& p) {
  const int32_t n = std::clamp(PointCount, 0, kObjectPointSlots);
  if (n >= kMaxObjectPoints || index < 0 || index > n) return;
  // Runs from the end downwards so that no entry is overwritten before it is copied. Inserting at
  // 2 into 4 points moves 3 to 4, then 2 to 3, and frees slot 2.
  for (int32_t i = n; i > index; --i) {
    Points[i] = Points[i - 1];
    PointsF[i] = PointsF[i - 1];
  }
  Points[index] = p;
  PointsF[index] = {double(p.X), double(p.Y)};
  PointCount = n + 1;
}

void TBitmapLayer::SetCursorTo(TCursor cursor) {
  Cursor = cursor;
  SetScreenCursor(cursor);
}

uint8_t TBitmapLayer::GetDragState(int32_t X, int32_t Y) {
  const int32_t H = HandleSize;
  const int32_t n = std::clamp(PointCount, 0, kObjectPointSlots);
  uint8_t result = dsNone;
  if (ObjectKind == 11) {
    // Positions need the zoom; without one only the move test is left.
    if (Zoom != 0) {
      // Scroll is turned into image units first, so a point lands at its zoomed position less the
      // scroll. At zoom 2 and scroll 30, a point at 40 appears at 2 * (40 - 15) = 50.
      const double sx = ScrollX / double(Zoom), sy = ScrollY / double(Zoom);
      for (int32_t d = 0; d < n; ++d) {
        const int32_t px = Trunc(Zoom * (Points[d].X - sx)), py = Trunc(Zoom * (Points[d].Y - sy));
        if (PtInRect(MakeRect(px - H, py - H, px + H, py + H), Point(X, Y))) {
          // The loop runs on after a hit, so the highest index wins where handles overlap.
          // CurrentPoint is also set on an unselected layer, although the result then falls
          // through to the move test.
          CurrentPoint = d;
          if (Selected_) result = dsPoint;
        }
      }
      if (result == dsNone) {
        const TFloatRect& L = Location_;
        const TRect r{Trunc(Zoom * (L.Left - sx)), Trunc(Zoom * (L.Top - sy)), Trunc(Zoom * (L.Right - sx)),
                      Trunc(Zoom * (L.Bottom - sy))};
        if (PtInRect(r, Point(X, Y))) result = dsMove;
      }
    }
    return result;
  }
  if (ObjectKind >= 12 && ObjectKind <= 14) {
    // These kinds compare in zoomed image coordinates: the scroll is added to the mouse position
    // instead of being taken off each point.
    const TPoint t = Point(X + ScrollX, Y + ScrollY);
    for (int32_t d = 0; d < n; ++d) {
      const double x = Points[d].X * double(Zoom), y = Points[d].Y * double(Zoom);
      if (PtInRect(MakeRect(Trunc(x - H), Trunc(y - H), Trunc(x + H), Trunc(y + H)), t)) {
        CurrentPoint = d;
        if (Selected_) result = dsPoint;
      }
    }
    if (result == dsNone) {
      const TRect l = RoundRect(Location_);
      const TRect r{Trunc(l.Left * double(Zoom)), Trunc(l.Top * double(Zoom)), Trunc(l.Right * double(Zoom)),
                    Trunc(l.Bottom * double(Zoom))};
      if (PtInRect(r, t)) result = dsMove;
    }
    return result;
  }
  TRect r = RoundRect(GetAdjustedLocation());
  // BoxDragState expects the last pixel inside the box, while the rounded location has exclusive
  // right and bottom edges.
  r.Right -= 1;
  r.Bottom -= 1;
  result = BoxDragState(r, X, Y, H, Handles);
  // An unselected box shows no handles, so it can be moved but not resized.
  if (!Selected_ && result != dsMove) result = dsNone;
  return result;
}

bool TBitmapLayer::FindSegment(int32_t X, int32_t Y) {
  if (Zoom == 0) return false;
  // Both the position and Points are compared in image units, hence the division by the zoom,
  // which the check above keeps from being 0.
  const TPoint t = Point(Trunc(X / double(Zoom)), Trunc(Y / double(Zoom)));
  const int32_t n = std::clamp(PointCount, 0, kObjectPointSlots);
  if (n == 0) return false;
  auto hits = [&](const TPoint& a, const TPoint& b) {
    const TRect r{std::min(a.X - 5, b.X + 5), std::min(a.Y - 5, b.Y + 5), std::max(a.X - 5, b.X + 5),
                  std::max(a.Y - 5, b.Y + 5)};
    return PtInRect(r, t);
  };
  bool hit = false;
  for (int32_t i = 0; i + 1 < n; ++i) {
    if (hits(Points[i], Points[i + 1])) {
      // A new point goes between i and i + 1, so it takes index i + 1. Later hits overwrite
      // earlier ones, so the last matching segment decides.
      InsertIndex = i + 1;
      hit = true;
    }
  }
  // The line from the last point back to the first is tested too, and a hit there appends to the
  // list. With a single point both ends are that point.
  const int32_t last = n >= 2 ? n - 1 : 0;
  if (hits(Points[0], Points[last])) {
    InsertIndex = last + 1;
    hit = true;
  }
  return hit;
}

bool TBitmapLayer::DoHitTest(int32_t X, int32_t Y) {
  if (!TPositionedLayer::DoHitTest(X, Y)) return false;
  if (!AlphaHit) return true;
  const TFloatRect a = GetAdjustedLocation();
  const int32_t w = Round(a.Right - a.Left), h = Round(a.Bottom - a.Top);
  // Both sizes are integers, so this rejects 0 and negative values before they are used as
  // divisors below.
  if (w < 0.5 || h < 0.5) return false;
  // Maps the view position to a bitmap pixel through the displayed size: 50 pixels into a layer
  // shown 200 wide, with a bitmap 100 wide, reads column 25.
  const int32_t px = Round((X - a.Left) * double(Bitmap_->Width()) / w);
  const int32_t py = Round((Y - a.Top) * double(Bitmap_->Height()) / h);
  // The top byte is alpha, so a fully transparent pixel does not count as part of the layer.
  return (Bitmap_->GetPixelS(px, py) >> 24) != 0;
}

void TBitmapLayer::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  MousePressed = true;
  if (!Visible()) return;
  // The value -1 marks a ratio not yet taken. It is height over width, taken once, so a bitmap 200
  // wide and 100 high gives 0.5; MouseUp uses it to restore proportions.
  if (AspectRatio == -1.0f && Bitmap_->Width() != 0) AspectRatio = float(double(Bitmap_->Height()) / Bitmap_->Width());
  // A second press during a drag must not replace the start location and grab offset that the
  // running drag relies on.
  if (Dragging) return;
  DragState = GetDragState(X, Y);
  // The grab offset has to come from a snapped position because MouseMove snaps too; otherwise the
  // object would jump at the first move. With a grid of 10, an X of 23 becomes 20.
  if (DragState == dsMove && SnapToGrid) {
    X = SnapTo(X, GridX);
    Y = SnapTo(Y, GridY);
  }
  Dragging = DragState != dsNone;
  MouseDownPoint = Point(X, Y);
  if (Dragging) {
    OldLocation = Location_;
    const TFloatRect A = GetAdjustedLocation();
    // The offset stays zero for sizing and point drags, where the edge or point goes to the mouse
    // position itself.
    MouseShift = {};
    if (DragState == dsMove) {
      MouseShift = FloatPoint(X - A.Left, Y - A.Top);
    } else if (DragState == dsPoint) {
      // Shift drags the whole object instead of the point.
      if (Shift & ssShift) {
        // Changing the state here is enough, since MouseMove then takes its move branch and shifts
        // all the points.
        DragState = dsMove;
        MouseShift = FloatPoint(X - A.Left, Y - A.Top);
      }
      SetCursorTo(crNone);
    }
  }
  TPositionedLayer::MouseDown(Button, Shift, X, Y);
}

void TBitmapLayer::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (!Dragging) {
    DragState = GetDragState(X, Y);
    TCursor c = crDefault;
    if (DragState == dsMove)
      c = crMoveCursor;
    else if (DragState == dsPoint)
      c = crHandPoint;
    else if (Visible() && Selected_)
      c = DragStateCursor(DragState);
    SetCursorTo(c);
    return;
  }
  if (SnapToGrid) {
    X = SnapTo(X, GridX);
    Y = SnapTo(Y, GridY);
  }
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
  double mx = X - MouseShift.X, my = Y - MouseShift.Y;
  if (Zoom != 0) {
    // Cuts the position down to a whole image pixel: at zoom 2, a value of 51 becomes 25 image
    // pixels and then 50.
    mx = Trunc(Trunc(mx) / double(Zoom)) * double(Zoom);
    my = Trunc(Trunc(my) / double(Zoom)) * double(Zoom);
  }
  if (Scaled_) {
    // Carries the view position over to the units of Location_ by proportion. If the layer shows 0
    // to 100 across view columns 100 to 300, column 150 gives 25. An empty displayed box has no
    // such mapping, so the move is dropped.
    const TFloatRect A = GetAdjustedLocation();
    if (A.Right <= A.Left || A.Bottom <= A.Top) return;
    mx = Location_.Left + (mx - A.Left) / (A.Right - A.Left) * (Location_.Right - Location_.Left);
    my = Location_.Top + (my - A.Top) / (A.Bottom - A.Top) * (Location_.Bottom - Location_.Top);
  }
  const int32_t n = std::clamp(PointCount, 0, kObjectPointSlots);
  if (ObjectKind >= 11 && ObjectKind <= 14) {
    TFloatRect next = OldLocation;
    TPoint down = Point(X, Y);
    if (DragState == dsPoint) {
      if (Zoom == 0 || CurrentPoint < 0 || CurrentPoint >= n) return;
      const TPoint P = Point(Trunc((X + ScrollX) / double(Zoom)), Trunc((Y + ScrollY) / double(Zoom)));
      // The order matters: RebuildUnrotatedPoints and PointsBounds both read Points, so the new
      // position must be stored first.
      Points[CurrentPoint] = P;
      RebuildUnrotatedPoints();
      BasePoints[CurrentPoint] = P;
      next = PointsBounds();
      down = P;
    } else if (DragState == dsMove) {
      const float w = OldLocation.Right - OldLocation.Left, h = OldLocation.Bottom - OldLocation.Top;
      next = FloatRect(float(mx), float(my), float(mx) + w, float(my) + h);
      // The shift is measured from OldLocation, which advances with each move. The integer points
      // take its truncated value and the float copy the full one.
      const double fdx = double(next.Left) - OldLocation.Left, fdy = double(next.Top) - OldLocation.Top;
      const int32_t dx = Trunc(fdx), dy = Trunc(fdy);
      for (int32_t i = 0; i < n; ++i) {
        Points[i] = Point(Points[i].X + dx, Points[i].Y + dy);
        PointsF[i] = {PointsF[i].X + fdx, PointsF[i].Y + fdy};
        BasePoints[i] = Points[i];
      }
    } else {
      return;
    }
    TLayerCollection* lc = LayerCollection();
    {
      TUpdateScopeIf<TLayerCollection> update(lc);
      MouseDownPoint = down;
      SetLocation(next);
      // The points have already been shifted, so the next shift must start from here. For left
      // edges of 10, 12 and 15 the steps are 2 and 3; with the old start kept, the second step
      // would be 5 and the points would run ahead.
      OldLocation = next;
    }
    return;
  }
  // For box objects OldLocation stays as it was at the press, so each move is computed afresh and
  // a size limit reached on the way leaves no trace once the mouse comes back.
  TFloatRect r = OldLocation;
  const float fx = float(mx), fy = float(my);
  if (DragState == dsMove) {
    const float w = r.Right - r.Left, h = r.Bottom - r.Top;
    r = FloatRect(fx, fy, fx + w, fy + h);
  } else {
    const uint8_t edges = SizingEdges(DragState);
    // The difference passed in places the edge at the mouse position before the limits apply. A
    // corner state runs one horizontal and one vertical line of this group.
    if (edges & edLeft) MoveLowEdge(r.Left, r.Right, fx - r.Left, MinWidth, MaxWidth);
    if (edges & edRight) MoveHighEdge(r.Left, r.Right, fx - r.Right, MinWidth, MaxWidth);
    if (edges & edTop) MoveLowEdge(r.Top, r.Bottom, fy - r.Top, MinHeight, MaxHeight);
    if (edges & edBottom) MoveHighEdge(r.Top, r.Bottom, fy - r.Bottom, MinHeight, MaxHeight);
  }
  // Within one grid step or image pixel the result does not change, and no update is issued.
  if (r == Location_) return;
  TLayerCollection* lc = LayerCollection();
  {
    TUpdateScopeIf<TLayerCollection> update(lc);
    SetLocation(r);
  }
}

void TBitmapLayer::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  Dragging = false;
  MousePressed = false;
  TLayerCollection* lc = LayerCollection();
  if (ObjectKind < 12 || ObjectKind > 14) {
    if (Shift & ssShift) {
      if (ShapeCode == 6 || ShapeCode == 7) {
        {
          TUpdateScopeIf<TLayerCollection> update(lc);
          // CurrentPoint is the handle last found by GetDragState; DeletePoint ignores it if it is
          // outside the list.
          DeletePoint(CurrentPoint);
        }
      } else if (ShapeCode != 10 && AspectRatio != -1.0f) {
        // Keeps the bitmap's proportions; without a ratio taken at a press there is none to keep.
        TFloatRect r = Location_;
        // The width is kept and the height follows from it: 200 wide with a ratio of 0.5 becomes
        // 100 high, with the top edge fixed.
        r.Bottom = r.Top + (r.Right - r.Left) * AspectRatio;
        SetLocation(r);
      }
    } else if (Shift & ssAlt) {
      // FindSegment must succeed before the insertion because it sets InsertIndex. It takes
      // coordinates with the scroll added, and the zoom test comes first because the insertion
      // divides by it.
      if ((ShapeCode == 6 || ShapeCode == 7) && Zoom != 0 && FindSegment(X + ScrollX, Y + ScrollY)) {
        {
          TUpdateScopeIf<TLayerCollection> update(lc);
          InsertPoint(InsertIndex, Point(Trunc((X + ScrollX) / double(Zoom)), Trunc((Y + ScrollY) / double(Zoom))));
        }
      }
    }
  }
  // Fits the location to the points once the edit is over.
  if (ObjectKind == 13) SetLocation(PointsBounds());
  TPositionedLayer::MouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------- painting

namespace {

// Copies the drawing style of an object's bitmap into the buffer it is painted on.
void CopyDrawingStyle(const TBitmap32& from, TBitmap32& to) {
  // The buffer borrows this pointer for one paint; Paint resets it to null on both the normal and
  // the exception path.
  to.PaintContext = from.PaintContext;
  to.FrameInvert = from.FrameInvert;
  to.FrameFlag = from.FrameFlag;
  to.FrameBands = from.FrameBands;
  to.SetPatternFile(from.PatternFile);
  to.FrameScale = from.FrameScale;
  to.UsePattern = from.UsePattern;
  to.Hollow = from.Hollow;
  to.ShadowDirection = from.ShadowDirection;
  to.ShadowDistance = from.ShadowDistance;
  to.ShadowColor = from.ShadowColor;
  to.ShadowAlpha = from.ShadowAlpha;
  to.TextExtrude = from.TextExtrude;
  to.TextExtrudeDepth = from.TextExtrudeDepth;
  to.TextExtrudeDir = from.TextExtrudeDir;
  to.TextExtrudeOffset[0] = from.TextExtrudeOffset[0];
  to.TextExtrudeOffset[1] = from.TextExtrudeOffset[1];
  to.TextOption3 = from.TextOption3;
  to.UpperLayer = from.UpperLayer;
  to.Setlinewidth(from.linewidth());
  to.ShapeKind = from.ShapeKind;
  to.ShapeOption = from.ShapeOption;
  to.SetFont(from.Font());
  to.SetArrowWidth(from.ArrowWidth);
  to.SetArrowLength(from.ArrowLength);
  to.ArrowEnds = from.ArrowEnds;
  to.UseGradient = from.UseGradient;
  to.ArrowOnly = from.ArrowOnly;
  if (from.PatternBitmap) {
    // The buffer keeps a pattern bitmap of its own, created on first need and reused, so the
    // object's pattern is copied rather than shared.
    if (!to.PatternBitmap) to.PatternBitmap = std::make_unique<TBitmap32>();
    to.PatternBitmap->Assign(from.PatternBitmap.get());
    to.PatternBitmap->GradientStyle = from.PatternBitmap->GradientStyle;
    to.PatternBitmap->GradientCenter = from.PatternBitmap->GradientCenter;
    to.PatternBitmap->GradientAngle = from.PatternBitmap->GradientAngle;
  }
}

}  // namespace

void TBitmapLayer::Paint(TBitmap32* Buffer) {
  if (!Buffer || OwnTab != CurrentTab) return;
  TCanvas* canvas = Buffer->Canvas();
  if (!canvas) return;
  const TFloatRect A = GetAdjustedLocation();
  TRect D = RoundRect(A);
  OffsetRect(D, -SubPixelX, -SubPixelY);
  TRect S = Bitmap_->BoundsRect();
  TLayerCollection* lc = LayerCollection();
  TRect imageRect;
  if (Cropped && lc && lc->GetOwner() && lc->GetOwner()->GetImageBitmapRect(imageRect)) {
    // The size of D is a divisor below, so an empty destination must leave here.
    if (D.Right - D.Left < 0.5 || D.Bottom - D.Top < 0.5) return;
    TRect cut;
    if (!IntersectRect(cut, D, imageRect)) return;
    const double bw = Bitmap_->Width(), bh = Bitmap_->Height();
    const double dw = D.Right - D.Left, dh = D.Bottom - D.Top;
    // Takes the same share of the bitmap as remains of the destination. With a bitmap 100 wide
    // shown 200 wide and the first 50 pixels cut off, the source starts at column 25.
    S = {Round((cut.Left - D.Left) * bw / dw), Round((cut.Top - D.Top) * bh / dh),
         Round((cut.Right - D.Left) * bw / dw), Round((cut.Bottom - D.Top) * bh / dh)};
    D = cut;
  }
  Buffer->SetDrawMode(dmBlend);
  Buffer->SetMasterAlpha(uint32_t(Opacity_));
  Bitmap_->SetDrawMode(dmBlend);
  Bitmap_->SetMasterAlpha(uint32_t(Opacity_));
  // The style must be in the buffer before the object is drawn into it.
  CopyDrawingStyle(*Bitmap_, *Buffer);
  if (ObjectKind > 60) D = {D.Left + 3, D.Top + 3, D.Right - 3, D.Bottom - 3};
  try {
    PaintObjectKind(Buffer, D, S);
    if (ObjectKind == 12) PaintStrokeDrawing(Buffer, D);
  } catch (...) {
    // The context is only lent: the buffer must never free it.
    Buffer->PaintContext = nullptr;
    throw;
  }
  Buffer->PaintContext = nullptr;
  // Comes last so that the frame and handles lie on top of the object.
  if (Selected_) PaintSelection(*canvas);
}

void TBitmapLayer::PaintSelection(TCanvas& canvas) {
  canvas.Pen = TCanvasPen{clBlack, 1, psSolid};
  const TRect R = RoundRect(GetAdjustedLocation());
  // Kinds 11 to 14 get no frame, since their handles sit on the points and not on the box.
  if (ObjectKind < 11 || ObjectKind > 14) {
    canvas.Brush = StripeBrush(*StripeBitmap);
    canvas.FrameRect({R.Left, R.Top, R.Right, R.Bottom});
  }
  canvas.Brush = TCanvasBrush{};
  canvas.Brush.Color = clWhite;
  const int32_t H = HandleSize;
  auto handle = [&](int32_t x, int32_t y, TColor fill, TColor pen) {
    canvas.Brush.Color = fill;
    canvas.Pen = TCanvasPen{pen, 1, psSolid};
    canvas.Rectangle(x - H, y - H, x + H, y + H);
  };
  if (ObjectKind >= 11 && ObjectKind <= 14) {
    const int32_t n = std::clamp(PointCount, 0, kObjectPointSlots);
    for (int32_t i = 0; i < n; ++i) {
      // Zooms the point and takes off the scroll, matching GetDragState, so that a handle reacts
      // where it is drawn. A change to one mapping needs the same change in the other.
      const int32_t x = Trunc(Points[i].X * double(Zoom)) - ScrollX, y = Trunc(Points[i].Y * double(Zoom)) - ScrollY;
      // In a chain of cubic Bezier curves, points 0, 3, 6 and so on lie on the curve. The control
      // points between them get inverted colours to tell them apart.
      if (ObjectKind == 11 && i % 3 != 0)
        handle(x, y, clBlack, clWhite);
      else
        handle(x, y, clWhite, clBlack);
    }
    return;
  }
  const int32_t mx = (R.Left + R.Right) / 2, my = (R.Top + R.Bottom) / 2;
  const TPoint corners[8] = {{R.Left, R.Top}, {mx, R.Top},        {R.Right, R.Top}, {R.Left, my},
                             {R.Right, my},   {R.Left, R.Bottom}, {mx, R.Bottom},   {R.Right, R.Bottom}};
  for (const TPoint& p : corners) handle(p.X, p.Y, clWhite, clBlack);
}

}  // namespace brm
