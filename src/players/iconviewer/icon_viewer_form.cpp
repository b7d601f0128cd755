/*
 * The icon viewer's main window and its export dialog. FormCreate opens the album appended to the
 * program file, sets the window up from the trailer and fills the list; after that the focused row
 * drives ListBox1ListBoxClick, which reads the item, picks a view by the name's extension and
 * shows it. List rows, items_ and album entries share one index and must stay in step. Animations
 * run from a timer over a chain of steps, while the slide show calls the same display method from
 * a nested event loop. FormResize places the views and lays an icon library's grid out again.
 */
#include "players/iconviewer/icon_viewer_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "codecs/picture_io.h"
#include "codecs/tif_lzw.h"
#include "files/icons/ani_reader.h"
#include "files/icons/icon_records.h"
#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "platform/file_names.h"
#include "platform/file_paths.h"
#include "platform/file_write.h"
#include "platform/stream.h"
#include "players/common/player_dialogs.h"
#include "players/common/player_export.h"
#include "players/common/player_icon.h"
#include "players/common/player_image_view.h"
#include "players/common/player_skin.h"
#include "players/common/print_layout.h"
#include "raster/bitmap32.h"
#include "shared/controls/back_image_panel.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/dialogs/folder_chooser.h"
#include "shared/shared_routines.h"

namespace brm::iconviewer {

namespace {

constexpr int32_t kIconBarHeight = 92;
constexpr int32_t kIconBottomBarHeight = 32;
constexpr const char* kNoIconsText =
    "An error has occurred while attempting to extract your icons, as this\r"
    "file does not contain any viewable icons. You must use Glintmere\r"
    "to create an executable file in which to view your icons.";
constexpr const char* kCannotRunText =
    "Unable to run Sparrowlines!\r\rThe program file Sparrowline.EXE may be missing\ror corrupted.";
constexpr const char* kSiblingName = "Sparrowline.Exe";

QImage IconImageOf(const TBitmap32& bitmap) {
  QImage image;
  bitmap.AssignTo(image);
  return image.convertToFormat(QImage::Format_RGB32);
}

// The source is taken as rows of four-byte pixels without gaps, so in a picture 10 pixels wide row
// 3 starts at element 30.
QImage IconRawToImage(const TRawImage& raw) {
  QImage image(raw.Width, raw.Height, QImage::Format_ARGB32);
  for (int32_t y = 0; y < raw.Height; ++y)
    std::memcpy(image.scanLine(y), raw.Pixels.data() + size_t(y) * size_t(raw.Width), size_t(raw.Width) * 4);
  return image;
}

QToolButton* IconBarButton(QWidget* parent, const char* caption, int x, int width = 60) {
  auto* button = new QToolButton(parent);
  button->setText(QString::fromLatin1(caption));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setGeometry(x, 16, width, 60);
  return button;
}

// The file in `folder` named `name` without regard to case; empty when there is none.
std::string FindNameInFolder(const std::string& folder, const std::string& name) {
  std::error_code ec;
  // With the error code passed in, a folder that cannot be opened gives an empty loop and so an
  // empty result instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string found = entry.path().filename().string();
    // The sizes are compared first because std::equal walks name by the length of found and would
    // run past the end of a shorter one.
    if (found.size() == name.size() &&
        std::equal(found.begin(), found.end(), name.begin(),
                   [](char a, char b) { return std::toupper(uint8_t(a)) == std::toupper(uint8_t(b)); }) &&
        entry.is_regular_file(ec))
      return entry.path().string();
  }
  return "";
}

// The name with its extension (from the last dot of its last component) replaced.
std::string IconNameWithExtension(const std::string& name, const std::string& extension) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  // A dot counts only behind the last separator: "my.icons/arrow" has no extension and gets one
  // appended, while "a.b.ico" becomes "a.b" plus the new extension.
  const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasDot ? name.substr(0, dot) : name) + extension;
}

}  // namespace

// ---- the export dialog ----------------------------------------------------------------------------

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Export Icons...");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(312, 174);
  RadioGroup1 = new QGroupBox("Export Method", this);
  RadioGroup1->setGeometry(8, 8, 296, 100);
  // The order of the captions is the index ItemIndex returns and SpeedButton1Click tests: 0
  // changes nothing, 1 turns icons into cursors, 2 turns cursors into icons.
  const char* captions[3] = {"Export icons and cursors unchanged", "Export all selected icons as cursors",
                             "Export all selected cursors as icons"};
  for (int i = 0; i < 3; ++i) {
    Methods[i] = new QRadioButton(captions[i], RadioGroup1);
    Methods[i]->setGeometry(12, 22 + 24 * i, 276, 20);
  }
  Methods[0]->setChecked(true);
  CheckBox1 = new QCheckBox("Export entire icon library", this);
  CheckBox1->setGeometry(12, 114, 290, 20);
  OkButton = new QPushButton("OK", this);
  OkButton->setGeometry(118, 140, 75, 25);
  OkButton->setDefault(true);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

int32_t TForm2::ItemIndex() const {
  for (int i = 0; i < 3; ++i)
    if (Methods[i]->isChecked()) return i;
  return 0;
}

// An index outside the range picks the nearest button: -1 the first, 7 the third.
void TForm2::SetItemIndex(int32_t index) { Methods[std::clamp(index, 0, 2)]->setChecked(true); }

void TFramePaintBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (OnPaint) OnPaint(painter);
}

// ---- the window -----------------------------------------------------------------------------------

TForm1::TForm1(const std::string& programFile, QWidget* parent)
    : QMainWindow(parent),
      programFile_(programFile),
      services_(std::make_unique<TPlayerServices>(IconViewerLook())),
      steps_(std::make_unique<TIconChain>()) {
  // The window keeps ownership and hands out a bare pointer, which is why the destructor has to
  // withdraw it.
  SetMainServices(services_.get());
  setMinimumSize(300, 300);
  resize(636, 452);

  auto* central = new QWidget(this);
  setCentralWidget(central);

  EBackImage1 = new TEBackImage(this);
  EBackImage1->hide();
  EPanel1 = new TEPanel(central);
  EPanel1->setFrameStyle(QFrame::NoFrame);
  EPanel1->SetBackImage(EBackImage1);
  SpeedButton3 = IconBarButton(EPanel1, "Start", 16);
  SpeedButton2 = IconBarButton(EPanel1, "Print", 84);
  SpeedButton1 = IconBarButton(EPanel1, "Export", 152);
  SpeedButton5 = IconBarButton(EPanel1, "Run Sparrowlines", 356, 88);
  SpeedButton5->hide();
  SpeedButton4 = IconBarButton(EPanel1, "About", 451);
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  IconPanel = new QFrame(EPanel1);
  IconPanel->setGeometry(240, 10, 76, 76);
  IconPanel->hide();
  Image1 = new TPictureBox(IconPanel);
  Image1->AutoSize = false;
  Image1->setGeometry(2, 2, 72, 72);
  Label1 = new QLabel(EPanel1);
  Label1->hide();

  ListBox1 = new QListWidget(central);
  ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListBox1->setUniformItemSizes(true);
  ListBox1->setStyleSheet("QListWidget::item { height: 20px; }");
  // The focused item is shown however it was chosen (click or keys), once; when it loses its
  // selection the view is emptied.
  const auto showChosen = [this] {
    // The show displays its items itself, so the signals its own deselecting raises must not start
    // a second display.
    if (inShow_) return;
    const int row = ListBox1->currentRow();
    const bool selected = row >= 0 && ListBox1->item(row)->isSelected();
    // One click can raise several of the signals connected below; once the row is shown, the later
    // ones find it in shownRow_ and do nothing.
    if (row != shownRow_ || !selected) ListBox1ListBoxClick();
  };
  connect(ListBox1, &QListWidget::itemClicked, this, showChosen);
  connect(ListBox1, &QListWidget::currentRowChanged, this, showChosen);
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, showChosen);
  Splitterpanel = new QFrame(central);
  Splitterpanel->setCursor(Qt::SplitHCursor);
  // The splitter is a plain frame; eventFilter turns its mouse events into a drag.
  Splitterpanel->installEventFilter(this);
  splitLine_ = new QRubberBand(QRubberBand::Line, central);

  ViewerPanel = new QWidget(central);
  Image2 = new TPictureBox(ViewerPanel);
  Image2->move(8, 8);
  PaintBox1 = new TFramePaintBox(ViewerPanel);
  PaintBox1->OnPaint = [this](QPainter& painter) { PaintBox1Paint(painter); };
  ImageEn1 = new TAlbumImageView(ViewerPanel);
  Memo1 = new QPlainTextEdit(ViewerPanel);
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ScrollBox1 = new QScrollArea(ViewerPanel);
  ScrollBox1->setWidgetResizable(false);
  Panel8 = new QFrame(ViewerPanel);
  InfoLabel = new QLabel(Panel8);
  InfoLabel->setGeometry(8, 6, 200, 20);
  PlayBtn = new QPushButton("Play Animation", Panel8);
  PlayBtn->setGeometry(210, 3, 110, 26);
  StopBtn = new QPushButton("Stop Animation", Panel8);
  // Play and Stop sit on the same spot, so a handler that shows one has to hide the other.
  StopBtn->setGeometry(210, 3, 110, 26);
  Gauge = new QProgressBar(Panel8);
  Gauge->setGeometry(326, 8, 100, 16);
  Gauge->hide();
  StretchBtn = new QToolButton(Panel8);
  StretchBtn->setText("Stretch");
  StretchBtn->setToolTip("Stretch image to fit screen");
  connect(PlayBtn, &QPushButton::clicked, this, [this] { PlayBtnClick(); });
  connect(StopBtn, &QPushButton::clicked, this, [this] { StopBtnClick(); });
  connect(StretchBtn, &QToolButton::clicked, this, [this] { StretchBtnClick(); });
  HideViews();

  StatusPanel = new QLabel(this);
  StatusPanel->setFixedWidth(415);
  statusBar()->addWidget(StatusPanel);

  Timer1 = new QTimer(this);
  Timer1->setSingleShot(false);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

TForm1::~TForm1() {
  Timer1->stop();
  showRunning_ = false;
  // Withdrawn only while it is still this window's, so services registered by another window stay
  // in place.
  if (&MainServices() == services_.get()) SetMainServices(nullptr);
}

// Meant to run once per window, since it appends to items_ and the list without clearing them. The
// first item is shown at the very end: it is decoded with backdrop_ and laid out by the widths
// FormResize sets, so both have to be ready by then.
void TForm1::FormCreate() {
  InstallLzwCodecs();
  const TPlayerServices& services = *services_;
  // The program's own icon, compiled in as a one-image icon file.
  {
    TBitmap32 icon;
    loadicon(ProgramIconFile(), nullptr, false, icon);
    Image1->SetPicture(IconImageOf(icon));
  }
  backdrop_ = SkinBackdrop(services.Skin());
  QPalette palette = Label1->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgb(backdrop_));
  Label1->setPalette(palette);
  EBackImage1->SetPicture(QPixmap::fromImage(services.Skin().Picture(kIconSkinBarPicture)));
  showRunning_ = false;

  hasAlbum_ = players::OpenAppendedAlbum(album_, programFile_, kNoIconsText);
  // Without an album the list stays empty; start, print and export then return at once, and the
  // about box gets a blank author and date.
  if (!hasAlbum_) return;
  const IconAlbumTrailer& t = album_.Trailer();
  setWindowTitle(QString::fromStdString(t.Title));
  StatusPanel->setText(QString::fromStdString(t.StatusText));
  exportFolder_ = t.ExportFolder;
  SpeedButton1->setVisible(t.Flags & ifShowExport);
  // The button needs both the flag and the sibling program in the viewer's own folder.
  SpeedButton5->setVisible((t.Flags & ifRunSparrowlines) && !SiblingProgram().empty());
  SpeedButton2->setVisible(t.Flags & ifShowPrint);
  // The stored size, kept between the smallest size the window takes and the screen's room.
  QSize size(std::max<int>(t.WindowWidth, 300), std::max<int>(t.WindowHeight, 300));
  // A stored 200 by 5000 on a screen with 1920 by 1040 free becomes 300 by 1040. The expandedTo
  // keeps a very small screen from pushing the window below 300.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size().expandedTo(QSize(300, 300)));
  resize(size);
  FormResize();
  // Without the print button, export moves into its place so that the bar shows no gap.
  if (!(t.Flags & ifShowPrint)) SpeedButton1->move(84, SpeedButton1->y());
  for (const IconAlbumEntry& e : album_.Entries()) {
    // The icon's size and colour value stay zero until loadicon has decoded the item.
    items_.push_back({e, 0, 0, 0});
    ListBox1->addItem(QString::fromStdString(e.Name));
  }
  if (ListBox1->count() > 0) {
    {
      // Both calls would raise selection signals; with them blocked the item is loaded once, by
      // the direct call below.
      const QSignalBlocker quiet(ListBox1);
      ListBox1->setCurrentRow(0);
      ListBox1->item(0)->setSelected(true);
    }
    ListBox1ListBoxClick();
  }
}

std::string TForm1::SiblingProgram() const { return FindNameInFolder(ExtractDir(programFile_), kSiblingName); }

void TForm1::FormActivate() { ImageEn1->SetBackground(backdrop_); }

// Clears the way for a display branch, which then shows just the parts its type needs. FormResize
// has to follow that, because the height of the picture views depends on whether Panel8 is shown.
void TForm1::HideViews() {
  Image2->hide();
  PaintBox1->hide();
  ImageEn1->hide();
  Memo1->hide();
  ScrollBox1->hide();
  Panel8->hide();
  PlayBtn->hide();
  StopBtn->hide();
  StretchBtn->hide();
}

std::vector<uint8_t> TForm1::ReadFocusedItem(int32_t row) const { return album_.ReadItem(size_t(row)); }

// Takes the old view down before it looks at the row, so an empty list or a deselected row leaves
// an empty viewer and shownRow_ at -1. The type is judged by the entry's extension, not by its
// bytes; an extension no branch knows shows nothing.
void TForm1::ListBox1ListBoxClick() {
  FreeIcons();
  HideViews();
  Timer1->stop();
  Memo1->clear();
  shownRow_ = -1;
  if (ListBox1->count() == 0) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Restored by a destructor because the method can also leave through the early return below.
  struct TRestoreCursor {
    ~TRestoreCursor() { QGuiApplication::restoreOverrideCursor(); }
  } restore;

  const int row = ListBox1->currentRow();
  if (row < 0 || size_t(row) >= items_.size() || !ListBox1->item(row)->isSelected()) return;
  // Set before loading, so an item that fails is not loaded again, with its message, by the next
  // selection signal.
  shownRow_ = row;
  closeani();
  InfoLabel->clear();
  TIconItem& item = items_[size_t(row)];
  // strstr finds an empty string in any list; padding a missing extension to three characters
  // keeps such a name out of the icon branch.
  const std::string ext = PadRight(UpperExtension(item.Entry.Name), 3);
  if (ext == ".ANI") {
    try {
      LoadAniIcon(ReadFocusedItem(row));
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
    // LoadAniIcon leaves currentStep_ null, and DisplayFrame would then pick the head without
    // showing it. After a load that gave no steps the head is null too, and no frame appears.
    currentStep_ = steps_->Head();
    DisplayFrame(false);
    PlayBtn->show();
    Panel8->show();
  } else if (ext == ".ICL" || ext == ".CUL") {
    ScrollBox1->show();
    // LoadLibIcon places the icons by the width of ScrollBox1, so that width has to be current
    // first.
    FormResize();
    try {
      LoadLibIcon(ReadFocusedItem(row));
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
  } else if (ext == ".TXT") {
    try {
      const std::vector<uint8_t> data = ReadFocusedItem(row);
      // The text ends at its first zero byte; without one the whole item is taken.
      const auto end = std::find(data.begin(), data.end(), uint8_t(0));
      Memo1->setPlainText(QString::fromLatin1(reinterpret_cast<const char*>(data.data()), int(end - data.begin())));
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
    Memo1->show();
  } else if (std::strstr(".CUR.ICO", ext.c_str()) != nullptr) {
    Image2->show();
    try {
      TBitmap32 icon;
      loadicon(ReadFocusedItem(row), &item, false, icon);
      Image2->SetPicture(IconImageOf(icon));
      Image2->resize(icon.Width(), icon.Height());
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
    Panel8->show();
    // A ColorValue of 257 is written as 16M, other values as they are: a 32 by 32 icon with value
    // 16 and 766 stored bytes reads "32x32x16 766 bytes". An icon that has not yet been decoded
    // reads 0x0x0.
    InfoLabel->setText(
        QString::fromStdString("  " + std::to_string(item.Width) + "x" + std::to_string(item.Height) + "x" +
                               (item.ColorValue == 257 ? std::string("16M ") : std::to_string(item.ColorValue) + " ") +
                               std::to_string(item.Entry.DataSize) + " bytes"));
  } else if (ext.size() == 4 && std::strstr(".WMF.BMP.PCX.JPG.PNG.TIF", ext.c_str()) != nullptr) {
    ImageEn1->show();
    try {
      const std::vector<uint8_t> data = ReadFocusedItem(row);
      ImageEn1->SetPicture(IconRawToImage(LoadPictureStream(data.data(), data.size(), item.Entry.Name)));
    } catch (const std::exception&) {
      // A picture that does not load leaves the view empty, without a message.
      ImageEn1->SetPicture(QImage());
    }
    Panel8->show();
    StretchBtn->setVisible(ext != ".WMF");
  }
  // Run again because the branches may have shown Panel8, which takes 32 pixels from the picture
  // views.
  FormResize();
}

// Decoding errors are reported here and do not reach the caller. The item's values are written
// after the decoding has succeeded, so a failure keeps the earlier ones. Pass a null item when no
// list row belongs to the icon.
void TForm1::loadicon(const std::vector<uint8_t>& stream, TIconItem* item, bool printMode, TBitmap32& target) {
  try {
    TPlayerIconInfo info;
    DecodePlayerIcon(stream.data(), stream.size(), backdrop_, printMode, target, &info);
    if (item) {
      item->Width = info.Width;
      item->Height = info.Height;
      item->ColorValue = info.ColorValue;
    }
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// ---- animated cursors -----------------------------------------------------------------------------

void TForm1::LoadAniIcon(const std::vector<uint8_t>& stream) {
  closeani();
  TIconPalette palette{};
  TIconReaderContext context;
  // The context points at the local palette, so neither may be used after this method returns.
  context.ProgramPalette = &palette;
  context.PaperColor = backdrop_;
  context.BkColor = backdrop_;
  context.OnError = [](const std::exception& e) { ShowExceptionMessage(e); };
  TByteViewStream in(stream.data(), stream.size());
  ReadAniFrames(in, *steps_, context);
  // Several steps can show the same frame: with SeqIndex running 0, 1, 2, 1 and the bitmaps all
  // present there are four steps but three distinct frames. Steps without a bitmap are left out.
  std::set<int32_t> frames;
  for (tMultiRec* r = steps_->Head(); r; r = r->Next)
    if (r->Bitmap) frames.insert(r->SeqIndex);
  distinctFrames_ = int32_t(frames.size());
  currentStep_ = nullptr;
}

int32_t TForm1::StepCount() const {
  int32_t count = 0;
  for (const tMultiRec* r = steps_->Head(); r; r = r->Next) ++count;
  return count;
}

// Shows the current step and returns how many milliseconds it stays. With advance set, the chain
// runs round: A, B, C, then A again. When no step is set it picks the head, draws nothing and
// returns 1, so the frame comes with the next call.
int32_t TForm1::DisplayFrame(bool advance) {
  if (!currentStep_) {
    currentStep_ = steps_->Head();
    shownStep_ = nullptr;
    return 1;
  }
  PaintBox1->show();
  // update() merely asks for a later paint event, and by then currentStep_ may have moved on;
  // shownStep_ keeps the step that event has to draw.
  shownStep_ = currentStep_;
  PaintBox1->update();
  const int32_t delay = AniStepMilliseconds(currentStep_->Rate);
  if (advance) currentStep_ = currentStep_->Next ? currentStep_->Next : steps_->Head();
  return delay;
}

void TForm1::PaintBox1Paint(QPainter& painter) {
  painter.fillRect(QRect(10, 10, 32, 32), QColor::fromRgb(backdrop_));
  const tMultiRec* step = shownStep_;
  if (!step || !step->Bitmap) return;  // a step whose frame was never read stays empty
  QImage frame;
  step->Bitmap->AssignTo(frame);
  painter.drawImage(QPoint(10, 10), frame);
}

// Steps can have different rates, so the timer is stopped and started again with the delay of the
// step just shown.
void TForm1::Timer1Timer() {
  Timer1->stop();
  const int32_t delay = DisplayFrame(true);
  Timer1->setInterval(delay);
  Timer1->start();
}

// Playing begins at the head again, not where it was stopped. The first tick comes after the
// head's own delay, or after 100 milliseconds when there are no steps.
void TForm1::PlayBtnClick() {
  PlayBtn->hide();
  StopBtn->show();
  currentStep_ = steps_->Head();
  Timer1->setInterval(currentStep_ ? AniStepMilliseconds(currentStep_->Rate) : 100);
  Timer1->start();
}

// shownStep_ is left alone, so the last frame stays in view and is the one printed.
void TForm1::StopBtnClick() {
  Timer1->stop();
  StopBtn->hide();
  PlayBtn->show();
}

void TForm1::closeani() {
  Timer1->stop();
  // Both pointers lead into the chain and are dropped before it is cleared, because a later paint
  // event still reads shownStep_.
  shownStep_ = nullptr;
  currentStep_ = nullptr;
  steps_->Clear();
  distinctFrames_ = 0;
}

// ---- icon libraries -------------------------------------------------------------------------------

void TForm1::LoadLibIcon(const std::vector<uint8_t>& stream) {
  FreeIcons();
  const TLibraryIcons icons = LoadLibraryIcons(stream.data(), stream.size(), backdrop_, printMode_);
  cell_ = icons.Cell;
  gridCanvas_ = new QWidget;
  gridCanvas_->setAutoFillBackground(false);
  std::vector<QSize> sizes;
  for (const QImage& picture : icons.Pictures) sizes.push_back(picture.size());
  const std::vector<QPoint> places = LoadedGridPlaces(sizes, cell_, ScrollBox1->width());
  // Starting at one pixel gives the canvas a valid size even when the library holds no pictures.
  QRect bounds(0, 0, 1, 1);
  for (size_t i = 0; i < icons.Pictures.size(); ++i) {
    auto* image = new QLabel(gridCanvas_);
    image->setPixmap(QPixmap::fromImage(icons.Pictures[i]));
    image->setGeometry(QRect(places[i], icons.Pictures[i].size()));
    gridImages_.push_back(image);
    bounds |= image->geometry();
  }
  // right() is the last column inside the rectangle, hence the added one: a single 32-pixel icon
  // placed at 10 ends at column 41 and needs a canvas 42 wide.
  gridCanvas_->resize(bounds.right() + 1, bounds.bottom() + 1);
  ScrollBox1->setWidget(gridCanvas_);
  // Reported last, so the icons that could be read are already in the grid.
  if (!icons.Error.empty()) ShowExceptionMessage(Exception(icons.Error));
}

// The labels are children of the canvas and are deleted with it, so gridImages_, which holds bare
// pointers to them, has to be emptied as well. takeWidget ends the scroll area's ownership, which
// leaves the delete to this method.
void TForm1::FreeIcons() {
  gridImages_.clear();
  if (gridCanvas_) {
    delete ScrollBox1->takeWidget();
    gridCanvas_ = nullptr;
  }
}

// Moves the existing labels to new places without decoding the library again; FormResize calls it
// after it has set the new width of ScrollBox1.
void TForm1::RelayoutGrid() {
  if (gridImages_.empty()) return;
  const std::vector<QPoint> places = ResizedGridPlaces(gridImages_.size(), cell_, ScrollBox1->width());
  QRect bounds(0, 0, 1, 1);
  for (size_t i = 0; i < gridImages_.size(); ++i) {
    gridImages_[i]->move(places[i]);
    bounds |= gridImages_[i]->geometry();
  }
  gridCanvas_->resize(bounds.right() + 1, bounds.bottom() + 1);
}

// Loads the library twice: once with printMode_ set, to collect the pictures for the page from the
// grid's labels, and once without it, to bring the normal view back. The flag has to change before
// each load because LoadLibIcon hands it to the decoder. The bytes are read first, so a failed
// read leaves the view as it was.
void TForm1::PrintLibrary(int32_t row) {
  const std::vector<uint8_t> data = ReadFocusedItem(row);
  FreeIcons();
  printMode_ = true;
  LoadLibIcon(data);
  std::vector<QImage> pictures;
  for (QLabel* image : gridImages_) pictures.push_back(image->pixmap().toImage());
  const QImage composed = ComposeLibraryPrint(pictures, cell_, ScrollBox1->width());
  FreeIcons();
  printMode_ = false;
  LoadLibIcon(data);
  PrintBitmapWithLayout(composed, items_[size_t(row)].Entry.Name, TPrintLayoutBuild::IconViewer);
}

// ---- the window's buttons -------------------------------------------------------------------------

void TForm1::FormResize() {
  QWidget* central = centralWidget();
  const int w = central->width(), h = central->height();
  EPanel1->setGeometry(0, 0, w, kIconBarHeight);
  SpeedButton5->move(w - 169, SpeedButton5->y());
  SpeedButton4->move(w - 77, SpeedButton4->y());
  // listWidth_ itself is not changed, so a list squeezed by a narrow window gets its width back
  // when the window grows. The inner max keeps the bounds in order: at a width of 30 the upper one
  // would be -10, below the lower.
  const int listWidth = std::clamp(listWidth_, 20, std::max(20, w - 40));
  const int bodyHeight = std::max(0, h - kIconBarHeight);
  ListBox1->setGeometry(0, kIconBarHeight, listWidth, bodyHeight);
  Splitterpanel->setGeometry(listWidth, kIconBarHeight, 4, bodyHeight);
  const int right = listWidth + 4;
  const int rightWidth = std::max(0, w - right);
  ViewerPanel->setGeometry(right, kIconBarHeight, rightWidth, bodyHeight);
  // isVisibleTo also answers correctly before the window is on the screen, when isVisible would
  // still be false.
  const int bottom = Panel8->isVisibleTo(ViewerPanel) ? kIconBottomBarHeight : 0;
  const int viewHeight = std::max(0, bodyHeight - bottom);
  PaintBox1->setGeometry(0, 0, rightWidth, viewHeight);
  ImageEn1->setGeometry(0, 0, rightWidth, viewHeight);
  // Text and libraries are shown without the bottom bar, so these two take the full height.
  Memo1->setGeometry(0, 0, rightWidth, bodyHeight);
  ScrollBox1->setGeometry(0, 0, rightWidth, bodyHeight);
  Panel8->setGeometry(0, bodyHeight - kIconBottomBarHeight, rightWidth, kIconBottomBarHeight);
  StretchBtn->setGeometry(std::max(0, rightWidth - 64), 3, 60, 26);
  RelayoutGrid();
}

// During a show the first request to close just ends the show and is refused, because
// SpeedButton3Click is still running in its nested loop; a second request closes the window.
bool TForm1::FormCloseQuery() {
  if (showRunning_) {
    showRunning_ = false;
    SpeedButton3->setText("Start");
    if (showWait_) showWait_->quit();
    return false;
  }
  return true;
}

void TForm1::FormClose() {
  closeani();
  FreeIcons();
}

int32_t TForm1::GetSelectednum() const {
  int32_t count = 0;
  for (int i = 0; i < ListBox1->count(); ++i) count += ListBox1->item(i)->isSelected() ? 1 : 0;
  return count;
}

// The whole show runs inside this one click. A nested event loop holds each item on the screen,
// and a further click arrives through that loop, enters this method again, flips showRunning_ and
// returns, leaving the outer call to act on it.
void TForm1::SpeedButton3Click() {
  if (ListBox1->count() == 0) return;
  showRunning_ = !showRunning_;
  SpeedButton3->setText(showRunning_ ? "Stop" : "Start");
  if (!showRunning_ && showWait_) showWait_->quit();
  ListBox1->clearSelection();
  // A click while the show runs only changes the state; the running show sees it. A start
  // before the stopped show has ended makes it begin again with the first item.
  if (showRunning_ && inShow_) restartShow_ = true;
  if (!showRunning_ || inShow_) return;
  inShow_ = true;
  restartShow_ = false;
  while (showRunning_) {
    bool shown = false;
    for (int i = 0; i < ListBox1->count() && showRunning_; ++i) {
      if (UpperExtension(items_[size_t(i)].Entry.Name) == ".TXT") continue;
      {
        const QSignalBlocker quiet(ListBox1);
        ListBox1->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
      }
      ListBox1ListBoxClick();
      shown = true;
      // The item stays while messages are handled; stopping the show ends the wait at once.
      QEventLoop wait;
      // The loop is the timer's context object, so a shot still pending when the show is stopped
      // early goes away with the loop.
      QTimer::singleShot(SlideMilliseconds, &wait, &QEventLoop::quit);
      // Lets a stop or a close end the wait. It is set back to null after exec, since the loop
      // lives for one pass only.
      showWait_ = &wait;
      // Showing the item may have put up an error message, and the show may have been stopped
      // meanwhile, when showWait_ was still null; the second test avoids waiting out a whole slide
      // then.
      if (showRunning_) wait.exec();
      showWait_ = nullptr;
      if (i < ListBox1->count()) ListBox1->item(i)->setSelected(false);
      if (restartShow_) {
        restartShow_ = false;
        i = -1;  // the loop's step brings the show back to the first item
      }
    }
    // A list of texts only has nothing to show: the show ends instead of spinning.
    if (!shown) {
      showRunning_ = false;
      SpeedButton3->setText("Start");
    }
  }
  inShow_ = false;
}

void TForm1::SpeedButton1Click() {
  if (!hasAlbum_ || ListBox1->count() == 0) return;
  // The stored folder is offered when it is a folder here; one written for another system
  // ("C:\Icons") gives way to the copy's own folder.
  std::string folder = exportFolder_;
  const bool stored = !folder.empty() && folder[0] == '/';
  if (!stored) folder = ExtractDir(programFile_);
  // The folder goes in as the proposal and comes back as the choice. ChooseFolder, when set, takes
  // the dialog's place, as RunExportForm does for the form below.
  const bool chosen = ChooseFolder ? ChooseFolder(folder)
                                   : SelectFolder("Select a Destination Directory", folder, true, true, true, false);
  if (!chosen) return;
  // A folder is created only when the stored proposal was accepted unchanged and does not exist
  // yet.
  if (stored && folder == exportFolder_ && !FileExistsAny(folder)) {
    int32_t error = 0;
    MakeDirectoryPath(folder, error);
  }

  TForm2 form(this);
  if (RunExportForm)
    RunExportForm(form);
  else
    form.exec();
  const int32_t method = form.ItemIndex();
  const bool all = form.CheckBox1->isChecked();

  // The total has to follow the same choice as the loop's own test, or the announced number would
  // not match the items written.
  players::TItemExport run(this, all ? ListBox1->count() : GetSelectednum());
  try {
    for (int i = 0; i < ListBox1->count() && !run.Cancelled(); ++i) {
      if (!all && !ListBox1->item(i)->isSelected()) continue;
      std::vector<uint8_t> data = album_.ReadItem(size_t(i));
      std::string name = items_[size_t(i)].Entry.Name;
      run.Announce(name);
      const std::string ext = UpperExtension(name);
      // The type word of an icon file: 1 for icons, 2 for cursors. An item too short to hold
      // it is written as it is.
      if (data.size() >= 4 && ((method == 1 && ext == ".ICO") || (method == 2 && ext == ".CUR"))) {
        // The word is little-endian: 00 00 01 00 at the start of an icon becomes 00 00 02 00. The
        // remaining bytes stay as they are, and "arrow.ico" is written as "arrow.CUR".
        data[2] = method == 1 ? 2 : 1;
        data[3] = 0;
        name = IconNameWithExtension(name, method == 1 ? ".CUR" : ".ICO");
      }
      run.Write(name, IconExportTarget(name, folder), data);
    }
  } catch (const std::exception& e) {
    // Closed by hand because run would otherwise stay open behind the message until the method
    // ends.
    run.Close();
    ShowExceptionMessage(e);
  }
}

// Works on the focused row and chooses by extension. Bitmaps, icons and libraries are read from
// the album again, while animations and texts are printed from what the viewer holds. Other
// picture types match no branch and print nothing.
void TForm1::SpeedButton2Click() {
  const int row = ListBox1->currentRow();
  if (row < 0 || size_t(row) >= items_.size()) return;
  const std::string& name = items_[size_t(row)].Entry.Name;
  const std::string ext = UpperExtension(name);
  try {
    if (ext == ".ANI") {
      const tMultiRec* step = shownStep_ ? shownStep_ : steps_->Head();
      // An animation of which no frame could be read prints nothing.
      if (!step || !step->Bitmap) return;
      QImage page(32, 32, QImage::Format_RGB32);
      // A new QImage starts with undefined pixels, so the page is made white before the frame is
      // drawn on it.
      page.fill(Qt::white);
      QImage frame;
      step->Bitmap->AssignTo(frame);
      // The unnamed painter ends with this statement, so the page is finished before it is handed
      // on.
      QPainter(&page).drawImage(0, 0, frame);
      PrintBitmapWithLayout(page, name, TPrintLayoutBuild::IconViewer);
    } else if (ext == ".ICO" || ext == ".CUR") {
      TBitmap32 icon;
      loadicon(album_.ReadItem(size_t(row)), &items_[size_t(row)], true, icon);
      PrintBitmapWithLayout(IconImageOf(icon), name, TPrintLayoutBuild::IconViewer);
    } else if (ext == ".BMP") {
      const std::vector<uint8_t> data = album_.ReadItem(size_t(row));
      PrintBitmapWithLayout(
          IconRawToImage(ReadBitmapStream(data.data(), data.size())).convertToFormat(QImage::Format_RGB32), name,
          TPrintLayoutBuild::IconViewer);
    } else if (ext == ".TXT") {
      PrintFile(name);
    } else if (ext == ".ICL" || ext == ".CUL") {
      PrintLibrary(row);
    }
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// Takes the text from the memo, so what is printed is what was shown, cut at the first zero byte.
void TForm1::PrintFile(const std::string& title) { PrintTextWithTitle(Memo1->toPlainText(), title); }

void TForm1::SpeedButton4Click() {
  const IconAlbumTrailer& t = album_.Trailer();
  players::Taboutform about(windowTitle().toStdString(), hasAlbum_ ? t.Author : "", hasAlbum_ ? t.Date : "",
                            Image1->Picture(), this);
  about.exec();
}

void TForm1::SpeedButton5Click() {
  // Looked up again, since the file may have gone after the button was shown; the name is then
  // empty and the alert follows.
  const std::string program = SiblingProgram();
  bool started = false;
  if (!program.empty()) {
    if (StartProgram) {
      started = StartProgram(program);
    } else {
      // Started directly, with no arguments and no shell between.
      started =
          QProcess::startDetached(QString::fromStdString(program), {}, QString::fromStdString(ExtractDir(program)));
    }
  }
  if (!started) ShowAlert("Cannot Run Program", kCannotRunText);
}

void TForm1::StretchBtnClick() {
  ImageEn1->SetFit(!ImageEn1->Fit());
  ImageEn1->update();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

bool TForm1::event(QEvent* event) {
  // An opening can bring both events; setting the same background twice changes nothing.
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) FormActivate();
  return QMainWindow::event(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Splitterpanel) {
    // The dragged splitter shows as a line (a rubber band) at the pointer until it is released.
    const auto lineAt = [this](int x) {
      splitLine_->setGeometry(Splitterpanel->x() + x, Splitterpanel->y() + 2, 2,
                              std::max(0, Splitterpanel->height() - 2));
    };
    if (event->type() == QEvent::MouseButtonPress) {
      splitting_ = true;
      lineAt(int(static_cast<QMouseEvent*>(event)->position().x()));
      splitLine_->show();
      splitLine_->raise();
      return true;
    }
    if (event->type() == QEvent::MouseMove && splitting_) {
      const int x = int(static_cast<QMouseEvent*>(event)->position().x());
      // Kept inside the panel that holds list and viewer.
      lineAt(std::clamp(x, -Splitterpanel->x(), centralWidget()->width() - Splitterpanel->x() - 1));
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && splitting_) {
      splitting_ = false;
      splitLine_->hide();
      const int x = int(static_cast<QMouseEvent*>(event)->position().x());
      // Puts the splitter's right edge at the pointer: a list 150 wide released at x = 30 becomes
      // 176, and the 4-pixel splitter then ends at 180, where the pointer is. FormResize applies
      // the upper limit.
      listWidth_ = std::max(20, x + ListBox1->width() - Splitterpanel->width());
      FormResize();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace brm::iconviewer
