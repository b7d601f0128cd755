// The album viewer's window: the album's file names on the left, the selected file on the right
// (pictures in an image view, texts in a read-only text view), and a bar of buttons: Start runs
// the slide show, Print prints the selected item, Export writes items back to files, About shows
// who made the album. The album is read from the end of the program's own file.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "players/common/player_image_view.h"
#include "publish/album/album_format.h"
#include "raster/color32.h"

class QFrame;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QScrollArea;
class QScrollBar;
class QToolButton;

namespace brm {

class TBitmap32;
class TEBackImage;
class TEPanel;
class TPictureBox;
class TPlayerServices;
class TPreview1Form;

// One album entry as the viewer keeps it, with what the icon decoder found when it was printed.
struct TViewerItem {
  AlbumEntry Entry;
  int32_t IconWidth = 0, IconHeight = 0, IconColors = 0;
};

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  // programFile: the file the album is read from (the running program's own file by default).
  explicit TForm1(const std::string& programFile = OwnProgramFile(), QWidget* parent = nullptr);
  ~TForm1() override;

  TEPanel* EPanel1;  // the button bar
  TEBackImage* EBackImage1;
  QToolButton *SpeedButton3, *SpeedButton2, *SpeedButton1, *SpeedButton4;  // Start, Print, Export, About
  QFrame* IconPanel;                                                       // hidden
  TPictureBox* Image1;
  QLabel* Label1;  // hidden; its colour is the viewer's backdrop
  QListWidget* ListBox1;
  QFrame* Splitterpanel;
  TAlbumImageView* ImageEn1;
  QPlainTextEdit* Memo1;
  QScrollBar* spSkinScrollBar1;
  QFrame* Panel8;
  QFrame* Panel10;
  QToolButton* StretchBtn;
  QLabel* spSkinStatusPanel1;

  // Runs start-up: reads the album and prepares the window. Self-running albums play here.
  void FormCreate();
  // Decodes the first image of an icon file onto `target` (sized to it); `item` receives its
  // size and colour value; print mode paints transparent pixels white.
  void loadicon(const std::vector<uint8_t>& stream, TViewerItem* item, bool printMode, TBitmap32& target);
  void ListBox1ListBoxClick();
  void SpeedButton3Click();
  void SpeedButton2Click();
  void SpeedButton1Click();
  void SpeedButton4Click();
  void PrintFile(const std::string& name);
  void StretchBtnClick();
  void FormActivate();
  void FormResize();
  bool FormCloseQuery();
  // Makes the list wider by the pointer's distance from the splitter's left edge less its width.
  void SplitterMoved(int32_t pointerX);

  TColor32 Backdrop() const { return backdrop_; }
  const std::vector<TViewerItem>& Items() const { return items_; }
  const AlbumReader& Album() const { return album_; }
  bool HasAlbum() const { return hasAlbum_; }
  std::string ProgramFile() const { return programFile_; }
  // Set when the program should end (a self-running album whose show closed).
  bool QuitRequested = false;

  // Seams: how the slide show is run (modally by default), and how the export folder is chosen
  // (the folder chooser by default; false on Cancel).
  std::function<int(TPreview1Form&)> RunShow;
  std::function<bool(std::string& folder)> ChooseFolder;
  // The slide show window while it runs.
  TPreview1Form* Show = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QImage LoadItemPicture(size_t index);
  std::string programFile_;
  std::unique_ptr<TPlayerServices> services_;
  AlbumReader album_;
  bool hasAlbum_ = false;
  std::vector<TViewerItem> items_;
  TColor32 backdrop_ = 0xFFFFFFFFu;
  std::string musicFile_;
  int32_t listWidth_ = 200;
  // The list row whose item the view shows (-1 none): the selection's signals show an item once.
  int32_t shownRow_ = -1;
  int32_t pressX_ = 0;
  bool splitting_ = false;
  QFrame* splitLine_ = nullptr;
};

}  // namespace brm
