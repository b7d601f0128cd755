// The main window's object stack commands, which the layers palette's Objects panel and the
// document's object menu run, and the palette's buttons as the documents reach them.
#include <QToolButton>

#include "commands/object_stack.h"
#include "document/edit_target.h"
#include "document/slice_tree.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "palettes/layers_form.h"
#include "shared/controls/four_way_spinner.h"

namespace brm {

void TMainForm::SpeedButton12Click() {
  if (TEditTarget* doc = ActiveTarget()) SendObjectsToBack(*doc);
}

void TMainForm::SpeedButton7Click() {
  if (TEditTarget* doc = ActiveTarget()) DeleteSelectedObjects(*doc);
}

void TMainForm::SpeedButton41Click(const QObject* Sender) {
  TEditTarget* doc = ActiveTarget();
  if (!doc) return;
  const bool deleteAfter = LayersForm && Sender && Sender == LayersForm->SpeedButton26;
  MergeSelectedObjects(*doc, deleteAfter);
}

void TMainForm::DeleteAllImageObjects(std::unique_ptr<TSliceNode>& node) {
  if (!node) return;
  // The document forgets a slice it picked inside the freed tree; the other half of the cut
  // forgets its sibling.
  if (TEditTarget* doc = ActiveTarget()) {
    bool inside = false;
    VisitSlices(node.get(), [&](const TSliceNode& n) { inside = inside || &n == doc->CurrentSlice; });
    if (inside) doc->CurrentSlice = nullptr;
  }
  if (node->Sibling) node->Sibling->Sibling = nullptr;
  node.reset();
}

bool TMainDocumentHost::BackgroundToggleDown() {
  return form_.LayersForm && form_.LayersForm->SpeedButton22->isChecked();
}

void TMainDocumentHost::ObjectPanelButton(const std::string& name) {
  TLayersForm* palette = form_.LayersForm;
  if (!palette) return;
  if (name == "SpeedButton6")
    palette->SpeedButton6Click();
  else if (name == "SpeedButton12")
    palette->SpeedButton12Click();
  else if (name == "SpeedButton41")
    palette->SpeedButton41Click();
  else if (name == "SpeedButton26")
    palette->SpeedButton26Click();
  else if (name == "SpeedButton7")
    palette->SpeedButton7Click();
}

void TMainDocumentHost::NudgeObject(int32_t direction) {
  if (form_.LayersForm) form_.LayersForm->OvcFourWaySpinner3Click(direction);
}

}  // namespace brm
