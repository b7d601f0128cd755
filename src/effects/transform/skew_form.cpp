/*
 * Shears the source picture by one slider at a time and shows the result. Each slider reports
 * through GaugeBar1Change, which stores its value and direction; RenderSkew then works from those
 * two stored fields and not from the sliders. Each run starts from Image322, so shears do not
 * accumulate.
 */
#include "effects/transform/skew_form.h"

#include <QLabel>
#include <QPixmap>
#include <QSlider>

#include "raster/affine.h"
#include "shared/dialogs/form_layout.h"
#include "shared/help_routing.h"

namespace brm {

// The division drops the remainder: a side of 600 gives 200 + 100 = 300, and 203 still gives 200.
int32_t ReducedPreviewSide(int32_t side) { return side > 200 ? 200 + (side - 200) / 4 : side; }

TSkewForm::TSkewForm(QWidget* parent) : QDialog(parent) {
  SetUpFixedDialog(this, "Skew Image", 360, 250);
  Preview = new QLabel(this);
  Preview->setGeometry(16, 16, 192, 192);
  Preview->setAlignment(Qt::AlignCenter);
  Preview->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  GaugeBar1 = new QSlider(Qt::Horizontal, this);
  GaugeBar1->setRange(-100, 100);
  GaugeBar1->setGeometry(16, 216, 192, 22);
  GaugeBar2 = new QSlider(Qt::Vertical, this);
  GaugeBar2->setRange(-100, 100);
  // A vertical Qt slider has its minimum at the bottom; inverted, its values grow downwards.
  GaugeBar2->setInvertedAppearance(true);
  GaugeBar2->setGeometry(216, 16, 22, 192);
  QelBitBtn1 = FormButton(this, this, "OK", 1, 256, 16);
  QelBitBtn1->setDefault(true);
  QelBitBtn2 = FormButton(this, this, "Cancel", 2, 256, 46);
  QelBitBtn3 = FormButton(this, this, "&Help", 0, 256, 76);
  connect(GaugeBar1, &QSlider::valueChanged, this, [this] { GaugeBar1Change(false); });
  connect(GaugeBar2, &QSlider::valueChanged, this, [this] { GaugeBar1Change(true); });
  connect(QelBitBtn3, &QPushButton::clicked, this, [this] { QelBitBtn3Click(); });
}

void TSkewForm::GaugeBar1Change(bool vertical) {
  SkewVertical = vertical;
  SkewValue = vertical ? GaugeBar2->value() : GaugeBar1->value();
  RenderSkew();
}

void TSkewForm::RenderSkew() {
  if (Image322.Empty()) {
    Image321.SetSize(0, 0);
    Preview->clear();
    return;
  }
  // The divisor must be a floating-point number: 25 gives 0.25, where whole-number division would
  // give 0 for all values but -100 and 100.
  SkewBitmap(Image321, Image322, SkewValue / 100.0, SkewVertical, Fill);
  QImage shown;
  Image321.AssignTo(shown);
  Preview->setPixmap(QPixmap::fromImage(shown.scaled(Preview->size() - QSize(4, 4), Qt::KeepAspectRatio)));
}

void TSkewForm::QelBitBtn3Click() { ApplicationHelpContext(kHelpContext); }

int TSkewForm::ShowModal() { return exec() == 1 ? 1 : 2; }

}  // namespace brm
