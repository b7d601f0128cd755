// Reading AVI files: the RIFF container, the first video and audio streams, frames decoded into
// 32-bit pictures (uncompressed device-independent bitmaps of 1, 4, 8, 16, 24 and 32 bits, RLE8
// and RLE4 with their delta frames, Motion-JPEG through libjpeg), and the sound track copied out as
// a WAV file. No widgets: the AVI player control and the importers of frames build on it.
//
// Every count and offset read from the file is checked against the file before it is used; a
// file that is not an AVI or whose structure is cut short raises EInvalidGraphic, a file that
// cannot be opened EInOutError. A single frame whose data is damaged only makes GetFrame fail.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brm {

// The stream header fields the player uses (the "strh" chunk).
struct TAviStreamInfo {
  uint32_t fccType = 0, fccHandler = 0;
  uint32_t dwFlags = 0;
  uint32_t dwScale = 0, dwRate = 0;
  uint32_t dwStart = 0, dwLength = 0;
  uint32_t dwSuggestedBufferSize = 0;
  uint32_t dwSampleSize = 0;
  int16_t rcLeft = 0, rcTop = 0, rcRight = 0, rcBottom = 0;  // the frame rectangle
};

// The video format (BITMAPINFOHEADER fields) with its colour table (TColor32, alpha 255).
struct TAviVideoFormat {
  int32_t biWidth = 0, biHeight = 0;
  uint16_t biPlanes = 0, biBitCount = 0;
  uint32_t biCompression = 0, biSizeImage = 0, biClrUsed = 0;
  std::vector<uint32_t> ColorTable;
  uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0;  // BI_BITFIELDS
};

// A decoded frame: Width x Height pixels, top row first, alpha 255; BitCount is the depth of the
// frame as stored (the header's biBitCount), and for palette frames the colour table.
struct TAviFrame {
  int32_t Width = 0, Height = 0;
  int32_t BitCount = 0;
  std::vector<uint32_t> Pixels;
  std::vector<uint32_t> ColorTable;
};

class TStream;

class TAviFile {
 public:
  // Opens a file; the file is read on demand.
  static std::unique_ptr<TAviFile> Open(const std::string& fileName);
  // Reads an AVI held in memory (the fuzz target and tests).
  static std::unique_ptr<TAviFile> FromMemory(std::vector<uint8_t> data);
  ~TAviFile();

  bool HasVideo() const { return hasVideo_; }
  bool HasAudio() const { return hasAudio_; }
  const TAviStreamInfo& VideoInfo() const { return video_; }
  const TAviStreamInfo& AudioInfo() const { return audio_; }
  const TAviVideoFormat& VideoFormat() const { return format_; }
  // The audio format block as stored (a WAVEFORMATEX, at least 16 bytes).
  const std::vector<uint8_t>& AudioFormat() const { return audioFormat_; }

  // Frames in the video stream: its length, but no more than the file holds chunks for (a header
  // may claim any length).
  int32_t FrameCount() const {
    return int32_t(std::min<uint64_t>({video_.dwLength, frames_.size(), uint64_t(0x7FFFFFFF)}));
  }
  // Decodes the frame at position n (counted from the stream's start, dwStart); false when the
  // frame is outside the stream or its data cannot be decoded.
  bool GetFrame(int32_t n, TAviFrame& frame);

  // Audio in whole samples (blocks of dwSampleSize bytes).
  int64_t AudioSampleCount() const;
  // Reads count samples from position start (clipped to the stream); the bytes read.
  std::vector<uint8_t> ReadAudio(int64_t start, int64_t count);
  // Writes the audio stream as a WAV file (its format block and all its data). Raises
  // EInOutError when the file cannot be written; false when there is no audio stream.
  bool SaveSound(const std::string& fileName);
  // The WAV file's bytes.
  std::vector<uint8_t> SoundFileData();

  // Time of a video frame in milliseconds, and the audio sample at a time.
  int64_t VideoSampleToTime(int64_t frame) const;
  int64_t AudioTimeToSample(int64_t ms) const;

 private:
  struct TChunk {
    uint64_t Offset = 0;  // of the chunk's data
    uint32_t Size = 0;
    bool Key = false;
  };
  explicit TAviFile(std::unique_ptr<TStream> stream);
  // Reads exactly n bytes at offset; false when they are not all in the file.
  bool ReadAt(uint64_t offset, void* buffer, size_t n);
  void Parse();
  void ParseHeaderList(uint64_t start, uint64_t end);
  void ParseStreamList(uint64_t start, uint64_t end, int32_t streamIndex);
  void ReadIndex(uint64_t start, uint64_t end, uint64_t moviStart, uint64_t moviEnd);
  void ScanMovi(uint64_t start, uint64_t end);
  void AddChunk(uint32_t id, uint64_t offset, uint32_t size, bool key);
  std::vector<uint8_t> ReadBytes(uint64_t offset, uint32_t size);
  bool DecodeInto(const std::vector<uint8_t>& data, std::vector<uint32_t>& pixels);

  std::unique_ptr<TStream> stream_;
  uint64_t size_ = 0;
  bool hasVideo_ = false, hasAudio_ = false;
  int32_t videoStream_ = -1, audioStream_ = -1;
  TAviStreamInfo video_, audio_;
  TAviVideoFormat format_;
  std::vector<uint8_t> audioFormat_;
  std::vector<TChunk> frames_, audioChunks_;
  // The last decoded frame, which delta-coded frames and repeated (empty) chunks build on.
  int32_t lastIndex_ = -1;
  std::vector<uint32_t> lastPixels_;
};

}  // namespace brm
