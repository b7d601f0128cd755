/*
 * Builds the dockable tool box and carries each choice made there to the open documents. A tool
 * button reports its press, click and release in that order: the press records whether the tool
 * was down, the click resets the active document's drawing state, and the release may open a
 * variant menu and then hands tool and variant to all documents through HandOver, which prepares
 * brushes and stroke sources. The colour bar, grid and spectrum send picked colours to the active
 * document and the host through SetSideColor. Most handlers do nothing without an active document.
 */
#include "palettes/tool_box.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "document/child_form.h"
#include "document/tool_table.h"
#include "palettes/color_palette.h"
#include "platform/arith.h"
#include "raster/color_models.h"
#include "raster/filters.h"
#include "raster/gradient_fill.h"
#include "raster/palette.h"
#include "raster/transforms.h"
#include "shared/controls/theme_icon.h"
#include "views/image32.h"

namespace brm {

namespace {

// One row per tool: the tool tip, whether a list arrow stands beside the button, the tabs that
// allow its menu, and the button's corner on EPanel2.
struct TToolInfo {
  const char* Hint;
  bool HasList;
  // Edit tabs on which the menu opens (bit per tab).
  uint8_t Tabs;
  QPoint Pos;
};

// Bit n stands for tab n: 0x1F allows tabs 0 to 4, 0x0F leaves out tab 4, and 0x05 allows tabs 0
// and 2 alone.
constexpr uint8_t kAllTabs = 0x1F, kNoInternet = 0x0F, kImageMask = 0x05;

// Indexed directly by tool id, so the rows must stay in the order of the ids, as must
// kToolIconNames. Moving one row gives a tool another's hint, place and menu rule.
const std::array<TToolInfo, ToolCount>& ToolInfoTable() {
  static const std::array<TToolInfo, ToolCount> table = {{
      {"Paint Brush Tool ", true, kImageMask, {2, 0}},
      {"Color Extracter Tool", true, kNoInternet, {42, 0}},
      {"Rectangle Tool", true, kNoInternet, {2, 26}},
      {"Circle Tool", true, kNoInternet, {42, 26}},
      {"Line Tool", true, kNoInternet, {2, 52}},
      {"Retouch Tool", true, kAllTabs, {2, 168}},
      {"Selector Tool", false, 0, {28, 258}},
      {"Scissor Tool", true, kNoInternet, {2, 78}},
      {"Magnify Tool", false, 0, {2, 138}},
      {"Fill Tool", true, kImageMask, {42, 52}},
      {"Eraser Tool", true, kAllTabs, {42, 108}},
      {"Text Tool, click on the image and start typing", true, kAllTabs, {2, 108}},
      {"Clone Tool", false, 0, {42, 78}},
      {"Clipart library tool", true, kAllTabs, {2, 198}},
      {"Effects Brush Tool", true, kAllTabs, {42, 168}},
      {"3D Object Tool", true, kAllTabs, {2, 228}},
      {"Light Source for 3D Objects", false, 0, {42, 228}},
      {"Distort Tool", true, kAllTabs, {42, 198}},
  }};
  return table;
}

// The freedesktop names of the tools' pictures, by tool id.
constexpr const char* kToolIconNames[ToolCount] = {
    "draw-brush",   "color-picker",       "draw-rectangle",    "draw-ellipse", "draw-line",   "blurimage",
    "tool-pointer", "select-rectangular", "zoom-in",           "color-fill",   "draw-eraser", "draw-text",
    "edit-clone",   "insert-image",       "tool_imageeffects", "draw-cuboid",  "colorfx",     "distortionfx"};

// The pictures the program draws for a tool where no icon theme has one: dark strokes on a
// transparent square, drawn in a 20 x 20 grid scaled to the rectangle.
void DrawToolPicture(QPainter& p, int32_t toolId, const QRect& r) {
  // Saved here and restored at the end, because the shift and scale below would otherwise distort
  // what the caller paints next, such as the badge of VariantGlyph.
  p.save();
  p.translate(r.topLeft());
  p.scale(r.width() / 20.0, r.height() / 20.0);
  const QColor ink(40, 40, 48), accent(200, 60, 50), light(250, 250, 245);
  QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (toolId) {
    case tiDrawing:  // a brush: handle and tip
      p.drawLine(QPointF(16, 3), QPointF(9, 11));
      p.setBrush(accent);
      p.drawEllipse(QRectF(4, 10, 6, 7));
      break;
    case tiNeedle:  // a pipette
      p.drawLine(QPointF(4, 16), QPointF(12, 8));
      p.setBrush(ink);
      p.drawEllipse(QRectF(11, 3, 6, 6));
      break;
    case tiRectangle: p.drawRect(QRectF(3, 5, 14, 10)); break;
    case tiCircle: p.drawEllipse(QRectF(3, 4, 14, 12)); break;
    case tiLine: p.drawLine(QPointF(3, 17), QPointF(17, 3)); break;
    case tiSpecial:  // a drop
      p.setBrush(accent);
      p.drawPath([] {
        QPainterPath drop(QPointF(10, 3));
        drop.cubicTo(QPointF(15, 10), QPointF(15, 17), QPointF(10, 17));
        drop.cubicTo(QPointF(5, 17), QPointF(5, 10), QPointF(10, 3));
        return drop;
      }());
      break;
    case tiPointer: {  // an arrow
      p.setBrush(ink);
      const QPointF arrow[] = {{5, 3}, {5, 16}, {8, 13}, {11, 18}, {13, 17}, {10, 12}, {15, 12}};
      p.drawPolygon(arrow, 7);
      break;
    }
    case tiSelector:  // a dashed frame
      p.setPen(QPen(ink, 1.4, Qt::DashLine));
      p.drawRect(QRectF(3, 4, 14, 12));
      break;
    case tiMagnify:
      p.drawEllipse(QRectF(3, 3, 10, 10));
      p.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(12, 12), QPointF(17, 17));
      break;
    case tiFill: {  // a tipped bucket and its paint
      p.setBrush(light);
      const QPointF bucket[] = {{4, 8}, {10, 2}, {16, 8}, {10, 14}};
      p.drawPolygon(bucket, 4);
      p.setBrush(accent);
      p.drawEllipse(QRectF(14, 12, 4, 5));
      break;
    }
    case tiErase: {
      p.setBrush(light);
      const QPointF block[] = {{3, 13}, {10, 6}, {16, 12}, {10, 18}};
      p.drawPolygon(block, 4);
      p.setBrush(accent);
      const QPointF end[] = {{10, 6}, {13, 3}, {18, 9}, {16, 12}};
      p.drawPolygon(end, 4);
      break;
    }
    case tiText: {
      QFont font(QStringLiteral("DejaVu Sans"));
      font.setPixelSize(16);
      font.setBold(true);
      p.setFont(font);
      p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("A"));
      break;
    }
    case tiClone:  // two overlapping sheets
      p.setBrush(light);
      p.drawRect(QRectF(3, 3, 10, 10));
      p.drawRect(QRectF(7, 7, 10, 10));
      break;
    case tiStamp:  // a picture: frame, hill and sun
      p.drawRect(QRectF(2, 4, 16, 12));
      p.setBrush(ink);
      p.drawPolygon(QPolygonF({QPointF(3, 15), QPointF(8, 9), QPointF(12, 13), QPointF(17, 15)}));
      p.setBrush(accent);
      p.drawEllipse(QRectF(12, 6, 3, 3));
      break;
    case tiEffect:  // a sparkle
      p.drawLine(QPointF(10, 2), QPointF(10, 18));
      p.drawLine(QPointF(2, 10), QPointF(18, 10));
      p.drawLine(QPointF(5, 5), QPointF(15, 15));
      p.drawLine(QPointF(15, 5), QPointF(5, 15));
      break;
    case tiRect3d: {  // a cube
      p.drawRect(QRectF(3, 7, 10, 10));
      const QPointF top[] = {{3, 7}, {7, 3}, {17, 3}, {13, 7}};
      p.drawPolyline(top, 4);
      p.drawLine(QPointF(17, 3), QPointF(17, 13));
      p.drawLine(QPointF(17, 13), QPointF(13, 17));
      break;
    }
    case tiLight:  // a sun
      p.setBrush(QColor(240, 180, 30));
      p.drawEllipse(QRectF(6, 6, 8, 8));
      for (int i = 0; i < 8; ++i) {
        // Restored after each ray, so the rotation starts afresh and ray i stands at 45 * i
        // degrees instead of adding up.
        p.save();
        p.translate(10, 10);
        p.rotate(45.0 * i);
        p.drawLine(QPointF(6, 0), QPointF(9, 0));
        p.restore();
      }
      break;
    case tiPutty: {  // a swirl
      QPainterPath swirl(QPointF(10, 10));
      // Forty short lines make the spiral: the angle grows by 0.45 to 18 radians, not quite three
      // turns, while the radius grows from 0.2 to 8 and so stays inside the 20-unit grid.
      for (int i = 1; i <= 40; ++i) {
        const double a = i * 0.45, radius = i * 0.2;
        swirl.lineTo(10 + radius * std::cos(a), 10 + radius * std::sin(a));
      }
      p.drawPath(swirl);
      break;
    }
    default: break;
  }
  p.restore();
}

// The picture of the palette button: a grid of colours.
void DrawPaletteButtonPicture(QPainter& p, const QRect& r) {
  static const QColor cells[6] = {QColor(220, 40, 40),  QColor(240, 200, 30), QColor(50, 170, 60),
                                  QColor(40, 150, 220), QColor(60, 60, 200),  QColor(180, 60, 180)};
  const double w = r.width() / 3.0, h = r.height() / 2.0;
  // Three columns by two rows; cell 4 has column 4 % 3 = 1 and row 4 / 3 = 1.
  for (int i = 0; i < 6; ++i) p.fillRect(QRectF(r.left() + (i % 3) * w, r.top() + (i / 3) * h, w, h), cells[i]);
  p.setPen(QColor(40, 40, 48));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
}

// The colour bar's swatches, row by row.
QColor QtColor(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The left and right colour indicator: the left colour's square in front at the top left, the
// right colour's behind it at the bottom right; a click swaps them.
class TColorIndicator : public QWidget {
 public:
  TColorIndicator(TDockableForm* form, QWidget* parent) : QWidget(parent), Form(form) {}
  TDockableForm* Form;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor frame(64, 64, 64);
    p.setPen(frame);
    // The right colour is painted first so that the left one's square covers the corner where they
    // overlap.
    p.setBrush(QtColor(Form->ShownRightColor));
    p.drawRect(14, 16, 24, 24);
    p.setBrush(QtColor(Form->ShownLeftColor));
    p.drawRect(2, 3, 24, 24);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Qt sends the release to the widget that took the press even when the mouse has left it, so
    // dragging off the indicator cancels the click.
    if (!rect().contains(e->position().toPoint())) return;
    if (e->button() == Qt::LeftButton)
      Form->Image5Click();
    else if (e->button() == Qt::RightButton)
      Form->Image5RightClick();
  }
};

// The colour spectrum: a click picks the colour under the mouse for its button's side.
class TSpectrumBox : public QWidget {
 public:
  TSpectrumBox(TDockableForm* form, QWidget* parent) : QWidget(parent), Form(form) { setFixedSize(58, 226); }
  TDockableForm* Form;

 protected:
  void paintEvent(QPaintEvent*) override {
    // Each pixel comes from SpectrumColorAt with the box's own size, the same call Image6MouseUp
    // makes, so a click inside picks the colour shown there.
    QImage picture(width(), height(), QImage::Format_RGB32);
    for (int32_t y = 0; y < height(); ++y)
      for (int32_t x = 0; x < width(); ++x)
        picture.setPixel(x, y, QtColor(TDockableForm::SpectrumColorAt(x, y, width(), height())).rgb());
    QPainter(this).drawImage(0, 0, picture);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    Form->Image6MouseUp(e->button(), int(e->position().x()), int(e->position().y()));
  }
};

// The 256 palette entries as 8 columns by 32 rows of 7-pixel cells, numbered row by row. The fixed
// size adds 2 pixels each way for the outline of the outermost cells. PaletteEntryAt undoes this
// layout, so both must change together.
class TGridBox : public QWidget {
 public:
  TGridBox(TDockableForm* form, QWidget* parent) : QWidget(parent), Form(form) {
    setMouseTracking(true);
    setFixedSize(8 * 7 + 2, 32 * 7 + 2);
  }
  TDockableForm* Form;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    for (int32_t j = 0; j < 32; ++j)
      for (int32_t i = 0; i < 8; ++i) {
        const TColor c = PaletteIndexColor(8 * j + i);
        p.fillRect(7 * i + 1, 7 * j + 1, 7, 7, QtColor(c));
      }
    // A negative entry means that nothing is marked. Entry 19 is column 3, row 2; its outline
    // starts at (21, 14), one pixel outside the cell painted from (22, 15), so the colour stays
    // whole.
    if (Form->LastPickedEntry >= 0) {
      const int32_t c = Form->LastPickedEntry % 8, r = Form->LastPickedEntry / 8;
      p.setPen(palette().color(QPalette::ButtonText));
      p.drawRect(7 * c, 7 * r, 8, 8);
    }
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    Form->PaintBox2MouseMove(int(e->position().x()), int(e->position().y()));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    Form->PaintBox2MouseUp(e->button(), int(e->position().x()), int(e->position().y()));
  }
};

TColor ToWin(TColor32 c) { return WinColor(c); }

// The recent colours: each item a swatch of its colour, taken afresh when the list opens.
class TRecentColorBox : public QComboBox {
 public:
  TRecentColorBox(TToolBoxHost* host, QWidget* parent) : QComboBox(parent), Host(host) {
    // The items have no text, only an icon; their eight rows match the eight slots of
    // RecentColors, and ComboBox2Change uses the row as the slot.
    for (int i = 0; i < 8; ++i) addItem(QString());
    setIconSize(QSize(30, 12));
    Refresh();
  }
  void Refresh() {
    const std::array<int32_t, 8> colors = Host->RecentColors();
    for (int i = 0; i < 8; ++i) {
      QPixmap swatch(30, 12);
      // A negative value marks an empty slot, shown in the list's background colour;
      // ComboBox2Change ignores a choice of such a slot.
      swatch.fill(colors[size_t(i)] < 0 ? palette().color(QPalette::Base) : QtColor(TColor(colors[size_t(i)])));
      setItemIcon(i, QIcon(swatch));
    }
  }
  void showPopup() override {
    Refresh();
    QComboBox::showPopup();
  }
  TToolBoxHost* Host;
};

}  // namespace

// These values hold red in the lowest byte, the reverse of web notation: 0x000080 is dark red and
// 0xFF0000 is blue. The index is the swatch's place in the bar, two to a row.
const std::array<TColor, 16> TDockableForm::SwatchColors = {0x000000, 0xFFFFFF, 0x808080, 0xC0C0C0, 0x000080, 0x0000FF,
                                                            0x800080, 0xFF00FF, 0x008000, 0x00FF00, 0x808000, 0xFFFF00,
                                                            0x800000, 0xFF0000, 0x008080, 0x00FFFF};

QIcon DrawnToolIcon(int32_t toolId) {
  return DrawnIcon([toolId](QPainter& p, const QRect& r) { DrawToolPicture(p, toolId, r); });
}

// Marks the tool's picture with the first letter of the variant's caption, looked up by Tag rather
// than by position in the menu. A tool without a menu, or a variant not found in it, gets the
// plain picture. The letter is copied into the painter function, which therefore does not depend
// on the menu later.
QIcon VariantGlyph(int32_t toolId, int32_t variant) {
  std::string mark;
  if (const TVariantMenu* menu = VariantMenuOf(toolId))
    for (const TVariantItem& item : menu->Items)
      if (item.Tag == variant) mark = std::string(item.Caption).substr(0, 1);
  return DrawnIcon([toolId, mark](QPainter& p, const QRect& r) {
    DrawToolPicture(p, toolId, r);
    if (mark.empty()) return;
    // The variant's initial in a badge at the lower right.
    const QRect badge(r.right() - r.width() / 2, r.bottom() - r.height() / 2, r.width() / 2 + 1, r.height() / 2 + 1);
    p.setPen(QColor(0, 0, 128));
    p.setBrush(QColor(255, 255, 224));
    p.drawRect(badge.adjusted(0, 0, -1, -1));
    QFont font = p.font();
    // Leaves a pixel above and below the letter, but never goes under 6 pixels, where a tiny icon
    // would ask for a zero or negative font size.
    font.setPixelSize(std::max(6, badge.height() - 2));
    font.setBold(true);
    p.setFont(font);
    p.drawText(badge, Qt::AlignCenter, QString::fromStdString(mark));
  });
}

// One bitmap shared by the whole program, created at the first call. PrepareTool and ChannelErase
// overwrite it for each document they prepare, so it holds the alpha of the one handled last.
TBitmap32& SavedAlpha() {
  static TBitmap32 saved;
  return saved;
}

void TToolBoxButton::mousePressEvent(QMouseEvent* event) {
  // Called before the base class, so the callback still sees the checked state from before the
  // press. Other buttons reach the callbacks too but are kept from QToolButton, so a right click
  // neither checks the button nor emits clicked.
  if (OnMouseDown) OnMouseDown(event->button());
  if (event->button() == Qt::LeftButton) QToolButton::mousePressEvent(event);
}

void TToolBoxButton::mouseReleaseEvent(QMouseEvent* event) {
  // The base class goes first: it checks the button and emits clicked, so OnMouseUp finds the new
  // checked state. ToolMouseUp relies on that when it asks ToolDown.
  if (event->button() == Qt::LeftButton) QToolButton::mouseReleaseEvent(event);
  if (OnMouseUp) OnMouseUp(event->button());
}

// Splits the client area into outer bands a fifth deep and a middle. The order of the tests
// settles the corners: the left and right bands run the full height, while top and bottom take
// what lies between them. In 500 x 400 the bands are 100 and 80, so (50, 10) is left, and (250,
// 40) is top, proposing the upper 500 x 200.
TDockProposal DockZoneAt(QPoint p, QSize client) {
  const int32_t W = client.width(), H = client.height();
  const int32_t w5 = W / 5, h5 = H / 5;
  if (p.x() < w5) return {dzLeft, QRect(0, 0, W / 2, H)};
  if (p.x() < W - w5 && p.y() < h5) return {dzTop, QRect(0, 0, W, H / 2)};
  // W - W / 2 gives the odd pixel to the right half: a width of 501 splits into 250 and 251,
  // leaving no gap.
  if (p.x() >= W - w5) return {dzRight, QRect(W / 2, 0, W - W / 2, H)};
  if (p.y() >= H - h5) return {dzBottom, QRect(0, H / 2, W, H - H / 2)};
  return {dzTab, QRect(w5, h5, W - 2 * w5, H - 2 * h5)};
}

TDockableForm::TDockableForm(TToolBoxHost* host, QWidget* parent) : QDockWidget(parent), Host_(host) {
  setWindowTitle("Tools");
  setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  GroupBox1 = new QGroupBox("Tools", this);
  setWidget(GroupBox1);
  QFont f("Arial");
  f.setPixelSize(11);
  setFont(f);
  EPanel2 = new QWidget(GroupBox1);
  EPanel2->setGeometry(4, 18, 84, 290);
  EPanel3 = new QWidget(GroupBox1);
  EPanel3->setGeometry(4, 310, 52, 320);
  EPanel1 = new QWidget(GroupBox1);
  EPanel1->setGeometry(60, 310, 60, 230);
  BuildTools();
  BuildColorBar();
  for (QWidget* band : {EPanel1, EPanel2, EPanel3}) {
    // Without tracking, Qt reports moves only while a button is held, and eventFilter would miss
    // the mouse merely passing over the band.
    band->setMouseTracking(true);
    band->installEventFilter(this);
  }
  GroupBox1->setMinimumSize(142, 640);
  // Both calls go through replaceable functions, so a caller can put something else in place of
  // the blocking menu and palette. The defaults return once the pop-up is closed.
  PopupMenuAt = [](QMenu* menu, const QPoint& at) { menu->exec(at); };
  RunColorPalette = [](TColorPalette& p) { return p.Popup(p.x(), p.y()); };
  QObject::connect(this, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
    FormEndDock(area == Qt::LeftDockWidgetArea ? 0 : area == Qt::RightDockWidgetArea ? 1 : 2);
  });
  // Reports only the change to floating; docking again arrives through dockLocationChanged, which
  // knows the side.
  QObject::connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
    if (floating) FormEndDock(2);
  });
}

TDockableForm::~TDockableForm() = default;

// Creates the buttons by tool id and wires them. The light is an on/off switch outside the
// exclusive group, with handlers of its own, and skips the rest of the loop. The other buttons
// exclude one another because they share the parent EPanel2 and are auto-exclusive.
void TDockableForm::BuildTools() {
  const auto& table = ToolInfoTable();
  for (int32_t id = 0; id < ToolCount; ++id) {
    const TToolInfo& info = table[size_t(id)];
    auto* b = new TToolBoxButton(EPanel2);
    b->setToolTip(info.Hint);
    b->setCheckable(true);
    b->setAutoExclusive(id != tiLight);
    b->setGeometry(info.Pos.x(), info.Pos.y(), 25, 25);
    b->setIcon(ThemeIcon(kToolIconNames[id], [id](QPainter& p, const QRect& r) { DrawToolPicture(p, id, r); }));
    b->setIconSize(QSize(20, 20));
    Tools[size_t(id)] = b;
    // Tag holds the tool's current variant. The values 6 and 12 are the same fixed ones that
    // ToolMouseUp hands over for these two tools.
    if (id == tiSpecial) b->Tag = 1;
    if (id == tiPointer) b->Tag = 6;
    if (id == tiClone) b->Tag = 12;
    if (id == tiLight) {
      QObject::connect(b, &QToolButton::clicked, this, [this] { LightToolClick(); });
      b->OnMouseUp = [this](Qt::MouseButton) { LightToolMouseUp(); };
      continue;
    }
    b->OnMouseDown = [this, id](Qt::MouseButton) {
      // Kept apart from ToolWasDown, which the arrow buttons also write: this one tells the
      // clicked handler whether the tool was already chosen, as by then the button is checked
      // either way.
      ClickWasDown_ = Tools[size_t(id)]->isChecked();
      if (id != tiPointer) DrawingToolMouseDown(id);
    };
    // The click of a button that goes down (a button already down changes no tool).
    QObject::connect(b, &QToolButton::clicked, this, [this, id] {
      if (!ClickWasDown_) DrawingToolClick(id);
    });
    b->OnMouseUp = [this, id](Qt::MouseButton button) { ToolMouseUp(id, button, false); };
    if (info.HasList) {
      auto* l = new TToolBoxButton(EPanel2);
      l->setArrowType(Qt::DownArrow);
      l->setGeometry(info.Pos.x() + 26, info.Pos.y(), 13, 25);
      // An arrow records the state of its tool's button, not its own, and never runs
      // DrawingToolClick; its release opens the menu through fromList.
      l->OnMouseDown = [this, id](Qt::MouseButton) { DrawingToolMouseDown(id); };
      l->OnMouseUp = [this, id](Qt::MouseButton button) { ToolMouseUp(id, button, true); };
      Lists[size_t(id)] = l;
    }
    // The tool box's own variant menus, for a host that has none of its own.
    if (const TVariantMenu* variants = VariantMenuOf(id)) {
      auto* menu = new QMenu(this);
      for (const TVariantItem& item : variants->Items) {
        QAction* a = menu->addAction(item.Caption);
        a->setVisible(item.Visible);
        // Choosing an item only stores the variant. The menu is run to its end inside ToolMouseUp,
        // which then reads the new Tag and hands it over. The tag is copied into the lambda, since
        // the loop's item is gone by then.
        QObject::connect(a, &QAction::triggered, this, [this, id, v = item.Tag] { Tools[size_t(id)]->Tag = v; });
      }
      Menus[size_t(id)] = menu;
    }
  }
  Tools[tiDrawing]->setChecked(true);
}

void TDockableForm::BuildColorBar() {
  ComboBox2 = new TRecentColorBox(Host_, EPanel3);
  ComboBox2->setGeometry(0, 0, 41, 22);
  QObject::connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
  Image5 = new TColorIndicator(this, EPanel3);
  Image5->setGeometry(0, 24, 41, 44);
  Image5->setToolTip("Switch left and right mouse button colors");
  SpeedButton1 = new TToolBoxButton(EPanel3);
  SpeedButton1->setToolTip("Select from entire color palette");
  SpeedButton1->setGeometry(0, 72, 36, 21);
  SpeedButton1->setIcon(ThemeIcon("color-management", DrawPaletteButtonPicture));
  SpeedButton1->setIconSize(QSize(16, 16));
  QObject::connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  for (int i = 0; i < 16; ++i) {
    auto* s = new TToolBoxButton(EPanel3);
    // Even indexes go to the left column and odd ones to the right, 12 pixels a row: swatch 5
    // stands at x = 29, y = 108 + 12 * 2 = 132.
    s->setGeometry(i % 2 == 0 ? 10 : 29, 108 + 12 * (i / 2), 17, 12);
    s->OnMouseUp = [this, i](Qt::MouseButton b) { QelBtn8MouseUp(i, b); };
    Swatches[size_t(i)] = s;
    SetSwatchColor(i, SwatchColors[size_t(i)]);
  }
  spSkinSpeedButton15 = new TToolBoxButton(EPanel3);
  spSkinSpeedButton15->setText("Paper");
  spSkinSpeedButton15->setGeometry(0, 206, 46, 20);
  spSkinSpeedButton15->OnMouseUp = [this](Qt::MouseButton b) { spSkinSpeedButton15MouseUp(b); };
  PaintBox2 = new TGridBox(this, EPanel1);
  Image6 = new TSpectrumBox(this, EPanel1);
  // Shares the top left corner of EPanel1 with the colour grid, so the two are meant to be visible
  // in turn; the grid shows at first.
  Image6->hide();
}

// Converts a button number from 1 to 16 into the swatch index used by ButtonColors and Swatches.
// Number 8 gives 0, black, and number 16 gives 1, white; numbers outside the range give -1, which
// SetSwatchColor and QelBtn8MouseUp ignore.
int32_t TDockableForm::SwatchOfButton(int32_t number) {
  // The swatches stand in two columns by rows: black, white; gray, silver; maroon, red; purple,
  // fuchsia; green, lime; teal, aqua; navy, blue; olive, yellow.
  static constexpr int32_t swatchOf[16] = {11, 5, 4, 12, 13, 9, 14, 0, 3, 7, 15, 2, 10, 6, 8, 1};
  return number >= 1 && number <= 16 ? swatchOf[number - 1] : -1;
}

// Stores the colour for later clicks and shows it through a style sheet. The lowest byte is
// written first, because TColor keeps red there and the style sheet wants it in front: 0x000080
// becomes #800000. The two-digit zero padding keeps the text at six digits.
void TDockableForm::SetSwatchColor(int32_t swatch, TColor c) {
  if (swatch < 0 || swatch > 15) return;
  ButtonColors[size_t(swatch)] = c;
  Swatches[size_t(swatch)]->setStyleSheet(QString("background-color: #%1%2%3; border: 1px solid gray;")
                                              .arg(c & 0xFF, 2, 16, QChar('0'))
                                              .arg((c >> 8) & 0xFF, 2, 16, QChar('0'))
                                              .arg((c >> 16) & 0xFF, 2, 16, QChar('0')));
  Swatches[size_t(swatch)]->update();
}

// Hue runs across from 0 to 359 and level runs down: white at the top, the full hue halfway, black
// at the bottom. In a box 226 high, Y = 45 is level 0.2, so t = 0.4 and the red column gives (255,
// 153, 153); Y = 180 is level 0.8, t = 0.6, giving (102, 0, 0). Points outside are clamped to the
// edge, and a box one pixel wide or high does not divide by zero.
TColor TDockableForm::SpectrumColorAt(int32_t X, int32_t Y, int32_t width, int32_t height) {
  const double hue = std::clamp(double(X) / std::max(1, width - 1), 0.0, 1.0) * 359.0;
  const double level = std::clamp(double(Y) / std::max(1, height - 1), 0.0, 1.0);
  const QColor full = QColor::fromHsv(int(hue), 255, 255);
  auto mix = [](int from, int to, double t) { return int(std::lround(from + (to - from) * t)); };
  int r, g, b;
  if (level < 0.5) {
    const double t = level * 2;  // white to the full colour
    r = mix(255, full.red(), t), g = mix(255, full.green(), t), b = mix(255, full.blue(), t);
  } else {
    const double t = (level - 0.5) * 2;  // the full colour to black
    r = mix(full.red(), 0, t), g = mix(full.green(), 0, t), b = mix(full.blue(), 0, t);
  }
  return TColor(r | g << 8 | b << 16);
}

void TDockableForm::Image6MouseUp(Qt::MouseButton button, int32_t X, int32_t Y) {
  TChildForm* d = Host_->ActiveDocument();
  if (!d) return;
  SetSideColor(*d, button, SpectrumColorAt(X, Y, Image6->width(), Image6->height()));
}

// The light is skipped because its button can be down together with another tool. Gives -1 when no
// other button is down.
int32_t TDockableForm::CurrentTool() const {
  for (int32_t id = 0; id < ToolCount; ++id)
    if (id != tiLight && Tools[size_t(id)]->isChecked()) return id;
  return -1;
}

bool TDockableForm::ToolDown(int32_t toolId) const {
  return toolId >= 0 && toolId < ToolCount && Tools[size_t(toolId)]->isChecked();
}

// Changes the checked state alone: the exclusive group lets the previous tool up, but no clicked
// signal follows, so DrawingToolClick does not run and no document learns of the tool until
// HandOver. Ids out of range are ignored.
void TDockableForm::PressTool(int32_t toolId) {
  if (toolId >= 0 && toolId < ToolCount) Tools[size_t(toolId)]->setChecked(true);
}

void TDockableForm::DrawingToolMouseDown(int32_t toolId) { ToolWasDown = Tools[size_t(toolId)]->isChecked(); }

// Brings the active document into a neutral state when a different tool goes down. Pending edits
// are committed before the tool state is updated, and object scale and angle go back to 1 and 0.
// Without a document not even the host's settings are touched.
void TDockableForm::DrawingToolClick(int32_t toolId) {
  (void)toolId;
  TChildForm* doc = Host_->ActiveDocument();
  if (!doc) return;
  if (doc->CloneMarker) Host_->ResetBrushLineStyle();
  Host_->LineWidthButtonClick();
  doc->CommitPendingEdits();
  doc->UpdateToolState();
  doc->ObjectScale = 1.0L;
  doc->ObjectAngle = 0.0L;
  // A tablet would otherwise start with intensity 0, so that value is raised to 255; other
  // intensities are kept.
  if (Host_->TabletInUse() && doc->Host()->Settings().Intensity == 0) doc->Host()->SetIntensity(255);
  if (doc->TabIndex() == tabInternet) {
    doc->PaintBox1->show();
    doc->PaintBox1->update();
  }
}

// Tests the tab's bit: with the mask 0x05, tab 2 gives 0x05 >> 2 = 1, allowed, and tab 1 gives 2,
// whose lowest bit is 0. The range check comes first, as a negative shift is undefined. The tool
// id is not checked; the caller must pass a valid one.
bool TDockableForm::MenuAllowed(int32_t toolId, int32_t tab) const {
  return tab >= 0 && tab < 5 && (ToolInfoTable()[size_t(toolId)].Tabs >> tab) & 1;
}

// Prefers the host's menu and falls back on the tool box's own. SkinMenuOpen is true just while
// the menu is up. InPopup stays set on return; HandOver clears it when ToolMouseUp goes on with
// the pressed tool.
void TDockableForm::OpenMenu(int32_t toolId, QWidget* at) {
  QMenu* menu = Host_->VariantMenu(toolId);
  if (!menu) menu = Menus[size_t(toolId)];
  TChildForm* doc = Host_->ActiveDocument();
  if (!menu || !doc) return;
  doc->InPopup = true;
  SkinMenuOpen = true;
  Tools[size_t(toolId)]->update();
  PopupMenuAt(menu, at->mapToGlobal(QPoint(0, at->height())));
  SkinMenuOpen = false;
}

// Decides at the release whether a tool opens its menu, then hands the tool over. It depends on
// ToolWasDown from the matching press, so DrawingToolMouseDown has to run first for tools with a
// menu.
void TDockableForm::ToolMouseUp(int32_t toolId, Qt::MouseButton button, bool fromList) {
  if (toolId < 0 || toolId >= ToolCount || toolId == tiLight) return;
  TChildForm* active = Host_->ActiveDocument();
  if ((toolId == tiNeedle || toolId == tiRect3d || toolId == tiMagnify || toolId == tiClone) && active)
    active->InPopup = true;
  const bool hasMenu = ToolInfoTable()[size_t(toolId)].HasList;
  if (!hasMenu) {
    // Selector, magnify and clone: no menu, a fixed variant.
    PressTool(toolId);
    if (toolId == tiPointer) Host_->PressMoveResizeObjects();
    // These tools have no choice to offer, so the variant is fixed: 6 for the pointer, 12 for the
    // clone tool and 0 for the magnifier.
    HandOver(toolId, toolId == tiPointer ? 6 : toolId == tiClone ? 12 : 0);
    return;
  }
  if (toolId == tiText && active) active->Host()->OptionBar()[osfontpanel].Visible = true;
  const bool right = button == Qt::RightButton;
  // A left click first selects a tool and opens the menu when the tool was already down. A right
  // click opens it straight away on a tool that was up, but not on one that was down. The arrow
  // opens it in either case.
  const bool open = (ToolWasDown && !right) || (!ToolWasDown && right) || fromList;
  if (open) {
    PressTool(toolId);
    QWidget* at = fromList && Lists[size_t(toolId)] ? static_cast<QWidget*>(Lists[size_t(toolId)])
                                                    : static_cast<QWidget*>(Tools[size_t(toolId)]);
    // On a tab that does not allow the menu the tool is still pressed above and handed over below
    // with its present variant.
    if (active && MenuAllowed(toolId, active->TabIndex())) {
      if (toolId == tiStamp) {
        active->InPopup = true;
        Host_->RunClipArtLibrary(active);
        active->StampChosen = false;
      } else {
        OpenMenu(toolId, at);
      }
    }
  }
  if (toolId == tiLine && active && active->TabIndex() == tabInternet) {
    Host_->PressSplitHorizontally();
    TLayerCollection* layers = active->ImgView321->Layers();
    // Starts at 1, leaving the first layer as it is; the cast skips layers of other types, and
    // layers of other tabs are not changed.
    for (int32_t i = 1; i < layers->Count(); ++i)
      if (auto* l = dynamic_cast<TBitmapLayer*>(layers->Items(i)); l && l->OwnTab == tabInternet) {
        l->SetSelected(false);
        l->SetLayerOptions(0xE0000000u);
      }
    active->Host()->SetLayersUrlControlsVisible(false);
    active->PaintBox1->show();
    active->PaintBox1->update();
  }
  // A left press dragged off a raised button leaves it up, so nothing is handed over. Tag is read
  // here, after the menu has closed, to catch a variant just chosen.
  if (ToolDown(toolId)) HandOver(toolId, Tools[size_t(toolId)]->Tag);
}

// Gives tool and variant to every open document, not just the active one, so switching windows
// needs no second hand-over. It also clears InPopup in all of them, which ends the state set while
// a menu was open.
void TDockableForm::HandOver(int32_t toolId, int32_t variant) {
  // Done before the loop, because PrepareBrush copies brush image 0 into the documents and should
  // find the refreshed one.
  if (toolId == tiDrawing) RefreshBrushFile();
  std::vector<TChildForm*> docs = Host_->Documents();
  for (TChildForm* d : docs) {
    d->InPopup = false;
    d->CurrentTool = toolId;
    d->ToolVariant = variant;
    PrepareTool(*d, toolId, variant);
  }
  TChildForm* active = Host_->ActiveDocument();
  if (toolId == tiPutty && variant == 2 && active) {
    active->ImgView321->Bitmap()->Clear(Host_->PaperColor());
    active->ImgView321->Invalidate();
    // Saved after the clearing, so the recorded state is the cleared view.
    active->History.SaveUndo();
  }
  if (toolId == tiText && active) active->setFocus();
}

// Keeps brush image 0 and the host's brush file in step: an existing file is loaded and stretched
// to 100 x 100, a missing one is written from the image. With no image or an empty file name
// nothing happens.
void TDockableForm::RefreshBrushFile() {
  TBitmap32* brush0 = Host_->BrushImage(0);
  const std::string file = Host_->BrushFile();
  if (!brush0 || file.empty()) return;
  if (QFileInfo(QString::fromStdString(file)).isFile()) {
    try {
      TBitmap32 t;
      // Loaded into a temporary first, so a failure is thrown before brush0 has been resized or
      // drawn on.
      t.LoadFromFile(file);
      brush0->SetSize(100, 100);
      StretchTransfer(brush0, TRect{0, 0, 100, 100}, &t, TRect{0, 0, t.Width(), t.Height()}, sfLinear, dmOpaque);
    } catch (const std::exception&) {
      // An unreadable brush file leaves the brush as it was.
    }
  } else {
    brush0->SaveToFile(file);
  }
}

// Sets up what a stroke of the given tool reads. Retouch, distort and effects work from a copy of
// the picture, the eraser needs one only for variant 2, and tools not listed need nothing. A
// document without a paint context is left alone.
void TDockableForm::PrepareTool(TChildForm& d, int32_t toolId, int32_t variant) {
  TPaintContext* ctx = d.PaintContext();
  if (!ctx) return;
  switch (toolId) {
    case tiDrawing: PrepareBrush(d, variant); break;
    case tiSpecial:
    case tiPutty:
    case tiEffect: {
      // StrokeSource gives access to the context's own pointer, so the bitmap is created at first
      // use and refilled later instead of being allocated for each hand-over.
      if (!ctx->StrokeSource()) ctx->StrokeSource() = new TBitmap32;
      // On the mask tab retouch and distort take the mask, if there is one; the effects brush
      // takes the active layer on every tab.
      const bool mask = toolId != tiEffect && d.TabIndex() == tabMask && d.MaskBitmap;
      if (mask)
        ctx->StrokeSource()->Assign(d.MaskBitmap.get());
      else if (d.ActiveLayer)
        ctx->StrokeSource()->Assign(d.ActiveLayer->Bitmap());
      // Must follow the copy above: it keeps the transparency of the new stroke source, not of the
      // previous one.
      AlphaToGrayscale(SavedAlpha(), *ctx->StrokeSource());
      break;
    }
    case tiErase:
      if (variant == 2) ChannelErase(d);
      break;
    case tiText: d.Host()->OptionBar()[osfontpanel].Visible = true; break;
    default: break;
  }
}

// Chooses the tip picture and shape for a brush variant. Variants 1, 3 and 8 take brush images 6,
// 5 and 4; the others take image 0, and the default branch gets its shape from the pen style. The
// picture is copied into the context's tip, so later changes to the host's image need another
// hand-over to show.
void TDockableForm::PrepareBrush(TChildForm& d, int32_t variant) {
  TPaintContext* ctx = d.PaintContext();
  TDocumentSettings& s = d.Host()->Settings();
  d.ImgView321->Bitmap()->WaterOnly = s.WaterOnly;
  int32_t source = 0;
  switch (variant) {
    case 1:
      source = 6;
      d.BrushShape = 7;
      break;
    case 3:
      source = 5;
      d.BrushShape = 7;
      break;
    case 8:
      source = 4;
      d.BrushShape = 7;
      break;
    case 2: d.BrushShape = 7; break;
    case 4: d.LoadBrushImage(s.BrushImageText); break;
    default: d.BrushShape = s.PenStyle; break;
  }
  TBitmap32* tipSource = Host_->BrushImage(source);
  if (!ctx->BrushTip()) ctx->BrushTip() = new TBitmap32;
  if (tipSource) ctx->BrushTip()->Assign(tipSource);
  d.SetBrushBitmap(ctx->BrushTip());
  if (s.ShowShadow && d.BrushOverlay) {
    const int32_t outline = variant == 1 ? 6 : variant == 3 ? 5 : variant == 8 ? 4 : 0;
    if (TBitmap32* b = Host_->BrushImage(outline)) d.SetBrushBitmap(b);
    // The cursor overlay is a block of the left colour made see-through by the tip's brightness.
    // The order matters: Clear writes whole pixels, alpha included, so it has to come before the
    // alpha is laid in.
    ctx->BrushMask()->Clear(Color32(d.LeftColor));
    IntensityToAlpha(*ctx->BrushMask(), *ctx->BrushTip());
    d.BrushOverlay->Bitmap()->Assign(ctx->BrushMask());
  }
}

// Builds the stroke source for erasing to one channel: a grey picture of the chosen channel, or of
// the whole colour, carrying the layer's own transparency. The layer itself is only read here.
// Without an active layer nothing is prepared.
void TDockableForm::ChannelErase(TChildForm& d) {
  TPaintContext* ctx = d.PaintContext();
  if (!d.ActiveLayer) return;
  TBitmap32* layer = d.ActiveLayer->Bitmap();
  if (!ctx->StrokeSource()) ctx->StrokeSource() = new TBitmap32;
  TBitmap32 channel;
  const int32_t item = Host_->ChannelIndex();
  if (item <= 0) {
    ColorToGrayscale(channel, *layer, true);
  } else {
    QImage copy;
    layer->AssignTo(copy);
    copy = copy.convertToFormat(QImage::Format_RGB888);
    // Items 1 to 10 become channel codes 16 to 25: item 3 gives 16 + 3 - 1 = 18, and an item above
    // 10 is held at 10, so 25.
    channel.Assign(ExtractChannel(uint8_t(16 + std::min(item, 10) - 1), true, false, copy));
  }
  // The alpha laid back is the active layer's own, so that the erased channel keeps the layer's
  // transparency whatever the stroke source held before.
  AlphaToGrayscale(SavedAlpha(), *layer);
  ctx->StrokeSource()->Assign(&channel);
  IntensityToAlpha(*ctx->StrokeSource(), SavedAlpha());
  if (d.Image322 && d.Image322->Bitmap()) d.Image322->Bitmap()->Assign(ctx->StrokeSource());
  AlphaToGrayscale(SavedAlpha(), *ctx->StrokeSource());
}

void TDockableForm::LightToolClick() {
  if (TChildForm* d = Host_->ActiveDocument()) {
    d->CurrentTool = tiLight;
    d->ToolVariant = 0;
  }
}

// Switches the active document's light on or off, with LightLayer as the state: an existing marker
// is deleted, otherwise one is created. The pointer is cleared after the deletion, so the next
// release creates a new marker instead of using a dead one. The pointer button is pressed at the
// end in both cases, even without a document.
void TDockableForm::LightToolMouseUp() {
  TChildForm* d = Host_->ActiveDocument();
  if (d) {
    d->ImgView321->BeginUpdate();
    TBitmap32* view = d->ImgView321->Bitmap();
    if (d->LightLayer) {
      delete d->LightLayer;
      d->LightLayer = nullptr;
      d->PaintBox1->show();
      view->LightOn = false;
    } else {
      view->LightOn = true;
      auto* marker = new TBitmapLayer(d->ImgView321->Layers());
      marker->SetLayerOptions(0xE0000000u);
      marker->ObjectKind = 30;
      marker->Bitmap()->SetDrawMode(dmBlend);
      marker->Bitmap()->SetMasterAlpha(255);
      marker->SetScaled(true);
      marker->SetLocation(TFloatRect{0, 0, 30, 45});
      if (TBitmap32* pic = Host_->BrushImage(3)) marker->Bitmap()->Assign(pic);
      d->LightLayer = marker;
      Tools[tiLight]->setChecked(false);
      d->PaintBox1->hide();
      // The light starts near the middle of its 30 x 45 marker: from the corner (0, 0) the offsets
      // give (16, 24), with depth 0.
      d->LightPosition = {float(Round(marker->Location().Left) + 16), float(Round(marker->Location().Top) + 24), 0};
    }
    Host_->LightChanged(d);
    d->ImgView321->EndUpdate();
    d->ImgView321->Invalidate();
  }
  PressTool(tiPointer);
}

// Runs the full colour palette below its button and takes the result over. The pop-up is a local
// object and is gone when the method ends, so colours and mode are copied out before that. InPopup
// is set for the whole time and cleared on both paths.
void TDockableForm::SpeedButton1Click() {
  TChildForm* d = Host_->ActiveDocument();
  if (!d) return;
  d->InPopup = true;
  TColorPalette pal(this);
  pal.ImagePaletteSize = d->ColorLabelTag > 1 ? 256 : 16;
  pal.SpeedButton8->setVisible(d->ColorLabelTag == 1 || d->ColorLabelTag == 3);
  pal.QelBtn1.Color = d->LeftColor;
  pal.QelBtn1.Color2 = d->RightColor;
  pal.LeftColor = d->LeftColor;
  pal.RightColor = d->RightColor;
  const QPoint below = SpeedButton1->mapToGlobal(QPoint(0, SpeedButton1->height()));
  const int32_t left = Host_->AlignBarLeft() == 1 ? below.x() : below.x() + SpeedButton1->width() - pal.width();
  pal.move(left, below.y());
  pal.SetColorCount(d->TabIndex() == tabMask ? 256 : 257);
  // The button's Tag remembers the palette mode from one opening to the next; it is clamped
  // because there are four modes, 0 to 3.
  pal.PresetClick(std::clamp(SpeedButton1->Tag, 0, 3));
  pal.CurrentColor = pal.QelBtn1.Color;
  const int32_t result = RunColorPalette(pal);
  // Result 5 asks for the palette command instead of a colour, so the document's colours and the
  // remembered mode stay as they were.
  if (result == 5) {
    Host_->SetPalette1Click();
  } else {
    for (int i = 0; i < 4; ++i)
      if (pal.ModeButtons[size_t(i)]->isChecked()) SpeedButton1->Tag = i;
    TBitmap32* view = d->ImgView321->Bitmap();
    view->PenColor = Color32(pal.QelBtn1.Color2);
    d->LeftColor = pal.QelBtn1.Color;
    d->RightColor = pal.QelBtn1.Color2;
    Host_->SetDrawingColor(dcLeft, d->LeftColor);
    Host_->SetDrawingColor(dcRight, d->RightColor);
    // A gradient fill takes the new colours into its brush.
    TPaintContext* ctx = d->PaintContext();
    // The gradient needs a tip to work from. The pattern bitmap and both context bitmaps are
    // created if absent, then filled from the tip before GradientFill colours the pattern.
    if (view->UseGradient && ctx && ctx->BrushTip()) {
      if (!view->PatternBitmap) view->PatternBitmap = std::make_unique<TBitmap32>();
      if (!ctx->BrushMask()) ctx->BrushMask() = new TBitmap32;
      if (!ctx->BrushSource()) ctx->BrushSource() = new TBitmap32;
      ctx->BrushMask()->Assign(ctx->BrushTip());
      ctx->BrushSource()->Assign(ctx->BrushTip());
      view->PatternBitmap->Assign(ctx->BrushMask());
      const int32_t width = d->Host()->Settings().LineWidth;
      GradientFill(*view, *view->PatternBitmap, pal.QelBtn1.Color, pal.QelBtn1.Color2,
                   Round(view->GradientCenter.X / 110.0 * width), Round(view->GradientCenter.Y / 100.0 * width));
    }
  }
  d->InPopup = false;
}

void TDockableForm::SetSideColor(TChildForm& d, Qt::MouseButton button, TColor color) {
  // The left button sets the left colour, any other the right one.
  if (button == Qt::LeftButton) {
    d.LeftColor = color;
    Host_->SetDrawingColor(dcLeft, color);
  } else {
    d.RightColor = color;
    Host_->SetDrawingColor(dcRight, color);
  }
}

// Values 0 and 2 mean the left colour and others the right. This changes only what the indicator
// shows; the document's colours are not touched.
void TDockableForm::ShowDrawingColor(int32_t which, TColor color) {
  if (which == 0 || which == 2)
    ShownLeftColor = color;
  else
    ShownRightColor = color;
  Image5->update();
}

void TDockableForm::RefreshRecentColors() {
  // The cast holds because BuildColorBar creates this box as a TRecentColorBox. Setting the row
  // from code does not emit activated, so ComboBox2Change does not run and no colour is chosen.
  static_cast<TRecentColorBox*>(ComboBox2)->Refresh();
  ComboBox2->setCurrentIndex(0);
}

void TDockableForm::QelBtn8MouseUp(int32_t swatch, Qt::MouseButton button) {
  TChildForm* d = Host_->ActiveDocument();
  if (!d || swatch < 0 || swatch > 15) return;
  // Reads ButtonColors, not the constant SwatchColors, so a colour given through SetSwatchColor is
  // the one picked.
  SetSideColor(*d, button, ButtonColors[size_t(swatch)]);
}

void TDockableForm::spSkinSpeedButton15MouseUp(Qt::MouseButton button) {
  TChildForm* d = Host_->ActiveDocument();
  if (!d) return;
  SetSideColor(*d, button, ToWin(Host_->PaperColor()));
}

void TDockableForm::Image5RightClick() { Host_->RequestSlideout(); }

void TDockableForm::Image5Click() {
  TChildForm* d = Host_->ActiveDocument();
  if (!d) return;
  std::swap(d->LeftColor, d->RightColor);
  Host_->SetDrawingColor(dcLeft, d->LeftColor);
  Host_->SetDrawingColor(dcRight, d->RightColor);
}

// A recent colour goes to the left side, whatever button was used, and to the stroke colour as
// well.
void TDockableForm::ComboBox2Change() {
  TChildForm* d = Host_->ActiveDocument();
  const int32_t index = ComboBox2->currentIndex();
  if (!d || index < 0 || index > 7) return;
  const int32_t c = Host_->RecentColors()[size_t(index)];
  if (c < 0) return;
  d->LeftColor = TColor(c);
  Host_->SetDrawingColor(dcLeft, d->LeftColor);
  d->StrokeColor = d->LeftColor;
}

// Maps a grid point to its entry: (23, 15) is column 3, row 2, so 8 * 2 + 3 = 19. The clamp is
// needed inside the grid too: X = 57, its last pixel, would give column 8, which belongs to the
// next row.
int32_t TDockableForm::PaletteEntryAt(int32_t X, int32_t Y) {
  return 8 * std::clamp(Y / 7, 0, 31) + std::clamp(X / 7, 0, 7);
}

void TDockableForm::PaintBox2MouseMove(int32_t X, int32_t Y) {
  const TColor c = PaletteIndexColor(PaletteEntryAt(X, Y));
  const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  const bool hex = Host_->StatusIsHex();
  // Hexadecimal numbers are padded to two capital digits, so 10 shows as 0A; decimal ones are not
  // padded.
  auto n = [hex](int v) { return hex ? QString("%1").arg(v, 2, 16, QChar('0')).toUpper() : QString::number(v); };
  Host_->SetStatusText(QString("R:%1 G:%2 B:%3").arg(n(r), n(g), n(b)).toStdString());
}

void TDockableForm::PaintBox2MouseUp(Qt::MouseButton button, int32_t X, int32_t Y) {
  TChildForm* d = Host_->ActiveDocument();
  if (!d) return;
  const int32_t entry = PaletteEntryAt(X, Y);
  // Compared before LastPickedEntry is updated: a second click on the marked entry runs the
  // palette command, and the colour is then set as for a first click.
  if (entry == LastPickedEntry) Host_->SetPalette1Click();
  SetSideColor(*d, button, PaletteIndexColor(entry));
  LastPickedEntry = entry;
  PaintBox2->update();
}

// Only watches the moves over the three bands; the event goes on to the base class, so the bands
// still receive it.
bool TDockableForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove && (watched == EPanel1 || watched == EPanel2 || watched == EPanel3))
    EPanel2MouseMove();
  return QDockWidget::eventFilter(watched, event);
}

// Hides the stamp's overlay in the active document while the mouse is over the tool box, and
// redraws the view only if the overlay was visible, since this runs at every mouse move.
void TDockableForm::EPanel2MouseMove() {
  unsetCursor();
  TChildForm* d = Host_->ActiveDocument();
  if (!d || !d->StampOverlay || !d->StampOverlay->Visible()) return;
  d->StampOverlay->SetVisible(false);
  d->ImgView321->Invalidate();
}

void TDockableForm::FormEndDock(int32_t where) { Host_->SetAlignBarLeft(std::clamp(where, 0, 2)); }

}  // namespace brm
