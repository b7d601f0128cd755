/*
 * Runs the file open, save, picture and folder choosing dialogs on Qt widgets. A dialog object
 * keeps the caller's settings; its Execute builds a form, copies the settings in, lists a starting
 * folder, runs the form and copies the outcome back. Inside the form a list view and a detail view
 * share one file system model and one selection, so switching views keeps the chosen items.
 * ListFolder moves the form to another folder, and the views, the folder box and the history
 * follow it. Whichever way a name is chosen, FileName is set before accept(), because Execute
 * reads it once the form has closed.
 */
#include "files/browsers/skinned_dialogs.h"

#include <QAbstractFileIconProvider>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "codecs/format_table.h"
#include "files/browsers/browser_host.h"
#include "files/browsers/qt_text.h"
#include "files/browsers/selector_dialog.h"
#include "files/browsers/selector_logic.h"
#include "files/browsers/skinned_dialog_parts.h"
#include "files/icons/ani_reader.h"
#include "files/icons/icon_decode.h"
#include "files/icons/icon_extract.h"
#include "platform/exceptions.h"
#include "platform/file_names.h"
#include "platform/stream.h"
#include "platform/user_paths.h"
#include "shared/controls/back_image_panel.h"
#include "shared/controls/image_frame.h"
#include "shared/settings_section.h"
#include "shared/shared_routines.h"

namespace brm {

namespace fs = std::filesystem;

namespace {

using browser_text::Q;
using browser_text::S;
using skinned_parts::IsFile;

// Moves two indexes inwards past white space; blank text lets them meet and gives an empty string.
// The cast matters because isspace is undefined for negative char values, which bytes above 127
// can be.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

}  // namespace

// Splits the text at each bar and pairs the pieces as description and masks. "Text|*.txt|All|*"
// gives four pieces and so two filters. A last piece without a partner is dropped, and an empty
// text gives one piece and therefore no filter.
std::vector<TDialogFilter> ParseDialogFilter(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The limit includes size() itself: after a closing bar start equals the size, and substr there
  // validly returns an empty last piece.
  while (start <= filter.size()) {
    const size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<TDialogFilter> out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) out.push_back({parts[i], parts[i + 1]});
  return out;
}

// Turns a semicolon list into wildcard patterns that match either letter case: "*.Jpg; *.a1" gives
// "*.[jJ][pP][gG]" and "*.[aA]1". Blanks around a mask are trimmed and empty masks skipped, so an
// empty text gives an empty list.
std::vector<std::string> CaselessMasks(const std::string& masks) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= masks.size()) {
    const size_t semi = masks.find(';', start);
    const std::string mask = Trim(masks.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (!mask.empty()) {
      std::string pattern;
      for (char c : mask) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
          pattern += '[';
          pattern += char(std::tolower(u));
          pattern += char(std::toupper(u));
          pattern += ']';
        } else {
          pattern += c;
        }
      }
      out.push_back(pattern);
    }
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return out;
}

// ---- the file form -----------------------------------------------------------------------------

TspOpenDlgForm::TspOpenDlgForm(bool saveMode, QWidget* parent) : QDialog(parent), SaveMode(saveMode) {
  // CustomizeWindowHint turns off the default title bar extras, so the title is asked for again on
  // its own.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // Callers size the dialog from a remembered size or a document window, which may be far
  // smaller than the name box, the buttons and a usable list need.
  setMinimumSize(kMinimumDialogSize);
  // Three rows fill the dialog: the tool bar at a fixed height of 25, the lower panel at a fixed
  // 70, and the list between them, whose stretch of 1 gives it all remaining height.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  // Tool bar.
  ToolPanel = new QFrame(this);
  ToolPanel->setFixedHeight(25);
  auto* bar = new QHBoxLayout(ToolPanel);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);
  bar->addSpacing(10);
  LookInLabel = new QLabel("Look in: ", ToolPanel);
  bar->addWidget(LookInLabel);
  FolderCombo = new QComboBox(ToolPanel);
  FolderCombo->setMaxVisibleItems(10);
  bar->addWidget(FolderCombo, 1);
  bar->addSpacing(10);
  // Each call appends its button to the bar, so the order of the calls is the order from left to
  // right.
  auto makeButton = [&](const char* hint, QStyle::StandardPixmap glyph, int width) {
    auto* b = new QToolButton(ToolPanel);
    b->setToolTip(hint);
    b->setIcon(style()->standardIcon(glyph));
    b->setFixedSize(width, 25);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
  };
  BackButton = makeButton("Go To Last Folder Visited", QStyle::SP_ArrowBack, 27);
  UpButton = makeButton("Up One Level", QStyle::SP_FileDialogToParent, 27);
  NewFolderButton = makeButton("Create New Folder", QStyle::SP_FileDialogNewFolder, 27);
  ViewMenuButton = makeButton("View Menu", QStyle::SP_FileDialogDetailedView, 37);
  ViewMenu = new QMenu(this);
  auto* group = new QActionGroup(this);
  // The position of a name here is the style number handed to SetViewStyle, which also uses it to
  // index ViewActions. Reordering the names means changing the style numbers too.
  const char* const styles[4] = {"Large icons", "Small icons", "List", "Details"};
  for (int i = 0; i < 4; ++i) {
    ViewActions[i] = ViewMenu->addAction(styles[i]);
    ViewActions[i]->setCheckable(true);
    group->addAction(ViewActions[i]);
    connect(ViewActions[i], &QAction::triggered, this, [this, i] { SetViewStyle(i); });
  }
  ViewMenuButton->setMenu(ViewMenu);
  ViewMenuButton->setPopupMode(QToolButton::InstantPopup);
  outer->addWidget(ToolPanel);

  // Client area.
  Model = new QFileSystemModel(this);
  Model->setReadOnly(true);
  // Files that miss the masks are hidden instead of greyed. AllDirs in the next call keeps folders
  // listed whatever the masks say, so the user can still walk through them.
  Model->setNameFilterDisables(false);
  Model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
  ListStack = new QStackedWidget;
  ListView = new QListView;
  ListView->setModel(Model);
  ListView->setResizeMode(QListView::Adjust);
  ListView->setContextMenuPolicy(Qt::NoContextMenu);
  DetailView = new QTreeView;
  DetailView->setModel(Model);
  DetailView->setRootIsDecorated(false);
  DetailView->setItemsExpandable(false);
  DetailView->setContextMenuPolicy(Qt::NoContextMenu);
  // This must come after both setModel calls, since setModel gives a view a fresh selection model.
  // Sharing one is possible because both views show the same Model.
  Selection = ListView->selectionModel();
  DetailView->setSelectionModel(Selection);
  // An item is chosen whole (its name and detail columns together), however it is clicked.
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(ListView), static_cast<QAbstractItemView*>(DetailView)})
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListStack->addWidget(ListView);
  ListStack->addWidget(DetailView);
  Client = ListStack;
  outer->addWidget(ListStack, 1);

  // Lower panel.
  LowerPanel = new QFrame(this);
  LowerPanel->setFrameShape(QFrame::StyledPanel);
  LowerPanel->setFixedHeight(70);
  auto* lower = new QVBoxLayout(LowerPanel);
  lower->setContentsMargins(0, 0, 0, 0);
  ButtonPanel = new TEPanel(LowerPanel);
  lower->addWidget(ButtonPanel);
  // Stays hidden itself: it holds the picture that Execute may load and hand to ButtonPanel as its
  // background.
  BackImage = new TEBackImage(this);
  BackImage->hide();
  NameEdit = new QLineEdit(ButtonPanel);
  // No layout manages the widgets on ButtonPanel. These are starting places: LowerPanelResize
  // later recomputes the left edges and widths but keeps the y positions and heights given here.
  NameEdit->setGeometry(70, 8, 280, 21);
  FilterCombo = new QComboBox(ButtonPanel);
  FilterCombo->setGeometry(70, 36, 280, 21);
  FileNameLabel = new QLabel("File name:", ButtonPanel);
  FileNameLabel->move(10, 10);
  FileTypeLabel = new QLabel("File type:", ButtonPanel);
  FileTypeLabel->move(10, 40);

  OkButton = new QPushButton(saveMode ? "&Save" : "&Open", ButtonPanel);
  OkButton->setGeometry(370, 6, 87, 25);
  // Buttons in a QDialog are auto-default, which would let Enter press one of them. Turning that
  // off on both buttons leaves Enter to the key handling in eventFilter.
  OkButton->setAutoDefault(false);
  CancelButton = new QPushButton("Cancel", ButtonPanel);
  CancelButton->setGeometry(370, 34, 87, 25);
  CancelButton->setAutoDefault(false);
  outer->addWidget(LowerPanel);

  connect(BackButton, &QToolButton::clicked, this, [this] { BackButtonClick(); });
  connect(UpButton, &QToolButton::clicked, this, [this] { UpButtonClick(); });
  // Creating the folder can throw, and an exception must not travel out of a slot into Qt's event
  // loop, so it is shown to the user here.
  connect(NewFolderButton, &QToolButton::clicked, this, [this] {
    try {
      NewFolderButtonClick();
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
  });
  // The activated signal comes from the user's choice and not from setCurrentIndex, so refilling
  // the box does not list a folder again. The full path is in the item data; the visible text is
  // only an indented name.
  connect(FolderCombo, &QComboBox::activated, this,
          [this](int index) { ListFolder(S(FolderCombo->itemData(index).toString())); });
  connect(FilterCombo, &QComboBox::currentIndexChanged, this, [this] { FilterComboChange(); });
  connect(Selection, &QItemSelectionModel::selectionChanged, this, [this] { ListSelectionChange(); });
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(ListView), static_cast<QAbstractItemView*>(DetailView)}) {
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { ListItemActivate(S(Model->filePath(index))); });
    view->installEventFilter(this);
  }
  // The model reads folders in the background, so ListFolder may find no rows yet and leave no
  // current item. This sets it once the rows arrive. A late report for a folder already left is
  // ignored, and a current item the user has set is kept. NoUpdate makes the item current without
  // selecting it, so the name box is not overwritten.
  connect(Model, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
    if (S(path) != folder_) return;
    const QModelIndex root = Model->index(Q(folder_));
    if (Model->rowCount(root) > 0 && !Selection->currentIndex().isValid())
      Selection->setCurrentIndex(Model->index(0, 0, root), QItemSelectionModel::NoUpdate);
  });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkAction(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  NameEdit->installEventFilter(this);
  LowerPanel->installEventFilter(this);
  SetViewStyle(vsList);
  NameEdit->setFocus();
}

TspOpenDlgForm::~TspOpenDlgForm() = default;

// Lists the current folder and its parents, root first, each level indented by two more blanks.
// For "/usr/share" the entries are "/", "usr" after two blanks and "share" after four.
void TspOpenDlgForm::FillFolderCombo() {
  FolderCombo->blockSignals(true);
  FolderCombo->clear();
  std::vector<std::string> chain;
  for (fs::path p(folder_); !p.empty(); p = p.parent_path()) {
    chain.push_back(p.string());
    // The parent of the root is the root itself, so without this break the climb would never end.
    if (p == p.parent_path()) break;
  }
  std::reverse(chain.begin(), chain.end());
  for (size_t i = 0; i < chain.size(); ++i) {
    // The first entry shows its whole path, because a root has no file name part to show.
    const std::string name = i == 0 ? chain[i] : fs::path(chain[i]).filename().string();
    FolderCombo->addItem(
        Model->iconProvider() ? Model->iconProvider()->icon(QAbstractFileIconProvider::Folder) : QIcon(),
        Q(std::string(i * 2, ' ') + name), Q(chain[i]));
  }
  // The last entry is the current folder itself.
  FolderCombo->setCurrentIndex(FolderCombo->count() - 1);
  FolderCombo->blockSignals(false);
}

// Makes folder the one shown. Anything that is not an existing folder is ignored and the present
// list stays. The fromBack flag keeps the move out of the history.
void TspOpenDlgForm::ListFolder(const std::string& folder, bool fromBack) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  std::string clean = fs::path(folder).lexically_normal().string();
  // "/usr/share/../lib/" is normalised to "/usr/lib/" and then loses its slash. With the slash
  // left on, parent_path would only strip it and the Up button would stay in the same folder; the
  // comparison with the model's path in the directoryLoaded handler needs the plain form too. The
  // root "/" is kept by the size test.
  if (clean.size() > 1 && clean.back() == '/') clean.pop_back();
  folder_ = clean;
  Model->setRootPath(Q(folder_));
  const QModelIndex root = Model->index(Q(folder_));
  ListView->setRootIndex(root);
  DetailView->setRootIndex(root);
  // The old selection belongs to the folder just left and would otherwise still be returned by
  // SelectedFiles. Clearing it leaves the name box alone, since ListSelectionChange ignores an
  // empty selection.
  Selection->clearSelection();
  Selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  if (Model->rowCount(root) > 0) Selection->setCurrentIndex(Model->index(0, 0, root), QItemSelectionModel::NoUpdate);
  // Listing the same folder twice in a row adds one history entry, not two.
  if (!fromBack && (History.empty() || History.back() != folder_)) History.push_back(folder_);
  FillFolderCombo();
}

// A style out of range falls back to the list, so a remembered value can be passed in unchecked.
// Ticking the menu action does not loop back here, because setChecked does not emit triggered.
void TspOpenDlgForm::SetViewStyle(int32_t style) {
  if (style < vsLargeIcons || style > vsDetails) style = vsList;
  viewStyle_ = style;
  ViewActions[style]->setChecked(true);
  if (style == vsDetails) {
    // The detail columns are made anew: name, size, type, date.
    DetailView->header()->setStretchLastSection(false);
    DetailView->header()->resizeSection(0, 200);
    for (int c = 1; c < 4; ++c) DetailView->header()->resizeSection(c, 90);
    ListStack->setCurrentWidget(DetailView);
    return;
  }
  ListStack->setCurrentWidget(ListView);
  if (style == vsLargeIcons) {
    ListView->setViewMode(QListView::IconMode);
    ListView->setIconSize(QSize(32, 32));
    ListView->setGridSize(QSize(80, 64));
    ListView->setFlow(QListView::LeftToRight);
  } else {
    ListView->setViewMode(QListView::ListMode);
    ListView->setIconSize(QSize(16, 16));
    // An empty size switches off the fixed grid that the large icons use.
    ListView->setGridSize(QSize());
    // Small icons run across, the list runs down in columns.
    ListView->setFlow(style == vsSmallIcons ? QListView::LeftToRight : QListView::TopToBottom);
    ListView->setWrapping(true);
  }
  // Icon mode would by default let the user drag items about; Static pins them in place.
  ListView->setMovement(QListView::Static);
  ListView->setResizeMode(QListView::Adjust);
}

// filterIndex counts from 1 and is held in range: with three filters, 2 picks the second, 0 the
// first and 9 the last. Without filters the inner max keeps the clamp's limits valid, the box
// shows nothing and the empty mask lists all files.
void TspOpenDlgForm::SetFilters(const std::string& filter, int32_t filterIndex) {
  Filters = ParseDialogFilter(filter);
  // Clearing and filling the box would fire FilterComboChange on the way. Signals are blocked so
  // that the mask is set once, at the end.
  FilterCombo->blockSignals(true);
  FilterCombo->clear();
  for (const TDialogFilter& f : Filters) FilterCombo->addItem(Q(f.Description));
  const int32_t index = std::clamp(filterIndex - 1, 0, std::max(0, int32_t(Filters.size()) - 1));
  FilterCombo->setCurrentIndex(Filters.empty() ? -1 : index);
  FilterCombo->blockSignals(false);
  SetMask(Filters.empty() ? std::string() : Filters[size_t(index)].Masks);
}

// Counts from 1, as SetFilters expects, so the value can be passed back on the next run. An empty
// box has index -1 and gives 1.
int32_t TspOpenDlgForm::FilterIndex() const { return std::max(0, FilterCombo->currentIndex()) + 1; }

void TspOpenDlgForm::SetMask(const std::string& masks) {
  mask_ = masks;
  QStringList patterns;
  for (const std::string& m : CaselessMasks(masks)) patterns << Q(m);
  Model->setNameFilters(patterns);
}

void TspOpenDlgForm::SetMultiSelection(bool on) {
  const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
  ListView->setSelectionMode(mode);
  DetailView->setSelectionMode(mode);
}

// Selects an entry of the current folder by name, so ListFolder must have run first. It returns
// false and leaves the selection as it was when the name is empty or no such entry is found. A
// successful selection also rewrites the name box through ListSelectionChange.
bool TspOpenDlgForm::SelectName(const std::string& name) {
  if (name.empty() || folder_.empty()) return false;
  const std::string path = JoinPath(folder_, name);
  if (!FileExistsAny(path)) return false;
  const QModelIndex index = Model->index(Q(path));
  if (!index.isValid()) return false;
  Selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  return true;
}

QModelIndexList TspOpenDlgForm::SelectedItems() const {
  // One index per selected item, in list order: a list view selects an item's first column only,
  // the detail view all of its columns.
  QModelIndexList items;
  for (const QModelIndex& i : Selection->selectedIndexes()) {
    const QModelIndex first = i.siblingAtColumn(0);
    if (!items.contains(first)) items << first;
  }
  // selectedIndexes promises no order. Comparing rows is enough because the items all lie in the
  // one listed folder.
  std::sort(items.begin(), items.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  return items;
}

std::vector<std::string> TspOpenDlgForm::SelectedFiles() const {
  std::vector<std::string> out;
  for (const QModelIndex& i : SelectedItems()) {
    const std::string path = S(Model->filePath(i));
    if (IsFile(path)) out.push_back(path);
  }
  return out;
}

// Prefers the current item, but only if it is selected; otherwise the topmost selected one is
// taken. ListFolder makes the first row current without selecting it, and that must still count as
// no choice.
std::string TspOpenDlgForm::SelectedPath() const {
  const QModelIndexList items = SelectedItems();
  if (items.isEmpty()) return "";
  const QModelIndex current = Selection->currentIndex().siblingAtColumn(0);
  return S(Model->filePath(items.contains(current) ? current : items.front()));
}

std::string TspOpenDlgForm::TypedPath() const {
  const std::string text = Trim(S(NameEdit->text()));
  if (text.empty()) return "";
  return text.front() == '/' ? text : JoinPath(folder_, text);
}

// Collects the existing files named between pairs of quotes, joining relative names to the current
// folder. In "a.txt" "b.txt" the first pair sits at positions 0 and 6, so the next search starts
// at 7 and finds the quote at 8. Missing files and blank names are skipped, and a quote without a
// partner ends the scan.
std::vector<std::string> TspOpenDlgForm::TypedFiles() const {
  const std::string text = S(NameEdit->text());
  std::vector<std::string> out;
  for (size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open + 1)) {
    const size_t close = text.find('"', open + 1);
    if (close == std::string::npos) break;
    const std::string name = Trim(text.substr(open + 1, close - open - 1));
    // Jumps to the closing quote before any continue; otherwise that quote would be read as the
    // opening of the next name.
    open = close;
    if (name.empty()) continue;
    const std::string path = name.front() == '/' ? name : JoinPath(folder_, name);
    if (IsFile(path)) out.push_back(path);
  }
  return out;
}

// Takes the entry before the last out of the history and lists it without adding it again. After
// visiting A, B and C, the first press shows B and leaves A, C; the second shows A and leaves C; a
// third does nothing.
void TspOpenDlgForm::BackButtonClick() {
  if (History.size() < 2) return;
  const size_t at = History.size() - 2;
  // Copied, not referenced, because the erase below removes the entry.
  const std::string folder = History[at];
  History.erase(History.begin() + std::ptrdiff_t(at));
  ListFolder(folder, true);
}

// The root is its own parent, so the comparison stops the button there.
void TspOpenDlgForm::UpButtonClick() {
  if (folder_.empty()) return;
  const fs::path parent = fs::path(folder_).parent_path();
  if (!parent.empty() && parent.string() != folder_) ListFolder(parent.string());
}

void TspOpenDlgForm::NewFolderButtonClick() {
  if (folder_.empty()) return;
  const std::string path = JoinPath(folder_, "New Folder");
  std::error_code ec;
  if (fs::is_directory(path, ec)) return;
  if (!fs::create_directory(path, ec) || ec)
    throw EInOutError("Unable to create folder " + path, ec ? ec.value() : 183);
  // Lists the same folder again with the history left untouched.
  ListFolder(folder_, true);
}

void TspOpenDlgForm::FilterComboChange() {
  const int32_t i = FilterCombo->currentIndex();
  if (i >= 0 && size_t(i) < Filters.size()) SetMask(Filters[size_t(i)].Masks);
}

void TspOpenDlgForm::SetNameText(const std::string& text) {
  settingName_ = true;
  NameEdit->setText(Q(text));
  settingName_ = false;
}

// With nothing selected the typed text stays. Selecting a folder empties the box, so a folder's
// name is never put there as a file name.
void TspOpenDlgForm::ListSelectionChange() {
  const std::string path = SelectedPath();
  if (path.empty()) return;
  SetNameText(IsFile(path) ? FileNamePart(path) : std::string());
}

// A folder is entered and the dialog stays open; an existing file is taken and closes it. A path
// that is neither, such as a file deleted meanwhile, does nothing.
void TspOpenDlgForm::ListItemActivate(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    ListFolder(path);
    return;
  }
  if (!IsFile(path)) return;
  FileName = path;
  accept();
}

// The order of the tests decides what the text means. Quoted names come first because they may
// contain a slash; then text with a star becomes the new mask, as "*.log" would; then "/usr/share"
// lists that folder. Plain names go to OkAction.
void TspOpenDlgForm::NameEditEnter() {
  const std::string text = S(NameEdit->text());
  if (text.find('"') != std::string::npos && !SaveMode) {
    OkAction();  // names in quotes
    return;
  }
  if (text.find('*') != std::string::npos) {
    SetMask(text);
    return;
  }
  if (text.find('/') != std::string::npos) {
    std::error_code ec;
    const std::string path = TypedPath();
    if (fs::is_directory(path, ec))
      ListFolder(path);
    else if (IsFile(path) || SaveMode)
      OkAction();  // a typed file is taken as the Open button takes it
    return;
  }
  OkAction();
}

// Tries to finish the dialog and returns false, leaving it open, when there is nothing usable to
// take. Folder selection returns the folder being listed, not one merely highlighted in it. Saving
// looks at the name box alone, since the file need not exist yet; opening accepts existing files
// only.
bool TspOpenDlgForm::OkAction() {
  if (DirSelection) {
    std::error_code ec;
    if (folder_.empty() || !fs::is_directory(folder_, ec)) return false;
    FileName = folder_;
    accept();
    return true;
  }
  const std::string text = S(NameEdit->text());
  if (SaveMode) {
    if (text.empty()) return false;
    const std::string joined = JoinPath(folder_, text);
    if (joined.find('*') != std::string::npos) return false;
    FileName = text.find('/') != std::string::npos ? text : joined;
    accept();
    return true;
  }
  // Names typed in quotes: every one of them where several may be chosen, else the first.
  if (const std::vector<std::string> typed = TypedFiles(); !typed.empty()) {
    const bool several = ListView->selectionMode() == QAbstractItemView::ExtendedSelection;
    // Execute uses TypedChoice as the list of files in place of the selection in the views.
    TypedChoice = several ? typed : std::vector<std::string>{typed.front()};
    FileName = typed.front();
    accept();
    return true;
  }
  // A selected file, else the file the name box names (typed with or without its folder).
  const std::vector<std::string> files = SelectedFiles();
  const std::string path = !files.empty() ? files.front() : TypedPath();
  if (!IsFile(path)) return false;
  FileName = path;
  accept();
  return true;
}

// Places the boxes and buttons by hand for the panel's width. At 480 wide the buttons start at
// 370, and boxes starting at 70 become 370 - 10 - 70 = 290 wide. Labels up to 54 wide fit before
// 70, as 10 + 54 + 6 = 70; a wider one pushes both boxes right. The width never drops below 40.
void TspOpenDlgForm::LowerPanelResize() {
  // The boxes start at 70, or further right when the font makes a label wider than that room.
  FileNameLabel->adjustSize();
  FileTypeLabel->adjustSize();
  const int boxLeft = std::max(70, 10 + std::max(FileNameLabel->width(), FileTypeLabel->width()) + 6);
  NameEdit->move(boxLeft, NameEdit->y());
  FilterCombo->move(boxLeft, FilterCombo->y());
  const int right = LowerPanel->width() - 110;
  OkButton->move(right, OkButton->y());
  CancelButton->move(right, CancelButton->y());
  const int boxWidth = std::max(40, right - 10 - NameEdit->x());
  NameEdit->resize(boxWidth, NameEdit->height());
  FilterCombo->resize(boxWidth, FilterCombo->height());
  SetNameText(FileNamePart(FileName).empty() || FileName.find('/') == std::string::npos ? FileName
                                                                                        : FileNamePart(FileName));
}

void TspOpenDlgForm::resizeEvent(QResizeEvent* event) { QDialog::resizeEvent(event); }

// Watches the lower panel for resizing and the name box and both views for keys. Returning true
// ends a key's journey here, so QDialog does not act on Enter or Escape a second time; everything
// else goes on to the base class.
bool TspOpenDlgForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LowerPanel && event->type() == QEvent::Resize) {
    LowerPanelResize();
  } else if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == NameEdit) {
      if (key == Qt::Key_Escape) {
        reject();
        return true;
      }
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        NameEditEnter();
        return true;
      }
    } else if (watched == ListView || watched == DetailView) {
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const std::string path = SelectedPath();
        if (IsFile(path)) ListItemActivate(path);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---- the dialog objects ------------------------------------------------------------------------

TspSkinOpenDialog::TspSkinOpenDialog(QWidget* owner) : TspSkinOpenDialog(owner, false, false) {}

TspSkinOpenDialog::TspSkinOpenDialog(QWidget* owner, bool saveMode, bool picture)
    : owner_(owner), saveMode_(saveMode), picture_(picture) {
  if (saveMode) Title = "Save file";
}

TspSkinOpenDialog::~TspSkinOpenDialog() = default;

// The picture dialog overrides this to supply its own form, which lets Execute serve both kinds.
std::unique_ptr<TspOpenDlgForm> TspSkinOpenDialog::MakeForm() {
  return std::make_unique<TspOpenDlgForm>(saveMode_, owner_);
}

void TspSkinOpenDialog::AfterPlaced(TspOpenDlgForm&) {}
void TspSkinOpenDialog::AfterClose(TspOpenDlgForm&) {}

// Returns true when the user accepted. After a cancel FileName and Files keep their old values,
// but the size, filter and view style the user left are stored all the same.
bool TspSkinOpenDialog::Execute() {
  // The form with its title, font, opacity and view style.
  std::unique_ptr<TspOpenDlgForm> form = MakeForm();
  form->setWindowTitle(Q(Title));
  QFont font(Q(DefaultFontName));
  // Qt needs a pixel size above zero, so smaller values become 1.
  font.setPixelSize(std::max(1, DefaultFontHeight));
  form->setFont(font);
  if (AlphaBlend) form->setWindowOpacity(AlphaBlendValue / 255.0);
  form->SetViewStyle(ViewStyle);
  // The name the caller gave.
  form->FileName = FileName;
  // The caller's background picture is shown and its file deleted, whatever the user does.
  if (!bkg.empty() && IsFile(bkg)) {
    QPixmap picture;
    if (picture.load(Q(bkg))) {
      form->BackImage->SetPicture(picture);
      form->ButtonPanel->SetBackImage(form->BackImage);
    }
    std::error_code ec;
    // Runs even when the picture could not be loaded. bkg keeps its value, so another run finds no
    // file there and shows no picture unless one has been written again.
    fs::remove(bkg, ec);
  }
  // Folder selection lists folders only and hides the name and type rows.
  form->DirSelection = DirSelection;
  if (DirSelection) {
    form->Model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    for (QWidget* w : {static_cast<QWidget*>(form->NameEdit), static_cast<QWidget*>(form->FileNameLabel),
                       static_cast<QWidget*>(form->FilterCombo), static_cast<QWidget*>(form->FileTypeLabel)})
      w->hide();
  }
  // The starting folder: the name's own, the initial one, else the program's.
  std::error_code ec;
  // Only a name with a slash has a folder of its own. "/usr/share/a.txt" lists "/usr/share" and
  // puts "a.txt" in the name box; if that folder does not exist, the box keeps the whole text.
  const std::string folderPart = FileName.find('/') != std::string::npos ? ExtractDir(FileName) : std::string();
  std::string nameText = FileName;
  if (!folderPart.empty() && fs::is_directory(folderPart, ec)) {
    form->ListFolder(folderPart);
    nameText = FileNamePart(FileName);
  } else if (!InitialDir.empty() && fs::is_directory(InitialDir, ec)) {
    form->ListFolder(InitialDir);
  } else {
    form->ListFolder(ProgramDir());
  }
  // Selection mode, filters and the name.
  form->SetMultiSelection(MultiSelection);
  form->SetFilters(Filter, FilterIndex);
  form->SetNameText(nameText);
  // Needs the folder listed and the selection mode set, so it follows those steps.
  if (picture_ && !folderPart.empty()) form->SelectName(nameText);
  // The size, centred on the screen.
  const QSize fallback = picture_ ? QSize(550, 290) : kMinimumDialogSize;
  // A width of zero or less means that no size is remembered. The form's minimum size still
  // applies to whatever is asked for here.
  form->resize(DialogWidth > 0 ? QSize(DialogWidth, std::max(1, DialogHeight)) : fallback);
  AfterPlaced(*form);
  if (const QScreen* screen = form->screen())
    form->move(screen->availableGeometry().center() - QPoint(form->width() / 2, form->height() / 2));
  // The dialog runs with the name box focused.
  form->NameEdit->setFocus();
  // RunForm, when set, stands in for exec() and must return a dialog result code in the same way.
  const int result = RunForm ? RunForm(*form) : form->exec();
  // What the user left is kept for the next time.
  FilterIndex = form->FilterIndex();
  DialogWidth = form->width();
  DialogHeight = form->height();
  ViewStyle = form->ViewStyle();
  AfterClose(*form);
  if (result != QDialog::Accepted) return false;
  FileName = form->FileName;
  Files = form->TypedChoice.empty() ? form->SelectedFiles() : form->TypedChoice;
  // A file taken from the name box, with nothing selected, is the one file chosen.
  if (Files.empty() && !saveMode_ && !DirSelection && IsFile(FileName)) Files.push_back(FileName);
  return true;
}

TspSkinSaveDialog::TspSkinSaveDialog(QWidget* owner) : TspSkinOpenDialog(owner, true, false) {}

TspSkinOpenPictureDialog::TspSkinOpenPictureDialog(QWidget* owner) : TspSkinOpenPictureDialog(owner, false) {}

// Replaces the title the base constructor set and gives a default filter, which a caller can
// change before Execute.
TspSkinOpenPictureDialog::TspSkinOpenPictureDialog(QWidget* owner, bool saveMode)
    : TspSkinOpenDialog(owner, saveMode, true) {
  Title = saveMode ? "Save file" : "Open picture";
  Filter = FileFilter(TFileFilter::PictureDialogDefault);
}

// The preview setting is read for each run, so a change to it takes effect at the next opening.
// AfterPlaced and AfterClose cast the form to this type without a check, so this method must go on
// making that type or one derived from it.
std::unique_ptr<TspOpenDlgForm> TspSkinOpenPictureDialog::MakeForm() {
  TSettingsSection settings(HKEY_CURRENT_USER, PictureDialogSettingsPath, false);
  const bool actualSize = settings.ReadBool("ActualSize", false);
  return std::make_unique<TspOpenPictureDlgForm>(saveMode_, actualSize, owner_);
}

// Runs after the form has its size and before it is shown. StretchPicture forces the button on at
// every opening; otherwise it returns to the state the user left.
void TspSkinOpenPictureDialog::AfterPlaced(TspOpenDlgForm& form) {
  auto& picture = static_cast<TspOpenPictureDlgForm&>(form);
  picture.SetPreviewWidth(PreviewWidth);
  picture.StretchButton->setChecked(StretchPicture || StretchState);
}

// Called before Execute tests the result, so the preview's state survives a cancel as well.
void TspSkinOpenPictureDialog::AfterClose(TspOpenDlgForm& form) {
  auto& picture = static_cast<TspOpenPictureDlgForm&>(form);
  StretchState = picture.StretchButton->isChecked();
  PreviewWidth = picture.PreviewWidth();
}

TspSkinSavePictureDialog::TspSkinSavePictureDialog(QWidget* owner) : TspSkinOpenPictureDialog(owner, true) {}

// Writes the host's background picture to a new BMP file and returns its path, or an empty string
// if there is no picture, no folder or the writing fails. The file then belongs to the caller; a
// path placed in a dialog's bkg is deleted by Execute.
std::string SaveDialogBackground() {
  const TEBackImage* back = BrowserHost().BackImage();
  if (back == nullptr || back->Picture().isNull()) return "";
  std::string dir = BrowserHost().TempDir();
  if (dir.empty()) dir = PrivateWorkDir();
  std::string path;
  if (dir.empty() || !CreateUniqueFile(dir, "bmp", path)) return "";
  if (!back->Picture().save(Q(path), "BMP")) {
    std::error_code ec;
    // The unique file already exists by now, so a failed save must remove it or it would be left
    // behind with nobody knowing its name.
    fs::remove(path, ec);
    return "";
  }
  return path;
}

}  // namespace brm
