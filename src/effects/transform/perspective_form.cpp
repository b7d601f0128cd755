/*
 * Builds a fixed-size dialog and redoes its picture on each change of a control. The combo box,
 * the three sliders and the check box all lead to GaugeBar8Change, which runs the transform from
 * Image323 into Image321 and shows the result. Image323 is just read here, so successive changes
 * do not pile up. While Image323 is empty the preview stays blank.
 */
#include "effects/transform/perspective_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QSlider>

#include "raster/perspective.h"
#include "shared/dialogs/form_layout.h"
#include "shared/help_routing.h"

namespace brm {

TPerspectiveform::TPerspectiveform(QWidget* parent) : QDialog(parent) {
  SetUpFixedDialog(this, "Perspective", 470, 240);
  Background = TColor(MainServices().SkinMemoColor());
  Preview = new QLabel(this);
  Preview->setGeometry(16, 16, 192, 192);
  Preview->setAlignment(Qt::AlignCenter);
  Preview->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  FormLabel(this, "Perspective Direction:", 224, 16);
  ComboBox7 = new QComboBox(this);
  ComboBox7->addItems({"Left to Right", "Top to Bottom", "Right to Left", "Bottom to Top"});
  ComboBox7->setGeometry(224, 34, 130, 22);
  auto bar = [this](const char* caption, int y) {
    FormLabel(this, caption, 224, y);
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setRange(1, 100);
    s->setValue(1);
    s->setGeometry(224, y + 18, 130, 22);
    // Connected after the range and value are set: the handler reads all the controls, and some of
    // them do not exist yet while the bars are being built.
    connect(s, &QSlider::valueChanged, this, [this] { GaugeBar8Change(); });
    return s;
  };
  GaugeBar9 = bar("Near Margin:", 64);
  GaugeBar8 = bar("Far Margin:", 108);
  GaugeBar7 = bar("Focal Point:", 152);
  SRCheckBox1 = new QCheckBox(QStringLiteral("Retain Image"), this);
  SRCheckBox1->setGeometry(224, 200, 130, 22);
  QelBitBtn1 = FormButton(this, this, "OK", 1, 370, 16);
  QelBitBtn1->setDefault(true);
  QelBitBtn2 = FormButton(this, this, "Cancel", 2, 370, 46);
  QelBitBtn3 = FormButton(this, this, "&Help", 0, 370, 76);
  connect(ComboBox7, &QComboBox::currentIndexChanged, this, [this] { GaugeBar8Change(); });
  connect(SRCheckBox1, &QCheckBox::toggled, this, [this] { GaugeBar8Change(); });
  connect(QelBitBtn3, &QPushButton::clicked, this, [this] { QelBitBtn3Click(); });
}

void TPerspectiveform::ApplyPerspective() {
  if (Image323.Empty()) {
    Preview->clear();
    return;
  }
  // The combo index is cast straight to the direction, so the order of the items must match the
  // order of the enumeration.
  brm::ApplyPerspective(Image321, Image323, TPerspectiveDirection(ComboBox7->currentIndex()), GaugeBar9->value(),
                        GaugeBar8->value(), GaugeBar7->value(), SRCheckBox1->isChecked(), Background);
  QImage shown;
  Image321.AssignTo(shown);
  // Four pixels less each way keep the picture inside the sunken frame: a 400 x 200 result is
  // shown at 188 x 94.
  Preview->setPixmap(QPixmap::fromImage(shown.scaled(Preview->size() - QSize(4, 4), Qt::KeepAspectRatio)));
}

void TPerspectiveform::QelBitBtn3Click() { ApplicationHelpContext(kHelpContext); }

int TPerspectiveform::ShowModal() { return exec() == 1 ? 1 : 2; }

}  // namespace brm
