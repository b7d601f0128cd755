// Language files (".lng"): one entry after another, each a decimal entry number, one separator
// character and the entry's text to the end of the line. An entry number above 20000 opens a
// block: its text is a line count N and the N lines that follow belong to it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace brm {

class TLanguageFile {
 public:
  // Reads the file; raises EInOutError (its own code when unreadable, 106 when an entry does not
  // start with a number or a block count is no number).
  void LoadFromFile(const std::string& fileName);
  void LoadFromText(const std::string& text);

  bool HasEntry(int32_t id) const { return Entries.count(id) != 0; }
  std::string Text(int32_t id, const std::string& fallback) const;

  // Entry numbers of 20000 or less that also open a block (set before loading).
  std::set<int32_t> CountedIds;
  std::map<int32_t, std::string> Entries;
  std::map<int32_t, std::vector<std::string>> Blocks;
};

}  // namespace brm
