/*
 * Shows a perspective dialog on a reduced copy of the active layer and, once it is accepted, runs
 * the transform again on the layer at full size with the dialog's settings. The layer stays
 * untouched until then, so cancelling needs no undoing.
 */
#include "commands/perspective_command.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

#include "commands/command_table.h"
#include "document/document_saving.h"
#include "document/edit_target.h"
#include "effects/transform/perspective_form.h"
#include "effects/transform/skew_form.h"
#include "raster/perspective.h"

namespace brm {

void Perspective1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc || !doc->ActiveLayer) return;
  TPerspectiveform dialog(host.MainWindow());
  TBitmap32& layer = *doc->ActiveLayer->Bitmap();
  // A large canvas is previewed reduced, each side by nearest neighbour.
  const TBitmap32* canvas = doc->DrawBitmap();
  const int32_t pw = ReducedPreviewSide(canvas->Width()), ph = ReducedPreviewSide(canvas->Height());
  TBitmap32& preview = dialog.Image323;
  preview.SetSize(pw, ph);
  // Column 249 of a 250-wide preview reads column 996 of a 1000-wide layer. The product is 64-bit
  // so that a wide layer can't overflow it.
  for (int32_t y = 0; y < ph; ++y)
    for (int32_t x = 0; x < pw; ++x)
      preview.SetPixel(
          x, y, layer.GetPixelS(int32_t(int64_t(x) * layer.Width() / pw), int32_t(int64_t(y) * layer.Height() / ph)));
  dialog.ApplyPerspective();
  if (host.RunDialog(dialog) != 1) return;
  TWaitCursor wait;
  TBitmap32 result;
  ApplyPerspective(result, layer, TPerspectiveDirection(dialog.ComboBox7->currentIndex()), dialog.GaugeBar9->value(),
                   dialog.GaugeBar8->value(), dialog.GaugeBar7->value(), dialog.SRCheckBox1->isChecked(),
                   dialog.Background);
  // The layer takes the finished result before the undo state is saved and the views repaint.
  layer.Assign(&result);
  doc->SaveUndo();
  doc->Modified = true;
  doc->UpdateToolState();
  doc->RepaintPreview();
  doc->RepaintView();
}

}  // namespace brm
