/*
 * Checks on literal paths how a name and its extension are cut out of a path, and how extensions
 * are swapped, changed in case and looked up in a list.
 */
#include <gtest/gtest.h>

#include "platform/file_names.h"

namespace brm {
namespace {

TEST(FileNames, ExtensionsComeFromTheNamePartOnly) {
  struct Case {
    const char* path;
    const char* ext;
    const char* upper;
    const char* name;
  };
  // The dot in "b.c" belongs to a folder, so "/a/b.c/photo" has no extension, while a lone final
  // dot counts as one.
  for (const Case c : {Case{"/a/b.c/photo.Jpg", ".Jpg", ".JPG", "photo.Jpg"}, Case{"/a/b.c/photo", "", "", "photo"},
                       Case{"pic.", ".", ".", "pic."}, Case{"archive.tar.gz", ".gz", ".GZ", "archive.tar.gz"},
                       Case{"/x/.hidden", ".hidden", ".HIDDEN", ".hidden"}, Case{"", "", "", ""}}) {
    EXPECT_EQ(FileExtension(c.path), c.ext) << c.path;
    EXPECT_EQ(UpperExtension(c.path), c.upper) << c.path;
    EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
  }
}

TEST(FileNames, ReplaceExtensionKeepsTheFolderDots) {
  EXPECT_EQ(ReplaceExtension("/a.b/pic.bmp", ".PNG"), "/a.b/pic.PNG");
  EXPECT_EQ(ReplaceExtension("/a.b/pic", ".png"), "/a.b/pic.png");
  EXPECT_EQ(ReplaceExtension("/a.b/pic.bmp", ""), "/a.b/pic");
}

TEST(FileNames, AnEmptyExtensionIsInNoList) {
  EXPECT_TRUE(ExtensionInList(".PS", ".PSP.CUT.RGB"));
  EXPECT_TRUE(ExtensionInList(".RGB", ".PSP.CUT.RGB"));
  // A plain substring search finds an empty string at position 0, so this case needs its own
  // refusal.
  EXPECT_FALSE(ExtensionInList("", ".PSP.CUT.RGB"));
  EXPECT_FALSE(ExtensionInList(".BMP", ".PSP.CUT.RGB"));
  EXPECT_EQ(UpperText("aBc9ä"), std::string("ABC9ä"));
  EXPECT_EQ(LowerText("AbC"), "abc");
}

}  // namespace
}  // namespace brm
