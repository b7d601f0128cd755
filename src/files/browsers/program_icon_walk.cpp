#include "files/browsers/program_icon_walk.h"

#include <cstring>
#include <filesystem>

#include "files/icons/resource_file.h"
#include "platform/byte_order.h"
#include "platform/stream.h"

namespace brm {

namespace {

constexpr int32_t kGroupHeader = 6;  // reserved, type, count
constexpr int32_t kGroupEntry = 14;  // one image of a group

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Reads `count` bytes at `offset`, which must lie wholly inside the file.
void ReadAt(TStream& file, int64_t fileSize, int64_t offset, void* buffer, int64_t count) {
  if (offset < 0 || count < 0 || offset > fileSize || count > fileSize - offset) RaiseReadPastEnd();
  file.SetPosition(offset);
  file.ReadBuffer(buffer, size_t(count));
}

// Colour code of a group entry: the colour byte (4 reads as 16, 0 and 8 as 256), 32 for 32-bit
// images, at most 257.
int32_t EntryColourCode(const uint8_t* entry) {
  int32_t code = entry[2];
  if (code == 4)
    code = 16;
  else if (code == 0 || code == 8)
    code = 256;
  if (U16(entry + 6) == 32) code = 32;
  if (code > 256) code = 257;
  return code;
}

// Files up to this size are read into memory whole for the walk: the resource lookups seek back
// and forth for every group, which costs a system call each on an open file.
constexpr int64_t kWholeFileLimit = int64_t(256) << 20;

}  // namespace

TProgramIconWalk WalkProgramIcons(const std::string& fileName, int32_t previewWidth, TIconReaderContext& context,
                                  const TIconWalkStep& step) {
  TProgramIconWalk walk;
  int32_t x = 10, y = 10;
  try {
    std::error_code ec;
    const auto length = std::filesystem::file_size(fileName, ec);
    TMemoryStream whole;
    std::unique_ptr<TResourceFile> reader;
    std::unique_ptr<TStream> plain;
    if (!ec && length > 0 && int64_t(length) <= kWholeFileLimit) {
      whole.LoadFromFile(fileName);
      reader = std::make_unique<TResourceFile>(std::make_unique<TByteViewStream>(whole.Memory(), whole.Bytes().size()));
      plain = std::make_unique<TByteViewStream>(whole.Memory(), whole.Bytes().size());
    } else {
      // Empty, huge or no regular file: the reader opens it itself and reports what it finds.
      reader = std::make_unique<TResourceFile>(fileName.c_str());
      plain = std::make_unique<TFileStream>(fileName, fmOpenRead);
    }
    TResourceFile& resources = *reader;
    walk.IconCount = resources.GroupIconCount();
    if (walk.IconCount <= 0) return walk;
    TStream& file = *plain;
    const int64_t fileSize = file.Size();
    TBitmap32 work;
    int32_t group = 0, position = 0;
    int64_t p = 1;
    while (p > 0 && p < fileSize) {
      if (step && step(position, walk.IconCount)) {
        walk.Aborted = true;
        break;
      }
      ++position;
      p = resources.GetGroupIconOffset(fileName.c_str(), group);
      if (p <= 0 || p >= fileSize) break;
      if (x >= previewWidth - 50) {
        x = 10;
        y += 40;
      }
      uint8_t header[kGroupHeader];
      ReadAt(file, fileSize, p, header, kGroupHeader);
      ++group;
      const int32_t images = header[4];
      // The whole directory of the group must lie inside the file.
      std::vector<uint8_t> entries(size_t(images) * kGroupEntry);
      ReadAt(file, fileSize, p + kGroupHeader, entries.data(), int64_t(entries.size()));
      for (int32_t i = 0; i < images; ++i) {
        const uint8_t* entry = entries.data() + size_t(i) * kGroupEntry;
        const int32_t width = entry[0], height = entry[1];
        const int32_t code = EntryColourCode(entry);
        const uint32_t imageSize = U32(entry + 8);
        const uint16_t id = U16(entry + 12);
        if (id == 0) throw EResourceError("Invalid image");
        const uint32_t dataOffset = resources.GetIconOffset(fileName.c_str(), int32_t(id) - 1);
        if (dataOffset == 0) throw EResourceError("Invalid image");
        // A one-image icon file: header, the entry with the image at offset 22, the image.
        std::vector<uint8_t> icon(22);
        icon[2] = 1;
        icon[4] = 1;
        std::memcpy(icon.data() + 6, entry, 12);
        icon[18] = 22;
        if (imageSize > uint64_t(fileSize)) RaiseReadPastEnd();
        icon.resize(22 + size_t(imageSize));
        ReadAt(file, fileSize, dataOffset, icon.data() + 22, imageSize);
        TMemoryStream stream(std::move(icon));
        // A side of 0 in a directory entry stands for 256 pixels.
        work.SetSize(width == 0 ? 256 : width, height == 0 ? 256 : height);
        DrawIconStream(stream, work, context);
        TIconThumbnail thumbnail;
        thumbnail.Picture = PictureOf(work);
        thumbnail.Left = x;
        thumbnail.Top = y;
        thumbnail.Width = thumbnail.Height = 36;
        thumbnail.Stretch = thumbnail.Picture.Width() > 32 || thumbnail.Picture.Height() > 32;
        thumbnail.Tag = uint32_t(code - 1) | (uint32_t(width) << 24) | (uint32_t(height) << 16);
        if (walk.Thumbnails.empty()) walk.FirstIconTag = thumbnail.Tag;
        walk.Thumbnails.push_back(std::move(thumbnail));
        x += 40;
        if (x >= previewWidth - 50) {
          x = 10;
          y += 40;
        }
      }
    }
  } catch (const std::exception& e) {
    if (context.OnError) context.OnError(e);
  }
  return walk;
}

}  // namespace brm
