// A private world for one main-window test: the user's folders, the work folder, the runtime
// folder and the settings store all live in a temporary folder removed afterwards.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/test_util.h"
#include "mainwindow/settings_section.h"
#include "platform/registry_store.h"

namespace brm::test {

// Builds the private folders and points five environment variables and the process-wide registry
// store at them; the destructor puts both back. Code that reads a folder variable or the store
// must therefore start after this object is built and finish before it is destroyed. The static
// helpers work on whatever location the store has at that moment, so they touch the private
// settings only while an instance is alive.
class TMainWindowEnv {
 public:
  TMainWindowEnv() : root_(dir_.Path()) {
    for (const char* sub : {"config", "data", "cache", "work", "runtime"})
      std::filesystem::create_directory(root_ + "/" + sub);
    // The XDG rules want the runtime folder open to its owner alone, while create_directory leaves
    // the mode to the umask.
    chmod((root_ + "/runtime").c_str(), 0700);
    chmod((root_ + "/work").c_str(), 0700);
    Set("XDG_CONFIG_HOME", root_ + "/config");
    Set("XDG_DATA_HOME", root_ + "/data");
    Set("XDG_CACHE_HOME", root_ + "/cache");
    Set("BRM_WORK_DIR", root_ + "/work");
    Set("XDG_RUNTIME_DIR", root_ + "/runtime");
    TRegistryStore::Instance().SetLocation(root_ + "/registry");
  }
  ~TMainWindowEnv() {
    // The destructor's body runs before the members are destroyed, so the store has left the
    // folder by the time dir_ goes.
    TRegistryStore::Instance().SetLocation(TRegistryStore::DefaultLocation());
    // Entries are restored in the order they were recorded, which is right as long as each name is
    // set once.
    for (auto& [name, value] : saved_) {
      if (value.first) {
        // A variable that was set but empty comes back as empty; one that was not set at all is
        // removed.
        setenv(name.c_str(), value.second.c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  TMainWindowEnv(const TMainWindowEnv&) = delete;
  TMainWindowEnv& operator=(const TMainWindowEnv&) = delete;

  const std::string& Root() const { return root_; }
  std::string WorkDir() const { return root_ + "/work"; }
  std::string DataHome() const { return root_ + "/data"; }
  std::string operator/(const std::string& name) const { return root_ + "/" + name; }

  // Puts a text value into the settings section (or another key).
  static void PutText(const std::string& name, const std::string& text, const std::string& key = SettingsKeyPath) {
    TRegistryStore& store = TRegistryStore::Instance();
    HKEY k = 0;
    store.CreateKey(HKEY_CURRENT_USER, key, k);
    store.SetString(k, name, text);
    store.CloseKey(k);
  }
  static void PutNumber(const std::string& name, uint32_t value) {
    TRegistryStore& store = TRegistryStore::Instance();
    HKEY k = 0;
    store.CreateKey(HKEY_CURRENT_USER, SettingsKeyPath, k);
    store.SetInteger(k, name, value);
    store.CloseKey(k);
  }
  // The names of the section's values as stored (their case kept); empty when there is no section.
  static std::vector<std::string> StoredNames() {
    TSettingsSection section(HKEY_CURRENT_USER, SettingsKeyPath, false);
    return section.ValueNames();
  }
  static bool SectionExists() { return TSettingsSection(HKEY_CURRENT_USER, SettingsKeyPath, false).IsOpen(); }
  // The stored value and its type; false when missing.
  static bool Stored(const std::string& name, std::string& text, TRegValueType* type = nullptr) {
    TRegistryStore& store = TRegistryStore::Instance();
    HKEY k = 0;
    if (store.OpenKey(HKEY_CURRENT_USER, SettingsKeyPath, TRegAccess::Read, k) != ERROR_SUCCESS) return false;
    std::vector<uint8_t> data;
    TRegValueType t = REG_NONE;
    const bool found = store.QueryValue(k, name, &t, &data) == ERROR_SUCCESS;
    store.CloseKey(k);
    if (!found) return false;
    while (!data.empty() && data.back() == 0) data.pop_back();
    // The loop above cuts trailing zero bytes whatever the type, so a text stored with its
    // terminator equals a plain literal, and binary data ending in zeros comes back shorter.
    text.assign(data.begin(), data.end());
    if (type) *type = t;
    return true;
  }

  static void Touch(const std::string& path, const std::string& bytes = "") {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }

 private:
  void Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied before setenv runs, because setenv may invalidate the pointer getenv
    // returned.
    saved_.emplace_back(name, std::make_pair(old != nullptr, old ? std::string(old) : std::string()));
    setenv(name.c_str(), value.c_str(), 1);
  }
  // Declared before root_, which is initialised from its path.
  TTempDir dir_;
  std::string root_;
  // Name, then whether the variable was set before, then its former value.
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

}  // namespace brm::test
