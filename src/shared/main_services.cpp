/*
 * Keeps one replaceable services pointer and falls back to a static default object while it is
 * null; the language file lookup asks whichever is current.
 */
#include "shared/main_services.h"

#include <sys/stat.h>

#include "platform/user_paths.h"

namespace brm {

std::string TMainServices::MainMessage(TMainMessage id) const {
  switch (id) {
    case mmYes: return "&Yes";
    case mmNo: return "&No";
    case mmCancel: return "Cancel";
    case mmVertical: return "Vertical";
    case mmHorizontal: return "Horizontal";
  }
  return "";
}

namespace {
TMainServices defaultServices;
TMainServices* installedServices = nullptr;
}  // namespace

TMainServices& MainServices() { return installedServices ? *installedServices : defaultServices; }
void SetMainServices(TMainServices* services) { installedServices = services; }

std::string CurrentLanguageFile() {
  const TMainServices& services = MainServices();
  int32_t language = services.Language();
  if (language <= 1) return "";
  // The setting counts from 1 and the captions from 0, so setting 3 reads caption 2.
  std::string caption = services.LanguageItemCaption(language - 1);
  // A caption with a slash would name a path instead of a plain file.
  if (caption.empty() || caption.find('/') != std::string::npos) return "";
  std::string path = FindProgramDataFile(caption + ".lng");
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  return path;
}

}  // namespace brm
