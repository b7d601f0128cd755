// The File menu: its rows of the command table, saving and closing the documents, and the file
// operation that saving uses on host files.
#pragma once

#include "commands/command_table.h"
#include "document/document_saving.h"

namespace brm {

class TEditTarget;

// The main window's side of saving: its settings, its recent-files list, its save dialog and the
// file operation.
class TMainSaveHost : public TSaveHost {
 public:
  explicit TMainSaveHost(TCommandHost& host);
  TSaveSettings& SaveSettings() override { return settings_; }
  void AddRecentFile(const std::string& fileName) override;
  void RemoveRecentFile(const std::string& fileName) override;
  bool ChooseSaveName(TSaveRequest& request) override;
  bool FileOp(const std::string& from, const std::string& to, bool flag, TFileOpKind kind) override;
  void EnableMainWindow(bool enabled) override;
  // Writes what saving changed back to the main window's settings.
  void StoreSettings();

 private:
  TCommandHost& host_;
  TSaveSettings settings_;
};

// Saves a document under its name (smSave) or through Save As in a mode; nothing without one.
void SaveDocument(TCommandHost& host, TEditTarget* document, TSaveMode mode);
void SaveActiveDocument(TCommandHost& host, TSaveMode mode);

// The file operation on host files; a delete of "folder/*.*" deletes the folder's regular files
// (after one question naming the folder and their number). A move or a delete asks
// first (caption `title`); a copy replaces an existing target without asking. False on every
// failure and when the question was answered No.
bool FileOperation(const std::string& from, const std::string& to, bool flag, TFileOpKind kind);

}  // namespace brm
