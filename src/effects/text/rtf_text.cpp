#include "effects/text/rtf_text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/ansi_text.h"

namespace brm {

namespace {

// Groups whose contents are never text.
bool IsHiddenDestination(const std::string& word) {
  // Compared exactly, with case, and without the backslash.
  static const char* const kHidden[] = {"fonttbl", "colortbl", "stylesheet", "info",      "pict",        "object",
                                        "header",  "footer",   "headerl",    "headerr",   "headerf",     "footerl",
                                        "footerr", "footerf",  "footnote",   "listtable", "themedata",   "xmlnstbl",
                                        "filetbl", "rsidtbl",  "generator",  "datastore", "latentstyles"};
  for (const char* h : kHidden)
    if (word == h) return true;
  return false;
}

// Writes one to four UTF-8 bytes, the high bits first: 0x20AC becomes E2 82 AC. Surrogates are not
// checked here; the caller filters them.
void AppendCodePoint(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// -1 marks a character that is no hex digit, which is how a broken "\'" escape is noticed.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct TRtfGroup {
  bool Hidden = false;
  int32_t UnicodeSkip = 1;  // characters that stand in for a "\u" character ("\ucN")
};

}  // namespace

// Returns lines separated by "\n". All line ends at the end are removed: "{\rtf1 a\par\par}" gives
// "a".
std::string RtfPlainText(const std::string& rtf) {
  // Input without the signature is returned unchanged, so plain text under a rich-text name still
  // comes through.
  if (rtf.compare(0, 5, "{\\rtf") != 0) return rtf;
  std::string out;
  // The group stack lives on the heap: deep nesting costs memory, never the call stack.
  std::vector<TRtfGroup> groups{TRtfGroup{}};
  int32_t skip = 0;  // stand-in characters still to drop after a "\u" character
  // Set by "{" and cleared by the next text or control, so only the first control in a group can
  // hide it. Raw line breaks in between leave it set.
  bool groupStart = false;
  const size_t n = rtf.size();
  size_t i = 0;
  auto Put = [&](const std::string& text) {
    if (!groups.back().Hidden) out += text;
  };
  while (i < n) {
    const char c = rtf[i];
    if (c == '{') {
      // The inner group starts as a copy, so everything nested in a hidden group is hidden too.
      groups.push_back(groups.back());
      groupStart = true;
      skip = 0;
      ++i;
      continue;
    }
    if (c == '}') {
      // The bottom entry stays, so surplus closing braces never leave groups.back() without an
      // element.
      if (groups.size() > 1) groups.pop_back();
      groupStart = false;
      skip = 0;
      ++i;
      continue;
    }
    // Raw line breaks only lay out the file; paragraphs end at control words.
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    const bool first = groupStart;
    groupStart = false;
    if (c != '\\') {
      if (skip > 0)
        --skip;
      else
        Put(AnsiToUtf8(std::string(1, c)));
      ++i;
      continue;
    }
    // A control symbol or word.
    if (i + 1 >= n) break;
    const char s = rtf[i + 1];
    if (s == '\\' || s == '{' || s == '}') {
      if (skip > 0)
        --skip;
      else
        Put(std::string(1, s));
      i += 2;
      continue;
    }
    if (s == '\'') {
      // "\'e9" gives 14 * 16 + 9 = 233, one ANSI byte. Positions past the end count as bad digits.
      const int hi = i + 2 < n ? HexValue(rtf[i + 2]) : -1;
      const int lo = i + 3 < n ? HexValue(rtf[i + 3]) : -1;
      // A cut-off escape is dropped whole.
      i += hi < 0 ? 2 : lo < 0 ? 3 : 4;
      if (hi < 0 || lo < 0) continue;
      if (skip > 0)
        --skip;
      else
        Put(AnsiToUtf8(std::string(1, char(hi * 16 + lo))));
      continue;
    }
    if (s == '*') {
      // "{\*\dest ...}": an optional destination this reader does not know.
      if (first) groups.back().Hidden = true;
      i += 2;
      continue;
    }
    if (s == '~') {
      Put("\xC2\xA0");
      i += 2;
      continue;
    }
    if (s == '_') {
      Put("-");
      i += 2;
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(s))) {
      i += 2;  // another control symbol ("\-", "\|", "\:"): no text
      continue;
    }
    // At most 32 letters are taken; further letters are read as text.
    size_t j = i + 1;
    while (j < n && std::isalpha(static_cast<unsigned char>(rtf[j])) && j - i < 33) ++j;
    const std::string word = rtf.substr(i + 1, j - i - 1);
    bool hasParam = false;
    int64_t param = 0;
    bool negative = false;
    if (j < n && rtf[j] == '-') negative = true, ++j;
    size_t digits = 0;
    while (j < n && std::isdigit(static_cast<unsigned char>(rtf[j]))) {
      // Digits after the tenth are consumed but not added, so param cannot overflow.
      if (digits < 10) param = param * 10 + (rtf[j] - '0');
      ++digits, ++j;
      hasParam = true;
    }
    if (negative) param = -param;
    if (j < n && rtf[j] == ' ') ++j;  // the delimiting blank belongs to the control word
    i = j;

    if (first && IsHiddenDestination(word)) {
      groups.back().Hidden = true;
    } else if (word == "par" || word == "line" || word == "sect" || word == "page") {
      Put("\n");
    } else if (word == "tab") {
      Put("\t");
    } else if (word == "uc" && hasParam) {
      groups.back().UnicodeSkip = int32_t(std::max<int64_t>(0, std::min<int64_t>(param, 16)));
    } else if (word == "u" && hasParam) {
      // A signed 16-bit value; negative values are the code units above 32767.
      const uint32_t unit = uint32_t(param < 0 ? param + 65536 : param) & 0xFFFFu;
      if (unit < 0xD800 || unit > 0xDFFF) {
        std::string text;
        AppendCodePoint(text, unit);
        Put(text);
      }
      skip = groups.back().UnicodeSkip;
    } else if (word == "emdash") {
      Put("\xE2\x80\x94");
    } else if (word == "endash") {
      Put("\xE2\x80\x93");
    } else if (word == "bullet") {
      Put("\xE2\x80\xA2");
    } else if (word == "lquote") {
      Put("\xE2\x80\x98");
    } else if (word == "rquote") {
      Put("\xE2\x80\x99");
    } else if (word == "ldblquote") {
      Put("\xE2\x80\x9C");
    } else if (word == "rdblquote") {
      Put("\xE2\x80\x9D");
    } else if (word == "bin" && hasParam) {
      // Binary data: skipped whole.
      const uint64_t count = param > 0 ? uint64_t(param) : 0;
      // Comparing with the bytes left before adding keeps i from passing the end. Braces inside
      // the data never reach the group stack.
      i = count >= n - i ? n : i + size_t(count);
    }
  }
  // The last paragraph mark ends the text, it does not start an empty line.
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace brm
