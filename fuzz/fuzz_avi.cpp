// deps: brm_shared
// corpus: tests/data/avi
// The AVI reader on arbitrary bytes: every frame decoded (forwards and back) and the sound copied out.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codecs/avi_file.h"
#include "platform/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brm;
  try {
    auto file = TAviFile::FromMemory(std::vector<uint8_t>(data, data + size));
    TAviFrame frame;
    const int32_t count = std::min(file->FrameCount(), 64);
    // Every frame read hands out a whole copy of the frame, and a single end-of-picture code fills
    // any RLE frame, so a short input may declare frames of many millions of pixels: the walks
    // read at most kWalkPixels pixels (a frame forwards and one backwards always).
    constexpr int64_t kWalkPixels = int64_t(1) << 24;
    const TAviVideoFormat& format = file->VideoFormat();
    const int64_t framePixels = std::max<int64_t>(1, int64_t(format.biWidth) * std::abs(int64_t(format.biHeight)));
    const int64_t reads = std::max<int64_t>(2, kWalkPixels / framePixels);
    const int64_t backward = std::max<int64_t>(1, reads / 4), forward = std::max<int64_t>(1, reads - backward);
    for (int32_t n = 0; n < count && n < forward; ++n) file->GetFrame(n, frame);
    int64_t back = 0;
    for (int32_t n = count - 1; n >= 0 && back < backward; n -= 3, ++back) file->GetFrame(n, frame);
    file->SoundFileData();
    file->ReadAudio(file->AudioTimeToSample(file->VideoSampleToTime(1)), 100);
  } catch (const Exception&) {
  }
  return 0;
}
