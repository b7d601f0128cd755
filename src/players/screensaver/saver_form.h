// The screen saver's window: the album appended to the program's own file plays through the
// picture-transition control, one picture after another with each entry's effect, step time and
// flags and the album's pause between them, without end. A key, a click on the small picture
// under the pointer, or (after the first pause) a mouse move ends it. The configuration modes show
// the credits panel instead.
#pragma once

#include <QSize>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "players/screensaver/screen_saver.h"
#include "publish/album/album_format.h"
#include "publish/album/slide_preview.h"

class QFrame;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTimer;

namespace brm {
class TGlyphButton;
class TMyPicShow;
class TPictureBox;
class TPlayerServices;
}  // namespace brm

namespace brm::saver {

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  // programFile: the file the album is read from; arguments: the command line after the
  // program's name; hostWindowVariable: XSCREENSAVER_WINDOW, or null.
  TForm1(const std::string& programFile, const std::vector<std::string>& arguments,
         const char* hostWindowVariable = nullptr, QWidget* parent = nullptr);
  ~TForm1() override;

  TMyPicShow* MyPicShow2;
  TPictureBox* Image1;    // 30 x 30 under the pointer: a click on it ends the saver
  QListWidget* ListBox1;  // hidden: "name|effect|delay" per entry
  TSlideMusic MediaPlayer1;
  QTimer* Timer1;  // the pause between pictures
  TScreenSaver ScreenSaver1;
  QFrame* Panel2;  // the configuration panel
  QLabel* Label1;
  QLabel* Label2;
  QFrame* Bevel1;
  QPlainTextEdit* Memo1;
  QFrame* Panel1;  // the logo panel
  TPictureBox* Image4;
  TGlyphButton* OkButton;

  // Kept from the album.
  bool CenterPictures = false;
  bool FullScreen = true;
  bool LoopMusic = false;
  int32_t SlideDelay = 0;
  std::string Author, Date;
  std::string MusicFile;  // beside the program file

  // Running state.
  int32_t SlideIndex = 0;
  bool FirstTick = true;
  bool ClearPrevious = false;

  // Reads the album and starts the show: the first picture's transition runs at once.
  void FormCreate();
  // Puts the window into the mode the command line asks for and shows it.
  void Start();
  void ShowNextPicture();
  void FitAndShow();
  void CheckTimer();
  void MyPicShow2Complete();
  void Timer1Timer();
  void MyPicShow2MouseMove();
  void FormKeyPress();
  void FormMouseMove(const QPoint& pointer);
  void Image1MouseDown();
  void Image1MouseUp();
  void Button1Click();
  bool FormCloseQuery();
  void MediaPlayer1Notify();
  // Every request to end the saver: it ends when FormCloseQuery allows it.
  void CloseSaver();
  // The saver has ended.
  bool Closed() const { return closed_; }

  // The pause after a transition, in milliseconds.
  int32_t PauseInterval() const { return (SlideDelay + 1) * 100; }
  // The screen the saver stands on (the primary screen's size unless a test sets one).
  QSize ScreenSize() const;
  QSize ScreenSizeOverride;

  const AlbumReader& Album() const { return album_; }
  bool HasAlbum() const { return hasAlbum_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string programFile_;
  std::unique_ptr<TPlayerServices> services_;
  AlbumReader album_;
  bool hasAlbum_ = false;
  bool pictureLoaded_ = false;
  int32_t pictureWidth_ = 0, pictureHeight_ = 0;
  bool closed_ = false;
};

}  // namespace brm::saver
