// libtiff is loaded by the first TIFF read or write. When it cannot be loaded, every TIFF read and
// write raises a clear error the caller reports, as it reports a damaged file, and nothing is
// written; the tests point the loader at a missing file and at a library that is not libtiff.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "codecs/format_table.h"
#include "codecs/picture_io.h"
#include "codecs/picture_params.h"
#include "codecs/tiff_image.h"
#include "codecs/tiff_io.h"
#include "common/sandbox.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

namespace fs = std::filesystem;

TRawImage LoadingFixturePicture() {
  TRawImage img;
  img.Width = 3;
  img.Height = 2;
  img.Pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF808080u};
  return img;
}

std::vector<uint8_t> LoadingFileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class TiffLibraryLoading : public ::testing::Test {
 protected:
  void TearDown() override { tiff_detail::UseLibtiffFileForTesting(""); }
};

TEST_F(TiffLibraryLoading, EveryReadAndWriteFailsClearlyWithoutTheLibrary) {
  TTiffWriteOptions options;
  options.Compression = tcUncompressed;
  options.BitsPerPixel = 24;
  // Made with the installed library, before the loader is pointed elsewhere.
  const std::vector<uint8_t> file = EncodeTiff({LoadingFixturePicture()}, options);
  ASSERT_TRUE(ReadTiffStream(file.data(), file.size()).Pixels == LoadingFixturePicture().Pixels);
  const fs::path existing = fs::path(testing_tools::SandboxDir()) / "loading_existing.tif";
  const fs::path fresh = fs::path(testing_tools::SandboxDir()) / "loading_fresh.tif";
  std::ofstream(existing, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

  struct TLibraryCase {
    const char* What;
    std::string File;
    std::string Says;  // part of the message naming what went wrong
  };
  const TLibraryCase libraries[] = {
      {"a missing library", "libbrm-no-such-tiff.so.6", "libbrm-no-such-tiff.so.6"},
      {"a library without libtiff's entry points", "libz.so.1", "libz.so.1 has no TIFFClientOpenExt"},
  };
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"ReadTiff", [&] { ReadTiff(file.data(), file.size()); }},
      {"ReadTiffPage", [&] { ReadTiffPage(file.data(), file.size(), 0); }},
      {"ReadTiffStream", [&] { ReadTiffStream(file.data(), file.size()); }},
      {"TiffPageCount", [&] { TiffPageCount(file.data(), file.size()); }},
      {"TiffPageSizes", [&] { TiffPageSizes(file.data(), file.size()); }},
      {"ForEachTiffPage", [&] { ForEachTiffPage(file.data(), file.size(), [](int32_t, TTiffPage&) { return true; }); }},
      {"LoadPictureStream", [&] { LoadPictureStream(file.data(), file.size()); }},
      {"EncodeTiff", [&] { EncodeTiff({LoadingFixturePicture()}, options); }},
      {"AppendTiffPages",
       [&] {
         std::vector<uint8_t> copy = file;
         try {
           AppendTiffPages(copy, {LoadingFixturePicture()}, options);
         } catch (...) {
           EXPECT_EQ(copy, file) << "a failed append changed the file";
           throw;
         }
       }},
      {"the format table's writer, a new file",
       [&] {
         TImagePackParams params;
         FormatOf(TFormatId::Tiff).Write(fresh.string(), LoadingFixturePicture(), params);
       }},
      {"the format table's writer, appending a page",
       [&] {
         TImagePackParams params;
         params.TiffAppend = true;
         FormatOf(TFormatId::Tiff).Write(existing.string(), LoadingFixturePicture(), params);
       }},
  };
  for (const TLibraryCase& library : libraries) {
    tiff_detail::UseLibtiffFileForTesting(library.File);
    for (const auto& [name, operation] : operations) {
      try {
        operation();
        ADD_FAILURE() << name << " succeeded with " << library.What;
      } catch (const EInvalidGraphic& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("TIFF support is not available"), std::string::npos) << name << ": " << message;
        EXPECT_NE(message.find(library.Says), std::string::npos) << name << ": " << message;
      }
    }
    EXPECT_FALSE(fs::exists(fresh)) << library.What;
    EXPECT_EQ(LoadingFileBytes(existing), file) << library.What;
  }

  // Back on the installed library, the same calls work again.
  tiff_detail::UseLibtiffFileForTesting("");
  EXPECT_EQ(TiffPageCount(file.data(), file.size()), 1);
  std::vector<uint8_t> appended = file;
  AppendTiffPages(appended, {LoadingFixturePicture()}, options);
  EXPECT_EQ(TiffPageCount(appended.data(), appended.size()), 2);
  EXPECT_TRUE(LoadPictureStream(file.data(), file.size()).Pixels == LoadingFixturePicture().Pixels);
}

// The seam itself loads a working library by name, so the failures above come from what was
// loaded, not from the seam.
TEST_F(TiffLibraryLoading, TheLibraryNamedByFileReadsAndWrites) {
  tiff_detail::UseLibtiffFileForTesting(tiff_detail::kLibtiffFile);
  TTiffWriteOptions options;
  options.Compression = tcDeflate;
  options.BitsPerPixel = 32;
  const std::vector<uint8_t> file = EncodeTiff({LoadingFixturePicture(), LoadingFixturePicture()}, options);
  const std::vector<TTiffPage> pages = ReadTiff(file.data(), file.size());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(pages[1].Image.Pixels == LoadingFixturePicture().Pixels);
}

}  // namespace
}  // namespace brm
