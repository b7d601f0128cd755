// The dialog that asks for the frame rate of an AVI file: a number of frames per a number of
// seconds, with a balloon explaining why.
#pragma once

#include <QDialog>

class QLabel;
class QSpinBox;

namespace brm {

class TBalloon;
class TGlyphButton;
class TPictureBox;

class Tavispeedform : public QDialog {
  Q_OBJECT
 public:
  explicit Tavispeedform(QWidget* parent = nullptr);

  QLabel* Label1;
  QSpinBox* SpinEdit1;  // frames
  QLabel* Label2;
  QSpinBox* SpinEdit2;  // seconds
  TBalloon* Prompt;
  TPictureBox* Image2;  // the skin's dialog picture
  TGlyphButton* QelBitBtn1;

  int ShowModal() { return exec(); }
};

}  // namespace brm
