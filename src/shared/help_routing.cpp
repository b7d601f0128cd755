#include "shared/help_routing.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <memory>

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

THelpEvent& HelpEventSlot() {
  static THelpEvent handler;
  return handler;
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
    const std::string page = JoinPath(ExtractDir(file), "context-" + std::to_string(data.Number) + ".html");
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

TUseHTMLHelp::TUseHTMLHelp() {
  HelpEventSlot() = [this](uint16_t command, const THelpData& data, bool& callHelp) {
    return ApplicationHelp(command, data, callHelp);
  };
}

TUseHTMLHelp::~TUseHTMLHelp() { HelpEventSlot() = nullptr; }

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

namespace {

// Installed for the life of the program, as soon as this part of it is loaded.
const std::unique_ptr<TUseHTMLHelp> htmlHelpRouter = std::make_unique<TUseHTMLHelp>();

}  // namespace

}  // namespace brm
