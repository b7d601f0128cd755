// TBitmapLayer: a positioned layer that owns a bitmap and is, at the same time, the document's
// record of one image layer, animation frame or object (shape, line, arrow, Bezier curve, point
// list, stroke drawing, text, 3D object, pasted picture). The layered and object files store the
// record field by field, so every field keeps its width.
//
// The layer paints its bitmap stretched over its location, or its object drawn from the
// record's geometry and style; when selected it draws a striped frame and handles, and it takes
// the mouse to move the object, resize it with the handles and drag, insert or delete points.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "raster/bitmap32.h"
#include "raster/bitmap_layer_mesh.h"
#include "raster/layers.h"
#include "raster/lazy_array.h"

namespace brm {

struct TDoublePoint {
  double X = 0, Y = 0;
  friend bool operator==(const TDoublePoint&, const TDoublePoint&) = default;
};

// Point lists hold up to 1,001 points; one more slot takes the shift of an insertion.
constexpr int32_t kMaxObjectPoints = 1001;
constexpr int32_t kObjectPointSlots = 1002;
constexpr int32_t kMaxStrokes = 31;
constexpr size_t kMaxLayerNameLength = 127;

// The program's own cursor shown over a movable object ("movecursor").
constexpr TCursor crMoveCursor = 791;

// Drag states of the object and rubber-band layers.
enum : uint8_t {
  dsNone = 0,
  dsMove = 1,
  dsSizeL = 2,
  dsSizeT = 3,
  dsSizeR = 4,
  dsSizeB = 5,
  dsSizeTL = 6,
  dsSizeTR = 7,
  dsSizeBL = 8,
  dsSizeBR = 9,
  dsPoint = 10
};

// Handle bits: drag by the inside, side handles, corner handles.
enum : uint8_t { rhCenter = 1, rhSides = 2, rhCorners = 4, rhFrame = 8 };

// The cursor the hover table gives a drag state (0 the default cursor).
TCursor DragStateCursor(uint8_t dragState);

// Drag state of a box with handles (the rubber-band rule): corners, then sides, then the inside.
// R is the on-screen box, its right and bottom already lowered by 1.
uint8_t BoxDragState(const TRect& R, int32_t X, int32_t Y, int32_t handleSize, uint8_t handles);

// The edges a sizing drag state moves.
enum : uint8_t { edLeft = 1, edRight = 2, edTop = 4, edBottom = 8 };
uint8_t SizingEdges(uint8_t dragState);

// Bounding box of n points: minima start at lo and maxima at hi (so that a box may be kept
// from reaching past those values).
TRect PointsBoundingBox(const TPoint* points, int32_t n, int32_t lo, int32_t hi);

// Moves the low (left, top) or high (right, bottom) edge of a span by d, keeping the span at
// least minSize and, when maxSize > minSize, at most maxSize.
void MoveLowEdge(float& low, float high, float d, float minSize, float maxSize);
void MoveHighEdge(float low, float& high, float d, float minSize, float maxSize);

// The 8 x 8 black-and-white stripe pattern of selection frames: pixel (column j, row i) white
// when (i + j) mod 4 is 2 or 3, else black.
void FillStripePattern(TBitmap32& stripe);
// A canvas brush that tiles the stripe pattern.
TCanvasBrush StripeBrush(const TBitmap32& stripe);

class TBitmapLayer : public TPositionedLayer {
 public:
  explicit TBitmapLayer(TLayerCollection* layerCollection);
  ~TBitmapLayer() override;

  static TCustomLayer* Create(TLayerCollection* collection) { return new TBitmapLayer(collection); }
  TLayerClass ClassType() const override { return &TBitmapLayer::Create; }

  // ---- properties ----
  TBitmap32* Bitmap() const { return Bitmap_.get(); }
  void SetBitmap(const TBitmap32* value) { Bitmap_->Assign(value); }
  int32_t Opacity() const { return Opacity_; }
  // Values below 1 are stored as 1.
  void SetOpacity(int32_t value);
  bool Selected() const { return Selected_; }
  void SetSelected(bool value);
  // Cuts the name to 127 characters.
  void SetName(const std::string& value) { Name = value.substr(0, kMaxLayerNameLength); }

  // An object of another edit tab than the one shown: never painted or hit.
  bool InOtherEditTab() const override { return CurrentTab != OwnTab; }

  // Saves the fill flags and ShapeCode and switches to flat, unfilled drawing while a slider is
  // dragged; EndQuickDraw restores them and shows the layer.
  void BeginQuickDraw();
  void EndQuickDraw();
  // Points and their float copy from BasePoints at the current zoom.
  void UpdateScaledPoints();
  // Drag state at a point of the view control; sets CurrentPoint when a point handle is hit.
  uint8_t GetDragState(int32_t X, int32_t Y);
  // Whether (X, Y) (view coordinates plus scroll) lies near a segment of the point list; sets
  // InsertIndex.
  bool FindSegment(int32_t X, int32_t Y);

  // Draws a Bezier (kind 11) or stroke drawing (kind 12) into an image bitmap in image
  // coordinates, a flat stroke drawing with its drop shadow. Nothing for other kinds.
  void RenderObject(TBitmap32* Target, int32_t ShadowDirection, int32_t ShadowDistance, int32_t ShadowAlpha,
                    TColor32 ShadowColor);
  // Raises Exception "Bezier points missing." unless the count is 4, 7, 10, ...
  static void CheckBezierCount(size_t count);
  // A cubic Bezier through the points on a canvas, pen colour and width as given; the pen
  // width is set back to 1 afterwards.
  static void DrawBezier(TCanvas& canvas, const std::vector<TCanvasPoint>& points, TColor32 color, int32_t width);

  // ---- overrides (public so that owners and tests may drive them) ----
  bool DoHitTest(int32_t X, int32_t Y) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void Paint(TBitmap32* Buffer) override;

  // ---- the record ----
  float MinWidth = 10.0f;
  float MaxHeight = 0.0f;
  float MinHeight = 10.0f;
  float MaxWidth = 0.0f;
  bool AlphaHit = false;
  bool Cropped = false;
  uint8_t Handles = rhCenter | rhSides | rhCorners;
  int32_t HandleSize = 3;
  int32_t ShapeCode = 0;  // 6 editable point list, 7 flat stroke drawing, 8 embossed one
  bool SavedUsePattern = false, SavedUseGradient = false;
  int32_t SavedShapeCode = 0;
  int32_t InsertIndex = 0;
  bool MousePressed = false;
  bool Dragging = false;
  float AspectRatio = -1.0f;
  TPoint MouseDownPoint;
  TFloatRect OldLocation;
  TFloatPoint MouseShift;
  // The stripe pattern of the selection frame, one picture shared by every layer.
  std::shared_ptr<const TBitmap32> StripeBitmap;
  std::string Name;
  int32_t GridX = 0, GridY = 0;
  bool SnapToGrid = false;
  uint8_t DragState = dsNone;
  // The kept base picture: an object's unrotated source, or an image layer's drop shadow, drawn
  // beneath the layer.
  std::unique_ptr<TBitmap32> BaseBitmap;
  // The drop shadow's values, kept after the shadow is removed so that its dialog reopens with
  // them (zero in a new layer).
  TColor32 ShadowColor = 0;
  int32_t ShadowFuzziness = 0;
  int32_t ShadowBrightness = 0;
  int32_t ShadowDirection = 0;
  int32_t ShadowOffset = 0;
  double Angle = 0.0;
  double Scale = 1.0;
  int32_t EmbossDirection = 0;
  int32_t ObjectKind = 0;
  int32_t LineWidth = 1;
  Mesh3D Mesh;
  int32_t FadeStyle = 0;
  int32_t Sides = 10;
  int32_t RadiusPercent = 50;
  int32_t SecondParam = 0;
  int32_t SurfaceWidth = 0, SurfaceHeight = 0;
  int32_t FrameDelay = 100;
  // The delay in hundredths that the frame had in the GIF file it was read from (-1: none), so
  // that a frame whose delay was not changed is written back with its own delay: sixtieths
  // cannot hold every hundredth.
  int32_t GifDelayCs = -1;
  int32_t LayoutFlag = 0;
  int32_t SubPixelX = 0, SubPixelY = 0;
  int32_t ScrollX = 0, ScrollY = 0;
  std::array<int32_t, kMaxStrokes> StrokeLengths{};
  uint32_t StrokeCount = 0;  // low 8 bits used
  int32_t PointCount = 4;
  // The float copy has as many slots as Points, so that every point of a long list has one.
  TLazyArray<TDoublePoint, kObjectPointSlots> PointsF;
  TLazyArray<TPoint, kObjectPointSlots> BasePoints;
  TLazyArray<TPoint, kObjectPointSlots> Points;
  int32_t CurrentPoint = 0;
  std::string MeshName;
  TColor32 Color1 = 0;
  TColor32 Color2 = 0;
  float Zoom = 1.0f;
  std::string Text;
  std::array<std::string, 9> NoteStrings;
  int32_t CurrentTab = 0;
  int32_t OwnTab = 0;
  int32_t FillAlpha = 255;  // 0 hollow, 255 solid
  int32_t TextAngle = 0;    // the text-on-a-circle angle, -360..360
  // The 256 palette entries kept with an animation frame: red | green << 8 | blue << 16.
  TLazyArray<uint32_t, 256> FramePalette;

 private:
  // The strokes of a stroke drawing: their point counts, cut to the points that exist.
  std::vector<int32_t> StrokeCounts() const;
  // Points 0..PointCount-1 mapped by f.
  template <class F>
  std::vector<TCanvasPoint> MapPoints(F&& f) const {
    const int32_t n = PointCount < 0 ? 0 : (PointCount > kObjectPointSlots ? kObjectPointSlots : PointCount);
    std::vector<TCanvasPoint> pts;
    pts.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) pts.push_back(f(Points[size_t(i)]));
    return pts;
  }
  // D the destination, S the part of the bitmap a picture kind shows there.
  void PaintObjectKind(TBitmap32* Buffer, const TRect& D, const TRect& S);
  void PaintStrokeDrawing(TBitmap32* Buffer, const TRect& D);
  void PaintStrokesFlat(TBitmap32* Buffer, const TRect& D);
  void PaintStrokesEmbossed(TBitmap32* Buffer);
  void PaintSelection(TCanvas& canvas);
  void SetCursorTo(TCursor cursor);
  // Rebuilds PointsF from Points with Scale and Angle undone about the points' centre.
  void RebuildUnrotatedPoints();
  // Bounding box of Points (minima start at 32000, maxima at 0).
  TFloatRect PointsBounds() const;
  void DeletePoint(int32_t index);
  void InsertPoint(int32_t index, const TPoint& p);

  std::unique_ptr<TBitmap32> Bitmap_;
  int32_t Opacity_ = 255;
  bool Selected_ = true;
};

}  // namespace brm
