// The settings section of the file browsers as the browser tests read and write it.
#pragma once

#include <string>

#include "files/browsers/selector_dialog.h"
#include "platform/registry_store.h"
#include "shared/settings_section.h"

namespace brm::selectortest {

inline void ClearSection() { TRegistryStore::Instance().DeleteKey(HKEY_CURRENT_USER, SelectorSettingsPath); }

inline void Store(const std::string& name, const std::string& value) {
  TSettingsSection section(HKEY_CURRENT_USER, SelectorSettingsPath, true);
  section.WriteString(name, value);
}

// The stored text, "<none>" when the value is missing.
inline std::string Stored(const std::string& name) {
  TSettingsSection section(HKEY_CURRENT_USER, SelectorSettingsPath, false);
  return section.ReadString(name, "<none>");
}

}  // namespace brm::selectortest
