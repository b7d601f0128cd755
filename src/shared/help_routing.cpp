#include "shared/help_routing.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <vector>

#include "platform/user_paths.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

std::string& HelpFileSetting() {
  static std::string file;
  return file;
}

THtmlHelpViewer& ViewerSlot() {
  static THtmlHelpViewer viewer;
  return viewer;
}

// The application's help event, whether a router has ever been made, and the routers alive, the
// newest last: the event always reaches the newest, and a router's end hands the event back to the
// one made before it.
struct THelpEventState {
  THelpEvent Handler;
  bool RouterMade = false;
  std::vector<TUseHTMLHelp*> Routers;
};

THelpEventState& HelpEventState() {
  static THelpEventState state;
  return state;
}

// The installed help event. The program-wide router is made by the first request, unless a
// router was made before (which installed itself, and on its end left no event): the same
// answers as a router made at start-up, without linking the help viewer into every program
// that only loads this part.
THelpEvent& HelpEventSlot() {
  if (!HelpEventState().RouterMade) {
    static const TUseHTMLHelp programRouter;  // lives until the program ends
  }
  return HelpEventState().Handler;
}

void OpenInBrowser(const std::string& file, uint32_t command, const THelpData& data) {
  const QUrl url = HelpPageUrl(file, command, data);
  if (!url.isEmpty()) QDesktopServices::openUrl(url);
}

}  // namespace

std::string HelpFolder() { return FindProgramDataDir("help"); }

std::string ApplicationHelpFile() {
  const std::string& file = HelpFileSetting();
  return file.empty() ? JoinPath(HelpFolder(), "index.html") : file;
}

void SetApplicationHelpFile(const std::string& file) { HelpFileSetting() = file; }

void SetHtmlHelpViewer(THtmlHelpViewer viewer) { ViewerSlot() = std::move(viewer); }

void HtmlHelp(const std::string& file, uint32_t command, const THelpData& data) {
  if (ViewerSlot())
    ViewerSlot()(file, command, data);
  else
    OpenInBrowser(file, command, data);
}

QUrl HelpPageUrl(const std::string& file, uint32_t command, const THelpData& data) {
  if (file.empty() || command == HH_CLOSE_ALL) return QUrl();
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(file));
  if (command == HH_HELP_CONTEXT) {
    const std::string page = JoinPath(ExtractDir(file), std::to_string(data.Number) + ".html");
    if (QFileInfo(QString::fromStdString(page)).isFile()) url = QUrl::fromLocalFile(QString::fromStdString(page));
  } else if (command == HH_DISPLAY_INDEX && !data.Keyword.empty()) {
    // The keyword is only ever an anchor of the page, encoded as such.
    url.setFragment(QString::fromStdString(data.Keyword), QUrl::DecodedMode);
  }
  return url;
}

bool ApplicationHelpCommand(uint16_t command, const THelpData& data) {
  bool callHelp = true;
  if (!HelpEventSlot()) return false;
  return HelpEventSlot()(command, data, callHelp);
}

bool ApplicationHelpContext(int32_t context) { return ApplicationHelpCommand(HELP_CONTEXT, THelpData{context, {}}); }

bool ApplicationHelpKeyword(const std::string& keyword) {
  return ApplicationHelpCommand(HELP_KEY, THelpData{0, keyword});
}

namespace {

void InstallNewestRouter() {
  THelpEventState& state = HelpEventState();
  if (state.Routers.empty()) {
    state.Handler = nullptr;
    return;
  }
  TUseHTMLHelp* router = state.Routers.back();
  state.Handler = [router](uint16_t command, const THelpData& data, bool& callHelp) {
    return router->ApplicationHelp(command, data, callHelp);
  };
}

}  // namespace

TUseHTMLHelp::TUseHTMLHelp() {
  HelpEventState().RouterMade = true;
  HelpEventState().Routers.push_back(this);
  InstallNewestRouter();
}

TUseHTMLHelp::~TUseHTMLHelp() {
  std::vector<TUseHTMLHelp*>& routers = HelpEventState().Routers;
  routers.erase(std::remove(routers.begin(), routers.end(), this), routers.end());
  InstallNewestRouter();
}

bool TUseHTMLHelp::ApplicationHelp(uint16_t command, const THelpData& data, bool& callHelp) {
  callHelp = false;
  switch (command) {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP: HtmlHelp(ApplicationHelpFile(), HH_HELP_CONTEXT, THelpData{data.Number, {}}); break;
    case HELP_KEY: HtmlHelp(ApplicationHelpFile(), HH_DISPLAY_INDEX, THelpData{0, data.Keyword}); break;
    case HELP_QUIT: HtmlHelp("", HH_CLOSE_ALL, THelpData{}); break;
    default: HtmlHelp(ApplicationHelpFile(), HH_DISPLAY_TOPIC, THelpData{}); break;
  }
  return true;
}

}  // namespace brm
