// The layer stack: hit test with its nine probes and edit tabs, ordering, change notification,
// mouse routing with capture, and the lifetime of layers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "raster/layers.h"

using namespace brm;

namespace {

// An object layer of an edit tab, as the document window's object layers are.
class TTabLayer : public TPositionedLayer {
 public:
  using TPositionedLayer::TPositionedLayer;
  // Both numbers start at 0, so a new layer counts as being on the current tab and can be hit
  // until a test makes them differ.
  int32_t OwnTab = 0;
  int32_t CurrentTab = 0;
  bool InOtherEditTab() const override { return CurrentTab != OwnTab; }
};

// Records what reaches a layer.
struct TEventLog {
  // Holds one entry per event in order of arrival. Layers hooked to the same log share it, so
  // comparing the list also checks the order of events between layers.
  std::vector<std::string> Lines;
  // The handlers keep a pointer to this log and their own copy of the name. The log must therefore
  // still exist whenever the layer receives a mouse event, while the name may be a temporary.
  void Hook(TCustomLayer* layer, const std::string& name) {
    layer->OnMouseDown = [this, name](TCustomLayer*, TMouseButton b, TShiftState, int32_t x, int32_t y) {
      Lines.push_back(name + " down " + std::to_string(int(b)) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    layer->OnMouseMove = [this, name](TCustomLayer*, TShiftState, int32_t x, int32_t y) {
      Lines.push_back(name + " move " + std::to_string(x) + "," + std::to_string(y));
    };
    // The release is logged without its position, so expectations read "A up 1", where 1 is the
    // number of the right button and 0 that of the left.
    layer->OnMouseUp = [this, name](TCustomLayer*, TMouseButton b, TShiftState, int32_t, int32_t) {
      Lines.push_back(name + " up " + std::to_string(int(b)));
    };
  }
};

// The layer belongs to the collection; callers use the returned pointer but do not free it unless
// a test is about exactly that. Later calls put their layer above earlier ones.
TPositionedLayer* AddAt(TLayerCollection& layers, float l, float t, float r, float b) {
  auto* layer = layers.Add<TPositionedLayer>();
  layer->SetLocation(FloatRect(l, t, r, b));
  return layer;
}

}  // namespace

// Each edge is tested on both sides of the limit: from x = 7 a probe 3 to the right lands on pixel
// 10 and hits, from 6 it lands on 9 and misses. On the far side 22 - 3 = 19 is the last pixel,
// while 23 - 3 = 20 is already outside. The corner (7, 7) hits only if one probe shifts both
// coordinates at once.
TEST(LayerHitTest, ProbesReachThreePixelsAroundTheRectangleButNotFour) {
  TLayerCollection layers;
  TPositionedLayer* layer = AddAt(layers, 10, 10, 20, 20);  // pixels 10..19 both ways
  struct Case {
    int32_t x, y;
    bool hit;
  } cases[] = {
      {15, 15, true}, {7, 15, true},  {6, 15, false},  {22, 15, true},  {23, 15, false},
      {15, 7, true},  {15, 6, false}, {15, 22, true},  {15, 23, false}, {7, 7, true},
      {6, 7, false},  {22, 22, true}, {23, 22, false}, {22, 7, true},   {7, 23, false},
  };
  for (const Case& c : cases) {
    TCustomLayer* got = layers.LayerAt(c.x, c.y, LOB_MOUSE_EVENTS);
    EXPECT_EQ(got, c.hit ? layer : nullptr) << "at " << c.x << "," << c.y;
  }
}

TEST(LayerHitTest, ObjectLayerOfAnotherEditTabIsNeverHitEvenOnTop) {
  TLayerCollection layers;
  TPositionedLayer* below = AddAt(layers, 0, 0, 100, 100);
  // Added last with the same rectangle as the layer below, so it would win at every point if its
  // tab did not rule it out.
  auto* object = layers.Add<TTabLayer>();
  object->SetLocation(FloatRect(0, 0, 100, 100));
  object->OwnTab = 2;
  object->CurrentTab = 0;
  EXPECT_EQ(layers.LayerAt(50, 50), below);
  EXPECT_EQ(layers.LayerAt(50, 50, LOB_MOUSE_EVENTS), below);
  // Mouse routing goes through the same test.
  EXPECT_EQ(layers.MouseDown(mbLeft, ssLeft, 50, 50), below);
  // Ends the capture that the left press began, so the last check starts with no button held.
  layers.MouseUp(mbLeft, 0, 50, 50);

  // Nothing but the tab number changes here, which shows that the tab alone kept the layer from
  // being hit.
  object->CurrentTab = 2;
  EXPECT_EQ(layers.LayerAt(50, 50), object);
}

TEST(LayerHitTest, UpperLayerWinsAndMaskAndHandlerDecide) {
  TLayerCollection layers;
  TPositionedLayer* a = AddAt(layers, 0, 0, 50, 50);
  TPositionedLayer* b = AddAt(layers, 20, 20, 80, 80);
  EXPECT_EQ(layers.LayerAt(30, 30), b);
  EXPECT_EQ(layers.LayerAt(5, 5), a);

  // The call replaces the whole option set, so naming only LOB_VISIBLE also clears
  // LOB_MOUSE_EVENTS. The layer stays on top but drops out of queries that ask for mouse events.
  b->SetLayerOptions(LOB_VISIBLE);  // no longer takes mouse events
  EXPECT_EQ(layers.LayerAt(30, 30, LOB_MOUSE_EVENTS), a);
  EXPECT_EQ(layers.LayerAt(30, 30, LOB_VISIBLE), b);

  int calls = 0;
  // The handler receives the verdict by reference and can overturn it. Layer b is already excluded
  // by the mask, so only this layer is left to ask.
  a->OnHitTest = [&](TCustomLayer*, int32_t, int32_t, bool& passed) {
    ++calls;
    passed = false;
  };
  EXPECT_EQ(layers.LayerAt(30, 30, LOB_MOUSE_EVENTS), nullptr);
  // Around (30, 30) the probes span 27 to 33, well inside the rectangle 0 to 50, so each of them
  // is a hit until the handler refuses it.
  EXPECT_EQ(calls, 9);  // every probe asked, none passed
}

TEST(LayerHitTest, NewLayersDefaults) {
  TLayerCollection layers;
  auto* custom = layers.Add<TCustomLayer>();
  EXPECT_EQ(custom->LayerOptions(), LOB_VISIBLE);
  // A plain custom layer starts without LOB_MOUSE_EVENTS, so this mask filters it out wherever the
  // point lies.
  EXPECT_EQ(layers.LayerAt(10, 10, LOB_MOUSE_EVENTS), nullptr);

  auto* positioned = layers.Add<TPositionedLayer>();
  EXPECT_EQ(positioned->LayerOptions(), LOB_VISIBLE | LOB_MOUSE_EVENTS);
  EXPECT_EQ(positioned->Location(), FloatRect(0, 0, 64, 64));
  EXPECT_FALSE(positioned->Scaled());
  EXPECT_EQ(layers.LayerAt(63, 63, LOB_MOUSE_EVENTS), positioned);
  // The default rectangle ends at pixel 63 and the probes reach 3 further, to 66, so 70 is clearly
  // out of range.
  EXPECT_EQ(layers.LayerAt(70, 70, LOB_MOUSE_EVENTS), nullptr);
}

TEST(LayerHitTest, ScaledLocationFollowsTheOwnersTransform) {
  TLayerCollection layers;
  TCoordXForm xform;
  // Scales are 16.16 fixed point, so 2 << 16 means a factor of 2; the shifts are plain pixels.
  xform.ScaleX = 2 << 16;
  xform.ScaleY = 3 << 16;
  xform.ShiftX = 10;
  xform.ShiftY = -5;
  layers.CoordXForm = &xform;
  TPositionedLayer* layer = AddAt(layers, 0, 0, 10, 10);
  // A transform on the collection has no effect on a layer until that layer is marked as scaled.
  EXPECT_EQ(layer->GetAdjustedLocation(), FloatRect(0, 0, 10, 10));
  layer->SetScaled(true);
  // Scale first, then shift: x runs from 0 * 2 + 10 = 10 to 10 * 2 + 10 = 30, y from 0 * 3 - 5 =
  // -5 to 10 * 3 - 5 = 25.
  EXPECT_EQ(layer->GetAdjustedLocation(), FloatRect(10, -5, 30, 25));
  EXPECT_EQ(layers.LayerAt(29, 24), layer);
  // The nearest probe lands on 33 - 3 = 30, the first column past the scaled rectangle.
  EXPECT_EQ(layers.LayerAt(33, 10), nullptr);
}

// Index 0 is the back and the highest index the front. The order goes a b c, then b c a after
// BringToFront, a b c after SetIndex(-5), c a b after SendToBack, and b a c after Exchange, which
// swaps two layers and leaves the middle one in place.
TEST(LayerOrder, SetIndexClampsAndBringToFrontSendToBack) {
  TLayerCollection layers;
  auto* a = layers.Add<TCustomLayer>();
  auto* b = layers.Add<TCustomLayer>();
  auto* c = layers.Add<TCustomLayer>();
  EXPECT_EQ(a->Index(), 0);
  a->BringToFront();
  EXPECT_EQ(a->Index(), 2);
  EXPECT_EQ(layers.Items(0), b);
  EXPECT_EQ(layers.Items(1), c);
  a->SetIndex(-5);
  EXPECT_EQ(a->Index(), 0);
  c->SendToBack();
  EXPECT_EQ(layers.Items(0), c);
  EXPECT_EQ(layers.Items(1), a);
  EXPECT_EQ(layers.Items(2), b);
  layers.Exchange(0, 2);
  EXPECT_EQ(layers.Items(0), b);
  EXPECT_EQ(layers.Items(2), c);

  TCustomLayer loose(nullptr);
  EXPECT_EQ(loose.Index(), -1);
  loose.SetIndex(3);  // no collection: nothing happens
  EXPECT_EQ(loose.LayerCollection(), nullptr);
}

TEST(LayerOrder, MovingAnInvisibleLayerNotifiesNobody) {
  TLayerCollection layers;
  auto* a = layers.Add<TCustomLayer>();
  layers.Add<TCustomLayer>();
  int changes = 0;
  layers.OnChange = [&](TLayerCollection*) { ++changes; };
  a->BringToFront();
  EXPECT_EQ(changes, 1);
  // Clearing the options also hides the layer. The counter is reset afterwards, so a notice from
  // this call itself does not count.
  a->SetLayerOptions(0);
  changes = 0;
  a->SendToBack();
  EXPECT_EQ(changes, 0);
  // The move still takes place; only the notice is suppressed.
  EXPECT_EQ(a->Index(), 0);
}

TEST(LayerNotify, ChangesReachTheCollectionByVisibilityAndOptions) {
  TLayerCollection layers;
  auto* layer = layers.Add<TPositionedLayer>();
  int changing = 0, changes = 0, gdi = 0;
  layers.OnChanging = [&](TLayerCollection*) { ++changing; };
  layers.OnChange = [&](TLayerCollection*) { ++changes; };
  layers.OnGDIUpdate = [&](TLayerCollection*) { ++gdi; };

  layer->SetLocation(FloatRect(1, 2, 3, 4));
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changes, 1);
  // Inside an open update the changes repaint once, when it ends.
  layers.BeginUpdate();
  layer->SetLocation(FloatRect(2, 2, 3, 4));
  layer->SetScaled(true);
  EXPECT_EQ(changes, 1);
  layers.EndUpdate();
  EXPECT_EQ(changes, 2);

  // An invisible overlay layer changes the overlay only.
  layer->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY);
  // The gdi counter is deliberately not reset: the 1 expected below also proves that none of the
  // earlier changes, made while the layer was visible, raised OnGDIUpdate.
  changing = changes = 0;
  layer->SetVisible(false);
  EXPECT_EQ(changing, 1);  // it was visible when the change began
  // By the end of the change the layer is hidden, so the closing notice goes to OnGDIUpdate
  // instead of OnChange.
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(gdi, 1);
  layers.BeginUpdate();
  layer->SetLocation(FloatRect(0, 0, 1, 1));
  EXPECT_EQ(gdi, 1);  // not while an update is open
  layers.EndUpdate();

  // A layer without the overlay bit that is invisible tells nobody; LOB_NO_UPDATE silences all.
  layer->SetLayerOptions(0);
  // Reset after EndUpdate and the option change, so only the three calls that follow are judged.
  // The second of them makes the layer visible again and must itself stay silent, because
  // LOB_NO_UPDATE arrives in the same call.
  changes = gdi = 0;
  layer->SetLocation(FloatRect(5, 5, 6, 6));
  layer->SetLayerOptions(LOB_VISIBLE | LOB_NO_UPDATE);
  layer->SetLocation(FloatRect(7, 7, 8, 8));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(gdi, 0);
}

TEST(LayerNotify, UpdatesNestAndUnpairedEndUpdateFails) {
  TLayerCollection layers;
  int changing = 0, changes = 0;
  layers.OnChanging = [&](TLayerCollection*) { ++changing; };
  layers.OnChange = [&](TLayerCollection*) { ++changes; };
  layers.BeginUpdate();
  layers.BeginUpdate();
  layers.Add<TCustomLayer>();
  layers.EndUpdate();
  // The inner EndUpdate only lowers the nesting level; the notice waits for the outermost one.
  EXPECT_EQ(changes, 0);
  layers.EndUpdate();
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changes, 1);
  try {
    layers.EndUpdate();
    // FAIL leaves the test at once, so a missing exception cannot pass unnoticed.
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Unpaired EndUpdate");
  }
}

TEST(LayerNotify, IndexErrorsOfTheList) {
  TLayerCollection layers;
  layers.Add<TCustomLayer>();
  EXPECT_THROW(layers.GetItem(1), Exception);
  EXPECT_THROW(layers.GetItem(-1), Exception);
  EXPECT_THROW(layers.Delete(3), Exception);
  try {
    layers.Delete(5);
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (5)");
  }
  // A rejected index leaves the list as it was.
  EXPECT_EQ(layers.Count(), 1);
}

TEST(LayerMouse, RightPressWithoutListenerNeitherCapturesNorReachesTheLayer) {
  TLayerCollection layers;
  TPositionedLayer* layer = AddAt(layers, 0, 0, 50, 50);
  TEventLog log;
  log.Hook(layer, "A");
  // The return value names the layer under the mouse even though its handler is not called, so a
  // non-null result does not mean the layer saw the press.
  EXPECT_EQ(layers.MouseDown(mbRight, ssRight, 10, 10), layer);
  EXPECT_EQ(layers.MouseListener(), nullptr);
  EXPECT_TRUE(log.Lines.empty());
  // The release goes to the layer under the mouse.
  layers.MouseUp(mbRight, 0, 10, 10);
  EXPECT_EQ(log.Lines, std::vector<std::string>{"A up 1"});
}

TEST(LayerMouse, LeftPressCapturesUntilEveryButtonIsUp) {
  TLayerCollection layers;
  TPositionedLayer* a = AddAt(layers, 0, 0, 50, 50);
  TPositionedLayer* b = AddAt(layers, 100, 100, 150, 150);
  TEventLog log;
  log.Hook(a, "A");
  log.Hook(b, "B");

  EXPECT_EQ(layers.MouseDown(mbLeft, ssLeft, 10, 10), a);
  EXPECT_EQ(layers.MouseListener(), a);
  EXPECT_EQ(a->ButtonsDown(), MouseButtonBit(mbLeft));
  // Over B, the captured layer still gets the moves and the other buttons.
  EXPECT_EQ(layers.MouseMove(ssLeft, 120, 120), a);
  // The right press happens over B, but the capture decides before any hit test does, so A
  // receives it and now holds two buttons.
  EXPECT_EQ(layers.MouseDown(mbRight, ssLeft | ssRight, 120, 120), a);
  EXPECT_EQ(a->ButtonsDown(), MouseButtonBit(mbLeft) | MouseButtonBit(mbRight));
  layers.MouseUp(mbLeft, ssRight, 120, 120);
  EXPECT_EQ(layers.MouseListener(), a);  // the right button is still down
  layers.MouseUp(mbRight, 0, 120, 120);
  EXPECT_EQ(layers.MouseListener(), nullptr);
  // With the capture gone the hit test decides again, and the same point now belongs to B.
  EXPECT_EQ(layers.MouseMove(0, 120, 120), b);

  EXPECT_EQ(log.Lines, (std::vector<std::string>{"A down 0 10,10", "A move 120,120", "A down 1 120,120", "A up 0",
                                                 "A up 1", "B move 120,120"}));
}

TEST(LayerMouse, NoGrabLayerIsNotCapturedAndMissesThePress) {
  TLayerCollection layers;
  TPositionedLayer* layer = AddAt(layers, 0, 0, 50, 50);
  layer->SetLayerOptions(LOB_VISIBLE | LOB_MOUSE_EVENTS | LOB_NO_GRAB);
  TEventLog log;
  log.Hook(layer, "A");
  EXPECT_EQ(layers.MouseDown(mbLeft, ssLeft, 10, 10), layer);
  EXPECT_EQ(layers.MouseListener(), nullptr);
  EXPECT_TRUE(log.Lines.empty());
}

TEST(LayerMouse, ListenerThatFreesItselfOnReleaseLeavesNoDanglingCapture) {
  TLayerCollection layers;
  TPositionedLayer* layer = AddAt(layers, 0, 0, 50, 50);
  layer->OnMouseUp = [](TCustomLayer* sender, TMouseButton, TShiftState, int32_t, int32_t) { delete sender; };
  layers.MouseDown(mbLeft, ssLeft, 10, 10);
  // A second button keeps the capture alive past the left release, so only the destruction of the
  // layer can clear the listener.
  layers.MouseDown(mbRight, ssLeft | ssRight, 10, 10);
  layers.MouseUp(mbLeft, ssRight, 10, 10);  // frees the layer while the right button is down
  EXPECT_EQ(layers.Count(), 0);
  EXPECT_EQ(layers.MouseListener(), nullptr);
  EXPECT_EQ(layers.MouseUp(mbRight, 0, 10, 10), nullptr);
}

TEST(LayerMouse, LayerFreedByItsOwnEventIsNotReturned) {
  // The image control hands the returned layer to its own mouse events: a layer that freed
  // itself while handling the event must come back as none, never as a stale pointer.
  TLayerCollection layers;
  // The one layer without a deleting handler; it accounts for the final count of 1 and for the
  // last move.
  AddAt(layers, 0, 0, 50, 50);
  TPositionedLayer* onPress = AddAt(layers, 100, 0, 150, 50);
  TPositionedLayer* onMove = AddAt(layers, 200, 0, 250, 50);
  TPositionedLayer* onRelease = AddAt(layers, 0, 100, 50, 150);
  auto selfDelete = [](TCustomLayer* sender, TMouseButton, TShiftState, int32_t, int32_t) { delete sender; };
  onPress->OnMouseDown = selfDelete;
  onMove->OnMouseMove = [](TCustomLayer* sender, TShiftState, int32_t, int32_t) { delete sender; };
  onRelease->OnMouseUp = selfDelete;

  EXPECT_EQ(layers.MouseDown(mbLeft, ssLeft, 120, 10), nullptr);
  EXPECT_EQ(layers.MouseListener(), nullptr);
  EXPECT_EQ(layers.MouseMove(0, 220, 10), nullptr);
  // This layer has no press handler, so it survives the press, becomes the listener and frees
  // itself only on the release.
  EXPECT_EQ(layers.MouseDown(mbLeft, ssLeft, 10, 120), onRelease);
  EXPECT_EQ(layers.MouseUp(mbLeft, 0, 10, 120), nullptr);
  EXPECT_EQ(layers.Count(), 1);
  // A layer that stays is still returned.
  EXPECT_EQ(layers.MouseMove(0, 10, 10), layers.Items(0));
}

TEST(LayerLifetime, DestroyEventsAndFreeNotifications) {
  struct TWatcher : TCustomLayer {
    using TCustomLayer::TCustomLayer;
    // These pointers refer to layers that are going away, so they may be compared but not
    // dereferenced.
    std::vector<TCustomLayer*> Gone;
    void Notification(TCustomLayer* layer) override { Gone.push_back(layer); }
  };
  TLayerCollection layers;
  auto* watcher = layers.Add<TWatcher>();
  auto* watched = layers.Add<TPositionedLayer>();
  int destroyed = 0;
  watched->OnDestroy = [&](TCustomLayer* sender) {
    ++destroyed;
    EXPECT_EQ(sender, watched);
  };
  watched->AddNotification(watcher);
  // The watcher was added first and sits at index 0, so index 1 is the watched layer.
  layers.Delete(1);
  EXPECT_EQ(destroyed, 1);
  ASSERT_EQ(watcher->Gone.size(), 1u);
  EXPECT_EQ(watcher->Gone[0], static_cast<TCustomLayer*>(watched));

  // A watcher that goes first is not told afterwards (no dangling entry).
  auto* watched2 = layers.Add<TPositionedLayer>();
  watched2->AddNotification(watcher);
  // From here on the watcher pointer is dead. Clear then destroys watched2, which would call into
  // freed memory if the watcher were still on its list.
  layers.Delete(watcher->Index());
  layers.Clear();
  EXPECT_EQ(layers.Count(), 0);
}

TEST(LayerLifetime, MovingBetweenCollectionsAndAssign) {
  TLayerCollection first, second;
  TPositionedLayer* layer = AddAt(first, 1, 2, 3, 4);
  layer->Tag = 7;
  layer->Cursor = crHandPoint;
  layer->SetScaled(true);
  // Starts a capture on purpose, so that the move to the other collection has something to
  // release.
  first.MouseDown(mbLeft, ssLeft, 2, 3);
  EXPECT_EQ(first.MouseListener(), layer);
  layer->SetLayerCollection(&second);
  EXPECT_EQ(first.MouseListener(), nullptr);
  EXPECT_EQ(first.Count(), 0);
  EXPECT_EQ(second.Items(0), layer);

  // An extra layer in the target shows that Assign replaces the contents: the count afterwards is
  // 1, not 2.
  first.Add<TCustomLayer>();
  first.Assign(second);
  ASSERT_EQ(first.Count(), 1);
  // The cast succeeds only if the copy was made with the class of its source, not as a plain
  // TCustomLayer.
  auto* copy = dynamic_cast<TPositionedLayer*>(first.Items(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, layer);
  EXPECT_EQ(copy->Location(), FloatRect(1, 2, 3, 4));
  EXPECT_TRUE(copy->Scaled());
  EXPECT_EQ(copy->Tag, 7);
  EXPECT_EQ(copy->Cursor, crHandPoint);
  EXPECT_EQ(copy->LayerCollection(), &first);
}

TEST(LayerLifetime, AddPutsTheNewLayerInThisCollectionWhateverItsClassJoined) {
  // A class function that makes its layer elsewhere (here: in no collection) still has the layer
  // added here; one that joins this collection is not added twice.
  struct Case {
    const char* name;
    TLayerClass make;
  } const cases[] = {
      {"outside", [](TLayerCollection*) -> TCustomLayer* { return new TCustomLayer(nullptr); }},
      {"joined", &TCustomLayer::Create},
  };
  for (const Case& c : cases) {
    TLayerCollection layers;
    TCustomLayer* below = layers.Add<TCustomLayer>();
    TCustomLayer* layer = layers.Add(c.make);
    EXPECT_EQ(layer->LayerCollection(), &layers) << c.name;
    // A layer added twice would make this 3, and one left outside would make it 1. The assertion
    // stops here because the checks below read index 1.
    ASSERT_EQ(layers.Count(), 2) << c.name;
    EXPECT_EQ(layers.Items(0), below) << c.name;
    EXPECT_EQ(layers.Items(1), layer) << c.name;
    EXPECT_EQ(layer->Index(), 1) << c.name;
  }
}
