// The class library's text-to-number conversions, as the program uses them, and a few small text
// routines: thousands separators, bar-separated fields and items of a blank- or comma-separated list.
#pragma once

#include <cstdint>
#include <string>

namespace brm {

// A decimal integer with an optional sign, or a hexadecimal one after "$", "0x" or "0X" (the
// hexadecimal form may use all 32 bits and then wraps to a negative value). No blanks; the value
// must fit in 32 bits. False (and `value` untouched) otherwise.
bool TryStrToInt(const std::string& text, int32_t& value);

// Decimal only: an optional sign and digits, fitting in 32 bits.
bool TryDecimalToInt(const std::string& text, int32_t& value);

// Hexadecimal digits only (no prefix), at most 32 bits.
bool TryHexToInt(const std::string& text, int32_t& value);

// 1234567 gives "1,234,567"; a negative value keeps its sign in front.
std::string FormatThousands(int64_t value);
// Deletes every blank and converts the rest to an integer; 0 when that fails.
int32_t StrToIntNoBlanks(const std::string& text);
// Splits on "|": no bar: first empty, second the text; one bar: first and second; two or more:
// first, second, and third the rest after the second bar. `third` is left alone unless two or more
// bars are found.
void SplitBarFields(const std::string& text, std::string& first, std::string& second, std::string& third);

// The n-th item (from 1) of a list separated by blanks or commas, with double quotes grouping;
// `defaultItem` when there is none.
std::string NthListItem(const std::string& text, int32_t n, const std::string& defaultItem);

}  // namespace brm
