// deps: brm_publish
// corpus: tests/data/seeds/setup_script
// dict: fuzz/dict/setup.dict
// The installer-script compiler on arbitrary inputs: the input's parts (cut at "\n%%\n") are the
// script, then the messages file "messages.isl", the licence "license.txt" and the information
// files "before.txt" and "after.txt" it may name, all in a private folder the script is compiled
// in. The folder is made once and emptied before each input, so that every input starts from the
// same empty folder. Lines that would reach outside that folder (absolute names, "..", wildcards,
// another source or output folder) are left out, so that a run reads and writes nothing else.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_input_folder.h"
#include "platform/exceptions.h"
#include "publish/installer/setup_compiler.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool StartsWithIgnoringCase(std::string_view s, std::string_view lowerPrefix) {
  if (s.size() < lowerPrefix.size()) return false;
  for (size_t i = 0; i < lowerPrefix.size(); ++i)
    if (Lower(s[i]) != lowerPrefix[i]) return false;
  return true;
}

// An absolute or home-relative name right after a "=" or ":" (quoted or not).
bool NamesAbsolutePath(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '=' && line[i] != ':') continue;
    const size_t j = line.find_first_not_of(" \t\"", i + 1);
    if (j != std::string_view::npos && (line[j] == '/' || line[j] == '\\' || line[j] == '~')) return true;
  }
  return false;
}

bool StaysInFolder(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  const std::string_view head = first == std::string_view::npos ? std::string_view() : line.substr(first);
  if (StartsWithIgnoringCase(head, "outputdir") || StartsWithIgnoringCase(head, "sourcedir")) return false;
  if (line.find("..") != std::string_view::npos || line.find_first_of("*?") != std::string_view::npos) return false;
  return !NamesAbsolutePath(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = SplitFuzzInput(data, size, 5);
  static const TFuzzFolder folder;
  if (!folder.Empty()) return 0;
  static const char* const kNames[] = {nullptr, "messages.isl", "license.txt", "before.txt", "after.txt"};
  for (size_t i = 1; i < parts.size(); ++i)
    if (!folder.Write(kNames[i], parts[i])) return 0;
  // The script's lines, each ending at a line feed (the last one may have none).
  std::vector<std::string> lines;
  const std::string_view script = parts[0];
  for (size_t at = 0; at < script.size();) {
    size_t end = script.find('\n', at);
    if (end == std::string_view::npos) end = script.size();
    const std::string_view line = script.substr(at, end - at);
    if (StaysInFolder(line)) lines.emplace_back(line);
    at = end + 1;
  }
  std::string output;
  try {
    brm::CompileSetupScript(folder.Path() + "/", brm::MakeSetupLinesReader(std::move(lines)), nullptr, nullptr, output);
  } catch (const brm::Exception&) {
  }
  return 0;
}
