// TDCAVIPlay: a control that opens an AVI file, shows any frame of its video stream, plays a
// range of frames at the file's rate (with the sound track where sound output exists) and renders
// frames into a caller's bitmap. Frames can be drawn with the colour of their bottom-left pixel
// transparent over whatever lies behind the control.
//
// Playback runs on a timer of the user-interface thread: every tick advances the frame number and
// draws; after the last repetition the player stops there too, keeping the position at the last
// frame of the range.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codecs/avi_file.h"
#include "raster/bitmap32.h"
#include "raster/color32.h"
#include "raster/palette.h"
#include "shared/controls/control_events.h"

class QTimer;

namespace brm {

// The sound track's layout as the sound output takes it: plain PCM of 8 or 16 bits.
struct TPcmFormat {
  int32_t Rate = 0;
  int32_t Channels = 0;
  int32_t Bits = 0;
};

// Reads the stream's format block (tag, channels, rate, ..., bits per sample at byte 14, little
// endian) into pcm. False, with pcm left alone, for a block shorter than 16 bytes, a tag other than
// plain PCM (1), no channels, a rate of 0 or samples of other than 8 or 16 bits.
bool ReadPcmFormat(const std::vector<uint8_t>& format, TPcmFormat& pcm);

// Plays a range of the audio stream on the default sound output; silent where there is none.
class TAudioPlay {
 public:
  TAudioPlay();
  ~TAudioPlay();
  // Plays samples start..end (exclusive) of the file's audio stream; a start below 0 is the
  // stream's start, an end below 0 its end. Nothing when start >= end or no output can be opened.
  void Play(TAviFile& file, int64_t end, int64_t start);
  void Stop();
  bool Streaming() const { return streaming_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool streaming_ = false;
};

class TDCAVIPlay : public QWidget {
  Q_OBJECT
 public:
  explicit TDCAVIPlay(QWidget* parent = nullptr);
  ~TDCAVIPlay() override;

  // ---- properties ----
  bool Active() const { return active_; }
  void SetActive(bool value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool Center() const { return center_; }
  void SetCenter(bool value);
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& value);
  bool PlaySound() const { return playSound_; }
  void SetPlaySound(bool value);
  int32_t Repetitions() const { return repetitions_; }
  void SetRepetitions(int32_t value) { repetitions_ = value; }
  int32_t StartFrame() const { return startFrame_; }
  void SetStartFrame(int32_t value);
  int32_t StopFrame() const { return stopFrame_; }
  void SetStopFrame(int32_t value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);

  TNotifyEvent OnOpen, OnClose, OnStart, OnStop;

  // ---- public fields ----
  int32_t FrameCount = 0;
  int32_t FrameWidth = 0, FrameHeight = 0;
  // When set, frames are rendered into it (opaque) instead of the window; owned by the caller.
  TBitmap32* FrameBitmap = nullptr;
  // Set before FileName: opening writes the audio stream to SoundFileName; cleared when the file
  // has no audio stream.
  bool SaveSound = false;
  std::string SoundFileName;

  // ---- operations ----
  virtual void Open();
  virtual void Close();
  void Play(uint16_t fromFrame, uint16_t toFrame, int32_t count);
  void Stop();
  void ShowFrame(int32_t n);
  uint32_t GetRate(uint32_t defaultValue) const;
  uint32_t GetScale(uint32_t defaultValue) const;
  int32_t FrameBitCount();
  // A 256-entry palette: the system palette with the first biClrUsed entries replaced by frame
  // 0's colour table; empty when frame 0 cannot be read.
  HPALETTE CreateFramePalette();

  bool IsOpen() const { return open_; }
  int32_t Position() const { return position_; }
  // The frame period of the running playback in milliseconds.
  int32_t FramePeriod() const { return period_; }
  // The reader of the open file (nullptr when closed).
  TAviFile* File() const { return file_.get(); }
  bool SoundPlaying() const { return audio_.Streaming(); }

 protected:
  virtual void DoOpen();
  virtual void DoClose();
  virtual void DoStart();
  virtual void DoStop();
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void TimerTick();
  void DrawFrame();
  void SizeToFrame();
  void StartSound(int32_t from, int32_t to);
  bool FetchFrame();
  QRect OutputRect() const;

  bool active_ = false, autoSize_ = true, center_ = true, playSound_ = true, stretch_ = false;
  bool transparent_ = true, open_ = false, drawing_ = false;
  std::string fileName_;
  int32_t repetitions_ = 0, startFrame_ = 1, stopFrame_ = 0;
  int32_t position_ = 0, repetitionsLeft_ = 0, period_ = 0;
  TColor color_;
  std::unique_ptr<TAviFile> file_;
  TAviFrame frame_;
  bool frameValid_ = false;
  QTimer* timer_ = nullptr;
  TAudioPlay audio_;
};

}  // namespace brm
