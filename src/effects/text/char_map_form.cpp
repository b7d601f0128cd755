/*
 * Lets the user pick one character of an 8-bit code from a grid drawn in a given font. The list
 * items hold the decimal code as text, and CharacterOfCode turns it into the character wherever
 * one is drawn, previewed or returned. Mouse moves over the list reach eventFilter, which
 * refreshes the large preview and the code line. A click on an item ends the dialog with 1, a
 * click on the preview or the panel with 2, so callers run ShowModal first and read
 * ChosenCharacter after a 1.
 */
#include "effects/text/char_map_form.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "platform/ansi_text.h"

namespace brm {

namespace {

// Each item is its character, black on the list's background, 4 pixels in from the left.
class TCharItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    painter->setPen(selected ? option.palette.highlightedText().color() : QColor(Qt::black));
    painter->setFont(option.font);
    // The item's text is its code, so the inherited painting would show the number instead of the
    // character.
    const int32_t code = index.data().toString().toInt();
    painter->drawText(option.rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                      QString::fromStdString(TCharForm::CharacterOfCode(code)));
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {TCharForm::kColumnWidth, TCharForm::kItemHeight};
  }
};

// Only the name, bold and italic come from the font; its own size gives way to the one passed, in
// points.
QFont QtFontOf(const TCanvasFont& font, int32_t size) {
  QFont f(QString::fromStdString(font.Name));
  f.setPointSize(size);
  f.setBold(font.Style & fsBold);
  f.setItalic(font.Style & fsItalic);
  return f;
}

}  // namespace

TCharForm::TCharForm(QWidget* parent, const TCanvasFont& font) : QDialog(parent) {
  setWindowTitle("Select a Character");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(648, 155);
  EPanel1 = new QFrame(this);
  EPanel1->setGeometry(0, 0, 648, 155);
  EPanel1->installEventFilter(this);
  ListBox1 = new QListWidget(EPanel1);
  ListBox1->setGeometry(8, 8, 521, 132);
  ListBox1->setFlow(QListView::TopToBottom);
  ListBox1->setWrapping(true);
  // The 28 columns of eight rows fit the width: a horizontal bar would take the eighth row's room
  // and shift every item off the place the mouse reads it from.
  ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox1->setResizeMode(QListView::Adjust);
  ListBox1->setUniformItemSizes(true);
  ListBox1->setGridSize(QSize(kColumnWidth, kItemHeight));
  ListBox1->setSpacing(0);
  // The list does not take ownership of a delegate, so the parent given here is what frees it.
  ListBox1->setItemDelegate(new TCharItemDelegate(ListBox1));
  ListBox1->setMouseTracking(true);
  // Without tracking, moves would arrive only while a button is held down.
  ListBox1->viewport()->setMouseTracking(true);
  listViewport_ = ListBox1->viewport();
  listViewport_->installEventFilter(this);
  Label1 = new QLabel(EPanel1);
  Label1->setGeometry(536, 8, 104, 96);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->installEventFilter(this);
  Label2 = new QLabel(EPanel1);
  Label2->setGeometry(536, 112, 104, 28);
  QFont codeFont("Arial");
  codeFont.setPixelSize(12);
  Label2->setFont(codeFont);
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
  // Runs last because it sets fonts on, and fills, the widgets created above.
  FormCreate(font);
}

void TCharForm::FormCreate(const TCanvasFont& font) {
  ListBox1->setFont(QtFontOf(font, 8));
  Label1->setFont(QtFontOf(font, 48));
  // Both ends are included, and ascending order makes an item's index its code minus kFirstCode.
  for (int32_t code = kFirstCode; code <= kLastCode; ++code) ListBox1->addItem(QString::number(code));
}

std::string TCharForm::CharacterOfCode(int32_t code) {
  if (code < 0 || code > 255) return {};
  return AnsiToUtf8(std::string(1, char(uint8_t(code))));
}

void TCharForm::ListBox1MouseMove(int32_t X, int32_t Y) {
  if (X < 0 || Y < 0) return;
  // Items run down each column first: a point in the second column and third row gives 2 + 1 *
  // kRows.
  const int32_t item = Y / kItemHeight + X / kColumnWidth * kRows;
  // Past the last item the previous preview stays.
  if (item >= ListBox1->count()) return;
  const int32_t code = ListBox1->item(item)->text().toInt();
  const QString ch = QString::fromStdString(CharacterOfCode(code));
  Label1->setText(ch + " ");
  Label2->setText("#" + QString::number(code) + "  " + ch);
}

void TCharForm::ListBox1Click() { done(1); }
void TCharForm::Label1Click() { done(2); }
void TCharForm::EPanel1Click() { done(2); }

// Escape closes a dialog with 0, which is reported as 2 like the other ways out without a choice.
int TCharForm::ShowModal() { return exec() == 1 ? 1 : 2; }

std::string TCharForm::ChosenCharacter() const {
  // This is the list's current item, not the one last previewed under the pointer.
  const QListWidgetItem* item = ListBox1->currentItem();
  if (!item) return {};
  return CharacterOfCode(item->text().toInt());
}

bool TCharForm::eventFilter(QObject* watched, QEvent* event) {
  // Only pointers are compared: the watched children may be on their way out.
  if (event->type() == QEvent::MouseMove && watched == listViewport_) {
    const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
    // The move is not consumed, so the list still handles it as well.
    ListBox1MouseMove(p.x(), p.y());
  } else if (event->type() == QEvent::MouseButtonRelease && (watched == Label1 || watched == EPanel1)) {
    if (watched == Label1)
      Label1Click();
    else
      EPanel1Click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace brm
