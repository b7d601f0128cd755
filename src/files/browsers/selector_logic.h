// The rules of the open and save selectors that need no window: the file-type text, extensions
// and their lists, the save options word, the thumbnails' status line, favourite texts, the
// stored window place and the user's documents and pictures folders.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "files/icons/icon_decode.h"
#include "platform/file_names.h"

namespace brm {

// One item of the file-type text: description, masks (separated by blanks) and, for saving, the
// default extension with its dot.
struct TSelectorFilterItem {
  std::string Description;
  std::string Masks;
  std::string Extension;
};

// The pieces of a file-type text cut at each ";"; the piece after the last ";" only when it is
// not empty.
std::vector<std::string> SplitSelectorFilter(const std::string& filter);
// The fields of one piece, taken by position between "|".
TSelectorFilterItem SplitFilterItem(const std::string& item);

// The programs and icon libraries whose icons the selectors show (upper case; an extension is
// found when it is a part of the text). The picture formats the selectors preview are the format
// table's (ListedAs with fPreviewPicture, fPreviewIcons and fPreviewAnimatedCursor).
inline constexpr const char* ProgramExtensions = ".EXE.DLL.CPL.OCX.VBX.DRV.ICL.NIL.CUL.SKL";

// The option controls of the save selector's pages, as the options word packs them.
struct TSaveOptionValues {
  int32_t BmpVersion = 1;  // index of the BMP version list
  double Quality = 100;    // JPEG quality 1..100
  double Smoothness = 0;   // JPEG smoothing 0..100
  bool Progressive = false;
  int32_t TifCompression = 5;  // index of the TIFF compression list
  bool PngInterlaced = false;
  int32_t PngCompression = 2;  // index of the PNG compression list
  bool PngTransparent = false;
  bool GifInterlaced = false;
  bool GifTransparent = false;
};

// The options word of the format whose own extension the file's is (0 for any other extension,
// ".JPEG" and ".TIFF" included).
uint32_t PackSaveOptions(const std::string& fileName, const TSaveOptionValues& values);
// The option values an options word gives for the file's format: the fields of the word when it
// carries that format's marker, the start values of the option pages for everything else.
TSaveOptionValues UnpackSaveOptions(const std::string& fileName, uint32_t options);

// The save selector's format tabs are the format table's (SaveTabFormats), each named by its
// format's short name. The tab whose format's own extension equals the extension (compared
// upper-cased); -1 for none.
int32_t TabOfExtension(const std::string& ext);

// The status line of thumbnail k (from 1) of n with tag word `tag`; `playerShown` puts ten blanks
// in front (the Play or Stop button covers the start of the line).
std::string IconStatusLine(int32_t k, int32_t n, uint32_t tag, bool playerShown);
// "W x H x colours" of a thumbnail's tag word (width in the top byte, height in the next,
// the colour count less one in the low word; 31 a 32-bit image).
std::string IconSizeText(uint32_t tag);

// Thumbnails on a grid of equal cells: each cellWidth + 4 by cellHeight + 4, placed from (10, 10)
// in steps of cell + 8, a new row when x reaches paneWidth - (cellWidth + 18). Cell 32 is the
// selectors' 36 x 36 strip in steps of 40.
void PlaceThumbnailCells(std::vector<TIconThumbnail>& thumbnails, int32_t cellWidth, int32_t cellHeight,
                         int32_t paneWidth);
// Thumbnails at their pictures' own sizes: each picture + 4 (stretched above 32 pixels), placed
// from (10, 10) in steps of its width + 8, a new row (its height + 8 down) when the next place
// would reach paneWidth - (its width + 18). Returns the largest picture width and height met.
std::pair<int32_t, int32_t> PlaceThumbnailsOwnSize(std::vector<TIconThumbnail>& thumbnails, int32_t paneWidth);

// A favourite is "name|folder": the caption is the text before the first "|" (all of it without
// one), the folder the text after the last "|" (all of it without one).
std::string FavoriteCaption(const std::string& entry);
std::string FavoriteFolder(const std::string& entry);

// The stored window place: left, top, width, height less the main window's delta, joined by ",".
std::string FormatWindowPlace(const std::array<int32_t, 4>& place, const std::array<int32_t, 4>& delta);
// The four numbers of a stored place; a missing item takes its default, a text that is no number 0.
std::array<int32_t, 4> ParseWindowPlace(const std::string& text, const std::array<int32_t, 4>& defaults);

// The user's documents, pictures or download folder: the XDG user folder named in user-dirs.dirs
// of the config folder, else the home folder.
std::string UserDocumentsFolder();
std::string UserPicturesFolder();
std::string UserDownloadFolder();

}  // namespace brm
