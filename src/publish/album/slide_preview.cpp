/*
 * Runs a slide show in a borderless window, working one slide ahead of the screen. ShowNextSlide
 * loads a picture, a timer tick lets FitAndShow play its effect, and the effect's completion
 * starts the next pause and loads the following slide. Slide lines, options and the optional album
 * must be set before the window is shown, as showing it starts this cycle. Pictures come from the
 * files named in the lines or, with an album set, from the album reader. Once closed_ is set,
 * ticks and completions do nothing more.
 */
#include "publish/album/slide_preview.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <cstring>

#ifdef BRM_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#endif

#include "codecs/format_table.h"
#include "codecs/picture_io.h"
#include "files/browsers/selector_logic.h"
#include "raster/bitmap32.h"
#include "shared/controls/picture_show.h"
#include "shared/shared_routines.h"

namespace brm {

// ---- music ------------------------------------------------------------------------------------

// The media player is made only when a music file is opened: shows without music never start
// the multimedia back end.
#ifdef BRM_HAVE_MULTIMEDIA
struct TSlideMusic::TImpl {
  // Stays null until Open has found a sound device; Play, Stop and Playing take null to mean a
  // silent show.
  std::unique_ptr<QMediaPlayer> player;
  std::unique_ptr<QAudioOutput> output;
};
#else
struct TSlideMusic::TImpl {};
#endif

TSlideMusic::TSlideMusic() : impl_(std::make_unique<TImpl>()) {}

// Defined here, where TImpl is a complete type, as the unique_ptr needs that to delete it.
TSlideMusic::~TSlideMusic() = default;

// Makes the player on the first call; later calls reuse it and change just the source. Without a
// sound device nothing is made, and the next call looks for one again.
void TSlideMusic::Open(const std::string& fileName) {
  fileName_ = fileName;
#ifdef BRM_HAVE_MULTIMEDIA
  if (!impl_->player) {
    // Qt's GStreamer back end crashes while making a media player when GStreamer's base plug-ins
    // are not installed (nothing makes the multimedia library depend on them); the FFmpeg back
    // end, installed with the library, needs nothing more. It plays unless the user chose one.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // Without a sound device the back end's audio thread writes to a device it never got and
    // crashes; such a machine plays the show in silence.
    if (QMediaDevices::audioOutputs().isEmpty()) return;
    impl_->player = std::make_unique<QMediaPlayer>();
    impl_->output = std::make_unique<QAudioOutput>();
    impl_->player->setAudioOutput(impl_->output.get());
    // Reports the natural end of the music alone, so Stop does not restart a looped tune. The
    // handler keeps this object's address, so the object must not be moved once a file was opened.
    QObject::connect(impl_->player.get(), &QMediaPlayer::mediaStatusChanged, [this](QMediaPlayer::MediaStatus status) {
      if (status == QMediaPlayer::EndOfMedia && OnStopped) OnStopped();
    });
  }
  impl_->player->setSource(QUrl::fromLocalFile(QString::fromStdString(fileName)));
#else
  (void)fileName;
#endif
}

void TSlideMusic::Play() {
#ifdef BRM_HAVE_MULTIMEDIA
  if (!impl_->player) return;
  // At the end of the file the position is set back first, which lets MediaPlayer1Notify repeat
  // the music by calling Play again.
  if (impl_->player->mediaStatus() == QMediaPlayer::EndOfMedia) impl_->player->setPosition(0);
  impl_->player->play();
#endif
}

void TSlideMusic::Stop() {
#ifdef BRM_HAVE_MULTIMEDIA
  if (impl_->player) impl_->player->stop();
#endif
}

bool TSlideMusic::Playing() const {
#ifdef BRM_HAVE_MULTIMEDIA
  return impl_->player && impl_->player->playbackState() == QMediaPlayer::PlayingState;
#else
  return false;
#endif
}

// ---- extensions -------------------------------------------------------------------------------

void RawToBitmap(const TRawImage& raw, TBitmap32& bitmap) {
  bitmap.SetSize(raw.Width, raw.Height);
  if (!raw.Pixels.empty()) std::memcpy(bitmap.Bits(), raw.Pixels.data(), raw.Pixels.size() * sizeof(uint32_t));
  bitmap.Changed();
}

namespace {

QToolButton* MakeVcrButton(QWidget* parent, const char* text) {
  auto* button = new QToolButton(parent);
  button->setText(QString::fromLatin1(text));
  button->resize(32, 32);
  button->hide();
  return button;
}

}  // namespace

// ---- the window -------------------------------------------------------------------------------

TPreview1Form::TPreview1Form(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setStyleSheet("background-color: black;");

  MyPicShow2 = new TMyPicShow(this);
  // The control fills the window (it centres pictures inside itself); it never takes the size
  // of the picture it is given.
  MyPicShow2->SetAutoSize(false);
  MyPicShow2->SetThreaded(false);
  MyPicShow2->SetStep(6);
  MyPicShow2->SetStyle(118);
  MyPicShow2->SetColor(TColor(0x000000));
  MyPicShow2->OnComplete = [this](QObject*) { MyPicShow2Complete(); };
  // The picture control covers the whole window and gets the clicks first, so closing on a click
  // has to be caught in eventFilter.
  MyPicShow2->installEventFilter(this);

  // Made after the picture control, so the buttons lie above it; a later child widget is stacked
  // on top.
  PMultiMedia2 = MakeVcrButton(this, "|<");
  PMultiMedia3 = MakeVcrButton(this, "<");
  PMultiMedia4 = MakeVcrButton(this, ">");
  PMultiMedia5 = MakeVcrButton(this, ">|");
  connect(PMultiMedia2, &QToolButton::clicked, this, [this] { PMultiMedia2Click(); });
  connect(PMultiMedia3, &QToolButton::clicked, this, [this] { PMultiMedia3Click(); });
  connect(PMultiMedia4, &QToolButton::clicked, this, [this] { PMultiMedia4Click(); });
  connect(PMultiMedia5, &QToolButton::clicked, this, [this] { PMultiMedia5Click(); });

  Panel1 = new QFrame(this);
  Panel1->resize(185, 41);
  Panel1->hide();
  PMultiMedia1 = new QLabel(Panel1);
  PMultiMedia1->installEventFilter(this);
  ListBox1 = new QListWidget(Panel1);
  ListBox1->hide();

  MediaPlayer1.OnStopped = [this] { MediaPlayer1Notify(); };

  // The pause timer runs from creation: the first picture comes 2 seconds after it.
  Timer1 = new QTimer(this);
  Timer1->setInterval(2000);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1->start();
}

TPreview1Form::~TPreview1Form() {
  // Both are stopped first, so that no tick or effect step calls back into a window being
  // destroyed.
  Timer1->stop();
  MyPicShow2->Stop();
}

// Keeps the pointer without owning it; the reader must outlive the show. Null means that pictures
// are loaded from their paths.
void TPreview1Form::SetAlbum(const AlbumReader* album) { album_ = album; }

void TPreview1Form::AddLine(const std::string& line) { ListBox1->addItem(QString::fromStdString(line)); }

int32_t TPreview1Form::LineCount() const { return ListBox1->count(); }

QSize TPreview1Form::ScreenSize() const {
  if (ScreenSizeOverride.isValid()) return ScreenSizeOverride;
  if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->geometry().size();
  return {1024, 768};
}

void TPreview1Form::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TPreview1Form::FormShow() {
  const QSize screen = ScreenSize();
  if (FullScreen) {
    Panel1->move(screen.width() / 2 - Panel1->width() / 2, screen.height() / 2 - Panel1->height() / 2);
    setGeometry(0, 0, screen.width(), screen.height());
  } else {
    // The window waits off the screen until FitAndShow knows the first picture's size and moves it
    // into view.
    move(-2300, -2300);
  }
  const int32_t top = height() - 45;
  // In a window 800 wide the 32-pixel buttons stand at 330, 365, 400 and 435, 3 pixels apart.
  PMultiMedia2->move(width() / 2 - 70, top);
  PMultiMedia3->move(width() / 2 - 35, top);
  PMultiMedia4->move(width() / 2, top);
  PMultiMedia5->move(width() / 2 + 35, top);
  MyPicShow2->setGeometry(0, 0, width(), height());
  MyPicShow2->SetCenter(CenterPictures);
  ShowNextSlide();
  // With the picture control idle and the timer already running this changes nothing, so the
  // constructor's 2 seconds hold for the first picture.
  CheckTimer();
  // In album mode the caller starts the music.
  if (!album_ && !MusicFile.empty() && QFileInfo::exists(QString::fromStdString(MusicFile))) {
    if (MediaPlayer1.Playing()) {
      MediaPlayer1.Stop();
    } else {
      MediaPlayer1.Open(MusicFile);
      MediaPlayer1.Play();
    }
  }
}

// Puts the picture into the control without playing it, and notes its size for FitAndShow. A read
// error leaves as an exception from the loaders, before the noted size changes.
bool TPreview1Form::LoadSlide(int32_t index, const std::string& path) {
  TRawImage raw;
  if (album_) {
    raw = album_->ReadPicture(size_t(index));
  } else {
    raw = LoadPictureFile(path);
  }
  TBitmap32 picture;
  RawToBitmap(raw, picture);
  MyPicShow2->SetPicture(&picture);
  pictureLoaded_ = true;
  pictureWidth_ = raw.Width;
  pictureHeight_ = raw.Height;
  if (OnSlideLoaded) OnSlideLoaded(index);
  return true;
}

// Prepares the slide at SlideIndex and moves the index on; the picture appears with the next
// FitAndShow. A line whose name is no slide show format loads nothing but still counts as a step.
void TPreview1Form::ShowNextSlide() {
  const int32_t count = LineCount();
  if (count == 0) return;
  // Wraps from both ends: with 5 slides, 7 becomes 2 and -1 becomes 4.
  if (SlideIndex < 0 || SlideIndex >= count) SlideIndex = ((SlideIndex % count) + count) % count;

  bool closing = false;
  // The last picture of the last pass is on the screen now. It gets its normal pause here, with
  // the timer stopped so that no tick shows a further slide, and then the window closes.
  if (album_ && SlideIndex == 0 && Finished) {
    Timer1->stop();
    WaitTicks(Timer1->interval());
    closing = true;
  }

  const std::string line = ListBox1->item(SlideIndex)->text().toStdString();
  const SlideEntry slide = ParseSlideLine(line);
  if (NamedAs(slide.Path, fSlideShow)) {
    MyPicShow2->SetStyle(slide.Effect);
    // Spreads the delay byte evenly with a minimum of 10: 0 gives 10, 8 gives 90, 255 gives 2560.
    MyPicShow2->SetDelay(uint16_t((slide.StepDelay & 0xFF) * 10 + 10));
    uint8_t flags = slide.Flags;
    if (album_ && size_t(SlideIndex) < album_->Entries().size()) flags = album_->Entries()[size_t(SlideIndex)].Flags;
    MyPicShow2->SetReverse((flags & afReverse) != 0);
    VcrPause = (flags & afVcrPause) != 0;
    ClearPrevious = (flags & afClearPrevious) != 0;
    LoadSlide(SlideIndex, slide.Path);
  }

  ++SlideIndex;
  if (SlideIndex >= count) {
    if (album_ && LoopCount > 0) {
      ++PassCount;
      // Counted from 0, a LoopCount of 1 sets Finished at the second wrap. A LoopCount of 0 skips
      // the counting, and the show repeats until it is closed.
      if (PassCount > LoopCount) Finished = true;
    }
    SlideIndex = 0;
  }
  if (closing) {
    closed_ = true;
    done(QDialog::Accepted);
  }
}

void TPreview1Form::FitAndShow() {
  if (!album_ && ClearPrevious) {
    MyPicShow2->Clear();
    MyPicShow2->repaint();
  }
  const QSize screen = ScreenSize();
  // Only a picture larger than the screen is stretched to fit; smaller ones keep their size.
  const bool tooLarge = pictureLoaded_ && (pictureWidth_ > screen.width() || pictureHeight_ > screen.height());
  MyPicShow2->SetStretch(tooLarge);
  MyPicShow2->SetStretchFine(tooLarge);
  if (!FullScreen && pictureLoaded_) {
    if (CenterPictures)
      move(screen.width() / 2 - pictureWidth_ / 2, screen.height() / 2 - pictureHeight_ / 2);
    else
      move(10, 10);
    resize(pictureWidth_, pictureHeight_);
    MyPicShow2->setGeometry(0, 0, pictureWidth_, pictureHeight_);
  }
  if (album_ && ClearPrevious) MyPicShow2->Clear();
  MyPicShow2->repaint();
  MyPicShow2->Execute();
  CheckTimer();
}

void TPreview1Form::CheckTimer() {
  // A closed show arms nothing: no slide is loaded after the window went.
  if (closed_) {
    Timer1->stop();
    return;
  }
  const bool busy = MyPicShow2->Busy();
  // The timer should run exactly while the picture control is idle; if that is already so, a
  // running pause is left alone and not started afresh.
  if (Timer1->isActive() == !busy) return;
  if (!busy) Timer1->setInterval(PauseInterval());
  // While the buttons are shown the show waits for the user, so the timer is not touched.
  if (PMultiMedia2->isHidden()) {
    if (busy)
      Timer1->stop();
    else
      Timer1->start();
  }
}

void TPreview1Form::Timer1Timer() {
  if (!closed_) FitAndShow();
}

void TPreview1Form::MyPicShow2Complete() {
  if (closed_) return;
  Timer1->setInterval(PauseInterval());
  // VcrPause still belongs to the slide just shown. It must be used before ShowNextSlide, which
  // overwrites it with the next slide's flag.
  if (!VcrPause)
    Timer1->start();
  else
    Timer1->stop();
  for (QToolButton* b : {PMultiMedia2, PMultiMedia3, PMultiMedia4, PMultiMedia5}) b->setVisible(VcrPause);
  VcrPause = false;
  ShowNextSlide();
  CheckTimer();
}

void TPreview1Form::HideVcrButtons() {
  for (QToolButton* b : {PMultiMedia2, PMultiMedia3, PMultiMedia4, PMultiMedia5}) b->hide();
}

void TPreview1Form::PMultiMedia2Click() {
  HideVcrButtons();
  SlideIndex = 0;
  ShowNextSlide();
  FitAndShow();
}

void TPreview1Form::PMultiMedia3Click() {
  HideVcrButtons();
  // One slide is always loaded in advance: three back is the one before the one on the screen.
  // With fewer lines than that the index wraps round the list instead of leaving it.
  const int32_t count = LineCount();
  // With 5 slides, number 3 on the screen and 4 loaded (counted from 0), SlideIndex has wrapped to
  // 0; 0 - 3 wraps to 2, the slide before.
  if (count > 0) SlideIndex = (((SlideIndex - 3) % count) + count) % count;
  ShowNextSlide();
  FitAndShow();
}

void TPreview1Form::PMultiMedia4Click() {
  HideVcrButtons();
  // The next slide is already loaded, so it is shown at once without loading anything.
  FitAndShow();
}

void TPreview1Form::PMultiMedia5Click() {
  HideVcrButtons();
  // An empty list gives -1 here, and ShowNextSlide then returns before using it.
  SlideIndex = LineCount() - 1;
  ShowNextSlide();
  FitAndShow();
}

void TPreview1Form::MediaPlayer1Notify() {
  if (LoopMusic) MediaPlayer1.Play();
}

void TPreview1Form::CloseShow() {
  if (album_) {
    // Set before the control is stopped, so a completion that still arrives loads no further slide
    // from the album.
    closed_ = true;
    Timer1->stop();
  }
  MyPicShow2->Stop();
  done(QDialog::Accepted);
}

void TPreview1Form::keyPressEvent(QKeyEvent* event) {
  // Keys that produce no text, such as the arrows or Shift, do not end the show and go to QDialog.
  if (!event->text().isEmpty()) {
    CloseShow();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TPreview1Form::mouseReleaseEvent(QMouseEvent* event) {
  (void)event;
  CloseShow();
}

bool TPreview1Form::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == MyPicShow2 || watched == PMultiMedia1) && event->type() == QEvent::MouseButtonRelease) {
    CloseShow();
    // The release is used up here; passed on, it could reach mouseReleaseEvent and close the show
    // a second time.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace brm
