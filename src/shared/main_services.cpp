#include "shared/main_services.h"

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

}  // namespace brm
