// The image preview window: a scrolling view of a picture with "Stretch Image" to fit it to the
// window, an optional line of text under it and OK.
#pragma once

#include <QDialog>
#include <QImage>

class QFrame;
class QLabel;

namespace brm {

class TEPanel;
class TGlyphButton;
class TImgView32;
class TSRCheckBox;

class Tjpgform : public QDialog {
  Q_OBJECT
 public:
  explicit Tjpgform(QWidget* parent = nullptr);

  QFrame* Panel2;
  TImgView32* ImageEnView1;
  QFrame* Panel1;
  TEPanel* MVScrollBox1;
  TSRCheckBox* CheckBox1;    // "Stretch Image"
  TSRCheckBox* SRCheckBox1;  // "Tile Image" (hidden, no effect)
  QLabel* Label1;            // the caller's text (hidden)
  TGlyphButton* BitBtn1;     // "OK"

  // The picture to show, as a 24-bit picture (its alpha is not shown).
  void SetPicture(const QImage& picture);
  void CheckBox1Click();
  void FormResize();
  int ShowModal() { return exec(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace brm
