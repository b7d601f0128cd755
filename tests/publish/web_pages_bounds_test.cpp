// Thumbnail names of pictures given without a folder: the extension is still found and taken in
// capitals after "_Thumb".
#include <gtest/gtest.h>

#include "publish/web/web_pages.h"

namespace brm {
namespace {

TEST(ThumbnailNameBounds, ANameWithoutAFolderKeepsItsExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.jpg", "a_Thumb.JPG"},
      {"a.b.gif", "a.b_Thumb.GIF"},
      {"noext", "noext_Thumb"},
      {"/a.jpg", "/a_Thumb.JPG"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ThumbnailFileName(in), out) << in;
}

}  // namespace
}  // namespace brm
