/*
 * Builds the open and save selector, a dialog with a file list beside or above a preview pane, and
 * runs it from first fill to final answer. The caller sets InitialDir, Filter and MultiSelect,
 * then ShowModal calls FormShow, which loads the stored settings and fills the boxes and the list
 * before exec. Closing goes through done, where FormClose turns the selection or the name box into
 * FileName and writes the settings back. LayoutControls places the children by hand from the
 * dialog's size, the Preview check box, SideBySide and ListPaneSize, and runs again on each
 * resize.
 */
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
#include "shared/controls/tree_file_list.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/preview_dialog.h"
#include "shared/help_routing.h"
#include "shared/settings_section.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

using selector_parts::kMyDocuments;
using selector_parts::kMyPictures;
using selector_parts::kRootItem;
using selector_parts::kUpItem;
using selector_parts::MakeCurrent;

constexpr int32_t kSplitterWidth = 4;
constexpr int32_t kTopHeight = 36;
constexpr int32_t kBottomHeight = 74;
constexpr int32_t kOptionHeight = 84;
const char* const kNoOptions = "No options currently available for the selected image type";

std::string ProgramFolderEntry() { return ProgramDir() + "/"; }

using browser_text::Q;
using browser_text::S;

QToolButton* ToolButton(QWidget* parent, const char* hint, QStyle::StandardPixmap icon) {
  auto* b = new QToolButton(parent);
  b->setToolTip(QString::fromLatin1(hint));
  b->setIcon(parent->style()->standardIcon(icon));
  b->setAutoRaise(true);
  return b;
}

QAction* RadioAction(QMenu* menu, const char* caption) {
  QAction* a = menu->addAction(QString::fromLatin1(caption));
  a->setCheckable(true);
  return a;
}

}  // namespace

// Showing stays true from here until FormShow has filled the boxes and loaded the settings.
// SideBySide starts true to match SplitVButton, which BuildForm checks; LoadBrowserSettings
// changes both together.
TSelectorDialog::TSelectorDialog(bool save, QWidget* parent) : QDialog(parent), SaveMode(save) {
  BuildForm();
  // Creation: the option controls get their defaults (done while building them).
  MultiSelect = false;
  Abort = false;
  Showing = true;
  SideBySide = true;
}

TSelectorDialog::~TSelectorDialog() {
  Timer1->stop();
  deleteaniicons();
}

void TSelectorDialog::SetCaption(const std::string& caption) { setWindowTitle(Q(caption)); }

void TSelectorDialog::BuildForm() {
  setWindowTitle(SaveMode ? QStringLiteral("Save Selector") : QStringLiteral("Open Selector"));
  setMinimumSize(526, 300);
  resize(561, 379);
  // MemoColor keeps red in the lowest byte, while qRgb takes red, green and blue in that order, so
  // the bytes are picked out one at a time: 0xC0E0FF becomes red 255, green 224, blue 192.
  const QColor memo = QColor::fromRgb(qRgb(BrowserHost().MemoColor() & 0xFF, (BrowserHost().MemoColor() >> 8) & 0xFF,
                                           (BrowserHost().MemoColor() >> 16) & 0xFF));

  TopPanel = new QFrame(this);
  LocationLabel = new QLabel(QStringLiteral("&Location:"), TopPanel);
  ComboBox2 = new QComboBox(TopPanel);
  LocationBox = new QLineEdit(TopPanel);
  LocationLabel->setBuddy(LocationBox);
  SpeedButton2 = ToolButton(TopPanel, "Add to Favorite directory list", QStyle::SP_DialogYesButton);
  spSkinSpeedButton1 = ToolButton(TopPanel, "Up one level", QStyle::SP_FileDialogToParent);
  SplitBtnPanel = new QFrame(TopPanel);
  SplitVButton = ToolButton(SplitBtnPanel, "Split screen Vertically", QStyle::SP_ToolBarHorizontalExtensionButton);
  SplitHButton = ToolButton(SplitBtnPanel, "Split screen Horizontally", QStyle::SP_ToolBarVerticalExtensionButton);
  SplitVButton->setCheckable(true);
  SplitHButton->setCheckable(true);
  SplitVButton->setChecked(true);
  TreeViewBtn =
      ToolButton(TopPanel, "Change file list from normal view to tree view", QStyle::SP_FileDialogDetailedView);
  NormViewBtn = ToolButton(TopPanel, "Change file list from tree view to normal view", QStyle::SP_FileDialogListView);
  NormViewBtn->hide();
  SpeedButton1 = ToolButton(TopPanel, "Delete selected file", QStyle::SP_TrashIcon);
  SpeedButton1->setEnabled(false);

  MainPanel = new QFrame(this);
  SplitterPanel = new QSplitter(Qt::Horizontal, MainPanel);
  // The splitter shows a line while it is dragged and moves the panes on release.
  SplitterPanel->setOpaqueResize(false);
  SplitterPanel->setHandleWidth(kSplitterWidth);
  SplitterPanel->setChildrenCollapsible(false);
  FileListPanel = new QFrame(SplitterPanel);
  Panel4 = new QFrame(FileListPanel);
  Panel4->hide();
  Header = new TMVHeader(Panel4);
  Header->SetSections({"Name", "Size", "Date", "Time", "Attr"});
  Header->setAutoFillBackground(true);
  {
    QPalette p = Header->palette();
    p.setColor(QPalette::Window, memo);
    p.setColor(QPalette::Button, memo);
    Header->setPalette(p);
  }
  TreeFileList1 = new TspSkinTreeFileList(FileListPanel);
  TreeFileList1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TreeFileList1->ListDetails = ldsDrives | ldsSystemDirectories | ldsDirectories | ldsFiles;
  TreeFileList1->SetFileMask("*.*");
  TreeFileList1->SetFileDetails(fdsName);
  TreeFileList1->TreeView = false;
  TreeFileList1->SearchMode = smsNormal;
  TreeFileList1->Loading = true;

  ViewerPanel = new QFrame(SplitterPanel);
  SplitterPanel->addWidget(FileListPanel);
  SplitterPanel->addWidget(ViewerPanel);
  scrollbox1 = new QScrollArea(ViewerPanel);
  ThumbnailArea = new QWidget();
  ThumbnailArea->resize(200, 120);
  scrollbox1->setWidget(ThumbnailArea);
  scrollbox1->setWidgetResizable(false);
  Bevel1 = new QFrame(ThumbnailArea);
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Raised);
  Bevel1->setGeometry(6, 6, 42, 42);
  Bevel1->hide();
  // The button lies outside the visible part of the area, at -100, -100, but can still hold the
  // keyboard focus, and the event filter lets the dialog see the keys it gets.
  BitBtn7 = new QPushButton(ThumbnailArea);
  BitBtn7->setGeometry(-100, -100, 10, 10);
  BitBtn7->installEventFilter(this);
  ImageViewer = new QLabel(ThumbnailArea);
  ImageViewer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ImageViewer->hide();
  fileviewer = new QPlainTextEdit(ViewerPanel);
  fileviewer->setReadOnly(true);
  fileviewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  fileviewer->hide();
  ProgressPanel = new QFrame(ViewerPanel);
  ProgressPanel->hide();
  ProgressGauge = new QProgressBar(ProgressPanel);
  ProgressGauge->setTextVisible(false);
  ProgressGauge->hide();
  Label1 = new QLabel(ProgressPanel);
  PlayBtn = ToolButton(ProgressPanel, "Play", QStyle::SP_MediaPlay);
  StopBtn = ToolButton(ProgressPanel, "Stop", QStyle::SP_MediaStop);
  PlayBtn->hide();
  StopBtn->hide();
  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
  if (SaveMode) BuildOptionPages();

  BottomPanel = new QFrame(this);
  DrivesLabel = new QLabel(QStringLiteral("D&rives:"), BottomPanel);
  ComboBox1 = new QComboBox(BottomPanel);
  DrivesLabel->setBuddy(ComboBox1);
  CheckBox1 = new QCheckBox(QStringLiteral("&Show Drives in file list window"), BottomPanel);
  FileNameLabel = new QLabel(QStringLiteral("&File Name:"), BottomPanel);
  FName = new QLineEdit(BottomPanel);
  FileNameLabel->setBuddy(FName);
  FileTypeLabel = new QLabel(QStringLiteral("File &Type:"), BottomPanel);
  FilterList = new QComboBox(BottomPanel);
  FilterBox = new QLineEdit(BottomPanel);
  FileTypeLabel->setBuddy(FilterList);
  SearchAll = ToolButton(BottomPanel, "Search Computer for Icon", QStyle::SP_FileDialogContentsView);
  ShowDetail = new QCheckBox(QStringLiteral("Show File &Details"), BottomPanel);
  Preview = new QCheckBox(QStringLiteral("Show &Preview"), BottomPanel);
  OkButton = new QPushButton(QStringLiteral("   OK    "), BottomPanel);
  OkButton->setDefault(true);
  OkButton->setAutoDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), BottomPanel);
  // Qt makes a focused auto-default button the one that Enter presses. Turning this off for Cancel
  // and Help leaves Enter with OK while they have the focus.
  CancelButton->setAutoDefault(false);
  HelpButton = new QPushButton(QStringLiteral("Help"), BottomPanel);
  HelpButton->setAutoDefault(false);

  PopupMenu1 = new QMenu(this);
  FavoriteFolders1 = PopupMenu1->addMenu(QStringLiteral("Favorite Folders"));
  AddToFavorites1 = PopupMenu1->addAction(QStringLiteral("Add to Favorite Folder list"));
  PopupMenu1->addSeparator();
  DeleteFile1 = PopupMenu1->addAction(QStringLiteral("Delete File"));
  RenameFile1 = PopupMenu1->addAction(QStringLiteral("Rename File"));
  RenameFile1->setVisible(false);
  CreateDirectory1 = PopupMenu1->addAction(QStringLiteral("Create Directory Folder"));
  PopupMenu1->addSeparator();
  QMenu* listText = PopupMenu1->addMenu(QStringLiteral("File List Display Text..."));
  Normal1 = RadioAction(listText, "Normal");
  UpperCase1 = RadioAction(listText, "Upper Case");
  LowerCase1 = RadioAction(listText, "Lower Case");
  CapitalizedFirstLetter1 = RadioAction(listText, "Capitalized First Letter");
  QMenu* nameText = PopupMenu1->addMenu(QStringLiteral("File Name Text..."));
  Normal2 = RadioAction(nameText, "Normal");
  UpperCase2 = RadioAction(nameText, "Upper Case");
  LowerCase2 = RadioAction(nameText, "Lower Case");
  PopupMenu1->addSeparator();
  ShowPreview1 = PopupMenu1->addAction(QStringLiteral("Show Preview"));
  ShowPreview1->setCheckable(true);
  TreeFileList1->setContextMenuPolicy(Qt::CustomContextMenu);

  connect(TreeFileList1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    ShowPreview1->setChecked(Preview->isChecked());
    PopupMenu1->popup(TreeFileList1->mapToGlobal(at));
  });
  connect(AddToFavorites1, &QAction::triggered, this, [this] { AddToFavoritesClick(); });
  connect(DeleteFile1, &QAction::triggered, this, [this] { DeleteFileClick(); });
  connect(CreateDirectory1, &QAction::triggered, this, [this] { CreateDirectoryClick(); });
  for (QAction* a : {Normal1, UpperCase1, LowerCase1, CapitalizedFirstLetter1})
    connect(a, &QAction::triggered, this, [this, a] { TextCaseClick(a); });
  for (QAction* a : {Normal2, UpperCase2, LowerCase2})
    connect(a, &QAction::triggered, this, [this, a] { FileNameCaseClick(a); });
  connect(ShowPreview1, &QAction::triggered, this, [this] {
    // Changing the box from code does not emit clicked, so the handler connected to it has to be
    // called by hand. Qt has already toggled the menu item itself; the next opening sets its mark
    // afresh.
    Preview->setChecked(!Preview->isChecked());
    PreviewClick();
  });
  // The activated signal fires for a pick by the user, not for setCurrentIndex, so FillDriveBox,
  // ReloadFavorites and FormShow can fill the boxes without starting these handlers. FormShow
  // therefore has to call FilterListChange itself.
  connect(ComboBox1, QOverload<int>::of(&QComboBox::activated), this, [this](int) { ComboBox1Change(); });
  if (SaveMode)
    connect(ComboBox2, QOverload<int>::of(&QComboBox::activated), this, [this](int) { ComboBox2Change(); });
  else
    connect(ComboBox2, QOverload<int>::of(&QComboBox::activated), this, [this](int) { ComboBox2Change(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(spSkinSpeedButton1, &QToolButton::clicked, this, [this] { UpOneLevelClick(); });
  connect(SplitVButton, &QToolButton::clicked, this, [this] { SplitVButtonClick(); });
  connect(SplitHButton, &QToolButton::clicked, this, [this] { SplitHButtonClick(); });
  connect(TreeViewBtn, &QToolButton::clicked, this, [this] { TreeViewBtnClick(); });
  connect(NormViewBtn, &QToolButton::clicked, this, [this] { NormViewBtnClick(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { DeleteFileClick(); });
  connect(SplitterPanel, &QSplitter::splitterMoved, this, [this](int, int) { SplitterMoved(); });
  connect(FilterList, QOverload<int>::of(&QComboBox::activated), this, [this](int) { FilterListChange(); });
  connect(FilterBox, &QLineEdit::textChanged, this, [this] { FilterBoxChange(); });
  // Unlike activated, textChanged also fires for changes made by code. A proposed name set by
  // RunSelector thus reaches FNameChange before the dialog is shown, while Showing is still true.
  connect(FName, &QLineEdit::textChanged, this, [this] { FNameChange(); });
  connect(SearchAll, &QToolButton::clicked, this, [this] { SearchAllClick(); });
  connect(ShowDetail, &QCheckBox::clicked, this, [this] { ShowDetailClick(); });
  connect(Preview, &QCheckBox::clicked, this, [this] { PreviewClick(); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  connect(Header, &QHeaderView::sectionResized, this,
          [this](int section, int, int width) { HeaderSized(section, width); });
  connect(PlayBtn, &QToolButton::clicked, this, [this] { PlayBtnClick(); });
  connect(StopBtn, &QToolButton::clicked, this, [this] { StopBtnClick(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(TreeFileList1, &QListWidget::itemClicked, this, [this] { TreeFileList1ListBoxClick(); });
  TreeFileList1->OnListBoxDblClick = [this] { TreeFileList1DblClick(); };
  TreeFileList1->OnDrawItem = [this](QPainter& painter, int32_t index, const QRect& rect, bool selected) {
    TreeFileList1->DrawFileItem(painter, index, rect, selected);
  };
  LocationBox->installEventFilter(this);
  FilterList->installEventFilter(this);
  // A scroll area gets its mouse and wheel events through its viewport, so the filter has to sit
  // there rather than on scrollbox1.
  scrollbox1->viewport()->installEventFilter(this);
  LayoutControls();
}

// Builds the save options below the preview: one page of controls per option group and a row of
// tabs beneath. The tabs follow SaveTabFormats while the pages are filed under TOptionsPage, so a
// tab's index must not be taken for a page's index.
void TSelectorDialog::BuildOptionPages() {
  const int32_t memoValue = BrowserHost().MemoColor();
  Panel3 = new QFrame(ViewerPanel);
  spSkinNotebook1 = new QStackedWidget(Panel3);
  TabSet1 = new QTabBar(Panel3);
  TabSet1->setShape(QTabBar::RoundedSouth);
  TabSet1->setExpanding(false);
  for (const TPictureFormat* format : SaveTabFormats()) TabSet1->addTab(QString::fromLatin1(format->Name));
  {
    // Unselected tabs are the memo colour darkened by 20 in each channel.
    const int r = std::max(0, (memoValue & 0xFF) - 20), g = std::max(0, ((memoValue >> 8) & 0xFF) - 20),
              b = std::max(0, ((memoValue >> 16) & 0xFF) - 20);
    // A channel of 255 becomes 235, and one of 10 stops at 0, since QColor treats a negative
    // channel as invalid.
    QPalette p = TabSet1->palette();
    p.setColor(QPalette::Window, QColor(r, g, b));
    p.setColor(QPalette::Button, QColor(memoValue & 0xFF, (memoValue >> 8) & 0xFF, (memoValue >> 16) & 0xFF));
    TabSet1->setPalette(p);
  }
  // Each page is named by its caption and filed under the format table's id of it.
  auto page = [this](const char* caption, TOptionsPage id) {
    auto* w = new QWidget();
    w->setObjectName(QString::fromLatin1(caption));
    spSkinNotebook1->addWidget(w);
    optionPages_[size_t(id)] = w;
    return w;
  };
  QWidget* bmp = page("BMP", TOptionsPage::Bmp);
  (new QLabel(QStringLiteral("BMP Version:"), bmp))->setGeometry(8, 4, 100, 16);
  ComboBox3 = new QComboBox(bmp);
  ComboBox3->addItems({"Old Windows bitmap.", "Windows 3.x or newer bitmap.", "IBM OS/2 version 1.x bitmap.",
                       "IBM OS/2 version 2.x bitmap"});
  ComboBox3->setCurrentIndex(1);
  ComboBox3->setGeometry(8, 22, 220, 22);

  QWidget* jpg = page("JPG", TOptionsPage::Jpeg);
  (new QLabel(QStringLiteral("Quality"), jpg))->setGeometry(8, 4, 60, 16);
  SpinEdit2 = new QDoubleSpinBox(jpg);
  // Decimals are set before the range and the range before the value, because Qt rounds to the
  // current decimals and clamps to the current range. Quality thus starts at its upper limit of
  // 100 and takes whole numbers.
  SpinEdit2->setDecimals(0);
  SpinEdit2->setRange(1, 100);
  SpinEdit2->setValue(100);
  SpinEdit2->setGeometry(8, 22, 60, 22);
  (new QLabel(QStringLiteral("Smoothness:"), jpg))->setGeometry(80, 4, 80, 16);
  SpinEdit1 = new QDoubleSpinBox(jpg);
  SpinEdit1->setDecimals(0);
  SpinEdit1->setRange(0, 100);
  SpinEdit1->setValue(0);
  SpinEdit1->setGeometry(80, 22, 60, 22);
  CheckBox3 = new QCheckBox(QStringLiteral("Progressive"), jpg);
  CheckBox3->setGeometry(150, 24, 100, 18);
  BitBtn2 = new QPushButton(jpg);
  BitBtn2->setToolTip(QStringLiteral("Preview JPeg Image"));
  BitBtn2->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  BitBtn2->setGeometry(256, 20, 26, 26);
  connect(BitBtn2, &QPushButton::clicked, this, [this] { JpegPreviewClick(); });

  QWidget* tif = page("TIF", TOptionsPage::Tiff);
  (new QLabel(QStringLiteral("Compression:"), tif))->setGeometry(8, 4, 100, 16);
  ComboBox4 = new QComboBox(tif);
  ComboBox4->addItems({"uncompressed TIFF", "TIFF_CCITT1D (Huffman compression)",
                       "Group 3 CCITT compression, monodimensional", "Group 3 CCITT compression, bidimensional.",
                       "Group 4 CCITT compression, bidimensional.", "RLE compression."});
  ComboBox4->setCurrentIndex(5);
  ComboBox4->setGeometry(8, 22, 260, 22);

  QWidget* png = page("PNG", TOptionsPage::Png);
  CheckBox4 = new QCheckBox(QStringLiteral("interlace Image"), png);
  CheckBox4->setGeometry(8, 4, 140, 18);
  (new QLabel(QStringLiteral("Compression:"), png))->setGeometry(150, 4, 90, 16);
  ComboBox5 = new QComboBox(png);
  ComboBox5->addItems({"None", "Average", "Most"});
  ComboBox5->setCurrentIndex(2);
  ComboBox5->setGeometry(150, 22, 100, 22);
  spSkinCheckRadioBox1 = new QCheckBox(QStringLiteral("Make Image Transparent"), png);
  spSkinCheckRadioBox1->setGeometry(8, 26, 140, 18);

  QWidget* gif = page("GIF", TOptionsPage::Gif);
  CheckBox2 = new QCheckBox(QStringLiteral("Interlace image"), gif);
  CheckBox2->setGeometry(8, 4, 160, 18);
  CheckBox5 = new QCheckBox(QStringLiteral("Make image transparent"), gif);
  CheckBox5->setGeometry(8, 26, 160, 18);

  QWidget* none = page("None", TOptionsPage::None);
  NoOptionsLabel = new QLabel(QString::fromLatin1(kNoOptions), none);
  NoOptionsLabel->setWordWrap(true);
  NoOptionsLabel->setGeometry(8, 4, 260, 40);
  spSkinNotebook1->setCurrentWidget(none);
  TabSet1->setCurrentIndex(0);
  // Connected last, because adding the first tab already emits currentChanged, which would run
  // TabSet1Change while the pages are still missing.
  connect(TabSet1, &QTabBar::currentChanged, this, [this](int index) { TabSet1Change(index); });
}

// Works out the positions afresh from the current size, so it can be run again at any time once
// the children exist: at the end of BuildForm, on a resize, after the settings are loaded and when
// FormShow ends.
void TSelectorDialog::LayoutControls() {
  const int w = width(), h = height();
  TopPanel->setGeometry(0, 0, w, kTopHeight);
  // The top bar's buttons sit right-aligned in a row with 2-pixel gaps.
  int x = w - 2;
  // Takes buttons from the right edge leftwards. With a width of 561, x starts at 559,
  // SpeedButton1 lands at 534 and TreeViewBtn at 507. With the preview on, the location combo box
  // ends up 333 wide; without it the split buttons' 54 pixels go to the box, which gets 387.
  auto place = [&x](QWidget* b) {
    x -= 25;
    b->setGeometry(x, 6, 25, 25);
    x -= 2;
  };
  place(SpeedButton1);
  place(TreeViewBtn);
  NormViewBtn->setGeometry(TreeViewBtn->geometry());
  if (Preview->isChecked()) {
    x -= 52;
    SplitBtnPanel->setGeometry(x, 6, 52, 25);
    SplitVButton->setGeometry(0, 0, 25, 25);
    SplitHButton->setGeometry(27, 0, 25, 25);
    x -= 2;
  }
  place(spSkinSpeedButton1);
  place(SpeedButton2);
  LocationLabel->setGeometry(6, 10, 56, 16);
  const int comboWidth = std::max(60, x - 64);
  ComboBox2->setGeometry(64, 7, comboWidth, 22);
  // The edit box lies on top of the combo box, having been created after it, and is 16 pixels
  // narrower so that the drop-down arrow stays in reach. FilterBox and FilterList are paired the
  // same way.
  LocationBox->setGeometry(64, 7, comboWidth - 16, 22);

  BottomPanel->setGeometry(0, h - kBottomHeight, w, kBottomHeight);
  const int buttons = 84;
  OkButton->setGeometry(w - buttons, 4, 78, 22);
  CancelButton->setGeometry(w - buttons, 27, 78, 22);
  HelpButton->setGeometry(w - buttons, 50, 78, 22);
  const int reach = w - buttons - 6;
  DrivesLabel->setGeometry(6, 6, 44, 16);
  ComboBox1->setGeometry(52, 3, 110, 22);
  CheckBox1->setGeometry(170, 5, std::max(40, reach - 170), 18);
  FileNameLabel->setGeometry(6, 30, 64, 16);
  FName->setGeometry(72, 27, std::max(40, reach - 72), 22);
  FileTypeLabel->setGeometry(6, 53, 64, 16);
  // The two check boxes take the width their captions need; the type list takes the rest.
  const int detailWidth = ShowDetail->sizeHint().width(), previewWidth = Preview->sizeHint().width();
  const int typeWidth = std::max(60, reach - 72 - 28 - detailWidth - 8 - previewWidth);
  FilterList->setGeometry(72, 50, typeWidth, 22);
  FilterBox->setGeometry(72, 50, typeWidth - 16, 22);
  SearchAll->setGeometry(72 + typeWidth, 50, 22, 22);
  ShowDetail->setGeometry(72 + typeWidth + 28, 52, detailWidth, 18);
  Preview->setGeometry(ShowDetail->geometry().right() + 1 + 8, 52, previewWidth, 18);

  MainPanel->setGeometry(0, kTopHeight, w, std::max(0, h - kTopHeight - kBottomHeight));
  SplitterPanel->setGeometry(0, 0, MainPanel->width(), MainPanel->height());
  ApplyPaneLayout();
  // A pane that the splitter has not sized yet can be 0 wide or high; 200 then serves until a
  // later layout knows the real size.
  const int vw = ViewerPanel->width() > 0 ? ViewerPanel->width() : 200;
  const int vh = ViewerPanel->height() > 0 ? ViewerPanel->height() : 200;
  const int options = Panel3 ? kOptionHeight : 0;
  // The pane is filled from the bottom: 84 for the options when saving, then the 24-pixel progress
  // strip, then the view. For a pane 269 high the strip starts at 161, and the view gets 161 with
  // the strip shown or 185 with it hidden.
  ProgressPanel->setGeometry(0, std::max(0, vh - options - 24), vw, 24);
  ProgressGauge->setGeometry(0, 0, vw, 24);
  PlayBtn->setGeometry(2, 1, 22, 22);
  StopBtn->setGeometry(26, 1, 22, 22);
  Label1->setGeometry(0, 0, vw, 24);
  // isVisibleTo asks whether the strip would show along with the dialog, which works before the
  // dialog itself is on screen; isVisible would be false then.
  const int viewHeight = std::max(0, vh - options - (ProgressPanel->isVisibleTo(this) ? 24 : 0));
  scrollbox1->setGeometry(0, 0, vw, viewHeight);
  fileviewer->setGeometry(0, 0, vw, viewHeight);
  if (Panel3) {
    Panel3->setGeometry(0, vh - options, vw, options);
    spSkinNotebook1->setGeometry(0, 0, vw, options - 24);
    TabSet1->setGeometry(0, options - 24, vw, 24);
  }
  const int32_t paneWidth = FileListPanel->width() > 0 ? FileListPanel->width() : ListPaneSize;
  const int32_t paneHeight = FileListPanel->height() > 0 ? FileListPanel->height() : MainPanel->height();
  const int headerHeight = Panel4->isVisibleTo(this) ? 20 : 0;
  Panel4->setGeometry(0, 0, paneWidth, headerHeight);
  Header->setGeometry(0, 0, paneWidth, headerHeight);
  TreeFileList1->setGeometry(0, headerHeight, paneWidth, std::max(0, paneHeight - headerHeight));
}

// Applies SideBySide and ListPaneSize to the splitter. In a width of 561 with a list of 250, the
// viewer gets 561 - 250 - 4 = 307. With the preview off the list takes the whole area and
// ListPaneSize is left alone, so the old split can return with the preview.
void TSelectorDialog::ApplyPaneLayout() {
  SplitterPanel->setOrientation(SideBySide ? Qt::Horizontal : Qt::Vertical);
  const int whole = SideBySide ? MainPanel->width() : MainPanel->height();
  if (Preview->isChecked()) {
    ViewerPanel->show();
    SplitterPanel->setSizes({ListPaneSize, std::max(0, whole - ListPaneSize - kSplitterWidth)});
  } else {
    ViewerPanel->hide();
    SplitterPanel->setSizes({whole, 0});
  }
}

void TSelectorDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // A list pane that leaves no room for the splitter goes back to half the area.
  if (Preview->isChecked()) {
    // Measured from the dialog, because MainPanel keeps its old size until LayoutControls runs
    // below. In a width of 561 a list of 557 or more is cut to 280; the second test leaves areas
    // of 8 pixels or less alone.
    const int whole = SideBySide ? width() : std::max(0, height() - kTopHeight - kBottomHeight);
    if (ListPaneSize >= whole - kSplitterWidth && whole > 2 * kSplitterWidth) ListPaneSize = whole / 2;
  }
  LayoutControls();
  if (!SaveMode) scrollbox1Resize();
}

// ---------------------------------------------------------------------------------------------
// Settings

void TSelectorDialog::LoadBrowserSettings() {
  // The settings are applied as they are read, so an exception keeps what was done up to then, is
  // shown to the user and skips the rest of the block; the layout after it runs either way.
  try {
    TSettingsSection section(HKEY_CURRENT_USER, SelectorSettingsPath, false);
    // The window's place, then centring.
    const QRect bounds = geometry();
    const std::array<int32_t, 4> place =
        ParseWindowPlace(section.ReadString("Window", ""), {bounds.x(), bounds.y(), bounds.width(), bounds.height()});
    // The size has to be set before the centring, and before the split position further down,
    // which is limited by width() and height().
    setGeometry(place[0], place[1], place[2], place[3]);
    if (BrowserHost().AlwaysCenter()) CenterOnScreen(*this);
    // Deleting and the detail columns' widths.
    AllowDelete = section.ReadBool("AllowDelete", true);
    const std::string widths = section.ReadString("DetailWidth", "");
    // NthListItem is asked for item i + 1 because it counts from 1, and the column's present width
    // is passed as the default. With "150,60,70,60,40" column 1 gets 60.
    for (int32_t i = 0; i < 5; ++i)
      TreeFileList1->SetColumnWidth(
          i, StrToIntNoBlanks(NthListItem(widths, i + 1, std::to_string(TreeFileList1->GetColumnWidth(i)))));
    // Tree view, generic icons, the text cases and the drop-down length.
    TreeFileList1->TreeView = section.ReadBool("SelTreeView", false);
    TreeFileList1->UseGenericIcons = section.ReadBool("GenericIcon", false);
    const int32_t textCase = section.ReadInteger("TextCase", 3);
    // The list gets the clamped number, but the menu marks compare the stored one: 7 gives the
    // list case 3 and leaves all four items unmarked. SaveBrowserSettings then writes its default
    // of 3.
    TreeFileList1->SetTextCase(TspskinTreeTextCase(std::clamp(textCase, 0, 3)));
    QAction* const listCases[4] = {LowerCase1, UpperCase1, CapitalizedFirstLetter1, Normal1};
    for (int32_t i = 0; i < 4; ++i) listCases[i]->setChecked(i == textCase);
    ComboBox2->setMaxVisibleItems(std::max(1, section.ReadInteger("DropDownCount", 8)));
    const int32_t nameCase = section.ReadInteger("FileNameCase", 2);
    QAction* const nameCases[3] = {LowerCase2, UpperCase2, Normal2};
    for (int32_t i = 0; i < 3; ++i) nameCases[i]->setChecked(i == nameCase);
    // The remembered folders of the drive list.
    for (size_t n = 0; n < DriveFolders.size(); ++n)
      DriveFolders[n] = section.ReadString("DriveList" + std::to_string(n), "");
    // Details, list order, preview and split direction.
    if (section.ReadBool("ShowFileDetails", false)) {
      ShowDetail->setChecked(true);
      ShowDetailClick();
    }
    if (section.ReadBool("InvertFileList", false)) TreeFileList1->ListOrder = flsInverted;
    Preview->setChecked(section.ReadBool("Preview", SaveMode));
    // "Vert" names the direction of the dividing line, so it means panes side by side; "Horz" puts
    // the list above the viewer. Another text leaves the starting state as it is.
    if (section.ReadString("SplitDir", "Vert") == "Horz") {
      SideBySide = false;
      SplitVButton->setChecked(false);
      SplitHButton->setChecked(true);
    }
    // The split position, kept inside the window.
    const int32_t splitPos = section.ReadInteger("SplitPos", 250);
    // In a dialog 561 wide a stored 900 becomes 557 and a negative number becomes 0. A list of 557
    // leaves the viewer no room, and the next resizeEvent with the preview on cuts it to 280.
    ListPaneSize =
        SideBySide ? Max(0, Min(splitPos, width() - kSplitterWidth)) : Max(0, Min(splitPos, height() - kSplitterWidth));
    // Favourites.
    ReloadFavorites(true, true);
    // The drive list.
    CheckBox1->setChecked(section.ReadBool("ShowDrives", true));
    ApplyDrives(CheckBox1->isChecked());
    // Hidden files are listed only as the icon editor's setting allows.
    {
      TSettingsSection editor(HKEY_CURRENT_USER, IconEditorBrowserPath, false);
      bool known = false;
      for (const std::string& name : editor.ValueNames())
        if (UpperText(name) == "SHOWSYSTEMFILES") known = true;
      TreeFileList1->ShowSystemFiles = known ? section.ReadBool("ShowSystemFiles", false) : false;
    }
    // The list's font and text colour.
    QFont font = TreeFileList1->font();
    font.setFamily(Q(section.ReadString("FontName", S(font.family()))));
    // For a font sized in pixels pointSize returns -1, hence the 9. A stored size of 0 or less is
    // passed over, since Qt does not accept it, and the font keeps its size.
    const int32_t size = section.ReadInteger("FontSize", font.pointSize() > 0 ? font.pointSize() : 9);
    if (size > 0) font.setPointSize(size);
    TreeFileList1->setFont(font);
    QPalette p = TreeFileList1->palette();
    p.setColor(QPalette::Text, QApplication::palette().color(QPalette::WindowText));
    TreeFileList1->setPalette(p);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
  LayoutControls();
}

// Writes back keys that LoadBrowserSettings and ReloadFavorites read. FormClose calls it in both
// modes and whatever the result, so the settings are kept after Cancel too. An error is shown and
// ends the writing, with the keys before it already handed to the section.
void TSelectorDialog::SaveBrowserSettings() {
  try {
    TSettingsSection section(HKEY_CURRENT_USER, SelectorSettingsPath, true);
    const QRect bounds = geometry();
    section.WriteString("Window", FormatWindowPlace({bounds.x(), bounds.y(), bounds.width(), bounds.height()},
                                                    BrowserHost().WindowDelta()));
    section.WriteBool("ShowFileDetails", ShowDetail->isChecked());
    section.WriteBool("Preview", Preview->isChecked());
    // The loop below stores each item's data rather than its text, which is an upper-case caption.
    // Entries left over from a longer list are not read again, because ReloadFavorites stops at
    // DirCount.
    section.WriteInteger("DirCount", ComboBox2->count());
    for (int n = 0; n < ComboBox2->count(); ++n)
      section.WriteString("Dir" + std::to_string(n), S(ComboBox2->itemData(n).toString()));
    section.WriteString("SplitDir", SideBySide ? "Vert" : "Horz");
    section.WriteInteger("SplitPos", ListPaneSize);
    for (size_t n = 0; n < DriveFolders.size(); ++n)
      section.WriteString("DriveList" + std::to_string(n), DriveFolders[n]);
    section.WriteBool("ShowDrives", CheckBox1->isChecked());
    std::string widths;
    for (int32_t i = 0; i < 5; ++i) widths += (i ? "," : "") + std::to_string(TreeFileList1->GetColumnWidth(i));
    section.WriteString("DetailWidth", widths);
    section.WriteBool("SelTreeView", TreeFileList1->TreeView);
    // With no item of a group checked (after an out-of-range stored number) the default is kept.
    int32_t textCase = 3;
    QAction* const listCases[4] = {LowerCase1, UpperCase1, CapitalizedFirstLetter1, Normal1};
    // An item's place in the table is the stored number, 0 for lower case up to 3 for normal, and
    // must match the table in LoadBrowserSettings. Counting down lets the lowest marked item win
    // if several are marked.
    for (int32_t i = 3; i >= 0; --i)
      if (listCases[i]->isChecked()) textCase = i;
    section.WriteInteger("TextCase", textCase);
    int32_t nameCase = 2;
    QAction* const nameCases[3] = {LowerCase2, UpperCase2, Normal2};
    for (int32_t i = 2; i >= 0; --i)
      if (nameCases[i]->isChecked()) nameCase = i;
    section.WriteInteger("FileNameCase", nameCase);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// Fills the favourites combo box and submenu from DirCount and Dir0, Dir1 and so on. Old contents
// go first, and clearing the menu deletes its own actions with their connections. With entries
// stored, selectFirst decides whether the first or none is current; with none stored, defaultEntry
// adds the program folder to the combo box but not to the menu. Exceptions are left to the caller.
void TSelectorDialog::ReloadFavorites(bool selectFirst, bool defaultEntry) {
  TSettingsSection section(HKEY_CURRENT_USER, SelectorSettingsPath, false);
  ComboBox2->clear();
  FavoriteFolders1->clear();
  const int32_t count = section.ReadInteger("DirCount", 0);
  for (int32_t n = 0; n < count; ++n) {
    const std::string entry = section.ReadString("Dir" + std::to_string(n), ProgramFolderEntry());
    // The combo box shows an upper-case caption and keeps the full entry as data. An entry without
    // a bar passes an empty string to FavoriteCaption here, while the menu passes the entry
    // itself.
    ComboBox2->addItem(Q(UpperText(FavoriteCaption(entry.find('|') == std::string::npos ? std::string() : entry))),
                       Q(entry));
    QAction* item = FavoriteFolders1->addAction(Q(FavoriteCaption(entry)));
    connect(item, &QAction::triggered, this, [this, n] { FavoriteMenuClick(n); });
  }
  // Qt makes the first item added to an empty combo box current, so having none selected takes an
  // explicit -1.
  if (count > 0 && selectFirst)
    ComboBox2->setCurrentIndex(0);
  else if (count > 0)
    ComboBox2->setCurrentIndex(-1);
  if (count <= 0 && defaultEntry) {
    const std::string entry = "Brightmere|" + ProgramFolderEntry();
    ComboBox2->addItem(Q(UpperText(FavoriteCaption(entry))), Q(entry));
  }
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

void TSelectorDialog::FillDriveBox() {
  ComboBox1->clear();
  // Each item keeps its key (the drive, "\\", "..", "My Documents", "My Pictures") as data and
  // shows its picture and name: the root entry as "Root", the parent entry as "Up".
  auto add = [this](const char* key, const char* shown, int32_t builtIn) {
    const QIcon icon =
        builtIn > 0 ? TspSkinTreeFileList::BuiltInIcon(builtIn) : style()->standardIcon(QStyle::SP_DriveHDIcon);
    ComboBox1->addItem(icon, QString::fromLatin1(shown), QString::fromLatin1(key));
  };
  // The host's one drive is its root.
  if (DriveExists('/')) add("/", "/", 0);
  add(kRootItem, "Root", 7);
  add(kUpItem, "Up", 6);
  add(kMyDocuments, kMyDocuments, 46);
  add(kMyPictures, kMyPictures, 45);
  ComboBox1->setCurrentIndex(0);
}

// Prepares the dialog before exec shows it. The file types come first, then the settings and the
// drive box; the list is given its folder last, when its text case, view and selection mode are
// already set.
void TSelectorDialog::FormShow() {
  Showing = true;
  // The file types.
  FilterList->clear();
  for (const std::string& piece : SplitSelectorFilter(Filter))
    FilterList->addItem(Q(SplitFilterItem(piece).Description), Q(piece));
  // The types are now in the combo box, and Filter keeps what follows its last semicolon: "a;b;c"
  // becomes "c". This has to come after the loop, which needs the whole string; a second FormShow
  // would find just that remainder.
  const size_t semi = Filter.find_last_of(';');
  if (semi != std::string::npos) Filter = Filter.substr(semi + 1);
  if (FilterList->count() > 0) {
    FilterList->setCurrentIndex(0);
    FilterListChange();
  }
  // The stored settings and the selection mode.
  LoadBrowserSettings();
  TreeFileList1->setSelectionMode(MultiSelect ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
  // The preview's split buttons.
  SplitBtnPanel->setVisible(Preview->isChecked());
  SplitVButton->setChecked(SideBySide);
  SplitHButton->setChecked(!SideBySide);
  // The drive box.
  FillDriveBox();
  Showing = false;
  // The starting folder and its list.
  LocationBox->setText(Q(InitialDir));
  TreeFileList1->Loading = false;
  const std::string masks = FilterList->count() > 0 ? SplitFilterItem(S(FilterList->itemData(0).toString())).Masks : "";
  TreeFileList1->ChangeMaskAndDirectory(masks, InitialDir);
  // The folder is read back from the list rather than taken from InitialDir, so that the current
  // folder follows what the list reports. When opening, the location box shows it too; when
  // saving, the box keeps InitialDir as given.
  MakeCurrent(TreeFileList1->Directory());
  if (!SaveMode) LocationBox->setText(Q(TreeFileList1->Directory()));
  LayoutControls();
}

// Runs for OK and Cancel alike, from done. The settings are written once: at the start when
// saving, at the end when opening. FileName takes one of three forms: paths with a bar after each
// for multiple opening, the name box as it stands for single opening, and the name joined to its
// folder when saving. RunSelector ignores it unless the result is mrOk.
void TSelectorDialog::FormClose() {
  if (SaveMode) SaveBrowserSettings();
  const std::string box = S(FName->text());
  if (!SaveMode && MultiSelect) {
    FileName.clear();
    // Selected rows of a kind other than 'H' are passed over. Picks of /a/x.ico and /a/y.ico give
    // "/a/x.ico|/a/y.ico|", which RunSelector takes apart again.
    for (int32_t i = 0; i < TreeFileList1->Count(); ++i)
      if (TreeFileList1->Selected(i) && ItemKind(i) == 'H') FileName += TreeFileList1->GetItemPath(i) + "|";
    // With no file selected, a file the name box names (typed with or without its folder) is the
    // one chosen.
    if (FileName.empty() && !box.empty()) {
      const std::string typed = ResolveInLocation(box);
      // A folder, or a name that does not exist, leaves FileName empty, and RunSelector then
      // answers false even after OK.
      if (FileExistsAny(typed) && !DirExists(typed)) FileName = typed + "|";
    }
  } else if (!SaveMode) {
    FileName = box;
  } else {
    // A slash marks the text as a path of its own. A plain a.bmp is joined to the location, so
    // /pics gives /pics/a.bmp.
    FileName = box.find('/') != std::string::npos ? box : JoinPath(S(LocationBox->text()), box);
  }
  if (SaveMode)
    SaveOptions = PackSaveOptions(box, OptionValues());
  else
    SaveBrowserSettings();
}

// Qt sends Escape and the window's close button here. Going through done with mrCancel lets
// FormClose run and makes ShowModal return mrCancel instead of Qt's own rejected value.
void TSelectorDialog::reject() { done(mrCancel); }

// FormClose can report an error to the user, and a second close request arriving meanwhile is
// turned away by closing_. FormClose comes before QDialog::done, so FileName and the settings are
// ready by the time exec returns. Clearing closing_ at the end lets the same dialog be shown and
// closed again.
void TSelectorDialog::done(int result) {
  if (closing_) return;
  closing_ = true;
  FormClose();
  Timer1->stop();
  QDialog::done(result);
  closing_ = false;
}

// InitialDir, Filter and MultiSelect must be set before this call, since FormShow reads them.
int TSelectorDialog::ShowModal() {
  FormShow();
  return exec();
}

}  // namespace brm
