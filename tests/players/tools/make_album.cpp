// make_album PLAYER TARGET TITLE FILE...: writes TARGET as a copy of PLAYER with the files
// appended as an album titled TITLE, Export, Print and Start shown, 640 x 480.
#include <cstdio>
#include <exception>

#include "publish/album_format.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_album PLAYER TARGET TITLE FILE...\n");
    return 2;
  }
  try {
    std::vector<brm::AlbumItemSource> items;
    for (int i = 4; i < argc; ++i) items.push_back({argv[i], 0, 0, 0});
    brm::AlbumTrailer trailer;
    trailer.Title = argv[3];
    trailer.StatusText = "Made for the window test";
    trailer.Options = brm::aoShowExport | brm::aoShowPrint | brm::aoShowStart;
    trailer.WindowWidth = 640;
    trailer.WindowHeight = 480;
    brm::WriteAlbum(argv[1], argv[2], items, trailer);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
