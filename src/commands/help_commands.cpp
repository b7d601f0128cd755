/*
 * Carries out the Help menu's commands, the system information dialog and the start of the HTML
 * editor. Most commands build a form over the main window and let the command host run it. System
 * information is read into a plain TSystemInfo first and put on the form in a second step, so the
 * reading needs no window. The editor command falls back to a download: it fetches the add-on
 * list, finds the address with HtmlAddonAddress, then fetches and saves the add-on.
 */
#include "commands/help_commands.h"

#include <pwd.h>
#include <sys/sysinfo.h>
#include <unistd.h>
#include <QLabel>
#include <QStandardPaths>
#include <QSysInfo>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "codecs/format_table.h"
#include "files/browsers/selector_logic.h"
#include "palettes/assistant_player.h"
#include "platform/file_paths.h"
#include "platform/stream.h"
#include "platform/user_paths.h"
#include "publish/net/url_download.h"
#include "shared/controls/check_box.h"
#include "shared/dialogs/about_box.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/info_dialog.h"
#include "shared/dialogs/tips_dialog.h"
#include "shared/help_routing.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace fs = std::filesystem;

void Contents1Click(TCommandHost&) { ApplicationHelpContext(10); }
void HowTo1Click(TCommandHost&) { ApplicationHelpContext(600); }

// The check box is set from the stored choice before the dialog runs and read back afterwards,
// with no test of how the dialog was closed.
void TechTips1Click(TCommandHost& host) {
  TTipform tips(host.MainWindow());
  tips.spSkinCheckRadioBox1->SetChecked(host.ShowTipsAtStart());
  host.RunDialog(tips);
  host.SetShowTipsAtStart(tips.spSkinCheckRadioBox1->Checked());
}

// The palette is created with new and outlives this call, the main window deleting it as its
// parent. The ChooseFile callback keeps a reference to the host, which therefore has to live as
// long as the palette. It must be set before show, since the form asks for its file while showing.
void Assistants1Click(TCommandHost& host) {
  auto* form = new TWzdPopupForm(host.MainWindow());
  WzdPopupForm = form;
  form->ChooseFile = [&host](std::string& fileName) {
    return host.ChooseOpenFile("Select an Assistant", FindProgramDataDir("Assistants"),
                               FileFilter(TFileFilter::AssistantSelector), FileFilter(TFileFilter::AssistantDialog),
                               fileName);
  };
  // The main window's text grows with the system's fonts, and the assistant's with it.
  if (QWidget* main = host.MainWindow()) form->TextStyleFontSize = main->font().pointSize();
  form->show();
}

void VisitWebPage(TCommandHost& host) { host.OpenWebAddress(MakerWebPage); }

void About1Click(TCommandHost& host) {
  // Before the first activation the box is the splash form, so the command line's files wait.
  ShowAboutBox(host.IsFirstActivation());
  // Cleared only after the box has been given the old value, so later calls get the ordinary about
  // box.
  host.ClearFirstActivation();
}

// Each value is read on its own, and a failed reading leaves just its own fields as they were.
TSystemInfo ReadSystemInfo() {
  TSystemInfo s;
  struct sysinfo si {};
  if (sysinfo(&si) == 0) {
    // The memory counts are in units of mem_unit bytes, and a unit of 0 is taken as 1. Widening to
    // 64 bits comes before the multiplication so that it cannot overflow a 32-bit long: 2097152
    // units of 4096 bytes give 8388608 KB.
    const uint64_t unit = si.mem_unit ? si.mem_unit : 1;
    s.MemoryTotal = std::to_string(uint64_t(si.totalram) * unit / 1024) + " KB";
    s.MemoryAvailable = std::to_string(uint64_t(si.freeram) * unit / 1024) + " KB";
  }
  // With an error code the call does not throw; on failure the disk size stays empty.
  std::error_code ec;
  const fs::space_info root = fs::space("/", ec);
  if (!ec) s.DiskSize = std::to_string(root.capacity / 1048576) + " MB";
  // getpwuid returns storage that later calls may overwrite, so the name is copied at once.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) s.User = pw->pw_name;
  // The processor's architecture and the kernel's name, as the system names them.
  s.Processor = QSysInfo::currentCpuArchitecture().toStdString();
  QString platform = QSysInfo::kernelType();
  // Turns "linux" into "Linux"; the test protects the access to the first character.
  if (!platform.isEmpty()) platform[0] = platform[0].toUpper();
  s.Platform = platform.toStdString();
  // The kernel's version "major.minor" and its build (the patch level).
  const std::string kernel = QSysInfo::kernelVersion().toStdString();
  int major = 0, minor = 0, build = 0;
  // Reading stops at the first character that does not fit: "6.8.12-generic" gives version "6.8"
  // and build "12". Two numbers are enough, the build then being 0; with fewer, both fields stay
  // empty.
  if (std::sscanf(kernel.c_str(), "%d.%d.%d", &major, &minor, &build) >= 2) {
    s.Version = std::to_string(major) + "." + std::to_string(minor);
    s.Build = std::to_string(build & 0xFFFF);
  }
  return s;
}

void FillSystemInfo(TInfoForm& f, const TSystemInfo& info) {
  f.ShowSystemLabels();
  f.Image321->hide();
  // The left column's rows hold the system values; the rows of free resources and of planes have
  // no value and stay hidden.
  for (QLabel* l : {f.Label17, f.Label23, f.Label18, f.Label26, f.Label21, f.Label24, f.Label22, f.Label25, f.Label20,
                    f.Label28, f.Label19, f.Label27})
    l->show();
  for (QLabel* l : {f.Label1, f.Label10, f.Label2, f.Label13, f.Label7, f.Label11, f.Label8, f.Label12}) l->hide();
  // The pairs point into info instead of copying its texts, which is fine as they are used only
  // within this call. Empty values are written too, replacing whatever text the label had.
  const std::pair<QLabel*, const std::string*> values[] = {
      {f.Label9, &info.Organisation}, {f.Label15, &info.Owner},     {f.Label16, &info.MemoryAvailable},
      {f.Label14, &info.MemoryTotal}, {f.Label23, &info.Processor}, {f.Label26, &info.DiskSize},
      {f.Label24, &info.User},        {f.Label25, &info.Platform},  {f.Label28, &info.Build},
      {f.Label27, &info.Version}};
  for (const auto& [label, text] : values) label->setText(QString::fromStdString(*text));
}

void SystemInfo1Click(TCommandHost& host) {
  TInfoForm form(host.MainWindow());
  FillSystemInfo(form, ReadSystemInfo());
  host.RunDialog(form);
}

namespace {

// The address field ends exactly with the record: 812, plus one length byte, plus 250 characters
// is 1063. ShortText therefore never reads past a whole record.
constexpr size_t kRecordSize = 1063, kNameAt = 0, kNameMax = 45, kAddressAt = 812, kAddressMax = 250;

// A length-prefixed text; the length is kept within its field.
std::string ShortText(const std::string& list, size_t at, size_t max) {
  // The byte must be read as unsigned, or lengths above 127 would turn negative and then huge. In
  // an address field 200 stays 200 and 255 is cut to 250.
  const size_t length = std::min<size_t>(static_cast<unsigned char>(list[at]), max);
  return list.substr(at + 1, length);
}

}  // namespace

std::string HtmlAddonAddress(const std::string& list, const std::string& fallback) {
  std::string address = fallback;
  // Only whole records are entered: a list of 2500 bytes is read at 0 and 1063, and the 374 bytes
  // from 2126 on are left out.
  for (size_t at = 0; at + kRecordSize <= list.size(); at += kRecordSize) {
    std::string name = ShortText(list, at + kNameAt, kNameMax);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    if (name != "HTML") continue;
    const std::string found = ShortText(list, at + kAddressAt, kAddressMax);
    // The loop goes on after a match, so a later "HTML" record wins, while one with an empty
    // address does not wipe out an earlier find.
    if (!found.empty()) address = found;
  }
  return address;
}

void HtmlEditor1Click(TCommandHost& host) {
  const std::string editor = host.HtmlEditorProgram();
  // The desktop's opener needs a page to open: with none, there is no editor to start.
  if (fs::path(editor).filename() == kDesktopOpener) {
    ShowAlert("Html Editor",
              "No HTML editor was found on this system.\r\rInstall a text editor, or choose the "
              "program on the Misc page of Options > Set Preferences...");
    return;
  }
  // A successful start ends the command; everything below is the offer to download.
  if (host.StartProgram(editor)) return;
  if (!AskYesNo("Error in running",
                "Unable to run the Html Editor!\r\rThe program file Html.Exe may be missing or "
                "corrupted.\r\rDo you wish to download a copy of the Html Editor\rfrom our web "
                "site at " +
                    MakerWebServer))
    return;
  std::string error;
  TMemoryStream list;
  if (!host.FetchUrl(error, MakerWebServer + "patch/upgrades.txt", "", "", 120000, list)) return;
  // Built with an explicit size because the records are binary and may hold zero bytes, at which a
  // plain C string would end.
  const std::string listText(reinterpret_cast<const char*>(list.Memory()), size_t(list.Size()));
  // The second argument is used when the list names no address for "HTML".
  const std::string address = HtmlAddonAddress(listText, MakerWebServer + "td/addon03.exe");
  TMemoryStream addon;
  if (!host.FetchUrl(error, address, host.ReadSettingText("AddonFtpUser", "anonymous"),
                     host.ReadSettingText("AddonFtpPassword", "quimb"), 120000, addon)) {
    ShowAlert("Downloading Html Editor failed", "The process has been terminated.");
    return;
  }
  // A downloaded program is never run unchecked: it is kept for the user to inspect and start.
  const std::string folder = UserDownloadFolder();
  const std::string target = JoinPath(folder, "Html_Addon.exe");
  try {
    std::error_code ec;
    fs::create_directories(folder, ec);
    addon.SaveToFile(target);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return;
  }
  // Reached only after the file was saved, as a failed save returns above.
  ShowAlert("Html Editor", "The Html Editor add-on has been downloaded to:\r\"" + target +
                               "\"\rCheck it and run it yourself to install it.");
}

}  // namespace brm
