// TWavForm ("Add audio file to animation"): names the sound file of the active animation and
// plays it for a test. The caller puts the document's sound file into Edit1, shows the dialog and,
// on OK, takes Edit1's text back; the dialog changes nothing in the document and does not check
// the name.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace brm {

// The main window's media player as the dialog uses it: open a file, start, stop, close. Where no
// sound output exists, Open still succeeds and nothing is heard.
class TMediaPlayerPort {
 public:
  virtual ~TMediaPlayerPort() = default;
  virtual void Open(const std::string& fileName) = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void Close() = 0;
  virtual bool Playing() const = 0;
};

class TWavForm : public QDialog {
 public:
  // `player` may be nullptr: the test button then plays nothing.
  explicit TWavForm(QWidget* owner = nullptr, TMediaPlayerPort* player = nullptr);
  ~TWavForm() override;

  int ShowModal();

  // ---- controls ----
  QPushButton *OKBtn, *CancelBtn, *HelpBtn;
  QLabel* Balloon;
  QLabel* Image2;
  QLineEdit* Edit1;
  QToolButton* BrowseButton;
  QToolButton* SoundTestBtn;

  // The file chooser of the browse button ("Select a file", the audio filter, starting in the
  // picture folder); false on Cancel. Empty: the button does nothing.
  std::function<bool(std::string& fileName)> ChooseFile;

  // ---- handlers ----
  void FormCreate();
  void BrowseButtonClick();
  void SoundTestBtnClick();
  void FormClose();

 protected:
  void done(int result) override;

 private:
  TMediaPlayerPort* player_;
  bool closed_ = false;
};

}  // namespace brm
