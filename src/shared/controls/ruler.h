// Measuring scales along the edges of a view: ticks, half-unit marks and numbered unit labels in
// centimetres, millimetres, inches or pixels, shifted by the scroll offset and spaced by the
// view's DPI and zoom, with a hair line that follows the mouse; and the corner piece where two
// rulers meet, showing the unit's short name.
//
// Each control draws into its own picture (Paint), which the widget shows; the hair line is
// drawn into that picture by inverting, so drawing it twice removes it.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace brm {

enum TRulerDir { rdTop, rdLeft, rdRight, rdBottom };
enum TRulerUnit { ruCenti, ruMilli, ruInch, ruPixel, ruNone };
enum THairLineStyle { hlsLine, hlsRect };
enum TCornerPos { cpLeftTop, cpRightTop, cpLeftBottom, cpRightBottom };

// Where the marks of a ruler fall along its length (positions already truncated to pixels).
struct TRulerTick {
  int32_t Pos = 0;
  int32_t Length = 0;  // 8 for every fifth tick (a unit), else 6
};
struct TRulerLabel {
  int32_t Pos = 0;
  std::string Text;
};
struct TRulerMarks {
  double Spacing = 0;  // pixels per label step (a tenth of an inch or a millimetre at the zoom)
  std::vector<TRulerTick> Ticks;
  std::vector<TRulerLabel> Labels;
  std::vector<int32_t> HalfMarks;
};

// True when `scale` is a zoom-out step (1 to 9) rather than a percentage.
constexpr bool IsZoomOutStep(int32_t scale) { return scale >= 1 && scale <= 9; }

// The marks of a ruler `length` pixels long. `unitFactor` is the fraction of a unit that one
// label step stands for; it is updated from `scale` and keeps its value for scales outside the
// table. `everyOtherLabel` numbers only every second unit and leaves out the half marks.
TRulerMarks RulerMarks(TRulerUnit units, int32_t scale, int32_t dpi, int32_t startPos, int32_t length,
                       double& unitFactor, bool everyOtherLabel);

// The shortest decimal text of a label value (1, 1.5, 0.25, 50).
std::string RulerLabelText(double value);

// A control that draws itself into a picture of its size, which the widget shows; the picture
// is drawn again on the next paint after a change.
class TPictureDrawnControl : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  // Draws the whole control into its picture.
  virtual void Paint() = 0;
  const QImage& Picture() const { return picture_; }
  // Without the raised edge.
  bool Flat() const { return flat_; }
  void SetFlat(bool value) { Store(flat_, value); }

 protected:
  // A fresh picture of the control's size in the button face, with the raised edge unless Flat,
  // and a canvas over it; none while the control has no area.
  std::unique_ptr<TCanvas> StartPicture();
  // The canvas leaves alpha 0 where it drew; the picture shows opaque.
  void FinishPicture();
  // The control changed: drawn again on the next paint.
  void Invalidate();
  // Stores a property's value, drawing again when it changed.
  template <class T>
  void Store(T& field, T value) {
    if (field == value) return;
    field = value;
    Invalidate();
  }
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  bool dirty_ = true;
  bool flat_ = false;
  QImage picture_;
};

class TRsRuler : public TPictureDrawnControl {
  Q_OBJECT
 public:
  explicit TRsRuler(QWidget* parent = nullptr);

  TRulerDir Direction() const { return direction_; }
  void SetDirection(TRulerDir value);
  TRulerUnit Units() const { return units_; }
  void SetUnits(TRulerUnit value);
  int32_t Scale() const { return scale_; }
  // Values of 0 and below are ignored.
  void SetScale(int32_t value);
  int32_t StartPos() const { return startPos_; }
  void SetStartPos(int32_t value);
  int32_t DPI() const { return dpi_; }
  void SetDPI(int32_t value);
  TCanvasColor Color() const { return color_; }
  void SetColor(TCanvasColor value);
  bool HairLine() const { return hairLine_; }
  void SetHairLine(bool value);
  int32_t HairLinePos() const { return hairLinePos_; }
  // Removes the line from its old position and draws it at the new one.
  void SetHairLinePos(int32_t value);
  THairLineStyle HairLineStyle() const { return hairLineStyle_; }
  void SetHairLineStyle(THairLineStyle value);

  // The marks the ruler draws at its present size and settings.
  TRulerMarks Marks();

  // Draws the whole ruler into its picture, forgetting the hair line.
  void Paint() override;

 private:
  bool Horizontal() const { return direction_ == rdTop || direction_ == rdBottom; }
  int32_t Length() const { return Horizontal() ? width() : height(); }
  void DrawHairLine(int32_t pos);

  TRulerDir direction_ = rdTop;
  TRulerUnit units_ = ruCenti;
  int32_t scale_ = 100;
  double unitFactor_ = 1.0;
  int32_t startPos_ = 0;
  int32_t dpi_ = 90;
  TCanvasColor color_ = 0;
  bool hairLine_ = false;
  int32_t hairLinePos_ = -1;
  THairLineStyle hairLineStyle_ = hlsLine;
  // "Tahoma" 11 pixels high: turned by 90 and 270 degrees, and upright.
  TCanvasFont font90_, font270_, fontUpright_;
  int32_t zeroHeight_ = 0;  // text height of "0" in the upright font, from the last paint
};

class TRsRulerCorner : public TPictureDrawnControl {
  Q_OBJECT
 public:
  explicit TRsRulerCorner(QWidget* parent = nullptr);

  TCornerPos Position() const { return position_; }
  void SetPosition(TCornerPos value);
  TRulerUnit Units() const { return units_; }
  // Also sets the unit text: "cm", "mm", "in", "px", or none.
  void SetUnits(TRulerUnit value);
  TCanvasColor Color() const { return color_; }
  void SetColor(TCanvasColor value);
  const std::string& UnitText() const { return unitText_; }

  void Paint() override;

 private:
  TCornerPos position_ = cpLeftTop;
  TRulerUnit units_ = ruCenti;
  TCanvasColor color_;
  std::string unitText_ = "cm";
};

}  // namespace brm
