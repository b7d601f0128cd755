#include <gtest/gtest.h>

#include <filesystem>

#include "codecs/gif_image.h"
#include "codecs/picture_io.h"
#include "codecs/tif_lzw.h"
#include "codecs/tiff_image.h"
#include "common/outside_tools.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

namespace fs = std::filesystem;

// Files whose headers declare far more than their bytes can hold: each is refused with the
// reader's own message before the declared size is allocated.
TEST(SizeBudget, CrashersAreRefusedBeforeAllocating) {
  InstallLzwCodecs();
  struct Case {
    const char* File;
    const char* Message;  // part of the refusal
  } cases[] = {
      {"gif-huge-screen.gif", "Invalid GIF image"},
      {"tiff-bilevel-16384-one-byte.tif", "Invalid TIFF image"},
      {"tiff-float-tag-overflow.tif", "Invalid TIFF image"},
      {"tiff-huge-picture-tiny-strip.tif", "Invalid TIFF image"},
      {"tiff-huge-tile-on-1x1.tif", "Invalid TIFF image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    std::vector<uint8_t> bytes = testing_tools::ReadFileBytes(fs::path(BRM_TESTDATA) / "crashers" / c.File);
    ASSERT_FALSE(bytes.empty());
    try {
      LoadPictureStream(bytes.data(), bytes.size());
      ADD_FAILURE() << "read";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace brm
