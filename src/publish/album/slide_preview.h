// The slide-show window: plays a list of slide lines ("path|effect|delay|flags") full-window
// through the picture-transition control, with a pause after each transition, VCR buttons on
// slides that ask for them, and optional background music. The album viewer runs the same window
// in album mode: slides come from the album appended to its own program file, the show may end
// after a number of passes, closing stops the pause timer first and the caller starts the music.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "publish/album/album_format.h"

class QFrame;
class QLabel;
class QListWidget;
class QTimer;
class QToolButton;

namespace brm {

class TBitmap32;
class TMyPicShow;

// The background music of a show: Qt Multimedia where it is installed, silent otherwise.
class TSlideMusic {
 public:
  TSlideMusic();
  ~TSlideMusic();
  TSlideMusic(const TSlideMusic&) = delete;
  TSlideMusic& operator=(const TSlideMusic&) = delete;

  void Open(const std::string& fileName);
  void Play();
  void Stop();
  bool Playing() const;
  // Runs when the music has played to its end.
  std::function<void()> OnStopped;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

class TPreview1Form : public QDialog {
  Q_OBJECT
 public:
  explicit TPreview1Form(QWidget* parent = nullptr);
  ~TPreview1Form() override;

  TMyPicShow* MyPicShow2;
  QToolButton *PMultiMedia2, *PMultiMedia3, *PMultiMedia4, *PMultiMedia5;  // first, back, play, last
  QFrame* Panel1;
  QLabel* PMultiMedia1;
  QListWidget* ListBox1;  // the slide lines
  TSlideMusic MediaPlayer1;
  QTimer* Timer1;

  // Set by the caller before showing.
  bool CenterPictures = true;
  bool FullScreen = true;
  int32_t SlideDelay = 0;  // the pause after a transition is SlideDelay * 100 + 100 ms
  int32_t SlideIndex = 0;
  std::string MusicFile;
  bool LoopMusic = false;

  // Album mode: slides are the album's items, read from its file; the entry at a line's index
  // gives the flags. LoopCount 0 plays without end.
  void SetAlbum(const AlbumReader* album);
  int32_t LoopCount = 0;
  int32_t PassCount = 1;
  bool Finished = false;

  // Flags of the slide loaded last.
  bool ClearPrevious = false;
  bool VcrPause = false;

  void AddLine(const std::string& line);
  int32_t LineCount() const;

  void FormShow();
  void ShowNextSlide();
  void FitAndShow();
  void CheckTimer();
  void Timer1Timer();
  void MyPicShow2Complete();
  void PMultiMedia2Click();
  void PMultiMedia3Click();
  void PMultiMedia4Click();
  void PMultiMedia5Click();
  void MediaPlayer1Notify();
  // Any character key, or a mouse button released over the window or its pictures.
  void CloseShow();

  // The pause between a finished transition and the next one, in milliseconds.
  int32_t PauseInterval() const { return SlideDelay * 100 + 100; }
  // The size of the screen the show fills (the primary screen's unless a test sets one).
  QSize ScreenSize() const;
  QSize ScreenSizeOverride;

  // Runs after a slide's picture was loaded, with the line's index (tests and diagnostics).
  std::function<void(int32_t index)> OnSlideLoaded;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HideVcrButtons();
  bool LoadSlide(int32_t index, const std::string& path);
  const AlbumReader* album_ = nullptr;
  bool pictureLoaded_ = false;
  bool closed_ = false;  // album mode: the show has closed
  int32_t pictureWidth_ = 0, pictureHeight_ = 0;
};

// The pictures a slide show (and the builder's small preview) shows are those of the format
// table's rows marked fSlideShow, named by their own extension (NamedAs).
// A decoded picture copied into a bitmap of its size.
struct TRawImage;
void RawToBitmap(const TRawImage& raw, TBitmap32& bitmap);

}  // namespace brm
