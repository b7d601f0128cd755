// The data appended to an album or screen-saver program: the player program copied unchanged,
// the album's files (each one raw deflate stream), one 67-byte entry per file and a 469-byte
// trailer that ends the file. The editor writes it; the players read it from their own file.
#pragma once

#include "codecs/picture_io.h"
#include "codecs/raw_deflate.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brm {

constexpr uint8_t kAlbumMarker = 0x85;
constexpr size_t kAlbumEntrySize = 67;
constexpr size_t kAlbumTrailerSize = 469;

// AlbumEntry.Flags bits.
enum : uint8_t { afClearPrevious = 1, afVcrPause = 2, afReverse = 4 };

// AlbumOptions bits of the trailer's Options byte.
enum : uint8_t {
  aoShowExport = 1,
  aoShowPrint = 2,
  aoShowStart = 4,
  aoCenterPictures = 8,
  aoFullScreen = 16,
  aoSelfRunning = 32,
  aoLoopMusic = 64,
  aoScreenSaver = 128
};

struct AlbumEntry {
  std::string Name;  // file name without folder, at most 49 characters
  uint32_t DataOffset = 0;
  uint32_t DataSize = 0;
  uint8_t Effect = 0;
  uint8_t StepDelay = 0;
  uint8_t Flags = 0;
};

struct AlbumTrailer {
  std::string Title, Date, StatusText, Author, ExportFolder, MusicFile;
  uint8_t SlideDelay = 0;
  uint8_t Options = 0;
  uint16_t LoopCount = 0;
  uint16_t WindowWidth = 0;
  uint16_t WindowHeight = 0;
  uint32_t EntryCount = 0;
};

// Field encodings (exact bytes, little-endian, text fields as a length byte and characters). The
// structs hold UTF-8; the file holds the texts in the ANSI code page (Windows-1252), a character
// it lacks written as "?".
std::vector<uint8_t> EncodeAlbumEntry(const AlbumEntry& e);
AlbumEntry DecodeAlbumEntry(const uint8_t* p);  // 67 bytes
std::vector<uint8_t> EncodeAlbumTrailer(const AlbumTrailer& t);
AlbumTrailer DecodeAlbumTrailer(const uint8_t* p);  // 469 bytes, Marker not checked

// One line of the builder's slide list: "path|effect|delay|flags".
struct SlideEntry {
  std::string Path;
  uint8_t Effect = 0;
  uint8_t StepDelay = 5;
  uint8_t Flags = 0;
};
SlideEntry ParseSlideLine(const std::string& line);
std::string FormatSlideLine(const SlideEntry& s);
// The line a newly added file gets.
inline std::string NewSlideLine(const std::string& path) { return path + "|0|5|0"; }

// One file to pack: its full path and the transition values of its slide line.
struct AlbumItemSource {
  std::string Path;
  uint8_t Effect = 0;
  uint8_t StepDelay = 5;
  uint8_t Flags = 0;
};

// Copies the player program and appends the compressed items, the entry table and the trailer
// (whose EntryCount is set here). Texts longer than their fields are cut. The album is built in a
// new file beside target (mode 0755) that replaces target only when it is complete; on any
// failure target is left as it was. Raises brm::EInOutError when a file cannot be read or
// written, and a plain brm::Exception when the album would grow past the 4 GiB that its 32-bit
// offsets can address. progress, when given, runs before each item, after every 256 KiB read
// within an item (so that a window stays painted through large files) and once at the end.
void WriteAlbum(const std::string& playerProgram, const std::string& target, const std::vector<AlbumItemSource>& items,
                AlbumTrailer trailer, const std::function<void()>& progress = {});

// Reads the album data of a program file.
class AlbumReader {
 public:
  // False when the file has no album (too short, or no marker at L - 469) or when its entry
  // count is more than the file can hold; raises EInOutError when it cannot be opened. Entries
  // are taken as they stand: one whose data lie outside the item area fails when it is read.
  bool Open(const std::string& programFile);
  const AlbumTrailer& Trailer() const { return trailer_; }
  const std::vector<AlbumEntry>& Entries() const { return entries_; }
  const std::string& FileName() const { return file_; }
  // The i-th item inflated; raises EInOutError when its entry points outside the item data and
  // brm::Exception when the data do not inflate.
  std::vector<uint8_t> ReadItem(size_t index) const;
  // The i-th item decoded as a picture: known by its signature or, for formats without one
  // (PCX, Targa), by its stored name. Raises what reading, inflating or decoding raises.
  TRawImage ReadPicture(size_t index) const;
  // Writes item i into folder under the file-name part of its stored Name (never outside the
  // folder: names that are empty, "." or ".." are refused) and returns the path written.
  std::string ExportItem(size_t index, const std::string& folder) const;
  // The path item i exports to: folder joined with the last component of its stored Name (after
  // "/" or "\\"); "" when that component is empty, "." or "..".
  std::string ExportTarget(size_t index, const std::string& folder) const;

 private:
  std::string file_;
  AlbumTrailer trailer_;
  std::vector<AlbumEntry> entries_;
  uint64_t dataEnd_ = 0;  // where the entry table starts
};

// Path of the running program's own file (what a player reads its album from).
std::string OwnProgramFile();

}  // namespace brm
