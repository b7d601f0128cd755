// For fuzz targets that build document windows: the application object on the off-screen
// platform, with a style that makes each title-bar icon once. The window frame of every new
// document window asks the style for its icons, which the style decodes from its picture files
// each time; the frame is not what is fuzzed, so each icon is made once and handed out again.
#pragma once

#include <stdlib.h>

#include <QApplication>
#include <QIcon>
#include <QProxyStyle>
#include <QStyleFactory>
#include <map>

class TIconCachingStyle : public QProxyStyle {
 public:
  TIconCachingStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override {
    auto it = icons_.find(icon);
    if (it == icons_.end()) it = icons_.emplace(icon, QProxyStyle::standardIcon(icon, option, widget)).first;
    return it->second;
  }

 private:
  mutable std::map<StandardPixmap, QIcon> icons_;
};

// Made at the first call and never destroyed: a static application's clean-up would run at exit,
// after the icon engines it loaded as plugins are gone, and crash releasing the theme icons that
// document windows hold in the icon cache.
inline QApplication& FuzzDocumentApp() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static const bool platform = (setenv("QT_QPA_PLATFORM", "offscreen", 0), true);
  (void)platform;
  static QApplication* app = new QApplication(argc, argv);
  static const bool styled = (QApplication::setStyle(new TIconCachingStyle), true);
  (void)styled;
  return *app;
}
