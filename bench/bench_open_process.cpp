// deps: brm_files
// The whole-process driver of the open comparison:
//
//   brm_bench_open_process open <in> <out.ppm>
//
// opens a picture file as the editor's opener does for a still picture (the image pack reads it
// by its extension and the decoded pixels become the bitmap's memory, which then moves into the
// document view's bitmap) and writes that bitmap as a binary PPM. bench/compare.sh runs it beside
// `djpeg` on the same JPEG file, measuring elapsed time and peak memory; the two files must be
// the same. The document window's own copies of the picture (its background layer, its undo
// step) are not part of it. It links the image pack and what it needs, so it starts as a
// program of the editor's libraries does; the outside imaging library and the vector renderer
// are loaded only by the formats that need them. It is a driver only, with no benchmarks of its
// own, so that Google Benchmark's library is not loaded either (the in-process decode is
// BM_JpegDecode_Ours of brm_bench_jpeg). Before it reads the picture it checks its own mappings:
// a Qt or libtiff object loaded at start fails the run (exit status 3, naming the objects), so
// that a change bringing them back into the start-up cannot pass unseen.
#include <cstdio>
#include <cstring>
#include <exception>
#include <set>
#include <string>

#include "common/ppm.h"
#include "files/image_pack.h"
#include "raster/bitmap32.h"

namespace {

// The Qt and libtiff objects mapped into this process, from /proc/self/maps.
std::set<std::string> UnwantedAtStart() {
  std::set<std::string> found;
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) {
    found.insert("(/proc/self/maps cannot be read)");
    return found;
  }
  char line[4096];
  while (std::fgets(line, sizeof line, maps)) {
    const char* path = std::strchr(line, '/');
    if (!path) continue;
    const char* name = std::strrchr(path, '/') + 1;
    if (std::strncmp(name, "libQt6", 6) == 0 || std::strncmp(name, "libtiff", 7) == 0)
      found.insert(std::string(path, std::strcspn(path, "\n")));
  }
  std::fclose(maps);
  return found;
}

void Open(const std::string& in, const std::string& out) {
  // The record as the opener fills it for a white paper colour.
  brm::TImagePackParams params;
  params.GifFillColor = 0xFFFFFFFFu;
  params.IconBackground = 0x00FFFFFFu;
  params.PngBackground = 0xFFFFFFFFu;
  brm::TBitmap32 picture, view;
  brm::ReadImageBitmap(in, picture, params);
  view.TakePixels(picture);
  bench_ppm::WritePpm(out, reinterpret_cast<const uint32_t*>(view.Bits()), view.Width(), view.Height());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[1]) != "open") {
    std::fprintf(stderr, "usage: %s open <in> <out.ppm>\n", argv[0]);
    return 2;
  }
  const std::set<std::string> unwanted = UnwantedAtStart();
  if (!unwanted.empty()) {
    std::fprintf(stderr, "%s: loaded at start, before any picture was read:\n", argv[0]);
    for (const std::string& path : unwanted) std::fprintf(stderr, "  %s\n", path.c_str());
    return 3;
  }
  try {
    Open(argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
