// The selector dialog's navigation: folders, favourites, the name and filter boxes, the buttons,
// and its keys.
#include "files/browsers/selector_dialog.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "codecs/picture_io.h"
#include "files/browsers/browser_host.h"
#include "files/browsers/favorites_editor.h"
#include "files/browsers/program_icon_walk.h"
#include "files/browsers/qt_text.h"
#include "files/browsers/search_dialogs.h"
#include "files/browsers/selector_dialog_parts.h"
#include "files/icon_program.h"
#include "files/icons/ani_reader.h"
#include "files/icons/icon_decode.h"
#include "files/icons/icon_extract.h"
#include "platform/alerts.h"
#include "platform/stream.h"
#include "platform/user_paths.h"
#include "raster/color32.h"
#include "shared/controls/header_control.h"
#include "shared/controls/image_frame.h"
#include "shared/controls/line_edit_text.h"
#include "shared/controls/tree_file_list.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/preview_dialog.h"
#include "shared/help_routing.h"
#include "shared/settings_section.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

using browser_text::Q;
using browser_text::S;
using selector_parts::kMyDocuments;
using selector_parts::kMyPictures;
using selector_parts::kRootItem;
using selector_parts::kUpItem;
using selector_parts::MakeCurrent;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Navigation

std::string TSelectorDialog::ListFolder() const { return TreeFileList1->Directory(); }

// Both views give the same kind letters, so callers need not ask which view is shown. The handlers
// here treat 'H' as a file; double-clicking 'D' leads to the root folder, and 'E', 'F' and 'G'
// lead to the row's own path.
char TSelectorDialog::ItemKind(int32_t i) const {
  return TreeFileList1->TreeView ? TreeFileList1->GetTreeItemKind(i) : TreeFileList1->GetItemKind(i);
}

// The tree view must drop its rows and go back to level 0 before it moves, or the new folder would
// be added to the rows of the old one. The plain list needs only the new folder.
void TSelectorDialog::MoveListTo(const std::string& folder) {
  if (TreeFileList1->TreeView) {
    TreeFileList1->ClearItems();
    TreeFileList1->TreeLevel = 0;
    TreeFileList1->ChangeMaskAndDirectory("", folder);
  } else {
    TreeFileList1->SetDirectory(folder);
  }
}

void TSelectorDialog::ComboBox1Change() {
  if (Showing) return;
  std::string t = S(ComboBox1->currentData().toString());
  // The folder is read before the tree is cleared, because the "up" item below is worked out from
  // it.
  const std::string current = ListFolder();
  if (TreeFileList1->TreeView) {
    TreeFileList1->ClearItems();
    TreeFileList1->TreeLevel = 0;
  }
  // The closing slash goes before the parent is taken, so "/usr/lib/" is cut as "/usr/lib"; the
  // size test keeps "/" itself whole. A key that matches none of the four special items is used as
  // a path as it stands.
  if (t == kUpItem)
    t = ExtractDir(current.size() > 1 && current.back() == '/' ? current.substr(0, current.size() - 1) : current);
  else if (t == kRootItem)
    t = "/";
  else if (t == kMyDocuments)
    t = UserDocumentsFolder();
  else if (t == kMyPictures)
    t = UserPicturesFolder();
  // The host has one drive, so a drive item never leads to another drive's remembered folder.
  TreeFileList1->SetDirectory(t);
  // The box takes the folder the list reports after the move, not the requested text.
  LocationBox->setText(Q(ListFolder()));
  MakeCurrent(t);
}

void TSelectorDialog::ComboBox2Change() {
  const int index = ComboBox2->currentIndex();
  if (index < 0) return;
  if (TreeFileList1->TreeView) {
    TreeFileList1->ClearItems();
    TreeFileList1->TreeLevel = 0;
  }
  // The folder is tested and used as stored: the file system tells names apart by case.
  const std::string folder = FavoriteFolder(S(ComboBox2->itemData(index).toString()));
  if (!DirExists(folder)) return;
  MoveListTo(folder);
  LocationBox->setText(Q(folder));
}

// The tag is a position in ComboBox2, captured when the menu action was made, so it is checked
// against the present count first. The folder is tested before the list is touched: a favourite
// whose folder is gone changes nothing.
void TSelectorDialog::FavoriteMenuClick(int32_t tag) {
  if (tag < 0 || tag >= ComboBox2->count()) return;
  const std::string folder = FavoriteFolder(S(ComboBox2->itemData(tag).toString()));
  if (!DirExists(folder)) return;
  MoveListTo(folder);
  LocationBox->setText(Q(folder));
}

void TSelectorDialog::AddToFavoritesClick() {
  const std::string folder = ListFolder();
  // Closing slashes are dropped only to find the name: "/srv/art/" gives the name "art" and the
  // entry "art|/srv/art/". The root has no name, so its entry is "|/".
  std::string trimmed = folder;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::string name = trimmed == "/" ? std::string() : FileNamePart(trimmed);
  const std::string entry = name + "|" + folder;
  ComboBox2->addItem(Q(UpperText(name)), Q(entry));
  // Taken after addItem, so that it is the new entry's own position: with four entries the tag is
  // 3.
  const int32_t tag = ComboBox2->count() - 1;
  QAction* item = FavoriteFolders1->addAction(Q(name));
  connect(item, &QAction::triggered, this, [this, tag] { FavoriteMenuClick(tag); });
  try {
    // The whole list is written again, Dir0 up to DirCount - 1. If that fails the error is shown,
    // and the new favourite still stays in the combo box and the menu.
    TSettingsSection section(HKEY_CURRENT_USER, SelectorSettingsPath, true);
    section.WriteInteger("DirCount", ComboBox2->count());
    for (int n = 0; n < ComboBox2->count(); ++n)
      section.WriteString("Dir" + std::to_string(n), S(ComboBox2->itemData(n).toString()));
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TSelectorDialog::SpeedButton2Click() {
  EditFavorites(2);
  ReloadFavorites(false, false);
}

void TSelectorDialog::LocationBoxExit() {
  // Counted before any early return, so that OkButtonClick can tell whether moving the focus has
  // already run this handler.
  ++locationExits_;
  const std::string text = S(LocationBox->text());
  if (text == ListFolder()) return;
  std::string mask, folder = text;
  if (HasWildcard(text)) {
    mask = FileNamePart(text);
    folder = ExtractDir(text);
  }
  // Any result but 0 means the list refused the place. The focus then goes back to the box, and
  // neither the folder combo box nor the filter box is changed.
  if (TreeFileList1->ChangeMaskAndDirectory(mask, folder) != 0) {
    ShowAlert("Invalid Location",
              text + " is not a valid location!\rA location must point to an existing DOS directory.");
    LocationBox->setFocus();
    return;
  }
  MakeCurrent(ListFolder());
  if (!mask.empty()) SetTextFromStart(FilterBox, Q(mask));
}

void TSelectorDialog::UpOneLevelClick() {
  TreeFileList1->SetDirectory("..");
  LocationBox->setText(Q(ListFolder()));
}

// Accepts a file or moves to a folder, depending on the row's kind; a kind not named here does
// nothing.
void TSelectorDialog::TreeFileList1DblClick() {
  TspSkinTreeFileList* list = TreeFileList1;
  const int32_t i = list->ItemIndex();
  if (i < 0) return;
  const char kind = ItemKind(i);
  if (kind == 'H') {
    const std::string path = list->GetItemPath(i);
    // The save selector works with the bare name, which FNameChange would cut the path down to
    // anyway; the open selector keeps the full path.
    SetNameBox(SaveMode ? FileNamePart(path) : path);
    done(mrOk);
  } else if (kind == 'D') {
    if (list->TreeView) {
      list->ClearItems();
      list->TreeLevel = 0;
    }
    const std::string target = "/";
    list->SetDirectory(target);
    MakeCurrent(target);
    LocationBox->setText(Q(SaveMode ? target : ListFolder()));
  } else if (kind == 'E' || kind == 'F' || kind == 'G') {
    const std::string path = list->GetItemPath(i);
    // The row's level has to be read before SetDirectory changes the rows: a 'G' row at level 2
    // sets the level for its contents to 3.
    if (list->TreeView && kind == 'G') list->TreeLevel = list->GetItemLevel(i) + 1;
    if (path.empty()) return;
    list->SetDirectory(path);
    LocationBox->setText(Q(ListFolder()));
    MakeCurrent(path);
    // With multiple selection in the tree, the current row moves on to the one after the opened
    // folder; the test leaves it alone when the folder is the last row.
    if (list->TreeView && MultiSelect && i + 1 < list->Count()) list->SetItemIndex(i + 1);
  }
}

void TSelectorDialog::TreeViewBtnClick() {
  TspSkinTreeFileList* list = TreeFileList1;
  // Painting is held back while the rows are cleared and rebuilt, so the half-built tree is not
  // drawn. TreeView has to be set before BuildTree.
  list->setUpdatesEnabled(false);
  list->ClearItems();
  list->TreeView = true;
  NormViewBtn->show();
  TreeViewBtn->hide();
  list->BuildTree();
  list->setUpdatesEnabled(true);
  ApplyDrives(CheckBox1->isChecked());
}

void TSelectorDialog::NormViewBtnClick() {
  // Rows and level are cleared while the list is still a tree; only then does the flag change, so
  // that RereadDirectory fills a plain list.
  TreeFileList1->ClearItems();
  TreeFileList1->TreeLevel = 0;
  TreeFileList1->TreeView = false;
  ApplyDrives(CheckBox1->isChecked());
  TreeFileList1->RereadDirectory();
  TreeViewBtn->show();
  NormViewBtn->hide();
}

// Applies the chosen file type. In save mode, an item with the masks "*.bmp" and the extension
// ".BMP" turns the name "photo.png" into "photo.BMP" and brings the matching option tab forward.
void TSelectorDialog::FilterListChange() {
  const int index = FilterList->currentIndex();
  if (index < 0) return;
  const TSelectorFilterItem item = SplitFilterItem(S(FilterList->itemData(index).toString()));
  SetTextFromStart(FilterBox, Q(item.Masks));
  if (!SaveMode) return;
  const std::string box = S(FName->text());
  // Both extensions are compared in upper case, so "photo.bmp" keeps its spelling under ".BMP".
  // While Showing is set, the name already in the box is not altered.
  if (!Showing && !box.empty() && UpperExtension(box) != UpperText(item.Extension))
    SetNameBox(ReplaceExtension(box, item.Extension));
  SelectTabOfExtension(item.Extension);
}

void TSelectorDialog::FilterBoxChange() {
  const std::string mask = S(FilterBox->text());
  // An emptied box leaves the last mask in force.
  if (mask.empty()) return;
  TreeFileList1->SetFileMask(mask);
}

void TSelectorDialog::SetNameBox(const std::string& text) {
  FName->setText(Q(text));
  // The length is counted on the box's own text, in Qt's characters and not in bytes: "a.bmp"
  // gives position 4, and an empty text stays at 0.
  FName->setCursorPosition(std::max(0, int(FName->text().size()) - 1));
}

std::string TSelectorDialog::ResolveInLocation(const std::string& name) const {
  // A name with any "/" in it counts as a path and is returned unchanged; only a bare name is
  // joined to the Location box's text.
  return name.find('/') != std::string::npos ? name : JoinPath(S(LocationBox->text()), name);
}

void TSelectorDialog::FNameChange() {
  // Text set from in here, directly or by way of the tabs, can signal another change; the flag
  // makes such a nested call return at once.
  if (inNameChange_) return;
  inNameChange_ = true;
  std::string text = S(FName->text());
  // A mask typed into the box clears it.
  if (!text.empty() && text[0] == '*') text.clear();
  // The save selector keeps the name alone and follows its extension with the tabs.
  if (SaveMode) {
    text = FileNamePart(text);
    // The tab found has this very extension as its own, so TabSet1Change only brings up the page
    // and does not rewrite the name.
    SelectTabOfExtension(FileExtension(text));
  }
  // Delete needs an existing file.
  if (AllowDelete) SpeedButton1->setEnabled(!text.empty() && FileExistsAny(ResolveInLocation(text)));
  // The name takes the chosen case.
  if (UpperCase2->isChecked())
    text = UpperText(text);
  else if (LowerCase2->isChecked())
    text = LowerText(text);
  // QLineEdit puts the caret at the end on setText, which would disturb typing in the middle of a
  // name. So the text is written only when it really changed, and the caret is put back.
  if (text != S(FName->text())) {
    const int caret = FName->cursorPosition();
    FName->setText(Q(text));
    FName->setCursorPosition(std::min(caret, int(text.size())));
  }
  inNameChange_ = false;
}

void TSelectorDialog::TextCaseClick(QAction* item) {
  // The four actions work as one group: the clicked one is checked and the others are cleared. The
  // last branch below stands for CapitalizedFirstLetter1.
  for (QAction* a : {Normal1, UpperCase1, LowerCase1, CapitalizedFirstLetter1}) a->setChecked(a == item);
  if (item == Normal1)
    TreeFileList1->SetTextCase(tcNone);
  else if (item == UpperCase1)
    TreeFileList1->SetTextCase(tcUpperCase);
  else if (item == LowerCase1)
    TreeFileList1->SetTextCase(tcLowerCase);
  else
    TreeFileList1->SetTextCase(tcAuto);
}

void TSelectorDialog::FileNameCaseClick(QAction* item) {
  // The marks must be set first, because FNameChange reads UpperCase2 and LowerCase2 to choose the
  // case.
  for (QAction* a : {Normal2, UpperCase2, LowerCase2}) a->setChecked(a == item);
  if (item == Normal2) {
    const int32_t i = TreeFileList1->ItemIndex();
    // Changing case loses the original spelling, so going back to normal fetches it from the
    // selected file's row. Without a selected file, or with an empty box, the text stays as it is.
    if (i >= 0 && TreeFileList1->Selected(i) && ItemKind(i) == 'H' && !FName->text().isEmpty())
      FName->setText(Q(TreeFileList1->GetItemPath(i)));
  } else {
    FNameChange();
  }
}

void TSelectorDialog::ShowDetailClick() {
  if (ShowDetail->isChecked()) {
    TreeFileList1->SetFileDetails(fdsName | fdsSize | fdsDate | fdsTime | fdsAttr);
    // The widths are read after the details are switched on, one for each of the five columns, so
    // that the header lines up with the list.
    for (int32_t i = 0; i < 5; ++i) Header->resizeSection(i, TreeFileList1->GetColumnWidth(i));
    Panel4->show();
  } else {
    TreeFileList1->SetFileDetails(fdsName);
    Panel4->hide();
  }
  LayoutControls();
}

void TSelectorDialog::HeaderSized(int32_t section, int32_t width) {
  // Changes made while the panel is hidden are ignored, such as those ShowDetailClick causes when
  // it sizes the sections before showing it. isVisibleTo looks at the panel within the dialog,
  // even if the dialog itself is not on screen yet.
  if (!Panel4->isVisibleTo(this)) return;
  TreeFileList1->SetColumnWidth(section, width);
  if (TreeFileList1->TreeView)
    TreeFileList1->BuildTree();
  else
    TreeFileList1->RereadDirectory();
  TreeFileList1->viewport()->update();
}

void TSelectorDialog::ApplyDrives(bool show) { TreeFileList1->ShowDriveEntries(show); }

void TSelectorDialog::CheckBox1Click() {
  ApplyDrives(CheckBox1->isChecked());
  if (TreeFileList1->TreeView)
    TreeFileList1->BuildTree();
  else
    TreeFileList1->RereadDirectory();
}

void TSelectorDialog::SplitVButtonClick() {
  SideBySide = true;
  SplitVButton->setChecked(true);
  SplitHButton->setChecked(false);
  // ListPaneSize is measured along the split: half the width here, half the height in
  // SplitHButtonClick. A panel 900 wide gives 450.
  ListPaneSize = MainPanel->width() / 2;
  SplitterPanel->setCursor(Qt::SplitHCursor);
  LayoutControls();
  FileListChange();
}

void TSelectorDialog::SplitHButtonClick() {
  SideBySide = false;
  SplitVButton->setChecked(false);
  SplitHButton->setChecked(true);
  ListPaneSize = MainPanel->height() / 2;
  SplitterPanel->setCursor(Qt::SplitVCursor);
  LayoutControls();
  FileListChange();
}

void TSelectorDialog::PreviewClick() {
  const bool shown = Preview->isChecked();
  // Showing the pane always starts again from an even split, in the current direction; hiding it
  // leaves ListPaneSize untouched.
  if (shown) ListPaneSize = (SideBySide ? MainPanel->width() : MainPanel->height()) / 2;
  SplitBtnPanel->setVisible(shown);
  LayoutControls();
  if (shown && SaveMode) FileListChange();
}

void TSelectorDialog::SplitterMoved() {
  const QList<int> sizes = SplitterPanel->sizes();
  if (!sizes.isEmpty()) ListPaneSize = sizes[0];
  LayoutControls();
  if (SaveMode) FileListChange();
}

void TSelectorDialog::DeleteFileClick() {
  const std::string name = S(FName->text());
  if (name.empty()) return;
  // Resolved the same way as in FNameChange, so the file removed is the one for which the Delete
  // button was enabled. The question shows the name as it stands in the box.
  const std::string path = ResolveInLocation(name);
  if (!FileExistsAny(path)) return;
  if (!AskYesNo("Delete File", "Are you sure that you want to delete\r" + name + "?")) return;
  std::remove(path.c_str());
  if (TreeFileList1->TreeView)
    TreeFileList1->BuildTree();
  else
    TreeFileList1->RereadDirectory();
  FName->clear();
}

void TSelectorDialog::CreateDirectoryClick() {
  std::string folder = S(LocationBox->text());
  if (!ShowCreateFolderDialog(folder)) return;
  if (!DirExists(folder)) {
    int32_t code = 0;
    MakeDirectoryPath(folder, code);
  }
}

void TSelectorDialog::OkButtonClick() {
  // OK also arrives here through the Enter key. With the focus in the list it does nothing; in the
  // filter or Location controls it only moves the focus to the list, so that Enter applies the box
  // and a second step is needed to accept.
  if (TreeFileList1->hasFocus()) return;
  if (FilterList->hasFocus() || FilterBox->hasFocus() || LocationBox->hasFocus()) {
    // Leaving the Location box applies it; where the focus does not move (no active window),
    // it is applied here, once.
    const int32_t before = locationExits_;
    // If the Location box had the focus, this sends its FocusOut through eventFilter to
    // LocationBoxExit. A count of 3 before and 4 after means the text has been applied already.
    TreeFileList1->setFocus();
    if (locationExits_ == before && LocationBox->text() != Q(ListFolder())) LocationBoxExit();
    return;
  }
  if (FName->text().isEmpty() || TreeFileList1->Count() == 0) {
    WarningBeep();
    return;
  }
  done(mrOk);
}

void TSelectorDialog::CancelButtonClick() {
  // Esc in the file-type list, its drop-down or the filter box must not close the whole dialog.
  if (FilterList->hasFocus() || FilterList->view()->hasFocus() || FilterBox->hasFocus()) return;
  done(mrCancel);
}

void TSelectorDialog::HelpButtonClick() { ApplicationHelpContext(SaveMode ? 225 : 190); }

void TSelectorDialog::SearchAllClick() {
  TSearchform form(this);
  for (int i = 0; i < ComboBox1->count(); ++i) {
    const QString key = ComboBox1->itemData(i).toString();
    // The "root" and "up" items hold marker keys, not folders to search. The remaining items are
    // listed by key.
    if (key == QString::fromLatin1(kRootItem) || key == QString::fromLatin1(kUpItem)) continue;
    form.ComboBox1->addItem(ComboBox1->itemIcon(i), key);
  }
  form.ComboBox1->setCurrentIndex(-1);
  if (form.ShowModal() == mrOk) {
    if (!SaveMode) QCoreApplication::processEvents();
    TreeFileList1->SetDirectory("/");
    // Set only after the move to "/", so that the subfolders are searched by the next call and not
    // by the move itself. The mode goes back to normal below, also after a cancelled search, or
    // later navigation would search too.
    TreeFileList1->SearchMode = smsSubDirectories;
    // The folder is used as typed: the file system tells names apart by case.
    TreeFileList1->ChangeMaskAndDirectory(S(form.Edit1->text()), S(form.Edit2->text()));
  }
  TreeFileList1->SearchMode = smsNormal;
}

// ---------------------------------------------------------------------------------------------
// Keys and focus

void TSelectorDialog::keyPressEvent(QKeyEvent* event) {
  // Esc and Enter are accepted here and not passed on, because QDialog would otherwise reject the
  // dialog or press its default button, passing by the focus rules of CancelButtonClick and
  // OkButtonClick.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    // While icons are being read, Esc stops the reading and keeps the dialog open.
    if (ProgressGauge->isVisibleTo(this) && walking_) {
      // The progress callback in WalkProgram lets this key event in and then returns the flag to
      // the walk.
      Abort = true;
      return;
    }
    CancelButtonClick();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    OkButtonClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TSelectorDialog::keyReleaseEvent(QKeyEvent* event) {
  FormKeyUp(event->key());
  QDialog::keyReleaseEvent(event);
}

void TSelectorDialog::FormKeyUp(int key) {
  if (key == Qt::Key_Escape && ProgressGauge->isVisibleTo(this)) Abort = true;
}

bool TSelectorDialog::eventFilter(QObject* watched, QEvent* event) {
  // The handlers run beside the normal treatment: the event still goes to the base class and on to
  // its widget.
  if (watched == LocationBox && event->type() == QEvent::FocusOut) LocationBoxExit();
  if (watched == BitBtn7 && event->type() == QEvent::KeyRelease) BitBtn7KeyUp(static_cast<QKeyEvent*>(event)->key());
  if (watched == scrollbox1->viewport() && event->type() == QEvent::Resize && !SaveMode) scrollbox1Resize();
  return QDialog::eventFilter(watched, event);
}

}  // namespace brm
