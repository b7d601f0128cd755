// TfzyForm: the pop-up list of fade styles for the fuzzy rectangle. Its four items are drawn
// samples: a fuzzy rectangle over the item in black and white with fade style = item index. A click
// on an item ends the pop-up with OK; the caller reads the item index.
#pragma once

#include <QListWidget>

#include "palettes/popup_form.h"
#include "raster/bitmap32.h"

class QPainter;

namespace brm {

class TfzyForm : public TPopupForm {
 public:
  static constexpr int32_t kItemHeight = 64;

  explicit TfzyForm(QWidget* owner = nullptr);

  void FormCreate();
  // Draws item `index` at the rectangle's top-left corner, the rectangle's size.
  void ListBox1DrawItem(QPainter& painter, int32_t index, const QRect& rect);
  void ListBox1Click();
  // The sample of a fade style at a size: grey, with a fuzzy rectangle 17 pixels wide over it.
  static void DrawSample(TBitmap32& sample, int32_t width, int32_t height, int32_t fadeStyle);

  // The chosen style (0 to 3), -1 before a choice.
  int32_t ItemIndex() const { return ListBox1->currentRow(); }

  QListWidget* ListBox1 = nullptr;
};

}  // namespace brm
