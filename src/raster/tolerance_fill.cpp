#include "raster/tolerance_fill.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/arith.h"
#include "platform/exceptions.h"
#include "platform/worker_pool.h"
#include "raster/effects.h"
#include "raster/fills.h"
#include "raster/geometry.h"
#include "raster/gradient_fill.h"

namespace brm {

namespace {

TToleranceFillServices defaultServices;
TToleranceFillServices* installedServices = nullptr;
TFillRegionBox regionBox;

constexpr uint32_t kRgbMask = 0x00FFFFFFu;

// The per-pixel passes share their rows out over the worker pool (pieces of about 64 K pixels).
template <class Body>
void ForRows(int32_t first, int32_t end, int32_t w, Body&& body) {
  ParallelFor(end - first, std::max<int64_t>(1, (int64_t(1) << 16) / std::max(w, 1)),
              [&](int64_t a, int64_t b) { body(first + int32_t(a), first + int32_t(b)); });
}

// The hourglass while the fill runs, the default cursor after it, also when it raises.
class TBusyCursor {
 public:
  TBusyCursor() : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (active_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  }
  ~TBusyCursor() {
    if (active_) QGuiApplication::restoreOverrideCursor();
  }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  bool active_;
};

inline uint8_t NearestByte(double v) { return uint8_t(ClampByte(Round(v))); }
inline double Clamp01(double c) { return c < 0 ? 0 : (c > 1 ? 1 : c); }
inline uint8_t UnitToByte(double c) { return uint8_t(ClampByte(Round(Clamp01(c) * 255.0))); }

inline TColor32 PackRGB(uint8_t r, uint8_t g, uint8_t b, TColor32 keepAlpha) {
  return (keepAlpha & 0xFF000000u) | (TColor32(r) << 16) | (TColor32(g) << 8) | b;
}

// Resizes keeping the top-left content; new pixels are black with alpha 0.
void ResizeKeeping(TBitmap32& bmp, int32_t w, int32_t h) {
  TBitmap32 old;
  old.Assign(&bmp);
  bmp.SetSize(w, h);
  if (bmp.Empty()) return;
  bmp.Clear(0);
  int32_t cw = std::min(w, old.Width()), ch = std::min(h, old.Height());
  for (int32_t y = 0; y < ch; ++y) std::memcpy(bmp.ScanLine(y), old.ScanLine(y), size_t(cw) * sizeof(TColor32));
}

// Draws the whole of `picture` onto `dst` at (x, y), clipped.
void DrawClippedAt(TBitmap32& dst, const TBitmap32& picture, int32_t x, int32_t y) {
  int32_t x0 = std::max(0, x), y0 = std::max(0, y);
  int32_t x1 = std::min<int64_t>(dst.Width(), int64_t(x) + picture.Width());
  int32_t y1 = std::min<int64_t>(dst.Height(), int64_t(y) + picture.Height());
  for (int32_t yy = y0; yy < y1; ++yy)
    if (x1 > x0)
      std::memcpy(dst.ScanLine(yy) + x0, picture.ScanLine(yy - y) + (x0 - x), size_t(x1 - x0) * sizeof(TColor32));
}

// The point queue of the fill: first in, first out; it grows as the region needs, and the
// processed entries are dropped from the front once they are the larger part.
class TPointQueue {
 public:
  void Push(int32_t x, int32_t y) { items_.push_back({x, y}); }
  bool Pop(TPoint& p) {
    if (head_ == items_.size()) return false;
    p = items_[head_++];
    if (head_ > 75000 && head_ * 2 > items_.size()) {
      items_.erase(items_.begin(), items_.begin() + ptrdiff_t(head_));
      head_ = 0;
    }
    return true;
  }

 private:
  std::vector<TPoint> items_;
  size_t head_ = 0;
};

struct TFillRun {
  TFillRun(TBitmap32& mask, TBitmap32& bitmap) : Mask(mask), Bitmap(bitmap) {}
  TBitmap32& Mask;
  TBitmap32& Bitmap;
  TBitmap32* Source = nullptr;
  uint8_t Mode = 0;
  double Keep = 1, Amount = 0;
  int32_t RefR = 0, RefG = 0, RefB = 0;
  uint8_t FillR = 0, FillG = 0, FillB = 0;
  double FillH = 0, FillL = 0, FillS = 0;
  int32_t W = 0, H = 0, MapStride = 0;
  // One byte a pixel; calloc leaves the pages the fill never reaches untouched.
  struct TFree {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], TFree> Visited;
  TPointQueue Queue;
  uint8_t LastR = 0, LastG = 0, LastB = 0;  // fill colour of the previous point (mode 10)

  // Per channel: whether a value lies within the tolerance of the reference.
  uint8_t Accept[3][256] = {};
  // Per channel: what a value becomes in the modes whose result depends on the value alone.
  uint8_t Table[3][256] = {};
  bool UseTable = false;

  void Prepare(double tolerance) {
    const int32_t ref[3] = {RefR, RefG, RefB};
    const uint8_t fill[3] = {FillR, FillG, FillB};
    for (int c = 0; c < 3; ++c)
      for (int v = 0; v < 256; ++v) {
        Accept[c][v] = std::abs(v - ref[c]) <= tolerance * 150.0;
        double u = v / 255.0;
        switch (Mode) {
          case fmColor:
          case fmRegion: Table[c][v] = NearestByte(v * Keep + fill[c] * (1.0 - Keep)); break;
          case fmSaturation: Table[c][v] = UnitToByte(u - Amount * (1 - u)); break;
          case fmDarken: Table[c][v] = UnitToByte((1 - Amount) * u); break;
          case fmLighten:
          case fmLighten1:
            Table[c][v] = UnitToByte(Round(Amount * (Mode == fmLighten ? 255.0 : 1.0) + (1 - Amount) * v) / 255.0);
            break;
          default: Table[c][v] = uint8_t(v);
        }
      }
    UseTable = Mode == fmColor || Mode == fmSaturation || Mode == fmDarken || Mode == fmLighten || Mode == fmLighten1 ||
               Mode == fmRegion;
  }

  bool Within(TColor32 c) const {
    return Accept[0][(c >> 16) & 0xFF] & Accept[1][(c >> 8) & 0xFF] & Accept[2][c & 0xFF];
  }

  TColor32 FromTable(TColor32 old) const {
    return PackRGB(Table[0][(old >> 16) & 0xFF], Table[1][(old >> 8) & 0xFF], Table[2][old & 0xFF], old);
  }

  TColor32 Blend(TColor32 old, uint8_t r, uint8_t g, uint8_t b) const {
    double k = Keep, f = 1.0 - Keep;
    return PackRGB(NearestByte(((old >> 16) & 0xFF) * k + r * f), NearestByte(((old >> 8) & 0xFF) * k + g * f),
                   NearestByte((old & 0xFF) * k + b * f), old);
  }

  void MarkMask(int32_t x, int32_t y) {
    if (x >= 0 && y >= 0 && x < Mask.Width() && y < Mask.Height()) Mask.SetPixel(x, y, clWhite32);
  }

  TColor32 Recolour(TColor32 old, int32_t x, int32_t y) {
    double r = ((old >> 16) & 0xFF) / 255.0, g = ((old >> 8) & 0xFF) / 255.0, b = (old & 0xFF) / 255.0;
    switch (Mode) {
      case fmHue: {
        double h, s, l, nr, ng, nb;
        RGBToHSL(r, g, b, h, s, l);
        HSLToRGB(FillH, s, l, nr, ng, nb);
        return PackRGB(NearestByte(nr * 255), NearestByte(ng * 255), NearestByte(nb * 255), old);
      }
      case fmImage: {
        TColor32 f = Source->GetPixel(x, y);
        MarkMask(x, y);
        return Blend(old, uint8_t(f >> 16), uint8_t(f >> 8), uint8_t(f));
      }
      case fmGradient: {
        if (Source->Width() >= 2 && Source->Height() >= 2) {
          // The region is the one the preceding region fill measured; a column left of its box
          // (a changed picture) reads the nearest column instead of memory before the row.
          int32_t sx = std::clamp(x - regionBox.MinX, 0, Source->Width() - 1);
          int32_t sy = std::clamp(y - regionBox.MinY, 0, Source->Height() - 1);
          TColor32 f = Source->GetPixel(sx, sy);
          LastR = uint8_t(f >> 16), LastG = uint8_t(f >> 8), LastB = uint8_t(f);
        }
        MarkMask(x, y);
        return Blend(old, LastR, LastG, LastB);
      }
      default: return old;  // other modes leave the pixel but still spread
    }
  }

  // Tests and recolours one point; true when it was filled.
  bool Visit(int32_t x, int32_t y) {
    uint8_t& seen = Visited[size_t(y) * size_t(MapStride) + size_t(x)];
    if (seen) return false;
    TColor32& px = *Bitmap.GetPixelPtr(x, y);
    if (!Within(px)) return false;
    px = UseTable ? FromTable(px) : Recolour(px, x, y);
    if (Mode == fmRegion) {
      regionBox.MinX = std::min(regionBox.MinX, x);
      regionBox.MinY = std::min(regionBox.MinY, y);
      regionBox.MaxX = std::max(regionBox.MaxX, x + 1);
      regionBox.MaxY = std::max(regionBox.MaxY, y + 1);
    }
    seen = 1;
    Queue.Push(x, y);
    return true;
  }

  // Tests one pixel without filling it.
  bool Open(int32_t x, int32_t y) const {
    return !Visited[size_t(y) * size_t(MapStride) + size_t(x)] && Within(*Bitmap.GetPixelPtr(x, y));
  }

  // For the modes whose new colour depends on the old one alone, the filled pixels are the same
  // whatever the order (the 4-connected accepted pixels reached from the start and its four
  // neighbours, as Step spreads): they are filled a whole span of a row at a time.
  void FillSpans(int32_t X, int32_t Y) {
    std::vector<TPoint> seeds = {{X, Y}};
    if (X + 1 < W) seeds.push_back({X + 1, Y});
    if (X > 0) seeds.push_back({X - 1, Y});
    if (Y + 1 < H) seeds.push_back({X, Y + 1});
    if (Y > 0) seeds.push_back({X, Y - 1});
    while (!seeds.empty()) {
      const TPoint p = seeds.back();
      seeds.pop_back();
      const int32_t y = p.Y;
      if (!Open(p.X, y)) continue;
      int32_t x1 = p.X, x2 = p.X;
      while (x1 > 0 && Open(x1 - 1, y)) --x1;
      while (x2 + 1 < W && Open(x2 + 1, y)) ++x2;
      TColor32* row = Bitmap.ScanLine(y);
      uint8_t* seen = Visited.get() + size_t(y) * size_t(MapStride);
      for (int32_t x = x1; x <= x2; ++x) {
        row[x] = FromTable(row[x]);
        seen[x] = 1;
      }
      if (Mode == fmRegion) {
        regionBox.MinX = std::min(regionBox.MinX, x1);
        regionBox.MinY = std::min(regionBox.MinY, y);
        regionBox.MaxX = std::max(regionBox.MaxX, x2 + 1);
        regionBox.MaxY = std::max(regionBox.MaxY, y + 1);
      }
      // One seed for every run of open pixels above and below the span.
      for (const int32_t ny : {y - 1, y + 1}) {
        if (ny < 0 || ny >= H) continue;
        bool inRun = false;
        for (int32_t x = x1; x <= x2; ++x) {
          const bool open = Open(x, ny);
          if (open && !inRun) seeds.push_back({x, ny});
          inRun = open;
        }
      }
    }
  }

  void Step(int32_t x, int32_t y) {
    Visit(x, y);
    if (x + 1 < W) Visit(x + 1, y);
    if (x > 0) Visit(x - 1, y);
    if (y + 1 < H) Visit(x, y + 1);
    if (y > 0) Visit(x, y - 1);
  }
};

// The fill picture of the gradient and texture mode: the region box's size, filled from the
// active document's pattern or with its gradient. It stays empty (and the fill colour is used)
// when there is nothing to paint it from: no document, or a box of 2 pixels or less either way;
// a picture left unpainted would fill the region with black.
void PrepareGradientSource(TBitmap32& source, const TToleranceFillServices& services) {
  source.SetSize(0, 0);
  const int32_t w = regionBox.MaxX - regionBox.MinX, h = regionBox.MaxY - regionBox.MinY;
  TBitmap32* view = services.HasActiveDocument() ? services.DocumentViewBitmap() : nullptr;
  if (!view || w <= 2 || h <= 2) return;
  TBitmap32 work;
  work.SetSize(w, h);
  work.Clear(0);
  if (view->PatternBitmap) {
    work.GradientStyle = view->PatternBitmap->GradientStyle;
    work.GradientAngle = view->PatternBitmap->GradientAngle;
  }
  work.PatternTile = view->PatternTile;
  if (view->UsePattern) {
    work.SetPatternFile(view->PatternFile);
    work.Clear(Color32(services.LeftColor()));
    FillPatternRect(work, 0, 0, work.BoundsRect(), Color32(services.RightColor()), nullptr, 0);
  } else {
    TPoint centre = view->PatternBitmap ? view->PatternBitmap->GradientCenter : TPoint{55, 50};
    GradientFill(work, work, services.LeftColor(), services.RightColor(), Round(centre.X / 100.0 * work.Width()),
                 Round(centre.Y / 100.0 * work.Height()));
  }
  source.Assign(&work);
}

}  // namespace

void TToleranceFillServices::LoadPicture(const std::string& fileName, TBitmap32& picture) const {
  picture.LoadFromFile(fileName);
}

void TToleranceFillServices::StretchPicture(TBitmap32&, const TBitmap32&) const {
  throw Exception("No resampler installed");
}

TToleranceFillServices& ToleranceFillServices() { return installedServices ? *installedServices : defaultServices; }

void SetToleranceFillServices(TToleranceFillServices* services) { installedServices = services; }

TFillRegionBox& FillRegionBox() { return regionBox; }

void LayOutFillSource(TBitmap32& source, int32_t W, int32_t H, const TToleranceFillServices& services) {
  TBitmap32 picture;
  picture.Assign(&source);
  int32_t w = picture.Width(), h = picture.Height();
  switch (services.MergePlacement()) {
    case 1: {  // stretch to one pixel more each way
      source.SetSize(W + 1, H + 1);
      if (!source.Empty()) {
        source.Clear(0);
        if (!picture.Empty()) services.StretchPicture(source, picture);
      }
      break;
    }
    case 2:
    case 3: {
      // Centred or at the start point on white. Only the picture itself is drawn: the area the
      // resize added around it stays white.
      source.SetSize(W, H);
      if (source.Empty()) break;
      source.Clear(clWhite32);
      int32_t x = services.MergePlacement() == 2 ? W / 2 - w / 2 : services.MergeStartX();
      int32_t y = services.MergePlacement() == 2 ? H / 2 - h / 2 : services.MergeStartY();
      DrawClippedAt(source, picture, x, y);
      break;
    }
    default: {  // tile from the top-left, row by row
      ResizeKeeping(source, W, H);
      if (source.Empty() || w == 0 || h == 0) break;
      for (int32_t y = 0; y < H; y += h)
        for (int32_t x = 0; x < W; x += w) DrawClippedAt(source, picture, x, y);
      break;
    }
  }
}

void ToleranceFill(TBitmap32& MaskBitmap, TBitmap32& Bitmap, int32_t X, int32_t Y, TColor FillColor, TColor RefColor,
                   double Tolerance, double Amount, double Keep, uint8_t Mode, const std::string& PatternFile) {
  const int32_t W = Bitmap.Width(), H = Bitmap.Height();
  if (X < 0 || Y < 0 || X >= W || Y >= H) return;
  TBusyCursor cursor;
  const TToleranceFillServices& services = ToleranceFillServices();
  if (Mode == fmRegion) regionBox = {32000, 32000, 0, 0};

  // The fill picture: only the picture and gradient modes read it.
  TBitmap32 source;
  int32_t fill = ColorToRGB(FillColor);
  uint8_t fr = uint8_t(fill), fg = uint8_t(fill >> 8), fb = uint8_t(fill >> 16);
  if (Mode == fmImage || Mode == fmGradient) {
    if (Mode == fmGradient) {
      PrepareGradientSource(source, services);
    } else {
      std::string file = PatternFile;
      std::error_code ec;
      if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        file = services.HasActiveDocument() ? services.DocumentCaption() : std::string();
        if (file.empty() || !std::filesystem::is_regular_file(file, ec)) file.clear();
      }
      if (!file.empty())
        services.LoadPicture(file, source);
      else
        source.Assign(&Bitmap);
    }
    if (Mode == fmImage || !source.Empty()) LayOutFillSource(source, W, H, services);
    if (services.MergeTint()) TintFillSource(source, fr, fg, fb);
    if (services.MergeEmboss()) LightEffect(source, FillColor, services.MergeIntensity());
  }

  TFillRun run(MaskBitmap, Bitmap);
  run.Source = &source;
  run.Mode = Mode;
  run.Keep = Keep;
  run.Amount = Amount;
  int32_t ref = ColorToRGB(RefColor);
  run.RefR = ref & 0xFF, run.RefG = (ref >> 8) & 0xFF, run.RefB = (ref >> 16) & 0xFF;
  run.FillR = run.LastR = fr, run.FillG = run.LastG = fg, run.FillB = run.LastB = fb;
  RGBToHSL(fr / 255.0, fg / 255.0, fb / 255.0, run.FillH, run.FillS, run.FillL);
  run.W = W, run.H = H, run.MapStride = W + 5;
  run.Prepare(Tolerance);
  run.Visited.reset(static_cast<uint8_t*>(std::calloc(size_t(W + 5) * size_t(H + 5), 1)));
  if (!run.Visited) throw EOutOfMemory();

  if (run.UseTable) {
    run.FillSpans(X, Y);
  } else {
    run.Step(X, Y);
    TPoint p;
    // The seed, when it was filled, heads the queue and has been stepped already; a seed left
    // alone is not queued, and the neighbours it filled must all be stepped.
    bool first = run.Visited[size_t(Y) * size_t(run.MapStride) + size_t(X)] != 0;
    while (run.Queue.Pop(p)) {
      if (first) {  // the seed itself was stepped already
        first = false;
        continue;
      }
      run.Step(p.X, p.Y);
    }
  }
  if (Mode == fmRegion) {
    // The picture becomes the region: white where it was filled, black elsewhere.
    ForRows(0, H, W, [&](int32_t y0, int32_t y1) {
      for (int32_t y = y0; y < y1; ++y) {
        TColor32* row = Bitmap.ScanLine(y);
        const uint8_t* seen = run.Visited.get() + size_t(y) * size_t(run.MapStride);
        for (int32_t x = 0; x < W; ++x) row[x] = (row[x] & 0xFF000000u) | (seen[x] ? kRgbMask : 0u);
      }
    });
    Bitmap.Changed();
  }
}

void TintFillSource(TBitmap32& Bitmap, uint8_t R, uint8_t G, uint8_t B) {
  ForRows(0, Bitmap.Height(), Bitmap.Width(), [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      TColor32* row = Bitmap.ScanLine(y);
      for (int32_t x = 0; x < Bitmap.Width(); ++x) {
        TColor32 c = row[x];
        double m = std::max({(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}) / 255.0;
        row[x] = PackRGB(NearestByte(R * m), NearestByte(G * m), NearestByte(B * m), c);
      }
    }
  });
}

void LightEffect(TBitmap32& Bitmap, TColor Color, int32_t Intensity) {
  int32_t c = ColorToRGB(Color);
  TColor32 packed = Color32FromRGBA(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0);
  EmbossWithLight(Bitmap, Bitmap.Width() / 2, Bitmap.Height() / 2, Bitmap.Width(), Bitmap.Height(), Intensity, packed,
                  0, 0, Bitmap.Width(), Bitmap.Height());
}

void EmbossWithLight(TBitmap32& Bitmap, int32_t LightX, int32_t LightY, int32_t RadiusX, int32_t RadiusY,
                     int32_t Intensity, TColor32 Color, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  const int32_t w = Bitmap.Width(), h = Bitmap.Height();
  if (RadiusX == 0 || RadiusY == 0 || w == 0 || h == 0) return;
  Right = std::min(Right, w - 1);
  Bottom = std::min(Bottom, h - 1);
  Left = std::max(Left, 0);
  Top = std::max(Top, 0);
  if (Left > Right || Top > Bottom) return;
  const uint8_t* table = SharedLightTable();
  // The grey map of the rows the rectangle reads (the row above it included).
  const int32_t gy0 = std::max(Top - 1, 0);
  const int32_t gw = Right - Left + 1;
  std::vector<int32_t> grey(size_t(gw) * size_t(Bottom - gy0 + 1));
  ForRows(gy0, Bottom + 1, gw, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      const TColor32* row = Bitmap.ScanLine(y);
      for (int32_t x = Left; x <= Right; ++x) {
        TColor32 c = row[x];
        grey[size_t(y - gy0) * gw + (x - Left)] =
            int32_t((30 * ((c >> 16) & 0xFF) + 59 * ((c >> 8) & 0xFF) + 11 * (c & 0xFF)) / 100);
      }
    }
  });
  auto G = [&](int32_t x, int32_t y) { return grey[size_t(y - gy0) * gw + (x - Left)]; };
  const double k = Intensity / 100.0;
  const double cr = ((Color >> 16) & 0xFF) / 255.0, cg = ((Color >> 8) & 0xFF) / 255.0, cb = (Color & 0xFF) / 255.0;
  // The rows read the grey map only, so they can be rewritten in any order.
  ForRows(Top, Bottom + 1, gw, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      TColor32* row = Bitmap.ScanLine(y);
      int32_t v0 = -Trunc(double(y - LightY) / RadiusY * 128.0) + 128;
      for (int32_t x = Left; x <= Right; ++x) {
        int32_t dx = G(std::min(x + 1, Right), y) - G(std::max(x - 1, Left), y);
        int32_t dy = G(x, std::min(y + 1, Bottom)) - G(x, std::max(y - 1, gy0));
        int32_t u = ClampByte(dx - Trunc(double(x - LightX) / RadiusX * 128.0) + 128);
        int32_t v = ClampByte(dy + v0);
        double light = table[size_t(u) * 256 + size_t(v)] * (1.0 - k);
        TColor32 c = row[x];
        row[x] = PackRGB(NearestByte(((c >> 16) & 0xFF) * k + light * cr),
                         NearestByte(((c >> 8) & 0xFF) * k + light * cg), NearestByte((c & 0xFF) * k + light * cb), c);
      }
    }
  });
}

}  // namespace brm
