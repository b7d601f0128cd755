// TThreadPersistent, TCustomMap and the core of TBitmap32: sizing, assignment, pixel access,
// fills, text through the canvas and the "Data" stream.
#include "raster/bitmap32.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/exceptions.h"
#include "platform/huge_pages.h"
#include "platform/stream.h"
#include "raster/blend.h"
#include "raster/update_scope.h"

namespace brm {

namespace {

// Guards every object's LockCount.
std::mutex& CounterLock() {
  static std::mutex m;
  return m;
}

// Largest pixel count a bitmap may hold (4 GB of pixels); larger sizes fail like a refused
// allocation instead of asking the system for absurd amounts.
constexpr int64_t kMaxPixels = int64_t(1) << 30;

}  // namespace

// ---------------------------------------------------------------- TThreadPersistent

TThreadPersistent::TThreadPersistent() = default;
TThreadPersistent::~TThreadPersistent() = default;

void TThreadPersistent::BeginUpdate() { ++updateCount_; }

void TThreadPersistent::EndUpdate() {
  if (updateCount_ <= 0) throw EAssertionFailed("Unpaired TThreadPersistent.EndUpdate");
  --updateCount_;
}

void TThreadPersistent::Changed() {
  if (updateCount_ == 0 && OnChange) OnChange(this);
}

void TThreadPersistent::Lock() {
  {
    std::lock_guard<std::mutex> g(CounterLock());
    ++lockCount_;
  }
  LockSection.lock();
}

void TThreadPersistent::Unlock() {
  LockSection.unlock();
  std::lock_guard<std::mutex> g(CounterLock());
  --lockCount_;
}

int32_t TThreadPersistent::LockCount() const {
  std::lock_guard<std::mutex> g(CounterLock());
  return lockCount_;
}

// ---------------------------------------------------------------- TCustomMap

void TCustomMap::Resized() {
  if (OnResize) OnResize(this);
}

bool TCustomMap::SetSize(int32_t newWidth, int32_t newHeight) {
  bool changed = newWidth != width_ || newHeight != height_;
  width_ = newWidth;
  height_ = newHeight;
  return changed;
}

// ---------------------------------------------------------------- TBitmapFont

template <class F>
void TBitmapFont::Modify(F&& f) {
  {
    std::unique_lock<std::recursive_mutex> g;
    if (ownerLock_) g = std::unique_lock<std::recursive_mutex>(*ownerLock_);
    f(data_);
  }
  if (OnChange) OnChange();
}

int32_t TBitmapFont::Size() const {
  if (data_.Height == 0) return data_.Size;
  // pixels at 96 dots per inch back to points
  return int32_t(std::lround(std::abs(data_.Height) * 72.0 / 96.0));
}

void TBitmapFont::SetName(const std::string& value) {
  Modify([&](TCanvasFont& f) { f.Name = value; });
}
void TBitmapFont::SetSize(int32_t points) {
  Modify([&](TCanvasFont& f) {
    f.Size = points;
    f.Height = 0;
  });
}
void TBitmapFont::SetHeight(int32_t pixels) {
  Modify([&](TCanvasFont& f) { f.Height = pixels; });
}
void TBitmapFont::SetStyle(uint8_t value) {
  Modify([&](TCanvasFont& f) { f.Style = value; });
}
void TBitmapFont::SetColor(TCanvasColor value) {
  Modify([&](TCanvasFont& f) { f.Color = value; });
}
void TBitmapFont::SetAngle(int32_t value) {
  Modify([&](TCanvasFont& f) { f.Angle = value; });
}
void TBitmapFont::SetAntiAlias(bool value) {
  Modify([&](TCanvasFont& f) { f.AntiAlias = value; });
}
void TBitmapFont::Assign(const TCanvasFont& font) {
  Modify([&](TCanvasFont& f) { f = font; });
}

// ---------------------------------------------------------------- paint context

TPaintContext::~TPaintContext() {
  delete Stamp;
  delete Brush;
  delete Work1;
  delete Work2;
  delete Work3;
}

void FreePaintContextChain(TPaintContext* first) {
  while (first) {
    TPaintContext* next = first->Next;
    delete first;
    first = next;
  }
}

// ---------------------------------------------------------------- light table

namespace {

// Entry (r, c) is 256 (1 - d) truncated to a byte, d the distance of ((r - 128) / 128,
// (c - 128) / 128) from the centre, 0 beyond distance 1. 256 d = 2 sqrt(q) with q the squared
// distance in steps, so 256 - 256 d truncated is 256 - ceil(sqrt(4 q)): whole numbers only, made
// when the program is compiled, so that no bitmap fills 64 KB before its first use. The roots are
// found once per q with a running root, which keeps that work small.
constexpr std::array<uint8_t, 65536> MakeLightTable() {
  constexpr uint32_t kMaxQ = 2 * 128 * 128;
  std::array<uint16_t, kMaxQ + 1> fall{};  // ceil(sqrt(4 q))
  uint32_t k = 0;
  for (uint32_t q = 0; q <= kMaxQ; ++q) {
    while (k * k < 4 * q) ++k;
    fall[q] = uint16_t(k);
  }
  std::array<uint8_t, 65536> t{};
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) {
      const uint32_t f = fall[size_t((r - 128) * (r - 128) + (c - 128) * (c - 128))];
      t[size_t(r) * 256 + size_t(c)] = f >= 256 ? 0 : uint8_t(256 - f);
    }
  return t;
}

// Not declared constexpr: a compiler whose compile-time evaluation stops short of the table
// (clang's default step limit) makes it when the program starts instead.
const std::array<uint8_t, 65536> LightFallOff = MakeLightTable();

}  // namespace

const uint8_t* SharedLightTable() { return LightFallOff.data(); }

// ---------------------------------------------------------------- TBitmap32

TBitmap32::TBitmap32() {
  LightTable = SharedLightTable();
  font_.ownerLock_ = &LockSection;
  font_.OnChange = [this] { FontChanged(); };
}

TBitmap32::~TBitmap32() {
  BeginUpdate();  // no change events from here on
  FreePaintContextChain(PaintContext);
  PaintContext = nullptr;
  PatternBitmap.reset();
  Lock();
  font_.OnChange = nullptr;
  FreePixels();
  width_ = height_ = 0;
  Unlock();
}

void TBitmap32::FreePixels() {
  canvas_.reset();
  std::free(bits_);
  bits_ = nullptr;
  fontSelected_ = false;
}

bool TBitmap32::Empty() const { return bits_ == nullptr || width_ == 0 || height_ == 0; }

void TBitmap32::HandleChanged() {
  if (OnHandleChanged) OnHandleChanged(this);
}

bool TBitmap32::SetSize(int32_t newWidth, int32_t newHeight) { return Resize(newWidth, newHeight, nullptr); }

bool TBitmap32::Resize(int32_t newWidth, int32_t newHeight, TColor32* adopted) {
  if (newWidth < 1) newWidth = 0;
  if (newHeight < 1) newHeight = 0;
  if ((newWidth == width_ && newHeight == height_) || newWidth == 0 || newHeight == 0) {
    std::free(adopted);  // the memory is not needed
    adopted = nullptr;
    if (newWidth == width_ && newHeight == height_) return false;
  }
  auto notify = [this] {
    HandleChanged();
    Changed();
    Resized();
  };
  try {
    FontChanged();
    FreePixels();
    width_ = height_ = 0;
    if (newWidth > 0 && newHeight > 0) {
      int64_t count = int64_t(newWidth) * newHeight;
      if (count > kMaxPixels) {
        std::free(adopted);
        throw EOutOfMemory("Can't allocate the DIB handle");
      }
      // Not cleared: every writer overwrites it, and a cleared page costs as much to touch
      // first as a written one.
      bits_ = adopted ? adopted : static_cast<TColor32*>(AllocateLarge(size_t(count) * sizeof(TColor32)));
      if (!bits_) throw EOutOfMemory("Can't allocate the DIB handle");
      try {
        canvas_ = std::make_unique<TCanvas>(bits_, newWidth, newHeight);
      } catch (...) {
        std::free(bits_);
        bits_ = nullptr;
        throw Exception("Can't create compatible DC");
      }
    }
    width_ = newWidth;
    height_ = newHeight;
  } catch (...) {
    notify();
    throw;
  }
  notify();
  return true;
}

void TBitmap32::SetDrawMode(TDrawMode value) { StoreAndNotify(DrawMode_, value); }
void TBitmap32::SetMasterAlpha(uint32_t value) { StoreAndNotify(MasterAlpha_, value); }
void TBitmap32::SetStretchFilter(TStretchFilter value) { StoreAndNotify(StretchFilter_, value); }
void TBitmap32::Settextdir(TTextDir value) { StoreAndNotify(textdir_, value); }

// ---- assignment

void TBitmap32::Assign(const TBitmap32* source) {
  if (source == this) return;
  TUpdateScope<TBitmap32> update(*this, TUpdateScope<TBitmap32>::ThenChanged);
  if (!source) {
    SetSize(0, 0);
    return;
  }
  SetSize(source->Width(), source->Height());
  if (!Empty() && !source->Empty()) {
    std::memcpy(bits_, source->bits_, size_t(width_) * height_ * sizeof(TColor32));
    DrawMode_ = source->DrawMode_;
    MasterAlpha_ = source->MasterAlpha_;
    OuterColor_ = source->OuterColor_;
    StretchFilter_ = source->StretchFilter_;
  }
}

void TBitmap32::TakePixels(TBitmap32& source) {
  if (&source == this) return;
  if (source.Empty() || (source.Width() == width_ && source.Height() == height_)) {
    Assign(&source);
  } else {
    TUpdateScope<TBitmap32> update(*this, TUpdateScope<TBitmap32>::ThenChanged);
    const int32_t w = source.width_, h = source.height_;
    // The source lets go of its memory before it is emptied, so that emptying frees nothing.
    TColor32* bits = source.bits_;
    source.canvas_.reset();
    source.bits_ = nullptr;
    Resize(w, h, bits);
    DrawMode_ = source.DrawMode_;
    MasterAlpha_ = source.MasterAlpha_;
    OuterColor_ = source.OuterColor_;
    StretchFilter_ = source.StretchFilter_;
  }
  source.SetSize(0, 0);
}

void TBitmap32::ReplacePixels(int32_t w, int32_t h, const uint32_t* src, bool resetAlpha) {
  TUpdateScope<TBitmap32> update(*this, TUpdateScope<TBitmap32>::ThenChanged);
  SetSize(w, h);
  if (!Empty()) {
    std::memcpy(bits_, src, size_t(width_) * height_ * sizeof(TColor32));
    if (resetAlpha) ResetAlpha();
  }
}

void TBitmap32::AdoptPixels(int32_t w, int32_t h, TPixelBuffer&& pixels, bool resetAlpha) {
  // The same size keeps the bitmap's memory (and its canvas): the pixels are copied into it.
  if ((w == width_ && h == height_) || w <= 0 || h <= 0 || pixels.size() != size_t(w) * size_t(h)) {
    ReplacePixels(w, h, pixels.data(), resetAlpha);
    return;
  }
  TUpdateScope<TBitmap32> update(*this, TUpdateScope<TBitmap32>::ThenChanged);
  Resize(w, h, pixels.release());
  if (resetAlpha) ResetAlpha();
}

void TBitmap32::Assign(const QImage& source) {
  if (source.isNull() || source.width() <= 0 || source.height() <= 0) {
    TUpdateScope<TBitmap32> update(*this, TUpdateScope<TBitmap32>::ThenChanged);
    SetSize(0, 0);
    return;
  }
  // A picture of 32 bits per pixel keeps its alpha bytes; any other gets alpha 255. A picture with
  // alpha goes through the straight 32-bit format, which recovers the colours of a deep
  // premultiplied one exactly (the opaque 32-bit format loses them where alpha is low).
  QImage img;
  const bool keepAlpha = source.depth() == 32;
  if (source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_RGB32)
    img = source;
  else
    img = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const int32_t w = img.width(), h = img.height();
  std::vector<uint32_t> pixels(size_t(w) * h);
  for (int32_t y = 0; y < h; ++y) std::memcpy(pixels.data() + size_t(y) * w, img.constScanLine(y), size_t(w) * 4);
  ReplacePixels(w, h, pixels.data(), !keepAlpha);
}

void TBitmap32::AssignTo(QImage& dest) const {
  if (Empty()) {
    dest = QImage();
    return;
  }
  QImage img(width_, height_, QImage::Format_ARGB32);
  if (img.isNull()) throw EOutOfMemory("Can't allocate the DIB handle");
  for (int32_t y = 0; y < height_; ++y) std::memcpy(img.scanLine(y), GetScanLine(y), size_t(width_) * 4);
  dest = img;
}

// ---- pixels

void TBitmap32::SetPixelT(int32_t x, int32_t y, TColor32 value) {
  BlendMem(value, bits_[ptrdiff_t(y) * width_ + x]);
  EMMS();
}

void TBitmap32::SetPixelTS(int32_t x, int32_t y, TColor32 value) {
  if (x >= 0 && y >= 0 && x < width_ && y < height_) {
    BlendMem(value, bits_[ptrdiff_t(y) * width_ + x]);
    EMMS();
  }
}

void TBitmap32::SetPixelAA(int32_t x, int32_t y, TColor32 value) {
  const uint32_t fx = uint32_t(x) & 255, fy = uint32_t(y) & 255;
  const int32_t px = x >> 8, py = y >> 8;
  const uint32_t a = value >> 24;
  const uint8_t* g = GammaTable;
  TColor32* p = GetPixelPtr(px, py);
  CombineMem(value, p[0], (g[255 - fx] * a * g[255 - fy]) >> 16);
  CombineMem(value, p[1], (g[fx] * a * g[255 - fy]) >> 16);
  CombineMem(value, p[width_ + 1], (g[fx] * a * g[fy]) >> 16);
  CombineMem(value, p[width_], (g[255 - fx] * a * g[fy]) >> 16);
}

void TBitmap32::SetPixelAAS(int32_t x, int32_t y, TColor32 value) {
  if (x < -256 || y < -256) return;
  const int32_t px = x >> 8, py = y >> 8;
  if (px >= width_ || py >= height_) return;
  const uint32_t fx = uint32_t(x) & 255, fy = uint32_t(y) & 255;
  const uint32_t a = value >> 24;
  const uint8_t* g = GammaTable;
  if (px >= 0 && py >= 0) CombineMem(value, bits_[ptrdiff_t(py) * width_ + px], (g[255 - fx] * a * g[255 - fy]) >> 16);
  if (px < width_ - 1 && py >= 0)
    CombineMem(value, bits_[ptrdiff_t(py) * width_ + px + 1], (g[fx] * a * g[255 - fy]) >> 16);
  if (px < width_ - 1 && py < height_ - 1)
    CombineMem(value, bits_[ptrdiff_t(py + 1) * width_ + px + 1], (g[fx] * a * g[fy]) >> 16);
  if (px >= 0 && py < height_ - 1)
    CombineMem(value, bits_[ptrdiff_t(py + 1) * width_ + px], (g[255 - fx] * a * g[fy]) >> 16);
}

void TBitmap32::SetPixelXS(TFixed x, TFixed y, TColor32 value) {
  SetPixelAAS(int32_t((int64_t(x) + 0x7F) >> 8), int32_t((int64_t(y) + 0x7F) >> 8), value);
  EMMS();
}

// ---- fills

void TBitmap32::Clear(TColor32 color) {
  if (Empty()) return;
  std::fill_n(bits_, size_t(width_) * height_, color);
  Changed();
}

void TBitmap32::FillRectRaw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color) {
  // No clipping; corners the wrong way round name no columns.
  if (x2 > x1)
    for (int32_t y = y1; y < y2; ++y) std::fill_n(GetPixelPtr(x1, y), size_t(x2 - x1), color);
  Changed();
}

void TBitmap32::FillRectS(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 color) {
  if (x1 >= x2 || y1 >= y2 || x1 >= width_ || y1 >= height_ || x2 <= 0 || y2 <= 0 || Empty()) return;
  FillRectRaw(std::max(x1, 0), std::max(y1, 0), std::min(x2, width_), std::min(y2, height_), color);
}

void TBitmap32::FillRectRegion(const TRect& rect, const TRegion& region, TColor32 color) {
  if (Empty()) return;
  TCanvasBrush saved = canvas_->Brush;
  canvas_->Brush = TCanvasBrush{};
  canvas_->Brush.Color = WinColor(color);
  canvas_->Brush.Style = bsSolid;
  canvas_->SetClipRegion(region);
  canvas_->FillRect({rect.Left, rect.Top, rect.Right, rect.Bottom});
  canvas_->ClearClip();
  canvas_->Brush = saved;
  Changed();
}

void TBitmap32::CanvasLine(const TRect& points, TColor color, int32_t penWidth) {
  if (!canvas_) return;
  TCanvasPen saved = canvas_->Pen;
  canvas_->Pen.Color = ColorToRGB(color);
  canvas_->Pen.Width = penWidth;
  canvas_->Pen.Style = psSolid;
  canvas_->MoveTo(points.Left, points.Top);
  canvas_->LineTo(points.Right, points.Bottom);
  canvas_->Pen = saved;
}

void TBitmap32::ResetAlpha() {
  if (!Empty()) {
    TColor32* p = bits_;
    const size_t n = size_t(width_) * height_;
    for (size_t i = 0; i < n; ++i) p[i] |= 0xFF000000u;
  }
  Changed();
}

// ---- font and text

void TBitmap32::SetFont(const TCanvasFont& font) {
  font_.Assign(font);  // fires FontChanged through the font's change event
}

void TBitmap32::FontChanged() {
  if (fontSelected_) {
    if (canvas_) canvas_->Font = TCanvasFont{};  // the stock font back in
    fontSelected_ = false;
  }
}

void TBitmap32::UpdateFont() {
  if (!canvas_) return;
  TCanvasFont f = font_.Data();
  f.Color = ColorToRGB(f.Color);
  canvas_->Font = f;
  canvas_->TransparentText = true;
  fontSelected_ = true;
}

TSize TBitmap32::TextExtent(const std::string& text) {
  TCanvasSize s{};
  if (canvas_) {
    UpdateFont();
    s = canvas_->TextExtent(text);
  } else {
    // Bitmaps without a canvas measure on a small stock canvas.
    static std::mutex stockLock;
    static uint32_t stockBits[64];
    static TCanvas* stock = nullptr;
    std::lock_guard<std::mutex> g(stockLock);
    if (!stock) stock = new TCanvas(stockBits, 8, 8);  // lives until the program ends
    TCanvasFont previous = stock->Font;
    stock->Font = font_.Data();
    s = stock->TextExtent(text);
    stock->Font = previous;
  }
  if (s.cx <= 0 || s.cy <= 0) return {0, 0};
  return {s.cx, s.cy};
}

void TBitmap32::Textout(int32_t x, int32_t y, const std::string& text) {
  UpdateFont();
  if (canvas_) canvas_->TextOut(x, y, text);
  Changed();
}

void TBitmap32::TextoutRect(const TRect& rect, uint32_t flags, const std::string& text) {
  UpdateFont();
  if (canvas_) {
    TCanvasRect r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    canvas_->TextRect(r, flags, text);
  }
  Changed();
}

// ---- "Data" stream

void TBitmap32::WriteData(TStream& stream) const {
  stream.WriteU32(uint32_t(width_));
  stream.WriteU32(uint32_t(height_));
  if (Empty()) return;
  if constexpr (std::endian::native == std::endian::little) {
    stream.WriteBuffer(bits_, size_t(width_) * height_ * 4);
  } else {
    for (int32_t y = 0; y < height_; ++y) {
      const TColor32* p = GetScanLine(y);
      for (int32_t x = 0; x < width_; ++x) stream.WriteU32(p[x]);
    }
  }
}

void TBitmap32::ReadData(TStream& stream) {
  try {
    const int32_t w = int32_t(stream.ReadU32());
    const int32_t h = int32_t(stream.ReadU32());
    // Refuse a size the rest of the stream cannot fill before touching the bitmap.
    const int64_t pixels = int64_t(std::max(w, 0)) * std::max(h, 0);
    if ((stream.Size() - stream.Position()) / 4 < pixels) throw EReadError("Stream read error");
    SetSize(w, h);
    if (!Empty()) {
      stream.ReadBuffer(bits_, size_t(width_) * height_ * 4);
      if constexpr (std::endian::native != std::endian::little) {
        const size_t n = size_t(width_) * height_;
        for (size_t i = 0; i < n; ++i) {
          const unsigned char* b = reinterpret_cast<const unsigned char*>(bits_ + i);
          bits_[i] = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        }
      }
    }
  } catch (...) {
    Changed();
    throw;
  }
  Changed();
}

bool TBitmap32::DataDiffers(const TBitmap32* ancestor) const {
  if (!ancestor) return !Empty();
  if (Empty() && ancestor->Empty()) return false;
  if (Empty() != ancestor->Empty()) return true;
  if (width_ != ancestor->width_ || height_ != ancestor->height_) return true;
  return std::memcmp(bits_, ancestor->bits_, size_t(width_) * height_ * 4) != 0;
}

// ---------------------------------------------------------------- global masks

TBitmap32* GlobalMask = nullptr;
TBitmap32* GlobalMaskScratch = nullptr;

void CreateGlobalMasks() {
  if (!GlobalMask) GlobalMask = new TBitmap32;
  if (!GlobalMaskScratch) GlobalMaskScratch = new TBitmap32;
}

void FreeGlobalMasks() {
  delete GlobalMask;
  GlobalMask = nullptr;
  delete GlobalMaskScratch;
  GlobalMaskScratch = nullptr;
}

}  // namespace brm
