// The program's own file browsers: the save selector (a file list with a preview pane and the
// option pages of the picture formats) and the open selector (the same form without option
// pages, choosing several files). One form class; the open selector's differences are options.
// Both keep their look and the user's favourite folders in the "Browser" settings section.
#pragma once

#include <QDialog>
#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codecs/format_table.h"
#include "files/browsers/selector_logic.h"
#include "files/icons/icon_records.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolButton;

namespace brm {

class TAniPlayer;
class TMVHeader;
class TMVImage;
class TspSkinTreeFileList;

// The settings section both selectors share, below HKEY_CURRENT_USER.
inline const std::string SelectorSettingsPath = "Software\\Morrowvane\\Brightmere4\\Browser";
// The icon editor's settings key, whose value ShowSystemFiles decides whether hidden files may be listed.
inline const std::string IconEditorBrowserPath = "SoftWare\\morrowvane\\glintmere\\icon browser";

// One thumbnail of a preview strip as a picture control in parent: no frame and no outline, at
// the thumbnail's place and size, stretched as it says, its tag word as Tag; shown.
TMVImage* MakeThumbnailImage(QWidget* parent, const TIconThumbnail& thumbnail);

// A picture file read for a preview pane, as a Qt image; raises the reader's error.
QImage LoadPreviewImage(const std::string& path);

class TSelectorDialog : public QDialog {
  Q_OBJECT

 public:
  // save: the save selector (option pages, name without folder); else the open selector.
  TSelectorDialog(bool save, QWidget* parent);
  ~TSelectorDialog() override;

  const bool SaveMode;

  // Caller-visible members.
  std::string InitialDir;
  std::string Filter;
  bool MultiSelect = false;
  std::string FileName;
  uint32_t SaveOptions = 0;
  void SetCaption(const std::string& caption);

  // Top bar.
  QFrame* TopPanel;
  QLabel* LocationLabel;
  QComboBox* ComboBox2;
  QLineEdit* LocationBox;
  QToolButton* SpeedButton2;
  QToolButton* spSkinSpeedButton1;
  QFrame* SplitBtnPanel;
  QToolButton* SplitVButton;
  QToolButton* SplitHButton;
  QToolButton* TreeViewBtn;
  QToolButton* NormViewBtn;
  QToolButton* SpeedButton1;
  // Middle.
  QFrame* MainPanel;
  QSplitter* SplitterPanel;
  QFrame* FileListPanel;
  QFrame* Panel4;
  TMVHeader* Header;
  TspSkinTreeFileList* TreeFileList1;
  QFrame* ViewerPanel;
  QScrollArea* scrollbox1;
  QWidget* ThumbnailArea;  // the scroll box's content, parent of the thumbnails
  QFrame* Bevel1;
  QPushButton* BitBtn7;
  QLabel* ImageViewer;
  QPlainTextEdit* fileviewer;
  QFrame* ProgressPanel;
  QProgressBar* ProgressGauge;
  QLabel* Label1;
  QToolButton* PlayBtn;
  QToolButton* StopBtn;
  QTimer* Timer1;
  // Option area (save selector).
  QFrame* Panel3 = nullptr;
  QTabBar* TabSet1 = nullptr;
  QStackedWidget* spSkinNotebook1 = nullptr;
  QComboBox* ComboBox3 = nullptr;             // BMP version
  QDoubleSpinBox* SpinEdit2 = nullptr;        // JPEG quality
  QDoubleSpinBox* SpinEdit1 = nullptr;        // JPEG smoothness
  QCheckBox* CheckBox3 = nullptr;             // progressive
  QPushButton* BitBtn2 = nullptr;             // JPEG preview
  QComboBox* ComboBox4 = nullptr;             // TIFF compression
  QCheckBox* CheckBox4 = nullptr;             // PNG interlace
  QComboBox* ComboBox5 = nullptr;             // PNG compression
  QCheckBox* spSkinCheckRadioBox1 = nullptr;  // PNG transparent
  QCheckBox* CheckBox2 = nullptr;             // GIF interlace
  QCheckBox* CheckBox5 = nullptr;             // GIF transparent
  QLabel* NoOptionsLabel = nullptr;
  // Bottom bar.
  QFrame* BottomPanel;
  QLabel* DrivesLabel;
  QComboBox* ComboBox1;
  QCheckBox* CheckBox1;
  QLabel* FileNameLabel;
  QLineEdit* FName;
  QLabel* FileTypeLabel;
  QComboBox* FilterList;
  QLineEdit* FilterBox;
  QToolButton* SearchAll;
  QCheckBox* ShowDetail;
  QCheckBox* Preview;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  QPushButton* HelpButton;
  // Pop-up menu of the file list.
  QMenu* PopupMenu1;
  QMenu* FavoriteFolders1;
  QAction* AddToFavorites1;
  QAction* DeleteFile1;
  QAction* RenameFile1;
  QAction* CreateDirectory1;
  QAction* Normal1;
  QAction* UpperCase1;
  QAction* LowerCase1;
  QAction* CapitalizedFirstLetter1;
  QAction* Normal2;
  QAction* UpperCase2;
  QAction* LowerCase2;
  QAction* ShowPreview1;

  // State.
  std::array<std::string, 26> DriveFolders;
  bool AllowDelete = true;
  bool Showing = true;
  bool SideBySide = true;
  int32_t ListPaneSize = 257;  // width (side by side) or height of the file-list pane
  int32_t SelectedThumbnail = -1;
  int32_t IconCount = 0;
  uint32_t FirstIconTag = 0;
  bool Abort = false;
  int32_t CellWidth = 32, CellHeight = 32;
  TIconChain AniChain;
  std::vector<TMVImage*> Thumbnails;

  // Settings (the "Browser" section).
  void LoadBrowserSettings();
  void SaveBrowserSettings();

  // Life cycle.
  void FormShow();
  void FormClose();
  // Shows the dialog modally (FormShow first, FormClose at every close); 1 OK, 2 Cancel.
  int ShowModal();
  // Every close runs FormClose first; closing the window is Cancel.
  void done(int result) override;
  void reject() override;

  // Handlers.
  void ComboBox1Change();
  void ComboBox2Change();
  void FavoriteMenuClick(int32_t tag);
  void AddToFavoritesClick();
  void SpeedButton2Click();
  void ReloadFavorites(bool selectFirst, bool defaultEntry);
  void LocationBoxExit();
  void UpOneLevelClick();
  void TreeFileList1DblClick();
  void TreeViewBtnClick();
  void NormViewBtnClick();
  void FilterListChange();
  void FilterBoxChange();
  void FNameChange();
  void TextCaseClick(QAction* item);
  void FileNameCaseClick(QAction* item);
  void ShowDetailClick();
  void HeaderSized(int32_t section, int32_t width);
  void CheckBox1Click();
  void SplitVButtonClick();
  void SplitHButtonClick();
  void PreviewClick();
  void SplitterMoved();
  void DeleteFileClick();
  void CreateDirectoryClick();
  void OkButtonClick();
  void CancelButtonClick();
  void HelpButtonClick();
  void SearchAllClick();

  // Option pages.
  void TabSet1Change(int32_t index);
  void SelectTabOfExtension(const std::string& ext);
  void JpegPreviewClick();
  TSaveOptionValues OptionValues() const;

  // Preview pane.
  void TreeFileList1ListBoxClick();
  void FileListChange();
  void FreeIcons();
  void deleteaniicons();
  void Image1Click(TMVImage* image);
  void Image1DblClick(TMVImage* image);
  void BitBtn7KeyUp(int key);
  void PlayBtnClick();
  void StopBtnClick();
  void Timer1Timer();
  void scrollbox1Resize();
  // Esc released while the gauge is shown stops a running icon walk.
  void FormKeyUp(int key);
  // The status line of thumbnail k (from 1).
  std::string StatusLine(int32_t k, uint32_t tag) const;
  // The width of the thumbnail grid.
  int32_t PreviewWidth() const;

  // The current folder of the list and the item kind of a list item.
  std::string ListFolder() const;
  char ItemKind(int32_t i) const;
  // Sets the list's folder (the tree is built again in tree view).
  void MoveListTo(const std::string& folder);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildForm();
  void BuildOptionPages();
  void LayoutControls();
  void ApplyDrives(bool show);
  void ApplyPaneLayout();
  void AddThumbnail(const TIconThumbnail& thumbnail);
  void ChooseViewer(const std::string& path, bool refresh);
  void ShowPicture(const std::string& path);
  void WalkProgram(const std::string& path, bool refresh);
  void FillDriveBox();
  std::string ResolveInLocation(const std::string& name) const;
  void SetNameBox(const std::string& text);
  bool closing_ = false;
  bool walking_ = false;
  bool inNameChange_ = false;
  int32_t locationExits_ = 0;
  std::unique_ptr<TAniPlayer> player_;
  // The option pages by the format table's page ids (TOptionsPage), "None" first.
  std::array<QWidget*, 6> optionPages_{};
};

class TSaveSelectorDialog : public TSelectorDialog {
  Q_OBJECT
 public:
  explicit TSaveSelectorDialog(QWidget* parent = nullptr) : TSelectorDialog(true, parent) {}
};

class TOpenSelectorDialog : public TSelectorDialog {
  Q_OBJECT
 public:
  explicit TOpenSelectorDialog(QWidget* parent = nullptr) : TSelectorDialog(false, parent) {}
};

}  // namespace brm
