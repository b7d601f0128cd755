// The Layers menu: adding, deleting, moving, copying, pasting and exporting image layers of the
// active document, and the shadow commands. Add Shadow opens the "Shadow" dialog on the active
// layer's kept values and, on OK, makes the layer's drop shadow behind a modal progress window;
// Remove Shadow frees the shadow picture and keeps its values. Neither records an undo state.
// Import Layer (Image - New Layer) and Delete Selected Layer belong to the main window and the
// layers palette; their rows call them through the host.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "commands/command_table.h"
#include "commands/edit_menu.h"
#include "commands/file_menu.h"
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

// Not the bottom layer, on the image or objects tab (the shadow, and the commands on the active
// layer as a layer of its own).
bool ActiveLayerTakesShadow(const TCommandState& state) {
  const TEditTarget* doc = state.Active;
  if (!doc || !doc->ActiveLayer || doc->ImageLayerCount() == 0 || doc->ImageLayer(0) == doc->ActiveLayer) return false;
  const int32_t tab = doc->TabIndex();
  return tab == tabImage || tab == tabObjects;
}

// A new or imported layer: a document on the image or objects tab.
bool LayerMayBeAdded(const TCommandState& state) {
  const int32_t tab = state.Active ? state.Active->TabIndex() : -1;
  return tab == tabImage || tab == tabObjects;
}

// Image - New Layer: a document on the image tab.
bool OnTheImageTab(const TCommandState& state) { return state.Active && state.Active->TabIndex() == tabImage; }

// Paste as new Layer: a document and a picture on the clipboard.
bool ClipboardPictureForADocument(const TCommandState& state) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return state.Active && data && data->hasImage();
}

void RunCommandRow(TCommandHost& host, const char* name) {
  if (const TCommand* row = FindCommand(name); row && row->Handler) row->Handler(host);
}

}  // namespace

void AddNewLayer1Click(TCommandHost& host) {
  host.AddPaletteLayer("");
  host.ShowLayersPalette();
}

// The whole active layer goes to the clipboard with its descriptor and the layer is cleared; the
// cut floats over it until placed. Once, on the active document.
void MoveSelectedLayer1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  doc->CommitPendingEdits();
  RunCommandRow(host, "SelectAll1");
  RunCommandRow(host, "Cut1");
  doc->UpdateToolState();
}

// A new layer on top holding a copy of the active one. Once, on the active document.
void CopySelectedLayer1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc || !doc->ActiveLayer) return;
  TBitmapLayer* source = doc->ActiveLayer;
  TBitmapLayer* copy = host.AddPaletteLayer("");
  if (!copy || copy == source) return;
  copy->Bitmap()->Assign(source->Bitmap());
  copy->Changed();
  // The copied pixels are the layer's state to undo to, and the brush image follows them.
  if (TPaintContext* ctx = doc->PaintContext(); ctx && ctx->Work3) ctx->Work3->Assign(copy->Bitmap());
  doc->SaveUndo();
  doc->Modified = true;
  doc->RepaintView();
}

// The clipboard's picture floats, with its mask, at the top-left of the visible part of the
// image over a new empty layer (on the Objects tab it becomes an object instead). A layer is
// added also when the clipboard holds no picture.
void PasteasNewLayer1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  delete doc->RubberBand;
  doc->RubberBand = nullptr;
  doc->CommitPendingEdits();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data && data->hasImage() && doc->ViewLayers()) {
    TBitmapLayer* made = doc->FloatingLayer ? nullptr : NewFloatingSelection(*doc);
    TBitmapLayer* layer = made ? made : doc->FloatingLayer;
    // The clipboard's picture is read in place straight into the layer.
    if (TakeClipboardPicture(*layer))
      FloatPastedPicture(*doc, layer);
    else
      delete made;
  }
  host.AddPaletteLayer("");
  doc->RepaintView();
}

// The colour of every fully transparent pixel becomes the paper colour (alpha kept at 0), then
// the active layer alone is saved, proposed as a PNG of the document's name.
void ExportLayer1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc || !doc->ActiveLayer) return;
  TBitmap32* b = doc->ActiveLayer->Bitmap();
  const TColor32 paper = doc->Host()->Settings().PaperColor & 0x00FFFFFFu;
  for (int32_t y = 0; y < b->Height(); ++y) {
    TColor32* row = b->ScanLine(y);
    for (int32_t x = 0; x < b->Width(); ++x)
      if ((row[x] >> 24) == 0) row[x] = paper;
  }
  doc->ActiveLayer->Changed();
  SaveDocument(host, doc, smSaveLayer);
}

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
  const auto menu = TCommandPlace::Layer;
  return {
      {"AddNewLayer1", menu, "Add New Layer", nullptr, nullptr, AddNewLayer1Click, LayerMayBeAdded, nullptr, false,
       false},
      {"DeleteSelectedLayer1", menu, "Delete Selected Layer", nullptr, nullptr,
       [](TCommandHost& h) { h.DeleteSelectedLayer1Click(); }, ActiveLayerTakesShadow, nullptr, false, false},
      {"MoveSelectedLayer1", menu, "Move Selected Layer", nullptr, nullptr, MoveSelectedLayer1Click,
       ActiveLayerTakesShadow, nullptr, false, false},
      {"CopySelectedLayer1", menu, "Copy Selected Layer", nullptr, nullptr, CopySelectedLayer1Click,
       ActiveLayerTakesShadow, nullptr, false, false},
      {"ImportLayer1", menu, "Import Layer", nullptr, nullptr, [](TCommandHost& h) { h.ImageNewLayer1Click(); },
       LayerMayBeAdded, nullptr, true, false},
      {"ExportLayer1", menu, "Export Layer", nullptr, nullptr, ExportLayer1Click, ActiveLayerTakesShadow, nullptr,
       false, false},
      {"PasteasNewLayer1", TCommandPlace::Edit, "Paste as new Layer", nullptr, nullptr, PasteasNewLayer1Click,
       ClipboardPictureForADocument, nullptr, false, false, "Paste1"},
      {"ImageNewLayer1", TCommandPlace::Edit, "Image - New Layer", nullptr, nullptr,
       [](TCommandHost& h) { h.ImageNewLayer1Click(); }, OnTheImageTab, nullptr, false, false, "PasteFrom1"},
      {"ShadowLayer1", TCommandPlace::Layer, "Add Shadow to Selected Layer", nullptr, nullptr, ShadowLayer1Click,
       ActiveLayerTakesShadow, nullptr, false, false},
      {"RemoveShadowfromSelectedLayer1", TCommandPlace::Layer, "Remove Shadow from Selected Layer", nullptr, nullptr,
       RemoveShadowfromSelectedLayer1Click, ActiveLayerHasShadow, nullptr, false, false},
      {"MergeSelectedLayer1", TCommandPlace::Layer, "Merge  Selected  Layer", nullptr, nullptr,
       MergeSelectedLayer1Click, ActiveLayerTakesShadow, nullptr, false, false},
      {"ApplyEffecttoLayer1", TCommandPlace::Layer, "Apply Effect to Shadow of Selected Layer", nullptr, nullptr,
       ApplyEffecttoLayer1Click, ActiveLayerHasShadow, nullptr, false, false},
  };
}

}  // namespace brm
