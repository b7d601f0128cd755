// The icon-library viewer's window: the items appended to the program's own file (icons,
// cursors, animated cursors, icon libraries, pictures and texts) listed on the left and the
// selected one shown on the right; a bar of buttons to step through them as a slide show, print
// the selected one, export items (turning icons into cursors or back), start the sibling icon
// program and show who made the collection.
#pragma once

#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "players/iconviewer/icon_album.h"
#include "players/iconviewer/library_grid.h"
#include "publish/album/album_format.h"
#include "raster/color32.h"

class QCheckBox;
class QEventLoop;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QRubberBand;
class QScrollArea;
class QTimer;
class QToolButton;

namespace brm {
class TAlbumImageView;
class TBitmap32;
class TEBackImage;
class TEPanel;
class TPictureBox;
class TPlayerServices;
struct tMultiRec;
template <class T>
class TRecordChain;
}  // namespace brm

namespace brm::iconviewer {

// The export dialog: how icons and cursors are written, and whether the whole list is.
class TForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* parent = nullptr);
  QGroupBox* RadioGroup1;  // "Export Method"
  QRadioButton* Methods[3];
  QCheckBox* CheckBox1;  // "Export entire icon library"
  QPushButton* OkButton;
  // The chosen method: 0 unchanged, 1 icons as cursors, 2 cursors as icons.
  int32_t ItemIndex() const;
  void SetItemIndex(int32_t index);
};

// One item as the viewer keeps it: its entry, and the icon's size and colour value once shown.
struct TIconItem {
  IconAlbumEntry Entry;
  int32_t Width = 0, Height = 0, ColorValue = 0;
};

// The area that shows the current animation frame.
class TFramePaintBox : public QWidget {
  Q_OBJECT
 public:
  explicit TFramePaintBox(QWidget* parent = nullptr) : QWidget(parent) {}
  std::function<void(QPainter&)> OnPaint;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm1(const std::string& programFile = OwnProgramFile(), QWidget* parent = nullptr);
  ~TForm1() override;

  TEPanel* EPanel1;  // the button bar
  TEBackImage* EBackImage1;
  QToolButton *SpeedButton3, *SpeedButton2, *SpeedButton1, *SpeedButton5, *SpeedButton4;
  QFrame* IconPanel;    // hidden
  TPictureBox* Image1;  // the program's own icon
  QLabel* Label1;       // hidden; its colour is the backdrop
  QListWidget* ListBox1;
  QFrame* Splitterpanel;
  QWidget* ViewerPanel;       // the right side: the views and the bottom bar
  TPictureBox* Image2;        // icons
  TFramePaintBox* PaintBox1;  // animation frames
  TAlbumImageView* ImageEn1;  // pictures
  QPlainTextEdit* Memo1;      // texts
  QScrollArea* ScrollBox1;    // the icon-library grid
  QFrame* Panel8;             // the bottom bar
  QLabel* InfoLabel;
  QPushButton* PlayBtn;
  QPushButton* StopBtn;
  QProgressBar* Gauge;  // hidden
  QToolButton* StretchBtn;
  QLabel* StatusPanel;
  QTimer* Timer1;  // the animation

  void FormCreate();
  void FormActivate();
  void FormResize();
  bool FormCloseQuery();
  void FormClose();
  void ListBox1ListBoxClick();
  void SpeedButton1Click();  // Export
  void SpeedButton2Click();  // Print
  void SpeedButton3Click();  // Start / Stop
  void SpeedButton4Click();  // About
  void SpeedButton5Click();  // Run Sparrowlines
  void StretchBtnClick();
  void PrintFile(const std::string& title);
  int32_t GetSelectednum() const;

  // Decodes the first image of an icon file onto `target` (sized to it); `item` receives its size
  // and colour value; print mode paints transparent pixels white. A failure is reported.
  void loadicon(const std::vector<uint8_t>& stream, TIconItem* item, bool printMode, TBitmap32& target);
  void LoadAniIcon(const std::vector<uint8_t>& stream);
  // Draws the current step and returns its time in milliseconds; with advance, moves on (after
  // the last step to the first). Without a current step it only selects the first.
  int32_t DisplayFrame(bool advance);
  void Timer1Timer();
  void PlayBtnClick();
  void StopBtnClick();
  void PaintBox1Paint(QPainter& painter);
  void closeani();
  // Lays the library's icons into the grid (print mode: transparent pixels white).
  void LoadLibIcon(const std::vector<uint8_t>& stream);
  void FreeIcons();
  // Re-lays the grid's pictures for the box's width.
  void RelayoutGrid();

  TColor32 Backdrop() const { return backdrop_; }
  const std::vector<TIconItem>& Items() const { return items_; }
  bool HasAlbum() const { return hasAlbum_; }
  bool SlideShowRunning() const { return showRunning_; }
  const TIconAlbum& Album() const { return album_; }
  // The grid's pictures in order and the cell size.
  std::vector<QLabel*> GridImages() const { return gridImages_; }
  QSize CellSize() const { return cell_; }
  // Steps of the animation loaded last, and the one on show.
  int32_t StepCount() const;
  int32_t DistinctFrames() const { return distinctFrames_; }
  const tMultiRec* CurrentStep() const { return currentStep_; }
  // How long each item of the slide show stays.
  int32_t SlideMilliseconds = 1800;

  // Seams: how the export folder is chosen (the folder chooser by default; false on Cancel), how
  // the export dialog runs (modally by default), and how the sibling program is started.
  std::function<bool(std::string& folder)> ChooseFolder;
  std::function<void(TForm2&)> RunExportForm;
  std::function<bool(const std::string& program)> StartProgram;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<uint8_t> ReadFocusedItem(int32_t row) const;
  void HideViews();
  void PrintLibrary(int32_t row);
  std::string SiblingProgram() const;

  std::string programFile_;
  std::unique_ptr<TPlayerServices> services_;
  TIconAlbum album_;
  bool hasAlbum_ = false;
  std::vector<TIconItem> items_;
  TColor32 backdrop_ = 0xFFFFFFFFu;
  std::string exportFolder_;
  int32_t listWidth_ = 200;
  int32_t shownRow_ = -1;
  bool showRunning_ = false;
  bool inShow_ = false;
  bool restartShow_ = false;        // started again before the stopped show had ended
  QEventLoop* showWait_ = nullptr;  // the wait of the item on show
  // The animation.
  std::unique_ptr<TRecordChain<tMultiRec>> steps_;
  tMultiRec* currentStep_ = nullptr;
  const tMultiRec* shownStep_ = nullptr;  // the step the paint box shows
  int32_t distinctFrames_ = 0;
  // The library grid.
  std::vector<QLabel*> gridImages_;
  QWidget* gridCanvas_ = nullptr;
  QSize cell_;
  bool printMode_ = false;
  // The splitter's line while it is dragged.
  QRubberBand* splitLine_ = nullptr;
  bool splitting_ = false;
};

}  // namespace brm::iconviewer
