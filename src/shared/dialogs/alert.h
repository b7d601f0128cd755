// The program's one message box: a picture of the current skin delivers the message in a speech
// balloon, with one OK button under it. The dialog is made once at start and reused for every
// message; it sizes itself to each text. When it cannot be used (it is already up, or anything
// fails) the message goes to the plain message box, so that no message is lost.
#pragma once

#include <QDialog>
#include <string>

class QFrame;
class QLabel;

namespace brm {

class TBalloon;
class TEPanel;
class TGlyphButton;
class TPictureBox;

class TAlertDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TAlertDialog(QWidget* parent = nullptr);

  QFrame* spSkinPanel1;
  TEPanel* EPanel1;
  TBalloon* Prompt;
  TPictureBox* Image1;
  QLabel* Test;
  TGlyphButton* OkButton;

  // Takes the caption and text, sizes the balloon, the picture and the dialog to them, and takes
  // the OK caption from the language file.
  void Prepare(const std::string& caption, const std::string& text);
  // Shows the prepared dialog modally (through the prompt seam); returns the modal result.
  int ShowModal();
  // Puts the skin's dialog picture into the picture box.
  void FormShow();
  // True while the dialog is on screen (or being answered).
  bool Showing() const;

 private:
  bool showing_ = false;
  std::string text_;
};

// The dialog made at start-up (set by the program's start, nothing else).
extern TAlertDialog* AlertDialog;

// Shows `text` with `caption` as the window title; returns when the user closed it.
void ShowAlert(const std::string& caption, const std::string& text);
// The platform's plain message box; it raises nothing.
void PlainMessageBox(const std::string& caption, const std::string& text);

}  // namespace brm
