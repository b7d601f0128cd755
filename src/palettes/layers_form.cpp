/*
 * Runs the layers palette, whose rows mirror the active document's image layers. Each row's text
 * is also its state: the first character marks the edited row, the second tells whether the eye is
 * open, and the name follows the first "|". A mouse press changes these characters and notes what
 * was hit, and the release applies the result to the layer, the active layer and the layer order.
 * Commands that reorder layers renumber them first and then rebuild the rows from the stored
 * names. The palette keeps no document of its own: it asks the host for the active one in each
 * handler, and most handlers do nothing without it.
 */
#include "palettes/layers_form.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <cmath>

#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/layer_commands.h"
#include "files/browsers/search_dialogs.h"
#include "raster/bitmap_layer.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "views/image32.h"

namespace brm {

namespace {

// Opaque pure green stands for "no pixel" in the row pictures. No shape in RowPicture may be drawn
// in exactly this colour, or it would vanish when DrawRowPicture clears it.
constexpr QRgb kSeeThrough = 0xFF00FF00u;

// Paints every row through the palette's draw handler.
class TRowDelegate : public QStyledItemDelegate {
 public:
  // The delegate holds no row data: it passes the row number and rectangle to the form, which
  // reads the row's text itself.
  TRowDelegate(TLayersForm* form, QObject* parent) : QStyledItemDelegate(parent), Form_(form) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    Form_->spSkinListBox1DrawItem(*painter, index.row(), option.rect);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // The list is told that its rows are uniform in size, so this height must not depend on the
    // row.
    return QSize(200, TLayerListBox::RowHeight);
  }

 private:
  TLayersForm* Form_;
};

// The image layer whose layer number (its Tag) is n; the layer at position n when none is.
TBitmapLayer* LayerNumbered(const TChildForm& doc, int32_t n) {
  // The number is tried before the position because the two can differ while layers are being
  // reordered. A number that matches no layer and lies outside 0 to count - 1 gives null, so
  // callers must check.
  for (int32_t i = 0; i < doc.ImageLayerCount(); ++i)
    if (TBitmapLayer* layer = doc.ImageLayer(i); layer && layer->Tag == n) return layer;
  return n >= 0 && n < doc.ImageLayerCount() ? doc.ImageLayer(n) : nullptr;
}

QPushButton* ModeButton(const char* caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setFixedHeight(26);
  b->setMinimumWidth(40);
  return b;
}

}  // namespace

// Draws the picture in code on a 13 by 16 ground filled with the see-through colour, which
// DrawRowPicture later removes.
QImage RowPicture(TRowPicture which) {
  QImage picture(13, 16, QImage::Format_RGB32);
  picture.fill(kSeeThrough);
  QPainter p(&picture);
  // Smoothed edges would blend with the green ground into shades that no longer equal the
  // see-through colour, leaving a green fringe around the shape.
  p.setRenderHint(QPainter::Antialiasing, false);
  switch (which) {
    case TRowPicture::Marker: {
      // A right-pointing triangle: "this row is edited".
      const QPoint tip[3] = {QPoint(3, 3), QPoint(10, 8), QPoint(3, 13)};
      p.setPen(QColor(0, 0, 128));
      p.setBrush(QColor(0, 0, 200));
      p.drawPolygon(tip, 3);
      break;
    }
    case TRowPicture::ShownEye:
      p.setPen(Qt::black);
      p.setBrush(Qt::white);
      p.drawEllipse(QRect(0, 4, 12, 7));
      p.setBrush(Qt::black);
      p.drawEllipse(QRect(4, 5, 4, 4));
      break;
    case TRowPicture::HiddenEye:
      // A closed eye: the lid's line with lashes.
      p.setPen(QColor(96, 96, 96));
      p.drawLine(0, 8, 12, 8);
      for (int x : {2, 6, 10}) p.drawLine(x, 9, x - 1, 11);
      break;
    case TRowPicture::Arrows: {
      const QPoint up[3] = {QPoint(6, 1), QPoint(11, 6), QPoint(1, 6)};
      const QPoint down[3] = {QPoint(1, 9), QPoint(11, 9), QPoint(6, 14)};
      p.setPen(QColor(0, 96, 0));
      p.setBrush(QColor(0, 128, 0));
      p.drawPolygon(up, 3);
      p.drawPolygon(down, 3);
      break;
    }
  }
  return picture;
}

void DrawRowPicture(QPainter& painter, const QRect& target, const QImage& picture) {
  // The picture is converted to a copy with an alpha channel, since the RGB32 original cannot hold
  // transparent pixels. Its four-byte pixels are also what allows the scan lines to be read as
  // QRgb.
  QImage shown = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < shown.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
    for (int x = 0; x < shown.width(); ++x)
      if ((row[x] | 0xFF000000u) == kSeeThrough) row[x] = 0;
  }
  painter.drawImage(target, shown, QRect(0, 0, 13, 16));
}

// ---------------------------------------------------------------- the list

TLayerListBox::TLayerListBox(TLayersForm* form, QWidget* parent) : QListWidget(parent), Form_(form) {
  setItemDelegate(new TRowDelegate(form, this));
  // Without tracking, Qt sends move events only while a button is held, and the tooltip could not
  // change as the pointer passes over the eyes.
  setMouseTracking(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
}

void TLayerListBox::mousePressEvent(QMouseEvent* event) {
  // The list selects the row under the pointer first.
  QListWidget::mousePressEvent(event);
  // The position is relative to the list's viewport, the same coordinates as visualItemRect, so a
  // scrolled list needs no correction.
  const QPoint p = event->position().toPoint();
  Form_->spSkinListBox1ListBoxMouseDown(event->button(), p.x(), p.y());
}

void TLayerListBox::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  const QPoint p = event->position().toPoint();
  Form_->spSkinListBox1ListBoxMouseUp(event->button(), p.x(), p.y());
}

void TLayerListBox::mouseMoveEvent(QMouseEvent* event) {
  QListWidget::mouseMoveEvent(event);
  const QPoint p = event->position().toPoint();
  Form_->spSkinListBox1ListBoxMouseMove(p.x(), p.y());
}

void TLayerListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  // Qt sends this event in place of the second press, so the handler sees the flags left by the
  // first press of the pair.
  if (event->button() == Qt::LeftButton) Form_->spSkinListBox1ListBoxDblClick();
}

// ---------------------------------------------------------------- the window

TLayersForm::TLayersForm(TLayersHost* host, QWidget* parent) : QWidget(parent, Qt::Tool), Host_(host) {
  setWindowTitle("Layers");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->setSpacing(2);
  auto* strip = new QHBoxLayout();
  strip->setSpacing(0);
  spSkinSpeedButton9 = ModeButton(" Image", this);
  spSkinSpeedButton8 = ModeButton(" Objects", this);
  spSkinSpeedButton6 = ModeButton("  Mask", this);
  LineWidthButton = ModeButton(" Internet", this);
  for (QPushButton* b : {spSkinSpeedButton9, spSkinSpeedButton8, spSkinSpeedButton6, LineWidthButton})
    strip->addWidget(b);
  layout->addLayout(strip);
  connect(spSkinSpeedButton9, &QPushButton::clicked, this, [this] { spSkinSpeedButton9Click(); });
  connect(spSkinSpeedButton8, &QPushButton::clicked, this, [this] { spSkinSpeedButton8Click(); });
  connect(spSkinSpeedButton6, &QPushButton::clicked, this, [this] { spSkinSpeedButton6Click(); });
  connect(LineWidthButton, &QPushButton::clicked, this, [this] { LineWidthButtonClick(); });

  // Makes an outer widget, which is shown or hidden as a whole, and a content widget inside it, on
  // which the controls are placed by hand. All five outers share the layout with the same stretch,
  // and the one visible takes the room.
  auto panel = [&](QWidget*& outer, QWidget*& content) {
    outer = new QWidget(this);
    auto* l = new QVBoxLayout(outer);
    l->setContentsMargins(0, 0, 0, 0);
    content = new QWidget(outer);
    content->setAutoFillBackground(true);
    l->addWidget(content);
    layout->addWidget(outer, 1);
  };
  panel(spSkinExPanel11, EPanel2);
  panel(spSkinExPanel10, ObjectPanel);
  panel(spSkinExPanel1, Maskpanel);
  panel(spSkinExPanel12, MergePanel);
  panel(spSkinExPanel9, WebPanel);
  Label1 = new QLabel(ObjectPanel);
  Label1->setGeometry(8, 8, 210, 40);
  Label1->setWordWrap(true);
  Label2 = new QLabel(Maskpanel);
  Label2->setGeometry(8, 8, 210, 40);
  Label2->setWordWrap(true);
  // The Build methods place controls on the content widgets, so they must run after the panels
  // exist.
  BuildObjectPanel();
  BuildWebPanel();
  BuildMaskPanel();
  BuildMergePanel();

  auto button = [this](int x, int y, int w, int h, const char* hint, QStyle::StandardPixmap glyph) {
    return PanelButton(EPanel2, x, y, w, h, hint, glyph);
  };
  spSkinSpeedButton2 = button(8, 1, 24, 24, "Send to back", QStyle::SP_ArrowDown);
  spSkinSpeedButton1 = button(33, 1, 24, 24, "Bring to front", QStyle::SP_ArrowUp);
  spSkinSpeedButton4 =
      button(58, 1, 24, 24, "Merge all layers with the background layer", QStyle::SP_DialogApplyButton);
  SpeedButton3 = button(183, 2, 21, 25, "Add new layer", QStyle::SP_FileDialogNewFolder);
  SpeedButton4 = button(203, 2, 21, 25, "Delete selected layer", QStyle::SP_TrashIcon);
  connect(spSkinSpeedButton2, &QToolButton::clicked, this, [this] { spSkinSpeedButton2Click(); });
  connect(spSkinSpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
  connect(spSkinSpeedButton4, &QToolButton::clicked, this, [this] { spSkinSpeedButton4Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  spSkinTrackEdit1 = new QSpinBox(EPanel2);
  spSkinTrackEdit1->setRange(0, 100);
  spSkinTrackEdit1->setValue(100);
  spSkinTrackEdit1->setToolTip("Layer Intensity");
  spSkinTrackEdit1->setGeometry(132, 4, 48, 20);
  spSkinTrackEdit1->setEnabled(false);
  // Connected only after the range and the first value are set, so building the spinner does not
  // run the handler and touch a layer.
  connect(spSkinTrackEdit1, &QSpinBox::valueChanged, this, [this](int) { spSkinTrackEdit1Change(); });
  spSkinListBox1 = new TLayerListBox(this, EPanel2);
  spSkinListBox1->setGeometry(16, 28, 217, 89);
  spSkinListBox1->setToolTip("List of all Layers");

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName("PopupMenu2");
  // Binds a menu entry to a member function. Some object names do not match their command: Crop2
  // moves a layer, MakeRegionaBrush1 copies one and Replicate1 deletes one, so go by the caption.
  auto item = [this](const char* name, const char* caption, void (TLayersForm::*handler)()) {
    QAction* a = PopupMenu2->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
  };
  Place1 = item("Place1", "Add New Layer", &TLayersForm::Place1Click);
  Replicate1 = item("Replicate1", "Delete Layer", &TLayersForm::Replicate1Click);
  Crop2 = item("Crop2", "Move Layer", &TLayersForm::Crop2Click);
  MakeRegionaBrush1 = item("MakeRegionaBrush1", "Copy Layer", &TLayersForm::MakeRegionaBrush1Click);
  N1 = PopupMenu2->addSeparator();
  N1->setObjectName("N1");
  ShowAllLayers1 = item("ShowAllLayers1", "Show All Layers", &TLayersForm::ShowAllLayers1Click);
  HideAllLayers1 = item("HideAllLayers1", "Hide All Layers", &TLayersForm::HideAllLayers1Click);
  spSkinListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(spSkinListBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu2->popup(spSkinListBox1->viewport()->mapToGlobal(at)); });
  // Installed after the list is created, because the filter resizes the list as soon as the
  // panel's height changes.
  EPanel2->installEventFilter(this);
  FormCreate();
}

TLayersForm::~TLayersForm() = default;

void TLayersForm::FormCreate() {
  // Leaves the Image panel as the only visible one. Until this call none of the five has been
  // hidden.
  ShowPanel(spSkinExPanel11);
  setMinimumSize(254, 191);
  setMaximumWidth(254);
  resize(254, 191);
  VisibilityToggled = false;
  MoveZone = false;
}

void TLayersForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

bool TLayersForm::eventFilter(QObject* watched, QEvent* event) {
  // The list stands in no layout, so it has to be refitted whenever its panel changes height. The
  // event is passed on and not consumed.
  if (watched == EPanel2 && event->type() == QEvent::Resize) FitLayerList();
  return QWidget::eventFilter(watched, event);
}

void TLayersForm::FitLayerList() {
  // Leaves 10 pixels below the list and never goes under 18. With the list at y 28, a panel 127
  // high gives 127 - 28 - 10 = 89.
  spSkinListBox1->setFixedHeight(std::max(18, EPanel2->height() - spSkinListBox1->y() - 10));
}

void TLayersForm::FormResize() {
  FitLayerList();
  // A rolled-up height is not stored, and neither is the minimum of 191, which fails the test for
  // 192.
  if (!RolledUp_ && height() >= 192) Host_->StoreLayersHeight(height());
}

// Rolls the window up to its strip of mode buttons or down again. The panels are squeezed to
// height 0 instead of being hidden, so the visibility set by ShowPanel survives.
void TLayersForm::SetRolledUp(bool value) {
  // A second roll-up must stop here, or it would store the small height as the one to return to.
  if (value == RolledUp_) return;
  // Set before any resize below, because FormResize reads it to decide whether the height is to be
  // stored.
  RolledUp_ = value;
  for (QWidget* w : {spSkinExPanel11, spSkinExPanel10, spSkinExPanel1, spSkinExPanel12, spSkinExPanel9})
    if (value)
      w->setMaximumHeight(0);
    else
      w->setMaximumHeight(QWIDGETSIZE_MAX);
  if (value) {
    // Read before the window shrinks. A window 300 high is resized to 26 + 8 = 34 and comes back
    // as max(191, 300) = 300.
    UnrolledHeight_ = height();
    setMinimumSize(254, 0);
    resize(254, spSkinSpeedButton9->height() + 8);
  } else {
    setMinimumSize(254, 191);
    resize(254, std::max(191, UnrolledHeight_));
  }
}

TChildForm* TLayersForm::Document() const { return Host_->ActiveDocument(); }

QToolButton* TLayersForm::PanelButton(QWidget* parent, int x, int y, int w, int h, const char* hint,
                                      QStyle::StandardPixmap glyph) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  b->setGeometry(x, y, w, h);
  b->setToolTip(hint);
  b->setIcon(parent->style()->standardIcon(glyph));
  return b;
}

void TLayersForm::ShowPanel(QWidget* panel) {
  // The Merge panel shows only when asked for; the other four are switched by the strip.
  for (QWidget* w : {spSkinExPanel11, spSkinExPanel10, spSkinExPanel1, spSkinExPanel12, spSkinExPanel9})
    w->setVisible(w == panel);
}

void TLayersForm::ShowEditModePanel(int32_t tab) {
  // The order is that of the tab numbers: 0 Image, 1 Objects, 2 Mask, 3 Merge, 4 Internet. A
  // number outside this range leaves the shown panel as it is.
  QWidget* const panels[] = {spSkinExPanel11, spSkinExPanel10, spSkinExPanel1, spSkinExPanel12, spSkinExPanel9};
  if (tab >= 0 && tab < 5) ShowPanel(panels[tab]);
}

std::vector<std::string> TLayersForm::Rows() const {
  std::vector<std::string> rows;
  for (int32_t i = 0; i < spSkinListBox1->count(); ++i) rows.push_back(RowText(i));
  return rows;
}

std::string TLayersForm::RowText(int32_t row) const {
  const QListWidgetItem* item = spSkinListBox1->item(row);
  // A row outside the list gives an empty string, so callers test the length before touching the
  // two flag characters.
  return item ? item->text().toStdString() : std::string();
}

void TLayersForm::SetRowText(int32_t row, const std::string& text) {
  if (QListWidgetItem* item = spSkinListBox1->item(row)) item->setText(QString::fromStdString(text));
}

// Moves the marker to one row and opens that row's eye; the other rows keep their eyes. Picking
// row 1 of "++0|A" and "--1|B" gives "-+0|A" and "++1|B". Only the row texts change here: the
// layers' stored names follow in RefreshLayerList.
void TLayersForm::SelectRow(int32_t row) {
  for (int32_t i = 0; i < spSkinListBox1->count(); ++i) {
    std::string text = RowText(i);
    if (text.size() < 2) continue;
    text[0] = i == row ? '+' : '-';
    if (i == row) text[1] = '+';
    SetRowText(i, text);
  }
  // The background at row 0 has no adjustable intensity, and neither has the case of no row (-1).
  spSkinTrackEdit1->setEnabled(row > 0);
}

void TLayersForm::ShowFrameLabel(TChildForm& doc, int32_t number) {
  if (!doc.AniPanel) return;
  doc.AniPanel->SpinEdit6.SetValue(number);
  // The number is read back from the spinner, so the label and the spinner agree whatever SetValue
  // made of it.
  doc.AniPanel->Label12->setText(QString("Frame %1/%2").arg(doc.AniPanel->SpinEdit6.Value).arg(doc.ImageLayerCount()));
}

// Hands the active layer's bitmap to the paint context's Work3. Call it after ActiveLayer has been
// set, or the previous layer's picture is taken.
void TLayersForm::TakeBrushImage(TChildForm& doc) {
  TPaintContext* ctx = doc.PaintContext();
  if (ctx && ctx->Work3 && doc.ActiveLayer) ctx->Work3->Assign(doc.ActiveLayer->Bitmap());
}

// ---------------------------------------------------------------- routines

TBitmapLayer* TLayersForm::AddLayer(const std::string& name) {
  TChildForm* doc = Document();
  if (!doc) return nullptr;
  TBitmapLayer* layer = doc->AddLayer(name);
  spSkinListBox1->setCurrentRow(spSkinListBox1->count() - 1);
  return layer;
}

bool TLayersForm::DeleteCurrentLayer() {
  TChildForm* doc = Document();
  // The last remaining layer is never deleted. False tells the caller that nothing went, so it
  // must leave its own counters alone.
  if (!doc || doc->ImageLayerCount() < 2) return false;
  const bool deleted = doc->DeleteCurrentLayer();
  // Moves only the list's highlight. Nothing in this class reacts to a change of the current row,
  // so the active layer is not set by it.
  spSkinListBox1->setCurrentRow(0);
  return deleted;
}

void TLayersForm::ClearLayers(TChildForm* document) {
  if (!document) return;
  // The qualifier is needed: the member of the same name hides the free function, and an
  // unqualified call would not compile.
  brm::ClearLayers(*document);
  // Clearing a document in the background must not empty the rows of the one being shown.
  if (document == Document() || !Document()) spSkinListBox1->clear();
}

// Rebuilds the rows from the layers' stored names and writes the corrected flags back to the
// layers. The active layer gets the marker and an open eye, others lose the marker but keep their
// eye. Names shorter than two characters hold no flags and are shown unchanged.
void TLayersForm::RefreshLayerList() {
  // Read before the clear, which resets the current row to -1.
  const int32_t selected = spSkinListBox1->currentRow();
  spSkinListBox1->clear();
  TChildForm* doc = Document();
  if (!doc) return;
  int32_t activeRow = -1;
  for (int32_t i = 0; i < doc->ImageLayerCount(); ++i) {
    TBitmapLayer* layer = doc->ImageLayer(i);
    std::string text = layer->Name;
    if (text.size() >= 2) {
      if (layer == doc->ActiveLayer) {
        text[0] = text[1] = '+';
        activeRow = i;
      } else {
        text[0] = '-';
      }
      layer->SetName(text);
    }
    spSkinListBox1->addItem(QString::fromStdString(text));
  }
  if (selected >= 0 && selected < spSkinListBox1->count()) spSkinListBox1->setCurrentRow(selected);
  // Still -1 when no layer took the marker, so the spinner is enabled only for an active layer
  // above the background.
  spSkinTrackEdit1->setEnabled(activeRow > 0);
  // Frames have no intensity of their own.
  spSkinTrackEdit1->setVisible(doc->IsAnimation != 1);
  spSkinSpeedButton4->setEnabled(doc->IsAnimation != 1 || Host_->CanMergeAnimations());
  setWindowTitle(doc->IsAnimation == 1 ? "Frames" : "Layers");
  doc->ImgView321->Invalidate();
}

void TLayersForm::FlattenLayers(bool merge) {
  TChildForm* doc = Document();
  if (!doc) return;
  doc->FlattenLayers(merge);
  if (merge) spSkinListBox1->setCurrentRow(0);
}

// ---------------------------------------------------------------- drawing and the mouse

void TLayersForm::spSkinListBox1DrawItem(QPainter& painter, int32_t index, const QRect& rect) {
  const std::string text = RowText(index);
  // QRect's right and bottom are the last pixels inside, so 1 is added to make R - L the true
  // width.
  const int32_t L = rect.left(), T = rect.top(), R = rect.right() + 1, B = rect.bottom() + 1;
  painter.fillRect(QRect(QPoint(L - 2, T - 2), QPoint(R, B + 1)), spSkinListBox1->palette().base());
  // The display name is everything after the first "|", so a "|" in the name shows.
  const size_t bar = text.find('|');
  const std::string name = bar == std::string::npos ? text : text.substr(bar + 1);
  painter.setPen(spSkinListBox1->palette().text().color());
  painter.drawText(QRect(L + 60, T + 2, std::max(0, R - L - 60), B - T - 2), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromStdString(name));
  if (!text.empty() && text[0] == '+') {
    DrawRowPicture(painter, QRect(L, T, 13, 16), RowPicture(TRowPicture::Marker));
    // Painting also updates controls: drawing the marked row sets the spinner's state, and drawing
    // any row refreshes the host's save button.
    spSkinTrackEdit1->setEnabled(index != 0);
  }
  const bool hidden = text.size() >= 2 && text[1] == '-';
  DrawRowPicture(painter, QRect(L + 15, T + 1, 13, 16),
                 RowPicture(hidden ? TRowPicture::HiddenEye : TRowPicture::ShownEye));
  TChildForm* doc = Document();
  if (!doc) return;
  Host_->SetSaveButtonEnabled(doc->Modified);
  // Outside frames mode the background cannot be moved, so it shows no arrows. The release handler
  // keeps to the same rule.
  if (index != 0 || doc->IsAnimation == 1)
    DrawRowPicture(painter, QRect(L + 30, T + 1, 13, 16), RowPicture(TRowPicture::Arrows));
}

void TLayersForm::spSkinListBox1ListBoxMouseDown(Qt::MouseButton button, int32_t X, int32_t Y) {
  (void)Y;
  // Both flags describe the latest press and are read by the release and the double-click, so each
  // press has to start by clearing them.
  VisibilityToggled = false;
  MoveZone = false;
  const int32_t s = spSkinListBox1->currentRow();
  if (button != Qt::LeftButton || s < 0) return;
  TChildForm* doc = Document();
  if (X >= 18 && X <= 29) {
    std::string text = RowText(s);
    // Flips the eye in the text alone; the layer is shown or hidden on release, from this same
    // character.
    if (text.size() >= 2) text[1] = text[1] == '+' ? '-' : '+';
    SetRowText(s, text);
    if (doc)
      if (TBitmapLayer* layer = LayerNumbered(*doc, s)) layer->SetName(text);
    VisibilityToggled = true;
  } else if (X >= 31 && X <= 42) {
    MoveZone = true;
  } else {
    SelectRow(s);
  }
  if (doc && doc->IsAnimation == 1 && VisibilityToggled) {
    // A frame's eye also makes the frame the current one; its row takes the marker, its eye
    // stays as toggled.
    VisibilityToggled = false;
    for (int32_t i = 0; i < spSkinListBox1->count(); ++i) {
      std::string text = RowText(i);
      if (text.empty()) continue;
      text[0] = i == s ? '+' : '-';
      SetRowText(i, text);
    }
  }
}

void TLayersForm::spSkinListBox1ListBoxMouseUp(Qt::MouseButton button, int32_t X, int32_t Y) {
  (void)X;
  TChildForm* doc = Document();
  if (!doc || button != Qt::LeftButton) return;
  const int32_t s = spSkinListBox1->currentRow();
  // Rows are matched to layers by number first, as in the press handler, so both act on the same
  // layer.
  TBitmapLayer* layer = s >= 0 ? LayerNumbered(*doc, s) : nullptr;
  if (!layer) return;
  const std::string text = RowText(s);
  // The eye's state becomes the layer's selected state here, for every kind of click on the row.
  layer->SetSelected(text.size() >= 2 && text[1] == '+');
  if (!VisibilityToggled && !MoveZone) {
    doc->ActiveLayer = layer;
    TakeBrushImage(*doc);
    // Rounding undoes the truncation in spSkinTrackEdit1Change: 50 percent is stored as 127, and
    // 127 * 100 / 255 = 49.8 shows as 50 again.
    ShowIntensity(int(std::nearbyint(layer->Opacity() * 100.0 / 255.0)));
    // Frames are counted from 1, so row 0 is frame 1.
    if (doc->AniPanel) doc->AniPanel->SpinEdit6.SetValue(s + 1);
  }
  if (MoveZone) {
    const QRect row = spSkinListBox1->visualItemRect(spSkinListBox1->item(s));
    // The first ten pixel lines of the row, 0 to 9, mean up and the rest mean down.
    const bool up = (Y - row.top()) % TLayerListBox::RowHeight <= 9;
    const bool frames = doc->IsAnimation == 1;
    const int32_t n = spSkinListBox1->count();
    int32_t other = -1;
    // Outside frames mode row 1 cannot move up, since that would put it under the background. With
    // three layers, row 1 allows only down and row 2 only up; in frames mode row 1 may also change
    // places with row 0.
    if (up && s > 0 && (frames || s >= 2)) other = s - 1;
    if (!up && s >= 0 && (frames || s > 0) && s < n - 1) other = s + 1;
    // Stays -1 when the move is not allowed, and then nothing is exchanged.
    if (other >= 0) {
      doc->Image322->Layers()->Exchange(s, other);
      const std::string a = RowText(s), b = RowText(other);
      SetRowText(s, b);
      SetRowText(other, a);
      spSkinListBox1->setCurrentRow(s);
      ShowFrameLabel(*doc, s + 1);
      doc->ActiveLayer = doc->ImageLayer(s);
      // The numbers must match the new order before the rows are rebuilt, because later clicks
      // find a layer by its number.
      RenumberLayers(*doc);
      // The rows follow the stored names again, the marker on the layer now at s.
      RefreshLayerList();
      doc->ImgView321->Invalidate();
    }
  }
  TakeBrushImage(*doc);
  Host_->ActiveLayerChosen(*doc);
  doc->PaintBox2Paint();
  doc->ImgView321->Invalidate();
}

void TLayersForm::spSkinListBox1ListBoxMouseMove(int32_t X, int32_t Y) {
  (void)Y;
  // The range is that of the eye test in the press handler, 18 to 29.
  spSkinListBox1->setToolTip(X >= 18 && X < 30 ? "Hide/Show Selected Layer" : "List of all Layers");
}

// ---------------------------------------------------------------- edit modes

void TLayersForm::spSkinSpeedButton9Click() {
  ShowPanel(spSkinExPanel11);
  TChildForm* doc = Document();
  if (!doc) return;
  doc->SetTabIndex(tabImage);
  doc->UpdateToolState();
}

void TLayersForm::spSkinSpeedButton8Click() {
  TChildForm* doc = Document();
  if (!doc) return;
  ShowPanel(spSkinExPanel10);
  if (doc->TabIndex() == tabObjects) return;
  doc->SetTabIndex(tabObjects);
  const std::string name = doc->ActiveLayer ? LayerDisplayName(doc->ActiveLayer->Name) : std::string();
  Label1->setText(QString::fromStdString(name + " is the active layer and will be used when merging objects."));
  doc->UpdateToolState();
}

void TLayersForm::spSkinSpeedButton6Click() {
  TChildForm* doc = Document();
  if (!doc) return;
  // Checked before the panel is switched, so a refusal leaves the current panel and tab in place.
  if (doc->ActiveLayer == doc->ImageLayer(0)) {
    ShowAlert("Warning", "Sorry, the Mask option may not be used on the background layer");
    return;
  }
  ShowPanel(spSkinExPanel1);
  // Pending edits are committed while the old tab is still the current one.
  doc->CommitPendingEdits();
  doc->SetTabIndex(tabMask);
  const std::string name = doc->ActiveLayer ? LayerDisplayName(doc->ActiveLayer->Name) : std::string();
  Label2->setText(QString::fromStdString(name + " is the active layer and will be used when manipulating the mask."));
  doc->UpdateToolState();
}

void TLayersForm::LineWidthButtonClick() {
  ShowPanel(spSkinExPanel9);
  TChildForm* doc = Document();
  if (!doc) return;
  doc->SetTabIndex(tabInternet);
  doc->UpdateToolState();
}

// ---------------------------------------------------------------- the Image panel's commands

void TLayersForm::ShowIntensity(int32_t percent) {
  // Without the blocker, showing a value would write it back through the change handler: an
  // opacity of 128 shows as 50 and would be stored as 127.
  const QSignalBlocker quiet(spSkinTrackEdit1);
  spSkinTrackEdit1->setValue(percent);
}

void TLayersForm::RowsAfterReorder(TChildForm& doc) {
  RenumberLayers(doc);
  RefreshLayerList();
  // The refresh restores the old row number, which may now belong to another layer, so the
  // highlight is set again from the active layer's new place.
  const int32_t active = doc.Image322->Layers()->IndexOf(doc.ActiveLayer);
  if (active >= 0) spSkinListBox1->setCurrentRow(active);
  doc.ImgView321->Invalidate();
}

void TLayersForm::SpeedButton3Click() {
  TChildForm* doc = Document();
  if (!doc) return;
  if (doc->IsAnimation == 1 && doc->AniPanel) {
    // In frames mode the animation panel adds the frame, and the palette's own AddLayer is not
    // used.
    doc->AniPanel->SpeedButton21Click();
    return;
  }
  AddLayer("");
}

void TLayersForm::SpeedButton4Click() {
  TChildForm* doc = Document();
  if (!doc || !doc->ActiveLayer) return;
  const std::string text = "Are you sure that you wish to Delete " + LayerDisplayName(doc->ActiveLayer->Name) + "?";
  // Handled before the background test below, because in frames mode the first frame may be
  // deleted like the others.
  if (doc->IsAnimation == 1) {
    if (!AskYesNo("Delete Frame", text)) return;
    // The spinner follows only a frame that went: the last frame is never deleted.
    if (DeleteCurrentLayer() && doc->AniPanel) {
      TSpinValue& spin = doc->AniPanel->SpinEdit6;
      // The maximum is lowered before the value, and never below 1. Deleting frame 5 of 5 gives a
      // maximum of 4 and a value of 4.
      spin.Max = std::max(1, spin.Max - 1);
      spin.SetValue(spin.Value - 1);
    }
    return;
  }
  if (doc->ActiveLayer == doc->ImageLayer(0)) {
    ShowAlert("Warning", "Sorry, Brightmere can not delete the Background Layer");
    return;
  }
  if (AskYesNo("Delete Layer", text)) DeleteCurrentLayer();
}

void TLayersForm::spSkinSpeedButton4Click() {
  TChildForm* doc = Document();
  if (!doc) return;
  if (doc->IsAnimation != 1) {
    FlattenLayers(true);
    return;
  }
  // The merged animations are given the size of the view's bitmap.
  const TBitmap32* view = doc->ImgView321->Bitmap();
  Host_->MergeAnimations(*doc, view->Width(), view->Height());
}

void TLayersForm::SpeedButton6Click() {
  TChildForm* doc = Document();
  if (!doc) return;
  // Selected objects first (view layers 0 and 1 are the two overlays), bottom first so that they
  // keep their order among themselves.
  TLayerCollection* view = doc->ImgView321->Layers();
  // The layers are collected first, because moving them changes the order of the collection being
  // walked.
  std::vector<TBitmapLayer*> chosen;
  for (int32_t i = 2; i < view->Count(); ++i)
    if (auto* layer = dynamic_cast<TBitmapLayer*>(view->Items(i)); layer && layer->Selected()) chosen.push_back(layer);
  // With A, B, C above the overlays and A and C selected, A moves first and then C, giving B, A,
  // C.
  for (TBitmapLayer* layer : chosen) layer->BringToFront();
  if (!chosen.empty()) {
    doc->ImgView321->Invalidate();
    return;
  }
  if (doc->ImageLayerCount() < 2 || !doc->ActiveLayer) return;
  // The background stays at the bottom except in frames mode, where the first frame is a frame
  // like the others.
  if (doc->ActiveLayer == doc->ImageLayer(0) && doc->IsAnimation != 1) return;
  BringActiveLayerToFront(*doc);
  RowsAfterReorder(*doc);
}

void TLayersForm::spSkinSpeedButton2Click() {
  TChildForm* doc = Document();
  if (!doc) return;
  // A shape still pending on the Image tab goes to the lowest place above the two overlays.
  TLayerCollection* view = doc->ImgView321->Layers();
  std::vector<TBitmapLayer*> chosen;
  for (int32_t i = 2; i < view->Count(); ++i)
    if (auto* layer = dynamic_cast<TBitmapLayer*>(view->Items(i)); layer && layer->Selected() && layer->OwnTab == 0)
      chosen.push_back(layer);
  for (TBitmapLayer* layer : chosen) {
    // The layer lands at 0 and pushes the overlays to 1 and 2. Sending whatever is at 2 to the
    // back twice restores them: L, o0, o1 becomes o1, L, o0 and then o0, o1, L. This needs exactly
    // two overlays.
    layer->SendToBack();
    view->Items(2)->SendToBack();
    view->Items(2)->SendToBack();
  }
  if (!chosen.empty()) {
    doc->ImgView321->Invalidate();
    return;
  }
  if (doc->ImageLayerCount() < 2 || !doc->ActiveLayer) return;
  // Fetched before the move, since afterwards position 0 holds the layer that was just sent back.
  TBitmapLayer* background = doc->ImageLayer(0);
  if (doc->ActiveLayer == background && doc->IsAnimation != 1) return;
  // With background B and layers P and Q, Q active, this gives Q, B, P, and sending B back then
  // gives B, Q, P.
  doc->ActiveLayer->SendToBack();
  // Outside frames mode the background goes under it again: the layer ends just above it.
  if (doc->IsAnimation != 1) background->SendToBack();
  RowsAfterReorder(*doc);
}

void TLayersForm::spSkinTrackEdit1Change() {
  TChildForm* doc = Document();
  if (!doc || !doc->ActiveLayer) return;
  // Percent becomes 0 to 255 in whole numbers, cut off and not rounded: 100 gives 255, 50 gives
  // 127 and 0 gives 0.
  doc->ActiveLayer->SetOpacity(spSkinTrackEdit1->value() * 255 / 100);
  doc->ImgView321->Invalidate();
}

// Renames the layer under the pointer, borrowing the search dialog with the controls it does not
// need hidden.
void TLayersForm::spSkinListBox1ListBoxDblClick() {
  // A double-click that began on an eye or the arrows is no rename.
  if (VisibilityToggled || MoveZone) return;
  TChildForm* doc = Document();
  const int32_t row = spSkinListBox1->currentRow();
  if (!doc || row < 0 || row >= doc->ImageLayerCount()) return;
  const std::string text = RowText(row);
  TSearchform form(this);
  form.setWindowTitle("Layers");
  form.Edit1->setText(QString::fromStdString(LayerDisplayName(text)));
  for (QWidget* w :
       std::initializer_list<QWidget*>{form.Edit2, form.ComboBox1, form.BrowseButton, form.Label2, form.HelpButton})
    w->hide();
  form.BitBtn1->setText("Ok");
  form.Label1->setText("Layer Name:");
  form.Edit1->setFocus();
  // With the help button gone, the other two move right by half its width to stay balanced.
  const int32_t shift = form.HelpButton->width() / 2;
  form.BitBtn1->move(form.BitBtn1->x() + shift, form.BitBtn1->y());
  form.BitBtn2->move(form.BitBtn2->x() + shift, form.BitBtn2->y());
  // A RunModal function, when set, answers in place of the real dialog. Any answer other than 1
  // leaves the name unchanged.
  const int answer = RunModal ? RunModal(form) : form.ShowModal();
  if (answer != 1) return;
  // The flags and the number stay; only the name after the first "|" changes.
  const size_t bar = text.find('|');
  // For "++1|Sky" this keeps "++1|", and typing "Sea" stores "++1|Sea". A text without a bar keeps
  // nothing, so the typed name replaces it whole.
  const std::string kept = bar == std::string::npos ? std::string() : text.substr(0, bar + 1);
  TBitmapLayer* layer = doc->ImageLayer(row);
  layer->SetName(kept + form.Edit1->text().toStdString());
  SetRowText(row, layer->Name);
  spSkinListBox1->viewport()->update();
}

void TLayersForm::Place1Click() { AddLayer(""); }

void TLayersForm::Replicate1Click() { DeleteCurrentLayer(); }

void TLayersForm::Crop2Click() {
  if (Document()) Host_->MoveSelectedLayer();
}

void TLayersForm::MakeRegionaBrush1Click() {
  if (Document()) Host_->CopySelectedLayer();
}

// Opens each eye in the stored name and the row, and selects the layer. The marker is removed from
// layers that are not active but is not given to the active one.
void TLayersForm::ShowAllLayers1Click() {
  TChildForm* doc = Document();
  if (!doc) return;
  for (int32_t i = 0; i < doc->ImageLayerCount(); ++i) {
    TBitmapLayer* layer = doc->ImageLayer(i);
    std::string text = layer->Name;
    if (text.size() >= 2) {
      text[1] = '+';
      if (layer != doc->ActiveLayer) text[0] = '-';
      layer->SetName(text);
      SetRowText(i, layer->Name);
    }
    // Done outside the length test, so a layer whose name is too short for flags is shown too.
    layer->SetSelected(true);
  }
  spSkinListBox1->viewport()->update();
  doc->ImgView321->Invalidate();
}

void TLayersForm::HideAllLayers1Click() {
  TChildForm* doc = Document();
  if (!doc) return;
  for (int32_t i = 0; i < doc->ImageLayerCount(); ++i) {
    TBitmapLayer* layer = doc->ImageLayer(i);
    // The active layer keeps its flags and stays visible, so the layer being edited never
    // disappears.
    if (layer == doc->ActiveLayer) continue;
    std::string text = layer->Name;
    if (text.size() >= 2) {
      text[0] = text[1] = '-';
      layer->SetName(text);
      SetRowText(i, layer->Name);
    }
    layer->SetSelected(false);
  }
  spSkinListBox1->viewport()->update();
  doc->ImgView321->Invalidate();
}

}  // namespace brm
