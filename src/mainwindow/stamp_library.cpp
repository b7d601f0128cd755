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

namespace {

// A stamp picture as the stamp list keeps it: blended, fully opaque master alpha.
void KeepStampPicture(TBitmap32& entry, const TBitmap32& picture) {
  entry.Assign(&picture);
  entry.SetDrawMode(dmBlend);
  entry.SetMasterAlpha(255);
}

}  // namespace

int32_t TMainForm::StampLibraryIndex(int32_t index) const {
  if (StampLibraryIndexes.size() != Bitmap32List2.size() || index < 0 || size_t(index) >= StampLibraryIndexes.size())
    return -1;
  return StampLibraryIndexes[size_t(index)];
}

void TMainForm::ForgetStampLibraryIndex(int32_t index) {
  // An entry added at the end without an icon number is a picture from elsewhere too.
  StampLibraryIndexes.resize(Bitmap32List2.size(), -1);
  if (index >= 0 && size_t(index) < StampLibraryIndexes.size()) StampLibraryIndexes[size_t(index)] = -1;
}

bool TMainPaintingHost::ReloadLibraryStamp(int32_t index) {
  const int32_t icon = form_.StampLibraryIndex(index);
  if (icon < 0) return false;
  TStampList loaded;
  LoadStampFromLibrary(icon, true, loaded);
  if (loaded.Items.empty()) return false;
  KeepStampPicture(*form_.Bitmap32List2[size_t(index)], loaded.Items.front()->Bitmap);
  return true;
}

void TMainPaintingHost::SetStampPicture(int32_t index, const TBitmap32& picture) {
  if (index >= 0 && size_t(index) < form_.Bitmap32List2.size())
    KeepStampPicture(*form_.Bitmap32List2[size_t(index)], picture);
}

void TMainForm::TakeStamps(const TStampList& stamps) {
  Bitmap32List2.clear();
  StampLibraryIndexes.clear();
  for (const auto& item : stamps.Items) {
    auto picture = std::make_unique<TBitmap32>();
    KeepStampPicture(*picture, item->Bitmap);
    Bitmap32List2.push_back(std::move(picture));
    StampLibraryIndexes.push_back(item->LibraryIndex);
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
  // The window starts with the icons of the current stamps selected.
  TStampList chosen;
  for (int32_t i = 0; i < int32_t(Bitmap32List2.size()); ++i) {
    if (StampLibraryIndex(i) < 0) continue;
    chosen.Items.push_back(std::make_unique<TStampItem>());
    chosen.Items.back()->LibraryIndex = StampLibraryIndex(i);
  }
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
