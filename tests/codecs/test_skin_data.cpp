#include "codecs/skin_data.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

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

// A name that is no regular file is never opened: a named pipe in the skin's folder gives an
// empty picture and does not hold up the load waiting for a writer, even when a writer stands
// by with a whole picture to send.
TEST(SkinData, APipeNamedByTheListIsNotRead) {
  test::TTempDir folder;
  const std::string pipe = folder / "pipe.png";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage face(2, 2, QImage::Format_RGB32);
    face.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(face.save(&buffer, "PNG"));
  }
  test::WriteFile(folder / "pictures.lst", "pipe.png\n");
  // The writer waits for a reader, sends the picture and ends the stream. A write to a pipe whose
  // reader left fails rather than stopping the program.
  struct sigaction ignore = {};
  struct sigaction previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  std::thread writer([&] {
    const int fd = ::open(pipe.c_str(), O_WRONLY);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t n = ::write(fd, png.constData(), size_t(png.size()));
    ::close(fd);
  });
  TSkinData skin;
  const bool loaded = skin.LoadFromFolder(folder.Path());
  // Lets the writer go when the load did not open the pipe.
  const int release = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  if (release >= 0) ::close(release);
  sigaction(SIGPIPE, &previous, nullptr);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(skin.PictureCount(), 1);
  EXPECT_TRUE(skin.Picture(0).isNull());
}

// A folder without a picture list is no skin: loading it says so and leaves the skin empty, also
// after a skin was loaded before.
TEST(SkinData, AFolderWithoutAPictureListIsNoSkin) {
  test::TTempDir folder;
  QImage face(2, 2, QImage::Format_RGB32);
  face.fill(qRgb(1, 2, 3));
  ASSERT_TRUE(face.save(QString::fromStdString(folder / "face.png"), "PNG"));
  test::WriteFile(folder / "pictures.lst", "face.png\n");
  TSkinData skin;
  ASSERT_TRUE(skin.LoadFromFolder(folder.Path()));
  ASSERT_EQ(skin.PictureCount(), 1);
  std::filesystem::remove(folder / "pictures.lst");
  test::WriteFile(folder / "colors.lst", "Background = #0A0B0C\n");
  EXPECT_FALSE(skin.LoadFromFolder(folder.Path()));
  EXPECT_EQ(skin.PictureCount(), 0);
  EXPECT_EQ(skin.Color("Background", -1), -1);
}

}  // namespace
}  // namespace brm
