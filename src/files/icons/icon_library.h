// Icon libraries (.ICL): a minimal 16-bit NE program holding nothing but icon images and icon
// groups, one name per group. The writer, the readers, and the walk over an NE file's icon and
// icon-group resources that the icon extraction shares.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/icons/icon_object.h"
#include "files/icons/record_chain.h"
#include "platform/stream.h"

namespace brm {

struct tLibRec {
  TIcon Icon;            // the icon, holding one image
  int32_t GroupId = 0;   // records of equal GroupId that follow each other form one group
  int32_t DibSize = 0;   // bytes of the icon's image data by the image size rule
  int32_t Colours = 0;   // colour code: 2, 16, 256, 32 or 257
  int32_t Planes = 0;    // planes of the icon's directory entry
  int32_t BitCount = 0;  // bit count of the icon's directory entry
  int32_t Width = 0;
  int32_t Height = 0;
  bool Selected = false;  // selected in the library window
  std::string Name;       // the group's name
  tLibRec* Prev = nullptr;
  tLibRec* Next = nullptr;
  int32_t GroupEntryOffset = 0;  // while reading: file offset of the group-directory entry
  int32_t DibOffset = 0;         // while reading: file offset of the image data
};

// An owned chain of library records.
using TLibChain = TRecordChain<tLibRec>;

// Colour code of a library icon from its entry's colour count and its image's own bit count.
int32_t LibColourCode(int32_t colourCount, int32_t imageBitCount);
// Refreshes Width, Height, Planes, BitCount, Colours and DibSize of a record from its icon.
void RefreshLibRecord(tLibRec& r);

// Largest library the layout can hold.
constexpr int32_t MaxLibraryIcons = 32767;
// Most image bytes a library's icons may hold in all when read ("Invalid image" past it).
constexpr int64_t MaxLibraryBytes = int64_t(1) << 28;

// Writes the chain as an icon library. Raises EInOutError when the file cannot be created or
// written, EWriteError("...") when the library is larger than the layout can hold (nothing is
// written then).
void WriteLibrary(const std::string& fileName, TLibChain& chain);
// The library as bytes.
std::vector<uint8_t> BuildLibrary(TLibChain& chain);

struct TLibReadInfo {
  int32_t IconCount = 0;
  int32_t MaxWidth = 0;
  int32_t MaxHeight = 0;
};

// Appends the library's icons to the chain. Raises the error that ended the reading (the records
// read so far stay); a file that is not an NE file reads nothing.
TLibReadInfo ReadLibraryStream(TStream& s, TLibChain& chain);
// The library window's reading: ends silently on a read error, keeping what was read.
TLibReadInfo ReadLibrary(const std::string& fileName, TLibChain& chain);
// The stamp loader's reading: a read error is handed to onError.
TLibReadInfo LoadIconLibrary(const std::string& fileName, TLibChain& chain,
                             const std::function<void(const std::exception&)>& onError);
// Marks as selected the record at each library index (counted from the head, the last record
// when the index is beyond it).
void MarkLibrarySelections(TLibChain& chain, const std::vector<int32_t>& libraryIndexes);

// The icon and icon-group resources of an NE file, paired by position: the k-th icon resource
// belongs to the k-th group entry counted over all groups.
struct TNeIconTable {
  struct TIconRes {
    int64_t DibOffset = 0;          // file offset of the image data
    int64_t GroupEntryOffset = -1;  // directory offset + 14 * position in the group; -1: no entry
    int32_t Group = -1;             // index of its group
  };
  std::vector<TIconRes> Icons;
  std::vector<int64_t> GroupOffsets;  // file offset of each group directory
  uint32_t NeHeader = 0;
};
// Reads the tables of an NE file whose header is at neHeader. Raises EInOutError when the tables
// run off the end of the file.
TNeIconTable ReadNeIconTable(TStream& s, uint32_t neHeader);

}  // namespace brm
