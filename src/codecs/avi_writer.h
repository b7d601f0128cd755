// Writing AVI files: the RIFF container with uncompressed bitmap frames (1, 4, 8 or 24 bits a
// pixel, rows bottom-up and padded to four bytes), an optional sound stream copied from a WAV
// file, and the "idx1" index. Frames are written as they come; the headers that depend on the
// count are filled in by Finish.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace brm {

// A sound track: the WAV file's format block (a WAVEFORMATEX, at least 16 bytes) and its data.
struct TWaveSound {
  std::vector<uint8_t> Format;
  std::vector<uint8_t> Data;
  uint16_t FormatTag() const { return Format.size() >= 2 ? uint16_t(Format[0] | Format[1] << 8) : 0; }
  uint32_t AvgBytesPerSec() const;
  uint16_t BlockAlign() const;
};

// Reads a RIFF WAVE file's "fmt " and "data" chunks. False when the file cannot be read or is no
// WAV file whose chunks fit inside it.
bool ReadWaveFile(const std::string& fileName, TWaveSound& sound);
bool ParseWave(const std::vector<uint8_t>& bytes, TWaveSound& sound);

struct TAviWriteFormat {
  int32_t Width = 0, Height = 0;
  int32_t BitCount = 24;             // 1, 4, 8 or 24
  std::vector<uint32_t> ColorTable;  // TColor32 entries for 1, 4 and 8 bits (2, 16, 256 of them)
  uint32_t Rate = 1, Scale = 1;      // frames per second = Rate / Scale
  TWaveSound Sound;                  // no sound when Format is empty
};

// Bytes of one frame row of `bitCount` bits a pixel, padded to a multiple of four.
uint32_t AviRowBytes(int32_t width, int32_t bitCount);

class TAviWriter {
 public:
  // Creates the file and writes the headers. Raises EInOutError when it cannot be created and
  // EInvalidGraphic for a format that cannot be written (size, depth, rate, colour table, a
  // sound format block shorter than 16 bytes or with no block size).
  TAviWriter(const std::string& fileName, TAviWriteFormat format);
  // Closes the file; a file that was not finished is left incomplete (callers remove it).
  ~TAviWriter();
  TAviWriter(const TAviWriter&) = delete;
  TAviWriter& operator=(const TAviWriter&) = delete;

  // Adds a true-colour frame (24-bit format): width x height TColor32 pixels, top row first.
  void AddFrame(const uint32_t* pixels, int32_t width, int32_t height);
  // Adds a paletted frame (1-, 4- or 8-bit format): one colour-table index a pixel, top row first.
  void AddIndexedFrame(const uint8_t* indexes, int32_t width, int32_t height);
  // Writes the rest of the sound, the index and the counts. Raises EInOutError when the file
  // cannot be completed.
  void Finish();

  int32_t FramesWritten() const { return frames_; }

 private:
  struct TIndexEntry {
    uint32_t Id, Flags, Offset, Size;
  };
  void WriteFrameBits(const std::vector<uint8_t>& bits);
  void WriteChunk(uint32_t id, const uint8_t* data, uint32_t size, uint32_t flags);
  void WriteSoundUpTo(uint64_t byteEnd);
  void Put(const void* data, size_t size);
  void PutAt(uint64_t offset, uint32_t value);
  void Refuse();

  std::string fileName_;
  TAviWriteFormat format_;
  FILE* file_ = nullptr;
  uint64_t pos_ = 0;
  uint64_t moviStart_ = 0;  // offset of the "movi" list type, the index's base
  uint64_t riffSizeAt_ = 0, moviSizeAt_ = 0, totalFramesAt_ = 0, videoLengthAt_ = 0, bufferAt_ = 0;
  uint64_t videoBufferAt_ = 0;
  uint32_t largest_ = 0;
  uint64_t soundWritten_ = 0;
  int32_t frames_ = 0;
  bool finished_ = false;
  std::vector<TIndexEntry> index_;
  std::vector<uint8_t> row_;
};

}  // namespace brm
