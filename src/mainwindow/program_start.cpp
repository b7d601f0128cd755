/*
 * Takes a command line either to an early exit or to a shown main window, then runs the Qt event
 * loop. Start first offers the arguments to an editor already listening on the instance socket;
 * failing that, it acts on the first argument's switch, and after that creates the server, the
 * main window and the alert dialog. Run belongs after a Start that returned -1, since the other
 * paths create no window.
 */
#include "mainwindow/program_start.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include "codecs/format_table.h"
#include "mainwindow/desktop_colors.h"
#include "mainwindow/instance_handover.h"
#include "mainwindow/settings_section.h"
#include "platform/user_paths.h"
#include "shared/dialogs/alert.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

bool FirstIs(const std::vector<std::string>& args, const char* lower, const char* upper) {
  // The first argument proper sits at index 1, so at least two entries are needed; the match is
  // exact, so "/tx" is no switch.
  return args.size() > 1 && (args[1] == lower || args[1] == upper);
}

void TraceMessage(bool tracing, const std::string& text) {
  if (tracing) PlainMessageBox(QGuiApplication::applicationDisplayName().toStdString(), text);
}

}  // namespace

std::string HelpTopicPath(int32_t context) {
  const std::string page = "help/" + std::to_string(context) + ".html";
  for (const std::string& folder : ProgramDataSearchPath()) {
    const std::string path = JoinPath(folder, page);
    if (FileExistsAny(path)) return path;
  }
  return JoinPath(ProgramDir(), page);
}

TEditorProgram::TEditorProgram(TMainFormParts parts) : parts_(std::move(parts)) {}

TEditorProgram::~TEditorProgram() {
  // The window goes before the server because its first-activation callback keeps a raw server
  // pointer.
  form_.reset();
  delete AlertDialog;
  // Start creates the dialog only while this global is null, so a stale pointer left here would be
  // taken for a live dialog.
  AlertDialog = nullptr;
  server_.reset();
}

int TEditorProgram::Start(const std::vector<std::string>& args, const std::string& currentFolder) {
  const std::string socketPath = InstanceSocketPath();
  // A running editor takes the command line over; this process then ends without a window.
  if (HandOverToRunningInstance(socketPath, args, currentFolder) != THandOverResult::NoInstance) return 0;
  const bool tracing = FirstIs(args, "/t", "/T");
  TraceMessage(tracing, "loading Brightmere");
  InstallDesktopColors();
  TraceMessage(tracing, "initializing Brightmere");
  QGuiApplication::setApplicationDisplayName("Brightmere Verdant");

  if (FirstIs(args, "/r", "/R")) {
    EraseSettingsSection();
    PlainMessageBox(QGuiApplication::applicationDisplayName().toStdString(),
                    "The Registry Defaults for Brightmere have been restored.");
    return 0;
  }
  if (FirstIs(args, "/h", "/H") || FirstIs(args, "/b", "/B")) {
    // "/h" gives 600 and so help/600.html; "/b" gives 395.
    const int32_t context = FirstIs(args, "/h", "/H") ? 600 : 395;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(HelpTopicPath(context))));
    return 0;
  }

  // From here on this process is the editor: names handed over while its window is being made
  // wait for the first activation.
  server_ = std::make_unique<TInstanceServer>();
  server_->Listen(socketPath);
  // The image pack reads the Photoshop, fax, Photo-CD and Dr. Halo files from the first one on.
  RegisterExtraReadFormats();
  form_ = std::make_unique<TMainForm>(args, parts_);
  TInstanceServer* server = server_.get();
  TMainForm* form = form_.get();
  form_->OnFirstActivation = [server, form] {
    server->SetReceiver(
        [form](const std::string& folder, const std::string& text) { form->ReceiveHandOver(folder, text); });
  };
  if (!AlertDialog) AlertDialog = new TAlertDialog();
  // Queued, so quit runs from the event loop after the code that emitted Closed has returned.
  QObject::connect(
      form_.get(), &TMainForm::Closed, qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
  form_->show();
  return -1;
}

int TEditorProgram::Run() { return QApplication::exec(); }

}  // namespace brm
