// The data a copy of the icon-library viewer carries at its end: the items' bytes as they are, a
// table of 58-byte entries (name, offset, size) and a 416-byte trailer that ends the file. The
// sibling icon program writes such copies; the viewer only reads them, and checks every count,
// offset and size against the file, since the copy comes from outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace brm::iconviewer {

constexpr size_t kIconTrailerSize = 416;
constexpr size_t kIconEntrySize = 58;
constexpr uint8_t kIconAlbumMarker = 0x85;

// Flag bits of the trailer.
constexpr uint8_t ifShowExport = 1, ifRunSparrowlines = 2, ifShowPrint = 4;

struct IconAlbumTrailer {
  uint8_t Marker = kIconAlbumMarker;
  std::string Title, Date, StatusText, Author, ExportFolder;
  uint8_t Flags = 0;
  uint16_t WindowWidth = 0, WindowHeight = 0;
  uint32_t Count = 0;
};

struct IconAlbumEntry {
  std::string Name;
  uint32_t DataOffset = 0, DataSize = 0;
};

// Field by field, little-endian. Text fields are length-prefixed ANSI; a length beyond its field
// is cut to the field.
IconAlbumTrailer DecodeIconAlbumTrailer(const uint8_t* p);  // 416 bytes, marker not checked
IconAlbumEntry DecodeIconAlbumEntry(const uint8_t* p);      // 58 bytes
std::vector<uint8_t> EncodeIconAlbumTrailer(const IconAlbumTrailer& t);
std::vector<uint8_t> EncodeIconAlbumEntry(const IconAlbumEntry& e);

// Writes `target` as a copy of `program` followed by the items' bytes, their entries and the
// trailer (whose Count is set), as the sibling icon program does. Raises EInOutError.
void WriteIconAlbum(const std::string& program, const std::string& target,
                    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& items, IconAlbumTrailer trailer);

class TIconAlbum {
 public:
  // Reads the trailer and the entry table of the file (opened read-only). False when the file
  // holds no trailer marker; a table that would start before the file's beginning gives an
  // empty list. Raises EInOutError when the file cannot be opened.
  bool Open(const std::string& file);
  const IconAlbumTrailer& Trailer() const { return trailer_; }
  const std::vector<IconAlbumEntry>& Entries() const { return entries_; }
  // The item's bytes, read from the file (opened read-only for the read). Raises EInOutError 100
  // ("Disk read error! File may be damaged.") when the entry points past the file.
  std::vector<uint8_t> ReadItem(size_t index) const;

 private:
  std::string file_;
  uint64_t length_ = 0;
  IconAlbumTrailer trailer_;
  std::vector<IconAlbumEntry> entries_;
};

// The export target of a stored name: the name's last component inside `folder`; empty for a
// name that is empty, "." or "..", which would not name a file there.
std::string IconExportTarget(const std::string& storedName, const std::string& folder);

}  // namespace brm::iconviewer
