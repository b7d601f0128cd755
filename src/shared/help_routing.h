// The program's help: every help request of the application goes through one handler, which
// turns it into a call of the help viewer. The help is a folder of local HTML pages: "index.html"
// is the contents page, and the topic of context number N is "N.html" beside it (the page the
// command line's help switches open too).
#pragma once

#include <QUrl>
#include <cstdint>
#include <functional>
#include <string>

namespace brm {

// Help commands of the application's help requests.
enum : uint16_t { HELP_CONTEXT = 1, HELP_QUIT = 2, HELP_CONTEXTPOPUP = 8, HELP_KEY = 0x101 };
// Commands of the help viewer.
enum : uint32_t { HH_DISPLAY_TOPIC = 0, HH_DISPLAY_INDEX = 2, HH_HELP_CONTEXT = 0xF, HH_CLOSE_ALL = 0x12 };

// The data of a request: a context number, or a keyword.
struct THelpData {
  int64_t Number = 0;
  std::string Keyword;
};

// The one place that says where the help pages are: the "help" folder of the user's data
// folder when there is one, else the one beside the program.
std::string HelpFolder();

// The application's help file, the contents page that topics are found beside; until set, the
// "index.html" of HelpFolder.
std::string ApplicationHelpFile();
void SetApplicationHelpFile(const std::string& file);

// The help viewer: shows what a command asks for. The default one opens the page in the
// desktop's browser; tests and other hosts may replace it (nullptr restores the default).
using THtmlHelpViewer = std::function<void(const std::string& file, uint32_t command, const THelpData& data)>;
void SetHtmlHelpViewer(THtmlHelpViewer viewer);
void HtmlHelp(const std::string& file, uint32_t command, const THelpData& data);

// The page the default viewer opens for a command: the context's page when it exists (else the
// contents page), the contents page with the keyword as its anchor for the index, the contents
// page for a topic; an empty address for closing (the browser is not the program's to close)
// and for an empty file name.
QUrl HelpPageUrl(const std::string& file, uint32_t command, const THelpData& data);

// The application's help event: receives the help command and its data and may clear
// `callHelp` to tell the application that it answered the request itself.
using THelpEvent = std::function<bool(uint16_t command, const THelpData& data, bool& callHelp)>;

// A help request of the application: runs the installed help event. Without one the request
// goes nowhere and the result is false.
bool ApplicationHelpCommand(uint16_t command, const THelpData& data);
bool ApplicationHelpContext(int32_t context);
bool ApplicationHelpKeyword(const std::string& keyword);

// The router installed as the application's help event for as long as the program runs.
class TUseHTMLHelp {
 public:
  TUseHTMLHelp();
  ~TUseHTMLHelp();
  TUseHTMLHelp(const TUseHTMLHelp&) = delete;
  TUseHTMLHelp& operator=(const TUseHTMLHelp&) = delete;
  // Always answers the request itself: clears `callHelp` and returns true.
  bool ApplicationHelp(uint16_t command, const THelpData& data, bool& callHelp);
};

}  // namespace brm
