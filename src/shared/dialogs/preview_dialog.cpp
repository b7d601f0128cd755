/*
 * Shows a picture in a scrolling view above a bar 44 pixels high that holds the options and OK.
 * SetPicture hands the image to the view and scrolls to its start, CheckBox1Click switches between
 * fitting and actual size, and FormResize places the panels whenever the window changes size.
 */
#include "shared/dialogs/preview_dialog.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>

#include "shared/controls/check_box.h"
#include "shared/dialogs/form_layout.h"
#include "views/image32.h"
#include "views/range_bar.h"

namespace brm {

Tjpgform::Tjpgform(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Preview"));
  setFont(PixelFont("Arial", 13));
  setSizeGripEnabled(true);
  setMinimumSize(250, 220);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    setMaximumSize(screen->size());
    // 190 is half of the 380 x 381 size set at the end of the constructor.
    move(screen->availableGeometry().center() - QPoint(190, 190));
  }
  Panel2 = new QFrame(this);
  ImageEnView1 = new TImgView32(Panel2);
  Panel1 = new QFrame(this);
  MVScrollBox1 = FormBackPanel(Panel1, QRect(0, 0, 380, 44));
  CheckBox1 = new TSRCheckBox(MVScrollBox1);
  CheckBox1->move(12, 12);
  CheckBox1->SetCaption("Stretch Image");
  CheckBox1->SetAutoSize(true);
  CheckBox1->OnClick = [this](QObject*) { CheckBox1Click(); };
  SRCheckBox1 = new TSRCheckBox(MVScrollBox1);
  SRCheckBox1->SetCaption("Tile Image");
  SRCheckBox1->hide();
  Label1 = FormLabel(MVScrollBox1, "", 140, 12, 150, 17);
  Label1->hide();
  BitBtn1 = FormButton(this, MVScrollBox1, "OK", 1, 380 - 87 - 10, 10);
  BitBtn1->setDefault(true);
  resize(380, 381);
  // A window not yet shown gets its resize event only when it is shown, so the panels are placed
  // directly here.
  FormResize();
}

void Tjpgform::SetPicture(const QImage& picture) {
  // Passing through RGB32 drops the alpha channel; converting back to ARGB32 then makes every
  // pixel opaque.
  ImageEnView1->Bitmap()->Assign(picture.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32));
  // A picture larger than the window opens at its top-left corner, where a page or a photo
  // begins; a smaller one stays centred.
  ImageEnView1->HorzScroll()->SetPosition(0);
  ImageEnView1->VertScroll()->SetPosition(0);
  ImageEnView1->update();
}

void Tjpgform::CheckBox1Click() {
  if (CheckBox1->Checked()) {
    ImageEnView1->SetScaleMode(smResize);
  } else {
    ImageEnView1->SetScaleMode(smScale);
    ImageEnView1->SetScale(1.0f);
  }
  // The scroll bars follow the size shown: a fitted picture leaves them nothing to move.
  ImageEnView1->UpdateScrollBars();
  ImageEnView1->update();
}

void Tjpgform::FormResize() {
  Panel1->setGeometry(0, height() - 44, width(), 44);
  MVScrollBox1->setGeometry(0, 0, width(), 44);
  Panel2->setGeometry(0, 0, width(), height() - 44);
  ImageEnView1->setGeometry(Panel2->rect());
  // At the opening width of 380 the button's left edge is 380 - 87 - 10 = 283.
  BitBtn1->move(Panel1->width() - BitBtn1->width() - 10, BitBtn1->y());
}

void Tjpgform::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

}  // namespace brm
