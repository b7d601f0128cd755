/*
 * Computes what the file selectors show and store, without touching a widget: values come in as
 * arguments and results go back to the caller. Filter text is cut into items and then fields,
 * option values travel to and from one 32-bit word, and icon tags become status text. Thumbnails
 * get their grid places in the vector passed in. Packing and unpacking both choose the bit layout
 * by the file name's extension, so the same kind of name must be given to both. The user folders
 * come from the environment and user-dirs.dirs.
 */
#include "files/browsers/selector_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "codecs/format_table.h"
#include "shared/shared_routines.h"

namespace brm {

// An empty piece between two semicolons is kept, but one after a final semicolon is not: "a;;b;"
// gives "a", "" and "b". Empty text gives no pieces.
std::vector<std::string> SplitSelectorFilter(const std::string& filter) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t semi = filter.find(';', start);
    if (semi == std::string::npos) {
      if (start < filter.size()) pieces.push_back(filter.substr(start));
      break;
    }
    pieces.push_back(filter.substr(start, semi - start));
    start = semi + 1;
  }
  return pieces;
}

// Fields missing at the end keep their defaults, and text after a third bar is dropped:
// "Bitmap|*.bmp" fills Description and Masks only.
TSelectorFilterItem SplitFilterItem(const std::string& item) {
  TSelectorFilterItem result;
  std::string* fields[3] = {&result.Description, &result.Masks, &result.Extension};
  size_t start = 0;
  for (int f = 0; f < 3; ++f) {
    const size_t bar = item.find('|', start);
    *fields[f] = item.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return result;
}

// The top byte marks the format and the low bits hold its options. Zero means that the extension
// has no option word.
uint32_t PackSaveOptions(const std::string& fileName, const TSaveOptionValues& v) {
  const TPictureFormat* format = FormatOfOwnExtension(UpperExtension(fileName));
  if (!format) return 0;
  switch (format->Id) {
    case TFormatId::Bmp: return 0x01000000u | (uint32_t(v.BmpVersion) & 3u);
    case TFormatId::Pcx: return 0x02000000u;
    case TFormatId::Jpeg: {
      // Fractions are cut off, then progressive goes to bit 0, smoothness to bits 1-7 and quality
      // to bits 8-14. Quality 80, smoothness 10, progressive gives 0x04005015.
      const uint32_t quality = uint32_t(std::trunc(v.Quality)) & 0x7Fu;
      const uint32_t smooth = uint32_t(std::trunc(v.Smoothness)) & 0x7Fu;
      return 0x04000000u | (((quality << 7) | smooth) << 1) | (v.Progressive ? 1u : 0u);
    }
    case TFormatId::Tiff: return 0x08000000u | (uint32_t(v.TifCompression) & 0xFu);
    case TFormatId::Png: {
      const uint32_t compression = uint32_t(v.PngCompression) & 0x1Fu;
      return 0x10000000u | ((((v.PngTransparent ? 1u : 0u) << 5) | compression) << 1) | (v.PngInterlaced ? 1u : 0u);
    }
    case TFormatId::Gif: return 0x20000000u | ((v.GifInterlaced ? 1u : 0u) << 1) | (v.GifTransparent ? 1u : 0u);
    default: return 0;
  }
}

// A field is read only if the word carries the mark of the name's own format. A word saved for
// another format therefore leaves the defaults instead of being misread.
TSaveOptionValues UnpackSaveOptions(const std::string& fileName, uint32_t options) {
  TSaveOptionValues v;
  const TPictureFormat* format = FormatOfOwnExtension(UpperExtension(fileName));
  if (!format) return v;
  switch (format->Id) {
    case TFormatId::Bmp:
      if (options & 0x01000000u) v.BmpVersion = int32_t(options & 3u);
      break;
    case TFormatId::Jpeg:
      if (options & 0x04000000u) {
        v.Progressive = (options & 1u) != 0;
        v.Smoothness = double((options >> 1) & 0x7Fu);
        // Quality never comes back below 1, even from a word that holds 0.
        v.Quality = double(std::max(1u, (options >> 8) & 0x7Fu));
      }
      break;
    case TFormatId::Tiff:
      if (options & 0x08000000u) v.TifCompression = int32_t(options & 0xFu);
      break;
    case TFormatId::Png:
      if (options & 0x10000000u) {
        v.PngInterlaced = (options & 1u) != 0;
        v.PngCompression = int32_t((options >> 1) & 0xFu);
        // The packer sets this flag at bit 5 and then shifts it left by one, hence 0x40.
        v.PngTransparent = (options & 0x40u) != 0;
      }
      break;
    case TFormatId::Gif:
      if (options & 0x20000000u) {
        v.GifTransparent = (options & 1u) != 0;
        v.GifInterlaced = (options & 2u) != 0;
      }
      break;
    default: break;
  }
  return v;
}

// The result is a position in SaveTabFormats, so the tabs must be built in that order; -1 means no
// tab fits.
int32_t TabOfExtension(const std::string& ext) {
  const std::vector<const TPictureFormat*> tabs = SaveTabFormats();
  const std::string upper = UpperText(ext);
  for (size_t i = 0; i < tabs.size(); ++i)
    if (upper == tabs[i]->OwnExtension()) return int32_t(i);
  return -1;
}

std::string IconStatusLine(int32_t k, int32_t n, uint32_t tag, bool playerShown) {
  const uint32_t c = tag & 0xFFFFu;
  std::string line = playerShown ? std::string(10, ' ') : std::string();
  line += " Icon ";
  if (c == 31) line += " ";
  return line + std::to_string(k) + " out of " + std::to_string(n) + "  " + IconSizeText(tag);
}

// The tag holds width in bits 24-31, height in bits 16-23 and the highest colour index below:
// 0x2020000F reads "32 x 32 x 16". The value 31 is a special mark and must be tested first, or it
// would read as 32 colours.
std::string IconSizeText(uint32_t tag) {
  const uint32_t w = tag >> 24, h = (tag >> 16) & 0xFFu, c = tag & 0xFFFFu;
  std::string text = std::to_string(w) + " x " + std::to_string(h);
  if (c == 31) return text + " x 16M (32 bit XP)";
  if (c > 255) return text + " x 16M";
  return text + " x " + std::to_string(c + 1);
}

void PlaceThumbnailCells(std::vector<TIconThumbnail>& thumbnails, int32_t cellWidth, int32_t cellHeight,
                         int32_t paneWidth) {
  int32_t x = 10, y = 10;
  for (TIconThumbnail& t : thumbnails) {
    t.Left = x;
    t.Top = y;
    t.Width = cellWidth + 4;
    t.Height = cellHeight + 4;
    x += cellWidth + 8;
    // The wrap is tested after placing, so even a very narrow pane gets one cell per row. With
    // 32-pixel cells and a pane of 200, x runs 10, 50, 90, 130; the next, 170, reaches the limit
    // of 150 and starts a new row.
    if (x >= paneWidth - (cellWidth + 18)) {
      x = 10;
      y += cellHeight + 8;
    }
  }
}

// Returns the largest picture width and height, measured without the 4-pixel margin; an empty list
// gives 0 and 0.
std::pair<int32_t, int32_t> PlaceThumbnailsOwnSize(std::vector<TIconThumbnail>& thumbnails, int32_t paneWidth) {
  int32_t x = 10, y = 10, largestWidth = 0, largestHeight = 0;
  for (TIconThumbnail& t : thumbnails) {
    const int32_t w = t.Picture.Width(), h = t.Picture.Height();
    largestWidth = std::max(largestWidth, w);
    largestHeight = std::max(largestHeight, h);
    t.Left = x;
    t.Top = y;
    t.Width = w + 4;
    t.Height = h + 4;
    t.Stretch = w > 32 || h > 32;
    x += w + 8;
    if (x >= paneWidth - (w + 18)) {
      x = 10;
      y += h + 8;
    }
  }
  return {largestWidth, largestHeight};
}

// The caption ends at the first bar while FavoriteFolder starts after the last, so "A|B|/x" gives
// "A" and "/x". An entry without a bar serves as both.
std::string FavoriteCaption(const std::string& entry) {
  const size_t bar = entry.find('|');
  return bar == std::string::npos ? entry : entry.substr(0, bar);
}

std::string FavoriteFolder(const std::string& entry) {
  const size_t bar = entry.find_last_of('|');
  return bar == std::string::npos ? entry : entry.substr(bar + 1);
}

std::string FormatWindowPlace(const std::array<int32_t, 4>& place, const std::array<int32_t, 4>& delta) {
  std::string text;
  for (size_t i = 0; i < 4; ++i) {
    if (i > 0) text += ",";
    // Subtracting in 64 bits keeps extreme coordinates from overflowing.
    text += std::to_string(int64_t(place[i]) - int64_t(delta[i]));
  }
  return text;
}

// List items are counted from 1, hence i + 1. The delta taken off by FormatWindowPlace is not
// added back here.
std::array<int32_t, 4> ParseWindowPlace(const std::string& text, const std::array<int32_t, 4>& defaults) {
  std::array<int32_t, 4> place{};
  for (size_t i = 0; i < 4; ++i)
    place[i] = StrToIntNoBlanks(NthListItem(text, int32_t(i) + 1, std::to_string(defaults[i])));
  return place;
}

namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) : std::string("/");
}

// The folder of one XDG user-folder name ("XDG_DOCUMENTS_DIR") from user-dirs.dirs; the home
// folder when it is not named or names the home folder itself.
std::string XdgUserFolder(const std::string& key) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string file = (config && *config ? std::string(config) : HomeFolder() + "/.config") + "/user-dirs.dirs";
  const std::string home = HomeFolder();
  std::ifstream in(file);
  std::string line;
  // If the file can't be opened, the first read fails and the home folder is returned.
  while (std::getline(in, line)) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    // Including "=" in the comparison keeps a longer key with the same beginning from matching.
    if (line.compare(start, key.size() + 1, key + "=") != 0) continue;
    std::string value = line.substr(start + key.size() + 1);
    if (value.size() >= 2 && value.front() == '"') {
      const size_t close = value.find('"', 1);
      value = value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    // "$HOME/Docs" becomes a path below the home folder. Any other value that isn't absolute is
    // passed over, and a later line with the same key may still supply the folder.
    if (value.compare(0, 5, "$HOME") == 0)
      value = home + value.substr(5);
    else if (value.empty() || value.front() != '/')
      continue;
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return value;
  }
  return home;
}

}  // namespace

// Each call reads the file again, so a changed folder setting is seen at the next call.
std::string UserDocumentsFolder() { return XdgUserFolder("XDG_DOCUMENTS_DIR"); }
std::string UserPicturesFolder() { return XdgUserFolder("XDG_PICTURES_DIR"); }
std::string UserDownloadFolder() { return XdgUserFolder("XDG_DOWNLOAD_DIR"); }

}  // namespace brm
