// The editor's settings key; its values are read and written through TSettingsSection.
#pragma once

#include <string>

#include "shared/settings_section.h"

namespace brm {

// The settings key of the editor below HKEY_CURRENT_USER, and its subkey of outside programs.
inline const std::string SettingsKeyPath = "Software\\Morrowvane\\Brightmere4";
inline const std::string ToolsKeyPath = "Software\\Morrowvane\\Brightmere4\\Tools";

// Erases the settings key with every subkey below it; false when there was none.
bool EraseSettingsSection();

}  // namespace brm
