// A stand-in player for the tests: reads the album appended to its own program file and prints
// the title, then each entry's name and inflated length.
#include <cstdio>

#include "publish/album/album_format.h"

int main() {
  brm::AlbumReader reader;
  if (!reader.Open(brm::OwnProgramFile())) {
    std::printf("no album\n");
    return 3;
  }
  std::printf("title=%s\n", reader.Trailer().Title.c_str());
  for (size_t i = 0; i < reader.Entries().size(); ++i)
    std::printf("%s %zu\n", reader.Entries()[i].Name.c_str(), reader.ReadItem(i).size());
  return 0;
}
