/*
 * Wraps one key of the registry store as typed values. The constructor tries to obtain a handle
 * and the destructor gives it back; in between, a handle of 0 marks a key that is not open, which
 * each reader and writer copes with. Integers and booleans are layered on the text calls, so the
 * check of the stored type sits in ReadText alone.
 */
#include "shared/settings_section.h"

#include "platform/textconv.h"

namespace brm {

namespace {
TRegistryStore& SettingsStore() { return TRegistryStore::Instance(); }
}  // namespace

TSettingsSection::TSettingsSection(HKEY root, const std::string& path, bool create) {
  HKEY key = 0;
  const int32_t result =
      create ? SettingsStore().CreateKey(root, path, key) : SettingsStore().OpenKey(root, path, TRegAccess::Full, key);
  // Without create, a key that refuses full access is tried again for reading, so its values stay
  // readable.
  if (result == ERROR_SUCCESS) {
    key_ = key;
  } else if (!create && SettingsStore().OpenKey(root, path, TRegAccess::Read, key) == ERROR_SUCCESS) {
    key_ = key;
  }
}

TSettingsSection::~TSettingsSection() {
  if (key_ != 0) SettingsStore().CloseKey(key_);
}

bool TSettingsSection::ReadText(const std::string& name, std::string& text) {
  if (key_ == 0) return false;
  TRegValueType type = REG_NONE;
  std::vector<uint8_t> data;
  if (SettingsStore().QueryValue(key_, name, &type, &data) != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  // The stored bytes may lack a closing zero, so the scan also stops at their end: '1','2',0 and
  // '1','2' both give "12".
  size_t length = 0;
  while (length < data.size() && data[length] != 0) ++length;
  text.assign(reinterpret_cast<const char*>(data.data()), length);
  return true;
}

std::string TSettingsSection::ReadString(const std::string& name, const std::string& defaultValue) {
  std::string text;
  return ReadText(name, text) ? text : defaultValue;
}

int32_t TSettingsSection::ReadInteger(const std::string& name, int32_t defaultValue) {
  std::string text;
  int32_t value = 0;
  if (ReadText(name, text) && TryStrToInt(text, value)) return value;
  return defaultValue;
}

bool TSettingsSection::ReadBool(const std::string& name, bool defaultValue) {
  // The default travels as 1 or 0, so a missing value returns it unchanged.
  return ReadInteger(name, defaultValue ? 1 : 0) != 0;
}

bool TSettingsSection::WriteString(const std::string& name, const std::string& value) {
  return key_ != 0 && SettingsStore().SetString(key_, name, value) == ERROR_SUCCESS;
}

bool TSettingsSection::WriteInteger(const std::string& name, int32_t value) {
  return WriteString(name, std::to_string(value));
}

bool TSettingsSection::WriteBool(const std::string& name, bool value) { return WriteString(name, value ? "1" : "0"); }

std::vector<std::string> TSettingsSection::ValueNames() {
  std::vector<std::string> names;
  if (key_ != 0) SettingsStore().EnumValues(key_, names);
  return names;
}

}  // namespace brm
