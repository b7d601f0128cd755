#include "shared/controls/theme_icon.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

namespace brm {

void PrepareIconThemes() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  // Without a desktop the platform names no icon folders (or only some): the XDG data folders'
  // "icons" are added, so that the same pictures show on a desktop, under a bare X server and
  // headless.
  QStringList paths = QIcon::themeSearchPaths();
  QStringList dataDirs;
  const char* home = std::getenv("XDG_DATA_HOME");
  if (home && home[0] == '/')
    dataDirs << QString::fromLocal8Bit(home);
  else if (const char* h = std::getenv("HOME"); h && *h)
    dataDirs << QString::fromLocal8Bit(h) + "/.local/share";
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  const QString system = dirs && *dirs ? QString::fromLocal8Bit(dirs) : QStringLiteral("/usr/local/share:/usr/share");
  dataDirs << system.split(':', Qt::SkipEmptyParts);
  for (const QString& dir : dataDirs) {
    const QString icons = QDir::cleanPath(dir + "/icons");
    if (!paths.contains(icons) && QDir(icons).exists()) paths << icons;
  }
  QIcon::setThemeSearchPaths(paths);
  // A desktop's own theme keeps its pictures and falls back to the drawing theme; without one,
  // the drawing theme is the theme.
  const QString desktop = QIcon::themeName();
  if (desktop.isEmpty() || desktop == QLatin1String("hicolor"))
    QIcon::setThemeName(kDrawingIconTheme);
  else
    QIcon::setFallbackThemeName(kDrawingIconTheme);
}

QIcon DrawnIcon(const TIconPainter& draw) {
  QIcon icon;
  for (int size : {16, 20, 22, 24, 32, 48}) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRect(0, 0, size, size));
    painter.end();
    icon.addPixmap(picture);
  }
  return icon;
}

TIconPainter LetteringPainter(const QString& text, bool framed) {
  return [text, framed](QPainter& p, const QRect& r) {
    p.setPen(QColor(40, 40, 48));
    if (framed) p.drawRoundedRect(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
    QFont font = p.font();
    font.setPixelSize(std::max(6, framed ? r.height() * 2 / 3 : r.height() / 2));
    font.setBold(true);
    p.setFont(font);
    p.drawText(r, Qt::AlignCenter, text);
  };
}

QIcon ThemeIcon(const char* name, const TIconPainter& draw) {
  PrepareIconThemes();
  QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
  if (!icon.isNull() && !icon.pixmap(QSize(22, 22)).isNull()) return icon;
  return DrawnIcon(draw);
}

}  // namespace brm
