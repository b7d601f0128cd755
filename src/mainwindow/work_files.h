// The sweep of old work files at start and exit: only the numbered work files of the temporary
// folder ("000" and five or more further digits, then ".bmp", ".wav" or ".avi" in any case) and
// the player copies of the viewers folder (".exe" in any case).
#pragma once

#include <set>
#include <string>

namespace brm {

// True for the numbered work-file names the sweep deletes from the temporary folder.
bool IsOldWorkFileName(const std::string& name);
// True for a player copy left in the viewers folder.
bool IsPlayerCopyName(const std::string& name);

// Deletes the matching regular files (never following a link) of the two folders, except the
// full paths in `spare`. A file that cannot be deleted is passed over.
void DeleteOldWorkFiles(const std::string& tempDir, const std::string& viewersDir, const std::set<std::string>& spare);

}  // namespace brm
