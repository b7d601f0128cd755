// The registered cursors, the paint stages and the buffered paint box.
#include "views/image32.h"
#include "views/views_internal.h"

namespace brm {

using namespace views_detail;

void RegisterCursor(TCursor id, const QCursor& cursor) { CursorTable()[id] = cursor; }
void UnregisterCursor(TCursor id) { CursorTable().erase(id); }
const QCursor* RegisteredCursor(TCursor id) {
  auto it = CursorTable().find(id);
  return it != CursorTable().end() ? &it->second : nullptr;
}

// ---------------------------------------------------------------- TPaintStages

TPaintStage& TPaintStages::Add() {
  Items_.emplace_back();
  return Items_.back();
}

TPaintStage& TPaintStages::GetItem(int32_t index) {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return Items_[size_t(index)];
}

TPaintStage& TPaintStages::Insert(int32_t index) {
  index = std::clamp(index, 0, Count());
  return *Items_.emplace(Items_.begin() + index);
}

void TPaintStages::Delete(int32_t index) {
  if (index < 0 || index >= Count()) ListIndexError(index);
  Items_.erase(Items_.begin() + index);
}

// ---------------------------------------------------------------- TCustomPaintBox32

TCustomPaintBox32::TCustomPaintBox32(QWidget* parent) : QWidget(parent), Buffer_(std::make_unique<TBitmap32>()) {
  Buffer_->BeginUpdate();  // the buffer never fires change events
  // The whole widget is painted from the buffer: no background erase.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  resize(192, 192);
}

TCustomPaintBox32::~TCustomPaintBox32() = default;

void TCustomPaintBox32::SetOptions(TPaintBoxOptions value) { Options_ = value; }

void TCustomPaintBox32::SetColor(TColor value) {
  if (Color_ == value) return;
  Color_ = value;
  Invalidate();
}

TRect TCustomPaintBox32::GetViewportRect() const { return {0, 0, width(), height()}; }

void TCustomPaintBox32::Invalidate() {
  BufferValid_ = false;
  update();
}

void TCustomPaintBox32::ResizeBuffer() {
  const TRect vp = GetViewportRect();
  const int32_t vw = std::max(vp.Width(), 0), vh = std::max(vp.Height(), 0);
  const int32_t bw = Buffer_->Width(), bh = Buffer_->Height();
  // The buffer follows a growing viewport at once and a shrinking one only past the oversize.
  int32_t w = (vw >= bw - BufferOversize_ && vw <= bw) ? bw : vw;
  int32_t h = (vh >= bh - BufferOversize_ && vh <= bh) ? bh : vh;
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (w != bw || h != bh) {
    Buffer_->Lock();
    try {
      Buffer_->SetSize(std::max(vw, 1), std::max(vh, 1));
    } catch (...) {
      Buffer_->Unlock();
      throw;
    }
    Buffer_->Unlock();
    BufferValid_ = false;
  }
}

void TCustomPaintBox32::PaintBuffer() {
  ResizeBuffer();
  if (BufferValid_) return;
  try {
    DoPaintBuffer();
  } catch (const EAssertionFailed&) {
    // The picture cannot be laid out (a zoom too small to show a pixel): the paint is abandoned
    // and the control shows its colour.
    Buffer_->Clear(Color32(Color_));
  }
}

void TCustomPaintBox32::DoPaintGDIOverlay(QPainter&) {
  if (OnGDIOverlay) OnGDIOverlay(this);
}

void TCustomPaintBox32::paintEvent(QPaintEvent*) {
  try {
    PaintBuffer();
  } catch (const std::exception&) {
    return;  // no buffer (out of memory): nothing to show
  }
  const TRect vp = GetViewportRect();
  const int32_t w = std::min(vp.Width(), Buffer_->Width()), h = std::min(vp.Height(), Buffer_->Height());
  QPainter painter(this);
  if (w > 0 && h > 0 && !Buffer_->Empty()) {
    Buffer_->Lock();
    // A block copy of the colour bytes, as onto a window (the alpha byte is not shown).
    QImage image(reinterpret_cast<const uchar*>(Buffer_->Bits()), Buffer_->Width(), Buffer_->Height(),
                 Buffer_->Width() * 4, QImage::Format_RGB32);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(vp.Left, vp.Top, w, h), image, QRect(0, 0, w, h));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    Buffer_->Unlock();
  }
  DoPaintGDIOverlay(painter);
}

bool TCustomPaintBox32::event(QEvent* e) {
  // With the want-arrow-keys option the arrow keys reach the control instead of moving focus.
  if (e->type() == QEvent::ShortcutOverride && (Options_ & pboWantArrowKeys)) {
    auto* key = static_cast<QKeyEvent*>(e);
    switch (key->key()) {
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down: e->accept(); return true;
      default: break;
    }
  }
  return QWidget::event(e);
}

}  // namespace brm
