// The brush tip at the current line width, the picture "Paint with Image" paints through the
// brush, and the picture of the mask image; both pictures are placed by the image attributes.
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <new>

#include "document/child_form.h"
#include "platform/arith.h"
#include "platform/exceptions.h"
#include "raster/effects.h"
#include "raster/transforms.h"
#include "views/image32.h"

namespace brm {

namespace {

bool FileThere(const std::string& name) { return !name.empty() && QFileInfo(QString::fromStdString(name)).isFile(); }

// Lays picture p into target (already sized) by placement 0 (tile) or 1 (stretch).
void TileOrStretch(TBitmap32& target, TBitmap32& p, int32_t placement) {
  const int32_t w = p.Width(), h = p.Height();
  if (w <= 0 || h <= 0) return;
  if (placement == 1) {
    StretchTransfer(&target, TRect{0, 0, target.Width(), target.Height()}, &p, TRect{0, 0, w, h}, sfLinear, dmOpaque);
    return;
  }
  for (int32_t y = 0; y < target.Height(); y += h)
    for (int32_t x = 0; x < target.Width(); x += w) BlockTransfer(&target, x, y, &p, TRect{0, 0, w, h}, dmOpaque);
}

// Relief of the picture lit by the left colour from its top centre.
void EmbossPicture(TBitmap32& picture, TBitmap32& heightMap, TColor32 light, int32_t strength) {
  heightMap.Assign(&picture);
  const int32_t w = picture.Width(), h = picture.Height();
  BumpLight(picture, heightMap, w / 2, 0, w, h, strength, 0, 0, w - 1, h - 1, light, false);
}

}  // namespace

void TChildForm::SetBrushBitmap(TBitmap32* source) {
  TPaintContext* ctx = PaintContext();
  if (!ctx || !source) return;
  const TDocumentSettings& s = Host_->Settings();
  const double scale = s.LineWidth / 100.0;
  // The copy, so that the source may be the tip itself.
  TBitmap32 copy;
  copy.Assign(source);
  const int32_t W = copy.Width(), H = copy.Height();
  int32_t w = Round(W * scale), h = Round(H * scale);
  if (w < 1 || h < 1) w = h = 1;
  TBitmap32 target;
  target.SetSize(w, h);
  target.Clear(0);
  // The source rectangle scaled about its centre into the target's centre; the tip keeps
  // its angle, so this is the stretch of the whole source onto the whole target.
  if (W > 0 && H > 0) StretchTransfer(&target, TRect{0, 0, w, h}, &copy, TRect{0, 0, W, H}, sfLinear, dmOpaque);
  TBitmap32*& tip = ctx->BrushTip();
  if (!tip) tip = new TBitmap32;
  tip->BeginUpdate();
  tip->Clear(0);
  // A thin brush is a single pixel; a width of 3 with the round shape leaves its corners out.
  if (s.LineWidth <= 1) {
    target.Clear(0xFFFFFFFFu);
  } else if (s.LineWidth == 3 && BrushShape == 0) {
    for (const auto& [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}}) target.SetPixel(x, y, 0xFF000000u);
  }
  // The tip takes the shape.
  tip->Assign(&target);
  // A thin brush's picture takes the left colour.
  if (s.LineWidth <= 1) target.Clear(Color32(LeftColor) & 0x00FFFFFFu);
  // The brush mask and source follow the tip.
  if (!ctx->BrushMask()) ctx->BrushMask() = new TBitmap32;
  if (!ctx->BrushSource()) ctx->BrushSource() = new TBitmap32;
  ctx->BrushMask()->Assign(&target);
  ctx->BrushSource()->Assign(&target);
  tip->EndUpdate();
  tip->Assign(&target);
  tip->Changed();
  // The view is repainted.
  if (ImgView321) ImgView321->Invalidate();
}

bool TChildForm::LoadBrushImage(const std::string& fileName) {
  TPaintContext* ctx = PaintContext();
  if (!ctx) return false;
  if (!ctx->StrokeSource()) ctx->StrokeSource() = new TBitmap32;
  // Without the file, the picture of the first undo state.
  if (!FileThere(fileName)) {
    if (History.UndoList) History.UndoList->Snapshot.AssignTo(*ctx->StrokeSource());
    return true;
  }
  // The Save button follows the modified flag.
  Host_->SetToolBarButtonEnabled(3, Modified);
  const TDocumentSettings& s = Host_->Settings();
  // The file is read and placed into a picture of our own, so that a file that cannot be read or
  // placed changes nothing.
  try {
    TBitmap32 p;
    Host_->ReadPicture(fileName, p);
    const TBitmap32* view = ImgView321->Bitmap();
    const int32_t wv = view->Width(), hv = view->Height();
    TBitmap32 result;
    if (s.MergePlacement == 2 || s.MergePlacement == 3) {
      result.Assign(ActiveLayer ? ActiveLayer->Bitmap() : view);
      const TPoint at = s.MergePlacement == 2
                            ? TPoint{result.Width() / 2 - p.Width() / 2, result.Height() / 2 - p.Height() / 2}
                            : TPoint{s.MergeStartX, s.MergeStartY};
      result.Draw(at.X, at.Y, &p);
    } else {
      result.SetSize(wv, hv);
      result.Clear(0);
      TileOrStretch(result, p, s.MergePlacement);
    }
    if (s.MergeTint) Colorize(result, Color32(LeftColor));
    TBitmap32 heightMap;
    if (s.MergeEmboss) EmbossPicture(result, heightMap, Color32(LeftColor), s.MergeIntensity);
    ctx->StrokeSource()->Assign(&result);
    if (s.MergeEmboss) {
      if (!ctx->BrushSource()) ctx->BrushSource() = new TBitmap32;
      ctx->BrushSource()->Assign(&heightMap);
    }
    return true;
  } catch (const EOutOfMemory&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  } catch (const std::exception&) {
    // A picture the reader does not take (a layered, medical, skin or DXF file among them) is
    // no brush: the document stays open and paints with what it had.
    return false;
  }
}

void TChildForm::LoadMaskImage(const std::string& fileName) {
  if (!FileThere(fileName)) return;
  const TDocumentSettings& s = Host_->Settings();
  TBitmap32 p;
  Host_->ReadPicture(fileName, p);
  TBitmap32* view = ImgView321->Bitmap();
  if (!MaskImage) MaskImage = std::make_unique<TBitmap32>();
  if (s.MergePlacement == 2 || s.MergePlacement == 3) {
    if (!MaskBitmap) MaskBitmap = std::make_unique<TBitmap32>();
    MaskBitmap->Assign(view);
    MaskImage->SetSize(view->Width(), view->Height());
    MaskImage->Clear(s.PaperColor);
    const TPoint at = s.MergePlacement == 2
                          ? TPoint{MaskBitmap->Width() / 2 - p.Width() / 2, MaskBitmap->Height() / 2 - p.Height() / 2}
                          : TPoint{s.MergeStartX, s.MergeStartY};
    MaskImage->Draw(at.X, at.Y, &p);
  } else {
    MaskImage->SetSize(view->Width(), view->Height());
    MaskImage->Clear(0);
    TileOrStretch(*MaskImage, p, s.MergePlacement);
  }
  if (s.MergeTint) Colorize(*MaskImage, Color32(LeftColor));
  if (s.MergeEmboss) {
    TPaintContext* ctx = PaintContext();
    TBitmap32 heightMap;
    EmbossPicture(*MaskImage, heightMap, Color32(LeftColor), s.MergeIntensity);
    if (ctx) {
      if (!ctx->BrushSource()) ctx->BrushSource() = new TBitmap32;
      ctx->BrushSource()->Assign(&heightMap);
    }
  }
}

}  // namespace brm
