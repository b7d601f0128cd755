// Rounding as the original arithmetic does it, shared by every library.
#pragma once

#include <cmath>
#include <cstdint>

namespace brm {

// Nearest integer, halves to even (the default rounding mode).
inline int32_t Round(double value) { return int32_t(std::nearbyint(value)); }
// Toward zero.
inline int32_t Trunc(double value) { return int32_t(std::trunc(value)); }

}  // namespace brm
