// A square four-way arrow pad: the two diagonals divide it into four triangles (left, right, up,
// down), drawn as four bevelled arrows or as a glyph with a mask, with a hover frame and a
// pressed look for the arrow the owner reports pressed. The owner calls PressDirection from its
// mouse-down handler and reads Direction; the release restores the up look.
//
// The pressed look is drawn over the up look until the release.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>

#include "platform/canvas.h"
#include "shared/controls/graphic_control.h"

namespace brm {

enum TPadDirection : uint8_t { pdLeft = 0, pdRight = 1, pdUp = 2, pdDown = 3 };

class TMVStar : public TQelGraphicControl {
  Q_OBJECT
 public:
  explicit TMVStar(QWidget* parent = nullptr);
  ~TMVStar() override;

  const TCanvasBrush& Brush() const { return brush_; }
  void SetBrush(const TCanvasBrush& value);
  const TCanvasPen& Pen() const { return pen_; }
  void SetPen(const TCanvasPen& value);
  int32_t Style() const { return style_; }
  void SetStyle(int32_t value);
  const QImage& Glyph() const { return glyph_; }
  void SetGlyph(const QImage& value);
  const QImage& mask() const { return mask_; }
  void Setmask(const QImage& value);
  std::string Caption;  // stored, never drawn

  bool Hot() const { return hot_; }
  uint8_t Direction() const { return direction_; }
  // The one-pixel step toward the last pressed arrow.
  int32_t StepX() const { return stepX_; }
  int32_t StepY() const { return stepY_; }

  // The change notification of pen and brush: repaints.
  void StyleChanged(QObject* sender);
  // Picks the direction of (x, y) and shows its pressed look at once; button and shift are not
  // looked at.
  void PressDirection(Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y);
  void DrawArrow(uint8_t direction, TCanvas& canvas, bool pressed);
  bool Pressed() const { return pressed_; }
  void MouseEnter();
  void MouseLeave();
  // The inherited release handling (OnMouseUp, OnClick), then the up look.
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y);

  // The pad as it shows over the button face: the up look, and the pressed look over it while
  // pressed.
  QImage CanvasImage();

  // The direction of a point for a pad of w x h pixels, and its step.
  static uint8_t DirectionOf(int32_t w, int32_t h, int32_t x, int32_t y, int32_t& stepX, int32_t& stepY);

 protected:
  // The up look.
  void Paint() override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void DrawPressed(TCanvas& canvas);
  void CenterSquare(TCanvas& canvas);
  void MaskedGlyph(TCanvas& canvas);
  void GlyphWithSilver(TCanvas& canvas, int32_t x, int32_t y);
  void TakePenAndBrush(TCanvas& canvas);

  TCanvasBrush brush_;
  TCanvasPen pen_;
  int32_t style_ = 0;
  QImage glyph_, mask_;
  bool hot_ = false;
  uint8_t direction_ = pdLeft;
  int32_t stepX_ = 0, stepY_ = 0;
  bool pressed_ = false;
};

}  // namespace brm
