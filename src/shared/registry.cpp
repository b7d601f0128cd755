/*
 * Navigates registry keys and reads their values through the one shared store. An object has a
 * root and at most one open key; value reads go to the open key, or to the root when none is open.
 * OpenKeyPath replaces the open key, and CloseOpenKey, which SetRoot and the destructor also use,
 * releases it. ReadIntegerSetting briefly puts a section's key in the open key's place, so that
 * the ordinary value readers work on it.
 */
#include "shared/registry.h"

#include <cstring>
#include <vector>

#include "platform/textconv.h"

namespace brm {

namespace {

TRegistryStore& Store() { return TRegistryStore::Instance(); }

// Only the first "%s" is replaced; a pattern without one comes back unchanged.
std::string Format(const char* pattern, const std::string& name) {
  std::string text = pattern;
  std::string::size_type at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  return text;
}

TRegDataType KindOf(TRegValueType type) {
  switch (type) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_DWORD: return rdInteger;
    case REG_BINARY: return rdBinary;
    default: return rdUnknown;
  }
}

}  // namespace

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() {
  CloseOpenKey();
  if (OwnsRoot) Store().CloseKey(RootHandle);
}

void TRegistry::CloseOpenKey() {
  if (OpenHandle != 0) {
    // Without lazy closing the key is written out first; either way the handle is released.
    if (!LazyClose) Store().FlushKey(OpenHandle);
    Store().CloseKey(OpenHandle);
  }
  // Zeroing the handle makes a second call, such as the destructor's, do nothing.
  OpenHandle = 0;
  OpenPath.clear();
}

void TRegistry::SetRoot(HKEY key) {
  // Setting the same root again keeps the open key, and keeps an owned root from being closed
  // while still in use.
  if (key == RootHandle) return;
  if (OwnsRoot) {
    Store().CloseKey(RootHandle);
    OwnsRoot = false;
  }
  RootHandle = key;
  // The open key was reached from the old root, so it does not outlive the change.
  CloseOpenKey();
}

HKEY TRegistry::BaseFor(const std::string& path, std::string& relative) const {
  if (!path.empty() && path[0] == '\\') {
    relative = path.substr(1);
    return RootHandle;
  }
  relative = path;
  return OpenHandle != 0 ? OpenHandle : RootHandle;
}

bool TRegistry::OpenKeyPath(const std::string& path, bool canCreate) {
  std::string relative;
  HKEY base = BaseFor(path, relative);
  bool absolute = !path.empty() && path[0] == '\\';
  HKEY key = 0;
  int32_t result;
  // An empty relative path means the base key itself, which is opened rather than created.
  if (canCreate && !relative.empty()) {
    result = Store().CreateKey(base, relative, key);
  } else {
    result = Store().OpenKey(base, relative, TRegAccess::Full, key);
    if (result != ERROR_SUCCESS) result = Store().OpenKey(base, relative, TRegAccess::Read, key);
  }
  if (result != ERROR_SUCCESS) return false;
  // Built before CloseOpenKey clears OpenPath: with "A" open, "B" gives "A\B", while "\B" gives
  // "B".
  std::string newPath = (!absolute && OpenHandle != 0) ? OpenPath + "\\" + relative : relative;
  // The old key is closed only now because it may have been the base of the new one; a failed open
  // returns earlier and leaves it open.
  CloseOpenKey();
  OpenHandle = key;
  OpenPath = newPath;
  return true;
}

HKEY TRegistry::OpenSection(const std::string& path) {
  std::string relative;
  HKEY base = BaseFor(path, relative);
  HKEY key = 0;
  if (Store().OpenKey(base, relative, TRegAccess::Full, key) == ERROR_SUCCESS) return key;
  if (Store().OpenKey(base, relative, TRegAccess::Read, key) == ERROR_SUCCESS) return key;
  return 0;
}

bool TRegistry::HasValue(const std::string& name) {
  return Store().QueryValue(OpenHandle != 0 ? OpenHandle : RootHandle, name, nullptr, nullptr) == ERROR_SUCCESS;
}

int32_t TRegistry::ValueSize(const std::string& name) {
  std::vector<uint8_t> data;
  if (Store().QueryValue(OpenHandle != 0 ? OpenHandle : RootHandle, name, nullptr, &data) != ERROR_SUCCESS) return -1;
  return int32_t(data.size());
}

TRegDataType TRegistry::ReadRaw(const std::string& name, void* buffer, int32_t size) {
  std::vector<uint8_t> data;
  TRegValueType type = REG_NONE;
  // The sign is tested before the cast, since a negative size would become a huge size_t and pass
  // the comparison.
  if (Store().QueryValue(OpenHandle != 0 ? OpenHandle : RootHandle, name, &type, &data) != ERROR_SUCCESS || size < 0 ||
      data.size() > size_t(size))
    throw ERegistryException(Format("Failed to get data for '%s'", name));
  if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
  return KindOf(type);
}

std::string TRegistry::ReadText(const std::string& name) {
  int32_t size = ValueSize(name);
  // A missing value (-1) and an empty one (0) both give "", before any check of the type.
  if (size <= 0) return "";
  // The extra zero byte ends text that was stored without a NUL.
  std::vector<char> buffer(size_t(size) + 1, 0);
  TRegDataType kind = ReadRaw(name, buffer.data(), size);
  if (kind != rdString && kind != rdExpandString) throw ERegistryException(Format("Invalid data type for '%s'", name));
  return std::string(buffer.data());
}

TRegIniFile::TRegIniFile(const std::string& path) : BasePath(path) { OpenKeyPath(path, true); }

int32_t TRegIniFile::ReadIntegerSetting(const std::string& section, const std::string& name, int32_t defaultValue) {
  HKEY sectionKey = OpenSection(section);
  if (sectionKey == 0) return defaultValue;
  // The section key stands in for the open key while the value is read.
  struct TSwap {
    TRegIniFile& self;
    HKEY saved;
    HKEY section;
    // Restoring in a destructor covers every return below and the exceptions ReadText can raise.
    ~TSwap() {
      self.OpenHandle = saved;
      TRegistryStore::Instance().CloseKey(section);
    }
  } swap{*this, OpenHandle, sectionKey};
  OpenHandle = sectionKey;
  if (!HasValue(name)) return defaultValue;
  std::string text = ReadText(name);
  int32_t value = 0;
  // "0x1F" passes "1F" on and gives 31; a bare "0x" is too short and goes to the decimal
  // conversion.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    if (TryHexToInt(text.substr(2), value)) return value;
    return defaultValue;
  }
  return TryDecimalToInt(text, value) ? value : defaultValue;
}

}  // namespace brm
