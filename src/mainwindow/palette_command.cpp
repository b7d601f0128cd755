// Picture > Set Palette...: the palette editor for the active document, and the reduction of the
// document's picture to the edited palette.
#include <algorithm>
#include <exception>
#include <vector>

#include "codecs/color_quantize.h"
#include "commands/color_depth_commands.h"
#include "document/child_form.h"
#include "mainwindow/main_form.h"
#include "palettes/palette_editor.h"
#include "palettes/tool_box.h"
#include "raster/palette.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

// The view picture reduced to the first `count` entries of the palette, alpha kept.
void ReduceViewToPalette(TChildForm& doc, const TPaletteEntries& entries, int32_t count, int flags) {
  // An empty view returns before any work, so the reduction below has pixels to read. The result
  // is written back in place: the picture keeps its 32-bit form and only its colours change.
  TBitmap32* view = doc.ImgView321->Bitmap();
  if (view->Empty()) return;
  const std::vector<uint32_t> palette = PaletteColors(entries, count);
  const TReducedImage reduced = ReduceToPalette(view->Bits(), view->Width(), view->Height(), palette, flags);
  // The reduced image is turned back into full pixels with the old bits as second input, so the
  // copy into the view must wait until the expansion is done.
  const std::vector<uint32_t> pixels = ExpandReduced(reduced, view->Bits());
  std::copy(pixels.begin(), pixels.end(), view->Bits());
}

}  // namespace

// A negative LastPickedEntry becomes 256, one past the last index of a 256-entry palette. Without
// a tool box of this type SelectedIndex keeps its default, and without a document the depth is -1.
TPaletteEditorStart TMainForm::PaletteEditorStart() const {
  TChildForm* doc = ActiveDocument();
  TPaletteEditorStart start;
  if (auto* box = dynamic_cast<TDockableForm*>(DockableForm))
    start.SelectedIndex = box->LastPickedEntry >= 0 ? box->LastPickedEntry : 256;
  start.DocumentColorDepth = doc ? doc->ColorLabelTag : -1;
  return start;
}

// Returns true only for dialog result 1 and leaves `chosen` untouched otherwise. The palette
// folder is stored even after a cancel.
bool TMainForm::ChooseUserPalette(int32_t size, TPaletteEntries& chosen) {
  TColorForm editor(PaletteEditorStart(), this);
  if (size == 16 || size == 256) editor.SetPaletteSize(size);
  editor.PalDir = TMainSettings::PalDir;
  const int result = RunDialog(editor);
  TMainSettings::PalDir = editor.PalDir;
  if (result != 1) return false;
  chosen = editor.ChosenPalette();
  return true;
}

void TMainForm::SetPalette1Click() {
  TChildForm* doc = ActiveDocument();
  TColorForm editor(PaletteEditorStart(), this);
  // Only documents of 16 or 256 colours take a palette of the user's.
  if (!doc || doc->ColorLabelTag < 1 || doc->ColorLabelTag > 3) return;
  editor.PalDir = TMainSettings::PalDir;
  const int result = RunDialog(editor);
  TMainSettings::PalDir = editor.PalDir;
  if (result != 1) return;
  try {
    const TPaletteEntries chosen = editor.ChosenPalette();
    // Tag 1 reduces to 16 entries, tags 2 and 3 to 256.
    ReduceViewToPalette(*doc, chosen, doc->ColorLabelTag == 1 ? 16 : 256, DitherFlags(Dithermethod));
    if (!doc->Palette) doc->Palette = std::make_shared<TLogPalette>();
    // The entries are replaced inside the shared palette object, so other holders of the pointer
    // see them too.
    doc->Palette->palPalEntry.assign(chosen.begin(), chosen.end());
    doc->Modified = true;
    doc->UpdateToolState();
    doc->ViewChanged();
    doc->SaveUndo();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

}  // namespace brm
