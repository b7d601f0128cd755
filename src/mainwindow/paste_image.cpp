// Edit > Paste as new Image (the clipboard's picture in a new untitled document) and the stamp
// list's side of "Use region as a Brush".
#include <QApplication>
#include <QLabel>
#include <QListWidget>

#include "commands/edit_menu.h"
#include "document/child_form.h"
#include "document/layer_commands.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "raster/filters.h"
#include "raster/paint_context.h"
#include "shared/controls/ruler.h"
#include "views/image32.h"

namespace brm {

void TMainForm::PasteasnewImage1Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct TRestoreCursor {
    ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
  } restore;
  TChildForm* doc = MakeDocument();
  doc->setWindowTitle(QString::fromStdString("UNTITLED" + std::to_string(UntitledCount)));
  ++UntitledCount;
  TBitmap32* view = doc->ImgView321->Bitmap();
  view->SetSize(100, 100);
  view->Clear(OpaqueOfWinColor(PaperColor));
  AddLayer(*doc);
  TColor first = 0, second = 0xFFFFFF;
  documentHost_->SwatchColors(first, second);
  doc->LeftColor = first;
  doc->RightColor = second;
  documentHost_->SetDrawingColor(dcDocumentLeft, first);
  documentHost_->SetDrawingColor(dcDocumentRight, second);
  doc->SizeLabel->setFixedWidth(81);
  doc->RsRuler1->SetDPI(90);
  doc->RsRuler2->SetDPI(90);
  doc->ColorLabel->setText("16M Colors");
  doc->ColorLabel->setFixedWidth(81);
  doc->ColorLabelTag = 4;
  TBitmap32 picture;
  if (ClipboardPicture(picture)) {
    view->Assign(&picture);
    doc->ActiveLayer->Bitmap()->Assign(&picture);
    if (TPaintContext* ctx = doc->PaintContext()) {
      if (!ctx->StrokeSource()) ctx->StrokeSource() = new TBitmap32;
      ctx->StrokeSource()->Assign(&picture);
    }
  }
  doc->SizeLabel->setText(
      QString::fromStdString(std::to_string(view->Width()) + " x " + std::to_string(view->Height())));
  doc->History.SaveUndo();
  UpdateToolbarButtons();
  FitDocumentWindow(doc, view->Width(), view->Height(), 44, 0);
  documentHost_->UpdateColorButtons();
  doc->Modified = true;
  ShowNewDocument(doc);
  if (DockableForm) DockableForm->show();
}

void TMainForm::UseAsStamp(const TBitmap32& picture) {
  // A list too short for the index takes the picture as a new entry.
  if (StampIndex < 0 || size_t(StampIndex) >= Bitmap32List2.size()) {
    Bitmap32List2.push_back(std::make_unique<TBitmap32>());
    StampIndex = int32_t(Bitmap32List2.size()) - 1;
  }
  Bitmap32List2[size_t(StampIndex)]->Assign(&picture);
  documentHost_->StampInverted(picture);
  listbox1->setCurrentRow(-1);
}

}  // namespace brm
