// The main window's clip-art stamps: the stamp list taken from the clip-art library at start-up
// and from the library window that the clip-art tool opens.
#include <QListWidget>

#include "document/child_form.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/main_painting.h"
#include "palettes/library_form.h"
#include "raster/bitmap_layer.h"

namespace brm {

void TMainForm::TakeStamps(const TStampList& stamps) {
  Bitmap32List2.clear();
  for (const auto& item : stamps.Items) {
    auto picture = std::make_unique<TBitmap32>();
    picture->Assign(&item->Bitmap);
    picture->SetDrawMode(dmBlend);
    picture->SetMasterAlpha(255);
    Bitmap32List2.push_back(std::move(picture));
  }
  StampIndex = 0;
  // The stamp preview shows the first picture.
  if (!Bitmap32List2.empty()) documentHost_->StampInverted(*Bitmap32List2.front());
}

void TMainForm::LoadLibraryStamps() {
  TStampList stamps;
  LoadStampFromLibrary(0, true, stamps);
  if (!stamps.Items.empty()) TakeStamps(stamps);
}

bool TMainForm::RunClipArtLibrary(TChildForm* document) {
  TStampList chosen;
  TLibraryForm library(this, &chosen, &paintingHost_->Options(), TabletPresent);
  library.LastIconDir = LastIconDir;
  const int result = RunDialog(library);
  LastIconDir = library.LastIconDir;
  if (result != 1 || chosen.Items.empty()) return false;
  TakeStamps(chosen);
  // The library's choice replaces the clip-art list's.
  listbox1->setCurrentRow(-1);
  if (document && document->StampOverlay) {
    TBitmapLayer& overlay = *document->StampOverlay;
    overlay.Bitmap()->Assign(Bitmap32List2.front().get());
    overlay.BaseBitmap.reset();
    overlay.Angle = 0;
    overlay.Changed();
  }
  return true;
}

}  // namespace brm
