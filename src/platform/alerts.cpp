/*
 * Sends prompts to one process-wide answerer, or to the caller's `show` when none is set. A
 * recorder installs itself on construction and puts back what it displaced on destruction, so
 * nested recorders must be destroyed in reverse order of creation.
 */
#include "platform/alerts.h"

#include <utility>

namespace brm {

namespace {
TPromptAnswerer& Answerer() {
  static TPromptAnswerer answerer;
  return answerer;
}
}  // namespace

int RunUserPrompt(const TUserPrompt& prompt, const std::function<int()>& show) {
  // The answerer is copied before the call, so it may install a replacement while it runs without
  // destroying itself.
  if (TPromptAnswerer answerer = Answerer()) return answerer(prompt);
  return show ? show() : mrNone;
}

TPromptAnswerer SetPromptAnswerer(TPromptAnswerer answerer) { return std::exchange(Answerer(), std::move(answerer)); }

TPromptRecorder::TPromptRecorder() {
  previous_ = SetPromptAnswerer([this](const TUserPrompt& prompt) {
    // Recorded first, so that a prompt whose showing fails is on the record too (answer 0).
    Records.push_back({prompt.Kind, prompt.Caption, prompt.Text, prompt.Buttons, mrNone});
    // An index, because a nested prompt raised from OnPrompt can grow Records and invalidate
    // references into it.
    size_t index = Records.size() - 1;
    if (OnPrompt) OnPrompt(prompt);
    int answer;
    if (!Answers.empty()) {
      answer = Answers.front();
      Answers.pop_front();
    } else {
      answer = prompt.Kind == TPromptKind::Question ? DefaultQuestionAnswer : mrOk;
    }
    Records[index].Answer = answer;
    return answer;
  });
}

TPromptRecorder::~TPromptRecorder() { SetPromptAnswerer(std::move(previous_)); }

std::vector<std::string> TPromptRecorder::Texts(TPromptKind kind) const {
  std::vector<std::string> texts;
  for (const TRecord& r : Records)
    if (r.Kind == kind) texts.push_back(r.Text);
  return texts;
}

}  // namespace brm
