/*
 * Offers the gradient control's styles as a list of ready pictures. The constructor renders every
 * style into samples_, and painting afterwards only stretches the stored picture for its row,
 * without touching the control. Both a click on an item and the button end the pop-up through
 * ModalResult.
 */
#include "palettes/gradient_list.h"

#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace brm {

namespace {

class TGradientSampleDelegate : public QStyledItemDelegate {
 public:
  TGradientSampleDelegate(TGradientform& form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    form_.CheckListBox1DrawItem(*painter, index.row(), option.rect);
    if (option.state & QStyle::State_Selected) {
      painter->setPen(option.palette.color(QPalette::Highlight));
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {106, 60}; }

 private:
  TGradientform& form_;
};

}  // namespace

TGradientform::TGradientform(QWidget* owner) : TPopupForm(owner) {
  resize(110, 300);
  Gradient1.SetBounds(0, 0, 37, 21);
  Gradient1.SetColorBegin(clWhite);
  Gradient1.SetColorEnd(clBlack);
  // The samples are drawn once; the gradient control renders one style at a time.
  for (int32_t i = 0; i < kSampleCount; ++i) {
    // Styles count from 1 and rows from 0: row 0 shows style 1, row 26 style 27. The pattern must
    // be updated after the style is set and copied out before the next round.
    Gradient1.SetStyle(TGradientStyle(i + 1));
    Gradient1.UpdatePattern();
    QImage image;
    Gradient1.Pattern.AssignTo(image);
    samples_[size_t(i)] = image.convertToFormat(QImage::Format_RGB32);
  }
  CheckListBox1 = new QListWidget(this);
  CheckListBox1->setGeometry(2, 2, 106, 266);
  CheckListBox1->setItemDelegate(new TGradientSampleDelegate(*this, CheckListBox1));
  CheckListBox1->setUniformItemSizes(true);
  for (int32_t i = 0; i < kSampleCount; ++i) CheckListBox1->addItem("grad");
  CheckListBox1->setCurrentRow(-1);
  QObject::connect(CheckListBox1, &QListWidget::itemClicked, this, [this] { CheckListBox1Click(); });
  BitBtn1 = new QPushButton("Ok", this);
  BitBtn1->setGeometry(25, 272, 60, 24);
  // Unlike a click on an item, this gives OK without checking for a chosen row, so the caller can
  // meet result 1 with ItemIndex -1.
  QObject::connect(BitBtn1, &QPushButton::clicked, this, [this] { ModalResult = 1; });
}

void TGradientform::CheckListBox1DrawItem(QPainter& painter, int32_t index, const QRect& rect) {
  // Cleared before the index check, so a row without a sample is left blank.
  painter.fillRect(rect, CheckListBox1->palette().color(QPalette::Base));
  if (index < 0 || index >= kSampleCount) return;
  // A 106 x 60 item leaves 98 x 56 for the sample; a width of 8 or less leaves nothing to draw.
  const QRect target = rect.adjusted(4, 2, -4, -2);
  if (target.isEmpty()) return;
  painter.drawImage(target, samples_[size_t(index)]);
}

void TGradientform::CheckListBox1Click() {
  if (CheckListBox1->currentRow() >= 0) ModalResult = 1;
}

}  // namespace brm
