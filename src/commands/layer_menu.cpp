// The Layers menu's shadow commands: Add Shadow opens the "Shadow" dialog on the active layer's
// kept values and, on OK, makes the layer's drop shadow behind a modal progress window; Remove
// Shadow frees the shadow picture and keeps its values. Neither records an undo state.
#include "commands/command_table.h"
#include "commands/merge_layer_command.h"
#include "document/document_host.h"
#include "document/document_saving.h"
#include "document/edit_target.h"
#include "effects/shadow_form.h"
#include "raster/effects.h"
#include "shared/dialogs/progress.h"

namespace brm {

namespace {

// The blur handles pending events while the shadow is made; the flag is cleared however the
// work ends.
struct TPumpingBlur {
  TPumpingBlur() { BlurPumpsMessages = true; }
  ~TPumpingBlur() { BlurPumpsMessages = false; }
  TPumpingBlur(const TPumpingBlur&) = delete;
  TPumpingBlur& operator=(const TPumpingBlur&) = delete;
};

bool ActiveLayerHasShadow(const TCommandState& state) {
  return state.Active && state.Active->ActiveLayer && state.Active->ActiveLayer->BaseBitmap;
}

// Not the bottom layer, on the image or objects tab.
bool ActiveLayerTakesShadow(const TCommandState& state) {
  const TEditTarget* doc = state.Active;
  if (!doc || !doc->ActiveLayer || doc->ImageLayerCount() == 0 || doc->ImageLayer(0) == doc->ActiveLayer) return false;
  const int32_t tab = doc->TabIndex();
  return tab == tabImage || tab == tabObjects;
}

}  // namespace

void ShadowLayer1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (doc) doc->CommitPendingEdits();
  const TColor32 paper = doc ? doc->Host()->Settings().PaperColor : 0xFFFFFFFFu;
  TShadowform form(host.MainWindow(), paper);
  if (doc && doc->ActiveLayer) form.TakeValues(*doc->ActiveLayer);
  if (host.RunDialog(form) != 1) return;
  const TShadowValues values = form.Values();
  // Modal, so that nothing reaches the main window or the document while the blur lets events
  // through: neither can be closed under the command.
  TProgressReport progress(host.MainWindow());
  progress.hide();
  progress.setWindowModality(Qt::ApplicationModal);
  progress.show();
  ProgressReport = &progress;
  progress.ShowProgress("Progress", "Please Wait - Applying Shadow");
  const TPumpingBlur pumping;
  progress.ProcessMessages();
  doc = host.ActiveTarget();
  if (!doc || !doc->ActiveLayer) return;
  doc->Modified = true;
  {
    const TWaitCursor wait;
    ApplyLayerShadow(*doc->ActiveLayer, values, paper);
  }
  doc->RepaintView();
}

void RemoveShadowfromSelectedLayer1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc || !doc->ActiveLayer || !RemoveLayerShadow(*doc->ActiveLayer)) return;
  // The removal is a change of the picture: closing asks to save it.
  doc->Modified = true;
  doc->RepaintView();
}

void ApplyEffecttoLayer1Click(TCommandHost& host) { host.DoEffect(99); }

std::vector<TCommand> LayerMenuCommands() {
  return {
      {"ShadowLayer1", TCommandPlace::Layer, "Add Shadow to Selected Layer", nullptr, nullptr, ShadowLayer1Click,
       ActiveLayerTakesShadow, nullptr, false, false},
      {"RemoveShadowfromSelectedLayer1", TCommandPlace::Layer, "Remove Shadow from Selected Layer", nullptr, nullptr,
       RemoveShadowfromSelectedLayer1Click, ActiveLayerHasShadow, nullptr, false, false},
      {"MergeSelectedLayer1", TCommandPlace::Layer, "Merge  Selected  Layer", nullptr, nullptr,
       MergeSelectedLayer1Click, ActiveDocumentOpen, nullptr, false, false},
      {"ApplyEffecttoLayer1", TCommandPlace::Layer, "Apply Effect to Shadow of Selected Layer", nullptr, nullptr,
       ApplyEffecttoLayer1Click, ActiveLayerHasShadow, nullptr, false, false},
  };
}

}  // namespace brm
