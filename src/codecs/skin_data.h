// A skin as a folder: its picture list and its named colours, read by a small loader.
//
// "pictures.lst" names one picture file of the folder per line (a picture's index is its line's
// position among the named lines; blank lines and lines starting with ";" are skipped); a picture
// that cannot be read keeps its place as an empty picture. "colors.lst" holds lines
// name=#RRGGBB. Names that leave the folder ("/" or "..") are refused.
#pragma once

#include <QImage>
#include <map>
#include <string>
#include <vector>

namespace brm {

class TSkinData {
 public:
  // False when the folder holds no picture list; the skin is then empty.
  bool LoadFromFolder(const std::string& folder);
  void Clear();

  int32_t PictureCount() const { return int32_t(Pictures.size()); }
  // The picture at `index`; an empty picture outside the list.
  QImage Picture(int32_t index) const;
  // The named colour (red in the low byte); `fallback` when the skin does not name it.
  int32_t Color(const std::string& name, int32_t fallback) const;

  std::vector<QImage> Pictures;
  std::map<std::string, int32_t> Colors;
};

}  // namespace brm
