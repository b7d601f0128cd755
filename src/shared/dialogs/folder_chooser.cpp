/*
 * Lets the user choose a folder by browsing a list or tree, typing a path, or picking a drive or
 * favourite. SelectFolder builds the dialog, and Prepare loads the settings and starts the list
 * before the modal loop runs. The list's Directory is the actual choice: the controls move the
 * list, and the list's OnChange copies its folder back to the location box. Typed text takes
 * effect when the location box loses focus, which is why OK acts differently depending on the
 * focused control. Settings are saved after the dialog closes, whether accepted or cancelled.
 */
#include "shared/dialogs/folder_chooser.h"

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileIconProvider>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "platform/alerts.h"
#include "platform/sys_colors.h"
#include "shared/controls/back_image_panel.h"
#include "shared/controls/tree_file_list.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/dialog_support.h"
#include "shared/help_routing.h"
#include "shared/main_services.h"
#include "shared/settings_section.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

const char* const kNotExist = "does not exist! Do you want to create it?";
const char* const kCannotCreate = "Unable to create directory.";
const char* const kRoot = "Root";
const char* const kUp = "Up";
const char* const kInvalidLocation = "is not a valid location!\rA location must point to an existing DOS directory.";
constexpr int32_t kHelpContext = 193;
// The drive row: the Show Drives box's left, and the button panel anchored at the right.
constexpr int kShowDrivesLeft = 132;
constexpr int kButtonPanelWidth = 281;
// Holds the letter that tells ComboBox1Change and the delegate what a drive box row stands for.
constexpr int kKindRole = Qt::UserRole + 1;
// Holds a favourite's whole stored text, since the row itself shows only an upper-case label.
constexpr int kFullTextRole = Qt::UserRole + 2;

std::string UpperName(std::string s) {
  // toupper is undefined for negative values, which a plain char may hold for bytes above 127;
  // hence the cast.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string CurrentFolder() {
  // The system sizes the buffer, so that a folder deeper than any fixed buffer is still found.
  const std::unique_ptr<char, void (*)(void*)> path(getcwd(nullptr, 0), std::free);
  return path ? std::string(path.get()) : std::string("/");
}

void MakeCurrent(const std::string& folder) {
  // This changes the folder of the whole process. A failure is ignored and leaves the earlier
  // folder current.
  if (!folder.empty()) (void)chdir(folder.c_str());
}

// The drive box: a 16 x 16 icon 4 pixels from the left, the text 22 pixels from the left, one down.
class TDriveItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, option.palette.highlight());
    // A row without a stored letter reads as 0 and gets the drive icon.
    const char kind = char(index.data(kKindRole).toInt());
    const QIcon icon = kind == 'E'   ? TspSkinTreeFileList::BuiltInIcon(7)
                       : kind == 'F' ? TspSkinTreeFileList::BuiltInIcon(6)
                                     : QFileIconProvider().icon(QFileIconProvider::Drive);
    const QRect r = option.rect;
    icon.paint(painter, QRect(r.left() + 4, r.top() + (r.height() - 16) / 2, 16, 16));
    painter->drawText(QRect(r.left() + 22, r.top() + 1, r.width() - 22, r.height() - 1),
                      Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
  }
};

}  // namespace

TDirSelectorDialog::TDirSelectorDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Directory Selector"));
  setFont(PixelFont("Arial", 12));
  setMinimumSize(490, 275);
  resize(490, 320);

  Panel1 = new TEPanel(this);
  Label2 = new QLabel(QStringLiteral("&Location:"), Panel1);
  ComboBox2 = new QComboBox(Panel1);
  LocationBox = new QLineEdit(Panel1);
  Label2->setBuddy(LocationBox);
  Panel3 = new TEPanel(Panel1);
  TreeViewBtn = new QToolButton(Panel3);
  TreeViewBtn->setToolTip(QStringLiteral("Change file list from normal view to tree view"));
  TreeViewBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  NormViewBtn = new QToolButton(Panel3);
  NormViewBtn->setToolTip(QStringLiteral("Change file list from tree view to normal view"));
  NormViewBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
  MainPanel = new QFrame(this);
  MainPanel->setFrameShape(QFrame::StyledPanel);
  FileListPanel = new QFrame(MainPanel);
  FileListPanel->setFrameShape(QFrame::StyledPanel);
  TreeFileList1 = new TspSkinTreeFileList(FileListPanel);
  // Stays set until Prepare has applied the settings and is ready for the first listing.
  TreeFileList1->Loading = true;
  TreeFileList1->ListDetails = ldsDrives | ldsSystemDirectories | ldsDirectories;
  Panel2 = new TEPanel(this);
  Label3 = new QLabel(QStringLiteral("D&rives:"), Panel2);
  ComboBox1 = new QComboBox(Panel2);
  ComboBox1->setItemDelegate(new TDriveItemDelegate(ComboBox1));
  CheckBox1 = new QCheckBox(QStringLiteral("&Show Drives"), Panel2);
  Label3->setBuddy(CheckBox1);
  Panel5 = new TEPanel(Panel2);
  OkButton = new QPushButton(QStringLiteral("OK"), Panel5);
  OkButton->setDefault(true);
  // With autoDefault off on the three buttons, OK remains the default for Enter even when Cancel
  // or Help has the focus.
  OkButton->setAutoDefault(false);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), Panel5);
  CancelButton->setAutoDefault(false);
  HelpButton = new QPushButton(QStringLiteral("&Help"), Panel5);
  HelpButton->setAutoDefault(false);
  OkButton->setGeometry(2, 6, 87, 25);
  CancelButton->setGeometry(94, 6, 87, 25);
  HelpButton->setGeometry(186, 6, 87, 25);

  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  connect(TreeViewBtn, &QToolButton::clicked, this, [this] { TreeViewBtnClick(); });
  connect(NormViewBtn, &QToolButton::clicked, this, [this] { NormViewBtnClick(); });
  connect(ComboBox1, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { ComboBox1Change(i); });
  connect(ComboBox2, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { ComboBox2Change(i); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  TreeFileList1->OnChange = [this] { TreeFileList1Change(); };
  TreeFileList1->OnListBoxDblClick = [this] { TreeFileList1DblClick(); };
  // QLineEdit has no signal for every loss of focus, so eventFilter watches for it and runs
  // LocationBoxExit.
  LocationBox->installEventFilter(this);
  KeepDriveRowWhole();
  LayoutControls();
}

TDirSelectorDialog::~TDirSelectorDialog() = default;

void TDirSelectorDialog::LayoutControls() {
  const int w = width(), h = height();
  Panel1->setGeometry(0, 0, w, 36);
  // Placed before the combo width is worked out from its x. At a width of 490 it starts at 455,
  // which gives a combo of 389 and a location box of 373.
  Panel3->setGeometry(w - 35, 0, 35, 36);
  TreeViewBtn->setGeometry(4, 6, 25, 25);
  // Both view buttons take the same place; ShowView makes one visible and hides the other.
  NormViewBtn->setGeometry(4, 6, 25, 25);
  Label2->setGeometry(8, 10, 54, 16);
  // The favourites box reaches 2 pixels before the view buttons; the location box covers all of
  // it but its drop-down button.
  const int comboWidth = std::max(40, Panel3->x() - 2 - 64);
  ComboBox2->setGeometry(64, 7, comboWidth, 22);
  LocationBox->setGeometry(64, 7, comboWidth - 16, 22);
  Panel2->setGeometry(0, h - 38, w, 38);
  Label3->setGeometry(6, 11, 40, 16);
  ComboBox1->setGeometry(48, 8, 73, 22);
  CheckBox1->setGeometry(kShowDrivesLeft, 10, CheckBox1->sizeHint().width(), 18);
  Panel5->setGeometry(w - kButtonPanelWidth, 0, kButtonPanelWidth, 38);
  // The button panel's empty left part may reach over the check box on a narrow dialog.
  CheckBox1->raise();
  MainPanel->setGeometry(0, 36, w, std::max(0, h - 36 - 38));
  FileListPanel->setGeometry(2, 2, std::max(0, MainPanel->width() - 4), std::max(0, MainPanel->height() - 4));
  TreeFileList1->setGeometry(2, 2, std::max(0, FileListPanel->width() - 4), std::max(0, FileListPanel->height() - 4));
}

void TDirSelectorDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutControls();
}

void TDirSelectorDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Until the dialog is shown, ComboBox1Change ignores the drive box.
  Loading = false;
}

bool TDirSelectorDialog::eventFilter(QObject* watched, QEvent* event) {
  // The event is still passed on below, so the line edit handles its own loss of focus too.
  if (watched == LocationBox && event->type() == QEvent::FocusOut) LocationBoxExit();
  return QDialog::eventFilter(watched, event);
}

void TDirSelectorDialog::SetDetails(bool drives) { TreeFileList1->ShowDriveEntries(drives); }

void TDirSelectorDialog::LoadSettings() {
  TSettingsSection section(HKEY_CURRENT_USER, BrowserSettingsPath, false);
  const QRect bounds = geometry();
  const std::array<int32_t, 4> own{bounds.x(), bounds.y(), bounds.width(), bounds.height()};
  const std::string pos = section.ReadString("WindowPos", "");
  std::array<int32_t, 4> placed{};
  // WindowPos holds x, y, width and height as a list counted from 1; the present geometry is
  // passed as the fallback for each item.
  for (int n = 0; n < 4; ++n)
    placed[size_t(n)] = StrToIntNoBlanks(NthListItem(pos, n + 1, std::to_string(own[size_t(n)])));
  // A stored size below the dialog's minimum is raised to it.
  setGeometry(placed[0], placed[1], std::max(placed[2], minimumWidth()), std::max(placed[3], minimumHeight()));
  if (MainServices().AlwaysCenter() || MainServices().PlayerBuild()) CenterOnScreen(*this);
  TreeFileList1->ShowSystemFiles = section.ReadBool("ShowSystemFiles", false);
  QFont listFont = TreeFileList1->font();
  listFont.setFamily(QString::fromStdString(section.ReadString("FontName", listFont.family().toStdString())));
  // A font sized in pixels reports a point size of -1; the fallback is then 9.
  const int32_t size = section.ReadInteger("FontSize", listFont.pointSize() > 0 ? listFont.pointSize() : 9);
  if (size > 0) listFont.setPointSize(size);
  TreeFileList1->setFont(listFont);

  ComboBox2->clear();
  const std::string programFolder = QCoreApplication::applicationDirPath().toStdString();
  const int32_t count = section.ReadInteger("DirCount", 0);
  for (int32_t n = 0; n < count; ++n) {
    const std::string text = section.ReadString("Dir" + std::to_string(n), programFolder);
    // A favourite is stored with its label before the first bar and its path after the last:
    // "Work|/home/w" shows as WORK and opens /home/w. Without a bar the whole text serves as both.
    const std::string label = UpperName(text.substr(0, text.find('|')));
    ComboBox2->addItem(QString::fromStdString(label));
    ComboBox2->setItemData(n, QString::fromStdString(text), kFullTextRole);
  }

  TreeFileList1->TreeView = section.ReadBool("SelTreeView", false);
  CheckBox1->setChecked(section.ReadBool("ShowDrives", true));
  SetDetails(CheckBox1->isChecked());

  const int32_t windowText = ColorToRGB(int32_t(0x80000008u));
  // The first item of NormalText is a decimal colour with red in the low byte, so 255 gives red
  // text. The system colour stands in when the setting is absent.
  const int32_t color = StrToIntNoBlanks(
      NthListItem(section.ReadString("NormalText", std::to_string(windowText)), 1, std::to_string(windowText)));
  QPalette palette = TreeFileList1->palette();
  palette.setColor(QPalette::Text, QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
  TreeFileList1->setPalette(palette);

  // Clamped before the cast, so a damaged setting cannot produce a value outside 0 to 3.
  const int32_t textCase = std::clamp(section.ReadInteger("TextCase", 1), 0, 3);
  // Stored only while the list still loads; the listing that follows uses it.
  const bool loading = TreeFileList1->Loading;
  TreeFileList1->Loading = true;
  TreeFileList1->SetTextCase(TspskinTreeTextCase(textCase));
  TreeFileList1->Loading = loading;
}

void TDirSelectorDialog::SaveSettings() {
  TSettingsSection section(HKEY_CURRENT_USER, BrowserSettingsPath, true);
  const std::array<int32_t, 4> delta = MainServices().MainWindowDelta();
  const QRect bounds = geometry();
  const std::array<int32_t, 4> values{bounds.x(), bounds.y(), bounds.width(), bounds.height()};
  std::string pos;
  for (size_t n = 0; n < 4; ++n) pos += (n > 0 ? "," : "") + std::to_string(values[n] - delta[n]);
  // A player build keeps no window position, as LoadSettings centres the dialog there; the two
  // view choices below are saved in either case.
  if (!MainServices().PlayerBuild()) section.WriteString("WindowPos", pos);
  section.WriteBool("SelTreeView", TreeFileList1->TreeView);
  section.WriteBool("ShowDrives", CheckBox1->isChecked());
}

void TDirSelectorDialog::FillDriveBox() {
  ComboBox1->clear();
  // The host has one drive, its root.
  if (DriveExists('/')) {
    ComboBox1->addItem(QStringLiteral("/"));
    ComboBox1->setItemData(ComboBox1->count() - 1, int('D'), kKindRole);
  }
  ComboBox1->addItem(QString::fromLatin1(kRoot));
  ComboBox1->setItemData(ComboBox1->count() - 1, int('E'), kKindRole);
  ComboBox1->addItem(QString::fromLatin1(kUp));
  ComboBox1->setItemData(ComboBox1->count() - 1, int('F'), kKindRole);
  // Setting the index from code does not emit activated, so this selection does not move the list.
  ComboBox1->setCurrentIndex(0);
}

void TDirSelectorDialog::ApplyShowDrives(bool showDrives) {
  TreeFileList1->DriveItems = showDrives;
  ComboBox1->setVisible(showDrives);
  ComboBox2->setVisible(showDrives);
  CheckBox1->setVisible(showDrives);
  Label3->setVisible(showDrives);
}

void TDirSelectorDialog::ApplyShowHelp(bool showHelp) {
  HelpButton->setVisible(showHelp);
  if (!showHelp) {
    // OK and Cancel each move one place to the right to fill the gap left by Help.
    OkButton->move(94, OkButton->y());
    CancelButton->move(186, CancelButton->y());
  }
  // Runs after the move because the minimum width depends on where OK now stands.
  KeepDriveRowWhole();
}

void TDirSelectorDialog::KeepDriveRowWhole() {
  // The dialog is never so narrow that the first button covers the Show Drives caption.
  const int firstButton = OkButton->x();
  // With a check box 90 wide and OK at 2, this is 132 + 90 + 4 + 281 - 2 = 505, which becomes the
  // minimum. With OK at 94 it is 413, so 490 applies.
  const int needed = kShowDrivesLeft + CheckBox1->sizeHint().width() + 4 + kButtonPanelWidth - firstButton;
  setMinimumWidth(std::max(490, needed));
}

// Prepare and both view buttons end here. It reads TreeView, so that flag must be set first; a
// tree starts again from empty rows at level 0, while the normal view rereads the folder.
void TDirSelectorDialog::ShowView() {
  TreeViewBtn->setVisible(!TreeFileList1->TreeView);
  NormViewBtn->setVisible(TreeFileList1->TreeView);
  if (TreeFileList1->TreeView) {
    TreeFileList1->ClearItems();
    TreeFileList1->TreeLevel = 0;
    TreeFileList1->BuildTree();
  } else {
    TreeFileList1->RereadDirectory();
  }
}

void TDirSelectorDialog::CheckBox1Click() {
  // The list must have the new setting before it is filled again below.
  SetDetails(CheckBox1->isChecked());
  if (TreeFileList1->TreeView)
    TreeFileList1->BuildTree();
  else
    TreeFileList1->RereadDirectory();
}

// OK is also what Enter presses, so the focus decides: in the list it opens the selected item, in
// the location box it checks the typed text, and otherwise it tries to accept the folder.
void TDirSelectorDialog::OkButtonClick() {
  QWidget* focused = focusWidget();
  if (focused == TreeFileList1) {
    TreeFileList1DblClick();
    return;
  }
  if (focused == LocationBox) {
    // Leaving the location box checks the typed text; when the window has no focus to move, the
    // check runs here.
    const int32_t before = exitCalls_;
    TreeFileList1->setFocus();
    if (exitCalls_ == before) LocationBoxExit();
    return;
  }
  if (LocationBox->text().isEmpty()) {
    WarningBeep();
    return;
  }
  if (FreeBrowse || UpperName(LocationBox->text().toStdString()).find(UpperName(StartFolder)) != std::string::npos)
    done(mrOk);
}

void TDirSelectorDialog::CancelButtonClick() { done(mrCancel); }

void TDirSelectorDialog::HelpButtonClick() { ApplicationHelpContext(kHelpContext); }

// Opens the selected item. Kind D goes to the root through MoveListTo; E, F and G use the item's
// own path. With no selection, or an item without a path, the list stays where it is.
void TDirSelectorDialog::TreeFileList1DblClick() {
  TspSkinTreeFileList* list = TreeFileList1;
  const int32_t i = list->ItemIndex();
  if (i < 0) return;
  const char kind = list->TreeView ? list->GetTreeItemKind(i) : list->GetItemKind(i);
  if (kind == 'D') {
    const std::string folder = "/";
    MoveListTo(folder);
    // The folder is read back from the list after the move, so the process follows where the list
    // really went.
    MakeCurrent(list->Directory());
  } else if (kind == 'E' || kind == 'F' || kind == 'G') {
    // In the tree, an item at level 2 sets TreeLevel to 3, and this happens before SetDirectory
    // moves the list.
    if (list->TreeView && kind == 'G') list->TreeLevel = list->GetItemLevel(i) + 1;
    const std::string path = list->GetItemPath(i);
    if (path.empty()) return;
    LocationBox->setText(QString::fromStdString(path));
    list->SetDirectory(path);
    MakeCurrent(list->Directory());
  }
}

// Moves the list to a folder that need not lie under the present one; used for the root, the drive
// box and the favourites.
void TDirSelectorDialog::MoveListTo(const std::string& folder) {
  TspSkinTreeFileList* list = TreeFileList1;
  if (list->TreeView) {
    // Another drive or a favourite: the tree is built again from the root.
    list->ClearItems();
    list->TreeLevel = 0;
    list->ChangeMaskAndDirectory("", folder);
  } else {
    list->SetDirectory(folder);
  }
}

void TDirSelectorDialog::TreeFileList1Change() {
  // Runs for moves made by code too, and the drive box may still be empty then. Since
  // setCurrentIndex does not emit activated, ComboBox1Change is not called back.
  if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
  LocationBox->setText(QString::fromStdString(TreeFileList1->Directory()));
}

// Applies the typed location: it offers to create a missing folder when CreateIfMissing is set,
// then moves the list there. It runs on each loss of focus, or straight from OkButtonClick.
void TDirSelectorDialog::LocationBoxExit() {
  // Counted before any early return, because OkButtonClick relies on the count to see that the
  // check ran.
  ++exitCalls_;
  std::string typed = LocationBox->text().toStdString();
  // Text that already matches the list needs no check, so merely passing through the box asks
  // nothing.
  if (typed == TreeFileList1->Directory()) return;
  if (HasWildcard(typed)) typed = ExtractDir(typed);
  bool createFailed = false;
  bool created = false;
  if (!DirExists(typed) && CreateIfMissing) {
    // Answering No is not handled here; the folder is still missing, and the result of
    // ChangeMaskAndDirectory below decides what follows.
    if (AskYesNo(AppTitle, typed + "\r" + kNotExist)) {
      int32_t code = 0;
      MakeDirectoryPath(typed, code);
      if (code != 0) {
        ShowAlert(AppTitle, std::string(kCannotCreate) + "\r\r" + IOErrorText(code));
        createFailed = true;
      } else {
        created = true;
      }
    }
  }
  const int32_t error = TreeFileList1->ChangeMaskAndDirectory("*.*", typed);
  if (error != 0 || createFailed) {
    // After a failed creation the user has already seen an alert, so this one is left out; the
    // focus returns to the box either way.
    if (!createFailed) ShowAlert(AppTitle, typed + " " + kInvalidLocation);
    LocationBox->setFocus();
    return;
  }
  // A folder just created closes the dialog as accepted. An existing one only moves the list, and
  // the user still has to confirm it.
  if (created) done(mrOk);
}

void TDirSelectorDialog::ComboBox2Change(int index) {
  if (index < 0 || index >= ComboBox2->count()) return;
  const std::string text = ComboBox2->itemData(index, kFullTextRole).toString().toStdString();
  const std::string path = text.substr(text.rfind('|') == std::string::npos ? 0 : text.rfind('|') + 1);
  // A favourite whose folder is gone is passed over without a message.
  if (!DirExists(path)) return;
  MoveListTo(path);
}

void TDirSelectorDialog::ComboBox1Change(int index) {
  if (Loading || index < 0 || index >= ComboBox1->count()) return;
  TspSkinTreeFileList* list = TreeFileList1;
  const char kind = char(ComboBox1->itemData(index, kKindRole).toInt());
  // Kind F goes to the parent, or stays at "/" when the path is a single character; the other
  // kinds go to the root.
  const std::string folder = kind == 'F' ? (list->Directory().size() > 1 ? ExtractDir(list->Directory()) : "/") : "/";
  MoveListTo(folder);
  MakeCurrent(list->Directory());
}

void TDirSelectorDialog::TreeViewBtnClick() {
  TreeFileList1->TreeView = true;
  ShowView();
}

void TDirSelectorDialog::NormViewBtnClick() {
  // The tree's rows and level are cleared before the flag changes, so the normal listing starts
  // from an empty list.
  TreeFileList1->ClearItems();
  TreeFileList1->TreeLevel = 0;
  TreeFileList1->TreeView = false;
  ShowView();
}

// Must run before ShowModal. The list is still marked as loading while folder, settings and drive
// row are set; then the mark is cleared and ShowView fills the list in the stored view.
void TDirSelectorDialog::Prepare(const std::string& folder, bool freeBrowse, bool showDrives) {
  TspSkinTreeFileList* list = TreeFileList1;
  list->SetDirectory(folder);
  list->RootEntry = freeBrowse;
  FreeBrowse = freeBrowse;
  list->DriveItems = showDrives;
  LoadSettings();
  FillDriveBox();
  ApplyShowDrives(showDrives);
  list->SetDirectory(folder);
  // Kept as the folder that OkButtonClick compares the location with when free browsing is off.
  StartFolder = folder;
  list->Loading = false;
  ShowView();
}

int TDirSelectorDialog::ShowModal() {
  // Its destructor restores the cursor when exec returns, and also when an exception leaves this
  // method.
  TCursorKeeper cursor;
  return exec();
}

// Returns true with the chosen folder in folder. An exception is shown to the user and counts as a
// cancel.
bool SelectFolder(const std::string& caption, std::string& folder, bool createIfMissing, bool freeBrowse,
                  bool showDrives, bool showHelp) {
  try {
    TDirSelectorDialog dialog;
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.CreateIfMissing = createIfMissing;
    // An empty argument is replaced at once, so the caller gets the current folder back even after
    // a cancel.
    if (folder.empty()) folder = CurrentFolder();
    dialog.Prepare(folder, freeBrowse, showDrives);
    dialog.ApplyShowHelp(showHelp);
    TspSkinTreeFileList* list = dialog.TreeFileList1;
    const int result = dialog.ShowModal();
    const bool accepted = result == mrOk;
    // Taken from the list, not from the text in the location box.
    if (accepted) folder = list->Directory();
    dialog.SaveSettings();
    return accepted;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return false;
  }
}

}  // namespace brm
