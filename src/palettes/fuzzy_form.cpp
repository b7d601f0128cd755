/*
 * Shows fade styles as a list whose items are painted by the same fuzzy rectangle routine that the
 * samples stand for. The delegate hands each paint to the form, which renders the sample afresh
 * with the row number as fade style. A click sets ModalResult, and the current row then carries
 * the choice.
 */
#include "palettes/fuzzy_form.h"

#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>

#include "raster/shapes.h"

namespace brm {

namespace {

class TFadeSampleDelegate : public QStyledItemDelegate {
 public:
  TFadeSampleDelegate(TfzyForm& form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    form_.ListBox1DrawItem(*painter, index.row(), option.rect);
    if (option.state & QStyle::State_Selected) {
      painter->setPen(option.palette.color(QPalette::Highlight));
      // drawRect with a one-pixel pen covers one pixel more than the rectangle's size, so a
      // 64-pixel item needs a height of 63 to keep the frame inside.
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {form_.ListBox1->viewport()->width(), TfzyForm::kItemHeight};
  }

 private:
  TfzyForm& form_;
};

}  // namespace

TfzyForm::TfzyForm(QWidget* owner) : TPopupForm(owner) {
  setWindowTitle("Fuzzyform");
  resize(108, 262);
  ListBox1 = new QListWidget(this);
  ListBox1->setGeometry(0, 0, 108, 262);
  // The view does not own its delegate; the list as parent deletes it.
  ListBox1->setItemDelegate(new TFadeSampleDelegate(*this, ListBox1));
  ListBox1->setUniformItemSizes(true);
  QObject::connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
  FormCreate();
}

// Needs ListBox1 to exist, so the constructor calls it last. It narrows form and list from 108 to
// 90 pixels and keeps their heights. The item texts only create rows, since the delegate never
// draws them.
void TfzyForm::FormCreate() {
  ListBox1->clear();
  ListBox1->addItems({"1", "2", "3", "4"});
  ListBox1->setCurrentRow(-1);
  resize(90, height());
  ListBox1->resize(90, ListBox1->height());
}

void TfzyForm::DrawSample(TBitmap32& sample, int32_t width, int32_t height, int32_t fadeStyle) {
  sample.SetSize(width, height);
  sample.Clear(0xFF808080u);
  sample.Setlinewidth(17);
  FuzzyRectangle(sample, 0, 0, width, height, 0xFF000000u, 0xFFFFFFFFu, fadeStyle, 255);
}

void TfzyForm::ListBox1DrawItem(QPainter& painter, int32_t index, const QRect& rect) {
  if (index < 0 || rect.isEmpty()) return;
  TBitmap32 sample;
  DrawSample(sample, rect.width(), rect.height(), index);
  QImage image;
  sample.AssignTo(image);
  painter.drawImage(rect.topLeft(), image.convertToFormat(QImage::Format_RGB32));
}

void TfzyForm::ListBox1Click() {
  if (ListBox1->currentRow() >= 0) ModalResult = 1;
}

}  // namespace brm
