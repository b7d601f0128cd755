// Shared pieces of the medical header tests: a recorder of the messages a user would see, byte
// buffers with big- and little-endian writers, and a scratch folder.
#pragma once

#include "common/outside_tools.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/medical/medical_header.h"
#include "files/medical/medical_source.h"

namespace brm::testing_medical {

// Messages hands out callbacks that capture this, so the log must stay alive and at the same
// address for as long as those callbacks may run. Set answerOk before the code under test asks; it
// is read at each question.
struct MessageLog {
  std::vector<std::string> shown;
  std::vector<std::string> asked;
  bool answerOk = true;

  MedicalMessages Messages() {
    MedicalMessages m;
    m.ShowMessage = [this](const std::string& text) { shown.push_back(text); };
    m.AskOkAbort = [this](const std::string& text) {
      asked.push_back(text);
      return answerOk;
    };
    return m;
  }
};

class Bytes {
 public:
  explicit Bytes(size_t size = 0) : data(size, 0) {}
  std::vector<uint8_t> data;

  // Grows but never shrinks, and fills new bytes with zero, so fields can be written in any order
  // and gaps read as zero.
  void Grow(size_t end) {
    if (data.size() < end) data.resize(end, 0);
  }
  void Text(size_t at, const std::string& s) {
    Grow(at + s.size());
    std::memcpy(data.data() + at, s.data(), s.size());
  }
  void BE16(size_t at, uint32_t v) { Put(at, v, 2, false); }
  void BE32(size_t at, uint32_t v) { Put(at, v, 4, false); }
  void LE16(size_t at, uint32_t v) { Put(at, v, 2, true); }
  void LE32(size_t at, uint32_t v) { Put(at, v, 4, true); }
  void BEF32(size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put(at, v, 4, false);
  }
  void BEF64(size_t at, double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    Grow(at + 8);
    for (int i = 0; i < 8; ++i) data[at + i] = uint8_t(v >> (56 - 8 * i));
  }
  // Bits of v above the width are dropped. For 0x1234 in two bytes, big-endian stores 12 34 and
  // little-endian stores 34 12.
  void Put(size_t at, uint64_t v, int width, bool littleEndian) {
    Grow(at + width);
    for (int i = 0; i < width; ++i) data[at + i] = uint8_t(v >> (littleEndian ? 8 * i : 8 * (width - 1 - i)));
  }
  // Passes the buffer's present address and length. A later write that grows data can move it, so
  // take the source after the last write.
  MedicalMemorySource Source() const { return MedicalMemorySource(data.data(), data.size()); }
};

using testing_tools::ReadFileBytes;
using testing_tools::WriteFileBytes;

inline void WriteFileText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A folder of its own for one test, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brm-medical-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then holds the real name. On failure
    // path_ stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace brm::testing_medical
