/*
 * Opens an AVI file, moves a position through a range of its frames on a timer and draws the frame
 * found there. Open fills the size, count and range fields that the rest relies on; Play sets the
 * range and starts sound and timer, and TimerTick moves position_. DrawFrame renders into the
 * caller's FrameBitmap or asks for a paintEvent, and both decode into the one frame_ through
 * FetchFrame. Sound is a separate path: StartSound turns frames into audio samples and TAudioPlay
 * plays that stretch from memory.
 */
#include "shared/controls/avi_player.h"

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "platform/exceptions.h"
#include "raster/gradient.h"

#ifdef BRM_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#endif

namespace brm {

namespace {
constexpr TColor kBtnFace = TColor(0x8000000F);
}

// ---- sound ----------------------------------------------------------------------------------

bool ReadPcmFormat(const std::vector<uint8_t>& format, TPcmFormat& pcm) {
  if (format.size() < 16) return false;
  const uint8_t* f = format.data();
  const uint16_t tag = uint16_t(f[0] | f[1] << 8), channels = uint16_t(f[2] | f[3] << 8);
  // Put together lowest byte first: 0x44, 0xAC, 0, 0 gives 68 + 172 * 256 = 44100.
  const uint32_t rate = uint32_t(f[4]) | uint32_t(f[5]) << 8 | uint32_t(f[6]) << 16 | uint32_t(f[7]) << 24;
  const uint16_t bits = uint16_t(f[14] | f[15] << 8);
  if (tag != 1 || channels == 0 || rate == 0 || (bits != 8 && bits != 16)) return false;
  pcm = {int32_t(rate), int32_t(channels), int32_t(bits)};
  return true;
}

// The sink pulls from the buffer, and the buffer reads bytes through a pointer. Members are
// destroyed in reverse order, bytes first, so the destructor has to call Stop, which releases the
// sink before the other two.
struct TAudioPlay::Impl {
#ifdef BRM_HAVE_MULTIMEDIA
  std::unique_ptr<QAudioSink> sink;
  std::unique_ptr<QBuffer> buffer;
  QByteArray bytes;
#endif
};

TAudioPlay::TAudioPlay() : impl_(std::make_unique<Impl>()) {}
TAudioPlay::~TAudioPlay() { Stop(); }

void TAudioPlay::Play(TAviFile& file, int64_t end, int64_t start) {
  if (streaming_) Stop();
  if (!file.HasAudio()) return;
  const int64_t length = file.AudioSampleCount();
  if (start < 0) start = 0;
  if (end < 0) end = length;
  end = std::min(end, length);
  if (start >= end) return;
#ifdef BRM_HAVE_MULTIMEDIA
  // Plain PCM of 8 or 16 bits is what the sound output takes; other formats stay silent.
  TPcmFormat pcm;
  if (!ReadPcmFormat(file.AudioFormat(), pcm)) return;
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return;
  QAudioFormat format;
  format.setSampleRate(pcm.Rate);
  format.setChannelCount(pcm.Channels);
  format.setSampleFormat(pcm.Bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
  if (!device.isFormatSupported(format)) return;
  // The whole range is read before output starts, so playing sound no longer needs the file. The
  // copy into impl_->bytes is needed because data ends with this call.
  const std::vector<uint8_t> data = file.ReadAudio(start, end - start);
  if (data.empty()) return;
  impl_->bytes = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
  impl_->buffer = std::make_unique<QBuffer>(&impl_->bytes);
  impl_->buffer->open(QIODevice::ReadOnly);
  impl_->sink = std::make_unique<QAudioSink>(device, format);
  impl_->sink->start(impl_->buffer.get());
  // Stays true after the sound has run out, until Stop is called.
  streaming_ = true;
#endif
}

void TAudioPlay::Stop() {
  streaming_ = false;
#ifdef BRM_HAVE_MULTIMEDIA
  if (impl_->sink) impl_->sink->stop();
  impl_->sink.reset();
  impl_->buffer.reset();
  impl_->bytes.clear();
#endif
}

// ---- the player -----------------------------------------------------------------------------

TDCAVIPlay::TDCAVIPlay(QWidget* parent) : QWidget(parent), color_(kBtnFace) {
  resize(100, 50);
  timer_ = new QTimer(this);
  // Qt's default coarse timer may miss the interval by about 5 percent, which would show in the
  // frame rate.
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, [this] { TimerTick(); });
}

TDCAVIPlay::~TDCAVIPlay() {
  timer_->stop();
  audio_.Stop();
  // Close below may stop the playback and would then call the owner's handlers on an object being
  // destroyed. That stop also draws, so a FrameBitmap that is set must still exist here.
  OnStop = nullptr;
  OnClose = nullptr;
  Close();
}

void TDCAVIPlay::SetActive(bool value) {
  if (value == active_) return;
  if (value)
    Play(uint16_t(startFrame_), uint16_t(stopFrame_), repetitions_);
  else
    Stop();
}

void TDCAVIPlay::SetAutoSize(bool value) {
  autoSize_ = value;
  SizeToFrame();
}

void TDCAVIPlay::SetCenter(bool value) {
  center_ = value;
  if (!transparent_) update();
  DrawFrame();
}

void TDCAVIPlay::SetFileName(const std::string& value) {
  if (value == fileName_) return;
  fileName_ = value;
  // Remembered first because Close stops the playback. The restart then uses the new file's range,
  // which Open has just set.
  const bool wasActive = active_;
  Close();
  Open();
  update();
  DrawFrame();
  if (value.empty() && parentWidget()) parentWidget()->update();
  if (wasActive) SetActive(true);
}

void TDCAVIPlay::SetPlaySound(bool value) {
  playSound_ = value;
  if (!active_) return;
  if (value)
    StartSound(position_, stopFrame_);
  else
    audio_.Stop();
}

void TDCAVIPlay::SetStartFrame(int32_t value) {
  if (value == startFrame_) return;
  // The inner max keeps the bounds in order for an empty file, as clamp needs. With 10 frames, 50
  // becomes 9. While closed the value is kept as given, but Open overwrites it.
  if (open_) value = std::clamp(value, 0, std::max(FrameCount - 1, 0));
  startFrame_ = value;
}

void TDCAVIPlay::SetStopFrame(int32_t value) {
  if (value == stopFrame_) return;
  if (open_) value = std::clamp(value, 0, std::max(FrameCount - 1, 0));
  stopFrame_ = value;
}

void TDCAVIPlay::SetStretch(bool value) {
  stretch_ = value;
  if (!value) update();
  if (!active_) DrawFrame();
}

void TDCAVIPlay::SetTransparent(bool value) {
  transparent_ = value;
  update();
  DrawFrame();
}

void TDCAVIPlay::SetColor(TColor value) {
  color_ = value;
  update();
}

// Opening fails silently: the control then stays closed and OnOpen does not fire.
void TDCAVIPlay::Open() {
  if (fileName_.empty() || open_) return;
  try {
    file_ = TAviFile::Open(fileName_);
  } catch (const Exception&) {
    file_.reset();
    return;
  }
  if (SaveSound && file_->HasAudio()) {
    try {
      file_->SaveSound(SoundFileName);
    } catch (const Exception&) {
      // The result of saving is not examined; the caller finds no file.
    }
  } else {
    SaveSound = false;
  }
  const TAviStreamInfo& info = file_->VideoInfo();
  FrameCount = file_->FrameCount();
  FrameWidth = info.rcRight - info.rcLeft;
  FrameHeight = info.rcBottom - info.rcTop;
  // dwStart is unsigned, and the cap keeps a huge value from turning negative.
  startFrame_ = int32_t(std::min<uint32_t>(info.dwStart, 0x7FFFFFFF));
  stopFrame_ = FrameCount - 1;
  position_ = startFrame_;
  // Must be set before the two calls below, which treat the control as closed otherwise. OnOpen
  // comes last and so sees every field filled.
  open_ = true;
  frameValid_ = false;
  SizeToFrame();
  DrawFrame();
  if (parentWidget()) parentWidget()->update();
  DoOpen();
}

void TDCAVIPlay::Close() {
  if (!open_) return;
  // Stop draws a last frame, so it has to run while file_ still exists.
  if (active_) Stop();
  file_.reset();
  open_ = false;
  frameValid_ = false;
  FrameCount = 0;
  DoClose();
}

void TDCAVIPlay::DoOpen() {
  if (OnOpen) OnOpen(this);
}
void TDCAVIPlay::DoClose() {
  if (OnClose) OnClose(this);
}
void TDCAVIPlay::DoStart() {
  if (OnStart) OnStart(this);
}
void TDCAVIPlay::DoStop() {
  if (OnStop) OnStop(this);
}

void TDCAVIPlay::Play(uint16_t fromFrame, uint16_t toFrame, int32_t count) {
  Stop();
  if (!open_) return;
  position_ = fromFrame;
  startFrame_ = fromFrame;
  stopFrame_ = toFrame;
  // A count of 0 or less repeats without end, since TimerTick counts down only from above 0.
  repetitionsLeft_ = count;
  // Milliseconds per frame are scale * 1000 / rate: 1 and 25 give 40, 1001 and 30000 give 33.
  const TAviStreamInfo& info = file_->VideoInfo();
  // A rate of 0 would divide by zero; such a stream plays one frame a second.
  period_ = info.dwRate ? MulDiv(int32_t(std::min<uint32_t>(info.dwScale, 0x7FFFFFFF)), 1000,
                                 int32_t(std::min<uint32_t>(info.dwRate, 0x7FFFFFFF)))
                        : 1000;
  // A Qt timer with interval 0 would fire whenever the event loop is idle.
  if (period_ < 1) period_ = 1;
  // OnStart runs while Active() is still false.
  DoStart();
  active_ = true;
  StartSound(fromFrame, toFrame);
  timer_->start(period_);
}

// One period: the end-of-range check, then the next frame.
void TDCAVIPlay::TimerTick() {
  if (!active_) return;
  // For frames 0 to 2 played twice, ticks lead to 1 and 2; the next lowers the count to 1 and goes
  // back to 0, and after another 1 and 2 the count reaches 0 and the player stops on frame 2.
  if (position_ >= stopFrame_) {
    if (repetitionsLeft_ > 0) {
      --repetitionsLeft_;
      if (repetitionsLeft_ == 0) {
        Stop();
        return;
      }
    }
    // One before the start, because the increment below follows in the same tick.
    position_ = startFrame_ - 1;
    StartSound(startFrame_, stopFrame_);
  }
  ++position_;
  if (!drawing_) DrawFrame();
}

void TDCAVIPlay::Stop() {
  timer_->stop();
  if (!active_) return;
  audio_.Stop();
  // Cleared before OnStop, so a handler that calls Stop again returns at once and the event fires
  // once per playback.
  active_ = false;
  DoStop();
  DrawFrame();
}

void TDCAVIPlay::ShowFrame(int32_t n) {
  Stop();
  if (open_) n = std::clamp(n, 0, std::max(FrameCount - 1, 0));
  position_ = n;
  update();
  // Without a bitmap DrawFrame would merely ask for the same update again.
  if (FrameBitmap) DrawFrame();
}

// Rate means something only with scale: 30000 / 1001 is about 29.97 frames a second.
uint32_t TDCAVIPlay::GetRate(uint32_t defaultValue) const { return open_ ? file_->VideoInfo().dwRate : defaultValue; }

uint32_t TDCAVIPlay::GetScale(uint32_t defaultValue) const { return open_ ? file_->VideoInfo().dwScale : defaultValue; }

int32_t TDCAVIPlay::FrameBitCount() {
  if (!open_ || !FetchFrame()) return 0;
  return frame_.BitCount;
}

HPALETTE TDCAVIPlay::CreateFramePalette() {
  if (!open_) return nullptr;
  // A local frame, so that frame_ keeps the current picture.
  TAviFrame first;
  if (!file_->GetFrame(int32_t(file_->VideoInfo().dwStart), first)) return nullptr;
  auto pal = std::make_shared<TLogPalette>();
  pal->palVersion = 0x300;
  const TPaletteEntries& sys = SystemPaletteEntries();
  pal->palPalEntry.assign(sys.begin(), sys.end());
  for (TPaletteEntry& e : pal->palPalEntry) e.peFlags = 0;
  // A biClrUsed of 0 stands for the full table; a larger count than the table holds is cut to its
  // size.
  const uint32_t used = std::min<uint32_t>(
      file_->VideoFormat().biClrUsed ? file_->VideoFormat().biClrUsed : uint32_t(first.ColorTable.size()),
      uint32_t(first.ColorTable.size()));
  for (uint32_t i = 0; i < used && i < 256; ++i) {
    const uint32_t c = first.ColorTable[i];
    pal->palPalEntry[i] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0};
  }
  return pal;
}

bool TDCAVIPlay::FetchFrame() {
  frameValid_ = open_ && file_->GetFrame(position_, frame_);
  return frameValid_;
}

void TDCAVIPlay::StartSound(int32_t from, int32_t to) {
  if (!open_ || !playSound_ || !file_->HasAudio()) return;
  // The streams count in different units, so a frame goes through time: frame 50 at 25 a second is
  // 2 seconds, or sample 88200 at 44100 a second.
  const int64_t a = file_->AudioTimeToSample(file_->VideoSampleToTime(from));
  const int64_t b = file_->AudioTimeToSample(file_->VideoSampleToTime(to));
  audio_.Play(*file_, b, a);
}

void TDCAVIPlay::SizeToFrame() {
  if (autoSize_ && open_ && FrameWidth > 0 && FrameHeight > 0) resize(FrameWidth, FrameHeight);
}

// Where the frame goes in the control: stretched over it, or its own size, centred or at the
// top left.
QRect TDCAVIPlay::OutputRect() const {
  const int32_t dw = open_ ? FrameWidth : width(), dh = open_ ? FrameHeight : height();
  if (stretch_) return QRect(0, 0, width(), height());
  int32_t ox = 0, oy = 0;
  if (center_) {
    // A 40-wide frame in a 100-wide control starts at 30; a 160-wide one starts at -30 and loses
    // both sides equally.
    ox = (width() - dw) / 2;
    oy = (height() - dh) / 2;
  }
  return QRect(ox, oy, dw, dh);
}

// Draws the current frame: into FrameBitmap when one is set (the plain frame), else by
// repainting the control.
void TDCAVIPlay::DrawFrame() {
  if (drawing_) return;
  drawing_ = true;
  if (FrameBitmap) {
    if (!open_) {
      if (!transparent_ && !FrameBitmap->Empty()) FrameBitmap->Clear(Color32(color_));
    } else if (FetchFrame()) {
      // An empty bitmap takes the frame's size. One that has a size keeps it, and the frame is
      // placed by the control's measures, not the bitmap's.
      if (FrameBitmap->Empty()) FrameBitmap->SetSize(frame_.Width, frame_.Height);
      TBitmap32 src;
      src.SetSize(frame_.Width, frame_.Height);
      std::copy(frame_.Pixels.begin(), frame_.Pixels.end(), src.Bits());
      // QRect::right() is left + width - 1, so the copy's far edges are computed from the width
      // and height instead.
      const QRect out = OutputRect();
      if (FrameBitmap->Canvas())
        FrameBitmap->Canvas()->StretchCopy({out.left(), out.top(), out.left() + out.width(), out.top() + out.height()},
                                           *src.Canvas(), {0, 0, frame_.Width, frame_.Height});
      FrameBitmap->Changed();
    }
  } else {
    update();
  }
  drawing_ = false;
}

void TDCAVIPlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor back = QColor::fromRgb(Color32(color_) & 0xFFFFFFu);
  if (!open_) {
    if (!transparent_) painter.fillRect(rect(), back);
    return;
  }
  const QRect out = OutputRect();
  if (!transparent_ && !stretch_) {
    // The bands around the frame.
    painter.fillRect(QRect(0, 0, width(), out.top()), back);
    painter.fillRect(QRect(0, out.top(), out.left(), height() - out.top()), back);
    painter.fillRect(QRect(out.left(), out.bottom() + 1, width() - out.left(), height() - out.bottom() - 1), back);
    painter.fillRect(QRect(out.right() + 1, out.top(), width() - out.right() - 1, out.height()), back);
  }
  if (!FetchFrame()) return;
  QImage image(frame_.Width, frame_.Height, QImage::Format_ARGB32);
  for (int32_t y = 0; y < frame_.Height; ++y)
    std::copy_n(frame_.Pixels.data() + size_t(y) * frame_.Width, frame_.Width,
                reinterpret_cast<uint32_t*>(image.scanLine(y)));
  // scaled() picks nearest pixels by default, so no blended colours arise and the key comparison
  // below still matches exactly.
  if (out.size() != image.size()) image = image.scaled(out.size());
  if (transparent_ && image.height() > 0 && image.width() > 0) {
    // The colour of the bottom-left pixel is see-through.
    const uint32_t key = reinterpret_cast<const uint32_t*>(image.constScanLine(image.height() - 1))[0];
    // The key was read beforehand because this loop clears that very pixel; 0 also sets alpha to
    // 0.
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if (row[x] == key) row[x] = 0;
    }
  }
  painter.drawImage(out.topLeft(), image);
}

void TDCAVIPlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!active_) update();
}

}  // namespace brm
