/*
 * Collects the scalable families Qt reports, as UTF-8; a QGuiApplication must exist before the
 * call.
 */
#include "document/scene_fonts.h"

#include <QFontDatabase>

namespace brm {

std::vector<std::string> ScalableFonts() {
  std::vector<std::string> names;
  for (const QString& family : QFontDatabase::families())
    if (QFontDatabase::isScalable(family)) names.push_back(family.toStdString());
  return names;
}

}  // namespace brm
