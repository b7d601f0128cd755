/*
 * Asks for two whole-pixel grid steps and a snap switch, and hands them back through the caller's
 * references. RunSetGridForm converts the steps to integers, fills the fields, runs the dialog
 * through the supplied callback or ShowModal, and writes back only on result 1. The minimum step
 * is applied twice, in the OK handler and again on the way out, so a callback that returns 1
 * without pressing OK still yields steps of at least 4.
 */
#include "mainwindow/set_grid_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "shared/controls/shape.h"
#include "shared/help_routing.h"

namespace brm {

namespace {

constexpr int32_t kLargestStep = 10000;

int32_t WholeStep(double value) {
  // Written as a negated test so that NaN, which fails every ordering comparison, gives 0 along
  // with zero and negative steps.
  if (!(value > 0)) return 0;
  // The cap comes before the conversion, as a double beyond the range of int32_t has no defined
  // result: 12.9 becomes 12, 1e12 becomes 10000.
  return int32_t(std::trunc(std::min(value, double(kLargestStep))));
}

}  // namespace

TSetGridForm::TSetGridForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Set Grid");
  auto* grid = new QGridLayout;
  SpinEdit1 = new QSpinBox(this);
  SpinEdit2 = new QSpinBox(this);
  auto* horizontal = new QLabel("&Horizontal (Pixels):", this);
  auto* vertical = new QLabel("&Vertical (Pixels):", this);
  horizontal->setBuddy(SpinEdit1);
  vertical->setBuddy(SpinEdit2);
  for (QSpinBox* s : {SpinEdit1, SpinEdit2}) {
    // Zero stays enterable; a value such as 2 is raised to 4 on OK, not while typing.
    s->setRange(0, kLargestStep);
    s->setValue(10);
  }
  grid->addWidget(horizontal, 0, 0);
  grid->addWidget(SpinEdit1, 0, 1);
  grid->addWidget(vertical, 1, 0);
  grid->addWidget(SpinEdit2, 1, 1);
  snapgrid = new QCheckBox("Snap to Grid", this);
  snapgrid->setChecked(true);
  grid->addWidget(snapgrid, 2, 0, 1, 2);
  GridColorLabel = new QLabel("Grid Color:", this);
  GridColorShape = new TMVShape(this);
  GridColorLabel->hide();
  GridColorShape->hide();
  BitBtn1 = new QPushButton("OK", this);
  BitBtn2 = new QPushButton("Cancel", this);
  BitBtn3 = new QPushButton("&Help", this);
  BitBtn1->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3}) buttons->addWidget(b);
  auto* column = new QVBoxLayout(this);
  column->addLayout(grid);
  column->addLayout(buttons);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { done(2); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  FormCreate();
}

void TSetGridForm::FormCreate() { SpinEdit1->setFocus(); }

// The program palette needs no realising on a true-colour display: painting is Qt's own.
void TSetGridForm::FormPaint() {}

void TSetGridForm::FormResize() { snapgrid->update(); }

void TSetGridForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TSetGridForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ApplicationHelpContext(kFormHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

void TSetGridForm::BitBtn1Click() {
  for (QSpinBox* s : {SpinEdit1, SpinEdit2})
    if (s->value() < kMinimumStep) s->setValue(kMinimumStep);
  done(1);
}

void TSetGridForm::BitBtn3Click() { ApplicationHelpContext(kHelpContext); }

// Escape ends a QDialog with 0, which is folded into 2 here along with Cancel.
int TSetGridForm::ShowModal() { return exec() == 1 ? 1 : 2; }

bool RunSetGridForm(QWidget* owner, const std::function<int(QDialog&)>& run, double& x, double& y, bool& snap) {
  TSetGridForm form(owner);
  form.SpinEdit1->setValue(WholeStep(x));
  form.SpinEdit2->setValue(WholeStep(y));
  form.snapgrid->setChecked(snap);
  const int result = run ? run(form) : form.ShowModal();
  // Any other result leaves x, y and snap as the caller had them.
  if (result != 1) return false;
  // The answer may have come without the OK button's own handling: the least step holds still.
  x = std::max(form.SpinEdit1->value(), int(TSetGridForm::kMinimumStep));
  y = std::max(form.SpinEdit2->value(), int(TSetGridForm::kMinimumStep));
  snap = form.snapgrid->isChecked();
  return true;
}

}  // namespace brm
