// The progress window of long commands: a caption, a one-line message, a gauge the command
// advances, a busy animation for work that cannot be counted, and a Stop button that asks
// whether to abort. The command owns the window and polls Cancelled; the window never ends
// the work itself.
#pragma once

#include <QDialog>
#include <array>
#include <string>

class QFrame;
class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;

namespace brm {

class TGlyphButton;
class TMVImage;

class TProgressReport : public QDialog {
  Q_OBJECT
 public:
  // Made visible, on top and centred on the screen.
  explicit TProgressReport(QWidget* parent = nullptr);
  ~TProgressReport() override;

  QFrame* Prompt;
  QLabel* Label1;
  QFrame* ProgressPanel;
  QProgressBar* ProgressBar;
  QToolButton* SpeedButton1;
  TGlyphButton* CancelButton;
  QFrame* spSkinPanel1;
  std::array<TMVImage*, 15> MVImages{};  // the fixed strip, lefts 24 to 248
  TMVImage* MVImage16;                   // the moving marker
  QTimer* Timer1;

  bool Cancelled = false;

  // A non-empty caption becomes the title; a non-empty message loses leading characters until
  // it measures 270 pixels or less and becomes the message. Starts the animation timer and
  // repaints at once.
  void ShowProgress(const std::string& caption, const std::string& message);
  // Lets pending events (the Stop button, the timer, repaints) run.
  void ProcessMessages();
  // The Stop action: Cancelled becomes the answer to "Abort".
  void SpeedButton1Click();
  void Timer1Timer();

  // Escape closes nothing: only the command ends the window.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
};

// The window of the running command; cleared when that window goes.
extern TProgressReport* ProgressReport;

}  // namespace brm
