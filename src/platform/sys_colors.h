// System colours of the class library's TColor values: an index in the low byte with the top
// byte set (clBtnFace = 0x8000000F and friends). They are resolved to concrete colours before any
// drawing; the user-interface layer may install a resolver that reads the desktop's palette.
#pragma once

#include <cstdint>

namespace brm {

using TSysColorResolver = int32_t (*)(int32_t color);
// Installs a resolver (nullptr: the built-in table of the usual light scheme).
void SetSysColorResolver(TSysColorResolver resolver);
// The colour as 0x00BBGGRR (red in the low byte), system colours resolved.
int32_t ColorToRGB(int32_t color);

}  // namespace brm
