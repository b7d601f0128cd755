/*
 * Builds and runs the window of a picture album stored at the end of a program file. The
 * constructor makes the widgets; FormCreate then applies the skin, opens the album and fills the
 * list, and can run the whole slide show before it returns. A list row, its entry in items_ and
 * its index in album_ are the same number, and the viewing, exporting and printing code relies on
 * that. ListBox1ListBoxClick decides between text and picture view, and FormResize places the
 * widgets from listWidth_ and the visibility of Panel8, so it must run after either changes.
 */
#include "players/albumviewer/album_viewer_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>
#include <cstring>

#include "codecs/format_table.h"
#include "codecs/picture_io.h"
#include "codecs/tif_lzw.h"
#include "files/browsers/selector_logic.h"
#include "platform/alerts.h"
#include "platform/arith.h"
#include "platform/exceptions.h"
#include "platform/file_paths.h"
#include "platform/file_write.h"
#include "players/common/player_dialogs.h"
#include "players/common/player_export.h"
#include "players/common/player_icon.h"
#include "players/common/player_skin.h"
#include "players/common/print_layout.h"
#include "publish/album/slide_preview.h"
#include "raster/bitmap32.h"
#include "shared/controls/back_image_panel.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/dialogs/folder_chooser.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

constexpr int32_t kBarHeight = 92;
constexpr int32_t kBottomBarHeight = 32;
constexpr const char* kNoAlbumText =
    "An error has occurred while attempting to extract your images, as this\n"
    "file does not contain any viewable images. You must use Brightmere\n"
    "to create an executable file in which to view your images.";

// The conversion to RGB32 drops alpha, so the result draws opaque whatever the bitmap's fourth
// byte holds.
QImage ToImage(const TBitmap32& bitmap) {
  QImage image;
  bitmap.AssignTo(image);
  return image.convertToFormat(QImage::Format_RGB32);
}

// Copies row by row because the image finds its own line starts through scanLine, while the source
// rows follow each other without gaps. raw.Pixels must hold Width times Height pixels of four
// bytes; the offset counts pixels and the length counts bytes.
QImage RawToImage(const TRawImage& raw) {
  QImage image(raw.Width, raw.Height, QImage::Format_ARGB32);
  for (int32_t y = 0; y < raw.Height; ++y)
    std::memcpy(image.scanLine(y), raw.Pixels.data() + size_t(y) * size_t(raw.Width), size_t(raw.Width) * 4);
  return image;
}

// A 60-pixel button at y 16 is centred in the 92-pixel bar (16 + 60 + 16). Callers step x by 68,
// which leaves 8 pixels between buttons. The parent owns the button.
QToolButton* BarButton(QWidget* parent, const char* caption, int x) {
  auto* button = new QToolButton(parent);
  button->setText(QString::fromLatin1(caption));
  button->setGeometry(x, 16, 60, 60);
  return button;
}

}  // namespace

// ---- the window -----------------------------------------------------------------------------------

TForm1::TForm1(const std::string& programFile, QWidget* parent)
    : QMainWindow(parent), programFile_(programFile), services_(std::make_unique<TPlayerServices>()) {
  // The shared dialogs take the stored skin and the players' texts while the window exists.
  SetMainServices(services_.get());
  setWindowTitle("Galleryworks");
  setMinimumSize(300, 300);
  // Qt holds back the resize event of a hidden window until it is shown, so FormResize does not
  // run here, before the widgets it moves exist.
  resize(636, 452);

  auto* central = new QWidget(this);
  setCentralWidget(central);

  // Stays hidden: it holds the backdrop picture for EPanel1 and gets that picture in FormCreate.
  EBackImage1 = new TEBackImage(this);
  EBackImage1->hide();
  EPanel1 = new TEPanel(central);
  EPanel1->setFrameStyle(QFrame::NoFrame);
  EPanel1->SetBackImage(EBackImage1);
  SpeedButton3 = BarButton(EPanel1, "Start", 16);
  SpeedButton2 = BarButton(EPanel1, "Print", 84);
  SpeedButton1 = BarButton(EPanel1, "Export", 152);
  SpeedButton4 = BarButton(EPanel1, "About", 220);
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  IconPanel = new QFrame(EPanel1);
  IconPanel->setGeometry(300, 10, 76, 76);
  IconPanel->hide();
  Image1 = new TPictureBox(IconPanel);
  Image1->AutoSize = false;
  Image1->setGeometry(2, 2, 72, 72);
  Label1 = new QLabel("Print:", EPanel1);
  Label1->hide();

  ListBox1 = new QListWidget(central);
  ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListBox1->resize(200, 100);
  // As a list box's click, the handler also runs when the keyboard moves the selection (the
  // arrow keys, Home, End): the selected item is shown however it was chosen, once.
  const auto showChosen = [this] {
    // One click can raise several of the signals below. The first that finds the row selected
    // shows it and sets shownRow_, and the rest stop here. A row not yet selected leaves shownRow_
    // at -1, so a later signal tries again.
    if (ListBox1->currentRow() != shownRow_) ListBox1ListBoxClick();
  };
  connect(ListBox1, &QListWidget::itemClicked, this, showChosen);
  connect(ListBox1, &QListWidget::currentRowChanged, this, showChosen);
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, showChosen);
  Splitterpanel = new QFrame(central);
  Splitterpanel->setCursor(Qt::SplitHCursor);
  Splitterpanel->installEventFilter(this);
  // The marker that follows the pointer during a drag; the list and the views keep their sizes
  // until the button is released.
  splitLine_ = new QFrame(central);
  splitLine_->setStyleSheet("background-color: white;");
  splitLine_->hide();

  ImageEn1 = new TAlbumImageView(central);
  Memo1 = new QPlainTextEdit(central);
  Memo1->setReadOnly(true);
  Memo1->hide();
  spSkinScrollBar1 = Memo1->verticalScrollBar();
  Panel8 = new QFrame(central);
  Panel10 = new QFrame(Panel8);
  Panel10->setGeometry(4, 2, 230, kBottomBarHeight - 4);
  StretchBtn = new QToolButton(Panel10);
  StretchBtn->setText("Stretch image to fit screen");
  StretchBtn->setGeometry(0, 0, 230, kBottomBarHeight - 4);
  connect(StretchBtn, &QToolButton::clicked, this, [this] { StretchBtnClick(); });

  spSkinStatusPanel1 = new QLabel(this);
  statusBar()->addWidget(spSkinStatusPanel1, 1);
}

TForm1::~TForm1() {
  // The global pointer is cleared only while it still refers to this window's services, so
  // services installed since by other code stay in place. services_ itself is destroyed after this
  // body.
  if (&MainServices() == services_.get()) SetMainServices(nullptr);
}

void TForm1::FormCreate() {
  // GIF and LZW TIFF items need the LZW codecs before any picture is read.
  InstallLzwCodecs();
  const TPlayerServices& services = *services_;
  // Must come before any icon is decoded: loadicon and LoadItemPicture hand backdrop_ to the
  // decoder.
  backdrop_ = SkinBackdrop(services.Skin());
  QPalette palette = Label1->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgb(backdrop_));
  Label1->setPalette(palette);
  EBackImage1->SetPicture(QPixmap::fromImage(services.Skin().Picture(kSkinBarPicture)));

  // The program's own icon. A program file here carries no icon resources; the icon is
  // compiled in as a one-image icon file.
  {
    TBitmap32 icon;
    loadicon(ProgramIconFile(), nullptr, false, icon);
    Image1->SetPicture(ToImage(icon));
  }

  // Without an album the window stays usable but empty: the list has no rows, and hasAlbum_ keeps
  // Start from doing anything.
  hasAlbum_ = players::OpenAppendedAlbum(album_, programFile_, kNoAlbumText);
  if (!hasAlbum_) return;
  const AlbumTrailer& t = album_.Trailer();
  setWindowTitle(QString::fromStdString(t.Title));
  spSkinStatusPanel1->setText(QString::fromStdString(t.StatusText));
  SpeedButton1->setVisible(t.Options & aoShowExport);
  SpeedButton2->setVisible(t.Options & aoShowPrint);
  SpeedButton3->setVisible(t.Options & aoShowStart);
  // With Print hidden, Export moves from x 152 to Print's place at 84, so the bar shows no gap.
  if (!(t.Options & aoShowPrint)) SpeedButton1->move(SpeedButton2->x(), SpeedButton1->y());
  if (t.WindowWidth > 0 && t.WindowHeight > 0) resize(t.WindowWidth, t.WindowHeight);
  musicFile_ = JoinPath(ExtractDir(programFile_), t.MusicFile);
  for (const AlbumEntry& e : album_.Entries()) {
    // Both lists grow in step, in the album's order. Sorting or filtering one alone would make a
    // row open, print or export the wrong item.
    items_.push_back({e, 0, 0, 0});
    ListBox1->addItem(QString::fromStdString(e.Name));
  }

  // A self-running album plays its show inside this call. QuitRequested is set when it ends, and
  // the first item is then not loaded.
  if (t.Options & aoSelfRunning) SpeedButton3Click();
  if (QuitRequested) return;

  if (ListBox1->count() > 0) {
    {
      // With signals live, the two calls below would already load the first item, and the explicit
      // call after them would load it again. The item is selected as well as made current because
      // the handler ignores an unselected row.
      const QSignalBlocker quiet(ListBox1);
      ListBox1->setCurrentRow(0);
      ListBox1->item(0)->setSelected(true);
    }
    ListBox1ListBoxClick();
  }
}

// Exceptions end here as a message, so the caller carries on afterwards. The size and colours
// reach the item only after a successful decode; `item` is null for an icon that belongs to no
// album entry.
void TForm1::loadicon(const std::vector<uint8_t>& stream, TViewerItem* item, bool printMode, TBitmap32& target) {
  try {
    TPlayerIconInfo info;
    DecodePlayerIcon(stream.data(), stream.size(), backdrop_, printMode, target, &info);
    if (item) {
      item->IconWidth = info.Width;
      item->IconHeight = info.Height;
      item->IconColors = info.ColorValue;
    }
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// Unlike loadicon, lets exceptions through, so that the caller can keep the previous picture.
// `index` must be below items_.size().
QImage TForm1::LoadItemPicture(size_t index) {
  if (NamedAs(items_[index].Entry.Name, fIconFile)) {
    const std::vector<uint8_t> data = album_.ReadItem(index);
    TBitmap32 icon;
    DecodePlayerIcon(data.data(), data.size(), backdrop_, false, icon, nullptr);
    return ToImage(icon);
  }
  return RawToImage(album_.ReadPicture(index));
}

void TForm1::ListBox1ListBoxClick() {
  Memo1->hide();
  Memo1->clear();
  // Cleared first, so that each early return below means "nothing shown" and the same row can be
  // tried again.
  shownRow_ = -1;
  if (ListBox1->count() == 0) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Qt stacks override cursors, so each one set must be restored once; the destructor does this on
  // every way out, exceptions included.
  struct TRestore {
    ~TRestore() { QGuiApplication::restoreOverrideCursor(); }
  } restore;

  const int row = ListBox1->currentRow();
  // Ctrl+click can deselect a row that remains the current one; nothing is shown for it. The range
  // tests come first because item(row) is null outside the list.
  if (row < 0 || size_t(row) >= items_.size() || !ListBox1->item(row)->isSelected()) return;
  const std::string name = items_[size_t(row)].Entry.Name;
  const std::string ext = UpperExtension(name);
  // Set before loading, so that an item that fails is not loaded again by the next signal of the
  // same click.
  shownRow_ = row;
  if (ext == ".TXT") {
    ImageEn1->hide();
    try {
      const std::vector<uint8_t> data = album_.ReadItem(size_t(row));
      // Text ends at the first zero byte, or at the end of the data if there is none: the bytes A,
      // B, 0, C show as "AB". Latin-1 gives every byte a character, so no input fails to decode.
      const auto end = std::find(data.begin(), data.end(), uint8_t(0));
      Memo1->setPlainText(QString::fromLatin1(reinterpret_cast<const char*>(data.data()), int(end - data.begin())));
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
    Panel8->hide();
    Memo1->show();
  } else if (NamedAs(name, fAlbumView)) {
    ImageEn1->show();
    try {
      ImageEn1->SetPicture(LoadItemPicture(size_t(row)));
    } catch (const std::exception&) {
      // A picture that does not read keeps the view as it was.
    }
    Panel8->show();
    const TFormatId id = FormatOfName(name)->Id;
    // Icons and Wmf items lose the stretch button, but Panel8 stays visible and its strip stays
    // reserved.
    Panel10->setVisible(id != TFormatId::Icon && id != TFormatId::Wmf);
  }
  // Showing or hiding Panel8 changes the height left for the image view.
  FormResize();
}

void TForm1::StretchBtnClick() {
  ImageEn1->SetFit(!ImageEn1->Fit());
  ImageEn1->update();
}

// event() calls this at each showing and activation, so it must stay cheap and repeatable.
void TForm1::FormActivate() { ImageEn1->SetBackground(backdrop_); }

void TForm1::FormResize() {
  QWidget* central = centralWidget();
  const int w = central->width(), h = central->height();
  EPanel1->setGeometry(0, 0, w, kBarHeight);
  SpeedButton4->move(EPanel1->width() - 77, SpeedButton4->y());
  // The inner max keeps the upper bound from falling below 20, which std::clamp does not allow: at
  // w = 50 both bounds are 20, at w = 636 the upper one is 596. listWidth_ itself is unchanged, so
  // a list squeezed by a narrow window widens again with it.
  const int listWidth = std::clamp(listWidth_, 20, std::max(20, w - 40));
  const int bodyHeight = std::max(0, h - kBarHeight);
  ListBox1->setGeometry(0, kBarHeight, listWidth, bodyHeight);
  Splitterpanel->setGeometry(listWidth, kBarHeight, 4, bodyHeight);
  const int right = listWidth + 4;
  const int rightWidth = std::max(0, w - right);
  // isVisibleTo also works before the window is shown, when isVisible is false for every child.
  // With h = 430 and the strip visible, the body is 338 high and the image 306, ending at 398
  // where Panel8 begins.
  const int bottom = Panel8->isVisibleTo(this) ? kBottomBarHeight : 0;
  ImageEn1->setGeometry(right, kBarHeight, rightWidth, std::max(0, bodyHeight - bottom));
  Memo1->setGeometry(right, kBarHeight, rightWidth, bodyHeight);
  Panel8->setGeometry(right, h - kBottomBarHeight, rightWidth, kBottomBarHeight);
}

bool TForm1::FormCloseQuery() {
  SpeedButton3->setText("Start");
  return true;
}

// pointerX is relative to the splitter, whose left edge is the list's right edge. With a 200-pixel
// list and pointerX 50 the new width is 200 + 50 - 4 = 246; with -190 the sum is 6 and becomes 20.
// FormResize applies the upper limit.
void TForm1::SplitterMoved(int32_t pointerX) {
  listWidth_ = std::max(20, ListBox1->width() + pointerX - Splitterpanel->width());
  FormResize();
}

void TForm1::SpeedButton3Click() {
  if (!hasAlbum_) return;
  const AlbumTrailer& t = album_.Trailer();
  TPreview1Form show(this);
  // Points to a local object, so it must be null again before this method returns.
  Show = &show;
  show.SetAlbum(&album_);
  // Each line joins three fields with bars: the name A.BMP with effect 3 and delay 10 gives
  // "A.BMP|3|10".
  for (const AlbumEntry& e : album_.Entries())
    show.AddLine(e.Name + "|" + std::to_string(e.Effect) + "|" + std::to_string(e.StepDelay));
  show.LoopCount = t.LoopCount;
  show.CenterPictures = (t.Options & aoCenterPictures) != 0;
  show.FullScreen = (t.Options & aoFullScreen) != 0;
  show.SlideDelay = 6 * t.SlideDelay;
  ImageEn1->hide();
  try {
    // A missing music file is no error: the show runs silently. The name is tested too, because
    // exists() also accepts a folder, and an empty name could leave just the program's folder.
    if (!t.MusicFile.empty() && QFileInfo::exists(QString::fromStdString(musicFile_))) {
      show.MediaPlayer1.Open(musicFile_);
      show.MediaPlayer1.Play();
      show.LoopMusic = (t.Options & aoLoopMusic) != 0;
    }
    // RunShow, when set, replaces the modal dialog. An exception from opening the music skips the
    // show but still reaches the clean-up below.
    if (RunShow)
      RunShow(show);
    else
      show.exec();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
  Show = nullptr;
  ImageEn1->show();
  if (t.Options & aoSelfRunning) {
    // quit() has no effect before the event loop runs, as when FormCreate starts the show early;
    // the flag still records the request.
    QuitRequested = true;
    QCoreApplication::quit();
  }
}

void TForm1::SpeedButton1Click() {
  if (ListBox1->count() == 0) return;
  std::string folder = album_.Trailer().ExportFolder;
  if (!folder.empty()) {
    int32_t error = 0;
    MakeDirectoryPath(folder, error);
  } else {
    folder = ExtractDir(programFile_);
  }
  const bool chosen = ChooseFolder ? ChooseFolder(folder)
                                   : SelectFolder("Select a Destination Directory", folder, true, true, true, false);
  if (!chosen) return;

  int32_t selected = 0;
  for (int i = 0; i < ListBox1->count(); ++i) selected += ListBox1->item(i)->isSelected() ? 1 : 0;
  players::TItemExport run(this, selected);
  try {
    // Cancelling takes effect between items, and files already written stay. The try encloses the
    // loop, so the first item that fails ends the export.
    for (int i = 0; i < ListBox1->count() && !run.Cancelled(); ++i) {
      if (!ListBox1->item(i)->isSelected()) continue;
      const std::string& name = items_[size_t(i)].Entry.Name;
      run.Announce(name);
      // Only the last component of the stored name is used, so nothing lands outside the folder.
      run.Write(name, album_.ExportTarget(size_t(i), folder), album_.ReadItem(size_t(i)));
    }
  } catch (const std::exception& e) {
    run.Close();
    ShowExceptionMessage(e);
  }
}

void TForm1::SpeedButton2Click() {
  // Prints the current row alone, even when several are selected.
  const int row = ListBox1->currentRow();
  if (row < 0 || size_t(row) >= items_.size()) return;
  const std::string& name = items_[size_t(row)].Entry.Name;
  const std::string ext = UpperExtension(name);
  // The album's items are named by their format's own extension.
  const TPictureFormat* format = FormatOfOwnExtension(ext);
  try {
    if (format && format->Has(fIconFile)) {
      TBitmap32 icon;
      loadicon(album_.ReadItem(size_t(row)), &items_[size_t(row)], true, icon);
      PrintBitmapWithLayout(ToImage(icon), name);
    } else if (format && format->Has(fAlbumPrint)) {
      const QImage picture = RawToImage(album_.ReadPicture(size_t(row)));
      // Printing also puts the picture into the view, replacing what was there.
      ImageEn1->SetPicture(picture);
      PrintBitmapWithLayout(picture.convertToFormat(QImage::Format_RGB32), name);
    } else if (format && format->Id == TFormatId::Bmp) {
      const std::vector<uint8_t> data = album_.ReadItem(size_t(row));
      PrintBitmapWithLayout(
          RawToImage(ReadBitmapStream(data.data(), data.size())).convertToFormat(QImage::Format_RGB32), name);
    } else if (ext == ".TXT") {
      PrintFile(name);
    }
    // Anything else (GIF and animated cursors included) is not printed.
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// Prints what Memo1 holds, not the album's data, so the item must have been shown first and its
// text is cut at the first zero byte.
void TForm1::PrintFile(const std::string& name) { PrintTextWithTitle(Memo1->toPlainText(), name); }

void TForm1::SpeedButton4Click() {
  const AlbumTrailer& t = album_.Trailer();
  players::Taboutform about(windowTitle().toStdString(), hasAlbum_ ? t.Author : "", hasAlbum_ ? t.Date : "",
                            Image1->Picture(), this);
  about.exec();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (FormCloseQuery())
    event->accept();
  else
    event->ignore();
}

bool TForm1::event(QEvent* event) {
  // Shown without a window manager, the window may never be activated: showing counts too.
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) FormActivate();
  return QMainWindow::event(event);
}

// A press starts the drag, moves shift just the marker, and the release applies the new width. Qt
// sends the moves to the pressed widget even outside its 4 pixels, and the splitter stays put
// meanwhile, so positions keep one origin. Handled events return true and go no further.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Splitterpanel) {
    if (event->type() == QEvent::MouseButtonPress) {
      splitting_ = true;
      pressX_ = int32_t(static_cast<QMouseEvent*>(event)->position().x());
      splitLine_->setGeometry(Splitterpanel->x() + pressX_, Splitterpanel->y(), 4, Splitterpanel->height());
      splitLine_->show();
      splitLine_->raise();
      return true;
    }
    if (event->type() == QEvent::MouseMove && splitting_) {
      const int x = int(static_cast<QMouseEvent*>(event)->position().x());
      splitLine_->move(Splitterpanel->x() + x, Splitterpanel->y());
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && splitting_) {
      splitting_ = false;
      splitLine_->hide();
      SplitterMoved(int32_t(static_cast<QMouseEvent*>(event)->position().x()));
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace brm
