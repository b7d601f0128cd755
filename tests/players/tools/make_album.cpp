// make_album [--self-running | --saver] PLAYER TARGET TITLE FILE...: writes TARGET as a copy of
// PLAYER with the files appended as an album titled TITLE, Export, Print and Start shown,
// 640 x 480; with --self-running the album plays its show once, full screen, at start; with
// --saver it is a full-screen screen saver with the shortest pause.
#include <cstdio>
#include <cstring>
#include <exception>

#include "publish/album/album_format.h"

int main(int argc, char** argv) {
  const bool selfRunning = argc > 1 && std::strcmp(argv[1], "--self-running") == 0;
  const bool saver = argc > 1 && std::strcmp(argv[1], "--saver") == 0;
  if (selfRunning || saver) {
    ++argv;
    --argc;
  }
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
    if (selfRunning) {
      trailer.Options |= brm::aoSelfRunning | brm::aoFullScreen;
      trailer.LoopCount = 1;
    }
    if (saver) {
      trailer.Options = brm::aoFullScreen | brm::aoScreenSaver;
      trailer.SlideDelay = 0;
    }
    brm::WriteAlbum(argv[1], argv[2], items, trailer);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
