// The album viewer: shows the album appended to its own program file.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "players/albumviewer/album_viewer_form.h"
#include "shared/application.h"
#include "shared/dialogs/alert.h"

// Registers an alert dialog owned by the form before start-up runs. The window is shown and the
// event loop entered only if start-up has not set QuitRequested; the global pointer is cleared
// while the dialog still exists.
int main(int argc, char** argv) {
  brm::TApplication application(argc, argv);
  brm::TForm1 form;
  brm::TAlertDialog alert(&form);
  brm::AlertDialog = &alert;
  form.FormCreate();
  int result = 0;
  if (!form.QuitRequested) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
      form.move(screen->availableGeometry().center() - form.rect().center());
    form.show();
    result = application.exec();
  }
  brm::AlertDialog = nullptr;
  return result;
}
