// deps: brm_file_medical
// corpus: tests/data/seeds/medical_file
// dict: fuzz/dict/dicom.dict
// The medical header entry on a file on disk, as the image opener calls it, with the data-file
// resolution of the text headers: the input's first byte picks the header's name and size, the
// rest is the header. Sizes 1 to 3 give the exact sizes of the Picker (256 and 512) and Somatom
// files, the rest of the file zero, so that their readers are reached from short inputs. Beside
// the header lie sample files "SCAN.IMG" and "scan.rec" for a header to name.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/medical/medical_header.h"
#include "fuzz_input_folder.h"

namespace {

struct TLayout {
  const char* Name;
  off_t Size;  // 0: the input's own size
};

const TLayout kLayouts[] = {
    {"scan.hdr", 0}, {"scan.ima", 139264}, {"scan.img", 530432}, {"scan.ima", 532480}, {"scan.par", 0},
};

bool WriteFile(const std::string& path, const uint8_t* data, size_t size, off_t total) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (total > 0 && size > size_t(total)) size = size_t(total);
  bool ok = size == 0 || ::write(fd, data, size) == ssize_t(size);
  if (ok && total > 0) ok = ::ftruncate(fd, total) == 0;  // the rest reads as zeros
  ::close(fd);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const TLayout& layout = kLayouts[data[0] % (sizeof kLayouts / sizeof kLayouts[0])];
  TFuzzFolder folder;
  if (folder.Path().empty()) return 0;
  const std::string header = folder.Path() + "/" + layout.Name;
  if (!WriteFile(header, data + 1, size - 1, layout.Size)) return 0;
  static const uint8_t kSamples[4] = {1, 2, 3, 4};
  if (!WriteFile(folder.Path() + "/SCAN.IMG", kSamples, sizeof kSamples, 65536) ||
      !WriteFile(folder.Path() + "/scan.rec", kSamples, sizeof kSamples, 4096))
    return 0;
  std::string fileName = header;
  brm::MedicalHeader h;
  brm::MedicalMessages messages;
  messages.ShowMessage = [](const std::string& text) { (void)text.size(); };
  messages.AskOkAbort = [](const std::string& text) { return text.size() % 2 == 0; };
  const bool readable = brm::ReadMedicalHeader(fileName, h, messages);
  // A header that names another file names one beside it whose first slice lies inside it.
  if (readable && fileName != header) {
    std::error_code ec;
    const auto sampleSize = std::filesystem::file_size(fileName, ec);
    if (ec || fileName.rfind(folder.Path() + "/", 0) != 0 || !brm::MedicalSamplesFit(h, int64_t(sampleSize)))
      std::abort();
  }
  return 0;
}
