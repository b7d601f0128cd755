// Small pieces shared by the alert and question dialogs.
#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QFont>
#include <QGuiApplication>

namespace brm {

// A font of the given family at a size in pixels.
inline QFont PixelFont(const char* family, int pixels, bool bold = false) {
  QFont font(QString::fromLatin1(family));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// Remembers the cursor and shows the arrow while a dialog is up; the cursor comes back when it goes.
class TCursorKeeper {
 public:
  TCursorKeeper() : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (active_) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~TCursorKeeper() {
    if (active_) QGuiApplication::restoreOverrideCursor();
  }
  TCursorKeeper(const TCursorKeeper&) = delete;
  TCursorKeeper& operator=(const TCursorKeeper&) = delete;

 private:
  bool active_;
};

}  // namespace brm
