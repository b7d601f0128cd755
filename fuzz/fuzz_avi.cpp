// deps: brm_shared
// corpus: tests/data/avi
// The AVI reader on arbitrary bytes: every frame decoded (forwards and back) and the sound copied out.
#include <cstdint>
#include <vector>

#include "platform/exceptions.h"
#include "shared/avi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brm;
  try {
    auto file = TAviFile::FromMemory(std::vector<uint8_t>(data, data + size));
    TAviFrame frame;
    const int32_t count = std::min(file->FrameCount(), 64);
    for (int32_t n = 0; n < count; ++n) file->GetFrame(n, frame);
    for (int32_t n = count - 1; n >= 0; n -= 3) file->GetFrame(n, frame);
    file->SoundFileData();
    file->ReadAudio(file->AudioTimeToSample(file->VideoSampleToTime(1)), 100);
  } catch (const Exception&) {
  }
  return 0;
}
