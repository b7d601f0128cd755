// The window-less control base of the program's own drawn controls, and its picture control.
// A graphic control paints through one virtual Paint on a canvas that exists only while it
// paints (a drawing surface of the control's size; see TControlSurface); undrawn pixels let the
// parent show through. Every paint selects the program palette first.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "raster/bitmap32.h"
#include "shared/controls/control_events.h"
#include "shared/controls/control_support.h"

namespace brm {

// An operation that the object's present state does not allow.
class EInvalidOperation : public Exception {
 public:
  explicit EInvalidOperation(const std::string& message) : Exception(message) {}
};

class TQelGraphicControl : public QWidget, public TMouseEvents {
  Q_OBJECT
 public:
  explicit TQelGraphicControl(QWidget* parent = nullptr);
  ~TQelGraphicControl() override;

  // The canvas: set only while Paint runs.
  TCanvas* Canvas() const { return canvas_; }
  // Paints the control onto a fresh surface over `background` (the colour undrawn pixels keep)
  // and returns it: what the screen shows, for the paint event and for tests.
  const TControlSurface& PaintSurface(TCanvasColor background);
  // The colour behind the control: its parent's window colour.
  TCanvasColor ParentColor() const;

  int32_t Tag = 0;

 protected:
  virtual void Paint() {}
  // A plain property's setter: stores the value and repaints only when it changed.
  template <typename T>
  void Store(T& field, const T& value) {
    if (field != value) {
      field = value;
      update();
    }
  }
  TControlSurface& Surface() { return surface_; }
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  TControlSurface surface_;
  TCanvas* canvas_ = nullptr;
};

// A picture: empty, a bitmap, or another kind of graphic (an icon) that is drawn but has no
// canvas of its own.
class TPicture {
 public:
  enum TGraphicKind { gkNone, gkBitmap, gkIcon };
  TGraphicKind Kind() const { return kind_; }
  bool Empty() const { return kind_ == gkNone; }
  int32_t Width() const { return kind_ == gkNone ? 0 : image_.Width(); }
  int32_t Height() const { return kind_ == gkNone ? 0 : image_.Height(); }
  // The pixels of the graphic (an icon's alpha is kept).
  TBitmap32& Image() { return image_; }
  const TBitmap32& Image() const { return image_; }
  void SetBitmap(const TBitmap32& bitmap);
  void SetIcon(const TBitmap32& icon);
  void Clear();
  void Assign(const TPicture& other);
  // Runs OnChange: callers that change Image() in place call it.
  void Changed();
  std::function<void()> OnChange;

 private:
  TGraphicKind kind_ = gkNone;
  TBitmap32 image_;
};

// Draws a picture's pixels scaled into dst of a control's surface: a bitmap is copied with the
// raster operation; an icon keeps its transparent pixels (only its visible pixels, inside clip,
// are set).
void DrawPictureOnto(TControlSurface& surface, TPicture::TGraphicKind kind, const TBitmap32& source,
                     const TCanvasRect& dst, const TCanvasRect& clip, uint32_t rop = SRCCOPY);

class TQelImage : public TQelGraphicControl {
  Q_OBJECT
 public:
  explicit TQelImage(QWidget* parent = nullptr);

  TPicture& Picture() { return picture_; }
  const TPicture& Picture() const { return picture_; }
  void SetPicture(const TPicture& picture) { picture_.Assign(picture); }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool Center() const { return center_; }
  void SetCenter(bool value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  bool Tile() const { return tile_; }
  void SetTile(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  // The colour put in place of a transparent bitmap's colour; -1 means the parent's colour.
  TCanvasColor color = -1;
  bool DesignTime = false;  // draws the dotted frame of the form designer
  bool Opaque() const { return opaque_; }

  // The canvas of the picture's bitmap; an empty picture first gets a bitmap of the control's
  // size. Raises EInvalidOperation "The image canvas needs a bitmap" for other graphics.
  TCanvas* GetCanvas();
  void PictureChanged();

 protected:
  void Paint() override;

 private:
  TPicture picture_;
  bool autoSize_ = false, center_ = false, stretch_ = false, tile_ = false, transparent_ = false;
  bool opaque_ = false;
};

}  // namespace brm
