/*
 * Deletes the editor's registry key and flushes the store whether or not that succeeded.
 */
#include "mainwindow/settings_section.h"

namespace brm {

bool EraseSettingsSection() {
  const bool erased = TRegistryStore::Instance().DeleteKey(HKEY_CURRENT_USER, SettingsKeyPath) == ERROR_SUCCESS;
  TRegistryStore::Instance().Flush();
  return erased;
}

}  // namespace brm
