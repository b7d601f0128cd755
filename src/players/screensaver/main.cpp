// The screen saver: plays the album appended to its own program file in the mode its command
// line asks for.
#include <QApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "players/common/player_skin.h"
#include "players/screensaver/saver_form.h"
#include "shared/application.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/dialog_parts.h"

int main(int argc, char** argv) {
  brm::TApplication application(argc, argv);
  QApplication::setApplicationName("BrmSaver");
  QApplication::setApplicationDisplayName("BrmSaver");
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

  brm::saver::TForm1 form(brm::OwnProgramFile(), arguments, std::getenv("XSCREENSAVER_WINDOW"));
  // The password change has no counterpart here: the program ends, as it does after the change.
  if (form.ScreenSaver1.Mode() == 'A') return 0;
  // The saver's message dialog keeps the picture stored with it.
  brm::TAlertDialog alert;
  alert.Image1->SetPicture(brm::StoredDialogPicture());
  brm::AlertDialog = &alert;
  form.FormCreate();
  form.Start();
  const int result = form.Closed() ? 0 : application.exec();
  brm::AlertDialog = nullptr;
  return result;
}
