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

constexpr int32_t kSplitterWidth = 4;
constexpr int32_t kTopHeight = 36;
constexpr int32_t kBottomHeight = 74;
constexpr int32_t kOptionHeight = 84;
const char* const kRootItem = "\\";
const char* const kUpItem = "..";
const char* const kMyDocuments = "My Documents";
const char* const kMyPictures = "My Pictures";
const char* const kNoOptions = "No options currently available for the selected image type";

std::string ProgramFolderEntry() { return ProgramDir() + "/"; }

void MakeCurrent(const std::string& folder) {
  if (!folder.empty()) (void)chdir(folder.c_str());
}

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

void CopyPicture(const TIconPicture& picture, TBitmap32& b) {
  b.SetSize(picture.Width(), picture.Height());
  if (picture.Width() > 0 && picture.Height() > 0)
    std::copy(picture.Bits(), picture.Bits() + size_t(picture.Width()) * size_t(picture.Height()), b.Bits());
}

}  // namespace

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
  TreeViewBtn = ToolButton(TopPanel, "Change file list from normal view to tree view", QStyle::SP_FileDialogDetailedView);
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
    Preview->setChecked(!Preview->isChecked());
    PreviewClick();
  });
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
  scrollbox1->viewport()->installEventFilter(this);
  LayoutControls();
}

void TSelectorDialog::BuildOptionPages() {
  const int32_t memoValue = BrowserHost().MemoColor();
  Panel3 = new QFrame(ViewerPanel);
  spSkinNotebook1 = new QStackedWidget(Panel3);
  TabSet1 = new QTabBar(Panel3);
  TabSet1->setShape(QTabBar::RoundedSouth);
  TabSet1->setExpanding(false);
  for (const char* name : SaveFormatTabs) TabSet1->addTab(QString::fromLatin1(name));
  {
    // Unselected tabs are the memo colour darkened by 20 in each channel.
    const int r = std::max(0, (memoValue & 0xFF) - 20), g = std::max(0, ((memoValue >> 8) & 0xFF) - 20),
              b = std::max(0, ((memoValue >> 16) & 0xFF) - 20);
    QPalette p = TabSet1->palette();
    p.setColor(QPalette::Window, QColor(r, g, b));
    p.setColor(QPalette::Button, QColor(memoValue & 0xFF, (memoValue >> 8) & 0xFF, (memoValue >> 16) & 0xFF));
    TabSet1->setPalette(p);
  }
  auto page = [this](const char* caption) {
    auto* w = new QWidget();
    w->setObjectName(QString::fromLatin1(caption));
    spSkinNotebook1->addWidget(w);
    return w;
  };
  QWidget* bmp = page("BMP");
  new QLabel(QStringLiteral("BMP Version:"), bmp);
  ComboBox3 = new QComboBox(bmp);
  ComboBox3->addItems({"Old Windows bitmap.", "Windows 3.x or newer bitmap.", "IBM OS/2 version 1.x bitmap.",
                       "IBM OS/2 version 2.x bitmap"});
  ComboBox3->setCurrentIndex(1);
  ComboBox3->setGeometry(8, 22, 220, 22);

  QWidget* jpg = page("JPG");
  (new QLabel(QStringLiteral("Quality"), jpg))->setGeometry(8, 4, 60, 16);
  SpinEdit2 = new QDoubleSpinBox(jpg);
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

  QWidget* tif = page("TIF");
  (new QLabel(QStringLiteral("Compression:"), tif))->setGeometry(8, 4, 100, 16);
  ComboBox4 = new QComboBox(tif);
  ComboBox4->addItems({"uncompressed TIFF", "TIFF_CCITT1D (Huffman compression)",
                       "Group 3 CCITT compression, monodimensional", "Group 3 CCITT compression, bidimensional.",
                       "Group 4 CCITT compression, bidimensional.", "RLE compression."});
  ComboBox4->setCurrentIndex(5);
  ComboBox4->setGeometry(8, 22, 260, 22);

  QWidget* png = page("PNG");
  CheckBox4 = new QCheckBox(QStringLiteral("interlace Image"), png);
  CheckBox4->setGeometry(8, 4, 140, 18);
  (new QLabel(QStringLiteral("Compression:"), png))->setGeometry(150, 4, 90, 16);
  ComboBox5 = new QComboBox(png);
  ComboBox5->addItems({"None", "Average", "Most"});
  ComboBox5->setCurrentIndex(2);
  ComboBox5->setGeometry(150, 22, 100, 22);
  spSkinCheckRadioBox1 = new QCheckBox(QStringLiteral("Make Image Transparent"), png);
  spSkinCheckRadioBox1->setGeometry(8, 26, 140, 18);

  QWidget* gif = page("GIF");
  CheckBox2 = new QCheckBox(QStringLiteral("Interlace image"), gif);
  CheckBox2->setGeometry(8, 4, 160, 18);
  CheckBox5 = new QCheckBox(QStringLiteral("Make image transparent"), gif);
  CheckBox5->setGeometry(8, 26, 160, 18);

  QWidget* none = page("None");
  NoOptionsLabel = new QLabel(QString::fromLatin1(kNoOptions), none);
  NoOptionsLabel->setWordWrap(true);
  NoOptionsLabel->setGeometry(8, 4, 260, 40);
  spSkinNotebook1->setCurrentWidget(none);
  TabSet1->setCurrentIndex(0);
  connect(TabSet1, &QTabBar::currentChanged, this, [this](int index) { TabSet1Change(index); });
}

void TSelectorDialog::LayoutControls() {
  const int w = width(), h = height();
  TopPanel->setGeometry(0, 0, w, kTopHeight);
  // The top bar's buttons sit right-aligned in a row with 2-pixel gaps.
  int x = w - 2;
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
  const int typeWidth = std::max(60, reach - 72 - 24 - 220);
  FilterList->setGeometry(72, 50, typeWidth, 22);
  FilterBox->setGeometry(72, 50, typeWidth - 16, 22);
  SearchAll->setGeometry(72 + typeWidth, 50, 22, 22);
  ShowDetail->setGeometry(72 + typeWidth + 28, 52, 110, 18);
  Preview->setGeometry(72 + typeWidth + 140, 52, 90, 18);

  MainPanel->setGeometry(0, kTopHeight, w, std::max(0, h - kTopHeight - kBottomHeight));
  SplitterPanel->setGeometry(0, 0, MainPanel->width(), MainPanel->height());
  ApplyPaneLayout();
  const int vw = ViewerPanel->width() > 0 ? ViewerPanel->width() : 200;
  const int vh = ViewerPanel->height() > 0 ? ViewerPanel->height() : 200;
  const int options = Panel3 ? kOptionHeight : 0;
  ProgressPanel->setGeometry(0, std::max(0, vh - options - 24), vw, 24);
  ProgressGauge->setGeometry(0, 0, vw, 24);
  PlayBtn->setGeometry(2, 1, 22, 22);
  StopBtn->setGeometry(26, 1, 22, 22);
  Label1->setGeometry(0, 0, vw, 24);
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
    const int whole = SideBySide ? width() : std::max(0, height() - kTopHeight - kBottomHeight);
    if (ListPaneSize >= whole - kSplitterWidth && whole > 2 * kSplitterWidth) ListPaneSize = whole / 2;
  }
  LayoutControls();
  if (!SaveMode) scrollbox1Resize();
}

// ---------------------------------------------------------------------------------------------
// Settings

void TSelectorDialog::LoadBrowserSettings() {
  try {
    TSettingsSection section(HKEY_CURRENT_USER, SelectorSettingsPath, false);
    // The window's place, then centring.
    const QRect bounds = geometry();
    const std::array<int32_t, 4> place =
        ParseWindowPlace(section.ReadString("Window", ""), {bounds.x(), bounds.y(), bounds.width(), bounds.height()});
    setGeometry(place[0], place[1], place[2], place[3]);
    if (BrowserHost().AlwaysCenter()) CenterOnScreen(*this);
    // Deleting and the detail columns' widths.
    AllowDelete = section.ReadBool("AllowDelete", true);
    const std::string widths = section.ReadString("DetailWidth", "");
    for (int32_t i = 0; i < 5; ++i)
      TreeFileList1->SetColumnWidth(
          i, StrToIntNoBlanks(NthListItem(widths, i + 1, std::to_string(TreeFileList1->GetColumnWidth(i)))));
    // Tree view, generic icons, the text cases and the drop-down length.
    TreeFileList1->TreeView = section.ReadBool("SelTreeView", false);
    TreeFileList1->UseGenericIcons = section.ReadBool("GenericIcon", false);
    const int32_t textCase = section.ReadInteger("TextCase", 3);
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
    if (section.ReadString("SplitDir", "Vert") == "Horz") {
      SideBySide = false;
      SplitVButton->setChecked(false);
      SplitHButton->setChecked(true);
    }
    // The split position, kept inside the window.
    const int32_t splitPos = section.ReadInteger("SplitPos", 250);
    ListPaneSize = SideBySide ? Max(0, Min(splitPos, width() - kSplitterWidth))
                              : Max(0, Min(splitPos, height() - kSplitterWidth));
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

void TSelectorDialog::SaveBrowserSettings() {
  try {
    TSettingsSection section(HKEY_CURRENT_USER, SelectorSettingsPath, true);
    const QRect bounds = geometry();
    section.WriteString("Window", FormatWindowPlace({bounds.x(), bounds.y(), bounds.width(), bounds.height()},
                                                    BrowserHost().WindowDelta()));
    section.WriteBool("ShowFileDetails", ShowDetail->isChecked());
    section.WriteBool("Preview", Preview->isChecked());
    section.WriteInteger("DirCount", ComboBox2->count());
    for (int n = 0; n < ComboBox2->count(); ++n)
      section.WriteString("Dir" + std::to_string(n), S(ComboBox2->itemData(n).toString()));
    section.WriteString("SplitDir", SideBySide ? "Vert" : "Horz");
    section.WriteInteger("SplitPos", ListPaneSize);
    for (size_t n = 0; n < DriveFolders.size(); ++n) section.WriteString("DriveList" + std::to_string(n), DriveFolders[n]);
    section.WriteBool("ShowDrives", CheckBox1->isChecked());
    std::string widths;
    for (int32_t i = 0; i < 5; ++i) widths += (i ? "," : "") + std::to_string(TreeFileList1->GetColumnWidth(i));
    section.WriteString("DetailWidth", widths);
    section.WriteBool("SelTreeView", TreeFileList1->TreeView);
    // With no item of a group checked (after an out-of-range stored number) the default is kept.
    int32_t textCase = 3;
    QAction* const listCases[4] = {LowerCase1, UpperCase1, CapitalizedFirstLetter1, Normal1};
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

void TSelectorDialog::ReloadFavorites(bool selectFirst, bool defaultEntry) {
  TSettingsSection section(HKEY_CURRENT_USER, SelectorSettingsPath, false);
  ComboBox2->clear();
  FavoriteFolders1->clear();
  const int32_t count = section.ReadInteger("DirCount", 0);
  for (int32_t n = 0; n < count; ++n) {
    const std::string entry = section.ReadString("Dir" + std::to_string(n), ProgramFolderEntry());
    ComboBox2->addItem(Q(UpperText(FavoriteCaption(entry.find('|') == std::string::npos ? std::string() : entry))),
                       Q(entry));
    QAction* item = FavoriteFolders1->addAction(Q(FavoriteCaption(entry)));
    connect(item, &QAction::triggered, this, [this, n] { FavoriteMenuClick(n); });
  }
  if (count > 0 && selectFirst) ComboBox2->setCurrentIndex(0);
  else if (count > 0) ComboBox2->setCurrentIndex(-1);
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
    const QIcon icon = builtIn > 0 ? TspSkinTreeFileList::BuiltInIcon(builtIn)
                                   : style()->standardIcon(QStyle::SP_DriveHDIcon);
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

void TSelectorDialog::FormShow() {
  Showing = true;
  // The file types.
  FilterList->clear();
  for (const std::string& piece : SplitSelectorFilter(Filter))
    FilterList->addItem(Q(SplitFilterItem(piece).Description), Q(piece));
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
  MakeCurrent(TreeFileList1->Directory());
  if (!SaveMode) LocationBox->setText(Q(TreeFileList1->Directory()));
  LayoutControls();
}

void TSelectorDialog::FormClose() {
  if (SaveMode) SaveBrowserSettings();
  const std::string box = S(FName->text());
  if (!SaveMode && MultiSelect) {
    FileName.clear();
    for (int32_t i = 0; i < TreeFileList1->Count(); ++i)
      if (TreeFileList1->Selected(i) && ItemKind(i) == 'H') FileName += TreeFileList1->GetItemPath(i) + "|";
    // With no file selected, a file the name box names (typed with or without its folder) is the
    // one chosen.
    if (FileName.empty() && !box.empty()) {
      const std::string typed = ResolveInLocation(box);
      if (FileExistsAny(typed) && !DirExists(typed)) FileName = typed + "|";
    }
  } else if (!SaveMode) {
    FileName = box;
  } else {
    FileName = box.find('/') != std::string::npos ? box : JoinPath(S(LocationBox->text()), box);
  }
  if (SaveMode) SaveOptions = PackSaveOptions(box, OptionValues());
  else SaveBrowserSettings();
}

void TSelectorDialog::reject() { done(mrCancel); }

void TSelectorDialog::done(int result) {
  if (closing_) return;
  closing_ = true;
  FormClose();
  Timer1->stop();
  QDialog::done(result);
  closing_ = false;
}

int TSelectorDialog::ShowModal() {
  FormShow();
  return exec();
}

// ---------------------------------------------------------------------------------------------
// Navigation

std::string TSelectorDialog::ListFolder() const { return TreeFileList1->Directory(); }

char TSelectorDialog::ItemKind(int32_t i) const {
  return TreeFileList1->TreeView ? TreeFileList1->GetTreeItemKind(i) : TreeFileList1->GetItemKind(i);
}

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
  const std::string current = ListFolder();
  if (TreeFileList1->TreeView) {
    TreeFileList1->ClearItems();
    TreeFileList1->TreeLevel = 0;
  }
  if (t == kUpItem) t = ExtractDir(current.size() > 1 && current.back() == '/' ? current.substr(0, current.size() - 1) : current);
  else if (t == kRootItem) t = "/";
  else if (t == kMyDocuments) t = UserDocumentsFolder();
  else if (t == kMyPictures) t = UserPicturesFolder();
  // The host has one drive, so a drive item never leads to another drive's remembered folder.
  TreeFileList1->SetDirectory(t);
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

void TSelectorDialog::FavoriteMenuClick(int32_t tag) {
  if (tag < 0 || tag >= ComboBox2->count()) return;
  const std::string folder = FavoriteFolder(S(ComboBox2->itemData(tag).toString()));
  if (!DirExists(folder)) return;
  MoveListTo(folder);
  LocationBox->setText(Q(folder));
}

void TSelectorDialog::AddToFavoritesClick() {
  const std::string folder = ListFolder();
  std::string trimmed = folder;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::string name = trimmed == "/" ? std::string() : FileNamePart(trimmed);
  const std::string entry = name + "|" + folder;
  ComboBox2->addItem(Q(UpperText(name)), Q(entry));
  const int32_t tag = ComboBox2->count() - 1;
  QAction* item = FavoriteFolders1->addAction(Q(name));
  connect(item, &QAction::triggered, this, [this, tag] { FavoriteMenuClick(tag); });
  try {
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
  ++locationExits_;
  const std::string text = S(LocationBox->text());
  if (text == ListFolder()) return;
  std::string mask, folder = text;
  if (HasWildcard(text)) {
    mask = FileNamePart(text);
    folder = ExtractDir(text);
  }
  if (TreeFileList1->ChangeMaskAndDirectory(mask, folder) != 0) {
    ShowAlert("Invalid Location",
              text + " is not a valid location!\rA location must point to an existing DOS directory.");
    LocationBox->setFocus();
    return;
  }
  MakeCurrent(ListFolder());
  if (!mask.empty()) FilterBox->setText(Q(mask));
}

void TSelectorDialog::UpOneLevelClick() {
  TreeFileList1->SetDirectory("..");
  LocationBox->setText(Q(ListFolder()));
}

void TSelectorDialog::TreeFileList1DblClick() {
  TspSkinTreeFileList* list = TreeFileList1;
  const int32_t i = list->ItemIndex();
  if (i < 0) return;
  const char kind = ItemKind(i);
  if (kind == 'H') {
    const std::string path = list->GetItemPath(i);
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
    if (list->TreeView && kind == 'G') list->TreeLevel = list->GetItemLevel(i) + 1;
    if (path.empty()) return;
    list->SetDirectory(path);
    LocationBox->setText(Q(ListFolder()));
    MakeCurrent(path);
    if (list->TreeView && MultiSelect && i + 1 < list->Count()) list->SetItemIndex(i + 1);
  }
}

void TSelectorDialog::TreeViewBtnClick() {
  TspSkinTreeFileList* list = TreeFileList1;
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
  TreeFileList1->ClearItems();
  TreeFileList1->TreeLevel = 0;
  TreeFileList1->TreeView = false;
  ApplyDrives(CheckBox1->isChecked());
  TreeFileList1->RereadDirectory();
  TreeViewBtn->show();
  NormViewBtn->hide();
}

void TSelectorDialog::FilterListChange() {
  const int index = FilterList->currentIndex();
  if (index < 0) return;
  const TSelectorFilterItem item = SplitFilterItem(S(FilterList->itemData(index).toString()));
  FilterBox->setText(Q(item.Masks));
  if (!SaveMode) return;
  const std::string box = S(FName->text());
  if (!Showing && !box.empty() && UpperExtension(box) != UpperText(item.Extension))
    SetNameBox(ReplaceExtension(box, item.Extension));
  SelectTabOfExtension(item.Extension);
}

void TSelectorDialog::FilterBoxChange() {
  const std::string mask = S(FilterBox->text());
  if (mask.empty()) return;
  TreeFileList1->SetFileMask(mask);
}

void TSelectorDialog::SetNameBox(const std::string& text) {
  FName->setText(Q(text));
  FName->setCursorPosition(std::max(0, int(FName->text().size()) - 1));
}

std::string TSelectorDialog::ResolveInLocation(const std::string& name) const {
  return name.find('/') != std::string::npos ? name : JoinPath(S(LocationBox->text()), name);
}

void TSelectorDialog::FNameChange() {
  if (inNameChange_) return;
  inNameChange_ = true;
  std::string text = S(FName->text());
  // A mask typed into the box clears it.
  if (!text.empty() && text[0] == '*') text.clear();
  // The save selector keeps the name alone and follows its extension with the tabs.
  if (SaveMode) {
    text = FileNamePart(text);
    SelectTabOfExtension(FileExtension(text));
  }
  // Delete needs an existing file.
  if (AllowDelete) SpeedButton1->setEnabled(!text.empty() && FileExistsAny(ResolveInLocation(text)));
  // The name takes the chosen case.
  if (UpperCase2->isChecked()) text = UpperText(text);
  else if (LowerCase2->isChecked()) text = LowerText(text);
  if (text != S(FName->text())) {
    const int caret = FName->cursorPosition();
    FName->setText(Q(text));
    FName->setCursorPosition(std::min(caret, int(text.size())));
  }
  inNameChange_ = false;
}

void TSelectorDialog::TextCaseClick(QAction* item) {
  for (QAction* a : {Normal1, UpperCase1, LowerCase1, CapitalizedFirstLetter1}) a->setChecked(a == item);
  if (item == Normal1) TreeFileList1->SetTextCase(tcNone);
  else if (item == UpperCase1) TreeFileList1->SetTextCase(tcUpperCase);
  else if (item == LowerCase1) TreeFileList1->SetTextCase(tcLowerCase);
  else TreeFileList1->SetTextCase(tcAuto);
}

void TSelectorDialog::FileNameCaseClick(QAction* item) {
  for (QAction* a : {Normal2, UpperCase2, LowerCase2}) a->setChecked(a == item);
  if (item == Normal2) {
    const int32_t i = TreeFileList1->ItemIndex();
    if (i >= 0 && TreeFileList1->Selected(i) && ItemKind(i) == 'H' && !FName->text().isEmpty())
      FName->setText(Q(TreeFileList1->GetItemPath(i)));
  } else {
    FNameChange();
  }
}

void TSelectorDialog::ShowDetailClick() {
  if (ShowDetail->isChecked()) {
    TreeFileList1->SetFileDetails(fdsName | fdsSize | fdsDate | fdsTime | fdsAttr);
    for (int32_t i = 0; i < 5; ++i) Header->resizeSection(i, TreeFileList1->GetColumnWidth(i));
    Panel4->show();
  } else {
    TreeFileList1->SetFileDetails(fdsName);
    Panel4->hide();
  }
  LayoutControls();
}

void TSelectorDialog::HeaderSized(int32_t section, int32_t width) {
  if (!Panel4->isVisibleTo(this)) return;
  TreeFileList1->SetColumnWidth(section, width);
  if (TreeFileList1->TreeView) TreeFileList1->BuildTree();
  else TreeFileList1->RereadDirectory();
  TreeFileList1->viewport()->update();
}

void TSelectorDialog::ApplyDrives(bool show) { TreeFileList1->ShowDriveEntries(show); }

void TSelectorDialog::CheckBox1Click() {
  ApplyDrives(CheckBox1->isChecked());
  if (TreeFileList1->TreeView) TreeFileList1->BuildTree();
  else TreeFileList1->RereadDirectory();
}

void TSelectorDialog::SplitVButtonClick() {
  SideBySide = true;
  SplitVButton->setChecked(true);
  SplitHButton->setChecked(false);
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
  const std::string path = ResolveInLocation(name);
  if (!FileExistsAny(path)) return;
  if (!AskYesNo("Delete File", "Are you sure that you want to delete\r" + name + "?")) return;
  std::remove(path.c_str());
  if (TreeFileList1->TreeView) TreeFileList1->BuildTree();
  else TreeFileList1->RereadDirectory();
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
  if (TreeFileList1->hasFocus()) return;
  if (FilterList->hasFocus() || FilterBox->hasFocus() || LocationBox->hasFocus()) {
    // Leaving the Location box applies it; where the focus does not move (no active window),
    // it is applied here, once.
    const int32_t before = locationExits_;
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
  if (FilterList->hasFocus() || FilterList->view()->hasFocus() || FilterBox->hasFocus()) return;
  done(mrCancel);
}

void TSelectorDialog::HelpButtonClick() { ApplicationHelpContext(SaveMode ? 225 : 190); }

void TSelectorDialog::SearchAllClick() {
  TSearchform form(this);
  for (int i = 0; i < ComboBox1->count(); ++i) {
    const QString key = ComboBox1->itemData(i).toString();
    if (key == QString::fromLatin1(kRootItem) || key == QString::fromLatin1(kUpItem)) continue;
    form.ComboBox1->addItem(ComboBox1->itemIcon(i), key);
  }
  form.ComboBox1->setCurrentIndex(-1);
  if (form.ShowModal() == mrOk) {
    if (!SaveMode) QCoreApplication::processEvents();
    TreeFileList1->SetDirectory("/");
    TreeFileList1->SearchMode = smsSubDirectories;
    // The folder is used as typed: the file system tells names apart by case.
    TreeFileList1->ChangeMaskAndDirectory(S(form.Edit1->text()), S(form.Edit2->text()));
  }
  TreeFileList1->SearchMode = smsNormal;
}

// ---------------------------------------------------------------------------------------------
// Keys and focus

void TSelectorDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    // While icons are being read, Esc stops the reading and keeps the dialog open.
    if (ProgressGauge->isVisibleTo(this) && walking_) {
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
  if (watched == LocationBox && event->type() == QEvent::FocusOut) LocationBoxExit();
  if (watched == BitBtn7 && event->type() == QEvent::KeyRelease)
    BitBtn7KeyUp(static_cast<QKeyEvent*>(event)->key());
  if (watched == scrollbox1->viewport() && event->type() == QEvent::Resize && !SaveMode) scrollbox1Resize();
  return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Option pages

void TSelectorDialog::TabSet1Change(int32_t index) {
  if (!TabSet1 || index < 0) return;
  const QString name = TabSet1->tabText(index);
  QWidget* shown = nullptr;
  QWidget* none = nullptr;
  for (int i = 0; i < spSkinNotebook1->count(); ++i) {
    QWidget* page = spSkinNotebook1->widget(i);
    if (page->objectName().compare(name, Qt::CaseInsensitive) == 0) shown = page;
    if (page->objectName() == QStringLiteral("None")) none = page;
  }
  spSkinNotebook1->setCurrentWidget(shown ? shown : none);
  // The name takes the tab's extension; one that already is it (in any case) is left as typed,
  // so that a name is never changed in case.
  const std::string box = S(FName->text());
  if (!box.empty() && UpperExtension(box) != "." + UpperText(S(name))) SetNameBox(ReplaceExtension(box, "." + S(name)));
}

void TSelectorDialog::SelectTabOfExtension(const std::string& ext) {
  if (!TabSet1) return;
  const int32_t tab = TabOfExtension(ext);
  if (tab < 0) return;
  if (TabSet1->currentIndex() == tab) {
    TabSet1Change(tab);
    return;
  }
  TabSet1->setCurrentIndex(tab);
}

TSaveOptionValues TSelectorDialog::OptionValues() const {
  TSaveOptionValues v;
  if (!Panel3) return v;
  v.BmpVersion = ComboBox3->currentIndex();
  v.Quality = SpinEdit2->value();
  v.Smoothness = SpinEdit1->value();
  v.Progressive = CheckBox3->isChecked();
  v.TifCompression = ComboBox4->currentIndex();
  v.PngInterlaced = CheckBox4->isChecked();
  v.PngCompression = ComboBox5->currentIndex();
  v.PngTransparent = spSkinCheckRadioBox1->isChecked();
  v.GifInterlaced = CheckBox2->isChecked();
  v.GifTransparent = CheckBox5->isChecked();
  return v;
}

void TSelectorDialog::JpegPreviewClick() {
  Tjpgform form(this);
  if (const TBitmap32* image = BrowserHost().ActiveDocumentImage()) {
    std::string work;
    try {
      const std::string folder = BrowserHost().TempDir().empty() ? PrivateWorkDir() : BrowserHost().TempDir();
      if (CreateUniqueFile(folder, "bmp", work)) {
        TJpegWriteOptions options;
        options.Progressive = CheckBox3->isChecked();
        options.Smoothing = int(SpinEdit1->value());
        options.Quality = int(SpinEdit2->value());
        SaveJpegFile(work, image->Bits(), image->Width(), image->Height(), options);
        const TRawImage shown = LoadPictureFile(work);
        QImage picture(shown.Width, shown.Height, QImage::Format_RGB32);
        for (int32_t y = 0; y < shown.Height; ++y)
          std::copy(shown.Pixels.begin() + int64_t(y) * shown.Width, shown.Pixels.begin() + int64_t(y + 1) * shown.Width,
                    reinterpret_cast<uint32_t*>(picture.scanLine(y)));
        form.SetPicture(picture);
        TFileStream file(work, fmOpenRead);
        form.Label1->setText(Q("File size: " + FormatThousands(file.Size()) + " bytes"));
        form.Label1->show();
      }
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
    // The work file goes on every path, also when writing or reading it failed.
    if (!work.empty()) std::remove(work.c_str());
  }
  form.ShowModal();
}

// ---------------------------------------------------------------------------------------------
// Preview pane

int32_t TSelectorDialog::PreviewWidth() const {
  const int w = scrollbox1->viewport()->width();
  return w > 0 ? w : scrollbox1->width();
}

std::string TSelectorDialog::StatusLine(int32_t k, uint32_t tag) const {
  return IconStatusLine(k, int32_t(Thumbnails.size()), tag, PlayBtn->isVisibleTo(this) || StopBtn->isVisibleTo(this));
}

void TSelectorDialog::FreeIcons() {
  // A thumbnail may be inside its own click handler (which lets pending events run): it goes
  // once control is back in the event loop.
  for (TMVImage* image : Thumbnails) {
    image->hide();
    image->deleteLater();
  }
  Thumbnails.clear();
  ThumbnailArea->resize(std::max(1, PreviewWidth()), 1);
}

void TSelectorDialog::deleteaniicons() {
  Timer1->stop();
  player_.reset();
  AniChain.Clear();
}

TMVImage* MakeThumbnailImage(QWidget* parent, const TIconThumbnail& thumbnail) {
  auto* image = new TMVImage(parent);
  image->SetShape(TMVImageType::mvClear);
  TCanvasPen pen = image->Pen();
  pen.Width = 0;
  image->SetPen(pen);
  TBitmap32 bitmap;
  CopyPicture(thumbnail.Picture, bitmap);
  image->Picture().SetBitmap(bitmap);
  image->SetStretch(thumbnail.Stretch);
  image->setGeometry(thumbnail.Left, thumbnail.Top, thumbnail.Width, thumbnail.Height);
  image->Tag = int32_t(thumbnail.Tag);
  image->show();
  return image;
}

void TSelectorDialog::AddThumbnail(const TIconThumbnail& thumbnail) {
  TMVImage* image = MakeThumbnailImage(ThumbnailArea, thumbnail);
  image->OnClick = [this, image](QObject*) { Image1Click(image); };
  image->OnDblClick = [this, image](QObject*) { Image1DblClick(image); };
  Thumbnails.push_back(image);
  const int bottom = thumbnail.Top + thumbnail.Height + 10;
  if (ThumbnailArea->height() < bottom) ThumbnailArea->resize(std::max(ThumbnailArea->width(), PreviewWidth()), bottom);
}

QImage LoadPreviewImage(const std::string& path) {
  const TRawImage raw = LoadPictureFile(path);
  QImage picture(raw.Width, raw.Height, QImage::Format_ARGB32);
  for (int32_t y = 0; y < raw.Height; ++y)
    std::copy(raw.Pixels.begin() + int64_t(y) * raw.Width, raw.Pixels.begin() + int64_t(y + 1) * raw.Width,
              reinterpret_cast<uint32_t*>(picture.scanLine(y)));
  return picture;
}

void TSelectorDialog::ShowPicture(const std::string& path) {
  const QImage picture = LoadPreviewImage(path);
  ImageViewer->setPixmap(QPixmap::fromImage(picture));
  ImageViewer->setGeometry(0, 0, picture.width(), picture.height());
  ThumbnailArea->resize(std::max(picture.width(), PreviewWidth()), picture.height());
  ImageViewer->show();
}

void TSelectorDialog::WalkProgram(const std::string& path, bool refresh) {
  if (!SaveMode) {
    TProgramIconContext program(BrowserHost().PaperColor(), Color32(BrowserHost().bkColor()));
    TIconChain chain;
    const TIconExtraction result = ExtractFileIcons(path, PreviewWidth(), chain, program.Context());
    if (result.CaptionSet) setWindowTitle(Q(result.Caption));
    for (const TIconThumbnail& t : result.Thumbnails) AddThumbnail(t);
    if (!result.Thumbnails.empty()) FirstIconTag = result.Thumbnails.front().Tag;
    CellWidth = std::max(32, IconCellWidth);
    CellHeight = std::max(32, IconCellHeight);
    ProgressPanel->show();
    scrollbox1Resize();
    return;
  }
  ProgressPanel->show();
  Abort = false;
  walking_ = true;
  TProgramIconContext program(BrowserHost().PaperColor(), Color32(BrowserHost().bkColor()));
  const TProgramIconWalk walk =
      WalkProgramIcons(path, PreviewWidth(), program.Context(), [this](int32_t position, int32_t maximum) {
        ProgressGauge->setRange(0, std::max(1, maximum));
        ProgressGauge->setValue(std::min(position + 1, std::max(1, maximum)));
        ProgressGauge->show();
        ProgressGauge->repaint();
        QCoreApplication::processEvents();
        return Abort;
      });
  walking_ = false;
  IconCount = walk.IconCount;
  if (walk.IconCount > 0) Bevel1->show();
  for (const TIconThumbnail& t : walk.Thumbnails) AddThumbnail(t);
  if (!walk.Thumbnails.empty()) FirstIconTag = walk.FirstIconTag;
  Bevel1->move(6, 6);
  (void)refresh;
}

void TSelectorDialog::ChooseViewer(const std::string& path, bool refresh) {
  const std::string ext = UpperExtension(path);
  if (ExtensionInList(ext, AniExtensions) || ext == ".") {
    if (refresh) return;
    TProgramIconContext program(BrowserHost().PaperColor(), Color32(BrowserHost().bkColor()));
    const TAniReadResult result = ReadAniFrames(path, AniChain, program.Context());
    if (result.HasThumbnail) {
      AddThumbnail(result.Thumbnail);
      FirstIconTag = result.FirstIconTag;
    }
    PlayBtn->show();
    ProgressPanel->show();
    Label1->clear();
    return;
  }
  if (ext == ".AVI") {
    if (refresh) ProgressPanel->show();
    else if (!SaveMode) {
      std::ifstream in(path);
      fileviewer->setPlainText(QString::fromLocal8Bit(std::string(std::istreambuf_iterator<char>(in), {})));
      fileviewer->show();
    }
    return;
  }
  if (!SaveMode && ext == ".BRQ") return;
  if (ExtensionInList(ext, IconCursorExtensions)) {
    Bevel1->hide();
    uint8_t head[6] = {};
    {
      TFileStream file(path, fmOpenRead);
      file.Read(head, sizeof head);
    }
    int32_t count = head[4];
    if ((head[0] | (head[1] << 8)) == 257) count = 1;
    if (count != 0) {
      TProgramIconContext program(BrowserHost().PaperColor(), Color32(BrowserHost().bkColor()));
      const TIconThumbnailStrip strip = ReadIconThumbnails(path, PreviewWidth(), Color32(BrowserHost().bkColor()),
                                                           program.Palette(), program.Context().OnError);
      for (const TIconThumbnail& t : strip.Thumbnails) AddThumbnail(t);
      if (!strip.Thumbnails.empty()) FirstIconTag = strip.FirstIconTag;
      ProgressPanel->show();
      Bevel1->move(6, 6);
      Bevel1->show();
    } else if (refresh) {
      Bevel1->move(6, 6);
    }
    return;
  }
  if (ext == ".XPM" || ext == ".XBM") {
    if (!refresh) ProgressPanel->show();
    Bevel1->hide();
    return;
  }
  if (refresh && (ext == ".FLC" || ext == ".FLI")) return;
  if (ExtensionInList(ext, PictureExtensions)) {
    ShowPicture(path);
    if (refresh) {
      QPalette p = ImageViewer->palette();
      const int32_t memo = BrowserHost().MemoColor();
      p.setColor(QPalette::Window, QColor(memo & 0xFF, (memo >> 8) & 0xFF, (memo >> 16) & 0xFF));
      ImageViewer->setAutoFillBackground(true);
      ImageViewer->setPalette(p);
    }
    return;
  }
  if (ExtensionInList(ext, ProgramExtensions)) {
    WalkProgram(path, refresh);
    return;
  }
  if (refresh) return;
  std::ifstream in(path, std::ios::binary);
  fileviewer->setPlainText(QString::fromLocal8Bit(std::string(std::istreambuf_iterator<char>(in), {})));
  fileviewer->show();
}

void TSelectorDialog::TreeFileList1ListBoxClick() {
  // Clear the pane.
  FreeIcons();
  deleteaniicons();
  Bevel1->hide();
  PlayBtn->hide();
  ImageViewer->hide();
  fileviewer->hide();
  if (StopBtn->isVisible()) StopBtn->hide();
  Label1->clear();
  if (!SaveMode) CellWidth = CellHeight = 32;
  SelectedThumbnail = -1;
  // Only a file goes on.
  const int32_t i = TreeFileList1->ItemIndex();
  if (i < 0 || ItemKind(i) != 'H') return;
  // The name box and the preview follow the file.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string path = TreeFileList1->GetItemPath(i);
  SetNameBox(path);
  if (SaveMode) SelectTabOfExtension(FileExtension(path));
  try {
    ChooseViewer(path, false);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
  // The cursor, gauge and status line are restored. Finally.
  QApplication::restoreOverrideCursor();
  ProgressGauge->hide();
  if (!Thumbnails.empty()) Label1->setText(Q(StatusLine(1, FirstIconTag)));
  LayoutControls();
}

void TSelectorDialog::FileListChange() {
  // The previews are cleared.
  FreeIcons();
  if (!AniChain.Empty()) {
    PlayBtn->hide();
    StopBtn->hide();
    deleteaniicons();
  }
  Bevel1->hide();
  ImageViewer->hide();
  fileviewer->hide();
  // The location box shows the list's folder.
  LocationBox->setText(Q(ListFolder()));
  ComboBox1->setCurrentIndex(std::max(0, ComboBox1->findData(QStringLiteral("/"))));
  // A newly selected file is previewed.
  const int32_t i = TreeFileList1->ItemIndex();
  if (i >= 0 && TreeFileList1->Selected(i) && ItemKind(i) == 'H' &&
      S(FName->text()) != TreeFileList1->GetItemPath(i)) {
    const std::string path = TreeFileList1->GetItemPath(i);
    SetNameBox(path);
    FreeIcons();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
      if (Preview->isChecked()) ChooseViewer(path, true);
    } catch (const std::exception& e) {
      // A failed preview leaves nothing behind.
      FreeIcons();
      ShowExceptionMessage(e);
    }
    QApplication::restoreOverrideCursor();
  }
  ProgressGauge->hide();
  // No thumbnail is selected.
  SelectedThumbnail = -1;
  Label1->setText(Thumbnails.empty() ? QString() : Q(StatusLine(1, FirstIconTag)));
}

void TSelectorDialog::Image1Click(TMVImage* image) {
  const auto found = std::find(Thumbnails.begin(), Thumbnails.end(), image);
  if (found == Thumbnails.end()) return;
  Bevel1->move(image->x() - 3, image->y() - 3);
  SelectedThumbnail = int32_t(found - Thumbnails.begin());
  Label1->setText(Q(StatusLine(SelectedThumbnail + 1, uint32_t(image->Tag))));
  if (!SaveMode)
    image->SetShape(image->Shape() == TMVImageType::mvClear ? TMVImageType::mvDepressed : TMVImageType::mvClear);
  BitBtn7->setFocus();
  QCoreApplication::processEvents();
}

void TSelectorDialog::Image1DblClick(TMVImage* image) {
  const auto found = std::find(Thumbnails.begin(), Thumbnails.end(), image);
  if (found == Thumbnails.end()) return;
  SelectedThumbnail = int32_t(found - Thumbnails.begin());
  done(mrOk);
}

void TSelectorDialog::BitBtn7KeyUp(int key) {
  const int32_t n = int32_t(Thumbnails.size());
  if (n == 0 || SelectedThumbnail < 0 || SelectedThumbnail >= n) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) OkButtonClick();
    return;
  }
  const int left = Thumbnails[size_t(SelectedThumbnail)]->x();
  if (key == Qt::Key_Down) {
    for (int32_t i = std::min(SelectedThumbnail + 1, n - 1); i < n; ++i)
      if (i != SelectedThumbnail && Thumbnails[size_t(i)]->x() == left) {
        SelectedThumbnail = i;
        Label1->setText(Q(StatusLine(i + 1, uint32_t(Thumbnails[size_t(i)]->Tag))));
        break;
      }
  } else if (key == Qt::Key_Up) {
    for (int32_t i = std::max(SelectedThumbnail - 1, 0); i >= 0; --i)
      if (i != SelectedThumbnail && Thumbnails[size_t(i)]->x() == left) {
        SelectedThumbnail = i;
        Label1->setText(Q(StatusLine(i + 1, uint32_t(Thumbnails[size_t(i)]->Tag))));
        break;
      }
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    OkButtonClick();
  }
}

void TSelectorDialog::PlayBtnClick() {
  if (AniChain.Empty() || Thumbnails.empty()) return;
  player_ = std::make_unique<TAniPlayer>(AniChain);
  player_->Play();
  Timer1->setInterval(player_->Interval());
  Timer1->start();
  PlayBtn->hide();
  StopBtn->show();
}

void TSelectorDialog::StopBtnClick() {
  Timer1->stop();
  if (player_) player_->Stop();
  StopBtn->hide();
  PlayBtn->show();
}

void TSelectorDialog::Timer1Timer() {
  if (!player_ || Thumbnails.empty()) {
    Timer1->stop();
    return;
  }
  if (tMultiRec* step = player_->Tick()) {
    if (step->Bitmap) {
      Thumbnails.front()->Picture().SetBitmap(*step->Bitmap);
      Thumbnails.front()->update();
    }
  }
  Timer1->setInterval(player_->Interval());
}

void TSelectorDialog::scrollbox1Resize() {
  if (SaveMode || Thumbnails.empty()) return;
  std::vector<TIconThumbnail> places(Thumbnails.size());
  PlaceThumbnailCells(places, CellWidth, CellHeight, PreviewWidth());
  for (size_t i = 0; i < Thumbnails.size(); ++i) Thumbnails[i]->move(places[i].Left, places[i].Top);
}

}  // namespace brm
