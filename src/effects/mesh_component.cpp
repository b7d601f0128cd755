/*
 * Shows a mesh of polygonal cells with zoom, scrolling and wrap-around shifting, and reports the
 * cell under the mouse. The cells are drawn into an off-screen buffer the size of the paint box
 * times the zoom, and painting copies that buffer to the box. A new mesh, size or zoom only sets
 * rebuild_; painting, saving and recolouring a cell rebuild the buffer first when the flag is set.
 * Scrolling and shifting leave the buffer alone and just repaint. Cells are numbered from 1, and 0
 * stands for no cell.
 */
#include "effects/mesh_component.h"

#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <cmath>
#include <new>

#include "platform/exceptions.h"
#include "raster/mesh_overlay.h"
#include "shared/dialogs/alert.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

constexpr int kBarThickness = 16;
constexpr int kPanelWidth = 250, kPanelHeight = 92;
// Buffers beyond this many pixels count as running out of resources.
constexpr int64_t kLargestBuffer = int64_t(1) << 27;

// Which side of the line a to b the point p lies on (0: on it).
int Side(double ax, double ay, double bx, double by, double px, double py) {
  // The sign of the cross product: for the line (0,0) to (10,0) and the point (5,3) it is 10 * 3 -
  // 0 * 5 = 30, so the result is 1.
  const double cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

// True when the segments p1-p2 and q1-q2 cross at a point inside both.
bool ProperlyCross(double p1x, double p1y, double p2x, double p2y, double q1x, double q1y, double q2x, double q2y) {
  // Each segment's ends must lie strictly on opposite sides of the other. A touching end or a
  // collinear point gives a 0 factor and does not count as crossing.
  const int a = Side(p1x, p1y, p2x, p2y, q1x, q1y), b = Side(p1x, p1y, p2x, p2y, q2x, q2y);
  const int c = Side(q1x, q1y, q2x, q2y, p1x, p1y), d = Side(q1x, q1y, q2x, q2y, p2x, p2y);
  return a * b < 0 && c * d < 0;
}

std::string DialogFile(bool save, const std::string& mask) {
  const QString filter = QString::fromStdString(mask);
  // A cancelled dialog returns an empty name, which the callers treat as nothing to do.
  const QString name = save ? QFileDialog::getSaveFileName(nullptr, QString(), filter, filter)
                            : QFileDialog::getOpenFileName(nullptr, QString(), filter, filter);
  return name.toStdString();
}

QSpinBox* ArrowPair(QWidget* parent, int minimum, int maximum, int step, int value) {
  auto* arrows = new QSpinBox(parent);
  // The range has to come before the value: a new spin box ends at 99 and would cut the zoom's 100
  // down to 99.
  arrows->setRange(minimum, maximum);
  arrows->setSingleStep(step);
  arrows->setValue(value);
  return arrows;
}

}  // namespace

TMesh::TMesh(QWidget* parent) : QWidget(parent), mesh_(std::make_unique<TMeshData>()) {
  PaintBox = new QWidget(this);
  // Without tracking, Qt sends move events only while a button is held, and hovering over cells
  // would go unnoticed.
  PaintBox->setMouseTracking(true);
  // The box is a plain QWidget; its painting and mouse handling happen in eventFilter.
  PaintBox->installEventFilter(this);
  VertScrollBar = new QScrollBar(Qt::Vertical, this);
  HorzScrollBar = new QScrollBar(Qt::Horizontal, this);
  for (QScrollBar* bar : {VertScrollBar, HorzScrollBar}) bar->setRange(0, 100);
  Panel = new QWidget(this);
  ZoomLabel = new QLabel(QStringLiteral("zoom factor (in %)"), Panel);
  ZoomLabel->setGeometry(4, 4, 110, 22);
  ZoomEdit = new QLineEdit(QStringLiteral("100"), Panel);
  ZoomEdit->setGeometry(116, 4, 50, 22);
  ZoomArrows = ArrowPair(Panel, 1, 500, 50, 100);
  ZoomArrows->setGeometry(166, 4, 18, 22);
  HorzShiftArrows = ArrowPair(Panel, -20, 20, 1, 0);
  HorzShiftArrows->setGeometry(4, 32, 56, 22);
  VertShiftArrows = ArrowPair(Panel, -20, 20, 1, 0);
  VertShiftArrows->setGeometry(64, 32, 56, 22);
  LoadButton = new QPushButton(QStringLiteral("Load Mesh"), Panel);
  LoadButton->setGeometry(4, 62, 78, 25);
  SaveButton = new QPushButton(QStringLiteral("Save Bitmap"), Panel);
  SaveButton->setGeometry(86, 62, 78, 25);
  CloseButton = new QPushButton(QStringLiteral("&Close"), Panel);
  CloseButton->setGeometry(168, 62, 78, 25);

  // Bar positions are hundredths of the picture: position 37 scrolls by 0.37.
  connect(VertScrollBar, &QScrollBar::valueChanged, this, [this](int position) {
    vertScroll_ = position / 100.0;
    Redraw();
  });
  connect(HorzScrollBar, &QScrollBar::valueChanged, this, [this](int position) {
    horzScroll_ = position / 100.0;
    Redraw();
  });
  // Dividing by 21 keeps the shift below one whole picture: the end position 20 gives about 0.95.
  connect(HorzShiftArrows, &QSpinBox::valueChanged, this, [this](int position) {
    horzShift_ = position / 21.0;
    Redraw();
  });
  connect(VertShiftArrows, &QSpinBox::valueChanged, this, [this](int position) {
    vertShift_ = position / 21.0;
    Redraw();
  });
  // The arrows only write the edit's text; the zoom itself changes in ZoomEditChange, which the
  // text change calls.
  connect(ZoomArrows, &QSpinBox::valueChanged, this,
          [this](int position) { ZoomEdit->setText(QString::number(position)); });
  connect(ZoomEdit, &QLineEdit::textChanged, this, [this] { ZoomEditChange(); });
  connect(LoadButton, &QPushButton::clicked, this, [this] { LoadButtonClick(); });
  connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
  ChooseOpenFile = [](const std::string& mask) { return DialogFile(false, mask); };
  ChooseSaveFile = [](const std::string& mask) { return DialogFile(true, mask); };
  resize(300, 300 + kBarThickness + kPanelHeight);
  // Qt holds back the resize event of a hidden widget until it is shown, so the first layout is
  // done here.
  LayOut();
}

TMesh::~TMesh() = default;

void TMesh::LayOut() const {
  // The box is the largest square that leaves room for the bars and the panel. The initial 300 x
  // 408 leaves 284 x 300, so the side is 284; a widget too small for them gets side 0.
  const int freeWidth = width() - kBarThickness, freeHeight = height() - kBarThickness - kPanelHeight;
  const int side = std::max(0, std::min(freeWidth, freeHeight));
  PaintBox->setGeometry(0, 0, side, side);
  VertScrollBar->setGeometry(side, 0, kBarThickness, side);
  HorzScrollBar->setGeometry(0, side, side, kBarThickness);
  Panel->setGeometry(0, side + kBarThickness, kPanelWidth, kPanelHeight);
}

void TMesh::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
  rebuild_ = true;
  Redraw();
}

bool TMesh::LoadMesh(const std::string& fileName) {
  // Reading into a separate object keeps the current mesh intact until the file has proved
  // readable. A file over the limits returns false with the earlier mesh still loaded.
  auto fresh = std::make_unique<TMeshData>();
  const TMeshReadResult result = ReadMeshFile(fileName, *fresh);
  if (!result.Ok) {
    PlainMessageBox(AppTitle, result.Message);
    if (!result.OverLimit) {
      // A section missing before the end of the file leaves no mesh.
      loaded_ = false;
      mesh_->CellCount = mesh_->RecordCount = mesh_->VertexCount = 0;
      rebuild_ = true;
      Redraw();
    }
    return false;
  }
  mesh_ = std::move(fresh);
  for (TMeshCell& cell : mesh_->Cells) cell.Color = 0xFFFFFF;
  loaded_ = true;
  rebuild_ = true;
  // CellAt does not return -1, so the first mouse move over the new mesh counts as a change of
  // cell.
  hoverCell_ = -1;
  SetHorzScroll(0);
  SetVertScroll(0);
  horzScroll_ = vertScroll_ = 0;
  SetZoomFactor(1);
  if (zoom_ != 1) {
    // The edit held 100 already: the zoom is set here.
    previousZoom_ = zoom_;
    zoom_ = 1;
  }
  Redraw();
  return true;
}

void TMesh::DrawMesh(TBitmap32& bitmap) {
  if (!loaded_) return;
  // Draws into the caller's bitmap and leaves buffer_ untouched, but cellBounds_ then describes
  // this drawing.
  cellBounds_ = DrawMeshCells(*mesh_, bitmap);
}

void TMesh::DrawCell(int32_t cell, TBrushStyle style) {
  // Cells outside the mesh and calls before a buffer exists are ignored.
  if (!loaded_ || cell < 1 || cell > mesh_->CellCount || buffer_.Empty()) return;
  cellBounds_ = DrawMeshCell(*mesh_, cell, buffer_, mesh_->Cells[size_t(cell)].Color);
  // A pattern style is a second pass: the cell is first filled with its own colour, then the same
  // polygon is drawn over it with a white patterned brush.
  if (style != bsSolid && style != bsClear && buffer_.Canvas()) {
    TCanvas& canvas = *buffer_.Canvas();
    canvas.Brush = TCanvasBrush{};
    canvas.Brush.Color = 0xFFFFFF;
    canvas.Brush.Style = style;
    canvas.Polygon(MeshCellPolygon(*mesh_, cell, buffer_.Width(), buffer_.Height()));
  }
}

void TMesh::SetCellColor(int32_t cell, TColor color, TBrushStyle style) {
  if (cell < 1 || cell > std::min(mesh_->CellCount, TMeshData::kMaxCells)) return;
  mesh_->Cells[size_t(cell)].Color = color;
  // The colour is stored first, so a pending rebuild already draws it. Rebuilding must precede
  // DrawCell, or the styled cell would go into an outdated buffer and be lost at the next rebuild.
  if (rebuild_) RebuildBuffer();
  DrawCell(cell, style);
  PaintBox->update();
}

int32_t TMesh::CellAt(int32_t x, int32_t y) const {
  const int32_t cells = std::min(mesh_->CellCount, mesh_->RecordCount);
  if (!loaded_ || cells <= 0) return 0;
  // The box is measured below, so its geometry is brought up to date even if no resize event has
  // arrived yet.
  LayOut();
  const double w = PaintBox->width(), h = PaintBox->height();
  if (w <= 0 || h <= 0 || zoom_ <= 0) return 0;
  // Converts the box point to mesh units, 1000 to a side, with y running upwards. With a 200 pixel
  // box, zoom 2 and both scrolls 0.5, the point (100, 100) gives mx = 300 * 1000 / 400 = 750 and
  // my = 100 * 1000 / 400 = 250.
  const double mx = (w * horzScroll_ * zoom_ + x) * 1000 / (w * zoom_);
  const double my = (zoom_ * h - y - h * vertScroll_ * zoom_) * 1000 / (h * zoom_);
  int32_t nearest = 1;
  double best = zoom_ * 10000;
  // Looks for the closest generator; at equal distances the lower cell number wins.
  for (int32_t c = 1; c <= cells; ++c) {
    const TMeshPoint& g = mesh_->Cells[size_t(c)].Generator;
    const double d = std::hypot(g.X - mx, g.Y - my);
    if (d < best) best = d, nearest = c;
  }
  const TMeshCell& cell = mesh_->Cells[size_t(nearest)];
  // The nearest generator alone is not enough, since the point may lie beyond the cell's border.
  // If the line from the generator to the point crosses an edge, the point is outside. Ring must
  // hold PolygonCount + 1 entries, because the last edge reads one past the count.
  for (int32_t k = 0; k < cell.PolygonCount; ++k) {
    const TMeshPoint& a = mesh_->Vertices[size_t(cell.Ring[size_t(k)])];
    const TMeshPoint& b = mesh_->Vertices[size_t(cell.Ring[size_t(k + 1)])];
    if (ProperlyCross(cell.Generator.X, cell.Generator.Y, mx, my, a.X, a.Y, b.X, b.Y)) return 0;
  }
  return nearest;
}

void TMesh::SetCaption(const std::string& value) {
  caption_ = value;
  setWindowTitle(QString::fromStdString(value));
}

// Qt reports a child of a disabled widget as disabled, so these getters return false while the
// whole component is disabled, whatever their setters were given.
bool TMesh::LoadEnabled() const { return LoadButton->isEnabled(); }
void TMesh::SetLoadEnabled(bool value) { LoadButton->setEnabled(value); }
bool TMesh::SaveEnabled() const { return SaveButton->isEnabled(); }
void TMesh::SetSaveEnabled(bool value) { SaveButton->setEnabled(value); }
bool TMesh::CloseEnabled() const { return CloseButton->isEnabled(); }
void TMesh::SetCloseEnabled(bool value) { CloseButton->setEnabled(value); }

bool TMesh::ZoomScroll() const {
  return isEnabled() && ZoomEdit->isEnabled() && ZoomArrows->isEnabled() && VertScrollBar->isEnabled() &&
         HorzScrollBar->isEnabled() && HorzShiftArrows->isEnabled() && VertShiftArrows->isEnabled();
}

// Leaves the component's own enabled state alone, so ZoomScroll can still be false after this is
// called with true.
void TMesh::SetZoomScroll(bool value) {
  for (QWidget* w : std::initializer_list<QWidget*>{ZoomEdit, ZoomArrows, VertScrollBar, HorzScrollBar, HorzShiftArrows,
                                                    VertShiftArrows})
    w->setEnabled(value);
}

void TMesh::SetHorzScroll(double value) {
  // Written as a negated test so that NaN is refused along with values outside 0 to 1.
  if (!(value >= 0 && value <= 1)) return;
  horzScroll_ = value;
  // When the bar moves, its handler stores the rounded position again: 0.374 becomes 0.37. If the
  // bar already stood at 37, the handler does not run and 0.374 stays.
  HorzScrollBar->setValue(Round(value * 100));
  Redraw();
}

void TMesh::SetVertScroll(double value) {
  if (!(value >= 0 && value <= 1)) return;
  vertScroll_ = value;
  VertScrollBar->setValue(Round(value * 100));
  Redraw();
}

void TMesh::SetZoomFactor(double value) {
  if (!(value >= 0)) return;
  // The zoom changes only through the edit's text: 1.5 writes "150", and ZoomEditChange turns that
  // into 1.5. A value of 0 passes the test above but is refused there.
  ZoomEdit->setText(QString::number(Round(value * 100)));
}

void TMesh::ZoomEditChange() {
  int32_t percent = 0;
  // No number, or none above 0, keeps the zoom in effect: the zoom stays positive.
  if (!TryDecimalToInt(ZoomEdit->text().trimmed().toStdString(), percent) || percent <= 0) return;
  // Kept as the zoom RebuildBuffer returns to when the new size cannot be allocated.
  previousZoom_ = zoom_;
  zoom_ = percent / 100.0;
  rebuild_ = true;
  if (percent >= ZoomArrows->minimum() && percent <= ZoomArrows->maximum()) {
    // Without the blocker the arrows would write the number back into the edit while the user is
    // typing. A percentage outside their range, such as 800, still sets the zoom but leaves the
    // arrows where they were.
    const QSignalBlocker block(ZoomArrows);
    ZoomArrows->setValue(percent);
  }
  Redraw();
}

void TMesh::RebuildBuffer() {
  rebuild_ = false;
  LayOut();
  // Sizes are computed in 64 bits so the product cannot overflow before it is checked. A 284 pixel
  // box passes at zoom 40 with 11360 x 11360 pixels and fails at zoom 41 with 11644 x 11644. Tiny
  // zooms still get one pixel.
  const auto sized = [this](double zoom) {
    const int64_t w = std::max<int64_t>(1, std::llround(PaintBox->width() * zoom));
    const int64_t h = std::max<int64_t>(1, std::llround(PaintBox->height() * zoom));
    if (w * h > kLargestBuffer || w > INT32_MAX || h > INT32_MAX) throw EOutOfMemory();
    buffer_.SetSize(int32_t(w), int32_t(h));
  };
  // Either kind of failure falls back to the previous zoom; if that size fails as well, the
  // exception leaves this method.
  try {
    sized(zoom_);
  } catch (const std::bad_alloc&) {
    zoom_ = previousZoom_;
    sized(zoom_);
  } catch (const EOutOfMemory&) {
    zoom_ = previousZoom_;
    sized(zoom_);
  }
  buffer_.Clear(0xFFFFFFFFu);
  if (!loaded_) return;
  const int32_t cells = std::min(mesh_->CellCount, TMeshData::kMaxCells);
  for (int32_t c = 1; c <= cells; ++c) DrawCell(c);
}

void TMesh::Redraw() {
  if (loaded_) PaintBox->update();
}

void TMesh::PaintMesh(QPainter& painter) {
  if (!loaded_) return;
  if (rebuild_) RebuildBuffer();
  const int w = PaintBox->width(), h = PaintBox->height();
  // The image uses the buffer's memory without copying it, so the buffer must not be resized while
  // the image is in use. The RGB32 format ignores the alpha byte.
  const QImage image(reinterpret_cast<const uchar*>(buffer_.Bits()), buffer_.Width(), buffer_.Height(),
                     buffer_.Width() * 4, QImage::Format_RGB32);
  // Nine copies, one picture apart, let a shifted picture wrap around at the edges. A positive
  // horizontal shift moves it right, a positive vertical one up.
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      painter.drawImage(QPoint(int(std::trunc((horzShift_ - horzScroll_ + i) * w * zoom_)),
                               int(std::trunc((-vertScroll_ - vertShift_ + j) * h * zoom_))),
                        image);
  // Blue covers the part of the box past the picture's end, over the wrapped copies. A 200 pixel
  // box at zoom 1 scrolled by 0.25 gives 200 - 50 = 150, so columns 150 to 199 turn blue; at zoom
  // 2 it gives 400 - 100 = 300 and none do.
  const int blueX = buffer_.Width() - int(std::trunc(horzScroll_ * zoom_ * w));
  const int blueY = buffer_.Height() - int(std::trunc(vertScroll_ * zoom_ * h));
  if (blueX < w) painter.fillRect(QRect(blueX, 0, w - blueX, h), Qt::blue);
  if (blueY < h) painter.fillRect(QRect(0, blueY, w, h - blueY), Qt::blue);
}

void TMesh::BoxMouseMove(int32_t x, int32_t y, Qt::KeyboardModifiers shift) {
  const int32_t cell = CellAt(x, y);
  // Moves within one cell are reported once. Leaving to no cell is remembered without a call, so
  // coming back to the same cell is reported again.
  if (cell == hoverCell_) return;
  hoverCell_ = cell;
  if (cell > 0 && OnCellMouseMove) OnCellMouseMove(this, cell, shift, x, y);
}

void TMesh::BoxMouseDown(int32_t x, int32_t y, Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick) {
  const int32_t cell = CellAt(x, y);
  if (cell <= 0) return;
  // Qt sends an ordinary press before the double-click event, so a double click raises OnCellClick
  // first and then OnCellDblClick.
  const TCellClickEvent& event = doubleClick ? OnCellDblClick : OnCellClick;
  if (event) event(this, cell, button, shift);
}

bool TMesh::eventFilter(QObject* watched, QEvent* event) {
  if (watched != PaintBox) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Paint: {
      QPainter painter(PaintBox);
      PaintMesh(painter);
      // Returning true keeps the event from the box itself; the resize case returns false so that
      // the box still handles it.
      return true;
    }
    case QEvent::Resize: rebuild_ = true; return false;
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(event);
      BoxMouseMove(int32_t(m->position().x()), int32_t(m->position().y()), m->modifiers());
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* m = static_cast<QMouseEvent*>(event);
      BoxMouseDown(int32_t(m->position().x()), int32_t(m->position().y()), m->button(), m->modifiers(),
                   event->type() == QEvent::MouseButtonDblClick);
      return true;
    }
    default: return false;
  }
}

void TMesh::LoadButtonClick() {
  const std::string fileName = ChooseOpenFile ? ChooseOpenFile("*.msh") : std::string();
  if (fileName.empty()) return;
  // Exceptions are shown here because Qt does not support them leaving a slot.
  try {
    LoadMesh(fileName);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TMesh::SaveButtonClick() {
  if (!loaded_) return;
  const std::string fileName = ChooseSaveFile ? ChooseSaveFile("*.bmp") : std::string();
  try {
    SaveBitmap(fileName);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TMesh::SaveBitmap(const std::string& fileName) {
  if (fileName.empty() || !loaded_) return;
  // A zoom or size change may not have been painted yet, so the buffer is brought up to date
  // before its size is read.
  if (rebuild_) RebuildBuffer();
  const int32_t wb = buffer_.Width(), hb = buffer_.Height();
  TBitmap32 out;
  out.SetSize(wb, hb);
  out.Clear(0xFFFFFFFFu);
  // Saves the whole zoomed picture with its shift wrapped around; the scroll position plays no
  // part. At width 300 and shift position 5, the middle copy starts at column 71 and the left copy
  // fills columns 0 to 70.
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      out.Draw(int32_t(std::trunc(wb * (i + horzShift_))), int32_t(std::trunc(hb * (j - vertShift_))), &buffer_);
  out.ResetAlpha();
  out.SaveToFile(fileName);
}

void TMesh::CloseButtonClick() {
  // Hidden before the callback, so the handler finds the component already off the screen.
  hide();
  if (OnCloseClick) OnCloseClick(this);
}

}  // namespace brm
