// Rounding as the original arithmetic does it, shared by every library.
#pragma once

#include <cmath>
#include <cstdint>

namespace brm {

// Nearest integer, halves to even (the default rounding mode).
inline int32_t Round(double value) { return int32_t(std::nearbyint(value)); }
// Toward zero.
inline int32_t Trunc(double value) { return int32_t(std::trunc(value)); }

// Integer minimum and maximum.
constexpr int32_t Max(int32_t a, int32_t b) { return b > a ? b : a; }
constexpr int32_t Min(int32_t a, int32_t b) { return b < a ? b : a; }

}  // namespace brm
