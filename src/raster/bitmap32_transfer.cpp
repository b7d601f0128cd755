// Transfers of TBitmap32: the Draw family between bitmaps (with the drop shadow), the clipped
// transfer with the global mask step, and the copies between a bitmap and a drawing surface.
#include <cstring>

#include "raster/bitmap32.h"
#include "raster/blend.h"
#include "raster/transforms.h"

namespace brm {

namespace {

TCanvasRect CanvasRect(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

}  // namespace

void TBitmap32::Draw(int32_t x, int32_t y, TBitmap32* src) {
  if (src) src->DrawToAt(this, x, y);
}

void TBitmap32::DrawRects(const TRect& dstRect, const TRect& srcRect, TBitmap32* src) {
  if (src) src->DrawToRects(this, dstRect, srcRect);
}

void TBitmap32::DrawFromDC(const TRect& dstRect, const TRect& srcRect, const TCanvas& srcDC) {
  if (Empty()) return;
  canvas_->StretchCopy(CanvasRect(dstRect), srcDC, CanvasRect(srcRect), SRCCOPY);
  Changed();
}

void TBitmap32::DrawTo(TBitmap32* dst) { DrawToAt(dst, 0, 0); }

void TBitmap32::DrawToAt(TBitmap32* dst, int32_t x, int32_t y) {
  if (!dst || Empty() || dst->Empty()) return;
  BlockTransfer(dst, x, y, this, BoundsRect(), DrawMode_, OnPixelCombine);
  dst->Changed();
}

void TBitmap32::DrawToRect(TBitmap32* dst, const TRect& dstRect) {
  if (!dst || Empty() || dst->Empty()) return;
  StretchTransfer(dst, dstRect, this, BoundsRect(), StretchFilter_, DrawMode_, OnPixelCombine);
  dst->Changed();
}

void TBitmap32::DrawToRects(TBitmap32* dst, const TRect& dstRect, const TRect& srcRect) {
  if (!dst || Empty() || dst->Empty()) return;
  try {
    if (ShadowDirection <= 0) {
      StretchTransfer(dst, dstRect, this, srcRect, StretchFilter_, DrawMode_);
    } else {
      // The silhouette: every pixel that shows becomes the shadow colour at the shadow alpha.
      TBitmap32 silhouette;
      silhouette.Assign(this);
      const TColor32 shadow = (uint32_t(ShadowAlpha) << 24) | (ShadowColor & 0x00FFFFFFu);
      TColor32* p = silhouette.Bits();
      const size_t n = size_t(silhouette.Width()) * silhouette.Height();
      for (size_t i = 0; i < n; ++i) p[i] = (p[i] >> 24) ? shadow : 0u;

      const TPoint offset = ShadowOffset(ShadowDirection, ShadowDistance);
      TRect shifted = dstRect;
      OffsetRect(shifted, offset.X, offset.Y);
      silhouette.DrawClipped(dst, shifted, srcRect, true);
      EMMS();
      DrawClipped(dst, dstRect, srcRect, false);
    }
  } catch (...) {
    // a failed transfer leaves the destination as far as it got
  }
  dst->Changed();
}

bool TBitmap32::DrawClipped(TBitmap32* dst, TRect dstRect, TRect srcRect, bool stretch) {
  if (!dst || Empty() || dst->Empty()) return false;
  // Clip the source rectangle to this bitmap and move the destination edge by the same amount.
  if (srcRect.Left < 0) {
    dstRect.Left -= srcRect.Left;
    srcRect.Left = 0;
  }
  if (srcRect.Right > width_) {
    dstRect.Right -= srcRect.Right - width_;
    srcRect.Right = width_;
  }
  if (srcRect.Top < 0) {
    dstRect.Top -= srcRect.Top;
    srcRect.Top = 0;
  }
  if (srcRect.Bottom > height_) {
    dstRect.Bottom -= srcRect.Bottom - height_;
    srcRect.Bottom = height_;
  }
  bool ok = true;
  try {
    auto transfer = [&](TBitmap32* from, TBitmap32* to) {
      if (stretch)
        StretchTransfer(to, dstRect, from, srcRect, StretchFilter_, DrawMode_);
      else
        BlockTransfer(to, dstRect.Left, dstRect.Top, from, srcRect, DrawMode_);
    };
    transfer(this, dst);
    // Mask step: only once a mask picture has been loaded into GlobalMask.
    if (GlobalMask && GlobalMaskScratch && !GlobalMask->Empty() && dst != GlobalMaskScratch) {
      GlobalMaskScratch->Assign(dst);
      transfer(GlobalMask, GlobalMaskScratch);
      dst->SetSize(GlobalMaskScratch->Width(), GlobalMaskScratch->Height());
      const TColor32* m = GlobalMaskScratch->Bits();
      TColor32* p = dst->Bits();
      const size_t n = size_t(dst->Width()) * dst->Height();
      for (size_t i = 0; i < n; ++i) p[i] = (p[i] & 0x00FFFFFFu) | (uint32_t(Intensity(m[i])) << 24);
    }
  } catch (...) {
    ok = false;
  }
  dst->Changed();
  return ok;
}

void TBitmap32::DrawToDC(TCanvas& dc, int32_t x, int32_t y) {
  if (Empty()) return;
  dc.CopyRect({x, y, x + width_, y + height_}, *canvas_, {0, 0, width_, height_}, SRCCOPY);
}

void TBitmap32::DrawToDCRects(TCanvas& dc, const TRect& dstRect, const TRect& srcRect, bool useDIB) {
  if (Empty()) return;
  if (useDIB)
    dc.StretchCopy(CanvasRect(dstRect), *canvas_, CanvasRect(srcRect), SRCCOPY);
  else  // the whole picture into the destination rectangle
    dc.StretchCopy(CanvasRect(dstRect), *canvas_, {0, 0, width_, height_}, SRCCOPY);
}

void TBitmap32::BlitToDC(TCanvas& dc, TBitmap32* other, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                         int32_t dstW, int32_t dstH, int32_t srcW, int32_t srcH) {
  if (Empty()) return;
  if (srcW == 0) {
    dc.CopyRect({dstX, dstY, dstX + dstW, dstY + dstH}, *canvas_, {srcX, srcY, srcX + dstW, srcY + dstH}, SRCCOPY);
  } else if (other) {
    if (other->Canvas())
      dc.StretchCopy({dstX, dstY, dstX + dstW, dstY + dstH}, *other->Canvas(), {srcX, srcY, srcX + srcW, srcY + srcH},
                     SRCCOPY);
  } else if (srcW != dstW || srcH != dstH) {
    // (DstW, DstH) name the right and bottom edges here
    DrawToDCRects(dc, MakeRect(dstX, dstY, dstW, dstH), MakeRect(srcX, srcY, srcX + srcW, srcY + srcH), false);
  } else {
    dc.StretchCopy({dstX, dstY, dstX + dstW, dstY + dstH}, *canvas_, {srcX, srcY, srcX + srcW, srcY + srcH}, SRCCOPY);
  }
}

}  // namespace brm
