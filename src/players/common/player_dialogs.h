// The dialogs only the players have: the Yes / No / Yes to All question, the players' progress
// window with its gauge and Stop button, and the about box of an album.
#pragma once

#include <QDialog>
#include <QImage>
#include <exception>
#include <string>

#include "shared/dialogs/alert.h"
#include "shared/shared_routines.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;

namespace brm {
class TBalloon;
class TGlyphButton;
class TPictureBox;
}  // namespace brm

namespace brm::players {

constexpr int mrYesToAll = 8;

class TAskAllDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TAskAllDialog(QWidget* parent = nullptr);

  QLabel* Test;
  TBalloon* Prompt;
  TPictureBox* Image1;
  TGlyphButton* YesButton;
  TGlyphButton* NoButton;
  TGlyphButton* BitBtn1;  // Yes to All

  // Caption, text and button captions, and the layout that fits them.
  void Prepare(const std::string& caption, const std::string& text, const std::string& yesCaption,
               const std::string& noCaption);
  // Runs modally through the prompt seam: 6 Yes, 7 No (also Escape and closing), 8 Yes to All.
  int ShowModal();

 protected:
  void reject() override;

 private:
  std::string text_;
};

// 6 Yes, 7 No, 8 Yes to All; 7 after a failure, which is reported.
int AskAll(const std::string& caption, const std::string& text, const std::string& yesCaption,
           const std::string& noCaption);
int AskAllYesNo(const std::string& caption, const std::string& text);

class TProgressReport : public QDialog {
  Q_OBJECT
 public:
  explicit TProgressReport(QWidget* parent = nullptr);

  QFrame* PromptPanel;
  QLabel* Label1;
  QFrame* ProgressPanel;
  QProgressBar* ProgressBar;
  QToolButton* StopButton;
  TGlyphButton* CancelButton;  // hidden

  bool Cancelled = false;
  int32_t Position = 0;
  int32_t Maximum = 0;

  void Start(int32_t count);
  // An empty caption or message leaves the one shown; a negative increment moves nothing.
  void Step(const std::string& caption, const std::string& message, int32_t increment);
  void CancelButtonClick();
  void FormShow();
  int32_t ClientHeight() const { return height(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override {}
};

class Taboutform : public QDialog {
  Q_OBJECT
 public:
  // mainCaption: the main window's caption; icon: its Image1 picture.
  Taboutform(const std::string& mainCaption, const std::string& author, const std::string& date, const QImage& icon,
             QWidget* parent = nullptr);

  QLabel* Label1;
  QLabel* Label2;
  QFrame* Bevel1;
  QFrame* ImagePanel;
  TPictureBox* Image1;
  TGlyphButton* BitBtn1;
  QPlainTextEdit* Memo1;
};

// Opens the album appended to the program file. A reading failure is reported as it is; a
// program that carries no album says noAlbumText. True when there is an album to show.
template <class Album>
bool OpenAppendedAlbum(Album& album, const std::string& programFile, const std::string& noAlbumText) {
  bool opened = false;
  try {
    opened = album.Open(programFile);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
  if (!opened) ShowAlert("Error", noAlbumText);
  return opened;
}

}  // namespace brm::players
