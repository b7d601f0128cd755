/*
 * Keeps a stack of layers in paint order, last on top, and passes changes and mouse input between
 * the layers and their owner. A layer joins and leaves through InsertItem and RemoveItem, which
 * set its back pointer together with the list, so deleting a layer is enough to take it out. Edits
 * to a layer run between Changing and Changed, which end in the collection's events; BeginUpdate
 * and EndUpdate fold nested edits into one OnChange. Mouse events go to the capturing layer if
 * there is one, otherwise to the layer LayerAt finds. Handlers may free layers, so the routing
 * checks a life token after each call.
 */
#include "raster/layers.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/exceptions.h"
#include "raster/update_scope.h"

namespace brm {

namespace {

[[noreturn]] void ListIndexError(int32_t index) {
  throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

// Searched from the end: a collection frees its layers from the top, so a document of many
// layers closes in time linear in their count.
template <class T>
void EraseOne(std::vector<T*>& list, const T* item) {
  // A reverse iterator's base() points one past its element, hence the step forward first: with
  // the item last in a list of three, next(rbegin).base() is index 2, the item itself. A missing
  // item changes nothing.
  auto it = std::find(list.rbegin(), list.rend(), item);
  if (it != list.rend()) list.erase(std::next(it).base());
}

}  // namespace

// With ScaleX 131072 (2.0 in 16.16) and ShiftX 10, x = 5 gives 131072 * 5 / 65536 + 10 = 20. The
// product is formed in double because a float cannot hold every 32-bit scale exactly.
TFloatPoint XFormPoint(const TCoordXForm& xform, float x, float y) {
  return {float(double(xform.ScaleX) * x / 65536.0 + xform.ShiftX),
          float(double(xform.ScaleY) * y / 65536.0 + xform.ShiftY)};
}

// ---------------------------------------------------------------- TLayerCollection

TLayerCollection::TLayerCollection(TLayerOwner* owner) : Owner_(owner) {}

TLayerCollection::~TLayerCollection() {
  UpdateCount_ = 1;  // no events from here on
  // TCustomLayer::Changing calls OnChanging without looking at UpdateCount_, so the raised count
  // alone would not silence it.
  OnChanging = nullptr;
  OnChange = nullptr;
  OnGDIUpdate = nullptr;
  while (!Items_.empty()) {
    TCustomLayer* layer = Items_.back();
    // OnDestroy has to fire while the layer is still whole. Inside ~TCustomLayer the derived part
    // is already gone, and virtual calls from the handler would reach only the base class.
    layer->BeforeDestruction();
    delete layer;  // removes itself
  }
}

TCustomLayer* TLayerCollection::Add(TLayerClass layerClass) {
  TCustomLayer* layer = layerClass(this);
  // A layer's constructor normally joins the collection by itself; this covers a class function
  // that returns a layer standing elsewhere.
  if (layer->LayerCollection() != this) layer->SetLayerCollection(this);
  return layer;
}

void TLayerCollection::Assign(const TLayerCollection& source) {
  // Without this test Clear would free the very layers that are about to be copied.
  if (&source == this) return;
  TUpdateScope<TLayerCollection> update(*this);
  Clear();
  // Walking the source from the bottom while Add puts each copy on top keeps the stacking order.
  for (TCustomLayer* src : source.Items_) Add(src->ClassType())->Assign(src);
}

void TLayerCollection::Clear() {
  TUpdateScope<TLayerCollection> update(*this);
  // The loop ends because each delete shortens Items_ through RemoveItem. The last layer is
  // fetched anew on every pass, since OnDestroy handlers may change the list.
  while (!Items_.empty()) {
    TCustomLayer* layer = Items_.back();
    layer->BeforeDestruction();
    delete layer;
  }
}

void TLayerCollection::Delete(int32_t index) {
  TCustomLayer* layer = GetItem(index);
  layer->BeforeDestruction();
  delete layer;
}

void TLayerCollection::Exchange(int32_t index1, int32_t index2) {
  // Both indices are checked before the update opens, so a bad one raises with the order
  // untouched.
  if (index1 < 0 || index1 >= Count()) ListIndexError(index1);
  if (index2 < 0 || index2 >= Count()) ListIndexError(index2);
  TUpdateScope<TLayerCollection> update(*this);
  std::swap(Items_[size_t(index1)], Items_[size_t(index2)]);
}

TCustomLayer* TLayerCollection::GetItem(int32_t index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return Items_[size_t(index)];
}

int32_t TLayerCollection::IndexOf(const TCustomLayer* layer) const {
  auto it = std::find(Items_.begin(), Items_.end(), layer);
  return it == Items_.end() ? -1 : int32_t(it - Items_.begin());
}

// OnChanging fires before the count rises, and only for the outermost call. Begin, Begin, End, End
// gives one OnChanging at the first call and one OnChange at the last.
void TLayerCollection::BeginUpdate() {
  if (UpdateCount_ == 0 && OnChanging) OnChanging(this);
  ++UpdateCount_;
}

void TLayerCollection::EndUpdate() {
  if (UpdateCount_ <= 0) throw EAssertionFailed("Unpaired EndUpdate");
  --UpdateCount_;
  if (UpdateCount_ == 0 && OnChange) OnChange(this);
}

void TLayerCollection::Changed() {
  if (UpdateCount_ == 0 && OnChange) OnChange(this);
}

// Not remembered while an update is open: EndUpdate fires OnChange only.
void TLayerCollection::GDIUpdate() {
  if (UpdateCount_ == 0 && OnGDIUpdate) OnGDIUpdate(this);
}

TCustomLayer* TLayerCollection::LayerAt(int32_t X, int32_t Y, uint32_t OptionsMask) const {
  // Nine probes: the eight points three pixels around the mouse, then the mouse point itself,
  // so that thin layers (lines, small handles) are easy to hit.
  static constexpr int8_t kProbes[9][2] = {{-3, -3}, {-3, 0}, {-3, 3}, {0, 3}, {3, 3},
                                           {3, 0},   {3, -3}, {0, -3}, {0, 0}};
  // All nine probes are tried on one layer before the next one down, so an upper layer hit three
  // pixels away wins over a lower one exactly under the mouse. A layer covering x from 100 to 101
  // is hit with the mouse at 103 through the -3 probes.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TCustomLayer* layer = Items_[size_t(i)];
    if (layer->InOtherEditTab() || (layer->LayerOptions() & OptionsMask) == 0) continue;
    for (const auto& d : kProbes) {
      if (layer->HitTest(X + d[0], Y + d[1])) return layer;
      // A hit-test handler may have removed layers; stop when this one has gone.
      if (i >= Count() || Items_[size_t(i)] != layer) return nullptr;
    }
  }
  return nullptr;
}

TCustomLayer* TLayerCollection::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TCustomLayer* target = MouseListener_ ? MouseListener_ : LayerAt(X, Y, LOB_MOUSE_EVENTS);
  // A left press captures the layer found unless it has LOB_NO_GRAB. While a capture lasts, target
  // is the listener already and nothing changes here.
  if (Button == mbLeft && target != MouseListener_ && (!target || (target->LayerOptions() & LOB_NO_GRAB) == 0))
    SetMouseListener(target);
  if (MouseListener_) {
    TCustomLayer* listener = MouseListener_;
    // The raw pointer cannot be tested once the layer is freed. The token is owned by the layer
    // alone, so the weak pointer expires with it.
    const std::weak_ptr<char> alive = listener->lifeToken_;
    listener->ButtonsDown_ |= MouseButtonBit(Button);
    listener->MouseDown(Button, Shift, X, Y);  // may free the layer
    if (alive.expired() && target == listener) target = nullptr;
  }
  return target;
}

TCustomLayer* TLayerCollection::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TCustomLayer* target = MouseListener_ ? MouseListener_ : LayerAt(X, Y, LOB_MOUSE_EVENTS);
  if (target) {
    const std::weak_ptr<char> alive = target->lifeToken_;
    target->MouseMove(Shift, X, Y);  // may free the layer
    if (alive.expired()) target = nullptr;
  } else if (Owner_) {
    SetScreenCursor(Owner_->Cursor());
  }
  return target;
}

TCustomLayer* TLayerCollection::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TCustomLayer* target = MouseListener_ ? MouseListener_ : LayerAt(X, Y, LOB_MOUSE_EVENTS);
  if (target) {
    const std::weak_ptr<char> alive = target->lifeToken_;
    target->ButtonsDown_ &= TMouseButtons(~MouseButtonBit(Button));
    target->MouseUp(Button, Shift, X, Y);  // may free the layer
    if (alive.expired()) target = nullptr;
  }
  // Capture lasts until the last button is up. With left and right held the bits are 1 | 2 = 3;
  // releasing left leaves 2 and keeps the capture, releasing right gives 0 and ends it. If the
  // handler freed the listener, RemoveItem has already cleared MouseListener_, so no dead layer is
  // read.
  if (MouseListener_ && MouseListener_->ButtonsDown_ == 0) SetMouseListener(nullptr);
  return target;
}

void TLayerCollection::InsertItem(TCustomLayer* item) {
  TUpdateScope<TLayerCollection> update(*this);
  Items_.push_back(item);
  item->LayerCollection_ = this;
}

void TLayerCollection::RemoveItem(TCustomLayer* item) {
  TUpdateScope<TLayerCollection> update(*this);
  // A layer that goes away no longer holds the mouse.
  if (MouseListener_ == item) SetMouseListener(nullptr);
  EraseOne(Items_, item);
  item->LayerCollection_ = nullptr;
}

void TLayerCollection::SetMouseListener(TCustomLayer* layer) {
  if (layer == MouseListener_) return;
  // Writes to the old listener, which must therefore still be alive: drop the capture before
  // freeing a layer, as RemoveItem does.
  if (MouseListener_) MouseListener_->ButtonsDown_ = 0;
  MouseListener_ = layer;
}

void TCustomLayer::SetScreenCursor(TCursor cursor) const {
  if (LayerCollection_) LayerCollection_->SetScreenCursor(cursor);
}

void TLayerCollection::SetScreenCursor(TCursor cursor) const {
  if (Owner_) Owner_->SetScreenCursor(cursor);
}

// ---------------------------------------------------------------- TCustomLayer

TCustomLayer::TCustomLayer(TLayerCollection* layerCollection) { SetLayerCollection(layerCollection); }

TCustomLayer::~TCustomLayer() {
  BeforeDestruction();
  // Tell the layers that asked, last first; each forgets this one.
  std::vector<TCustomLayer*> notifies;
  // The list is moved to a local first, so a Notification handler that edits FreeNotifies_ cannot
  // disturb the walk.
  notifies.swap(FreeNotifies_);
  for (auto it = notifies.rbegin(); it != notifies.rend(); ++it) {
    EraseOne((*it)->NotifiedBy_, this);
    (*it)->Notification(this);
  }
  // Layers that asked to be told about this one's end are gone with it.
  for (TCustomLayer* other : NotifiedBy_) EraseOne(other->FreeNotifies_, this);
  NotifiedBy_.clear();
  // Leaving comes last, so OnDestroy and the notifications still see the layer in its collection.
  if (LayerCollection_) LayerCollection_->RemoveItem(this);
}

void TCustomLayer::BeforeDestruction() {
  if (destroyFired_) return;
  // Set before the call, so the destructor, or a handler that comes back here, does not fire
  // OnDestroy twice.
  destroyFired_ = true;
  if (OnDestroy) OnDestroy(this);
}

void TCustomLayer::Assign(const TCustomLayer* source) {
  if (!source) throw EConvertError("Cannot assign a nil to a layer");
  if (source == this) return;
  Changing();
  Cursor = source->Cursor;
  Tag = source->Tag;
  LayerOptions_ = source->LayerOptions_;
  Changed();
}

// The two lists mirror each other: a layer is in this FreeNotifies_ exactly when this one is in
// its NotifiedBy_. Change both together, or a destroyed layer stays behind as a dangling pointer.
// Duplicates are refused because EraseOne removes a single entry.
void TCustomLayer::AddNotification(TCustomLayer* layer) {
  if (!layer || layer == this) return;
  if (std::find(FreeNotifies_.begin(), FreeNotifies_.end(), layer) != FreeNotifies_.end()) return;
  FreeNotifies_.push_back(layer);
  layer->NotifiedBy_.push_back(this);
}

void TCustomLayer::RemoveNotification(TCustomLayer* layer) {
  if (!layer) return;
  EraseOne(FreeNotifies_, layer);
  EraseOne(layer->NotifiedBy_, this);
}

int32_t TCustomLayer::GetIndex() const { return LayerCollection_ ? LayerCollection_->IndexOf(this) : -1; }

void TCustomLayer::SetIndex(int32_t newIndex) {
  if (!LayerCollection_) return;
  const int32_t current = GetIndex();
  if (newIndex == current) return;
  auto& items = LayerCollection_->Items_;
  // The index is the place after the move. In A B C D, moving A to 2 erases it, leaving B C D, and
  // inserts at 2, giving B C A D. BringToFront passes Count, here 4, which is clamped to 3.
  newIndex = std::clamp(newIndex, 0, int32_t(items.size()) - 1);
  if (newIndex == current) return;
  const bool visible = GetVisible();
  if (visible) LayerCollection_->BeginUpdate();
  items.erase(items.begin() + current);
  items.insert(items.begin() + newIndex, this);
  if (visible) LayerCollection_->EndUpdate();
}

void TCustomLayer::BringToFront() { SetIndex(LayerCollection_ ? LayerCollection_->Count() : 0); }
void TCustomLayer::SendToBack() { SetIndex(0); }

// Leaves the old collection before joining the new one, so a layer is never in two lists. The
// early return keeps it from being listed twice in one.
void TCustomLayer::SetLayerCollection(TLayerCollection* value) {
  if (value == LayerCollection_) return;
  if (LayerCollection_) {
    if (LayerCollection_->MouseListener_ == this) LayerCollection_->SetMouseListener(nullptr);
    LayerCollection_->RemoveItem(this);
  }
  if (value) value->InsertItem(this);
}

void TCustomLayer::SetLayerOptions(uint32_t value) {
  Changing();
  LayerOptions_ = value;
  Changed();
}

void TCustomLayer::SetVisible(bool value) {
  SetLayerOptions(value ? (LayerOptions_ | LOB_VISIBLE) : (LayerOptions_ & ~LOB_VISIBLE));
}

void TCustomLayer::Changing() {
  if (GetVisible() && LayerCollection_ && (LayerOptions_ & LOB_NO_UPDATE) == 0 && LayerCollection_->OnChanging)
    LayerCollection_->OnChanging(LayerCollection_);
}

// A visible layer asks for a full OnChange, even if it is also an overlay; only a hidden overlay
// takes the OnGDIUpdate path.
void TCustomLayer::Changed() {
  if (!LayerCollection_ || (LayerOptions_ & LOB_NO_UPDATE) != 0) return;
  if (GetVisible()) {
    LayerCollection_->Changed();
  } else if (LayerOptions_ & LOB_GDI_OVERLAY) {
    LayerCollection_->GDIUpdate();
  }
}

bool TCustomLayer::HitTest(int32_t X, int32_t Y) {
  bool result = DoHitTest(X, Y);
  // The handler gets the result by reference and can turn a hit into a miss or a miss into a hit.
  if (OnHitTest) OnHitTest(this, X, Y, result);
  return result;
}

void TCustomLayer::DoPaint(TBitmap32* Buffer) {
  Paint(Buffer);
  if (OnPaint) OnPaint(this, Buffer);
}

void TCustomLayer::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TCustomLayer::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  // The layer's cursor is set before the event, so an OnMouseMove handler can still choose
  // another.
  if (LayerCollection_) LayerCollection_->SetScreenCursor(Cursor);
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TCustomLayer::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (LayerCollection_) LayerCollection_->SetScreenCursor(crDefault);
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

// ---------------------------------------------------------------- TPositionedLayer

TPositionedLayer::TPositionedLayer(TLayerCollection* layerCollection) : TCustomLayer(layerCollection) {
  // The base constructor has already joined the collection; the field is written directly, without
  // Changing and Changed.
  LayerOptions_ = LOB_VISIBLE | LOB_MOUSE_EVENTS;
}

void TPositionedLayer::Assign(const TCustomLayer* source) {
  // Raises on a null source before the cast below. A source that is not a positioned layer hands
  // over the base settings only.
  TCustomLayer::Assign(source);
  if (auto* src = dynamic_cast<const TPositionedLayer*>(source); src && src != this) {
    Changing();
    DoSetLocation(src->Location_);
    Scaled_ = src->Scaled_;
    Changed();
  }
}

TFloatRect TPositionedLayer::GetAdjustedLocation() const {
  if (Scaled_ && LayerCollection() && LayerCollection()->CoordXForm) {
    const TCoordXForm& x = *LayerCollection()->CoordXForm;
    TFloatPoint tl = XFormPoint(x, Location_.Left, Location_.Top);
    TFloatPoint br = XFormPoint(x, Location_.Right, Location_.Bottom);
    return {tl.X, tl.Y, br.X, br.Y};
  }
  return Location_;
}

bool TPositionedLayer::DoHitTest(int32_t X, int32_t Y) {
  const TFloatRect r = GetAdjustedLocation();
  // Right and bottom edges are outside: a layer from 0 to 64 is hit at 0 and 63 but not at 64, so
  // adjoining layers do not share a pixel, and an empty rectangle is never hit.
  return float(X) >= r.Left && float(X) < r.Right && float(Y) >= r.Top && float(Y) < r.Bottom;
}

void TPositionedLayer::SetLocation(const TFloatRect& value) {
  Changing();
  DoSetLocation(value);
  Changed();
}

void TPositionedLayer::SetScaled(bool value) {
  if (value == Scaled_) return;
  Changing();
  Scaled_ = value;
  Changed();
}

}  // namespace brm
