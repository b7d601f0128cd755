// deps: brm_publish
// A Thumbnail Album page as a whole process: every picture measured through the image pack and
// copied to its "_Thumb" name, then the page written. bench/web_album_vs_identify_cp.sh runs it
// against `identify -format "%w %h"` and `cp` of the same files.
//
//   brm_bench_web_album_process make <dir> <count>   <dir>/photo0001.jpg ...: JPEGs of 1600 x 1200
//   brm_bench_web_album_process album <page> <jpeg>...
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "codecs/picture_io.h"
#include "publish/web/web_pages.h"

int main(int argc, char** argv) {
  using namespace brm;
  try {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make" && argc == 4) {
      const int count = std::atoi(argv[3]);
      std::vector<uint32_t> px(size_t(1600) * 1200);
      for (int n = 0; n < count; ++n) {
        for (size_t i = 0; i < px.size(); ++i)
          px[i] =
              0xFF000000u | uint32_t((i % 1600 + n) & 255) << 16 | uint32_t((i / 1600) & 255) << 8 | uint32_t(n & 255);
        char name[32];
        std::snprintf(name, sizeof name, "/photo%04d.jpg", n + 1);
        SaveJpegFile(std::string(argv[2]) + name, px.data(), 1600, 1200, TJpegWriteOptions{});
      }
      return 0;
    }
    if (command == "album" && argc >= 3) {
      TWebPageInputs in;
      in.Images.assign(argv + 3, argv + argc);
      // Measured as every page writer measures its pictures.
      TWebSizes sizes;
      long total = 0;
      for (const std::string& f : in.Images)
        if (MeasureWebImage(f, sizes)) total += sizes.Width + sizes.Height;
      WriteWebEffectPage(TWebEffect::ThumbnailAlbum, argv[2], in);
      std::printf("%ld\n", total);
      return 0;
    }
    std::fprintf(stderr, "usage: %s make <dir> <count> | album <page> <jpeg>...\n", argv[0]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  return 1;
}
