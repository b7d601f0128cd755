// The document window's view: zoom, the paint stages of the edit view (checkerboard, grid,
// overlays), the small preview of the side panel and the ruler menu.
#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/paint_surface.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "platform/alerts.h"
#include "platform/arith.h"
#include "raster/brush_tip.h"
#include "raster/color32.h"
#include "raster/filters.h"
#include "shared/controls/picture_show.h"
#include "shared/controls/ruler.h"
#include "shared/dialogs/ask.h"
#include "views/image32.h"

namespace brm {

namespace {

constexpr TColor32 kCheckerDark = 0xFF66FFFFu;
constexpr TColor32 kCheckerLight = 0xFFFFFFFFu;
constexpr TColor32 kPreviewFace = 0xFFF0F0F0u;
// The enlarged preview stretches a square of 9 by 9 image pixels over this box, so one image pixel
// comes to about 7.8 by 6.9 box pixels. The marker arithmetic in PaintEnlargedPreview, in steps of
// 8 and 7, depends on this size.
constexpr int32_t kPreviewWidth = 70, kPreviewHeight = 62;

// The outline of a rectangle as a device context draws it: right column and bottom row excluded.
void FrameRect(TBitmap32& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor32 c) {
  for (int32_t x = x1; x < x2; ++x) {
    b.SetPixelS(x, y1, c);
    b.SetPixelS(x, y2 - 1, c);
  }
  for (int32_t y = y1; y < y2; ++y) {
    b.SetPixelS(x1, y, c);
    b.SetPixelS(x2 - 1, y, c);
  }
}

}  // namespace

namespace {

// The checkerboard everywhere but in `keep` (which something opaque will cover).
void FillCheckerboardAround(TBitmap32& buffer, const TRect& keep) {
  const int32_t w = buffer.Width();
  if (w <= 0) return;
  // The part of `keep` inside the buffer is left as it is.
  const int32_t keepLeft = std::clamp(keep.Left, 0, w), keepRight = std::clamp(keep.Right, keepLeft, w);
  // Unlike the columns, the rows need no ordering: when keepBottom is not above keepTop in value,
  // each y passes one of the first two tests below and its row is filled whole.
  const int32_t keepTop = std::max(keep.Top, 0), keepBottom = std::min(keep.Bottom, buffer.Height());
  // The two kinds of row, made once and copied.
  std::vector<TColor32> upper(static_cast<size_t>(w)), lower(static_cast<size_t>(w));
  // Squares of 4 pixels with a period of 8, counted from the buffer's corner and not from the
  // scroll position: in `upper`, columns 0 to 3 are dark and 4 to 7 light, and `lower` is the
  // reverse.
  for (int32_t x = 0; x < w; ++x) {
    const bool left = (x & 7) < 4;
    upper[size_t(x)] = left ? kCheckerDark : kCheckerLight;
    lower[size_t(x)] = left ? kCheckerLight : kCheckerDark;
  }
  for (int32_t y = 0; y < buffer.Height(); ++y) {
    const std::vector<TColor32>& row = (y & 7) < 4 ? upper : lower;
    TColor32* out = buffer.ScanLine(y);
    if (y < keepTop || y >= keepBottom || keepLeft == keepRight) {
      std::copy(row.begin(), row.end(), out);
    } else {
      // With a width of 100 and `keep` from 20 to 60, columns 0 to 19 and 60 to 99 are copied; 20
      // to 59 hold whatever the buffer had, so the caller must paint over them.
      std::copy(row.begin(), row.begin() + keepLeft, out);
      std::copy(row.begin() + keepRight, row.end(), out + keepRight);
    }
  }
}

}  // namespace

// The empty rectangle makes keepLeft equal keepRight, so no row is spared.
void FillCheckerboard(TBitmap32& buffer) { FillCheckerboardAround(buffer, TRect{}); }

void DrawMagnificationGrid(TBitmap32& buffer, int32_t p, TPoint scroll, int32_t imageWidth, int32_t imageHeight,
                           TColor32 color) {
  // The slider gives negative values for reduced views; those have no grid, and zero would divide
  // by zero in the remainders below.
  if (p <= 0) return;
  const int32_t a = scroll.X % p, b = scroll.Y % p;
  // Computed in 64 bits, since zoom times image size can pass the 32-bit range before the buffer's
  // size cuts it down.
  const int64_t maxRow = std::min<int64_t>(buffer.Height(), int64_t(p) * imageHeight);
  const int64_t maxCol = std::min<int64_t>(buffer.Width(), int64_t(p) * imageWidth);
  for (int32_t i = 0; i < maxRow; ++i) {
    TColor32* row = buffer.ScanLine(i);
    // A horizontal line fills the row up to maxCol, so the vertical lines need no drawing there.
    if ((b + i) % p == 0) {
      std::fill(row, row + maxCol, color);
      continue;
    }
    // The first vertical line falls where the next image pixel begins: with p 8 and scroll.X 19, a
    // is 3 and j starts at 5, because image column 3 begins at 24 - 19. When a is 0 the outer
    // remainder brings the start back from p to 0.
    for (int32_t j = (p - a % p) % p; j < maxCol; j += p) row[j] = color;
  }
}

// ---------------------------------------------------------------- small widgets

TPreviewBox::TPreviewBox(TChildForm* form, QWidget* parent) : QWidget(parent), Form_(form) {
  // The size is fixed, so Picture is allocated once and drawn at 0, 0 without scaling.
  setFixedSize(kPreviewWidth, kPreviewHeight);
  Picture.SetSize(kPreviewWidth, kPreviewHeight);
  Picture.Clear(kPreviewFace);
}

// Calls FillPreview and not PaintBox2Paint: the latter also calls update(), so each paint would
// ask for another one.
void TPreviewBox::paintEvent(QPaintEvent*) {
  // Drawn afresh from the document at every paint, so that it shows the picture from the first
  // paint on, whatever was loaded or changed since the box was last filled.
  Form_->FillPreview();
  QImage image;
  Picture.AssignTo(image);
  QPainter painter(this);
  painter.drawImage(0, 0, image);
}

void TPreviewBox::mousePressEvent(QMouseEvent* e) {
  Form_->PaintBox2MouseDown(e->position().toPoint().x(), e->position().toPoint().y());
}
void TPreviewBox::mouseMoveEvent(QMouseEvent* e) {
  Form_->PaintBox2MouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}
void TPreviewBox::mouseReleaseEvent(QMouseEvent*) { Form_->PaintBox2MouseUp(); }

// The hook, when one is set, runs first. QWidget's own handler then ignores the event, so Qt
// offers it to the parent widget as well.
void TEventPanel::mouseReleaseEvent(QMouseEvent* e) {
  if (OnMouseUp) OnMouseUp(e);
  QWidget::mouseReleaseEvent(e);
}
void TEventPanel::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) OnMouseMove(e);
  QWidget::mouseMoveEvent(e);
}

// ---------------------------------------------------------------- zoom

void TChildForm::Slider1Change() {
  // Shadows are off while the layers are rescaled and go back to their default on the last line;
  // an early return in between would leave them off.
  TDocumentSettings& s = Host_->Settings();
  s.ShowShadow = false;
  // Positive values magnify by that factor and negative ones reduce in tenths: 8 gives Zoom 8, -1
  // gives 0.9 and -5 gives 0.5. The value must stay above -10, because Zoom is a divisor below.
  int32_t p = slider1->value();
  // Zero is no zoom, so the slider steps over it: coming down from 1 it goes on to -1, coming up
  // from a reduction it goes on to 1. Signals are blocked so that writing the value back does not
  // report another change.
  if (p == 0) {
    p = Zoom >= 1.0f ? -1 : 1;
    const bool blocked = slider1->blockSignals(true);
    slider1->setValue(p);
    slider1->blockSignals(blocked);
  }
  // Kept for SpeedButton20Click, which returns to this magnification from 1.
  if (p > 1) LastMagnification = p;
  // A picture of 7 pixels or fewer on either side is not reduced: a negative slider value leaves
  // Zoom as it was.
  const TBitmap32* vb = ImgView321->Bitmap();
  if (p > 0)
    Zoom = float(p);
  else if (vb->Width() > 7 && vb->Height() > 7)
    Zoom = float(p + 10) / 10.0f;
  TPoint scroll = ScrollPosition();
  // Cuts the position down to a whole number of image pixels at the new zoom, so that the view
  // starts on a pixel's edge: at Zoom 8, 19 becomes 16.
  scroll.X = Trunc(double(Trunc(double(scroll.X) / Zoom)) * Zoom);
  scroll.Y = Trunc(double(Trunc(double(scroll.Y) / Zoom)) * Zoom);
  SetScrollPosition(scroll);
  ImgView321->SetScale(Zoom);
  // Read back, because the overlays below must follow the position the view really holds after the
  // change of scale, not the one asked for.
  scroll = ScrollPosition();
  if (RubberBand) {
    RubberBand->Zoom = Zoom;
    SetRubberBandScroll(scroll);
    RubberBand->Rescale();
  }
  if (FloatingLayer && FloatingLayer->ObjectKind != 12) {
    // Scaling is switched off while the zoom and the scaled points change, and on again once they
    // agree.
    FloatingLayer->SetScaled(false);
    FloatingLayer->Zoom = Zoom;
    FloatingLayer->UpdateScaledPoints();
    FloatingLayer->SetScaled(true);
    FloatingLayer->ScrollX = scroll.X;
    FloatingLayer->ScrollY = scroll.Y;
    const int32_t z = Trunc(Zoom);
    // The active layer's distance is in image pixels and the floating layer's in screen pixels: 4
    // at Zoom 3 becomes 12. Below zoom 1, z is 0 and so is the distance.
    if (ActiveLayer) FloatingLayer->Bitmap()->ShadowDistance = z * ActiveLayer->Bitmap()->ShadowDistance;
    // Below zoom 1 the remainders would divide by zero; the offsets then keep their earlier
    // values.
    if (z != 0) {
      FloatingLayer->SubPixelX = scroll.X % z;
      FloatingLayer->SubPixelY = scroll.Y % z;
    }
  }
  for (TBitmapLayer* l : {CloneMarker, LightLayer, Object3DLayer})
    if (l) l->SetScaled(true);
  Label1->setText(QString::number(p));
  // The rulers take a percentage. Rounding matters: 0.9 held as a float times 100 is just under
  // 90, and truncating it would give 89.
  RsRuler1->SetScale(Round(double(Zoom) * 100.0));
  RsRuler2->SetScale(Round(double(Zoom) * 100.0));
  // One step of a scroll bar moves by one magnified image pixel. The lower bound of 1 serves
  // reduced views, where a negative p would turn into a huge unsigned step.
  ImgView321->ScrollBars()->SetIncrement(uint16_t(std::max(1, p)));
  TLayerCollection* layers = ImgView321->Layers();
  // Starts at 1, so the first item of the collection is left alone; items of other layer types
  // fail the cast and are passed over.
  for (int32_t i = 1; i < layers->Count(); ++i)
    if (auto* layer = dynamic_cast<TBitmapLayer*>(layers->Items(i))) layer->Zoom = Zoom;
  SetLayerScroll(scroll, true);
  s.ShowShadow = s.ShowShadowDefault;
}

// Switches between magnification 1 and the last larger one. The slider's signals are blocked while
// its value is set, so that the zoom is applied by the explicit call of Slider1Change below.
void TChildForm::SpeedButton20Click() {
  // Must be read before the slider is moved, since both branches change the value it depends on.
  const bool restoring = slider1->value() == 1;
  if (restoring) {
    slider1->blockSignals(true);
    slider1->setValue(LastMagnification);
    slider1->blockSignals(false);
    ImgView321->SetOffsetHorz(float(SavedScroll.X));
    ImgView321->SetOffsetVert(float(SavedScroll.Y));
    SetScrollPosition(SavedScroll);
  } else {
    SavedScroll = ScrollPosition();
    slider1->blockSignals(true);
    slider1->setValue(1);
    slider1->blockSignals(false);
  }
  Slider1Change();
  // The kept position is one of the restored zoom; the view takes it once it has that scale.
  if (restoring && Zoom >= 1.0f) {
    SetScrollPosition(SavedScroll);
    SetLayerScroll(ScrollPosition(), true);
  }
  const TPoint scroll = ScrollPosition();
  // The ruler's origin moves off to the left as the picture scrolls, hence the sign: a scroll of
  // 40 starts the ruler at -40.
  RsRuler1->SetStartPos(-scroll.X);
  RsRuler2->SetStartPos(-scroll.Y);
  PaintBox2Paint();
}

// Hands the view's current position on to the rubber band, the rulers and the layers, so that they
// stay in line with the picture.
void TChildForm::ImgView321Scroll() {
  const TPoint scroll = ScrollPosition();
  if (RubberBand) {
    RubberBand->ScrollX = scroll.X;
    RubberBand->ScrollY = scroll.Y;
  }
  RsRuler1->SetStartPos(-scroll.X);
  RsRuler2->SetStartPos(-scroll.Y);
  SetLayerScroll(scroll, false);
}

// ---------------------------------------------------------------- paint stages

namespace {

// Whether the layers' paint stage draws the bottom layer opaque over the whole picture rectangle.
bool BottomLayerCoversPicture(const TChildForm& f) {
  // These conditions mirror the drawing loop in ImgView321PaintStage: an unselected bottom layer
  // is blended faintly, a base bitmap is drawn as well, and an empty bitmap covers nothing. Change
  // both together, or parts of the picture rectangle are left with old buffer content.
  if (f.IsAnimation != 0 || f.ImageLayerCount() == 0) return false;
  const TBitmapLayer* bottom = f.ImageLayer(0);
  if (!bottom || !bottom->Selected() || bottom->BaseBitmap || bottom->Bitmap()->Empty()) return false;
  // The checkerboard is laid in stage 0, before the layers, so this must be settled ahead of time:
  // stage 2 has to exist, be custom and be visible, or the layers would never arrive to cover the
  // gap.
  TPaintStages* stages = f.ImgView321->PaintStages();
  return stages->Count() > 2 && stages->Items(2).Stage == PST_CUSTOM && stages->Items(2).RunVisible;
}

}  // namespace

// Called once for each custom stage. The blocks that do not test StageNum, for the animation, the
// mask and the navigator, run at every call.
void TChildForm::ImgView321PaintStage(TBitmap32* Buffer, uint32_t StageNum) {
  Host_->RepaintTrackEdits();
  const TDocumentSettings& s = Host_->Settings();
  const TRect r = ImgView321->GetBitmapRect();
  const int32_t tab = TabIndex();
  // Where the bottom layer will be drawn opaque over the whole picture, neither the checkerboard
  // nor the paper is laid under it.
  const bool covered = BottomLayerCoversPicture(*this);
  if (StageNum == 0) FillCheckerboardAround(*Buffer, covered ? r : TRect{});
  if (StageNum == 2 && IsAnimation == 0) {
    if (!covered) Buffer->FillRectS(r.Left, r.Top, r.Right, r.Bottom, s.PaperColor);
    for (int32_t i = 0; i < ImageLayerCount(); ++i) {
      TBitmapLayer* layer = ImageLayer(i);
      if (!layer) continue;
      // Higher layers that are not selected are left out, but an unselected bottom layer is still
      // drawn, faintly, by the last branch below.
      if (i > 0 && !layer->Selected()) continue;
      // The base bitmap goes first so that it lies under the layer's own pixels, at the same
      // opacity.
      if (layer->BaseBitmap) {
        layer->BaseBitmap->SetDrawMode(dmBlend);
        layer->BaseBitmap->SetMasterAlpha(uint32_t(layer->Opacity()));
        layer->BaseBitmap->DrawToRect(Buffer, r);
      }
      TBitmap32* b = layer->Bitmap();
      // Draw mode and alpha stay on the bitmap after the paint, and PaintEnlargedPreview changes
      // the mode too, so each branch sets both anew.
      if (i > 0) {
        b->SetDrawMode(dmBlend);
        b->SetMasterAlpha(uint32_t(layer->Opacity()));
      } else if (layer->Selected()) {
        // Opaque drawing ignores the layer's opacity and replaces what lies beneath, which is why
        // the paper can be left out when BottomLayerCoversPicture holds.
        b->SetDrawMode(dmOpaque);
        b->SetMasterAlpha(255);
      } else {
        b->SetDrawMode(dmBlend);
        b->SetMasterAlpha(uint32_t(std::clamp(s.Overlay, 0, 255)));
      }
      b->DrawToRect(Buffer, r);
    }
  }
  // An animation skips the composition above: its active layer is drawn alone, in whatever draw
  // mode the bitmap already has.
  if (IsAnimation == 1 && ActiveLayer) ActiveLayer->Bitmap()->DrawToRect(Buffer, r);
  if (StageNum == 4) {
    const int32_t p = slider1->value();
    const TBitmap32* vb = ImgView321->Bitmap();
    // Drawn from magnification 3 up; at 2 the lines would cover three screen pixels out of four.
    if (p > 2 && s.ShowGrid && tab != tabMask)
      DrawMagnificationGrid(*Buffer, p, ScrollPosition(), vb->Width(), vb->Height(), s.GridColor);
    // Follows the grid, so the white hides the grid lines as well as the layers.
    if (tab == tabObjects && Host_->BackgroundToggleDown()) {
      const int64_t maxRow = std::min<int64_t>(Buffer->Height() - 1, int64_t(vb->Height() - 1) * p);
      const int64_t maxCol = std::min<int64_t>(Buffer->Width() - 1, int64_t(vb->Width() - 1) * p);
      for (int32_t i = 0; i <= maxRow; ++i)
        std::fill(Buffer->ScanLine(i), Buffer->ScanLine(i) + maxCol + 1, 0xFFFFFFFFu);
    }
  }
  if (tab == tabMask && MaskBitmap) {
    // Set at each paint, because the merge preview below leaves its 128 on the mask bitmap.
    MaskBitmap->SetMasterAlpha(255);
    // The bottom layer is drawn first and the mask over it at 128 of 255, about half, so that both
    // can be seen.
    if (Host_->MergePreviewDown()) {
      MaskBitmap->SetDrawMode(dmBlend);
      MaskBitmap->SetMasterAlpha(128);
      if (ImageLayerCount() > 0) ImageLayer(0)->Bitmap()->DrawToRect(Buffer, r);
    }
    MaskBitmap->DrawToRect(Buffer, r);
  }
  // Only the active document feeds the preview palette: another window's repaint (uncovered,
  // or changed by a command) must not replace what it shows.
  if (s.ShowCan && ActiveLayer && IsActiveDocument()) Host_->NavigatorShow(ActiveLayer->Bitmap());
}

// ---------------------------------------------------------------- preview

void TChildForm::PaintBox2Paint() {
  // The picture is filled at once, while update() only queues the paint, in which the box fills it
  // again.
  FillPreview();
  PaintBox2->update();
}

// The mask tab previews the mask, the other tabs the active layer. Without a source, Picture keeps
// what it last showed.
void TChildForm::FillPreview() {
  const TBitmap32* src = nullptr;
  if (TabIndex() == tabMask)
    src = MaskBitmap.get();
  else if (ActiveLayer)
    src = ActiveLayer->Bitmap();
  if (!src) return;
  if (SpeedButton1->isChecked())
    PaintEnlargedPreview(*src);
  else
    PaintStandardPreview(*src);
}

void TChildForm::PaintStandardPreview(const TBitmap32& src) {
  TBitmap32& box = PaintBox2->Picture;
  const TPoint scroll = ScrollPosition();
  // Scroll positions are screen pixels of the view: divided by the zoom they give image pixels,
  // also below zoom 1.
  int32_t x = Trunc(double(scroll.X) / Zoom);
  int32_t y = Trunc(double(scroll.Y) / Zoom);
  const TBitmap32* vb = ImgView321->Bitmap();
  // A picture smaller than the box leaves part of it uncopied, where the previous preview would
  // otherwise remain.
  if (vb->Width() < box.Width() || vb->Height() < box.Height()) box.Clear(kPreviewFace);
  // Near the far edge the window moves back inside the source: with 100 columns, a box of 70 and x
  // 50, x becomes 30. A source of 40 columns gives -30, which is raised to 0 below, and only 40
  // columns are copied.
  if (x + box.Width() > src.Width()) x = src.Width() - box.Width();
  if (y + box.Height() > src.Height()) y = src.Height() - box.Height();
  x = std::max(0, x);
  y = std::max(0, y);
  const int32_t w = std::min(box.Width(), src.Width() - x);
  const int32_t h = std::min(box.Height(), src.Height() - y);
  for (int32_t row = 0; row < h; ++row) std::copy_n(src.GetPixelPtr(x, y + row), w, box.ScanLine(row));
}

// Magnifies 9 by 9 pixels around LastPoint and frames the current one. Away from the edges the
// frame stays in the middle and the square moves; near an edge the square stops and the frame
// moves.
void TChildForm::PaintEnlargedPreview(const TBitmap32& source) {
  TBitmap32& box = PaintBox2->Picture;
  const int32_t p = slider1->value();
  const TPoint scroll = ScrollPosition();
  int32_t dx = 0, dy = 0;
  if (FloatingLayer) {
    // The drag state decides which axis is shifted by one pixel: 2, 6 and 8 leave the column
    // alone, 3, 6 and 7 the row.
    const uint8_t d = FloatingLayer->DragState;
    dx = (d == 2 || d == 6 || d == 8) ? 0 : 1;
    dy = (d == 3 || d == 6 || d == 7) ? 0 : 1;
  } else if (RubberBand && !MouseIsDown && p != 0) {
    const uint8_t d = RubberBand->DragState;
    // The scroll is turned into image pixels before it is taken off: at p 8, a scroll of 40 with
    // drag state 0 gives 40 / 8 + 1 = 6. The test of p above guards this division.
    dx = scroll.X / p + ((d == 2 || d == 6 || d == 8) ? 0 : 1);
    dy = scroll.Y / p + ((d == 3 || d == 6 || d == 7) ? 0 : 1);
  }
  TBitmap32 work;
  const TBitmap32* src = &source;
  // A small source is copied into the corner of a dark grey bitmap at least 9 pixels each way. The
  // 9 by 9 square then always fits, and the upper bound W - 9 of the clamps below cannot fall
  // under 0, which std::clamp requires.
  if (source.Width() < 10 || source.Height() < 10) {
    work.SetSize(std::max(9, source.Width()), std::max(9, source.Height()));
    work.Clear(0xFF404040u);
    for (int32_t row = 0; row < source.Height(); ++row)
      std::copy_n(source.ScanLine(row), source.Width(), work.ScanLine(row));
    src = &work;
  }
  const int32_t W = src->Width(), H = src->Height();
  box.Clear(kPreviewFace);
  const int32_t c = LastPoint.X - dx, r = LastPoint.Y - dy;
  int32_t left = c - 4, top = r - 4;
  // The frame around the middle cell of nine, which begins near 4 * 70 / 9 = 31 across and 4 * 62
  // / 9 = 27 down.
  int32_t fx1 = 30, fy1 = 27, fx2 = 38, fy2 = 33;
  if (LastPoint.X < 4) {
    left = 0;
    // The square rests at column 0 and the frame follows the point: X 2 gives 14 to 22, about
    // where the third of nine cells lies.
    fx1 = 8 * LastPoint.X - 2;
    fx2 = 8 * LastPoint.X + 6;
  } else if (c + 4 >= W) {
    left = W - 9;
    // Counted from the right edge: c = W - 1 gives 62 to 70, the last cell of the box.
    fx1 = 8 * (c - W) + 70;
    fx2 = 8 * (c - W) + 78;
  }
  if (LastPoint.Y + dy < 4) {
    top = 0;
    fy1 = 7 * LastPoint.Y - 1;
    fy2 = fy1 + 8;
  } else if (r + 4 >= H) {
    top = H - 9;
    // For r = H - 1 this is 7 * 4 + 27 = 55, where the last of the nine rows begins.
    fy1 = 7 * (r - H + 5) + 27;
    fy2 = fy1 + 8;
  }
  // The square stays inside the picture whatever the offsets.
  left = std::clamp(left, 0, W - 9);
  top = std::clamp(top, 0, H - 9);
  const TRect srcRect{left, top, left + 9, top + 9};
  // Opaque mode copies the pixels without blending them into the grey. Unless the padded copy is
  // in use, the mode is set on the layer's or mask's own bitmap and stays there after the call.
  const_cast<TBitmap32*>(src)->SetDrawMode(dmOpaque);
  const_cast<TBitmap32*>(src)->DrawToRects(&box, TRect{0, 0, box.Width(), box.Height()}, srcRect);
  // A white frame inside a black one, so that the marker shows on light and dark pixels alike.
  FrameRect(box, fx1, fy1, fx2, fy2, 0xFFFFFFFFu);
  FrameRect(box, fx1 - 1, fy1 - 1, fx2 + 1, fy2 + 1, 0xFF000000u);
}

void TChildForm::SpeedButton29Click() { PaintBox2Paint(); }

void TChildForm::PaintBox2MouseDown(int32_t X, int32_t Y) {
  PreviewDragging = true;
  PreviewDragPoint = {X, Y};
}

void TChildForm::PaintBox2MouseMove(int32_t X, int32_t Y) {
  if (!PreviewDragging) return;
  TPoint scroll = ScrollPosition();
  // The drag is measured in preview pixels, which the standard preview shows as image pixels,
  // while scroll positions are screen pixels: 3 preview pixels at Zoom 8 scroll by 24.
  scroll.X += Round(double(X - PreviewDragPoint.X) * Zoom);
  scroll.Y += Round(double(Y - PreviewDragPoint.Y) * Zoom);
  SetScrollPosition(scroll);
  scroll = ScrollPosition();
  RsRuler1->SetStartPos(-scroll.X);
  RsRuler2->SetStartPos(-scroll.Y);
  // The next move is measured from here; without this each move would add the whole distance since
  // the press again.
  PreviewDragPoint = {X, Y};
  PaintBox2Paint();
  SetLayerScroll(scroll, true);
  SetRubberBandScroll(scroll);
}

void TChildForm::PaintBox2MouseUp() { PreviewDragging = false; }

void TChildForm::MyPicShow1Complete() { MyPicShow1->hide(); }

// ---------------------------------------------------------------- ruler menu

void TChildForm::Inches1Click() {
  // The corner and both rulers are set together in each of the three unit commands, so that they
  // agree on the unit.
  RsRulerCorner1->SetUnits(ruInch);
  RsRuler1->SetUnits(ruInch);
  RsRuler2->SetUnits(ruInch);
}

void TChildForm::Centimeters1Click() {
  RsRulerCorner1->SetUnits(ruCenti);
  RsRuler1->SetUnits(ruCenti);
  RsRuler2->SetUnits(ruCenti);
}

void TChildForm::Pixels1Click() {
  RsRulerCorner1->SetUnits(ruPixel);
  RsRuler1->SetUnits(ruPixel);
  RsRuler2->SetUnits(ruPixel);
}

void TChildForm::ShowRulers1Click() {
  // The menu item's check mark holds the state: it is flipped first, and the panels then follow
  // it.
  ShowRulers1->setChecked(!ShowRulers1->isChecked());
  const bool on = ShowRulers1->isChecked();
  EPanel2->setVisible(on);
  EPanel3->setVisible(on);
  EPanel1->setFixedWidth(on ? 81 : 90);
}

void TChildForm::Showguidelines1Click() {
  Showguidelines1->setChecked(!Showguidelines1->isChecked());
  RsRuler1->SetHairLine(Showguidelines1->isChecked());
  RsRuler2->SetHairLine(Showguidelines1->isChecked());
}

void TChildForm::ChangeDPI1Click() {
  // ChangeDpi takes the present values and overwrites them; if it returns false the rulers stay as
  // they are. TDocumentSaver::Write reads the resolution from these two rulers, so a change here
  // also reaches the saved file.
  int32_t h = RsRuler1->DPI(), v = RsRuler2->DPI();
  if (!Host_->ChangeDpi(h, v)) return;
  RsRuler1->SetDPI(h);
  RsRuler2->SetDPI(v);
}

void TChildForm::ShowPreviewPanel1Click() {
  ShowPreviewPanel1->setChecked(!ShowPreviewPanel1->isChecked());
  // isHidden() tells whether the panel itself was hidden, whereas isVisible() would also be false
  // while the window around it is not shown.
  EPanel1->setVisible(EPanel1->isHidden());
}

void TChildForm::RsRulerCorner1MouseDown(const QPoint& globalPos) { PopupAt(PopupMenu1, globalPos); }

void TChildForm::TabSet1MouseUp(Qt::MouseButton button, const QPoint& globalPos) {
  if (button == Qt::RightButton) PopupAt(PopupMenu1, globalPos);
}

void TChildForm::EPanel1MouseUp(Qt::MouseButton button, const QPoint& globalPos) {
  if (button == Qt::RightButton) PopupAt(PopupMenu1, globalPos);
}

// Only watches: no event is consumed here, and the result is always that of the base class.
bool TChildForm::eventFilter(QObject* watched, QEvent* event) {
  // The mouse surface covers the view's picture area.
  if (watched == ImgView321 && event->type() == QEvent::Resize) {
    const TRect r = ImgView321->GetViewportRect();
    PaintBox1->setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  }
  if (event->type() == QEvent::MouseButtonPress && watched == RsRulerCorner1) {
    RsRulerCorner1MouseDown(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
  } else if (event->type() == QEvent::MouseButtonRelease && watched == TabSet1) {
    auto* e = static_cast<QMouseEvent*>(event);
    TabSet1MouseUp(e->button(), e->globalPosition().toPoint());
  } else if (event->type() == QEvent::MouseMove &&
             (watched == RsRuler1 || watched == RsRuler2 || watched == RsRulerCorner1)) {
    EPanel1MouseMove();
  }
  return QMdiSubWindow::eventFilter(watched, event);
}

void TChildForm::EPanel1MouseMove() {
  // Dropping a widget's own cursor makes it show its parent's again.
  for (QWidget* w : {static_cast<QWidget*>(EPanel1), static_cast<QWidget*>(RsRuler1), static_cast<QWidget*>(RsRuler2),
                     static_cast<QWidget*>(RsRulerCorner1)})
    w->unsetCursor();
}

}  // namespace brm
