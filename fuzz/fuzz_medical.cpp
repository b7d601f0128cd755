// deps: brm_file_medical
// corpus: dicom tests/data/dicom tests/data/medical
// dict: fuzz/dict/dicom.dict
// Feeds arbitrary bytes to the medical header entry, which picks the reader by the content. When
// the samples are in the input itself, a readable header must place them inside it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/medical/medical_header.h"
#include "files/medical/medical_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brm::MedicalMemorySource source(data, size);
  brm::MedicalHeader header;
  brm::MedicalMessages messages;
  messages.ShowMessage = [](const std::string& text) { (void)text.size(); };
  messages.AskOkAbort = [](const std::string& text) { return text.size() % 2 == 0; };
  const std::string original = "/nonexistent/fuzz/input.img";
  std::string fileName = original;
  const bool readable = brm::ReadMedicalHeader(source, fileName, header, messages);
  if (readable && fileName == original && (header.ImageStart < 0 || int64_t(header.ImageStart) > int64_t(size)))
    std::abort();
  return 0;
}
