/*
 * Lets the user pick stamp pictures from a list of thumbnails and hands them to the stamp tool.
 * The list's mouse handling sorts clicks into check-box and picture clicks, and both end in one
 * handler that reads the files, fills the stamp list and preview and copies the result to the
 * active document. A flag set just before that handler tells it whether to end the pop-up through
 * ModalResult. An item's text is its file path, which serves both for the thumbnail and for the
 * reading.
 */
#include "palettes/clipart_form.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <memory>
#include <vector>

#include "document/child_form.h"
#include "platform/exceptions.h"
#include "raster/bitmap_layer.h"
#include "raster/filters.h"
#include "raster/paint_context.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

// Draws each row itself: background and check box here, the thumbnail through the form, which
// holds the picture cache.
class TClipArtItemDelegate : public QStyledItemDelegate {
 public:
  TClipArtItemDelegate(TClipartform& form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect row = option.rect;
    painter->fillRect(
        row, option.palette.color((option.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Base));
    // The check box at the left, the picture beside it.
    QStyleOptionButton box;
    // The box takes 13 pixels starting 1 pixel in, so it lies within the 16-pixel strip that
    // mouseReleaseEvent counts as a click on the check box.
    box.rect = QRect(row.left() + 1, row.center().y() - 6, 13, 13);
    box.state = QStyle::State_Enabled |
                (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    form_.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);
    form_.CheckListBox1DrawItem(*painter, index.row(), row.adjusted(TClipArtList::kCheckWidth, 0, 0, 0));
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {100, 60}; }

 private:
  TClipartform& form_;
};

}  // namespace

TClipArtList::TClipArtList(TClipartform& form, QWidget* parent) : QListWidget(parent), form_(form) {}

void TClipArtList::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  QListWidgetItem* it = itemAt(at);
  if (event->button() != Qt::LeftButton || !it) {
    QListWidget::mouseReleaseEvent(event);
    return;
  }
  if (at.x() - visualItemRect(it).left() < kCheckWidth) {
    it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    // The flag must be set before CheckListBox1ListBoxClick runs below, because that handler reads
    // it to decide whether to close and then clears it.
    form_.CheckListBox1ClickCheck();
  }
  // The row is made current first, since the handler takes its selection from currentRow.
  setCurrentItem(it);
  form_.CheckListBox1ListBoxClick();
}

// Target is copied, but its pointers still lead to the caller's objects, which must outlive the
// pop-up.
TClipartform::TClipartform(QWidget* owner, const TClipArtTarget& target) : TPopupForm(owner), Target(target) {
  resize(122, 340);
  CheckListBox1 = new TClipArtList(*this, this);
  CheckListBox1->setGeometry(0, 0, 122, 305);
  // Holds because the delegate returns the same size hint for every row.
  CheckListBox1->setUniformItemSizes(true);
  CheckListBox1->setItemDelegate(new TClipArtItemDelegate(*this, CheckListBox1));
  if (Target.listbox1)
    for (int i = 0; i < Target.listbox1->count(); ++i) {
      auto* item = new QListWidgetItem(Target.listbox1->item(i)->text(), CheckListBox1);
      item->setCheckState(Qt::Unchecked);
    }
  // No row is selected at the start, and CheckListBox1ListBoxClick does nothing but clear the flag
  // until one is.
  CheckListBox1->setCurrentRow(-1);
  SpeedButton3 = new QToolButton(this);
  SpeedButton3->setText("D");
  SpeedButton3->setToolTip("Change ClipArt Directory");
  SpeedButton3->setGeometry(2, 310, 24, 24);
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setText("A");
  SpeedButton1->setToolTip("Change ClipArt Attributes");
  SpeedButton1->setGeometry(28, 310, 24, 24);
  BitBtn1 = new QPushButton("OK", this);
  BitBtn1->setGeometry(58, 310, 60, 24);
  QObject::connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  QObject::connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  QObject::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

void TClipartform::loadclipart() {
  CheckListBox1->clear();
  for (const std::string& path : ListBitmapFiles(Target.ClipArtDir)) {
    auto* item = new QListWidgetItem(QString::fromStdString(path), CheckListBox1);
    item->setCheckState(Qt::Unchecked);
  }
  if (CheckListBox1->count() > 0) CheckListBox1->setCurrentRow(0);
}

void TClipartform::CheckListBox1DrawItem(QPainter& painter, int32_t index, const QRect& rect) {
  QListWidgetItem* item = CheckListBox1->item(index);
  if (!item) return;
  const QImage& file = pictures_.Picture(item->text().toStdString());
  if (file.isNull()) return;
  // The picture is the left half of the file.
  const QImage picture = file.copy(0, 0, std::max(1, file.width() / 2), file.height());
  // The picture is stretched to the cell less its margins, so its proportions are not kept.
  painter.drawImage(rect.adjusted(4, 2, -4, -5), picture);
  painter.setPen(Qt::gray);
  painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
  painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
  painter.setPen(Qt::white);
  painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
  painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
}

void TClipartform::CheckListBox1ListBoxClick() {
  const int32_t selected = CheckListBox1->currentRow();
  if (selected < 0) {
    CheckClicked = false;
    return;
  }
  if (TBitmapLayer* layer = Target.StampPreviewLayer) {
    // Every chosen file is read first: one that cannot be read is reported and nothing changes.
    std::vector<std::pair<int32_t, std::unique_ptr<TBitmap32>>> chosen;
    // Going by row gives list order whatever the order of ticking, and the selected row is taken
    // even when it is not ticked.
    for (int32_t i = 0; i < CheckListBox1->count(); ++i) {
      if (i != selected && CheckListBox1->item(i)->checkState() != Qt::Checked) continue;
      chosen.emplace_back(i, std::make_unique<TBitmap32>());
      try {
        ReadClipArt(CheckListBox1->item(i)->text().toStdString(), *chosen.back().second);
      } catch (const std::exception& e) {
        ShowExceptionMessage(e);
        CheckClicked = false;
        return;
      }
    }
    if (Target.Bitmap32List2) Target.Bitmap32List2->Items.clear();
    TBitmap32* preview = layer->Bitmap();
    // Each picture overwrites the preview, so the last one stays. With rows 1 and 4 ticked and row
    // 2 selected, the stamps are 1, 2 and 4, and both the preview and ClipArtIndex end on 4, while
    // listbox1 is set to row 2.
    for (auto& [index, picture] : chosen) {
      if (Target.Bitmap32List2) {
        auto entry = std::make_unique<TStampItem>();
        entry->LibraryIndex = index;
        entry->Bitmap.Assign(picture.get());
        Target.Bitmap32List2->Items.push_back(std::move(entry));
      }
      if (Target.ClipArtIndex) *Target.ClipArtIndex = index;
      preview->Assign(picture.get());
      preview->SetDrawMode(dmBlend);
      preview->SetMasterAlpha(255);
      layer->Angle = 0;
      if (Target.Bitmap32List2) Target.Bitmap32List2->Index = 0;
    }
    layer->Changed();
    if (Target.listbox1) Target.listbox1->setCurrentRow(selected);
    // The document gets copies of the finished preview, so this has to come after the loop.
    if (TChildForm* doc = Target.ActiveDocument) {
      if (TPaintContext* context = doc->PaintContext(); context && context->StampImage())
        context->StampImage()->Assign(preview);
      if (Target.MVImage1) Target.MVImage1->Assign(preview);
      if (doc->StampOverlay) {
        doc->StampOverlay->Bitmap()->Assign(preview);
        doc->StampOverlay->Angle = 0;
        doc->StampOverlay->Changed();
      }
      doc->UpdateToolState();
    }
  }
  // The flag counts for one click only: it is cleared here so that a later click on a picture can
  // close the pop-up.
  if (!CheckClicked) ModalResult = 1;
  CheckClicked = false;
}

void TClipartform::SpeedButton3Click() {
  CheckClicked = false;
  CheckListBox1ListBoxClick();
  // Set after the handler, which stores 1 in ModalResult when it succeeds; the other order would
  // lose the request for the folder.
  ModalResult = 3;
}

void TClipartform::SpeedButton1Click() {
  CheckClicked = false;
  CheckListBox1ListBoxClick();
  // As above, the 4 has to replace the handler's 1.
  ModalResult = 4;
}

}  // namespace brm
