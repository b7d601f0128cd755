// File > New, the recent-files submenu and the pieces every command that builds a document
// window shares: making the window, the maximize rule and the modal-dialog seam.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSpinBox>
#include <QToolBar>
#include <algorithm>
#include <cmath>

#include "commands/canvas_size.h"
#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/image_opener.h"
#include "document/layer_commands.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/main_painting.h"
#include "mainwindow/new_image_form.h"
#include "mainwindow/settings_section.h"
#include "palettes/tool_box.h"
#include "platform/registry_store.h"
#include "raster/bitmap_layer.h"
#include "raster/filters.h"
#include "raster/paint_context.h"
#include "raster/palette.h"
#include "shared/controls/ruler.h"
#include "shared/dialogs/alert.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

// The recent files' own key and its values "File1", "File2", ... newest first.
const std::string kRecentFilesKey = "Software\\Morrowvane\\Brightmere\\MRU Items";
// Bounds both the "FileN" values looked at when loading and the user's MaxMru.
constexpr int32_t kMaxRecentFiles = 30;

// Indexed by the dialog's colour item, 0 to 4. Items 2 and 3 show the same text, although 3 gets
// the grey ramp palette.
const char* const kNewColorLabels[] = {"2 Colors", "16 Colors", "256 colors", "256 colors", "16M Colors"};

// Gives the document and the program-wide palette the same entries, so the two agree after a new
// picture; a null palette is skipped.
void SetPalettes(TChildForm& doc, const TPaletteEntries& entries) {
  for (const HPALETTE& palette : {doc.Palette, ProgramPalette}) {
    if (!palette) continue;
    palette->palPalEntry.assign(entries.begin(), entries.end());
  }
}

}  // namespace

// Callers test for 1 (accepted). The real dialog's other results, such as 0 from Escape, become 2,
// while an answer from RunModal is passed on as it is.
int TMainForm::RunDialog(QDialog& dialog) {
  if (RunModal) return RunModal(dialog);
  return dialog.exec() == 1 ? 1 : 2;
}

// The host takes the settings before the window is constructed on it, and Painting is set before
// the window joins the MDI area and is attached. The Qt parent owns the window, so callers must
// not delete the result.
TChildForm* TMainForm::MakeDocument() {
  documentHost_->TakeSettings();
  auto* doc = new TChildForm(documentHost_.get());
  doc->Painting = paintingHost_;
  MDIClient->addSubWindow(doc);
  AttachDocument(doc);
  return doc;
}

// A failure while showing the window is reported here and goes no further, so the command that
// made the document still runs its remaining steps.
void TMainForm::ApplyMaximizeRule(TChildForm* doc) {
  try {
    ShowDocumentWindow(MDIClient, doc, MaxImage);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TMainForm::FitDocumentWindow(TChildForm* doc, int32_t width, int32_t height, int32_t bottomMargin,
                                  int32_t extraHeight) {
  // The picture beside the side panel, rulers and frame, within the client area (the docked tool
  // box lies outside the area).
  const QSize client = MDIClient->viewport()->size();
  // With a 1200 x 900 client area, the window at 0,0 and a bottom margin of 64, a 640 x 480
  // picture gives min(1190, 776) = 776 by min(836, 580) = 580.
  const int32_t w = std::min(client.width() - doc->x() - 10, 82 + 24 + 30 + width);
  const int32_t h = std::min(client.height() - doc->y() - bottomMargin, 60 + height + 40);
  // The floors of 200 and 150 win over the client area when that is small, and extraHeight is
  // added after both limits.
  doc->resize(std::max(w, 200), std::max(h, 150) + extraHeight);
}

void TMainForm::ShowNewDocument(TChildForm* doc) {
  try {
    doc->UpdateToolState();
  } catch (const std::exception&) {
    // The tool state follows at the next activation.
  }
  ApplyMaximizeRule(doc);
}

// Asks for size, colours and resolution, then builds the document in a fixed order: window, view,
// palettes, first layer, stroke source, window size, colours. Cancelling or a size that does not
// fit returns before a window is made or a setting changed.
void TMainForm::ToolButton1Click() {
  TColor first = 0, second = 0xFFFFFF;
  // Fetched before the dialog opens; black and white stand unless the host replaces them. They are
  // used further down for 16M colours only.
  documentHost_->SwatchColors(first, second);
  TNewForm form(this);
  form.SpinEdit1->setValue(NewWidth);
  form.SpinEdit2->setValue(NewHeight);
  form.ComboBox1->setCurrentIndex(std::clamp(newcolor, 0, 4));
  form.SpinEdit3->setValue(newdpix);
  form.SpinEdit4->setValue(newdpiy);
  if (RunDialog(form) != 1) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct TRestoreCursor {
    ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
  } restore;
  // The dialog leaves the size in pixels; a test's answer may not have pressed OK.
  form.QelBitBtn1Click();
  // A size the memory cannot hold is refused before anything is made; the dialog's last size stays.
  const int32_t width = int32_t(std::trunc(form.SpinEdit1->value()));
  const int32_t height = int32_t(std::trunc(form.SpinEdit2->value()));
  if (!LayersFit(width, height, 1)) {
    ShowAlert("Error", TooLargeText("New"));
    return;
  }
  // A combo box without a selection gives -1, which counts as item 0 and keeps the label lookup
  // within its array. From here on the choices are also the starting values of the next New
  // dialog.
  const int32_t item = std::max(0, form.ComboBox1->currentIndex());
  newcolor = item;
  NewWidth = width;
  NewHeight = height;
  newdpix = form.SpinEdit3->value();
  newdpiy = form.SpinEdit4->value();
  if (item <= 1) brushedge = 255;

  TChildForm* doc = MakeDocument();
  // OK converts the lengths to pixels but leaves CurrentUnits alone, so the chosen unit can still
  // be read here. Only centimetres change the rulers; inches and pixels leave them as constructed.
  if (form.CurrentUnits == 2) {
    doc->RsRulerCorner1->SetUnits(ruCenti);
    doc->RsRuler1->SetUnits(ruCenti);
    doc->RsRuler2->SetUnits(ruCenti);
  }
  doc->setWindowTitle(QString::fromStdString("UNTITLED" + std::to_string(UntitledCount)));
  ++UntitledCount;
  TBitmap32* view = doc->ImgView321->Bitmap();
  view->SetSize(NewWidth, NewHeight);
  view->Clear(OpaqueOfWinColor(PaperColor));
  doc->RsRuler1->SetDPI(newdpix);
  doc->RsRuler2->SetDPI(newdpiy);
  // Item 0 leaves both palettes as they are; 16M colours shares the 256-colour default palette.
  if (item == 1) SetPalettes(*doc, DefaultPalette16);
  if (item == 2 || item == 4) SetPalettes(*doc, DefaultPalette256);
  if (item == 3) SetPalettes(*doc, GreyRampPalette);
  doc->ColorLabelTag = item;
  doc->ColorLabel->setText(kNewColorLabels[item]);
  doc->ColorLabel->setFixedWidth(81);
  // Saved while the document has its blank view but no layer yet; the second SaveUndo below
  // follows once the layer is in place.
  doc->History.SaveUndo();
  if (form.CheckBox1->isChecked()) {
    doc->IsAnimation = 1;
    doc->AniPanel->show();
    doc->AniPanel->Label12->show();
  }
  AddLayer(*doc);
  // The stroke source starts as a copy of the new layer's bitmap, so this must follow AddLayer. It
  // is created only if the context has none yet.
  if (TPaintContext* ctx = doc->PaintContext()) {
    if (!ctx->StrokeSource()) ctx->StrokeSource() = new TBitmap32;
    ctx->StrokeSource()->Assign(doc->ActiveLayer->Bitmap());
    AlphaToGrayscale(SavedAlpha(), *ctx->StrokeSource());
  }
  UpdateToolbarButtons();
  FitDocumentWindow(doc, NewWidth, NewHeight, 64, 0);
  if (DockableForm) DockableForm->show();
  if (item == 4) {
    doc->LeftColor = first;
    doc->RightColor = second;
    documentHost_->SetDrawingColor(dcDocumentLeft, first);
    documentHost_->SetDrawingColor(dcDocumentRight, second);
  }
  doc->SizeLabel->setText(QString::fromStdString(std::to_string(NewWidth) + " x " + std::to_string(NewHeight)));
  doc->SizeLabel->setFixedWidth(81);
  doc->History.SaveUndo();
  documentHost_->UpdateColorButtons();
  ShowNewDocument(doc);
  // Cleared last, so the new picture counts as unmodified whatever the steps above did to the
  // flag.
  doc->Modified = false;
}

// ---------------------------------------------------------------- recent files

size_t TMainForm::RecentFileLimit() const { return size_t(std::clamp(MaxMru, 0, kMaxRecentFiles)); }

// An entry whose file is gone, or whose name is now a folder, is ignored without a message and
// stays in the list. Errors while opening are shown here.
void TMainForm::MRUFileList1MRUItemClick(const std::string& fileName) {
  if (!QFileInfo(QString::fromStdString(fileName)).isFile()) return;
  try {
    OpenImageFile(fileName);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// Reads until the first empty value, so a gap in the numbering ends the list. Of equal names the
// first, and so the newest, is kept.
void TMainForm::LoadRecentFiles() {
  RecentFiles.clear();
  TSettingsSection section(HKEY_CURRENT_USER, kRecentFilesKey, false);
  if (section.IsOpen()) {
    for (int32_t n = 1; n <= kMaxRecentFiles; ++n) {
      const std::string name = section.ReadString("File" + std::to_string(n), "");
      if (name.empty()) break;
      if (std::find(RecentFiles.begin(), RecentFiles.end(), name) == RecentFiles.end()) RecentFiles.push_back(name);
    }
  }
  // Trimmed only after duplicates are dropped, so they use up no places: with a limit of 5, the
  // six values A, A, B, C, D, E still give five entries. A limit of 0 empties the list.
  if (RecentFiles.size() > RecentFileLimit()) RecentFiles.resize(RecentFileLimit());
  RebuildReopenMenu();
}

void TMainForm::SaveRecentFiles() const {
  // The key is deleted first because only the current entries are written: going from five files
  // to three would otherwise leave "File4" and "File5" to be read back next time.
  TRegistryStore::Instance().DeleteKey(HKEY_CURRENT_USER, kRecentFilesKey);
  TSettingsSection section(HKEY_CURRENT_USER, kRecentFilesKey, true);
  for (size_t n = 0; n < RecentFiles.size() && n < RecentFileLimit(); ++n)
    section.WriteString("File" + std::to_string(n + 1), RecentFiles[n]);
}

void TMainForm::RebuildReopenMenu() {
  if (!Reopen1) return;
  Reopen1->clear();
  for (size_t n = 0; n < RecentFiles.size(); ++n) {
    // "&1 name": the number is the entry's key; an "&" of the name is shown as it stands.
    QString text = QString::fromStdString(RecentFiles[n]);
    text.replace('&', "&&");
    // The name goes in last, so a "%1" inside a file name is not taken for a placeholder.
    QAction* a = Reopen1->addAction(QString("&%1 %2").arg(n + 1).arg(text));
    // The action holds its own copy of the name, so it does not depend on RecentFiles keeping its
    // order or contents.
    const std::string name = RecentFiles[n];
    connect(a, &QAction::triggered, this, [this, name] { MRUFileList1MRUItemClick(name); });
  }
  Reopen1->setEnabled(!RecentFiles.empty());
}

}  // namespace brm
