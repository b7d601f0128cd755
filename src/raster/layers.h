// The layer stack drawn over an image control's bitmap: TLayerCollection (ordering, change
// notification, mouse routing with capture, hit test), the base layer TCustomLayer and the layer
// with a floating rectangle TPositionedLayer.
//
// A collection owns its layers: layers are created with `new` into a collection (or with Add)
// and freed by it; a layer that is deleted leaves its collection by itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "raster/geometry.h"

class QPainter;

namespace brm {

class TBitmap32;
class TCustomLayer;
class TLayerCollection;

// Screen cursors by the class library's numbers; positive numbers are the program's own.
using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;

// What the layer list needs of the control that shows it: the control's own cursor, shown over
// no layer, and the cursor to show now.
class TLayerOwner {
 public:
  virtual ~TLayerOwner() = default;
  virtual TCursor Cursor() const = 0;
  virtual void SetScreenCursor(TCursor value) = 0;
  // An image control gives the rectangle its bitmap takes on it; other owners have none.
  virtual bool GetImageBitmapRect(TRect& rect) const { return false; }
};
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// Keyboard and mouse state of a mouse event, as bits.
using TShiftState = uint16_t;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64;

// Set of mouse buttons.
using TMouseButtons = uint8_t;
constexpr TMouseButtons MouseButtonBit(TMouseButton b) { return TMouseButtons(1u << b); }

// Layer option bits.
constexpr uint32_t LOB_VISIBLE = 0x80000000u;       // painted; its changes repaint the owner
constexpr uint32_t LOB_GDI_OVERLAY = 0x40000000u;   // paints over the finished picture
constexpr uint32_t LOB_MOUSE_EVENTS = 0x20000000u;  // takes part in mouse hit tests
constexpr uint32_t LOB_NO_UPDATE = 0x10000000u;     // its changes notify nobody
constexpr uint32_t LOB_NO_GRAB = 0x08000000u;       // a left press does not capture the mouse
constexpr uint32_t LOB_MASK_USER = 0x07FFFFFFu;

// Bitmap-to-control transform of an image control: a bitmap point (x, y) shows at
// (ScaleX * x / 65536 + ShiftX, ScaleY * y / 65536 + ShiftY). Scales are 16.16 fixed point.
struct TCoordXForm {
  int32_t ScaleX = 0, ScaleY = 0;
  int32_t ShiftX = 0, ShiftY = 0;
  int32_t RevScaleX = 0, RevScaleY = 0;
};

using TLayerNotifyEvent = std::function<void(TLayerCollection* Sender)>;
using TLayerEvent = std::function<void(TCustomLayer* Sender)>;
using THitTestEvent = std::function<void(TCustomLayer* Sender, int32_t X, int32_t Y, bool& Passed)>;
using TLayerMouseEvent =
    std::function<void(TCustomLayer* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TLayerMouseMoveEvent = std::function<void(TCustomLayer* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
using TPaintLayerEvent = std::function<void(TCustomLayer* Sender, TBitmap32* Buffer)>;

// Makes an empty layer of one class in a collection (the class's virtual constructor).
using TLayerClass = TCustomLayer* (*)(TLayerCollection* collection);

class TLayerCollection {
 public:
  explicit TLayerCollection(TLayerOwner* owner = nullptr);
  virtual ~TLayerCollection();
  TLayerCollection(const TLayerCollection&) = delete;
  TLayerCollection& operator=(const TLayerCollection&) = delete;

  // A new layer of the given class, on top of the stack.
  TCustomLayer* Add(TLayerClass layerClass);
  template <class T>
  T* Add() {
    return new T(this);
  }

  // Replaces every layer by a copy of the source's layers (same class, assigned).
  void Assign(const TLayerCollection& source);
  void Clear();
  // Frees the layer at index; an index outside the list raises "List index out of bounds (n)".
  void Delete(int32_t index);
  void Exchange(int32_t index1, int32_t index2);

  int32_t Count() const { return int32_t(Items_.size()); }
  int32_t GetCount() const { return Count(); }
  // An index outside the list raises "List index out of bounds (n)".
  TCustomLayer* GetItem(int32_t index) const;
  TCustomLayer* Items(int32_t index) const { return GetItem(index); }
  TLayerOwner* GetOwner() const { return Owner_; }
  // Index of a layer in the stack, -1 when it is not in it.
  int32_t IndexOf(const TCustomLayer* layer) const;

  void BeginUpdate();
  // Fails with EAssertionFailed "Unpaired EndUpdate" below zero.
  void EndUpdate();
  int32_t UpdateCount() const { return UpdateCount_; }
  // Fires OnChange unless an update is open (which fires it when it ends).
  void Changed();
  void GDIUpdate();

  // The topmost layer whose options share a bit with mask and that is hit at (X, Y) or within
  // three pixels of it; layers of another edit tab are skipped. nullptr when none.
  TCustomLayer* LayerAt(int32_t X, int32_t Y, uint32_t OptionsMask = 0xFFFFFFFFu) const;

  // Mouse routing (control coordinates); each returns the layer that received the event, or
  // nullptr when there was none or that layer freed itself while handling it.
  TCustomLayer* MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  TCustomLayer* MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  TCustomLayer* MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);

  void InsertItem(TCustomLayer* item);
  void RemoveItem(TCustomLayer* item);

  TCustomLayer* MouseListener() const { return MouseListener_; }
  void SetMouseListener(TCustomLayer* layer);
  bool MouseEvents() const { return MouseEvents_; }
  void SetMouseEvents(bool value) { MouseEvents_ = value; }

  // Set by the owning image control; nullptr without one.
  TCoordXForm* CoordXForm = nullptr;
  bool CursorShown = false;

  TLayerNotifyEvent OnChanging;
  TLayerNotifyEvent OnChange;
  TLayerNotifyEvent OnGDIUpdate;

 private:
  friend class TCustomLayer;
  void SetScreenCursor(TCursor cursor) const;

  std::vector<TCustomLayer*> Items_;
  bool MouseEvents_ = true;
  TCustomLayer* MouseListener_ = nullptr;
  int32_t UpdateCount_ = 0;
  TLayerOwner* Owner_ = nullptr;
};

class TCustomLayer {
 public:
  // Joins the collection on top of its stack (none: a free-standing layer).
  explicit TCustomLayer(TLayerCollection* layerCollection);
  // Fires OnDestroy (unless BeforeDestruction already did), tells the free-notify list and
  // leaves the collection.
  virtual ~TCustomLayer();
  TCustomLayer(const TCustomLayer&) = delete;
  TCustomLayer& operator=(const TCustomLayer&) = delete;

  static TCustomLayer* Create(TLayerCollection* collection) { return new TCustomLayer(collection); }
  // The class of this layer, for copies made by TLayerCollection::Assign.
  virtual TLayerClass ClassType() const { return &TCustomLayer::Create; }

  // Copies the layer's settings (not its collection, place in it or events); a source of a
  // kind that cannot be copied raises EConvertError.
  virtual void Assign(const TCustomLayer* source);

  void BeforeDestruction();

  // Objects told (Notification) when this layer is destroyed.
  void AddNotification(TCustomLayer* layer);
  void RemoveNotification(TCustomLayer* layer);

  int32_t GetIndex() const;
  int32_t Index() const { return GetIndex(); }
  virtual void SetIndex(int32_t newIndex);
  void BringToFront();
  void SendToBack();

  TLayerCollection* LayerCollection() const { return LayerCollection_; }
  void SetLayerCollection(TLayerCollection* value);

  uint32_t LayerOptions() const { return LayerOptions_; }
  void SetLayerOptions(uint32_t value);
  bool GetVisible() const { return (LayerOptions_ & LOB_VISIBLE) != 0; }
  bool Visible() const { return GetVisible(); }
  void SetVisible(bool value);
  TMouseButtons ButtonsDown() const { return ButtonsDown_; }

  // True when this is an object layer that belongs to another edit tab of the document window
  // than the one shown; such layers are never hit. Plain layers belong to every tab.
  virtual bool InOtherEditTab() const { return false; }

  void Changing();
  void Changed();
  bool HitTest(int32_t X, int32_t Y);
  void DoPaint(TBitmap32* Buffer);

  // Paints over the finished picture through the control's painter (LOB_GDI_OVERLAY layers).
  virtual void PaintGDI(QPainter& Canvas) {}

  TCursor Cursor = crDefault;
  int32_t Tag = 0;

  THitTestEvent OnHitTest;
  TLayerMouseEvent OnMouseDown;
  TLayerMouseMoveEvent OnMouseMove;
  TLayerMouseEvent OnMouseUp;
  TPaintLayerEvent OnPaint;
  TLayerEvent OnDestroy;

 protected:
  friend class TLayerCollection;
  virtual bool DoHitTest(int32_t X, int32_t Y) { return true; }
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void Notification(TCustomLayer* layer) {}
  virtual void Paint(TBitmap32* Buffer) {}
  // Sets the screen cursor of the owning control (nothing without one).
  void SetScreenCursor(TCursor cursor) const;

  uint32_t LayerOptions_ = LOB_VISIBLE;

 private:
  TLayerCollection* LayerCollection_ = nullptr;
  std::vector<TCustomLayer*> FreeNotifies_;
  std::vector<TCustomLayer*> NotifiedBy_;  // layers whose FreeNotifies hold this one
  TMouseButtons ButtonsDown_ = 0;
  bool destroyFired_ = false;
  // Expires when the layer is destroyed: lets the mouse routing tell whether a layer survived
  // its own event handler.
  std::shared_ptr<char> lifeToken_ = std::make_shared<char>(0);
};

class TPositionedLayer : public TCustomLayer {
 public:
  explicit TPositionedLayer(TLayerCollection* layerCollection);

  static TCustomLayer* Create(TLayerCollection* collection) { return new TPositionedLayer(collection); }
  TLayerClass ClassType() const override { return &TPositionedLayer::Create; }
  void Assign(const TCustomLayer* source) override;

  // Location in control coordinates; bitmap coordinates mapped through the owner's transform
  // when Scaled.
  TFloatRect GetAdjustedLocation() const;

  const TFloatRect& Location() const { return Location_; }
  void SetLocation(const TFloatRect& value);
  bool Scaled() const { return Scaled_; }
  void SetScaled(bool value);
  void Update() { Changed(); }

 protected:
  bool DoHitTest(int32_t X, int32_t Y) override;
  virtual void DoSetLocation(const TFloatRect& newLocation) { Location_ = newLocation; }

  TFloatRect Location_{0, 0, 64, 64};
  bool Scaled_ = false;
};

// Maps a bitmap point through an image control's transform (floating point).
TFloatPoint XFormPoint(const TCoordXForm& xform, float x, float y);

}  // namespace brm
