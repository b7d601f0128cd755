// The image frame control: a picture inside one of 22 frames (bevels, gradient frames, a plain
// rectangle), or a shaped bitmap whose pixels of its top-left colour are cut away and which
// shows a pressed bitmap while the mouse holds it down. Thumbnails of the file selectors, framed
// pictures on forms and the progress window's busy strip are made of it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/canvas.h"
#include "raster/bitmap32.h"
#include "shared/controls/graphic_control.h"

namespace brm {

enum class TMVImageType : uint8_t {
  mvClear,
  mv3dBorder,
  mv3DFatBorder,
  mvDoubleBorder,
  mv3DFrame,
  mvChiseled,
  mvLowBeveled,
  mvHiBeveled,
  mvRectangle,
  mvbitmap,
  mvGrad3DBorder,
  mvGrad3DFatBorder,
  mvGradDoubleBorder,
  mvGrad3DFrame,
  mvGradChiseled,
  mvGradLowBeveled,
  mvGradHiBeveled,
  mvGradDoubleRectangle,
  mvGradDepressed,
  mvGradDoubleDepressed,
  mvDepressed,
  mvDoubleDepressed
};

// The picture and its properties (Picture, AutoSize, Center, Stretch, Tile, Transparent,
// PictureChanged) are the picture control's; the frame, fill and shaped look are its own.
class TMVImage : public TQelImage {
  Q_OBJECT
 public:
  explicit TMVImage(QWidget* parent = nullptr);

  const TBitmap32& BitMapDown() const { return bitMapDown_; }
  void SetBitMapDown(const TBitmap32& value);
  TMVImageType Shape() const { return shape_; }
  void SetShape(TMVImageType value) { Store(shape_, value); }
  uint8_t Pattern() const { return pattern_; }
  // Pattern 1 also switches Transparent on.
  void SetPattern(uint8_t value);
  const TCanvasPen& Pen() const { return pen_; }
  void SetPen(const TCanvasPen& value) { pen_ = value; }
  const TCanvasBrush& Brush() const { return brush_; }
  TCanvasColor Color() const { return color_; }
  void SetColor(TCanvasColor value) { Store(color_, value); }
  TCanvasColor PenColor() const { return penColor_; }
  void SetPenColor(TCanvasColor value) { Store(penColor_, value); }
  TCanvasColor Color2() const { return color2_; }
  void SetColor2(TCanvasColor value) { Store(color2_, value); }
  bool Dither() const { return dither_; }
  void SetDither(bool value) { Store(dither_, value); }
  bool Pressed() const { return pressed_; }

  void StyleChanged() { update(); }
  // The pixels of the current bitmap (BitMapDown while pressed, else the picture's) that differ
  // from its top-left pixel, in the parent's coordinates; none when there are no such pixels.
  std::optional<TRegion> ShapeRegion() const;
  // The push button's stripe gradient from Color to Color2; Elliptic never clips.
  void DrawGradient(bool Elliptic, bool Reverse, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);

 protected:
  void Paint() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void PaintShaped();
  TCanvasRect PaintFrame(TCanvas& c);
  void PaintPicture(TCanvas& c, TCanvasRect content);
  void Press(const QPoint& local);

  TBitmap32 bitMapDown_;
  TCanvasPen pen_;
  TCanvasBrush brush_;
  TMVImageType shape_ = TMVImageType::mvDepressed;
  uint8_t pattern_ = 0;
  bool dither_ = false, pressed_ = false;
  TCanvasColor color_ = clSilverColor, penColor_ = clBlackColor, color2_ = clWhiteColor;
};

}  // namespace brm
