/*
 * Converts between one-byte text and UTF-8 one character at a time by way of code points, with a
 * small table for the range where byte and code point can differ. The way to UTF-8 has no failing
 * input; the way back writes a question mark for malformed bytes and for characters without a
 * one-byte code.
 */
#include "platform/ansi_text.h"

#include <array>

namespace brm {

namespace {

// Windows-1252 codes 0x80 to 0x9F; every other byte is its own code point.
constexpr std::array<uint16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are enough, since the code points passed in all lie below 0x10000: 0x20AC becomes E2
// 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Returns -1 when there is no match. U+0081 is found in the table, but U+0080 is not and gives -1.
int UnicodeToAnsi(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == cp) return int(0x80 + i);
  return -1;
}

}  // namespace

uint32_t AnsiToUnicode(uint8_t code) { return code >= 0x80 && code < 0xA0 ? kHigh[code - 0x80] : code; }

std::string AnsiToUtf8(const std::string& ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (char c : ansi) AppendUtf8(out, AnsiToUnicode(uint8_t(c)));
  return out;
}

std::string Utf8ToAnsi(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t b = uint8_t(utf8[i]);
    uint32_t cp = 0;
    // The number of continuation bytes that must follow the lead byte.
    size_t n = 0;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      n = 1;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      n = 2;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      n = 3;
    } else {
      out += '?';
      ++i;
      continue;
    }
    bool valid = i + n < utf8.size();  // the whole sequence lies in the text
    for (size_t k = 1; valid && k <= n; ++k) {
      const uint8_t c = uint8_t(utf8[i + k]);
      if ((c & 0xC0) != 0x80)
        valid = false;
      else
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms are no valid UTF-8 either.
    if (valid && ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000))) valid = false;
    if (!valid) {
      out += '?';
      // Skips one byte only, so that a good character behind a broken lead survives: C3 41 gives
      // "?A".
      ++i;
      continue;
    }
    const int a = UnicodeToAnsi(cp);
    // A well-formed character costs a single "?" here, however many bytes it took.
    out += a < 0 ? '?' : char(a);
    i += n + 1;
  }
  return out;
}

}  // namespace brm
