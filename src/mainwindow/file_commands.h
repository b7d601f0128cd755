// The File menu's save commands and its enabled states, and the main window's file operation:
// what the document windows' save operations need of the main window.
#pragma once

#include "document/document_saving.h"

namespace brm {

class TMainForm;

// The main window's side of saving: its settings, its recent-files list, its save dialog and its
// file operation.
class TMainSaveHost : public TSaveHost {
 public:
  explicit TMainSaveHost(TMainForm& form);
  TSaveSettings& SaveSettings() override { return settings_; }
  void AddRecentFile(const std::string& fileName) override;
  void RemoveRecentFile(const std::string& fileName) override;
  bool ChooseSaveName(TSaveRequest& request) override;
  bool FileOp(const std::string& from, const std::string& to, bool flag, TFileOpKind kind) override;
  void EnableMainWindow(bool enabled) override;
  // Writes what saving changed back to the main window's settings.
  void StoreSettings();

 private:
  TMainForm& form_;
  TSaveSettings settings_;
};

// The file operation on host files. A move or a delete asks
// first (caption `title`); a copy replaces an existing target without asking. False on every
// failure and when the question was answered No.
bool FileOperation(const std::string& from, const std::string& to, bool flag, TFileOpKind kind);

}  // namespace brm
