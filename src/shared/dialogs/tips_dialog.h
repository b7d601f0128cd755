// The tip-of-the-day dialog: sixteen tips, each with a picture, stepped through with "Next Tip"
// and "Last Tip" (Escape steps back too), and "Show Tips at Startup".
#pragma once

#include <QDialog>
#include <QImage>
#include <vector>

class QLabel;
class QListWidget;
class QFrame;
class QPlainTextEdit;

namespace brm {

class TGlyphButton;
class TPictureBox;
class TSRCheckBox;

class TTipform : public QDialog {
  Q_OBJECT
 public:
  explicit TTipform(QWidget* parent = nullptr);

  TPictureBox* Image1;  // the light bulb
  QLabel* spSkinStdLabel1;
  QPlainTextEdit* spSkinMemo1;
  QFrame* spSkinPanel1;
  TPictureBox* Image2;  // the tip's picture over the memo colour
  TSRCheckBox* spSkinCheckRadioBox1;
  QListWidget* ListBox1;           // hidden: the tip texts in order
  TGlyphButton* BitBtn4;           // "Next Tip"
  TGlyphButton* QelBitBtn2;        // "Last Tip"
  TGlyphButton* spSkinButton1;     // " Assistant..." (hidden)
  TGlyphButton* QelBitBtn1;        // "OK"
  TGlyphButton* QelBitBtn3;        // "&Help"
  std::vector<QImage> ImageList1;  // one picture of 134 x 93 for each tip
  int32_t TipIndex = 0;

  void FormCreate();
  void BitBtn4Click();
  void QelBitBtn2Click();
  void QelBitBtn3Click();
  int ShowModal() { return exec(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;  // Escape: the Cancel button, "Last Tip"

 private:
  void ShowTip();
};

constexpr int32_t TipCount = 16;

}  // namespace brm
