/*
 * The constructor lays the dialog out for red, green and blue, Prepare then fills the lists and
 * adapts the labels to the mode, and ChosenRows reads back the selection. Rows are positions in
 * the caption list given to Prepare, so the caller must keep its documents in that same order.
 */
#include "effects/channels/combine_form.h"

#include <QComboBox>
#include <QLabel>
#include <QPixmap>

#include "shared/dialogs/balloon.h"
#include "shared/dialogs/form_layout.h"
#include "shared/help_routing.h"

namespace brm {

namespace {

constexpr int32_t kCombineHelpContext = 3200;

QComboBox* ChannelList(QWidget* parent, int y) {
  auto* list = new QComboBox(parent);
  list->setGeometry(28, y, 389, 22);
  return list;
}

}  // namespace

TCombineForm::TCombineForm(QWidget* owner) : QDialog(owner) {
  SetUpFixedDialog(this, "Combine Color Channels", 554, 350);
  Panel1 = new QWidget(this);
  Panel1->setGeometry(0, 0, 446, 350);
  Panel2 = new QWidget(this);
  Panel2->setGeometry(446, 0, 108, 350);
  Label1 = FormLabel(Panel1, "Image to use for the Red color channel:", 28, 20);
  // The list numbers do not follow the channels: ComboBox3 is the first channel, ComboBox1 the
  // second, ComboBox2 the third and ComboBox4 the fourth. Prepare and ChosenRows use this same
  // order.
  ComboBox3 = ChannelList(Panel1, 36);
  Label2 = FormLabel(Panel1, "Image to use for the Green color channel:", 28, 72);
  ComboBox1 = ChannelList(Panel1, 88);
  Label3 = FormLabel(Panel1, "Image to use for the Blue color channel:", 28, 124);
  ComboBox2 = ChannelList(Panel1, 140);
  Label4 = FormLabel(Panel1, "Image to use for the Black color channel:", 28, 176);
  ComboBox4 = ChannelList(Panel1, 192);
  // The fourth row starts hidden and appears only when Prepare is called for CMYK.
  Label4->hide();
  ComboBox4->hide();
  Prompt = new TBalloon(Panel1);
  Prompt->setGeometry(104, 248, 317, 65);
  Prompt->SetCaption("All images used must be open and of the same size.");
  Image2 = new QLabel(Panel1);
  Image2->setGeometry(20, 233, 65, 85);
  // A missing skin picture leaves the place empty.
  const QImage picture = SkinDialogPicture();
  if (!picture.isNull()) Image2->setPixmap(QPixmap::fromImage(picture));
  QelBitBtn1 = FormButton(this, Panel2, "OK", 1, 7, 236);
  QelBitBtn1->setDefault(true);
  QelBitBtn2 = FormButton(this, Panel2, "Cancel", 2, 7, 264);
  QelBitBtn3 = FormButton(this, Panel2, "&Help", 0, 7, 292);
  connect(QelBitBtn3, &QPushButton::clicked, this, [this] { QelBitBtn3Click(); });
}

// RGB has no branch because the constructor's texts already suit it. The method therefore counts
// on a form that was not prepared for another mode before.
void TCombineForm::Prepare(TCombineMode mode, const std::vector<std::string>& captions) {
  for (QComboBox* list : {ComboBox3, ComboBox1, ComboBox2, ComboBox4}) {
    list->clear();
    for (const std::string& caption : captions) list->addItem(QString::fromStdString(caption));
    // With no captions there is no row to choose, so the index is -1.
    list->setCurrentIndex(captions.empty() ? -1 : 0);
  }
  if (mode == TCombineMode::Cmyk) {
    Label4->show();
    ComboBox4->show();
    Label1->setText("Image to use for the Cyan color channel:");
    Label2->setText("Image to use for the Magenta color channel:");
    Label3->setText("Image to use for the Yellow color channel:");
    Label4->setText("Image to use for the Black color channel:");
  } else if (mode == TCombineMode::Hsv) {
    Label1->setText("Image to use for the Hue color channel:");
    Label2->setText("Image to use for the Saturation color channel:");
    Label3->setText("Image to use for the Value color channel:");
  }
  // The new texts differ in length from the old ones, so each label is resized to fit.
  for (QLabel* label : {Label1, Label2, Label3, Label4}) label->adjustSize();
}

// Four rows come back in every mode. For RGB and HSV the last belongs to the hidden list, so only
// the first three count.
std::vector<int32_t> TCombineForm::ChosenRows() const {
  return {ComboBox3->currentIndex(), ComboBox1->currentIndex(), ComboBox2->currentIndex(), ComboBox4->currentIndex()};
}

void TCombineForm::QelBitBtn3Click() { ApplicationHelpContext(kCombineHelpContext); }

}  // namespace brm
