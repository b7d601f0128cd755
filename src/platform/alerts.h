// The one seam through which every message and question reaches the user. The alert and question
// dialogs and the plain message box build their window, then hand it here to be shown. Normally
// the prompt runs the dialog modally; a test installs an answerer instead, which sees exactly
// what the user would have seen (caption, text, buttons, the laid-out dialog) and answers it
// without anything being shown.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace brm {

enum class TPromptKind { Alert, Question, MessageBox };

struct TUserPrompt {
  TPromptKind Kind = TPromptKind::Alert;
  std::string Caption;
  std::string Text;
  std::vector<std::string> Buttons;  // button captions, left to right
  QWidget* Dialog = nullptr;         // the dialog as it would be shown; valid only during the call
};

// The modal results the prompts answer with.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrYes = 6, mrNo = 7;

using TPromptAnswerer = std::function<int(const TUserPrompt&)>;

// Shows the prompt: through the installed answerer when there is one, else by running `show`
// (which shows the real dialog and returns its modal result). Exceptions of either pass through.
int RunUserPrompt(const TUserPrompt& prompt, const std::function<int()>& show);

// Installs an answerer (an empty one restores the real dialogs); returns the one it replaces.
TPromptAnswerer SetPromptAnswerer(TPromptAnswerer answerer);

// Records every prompt while it exists and answers them: from Answers while any are queued,
// else OK for alerts and message boxes and DefaultQuestionAnswer for questions. OnPrompt, when
// set, runs first with the prompt (it may read the dialog, or throw to act as a dialog that
// cannot be shown). Each prompt is recorded before OnPrompt runs; one that threw keeps answer 0.
class TPromptRecorder {
 public:
  TPromptRecorder();
  ~TPromptRecorder();
  TPromptRecorder(const TPromptRecorder&) = delete;
  TPromptRecorder& operator=(const TPromptRecorder&) = delete;

  struct TRecord {
    TPromptKind Kind;
    std::string Caption;
    std::string Text;
    std::vector<std::string> Buttons;
    int Answer;
  };
  std::vector<TRecord> Records;
  std::deque<int> Answers;
  int DefaultQuestionAnswer = mrNo;
  std::function<void(const TUserPrompt&)> OnPrompt;

  // The texts of the recorded prompts of one kind, in order.
  std::vector<std::string> Texts(TPromptKind kind) const;

 private:
  TPromptAnswerer previous_;
};

}  // namespace brm
