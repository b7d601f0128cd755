// deps: brm_publish
// corpus: tests/data/seeds/setup_script
// dict: fuzz/dict/setup.dict
// The installer-script compiler on arbitrary inputs: the input's parts (cut at "\n%%\n") are the
// script, then the messages file "messages.isl", the licence "license.txt" and the information
// files "before.txt" and "after.txt" it may name, all in a private folder the script is compiled
// in. The folder is made once and emptied before each input, so that every input starts from the
// same empty folder. Lines that would reach outside that folder (absolute names, "..", wildcards,
// another source or output folder) are left out, so that a run reads and writes nothing else.
#include <cctype>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_input_folder.h"
#include "platform/exceptions.h"
#include "publish/setup_compiler.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An absolute or home-relative name right after a "=" or ":" (quoted or not).
bool NamesAbsolutePath(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '=' && line[i] != ':') continue;
    size_t j = line.find_first_not_of(" \t\"", i + 1);
    if (j != std::string::npos && (line[j] == '/' || line[j] == '\\' || line[j] == '~')) return true;
  }
  return false;
}

bool StaysInFolder(const std::string& line) {
  const std::string lower = Lower(line);
  const size_t first = lower.find_first_not_of(" \t");
  const std::string head = first == std::string::npos ? "" : lower.substr(first);
  if (head.rfind("outputdir", 0) == 0 || head.rfind("sourcedir", 0) == 0) return false;
  if (lower.find("..") != std::string::npos || lower.find_first_of("*?") != std::string::npos) return false;
  return !NamesAbsolutePath(lower);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = SplitFuzzInput(data, size, 5);
  static const TFuzzFolder folder;
  if (!folder.Empty()) return 0;
  static const char* const kNames[] = {nullptr, "messages.isl", "license.txt", "before.txt", "after.txt"};
  for (size_t i = 1; i < parts.size(); ++i)
    if (!folder.Write(kNames[i], parts[i])) return 0;
  std::vector<std::string> lines;
  std::istringstream script(parts[0]);
  for (std::string line; std::getline(script, line);)
    if (StaysInFolder(line)) lines.push_back(line);
  std::string output;
  try {
    brm::CompileSetupScript(folder.Path() + "/", brm::MakeSetupLinesReader(lines), nullptr, nullptr, output);
  } catch (const brm::Exception&) {
  }
  return 0;
}
