#include "raster/fills.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "raster/blend.h"

namespace brm {

namespace {

// Remainder of a / m taken toward minus infinity: always 0..m-1.
inline int32_t FloorMod(int64_t a, int32_t m) {
  int64_t r = a % m;
  return int32_t(r < 0 ? r + m : r);
}

}  // namespace

void FillPatternRect(TBitmap32& bmp, int32_t OX, int32_t OY, const TRect& R, TColor32 Color,
                     const TRegion* Rgn, int32_t Mode) {
  if (!bmp.PatternBitmap || bmp.PatternBitmap->Empty() || bmp.Empty()) return;
  const TBitmap32& P = *bmp.PatternBitmap;
  const int32_t PW = P.Width(), PH = P.Height();
  const int32_t px0 = bmp.PatternTile ? FloorMod(OX, PW) : 0;
  const int32_t py0 = bmp.PatternTile ? FloorMod(OY, PH) : 0;
  const TBitmap32* Q = (Mode == kPatternRelief) ? P.PatternBitmap.get() : nullptr;
  const TColor32 fill = bmp.FillColor;
  const uint32_t weight = Mode > kPatternPictureRelief ? uint32_t(std::min(Mode - kPatternPictureRelief, 255)) : 0;

  // Only the part of R inside the bitmap is visited; the pattern position of its first pixel
  // is where stepping across the skipped pixels would have brought it.
  const int32_t x0 = std::max(R.Left, 0), x1 = std::min(R.Right, bmp.Width());
  const int32_t y0 = std::max(R.Top, 0), y1 = std::min(R.Bottom, bmp.Height());
  if (x0 >= x1 || y0 >= y1) return;
  const int32_t pxStart = FloorMod(int64_t(px0) + (int64_t(x0) - R.Left), PW);
  int32_t py = FloorMod(int64_t(py0) + (int64_t(y0) - R.Top), PH);

  for (int32_t y = y0; y < y1; ++y) {
    const TColor32* pat = P.ScanLine(py);
    TColor32* row = bmp.ScanLine(y);
    int32_t px = pxStart;
    for (int32_t x = x0; x < x1; ++x) {
      if (!Rgn || Rgn->Contains(x, y)) {
        const int32_t I = Intensity(pat[px]);
        TColor32& D = row[x];
        if (Q) {
          D = Lighten(Q->GetPixelS(x, y), I - 128);
        } else if (Mode == kPatternTwoColor) {
          D = I == 255 ? Color : CombineReg(Color, fill, uint32_t(I));
        } else if (Mode < kPatternPictureRelief) {
          D = I == 255 ? Color : CombineReg(Color, D, uint32_t(I));
        } else if (Mode == kPatternPictureRelief) {
          D = Lighten(D, I - 128);
        } else {
          const TColor32 F = I == 255 ? Color : CombineReg(Color, fill, uint32_t(I));
          D = CombineReg(F, D, weight);
        }
      }
      if (++px == PW) px = 0;
    }
    if (++py == PH) py = 0;
  }
  EMMS();
}

void ApplyTextureEmboss(TBitmap32& bmp, const TBitmap32& Texture) {
  if (bmp.Empty() || Texture.Empty()) return;
  const int32_t TW = Texture.Width(), TH = Texture.Height();
  // One row of brightness offsets per texture row, reused across the tiles.
  std::vector<int32_t> amounts(static_cast<size_t>(TW));
  int32_t ty = 0;
  for (int32_t y = 0; y < bmp.Height(); ++y) {
    const TColor32* tex = Texture.ScanLine(ty);
    for (int32_t i = 0; i < TW; ++i) amounts[size_t(i)] = Intensity(tex[i]) - 128;
    TColor32* row = bmp.ScanLine(y);
    int32_t tx = 0;
    for (int32_t x = 0; x < bmp.Width(); ++x) {
      row[x] = Lighten(row[x], amounts[size_t(tx)]);
      if (++tx == TW) tx = 0;
    }
    if (++ty == TH) ty = 0;
  }
  EMMS();
}

void BevelRect(TBitmap32& bmp, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  const int32_t W = Right - Left, H = Bottom - Top;
  if (W <= 0 || H <= 0 || bmp.Empty()) return;
  // The part of the rectangle inside the bitmap, in bitmap and in rectangle coordinates.
  const int32_t bx0 = std::max(Left, 0), bx1 = std::min(Right, bmp.Width());
  const int32_t by0 = std::max(Top, 0), by1 = std::min(Bottom, bmp.Height());
  if (bx0 >= bx1 || by0 >= by1) return;

  // Work on a copy of the rectangle, as its pixels are stored.
  TBitmap32 temp;
  temp.SetSize(W, H);
  temp.Clear(0);
  for (int32_t y = by0; y < by1; ++y)
    std::memcpy(temp.GetPixelPtr(bx0 - Left, y - Top), bmp.GetPixelPtr(bx0, y), size_t(bx1 - bx0) * sizeof(TColor32));

  auto lighten = [&temp](int32_t x, int32_t y, int32_t amount) {
    temp.SetPixelS(x, y, Lighten(temp.GetPixelS(x, y), amount));
  };
  const int32_t lw = bmp.linewidth();
  // Top and bottom bands.
  for (int32_t i = 0; i <= std::min(lw, H - 1); ++i) {
    for (int32_t x = i; x <= W - i; ++x) {
      lighten(x, i, i + 5);
      lighten(x, H - i, -(i + 5));
    }
  }
  // Left and right bands.
  for (int32_t c = 0; c <= std::min(lw, W - 1); ++c) {
    for (int32_t y = c + 1; y <= H - c; ++y) {
      lighten(c, y, c + 5);
      lighten(W - c, y, -(c + 5));
    }
  }
  EMMS();
  for (int32_t y = by0; y < by1; ++y)
    std::memcpy(bmp.GetPixelPtr(bx0, y), temp.GetPixelPtr(bx0 - Left, y - Top), size_t(bx1 - bx0) * sizeof(TColor32));
  bmp.Changed();
}

}  // namespace brm
