// The favourite folders editor: a list of "name|folder" entries, sorted by their text, with Add,
// Edit and Delete, written back to the selectors' settings section when Done closes it.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace brm {

class TBalloon;
class TEPanel;
class TMVHeader;

class TAssociateDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TAssociateDialog(QWidget* parent = nullptr);
  TEPanel* LeftPanel;
  TEPanel* RightPanel;
  TMVHeader* Header;
  QListWidget* Applist;
  QLabel* Image1;
  TBalloon* Balloon1;
  QPushButton* AddButton;
  QPushButton* EditButton;
  QPushButton* DeleteButton;
  QPushButton* OkButton;  // "Done"
  QPushButton* HelpButton;

  // The entries in list order.
  std::vector<std::string> Entries() const;

  void FormCreate();
  void FormShow();
  void HeaderSized();
  void AddButtonClick();
  void EditButtonClick();
  void DeleteButtonClick();
  void OkButtonClick();
  void HelpButtonClick();
  void ApplistListBoxClick();
  void ApplistListBoxDblClick();
  int ShowModal();

 protected:
  void reject() override;
};

class TAssociateEditDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TAssociateEditDialog(QWidget* parent = nullptr);
  QLabel* NameLabel;
  QLineEdit* Edit1;
  QLabel* PathLabel;
  QLineEdit* AppPath;
  QToolButton* TempDirBrowse;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  QPushButton* HelpButton;

  void FileExtChange();
  void TempDirBrowseClick();
  void HelpButtonClick();
  void BrowseButtonClick() {}
  int ShowModal();
};

// Runs the favourites editor (mode 2: the selectors' favourite folders).
void EditFavorites(int32_t mode);
// Lets the user enter one favourite; true and the edited texts on OK. Errors give false.
bool EditFavoriteEntry(std::string& name, std::string& path, int32_t mode);

}  // namespace brm
