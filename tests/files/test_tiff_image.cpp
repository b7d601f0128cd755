/*
 * Reads each file of the TIFF test folder with ReadTiffStream and compares its pixels with
 * ImageMagick's reading of the first page. The reference comes from the convert and identify
 * commands run through a shell, by way of a temporary file of raw bytes. The outcome is printed as
 * one line for each file, whether it was read, refused or differs.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>

#include "files/tif_lzw.h"
#include "platform/exceptions.h"
#include "platform/tiff_image.h"

namespace brm {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an exception.
std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ImageMagick's reading of the first page as RGBA bytes; empty when it refuses the file.
std::vector<uint8_t> MagickFirstPage(const fs::path& file, int& w, int& h) {
  // The process id keeps test processes running side by side from writing the same file.
  std::string tmp = (fs::temp_directory_path() / ("brm_tif_ref_" + std::to_string(getpid()) + ".rgba")).string();
  // The size is printed only after convert has succeeded, so reading two numbers below means the
  // pixel file is complete.
  std::string cmd = "timeout 60 convert '" + file.string() + "[0]' -depth 8 rgba:'" + tmp +
                    "' 2>/dev/null && identify -format '%w %h\\n' '" + file.string() + "[0]' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  w = h = 0;
  if (fscanf(pipe.get(), "%d %d", &w, &h) != 2) return {};
  auto bytes = ReadFile(tmp);
  fs::remove(tmp);
  return bytes;
}

class TiffFiles : public ::testing::Test {
 protected:
  void SetUp() override { InstallLzwCodecs(); }
};

TEST_F(TiffFiles, RealFilesReadLikeImageMagickOrRaise) {
  for (const auto& entry : fs::directory_iterator(fs::path(BRM_TESTDATA) / "images/tiff")) {
    std::string name = entry.path().filename().string();
    auto bytes = ReadFile(entry.path());
    int w = 0, h = 0;
    auto ref = MagickFirstPage(entry.path(), w, h);
    TRawImage img;
    std::string ours;
    try {
      img = ReadTiffStream(bytes.data(), bytes.size());
      ours = "read";
    } catch (const EInvalidGraphic& e) {
      ours = e.what();
    }
    int bad = -1;
    // Equal byte counts, four for each pixel, keep the index into ref within range; otherwise bad
    // stays -1 and no mismatch count is printed.
    if (ours == "read" && !ref.empty() && ref.size() == img.Pixels.size() * 4) {
      bad = 0;
      for (size_t i = 0; i < img.Pixels.size(); ++i) {
        // Our pixel holds alpha in the top byte, then red, green and blue, while the reference
        // bytes run red, green, blue, alpha.
        uint32_t p = img.Pixels[i];
        const uint8_t* r = &ref[i * 4];
        int d = std::max({std::abs(int((p >> 16) & 255) - r[0]), std::abs(int((p >> 8) & 255) - r[1]),
                          std::abs(int(p & 255) - r[2]), std::abs(int(p >> 24) - r[3])});
        // A channel may differ by 1, as 254 against 255, before the pixel counts.
        if (d > 1) ++bad;
      }
    }
    std::printf("%-50s ours: %-60s magick: %s %s\n", name.c_str(), ours.c_str(),
                ref.empty() ? "refused" : (std::to_string(w) + "x" + std::to_string(h)).c_str(),
                bad < 0 ? "" : ("mismatch " + std::to_string(bad)).c_str());
  }
}

}  // namespace
}  // namespace brm
