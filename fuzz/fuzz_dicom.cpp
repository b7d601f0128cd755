// deps: brm_file_medical
// corpus: dicom tests/data/dicom
// dict: fuzz/dict/dicom.dict
// Feeds arbitrary bytes to the DICOM walker. A header it calls readable must describe samples
// that lie inside the input (or, for RLE, fragments found inside it).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/medical/dicom_header.h"
#include "files/medical/medical_header.h"
#include "files/medical/medical_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brm::MedicalMemorySource source(data, size);
  brm::MedicalHeader header;
  brm::MedicalMessages messages;
  messages.ShowMessage = [](const std::string& text) { (void)text.size(); };
  const bool readable = brm::ReadDicomHeader(source, header, messages);
  if (readable) {
    if (header.RleCompressed) {
      if (header.FragmentOffset <= 0 || int64_t(header.FragmentOffset) > int64_t(size) ||
          int64_t(header.ImageStart) > int64_t(size))
        std::abort();
    } else if (!brm::MedicalSamplesFit(header, int64_t(size))) {
      std::abort();
    }
  }
  return 0;
}
