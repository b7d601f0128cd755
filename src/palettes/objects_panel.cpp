// The layers palette's Objects panel: ordering, merging and deleting the objects of the active
// document through the main window's object commands, stepping through them, nudging and
// adjusting them, the background toggle, and the palette's own merge of a tab's objects into the
// active image layer.
#include <QStyle>
#include <QToolButton>
#include <vector>

#include "document/child_form.h"
#include "document/document_host.h"
#include "document/object_merge.h"
#include "palettes/layers_form.h"
#include "raster/bitmap_layer.h"
#include "shared/controls/four_way_spinner.h"
#include "views/image32.h"

namespace brm {

namespace {

// The objects of the tab in the document's edit view, bottom first; the 3D object in progress
// is no object yet (its own commit draws it).
std::vector<TBitmapLayer*> TabObjects(const TChildForm& doc, int32_t tab) {
  std::vector<TBitmapLayer*> found;
  TLayerCollection* layers = doc.ImgView321->Layers();
  // Starts at index 2, so the two lowest layers of the view are never returned as objects.
  for (int32_t i = 2; i < layers->Count(); ++i) {
    TCustomLayer* item = layers->Items(i);
    // The cast is unchecked and relies on IsStackObject accepting bitmap layers only.
    if (item != doc.Object3DLayer && IsStackObject(doc, item, tab)) found.push_back(static_cast<TBitmapLayer*>(item));
  }
  return found;
}

}  // namespace

// ObjectPanel and Label1 must exist before this runs. The buttons and spinners become children of
// ObjectPanel, which then owns them.
void TLayersForm::BuildObjectPanel() {
  auto button = [this](int x, const char* name, const char* hint, QStyle::StandardPixmap glyph) {
    auto* b = new QToolButton(ObjectPanel);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setGeometry(x, 1, 24, 24);
    b->setToolTip(hint);
    b->setIcon(style()->standardIcon(glyph));
    return b;
  };
  SpeedButton12 = button(4, "SpeedButton12", "Send object to back", QStyle::SP_ArrowDown);
  SpeedButton6 = button(29, "SpeedButton6", "Bring object to front", QStyle::SP_ArrowUp);
  SpeedButton22 = button(54, "SpeedButton22", "Toggle background image on and off", QStyle::SP_DesktopIcon);
  SpeedButton22->setCheckable(true);
  SpeedButton41 = button(79, "SpeedButton41", "Merge the selected object with the image", QStyle::SP_DialogApplyButton);
  SpeedButton26 = button(104, "SpeedButton26", "Merge the selected object with the image and then delete the object",
                         QStyle::SP_DialogOkButton);
  SpeedButton7 = button(129, "SpeedButton7", "Delete the selected object", QStyle::SP_TrashIcon);
  SpeedButton13 = button(154, "SpeedButton13", "Step through all objects", QStyle::SP_MediaSkipForward);
  connect(SpeedButton12, &QToolButton::clicked, this, [this] { SpeedButton12Click(); });
  connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
  connect(SpeedButton22, &QToolButton::clicked, this, [this] { SpeedButton22Click(); });
  connect(SpeedButton41, &QToolButton::clicked, this, [this] { SpeedButton41Click(); });
  connect(SpeedButton26, &QToolButton::clicked, this, [this] { SpeedButton26Click(); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
  connect(SpeedButton13, &QToolButton::clicked, this, [this] { SpeedButton13Click(); });

  auto spinner = [this](int x, const char* name, const char* hint) {
    auto* s = new TFourWaySpinner(ObjectPanel);
    s->setObjectName(name);
    s->setToolTip(hint);
    s->Acceleration = 10;
    s->Delta = 1.0;
    s->ForceSquare = true;
    s->setGeometry(x, 2, 25, 25);
    return s;
  };
  OvcFourWaySpinner3 = spinner(179, "OvcFourWaySpinner3", "Nudge object");
  OvcFourWaySpinner4 = spinner(205, "OvcFourWaySpinner4", "Adjust object");
  // Starts hidden; SyncObjectPanel shows it when the document's option bar calls for it.
  OvcFourWaySpinner4->hide();
  OvcFourWaySpinner3->OnClick = [this](TFourWayState state, double, int32_t) { OvcFourWaySpinner3Click(state); };
  OvcFourWaySpinner4->OnClick = [this](TFourWayState state, double, int32_t) { OvcFourWaySpinner4Click(state); };
  Label1->setGeometry(16, 52, 210, 40);
}

bool TLayersForm::MergeObjectsIntoLayer(int32_t Tab, bool DeleteAfter) {
  return MergeObjectsIntoLayer(Document(), Tab, DeleteAfter);
}

// Draws the tab's objects into the active layer from the bottom up, so upper objects cover lower
// ones as they do in the view. Returns false, with nothing changed, when there is no document, no
// active layer or no object on the tab.
bool TLayersForm::MergeObjectsIntoLayer(TChildForm* document, int32_t Tab, bool DeleteAfter) {
  if (!document || !document->ActiveLayer) return false;
  const std::vector<TBitmapLayer*> objects = TabObjects(*document, Tab);
  if (objects.empty()) return false;
  TBitmap32& A = *document->ActiveLayer->Bitmap();
  TBitmap32& V = *document->ImgView321->Bitmap();
  // Read once before the loop, so all objects are merged with the same values.
  const TObjectMergeValues values = ObjectMergeValues(*document);
  for (TBitmapLayer* object : objects) DrawObjectIntoLayer(*object, A, V, values);
  if (DeleteAfter) {
    TLayerCollection* layers = document->ImgView321->Layers();
    // Each index is looked up just before its deletion, because removing a layer shifts those
    // above it. Going from the top down, objects at 2, 3 and 4 are removed as 4, 3, 2.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) DeleteViewLayer(*document, layers->IndexOf(*it));
  }
  document->Modified = true;
  document->ImgView321->Changed();
  return true;
}

void TLayersForm::SpeedButton12Click() { Host_->SendObjectsToBack(); }

// The button is checkable and holds the on or off state itself, so the handler only has the view
// drawn again.
void TLayersForm::SpeedButton22Click() {
  if (TChildForm* doc = Document()) doc->ImgView321->Changed();
}

void TLayersForm::SpeedButton41Click() { Host_->MergeSelectedObjects(SpeedButton41); }

// The merge has to come first, since after the deletion there would be no selected object left to
// draw.
void TLayersForm::SpeedButton26Click() {
  Host_->MergeSelectedObjects(SpeedButton26);
  Host_->DeleteSelectedObjects();
}

void TLayersForm::SpeedButton7Click() { Host_->DeleteSelectedObjects(); }

// Moves the selection one object up and wraps at the top. With three objects and the second
// selected, the third is next; with the third selected, next stays null and the first is taken.
void TLayersForm::SpeedButton13Click() {
  TChildForm* doc = Document();
  if (!doc) return;
  const std::vector<TBitmapLayer*> objects = TabObjects(*doc, doc->TabIndex());
  TBitmapLayer* next = nullptr;
  for (size_t k = 0; k < objects.size(); ++k) {
    if (!objects[k]->Selected()) continue;
    objects[k]->SetSelected(false);
    if (k + 1 < objects.size()) next = objects[k + 1];
    // Stops at the lowest selected object, so when several are selected the others keep their
    // selection.
    break;
  }
  // Nothing selected, or the last object was: the first object of the tab.
  if (!next && !objects.empty()) next = objects.front();
  if (next) {
    // Shown as a click on it shows it: its option panels, the adjust spinner, its colours.
    doc->ShowObjectProperties(doc->StartPoint.X, doc->StartPoint.Y, next);
    next->SetSelected(true);
    // Runs after ShowObjectProperties, because it reads the option bar to decide whether the
    // adjust spinner is visible.
    SyncObjectPanel();
  }
  doc->ImgView321->Invalidate();
}

// The direction is one of the spinner's fw values, passed on as a plain integer.
void TLayersForm::OvcFourWaySpinner3Click(int32_t direction) {
  if (Document()) Host_->NudgeObjects(direction);
}

void TLayersForm::OvcFourWaySpinner4Click(int32_t direction) {
  TChildForm* doc = Document();
  if (!doc) return;
  for (TBitmapLayer* layer : doc->SelectedObjects()) {
    // Scale and angle steps apply to kinds 12 and 13 only; other selected objects are passed over.
    if (layer->ObjectKind != 12 && layer->ObjectKind != 13) continue;
    switch (direction) {
      // Up and down change the factor by a fixed amount rather than a ratio, so 1.0 becomes 1.05
      // and then 1.10.
      case fwUp: doc->ObjectScale += 0.05L; break;
      case fwDown: doc->ObjectScale -= 0.05L; break;
      case fwLeft:
        doc->ObjectAngle -= 1;
        // Keeps the angle within 0 to 360, both ends included: a step left from 0 gives -1, which
        // becomes 360, and a step right from 360 gives 361, which becomes 0.
        if (doc->ObjectAngle < 0) doc->ObjectAngle = 360;
        break;
      case fwRight:
        doc->ObjectAngle += 1;
        if (doc->ObjectAngle > 360) doc->ObjectAngle = 0;
        break;
      // Leaves the whole method, not just the switch. The direction is the same for every object,
      // so nothing has been changed by then and no redraw is needed.
      default: return;
    }
    Host_->ScaleRotateSelectedObjects(*doc, double(doc->ObjectScale), double(doc->ObjectAngle));
  }
  doc->ImgView321->Invalidate();
}

// Takes the spinner's visibility from the option bar of the active document. Without a document or
// a host the checks stop early and the spinner is hidden.
void TLayersForm::SyncObjectPanel() {
  TChildForm* doc = Document();
  const bool shown = doc && doc->Host() && doc->Host()->OptionBar().Get(osOvcFourWaySpinner4).Visible;
  // Hidden, not merely unseen: the palette itself may not be shown yet.
  if (OvcFourWaySpinner4->isHidden() == shown) OvcFourWaySpinner4->setVisible(shown);
}

}  // namespace brm
