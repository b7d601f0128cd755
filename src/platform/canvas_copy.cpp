// Block and stretch copies between drawing surfaces with raster operations, and the ellipse and
// rounded-rectangle row spans the region and shape code share.
#include "platform/canvas_internal.h"

namespace brm {

// ---- Block and stretch copies

namespace {

uint32_t ApplyRop(uint32_t rop, uint32_t s, uint32_t d) {
  switch (rop) {
    case SRCPAINT: return s | d;
    case SRCAND: return s & d;
    case SRCINVERT: return s ^ d;
    case NOTSRCCOPY: return ~s;
    case BLACKNESS: return 0x00000000u;
    case WHITENESS: return 0x00FFFFFFu;
    case 0x00550009u: return ~d;  // DSTINVERT
    default: return s;            // SRCCOPY
  }
}

}  // namespace

void TCanvas::CopyRect(const TCanvasRect& dst, const TCanvas& src, const TCanvasRect& srcRect, uint32_t rop) {
  StretchCopy(dst, src, srcRect, rop);
}

void TCanvas::StretchCopy(const TCanvasRect& dst, const TCanvas& src, const TCanvasRect& srcRect, uint32_t rop) {
  if (impl_->Empty()) return;
  const bool needsSource = rop != BLACKNESS && rop != WHITENESS && rop != 0x00550009u;
  if (needsSource && src.impl_->Empty()) return;
  const QRect dbox = NormRect(dst.Left, dst.Top, dst.Right, dst.Bottom);
  const QRect sbox = NormRect(srcRect.Left, srcRect.Top, srcRect.Right, srcRect.Bottom);
  if (dbox.isEmpty() || (needsSource && sbox.isEmpty())) return;
  const bool mirrorX = (dst.Right < dst.Left) != (srcRect.Right < srcRect.Left);
  const bool mirrorY = (dst.Bottom < dst.Top) != (srcRect.Bottom < srcRect.Top);
  const QRect area = dbox & impl_->Limit();
  if (area.isEmpty()) return;
  const int64_t dw = dbox.width(), dh = dbox.height(), sw = sbox.width(), sh = sbox.height();
  // Source column for every destination column of the area, -1 where it falls outside the
  // source buffer (those destination pixels are left alone).
  auto mapAxis = [&](int from, int count, int64_t dOrigin, int64_t dLen, int64_t sOrigin, int64_t sLen, bool mirror,
                     int sLimit) {
    std::vector<int> map(static_cast<size_t>(count), -1);
    for (int k = 0; k < count; ++k) {
      const int64_t i = from + k - dOrigin;
      int64_t u = dLen == sLen ? i : FloorDivWide((__int128(2) * i + 1) * sLen, __int128(2) * dLen);
      if (mirror) u = sLen - 1 - u;
      const int64_t sxv = sOrigin + u;
      if (sxv >= 0 && sxv < sLimit) map[static_cast<size_t>(k)] = static_cast<int>(sxv);
    }
    return map;
  };
  const int sW = src.impl_->w, sH = src.impl_->h;
  std::vector<int> colMap, rowMap;
  if (needsSource) {
    colMap = mapAxis(area.left(), area.width(), dbox.left(), dw, sbox.left(), sw, mirrorX, sW);
    rowMap = mapAxis(area.top(), area.height(), dbox.top(), dh, sbox.top(), sh, mirrorY, sH);
  }
  // When source and destination share memory, read from a copy of the source rows used.
  const uint32_t* sbits = needsSource ? src.impl_->bits : nullptr;
  std::vector<uint32_t> snapshot;
  int snapTop = 0;
  if (needsSource) {
    const uint32_t* s0 = sbits;
    const uint32_t* s1 = sbits + static_cast<size_t>(sW) * sH;
    const uint32_t* d0 = impl_->bits;
    const uint32_t* d1 = impl_->bits + static_cast<size_t>(impl_->w) * impl_->h;
    if (s0 < d1 && d0 < s1) {
      int lo = INT32_MAX, hi = -1;
      for (int r : rowMap)
        if (r >= 0) {
          lo = std::min(lo, r);
          hi = std::max(hi, r);
        }
      if (hi < 0) return;
      snapTop = lo;
      snapshot.assign(sbits + static_cast<size_t>(lo) * sW, sbits + static_cast<size_t>(hi + 1) * sW);
    }
  }
  const QRegion target = impl_->Restrict(QRegion(area));
  for (const QRect& rc : target) {
    for (int y = rc.top(); y <= rc.bottom(); ++y) {
      uint32_t* drow = impl_->bits + static_cast<size_t>(y) * impl_->w;
      if (!needsSource) {
        for (int x = rc.left(); x <= rc.right(); ++x) drow[x] = ApplyRop(rop, 0, drow[x]);
        continue;
      }
      const int sy = rowMap[static_cast<size_t>(y - area.top())];
      if (sy < 0) continue;
      const uint32_t* srow = snapshot.empty() ? sbits + static_cast<size_t>(sy) * sW
                                              : snapshot.data() + static_cast<size_t>(sy - snapTop) * sW;
      for (int x = rc.left(); x <= rc.right(); ++x) {
        const int sx = colMap[static_cast<size_t>(x - area.left())];
        if (sx >= 0) drow[x] = ApplyRop(rop, srow[sx], drow[x]);
      }
    }
  }
}

// Pixel span [xs, xe] (inclusive, relative to the box's left) of row j of an ellipse filling a
// box of w x h pixels. A pixel belongs to the ellipse when its centre lies inside; the one or two
// middle rows always reach the full width and every row holds at least its middle pixels, so the
// ellipse touches all four sides of its box and no row is empty.
void EllipseRow(int64_t w, int64_t h, int64_t j, int64_t& xs, int64_t& xe) {
  const double a = w / 2.0, b = h / 2.0;
  const double dyAbs = std::fabs(j + 0.5 - b);
  const double d = dyAbs <= 0.5 ? 0.0 : dyAbs / b;
  const double half = d >= 1.0 ? 0.0 : a * std::sqrt(1.0 - d * d);
  xs = static_cast<int64_t>(std::ceil(a - half - 0.5 - 1e-9));
  xe = static_cast<int64_t>(std::floor(a + half - 0.5 + 1e-9));
  if (xs > xe) {
    xs = static_cast<int64_t>(std::floor(a - 0.5));
    xe = static_cast<int64_t>(std::ceil(a - 0.5));
  }
  xs = std::max<int64_t>(xs, 0);
  xe = std::min<int64_t>(xe, w - 1);
}

void RoundRectRow(int64_t l, int64_t t, int64_t r, int64_t b, int64_t cw, int64_t ch, int64_t y, int64_t& xs,
                  int64_t& xe) {
  xs = l;
  xe = r - 1;
  if (cw < 2 || ch < 2) return;
  const int64_t fromTop = y - t, fromBottom = b - 1 - y;
  int64_t j = -1;
  if (fromTop < ch / 2)
    j = fromTop;
  else if (fromBottom < ch / 2)
    j = ch - 1 - fromBottom;
  if (j < 0) return;
  int64_t cs, ce;
  EllipseRow(cw, ch, j, cs, ce);
  // The corner ellipse's left end is the left inset; the right end mirrors it.
  xs = l + cs;
  xe = r - 1 - cs;
}

}  // namespace brm
