/*
 * Runs a colour pop-up in which a spectrum or palette grid, a hue ring with a saturation and
 * lightness square, sliders and number fields all edit one colour. Whichever control is used, the
 * colour passes through the RGB or HSV bars, whose change handlers store it on the active left or
 * right side and refresh the rest. Because setting a bar in code also fires its handler, guard
 * flags keep one set of controls from writing back over the one being used. The palette in force
 * at creation is saved, and put back on destruction.
 */
#include "palettes/color_palette.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "platform/arith.h"
#include "platform/exceptions.h"
#include "platform/user_paths.h"
#include "shared/shared_routines.h"

namespace brm {

// ---------------------------------------------------------------- colour models

namespace {

// TColor keeps red in its low byte: 0x0000FF is pure red, and 0xFF0000 is pure blue.
uint8_t RByte(TColor c) { return uint8_t(c & 0xFF); }
uint8_t GByte(TColor c) { return uint8_t((c >> 8) & 0xFF); }
uint8_t BByte(TColor c) { return uint8_t((c >> 16) & 0xFF); }
// Each channel must lie in 0 to 255; nothing is masked, so a larger value would spill into the
// next channel.
TColor Rgb(int32_t r, int32_t g, int32_t b) { return TColor(uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16)); }

// Tests a point against the ellipse that fills the given box. The edge counts as inside, and a box
// without width or height contains nothing.
bool InEllipse(int32_t x, int32_t y, double l, double t, double r, double b) {
  const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
  if (rx <= 0 || ry <= 0) return false;
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}

// Integer division truncates toward zero, so -1 / 2 gives 0 and not -1.
constexpr int32_t kX0 = (158 - 159) / 2;  // the ring picture's horizontal offset: 0

}  // namespace

// Derives the HSL values, as fractions from 0 to 1, from the RGB bytes, and then the HSL bytes on
// a scale of 0 to 255.
void TPSPColor::SetRGB(uint8_t r, uint8_t g, uint8_t b) {
  Red = r, Green = g, Blue = b;
  RGBToHSL(r / 255.0, g / 255.0, b / 255.0, Hue, Saturation, Lightness);
  HueByte = uint8_t(Round(Hue * 255));
  SaturationByte = uint8_t(Round(Saturation * 255));
  LightnessByte = uint8_t(Round(Lightness * 255));
}

// Keeps the given hue and saturation instead of working them out again from RGB, so that a grey,
// black or white colour does not lose its hue.
void TPSPColor::SetHSL(double h, double s, double l) {
  Hue = h, Saturation = s, Lightness = l;
  const TColor c = HslToColor(h, s, l);
  Red = RByte(c), Green = GByte(c), Blue = BByte(c);
  HueByte = uint8_t(Round(Hue * 255));
  SaturationByte = uint8_t(Round(Saturation * 255));
  LightnessByte = uint8_t(Round(Lightness * 255));
}

void TPSPColor::SetHSLBytes(uint8_t h, uint8_t s, uint8_t l) {
  SetHSL(h / 255.0, s / 255.0, l / 255.0);
  HueByte = h, SaturationByte = s, LightnessByte = l;
}

int32_t ClockwiseAngle(int32_t x, int32_t y, int32_t cx, int32_t cy) {
  double a = std::atan2(double(x - cx), double(cy - y)) * 180.0 / M_PI;
  if (a < 0) a += 360;
  int32_t r = Round(a);
  return r >= 360 ? r - 360 : r;
}

// ---------------------------------------------------------------- widgets

class TColorPictureBox : public QWidget {
 public:
  // The picture is borrowed and must outlive the widget. It is read anew at every paint, so after
  // changing it an update() is enough.
  TColorPictureBox(QWidget* parent, const TBitmap32* picture) : QWidget(parent), Picture(picture) {}
  const TBitmap32* Picture;
  std::function<void(QPainter&)> OnPaintOver;
  std::function<void(Qt::MouseButton, int, int)> OnDown, OnUp;
  std::function<void(int, int)> OnMove;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (Picture && !Picture->Empty()) {
      QImage img;
      Picture->AssignTo(img);
      p.drawImage(0, 0, img);
    }
    // Runs after the picture is drawn, so that whatever it paints lies on top.
    if (OnPaintOver) OnPaintOver(p);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (OnDown) OnDown(e->button(), int(e->position().x()), int(e->position().y()));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // Moves are passed on only while the left button is held, so OnMove means a drag.
    if (OnMove && (e->buttons() & Qt::LeftButton)) OnMove(int(e->position().x()), int(e->position().y()));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (OnUp) OnUp(e->button(), int(e->position().x()), int(e->position().y()));
  }
};

class TColorGrid : public QWidget {
 public:
  TColorGrid(TColorPalette* form) : QWidget(form), Form(form) {}
  TColorPalette* Form;

 protected:
  void paintEvent(QPaintEvent*) override {
    // With all colours on show, the spectrum picture takes this place and the grid draws nothing.
    if (Form->AllColorsMode()) return;
    QPainter p(this);
    const int32_t cell = Form->CellSize(), cols = Form->Columns();
    for (int32_t c = 0; c < cols; ++c)
      for (int32_t r = 0; r < cols; ++r) {
        // Entries run down the columns: in a grid of 16, column 2 and row 3 is entry 2 * 16 + 3 =
        // 35. SelectCell and EntryAt number cells the same way, and the three must agree.
        const TColor color = PaletteIndexColor(c * cols + r);
        p.fillRect(c * cell + 1, r * cell + 1, cell, cell, QColor(RByte(color), GByte(color), BByte(color)));
      }
    const int32_t e = Form->SelectedEntry();
    // Reverses that numbering: 35 / 16 gives column 2, and 35 % 16 gives row 3.
    const int32_t sc = e / cols, sr = e % cols;
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawRect(sc * cell, sr * cell, cell, cell);
  }
  void mousePressEvent(QMouseEvent* e) override {
    Form->PaintBoxMouseDown(e->button(), int(e->position().x()), int(e->position().y()));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    Form->PaintBoxMouseMove(int(e->position().x()), int(e->position().y()));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    Form->PaintBoxMouseUp(int(e->position().x()), int(e->position().y()));
  }
  void mouseDoubleClickEvent(QMouseEvent*) override { Form->PaintBoxDblClick(); }
};

// ---------------------------------------------------------------- the pop-up

namespace {

QScrollBar* Bar(QWidget* parent, int x, int y, int maximum) {
  auto* b = new QScrollBar(Qt::Horizontal, parent);
  b->setRange(0, maximum);
  b->setGeometry(x, y, 120, 16);
  return b;
}

QLineEdit* Edit(QWidget* parent, int x, int y) {
  auto* e = new QLineEdit("0", parent);
  e->setGeometry(x, y, 34, 18);
  return e;
}

}  // namespace

void MakeSpectrumPicture(TBitmap32& picture) {
  picture.SetSize(160, 160);
  // Hue runs from 0 to 1 across the width, and lightness from 1 in the top row to 0 in row 139, so
  // the picture goes from white through full colour to black.
  for (int32_t y = 0; y < 140; ++y)
    for (int32_t x = 0; x < 160; ++x) picture.SetPixel(x, y, Color32(HslToColor(x / 159.0, 1.0, 1.0 - y / 139.0)));
  // The last 20 rows are kept for DrawSpectrumStrip, which leaves the first and last columns white
  // as a border.
  picture.FillRectS(0, 140, 160, 160, 0xFFFFFFFFu);
}

void DrawSpectrumStrip(TBitmap32& picture, TColor left, TColor right) {
  // The border takes one column on each side. The strip is written to rows 140 to 159, so a lower
  // picture is left alone.
  const int32_t W = picture.Width() - 2;
  if (W <= 0 || picture.Height() < 160) return;
  double cur[3] = {double(RByte(left)), double(GByte(left)), double(BByte(left))};
  const double end[3] = {double(RByte(right)), double(GByte(right)), double(BByte(right))};
  double step[3];
  // Steps are sizes without a sign; the comparison in the loop picks the direction. A channel
  // going from 0 to 79 over 158 columns moves by 0.5 a column.
  for (int i = 0; i < 3; ++i) step[i] = std::abs(cur[i] - end[i]) / W;
  for (int32_t x = 1; x <= W; ++x) {
    const TColor32 c = Color32(Rgb(Round(cur[0]), Round(cur[1]), Round(cur[2])));
    for (int32_t y = 140; y <= 159; ++y) picture.SetPixel(x, y, c);
    for (int i = 0; i < 3; ++i) {
      // Clamping to the end value keeps accumulated rounding from carrying a channel past it and
      // back.
      if (cur[i] < end[i])
        cur[i] = std::min(cur[i] + step[i], end[i]);
      else if (cur[i] > end[i])
        cur[i] = std::max(cur[i] - step[i], end[i]);
    }
  }
}

TColorPalette::TColorPalette(QWidget* owner) : TPopupForm(owner) {
  resize(349, 354);
  // The program palette as it is now comes back when the pop-up is freed.
  if (ProgramPalette)
    for (size_t i = 0; i < Saved_.size() && i < ProgramPalette->palPalEntry.size(); ++i)
      Saved_[i] = ProgramPalette->palPalEntry[i];
  // A size of 0 marks that nothing was saved; the destructor and PresetClick both test it before
  // restoring.
  SavedSize_ = ProgramPalette ? int32_t(ProgramPalette->palPalEntry.size()) : 0;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const int depth = screen->depth();
    // A depth of 4 gives 16 colours and 8 gives 256; anything deeper counts as 16777216.
    ScreenColors = depth <= 8 ? (1 << depth) : 16777216;
  }
  MakeSpectrumPicture(Spectrum);

  PaintBox = new TColorGrid(this);
  PaintBox->setGeometry(7, 8, 161, 161);
  // Created after the grid in almost the same place, so it lies above it: hiding this picture
  // reveals the grid. Both send their mouse events to the same handlers, which tell the two apart
  // by AllColorsMode.
  QelImage1 = new TColorPictureBox(this, &Spectrum);
  QelImage1->setGeometry(8, 8, 160, 160);
  QelImage1->OnUp = [this](Qt::MouseButton, int x, int y) { PaintBoxMouseUp(x, y); };
  QelImage1->OnDown = [this](Qt::MouseButton b, int x, int y) { PaintBoxMouseDown(b, x, y); };
  ImageHS = new TColorPictureBox(this, &RingPicture);
  ImageHS->setGeometry(182, 9, 158, 159);
  ImageHS->OnDown = [this](Qt::MouseButton b, int x, int y) { ImageHSMouseDown(b, x, y); };
  ImageHS->OnMove = [this](int x, int y) { ImageHSMouseMove(x, y); };
  ImageHS->OnUp = [this](Qt::MouseButton b, int x, int y) { ImageHSMouseUp(b, x, y); };
  ImageHS->OnPaintOver = [this](QPainter& p) {
    // The markers: one in the square, one on the ring at the hue.
    p.setPen(Qt::white);
    p.setBrush(Qt::NoBrush);
    // Saturation and lightness from 0 to 1 map to 38 to 118, the same scale DrawSquare paints by:
    // a saturation of 0.5 lands at x = 78.
    p.drawEllipse(QPointF(Round(kX0 + 38 + 80 * Model.Saturation), Round(38 + 80 * Model.Lightness)), 5, 5);
    // Hue runs counter-clockwise from the top. A hue of 0.25 gives a quarter turn, so the marker
    // sits at x = 78 - 69 = 9 and y = 78, on the left of the ring. The radius of 69 falls midway
    // across the band.
    const double a = Model.Hue * 2 * M_PI;
    p.drawEllipse(QPointF(kX0 + 78 - 69 * std::sin(a), 78 - 69 * std::cos(a)), 5, 5);
  };

  static const char* kModes[6] = {"All Colors",   "Brown Palette", "Flesh Tone Palette",
                                  "Cool Palette", "Gray Palette",  "Actual Image Palette"};
  static const int kModeLeft[6] = {8, 34, 60, 86, 112, 144};
  // The group is exclusive, so checking one mode clears the others. The side buttons get a group
  // of their own further down so that the two choices stay independent.
  auto* modes = new QButtonGroup(this);
  for (int i = 0; i < 6; ++i) {
    auto* b = new QToolButton(this);
    b->setToolTip(kModes[i]);
    b->setCheckable(true);
    b->setGeometry(kModeLeft[i], 170, 25, 25);
    modes->addButton(b, i);
    ModeButtons[size_t(i)] = b;
    QObject::connect(b, &QToolButton::clicked, this, [this, i] { PresetClick(i); });
  }
  ModeButtons[0]->setChecked(true);

  auto label = [this](const char* text, int x, int y) {
    auto* l = new QLabel(text, this);
    l->move(x, y);
  };
  label("R:", 8, 213), label("G:", 8, 235), label("B:", 8, 257), label("L:", 8, 277);
  GaugeBar1 = Bar(this, 22, 213, 255), GaugeBar2 = Bar(this, 22, 235, 255), GaugeBar3 = Bar(this, 22, 257, 255);
  GaugeBar4 = Bar(this, 22, 277, 255);
  RedEdit = Edit(this, 146, 213), GreenEdit = Edit(this, 146, 235), BlueEdit = Edit(this, 146, 257);
  BrightEdit = Edit(this, 146, 277);
  label("H:", 180, 213), label("S:", 180, 235), label("V:", 180, 257);
  GaugeBar5 = Bar(this, 194, 213, 359), GaugeBar6 = Bar(this, 194, 235, 100), GaugeBar7 = Bar(this, 194, 257, 100);
  Edit1 = Edit(this, 310, 213), Edit2 = Edit(this, 310, 235), Edit3 = Edit(this, 310, 257);
  Label8 = new QLabel(this);
  Label8->setGeometry(182, 178, 160, 16);
  Label9 = new QLabel(this);
  Label9->setGeometry(180, 284, 160, 16);
  // valueChanged fires for setValue calls in code as well as for the user's moves, which is why
  // the handlers need their guard flags.
  for (QScrollBar* b : {GaugeBar1, GaugeBar2, GaugeBar3})
    QObject::connect(b, &QScrollBar::valueChanged, this, [this] { GaugeBarRGBChange(); });
  for (QScrollBar* b : {GaugeBar5, GaugeBar6, GaugeBar7})
    QObject::connect(b, &QScrollBar::valueChanged, this, [this] { GaugeBarHSVChange(); });
  QObject::connect(GaugeBar4, &QScrollBar::valueChanged, this, [this] { GaugeBar4Change(); });
  for (QScrollBar* b : {GaugeBar1, GaugeBar2, GaugeBar3, GaugeBar4, GaugeBar5, GaugeBar6, GaugeBar7}) {
    QObject::connect(b, &QScrollBar::sliderPressed, this, [this] { Dragging = true; });
    QObject::connect(b, &QScrollBar::sliderReleased, this, [this] { Dragging = false; });
  }
  // textEdited fires only for typing, not for setText, so the handlers can write to the fields
  // without calling themselves again.
  QObject::connect(RedEdit, &QLineEdit::textEdited, this, [this] { RedEditChange(); });
  QObject::connect(GreenEdit, &QLineEdit::textEdited, this, [this] { GreenEditChange(); });
  QObject::connect(BlueEdit, &QLineEdit::textEdited, this, [this] { BlueEditChange(); });
  QObject::connect(Edit1, &QLineEdit::textEdited, this, [this] { HsvEditChange(0); });
  QObject::connect(Edit2, &QLineEdit::textEdited, this, [this] { HsvEditChange(1); });
  QObject::connect(Edit3, &QLineEdit::textEdited, this, [this] { HsvEditChange(2); });

  auto* sides = new QButtonGroup(this);
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setText("Left");
  SpeedButton1->setCheckable(true);
  SpeedButton1->setChecked(true);
  SpeedButton1->setGeometry(16, 318, 53, 18);
  SpeedButton2 = new QToolButton(this);
  SpeedButton2->setText("Right");
  SpeedButton2->setCheckable(true);
  SpeedButton2->setGeometry(174, 318, 53, 18);
  sides->addButton(SpeedButton1);
  sides->addButton(SpeedButton2);
  QObject::connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  QObject::connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  PaintBox2 = new QWidget(this);
  PaintBox2->setGeometry(74, 318, 95, 26);
  PaintBox2->setAutoFillBackground(true);
  SpeedButton8 = new QToolButton(this);
  SpeedButton8->setText("Change Image Palette");
  SpeedButton8->move(144, 318);
  SpeedButton8->hide();
  QObject::connect(SpeedButton8, &QToolButton::clicked, this, [this] { ModalResult = 5; });
  IntensityLabel = new QLabel("Intensity:", this);
  IntensityLabel->move(8, 298);
  IntensityLabel->hide();
  IntensityBar = Bar(this, 64, 298, 255);
  IntensityBar->setValue(255);
  IntensityBar->hide();
  spSkinSpeedButton1 = new QToolButton(this);
  spSkinSpeedButton1->setText("x");
  spSkinSpeedButton1->setGeometry(312, 316, 30, 30);
  QObject::connect(spSkinSpeedButton1, &QToolButton::clicked, this, [this] { ModalResult = 1; });
}

void TColorPalette::ShowIntensity(int32_t position) {
  IntensityBar->setValue(std::clamp(position, 0, 255));
  IntensityLabel->show();
  IntensityBar->show();
}

TColorPalette::~TColorPalette() {
  // Without a program palette at creation there is none to put back.
  if (SavedSize_ > 0) {
    SetProgramPalette(Saved_, SavedSize_);
    RealizeProgramPalette();
  }
}

bool TColorPalette::AllColorsMode() const { return ModeButtons[0]->isChecked(); }
bool TColorPalette::RightDown() const { return SpeedButton2->isChecked(); }
TColor TColorPalette::EditedColor() const { return RightDown() ? QelBtn1.Color2 : QelBtn1.Color; }

// The count is capped by what the screen can show. Sixteen colours give 4 columns of 40 pixels and
// 256 give 16 columns of 10; a count of 2 keeps the present layout, and any other count brings
// back the spectrum picture. The ring is built on the first call.
void TColorPalette::SetColorCount(int32_t requested) {
  if (!RingBuilt_) BuildRing();
  const int32_t count = std::min(ScreenColors, requested);
  if (count == 16) {
    Cell_ = 40, Columns_ = 4;
  } else if (count == 256) {
    Cell_ = 10, Columns_ = 16;
  } else if (count != 2) {
    QelImage1->show();
    Cell_ = 10, Columns_ = 16;
  }
  ColorCount = 257;
  // Both layouts come to 161 pixels: 4 * 40 + 1 and 16 * 10 + 1. The extra pixel holds the far
  // edge of the selection frame in the last column or row.
  const int32_t side = Columns_ * Cell_ + 1;
  PaintBox->resize(side, side);
  PaintBox->update();
}

// Finds the entry under a point without selecting it. With cells of 10 pixels, (25, 37) is column
// 2, row 3, entry 35; a point outside the grid gives the nearest edge cell.
int32_t TColorPalette::EntryAt(int32_t X, int32_t Y) const {
  const int32_t col = std::clamp(X / Cell_, 0, Columns_ - 1);
  const int32_t row = std::clamp(Y / Cell_, 0, Columns_ - 1);
  return row + col * Columns_;
}

// Column, row and entry number are kept in step here and in FormKeyDown. Clamping lets a drag
// leave the grid while the selection stays on its edge.
void TColorPalette::SelectCell(int32_t X, int32_t Y) {
  SelCol_ = std::clamp(X / Cell_, 0, Columns_ - 1);
  SelRow_ = std::clamp(Y / Cell_, 0, Columns_ - 1);
  Selected_ = SelRow_ + SelCol_ * Columns_;
  PaintBox->update();
}

void TColorPalette::PaintBoxMouseDown(Qt::MouseButton button, int32_t X, int32_t Y) {
  // A right press switches to the other side. setChecked does not emit clicked, so ChooseSide does
  // not run and the side's stored colour is not loaded.
  if (button == Qt::RightButton) (RightDown() ? SpeedButton1 : SpeedButton2)->setChecked(true);
  GridDown_ = true;
  SelectCell(X, Y);
}

void TColorPalette::PaintBoxMouseMove(int32_t X, int32_t Y) {
  if (GridDown_) SelectCell(X, Y);
}

void TColorPalette::PaintBoxMouseUp(int32_t X, int32_t Y) {
  RealizeProgramPalette();
  TColor c;
  if (AllColorsMode()) {
    // The strip below the spectrum belongs to the same picture, so a colour can be picked from it
    // too.
    c = WinColor(Spectrum.GetPixelS(X, Y));
  } else {
    c = PaletteIndexColor(Selected_);
  }
  GridDown_ = false;
  PaintBox->update();
  if (AllColorsMode()) {
    (RightDown() ? QelBtn1.Color2 : QelBtn1.Color) = c;
    PreviewColor(c);
    SetValueText(c);
  }
  // This also stores the colour on the active side, through GaugeBarRGBChange; in the palette
  // modes it is the only step here that does.
  SetBarsFromColor(c);
  Label9->setText(QString("This color used ") + "0" + " times");
}

// Moves the selection by one cell and stops at the edges instead of wrapping. The edited colour
// and the bars stay as they are.
void TColorPalette::FormKeyDown(int key) {
  switch (key) {
    case Qt::Key_Left: SelCol_ = std::max(SelCol_ - 1, 0); break;
    case Qt::Key_Right: SelCol_ = std::min(SelCol_ + 1, Columns_ - 1); break;
    case Qt::Key_Up: SelRow_ = std::max(SelRow_ - 1, 0); break;
    case Qt::Key_Down: SelRow_ = std::min(SelRow_ + 1, Columns_ - 1); break;
    default: return;
  }
  Selected_ = SelRow_ + SelCol_ * Columns_;
  PaintBox->update();
}

void TColorPalette::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
    FormKeyDown(key);
    event->accept();
    return;
  }
  TPopupForm::keyPressEvent(event);
}

void TColorPalette::BuildRing() {
  RingBuilt_ = true;
  RingPicture.SetSize(158, 159);
  RingPicture.Clear(Color32(TColor(palette().color(QPalette::Button).rgb() & 0xFFFFFF)) | 0xFF000000u);
  {
    // Qt's rgb() is 0xAARRGGBB; the button face goes in as is (alpha 255).
    const QRgb face = palette().color(QPalette::Button).rgb();
    RingPicture.Clear(0xFF000000u | (face & 0xFFFFFF));
  }
  std::array<TColor, 360> hue{};
  // The table spreads one full turn of hue over 360 entries, so both ends, hue 0 and hue 1, are
  // the same red.
  for (int32_t i = 0; i < 360; ++i) hue[size_t(i)] = HslToColor(i / 359.0, 1.0, 0.47);
  for (int32_t y = 0; y < RingPicture.Height(); ++y)
    for (int32_t x = 0; x < RingPicture.Width(); ++x)
      if (InEllipse(x, y, 0, 0, 159, 159) && !InEllipse(x, y, 20, 20, 139, 139)) {
        // Subtracting from 359 turns the clockwise angle into a hue that runs counter-clockwise. A
        // point left of the centre has angle 270 and takes entry 89, about a quarter of the way
        // round, where the marker for hue 0.25 is drawn.
        const int32_t a = ClockwiseAngle(x, y, 78, 78);
        RingPicture.SetPixel(x, y, Color32(hue[size_t(359 - a)]));
      }
  DrawSquare();
}

void TColorPalette::DrawSquare() {
  // The bars can change before SetColorCount has built the ring; there is then nothing to draw on.
  if (RingPicture.Empty()) return;
  // Paints 81 by 81 pixels at the current hue, with saturation growing to the right and lightness
  // growing downward: the top row is black and the bottom row white. It must be repainted whenever
  // the hue changes.
  for (int32_t y = 38; y <= 118; ++y)
    for (int32_t x = 38; x <= 118; ++x)
      if (kX0 + x < RingPicture.Width() && y < RingPicture.Height())
        RingPicture.SetPixel(kX0 + x, y, Color32(HslToColor(Model.Hue, (x - 38) / 80.0, (y - 38) / 80.0)));
  ImageHS->update();
}

void TColorPalette::ImageHSMouseDown(Qt::MouseButton button, int32_t X, int32_t Y) {
  // The part that was pressed stays in charge until release: 2 is the square, 1 the ring and 0
  // neither. A drag that strays from the ring into the square therefore still changes the hue
  // only.
  if (X >= kX0 + 38 && X <= kX0 + 118 && Y >= 38 && Y <= 118)
    DragMode_ = 2;
  else if (InEllipse(X, Y, kX0, 0, kX0 + 159, 159) && !InEllipse(X, Y, kX0 + 20, 20, kX0 + 138, 138))
    DragMode_ = 1;
  else
    DragMode_ = 0;
  if (button != Qt::LeftButton) return;
  HsDrag(X, Y);
}

void TColorPalette::HsDrag(int32_t X, int32_t Y) {
  if (DragMode_ == 1) {
    const int32_t a = ClockwiseAngle(X, Y, kX0 + 78, 78);
    // The same mapping as the ring picture: angle 270 gives 89 / 359 * 255, which rounds to hue
    // byte 63.
    const uint8_t h = uint8_t(Round((359 - a) / 359.0 * 255));
    // Many pointer positions give the same hue byte; skipping them saves repainting the square for
    // nothing.
    if (h != Model.HueByte) {
      Model.SetHSLBytes(h, Model.SaturationByte, Model.LightnessByte);
      PushPickerColor();
      DrawSquare();
    }
  } else if (DragMode_ == 2) {
    // A drag beyond the square holds at its edge. At x = 98 the saturation byte is 60 / 80 * 255,
    // rounded to 191.
    const int32_t x = std::clamp(X, kX0 + 38, kX0 + 118), y = std::clamp(Y, 38, 118);
    const uint8_t s = uint8_t(Round((x - kX0 - 38) / 80.0 * 255));
    const uint8_t l = uint8_t(Round((y - 38) / 80.0 * 255));
    Model.SetHSLBytes(Model.HueByte, s, l);
    PushPickerColor();
    // The hue is unchanged, so the square's pixels still hold and only the marker has to move.
    ImageHS->update();
  }
}

void TColorPalette::ImageHSMouseMove(int32_t X, int32_t Y) { HsDrag(X, Y); }

void TColorPalette::ImageHSMouseUp(Qt::MouseButton button, int32_t X, int32_t Y) {
  if (button == Qt::LeftButton) HsDrag(X, Y);
  DragMode_ = 0;
}

void TColorPalette::PushPickerColor() {
  // Without this guard the bar changes would rebuild Model from rounded RGB bytes, and dragging to
  // a grey would lose the hue the user had set.
  GuardPicker_ = true;
  GaugeBar1->setValue(Model.Red);
  GaugeBar2->setValue(Model.Green);
  GaugeBar3->setValue(Model.Blue);
  // The colour is stored again after the bars, because their handlers ran between the three calls
  // with a mix of old and new channels.
  CurrentColor = Model.Color();
  (RightDown() ? QelBtn1.Color2 : QelBtn1.Color) = CurrentColor;
  GuardPicker_ = false;
}

void TColorPalette::UpdateModelFromColor(TColor c) {
  Model.SetRGB(RByte(c), GByte(c), BByte(c));
  DrawSquare();
}

void TColorPalette::ShowNumbers() {
  RedEdit->setText(QString::number(GaugeBar1->value()));
  GreenEdit->setText(QString::number(GaugeBar2->value()));
  BlueEdit->setText(QString::number(GaugeBar3->value()));
  Edit1->setText(QString::number(GaugeBar5->value()));
  Edit2->setText(QString::number(GaugeBar6->value()));
  Edit3->setText(QString::number(GaugeBar7->value()));
}

void TColorPalette::GaugeBarRGBChange() {
  // The HSV handler is setting the RGB bars one after another; reacting here would take up
  // half-changed colours and move the HSV bars under the user's hand.
  if (GuardRgbFromHsv_) return;
  const TColor c = Rgb(GaugeBar1->value(), GaugeBar2->value(), GaugeBar3->value());
  (RightDown() ? QelBtn1.Color2 : QelBtn1.Color) = c;
  int32_t h, s, v;
  ColorToHsv(c, h, s, v);
  // Keeps the HSV bars from converting their rounded whole numbers back to RGB and so shifting the
  // colour just set.
  GuardHsvFromRgb_ = true;
  GaugeBar5->setValue(h);
  GaugeBar6->setValue(s);
  GaugeBar7->setValue(v);
  GuardHsvFromRgb_ = false;
  // When the change comes from the ring or the square, Model already holds the exact values and
  // must not be derived again.
  if (!GuardPicker_) UpdateModelFromColor(c);
  ShowNumbers();
}

void TColorPalette::GaugeBarHSVChange() {
  if (GuardHsvFromRgb_) return;
  const TColor c = HsvToColor(GaugeBar5->value(), GaugeBar6->value(), GaugeBar7->value());
  (RightDown() ? QelBtn1.Color2 : QelBtn1.Color) = c;
  // Holds back GaugeBarRGBChange during the three calls; the storing and refreshing it would do
  // are done once in this method.
  GuardRgbFromHsv_ = true;
  GaugeBar1->setValue(RByte(c));
  GaugeBar2->setValue(GByte(c));
  GaugeBar3->setValue(BByte(c));
  GuardRgbFromHsv_ = false;
  if (!GuardPicker_) UpdateModelFromColor(c);
  ShowNumbers();
}

void TColorPalette::GaugeBar4Change() {
  bool ok = false;
  // The brightness field still holds the value from before the move, which is what the shift is
  // measured from. Going from 10 to 30 adds 20 to each channel, and the bars stop at 255: (250,
  // 100, 0) becomes (255, 120, 20). The field is written last, ready for the next move.
  const int32_t before = BrightEdit->text().toInt(&ok);
  const int32_t delta = GaugeBar4->value() - (ok ? before : 0);
  for (QScrollBar* b : {GaugeBar1, GaugeBar2, GaugeBar3}) b->setValue(b->value() + delta);
  BrightEdit->setText(QString::number(GaugeBar4->value()));
}

// Returns a number from 0 to maximum and corrects the field to match. With a maximum of 255, "300"
// becomes 255, while "-5", letters and an emptied field become 0.
int32_t TColorPalette::ReadEdit(QLineEdit* edit, int32_t maximum) {
  bool ok = false;
  const int32_t v = edit->text().trimmed().toInt(&ok);
  if (!ok || v < 0) {
    edit->setText("0");
    return 0;
  }
  if (v > maximum) {
    edit->setText(QString::number(maximum));
    return maximum;
  }
  return v;
}

void TColorPalette::RedEditChange() {
  // A changed bar runs GaugeBarRGBChange, which stores the colour and updates the HSV bars. An
  // unchanged one fires nothing, but PickedColor still refreshes the preview and the strip. Green
  // and blue work the same way.
  GaugeBar1->setValue(ReadEdit(RedEdit, 255));
  PickedColor(Rgb(GaugeBar1->value(), GByte(EditedColor()), BByte(EditedColor())));
}

void TColorPalette::GreenEditChange() {
  GaugeBar2->setValue(ReadEdit(GreenEdit, 255));
  PickedColor(Rgb(RByte(EditedColor()), GaugeBar2->value(), BByte(EditedColor())));
}

void TColorPalette::BlueEditChange() {
  GaugeBar3->setValue(ReadEdit(BlueEdit, 255));
  PickedColor(Rgb(RByte(EditedColor()), GByte(EditedColor()), GaugeBar3->value()));
}

void TColorPalette::HsvEditChange(int32_t which) {
  // Each edit sets its own bar within the bar's range; the bar's change sets the colour.
  QLineEdit* edits[3] = {Edit1, Edit2, Edit3};
  QScrollBar* bars[3] = {GaugeBar5, GaugeBar6, GaugeBar7};
  if (which < 0 || which > 2) return;
  bars[which]->setValue(ReadEdit(edits[which], bars[which]->maximum()));
  // The bar's handler has already stored the converted colour, so it is passed through only for
  // the preview, the text and the strip.
  PickedColor(EditedColor());
}

// The last step for typed values. It also records the colour in LeftColor or RightColor, from
// which ChooseSide reloads a side and the gradient strip is drawn.
void TColorPalette::PickedColor(TColor c) {
  if (!Loading_) (RightDown() ? QelBtn1.Color2 : QelBtn1.Color) = c;
  PreviewColor(EditedColor());
  SetValueText(EditedColor());
  (RightDown() ? RightColor : LeftColor) = EditedColor();
  DrawGradientStrip();
}

void TColorPalette::SetBarsFromColor(TColor c) {
  GaugeBar1->setValue(RByte(c));
  GaugeBar2->setValue(GByte(c));
  GaugeBar3->setValue(BByte(c));
  // Called directly because setValue is silent when the value stays the same: loading black while
  // the bars stand at 0 would otherwise store nothing. It also runs once all three channels are in
  // place.
  GaugeBarRGBChange();
}

void TColorPalette::SetValueText(TColor c) {
  const uint32_t v = uint32_t(c);
  // Both numbers show the TColor value itself, with blue in the leading digits: pure red reads 255
  // and 0000FF.
  Label8->setText(QString("RGB: %1  HEX: %2").arg(v).arg(QString::number(v, 16).toUpper().rightJustified(6, '0')));
}

// PaintBox2 fills its own background, so changing its window colour is enough to repaint the
// sample.
void TColorPalette::PreviewColor(TColor c) {
  Preview_ = c;
  QPalette pal = PaintBox2->palette();
  pal.setColor(QPalette::Window, QColor(RByte(c), GByte(c), BByte(c)));
  PaintBox2->setPalette(pal);
}

void TColorPalette::DrawGradientStrip() {
  DrawSpectrumStrip(Spectrum, LeftColor, RightColor);
  QelImage1->update();
}

void TColorPalette::SpeedButton1Click() { ChooseSide(false); }
void TColorPalette::SpeedButton2Click() { ChooseSide(true); }

// Loads the stored colour of a side into all the controls. Its button is checked before the bars
// are set, because the bar handlers choose the side to write to by RightDown(); the other order
// would overwrite the side being left.
void TColorPalette::ChooseSide(bool right) {
  RealizeProgramPalette();
  Loading_ = true;
  (right ? SpeedButton2 : SpeedButton1)->setChecked(true);
  CurrentColor = right ? RightColor : LeftColor;
  GridDown_ = false;
  (right ? QelBtn1.Color2 : QelBtn1.Color) = CurrentColor;
  PreviewColor(CurrentColor);
  SetValueText(CurrentColor);
  SetBarsFromColor(CurrentColor);
  DrawGradientStrip();
  Loading_ = false;
}

// Button 0 lays the spectrum back over the grid, 5 restores the palette saved at creation, and 1
// to 4 load a palette file. Other numbers are ignored.
void TColorPalette::PresetClick(int32_t button) {
  if (button < 0 || button > 5) return;
  ModeButtons[size_t(button)]->setChecked(true);
  if (button == 0) {
    QelImage1->show();
    PaintBox->update();
    return;
  }
  if (button == 5) {
    // Hidden before SetColorCount, which shows the picture again when the count has no grid layout
    // of its own.
    QelImage1->hide();
    SetColorCount(ImagePaletteSize);
    if (SavedSize_ > 0) SetProgramPalette(Saved_, SavedSize_);
    RealizeProgramPalette();
    PaintBox->update();
    return;
  }
  // Indexed by button number; the first entry only fills the place of button 0, which has already
  // returned.
  static const char* kFiles[5] = {"", "brown.pal", "flesh.pal", "blue.pal", "gray.pal"};
  const std::string file = FindProgramDataFile(kFiles[button]);
  // Without the file, the picture and the palette in force stay as they are.
  if (!QFileInfo(QString::fromStdString(file)).isFile()) return;
  QelImage1->hide();
  SetColorCount(256);
  try {
    LoadPalette(file);
  } catch (const std::exception& e) {
    // A failed load is reported, and the grid is then shown with whatever palette is in force.
    ShowExceptionMessage(e);
  }
  if (button == 1) PaintBox->show();
  RealizeProgramPalette();
  PaintBox->update();
}

// Runs at every show and loads CurrentColor into the bars and the active side, so a caller has to
// set CurrentColor and ShowLeftRight before showing the pop-up.
void TColorPalette::FormShow() {
  SetBarsFromColor(CurrentColor);
  setAutoFillBackground(true);
  SpeedButton1->setVisible(ShowLeftRight);
  SpeedButton2->setVisible(ShowLeftRight);
  // The sample gives up width for the "Change Image Palette" button, which starts hidden.
  // isVisibleTo tells whether the button would show along with this form.
  if (SpeedButton8->isVisibleTo(this)) PaintBox2->resize(72, PaintBox2->height());
}

void TColorPalette::showEvent(QShowEvent* event) {
  TPopupForm::showEvent(event);
  FormShow();
}

}  // namespace brm
