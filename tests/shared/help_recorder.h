// Records the help topics (context numbers) the application's help requests ask for, through the
// help viewer that the program-wide router calls. When no router is installed (a test before
// this one may have ended it), the recorder installs one for its lifetime.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "shared/help_routing.h"

namespace brm::test {

class THelpRecorder {
 public:
  THelpRecorder() {
    SetHtmlHelpViewer([this](const std::string&, uint32_t command, const THelpData& data) {
      if (command == HH_HELP_CONTEXT) Topics.push_back(int32_t(data.Number));
    });
    // Closing the help is the one request that shows nothing; it tells whether a router answers.
    if (!ApplicationHelpCommand(HELP_QUIT, {})) router_.emplace();
  }
  ~THelpRecorder() { SetHtmlHelpViewer(nullptr); }
  THelpRecorder(const THelpRecorder&) = delete;
  THelpRecorder& operator=(const THelpRecorder&) = delete;
  std::vector<int32_t> Topics;

 private:
  std::optional<TUseHTMLHelp> router_;
};

}  // namespace brm::test
