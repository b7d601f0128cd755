// The batch conversion dialog: a list of picture files converted in one run to one file type and
// colour depth, optionally dithered and optionally all onto the first picture's palette, written
// into a destination folder under their own names with the new extension. The conversion runs
// on the worker pool (batch_convert.h) while this dialog's progress window shows how far it is
// and offers Stop.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "files/browsers/file_request.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPainter;
class QPushButton;
class QRect;
class QToolButton;

namespace brm {

class TProgressReport;
class TspSkinTreeFileList;

class TConvertForm : public QDialog {
  Q_OBJECT
 public:
  explicit TConvertForm(QWidget* parent = nullptr);
  ~TConvertForm() override;

  TspSkinTreeFileList* backuplist;  // "Graphics to convert:"
  QComboBox* ComboBox1;             // file type
  QComboBox* ComboBox2;             // colours
  QLineEdit* SplitEdit;             // destination folder
  QToolButton* BrowseButton;
  QComboBox* ComboBox3;  // dithering
  QCheckBox* CheckBox1;  // the first image's palette for all
  QPushButton *BitBtn1, *BitBtn2, *ClearButton;
  QPushButton *FindButton, *CancelButton, *HelpButton;

  void FormCreate();
  void BitBtn1Click();  // Add
  void BitBtn2Click();  // Delete the selected files
  void ClearButtonClick();
  void BrowseButtonClick();
  void FindButtonClick();  // Convert
  void HelpButtonClick();
  void ComboBox1Change();
  void ComboBox2Change();
  void backuplistDrawItem(QPainter& painter, int32_t index, const QRect& rect, bool selected);

  // Adds files as the list's items; with checkExists a missing one is reported and skipped.
  void AddFiles(const std::vector<std::string>& paths, bool checkExists);
  // The paths of the list, in list order.
  std::vector<std::string> Files() const;

  // Asks for files (by default the program's own selector or the skinned picture dialog); tests
  // answer it.
  std::function<bool(TFileRequest&)> ChooseFile;
  // Asks for the destination folder (by default the folder chooser); tests answer it.
  std::function<bool(const std::string& caption, std::string& folder)> ChooseFolder;
  // Called with the progress window before each look at the running conversion; tests press
  // Stop through it.
  std::function<void(TProgressReport&)> OnProgress;

 private:
  bool converting_ = false;  // a run is under way (its progress loop lets events through)
};

}  // namespace brm
