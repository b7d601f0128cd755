// deps: brm_platform
// corpus: tests/data/registry
// The settings store reading a damaged settings file: what can be read, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_input_file.h"
#include "platform/registry_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzInputFile file(data, size);
  if (file.Path().empty()) return 0;
  {
    brm::TRegistryStore store;
    store.SetLocation(file.Path());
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
  return 0;
}
