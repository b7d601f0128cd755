// The album and screen-saver builder: a list of files with one slide line each, the viewer's
// texts and switches, the slide-show settings and the installer settings, turned into a copy of
// a player program with the files appended (Create), or saved to and loaded from a layout file.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/browsers/file_request.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace brm {

class TMyPicShow;
class TPreview1Form;
class TspSkinTreeFileList;
class TSlideMusic;

// The names of the transition styles offered, index = style number, and each one's icon number
// (0 for "None", which has none).
constexpr int kSlideEffectCount = 123;
const char* SlideEffectName(int index);
int SlideEffectIcon(int index);

class TSlideForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSlideForm(QWidget* parent = nullptr);
  ~TSlideForm() override;

  QTabWidget* Tabs;
  // Source Image Files
  QLineEdit* Edit1;
  QToolButton* TempDirBrowse;
  TspSkinTreeFileList* Splitlist;
  QToolButton *SpeedButton3, *SpeedButton4;
  QRadioButton* CheckBox4;             // image viewer program
  QRadioButton* spSkinCheckRadioBox1;  // screen saver
  QCheckBox* CheckBox8;                // installation program
  // Installer
  QLineEdit *Edit2, *Edit9;
  QLabel* DestinationLabel;  // "Default Destination Directory Folder:"
  QCheckBox *CheckBox1, *CheckBox3, *CheckBox2;
  // Installer Appearance
  QLineEdit *Edit10, *Edit13, *Edit11, *Edit12, *Edit14;
  QComboBox *ComboBox1, *ComboBox2;
  QToolButton *SpeedButton1, *SpeedButton2;
  // Image Viewer
  QSpinBox *spSkinSpinEdit1, *SpinEdit2, *SpinEdit1;
  QLineEdit *Edit4, *Edit8, *Edit5, *Edit7, *Edit6, *Edit3;
  QComboBox* spSkinComboBox1;  // skin
  QCheckBox *CheckBox5, *CheckBox7, *CheckBox9, *CheckBox6;
  // Slide Show
  QListWidget* spSkinListBox1;  // the slide lines
  QToolButton *spSkinSpeedButton1, *spSkinSpeedButton2;
  QComboBox* spSkinComboBox2;  // effects
  QSlider* GaugeBar2;          // step delay
  QCheckBox *spSkinCheckRadioBox5, *spSkinCheckRadioBox6;
  QToolButton *spSkinSpeedButton5, *spSkinSpeedButton6;
  TMyPicShow* MyPicShow1;
  QToolButton *spSkinSpeedButton9, *spSkinSpeedButton3, *spSkinSpeedButton4;
  QScrollBar* spSkinScrollBar1;  // delay before moving to the next image
  QCheckBox *spSkinCheckRadioBox3, *spSkinCheckRadioBox2, *spSkinCheckRadioBox4, *spSkinCheckRadioBox7;
  QSpinBox* spSkinSpinEdit2;  // loop count
  QLineEdit* spSkinEdit1;     // music file
  QToolButton *spSkinSpeedButton7, *spSkinSpeedButton8;
  // Right-hand column
  QPushButton *BitBtn1, *BitBtn2, *FindButton, *CancelButton, *HelpButton;

  // Where the players are found and where bare album names go; SkinsFolder's sub-folders are the
  // skins, each may hold a player of its own (default: "Skins" in ProgramFolder).
  std::string ProgramFolder;
  std::string SkinsFolder;
  std::string SkinsDir() const;
  std::string ViewersDir;
  bool ShowEffects = true;
  std::string MusicFolder;
  // The dialog's own player of the music file (hidden); it plays until stopped or until the
  // dialog goes.
  std::unique_ptr<TSlideMusic> MediaPlayer1;

  // Adds files to both lists: with checkExists a missing file is reported and skipped; a path
  // holding "|", CR or LF is always refused. Selects and previews the first slide afterwards.
  void AddFiles(const std::vector<std::string>& paths, bool checkExists);
  int32_t SlideCount() const;
  std::string SlideLine(int32_t i) const;
  int32_t SelectedSlide() const;
  void SelectSlide(int32_t i);

  void FormCreate();
  void FormShow();
  void FindButtonClick();
  // Writes the album; false (after its own message) when no player program is found.
  bool AppendToViewer();
  // The album file Create writes: Edit1 as an absolute path, or its name in ViewersDir.
  std::string AlbumTarget() const;
  void SpeedButton4Click();
  // Help: the help topic of the page on top.
  void HelpButtonClick();
  static int32_t HelpContextOfPage(int32_t page);
  void spSkinSpeedButton1Click();  // up
  void spSkinSpeedButton2Click();  // down
  void spSkinSpeedButton3Click();  // hide / show transition effect
  void spSkinSpeedButton5Click();  // reverse effect toggle
  void spSkinSpeedButton6Click();  // apply to all
  // Play Slide Show: the preview window with every slide line, shown only when the list is not
  // empty and every slide's file exists.
  void spSkinSpeedButton4Click();
  // How the preview window is run (modally by default); tests answer it.
  std::function<int(TPreview1Form&)> RunShow;
  // Dropping the selected slide onto the slide at index target.
  void DropSlide(int32_t target);
  void spSkinListBox1ListBoxClick();
  void SlideControlsChange();  // effect list, delay bar, the two check boxes
  void CheckBox4Click();
  void spSkinCheckRadioBox1Click();
  void CheckBox5Click();
  void CheckBox6Click();
  void spSkinSpinEdit1MouseLeave();
  void SpinEdit2MouseLeave();

  using TFileRequest = brm::TFileRequest;
  // Asks for files; false on Cancel. By default the program's own selectors when the main
  // window's UseMVStyle is on, else the skinned dialogs with the main window's background
  // picture; tests answer it.
  std::function<bool(TFileRequest&)> ChooseFile;
  void SpeedButton3Click();        // add image files
  void TempDirBrowseClick();       // the target
  void SpeedButton1Click();        // installer logo
  void SpeedButton2Click();        // licence file
  void spSkinSpeedButton7Click();  // music file
  // Play music file: stops the music when it plays, else plays the named file when it exists.
  void spSkinSpeedButton8Click();
  void BitBtn1Click();  // Save layout
  void BitBtn2Click();  // Load layout

  // Distribution layouts. SaveLayout writes the current layout under fileName with the extension
  // ".BRS" (asking before it replaces a file) and returns the name written, "" when the user
  // declined. LoadLayout empties both lists, then reads either layout; false for a missing file
  // or an unknown first line. A number line without a number raises EInOutError 106, keeping what
  // was read before it. Both set SlideShowDir to the file's folder.
  std::string SaveLayout(const std::string& fileName);
  bool LoadLayout(const std::string& fileName);
  // The lines of the current layout.
  std::vector<std::string> LayoutLines() const;
  std::string SlideShowDir;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string ComposeSlideLine(const std::string& path) const;
  void RewriteSelectedSlide();
  void MoveSlide(int32_t from, int32_t to);
  void ReadCurrentLayout(const std::vector<std::string>& lines, size_t& at);
  void ReadOlderLayout(const std::vector<std::string>& lines, size_t& at);
  void ApplySwitch(int index, bool on);
  uint8_t OptionBits() const;
  bool loadingSlide_ = false;
  bool dragArmed_ = false;
  QPoint dragStart_;
};

}  // namespace brm
