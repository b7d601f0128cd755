// deps: brm_file_medical
// corpus: tests/data/seeds/medical_file
// dict: fuzz/dict/dicom.dict
// The medical header entry on a file on disk, as the image opener calls it, with the data-file
// resolution of the text headers: the input's first byte picks the header's name and size, the
// rest is the header. Sizes 1 to 3 give the exact sizes of the Picker (139264 and 532480) and
// Somatom (530432) files, the rest of the file zero, with the mark of their reader put in, so that
// short inputs reach those readers (which read only their headers) rather than walking half a
// megabyte of zeros as DICOM elements or as a text line. The other readers see their inputs at
// their own sizes. Beside the header lie sample files "SCAN.IMG" and "scan.rec" for a header to
// name; they are written once, and the header is removed after every run, so that nothing of one
// input is left for the next.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/medical/medical_header.h"
#include "fuzz_input_folder.h"

namespace {

struct TLayout {
  const char* Name;
  off_t Size;        // 0: the input's own size
  off_t MarkAt;      // where Mark is written over the header
  const char* Mark;  // nullptr: none
};

const TLayout kLayouts[] = {
    {"scan.hdr", 0, 0, nullptr},     {"scan.ima", 139264, 0, "*** "}, {"scan.img", 530432, 281, "SOMATOM"},
    {"scan.ima", 532480, 0, "*** "}, {"scan.par", 0, 0, nullptr},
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

// The folder of the runs, with the sample files; empty when it cannot be made.
const std::string& SampleFolder() {
  static TFuzzFolder folder;
  static const bool written = [] {
    static const uint8_t kSamples[4] = {1, 2, 3, 4};
    return !folder.Path().empty() && WriteFile(folder.Path() + "/SCAN.IMG", kSamples, sizeof kSamples, 65536) &&
           WriteFile(folder.Path() + "/scan.rec", kSamples, sizeof kSamples, 4096);
  }();
  static const std::string none;
  return written ? folder.Path() : none;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const TLayout& layout = kLayouts[data[0] % (sizeof kLayouts / sizeof kLayouts[0])];
  const std::string& folder = SampleFolder();
  if (folder.empty()) return 0;
  // The header's bytes with the reader's mark put in (reused across runs).
  static std::vector<uint8_t> bytes;
  bytes.assign(data + 1, data + size);
  if (layout.Mark) {
    const size_t at = size_t(layout.MarkAt), n = std::strlen(layout.Mark);
    if (bytes.size() < at + n) bytes.resize(at + n);
    std::memcpy(bytes.data() + at, layout.Mark, n);
  }
  const std::string header = folder + "/" + layout.Name;
  if (!WriteFile(header, bytes.data(), bytes.size(), layout.Size)) {
    ::unlink(header.c_str());
    return 0;
  }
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
    if (ec || fileName.rfind(folder + "/", 0) != 0 || !brm::MedicalSamplesFit(h, int64_t(sampleSize))) std::abort();
  }
  ::unlink(header.c_str());
  return 0;
}
