#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "codecs/raster_formats.h"
#include "common/outside_tools.h"
#include "common/sandbox.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

using testing_tools::RunTool;
using testing_tools::SandboxDir;
using testing_tools::WriteFileBytes;

// A 20 x 5 one-plane GEM image using every kind of run: a repeated line, a pattern run, a bit
// string, solid runs of set and clear bytes.
std::vector<uint8_t> GemFile() {
  return {0,    1, 0,    8,    0,    1, 0, 2, 0,    85,   0,    85, 0,    20,
          0,    5, 0,    0,    0xFF, 2, 0, 1, 0xAA, 0x55, 0x80, 1,  0xF0,  // lines 0 and 1
          0x83,                                                            // line 2: three bytes set
          0x03,                                                            // line 3: three bytes clear
          0x80, 3, 0x12, 0x34, 0x56};                                      // line 4
}

TEST(GemReader, ReadsAsTheOutsideToolDoes) {
  const std::filesystem::path dir = std::filesystem::path(SandboxDir()) / "gem";
  std::filesystem::create_directories(dir);
  const std::string img = (dir / "runs.img").string(), pbm = (dir / "runs.pbm").string();
  const std::vector<uint8_t> file = GemFile();
  WriteFileBytes(img, file);
  int status = 0;
  RunTool("gemtopnm '" + img + "' > '" + pbm + "' 2>/dev/null", &status);
  ASSERT_EQ(status, 0);
  const std::vector<uint8_t> theirs = testing_tools::ReadFileBytes(pbm);
  const TRawImage reference = ReadPnmStream(theirs.data(), theirs.size());
  TPictureFacts facts;
  const TRawImage ours = ReadGemStream(file.data(), file.size(), &facts);
  EXPECT_EQ(ours.Width, 20);
  EXPECT_EQ(ours.Height, 5);
  EXPECT_EQ(ours.Pixels, reference.Pixels);
  EXPECT_EQ(facts.DpiX, 299);  // 25400 / 85 microns
  // A pixel by hand: line 4 starts 0x12, so pixel 3 is set (black), pixel 0 clear.
  EXPECT_EQ(ours.Pixels[4 * 20 + 3], 0xFF000000u);
  EXPECT_EQ(ours.Pixels[4 * 20 + 0], 0xFFFFFFFFu);
}

TEST(GemReader, DamageRaises) {
  const std::vector<uint8_t> good = GemFile();
  for (size_t cut = 0; cut < good.size(); ++cut) EXPECT_THROW(ReadGemStream(good.data(), cut), EInvalidGraphic) << cut;
  std::vector<uint8_t> planes = good;
  planes[5] = 4;  // four planes without the extended header's palette
  EXPECT_THROW(ReadGemStream(planes.data(), planes.size()), EInvalidGraphic);
  std::vector<uint8_t> pattern = good;
  pattern[7] = 9;
  EXPECT_THROW(ReadGemStream(pattern.data(), pattern.size()), EInvalidGraphic);
}

}  // namespace
}  // namespace brm
