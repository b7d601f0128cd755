#include "shared/dialogs/info_dialog.h"

#include <QFrame>

#include "views/image32.h"
#include "shared/dialogs/form_layout.h"

namespace brm {

TInfoForm::TInfoForm(QWidget* parent) : QDialog(parent) {
  SetUpFixedDialog(this, "Icon Information", 406, 265);
  PictureBevel = new QFrame(this);
  PictureBevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PictureBevel->setGeometry(8, 8, 181, 212);
  Image321 = new TImage32(PictureBevel);
  Image321->setGeometry(4, 4, 173, 141);
  Image321->SetScaleMode(smResize);
  Image321->SetBitmapAlign(baTopLeft);
  Image321->SetColor(MainServices().MemoColor());
  LabelBevel = new QFrame(this);
  LabelBevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  LabelBevel->setGeometry(196, 8, 202, 212);

  // Right column: caption at x 8, value at x 96, rows 24 pixels apart.
  auto row = [this](QLabel*& caption, QLabel*& value, const char* text, int index) {
    caption = FormLabel(LabelBevel, text, 8, 8 + 24 * index, 86, 17);
    value = FormLabel(LabelBevel, "", 96, 8 + 24 * index, 100, 17);
  };
  row(Label5, Label9, "File Name", 0);
  row(Label4, Label15, "Date/Time", 1);
  row(Label1, Label10, "Dimension:", 2);
  row(Label2, Label13, "Colors", 3);
  row(Label7, Label11, "Bits per Pixel", 4);
  row(Label8, Label12, "Planes", 5);
  row(Label3, Label14, "Size", 6);
  row(Label6, Label16, "Compression", 7);
  Label16->setWordWrap(true);
  Label16->resize(100, 34);
  // Left column, in the place of the picture: hidden until the system-information caller shows it.
  auto leftRow = [this](QLabel*& caption, QLabel*& value, const char* text, int index) {
    caption = FormLabel(PictureBevel, text, 8, 8 + 24 * index, 80, 17);
    value = FormLabel(PictureBevel, "", 90, 8 + 24 * index, 86, 17);
    caption->hide();
    value->hide();
  };
  leftRow(Label17, Label23, "Dimension:", 0);
  leftRow(Label18, Label26, "Colors", 1);
  leftRow(Label21, Label24, "Bits per Pixel", 2);
  leftRow(Label22, Label25, "Planes", 3);
  leftRow(Label20, Label28, "Compression", 4);
  leftRow(Label19, Label27, "Size", 5);
  QelBitBtn1 = FormButton(this, this, "OK", 1, (406 - 87) / 2, 229);
  QelBitBtn1->setDefault(true);
}

void TInfoForm::ShowSystemLabels() {
  setWindowTitle(QStringLiteral("System information"));
  const std::pair<QLabel*, const char*> captions[] = {
      {Label5, "Company:"},    {Label4, "Owner:"},     {Label1, "Free GDI:"},  {Label2, "Free User:"},
      {Label7, "Free System:"}, {Label8, "Planes"},    {Label3, "Mem Total:"}, {Label6, "Mem Avial:"},
      {Label17, "Cpu Type:"},  {Label18, "Drive C:"},  {Label21, "User:"},     {Label22, "Win Type:"},
      {Label20, "Win Build:"}, {Label19, "Win Version:"}};
  for (const auto& [label, text] : captions) label->setText(QString::fromLatin1(text));
}

}  // namespace brm
