// The two small dialogs of the selectors: the file search, which asks for masks and a folder to
// list every matching file below, and the dialog that asks for the name of a folder to create.
#pragma once

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace brm {

class TSearchform : public QDialog {
  Q_OBJECT
 public:
  explicit TSearchform(QWidget* parent = nullptr);
  QLabel* Label1;
  QLineEdit* Edit1;
  QLabel* Label2;
  QLineEdit* Edit2;
  QComboBox* ComboBox1;
  QToolButton* BrowseButton;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  QPushButton* HelpButton;

  void ComboBox1Change();
  void BrowseButtonClick();
  void HelpButtonClick();
  int ShowModal();
};

class TDirForm : public QDialog {
  Q_OBJECT
 public:
  explicit TDirForm(QWidget* parent = nullptr);
  QLabel* Label1;
  QLabel* Label2;
  QLineEdit* Edit1;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  QPushButton* HelpButton;
  int ShowModal();
};

// Asks for a folder to create, proposing `folder`; true and the edited name on OK, false with
// the folder unchanged otherwise.
bool ShowCreateFolderDialog(std::string& folder);

}  // namespace brm
