// The folder chooser that every Browse button uses: a flat or tree list of folders, a location
// box to type a path in, favourite folders and the drive box. Its placement, view and list
// settings are kept in the browser settings the maker's programs share.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace brm {

class TEPanel;
class TspSkinTreeFileList;

// The settings key of the shared browser settings below HKEY_CURRENT_USER.
inline const std::string BrowserSettingsPath = "Software\\Morrowvane\\Glintmere7\\Browser";

class TDirSelectorDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TDirSelectorDialog(QWidget* parent = nullptr);
  ~TDirSelectorDialog() override;

  TEPanel* Panel1;
  QLabel* Label2;
  QComboBox* ComboBox2;
  QLineEdit* LocationBox;
  TEPanel* Panel3;
  QToolButton* TreeViewBtn;
  QToolButton* NormViewBtn;
  QFrame* MainPanel;
  QFrame* FileListPanel;
  TspSkinTreeFileList* TreeFileList1;
  TEPanel* Panel2;
  QLabel* Label3;
  QComboBox* ComboBox1;
  QCheckBox* CheckBox1;
  TEPanel* Panel5;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  QPushButton* HelpButton;

  bool CreateIfMissing = false;
  bool FreeBrowse = true;
  std::string StartFolder;
  bool Loading = true;

  // Opens on `folder`: hands the browsing flags to the list, loads the settings, fills the drive
  // box and lists the folder in the stored view.
  void Prepare(const std::string& folder, bool freeBrowse, bool showDrives);
  // Reads and writes the stored settings.
  void LoadSettings();
  void SaveSettings();
  // The one drive, the root entry and the up entry.
  void FillDriveBox();
  void ApplyShowDrives(bool showDrives);
  void ApplyShowHelp(bool showHelp);
  // Widens the dialog's minimum so the drive row's caption shows whole beside the buttons.
  void KeepDriveRowWhole();
  // Sets the list's details for the Show Drives check box and lists again.
  void CheckBox1Click();
  // Shows the button of the other view and lists the folder in the current one.
  void ShowView();

  void OkButtonClick();
  void CancelButtonClick();
  void HelpButtonClick();
  void TreeFileList1DblClick();
  void TreeFileList1Change();
  void LocationBoxExit();
  void ComboBox2Change(int index);
  void ComboBox1Change(int index);
  void TreeViewBtnClick();
  void NormViewBtnClick();

  int ShowModal();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LayoutControls();
  // Moves the list to a folder; in the tree view the tree is built again for it.
  void MoveListTo(const std::string& folder);
  void SetDetails(bool drives);
  int32_t exitCalls_ = 0;
};

// Lets the user pick a folder; true when one was accepted, which is then in `folder`.
bool SelectFolder(const std::string& caption, std::string& folder, bool createIfMissing, bool freeBrowse,
                  bool showDrives, bool showHelp);

}  // namespace brm
