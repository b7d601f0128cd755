// Running the effects dialog on a document: the source it edits (the shadow of the active layer,
// the selected objects, the floating selection, the clip-art stamp, the mask or the active
// layer, the first that applies), and the write-back of the result into the same source on OK.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "raster/bitmap32.h"

class QWidget;

namespace brm {

class TEditTarget;
class TEffectsForm;
struct TEffectPage;

enum class TEffectSource { Shadow, Objects, Floating, Stamp, Mask, Layer };

// What the dialog takes from the main window and gives back.
struct TEffectsEnvironment {
  // The folder settings; OK stores the dialog's folders here.
  std::string TextureDir, PluginDir;
  std::string ImageDir;
  // OK on the stamp source: the current clip-art stamp and the stamp preview take the picture.
  std::function<void(const TBitmap32& stamp)> StampChanged;
  // Fills the dialog's choosers before it is shown (may be empty).
  std::function<void(TEffectsForm&)> Prepare;
  // Shows the dialog modally: 1 OK, 2 Cancel. Empty: the dialog's own ShowModal.
  std::function<int(TEffectsForm&)> Run;
  // Where the dialog finds its pages by caption (empty: the catalogue).
  std::function<const TEffectPage*(const std::string&)> Pages;
};

// The source DoEffect would edit for a page number on this document.
TEffectSource EffectSourceOf(const TEditTarget& doc, int32_t page);

// Opens the dialog on the document's source at the page of that number (99: "Brightness" on
// the shadow of the active layer) and writes the result back on OK. Returns the dialog's result,
// 0 when no document was given.
int32_t DoEffect(TEditTarget* doc, int32_t page, TEffectsEnvironment& environment, QWidget* owner);

}  // namespace brm
