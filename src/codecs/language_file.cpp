/*
 * Loads numbered texts from a file into two maps and looks single texts up with a fallback. The
 * file is read whole under a size limit, then parsed in one forward pass over a shared position.
 * Numbers in CountedIds open blocks too, so that set must be filled before loading; loading clears
 * the two maps but leaves it alone.
 */
#include "codecs/language_file.h"

#include <fstream>
#include <sstream>

#include "platform/exceptions.h"
#include "platform/file_paths.h"
#include "platform/textconv.h"

namespace brm {

namespace {
[[noreturn]] void Malformed() { throw EInOutError(IOErrorText(106), 106); }
constexpr std::streamoff kLargestLanguageFile = 16 << 20;
}  // namespace

void TLanguageFile::LoadFromFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EInOutError(IOErrorText(2), 2);
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0 || size > kLargestLanguageFile) Malformed();
  in.seekg(0);
  std::string text(size_t(size), '\0');
  in.read(text.data(), size);
  // A read that delivers fewer bytes than measured leaves no trailing zero bytes for the parser.
  text.resize(size_t(in.gcount()));
  LoadFromText(text);
}

void TLanguageFile::LoadFromText(const std::string& text) {
  Entries.clear();
  Blocks.clear();
  size_t pos = 0;
  // Takes CR, LF or CR LF as one line end, so an empty line inside a block still counts as a line.
  auto restOfLine = [&]() {
    std::string line;
    while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r') line += text[pos++];
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
    return line;
  };
  for (;;) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
      ++pos;
    if (pos >= text.size()) break;
    size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    int32_t id = 0;
    if (pos == start || !TryDecimalToInt(text.substr(start, pos - start), id)) Malformed();
    // One separator character is dropped; a number alone on its line has an empty text.
    if (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') ++pos;
    // Only one separator has gone, so "12  Open" with two spaces keeps the text " Open".
    std::string entry = restOfLine();
    // "20001 2" followed by the lines "A" and "B" gives Blocks[20001] = {"A", "B"} and nothing in
    // Entries.
    if (id > 20000 || CountedIds.count(id) != 0) {
      std::string count = entry;
      while (!count.empty() && (count.back() == ' ' || count.back() == '\t')) count.pop_back();
      while (!count.empty() && (count.front() == ' ' || count.front() == '\t')) count.erase(0, 1);
      int32_t lines = 0;
      if (!TryDecimalToInt(count, lines) || lines < 0) Malformed();
      std::vector<std::string>& block = Blocks[id];
      block.clear();
      // Text that ends early leaves the block shorter than its count, without an error.
      for (int32_t i = 0; i < lines && pos < text.size(); ++i) block.push_back(restOfLine());
    } else {
      // A repeated number replaces the earlier text.
      Entries[id] = entry;
    }
  }
}

std::string TLanguageFile::Text(int32_t id, const std::string& fallback) const {
  auto it = Entries.find(id);
  return it == Entries.end() ? fallback : it->second;
}

}  // namespace brm
