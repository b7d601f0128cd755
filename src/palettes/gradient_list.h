// TGradientform: the pop-up list of predefined gradients. Its 27 items are drawn samples of the
// gradient control's styles: item i stands for style i + 1 and for the drawing-style gradient
// code i + 14. A click on an item ends the pop-up with OK; the caller reads the item index.
#pragma once

#include <QImage>
#include <QListWidget>
#include <array>

#include "palettes/popup_form.h"
#include "raster/gradient.h"

class QPushButton;

namespace brm {

class TGradientform : public TPopupForm {
 public:
  static constexpr int32_t kSampleCount = 27;
  // The drawing-style gradient code of the first sample.
  static constexpr int32_t kFirstGradientCode = 14;

  explicit TGradientform(QWidget* owner = nullptr);

  // Draws item i into rect: the rect is cleared and the sample of style i + 1 is stretched into
  // it, shrunk by 4 pixels left and right and 2 at the top and bottom.
  void CheckListBox1DrawItem(QPainter& painter, int32_t index, const QRect& rect);
  // A click on an item ends the pop-up with OK.
  void CheckListBox1Click();

  // The chosen sample (0 to 26), -1 before a choice.
  int32_t ItemIndex() const { return CheckListBox1->currentRow(); }

  QListWidget* CheckListBox1 = nullptr;
  QPushButton* BitBtn1 = nullptr;  // "Ok"
  TGradient Gradient1;             // hidden, 37 x 21, white to black

 private:
  std::array<QImage, kSampleCount> samples_;
};

}  // namespace brm
