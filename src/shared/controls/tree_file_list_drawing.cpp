// Drawing of the skinned file list: detail texts, column widths, the plan of an item (icon, texts,
// places) and its painting, and the double click that opens a folder.
#include "shared/controls/tree_file_list.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "platform/textconv.h"

namespace brm {

// Text c belongs to the detail bit 1 << c, from fdsName to fdsAttr; PlanFileItem pairs texts and
// column widths by that index.
std::array<std::string, 5> TspSkinTreeFileList::GetDetailTexts(int32_t i) const {
  std::array<std::string, 5> texts;
  texts[0] = GetItemName(i);
  texts[1] = FormatThousands(GetItemSize(i));
  const int64_t time = GetItemTime(i);
  // 0x210000 is 1 January 1980, the first day the packed form can hold, so anything below it, such
  // as the 0 for earlier moments, shows "?" twice. Seconds are stored halved: 0x5A6F73CA unpacks
  // to 45, 3, 15 and 14, 30, 10, which is 15 March 2025, 14:30:20.
  if (time > 0x20FFFF) {
    const uint32_t packed = uint32_t(time);
    const QDate date(int((packed >> 25) & 0x7F) + 1980, int((packed >> 21) & 0x0F), int((packed >> 16) & 0x1F));
    const QTime clock(int((packed >> 11) & 0x1F), int((packed >> 5) & 0x3F), int(packed & 0x1F) * 2);
    const QLocale locale = QLocale::system();
    texts[2] = locale.toString(date, QLocale::ShortFormat).toStdString();
    texts[3] = locale.toString(clock, QLocale::LongFormat).toStdString();
  } else {
    texts[2] = texts[3] = "?";
  }
  const int32_t attr = GetItemAttr(i);
  if (attr & faReadOnly) texts[4] += 'R';
  if (attr & faHidden) texts[4] += 'H';
  if (attr & faSysFile) texts[4] += 'S';
  if (attr & faArchive) texts[4] += 'A';
  return texts;
}

int32_t TspSkinTreeFileList::GetColumnWidth(int32_t i) const { return i >= 0 && i < 5 ? columnWidths_[size_t(i)] : 0; }

void TspSkinTreeFileList::SetColumnWidth(int32_t i, int32_t width) {
  if (i < 0 || i >= 5) return;
  // Negative widths become 0; the name column keeps at least 30.
  width = std::max(0, width);
  if (i == 0) width = std::max(30, width);
  columnWidths_[size_t(i)] = width;
  UpdateHorizontalExtent();
}

void TspSkinTreeFileList::UpdateHorizontalExtent() {
  int32_t extent = 0;
  if (fileDetails_ == fdsName) {
    const QFontMetrics metrics(font());
    const int32_t client = viewport()->width();
    for (int32_t i = 0; i < Count(); ++i) {
      extent = metrics.horizontalAdvance(QString::fromStdString(GetItemName(i))) + 20;
      // One name wider than the viewport settles that scrolling is needed, so the remaining items
      // are not measured.
      if (extent > client) break;
    }
  } else {
    // Name and size at their starting widths give 150 + 75 = 225.
    for (int32_t c = 0; c < 5; ++c)
      if (fileDetails_ & (1u << c)) extent += columnWidths_[size_t(c)];
  }
  horizontalExtent_ = extent;
  if (horizontalExtent_ > viewport()->width()) setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  doItemsLayout();
}

// Works out icon, texts and column lines without painting. An index outside the list returns the
// empty plan, for which DrawFileItem paints nothing.
TFileItemDrawing TspSkinTreeFileList::PlanFileItem(int32_t index, const QRect& rect) const {
  TFileItemDrawing plan;
  if (index < 0 || index >= Count()) return plan;
  const char kind = TreeView ? GetTreeItemKind(index) : GetItemKind(index);
  const int32_t level = GetItemLevel(index);
  int32_t n = GetItemIcon(index);
  // Hidden entries swap their icon number before the source is chosen, so the tests on n below see
  // the swapped number.
  if (GetItemAttr(index) & faHidden) {
    if (kind == 'G')
      n = TreeView && GetItemOpen(index) == 1 ? 30 : 27;
    else
      n = n == 10 ? 28 : 20;
  }
  int32_t x = rect.left();
  if (TreeView && kind != 'B') x += level * 20;
  const int32_t top = rect.top(), bottom = rect.top() + rect.height();
  // Centres a 16 pixel icon in the row: with a height of 18 it starts 1 pixel below the top.
  plan.IconPos = QPoint(x + 4, top + DefaultItemHeight / 2 - 8);
  switch (kind) {
    case 'B':
      plan.Source = TFileItemDrawing::BuiltIn;
      plan.IconNumber = 45;
      break;
    case 'D':
    case 'G':
    case 'H': {
      plan.ShellPath = GetItemPath(index);
      // Kind 'D' asks for its system icon even when generic icons are on.
      const bool generic = UseGenericIcons && kind != 'D';
      const bool shell = !generic && ShellIcon && !ShellIcon(plan.ShellPath).isNull();
      if (shell) {
        // A folder on the path to the current directory gets icon 29, which also replaces a hidden
        // folder's number. The added "/" keeps "/work/a" from matching the directory "/work/abc".
        if (TreeView && kind == 'G' &&
            ApplyTextCase(directory_ + "/", tcUpperCase).find(ApplyTextCase(plan.ShellPath + "/", tcUpperCase)) !=
                std::string::npos)
          n = 29;
        // For these four numbers an existing built-in icon wins over the system icon.
        const bool ownIcon = (n == 12 || n == 27 || n == 29 || n == 30) && !BuiltInIcon(n).isNull();
        plan.Source = ownIcon ? TFileItemDrawing::BuiltIn : TFileItemDrawing::Shell;
        plan.IconNumber = n;
      } else {
        plan.Source = TFileItemDrawing::BuiltIn;
        plan.IconNumber = generic ? 44 : n;
      }
      break;
    }
    case 'E':
    case 'F':
      plan.IconPos.ry() -= 2;
      plan.IconNumber = n;
      // Without a built-in icon the current directory's system icon stands in, but only under a
      // QApplication.
      plan.Source = BuiltInIcon(n).isNull() && QCoreApplication::instance() != nullptr &&
                            qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr
                        ? TFileItemDrawing::ShellOfDirectory
                        : TFileItemDrawing::BuiltIn;
      if (plan.Source == TFileItemDrawing::ShellOfDirectory) plan.ShellPath = directory_;
      break;
    default: break;
  }
  if (fileDetails_ == fdsName) {
    plan.Texts.push_back({QRect(QPoint(x + 25, top + 3), QPoint(rect.right(), bottom - 1)), GetItemName(index), false});
    return plan;
  }
  plan.GreyText = true;
  const std::array<std::string, 5> texts = GetDetailTexts(index);
  for (int32_t c = 0; c < 5; ++c) {
    if ((fileDetails_ & (1u << c)) == 0) continue;
    const int32_t width = columnWidths_[size_t(c)];
    if (c == 0) {
      // x already includes the tree indent, so the right edge takes it off again and the column
      // ends at the same place on every level. At level 2 from left 0, x is 40 and the edge 40 +
      // 150 - 40 - 3 = 147; x then returns to 0 for the next column.
      plan.Texts.push_back(
          {QRect(QPoint(x + 25, top + 3), QPoint(x + width - level * 20 - 2 - 1, bottom - 1)), texts[0], false});
      if (TreeView) x -= level * 20;
    } else if (kind == 'H' || (kind == 'G' && c != 1)) {
      // Kind 'G' leaves the size blank and kinds other than 'G' and 'H' show only the name, yet x
      // still advances, so the column lines of all rows meet.
      plan.Texts.push_back({QRect(QPoint(x, top + 3), QPoint(x + width - 2 - 1, bottom - 1)), texts[size_t(c)], true});
    }
    x += width;
    plan.Lines.push_back(x - 1);
  }
  return plan;
}

void TspSkinTreeFileList::DrawFileItem(QPainter& painter, int32_t index, const QRect& rect, bool selected) {
  const TFileItemDrawing plan = PlanFileItem(index, rect);
  QIcon icon;
  if (plan.Source == TFileItemDrawing::BuiltIn)
    icon = BuiltInIcon(plan.IconNumber);
  else if (plan.Source != TFileItemDrawing::NoIcon && ShellIcon)
    icon = ShellIcon(plan.ShellPath);
  if (!icon.isNull()) icon.paint(&painter, QRect(plan.IconPos, QSize(16, 16)));
  painter.save();
  const QPalette& pal = palette();
  // The selection colour goes before the grey of the detail view.
  painter.setPen(selected        ? pal.highlightedText().color()
                 : plan.GreyText ? pal.color(QPalette::Disabled, QPalette::Text)
                                 : pal.text().color());
  for (const TFileItemDrawing::TText& t : plan.Texts)
    painter.drawText(t.Rect, (t.RightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine,
                     QString::fromStdString(t.Text));
  // Reaching 2 pixels past the row at both ends joins the lines of neighbouring rows.
  for (int32_t x : plan.Lines) painter.drawLine(x, rect.top() - 2, x, rect.top() + rect.height() + 2);
  painter.restore();
}

void TspSkinTreeFileList::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base class finishes with the event before the handler gets a chance to change the list.
  QListWidget::mouseDoubleClickEvent(event);
  if (OnListBoxDblClick) OnListBoxDblClick();
}

}  // namespace brm
