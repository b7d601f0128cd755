// make_icon_album PLAYER TARGET TITLE FLAGS FILE...: writes TARGET as a copy of PLAYER with the
// files appended as the icon-library viewer reads them, titled TITLE, with the trailer's FLAGS
// (bit 0 Export, bit 1 Run Sparrowlines, bit 2 Print), 640 x 480.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "players/iconviewer/icon_album.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: make_icon_album PLAYER TARGET TITLE FLAGS FILE...\n");
    return 2;
  }
  try {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> items;
    for (int i = 5; i < argc; ++i) {
      std::ifstream in(argv[i], std::ios::binary);
      if (!in) throw std::runtime_error(std::string("cannot read ") + argv[i]);
      std::string path = argv[i];
      const size_t slash = path.find_last_of('/');
      items.emplace_back(slash == std::string::npos ? path : path.substr(slash + 1),
                         std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    }
    brm::iconviewer::IconAlbumTrailer trailer;
    trailer.Title = argv[3];
    trailer.StatusText = "Made for the window test";
    trailer.Author = "The window test";
    trailer.Flags = uint8_t(std::atoi(argv[4]));
    trailer.WindowWidth = 640;
    trailer.WindowHeight = 480;
    brm::iconviewer::WriteIconAlbum(argv[1], argv[2], items, trailer);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
