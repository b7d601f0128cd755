// Tools > Convert a Group of Images.
#include "commands/convert_command.h"

#include <QComboBox>
#include <QLineEdit>

#include "files/browsers/browser_host.h"
#include "platform/user_paths.h"
#include "publish/batch/convert_form.h"

namespace brm {

void ConvertaGroupofImage(TCommandHost& host) {
  TConvertForm dialog(host.MainWindow());
  dialog.ComboBox1->setCurrentIndex(0);  // "BMP"
  dialog.ComboBox1Change();
  dialog.ComboBox2->setCurrentIndex(2);  // "256 Colors"
  dialog.ComboBox2Change();
  // The folder pictures are chosen from: the program's own folder is not writable here.
  std::string folder = BrowserHost().ImageDir();
  if (folder.empty()) folder = ProgramDir();
  dialog.SplitEdit->setText(QString::fromStdString(folder));
  host.RunDialog(dialog);
}

}  // namespace brm
