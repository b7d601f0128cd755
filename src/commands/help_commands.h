// The Help menu's own commands, File > System Info, and Tools > Html Editor with its add-on
// download.
#pragma once

#include <cstdint>
#include <string>

#include "commands/command_table.h"

namespace brm {

class TInfoForm;

// The maker's addresses: the product page and the server of the add-on list and the add-ons.
inline const std::string MakerWebPage = "https://www.morrowvane.example/brightmere/";
inline const std::string MakerWebServer = "https://www.morrowvane.example/";

void Contents1Click(TCommandHost& host);  // help contents (context 10)
void HowTo1Click(TCommandHost& host);     // "How To..." (context 600)
void TechTips1Click(TCommandHost& host);  // the tips dialog; ShowTips follows its check box
// "Assistants...": a new assistant palette, owned by the main window, becomes WzdPopupForm (the
// ones before stay alive) and is shown without waiting; it asks for its file as it shows.
void Assistants1Click(TCommandHost& host);
void VisitWebPage(TCommandHost& host);  // the product page in the desktop's browser
void About1Click(TCommandHost& host);   // the about box, splash form before the first activation

// What System Info shows; values that cannot be read stay empty ("unknown" for the two names).
struct TSystemInfo {
  std::string Organisation = "unknown", Owner = "unknown";
  std::string MemoryAvailable, MemoryTotal;  // "%d KB"
  std::string Processor, DiskSize, User, Platform, Build, Version;
};
TSystemInfo ReadSystemInfo();
// Relabels the information dialog for the system and fills it.
void FillSystemInfo(TInfoForm& form, const TSystemInfo& info);
void SystemInfo1Click(TCommandHost& host);

// The add-on list: fixed records of 1063 bytes, each a name (a length byte and up to 45
// characters at 0), a version at 46 (unused) and a download address (a length byte and up to
// 250 characters at 812). The address of the last record named "HTML" (any case) that has one;
// `fallback` when none has. A partial last record is ignored.
std::string HtmlAddonAddress(const std::string& list, const std::string& fallback);
// Runs the HTML editor; when it cannot start, offers to download the add-on, which is saved in
// the download folder and named to the user, never run.
void HtmlEditor1Click(TCommandHost& host);

}  // namespace brm
