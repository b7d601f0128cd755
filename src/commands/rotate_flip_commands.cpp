#include "commands/rotate_flip_commands.h"

#include <QCheckBox>
#include <QSlider>
#include <cmath>

#include "commands/command_table.h"
#include "commands/rotation_bar.h"
#include "document/document_host.h"
#include "document/document_saving.h"
#include "document/edit_target.h"
#include "document/tool_state.h"
#include "effects/transform/rotate_form.h"
#include "raster/filters.h"
#include "raster/picture_turns.h"

namespace brm {

namespace {

// The picture of a layer changed size: its top-left corner stays where it was.
void KeepTopLeft(TBitmapLayer& layer) {
  const TFloatRect r = layer.Location();
  const TBitmap32* b = layer.Bitmap();
  layer.SetLocation(TFloatRect{r.Left, r.Top, r.Left + float(b->Width()), r.Top + float(b->Height())});
  layer.Changed();
}

// What Rotate and the flips do to the selected picture objects: each changes by itself.
bool ChangeObjects(TEditTarget& doc, const std::function<void(TBitmap32&)>& change) {
  if (doc.TabIndex() != tabObjects) return false;
  for (TBitmapLayer* object : doc.PictureObjects()) {
    change(*object->Bitmap());
    KeepTopLeft(*object);
  }
  return true;
}

// The clip-art stamp in the document's overlay changed: the stamp preview takes it.
void StampChanged(TEditTarget& doc) {
  doc.StampOverlay->Changed();
  doc.Host()->StampInverted(*doc.StampOverlay->Bitmap());
}

// Every layer (every frame) changes with one undo step, the mask with them; the canvas follows.
void ChangeEveryLayer(TEditTarget& doc, const std::function<void(TBitmap32&)>& change) {
  doc.ChangeAllLayers([&](TBitmapLayer& layer) { change(*layer.Bitmap()); });
  if (doc.MaskBitmap && !doc.MaskBitmap->Empty()) change(*doc.MaskBitmap);
  doc.RefreshCanvas();
}

void Flip(TCommandHost& host, int32_t direction) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  const auto flip = [direction](TBitmap32& b) { FlipKeepingAlpha(b, direction); };
  if (doc->FloatingLayer) {
    flip(*doc->FloatingLayer->Bitmap());
    doc->FloatingLayer->Changed();
  } else if (doc->ToolDown(tiStamp) && doc->StampOverlay) {
    flip(*doc->StampOverlay->Bitmap());
    // The flipped stamp is the new unturned picture.
    doc->StampOverlay->BaseBitmap.reset();
    doc->StampOverlay->Angle = 0;
    StampChanged(*doc);
  } else if (!ChangeObjects(*doc, flip)) {
    TBitmap32* target = doc->TabIndex() == tabMask ? doc->MaskBitmap.get()
                        : doc->ActiveLayer         ? doc->ActiveLayer->Bitmap()
                                                   : nullptr;
    if (!target) return;
    flip(*target);
    doc->Modified = true;
    doc->UpdateToolState();
    doc->SaveUndo();
    doc->RepaintView();
  }
  doc->RepaintPreview();
}

}  // namespace

void ToolButton7Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  const bool antiAlias = host.RotateAntiAlias();
  const TColor paper = WinColor(doc->Host()->Settings().PaperColor);
  const auto turn = [&](TBitmap32& b) { TurnKeepingAlpha(b, 90, paper, antiAlias); };
  if (doc->ToolDown(tiStamp) && doc->StampOverlay) {
    // The stamp turns to its present angle and a quarter more.
    TurnStamp(*doc, doc->StampOverlay->Angle + 90);
  } else if (doc->FloatingLayer) {
    turn(*doc->FloatingLayer->Bitmap());
    KeepTopLeft(*doc->FloatingLayer);
  } else if (!ChangeObjects(*doc, turn)) {
    ChangeEveryLayer(*doc, turn);
    // The palette's mask holder keeps the turned mask.
    if (doc->MaskBitmap && !doc->MaskBitmap->Empty()) host.KeepMask(*doc->MaskBitmap);
    return;
  }
  doc->RepaintPreview();
}

void ToolButton10Click(TCommandHost& host) { Flip(host, 1); }

void ToolButton11Click(TCommandHost& host) { Flip(host, 0); }

void RotatebyDegree1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc || doc->ImageLayerCount() < 1) return;
  TRotateForm dialog(host.MainWindow());
  dialog.SRCheckBox1->setChecked(host.RotateAntiAlias());
  TBitmapLayer* cutout = doc->FloatingLayer;
  // The preview shows the cut-out, or the background whatever layer is active.
  dialog.SetSource(cutout ? *cutout->Bitmap() : *doc->ImageLayer(0)->Bitmap());
  if (cutout) doc->InPopup = true;
  const int result = host.RunDialog(dialog);
  doc->InPopup = false;
  if (result != 1) return;
  const bool antiAlias = dialog.SRCheckBox1->isChecked();
  host.SetRotateAntiAlias(antiAlias);
  const double angle = dialog.GaugeBar4->value();
  if (cutout) {
    // The cut-out's colours turn on the dialog's background, its alpha on black: the uncovered
    // corners are transparent.
    TurnKeepingAlpha(*cutout->Bitmap(), angle, dialog.Background, antiAlias);
    KeepTopLeft(*cutout);
    doc->RepaintView();
    return;
  }
  const TColor paper = WinColor(doc->Host()->Settings().PaperColor);
  TWaitCursor wait;
  ChangeEveryLayer(*doc, [&](TBitmap32& b) { TurnKeepingAlpha(b, angle, paper, antiAlias); });
}

}  // namespace brm
