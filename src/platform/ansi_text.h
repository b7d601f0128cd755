// The one-byte code page that stored files use for their texts (Windows-1252, the system's ANSI
// code page of the files this program reads and writes), converted to and from the UTF-8 that
// the program's strings hold.
#pragma once

#include <cstdint>
#include <string>

namespace brm {

// The Unicode code point of one ANSI byte.
uint32_t AnsiToUnicode(uint8_t code);
// UTF-8 of ANSI bytes: every byte is a character (the five bytes the code page leaves unassigned
// keep their own value, as the system's conversion does).
std::string AnsiToUtf8(const std::string& ansi);
// ANSI bytes of UTF-8 text: a character the code page lacks, and a byte that is no valid UTF-8,
// becomes "?".
std::string Utf8ToAnsi(const std::string& utf8);

}  // namespace brm
