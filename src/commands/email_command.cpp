/*
 * Creates the e-mail form over the main window and has the host run it.
 */
#include "commands/email_command.h"

#include "publish/net/smtp_form.h"

namespace brm {

void EMailImages(TCommandHost& host) {
  TSmtpForm form(host.MainWindow());
  host.RunDialog(form);
}

}  // namespace brm
