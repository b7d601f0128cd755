/*
 * Lists the document's image layers, takes the choice from a dialog and merges the active layer's
 * picture into the chosen one. Names are gathered in layer order, so the chosen list row serves
 * directly as the layer index. The active layer is switched for a moment around the undo save and,
 * when the source is deleted, moves to the target for good.
 */
#include "commands/merge_layer_command.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QScrollBar>

#include "document/document_host.h"
#include "document/edit_target.h"
#include "document/layer_commands.h"
#include "effects/merge_layer_form.h"
#include "shared/dialogs/alert.h"

namespace brm {

void MergeSelectedLayer1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc || !doc->ActiveLayer) return;
  doc->CommitPendingEdits();
  std::vector<std::string> names;
  std::string activeName;
  for (int32_t i = 0; i < doc->ImageLayerCount(); ++i) {
    const TBitmapLayer* layer = doc->ImageLayer(i);
    names.push_back(LayerDisplayName(layer->Name));
    if (layer == doc->ActiveLayer) activeName = names.back();
  }
  TMergeLayerForm form(host.MainWindow());
  form.Prepare(names, activeName);
  if (host.RunDialog(form) != 1) return;
  const auto intensity = uint8_t(form.GaugeBar12->value());
  const int32_t style = form.ComboBox14->currentIndex();
  const int32_t k = form.spSkinListBox1->currentRow();
  const bool deleteSource = form.RadioButton1->isChecked();
  // Only the active document merges: the dialog listed its layers. It was modal, so the
  // document is still the active one.
  doc = host.ActiveTarget();
  // The row is -1 when the list has no current item.
  if (!doc || !doc->ActiveLayer || k < 0 || k >= doc->ImageLayerCount()) return;
  TBitmapLayer* source = doc->ActiveLayer;
  TBitmapLayer* target = doc->ImageLayer(k);
  doc->ActiveLayer = target;
  // The undo state is saved with the target active, since its pixels are the ones the merge
  // changes. The source must be active again before DeleteCurrentLayer runs.
  doc->SaveUndo();
  doc->ActiveLayer = source;
  if (target == source) {
    ShowAlert("Error in Merging Layer",
              "You may not merge the selected layer with itself.\rPlease select another layer.");
    return;
  }
  MergeLayerPictures(*source->Bitmap(), *target->Bitmap(), style, intensity, k == 0,
                     doc->Host()->Settings().PaperColor);
  target->Changed();
  doc->Modified = true;
  if (deleteSource && doc->DeleteCurrentLayer()) {
    doc->ActiveLayer = target;
    for (int32_t i = 0; i < doc->ImageLayerCount(); ++i) {
      TBitmapLayer* layer = doc->ImageLayer(i);
      // The target is marked '+' and the others '-'; the second character is passed on unchanged,
      // so names too short to have one are skipped.
      if (layer->Name.size() >= 2) SetLayerStateChars(*layer, layer == target ? '+' : '-', layer->Name[1]);
    }
    doc->Host()->RefreshLayerList();
  }
  doc->RepaintView();
}

}  // namespace brm
