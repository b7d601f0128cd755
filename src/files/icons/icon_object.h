// An icon holding one image, kept as a one-image icon file: a 22-byte header (reserved 0, type 1,
// count 1, the 12 bytes of the directory entry, image offset 22) followed by the image data.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/stream.h"

namespace brm {

class TIcon {
 public:
  // Reads an icon file and keeps its first image. Raises EInvalidGraphic("Invalid image") for a
  // file without an image or whose directory points outside it.
  void LoadFromStream(TStream& s);
  // Takes a one-image icon made of a directory entry (its first 12 bytes) and the image data.
  void Assign(const uint8_t entry[12], const uint8_t* image, size_t size);
  void SaveToStream(TStream& s) const;
  void Clear() { data_.clear(); }

  bool Empty() const { return data_.empty(); }
  // Size, planes and bit count as the directory entry gives them (0 width or height means 256).
  int32_t Width() const;
  int32_t Height() const;
  int32_t ColourCount() const;  // the entry's colour-count word
  int32_t Planes() const;
  int32_t BitCount() const;
  // The image data (information header, colour table, pixels, mask) after the 22-byte header.
  const uint8_t* Image() const { return data_.size() > 22 ? data_.data() + 22 : nullptr; }
  size_t ImageSize() const { return data_.size() > 22 ? data_.size() - 22 : 0; }
  // The bit count of the image's own information header (0 when there is none).
  int32_t ImageBitCount() const;
  const std::vector<uint8_t>& Data() const { return data_; }
  bool operator==(const TIcon& other) const { return data_ == other.data_; }

 private:
  std::vector<uint8_t> data_;
};

// Builds the 22-byte header of a one-image icon from 22 bytes read at a group-directory entry's
// position minus 6 (which hold the entry at bytes 6 to 19): bytes 0-5 become 0, 1, 1 and bytes
// 18-21 become the image offset 22.
void MakeOneImageHeader(uint8_t header[22]);

// Reads the 22 bytes at pos that hold a group-directory entry at bytes 6 to 19. The last two
// bytes, which lie past the entry and are overwritten by the header anyway, may be missing at the
// end of the file; fewer than 20 bytes raise the input/output error of a short read.
void ReadGroupEntryBytes(TStream& s, int64_t pos, uint8_t bytes[22]);

}  // namespace brm
