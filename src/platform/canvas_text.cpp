// Text on the drawing surface: measuring, single lines and wrapped, aligned text in a rectangle.
#include "platform/canvas_internal.h"

namespace brm {

// ---- Text

std::string CanvasFontFamily(const TCanvasFont& font) {
  if (!FontsAvailable()) return {};
  return QFontInfo(MakeFont(font)).family().toStdString();
}

// The size is the advance width and ascent plus descent, without line gap, so slanted glyphs may
// reach outside it. Without fonts both functions here return a zeroed result.
TCanvasSize TCanvas::TextExtent(const std::string& text) {
  if (!FontsAvailable()) return {};
  const QFontMetrics fm(MakeFont(Font));
  return {fm.horizontalAdvance(QStr(text)), fm.ascent() + fm.descent()};
}

TCanvasTextMetrics TCanvas::TextMetrics() {
  if (!FontsAvailable()) return {};
  const QFontMetrics fm(MakeFont(Font));
  TCanvasTextMetrics m;
  m.Ascent = fm.ascent();
  m.Descent = fm.descent();
  m.Height = m.Ascent + m.Descent;
  // Adding 13, half of 26, before the integer division rounds the average to the nearest pixel: an
  // alphabet 200 wide gives 213 / 26 = 8.
  m.AveCharWidth = (fm.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyz")) + 13) / 26;
  return m;
}

void TCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
  if (impl_->Empty() || text.empty() || !FontsAvailable()) return;
  // Far outside any buffer nothing can show; the clamp keeps the transformed boxes in range.
  x = std::clamp(x, -(1 << 24), 1 << 24);
  y = std::clamp(y, -(1 << 24), 1 << 24);
  const QFont font = MakeFont(Font);
  const QFontMetrics fm(font);
  const QString s = QStr(text);
  const int width = fm.horizontalAdvance(s), height = fm.ascent() + fm.descent();
  QTransform t;
  t.translate(x, y);
  // Font.Angle is in tenths of a degree, counter-clockwise. Qt turns clockwise for positive
  // angles, hence the minus sign: 900 becomes rotate(-90) and the text runs upwards.
  if (Font.Angle % 3600 != 0) t.rotate(-Font.Angle / 10.0);
  // The alignment moves the cell against its reference point, along the rotated axes.
  const uint32_t horz = TextAlign & TA_CENTER, vert = TextAlign & TA_BASELINE;
  // TA_CENTER and TA_BASELINE serve both as masks and as values, and TA_RIGHT and TA_BOTTOM lie
  // within their bits, so only equality tells them apart. A centred cell 41 wide moves by -20.
  const int dx = horz == TA_CENTER ? -(width / 2) : horz == TA_RIGHT ? -width : 0;
  const int dy = vert == TA_BASELINE ? -fm.ascent() : vert == TA_BOTTOM ? -height : 0;
  // This has to come after the rotation: QTransform applies the latest call to the coordinates
  // first, so the offset is made in the text's own axes.
  t.translate(dx, dy);
  // Room for overhangs (italics, accents, underline) around the text cell.
  const int pad = height + 4;
  // mapRect gives the upright bounds of the turned cell. Width 100 and height 16 give pad 20 and a
  // rectangle of 140 x 56, which at an angle of 900 becomes 56 x 140.
  const QRect box = t.mapRect(QRect(-pad, -pad, width + 2 * pad, height + 2 * pad));
  const uint32_t textColor = PixelOf(Font.Color), backColor = PixelOf(Brush.Color);
  QPoint origin;
  QImage img = impl_->Scratch(box, origin, [&](QPainter& p) {
    p.setRenderHint(QPainter::TextAntialiasing, Font.AntiAlias);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Passing true combines t with the transform the painter already carries instead of replacing
    // it.
    p.setTransform(t, true);
    // The background covers the text cell alone; the padding around it stays unfilled.
    if (!TransparentText) p.fillRect(QRect(0, 0, width, height), QColorOf(backColor));
    p.setFont(font);
    p.setPen(QColorOf(textColor));
    // drawText expects the baseline, which lies one ascent below the top of the cell at 0.
    p.drawText(QPointF(0, fm.ascent()), s);
  });
  impl_->Composite(img, origin);
}

namespace {

// One output line after prefix handling; width belongs to the stripped text.
struct TextLine {
  QString text;
  int width = 0;
  int mnemonic = -1;  // index of the underlined prefix character, or -1
};

// Removes the prefix characters: "&&" is a literal ampersand, "&x" underlines x.
QString StripPrefix(const QString& s, int& mnemonic) {
  QString out;
  mnemonic = -1;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
      ++i;
      // The size of the output so far is the index the next character will get. "A&&B &Cut"
      // becomes "A&B Cut" with mnemonic 4; with several prefixes the last one wins.
      if (s[i] != QLatin1Char('&')) mnemonic = static_cast<int>(out.size());
    } else if (s[i] == QLatin1Char('&')) {
      continue;
    }
    out += s[i];
  }
  return out;
}

// Tab stops stand every 8 characters, not pixels. The do loop writes at least one blank: "ab" and
// a tab give 6 blanks, while a tab at column 8 runs on to 16.
QString ExpandTabs(const QString& s) {
  QString out;
  qsizetype column = 0;  // characters since the start of the line
  for (QChar c : s) {
    if (c == QLatin1Char('\t')) {
      do {
        out += QLatin1Char(' ');
        ++column;
      } while (column % 8 != 0);
    } else {
      out += c;
      // Expansion runs before the text is split into lines, so a line break has to restart the
      // column count here.
      column = c == QLatin1Char('\n') || c == QLatin1Char('\r') ? 0 : column + 1;
    }
  }
  return out;
}

// Splits one paragraph into lines no wider than maxWidth, breaking after blanks; a single word
// wider than the line stays whole.
void WrapParagraph(const QString& para, int maxWidth, const QFontMetrics& fm, std::vector<QString>& out) {
  if (para.isEmpty()) {
    out.push_back(QString());
    return;
  }
  qsizetype start = 0;
  while (start < para.size()) {
    qsizetype lastBreak = -1;
    qsizetype i = start;
    for (; i < para.size(); ++i) {
      if (para[i] == QLatin1Char(' ')) {
        // A candidate break: the text up to here (without the blank) fits?
        if (fm.horizontalAdvance(para.mid(start, i - start)) > maxWidth && lastBreak >= 0) break;
        // The first blank is recorded even when the text before it is too wide; that is how an
        // overlong word gets a line to itself.
        lastBreak = i;
      }
    }
    if (i >= para.size()) {
      // The scan reached the end, so the rest is the last line if it fits or has no blank to break
      // at. With 10 pixels per character and maxWidth 50, "aaa bb cc" gives "aaa", then "bb cc".
      if (fm.horizontalAdvance(para.mid(start)) <= maxWidth || lastBreak < 0) {
        out.push_back(para.mid(start));
        return;
      }
    }
    // Break at the last blank that kept the line inside maxWidth.
    out.push_back(para.mid(start, lastBreak - start));
    // lastBreak is never before start here, so every round moves start forward and the loop ends.
    start = lastBreak + 1;
    while (start < para.size() && para[start] == QLatin1Char(' ')) ++start;
    if (start >= para.size()) return;
  }
}

}  // namespace

// Works in three stages: split the text into raw lines, measure them, then either store the
// measured size (DT_CALCRECT) or draw. Only DT_CALCRECT changes rect.
int32_t TCanvas::TextRect(TCanvasRect& rect, uint32_t flags, const std::string& text) {
  if (!FontsAvailable()) return 0;
  const QFont font = MakeFont(Font);
  const QFontMetrics fm(font);
  const int lineH = fm.ascent() + fm.descent();
  QString s = QStr(text);
  if (flags & DT_EXPANDTABS) s = ExpandTabs(s);
  // The subtraction is done in 64 bits because the distance between two 32-bit edges can exceed 32
  // bits.
  const int64_t rectW = int64_t(rect.Right) - rect.Left;
  std::vector<TextLine> lines;
  std::vector<QString> raw;
  if (flags & DT_SINGLELINE) {
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    raw.push_back(s);
  } else {
    // Pairs are replaced first; otherwise each "\r\n" would turn into two line breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paras = s.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < paras.size(); ++i) {
      // A trailing line break does not open another line.
      if (i + 1 == paras.size() && paras[i].isEmpty() && i > 0) break;
      if (flags & DT_WORDBREAK)
        WrapParagraph(paras[i], static_cast<int>(std::clamp<int64_t>(rectW, 0, INT32_MAX)), fm, raw);
      else
        raw.push_back(paras[i]);
    }
  }
  // Splitting an empty string still yields one empty line, which would count as a line height;
  // clearing it makes the height 0.
  if (text.empty()) raw.clear();
  int maxW = 0;
  for (const QString& r : raw) {
    TextLine line;
    line.text = (flags & DT_NOPREFIX) ? r : StripPrefix(r, line.mnemonic);
    line.width = fm.horizontalAdvance(line.text);
    maxW = std::max(maxW, line.width);
    lines.push_back(line);
  }
  const int64_t totalH = static_cast<int64_t>(lines.size()) * lineH;
  int64_t top = rect.Top;
  if ((flags & DT_SINGLELINE) && (flags & DT_VCENTER))
    top = rect.Top + FloorDiv(int64_t(rect.Bottom) - rect.Top - totalH, 2);
  else if ((flags & DT_SINGLELINE) && (flags & DT_BOTTOM))
    top = int64_t(rect.Bottom) - totalH;
  // The result is measured from rect.Top, so it includes the gap above an aligned line. With Top
  // 10, Bottom 50 and a line height of 16, DT_VCENTER gives top 22 and result 28.
  const int32_t result = static_cast<int32_t>(std::clamp<int64_t>(top - rect.Top + totalH, INT32_MIN, INT32_MAX));
  if (flags & DT_CALCRECT) {
    rect.Right = static_cast<int32_t>(std::min<int64_t>(int64_t(rect.Left) + maxW, INT32_MAX));
    rect.Bottom = static_cast<int32_t>(std::min<int64_t>(int64_t(rect.Top) + totalH, INT32_MAX));
    return result;
  }
  // The height is returned even when there is nothing to draw on.
  if (impl_->Empty() || lines.empty()) return result;
  // Text is laid out unrotated; the box of the drawing is that of the lines.
  QRect box;
  std::vector<QPoint> at;
  for (size_t i = 0; i < lines.size(); ++i) {
    int64_t x = rect.Left;
    if (flags & DT_CENTER)
      x = rect.Left + FloorDiv(rectW - lines[i].width, 2);
    else if (flags & DT_RIGHT)
      x = int64_t(rect.Right) - lines[i].width;
    const int64_t y = top + static_cast<int64_t>(i) * lineH;
    at.emplace_back(static_cast<int>(std::clamp<int64_t>(x, -kRegionLimit, kRegionLimit)),
                    static_cast<int>(std::clamp<int64_t>(y, -kRegionLimit, kRegionLimit)));
    // Each line adds a margin of one line height plus 4 on all sides, leaving room for overhangs
    // and the mnemonic underline.
    box |= QRect(at.back().x() - lineH - 4, at.back().y() - lineH - 4, lines[i].width + 2 * lineH + 8, 3 * lineH + 8);
  }
  QRect clipBox;
  if (!(flags & DT_NOCLIP)) {
    clipBox = NormRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
    // Cutting the box to the rectangle keeps the scratch image small; if nothing is left, the
    // layout height still holds.
    box &= clipBox;
    if (box.isEmpty()) return result;
  }
  const uint32_t textColor = PixelOf(Font.Color), backColor = PixelOf(Brush.Color);
  QPoint origin;
  QImage img = impl_->Scratch(box, origin, [&](QPainter& p) {
    p.setRenderHint(QPainter::TextAntialiasing, Font.AntiAlias);
    if (!(flags & DT_NOCLIP)) p.setClipRect(clipBox, Qt::IntersectClip);
    p.setFont(font);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!TransparentText) p.fillRect(QRect(at[i].x(), at[i].y(), lines[i].width, lineH), QColorOf(backColor));
      p.setPen(QColorOf(textColor));
      p.drawText(QPointF(at[i].x(), at[i].y() + fm.ascent()), lines[i].text);
      if (lines[i].mnemonic >= 0 && lines[i].mnemonic < lines[i].text.size()) {
        const int x0 = at[i].x() + fm.horizontalAdvance(lines[i].text.left(lines[i].mnemonic));
        const int cw = fm.horizontalAdvance(lines[i].text.mid(lines[i].mnemonic, 1));
        // The underline sits at least one pixel below the baseline and is at least one pixel
        // thick, even if the font's metrics round to 0.
        const int uy = at[i].y() + fm.ascent() + std::max(1, fm.underlinePos());
        p.fillRect(QRect(x0, uy, std::max(1, cw), std::max(1, fm.lineWidth())), QColorOf(textColor));
      }
    }
  });
  impl_->Composite(img, origin);
  return result;
}

}  // namespace brm
