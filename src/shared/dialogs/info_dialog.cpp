/*
 * Builds the whole dialog in the constructor: a picture box on the left, a column of caption and
 * value labels on the right, and a second column lying hidden over the picture. As built, the
 * captions describe an image; ShowSystemLabels swaps them for system details. Neither fills a
 * value or reveals the hidden rows, so that is left to the caller before ShowModal.
 */
#include "shared/dialogs/info_dialog.h"

#include <QFrame>

#include "shared/dialogs/form_layout.h"
#include "views/image32.h"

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
  Image321->SetColor(MainServices().SkinMemoColor());
  LabelBevel = new QFrame(this);
  LabelBevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  LabelBevel->setGeometry(196, 8, 202, 212);

  // A caption label and its value label in row `index` of a box; the rows of the left column
  // stand hidden until the system-information caller shows them.
  auto row = [](QWidget* box, QLabel*& caption, QLabel*& value, const char* text, int index, bool left) {
    // The explicit size keeps an empty value label from shrinking to nothing, since FormLabel fits
    // a label to its text when no size is given. Rows are 24 apart, so row 7 starts at 8 + 24 * 7
    // = 176.
    caption = FormLabel(box, text, 8, 8 + 24 * index, left ? 80 : 82, 17);
    value = FormLabel(box, "", left ? 90 : 92, 8 + 24 * index, left ? 86 : 104, 17);
    caption->setHidden(left);
    value->setHidden(left);
  };
  row(LabelBevel, Label5, Label9, "File Name", 0, false);
  row(LabelBevel, Label4, Label15, "Date/Time", 1, false);
  row(LabelBevel, Label1, Label10, "Dimension:", 2, false);
  row(LabelBevel, Label2, Label13, "Colors", 3, false);
  row(LabelBevel, Label7, Label11, "Bits per Pixel", 4, false);
  row(LabelBevel, Label8, Label12, "Planes", 5, false);
  row(LabelBevel, Label3, Label14, "Size", 6, false);
  row(LabelBevel, Label6, Label16, "Compression", 7, false);
  // Two lines high for a long compression name; its first line level with its caption.
  Label16->setWordWrap(true);
  Label16->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Row 7 starts at 176, so a height of 34 ends at 210, just inside the 212 high box.
  Label16->resize(104, 34);
  row(PictureBevel, Label17, Label23, "Dimension:", 0, true);
  row(PictureBevel, Label18, Label26, "Colors", 1, true);
  row(PictureBevel, Label21, Label24, "Bits per Pixel", 2, true);
  row(PictureBevel, Label22, Label25, "Planes", 3, true);
  row(PictureBevel, Label20, Label28, "Compression", 4, true);
  row(PictureBevel, Label19, Label27, "Size", 5, true);
  QelBitBtn1 = FormButton(this, this, "OK", 1, (406 - 87) / 2, 229);
  QelBitBtn1->setDefault(true);
}

void TInfoForm::ShowSystemLabels() {
  setWindowTitle(QStringLiteral("System information"));
  const std::pair<QLabel*, const char*> captions[] = {
      {Label5, "Company:"},     {Label4, "Owner:"},       {Label1, "Free GDI:"},  {Label2, "Free User:"},
      {Label7, "Free System:"}, {Label8, "Planes"},       {Label3, "Mem Total:"}, {Label6, "Mem Avial:"},
      {Label17, "Cpu Type:"},   {Label18, "Drive C:"},    {Label21, "User:"},     {Label22, "Win Type:"},
      {Label20, "Win Build:"},  {Label19, "Win Version:"}};
  // setText leaves the geometry as it was, so each caption has to fit the 80 or 82 pixels its row
  // was given.
  for (const auto& [label, text] : captions) label->setText(QString::fromLatin1(text));
}

}  // namespace brm
