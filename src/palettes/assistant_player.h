// The assistant player ("Assistant..."): a modeless window that plays an assistant, a
// step-by-step tutorial kept as an HTML file (".ast") whose steps begin at the anchors "Step1",
// "Step2", ... It asks for the file when it is shown, shows it read-only from its top (step 1)
// and moves from step to step with "Next Step" and "Prev Step".
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

namespace brm {

class TWzdPopupForm : public QWidget {
 public:
  explicit TWzdPopupForm(QWidget* owner = nullptr);

  QTextBrowser* RichViewEdit1;  // the assistant, read-only
  QPlainTextEdit* Memo1;        // the message shown when no file is chosen
  QPushButton* QelBitBtn1;      // "Next Step", the default button
  QPushButton* spSkinButton1;   // "Prev Step", disabled at first

  std::string FileName;  // the assistant being played
  int32_t Step = 1;      // the step shown

  // Asks for the assistant file (true with the name, false on Cancel); set by whoever makes the
  // window. Without it the choice counts as cancelled.
  std::function<bool(std::string& fileName)> ChooseFile;
  // The font size of the main window's "Text Style:" label: every text of the assistant grows by
  // (that size - 9) unless it is 8.
  int32_t TextStyleFontSize = 8;

  void FormCreate();
  // Asks for the file and loads it, or shows "No Assistant Selected" and a "Close" button.
  void FormShow();
  void BitBtn1Click();        // Next Step
  void spSkinButton1Click();  // Prev Step

  // Whether the assistant has the anchor "Step" + n; its top in the view's document.
  bool HasStep(int32_t n) const;
  bool StepTop(int32_t n, int32_t& top) const;
  // Loads an assistant file into the view (an unreadable file leaves it empty).
  void LoadFile(const std::string& fileName);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ScrollToStep(int32_t n);
  void ShiftFontSizes(int32_t delta);
};

// The newest assistant palette of the run; nullptr before the first.
extern TWzdPopupForm* WzdPopupForm;

}  // namespace brm
