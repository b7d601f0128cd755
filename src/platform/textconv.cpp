/*
 * Parses integers and splits delimited text, and groups digits for display. The Try functions
 * report failure through their result and leave the output value as it was; StrToIntNoBlanks
 * builds on them and turns failure into 0.
 */
#include "platform/textconv.h"

namespace brm {

bool TryDecimalToInt(const std::string& text, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Checking after each digit keeps v far from overflow. The extra 1 lets -2147483648 through;
    // the test after the sign is applied rejects +2147483648.
    if (v > int64_t(INT32_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = int32_t(v);
  return true;
}

bool TryHexToInt(const std::string& text, int32_t& value) {
  // Eight digits fill 32 bits exactly, so FFFFFFFF is accepted and yields -1.
  if (text.empty() || text.size() > 8) return false;
  uint32_t v = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = v * 16 + uint32_t(d);
  }
  value = int32_t(v);
  return true;
}

bool TryStrToInt(const std::string& text, int32_t& value) {
  if (!text.empty() && text[0] == '$') return TryHexToInt(text.substr(1), value);
  // A bare "0x" falls through to the decimal parser, which fails at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return TryHexToInt(text.substr(2), value);
  return TryDecimalToInt(text, value);
}

std::string FormatThousands(int64_t value) {
  // Negating as unsigned also works for the smallest int64_t, which has no positive counterpart.
  std::string digits = std::to_string(value < 0 ? 0 - uint64_t(value) : uint64_t(value));
  std::string out;
  int counted = 0;
  for (size_t i = digits.size(); i-- > 0;) {
    out.insert(out.begin(), digits[i]);
    // The i > 0 test stops a leading comma: 123456 gives 123,456.
    if (++counted % 3 == 0 && i > 0) out.insert(out.begin(), ',');
  }
  return value < 0 ? "-" + out : out;
}

int32_t StrToIntNoBlanks(const std::string& text) {
  std::string compact;
  for (char c : text)
    if (c != ' ') compact += c;
  int32_t value = 0;
  return TryStrToInt(compact, value) ? value : 0;
}

void SplitBarFields(const std::string& text, std::string& first, std::string& second, std::string& third) {
  std::string::size_type bar1 = text.find('|');
  // Without a bar the whole text is the second field. third is assigned only when there are two
  // bars, and further bars stay inside it.
  if (bar1 == std::string::npos) {
    first.clear();
    second = text;
    return;
  }
  std::string::size_type bar2 = text.find('|', bar1 + 1);
  first = text.substr(0, bar1);
  if (bar2 == std::string::npos) {
    second = text.substr(bar1 + 1);
    return;
  }
  second = text.substr(bar1 + 1, bar2 - bar1 - 1);
  third = text.substr(bar2 + 1);
}

// Items count from 1 and a run of separators counts as one. Quotes are dropped but protect
// separators: item 2 of a, "b c" is b c.
std::string NthListItem(const std::string& text, int32_t n, const std::string& defaultItem) {
  std::string item;
  int32_t count = 0;
  bool afterSeparator = true;
  bool quoted = false;
  for (size_t i = 0; i < text.size() && count <= n; ++i) {
    char c = text[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && (c == ' ' || c == ',')) {
      afterSeparator = true;
      continue;
    }
    if (afterSeparator) {
      ++count;
      afterSeparator = false;
    }
    if (count == n) item += c;
  }
  return item.empty() ? defaultItem : item;
}

}  // namespace brm
