// The question dialog: the alert's look (the skin's picture with a speech balloon holding the
// question) with two or three buttons under it. Made for each question and destroyed after it.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QFrame;
class QImage;
class QLabel;

namespace brm {

class TBalloon;
class TEPanel;
class TGlyphButton;
class TPictureBox;

class TAskUserDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TAskUserDialog(QWidget* parent = nullptr);

  QFrame* spSkinPanel1;
  TEPanel* EPanel1;
  QLabel* Test;
  TBalloon* Prompt;
  TPictureBox* Image1;
  TGlyphButton* YesButton;
  TGlyphButton* NoButton;
  TGlyphButton* CancelButton;

  // Fills and lays the dialog out for a question (cancelCaption empty: two buttons; "XXX": three
  // buttons with plain Yes and No and a third reading "Cancel").
  void Prepare(const std::string& caption, const std::string& text, const std::string& yesCaption,
               const std::string& noCaption, const std::string& cancelCaption);
  // Shows the caller's picture in the picture box, resampled to fit it (Lanczos3); the skin's
  // picture then does not replace it.
  void SetCallerPicture(const QImage& picture);
  // The skin's picture (unless the caller gave one) and one round of pending events.
  void FormActivate();
  // Shows the dialog modally through the prompt seam; 6, 7 or 2.
  int ShowModal();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  std::string text_;
  bool callerPicture_ = false;
};

// The modal result: 6 Yes, 7 No, 2 Cancel; 7 after a failure, which is reported first.
int16_t Ask(const std::string& caption, const std::string& text, const std::string& yesCaption,
            const std::string& noCaption, const std::string& cancelCaption, const QImage* picture = nullptr);
bool AskYesNo(const std::string& caption, const std::string& text);
bool AskVerticalHorizontal(const std::string& caption, const std::string& text);
bool AskYesNoPicture(const std::string& caption, const std::string& text, const QImage* picture);
int16_t AskYesNoCancel(const std::string& caption, const std::string& text);

}  // namespace brm
