// TRubberbandLayer: the positioned layer that shows on the document view the shape, line,
// curve, freehand outline or selection being drawn, before it becomes an object or a pixel
// operation. It draws over the finished picture with pen and brush (outlines twice, solid and
// dotted, a striped frame and square handles) and takes the mouse to move the shape, resize it
// with eight handles, drag single points, delete points (Shift) and insert points or square the
// box (Alt).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "raster/bitmap32.h"
#include "raster/bitmap_layer.h"
#include "raster/layers.h"

namespace brm {

class TRubberbandLayer;
using TRubberbandResizingEvent = std::function<void(TRubberbandLayer* Sender, const TFloatRect& OldLocation,
                                                    TFloatRect& NewLocation, uint8_t DragState, TShiftState Shift)>;

class TRubberbandLayer : public TPositionedLayer {
 public:
  explicit TRubberbandLayer(TLayerCollection* layerCollection);
  ~TRubberbandLayer() override;

  static TCustomLayer* Create(TLayerCollection* collection) { return new TRubberbandLayer(collection); }
  TLayerClass ClassType() const override { return &TRubberbandLayer::Create; }

  // The layer that follows the rubber band's location (borrowed; forgotten when it is freed).
  TPositionedLayer* ChildLayer() const { return ChildLayer_; }
  void SetChildLayer(TPositionedLayer* value);
  bool Selected() const { return Selected_; }
  void SetSelected(bool value);
  TColor ShapeColor() const { return ShapeColor_; }
  void SetShapeColor(TColor value);

  // Draws on the view control's painter (through a device-context canvas of its size).
  void PaintGDI(QPainter& Canvas) override;
  // Draws on a device-context canvas: what the view shows, only when the layer is visible.
  void PaintGDI(TCanvas& Canvas);
  // Shape code 4 only: the Bezier of the raw points with a pen of ShapeColor, LineWidth + 1.
  void PaintPolygonToDC(TCanvas& DC);

  virtual uint8_t GetDragState(int32_t X, int32_t Y);
  virtual void DoResizing(const TFloatRect& OldLocation, TFloatRect& NewLocation, uint8_t DragState, TShiftState Shift);
  // Applies a zoom change (Zoom set by the document window) to the location and points.
  void Rescale();
  // Alt-click segment test in view coordinates plus scroll; sets InsertIndex.
  bool FindNearestSegment(int32_t X, int32_t Y);

  bool DoHitTest(int32_t X, int32_t Y) override { return GetDragState(X, Y) != dsNone; }
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

  TColor FrameColor = clBlack;
  TColor DashColor = clWhite;
  uint8_t Handles = rhCenter | rhSides | rhCorners | rhFrame;
  int32_t HandleSize = 3;
  float MinWidth = 10.0f, MaxHeight = 0.0f, MinHeight = 10.0f, MaxWidth = 0.0f;
  TRubberbandResizingEvent OnResizing;
  int32_t ShapeCode = 0;
  TPoint MouseDownPoint;
  int32_t InsertIndex = 0;
  bool Dragging = false;
  std::unique_ptr<TBitmap32> StripeBitmap;
  TFloatRect OldLocation;
  TFloatPoint MouseShift;
  int32_t GridX = 0, GridY = 0;
  bool SnapToGrid = false;
  uint8_t DragState = dsNone;
  int32_t SubPixelX = 0, SubPixelY = 0;
  int32_t ScrollX = 0, ScrollY = 0;
  TColor StrokePenColor = clBlack;
  TColor StrokeBrushColor = clWhite;
  float OldZoom = 0.0f;
  std::array<int32_t, kMaxStrokes> StrokeLengths{};
  uint8_t StrokeCount = 0;
  int32_t PointCount = 4;
  int32_t LineWidth = 1;
  // As many float slots as points, so that a long point list keeps its whole float copy.
  std::array<TDoublePoint, kObjectPointSlots> PointsF{};
  std::array<TPoint, kObjectPointSlots> BasePoints{};
  std::array<TPoint, kObjectPointSlots> Points{};
  int32_t CurrentPoint = 0;
  float Zoom = 1.0f;
  double EllipseLeft = 0, EllipseWidth = 0, EllipseTop = 0, EllipseHeight = 0;
  double Angle = 0.0;

 protected:
  void DoSetLocation(const TFloatRect& newLocation) override;
  void Notification(TCustomLayer* layer) override;

 private:
  // The location rounded, minus the scroll position.
  TRect ScreenBox() const;
  // A point's position on the view; false without a zoom.
  bool ScreenPoint(int32_t i, TCanvasPoint& p) const;
  void PaintEmbossedStrokes(TCanvas& canvas, const TRect& R);
  // Location = bounding box of the points (minima from lo, maxima from hi) times the zoom.
  void LocationFromPoints(int32_t lo, int32_t hi);
  void UpdateRotatedShape(double dl, double dr, double dt, double db);
  void SetCursorTo(TCursor cursor);

  TPositionedLayer* ChildLayer_ = nullptr;
  TColor ShapeColor_ = clBlack;
  bool Selected_ = true;
};

}  // namespace brm
