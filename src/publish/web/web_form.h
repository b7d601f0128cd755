// The "Web Effects" dialog: an effect chosen in a list, its inputs on one of three pages, "Apply"
// asking for the page file and writing it (web_pages.h), "Editor" opening an HTML file in the
// configured HTML editor.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "files/browsers/file_request.h"
#include "publish/web/web_pages.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace brm {

class TBalloon;

class TWebForm : public QDialog {
  Q_OBJECT
 public:
  explicit TWebForm(QWidget* parent = nullptr);

  QListWidget* ListBox1;  // the effects
  QStackedWidget* Notebook1;
  QLineEdit *Edit4, *Edit1, *Edit2, *Edit3;
  QLabel *Edit4Label, *Edit1Label, *ListBox2Label;
  QToolButton *SpeedButton2, *SpeedButton1, *SpeedButton5, *SpeedButton3, *SpeedButton4;
  QSpinBox* SpinEdit1;
  QCheckBox* CheckBox1;
  QScrollBar* GaugeBar1;
  QListWidget* ListBox2;  // the image list
  QSpinBox *SpinEdit2, *SpinEdit3, *SpinEdit4;
  QLabel *SpinEdit2Label, *SpinEdit3Label, *SpinEdit4Label;
  QCheckBox* CheckBox2;
  QLabel* Illustration;             // the picture of the list page
  std::vector<TBalloon*> Balloons;  // one per effect but the album, in list order
  QPushButton *BitBtn5, *UndoBtn, *OkBtn, *BitBtn4;

  // Folders and the editor, from and back to the main window's settings.
  std::string ImageDir, SaveImageDir, HtmlEditor;

  void ListBox1ListBoxClick();
  void SpeedButton2Click();
  void SpeedButton1Click();
  void SpeedButton5Click();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void BitBtn5Click();  // Apply
  void UndoBtnClick();  // Editor
  void BitBtn4Click();  // Help
  void GaugeBar1Change();

  // What the writers read of the dialog.
  TWebPageInputs Inputs() const;

  // Asks for files (by default the selector or the skinned dialogs, as UseMVStyle says); tests
  // answer it.
  std::function<bool(TFileRequest&)> ChooseFile;
  // Starts a program detached with its arguments; false when it could not be started.
  std::function<bool(const std::string& program, const std::vector<std::string>& arguments)> StartProgram;

 private:
  bool BrowseImage(std::string& file);
};

}  // namespace brm
