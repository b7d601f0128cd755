// deps: brm_shared
// corpus: tests/data/language
// The language-file reader on arbitrary bytes: entries, or its error, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "codecs/language_file.h"
#include "platform/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brm::TLanguageFile file;
  try {
    file.LoadFromText(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const brm::EInOutError&) {
  }
  return 0;
}
