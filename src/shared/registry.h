// Reading-only registry classes that open keys also for a user who may only read them: when full
// access to a key is refused, the key is opened for reading instead. Integers are stored as text,
// decimal or hexadecimal after "0x".
#pragma once

#include <cstdint>
#include <string>

#include "platform/exceptions.h"
#include "platform/registry_store.h"

namespace brm {

class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

// Value kinds as these classes report them.
enum TRegDataType { rdUnknown = 0, rdString = 1, rdExpandString = 2, rdInteger = 3, rdBinary = 4 };

class TRegistry {
 public:
  TRegistry();
  virtual ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  HKEY RootHandle = HKEY_CURRENT_USER;
  HKEY OpenHandle = 0;
  std::string OpenPath;
  bool OwnsRoot = false;
  bool LazyClose = true;

  void CloseOpenKey();
  void SetRoot(HKEY key);
  // A path beginning with "\" is taken below the root, any other below the open key (or the root
  // when none is open). canCreate makes missing keys.
  bool OpenKeyPath(const std::string& path, bool canCreate);
  // Opens the key `path` (full access, else read access) without changing the open key; 0 when it
  // cannot be opened. The caller closes the handle.
  HKEY OpenSection(const std::string& path);
  bool HasValue(const std::string& name);
  int32_t ValueSize(const std::string& name);
  // The text up to its first NUL; raises "Invalid data type for '%s'" for a value that is no text.
  std::string ReadText(const std::string& name);
  // Copies the value (at most `size` bytes) into `buffer`; raises "Failed to get data for '%s'"
  // when it cannot be read or does not fit.
  TRegDataType ReadRaw(const std::string& name, void* buffer, int32_t size);

 protected:
  HKEY BaseFor(const std::string& path, std::string& relative) const;
};

class TRegIniFile : public TRegistry {
 public:
  explicit TRegIniFile(const std::string& path);
  std::string BasePath;
  // The integer stored as text in the value `name` of the sub-key `section`; `defaultValue` when
  // the key or value is missing or the text is no integer.
  int32_t ReadIntegerSetting(const std::string& section, const std::string& name, int32_t defaultValue);
};

}  // namespace brm
