#include "codecs/skin_data.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "common/test_util.h"

namespace brm {
namespace {

// Each listed name is the file read, whole: a picture whose suffix misnames its format is still
// read from its bytes, while a bare name is not completed with a suffix and a folder or a
// missing file gives an empty picture in its place.
TEST(SkinData, PicturesAreTheFilesNamedWhole) {
  test::TTempDir folder;
  QImage face(3, 2, QImage::Format_RGB32);
  face.fill(qRgb(10, 200, 37));
  ASSERT_TRUE(face.save(QString::fromStdString(folder / "face.png"), "PNG"));
  ASSERT_TRUE(face.save(QString::fromStdString(folder / "misnamed.bmp"), "PNG"));
  ASSERT_TRUE(face.save(QString::fromStdString(folder / "bare.png"), "PNG"));
  std::filesystem::create_directory(folder / "folder.png");
  test::WriteFile(folder / "pictures.lst", "face.png\nmisnamed.bmp\nbare\nfolder.png\nmissing.png\n");
  test::WriteFile(folder / "colors.lst", "Background = #0A0B0C\n");
  TSkinData skin;
  ASSERT_TRUE(skin.LoadFromFolder(folder.Path()));
  ASSERT_EQ(skin.PictureCount(), 5);
  const struct {
    int32_t Index;
    bool Read;
  } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, false}};
  for (const auto& c : cases) {
    const QImage picture = skin.Picture(c.Index);
    EXPECT_EQ(!picture.isNull(), c.Read) << c.Index;
    if (c.Read) {
      EXPECT_EQ(picture.size(), QSize(3, 2)) << c.Index;
      EXPECT_EQ(picture.pixel(2, 1), qRgb(10, 200, 37)) << c.Index;
    }
  }
  EXPECT_EQ(skin.Color("Background", 0), 0x0C0B0A);
}

}  // namespace
}  // namespace brm
