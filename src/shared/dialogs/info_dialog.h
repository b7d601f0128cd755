// The image and system information dialog: a picture on the left and caption and value labels on
// the right that the caller fills; ShowSystemLabels relabels it for system information.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;

namespace brm {

class TGlyphButton;
class TImage32;

class TInfoForm : public QDialog {
  Q_OBJECT
 public:
  explicit TInfoForm(QWidget* parent = nullptr);

  QFrame* PictureBevel;
  TImage32* Image321;
  QFrame* LabelBevel;
  // Caption labels and, beside each, the value label the caller fills.
  QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8;
  QLabel *Label9, *Label10, *Label11, *Label12, *Label13, *Label14, *Label15, *Label16;
  QLabel *Label17, *Label18, *Label19, *Label20, *Label21, *Label22;
  QLabel *Label23, *Label24, *Label25, *Label26, *Label27, *Label28;
  TGlyphButton* QelBitBtn1;

  void ShowSystemLabels();
  int ShowModal() { return exec(); }
};

}  // namespace brm
