/*
 * Lets the user choose two palette locations and two colours, which the caller reads after the
 * dialog closes; nothing here writes to the palette. A grid click or a spin edit change ends in
 * Locate, which keeps the index, the framed cell and the swatch of one side in step. The pop-up
 * path through PickColor changes only the swatch, so a colour can differ from the entry at its
 * location. Choosing a location again replaces such a colour with the entry's own.
 */
#include "palettes/palette_gradient.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

#include "palettes/color_palette.h"
#include "raster/palette.h"
#include "shared/controls/shape.h"
#include "shared/dialogs/form_layout.h"
#include "shared/help_routing.h"

namespace brm {

namespace {

constexpr int32_t kGradientHelpTopic = 825;

QColor GradCellColor(int32_t index) {
  const TColor c = PaletteIndexColor(index);
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

TGradGrid::TGradGrid(TGradForm* form, QWidget* parent, bool start) : QWidget(parent), Form_(form), Start_(start) {
  // 16 cells of 10 pixels, plus one pixel for the far edge of the frame.
  resize(161, 161);
}

void TGradGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int32_t cell = Form_->CellSize, cols = Form_->Columns;
  for (int32_t c = 0; c < cols; ++c)
    for (int32_t r = 0; r < cols; ++r) p.fillRect(c * cell + 1, r * cell + 1, cell, cell, GradCellColor(c * cols + r));
  // The one-pixel frame around this grid's cell.
  const int32_t col = Start_ ? Form_->FromColumn : Form_->ToColumn;
  const int32_t row = Start_ ? Form_->FromRow : Form_->ToRow;
  p.setPen(palette().color(QPalette::ButtonText));
  p.setBrush(Qt::NoBrush);
  p.drawRect(col * cell, row * cell, cell, cell);
}

void TGradGrid::mouseReleaseEvent(QMouseEvent* event) {
  const int32_t x = int32_t(event->position().x()), y = int32_t(event->position().y());
  if (Start_)
    Form_->PaintBox1MouseUp(x, y);
  else
    Form_->PaintBox2MouseUp(x, y);
}

TGradForm::TGradForm(QWidget* parent) : QDialog(parent) {
  SetUpFixedDialog(this, "Generate Gradient", 470, 290);
  Panel = new QWidget(this);
  Panel->setGeometry(8, 8, 352, 274);
  FormLabel(Panel, "Palette Location:", 8, 4);
  PaintBox1 = new TGradGrid(this, Panel, true);
  PaintBox1->move(8, 24);
  PaintBox2 = new TGradGrid(this, Panel, false);
  PaintBox2->move(184, 24);
  FormLabel(Panel, "From:", 8, 194);
  SpinEdit1 = FormSpin(Panel, 0, 255, 0, QRect(48, 190, 60, 22));
  FormLabel(Panel, "To:", 184, 194);
  SpinEdit2 = FormSpin(Panel, 0, 255, 0, QRect(224, 190, 60, 22));
  FormLabel(Panel, "Palette Color:", 8, 224);
  MVShape1 = new TMVShape(Panel);
  MVShape1->SetShape(mvRectangle);
  MVShape1->setGeometry(96, 220, 40, 24);
  FontStyleButton = new QToolButton(Panel);
  FontStyleButton->setGeometry(140, 220, 24, 24);
  FontStyleButton->setText("...");
  FontStyleButton->setToolTip("Start color");
  FormLabel(Panel, "Palette Color:", 184, 224);
  MVShape2 = new TMVShape(Panel);
  MVShape2->SetShape(mvRectangle);
  MVShape2->setGeometry(272, 220, 40, 24);
  SpeedButton1 = new QToolButton(Panel);
  SpeedButton1->setGeometry(316, 220, 24, 24);
  SpeedButton1->setText("...");
  SpeedButton1->setToolTip("End color");
  OkBtn = FormButton(this, this, "OK", 1, 372, 16);
  OkBtn->setDefault(true);
  CancelBtn = FormButton(this, this, "Cancel", 2, 372, 48);
  HelpButton = FormButton(this, this, "&Help", 0, 372, 80);

  // The start and end locations, their frames and swatches.
  SpinEdit2->setValue(ToIndex);
  SpinEdit1->setValue(FromIndex);
  // The spin edits are not connected yet, so setting their values above ran no handler; these
  // calls fill in the frames and swatches directly.
  Locate(true, FromIndex);
  Locate(false, ToIndex);
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { SpinEdit1Change(); });
  connect(SpinEdit2, &QSpinBox::valueChanged, this, [this] { SpinEdit2Change(); });
  connect(FontStyleButton, &QToolButton::clicked, this, [this] { FontStyleButtonClick(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  // The result is passed back, but PickColor does not use it; it reads the chosen colour from the
  // object.
  RunColorPalette = [](TColorPalette& p) { return p.Popup(p.x(), p.y()); };
}

// The index must be 0 to 255, which the spin ranges and the clamped clicks ensure. Setting the
// swatch from the palette discards a colour picked earlier for that side.
void TGradForm::Locate(bool start, int32_t index) {
  (start ? FromIndex : ToIndex) = index;
  (start ? FromColumn : ToColumn) = index / Columns;
  (start ? FromRow : ToRow) = index % Columns;
  (start ? MVShape1 : MVShape2)->SetColor(PaletteIndexColor(index));
  (start ? PaintBox1 : PaintBox2)->update();
}

void TGradForm::PaintBox1MouseUp(int32_t X, int32_t Y) {
  // A release outside the grid falls on the nearest edge cell. X = 65 and Y = 42 give column 6 and
  // row 4, so index 4 + 6 * 16 = 100.
  const int32_t col = std::clamp(X / CellSize, 0, Columns - 1), row = std::clamp(Y / CellSize, 0, Columns - 1);
  const int32_t index = row + col * Columns;
  {
    // Keeps SpinEdit1Change from calling Locate a first time. The direct call below is still
    // needed: a click on the cell already chosen changes no spin value, yet it must put the
    // entry's colour back in the swatch.
    const QSignalBlocker quiet(SpinEdit1);
    SpinEdit1->setValue(index);
  }
  Locate(true, index);
}

// The same steps as for the start grid, applied to the end side.
void TGradForm::PaintBox2MouseUp(int32_t X, int32_t Y) {
  const int32_t col = std::clamp(X / CellSize, 0, Columns - 1), row = std::clamp(Y / CellSize, 0, Columns - 1);
  const int32_t index = row + col * Columns;
  {
    const QSignalBlocker quiet(SpinEdit2);
    SpinEdit2->setValue(index);
  }
  Locate(false, index);
}

void TGradForm::SpinEdit1Change() { Locate(true, SpinEdit1->value()); }
void TGradForm::SpinEdit2Change() { Locate(false, SpinEdit2->value()); }

void TGradForm::PickColor(QToolButton* button, TMVShape* swatch) {
  TColorPalette pal(this);
  // The button's lower left corner in screen coordinates, so the pop-up opens just below it.
  const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
  pal.move(below);
  pal.SetColorCount(257);
  // The pop-up starts from the swatch's colour, so if CurrentColor is not changed the swatch ends
  // as it was.
  pal.CurrentColor = swatch->Color();
  pal.QelBtn1.Color = swatch->Color();
  pal.LeftColor = swatch->Color();
  RunColorPalette(pal);
  // The pop-up's colour may lie outside the palette; the swatch keeps it as it is.
  swatch->SetColor(pal.CurrentColor);
}

void TGradForm::FontStyleButtonClick() { PickColor(FontStyleButton, MVShape1); }
void TGradForm::SpeedButton1Click() { PickColor(SpeedButton1, MVShape2); }
void TGradForm::HelpButtonClick() { ApplicationHelpContext(kGradientHelpTopic); }

// The swatch is the only place a picked colour is kept, so this may differ from the palette entry
// at FromIndex.
TColor TGradForm::StartColor() const { return MVShape1->Color(); }
TColor TGradForm::EndColor() const { return MVShape2->Color(); }

}  // namespace brm
