/*
 * Plays the pictures of an album appended to the program file as a screen saver, with optional
 * music, until a key, a click or a mouse movement ends it. FormCreate opens the album, fills the
 * hidden list and starts the first transition. From then on two events alternate: the end of a
 * transition starts the pause timer and loads the next picture, and the timer's tick runs that
 * picture's transition. The ways of ending by hand meet in CloseSaver, which asks for the password
 * check first and sets closed_ so that late callbacks do nothing. The constructor must come first,
 * then FormCreate, then Start.
 */
#include "players/screensaver/saver_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

#include "codecs/format_table.h"
#include "codecs/tif_lzw.h"
#include "platform/file_paths.h"
#include "players/common/player_dialogs.h"
#include "players/common/player_skin.h"
#include "raster/bitmap32.h"
#include "shared/controls/picture_show.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/dialogs/dialog_support.h"
#include "shared/shared_routines.h"

namespace brm::saver {

namespace {

constexpr const char* kNoAlbumText =
    "An error has occurred while attempting to extract your images, as this\n"
    "file does not contain any viewable images. You must use Brightmere\n"
    "to create a screensaver in which to view your slideshow.";

constexpr const char* kAboutText =
    "This screen saver shows the pictures that were stored inside its own file when it was made, "
    "one after another, each with its own transition.\n\n"
    "Press a key or move the mouse to end it.\n\n"
    "Made with Brightmere by Morrowvane.";

// A list line "name|effect|delay": the name is what stands before the last two bars.
struct TSaverLine {
  std::string Name;
  int32_t Effect = 0;
  int32_t Delay = 0;
};

// Searching from the end lets a name contain bars itself: "a|b|118|5" gives the name "a|b", effect
// 118 and delay 5. A line with fewer than two bars is all name, with effect and delay 0.
TSaverLine ParseLine(const std::string& line) {
  TSaverLine parsed;
  const size_t second = line.rfind('|');
  // With the bar at position 0, second - 1 would wrap around and the search would find the same
  // bar again.
  const size_t first = second == std::string::npos || second == 0 ? std::string::npos : line.rfind('|', second - 1);
  if (first == std::string::npos) {
    parsed.Name = line;
    return parsed;
  }
  parsed.Name = line.substr(0, first);
  // Empty text, text that does not start with a number and a number too large for long make stol
  // throw and count as 0.
  auto number = [](const std::string& text) {
    try {
      return int32_t(std::stol(text));
    } catch (...) {
      return int32_t(0);
    }
  };
  parsed.Effect = number(line.substr(first + 1, second - first - 1));
  parsed.Delay = number(line.substr(second + 1));
  return parsed;
}

}  // namespace

TForm1::TForm1(const std::string& programFile, const std::vector<std::string>& arguments,
               const char* hostWindowVariable, QWidget* parent)
    : QWidget(parent), programFile_(programFile), services_(std::make_unique<TPlayerServices>(SaverLook())) {
  SetMainServices(services_.get());
  // Parsed here and not in FormCreate, because main reads the mode before it calls FormCreate.
  ScreenSaver1.ParseCommandLine(arguments, hostWindowVariable);
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt reports movement only while a button is held. The show covers the whole
  // window, so it needs tracking of its own as well as the event filter.
  setMouseTracking(true);
  resize(640, 480);

  MyPicShow2 = new TMyPicShow(this);
  MyPicShow2->SetColor(TColor(0x000000));
  MyPicShow2->SetStyle(118);
  // The control fills the window whatever the size of its picture.
  MyPicShow2->SetAutoSize(false);
  MyPicShow2->setFocusPolicy(Qt::NoFocus);
  MyPicShow2->setMouseTracking(true);
  MyPicShow2->installEventFilter(this);
  MyPicShow2->OnComplete = [this](QObject*) { MyPicShow2Complete(); };

  // An empty picture: it takes the clicks under the pointer while the show stays visible
  // through it.
  Image1 = new TPictureBox(this);
  Image1->AutoSize = false;
  Image1->setGeometry(0, 0, 30, 30);
  Image1->installEventFilter(this);

  ListBox1 = new QListWidget(this);
  ListBox1->hide();

  MediaPlayer1.OnStopped = [this] { MediaPlayer1Notify(); };

  Timer1 = new QTimer(this);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  // The configuration panel, with the ordinary colours of a dialog.
  Panel2 = new QFrame(this);
  Panel2->setPalette(QApplication::palette());
  Panel2->setAutoFillBackground(true);
  Panel2->setFont(PixelFont("Arial", 12));
  Panel2->resize(300, 306);
  Panel2->hide();
  Label1 = new QLabel(Panel2);
  Label1->setWordWrap(true);
  Label1->setGeometry(10, 12, 280, 48);
  Label2 = new QLabel(Panel2);
  Label2->setGeometry(10, 64, 280, 18);
  Bevel1 = new QFrame(Panel2);
  Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  Bevel1->setGeometry(10, 88, 280, 2);
  Memo1 = new QPlainTextEdit(Panel2);
  Memo1->setReadOnly(true);
  Memo1->setGeometry(10, 98, 196, 160);
  Memo1->setPlainText(kAboutText);
  Panel1 = new QFrame(Panel2);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setGeometry(214, 98, 76, 96);
  Panel1->hide();
  Image4 = new TPictureBox(Panel1);
  Image4->AutoSize = false;
  Image4->setGeometry(2, 2, 72, 92);
  Image4->SetPicture(StoredDialogPicture().scaled(72, 92, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  OkButton = new TGlyphButton(Panel2);
  OkButton->SetCaption("Ok");
  OkButton->setGeometry(215, 270, 75, 25);
  OkButton->setDefault(true);
  connect(OkButton, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TForm1::~TForm1() {
  Timer1->stop();
  // The child controls are destroyed only after this class's members, so the callback is removed
  // first; otherwise stopping the show could call into a form that is being taken down.
  MyPicShow2->OnComplete = nullptr;
  MyPicShow2->Stop();
  ScreenSaver1.Restore(*this);
  // Withdraws the services only if they are still this form's, so a set registered later by
  // another owner stays in place.
  if (&MainServices() == services_.get()) SetMainServices(nullptr);
}

// The override wins, then the primary screen; 1024 by 768 serves when there is no screen at all.
QSize TForm1::ScreenSize() const {
  if (ScreenSizeOverride.isValid()) return ScreenSizeOverride;
  if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->geometry().size();
  return {1024, 768};
}

// Resets the state, reads the album's options and entries, starts the music and puts the first
// picture on show. ShowNextPicture only loads a picture, and FitAndShow then runs its transition,
// so their order matters.
void TForm1::FormCreate() {
  FirstTick = true;
  SlideIndex = 0;
  FullScreen = true;
  ClearPrevious = false;
  ListBox1->clear();
  // GIF and LZW TIFF pictures need the LZW codecs before the first picture is read.
  InstallLzwCodecs();

  hasAlbum_ = players::OpenAppendedAlbum(album_, programFile_, kNoAlbumText);
  if (hasAlbum_) {
    const AlbumTrailer& t = album_.Trailer();
    CenterPictures = (t.Options & aoCenterPictures) != 0;
    FullScreen = (t.Options & aoFullScreen) != 0;
    LoopMusic = (t.Options & aoLoopMusic) != 0;
    Panel1->setVisible((t.Options & aoScreenSaver) != 0);
    SlideDelay = t.SlideDelay;
    Author = t.Author;
    Date = t.Date;
    // One row is added for each entry in the same order, so a row number is also the entry's index
    // in the album; ShowNextPicture relies on this. Latin-1 maps every byte to one character, so
    // names come back from the list unchanged.
    for (const AlbumEntry& e : album_.Entries()) {
      const std::string name = (e.Name + "|").substr(0, 51);
      ListBox1->addItem(
          QString::fromLatin1((name + std::to_string(e.Effect) + "|" + std::to_string(e.StepDelay)).c_str()));
    }
    // The album names the music file relative to the program's own folder.
    if (!t.MusicFile.empty()) MusicFile = JoinPath(ExtractDir(programFile_), t.MusicFile);
  }

  const char mode = ScreenSaver1.Mode();
  if ((mode == 'S' || mode == 'A') && !MusicFile.empty() && QFileInfo(QString::fromStdString(MusicFile)).isFile()) {
    MediaPlayer1.Open(MusicFile);
    MediaPlayer1.Play();
  }

  MyPicShow2->SetCenter(CenterPictures);
  setWindowTitle(QString());
  Label1->setText(QString::fromLatin1(("This collection of images was compiled and distributed by " + Author +
                                       ", who is soley responsible for its contents.")
                                          .c_str()));
  Label2->setText(QString::fromUtf8("Copyright\u00A9 ") + QString::fromLatin1((Author + " " + Date).c_str()));

  ShowNextPicture();
  CheckTimer();
  FitAndShow();
}

void TForm1::Start() {
  ScreenSaver1.Apply(*this, *Panel2);
  Image1->raise();
}

// Loads the item at SlideIndex into the show without starting its transition, then moves the index
// on, back to 0 after the last. One call handles one item, so a skipped item still uses up its
// turn.
void TForm1::ShowNextPicture() {
  const int32_t count = ListBox1->count();
  if (count > 0) {
    if (SlideIndex < 0 || SlideIndex >= count) SlideIndex = 0;
    const TSaverLine line = ParseLine(ListBox1->item(SlideIndex)->text().toLatin1().toStdString());
    if (NamedAs(line.Name, fSlideShow) && size_t(SlideIndex) < album_.Entries().size()) {
      // A picture that cannot be read, inflated or decoded is skipped as a text item is: no
      // message over a running saver, and the next transition shows the picture before again.
      try {
        // Reading comes before any setting is changed, so a failure here leaves the previous
        // picture's style, delay and direction as they were.
        const TRawImage raw = album_.ReadPicture(size_t(SlideIndex));
        const AlbumEntry& entry = album_.Entries()[size_t(SlideIndex)];
        MyPicShow2->SetStyle(line.Effect);
        // Only the low byte counts, which keeps the result between 10 and 2560: a delay of 5 gives
        // 60, and 300 is cut to 44 and gives 450.
        MyPicShow2->SetDelay(uint16_t((line.Delay & 0xFF) * 10 + 10));
        MyPicShow2->SetReverse((entry.Flags & afReverse) != 0);
        ClearPrevious = (entry.Flags & afClearPrevious) != 0;
        TBitmap32 picture;
        RawToBitmap(raw, picture);
        MyPicShow2->SetPicture(&picture);
        pictureLoaded_ = true;
        pictureWidth_ = raw.Width;
        pictureHeight_ = raw.Height;
      } catch (const std::exception&) {
      }
    }
    ++SlideIndex;
    if (SlideIndex >= count) SlideIndex = 0;
  }
  // Told to play at every change: music that has ended starts again.
  if (!MediaPlayer1.FileName().empty()) MediaPlayer1.Play();
}

void TForm1::FitAndShow() {
  const QSize screen = ScreenSize();
  // One side over the screen's is enough: a picture of 1024 by 900 is stretched on a screen of
  // 1024 by 768, while smaller ones keep their size.
  const bool tooLarge = pictureLoaded_ && (pictureWidth_ > screen.width() || pictureHeight_ > screen.height());
  MyPicShow2->SetStretch(tooLarge);
  MyPicShow2->SetStretchFine(tooLarge);
  // A window of the picture's size is for the saver's own window on the screen; inside a host
  // window (a preview) the host's size stays.
  if (!FullScreen && pictureLoaded_ && ScreenSaver1.Mode() == 'S' && !ScreenSaver1.Embedded()) {
    // On a screen of 1920 by 1080 a centred picture of 640 by 480 is placed at (640, 300).
    if (CenterPictures)
      move(screen.width() / 2 - pictureWidth_ / 2, screen.height() / 2 - pictureHeight_ / 2);
    else
      move(10, 10);
    resize(pictureWidth_, pictureHeight_);
  }
  // ClearPrevious belongs to the picture loaded last, so the old one is wiped just before the new
  // transition. The repaint takes effect at once, before Execute begins.
  if (ClearPrevious) MyPicShow2->Clear();
  MyPicShow2->repaint();
  MyPicShow2->Execute();
  CheckTimer();
}

// Keeps the timer running exactly while the show is idle, so that no tick falls into a transition.
// After closing it only stops the timer.
void TForm1::CheckTimer() {
  if (closed_) {
    Timer1->stop();
    return;
  }
  const bool busy = MyPicShow2->Busy();
  // Already in the wanted state: returning here keeps a pause under way from starting over.
  if (Timer1->isActive() == !busy) return;
  if (busy) {
    Timer1->stop();
  } else {
    Timer1->setInterval(PauseInterval());
    Timer1->start();
  }
}

// The pause is started before the next picture is loaded, so the time spent reading and decoding
// counts towards the pause.
void TForm1::MyPicShow2Complete() {
  if (closed_) return;
  Timer1->setInterval(PauseInterval());
  Timer1->start();
  ShowNextPicture();
  CheckTimer();
}

void TForm1::Timer1Timer() {
  FirstTick = false;
  FitAndShow();
}

// Movement over the show is ignored until the first timer tick, so the pointer events that can
// come with the window's appearance do not end the saver at once.
void TForm1::MyPicShow2MouseMove() {
  if (!FirstTick) CloseSaver();
}

void TForm1::FormKeyPress() { CloseSaver(); }

// Keeps the 30 by 30 picture centred on the pointer, so that a click lands on it: a pointer at
// (100, 80) puts it at (85, 65).
void TForm1::FormMouseMove(const QPoint& pointer) { Image1->move(pointer.x() - 15, pointer.y() - 15); }

void TForm1::Image1MouseDown() { CloseSaver(); }

void TForm1::Image1MouseUp() { CloseSaver(); }

void TForm1::Button1Click() { CloseSaver(); }

bool TForm1::FormCloseQuery() { return ScreenSaver1.PasswordCheck(); }

// Called when the music stops; with looping off it stays silent until ShowNextPicture next tells
// it to play.
void TForm1::MediaPlayer1Notify() {
  if (LoopMusic) MediaPlayer1.Play();
}

// Runs to its end once: later calls return at closed_, and a refused password check leaves
// everything running. The flag is set before the show is stopped, so a completion reported by that
// stop loads no further picture. If this happens before the event loop runs, quit has no effect,
// and main looks at Closed() instead.
void TForm1::CloseSaver() {
  if (closed_ || !FormCloseQuery()) return;
  closed_ = true;
  Timer1->stop();
  MyPicShow2->Stop();
  MediaPlayer1.Stop();
  ScreenSaver1.Restore(*this);
  if (QWidget* config = ScreenSaver1.ConfigWindow()) config->hide();
  hide();
  QCoreApplication::quit();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  // Keys that produce no text, such as Shift or the arrows, do not end the saver and go to the
  // base class.
  if (!event->text().isEmpty()) {
    FormKeyPress();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TForm1::mouseMoveEvent(QMouseEvent* event) {
  FormMouseMove(event->position().toPoint());
  QWidget::mouseMoveEvent(event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The show follows the window's size, and Image1 must stay above it to receive the clicks.
  MyPicShow2->setGeometry(rect());
  Image1->raise();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The check has already been passed, so a close event arriving after CloseSaver is accepted
  // without asking again.
  if (closed_) {
    event->accept();
    return;
  }
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  CloseSaver();
  event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == MyPicShow2 && event->type() == QEvent::MouseMove) {
    MyPicShow2MouseMove();
    // Returning false lets the show handle the movement as well, whereas presses and releases on
    // Image1 are consumed below.
    return false;
  }
  if (watched == Image1) {
    if (event->type() == QEvent::MouseButtonPress) {
      Image1MouseDown();
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      Image1MouseUp();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace brm::saver
