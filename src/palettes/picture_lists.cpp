/*
 * Shows pop-up lists whose rows are pictures drawn by code. TPictureListForm owns the list and its
 * delegate; for each row the delegate makes a bitmap, has the form's ListBox1DrawItem fill it, and
 * copies it to the screen. The forms below supply only their items and their drawing: undo states,
 * button and frame styles, and shadow positions. Row indexes count from 0, while the item text is
 * a number that the undo list reads as a position in its history.
 */
#include "palettes/picture_lists.h"

#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "document/child_form.h"
#include "raster/bevel_frames.h"
#include "raster/shapes.h"
#include "raster/transforms.h"

namespace brm {

namespace {

// Paints each row through the form's drawing into a bitmap of the row's visible size: a list
// taller than the pop-up shows a scroll bar, and the pictures are drawn beside it, whole.
class TPictureDelegate : public QStyledItemDelegate {
 public:
  TPictureDelegate(TPictureListForm* form) : QStyledItemDelegate(form), Form_(form) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    TBitmap32 row;
    // A row is laid out as wide as the form, but a scroll bar narrows the viewport: if 74 of 90
    // pixels remain, the bitmap is 74 wide. The minimum of 1 keeps it from being empty.
    const int32_t visible = Form_->ListBox1->viewport()->width() - option.rect.left();
    row.SetSize(std::max(1, std::min(option.rect.width(), visible)), option.rect.height());
    // Starts white, so a row whose drawing returns early appears blank.
    row.Clear(0xFFFFFFFFu);
    // The rectangle starts at 0, 0 because the form draws into the row's own bitmap; the row's
    // place in the list is applied only when the image is painted.
    Form_->ListBox1DrawItem(index.row(), row, TRect{0, 0, row.Width(), row.Height()});
    QImage image;
    row.AssignTo(image);
    painter->drawImage(option.rect.topLeft(), image);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {Form_->width(), Form_->ItemHeight()};
  }

 private:
  TPictureListForm* Form_;
};

}  // namespace

TPictureListForm::TPictureListForm(QWidget* owner, int32_t width, int32_t itemHeight)
    : TPopupForm(owner), ItemHeight_(itemHeight) {
  Panel1 = new QFrame(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Panel1);
  auto* inner = new QVBoxLayout(Panel1);
  inner->setContentsMargins(0, 0, 0, 0);
  ListBox1 = new QListWidget(Panel1);
  // A view does not take ownership of its delegate; the form is its parent and deletes it.
  ListBox1->setItemDelegate(new TPictureDelegate(this));
  // Lets the view measure one row and use that size for all, so every row must have the same
  // height.
  ListBox1->setUniformItemSizes(true);
  ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  inner->addWidget(ListBox1);
  QObject::connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1ListBoxClick(); });
  resize(width, 200);
}

void TPictureListForm::ListBox1ListBoxClick() { ModalResult = 1; }

void TPictureListForm::SetItemHeight(int32_t height) {
  ItemHeight_ = height;
  // The delegate reports ItemHeight_ as the size hint, and the list asks for it again only when it
  // is laid out anew.
  ListBox1->doItemsLayout();
}

TUndoListForm::TUndoListForm(QWidget* owner) : TPictureListForm(owner, 90, 40) { setWindowTitle("Undo"); }

void TUndoListForm::ListBox1DrawItem(int32_t index, TBitmap32& target, const TRect& rect) {
  if (!Document || index < 0 || index >= ListBox1->count()) return;
  bool ok = false;
  // The item's text, not its row, says how many nodes to step over: "0" is the head of the list
  // and "2" the third node. Text that is not a number draws nothing.
  const int32_t n = ListBox1->item(index)->text().toInt(&ok);
  if (!ok || n < 0) return;
  TUndoNode* node = ShowRedo ? Document->History.RedoList : Document->History.UndoList;
  for (int32_t i = 0; i < n && node; ++i) node = node->Next;
  // The history may be shorter than the number asks for; the row then stays blank.
  if (!node) return;
  TBitmap32 picture;
  // Drawn from a local bitmap, so the stretch filter is set on that and not on the stored node.
  node->Snapshot.AssignTo(picture);
  TBitmap32* snap = &picture;
  snap->SetStretchFilter(sfNearest);
  if (node->Width > 80 || node->Height > 40) {
    // The whole state stretched onto the row, 2 pixels below its top; the aspect is not kept.
    TBitmap32 scratch;
    scratch.SetStretchFilter(sfNearest);
    // A 40-pixel row gives a picture 36 high, which leaves 2 pixels free above and below.
    scratch.SetSize(rect.Width(), std::max(rect.Height() - 4, 0));
    scratch.Clear(Document->Host()->Settings().PaperColor);
    StretchTransfer(&scratch, TRect{0, 0, scratch.Width(), scratch.Height()}, snap,
                    TRect{0, 0, snap->Width(), snap->Height()}, sfNearest, dmOpaque);
    BlockTransfer(&target, rect.Left, rect.Top + 2, &scratch, TRect{0, 0, scratch.Width(), scratch.Height()}, dmOpaque);
  } else {
    // Small states are drawn at their own size, without stretching.
    BlockTransfer(&target, rect.Left, rect.Top + 6, snap, TRect{0, 0, snap->Width(), snap->Height()}, dmOpaque);
  }
}

TButtonForm::TButtonForm(QWidget* owner) : TPictureListForm(owner, 90, 50) {
  setWindowTitle("Buttonform");
  for (int i = 1; i <= 29; ++i) ListBox1->addItem(QString::number(i));
}

void TButtonForm::ListBox1DrawItem(int32_t index, TBitmap32& target, const TRect& rect) {
  if (index < 0 || index > 28 || rect.Width() <= 0 || rect.Height() <= 0) return;
  TBitmap32 b;
  b.SetSize(rect.Width(), rect.Height());
  b.Clear(0xFF808080u);
  b.ShapeKind = index;
  b.Setlinewidth(7);
  // Matters for the bevel rows, where 9 to 28 give styles 1 to 20. For rows below 8 the cast
  // wraps, as row 0 gives 248.
  b.FrameStyle = uint8_t(index - 8);
  // Row 8 is the last one drawn as a button; row 9 is the first bevel frame.
  if (index <= 8)
    DrawButton3D(b, 0, 0, b.Width(), b.Height(), 0xFF000000u, 0xFFFFFFFFu, 255);
  else
    DrawBevelFrame(b, 0, 0, b.Width(), b.Height(), 5, 0xFF000000u, 0xFFFFFFFFu, "", 255, 50, false, 1);
  BlockTransfer(&target, rect.Left, rect.Top, &b, TRect{0, 0, b.Width(), b.Height()}, dmOpaque);
}

TShadwForm::TShadwForm(QWidget* owner) : TPictureListForm(owner, 60, 35) {
  for (int i = 1; i <= 9; ++i) ListBox1->addItem(QString::number(i));
}

void TShadwForm::ListBox1DrawItem(int32_t index, TBitmap32& target, const TRect& rect) {
  if (index < 0 || index > 8) return;
  const int32_t L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
  // Insets of the shadow from the row's left, top, right and bottom edges. The object's are all
  // 10, so a 5 lets the shadow stick out on that side: {15, 15, 5, 5} shows it to the right and
  // below.
  static constexpr int32_t kShadow[9][4] = {{0, 0, 0, 0},    {5, 10, 10, 10}, {10, 10, 5, 10},
                                            {10, 5, 10, 10}, {10, 10, 10, 5}, {15, 15, 5, 5},
                                            {5, 15, 15, 5},  {15, 5, 5, 15},  {5, 5, 15, 15}};
  // Row 0 is the choice without a shadow. The shadow is drawn before the object, which then covers
  // the part they share.
  if (index > 0) {
    const auto& d = kShadow[index];
    target.FillRectS(L + d[0], T + d[1], R - d[2], B - d[3], 0xFF808080u);
  }
  // The object: teal with a black outline.
  target.FillRectS(L + 10, T + 10, R - 10, B - 10, 0xFF000000u);
  // One pixel further in on each side, which leaves the black fill showing as the outline.
  target.FillRectS(L + 11, T + 11, R - 11, B - 11, 0xFF008080u);
}

}  // namespace brm
