/*
 * Keeps an icon as one contiguous run of bytes, a 22-byte header and then the image, so that
 * saving is a single write and the getters read fixed offsets. LoadFromStream checks the directory
 * of an icon file, reads the first image and hands both to Assign, which lays out the bytes.
 * MakeOneImageHeader fills in the fixed header fields around a directory entry, and
 * ReadGroupEntryBytes fetches such an entry from a group directory in the layout it expects.
 */
#include "files/icons/icon_object.h"

#include <cstring>

#include "files/icons/resource_file.h"
#include "platform/byte_order.h"
#include "platform/exceptions.h"

namespace brm {

namespace {}  // namespace

void MakeOneImageHeader(uint8_t header[22]) {
  const uint8_t start[6] = {0, 0, 1, 0, 1, 0};
  std::memcpy(header, start, 6);
  header[18] = 22;
  header[19] = header[20] = header[21] = 0;
}

void ReadGroupEntryBytes(TStream& s, int64_t pos, uint8_t bytes[22]) {
  std::memset(bytes, 0, 22);
  if (pos < 0 || pos > s.Size() || s.Seek(pos, soBeginning) != pos || s.Read(bytes, 22) < 20) RaiseReadPastEnd();
}

void TIcon::LoadFromStream(TStream& s) {
  const int64_t start = s.Position();
  const int64_t size = s.Size() - start;
  uint8_t head[6 + 16];
  if (size < 22) throw EInvalidGraphic("Invalid image");
  s.ReadBuffer(head, sizeof head);
  if (LoadU16LE(head + 4) == 0) throw EInvalidGraphic("Invalid image");
  const uint32_t imageSize = LoadU32LE(head + 6 + 8);
  const uint32_t offset = LoadU32LE(head + 6 + 12);
  // The image offset counts from the stream position at the call. Testing the offset against size
  // first keeps size - offset from going negative: with 1000 bytes and offset 22, an image of up
  // to 978 bytes passes. This must precede the allocation, which takes its size from the file.
  if (offset < 22 || int64_t(offset) > size || int64_t(imageSize) > size - offset || imageSize == 0)
    throw EInvalidGraphic("Invalid image");
  std::vector<uint8_t> image(imageSize);
  s.SetPosition(start + offset);
  s.ReadBuffer(image.data(), image.size());
  Assign(head + 6, image.data(), image.size());
}

// The image must not point into this icon's own data, which is cleared before the copy.
void TIcon::Assign(const uint8_t entry[12], const uint8_t* image, size_t size) {
  uint8_t header[22] = {};
  std::memcpy(header + 6, entry, 12);
  MakeOneImageHeader(header);
  // The image is copied in once, not cleared first.
  data_.clear();
  data_.reserve(22 + size);
  data_.insert(data_.end(), header, header + 22);
  if (size) data_.insert(data_.end(), image, image + size);
}

void TIcon::SaveToStream(TStream& s) const {
  if (!data_.empty()) s.WriteBuffer(data_.data(), data_.size());
}

int32_t TIcon::Width() const { return data_.size() >= 22 ? (data_[6] ? data_[6] : 256) : 0; }
int32_t TIcon::Height() const { return data_.size() >= 22 ? (data_[7] ? data_[7] : 256) : 0; }
int32_t TIcon::ColourCount() const { return data_.size() >= 22 ? LoadU16LE(&data_[8]) : 0; }
int32_t TIcon::Planes() const { return data_.size() >= 22 ? LoadU16LE(&data_[10]) : 0; }
int32_t TIcon::BitCount() const { return data_.size() >= 22 ? LoadU16LE(&data_[12]) : 0; }
// The bit count is the word at byte 14 of the information header, so byte 36 of the data.
int32_t TIcon::ImageBitCount() const { return data_.size() >= 22 + 16 ? LoadU16LE(&data_[22 + 14]) : 0; }

}  // namespace brm
