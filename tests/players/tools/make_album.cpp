// make_album [--self-running | --centred | --saver] [--status TEXT] PLAYER TARGET TITLE FILE...:
// writes TARGET as a copy of PLAYER with the files appended as an album titled TITLE, Export,
// Print and Start shown, 640 x 480; with --self-running the album plays its show once, full
// screen, at start; --centred does the same with the pictures centred and a pause of 3.1 s after
// each; with --saver it is a full-screen screen saver with the shortest pause. TEXT is the status
// bar's text.
#include <cstdio>
#include <cstring>
#include <exception>

#include "publish/album/album_format.h"

int main(int argc, char** argv) {
  bool selfRunning = false, centred = false, saver = false;
  const char* status = "Made for the window test";
  while (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) {
    if (std::strcmp(argv[1], "--self-running") == 0) {
      selfRunning = true;
    } else if (std::strcmp(argv[1], "--centred") == 0) {
      selfRunning = centred = true;
    } else if (std::strcmp(argv[1], "--saver") == 0) {
      saver = true;
    } else if (std::strcmp(argv[1], "--status") == 0 && argc > 2) {
      status = argv[2];
      ++argv;
      --argc;
    } else {
      break;
    }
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
    trailer.StatusText = status;
    trailer.Options = brm::aoShowExport | brm::aoShowPrint | brm::aoShowStart;
    trailer.WindowWidth = 640;
    trailer.WindowHeight = 480;
    if (selfRunning) {
      trailer.Options |= brm::aoSelfRunning | brm::aoFullScreen;
      trailer.LoopCount = 1;
    }
    if (centred) {
      trailer.Options |= brm::aoCenterPictures;
      trailer.SlideDelay = 5;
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
