/*
 * Draws each transition picture at run time instead of loading it, and maps transition styles to
 * picture numbers. EffectIcon paints on a transparent 16 x 16 image, using Arrow and ArrowPair for
 * the directional pictures and direct painter calls for the patterns, then converts the image to a
 * pixmap. TransitionStyleIcon is a plain table lookup whose result is meant as EffectIcon's
 * argument: its 0 for an unknown style falls outside EffectIcon's range and so ends as a null
 * pixmap.
 */
#include "shared/controls/effect_icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace brm {

namespace {

const QColor kInk(16, 48, 128);
const QColor kFill(96, 160, 224);

// An arrow from the centre towards (dx, dy) (each -1, 0 or 1), its head at the far end.
void Arrow(QPainter& p, double cx, double cy, int dx, int dy, double length) {
  // Dividing by the length gives diagonals the same reach as straight arrows; dx and dy must not
  // both be 0, or this divides by zero. `length` is half the arrow: with centre 8 and length 6, a
  // right arrow runs from x = 2 to x = 14.
  const double len = std::hypot(double(dx), double(dy));
  const double ux = dx / len, uy = dy / len;
  const QPointF tip(cx + ux * length, cy + uy * length);
  const QPointF tail(cx - ux * length, cy - uy * length);
  p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::FlatCap));
  // The shaft stops 2.5 short of the tip, inside the 4.5 long head, so its flat end does not show
  // beside the point.
  p.drawLine(tail, tip - QPointF(ux * 2.5, uy * 2.5));
  const QPointF base = tip - QPointF(ux * 4.5, uy * 4.5);
  const QPointF side(-uy * 3.5, ux * 3.5);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawPolygon(QPolygonF({tip, base + side, base - side}));
}

// Two arrows on one axis: pointing at each other (inward) or away from each other.
void ArrowPair(QPainter& p, bool horizontal, bool inward) {
  const int dx = horizontal ? 1 : 0, dy = horizontal ? 0 : 1;
  // Inward arrows are centred at 4 and 12 and span 0.5 to 7.5 and 15.5 to 8.5, leaving a gap for
  // the middle line. Outward ones are centred at 11.5 and 4.5, so both tails start at 8 and the
  // tips reach 15 and 1.
  if (inward) {
    Arrow(p, 8 - dx * 4, 8 - dy * 4, dx, dy, 3.5);
    Arrow(p, 8 + dx * 4, 8 + dy * 4, -dx, -dy, 3.5);
  } else {
    Arrow(p, 8 + dx * 3.5, 8 + dy * 3.5, dx, dy, 3.5);
    Arrow(p, 8 - dx * 3.5, 8 - dy * 3.5, -dx, -dy, 3.5);
  }
  // The line the two halves meet at or part from.
  p.setPen(QPen(kFill, 1));
  // The dividing line runs across the arrows' axis, hence vertical for a horizontal pair.
  if (horizontal)
    p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
  else
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
}

}  // namespace

QPixmap EffectIcon(int number) {
  if (number < 1 || number > kEffectIconCount) return QPixmap();
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  switch (number) {
    case 1:  // dissolve: scattered dots
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      for (const QPoint d : {QPoint(2, 2), QPoint(9, 1), QPoint(5, 6), QPoint(12, 5), QPoint(1, 10), QPoint(8, 11),
                             QPoint(13, 12), QPoint(4, 13)})
        p.drawRect(QRect(d, QSize(2, 2)));
      break;
    case 2:  // both diagonals at once
      p.setPen(QPen(kInk, 2));
      p.drawLine(QPointF(2, 2), QPointF(14, 14));
      p.drawLine(QPointF(14, 2), QPointF(2, 14));
      break;
    case 3:  // out of the picture: a small square inside a frame
      p.setPen(QPen(kInk, 1));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(1.5, 1.5, 13, 13));
      p.setBrush(kFill);
      p.drawRect(QRectF(5.5, 5.5, 5, 5));
      break;
    case 4:  // into the picture: a large filled square
      p.setPen(QPen(kInk, 1));
      p.setBrush(kFill);
      p.drawRect(QRectF(1.5, 1.5, 13, 13));
      p.setPen(QPen(kInk, 1.2));
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      break;
    case 5: Arrow(p, 8, 8, -1, 0, 6); break;
    case 6: Arrow(p, 8, 8, 1, 0, 6); break;
    case 7: ArrowPair(p, true, true); break;
    case 8: Arrow(p, 8, 8, 0, -1, 6); break;
    case 9: Arrow(p, 8, 8, 0, 1, 6); break;
    case 10: ArrowPair(p, false, true); break;
    case 11: ArrowPair(p, true, false); break;
    case 12: ArrowPair(p, false, false); break;
    case 13: Arrow(p, 8, 8, -1, -1, 6); break;
    case 14: Arrow(p, 8, 8, 1, -1, 6); break;
    case 15: Arrow(p, 8, 8, -1, 1, 6); break;
    case 16: Arrow(p, 8, 8, 1, 1, 6); break;
    case 17: {  // turning: an open circle with a head
      p.setPen(QPen(kInk, 1.6));
      p.setBrush(Qt::NoBrush);
      // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
      // arc starts at the top and runs 270 degrees round to the right side, leaving the upper
      // right quarter open for the head, which points right from the top.
      p.drawArc(QRectF(2.5, 2.5, 11, 11), 90 * 16, 270 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      p.drawPolygon(QPolygonF({QPointF(8, 0.5), QPointF(12, 3), QPointF(8, 5.5)}));
      break;
    }
    case 18:  // vertical blinds
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      for (int x = 1; x < 16; x += 4) p.drawRect(QRect(x, 1, 2, 14));
      break;
    case 19:  // horizontal blinds
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      for (int y = 1; y < 16; y += 4) p.drawRect(QRect(1, y, 14, 2));
      break;
    case 20:  // squares
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
          if ((x + y) % 2 == 0) p.drawRect(QRect(x * 4, y * 4, 4, 4));
      break;
    case 21:  // diagonal blinds
      p.setPen(QPen(kInk, 1.6));
      // Lines start on the bottom edge at k = -12, -7, -2, 3 and 8 and rise to the right at 45
      // degrees; the parts outside the image are cut off.
      for (int k = -12; k <= 12; k += 5) p.drawLine(QPointF(k, 16), QPointF(k + 16, 0));
      break;
    default: break;
  }
  p.end();
  return QPixmap::fromImage(image);
}

int TransitionStyleIcon(int style) {
  // Entry style - 1 belongs to a style: style 1 gives 5 (left arrow), style 108 gives 1 (dots).
  // Too few entries would still compile and leave zeros at the end, so the array size, the range
  // check below and the list must change together.
  static constexpr int kIcons[122] = {
      5,  6,  5,  6,  6,  5,  5,  6,  11, 7,  7,  11, 11, 6,  5,  6,  5,  8,  9,  8,  9,  9,  8,  8,  9,
      12, 10, 10, 12, 12, 9,  8,  8,  9,  13, 16, 15, 14, 13, 16, 15, 14, 15, 14, 13, 16, 13, 16, 15, 14,
      4,  3,  3,  4,  2,  2,  17, 6,  5,  5,  6,  18, 18, 11, 5,  6,  7,  11, 9,  8,  8,  9,  19, 19, 12,
      8,  9,  10, 12, 15, 16, 14, 13, 3,  4,  13, 16, 14, 15, 20, 21, 21, 20, 5,  6,  8,  9,  4,  21, 13,
      16, 14, 15, 5,  6,  8,  9,  1,  4,  15, 16, 14, 13, 11, 12, 17, 15, 4,  16, 15, 13, 14};
  return style >= 1 && style <= 122 ? kIcons[style - 1] : 0;
}

}  // namespace brm
