// The main window's side of the Picture menu's colour commands: the dither choice's check marks
// and the new document windows that the channel split and the channel combine make.
#include <QAction>
#include <QLabel>

#include "document/child_form.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "raster/bitmap_layer.h"
#include "raster/paint_context.h"
#include "raster/palette.h"
#include "shared/controls/ruler.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

// Sets the check marks for the dither choice and builds a new document window around a finished
// picture. The window is made first, then its view, rulers, depth and layer are set up, and the
// pixels go in last. The layer's bitmap is the source that the view and the paint context's work
// copy are then filled from.
void TMainForm::SetDitherMethod(int32_t method) {
  Dithermethod = method;
  QAction* const items[] = {None1, Burkes1, Bayer1, Floyd1, Median1};
  for (int32_t i = 0; i < 5; ++i)
    if (items[i]) items[i]->setChecked(i == method);
}

// The caller's picture is only read: the layer gets a copy, and the new document is returned as an
// edit target.
TEditTarget* TMainForm::NewPictureDocument(const TBitmap32& picture, const std::string& layerName,
                                           const std::string& caption, int32_t depthCode, bool modified) {
  TChildForm* doc = MakeDocument();
  TBitmap32* view = doc->ImgView321->Bitmap();
  view->SetSize(picture.Width(), picture.Height());
  view->Clear(OpaqueOfWinColor(PaperColor));
  doc->RsRuler1->SetDPI(90);
  doc->RsRuler2->SetDPI(90);
  doc->SetColorDepthCode(depthCode);
  doc->SaveUndo();
  TBitmapLayer* layer = doc->AddLayer(layerName);
  UpdateToolbarButtons();
  if (DockableForm && !AutoHide) DockableForm->show();
  FitDocumentWindow(doc, view->Width(), view->Height(), 44, 0);
  doc->SizeLabel->setText(QString("%1 x %2").arg(view->Width()).arg(view->Height()));
  doc->SizeLabel->setFixedWidth(81);
  // The picture as a 24-bit one: every pixel opaque.
  TBitmap32* bits = layer->Bitmap();
  bits->Assign(&picture);
  uint32_t* p = bits->Bits();
  // The OR sets the top byte and leaves the colour alone, so 0x00123456 becomes 0xFF123456. The
  // count is multiplied in 64 bits so that a large picture cannot overflow it. This runs before
  // the view and Work3 copy the bitmap, so both get opaque pixels.
  for (int64_t i = 0, n = int64_t(bits->Width()) * bits->Height(); i < n; ++i) p[i] |= 0xFF000000u;
  view->Assign(bits);
  doc->setWindowTitle(QString::fromStdString(caption));
  // The entries start at zero and the loop stops at the shorter table, so a short or absent
  // program palette leaves the rest zero.
  TPaletteEntries entries{};
  if (ProgramPalette)
    for (size_t i = 0; i < entries.size() && i < ProgramPalette->palPalEntry.size(); ++i)
      entries[i] = ProgramPalette->palPalEntry[i];
  doc->SetDocumentPalette(entries);
  if (TPaintContext* ctx = doc->PaintContext(); ctx && ctx->Work3) ctx->Work3->Assign(bits);
  doc->SaveUndo();
  documentHost_->UpdateColorButtons();
  doc->UpdateToolState();
  ApplyMaximizeRule(doc);
  // Set last, so the caller's value stands whatever the steps above did to the flag.
  doc->Modified = modified;
  return doc;
}

}  // namespace brm
