// The skinned file and picture dialogs: the choosers the commands use when the program's own
// selectors are switched off. A dialog object keeps the caller's settings and what it remembers
// between uses (view style, size, filter); each Execute builds a modal form in code, lets the user
// choose and hands the result back. The picture variants add a preview pane: pictures in a viewer,
// icons, cursors and the icons of programs and icon libraries as thumbnails.
#pragma once

#include <QDialog>
#include <QModelIndex>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/icons/icon_records.h"

class QAction;
class QComboBox;
class QFileSystemModel;
class QFrame;
class QItemSelectionModel;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QModelIndex;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTreeView;

namespace brm {

class TEBackImage;
class TEPanel;
class TMVImage;

// One entry of a standard filter text "description|masks|description|masks": masks separated
// by ";".
struct TDialogFilter {
  std::string Description;
  std::string Masks;
};
std::vector<TDialogFilter> ParseDialogFilter(const std::string& filter);
// The masks of a mask list ("*.bmp;*.ICO") as name patterns that match names in either case
// ("*.[bB][mM][pP]"); blanks around masks are dropped, empty masks skipped.
std::vector<std::string> CaselessMasks(const std::string& masks);

// View styles of the file list.
enum : int32_t { vsLargeIcons = 0, vsSmallIcons = 1, vsList = 2, vsDetails = 3 };

// The smallest client size of the file and picture dialogs: the file dialog's first size.
inline constexpr QSize kMinimumDialogSize{450, 290};

// The form of the file dialog: tool bar, file list, name and filter boxes, OK and Cancel.
class TspOpenDlgForm : public QDialog {
  Q_OBJECT
 public:
  TspOpenDlgForm(bool saveMode, QWidget* parent = nullptr);
  ~TspOpenDlgForm() override;

  const bool SaveMode;
  bool DirSelection = false;
  // The result name: the proposed name in, the chosen path out.
  std::string FileName;
  // With several names typed in quotes and several allowed: every one of them, in typed order.
  std::vector<std::string> TypedChoice;
  std::vector<TDialogFilter> Filters;

  // Tool bar.
  QFrame* ToolPanel;
  QLabel* LookInLabel;
  QComboBox* FolderCombo;
  QToolButton* BackButton;       // "Go To Last Folder Visited"
  QToolButton* UpButton;         // "Up One Level"
  QToolButton* NewFolderButton;  // "Create New Folder"
  QToolButton* ViewMenuButton;   // "View Menu"
  QMenu* ViewMenu;
  QAction* ViewActions[4];  // "Large icons", "Small icons", "List", "Details"
  // Client area: one model, shown as a list (three styles) or with detail columns.
  QStackedWidget* ListStack;
  QFileSystemModel* Model;
  QListView* ListView;
  QTreeView* DetailView;
  QItemSelectionModel* Selection;
  // Lower panel.
  QFrame* LowerPanel;
  TEPanel* ButtonPanel;
  TEBackImage* BackImage;
  QLabel* FileNameLabel;
  QLabel* FileTypeLabel;
  QLineEdit* NameEdit;
  QComboBox* FilterCombo;
  QPushButton* OkButton;
  QPushButton* CancelButton;

  // Folders listed, oldest first (the form's life only).
  std::vector<std::string> History;

  std::string ListedFolder() const { return folder_; }
  // Lists the folder: the first item gets the focus and the folder joins the history unless it
  // equals the last entry or the change comes from "Go To Last Folder Visited".
  void ListFolder(const std::string& folder, bool fromBack = false);
  int32_t ViewStyle() const { return viewStyle_; }
  void SetViewStyle(int32_t style);
  void SetFilters(const std::string& filter, int32_t filterIndex);
  // 1-based, as the dialog keeps it.
  int32_t FilterIndex() const;
  // The list's mask: shows folders and the files matching one of the masks.
  void SetMask(const std::string& masks);
  std::string Mask() const { return mask_; }
  void SetMultiSelection(bool on);
  // Selects the list item whose name is `name`; false when the listed folder holds none.
  bool SelectName(const std::string& name);
  // Full paths of the selected items that are files, in list order.
  std::vector<std::string> SelectedFiles() const;
  // The selected item the user chose last (the current item when it is selected, else the first
  // selected one), file or folder; empty when nothing is selected.
  std::string SelectedPath() const;
  // The name box's text as a path: as typed when it starts with "/", else in the listed folder;
  // empty for an empty box.
  std::string TypedPath() const;
  // The names the name box holds in double quotes ("a.png" "b.png"), each as a path as above,
  // the existing files only; empty when the box holds no quoted name.
  std::vector<std::string> TypedFiles() const;

  // Puts a text into the name box without running its change handler.
  void SetNameText(const std::string& text);

  // Handlers.
  void BackButtonClick();
  void UpButtonClick();
  void NewFolderButtonClick();
  void FilterComboChange();
  virtual void ListSelectionChange();
  // A double click or Enter on an item: a folder is listed, a file taken.
  void ListItemActivate(const std::string& path);
  // Enter in the name box.
  void NameEditEnter();
  // The OK button; true when a result was taken and the form closed with OK.
  virtual bool OkAction();
  // Places the OK and Cancel buttons and widens the boxes for the lower panel's width.
  void LowerPanelResize();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The widget that holds the list in the client area (the picture form puts a splitter there).
  QWidget* Client;
  bool settingName_ = false;

 private:
  void FillFolderCombo();
  QModelIndexList SelectedItems() const;
  std::string folder_;
  std::string mask_;
  int32_t viewStyle_ = vsList;
};

// The picture form: the file form with a preview pane at the right and a stretch button.
class TspOpenPictureDlgForm : public TspOpenDlgForm {
  Q_OBJECT
 public:
  TspOpenPictureDlgForm(bool saveMode, bool actualSize, QWidget* parent = nullptr);
  ~TspOpenPictureDlgForm() override;

  // The registry switch "ActualSize" read when the form was built.
  const bool ActualSize;

  QToolButton* StretchButton = nullptr;  // "Stretch Picture"
  QSplitter* Splitter = nullptr;
  QFrame* PreviewPane = nullptr;
  QScrollArea* ThumbnailBox = nullptr;
  QWidget* ThumbnailArea = nullptr;  // the box's content: the viewer and the thumbnails
  QLabel* Viewer = nullptr;
  QFrame* InfoStrip = nullptr;
  QLabel* InfoLabel = nullptr;

  std::vector<TMVImage*> Thumbnails;
  int32_t CellWidth = 32, CellHeight = 32;

  void ListSelectionChange() override;
  bool OkAction() override;
  // The shared change handler of the name box and the filter box.
  void NameOrFilterChange();
  void StretchButtonClick();
  void ThumbnailClick(TMVImage* image);
  // Places every thumbnail again for the box's width.
  void ThumbnailBoxResize();
  // The width the thumbnails are laid out for: the pane's.
  int32_t PaneWidth() const;
  // Shows the preview of a file (errors are swallowed: the pane keeps what it showed).
  void PreviewFile(const std::string& path, const std::string& nameText);
  void FreeThumbnails();
  // The label of thumbnail k (from 1) of n.
  static std::string ThumbnailLabel(int32_t k, int32_t n, uint32_t tag, bool actualSize);
  int32_t PreviewWidth() const;
  void SetPreviewWidth(int32_t width);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowThumbnails(std::vector<TIconThumbnail> thumbnails);
  void ExtractProgramIcons(const std::string& path);
  void ShowPicture(const std::string& path);
  void FitViewer();
  QPixmap* picture_ = nullptr;
};

// The file dialog object: settings in, result out, the form made anew by every Execute.
class TspSkinOpenDialog {
 public:
  explicit TspSkinOpenDialog(QWidget* owner = nullptr);
  virtual ~TspSkinOpenDialog();

  std::string Title = "Open file";
  std::string InitialDir;
  std::string Filter = "All files|*.*";
  int32_t FilterIndex = 1;
  std::string FileName;
  bool MultiSelection = false;
  bool DirSelection = false;
  std::string bkg;
  bool AlphaBlend = false;
  uint8_t AlphaBlendValue = 200;
  bool AlphaBlendAnimation = false;
  std::string LVHeaderSkinDataName = "resizebutton";
  std::string DefaultFontName = "Arial";
  int32_t DefaultFontHeight = 14;

  std::vector<std::string> Files;
  // Remembered from one Execute to the next.
  int32_t ViewStyle = vsList;
  int32_t DialogWidth = 0, DialogHeight = 0;

  void SetTitle(const std::string& title) { Title = title; }
  void Setbkg(const std::string& path) { bkg = path; }

  // Shows the form modally; true when the user confirmed.
  bool Execute();
  // How the form is shown (exec by default: 1 OK, else Cancel); tests drive it.
  std::function<int(TspOpenDlgForm&)> RunForm;

 protected:
  TspSkinOpenDialog(QWidget* owner, bool saveMode, bool picture);
  virtual std::unique_ptr<TspOpenDlgForm> MakeForm();
  virtual void AfterPlaced(TspOpenDlgForm& form);
  virtual void AfterClose(TspOpenDlgForm& form);
  QWidget* owner_;
  const bool saveMode_;
  const bool picture_;
};

class TspSkinSaveDialog : public TspSkinOpenDialog {
 public:
  explicit TspSkinSaveDialog(QWidget* owner = nullptr);
};

class TspSkinOpenPictureDialog : public TspSkinOpenDialog {
 public:
  explicit TspSkinOpenPictureDialog(QWidget* owner = nullptr);
  bool StretchPicture = false;
  int32_t PreviewWidth = 190;
  bool StretchState = false;

 protected:
  TspSkinOpenPictureDialog(QWidget* owner, bool saveMode);
  std::unique_ptr<TspOpenDlgForm> MakeForm() override;
  void AfterPlaced(TspOpenDlgForm& form) override;
  void AfterClose(TspOpenDlgForm& form) override;
};

class TspSkinSavePictureDialog : public TspSkinOpenPictureDialog {
 public:
  explicit TspSkinSavePictureDialog(QWidget* owner = nullptr);
};

// The settings key of the icon editor's browser whose "ActualSize" the picture dialog reads.
inline const std::string PictureDialogSettingsPath = "Software\\Morrowvane\\Glintmere7\\Browser";

// The caller's part of the protocol: the main window's background picture saved as a new
// numbered ".bmp" work file, whose path goes into bkg; empty when there is no picture.
std::string SaveDialogBackground();

}  // namespace brm
