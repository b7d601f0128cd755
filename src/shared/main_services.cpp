#include "shared/main_services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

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

void TMainServices::ShowHelpTopic(int32_t topic) const {
  if (!QCoreApplication::instance()) return;
  const QString page = QCoreApplication::applicationDirPath() + QStringLiteral("/help/%1.html").arg(topic);
  if (QFileInfo::exists(page)) QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

namespace {
TMainServices defaultServices;
TMainServices* installed = nullptr;
}  // namespace

TMainServices& MainServices() { return installed ? *installed : defaultServices; }
void SetMainServices(TMainServices* services) { installed = services; }

}  // namespace brm
