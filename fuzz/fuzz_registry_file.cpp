// deps: brm_platform
// corpus: tests/data/registry
// The settings store reading a damaged settings file: every key of every root walked, every value
// read; what can be read, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_input_file.h"
#include "platform/registry_store.h"

namespace {

void Walk(brm::TRegistryStore& store, brm::HKEY key, int depth) {
  std::vector<std::string> names;
  if (store.EnumValues(key, names) == brm::ERROR_SUCCESS)
    for (const std::string& name : names) {
      brm::TRegValueType type;
      std::vector<uint8_t> value;
      store.QueryValue(key, name, &type, &value);
    }
  if (depth > 64) return;
  std::vector<std::string> keys;
  if (store.EnumKeys(key, keys) != brm::ERROR_SUCCESS) return;
  for (const std::string& name : keys) {
    brm::HKEY sub = 0;
    if (store.OpenKey(key, name, brm::TRegAccess::Read, sub) != brm::ERROR_SUCCESS) continue;
    Walk(store, sub, depth + 1);
    store.CloseKey(sub);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzInputFile file(data, size);
  if (file.Path().empty()) return 0;
  {
    brm::TRegistryStore store;
    store.SetLocation(file.Path());
    for (brm::HKEY root : {brm::HKEY_CLASSES_ROOT, brm::HKEY_CURRENT_USER, brm::HKEY_LOCAL_MACHINE, brm::HKEY_USERS})
      Walk(store, root, 0);
  }
  return 0;
}
