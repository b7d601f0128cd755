// The pen panel's images to paint and fill with, their attributes and the clip-art list.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>
#include <memory>

#include "codecs/format_table.h"
#include "document/child_form.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/main_painting.h"
#include "mainwindow/pen_panel.h"
#include "palettes/clipart_form.h"
#include "palettes/library_form.h"
#include "platform/file_paths.h"
#include "platform/user_paths.h"
#include "raster/bitmap_layer.h"
#include "raster/clipart_file.h"
#include "raster/filters.h"
#include "raster/paint_context.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/folder_chooser.h"
#include "shared/dialogs/size_dialogs.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

// Always row 0 of both image lists, so code that deals with file names starts at row 1.
constexpr const char* kUseCurrentImage = "Use current image";

// The "Use current image" text normally names no file and so fails this test, which is how
// Edit2Change recognises it.
bool IsImageFile(const std::string& name) { return !name.empty() && QFileInfo(QString::fromStdString(name)).isFile(); }

std::string ChosenImageFolder(const std::string& name) {
  return QFileInfo(QString::fromStdString(name)).absolutePath().toStdString();
}

}  // namespace

void TPenPanel::LoadImageLists(const std::vector<std::string>& recent) {
  // Both lists must hold the same rows: ImageListEntries and the trimming in InsertRecentImage
  // look at edit2 alone and take edit3 to match.
  for (QComboBox* list : {edit2, edit3}) {
    // Clearing and refilling would otherwise send change signals for half-built lists.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItem(kUseCurrentImage);
    for (const std::string& name : recent) list->addItem(QString::fromStdString(name));
    list->setCurrentIndex(0);
  }
}

std::vector<std::string> TPenPanel::ImageListEntries() const {
  std::vector<std::string> names;
  for (int i = 1; i < edit2->count(); ++i) names.push_back(edit2->itemText(i).toStdString());
  return names;
}

void TPenPanel::InsertRecentImage(const std::string& name) {
  // A negative maximum counts as 0, which leaves just the "Use current image" row.
  const int32_t limit = std::max(0, form_.MaxMru);
  for (QComboBox* list : {edit2, edit3}) {
    const QSignalBlocker quiet(list);
    // The newest name goes directly below "Use current image", pushing the older ones down.
    list->insertItem(1, QString::fromStdString(name));
  }
  // "Use current image" and at most the recent-file maximum of names.
  while (edit2->count() > limit + 1) {
    for (QComboBox* list : {edit2, edit3}) {
      const QSignalBlocker quiet(list);
      if (list->count() > 1) list->removeItem(list->count() - 1);
    }
  }
}

bool TPenPanel::ChooseImages(const std::string& dialogFilter, std::vector<std::string>& names) {
  return form_.ChoosePictures(false, FileFilter(TFileFilter::PaintImageSelector), dialogFilter, false, names);
}

void TPenPanel::ImageBrowseButtonClick() {
  try {
    std::vector<std::string> names;
    if (!ChooseImages(FileFilter(TFileFilter::PaintImageDialog), names)) return;
    // When several files were chosen the last one becomes the brush image. This relies on a true
    // result coming with at least one name.
    const std::string name = names.back();
    if (!IsImageFile(name)) {
      ShowAlert("Error", "Unable to open file " + name);
      return;
    }
    form_.TMainSettings::ImageDir = ChosenImageFolder(name);
    InsertRecentImage(name);
    {
      // Selecting the row silently keeps change handlers from running; the lines below store the
      // name and load the brush themselves.
      const QSignalBlocker quiet(edit2);
      edit2->setCurrentIndex(1);
    }
    // Remembered even when no document is open, because the fill-style code later loads the brush
    // image from this setting.
    form_.DocumentHost()->Settings().BrushImageText = edit2->currentText().toStdString();
    if (TChildForm* doc = Active()) doc->LoadBrushImage(edit2->currentText().toStdString());
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TPenPanel::SpeedButton27Click() {
  try {
    std::vector<std::string> names;
    if (!ChooseImages(FileFilter(TFileFilter::FillImageDialog), names)) return;
    // Every chosen file is added, and one that cannot be found is reported and passed over.
    // Choosing a, b and c leaves c, b, a in rows 1 to 3 with c selected.
    for (const std::string& name : names) {
      if (!IsImageFile(name)) {
        ShowAlert("Error", "Unable to open file " + name);
        continue;
      }
      form_.TMainSettings::ImageDir = ChosenImageFolder(name);
      InsertRecentImage(name);
      const QSignalBlocker quiet(edit3);
      edit3->setCurrentIndex(1);
    }
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TPenPanel::Edit2Change() {
  TChildForm* doc = Active();
  std::string text = edit2->currentText().toStdString();
  // Any text that is not an existing file is replaced by the window title, not just the "Use
  // current image" entry.
  if (!IsImageFile(text) && doc) {
    // "Use current image": the document's own file, when it has one.
    text = doc->windowTitle().toStdString();
    // Changing the text from inside its own change handler would otherwise call the handler again.
    const QSignalBlocker quiet(edit2);
    edit2->setEditText(QString::fromStdString(text));
  }
  form_.DocumentHost()->Settings().BrushImageText = text;
  // The text is stored in either case but loaded only if it names a file; the title of an untitled
  // document such as "New Pattern 3" is not loaded.
  if (IsImageFile(text) && doc) doc->LoadBrushImage(text);
}

// Fills the dialog from the shared settings and writes them back only when it is accepted. The
// result tells the caller whether anything may have changed, so ImageAdvBtnClick knows when to
// load the brush image again.
bool TPenPanel::RunImageAttributes() {
  TDocumentSettings& s = form_.DocumentHost()->Settings();
  TmergeImageForm dialog(&form_);
  dialog.SpinEdit1->setValue(s.MergeStartX);
  dialog.SpinEdit2->setValue(s.MergeStartY);
  dialog.CheckBox1->setChecked(s.MergeEmboss);
  dialog.CheckBox2->setChecked(s.MergeTint);
  dialog.TrackBar1->setValue(s.MergeIntensity);
  QRadioButton* placements[] = {dialog.RadioButton1, dialog.RadioButton2, dialog.RadioButton3, dialog.RadioButton4};
  // A stored placement outside 0 to 3 would index past the array, so 7 selects the last button and
  // -1 the first.
  placements[std::clamp(s.MergePlacement, 0, 3)]->setChecked(true);
  if (form_.RunDialog(dialog) != 1) return false;
  for (int32_t i = 0; i < 4; ++i)
    if (placements[i]->isChecked()) s.MergePlacement = i;
  s.MergeStartX = dialog.SpinEdit1->value();
  s.MergeStartY = dialog.SpinEdit2->value();
  s.MergeEmboss = dialog.CheckBox1->isChecked();
  s.MergeTint = dialog.CheckBox2->isChecked();
  s.MergeIntensity = dialog.TrackBar1->value();
  return true;
}

void TPenPanel::ImageAdvBtnClick() {
  if (!RunImageAttributes()) return;
  if (TChildForm* doc = Active()) doc->LoadBrushImage(edit2->currentText().toStdString());
}

void TPenPanel::SpeedButton28Click() { RunImageAttributes(); }

// ---------------------------------------------------------------- clip art

void TPenPanel::loadclipart() {
  QListWidget* list = form_.listbox1;
  list->clear();
  QDir dir(QString::fromStdString(form_.ClipArtDir));
  // The empty name is tested separately because QDir takes it as the current folder, which would
  // list unrelated pictures.
  if (!form_.ClipArtDir.empty() && dir.exists()) {
    const QStringList all = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : all)
      if (name.endsWith(".bmp", Qt::CaseInsensitive))
        list->addItem(QString::fromStdString(form_.ClipArtDir + "/") + name);
  }
  if (list->count() > 0) list->setCurrentRow(0);
}

void TPenPanel::listbox1Click() {
  QListWidget* list = form_.listbox1;
  TMainDocumentHost* host = form_.DocumentHost();
  if (!list->currentItem()) return;
  const std::string name = list->currentItem()->text().toStdString();
  // Read into a local picture first, so the stamp, the index and the document change only after
  // the whole file has loaded.
  TBitmap32 picture;
  try {
    ReadClipArt(name, picture);
  } catch (const std::exception& e) {
    // A clip-art file that cannot be read leaves the current stamp as it was.
    ShowExceptionMessage(e);
    return;
  }
  form_.PutCurrentStamp(picture);
  // Remembered for SpeedButton42Click, which opens the file at this index rather than the selected
  // row.
  form_.ClipArtIndex = list->currentRow();
  if (TChildForm* doc = Active()) {
    if (TPaintContext* ctx = doc->PaintContext()) {
      // The context may have no stamp bitmap yet, so it is created through the pointer that
      // StampImage() exposes.
      if (!ctx->StampImage()) ctx->StampImage() = new TBitmap32;
      ctx->StampImage()->Assign(&picture);
    }
    if (doc->StampOverlay) {
      doc->StampOverlay->Bitmap()->Assign(&picture);
      doc->StampOverlay->SetVisible(true);
    }
    doc->StampChosen = true;
    doc->RepaintView();
  }
  host->StampInverted(picture);
  PaintBox1->update();
}

void TPenPanel::MVSpeedButton1Click() {
  if (!AskYesNo("Add Brush", "Are you sure you want to add this brush to the brush list?")) return;
  TChildForm* doc = Active();
  TPaintContext* ctx = doc ? doc->PaintContext() : nullptr;
  const TBitmap32* stamp = ctx ? ctx->StampImage() : nullptr;
  // The file is reserved only when there is a stamp to write, and removed again when writing fails,
  // so that the list never holds an empty entry.
  if (!stamp || stamp->Empty()) return;
  // Stays empty until CreateUniqueFile has reserved a file, which lets the catch block tell
  // whether there is one to remove.
  std::string fileName;
  try {
    const std::string folder = UserDataDir() + "/ClipArt";
    QDir().mkpath(QString::fromStdString(folder));
    if (!CreateUniqueFile(folder, "bmp", fileName)) return;
    WriteClipArt(fileName, *stamp);
    form_.listbox1->addItem(QString::fromStdString(fileName));
    // The new brush is the last row, so count - 1 selects it.
    form_.listbox1->setCurrentRow(form_.listbox1->count() - 1);
  } catch (const std::exception&) {
    if (!fileName.empty()) QFile::remove(QString::fromStdString(fileName));
  }
}

void TPenPanel::MVSpeedButton2Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The wait cursor is restored when the function returns, including after a No or with nothing
  // selected.
  struct TRestoreCursor {
    ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
  } restore;
  QImage picture;
  // Shows the current stamp beside the question; without a document or a preview the picture stays
  // empty.
  if (Active() && form_.DocumentHost()->StampPreviewBitmap())
    form_.DocumentHost()->StampPreviewBitmap()->AssignTo(picture);
  if (!AskYesNoPicture("Delete Brush", "Are you sure you want to delete this brush?", &picture)) return;
  QListWidget* list = form_.listbox1;
  const int row = list->currentRow();
  if (row < 0) return;
  // A file that cannot be deleted is still taken off the list.
  QFile::remove(list->item(row)->text());
  // takeItem only detaches the item and hands it to the caller, so it must be deleted here.
  delete list->takeItem(row);
  // The first remaining picture becomes the current stamp. When the list is now empty, the
  // previous stamp is left in place.
  if (list->count() > 0) {
    list->setCurrentRow(0);
    listbox1Click();
  }
  PaintBox1->update();
}

void TPenPanel::SpeedButton40Click() {
  // The pop-up prepares the chosen pictures into a stamp list and a preview of its own; the main
  // window's stamp list and preview take them afterwards.
  TLayerCollection layers;
  auto* preview = new TBitmapLayer(&layers);
  TStampList stamps;
  TClipArtTarget target;
  target.listbox1 = form_.listbox1;
  target.Bitmap32List2 = &stamps;
  target.StampPreviewLayer = preview;
  target.ClipArtIndex = &form_.ClipArtIndex;
  target.ActiveDocument = Active();
  target.ClipArtDir = form_.ClipArtDir;
  // Declared after the stamp list and the layers that its target points to, so it is destroyed
  // before them.
  TClipartform popup(&form_, target);
  int result;
  if (RunClipartPopup) {
    result = RunClipartPopup(popup);
  } else {
    // Places the pop-up directly under the button, with their left edges in line.
    const QPoint at = SpeedButton40->mapToGlobal(QPoint(0, SpeedButton40->height()));
    result = popup.Popup(at.x(), at.y());
  }
  // An empty list means no pictures were prepared, and the main window keeps its present stamps.
  if (!stamps.Items.empty()) {
    form_.TakeStamps(stamps);
    // The preview shows the pop-up's own preview picture.
    form_.DocumentHost()->StampInverted(*preview->Bitmap());
  }
  // Result 3 goes on to choose another clip-art folder and 4 opens the stamp options; other
  // results need nothing more.
  if (result == 3) {
    PaintBox1Click();
  } else if (result == 4) {
    TPaintingOptions& options = form_.PaintingHost()->Options();
    TStamprefForm dialog(&form_, options, form_.TabletPresent);
    // Nothing is copied back here: storing the choices is left to OkClick, which is called only
    // after acceptance.
    if (form_.RunDialog(dialog) == 1) dialog.OkClick();
  }
  PaintBox1->update();
}

void TPenPanel::SpeedButton42Click() {
  QListWidget* list = form_.listbox1;
  // The index was saved earlier and the list may have become shorter since: index 7 in a list of 5
  // rows is ignored.
  if (form_.ClipArtIndex < 0 || form_.ClipArtIndex >= list->count()) return;
  const std::string name = list->item(form_.ClipArtIndex)->text().toStdString();
  // The file may have been deleted or moved since the list was filled.
  if (!IsImageFile(name)) return;
  try {
    form_.OpenImageFile(name);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TPenPanel::PaintBox1Click() {
  // Starts the chooser at the present folder. Working on a copy leaves ClipArtDir unchanged when
  // the choice is cancelled.
  std::string folder = form_.ClipArtDir;
  const bool chosen = ChooseFolder ? ChooseFolder("Select a New ClipArt Directory", folder)
                                   : SelectFolder("Select a New ClipArt Directory", folder, false, true, true, false);
  if (!chosen) return;
  // Must be set before loadclipart, which reads the folder from ClipArtDir.
  form_.ClipArtDir = folder;
  loadclipart();
}

}  // namespace brm
