// System colours from the desktop's palette: the resolver the start-up installs into the
// platform's colour table.
#pragma once

#include <cstdint>

namespace brm {

// The system colour (index in the low byte) as 0x00BBGGRR from the application's palette.
int32_t DesktopSysColor(int32_t color);
// Installs DesktopSysColor as the platform's resolver.
void InstallDesktopColors();

}  // namespace brm
