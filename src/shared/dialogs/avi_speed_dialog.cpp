/*
 * Lays out a fixed form in its constructor, with two number fields whose values stand for frames
 * and seconds and which are left for the caller to read after ShowModal; no rate is computed here.
 */
#include "shared/dialogs/avi_speed_dialog.h"

#include <QSpinBox>

#include "shared/dialogs/balloon.h"
#include "shared/dialogs/form_layout.h"

namespace brm {

Tavispeedform::Tavispeedform(QWidget* parent) : QDialog(parent) {
  SetUpFixedDialog(this, "Avi speed", 475, 227);
  Label1 = FormLabel(this, "Total Number of Frames to display:", 16, 20, 230, 17);
  Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  SpinEdit1 = FormSpin(this, 1, 999999, 100, QRect(254, 17, 100, 22));
  Label2 = FormLabel(this, "per this many seconds:", 16, 52, 230, 17);
  Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Both fields start at 100, which means one frame per second. The lower limit of 1 keeps the
  // seconds from being zero when they divide the frames.
  SpinEdit2 = FormSpin(this, 1, 999999, 100, QRect(254, 49, 100, 22));
  Prompt = new TBalloon(this);
  Prompt->setGeometry(90, 100, 249, 85);
  Prompt->SetCornerSize(14);
  Prompt->SetXOffset(8);
  Prompt->SetYOffset(8);
  Prompt->SetStemOffset(8);
  Prompt->SetCaption(
      "Since Avi files only contain one delay rate for the entire animation, the \"Delay\" field of each individual "
      "frame is ignored.  Enter the \"frames per second\" for the Avi in the fields provided above.");
  Image2 = new TPictureBox(this);
  Image2->AutoSize = false;
  Image2->setGeometry(16, 100, 65, 85);
  Image2->SetPicture(SkinDialogPicture());
  // The button of 87 by 25 keeps 16 from the right and bottom edges, at 372 and 186.
  QelBitBtn1 = FormButton(this, this, "OK", 1, 475 - 87 - 16, 227 - 25 - 16);
  QelBitBtn1->setDefault(true);
}

}  // namespace brm
