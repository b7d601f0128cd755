// The clip-art library window: the icons of an icon library in a scrolling grid, from which the
// stamp tool takes its pictures. Icons are added from icon, cursor and program files, renamed,
// deleted, reordered by dragging, copied between two windows, and the library is loaded and saved.
// Also the stamp list's loaders and the stamp tool's "Advanced settings" dialog.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/icons/icon_library.h"
#include "raster/bitmap32.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QRubberBand;
class QScrollBar;

namespace brm {

struct TPaintingOptions;

// One picture of the stamp list and the library index it came from.
struct TStampItem {
  TBitmap32 Bitmap;
  int32_t LibraryIndex = -1;
};

// The stamp tool's pictures; Index is the current one.
struct TStampList {
  std::vector<std::unique_ptr<TStampItem>> Items;
  int32_t Index = 0;
};

// Registry keys of the window's values.
inline const std::string LibrarySettingsKey = "Software\\Morrowvane\\Brightmere4";
inline const std::string IconEditorSettingsKey = "Software\\Morrowvane\\Glintmere7";
// The file name of the library and of the sibling icon editor.
inline const std::string LibraryFileName = "Brightmere.Icl";
inline const std::string IconEditorFileName = "Glintmere.Exe";
// The drag type of icons dragged out of a library window.
inline const char* const LibraryIconsMimeType = "application/x-brightmere-library-icons";

// The library the stamp tool uses when none is configured: "Brightmere.Icl" (either case) in the
// user's data folder, then beside the program; the user's data path when neither exists.
std::string DefaultLibraryFile();
// The configured library ("LibraryFile"), or the default one.
std::string ConfiguredLibraryFile();

// Turns one library icon into a stamp picture: the icon's colours with the alpha of its mask
// (opaque where the mask is clear). Appended when add is true, else replacing the item at the
// list's Index. Any error leaves the list as it was.
void AddLibraryIconToStamps(const tLibRec& record, int32_t libraryIndex, bool add, TStampList& stamps);
// Reads the configured library and turns its icon number index (from 0) into a stamp picture as
// above; an index outside the library adds nothing. Read errors are ignored.
void LoadStampFromLibrary(int32_t index, bool add, TStampList& stamps);

// The grid of the library window.
class TLibraryGrid : public QWidget {
  Q_OBJECT
 public:
  explicit TLibraryGrid(QWidget* parent, class TLibraryForm& form);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  TLibraryForm& form_;
};

class TLibraryForm : public QDialog {
  Q_OBJECT
 public:
  // The icons of stamps' entries (by their library indexes) start selected; stamps receives the
  // chosen icons on OK (may be null: OK then only reports the choice).
  explicit TLibraryForm(QWidget* parent = nullptr, TStampList* stamps = nullptr, TPaintingOptions* options = nullptr,
                        bool tabletPresent = false);
  ~TLibraryForm() override;

  TLibChain Chain;
  int32_t IconCount = 0;
  int32_t CellWidth = 0;
  int32_t CellHeight = 0;
  int32_t CurrentIndex = -1;
  bool Modified = false;
  bool EditingName = false;
  std::string LibraryFile;
  std::string SiblingDir;
  // The folder Add starts in; the folder of the files chosen last.
  std::string LastIconDir;

  TLibraryGrid* PaintBox1;
  QLabel* PaintBox2;  // the ghost of the icon being dragged
  QScrollBar* ScrollBar1;
  QLineEdit* Edit1;
  QLabel* Label1;
  QLabel* Hint;
  QPushButton* AddBtn;
  QPushButton* DelBtn;
  QPushButton* EditBtn;
  QPushButton* BitBtn1;  // Advanced
  QPushButton* BitBtn3;  // Load
  QPushButton* BitBtn4;  // Save
  QPushButton* OkBtn;
  QPushButton* CancelBtn;
  QPushButton* HelpBtn;
  QPushButton* SpinUp;
  QPushButton* SpinDown;
  QPushButton* SpinLeft;
  QPushButton* SpinRight;

  // The file choosers (the tests replace them): the icon files to add, the library to load; by
  // default the program's own selector or the skinned picture dialog, as UseMVStyle says.
  std::function<std::vector<std::string>()> ChooseIconFiles;
  std::function<std::string()> ChooseLibraryFile;

  void loaddefaults();
  void savedefaults();
  // Walks the chain as the grid shows it: refreshes every record from its icon, grows the cell
  // size, sets the scroll range, the buttons, the size label and the name box.
  void LayoutGrid();
  // Index of the cell under a point of the grid, clamped to the library.
  int32_t CellAt(QPoint p) const;
  // Top-left of the cell of an index in grid coordinates (rows above the scroll position are
  // negative).
  QPoint CellOrigin(int32_t index) const;
  int32_t Columns() const;
  tLibRec* RecordAt(int32_t index) const { return Chain.At(index); }
  // Image of a record as the grid shows it (transparent pixels in the background colour).
  QImage IconImage(const tLibRec& r) const;

  // An icon that cannot be shown: the library is emptied and the user told.
  void LoadingFailed();
  void SelectOnly(int32_t index);
  void MoveCurrent(int32_t dx, int32_t dy);
  // Moves every selected record as one run before or after the target (as the drag from `from`
  // to `target` asks).
  void MoveSelectedRun(int32_t from, int32_t target);
  // Copies the selected records of another window's library to the end of this one.
  void DropFrom(const TLibraryForm& source);

  void AddFiles(const std::vector<std::string>& files);
  void AddBtnClick();
  void DelBtnClick();
  void EditBtnClick();
  void LoadLibrary(const std::string& fileName);
  void BitBtn3Click();
  void BitBtn4Click();
  void BitBtn1Click();
  // Writes the library: true when written.
  bool SaveLibrary();
  bool FormCloseQuery();
  void OkClick();
  void Edit1Change(const QString& text);

  // Grid mouse handling (the grid widget forwards here).
  void GridMouseDown(QPoint p, Qt::KeyboardModifiers mods);
  void GridMouseMove(QPoint p);
  void GridMouseUp(QPoint p, Qt::KeyboardModifiers mods);

 protected:
  void done(int result) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ResetLibrary();
  // The icons the stamp list came from (its entries' library indexes) start selected.
  void SelectStampIcons();
  void AddIconFile(const std::string& fileName);
  void AddProgramFile(const std::string& fileName);
  tLibRec* NewFrontRecord(int32_t groupId);
  int32_t NewGroupId() const;
  void Grow(const tLibRec& r);
  void StartDrag();

  TStampList* stamps_;
  TPaintingOptions* options_;
  bool tabletPresent_;
  QRubberBand* band_ = nullptr;
  QPoint bandStart_;
  bool banding_ = false;
  bool dragArmed_ = false;
  bool dragMoved_ = false;
  int32_t dragFrom_ = -1;
  bool closing_ = false;
};

// The stamp tool's "Advanced settings".
class TStamprefForm : public QDialog {
  Q_OBJECT
 public:
  TStamprefForm(QWidget* parent, TPaintingOptions& options, bool tabletPresent);

  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;
  QCheckBox* CheckBox3;
  QCheckBox* CheckBox4;
  QRadioButton* Random;
  QRadioButton* InOrder;
  QScrollBar* FlowRate;
  QPushButton* OkBtn;
  QPushButton* HelpBtn;

  // Copies the values back into the options and restarts the stamp sequence.
  void OkClick();

 private:
  TPaintingOptions& options_;
};

}  // namespace brm
