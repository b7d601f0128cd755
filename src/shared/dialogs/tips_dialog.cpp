/*
 * Shows one tip at a time as a text beside a small drawing, with buttons that step through the
 * tips in a ring. The texts sit in a constant table and each drawing is a function that paints
 * with QPainter; both tables are in tip order, so one index selects a matching pair. The
 * constructor copies the texts into a hidden list and paints all the pictures once into
 * ImageList1. After that TipIndex is the only state that changes: the step handlers move it and
 * ShowTip puts the chosen text and picture on screen.
 */
#include "shared/dialogs/tips_dialog.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <cmath>
#include <iterator>
#include <numbers>

#include "shared/controls/check_box.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/form_layout.h"
#include "shared/help_routing.h"

namespace brm {

namespace {

// A tip's position here is also the position of its painter in TipPainters, so both tables must be
// changed together along with TipCount. A table with too few entries still compiles and leaves
// null pointers at its end.
const char* const TipTexts[TipCount] = {
    "Hold Ctrl while you draw a rectangle or ellipse for a square or circle, and Shift to draw from the centre.",
    "Every layer has its own opacity: set it in the intensity box of the layers palette.",
    "Double-click a layer's name in the layers palette to rename it.",
    "The right mouse button paints with the right drawing colour.",
    "Ctrl+Z undoes your last step; the number of undo levels is set under Preferences.",
    "Save your work as a Brightmere Layer File (.BRML) to keep every layer for later editing.",
    "A GIF can be saved with the paper colour as its transparent colour.",
    "The tolerance fill fills every pixel that is close enough in colour to the one you click.",
    "Use the effects dialog to preview an effect before you apply it.",
    "An animation is a series of frames; each frame keeps its own delay.",
    "Split a picture into its colour channels, edit one, and combine them again.",
    "The text tool's Polygon variant types your text as polygon objects.",
    "Click with the magnifier to zoom in on a point, right-click to zoom out, or drag a box to fill the view.",
    "Make an album of your pictures that plays on its own, without the editor.",
    "Paint a layer's mask on the layers palette's Mask panel; its preview shows the mask over the background.",
    "Right-click a layer in the layers palette for more layer commands.",
};

// The tip pictures: small drawings on a clear ground, 134 x 93, one for each tip and in tip order.

namespace tipart {

// The drawings share these colours, so changing one recolours every picture that uses it.
const QColor Ink(50, 55, 70);
const QColor Blue(45, 115, 205);
const QColor Red(215, 60, 50);
const QColor Green(60, 160, 75);
const QColor Yellow(245, 200, 55);
const QColor Paper(250, 250, 245);
const QColor Light(200, 220, 245);

// A key cap with its label.
void DrawKey(QPainter& p, const QRectF& r, const char* label) {
  // Leaves its own pen, brush and font set on the painter, so callers must choose theirs again
  // afterwards.
  p.setPen(QPen(Ink, 1.2));
  p.setBrush(QColor(235, 235, 235));
  p.drawRoundedRect(r, 3, 3);
  p.setFont(PixelFont("Arial", 11, true));
  p.drawText(r, Qt::AlignCenter, QString::fromLatin1(label));
}

// A little landscape (sky, sun, hill) filling r: the stand-in for "a picture".
void DrawScene(QPainter& p, const QRectF& r) {
  // The clip keeps the sky, sun and hill inside r. It is dropped before the frame is drawn,
  // because a line centred on the edge would otherwise lose its outer half.
  p.save();
  p.setClipRect(r);
  QLinearGradient sky(r.topLeft(), r.bottomLeft());
  sky.setColorAt(0, QColor(110, 170, 235));
  sky.setColorAt(1, QColor(210, 230, 250));
  p.setPen(Qt::NoPen);
  p.setBrush(sky);
  p.drawRect(r);
  p.setBrush(Yellow);
  // The sun's diameter follows the height, and all the other places are fractions of r as well, so
  // the scene fits any size: at a height of 76 the sun is about 21 across.
  const qreal s = r.height() * 0.28;
  p.drawEllipse(QPointF(r.left() + r.width() * 0.72, r.top() + r.height() * 0.3), s / 2, s / 2);
  QPainterPath hill;
  hill.moveTo(r.left(), r.bottom());
  hill.lineTo(r.left(), r.top() + r.height() * 0.7);
  hill.cubicTo(r.left() + r.width() * 0.3, r.top() + r.height() * 0.35, r.left() + r.width() * 0.6,
               r.top() + r.height() * 0.75, r.right(), r.top() + r.height() * 0.6);
  hill.lineTo(r.right(), r.bottom());
  hill.closeSubpath();
  p.setBrush(Green);
  p.drawPath(hill);
  p.restore();
  p.setPen(QPen(Ink, 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);
}

// The mouse pointer, its tip at (x, y).
void DrawPointer(QPainter& p, qreal x, qreal y) {
  // The first point is the hot spot and the others are offsets from it; drawPolygon joins the last
  // point back to the first.
  const QPointF arrow[] = {
      {x, y}, {x, y + 16}, {x + 4, y + 12}, {x + 7, y + 18}, {x + 9.5, y + 17}, {x + 6.5, y + 11}, {x + 11, y + 11}};
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawPolygon(arrow, 7);
}

// One row of the layers palette: a small thumbnail and the layer's name.
void DrawLayerRow(QPainter& p, const QRectF& r, const QColor& thumb, const char* name, bool selected) {
  p.setPen(QPen(QColor(150, 155, 165), 1));
  p.setBrush(selected ? QColor(50, 100, 190) : Paper);
  p.drawRect(r);
  p.setPen(QPen(Ink, 1));
  p.setBrush(thumb);
  // The thumbnail is a square with a margin of 3. In a row 22 high it is 16 wide and ends at 19,
  // and the name starts at 24.
  p.drawRect(QRectF(r.left() + 3, r.top() + 3, r.height() - 6, r.height() - 6));
  p.setPen(selected ? Qt::white : Ink);
  p.setFont(PixelFont("Arial", 11));
  p.drawText(r.adjusted(r.height() + 2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromLatin1(name));
}

// Ctrl keeps the shapes square and round; Shift draws them out from the centre.
void DrawSquareAndCircle(QPainter& p) {
  DrawKey(p, QRectF(16, 4, 32, 17), "Ctrl");
  DrawKey(p, QRectF(80, 4, 34, 17), "Shift");
  p.setPen(QPen(Blue, 2));
  p.setBrush(Light);
  p.drawRect(QRectF(12, 30, 40, 40));
  const QPointF centre(97, 52);
  p.drawEllipse(centre, 23, 23);
  p.setPen(QPen(Red, 1.5));
  p.drawLine(centre - QPointF(6, 0), centre + QPointF(6, 0));
  p.drawLine(centre - QPointF(0, 6), centre + QPointF(0, 6));
  p.setPen(QPen(Red, 1.2, Qt::DashLine));
  // The line is about 22.6 long, so it ends just inside the circle's radius of 23 and reads as a
  // radius drawn from the centre.
  p.drawLine(centre, centre + QPointF(16, 16));
}

// Two layer sheets, the upper one half clear, and the intensity box that sets it.
void DrawLayerOpacity(QPainter& p) {
  p.setPen(QPen(Ink, 1.2));
  p.setBrush(Blue);
  p.drawRect(QRectF(8, 38, 60, 44));
  QColor upper = Red;
  // An alpha of 120 out of 255 is about 47 percent, close to the 50 shown in the box.
  upper.setAlpha(120);
  p.setBrush(upper);
  p.drawRect(QRectF(26, 12, 60, 44));
  const QRectF box(92, 36, 38, 20);
  p.setPen(QPen(Ink, 1));
  p.setBrush(Qt::white);
  p.drawRect(box);
  p.setFont(PixelFont("Arial", 11, true));
  // The 9 pixels taken off on the right are left for the two arrows, so the number is centred in
  // the rest.
  p.drawText(box.adjusted(0, 0, -9, 0), Qt::AlignCenter, QStringLiteral("50"));
  p.setBrush(Ink);
  // Both arrows are placed around this point, which is (125, 46) here: the upper one points to y
  // 40 and the lower one to y 52.
  const qreal ax = box.right() - 5, ay = box.center().y();
  const QPointF up[] = {{ax - 3, ay - 2}, {ax + 3, ay - 2}, {ax, ay - 6}};
  const QPointF down[] = {{ax - 3, ay + 2}, {ax + 3, ay + 2}, {ax, ay + 6}};
  p.drawPolygon(up, 3);
  p.drawPolygon(down, 3);
  p.setFont(PixelFont("Arial", 10));
  p.drawText(QRectF(88, 58, 46, 14), Qt::AlignCenter, QStringLiteral("Intensity"));
}

// A layer's name being typed over in the layers palette.
void DrawRenameLayer(QPainter& p) {
  DrawLayerRow(p, QRectF(8, 10, 118, 22), Blue, "Layer 2", false);
  // The name is left empty because the edit box is drawn over its place. The box starts at 32,
  // which is just where DrawLayerRow would begin the text: 8 + 22 + 2.
  DrawLayerRow(p, QRectF(8, 32, 118, 22), Yellow, "", true);
  DrawLayerRow(p, QRectF(8, 54, 118, 22), Green, "Background", false);
  const QRectF edit(32, 35, 80, 16);
  p.setPen(QPen(Ink, 1));
  p.setBrush(Qt::white);
  p.drawRect(edit);
  p.setFont(PixelFont("Arial", 11));
  p.drawText(edit.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Sky"));
  // The caret's place is measured with the painter's current font, one pixel past the end of the
  // text, so it stays right when another font is substituted.
  const qreal caret = edit.left() + 4 + QFontMetricsF(p.font()).horizontalAdvance(QStringLiteral("Sky"));
  p.setPen(QPen(Qt::black, 1.2));
  p.drawLine(QPointF(caret, edit.top() + 3), QPointF(caret, edit.bottom() - 3));
  DrawPointer(p, 96, 46);
}

// A mouse with its right button pressed, and the stroke it paints in the right colour.
void DrawRightButton(QPainter& p) {
  p.setPen(QPen(Ink, 1.5));
  p.setBrush(Qt::NoBrush);
  QPainterPath cord;
  cord.moveTo(34, 16);
  cord.cubicTo(34, 6, 50, 10, 52, 2);
  p.drawPath(cord);
  const QRectF body(14, 16, 40, 64);
  p.setBrush(Paper);
  p.drawRoundedRect(body, 18, 20);
  QPainterPath right;
  right.moveTo(34, 16);
  // The rectangle is twice the body's corner radii of 18 and 20, so the arc follows the rounded
  // corner exactly. It starts at the top, at 90 degrees, and the negative sweep runs clockwise to
  // the right side.
  right.arcTo(QRectF(body.right() - 36, body.top(), 36, 40), 90, -90);
  right.lineTo(body.right(), 40);
  right.lineTo(34, 40);
  right.closeSubpath();
  p.setBrush(Red);
  p.drawPath(right);
  // Drawn after the red area so that the seams between the buttons lie on top of it.
  p.drawLine(QPointF(14, 40), QPointF(54, 40));
  p.drawLine(QPointF(34, 16), QPointF(34, 40));
  QPainterPath stroke;
  stroke.moveTo(66, 70);
  stroke.cubicTo(80, 30, 96, 84, 108, 44);
  stroke.quadTo(114, 26, 126, 24);
  p.setPen(QPen(Red, 6, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(stroke);
  // The colour bar's pair: the left colour behind, the right one in front.
  p.setPen(QPen(Ink, 1));
  p.setBrush(Qt::black);
  p.drawRect(QRectF(96, 62, 16, 16));
  p.setBrush(Red);
  p.drawRect(QRectF(106, 72, 16, 16));
}

// The undo arrow and its keys.
void DrawUndo(QPainter& p) {
  QPainterPath arrow;
  arrow.moveTo(100, 56);
  // The curve ends at (42, 34), inside the triangle drawn next, so the head hides the round end of
  // the line.
  arrow.cubicTo(104, 20, 60, 12, 42, 34);
  p.setPen(QPen(Blue, 7, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(arrow);
  const QPointF head[] = {{28, 50}, {30, 22}, {54, 38}};
  p.setPen(Qt::NoPen);
  p.setBrush(Blue);
  p.drawPolygon(head, 3);
  DrawKey(p, QRectF(24, 66, 40, 20), "Ctrl");
  p.setPen(Ink);
  p.setFont(PixelFont("Arial", 14, true));
  p.drawText(QRectF(64, 66, 14, 20), Qt::AlignCenter, QStringLiteral("+"));
  DrawKey(p, QRectF(78, 66, 26, 20), "Z");
}

// A layered file: its sheets kept one on another.
void DrawLayerFile(QPainter& p) {
  const QColor sheets[] = {Green, Yellow, Blue};
  // The sheets are painted from back to front, each 14 to the right and 10 below the one before.
  // The last ends at y 66, just above the file type at 68.
  for (int i = 0; i < 3; ++i) {
    const QRectF sheet(22 + i * 14, 6 + i * 10, 62, 40);
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Paper);
    p.drawRect(sheet);
    p.setPen(Qt::NoPen);
    p.setBrush(sheets[i]);
    p.drawRect(sheet.adjusted(4, 4, -4, -4));
  }
  p.setPen(Ink);
  p.setFont(PixelFont("Arial", 17, true));
  p.drawText(QRectF(0, 68, 134, 22), Qt::AlignCenter, QStringLiteral(".BRML"));
}

// A shape on the checkerboard that stands for transparent pixels, and the file type.
void DrawTransparentGif(QPainter& p) {
  const QRectF board(8, 10, 80, 72);
  // Ten by nine squares of 8 pixels fill the board of 80 by 72 exactly.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 10; ++x) {
      p.fillRect(QRectF(board.left() + x * 8, board.top() + y * 8, 8, 8),
                 (x + y) % 2 ? QColor(200, 200, 200) : QColor(255, 255, 255));
    }
  p.setPen(QPen(Ink, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(board);
  QPainterPath star;
  // Ten corners, 36 degrees apart, alternate between radius 30 and 13 to make five points. The
  // first is straight up at (48, 18); the sine is subtracted because y grows downwards.
  for (int i = 0; i < 10; ++i) {
    const qreal r = i % 2 ? 13 : 30;
    const qreal a = std::numbers::pi / 2 + i * std::numbers::pi / 5;
    const QPointF pt(48 + r * std::cos(a), 48 - r * std::sin(a));
    if (i == 0)
      star.moveTo(pt);
    else
      star.lineTo(pt);
  }
  star.closeSubpath();
  p.setPen(QPen(QColor(170, 80, 10), 1.5));
  p.setBrush(QColor(250, 140, 30));
  p.drawPath(star);
  const QRectF tag(94, 34, 36, 22);
  p.setPen(QPen(Ink, 1.2));
  p.setBrush(Yellow);
  p.drawRoundedRect(tag, 4, 4);
  p.setFont(PixelFont("Arial", 13, true));
  p.drawText(tag, Qt::AlignCenter, QStringLiteral("GIF"));
}

// A blob of close colours filled at once, and the bucket pouring it.
void DrawToleranceFill(QPainter& p) {
  QPainterPath blob;
  // The last of the four curves returns to this start point, so the outline closes without a
  // further line.
  blob.moveTo(12, 62);
  blob.cubicTo(8, 40, 40, 34, 56, 42);
  blob.cubicTo(72, 50, 98, 44, 96, 66);
  blob.cubicTo(94, 88, 60, 80, 44, 84);
  blob.cubicTo(26, 88, 14, 80, 12, 62);
  p.setPen(QPen(Ink, 1.5));
  p.setBrush(Green);
  p.drawPath(blob);
  p.setPen(QPen(Paper, 1.2));
  for (int i = 0; i < 3; ++i) p.drawLine(QPointF(28 + i * 18, 60 + i * 3), QPointF(36 + i * 18, 56 + i * 3));
  p.save();
  // The bucket is drawn around its own origin and then tilted; a negative angle turns
  // anticlockwise on screen, towards the blob. The saved state keeps the tilt from affecting what
  // follows.
  p.translate(102, 26);
  p.rotate(-35);
  p.setPen(QPen(Ink, 1.5));
  p.setBrush(Qt::NoBrush);
  // QPainter measures arcs in sixteenths of a degree, so this is the upper half circle of the
  // handle.
  p.drawArc(QRectF(-14, -24, 28, 28), 0, 180 * 16);
  const QPointF bucket[] = {{-16, -10}, {16, -10}, {12, 20}, {-12, 20}};
  p.setBrush(QColor(170, 175, 185));
  p.drawPolygon(bucket, 4);
  p.setBrush(Green);
  p.drawEllipse(QRectF(-16, -14, 32, 8));
  p.restore();
  QPainterPath pour;
  // These are picture coordinates again, after the restore. The tilted left corner of the rim lies
  // near (83, 27), so the stream seems to leave the bucket there.
  pour.moveTo(82, 24);
  pour.cubicTo(72, 26, 68, 36, 70, 50);
  p.setPen(QPen(Green, 4, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(pour);
}

// An effect's preview: the picture as it is on the left, with the effect on the right.
void DrawEffectPreview(QPainter& p) {
  const QRect frame(10, 6, 114, 66);
  // The scene is painted into an image of its own because its right half has to be changed pixel
  // by pixel before it is shown.
  QImage scene(frame.size(), QImage::Format_ARGB32);
  scene.fill(Qt::transparent);
  {
    // The inner block ends this painter before the image is copied. The half-pixel inset puts the
    // one-pixel frame lines on pixel centres and inside the image.
    QPainter s(&scene);
    s.setRenderHint(QPainter::Antialiasing);
    DrawScene(s, QRectF(0.5, 0.5, frame.width() - 1, frame.height() - 1));
  }
  // The right half takes whatever the left half leaves, so an odd width would lose no column.
  QImage after = scene.copy(frame.width() / 2, 0, frame.width() - frame.width() / 2, frame.height());
  // Only the colours are inverted; the alpha channel stays as it was.
  after.invertPixels(QImage::InvertRgb);
  p.drawImage(frame.topLeft(), scene.copy(0, 0, frame.width() / 2, frame.height()));
  p.drawImage(frame.left() + frame.width() / 2, frame.top(), after);
  p.setPen(QPen(Qt::white, 2));
  p.drawLine(frame.left() + frame.width() / 2, frame.top(), frame.left() + frame.width() / 2, frame.bottom());
  p.setPen(QPen(Ink, 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5));
  p.setFont(PixelFont("Arial", 11, true));
  p.drawText(QRectF(frame.left(), 74, frame.width() / 2, 16), Qt::AlignCenter, QStringLiteral("Before"));
  p.drawText(QRectF(frame.left() + frame.width() / 2, 74, frame.width() / 2, 16), Qt::AlignCenter,
             QStringLiteral("After"));
}

// A film strip of three frames, a ball bouncing through them, and each frame's delay.
void DrawFilmStrip(QPainter& p) {
  const QRectF strip(4, 8, 126, 58);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 40, 45));
  p.drawRect(strip);
  p.setBrush(Paper);
  for (int i = 0; i < 12; ++i) {
    // The holes are 10.3 apart, so the twelfth ends at about 126, inside the strip's right edge at
    // 130.
    p.drawRect(QRectF(8 + i * 10.3, 11, 5, 4));
    p.drawRect(QRectF(8 + i * 10.3, 59, 5, 4));
  }
  const qreal heights[] = {24, 42, 30};
  const char* const delays[] = {"0.1 s", "0.2 s", "0.5 s"};
  for (int i = 0; i < 3; ++i) {
    const QRectF frame(9 + i * 41, 19, 35, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(Light);
    p.drawRect(frame);
    p.setBrush(Red);
    // The height places the ball within its frame. In the second one the centre is at 49, so with
    // a radius of 6 the ball just touches the frame's bottom at 55.
    p.drawEllipse(QPointF(frame.center().x(), frame.top() + heights[i] - 12), 6, 6);
    p.setPen(Ink);
    p.setFont(PixelFont("Arial", 11, true));
    // Each label is 3 wider than its frame on both sides, which makes it 41 wide. That equals the
    // distance between frames, so neighbours meet without overlapping.
    p.drawText(QRectF(frame.left() - 3, 70, frame.width() + 6, 16), Qt::AlignCenter, QString::fromLatin1(delays[i]));
  }
}

// Red, green and blue laid together: where they overlap they add up, to white in the middle.
void DrawChannels(QPainter& p) {
  // This mode adds the colour values instead of covering: red and green give yellow, and all three
  // give white. The normal mode is set again at the end because the painter belongs to the caller.
  p.setCompositionMode(QPainter::CompositionMode_Plus);
  p.setPen(Qt::NoPen);
  const struct {
    QPointF centre;
    QColor colour;
  } circles[] = {{{52, 34}, QColor(255, 0, 0)}, {{82, 34}, QColor(0, 255, 0)}, {{67, 60}, QColor(0, 0, 255)}};
  for (const auto& c : circles) {
    p.setBrush(c.colour);
    p.drawEllipse(c.centre, 27, 27);
  }
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The letter A as a polygon object, with a handle on each of its points.
void DrawPolygonText(QPainter& p) {
  const QPointF outer[] = {{32, 84}, {58, 8}, {76, 8}, {102, 84}, {86, 84}, {80, 66}, {54, 66}, {48, 84}};
  const QPointF inner[] = {{59, 53}, {75, 53}, {67, 30}};
  QPainterPath letter;
  // Both outlines go into one path, whose default odd-even rule leaves the inner triangle
  // unfilled. addPolygon does not close its outline, so each is closed explicitly to get its last
  // edge.
  letter.addPolygon(QPolygonF(QList<QPointF>(std::begin(outer), std::end(outer))));
  letter.closeSubpath();
  letter.addPolygon(QPolygonF(QList<QPointF>(std::begin(inner), std::end(inner))));
  letter.closeSubpath();
  p.setPen(QPen(Blue, 1.5));
  p.setBrush(Light);
  p.drawPath(letter);
  p.setPen(QPen(Ink, 1));
  p.setBrush(Qt::white);
  for (const QPointF& pt : outer) p.drawRect(QRectF(pt.x() - 3, pt.y() - 3, 6, 6));
  for (const QPointF& pt : inner) p.drawRect(QRectF(pt.x() - 3, pt.y() - 3, 6, 6));
}

// The magnifier over a point: the pixels around it seen large through the lens.
void DrawMagnifier(QPainter& p) {
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x)
      if ((x * 3 + y * 5) % 4 == 0) p.fillRect(QRectF(8 + x * 4, 54 + y * 4, 2, 2), QColor(120, 130, 150));
  // The red dot stands at column 4 and row 3, the middle of the nine by seven grid: 8 + 16 and 54
  // + 12.
  p.fillRect(QRectF(24, 66, 2, 2), Red);
  const QPointF centre(66, 38);
  const qreal radius = 28;
  p.save();
  QPainterPath lens;
  lens.addEllipse(centre, radius, radius);
  // The seven by seven cells cover 70 pixels in each direction but the lens is only 56 across, so
  // the clip cuts them to the circle.
  p.setClipPath(lens);
  p.fillRect(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), Paper);
  for (int y = -3; y <= 3; ++y)
    for (int x = -3; x <= 3; ++x) {
      const QRectF cell(centre.x() - 5 + x * 10, centre.y() - 5 + y * 10, 10, 10);
      if (x == 0 && y == 0)
        p.fillRect(cell, Red);
      else if (((x + 3) * 3 + (y + 3) * 5) % 4 == 0)
        p.fillRect(cell, QColor(120, 130, 150));
      p.setPen(QPen(QColor(210, 210, 215), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRect(cell);
    }
  p.restore();
  p.setPen(QPen(Ink, 5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Drawn after the restore so that the thick rim is not clipped, and covers the edge of the
  // cells.
  p.drawEllipse(centre, radius, radius);
  p.setPen(QPen(Ink, 9, Qt::SolidLine, Qt::RoundCap));
  // The handle runs along the diagonal. Its start is about 33 from the centre, just beyond the
  // rim's outer edge at 30.5, and its thick round end closes the gap.
  p.drawLine(centre + QPointF(radius * 0.72 + 3, radius * 0.72 + 3), centre + QPointF(radius + 20, radius + 20));
  p.setPen(QPen(Ink, 2));
  p.setBrush(Paper);
  p.drawEllipse(QPointF(110, 14), 9, 9);
  p.drawLine(QPointF(105, 14), QPointF(115, 14));
  p.drawLine(QPointF(110, 9), QPointF(110, 19));
}

// An album: three pictures and the play button that shows them one after another.
void DrawAlbum(QPainter& p) {
  for (int i = 0; i < 3; ++i) {
    p.save();
    // Moving the origin to the card's centre before turning makes each card turn about itself. The
    // tilts are -8, 0 and 8 degrees, and the middle card hangs 6 lower.
    p.translate(26 + i * 40, 26 + (i % 2) * 6);
    p.rotate(-8 + i * 8);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(-20, -16, 40, 32));
    DrawScene(p, QRectF(-17, -13, 34, 26));
    p.restore();
  }
  const QPointF centre(67, 68);
  p.setPen(QPen(Ink, 1.5));
  p.setBrush(Green);
  p.drawEllipse(centre, 19, 19);
  // The triangle reaches further right than left, which puts its centre of gravity almost on the
  // centre of the button, so it looks centred.
  const QPointF play[] = {centre + QPointF(-6, -10), centre + QPointF(-6, 10), centre + QPointF(11, 0)};
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPolygon(play, 3);
}

// A layer's mask over its picture: what the mask hides is tinted, what it shows is clear.
void DrawMask(QPainter& p) {
  const QRectF picture(12, 8, 110, 76);
  DrawScene(p, picture);
  QPainterPath hidden;
  hidden.addRect(picture);
  QPainterPath shown;
  shown.addEllipse(QPointF(58, 46), 32, 26);
  // Cutting the ellipse out of the rectangle lets one fill tint only the hidden part. The tint is
  // partly transparent, so the scene remains visible beneath it.
  hidden = hidden.subtracted(shown);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(220, 30, 30, 130));
  p.drawPath(hidden);
  p.setPen(QPen(Qt::white, 1.5, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shown);
}

// The layers palette with a pop-up menu opened on one of its rows.
void DrawLayerMenu(QPainter& p) {
  DrawLayerRow(p, QRectF(4, 6, 96, 20), Blue, "Layer 2", false);
  DrawLayerRow(p, QRectF(4, 26, 96, 20), Yellow, "Sky", true);
  DrawLayerRow(p, QRectF(4, 46, 96, 20), Green, "Background", false);
  const QRectF menu(58, 38, 72, 52);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 70));
  // The shadow is painted before the menu, so only the 3 pixels on the right and below remain
  // visible; with them the drawing just fits into 134 by 93.
  p.drawRect(menu.translated(3, 3));
  p.setPen(QPen(Ink, 1));
  p.setBrush(QColor(245, 245, 245));
  p.drawRect(menu);
  const char* const items[] = {"Duplicate", "Merge down", "Delete"};
  p.setFont(PixelFont("Arial", 11));
  for (int i = 0; i < 3; ++i) {
    // Three items of 16 below a margin of 3 take 51 of the menu's 52 pixels.
    const QRectF item(menu.left() + 2, menu.top() + 3 + i * 16, menu.width() - 4, 16);
    if (i == 1) {
      p.fillRect(item, QColor(50, 100, 190));
      p.setPen(Qt::white);
    } else {
      p.setPen(Ink);
    }
    p.drawText(item.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromLatin1(items[i]));
  }
  DrawPointer(p, 58, 36);
}

using TTipPainter = void (*)(QPainter&);

// In tip order: each picture shows what its tip says.
const TTipPainter TipPainters[TipCount] = {
    DrawSquareAndCircle, DrawLayerOpacity,  DrawRenameLayer,   DrawRightButton, DrawUndo,     DrawLayerFile,
    DrawTransparentGif,  DrawToleranceFill, DrawEffectPreview, DrawFilmStrip,   DrawChannels, DrawPolygonText,
    DrawMagnifier,       DrawAlbum,         DrawMask,          DrawLayerMenu,
};

}  // namespace tipart

// Expects n from 0 to TipCount - 1 and does not check it. The ground stays transparent so that
// ShowTip can lay the picture over the memo's colour.
QImage TipPicture(int n) {
  QImage image(134, 93, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  tipart::TipPainters[n](p);
  return image;
}

QImage BulbPicture() {
  QImage image(33, 33, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(120, 100, 0));
  p.setBrush(QColor(255, 230, 60));
  p.drawEllipse(6, 2, 21, 21);
  p.setBrush(QColor(150, 150, 150));
  // The grey base starts at y 23, where the yellow circle ends.
  p.drawRect(11, 23, 11, 8);
  return image;
}

}  // namespace

// Creates the controls at fixed places, then fills the text list and the pictures, and only then
// calls FormCreate, which reads the first entry of both.
TTipform::TTipform(QWidget* parent) : QDialog(parent) {
  SetUpFixedDialog(this, "Tech Tips", 518, 262);
  Image1 = new TPictureBox(this);
  Image1->AutoSize = false;
  Image1->setGeometry(16, 12, 33, 33);
  Image1->SetPicture(BulbPicture());
  spSkinStdLabel1 = FormLabel(this, "Did you know...", 60, 20, 200, 20);
  spSkinStdLabel1->setFont(PixelFont("Arial", 16, true));
  spSkinMemo1 = new QPlainTextEdit(this);
  spSkinMemo1->setReadOnly(true);
  spSkinMemo1->setGeometry(16, 56, 180, 145);
  spSkinPanel1 = new QFrame(this);
  spSkinPanel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  spSkinPanel1->setGeometry(204, 56, 180, 145);
  Image2 = new TPictureBox(spSkinPanel1);
  Image2->AutoSize = false;
  Image2->setGeometry(19, 20, 141, 105);
  spSkinCheckRadioBox1 = new TSRCheckBox(this);
  spSkinCheckRadioBox1->SetCaption("Show Tips at Startup");
  spSkinCheckRadioBox1->setGeometry(16, 216, 200, 17);
  ListBox1 = new QListWidget(this);
  // The list is never shown here: it holds the texts by index for FormCreate and ShowTip.
  ListBox1->hide();
  for (const char* tip : TipTexts) ListBox1->addItem(QString::fromLatin1(tip));
  // All drawings are painted once and kept, so stepping through the tips only copies finished
  // pictures.
  for (int i = 0; i < TipCount; ++i) ImageList1.push_back(TipPicture(i));

  // The buttons form a column 87 wide that keeps 16 pixels from the right edge, so it starts at
  // 415.
  const int x = 518 - 87 - 16;
  BitBtn4 = FormButton(this, this, "Next Tip", 0, x, 56);
  QelBitBtn2 = FormButton(this, this, "Last Tip", 0, x, 88);
  spSkinButton1 = FormButton(this, this, " Assistant...", 0, x, 120);
  spSkinButton1->hide();
  QelBitBtn1 = FormButton(this, this, "OK", 1, x, 176);
  QelBitBtn1->setDefault(true);
  QelBitBtn3 = FormButton(this, this, "&Help", 0, x, 208);
  QObject::connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  QObject::connect(QelBitBtn2, &QPushButton::clicked, this, [this] { QelBitBtn2Click(); });
  QObject::connect(QelBitBtn3, &QPushButton::clicked, this, [this] { QelBitBtn3Click(); });
  FormCreate();
}

void TTipform::FormCreate() {
  TipIndex = 0;
  spSkinMemo1->setPlainText(ListBox1->item(0)->text());
  // The bitmap takes the list's picture size.
  Image2->SetPicture(ImageList1[0]);
}

// Brings text and picture in line with TipIndex, which the callers have already wrapped into
// range. Call it after each change of the index.
void TTipform::ShowTip() {
  spSkinMemo1->setPlainText(ListBox1->item(TipIndex)->text());
  QImage bitmap(134, 93, QImage::Format_RGB32);
  // The bitmap has no transparency, so it is filled with the skin's memo colour first and the
  // drawing then blends into the same ground as the text beside it.
  bitmap.fill(QColorFromTColor(MainServices().SkinMemoColor()));
  QPainter p(&bitmap);
  p.drawImage(0, 0, ImageList1[size_t(TipIndex)]);
  // Painting must be finished before the bitmap is handed on.
  p.end();
  Image2->SetPicture(bitmap);
  Image2->update();
}

void TTipform::BitBtn4Click() {
  // Past the end it starts again at the first: with 16 tips, 15 is followed by 0.
  TipIndex = TipIndex + 1 >= TipCount ? 0 : TipIndex + 1;
  ShowTip();
}

// Steps to the tip before the current one, not to the end of the list; only from 0 does it wrap to
// the final tip.
void TTipform::QelBitBtn2Click() {
  TipIndex = TipIndex - 1 < 0 ? TipCount - 1 : TipIndex - 1;
  ShowTip();
}

void TTipform::QelBitBtn3Click() { ApplicationHelpContext(3300); }

// Escape without modifiers goes back one tip. The early return matters, because QDialog would
// otherwise close the window on that key; all other keys keep their usual effect.
void TTipform::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    QelBitBtn2Click();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace brm
