// The controls that show TBitmap32 pictures with their layer stacks:
// - TCustomPaintBox32: a widget painted from an off-screen TBitmap32 buffer;
// - TCustomImage32 / TImage32: a bitmap, a layer stack, zoom and placement, paint stages and
//   mouse events that name the layer under the mouse;
// - TCustomImgView32 / TImgView32: the scrolling image view with two range bars and a size grip;
// - TBitmap32List: a component holding a collection of bitmaps.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "raster/bitmap32.h"
#include "raster/layers.h"
#include "views/range_bar.h"

class QSizeGrip;

namespace brm {

// ---------------------------------------------------------------- paint stages

constexpr uint32_t PST_CUSTOM = 1;         // fires OnPaintStage
constexpr uint32_t PST_CLEAR_BUFFER = 2;   // buffer in the control colour
constexpr uint32_t PST_CLEAR_BACKGND = 3;  // the margins around the bitmap
constexpr uint32_t PST_DRAW_BITMAP = 4;
constexpr uint32_t PST_DRAW_LAYERS = 5;    // Parameter: layer-option mask
constexpr uint32_t PST_CONTROL_FRAME = 6;  // focus frame around the control
constexpr uint32_t PST_BITMAP_FRAME = 7;   // focus frame around the bitmap

struct TPaintStage {
  bool DsgnVisible = false;
  bool RunVisible = true;
  uint32_t Stage = 0;
  uint32_t Parameter = 0;
};

// A growable array of paint stages. References returned stay valid until the next Add, Insert,
// Delete or Clear.
class TPaintStages {
 public:
  TPaintStage& Add();
  void Clear() { Items_.clear(); }
  int32_t Count() const { return int32_t(Items_.size()); }
  // An index outside the array raises "List index out of bounds (n)".
  TPaintStage& GetItem(int32_t index);
  TPaintStage& Items(int32_t index) { return GetItem(index); }
  // Inserts at index pulled into 0..Count.
  TPaintStage& Insert(int32_t index);
  void Delete(int32_t index);

 private:
  std::vector<TPaintStage> Items_;
};

// ---------------------------------------------------------------- paint box

using TPaintBoxOptions = uint8_t;
constexpr TPaintBoxOptions pboWantArrowKeys = 1;
constexpr TPaintBoxOptions pboAutoFocus = 2;

// The control colour a new paint box has: the button face of the system colours.
constexpr TColor clBtnFaceSys = TColor(0x8000000F);

class TCustomPaintBox32 : public QWidget {
 public:
  explicit TCustomPaintBox32(QWidget* parent = nullptr);
  ~TCustomPaintBox32() override;

  // The off-screen picture; it never fires change events.
  TBitmap32* Buffer() const { return Buffer_.get(); }
  int32_t BufferOversize() const { return BufferOversize_; }
  void SetBufferOversize(int32_t value) { BufferOversize_ = value; }
  bool BufferValid() const { return BufferValid_; }
  TPaintBoxOptions Options() const { return Options_; }
  void SetOptions(TPaintBoxOptions value);
  TColor Color() const { return Color_; }
  void SetColor(TColor value);

  virtual TRect GetViewportRect() const;
  // Marks the picture out of date and asks for a repaint.
  virtual void Invalidate();
  // Brings the buffer up to date: sizes it to the viewport and repaints it when it is out of date.
  void PaintBuffer();

  std::function<void(TCustomPaintBox32* Sender)> OnGDIOverlay;

 protected:
  virtual void DoPaintBuffer() { BufferValid_ = true; }
  virtual void DoPaintGDIOverlay(QPainter& canvas);
  void ResizeBuffer();
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

  bool BufferValid_ = false;

 private:
  std::unique_ptr<TBitmap32> Buffer_;
  int32_t BufferOversize_ = 40;
  TPaintBoxOptions Options_ = 0;
  TColor Color_ = clBtnFaceSys;
};

// ---------------------------------------------------------------- image

enum TBitmapAlign : uint8_t { baTopLeft, baCenter, baTile, baCustom };
enum TScaleMode : uint8_t { smNormal, smStretch, smScale, smResize };

class TCustomImage32;
using TImageNotifyEvent = std::function<void(TCustomImage32* Sender)>;
using TImgMouseEvent = std::function<void(TCustomImage32* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                                          int32_t Y, TCustomLayer* Layer)>;
using TImgMouseMoveEvent =
    std::function<void(TCustomImage32* Sender, TShiftState Shift, int32_t X, int32_t Y, TCustomLayer* Layer)>;
using TPaintStageEvent = std::function<void(TCustomImage32* Sender, TBitmap32* Buffer, uint32_t StageNum)>;

class TCustomImage32 : public TCustomPaintBox32, public TLayerOwner {
 public:
  explicit TCustomImage32(QWidget* parent = nullptr);
  ~TCustomImage32() override;

  TBitmap32* Bitmap() const { return Bitmap_.get(); }
  // Copies the picture in (Assign); the control keeps its own bitmap and its events.
  void SetBitmap(const TBitmap32* value);
  TBitmapAlign BitmapAlign() const { return BitmapAlign_; }
  void SetBitmapAlign(TBitmapAlign value);
  TLayerCollection* Layers() const { return Layers_.get(); }
  float OffsetHorz() const { return OffsetHorz_; }
  void SetOffsetHorz(float value);
  float OffsetVert() const { return OffsetVert_; }
  void SetOffsetVert(float value);
  TPaintStages* PaintStages() { return &PaintStages_; }
  float Scale() const { return Scale_; }
  // Values below 0.001 become 0.001.
  void SetScale(float value);
  // A length of the bitmap as shown at Scale: the exact product, rounded once.
  int32_t ScaledLength(int32_t length) const { return Round(double(length) * double(Scale_)); }
  TScaleMode ScaleMode() const { return ScaleMode_; }
  void SetScaleMode(TScaleMode value);
  // When on, the control takes the (scaled) size of its bitmap whenever the bitmap is resized.
  bool AutoSize() const { return AutoSize_; }
  void SetAutoSize(bool value);

  // The control's own cursor, and the cursor shown while the mouse is over it: crDefault shows
  // the control's own one.
  TCursor Cursor() const override { return Cursor_; }
  void SetCursor(TCursor value);
  void SetScreenCursor(TCursor value) override;
  TCursor ScreenCursor() const { return ScreenCursor_; }

  // Forwards to the bitmap's OnStampEvent.
  TStampEvent onStampEvent() const { return Bitmap_->OnStampEvent; }
  void SetonStampEvent(TStampEvent value);

  void BeginUpdate() { ++UpdateCount_; }
  // Fails with EAssertionFailed "Unpaired EndUpdate call" below zero.
  void EndUpdate();
  int32_t UpdateCount() const { return UpdateCount_; }
  virtual void Changed();
  void Invalidate() override;

  TSize GetBitmapSize() const;
  TRect GetBitmapRect() const;
  bool GetImageBitmapRect(TRect& rect) const override {
    rect = GetBitmapRect();
    return true;
  }
  // Recomputes the bitmap rectangle and the bitmap-to-control transform when they are out of
  // date. A non-empty bitmap whose rectangle comes out empty raises EAssertionFailed.
  void UpdateCache();
  bool CacheValid() const { return CacheValid_; }
  const TCoordXForm& CachedXForm() const { return CachedXForm_; }
  const TRect& CachedBitmapRect() const { return CachedBitmapRect_; }
  // Bitmap coordinates of a control point, and back.
  TPoint ControlToBitmap(const TPoint& p);
  TPoint BitmapToControl(const TPoint& p);

  // The control has taken the mouse (a left press, or a layer holding it).
  bool MouseCaptured() const { return MouseCaptured_; }

  // Called once the control's settings are in place (after a form has set it up): fires
  // OnInitStages.
  virtual void Loaded();

  // Mouse handling in control coordinates; the widget's mouse events arrive here.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseEnter();
  virtual void MouseLeave();

  TImageNotifyEvent OnBitmapResize;
  TImageNotifyEvent OnChange;
  TImageNotifyEvent OnInitStages;
  TImgMouseEvent OnMouseDown;
  TImgMouseEvent OnMouseUp;
  TImageNotifyEvent OnMouseEnter;
  TImageNotifyEvent OnMouseLeave;
  TImgMouseMoveEvent OnMouseMove;
  TPaintStageEvent OnPaintStage;

  QSize sizeHint() const override;

 protected:
  virtual void BitmapResized();
  virtual void DoInitStages();
  virtual void DoScaleChange() {}
  virtual void InitDefaultStages();
  virtual void ExecBitmapFrame(TBitmap32* Dest, int32_t StageNum);
  virtual void ExecClearBuffer(TBitmap32* Dest, int32_t StageNum);
  virtual void ExecClearBackgnd(TBitmap32* Dest, int32_t StageNum);
  virtual void ExecControlFrame(TBitmap32* Dest, int32_t StageNum);
  virtual void ExecCustom(TBitmap32* Dest, int32_t StageNum);
  virtual void ExecDrawBitmap(TBitmap32* Dest, int32_t StageNum);
  virtual void ExecDrawLayers(TBitmap32* Dest, int32_t StageNum);

  void DoPaintBuffer() override;
  void DoPaintGDIOverlay(QPainter& canvas) override;

  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  void DropCache() { CacheValid_ = false; }

 private:
  void ApplyCursor();

  std::unique_ptr<TBitmap32> Bitmap_;
  TBitmapAlign BitmapAlign_ = baTopLeft;
  std::unique_ptr<TLayerCollection> Layers_;
  float OffsetHorz_ = 0, OffsetVert_ = 0;
  TPaintStages PaintStages_;
  float Scale_ = 1.0f;
  TScaleMode ScaleMode_ = smNormal;
  int32_t UpdateCount_ = 0;
  bool AutoSize_ = false;
  TCursor Cursor_ = crDefault;
  TCursor ScreenCursor_ = crDefault;
  bool MouseCaptured_ = false;
  TCoordXForm CachedXForm_;
  bool CacheValid_ = false;
  TRect CachedBitmapRect_;
  TRect CachedViewport_;  // the viewport the cache was made for
};

class TImage32 : public TCustomImage32 {
 public:
  using TCustomImage32::TCustomImage32;
};

// ---------------------------------------------------------------- image view

enum TSizeGripStyle : uint8_t { sgAuto, sgNone, sgAlways };

class TCustomImgView32;

// The scroll settings of an image view: the looks of both range bars, their increment, their
// thickness, and the scroll positions.
class TIVScrollProperties {
 public:
  explicit TIVScrollProperties(TCustomImgView32* view) : View_(view) {}

  void Assign(const TIVScrollProperties& source);

  int32_t GetHorzPosition() const;
  int32_t GetVertPosition() const;
  void SetHorzPosition(int32_t value);
  void SetVertPosition(int32_t value);
  bool HorzAtEnd() const;
  bool VertAtEnd() const;

  uint16_t Increment() const;
  void SetIncrement(uint16_t value);
  // Bar thickness; 0 is the system's scroll-bar thickness.
  int32_t Size() const;
  void SetSize(int32_t value);

  QColor Color() const;
  void SetColor(const QColor& value);
  TRBBackgnd Backgnd() const;
  void SetBackgnd(TRBBackgnd value);
  int32_t ButtonSize() const;
  void SetButtonSize(int32_t value);
  QColor HandleColor() const;
  void SetHandleColor(const QColor& value);
  bool ShowArrows() const;
  void SetShowArrows(bool value);
  bool ShowHandleGrip() const;
  void SetShowHandleGrip(bool value);
  TRBStyle Style() const;
  void SetStyle(TRBStyle value);

 private:
  TCustomImgView32* View_;
};

class TCustomImgView32 : public TCustomImage32 {
 public:
  explicit TCustomImgView32(QWidget* parent = nullptr);
  ~TCustomImgView32() override;

  bool Centered() const { return Centered_; }
  void SetCentered(bool value);
  TIVScrollProperties* ScrollBars() { return &ScrollBars_; }
  void SetScrollBars(const TIVScrollProperties& value) { ScrollBars_.Assign(value); }
  TSizeGripStyle SizeGrip() const { return SizeGrip_; }
  void SetSizeGrip(TSizeGripStyle value);
  // Whether the size grip shows now.
  bool GripVisible() const;
  // The stored bar thickness (0: the system's) and the one in use.
  int32_t ScrollBarSize() const { return ScrollBarSize_; }
  void SetScrollBarSize(int32_t value);
  int32_t EffectiveScrollBarSize() const;

  TCustomRangeBar* HorzScroll() const { return HorzScroll_; }
  TCustomRangeBar* VertScroll() const { return VertScroll_; }

  // Scrolls so that the bitmap point (X, Y) lies in the middle of the viewport.
  void ScrollToCenter(int32_t X, int32_t Y);
  void UpdateImage();
  void UpdateScrollBars();
  TRect GetViewportRect() const override;
  void Loaded() override;
  void MouseEnter() override;
  void MouseLeave() override;

  std::function<void(TCustomImgView32* Sender)> OnScroll;

 protected:
  void BitmapResized() override;
  void DoScaleChange() override;
  virtual void DoScroll();
  void ScrollHandler(TCustomRangeBar* Sender);
  void AlignAll();
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class TIVScrollProperties;
  void UpdateGrip();

  bool Centered_ = true;
  int32_t ScrollBarSize_ = 0;
  TIVScrollProperties ScrollBars_{this};
  TSizeGripStyle SizeGrip_ = sgAuto;
  bool ScrollLock_ = false;
  TCustomRangeBar* HorzScroll_ = nullptr;
  TCustomRangeBar* VertScroll_ = nullptr;
  QSizeGrip* Grip_ = nullptr;
};

class TImgView32 : public TCustomImgView32 {
 public:
  using TCustomImgView32::TCustomImgView32;
  // The view's spelling of onStampEvent.
  TStampEvent onstampevent() const { return onStampEvent(); }
  void Setonstampevent(TStampEvent value) { SetonStampEvent(std::move(value)); }
};

// ---------------------------------------------------------------- bitmap list

class TBitmap32Collection;

class TBitmap32Item {
 public:
  explicit TBitmap32Item(TBitmap32Collection* collection) : Collection_(collection) {}
  TBitmap32* Bitmap() const { return Bitmap_.get(); }
  // Copies the picture in.
  void SetBitmap(const TBitmap32* value) { Bitmap_->Assign(value); }
  TBitmap32Collection* Collection() const { return Collection_; }
  int32_t Index() const;
  int32_t Tag = 0;

 private:
  TBitmap32Collection* Collection_;
  std::unique_ptr<TBitmap32> Bitmap_ = std::make_unique<TBitmap32>();
};

class TBitmap32Collection {
 public:
  explicit TBitmap32Collection(QObject* owner = nullptr) : Owner_(owner) {}
  TBitmap32Item* Add();
  // An index outside the collection raises "List index out of bounds (n)".
  TBitmap32Item* GetItem(int32_t index) const;
  TBitmap32Item* Items(int32_t index) const { return GetItem(index); }
  int32_t Count() const { return int32_t(Items_.size()); }
  void Delete(int32_t index);
  void Clear() { Items_.clear(); }
  // Replaces the items by copies of the source's (pictures and tags).
  void Assign(const TBitmap32Collection& source);
  QObject* GetOwner() const { return Owner_; }

 private:
  friend class TBitmap32Item;
  QObject* Owner_;
  std::vector<std::unique_ptr<TBitmap32Item>> Items_;
};

class TBitmap32List : public QObject {
 public:
  explicit TBitmap32List(QObject* owner = nullptr) : QObject(owner), Bitmaps_(this) {}
  TBitmap32Collection* Bitmaps() { return &Bitmaps_; }
  // Takes copies of the given collection's items.
  void SetBitmaps(const TBitmap32Collection& value) { Bitmaps_.Assign(value); }
  // The picture of item index.
  TBitmap32* Bitmap(int32_t index) const { return Bitmaps_.GetItem(index)->Bitmap(); }

 private:
  TBitmap32Collection Bitmaps_;
};

// Program cursors (positive numbers) for the screen cursor of the image controls.
void RegisterCursor(TCursor id, const QCursor& cursor);
// Removes a program cursor, so that its number shows the default cursor.
void UnregisterCursor(TCursor id);
// The registered program cursor, or nullptr.
const QCursor* RegisteredCursor(TCursor id);

}  // namespace brm
