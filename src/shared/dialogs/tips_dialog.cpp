#include "shared/dialogs/tips_dialog.h"

#include <QFrame>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>

#include "raster/color_models.h"
#include "shared/controls/check_box.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/form_layout.h"
#include "shared/help_routing.h"

namespace brm {

namespace {

const char* const TipTexts[TipCount] = {
    "Hold down Ctrl while you draw a rectangle or an ellipse to make it a square or a circle; hold down Shift to "
    "draw it out from its centre.",
    "Every layer has its own opacity: set it in the intensity box of the layers palette.",
    "Double-click a layer's name in the layers palette to rename it.",
    "The right mouse button paints with the right drawing colour.",
    "Ctrl+Z undoes your last step; the number of undo levels is set under Preferences.",
    "Save your work as a Brightmere Layer File (.BRML) to keep every layer for later editing.",
    "A GIF can be saved with the paper colour as its transparent colour.",
    "The tolerance fill fills every pixel that is close enough in colour to the one you click.",
    "Use the effects dialog to preview an effect before you apply it.",
    "An animation is a series of frames; each frame keeps its own delay.",
    "Split a picture into its colour channels, edit one, and combine them again.",
    "The text tool's Polygon variant types your text as polygon objects.",
    "Click with the magnifier to zoom in on a point, right-click to zoom out, or drag a box to fill the view with "
    "it.",
    "Make an album of your pictures that plays on its own, without the editor.",
    "Paint a layer's mask on the Mask panel of the layers palette; its preview shows the mask over the "
    "background.",
    "Right-click a layer in the layers palette for more layer commands.",
};

// The picture of tip n: a coloured badge with its number on a clear ground, placed so that no
// two neighbouring tips cover the same pixels.
QImage TipPicture(int n) {
  QImage image(134, 93, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  const TRGBTriple hue = HSVToTriple((n * 360 / TipCount) % 360, 200, 220);
  const QColor colour(hue.Red, hue.Green, hue.Blue);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  const QRect badge((n % 2) ? 72 : 4, (n % 4 < 2) ? 4 : 46, 58, 43);
  p.drawRect(badge);
  p.setPen(Qt::black);
  p.setFont(PixelFont("Arial", 20, true));
  p.drawText(badge, Qt::AlignCenter, QString::number(n + 1));
  return image;
}

QImage BulbPicture() {
  QImage image(33, 33, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(120, 100, 0));
  p.setBrush(QColor(255, 230, 60));
  p.drawEllipse(6, 2, 21, 21);
  p.setBrush(QColor(150, 150, 150));
  p.drawRect(11, 23, 11, 8);
  return image;
}

}  // namespace

TTipform::TTipform(QWidget* parent) : QDialog(parent) {
  SetUpFixedDialog(this, "Tech Tips", 518, 262);
  Image1 = new TPictureBox(this);
  Image1->AutoSize = false;
  Image1->setGeometry(16, 12, 33, 33);
  Image1->SetPicture(BulbPicture());
  spSkinStdLabel1 = FormLabel(this, "Did you know...", 60, 20, 200, 20);
  spSkinStdLabel1->setFont(PixelFont("Arial", 16, true));
  spSkinMemo1 = new QPlainTextEdit(this);
  spSkinMemo1->setReadOnly(true);
  spSkinMemo1->setGeometry(16, 56, 180, 145);
  spSkinPanel1 = new QFrame(this);
  spSkinPanel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  spSkinPanel1->setGeometry(204, 56, 180, 145);
  Image2 = new TPictureBox(spSkinPanel1);
  Image2->AutoSize = false;
  Image2->setGeometry(19, 20, 141, 105);
  spSkinCheckRadioBox1 = new TSRCheckBox(this);
  spSkinCheckRadioBox1->SetCaption("Show Tips at Startup");
  spSkinCheckRadioBox1->setGeometry(16, 216, 200, 17);
  ListBox1 = new QListWidget(this);
  ListBox1->hide();
  for (const char* tip : TipTexts) ListBox1->addItem(QString::fromLatin1(tip));
  for (int i = 0; i < TipCount; ++i) ImageList1.push_back(TipPicture(i));

  const int x = 518 - 87 - 16;
  BitBtn4 = FormButton(this, this, "Next Tip", 0, x, 56);
  QelBitBtn2 = FormButton(this, this, "Last Tip", 0, x, 88);
  spSkinButton1 = FormButton(this, this, " Assistant...", 0, x, 120);
  spSkinButton1->hide();
  QelBitBtn1 = FormButton(this, this, "OK", 1, x, 176);
  QelBitBtn1->setDefault(true);
  QelBitBtn3 = FormButton(this, this, "&Help", 0, x, 208);
  QObject::connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  QObject::connect(QelBitBtn2, &QPushButton::clicked, this, [this] { QelBitBtn2Click(); });
  QObject::connect(QelBitBtn3, &QPushButton::clicked, this, [this] { QelBitBtn3Click(); });
  FormCreate();
}

void TTipform::FormCreate() {
  TipIndex = 0;
  spSkinMemo1->setPlainText(ListBox1->item(0)->text());
  // The bitmap takes the list's picture size.
  Image2->SetPicture(ImageList1[0]);
}

void TTipform::ShowTip() {
  spSkinMemo1->setPlainText(ListBox1->item(TipIndex)->text());
  QImage bitmap(134, 93, QImage::Format_RGB32);
  bitmap.fill(QColorFromTColor(MainServices().SkinMemoColor()));
  QPainter p(&bitmap);
  p.drawImage(0, 0, ImageList1[size_t(TipIndex)]);
  p.end();
  Image2->SetPicture(bitmap);
  Image2->update();
}

void TTipform::BitBtn4Click() {
  TipIndex = TipIndex + 1 >= TipCount ? 0 : TipIndex + 1;
  ShowTip();
}

void TTipform::QelBitBtn2Click() {
  TipIndex = TipIndex - 1 < 0 ? TipCount - 1 : TipIndex - 1;
  ShowTip();
}

void TTipform::QelBitBtn3Click() { ApplicationHelpContext(3300); }

void TTipform::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    QelBitBtn2Click();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace brm
