// Text rendering: lines, anti-aliasing by supersampling, fills, outline, extrusion, circle text,
// text masks and note pages.
#include "raster/text_render.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "raster/fills.h"
#include "raster/gradient_fill.h"
#include "raster/shapes.h"

namespace brm {

namespace {

constexpr TColor32 kNoGlyphDrawn = 0xFF000000u;  // opaque black: a pixel no glyph was drawn on
constexpr TColor32 kCircleGround = 0x42000000u;  // black with alpha 66: the circle text's marker
constexpr TColor kYellow = 0x00FFFF;

// Length in bytes of the UTF-8 sequence starting at s[i].
size_t CharLength(const std::string& s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  return std::min(n, s.size() - i);
}

std::vector<std::string> Characters(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const size_t n = CharLength(s, i);
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// Removes the last character (a whole UTF-8 sequence) and returns it.
std::string PopCharacter(std::string& s) {
  if (s.empty()) return {};
  size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  std::string last = s.substr(i);
  s.resize(i);
  return last;
}

// The lines of a text: split at carriage returns; a text that ends with one gets a last empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t cr = text.find('\r', start);
    if (cr == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, cr - start));
    start = cr + 1;
  }
  return lines;
}

// The font of bmp with its size multiplied by 2^shift.
TCanvasFont ScaledFont(const TBitmapFont& font, int32_t shift) {
  TCanvasFont f = font.Data();
  if (f.Height != 0)
    f.Height = int32_t(int64_t(f.Height) << shift);
  else
    f.Size = int32_t(int64_t(f.Size) << shift);
  return f;
}

// The fill source of RenderText, read pixel by pixel across the line bitmaps; it repeats from its
// start when the lines reach past its end.
class TFillSource {
 public:
  explicit TFillSource(std::unique_ptr<TBitmap32> bmp) : bmp_(std::move(bmp)) {}
  bool Present() const { return bmp_ && !bmp_->Empty(); }
  TColor32 Next() {
    if (!Present()) return 0;
    const size_t n = size_t(bmp_->Width()) * bmp_->Height();
    if (pos_ >= n) pos_ = 0;
    return bmp_->Bits()[pos_++];
  }

 private:
  std::unique_ptr<TBitmap32> bmp_;
  size_t pos_ = 0;
};

// A bitmap of w x h painted with the gradient or pattern of bmp's style between the two colours,
// or nullptr when the style has neither.
std::unique_ptr<TBitmap32> MakeFillSource(TBitmap32& bmp, int32_t w, int32_t h, TColor32 c1, TColor32 c2) {
  if (w <= 0 || h <= 0) return nullptr;
  if (bmp.UseGradient && bmp.GradientStyle > 0) {
    auto s = std::make_unique<TBitmap32>();
    s->SetSize(w, h);
    s->Clear(0);
    s->GradientStyle = bmp.GradientStyle;
    s->GradientAngle = bmp.GradientAngle;
    GradientFill(*s, *s, WinColor(c1), WinColor(c2), bmp.GradientCenter.X * w / 100, bmp.GradientCenter.Y * h / 100);
    return s;
  }
  if (bmp.UsePattern) {
    auto s = std::make_unique<TBitmap32>();
    s->SetSize(w, h);
    s->Clear(0);
    s->SetPatternFile(bmp.PatternFile);
    DrawRectangle(*s, 0, 0, w, h, 1, WinColor(c1), WinColor(c1), 255);
    FillPatternRect(*s, 0, 0, MakeRect(0, 0, w - 1, h - 1), c2, nullptr, 255);
    return s;
  }
  return nullptr;
}

double LimitedArcSin(double num, double radius) {
  // A radius of 0 counts as an infinitely small circle: every positive width a right angle.
  double r = radius != 0 ? num / radius : (num > 0 ? 1.0 : num < 0 ? -1.0 : 0.0);
  return std::asin(std::clamp(r, -1.0, 1.0));
}

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// ---- text layout cache
//
// Typing draws the same text again and again with one character more: measuring and shaping
// every line on every key costs far more than the drawing itself. Extents are remembered per font
// and string, finished line pictures per line and every input that shapes or colours them, so a
// key shapes only the line it changed. Each entry is keyed by all its inputs, so a change of font,
// size, style, alignment or colour simply misses and draws afresh.

// Appends the raw bytes of values to a key.
class TKeyWriter {
 public:
  explicit TKeyWriter(size_t reserve) { key_.reserve(reserve); }
  template <class T>
  TKeyWriter& Add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    key_.append(reinterpret_cast<const char*>(&value), sizeof(T));
    return *this;
  }
  TKeyWriter& AddText(const std::string& s) {
    Add(uint32_t(s.size()));
    key_ += s;
    return *this;
  }
  // The font fields that decide the glyphs' shapes and advances (not its colour).
  TKeyWriter& AddShape(const TCanvasFont& f) {
    AddText(f.Name);
    return Add(f.Size).Add(f.Height).Add(f.Style).Add(f.Angle).Add(f.AntiAlias);
  }
  std::string& Key() { return key_; }

 private:
  std::string key_;
};

class TTextLayoutCache {
 public:
  static TTextLayoutCache& Instance() {
    static auto* cache = new TTextLayoutCache;  // lives until the program ends
    return *cache;
  }

  bool FindExtent(const std::string& key, TSize& out) {
    std::lock_guard<std::mutex> g(lock_);
    const auto it = extents_.find(key);
    if (it == extents_.end()) return false;
    out = it->second;
    return true;
  }
  void KeepExtent(std::string&& key, TSize size) {
    std::lock_guard<std::mutex> g(lock_);
    if (extents_.size() >= kMaxExtents) extents_.clear();
    extents_.emplace(std::move(key), size);
  }

  std::shared_ptr<TBitmap32> FindLine(const std::string& key) {
    std::lock_guard<std::mutex> g(lock_);
    const auto it = lines_.find(key);
    if (it == lines_.end()) return nullptr;
    it->second.used = ++clock_;
    return it->second.picture;
  }
  void KeepLine(std::string&& key, std::shared_ptr<TBitmap32> picture) {
    const size_t bytes = size_t(picture->Width()) * size_t(picture->Height()) * sizeof(TColor32) + key.size();
    if (bytes > kMaxLineBytes / 4) return;  // a picture this large is not worth keeping
    std::lock_guard<std::mutex> g(lock_);
    auto [it, added] = lines_.try_emplace(std::move(key));
    if (!added) lineBytes_ -= it->second.bytes;
    it->second = {std::move(picture), bytes, ++clock_};
    lineBytes_ += bytes;
    if (lineBytes_ > kMaxLineBytes) DropOldLines();
  }

  void Clear() {
    std::lock_guard<std::mutex> g(lock_);
    extents_.clear();
    lines_.clear();
    lineBytes_ = 0;
  }

 private:
  static constexpr size_t kMaxExtents = 1 << 16;
  static constexpr size_t kMaxLineBytes = size_t(32) << 20;

  struct TLine {
    std::shared_ptr<TBitmap32> picture;
    size_t bytes = 0;
    uint64_t used = 0;
  };

  // The least recently used pictures go until half the budget is left.
  void DropOldLines() {
    std::vector<std::pair<uint64_t, const std::string*>> order;
    order.reserve(lines_.size());
    for (const auto& [key, line] : lines_) order.emplace_back(line.used, &key);
    std::sort(order.begin(), order.end());
    std::vector<std::string> gone;
    size_t bytes = lineBytes_;
    for (const auto& [used, key] : order) {
      if (bytes <= kMaxLineBytes / 2) break;
      bytes -= lines_.at(*key).bytes;
      gone.push_back(*key);
    }
    for (const std::string& key : gone) lines_.erase(key);
    lineBytes_ = bytes;
  }

  std::mutex lock_;
  std::unordered_map<std::string, TSize> extents_;
  std::unordered_map<std::string, TLine> lines_;
  size_t lineBytes_ = 0;
  uint64_t clock_ = 0;
};

}  // namespace

TSize CachedTextExtent(TBitmap32& bmp, const std::string& text) {
  // An empty string measures nothing in any font.
  if (text.empty()) return {0, 0};
  TKeyWriter key(text.size() + 48);
  key.AddShape(bmp.Font().Data()).AddText(text);
  TTextLayoutCache& cache = TTextLayoutCache::Instance();
  TSize size{};
  if (cache.FindExtent(key.Key(), size)) return size;
  size = bmp.TextExtent(text);
  // Nothing measures while no fonts can be reached yet: not remembered.
  if (size.cx > 0) cache.KeepExtent(std::move(key.Key()), size);
  return size;
}

void ClearTextLayoutCache() { TTextLayoutCache::Instance().Clear(); }

void DrawRotatedChar(TBitmap32& bmp, int32_t X, int32_t Y, int32_t Escapement, const std::string& Text,
                     bool MeasureOnly) {
  if (MeasureOnly) {
    bmp.TextBounds[0] = std::min(bmp.TextBounds[0], X);
    bmp.TextBounds[1] = std::min(bmp.TextBounds[1], Y);
    bmp.TextBounds[2] = std::max(bmp.TextBounds[2], X);
    bmp.TextBounds[3] = std::max(bmp.TextBounds[3], Y);
    return;
  }
  TCanvas* c = bmp.Canvas();
  if (!c || Text.empty()) return;
  bmp.UpdateFont();
  const TCanvasFont previousFont = c->Font;
  const uint32_t previousAlign = c->TextAlign;
  c->TextAlign = TA_BASELINE;
  c->Font.Angle = Escapement;
  c->Font.Color = clWhite;
  c->TextOut(X, Y, Text.substr(0, CharLength(Text, 0)));
  c->Font = previousFont;
  c->TextAlign = previousAlign;
  bmp.Changed();
}

void DrawFilledText(TBitmap32& bmp, int32_t Radius, int32_t Angle, const std::string& Text, int32_t Mode,
                    TColor32 TextColor, TColor32 AreaColor, bool MeasureOnly, TRect& Bounds) {
  bmp.Font().SetColor(clWhite);
  const int32_t W = bmp.Width(), H = bmp.Height();
  std::unique_ptr<TBitmap32> fill = MakeFillSource(bmp, W, H, TextColor, AreaColor);
  TextColor &= 0x00FFFFFFu;
  if (!MeasureOnly) bmp.Clear(kCircleGround);
  const int32_t cx = W / 2, cy = H / 2;
  const double R = Radius;

  const std::vector<std::string> chars = Characters(Text);
  std::vector<double> widths;
  for (const std::string& ch : chars) widths.push_back(CachedTextExtent(bmp, ch).cx);
  double extent = 0;
  for (double w : widths) extent += LimitedArcSin(w, R);
  if (Mode == 1) extent /= 2;
  const double firstHalf = widths.empty() ? 0.0 : LimitedArcSin(widths[0] / 2, R);
  const double start = Angle + Round(firstHalf * kRadToDeg) - Round(extent * kRadToDeg);

  bmp.TextBounds[0] = 32000;
  bmp.TextBounds[1] = 32000;
  bmp.TextBounds[2] = 0;
  bmp.TextBounds[3] = 0;
  double sum = 0;
  for (size_t j = 0; j < chars.size(); ++j) {
    const double h = LimitedArcSin(widths[j] / 2, R);
    const double D = sum * kRadToDeg + start;
    const double t = (D - 90) / kRadToDeg - h;
    DrawRotatedChar(bmp, Round(std::cos(t) * R) + cx, Round(std::sin(t) * R) + cy, Round(D * -10), chars[j],
                    MeasureOnly);
    if (j + 1 < chars.size()) sum += LimitedArcSin(widths[j] / 2 + widths[j + 1] / 2, R);
  }

  if (!MeasureOnly && !bmp.Empty()) {
    TColor32* p = bmp.Bits();
    const TColor32* f = fill ? fill->Bits() : nullptr;
    for (size_t i = 0, n = size_t(W) * H; i < n; ++i) {
      const TColor32 c = p[i];
      if (c == 0) continue;
      if ((c >> 24) != 66 || (c & 0xFFFFFF) == 0xFFFFFF || bmp.Hollow || f)
        p[i] = SetAlpha(f ? f[i] : TextColor, int32_t(c & 0xFF));
      else
        p[i] = SetAlpha(AreaColor, 255);
    }
    bmp.Changed();
  }
  Bounds = MakeRect(bmp.TextBounds[0], bmp.TextBounds[1], bmp.TextBounds[2], bmp.TextBounds[3]);
}

void RenderTextMask(TBitmap32& bmp, const std::string& Text, int32_t /*Unused*/, TColor32 TextColor, TColor32 BackColor,
                    bool Transparent) {
  if (bmp.Empty()) return;
  bmp.Clear(kNoGlyphDrawn);
  bmp.Font().SetColor(clWhite);
  bmp.UpdateFont();
  bmp.TextoutRect(MakeRect(0, 0, bmp.Width() - 1, bmp.Height() - 1), DT_EXPANDTABS | DT_WORDBREAK | DT_CENTER, Text);
  TColor32* p = bmp.Bits();
  for (size_t i = 0, n = size_t(bmp.Width()) * bmp.Height(); i < n; ++i) {
    if (p[i] == kNoGlyphDrawn)
      p[i] = Transparent ? 0u : BackColor;
    else
      p[i] = SetAlpha(TextColor, int32_t(p[i] & 0xFF));
  }
  bmp.Changed();
}

namespace {

constexpr uint32_t kNoteFlags = DT_EXPANDTABS | DT_WORDBREAK;

int32_t NoteHeight(TBitmap32& bmp, const TRect& area, const std::string& text) {
  TCanvasRect r{area.Left, area.Top, area.Right, area.Bottom};
  bmp.UpdateFont();
  return bmp.Canvas()->TextRect(r, kNoteFlags | DT_CALCRECT, text);
}

void NoteDraw(TBitmap32& bmp, const TRect& area, const std::string& text) {
  TCanvasRect r{area.Left, area.Top, area.Right, area.Bottom};
  bmp.UpdateFont();
  bmp.Canvas()->TextRect(r, kNoteFlags, text);
}

// The longest start of text that fits in limit pixels of height in area: halving first, then a
// character at a time, then back to the last blank.
std::string FittingPart(TBitmap32& bmp, const TRect& area, const std::string& text, int32_t limit) {
  std::string candidate = text, lastTooHigh = text;
  bool halved = false;
  while (!candidate.empty() && NoteHeight(bmp, area, candidate) > limit) {
    lastTooHigh = candidate;
    halved = true;
    // Keep the first half, one character less.
    std::vector<std::string> chars = Characters(candidate);
    const size_t keep = chars.size() / 2 > 0 ? chars.size() / 2 - 1 : 0;
    candidate.clear();
    for (size_t i = 0; i < keep; ++i) candidate += chars[i];
  }
  if (!halved) return text;
  candidate = lastTooHigh;
  std::string lastRemoved;
  while (!candidate.empty() && NoteHeight(bmp, area, candidate) > limit) lastRemoved = PopCharacter(candidate);
  if (candidate.find(' ') != std::string::npos && lastRemoved != " ")
    while (!candidate.empty() && candidate.back() != ' ') PopCharacter(candidate);
  return candidate;
}

}  // namespace

void DrawNoteText(TBitmap32& bmp, int32_t X, int32_t Y, const std::string& Text, std::string& Rest) {
  Rest.clear();
  if (bmp.Empty()) return;
  bmp.UpdateFont();
  // Without fonts the line height measures 0; one pixel keeps the arithmetic defined.
  const int32_t lh = std::max(1, bmp.TextHeight("Mg"));
  const int32_t W = bmp.Width(), H = bmp.Height();
  const TRect first = MakeRect(X + 4, (Y % lh) + 4, W / 2 - 8, H - 8);
  std::string text = Text;
  if (NoteHeight(bmp, first, text) < Y) {
    NoteDraw(bmp, first, text);
    bmp.Changed();
    return;
  }
  const std::string beside = FittingPart(bmp, first, text, Y);
  NoteDraw(bmp, first, beside);
  text.erase(0, beside.size());

  const TRect second = MakeRect(4, Y + 4, W / 2 - 8, H - 8);
  NoteDraw(bmp, second, text);
  const std::string under = FittingPart(bmp, second, text, second.Height());
  text.erase(0, under.size());

  const TRect third = MakeRect(W / 2 + 4, 4, W - 8, H - 8);
  NoteDraw(bmp, third, text);
  bmp.Changed();
}

TExtrusion ExtrusionOf(TPoint Dir, int32_t Depth) {
  TExtrusion e;
  const int32_t dx = Dir.X, dy = Dir.Y;
  if ((dx == 0 && dy == 0) || Depth <= 0) return e;
  if (std::abs(dx) > std::abs(dy)) {
    e.StepX = 1;
    e.StepY = double(dy) * dy / dx;
  } else {
    e.StepX = double(dx) * dx / dy;  // dy is not 0 here
    e.StepY = 1;
  }
  const double A = e.StepX * Depth, B = e.StepY * Depth;
  e.OffsetX = std::abs(Trunc(A));
  e.OffsetY = std::abs(Trunc(B));
  e.Count = std::max(e.OffsetX, e.OffsetY);
  if (dx < 0 && dy < 0) {
    e.StartX = 0, e.StartY = 0;
  } else if (dx < 0) {
    e.StartX = 0, e.StartY = B;
  } else if (dy < 0) {
    e.StartX = std::abs(A), e.StartY = 0;
  } else {
    e.StartX = A, e.StartY = B;
  }
  return e;
}

namespace {

// One line of RenderText drawn, supersampled, at level L (1 to 4): the coverage of the line in a
// font 2^L times larger, each output pixel the mean of its block, in TextColor.
void DrawSupersampledLine(TBitmap32& lb, const TBitmapFont& font, int32_t L, const std::string& line,
                          TColor32 TextColor) {
  TBitmap32 big;
  big.SetFont(ScaledFont(font, L));
  const TSize bigExtent = big.TextExtent(line);
  const int32_t bigW = ((bigExtent.cx >> L) + 1) << L;
  const int32_t bigH = bigExtent.cy;
  big.SetSize(bigW, bigH);
  big.Clear(0);
  big.Font().SetColor(clWhite);
  big.Textout(0, 0, line);
  lb.SetSize(bigW >> L, bigH >> L);
  const int32_t block = 1 << L;
  for (int32_t y = 0; y < lb.Height(); ++y)
    for (int32_t x = 0; x < lb.Width(); ++x) {
      uint32_t sum = 0;
      for (int32_t j = 0; j < block; ++j) {
        const TColor32* row = big.GetScanLine(y * block + j) + x * block;
        for (int32_t i = 0; i < block; ++i) sum += row[i] & 0xFF;
      }
      lb.SetPixel(x, y, SetAlpha(TextColor, int32_t(sum >> L >> L)));
    }
}

// The inputs of a plain (not supersampled) line of RenderText besides the line itself.
struct TPlainLine {
  int32_t Width = 0, Height = 0;  // of the line picture
  int32_t Offset = 0;             // the aligned start of the text
  TColor32 TextColor = 0, BackColor = 0;
  bool Transparent = false;
};

// One plain line of RenderText drawn into lb in the style of bmp (outline, extrusion), its pixels
// then coloured; the fill source gives the colours of the fill style where it is present.
void DrawPlainLine(TBitmap32& bmp, TBitmap32& lb, const std::string& line, const TPlainLine& in, TFillSource& fill) {
  const int32_t c = in.Offset;
  const TColor32 TextColor = in.TextColor, BackColor = in.BackColor;
  const bool Transparent = in.Transparent;
  lb.SetSize(in.Width, in.Height);
  lb.SetFont(bmp.Font());
  lb.Clear(kNoGlyphDrawn);
  int32_t px = bmp.TextOutline ? c + 2 : c, py = 0;
  if (!lb.Empty()) {
    if (bmp.TextExtrude) {
      const TExtrusion e = ExtrusionOf(bmp.TextExtrudeDir, bmp.TextExtrudeDepth);
      const int32_t dx = bmp.TextExtrudeDir.X, dy = bmp.TextExtrudeDir.Y;
      const int32_t D = bmp.TextExtrudeDepth;
      bmp.TextExtrudeOffset[0] = e.OffsetX;
      bmp.TextExtrudeOffset[1] = e.OffsetY;
      double o = e.StartX, u = e.StartY;
      for (int32_t i = e.Count; i >= 1; --i) {
        const int32_t red = std::clamp(255 - Trunc(255.0 / D * i), 0, 255);
        const int32_t gb = std::clamp(255 - Trunc(255.0 / D), 0, 255);
        lb.Font().SetColor(TColor(red | (gb << 8) | (gb << 16)));
        lb.Textout(c + Trunc(o - 1), Trunc(u), line);
        lb.Textout(c + Trunc(o), Trunc(u - 1), line);
        lb.Textout(c + Trunc(o), Trunc(u), line);
        if (dx < 0) {
          if (dy > 0)
            o += e.StepX, u -= e.StepY;
          else
            o -= e.StepX, u += e.StepY;
        } else {
          if (dy > 0)
            o -= e.StepX, u -= e.StepY;
          else
            o += e.StepX, u += e.StepY;
        }
        if (!(dx >= 0 && dy > 0)) px = c + Trunc(o), py = Trunc(u);
      }
      lb.Font().SetAntiAlias(false);
    }
    if (bmp.TextOutline) {
      lb.Font().SetColor(kYellow);
      for (auto [ox, oy] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-2, 0}, {2, 0}})
        lb.Textout(px + ox, py + oy, line);
    }
    lb.Font().SetColor(clWhite);
    lb.Textout(px, py, line);
  }

  TColor32* p = lb.Bits();
  for (size_t i = 0, n = size_t(lb.Width()) * lb.Height(); i < n; ++i) {
    const TColor32 F = fill.Next();
    const TColor32 v = p[i];
    const bool untouched = v == kNoGlyphDrawn;
    TColor32 out;
    if (bmp.TextExtrude) {
      if (untouched) {
        out = Transparent ? SetAlpha(BackColor, 0) : BackColor;
      } else if ((v & 0xFF) == 0xFF) {
        out = SetAlpha(TextColor, 255);
      } else {
        const uint32_t r = (v >> 16) & 0xFF;
        const TColor32 sc = bmp.ShadowColor;
        out = Color32FromRGBA(uint8_t(((sc >> 16) & 0xFF) * r / 255), uint8_t(((sc >> 8) & 0xFF) * r / 255),
                              uint8_t((sc & 0xFF) * r / 255), uint8_t(bmp.FadeOn ? r : 255));
      }
    } else if (untouched) {
      if (Transparent || bmp.TextOutline)
        out = 0;
      else
        out = fill.Present() ? SetAlpha(F, 255) : BackColor;
    } else if (Transparent && fill.Present()) {
      out = SetAlpha(F, 255);
    } else if (bmp.TextOutline) {
      out = (v & 0xFF) == 0xFF ? SetAlpha(BackColor, Transparent ? 0 : 255) : SetAlpha(TextColor, 255);
    } else {
      out = SetAlpha(TextColor, 255);
    }
    p[i] = out;
  }
}

}  // namespace

void RenderText(TBitmap32& bmp, int32_t X, int32_t Y, const std::string& Text, int32_t /*Level*/, TColor32 TextColor,
                TColor32 BackColor, bool Transparent) {
  if (bmp.Empty()) return;
  const int32_t L = std::clamp(bmp.TextAntiAlias, 0, 4);
  const uint32_t opacity = TextColor >> 24;
  TextColor &= 0x00FFFFFFu;
  BackColor |= 0xFF000000u;
  const bool origin = X == 0 && Y == 0;

  // Every line is measured with its carriage return and a blank (the widest sets the width),
  // without them for its alignment, and for its height.
  const std::vector<std::string> lines = SplitLines(Text);
  const int32_t lineHeight = CachedTextExtent(bmp, "Mg").cy;
  std::vector<TSize> extents(lines.size());
  int32_t f = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool hasReturn = i + 1 < lines.size();
    f = std::max(f, CachedTextExtent(bmp, lines[i] + (hasReturn ? "\r" : "") + " ").cx);
    extents[i] = CachedTextExtent(bmp, lines[i]);
  }
  int32_t g = lineHeight * int32_t(lines.size());
  if (bmp.TextExtrude) {
    f += bmp.TextExtrudeOffset[0];
    g += bmp.TextExtrudeOffset[1];
  }
  if (origin) {
    // The picture of the last rendering is kept when its size still fits.
    bmp.SetSize(f, g);
    bmp.Clear(0);
    if (bmp.Empty()) return;
  }

  TFillSource fill(MakeFillSource(bmp, f, g, TextColor, BackColor));
  const int32_t blank = CachedTextExtent(bmp, " ").cx;
  TTextLayoutCache& cache = TTextLayoutCache::Instance();
  const TCanvasFont& font = bmp.Font().Data();

  int32_t s = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const int32_t lineWidth = extents[i].cx;
    int32_t c = 0;
    if (bmp.textdir() == mvCenter)
      c = f / 2 - lineWidth / 2;
    else if (bmp.textdir() == mvRight)
      c = f - lineWidth - blank;

    // A line picture depends on the line, the font, the style and the colours only, except where
    // a fill source colours it by its place in the text: then it is drawn every time.
    const bool keep = L > 0 || !fill.Present();
    TKeyWriter key(line.size() + 96);
    TPlainLine plain;
    if (keep) {
      key.AddText(line).AddShape(font).Add(font.Color).Add(L).Add(TextColor).Add(opacity);
      if (L == 0) {
        plain = {f,          extents[i].cy + (bmp.TextExtrude ? bmp.TextExtrudeOffset[1] : 0), c, TextColor, BackColor,
                 Transparent};
        key.Add(plain.Width).Add(plain.Height).Add(plain.Offset).Add(BackColor).Add(Transparent);
        key.Add(bmp.TextOutline).Add(bmp.TextExtrude).Add(bmp.TextExtrudeDir).Add(bmp.TextExtrudeDepth);
        key.Add(bmp.ShadowColor).Add(bmp.FadeOn);
      }
    } else {
      plain = {f,          extents[i].cy + (bmp.TextExtrude ? bmp.TextExtrudeOffset[1] : 0), c, TextColor, BackColor,
               Transparent};
    }
    std::shared_ptr<TBitmap32> lb = keep ? cache.FindLine(key.Key()) : nullptr;
    if (lb) {
      // Drawing the extrusion sets its offsets; a kept picture sets them as its drawing did.
      if (L == 0 && bmp.TextExtrude && !lb->Empty()) {
        const TExtrusion e = ExtrusionOf(bmp.TextExtrudeDir, bmp.TextExtrudeDepth);
        bmp.TextExtrudeOffset[0] = e.OffsetX;
        bmp.TextExtrudeOffset[1] = e.OffsetY;
      }
    } else {
      lb = std::make_shared<TBitmap32>();
      if (L > 0)
        DrawSupersampledLine(*lb, bmp.Font(), L, line, TextColor);
      else
        DrawPlainLine(bmp, *lb, line, plain, fill);
      lb->SetDrawMode(dmBlend);
      lb->SetMasterAlpha(opacity);
      if (keep) cache.KeepLine(std::move(key.Key()), lb);
    }
    // Anti-aliased lines are aligned like plain lines.
    lb->DrawToAt(&bmp, L > 0 ? X + c : X, Y + s);
    s += lineHeight;
  }
  bmp.Changed();
}

}  // namespace brm
