// The icon-library viewer: shows the icons, cursors, libraries, pictures and texts appended to its
// own program file.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "players/iconviewer/icon_viewer_form.h"
#include "shared/application.h"
#include "shared/dialogs/alert.h"

int main(int argc, char** argv) {
  brm::TApplication application(argc, argv);
  brm::iconviewer::TForm1 form;
  brm::TAlertDialog alert(&form);
  brm::AlertDialog = &alert;
  form.FormCreate();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    form.move(screen->availableGeometry().center() - form.rect().center());
  form.show();
  const int result = application.exec();
  brm::AlertDialog = nullptr;
  return result;
}
