/*
 * Lets the user gather picture files, choose type, colours, dithering and folder, and convert them
 * all in one run. The combo boxes are filled from the conversion tables in order, so their indexes
 * pass straight into the run's settings. The choice of type decides which other choices stay
 * enabled. The convert command copies list and settings into a run on another thread, then loops
 * here, letting events through and updating the progress window until the run ends. Button
 * handlers report exceptions in a message instead of letting them reach Qt.
 */
#include "publish/batch/convert_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>

#include "codecs/format_table.h"
#include "files/browsers/browser_host.h"
#include "files/browsers/skinned_dialogs.h"
#include "platform/exceptions.h"
#include "platform/file_names.h"
#include "platform/file_write.h"
#include "publish/album/album_builder.h"
#include "publish/batch/batch_convert.h"
#include "shared/controls/tree_file_list.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/folder_chooser.h"
#include "shared/dialogs/progress.h"
#include "shared/help_routing.h"
#include "shared/settings_section.h"
#include "shared/shared_routines.h"

namespace brm {

namespace fs = std::filesystem;

namespace {

// Keeps the array's order, because the box's current index is later used as an index into the same
// table. The box has no parent yet; the layout it is added to gives it one.
QComboBox* FixedList(const char* const* items, size_t count) {
  auto* box = new QComboBox;
  for (size_t i = 0; i < count; ++i) box->addItem(items[i]);
  return box;
}

std::string EditText(const QLineEdit* edit) { return edit->text().toStdString(); }

// The name with its extension replaced, as the progress window shows it.
std::string WithExtension(const std::string& path, const std::string& ext) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "/a.b/pic" with ".PNG" becomes
  // "/a.b/pic.PNG", not "/a.PNG".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
  return path.substr(0, dot) + ext;
}

}  // namespace

TConvertForm::TConvertForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Convert");
  setModal(true);
  resize(582, 427);
  auto* outer = new QHBoxLayout(this);
  auto* left = new QGridLayout;
  outer->addLayout(left, 1);
  left->addWidget(new QLabel("Graphics to convert:"), 0, 0, 1, 2);
  backuplist = new TspSkinTreeFileList;
  backuplist->Sorted = true;
  // Several items can be selected together, and Delete then removes them all.
  backuplist->setSelectionMode(QAbstractItemView::ExtendedSelection);
  backuplist->SetFileDetails(fdsName);
  backuplist->SetTextCase(tcLowerCase);
  backuplist->ClearItems();  // the list holds only the files added, never a folder's listing
  backuplist->OnDrawItem = [this](QPainter& p, int32_t i, const QRect& r, bool selected) {
    backuplistDrawItem(p, i, r, selected);
  };
  left->addWidget(backuplist, 1, 0, 1, 2);
  left->addWidget(new QLabel("Convert all images to file type of:"), 2, 0);
  ComboBox1 = FixedList(kConvertFileTypes, std::size(kConvertFileTypes));
  left->addWidget(ComboBox1, 2, 1);
  left->addWidget(new QLabel("Convert all images to resolution of:"), 3, 0);
  ComboBox2 = FixedList(kConvertColourChoices, std::size(kConvertColourChoices));
  left->addWidget(ComboBox2, 3, 1);
  left->addWidget(new QLabel("Destination Directory in which to store converted images:"), 4, 0, 1, 2);
  SplitEdit = new QLineEdit;
  BrowseButton = new QToolButton;
  BrowseButton->setText("...");
  auto* destination = new QHBoxLayout;
  destination->addWidget(SplitEdit, 1);
  destination->addWidget(BrowseButton);
  left->addLayout(destination, 5, 0, 1, 2);
  left->addWidget(new QLabel("Dither images of different resolutions using:"), 6, 0);
  ComboBox3 = FixedList(kConvertDitherChoices, std::size(kConvertDitherChoices));
  left->addWidget(ComboBox3, 6, 1);
  CheckBox1 = new QCheckBox("Convert all images to the palette of the first image in the list");
  left->addWidget(CheckBox1, 7, 0, 1, 2);

  auto* right = new QVBoxLayout;
  outer->addLayout(right);
  BitBtn1 = new QPushButton("Add");
  BitBtn2 = new QPushButton("Delete");
  ClearButton = new QPushButton("&Clear");
  FindButton = new QPushButton("Convert");
  // Enter in the dialog presses Convert unless another button takes it.
  FindButton->setDefault(true);
  CancelButton = new QPushButton("Close");
  HelpButton = new QPushButton("&Help");
  for (QPushButton* b : {BitBtn1, BitBtn2, ClearButton}) right->addWidget(b);
  right->addStretch(1);
  for (QPushButton* b : {FindButton, CancelButton, HelpButton}) right->addWidget(b);

  // Qt does not support exceptions leaving a slot, so each handler is wrapped. The inner lambda
  // copies this and the handler pointer, so it stays valid after the constructor's local wrapper
  // is gone.
  const auto guarded = [this](void (TConvertForm::*handler)()) {
    return [this, handler] {
      try {
        (this->*handler)();
      } catch (const std::exception& e) {
        ShowExceptionMessage(e);
      }
    };
  };
  connect(BitBtn1, &QPushButton::clicked, this, guarded(&TConvertForm::BitBtn1Click));
  connect(BitBtn2, &QPushButton::clicked, this, guarded(&TConvertForm::BitBtn2Click));
  connect(ClearButton, &QPushButton::clicked, this, guarded(&TConvertForm::ClearButtonClick));
  connect(BrowseButton, &QToolButton::clicked, this, guarded(&TConvertForm::BrowseButtonClick));
  connect(FindButton, &QPushButton::clicked, this, guarded(&TConvertForm::FindButtonClick));
  connect(HelpButton, &QPushButton::clicked, this, guarded(&TConvertForm::HelpButtonClick));
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // The activated signal comes from the user's choice, not from setCurrentIndex. Code that sets an
  // index must therefore update the enabled states itself, as FormCreate does.
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });

  // Both choosers are plain function members, so they can be replaced after construction without
  // touching the click handlers.
  ChooseFile = [this](TFileRequest& request) { return RunFileRequest(this, request); };
  ChooseFolder = [](const std::string& caption, std::string& folder) {
    return SelectFolder(caption, folder, false, true, true, true);
  };
  // Comes last because it works on the combo boxes and the controls they enable, which must all
  // exist by now.
  FormCreate();
}

TConvertForm::~TConvertForm() = default;

void TConvertForm::FormCreate() {
  ComboBox1->setCurrentIndex(0);  // "BMP"
  ComboBox2->setCurrentIndex(3);  // "16 Million Colors"
  ComboBox3->setCurrentIndex(0);  // "No Dither"
  // Brings the enabled states in line with the indexes just set: BMP at 16 million colours leaves
  // dithering disabled.
  ComboBox1Change();
}

// Appends the paths in the order given, without looking for duplicates here. A skipped path does
// not end the loop, and it is reported only when checkExists is set.
void TConvertForm::AddFiles(const std::vector<std::string>& paths, bool checkExists) {
  std::error_code ec;
  for (const std::string& path : paths) {
    // A "|" or a line break would split the list's item text.
    if (!IsListablePath(path) || (checkExists && !fs::is_regular_file(path, ec))) {
      if (checkExists) ShowAlert("Error", "Unable to open file " + path);
      continue;
    }
    backuplist->AddItem('G', path, 8, 0, 0, 0, 0, 0);
  }
}

// The order matters to the run: with the common palette, the first path returned supplies the
// palette for the rest.
std::vector<std::string> TConvertForm::Files() const {
  std::vector<std::string> out;
  for (int32_t i = 0; i < backuplist->Count(); ++i) out.push_back(backuplist->GetItemPath(i));
  return out;
}

void TConvertForm::BitBtn1Click() {
  TFileRequest request;
  // The request carries two sets of fields, one for the program's own selector and one for the
  // picture dialog, since either may end up answering it.
  request.Caption = request.DialogTitle = "Select an Image";
  request.InitialDir = request.DialogInitialDir = BrowserHost().ImageDir();
  request.Filter = FileFilter(TFileFilter::ConvertSelector);
  request.DialogFilter = FileFilter(TFileFilter::ConvertDialog);
  request.PictureDialog = true;
  request.DialogMultiSelection = true;
  // Cancelling leaves the list as it was.
  if (!ChooseFile || !ChooseFile(request)) return;
  if (request.FromDialog) {
    // The picture dialog's files that no longer exist are passed over silently.
    std::vector<std::string> existing;
    std::error_code ec;
    for (const std::string& f : request.Files)
      if (fs::is_regular_file(f, ec)) existing.push_back(f);
    // Existence was checked just above, so the second check and its message are turned off.
    AddFiles(existing, false);
  } else {
    AddFiles(request.Files, true);
  }
}

// Deletes while searching. With items 1 and 2 selected, deleting 1 moves the other into place 1,
// so going on from info.Index + 1 would pass it over.
void TConvertForm::BitBtn2Click() {
  int32_t index = 0;
  TspskinItemInfo info;
  while (backuplist->NextSelectedFile(index, info)) {
    backuplist->DeleteItem(info.Index);
    index = info.Index;  // the next selected item has moved up into this place
  }
}

void TConvertForm::ClearButtonClick() { backuplist->ClearItems(); }

void TConvertForm::BrowseButtonClick() {
  // The current text goes in as the starting folder, and the field changes only if the chooser
  // reports a choice.
  std::string folder = EditText(SplitEdit);
  if (ChooseFolder && ChooseFolder("Select a directory", folder)) SplitEdit->setText(QString::fromStdString(folder));
}

void TConvertForm::HelpButtonClick() { ApplicationHelpContext(910); }

void TConvertForm::ComboBox1Change() {
  // Everything is enabled first, so that limits set by the previous type do not linger; the
  // branches below then disable what the new type rules out.
  for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, ComboBox2, ComboBox3, SplitEdit, BrowseButton})
    w->setEnabled(true);
  const QString type = ComboBox1->currentText();
  if (type == "GIF") {
    // A GIF is fixed at 256 colours, but dithering stays available because colours are still
    // reduced.
    ComboBox2->setCurrentIndex(2);  // "256 Colors"
    ComboBox2->setEnabled(false);
  } else if (type == "JPG") {
    // Full colour means no reduction, so dithering has nothing to act on. Its index is kept while
    // disabled, which does no harm: the conversion reads it only when reducing colours.
    ComboBox2->setCurrentIndex(3);  // "16 Million Colors"
    ComboBox2->setEnabled(false);
    ComboBox3->setEnabled(false);
  } else {
    // After a switch from GIF to BMP the colour box still shows 256 colours, so dithering stays
    // enabled; index 3, full colour, disables it.
    ComboBox3->setEnabled(ComboBox2->currentIndex() != 3);
  }
}

void TConvertForm::ComboBox2Change() { ComboBox3->setEnabled(ComboBox2->currentIndex() != 3); }

void TConvertForm::backuplistDrawItem(QPainter& painter, int32_t index, const QRect& rect, bool selected) {
  backuplist->DrawFileItem(painter, index, rect, selected);
}

void TConvertForm::FindButtonClick() {
  // The progress loop below processes events, so this command could be entered again while a run
  // is under way.
  if (converting_) return;
  // Without a stored value the case is 2. Only 0 gives lower-case extensions; other values give
  // upper case.
  int32_t nameCase = 2;
  {
    TSettingsSection section(HKEY_CURRENT_USER, PictureDialogSettingsPath, false);
    nameCase = section.ReadInteger("FileNameCase", 2);
  }
  // A copy of the paths, so the run does not depend on the list control while it works.
  const std::vector<std::string> files = Files();
  if (files.empty()) {
    ShowAlert("Convert Image Error", "No files have been selected.\rTo add files, simply select the PLUS(+) button.");
    return;
  }
  const std::string destination = EditText(SplitEdit);
  // A folder that cannot be made ends the command here, before anything is converted.
  if (destination.empty() || !MakeDirectories(destination, 0777)) {
    ShowAlert("Error", "Unable to open file " + destination);
    return;
  }

  TConvertSettings settings;
  settings.FileType = ComboBox1->currentIndex();
  settings.Colours = ComboBox2->currentIndex();
  settings.Dither = ComboBox3->currentIndex();
  settings.CommonPalette = CheckBox1->isChecked();
  settings.UpperCaseExtension = nameCase != 0;
  settings.Destination = destination;
  settings.PaperColor = BrowserHost().PaperColor();
  // Used only for the progress text; the run builds its file names itself by the same rule.
  const std::string ext = "." + (settings.UpperCaseExtension ? std::string(kConvertFileTypes[settings.FileType])
                                                             : LowerText(kConvertFileTypes[settings.FileType]));

  // The list and the buttons stay as they are until the run ends; the progress window's Stop
  // is the way out meanwhile.
  converting_ = true;
  // The controls left out of this list may still be changed during the run without effect on it,
  // because the settings have already been copied.
  const std::vector<QWidget*> busy = {FindButton, CancelButton, BitBtn1, BitBtn2, ClearButton};
  for (QWidget* w : busy) w->setEnabled(false);
  // Restores the buttons and the flag on every way out, exceptions included. It is declared before
  // the progress window and the run, so it is destroyed after them: the run has stopped and its
  // thread has been joined before the buttons come back.
  struct TBack {
    TConvertForm* form;
    std::vector<QWidget*> widgets;
    ~TBack() {
      for (QWidget* w : widgets) w->setEnabled(true);
      form->converting_ = false;
    }
  } back{this, busy};
  auto progress = std::make_unique<TProgressReport>(this);
  // One step per file, matching the count from Done().
  progress->ProgressBar->setMaximum(int(files.size()));
  progress->ProgressBar->setValue(0);
  TConvertRun run(files, settings);
  run.Start();
  int32_t shown = 0;
  for (bool ended = false; !ended;) {
    if (OnProgress) OnProgress(*progress);
    // Stopping does not leave the loop: files being written are finished first, and the window
    // stays up until WaitFor reports the end. Repeating the call on later passes only sets the
    // same flag.
    if (progress->Cancelled) run.Stop();
    // Several files may finish between two looks; the bar then jumps, say from 3 to 7, and only
    // the latest name is shown.
    if (const int32_t done = run.Done(); done != shown) {
      shown = done;
      progress->ProgressBar->setValue(done);
      progress->ShowProgress("Progress", "Converting: " + WithExtension(run.LastSource(), ext));
    }
    progress->ProcessMessages();
    // Waiting up to 30 ms paces the loop, so it neither spins nor leaves the window unresponsive
    // for long, and it returns early when the run ends.
    ended = run.WaitFor(30);
  }
  // The progress window goes away before any message is shown.
  progress.reset();
  // Safe to read without a lock only now that WaitFor has returned true. An exception_ptr has to
  // be rethrown to get at its message.
  if (const std::exception_ptr error = run.Error()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
    return;
  }
  // A run the user stopped ends without a message, and the files already written stay in the
  // folder.
  if (run.Stopped()) return;
  ShowAlert("Group Conversion", "Your files have been coverted and now reside in\r" + destination);
}

}  // namespace brm
