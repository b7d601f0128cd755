// deps: brm_platform
// corpus: tests/data/registry
// The settings store reading a damaged settings file: what can be read, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/registry_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char pattern[] = "/tmp/brm_fuzz_registry_XXXXXX";
  int fd = mkstemp(pattern);
  if (fd < 0) return 0;
  if (write(fd, data, size) != ssize_t(size)) {
    close(fd);
    unlink(pattern);
    return 0;
  }
  close(fd);
  {
    brm::TRegistryStore store;
    store.SetLocation(pattern);
    brm::HKEY key = 0;
    std::vector<std::string> names;
    if (store.OpenKey(brm::HKEY_CURRENT_USER, "Software\\Morrowvane", brm::TRegAccess::Read, key) == brm::ERROR_SUCCESS) {
      store.EnumValues(key, names);
      for (const std::string& name : names) {
        brm::TRegValueType type;
        std::vector<uint8_t> value;
        store.QueryValue(key, name, &type, &value);
      }
      store.CloseKey(key);
    }
  }
  unlink(pattern);
  return 0;
}
