#include "raster/fills.h"

#include <algorithm>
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

void FillPatternRect(TBitmap32& bmp, int32_t OX, int32_t OY, const TRect& R, TColor32 Color, const TRegion* Rgn,
                     int32_t Mode) {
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
  const int64_t W = int64_t(Right) - Left, H = int64_t(Bottom) - Top;
  if (W <= 0 || H <= 0 || bmp.Empty()) return;
  // The part of the rectangle inside the bitmap, in rectangle coordinates: [cx0, cx1) x [cy0, cy1).
  const int64_t cx0 = std::max<int64_t>(Left, 0) - Left, cx1 = std::min<int64_t>(Right, bmp.Width()) - Left;
  const int64_t cy0 = std::max<int64_t>(Top, 0) - Top, cy1 = std::min<int64_t>(Bottom, bmp.Height()) - Top;
  if (cx0 >= cx1 || cy0 >= cy1) return;

  // Every pixel's change depends only on its own value and place, so the pixels are changed
  // where they are stored: the same result as working on a copy of the rectangle, without a
  // copy as large as the rectangle. Band pixels outside the bitmap are skipped.
  auto lightenRow = [&](int64_t y, int64_t xa, int64_t xb, int32_t amount) {  // xa..xb inclusive
    if (y < cy0 || y >= cy1) return;
    xa = std::max(xa, cx0);
    xb = std::min(xb, cx1 - 1);
    TColor32* row = bmp.ScanLine(int32_t(y + Top));
    for (int64_t x = xa; x <= xb; ++x) row[x + Left] = Lighten(row[x + Left], amount);
  };
  auto lightenColumn = [&](int64_t x, int64_t ya, int64_t yb, int32_t amount) {  // ya..yb inclusive
    if (x < cx0 || x >= cx1) return;
    ya = std::max(ya, cy0);
    yb = std::min(yb, cy1 - 1);
    for (int64_t y = ya; y <= yb; ++y) {
      TColor32& p = bmp.ScanLine(int32_t(y + Top))[x + Left];
      p = Lighten(p, amount);
    }
  };
  const int64_t lw = bmp.linewidth();
  // Top and bottom bands (a pixel in both takes the light change first).
  for (int64_t i = 0; i <= std::min(lw, H - 1); ++i) {
    lightenRow(i, i, W - i, int32_t(i + 5));
    lightenRow(H - i, i, W - i, -int32_t(i + 5));
  }
  // Left and right bands.
  for (int64_t c = 0; c <= std::min(lw, W - 1); ++c) {
    lightenColumn(c, c + 1, H - c, int32_t(c + 5));
    lightenColumn(W - c, c + 1, H - c, -int32_t(c + 5));
  }
  EMMS();
  bmp.Changed();
}

}  // namespace brm
