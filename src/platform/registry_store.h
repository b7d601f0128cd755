// The settings store in place of the system registry: a tree of keys under a few root keys, each
// key holding typed values (text, expandable text, 32-bit integer, bytes). Key and value names are
// found without regard to case and keep the case they were made with.
//
// The store lives in one file per user, $BRM_REGISTRY_FILE or <XDG config>/brightmere/registry,
// loaded at first use and rewritten atomically (new file, then rename) when a changed key is
// flushed or closed and when the program ends. Tests point it elsewhere with SetLocation or the
// environment variable so that they never touch the user's settings.
//
// Calls answer with the platform's result codes (0 success, 2 not found, 5 access denied, ...).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace brm {

using HKEY = uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

// Value kinds, numbered as the platform numbers them.
enum TRegValueType : uint32_t { REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4 };

enum class TRegAccess { Read, Full };

constexpr int32_t ERROR_SUCCESS = 0;
constexpr int32_t ERROR_FILE_NOT_FOUND = 2;
constexpr int32_t ERROR_ACCESS_DENIED = 5;
constexpr int32_t ERROR_INVALID_HANDLE = 6;
constexpr int32_t ERROR_WRITE_FAULT = 29;
constexpr int32_t ERROR_INVALID_PARAMETER = 87;
constexpr int32_t ERROR_KEY_DELETED = 1018;

class TRegistryStore {
 public:
  // The one store of the program.
  static TRegistryStore& Instance();

  // $BRM_REGISTRY_FILE when set, else <XDG config>/brightmere/registry.
  static std::string DefaultLocation();

  TRegistryStore();
  ~TRegistryStore();  // writes pending changes
  TRegistryStore(const TRegistryStore&) = delete;
  TRegistryStore& operator=(const TRegistryStore&) = delete;

  // Writes pending changes to the current file, forgets every key and open handle, and takes its
  // keys from `file` at the next call.
  void SetLocation(const std::string& file);
  std::string Location() const;

  // Opens (making every missing level) the key `path` ("\"-separated, below `base`) with full access.
  int32_t CreateKey(HKEY base, const std::string& path, HKEY& result);
  // Opens an existing key. Full access to a key marked read-only is refused (5).
  int32_t OpenKey(HKEY base, const std::string& path, TRegAccess access, HKEY& result);
  int32_t CloseKey(HKEY key);
  int32_t FlushKey(HKEY key);

  // `data` receives the value's bytes (a text value ends with its NUL); either pointer may be null.
  int32_t QueryValue(HKEY key, const std::string& name, TRegValueType* type, std::vector<uint8_t>* data);
  int32_t SetValue(HKEY key, const std::string& name, TRegValueType type, const std::vector<uint8_t>& data);
  int32_t DeleteValue(HKEY key, const std::string& name);
  // Deletes the key `path` below `base` with everything below it.
  int32_t DeleteKey(HKEY base, const std::string& path);

  int32_t EnumKeys(HKEY key, std::vector<std::string>& names);
  int32_t EnumValues(HKEY key, std::vector<std::string>& names);

  // Marks a key as one the user may only read (kept in the file).
  int32_t SetKeyReadOnly(HKEY base, const std::string& path, bool readOnly);

  // Writes the file now when anything changed; false when it could not be written.
  bool Flush();

  // Typed helpers over QueryValue and SetValue.
  int32_t SetString(HKEY key, const std::string& name, const std::string& text, TRegValueType type = REG_SZ);
  int32_t SetInteger(HKEY key, const std::string& name, uint32_t value);
  int32_t SetBinary(HKEY key, const std::string& name, const std::vector<uint8_t>& data);

  struct Node;

 private:
  struct Handle;
  void EnsureLoadedLocked();
  Node* RootLocked(HKEY root);
  Node* ResolveLocked(HKEY key, TRegAccess* access, int32_t& error);
  bool SaveLocked();
  void LoadLocked();
  void ResetLocked();

  mutable std::recursive_mutex mutex_;
  std::string location_;
  bool loaded_ = false;
  bool dirty_ = false;
  std::vector<std::unique_ptr<Node>> roots_;
  std::vector<std::unique_ptr<Handle>> handles_;
  HKEY nextHandle_ = 0x1000;
};

// ASCII case folding used for every key and value name.
std::string RegFoldName(const std::string& name);

}  // namespace brm
