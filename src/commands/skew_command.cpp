/*
 * Shows the skew dialog with a preview of the active layer and, once it is answered with 1, shears
 * the layer itself. The preview serves the dialog only: the final shear starts again from the
 * layer's full-size pixels. How the view is refreshed afterwards depends on whether the layer is
 * the background.
 */
#include "commands/skew_command.h"

#include <algorithm>

#include "commands/command_table.h"
#include "document/document_host.h"
#include "document/document_saving.h"
#include "document/edit_target.h"
#include "effects/transform/skew_form.h"
#include "raster/affine.h"

namespace brm {

void Skew1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc || !doc->ActiveLayer) return;
  TSkewForm dialog(host.MainWindow());
  // Clearing the top byte makes the fill fully transparent: 0xFFFFFFFF becomes 0x00FFFFFF.
  const TColor32 paper = doc->Host()->Settings().PaperColor & 0x00FFFFFFu;
  dialog.Fill = paper;
  TBitmap32& layer = *doc->ActiveLayer->Bitmap();
  // A large canvas is previewed reduced, each side by nearest neighbour.
  const TBitmap32* canvas = doc->DrawBitmap();
  const int32_t pw = ReducedPreviewSide(canvas->Width()), ph = ReducedPreviewSide(canvas->Height());
  if (pw != canvas->Width() || ph != canvas->Height()) {
    dialog.Image322.SetSize(pw, ph);
    // The products are taken in 64 bits so that large sides cannot overflow. A layer 4000 wide
    // shown at 400 reads column 3990 for x = 399.
    for (int32_t y = 0; y < ph; ++y)
      for (int32_t x = 0; x < pw; ++x)
        dialog.Image322.SetPixel(
            x, y, layer.GetPixelS(int32_t(int64_t(x) * layer.Width() / pw), int32_t(int64_t(y) * layer.Height() / ph)));
  } else {
    dialog.Image322.Assign(&layer);
  }
  dialog.RenderSkew();
  if (host.RunDialog(dialog) != 1) return;
  TWaitCursor wait;
  TBitmap32 result;
  SkewBitmap(result, layer, dialog.SkewValue / 100.0, dialog.SkewVertical, paper);
  if (doc->IsAnimation != 0) {
    // Frames keep one size: the sheared frame is drawn over the whole frame.
    const int32_t w = layer.Width(), h = layer.Height();
    // With a result 150 wide and a frame 100 wide, x = 99 reads column 148.
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        layer.SetPixel(
            x, y, result.GetPixel(int32_t(int64_t(x) * result.Width() / w), int32_t(int64_t(y) * result.Height() / h)));
    layer.Changed();
  } else {
    layer.TakePixels(result);
  }
  doc->SaveUndo();
  if (doc->ActiveLayer == doc->ImageLayer(0)) {
    // The canvas follows the background layer.
    doc->RefreshCanvas();
    return;
  }
  // Reached only by layers other than the background.
  doc->Modified = true;
  doc->UpdateToolState();
  doc->RepaintView();
  doc->RepaintPreview();
}

}  // namespace brm
