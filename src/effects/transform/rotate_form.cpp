/*
 * Turns a copy of the source picture by the slider's angle and shows the result shrunk or enlarged
 * to fit a 192 pixel panel. SetSource stores the copy, and showing the dialog moves the bar to 45
 * degrees. The slider and the check box both lead to Render, which starts again from Image321, so
 * turns do not add up. Rotated holds the turned picture at its full size, apart from the scaled
 * copy in the label.
 */
#include "effects/transform/rotate_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSlider>

#include "codecs/rotate_flip.h"
#include "shared/dialogs/form_layout.h"
#include "shared/help_routing.h"

namespace brm {

TRotateForm::TRotateForm(QWidget* parent) : QDialog(parent) {
  SetUpFixedDialog(this, "Rotate by Degree", 330, 300);
  Background = TColor(MainServices().SkinMemoColor());
  Panel3 = new QFrame(this);
  Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel3->setGeometry(16, 16, 192, 192);
  ImageEn1 = new QLabel(Panel3);
  ImageEn1->setGeometry(0, 0, 192, 192);
  ImageEn1->setAlignment(Qt::AlignCenter);
  FormLabel(this, "Angle:", 16, 224);
  GaugeBar4 = new QSlider(Qt::Horizontal, this);
  GaugeBar4->setRange(0, 360);
  GaugeBar4->setGeometry(64, 222, 150, 22);
  Edit6 = new QLineEdit(this);
  Edit6->setReadOnly(true);
  Edit6->setMaxLength(4);
  Edit6->setGeometry(222, 222, 48, 22);
  SRCheckBox1 = new QCheckBox(QStringLiteral("Anti-Alias"), this);
  SRCheckBox1->setGeometry(16, 256, 120, 22);
  QelBitBtn1 = FormButton(this, this, "OK", 1, 228, 16);
  QelBitBtn1->setDefault(true);
  QelBitBtn2 = FormButton(this, this, "Cancel", 2, 228, 46);
  QelBitBtn3 = FormButton(this, this, "&Help", 0, 228, 76);
  BitBtn5 = FormButton(this, this, "Apply", 0, 228, 106);
  BitBtn5->hide();
  UndoBtn = FormButton(this, this, "Undo", 0, 228, 136);
  UndoBtn->setEnabled(false);
  UndoBtn->hide();
  connect(GaugeBar4, &QSlider::valueChanged, this, [this] { GaugeBar4Change(); });
  connect(SRCheckBox1, &QCheckBox::toggled, this, [this] { SRCheckBox1Click(); });
  connect(QelBitBtn3, &QPushButton::clicked, this, [this] { QelBitBtn3Click(); });
  connect(UndoBtn, &QPushButton::clicked, this, [this] { UndoBtnClick(); });
}

// Renders at once with the bar's present angle, so the source may also be changed while the dialog
// is open.
void TRotateForm::SetSource(const TBitmap32& source) {
  Image321.Assign(&source);
  Render();
}

void TRotateForm::showEvent(QShowEvent* event) {
  // The dialog opens at 45 degrees, which renders the preview.
  if (GaugeBar4->value() != 45)
    GaugeBar4->setValue(45);
  else
    GaugeBar4Change();
  QDialog::showEvent(event);
}

void TRotateForm::Render() {
  QImage source;
  Image321.AssignTo(source);
  Rotated = RotatePicture24(source.convertToFormat(QImage::Format_BGR888), GaugeBar4->value(), int32_t(Background),
                            SRCheckBox1->isChecked());
  // A null or empty result, as from an empty source, clears the label so that no earlier picture
  // stays in view.
  if (Rotated.isNull() || Rotated.width() < 1) {
    ImageEn1->clear();
    return;
  }
  ImageEn1->setPixmap(
      QPixmap::fromImage(Rotated.scaled(ImageEn1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TRotateForm::GaugeBar4Change() {
  Render();
  Edit6->setText(QString::number(GaugeBar4->value()));
}

void TRotateForm::SRCheckBox1Click() { Render(); }

// Shows the source as it is, without moving the bar; the next change of the angle or the check box
// turns it again.
void TRotateForm::UndoBtnClick() {
  QImage source;
  Image321.AssignTo(source);
  Rotated = source.convertToFormat(QImage::Format_BGR888);
  if (!Rotated.isNull()) ImageEn1->setPixmap(QPixmap::fromImage(Rotated.scaled(ImageEn1->size(), Qt::KeepAspectRatio)));
  UndoBtn->setEnabled(false);
  QelBitBtn1->setEnabled(false);
}

void TRotateForm::QelBitBtn3Click() { ApplicationHelpContext(kHelpContext); }

// Any result but 1 counts as 2, so closing with Escape (0 in Qt) is the same as Cancel.
int TRotateForm::ShowModal() { return exec() == 1 ? 1 : 2; }

}  // namespace brm
