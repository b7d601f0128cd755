// The class library's text-to-number conversions, as the shared code uses them.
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

}  // namespace brm
