/*
 * Computes where a ruler's ticks, labels and half marks fall, and paints rulers and their corner
 * piece into cached pictures. RulerMarks does the arithmetic without touching a widget;
 * TRsRuler::Paint turns its result into lines and text for the four directions. Property changes
 * mark the picture dirty, and the next paint event rebuilds it between StartPicture and
 * FinishPicture. The hair line bypasses that cycle: it is inverted straight into the finished
 * picture, so removing it relies on the same position and geometry being used again, and a rebuild
 * resets the position to -1.
 */
#include "shared/controls/ruler.h"

#include <QPainter>
#include <cmath>
#include <cstdio>

#include "platform/sys_colors.h"

namespace brm {

namespace {

constexpr TCanvasColor kBlack = 0x000000;
constexpr TCanvasColor kSilver = 0xC0C0C0;
constexpr TCanvasColor kGray = 0x808080;
// Values with the top bit set are not plain RGB; NewPicture passes this one through ColorToRGB
// before splitting it into bytes.
constexpr TCanvasColor kRulerFace = TCanvasColor(0x8000000F);
constexpr TCanvasColor kWindow = TCanvasColor(0x80000005);
constexpr TCanvasColor kBtnShadow = TCanvasColor(0x80000010);
constexpr TCanvasColor kBtnHighlight = TCanvasColor(0x80000014);
constexpr TCanvasColor k3DDkShadow = TCanvasColor(0x80000015);
constexpr TCanvasColor k3DLight = TCanvasColor(0x80000016);

// The angle is in tenths of a degree: 900 is a quarter turn.
TCanvasFont RulerFont(int32_t angle) {
  TCanvasFont font;
  font.Name = "Tahoma";
  font.Height = 11;
  font.Angle = angle;
  return font;
}

// A one-pixel line of the brush colour: the rows or columns [x1, x2) x [y1, y2).
void Bar(TCanvas& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TCanvasColor color) {
  c.Brush.Style = bsSolid;
  c.Brush.Color = color;
  c.FillRect({x1, y1, x2, y2});
}

// The raised double edge of a button around the client area: light outside and white inside on
// the top and left, dark shadow outside and shadow inside on the bottom and right.
void DrawRaisedEdge(TCanvas& c, int32_t w, int32_t h) {
  const TCanvasColor outer[2] = {k3DLight, k3DDkShadow}, inner[2] = {kBtnHighlight, kBtnShadow};
  // The inner ring is skipped when nothing is left for it: a control 2 pixels wide gets the outer
  // ring alone.
  for (int32_t ring = 0; ring < 2 && w - 2 * ring > 0 && h - 2 * ring > 0; ++ring) {
    const TCanvasColor* colors = ring == 0 ? outer : inner;
    const int32_t l = ring, t = ring, r = w - ring, b = h - ring;
    // The dark sides take their full length and the light ones stop a pixel short, so the
    // top-right and bottom-left corners come out dark.
    Bar(c, l, b - 1, r, b, colors[1]);
    Bar(c, r - 1, t, r, b, colors[1]);
    Bar(c, l, t, r - 1, t + 1, colors[0]);
    Bar(c, l, t, l + 1, b - 1, colors[0]);
  }
}

void Line(TCanvas& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
}

// A picture of the widget's size cleared to the button face, and a canvas over it.
QImage NewPicture(const QWidget& widget) {
  // A null image tells StartPicture that there is nothing to draw on.
  if (widget.width() <= 0 || widget.height() <= 0) return QImage();
  QImage picture(widget.width(), widget.height(), QImage::Format_RGB32);
  const int32_t face = ColorToRGB(kRulerFace);
  // Colours from ColorToRGB hold red in the lowest byte, the reverse of the 0xRRGGBB pixels of the
  // picture.
  picture.fill(QColor(face & 0xFF, face >> 8 & 0xFF, face >> 16 & 0xFF));
  return picture;
}

// The canvas leaves alpha 0 where it drew; the picture shows opaque.
void MakeOpaque(QImage& picture) {
  for (int y = 0; y < picture.height(); ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) row[x] |= 0xFF000000u;
  }
}

// Format_RGB32 has four bytes a pixel and so no padding between rows, which lets the canvas treat
// the picture as one block of width x height pixels.
uint32_t* PictureBits(QImage& picture) { return reinterpret_cast<uint32_t*>(picture.bits()); }

// Self-inverting drawing of the hair line: inverting a rectangle, and a one-pixel line whose
// pixels become not (pen xor pixel).
void InvertRect(QImage& picture, int32_t l, int32_t t, int32_t r, int32_t b) {
  // Clipping lets callers pass positions outside the picture; a rectangle that ends up empty
  // changes nothing.
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, picture.width());
  b = std::min(b, picture.height());
  for (int32_t y = t; y < b; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
    // Alpha is left out of the inversion, so the pixel stays opaque.
    for (int32_t x = l; x < r; ++x) row[x] ^= 0x00FFFFFFu;
  }
}

void NotXorPixel(QImage& picture, int32_t x, int32_t y, TCanvasColor pen) {
  if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return;
  const uint32_t rgb = uint32_t(ColorToRGB(pen));
  const uint32_t pixel = (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);  // as stored: 0xRRGGBB
  uint32_t& p = reinterpret_cast<uint32_t*>(picture.scanLine(y))[x];
  // Applying this twice gives the pixel back: with a pen of 0x808080, white 0xFFFFFF becomes
  // 0x808080, and that becomes 0xFFFFFF again.
  p = (p & 0xFF000000u) | (~(pixel ^ p) & 0x00FFFFFFu);
}

}  // namespace

std::string RulerLabelText(double value) {
  char text[32];
  // Fifteen significant digits hide binary rounding, so 0.1 * 3 prints as 0.3, and %g drops
  // trailing zeros.
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

TRulerMarks RulerMarks(TRulerUnit units, int32_t scale, int32_t dpi, int32_t startPos, int32_t length,
                       double& unitFactor, bool everyOtherLabel) {
  TRulerMarks marks;
  const bool inch = units == ruInch;
  const bool zoomOut = IsZoomOutStep(scale);
  // One division each, so that whole-pixel steps come out whole: (DPI / 10) x Scale / 100, over
  // 2.54 unless in inches.
  double s = double(dpi) * scale / (inch ? 1000.0 : 2540.0);
  // Larger zooms make a step stand for a smaller part of the unit, which keeps the labels from
  // drifting far apart. In inches at 90 DPI, 100 percent gives 9 pixels a step, and 200 percent
  // gives 18 x 0.5 = 9 again. Above 1000 no branch applies, so the caller's earlier factor is
  // used.
  if (scale >= 1 && scale <= 125)
    unitFactor = 1.0;
  else if (scale >= 126 && scale <= 300)
    unitFactor = 0.5;
  else if (scale >= 301 && scale <= 400)
    unitFactor = 0.25;
  else if (scale >= 401 && scale <= 500)
    unitFactor = 0.2;
  else if (scale >= 501 && scale <= 1000)
    unitFactor = 0.1;
  s *= unitFactor;
  // Only the zoom-out steps 1 to 9 shrink the scale by tenths; from 10 up the scale is a
  // percentage (otherwise 10 gives no spacing and 11 to 50 a negative one).
  if (zoomOut) s = double(10 - scale) * dpi / (inch ? 100.0 : 254.0);  // (1 - Scale / 10) x DPI / 10
  marks.Spacing = s;

  // Walks the steps from startPos while the position is below the length. Steps wholly before
  // the visible part are skipped, keeping their numbering; a spacing of 0 or less (DPI of 0 or
  // below) draws nothing.
  auto walk = [&](double step, auto&& mark) {
    // Also keeps the loop below finite, since a step of 0 would never reach the length.
    if (!(step > 0) || !std::isfinite(step)) return;
    int64_t first = 0;
    const double reach = 256;  // labels centred on a step reach this far before it
    // With startPos -1000 and a step of 10 the walk begins at step 74, position -260, instead of
    // step 0.
    if (startPos < -reach) first = int64_t(std::floor((-double(startPos) - reach) / step));
    for (int64_t k = first;; ++k) {
      // Multiplying from the start, rather than adding the step repeatedly, keeps rounding errors
      // from piling up along the ruler.
      const double pos = startPos + double(k) * step;
      if (pos >= length) break;
      mark(k, int32_t(std::trunc(pos)));
    }
  };

  // A tick spans two label steps, so the long fifth tick falls on the tenth step, where a label
  // belongs. In pixel units at 100 percent that is 2 pixels a tick against 5 a label step, giving
  // long ticks at 10, 20, 30 and labels at 50, 100.
  const double tickStep = units == ruPixel ? (zoomOut ? 2.0 : scale / 100.0 * 2) : 2 * s;
  walk(tickStep, [&](int64_t k, int32_t pos) { marks.Ticks.push_back({pos, k % 5 == 0 ? 8 : 6}); });

  const double labelStep = units == ruPixel ? (zoomOut ? 5.0 : scale / 100.0 * 5) : s;
  bool firstLabel = true, showLabel = true;
  walk(labelStep, [&](int64_t i, int32_t pos) {
    if (firstLabel) {
      // The numbered units skipped before the first step walked turned the flag as many times.
      if (everyOtherLabel && i > 0) showLabel = ((i - 1) / 10) % 2 == 0;
      firstLabel = false;
    }
    if (i > 0 && i % 10 == 0) {
      // Step 0 is excluded above, so the origin carries no number.
      if (showLabel) {
        double value;
        if (units == ruPixel)
          value = zoomOut ? 5 * std::nearbyint(double(i) * 10 / (10 - scale)) : 5.0 * double(i);
        else
          value = double(i) * unitFactor / 10 * (units == ruMilli ? 10 : 1);
        marks.Labels.push_back({pos, RulerLabelText(value)});
      }
      if (everyOtherLabel) showLabel = !showLabel;
    } else if (i > 0 && i % 5 == 0 && !everyOtherLabel) {
      marks.HalfMarks.push_back(pos);
    }
  });
  return marks;
}

// ---------------------------------------------------------------------------------------------
// TPictureDrawnControl

void TPictureDrawnControl::Invalidate() {
  dirty_ = true;
  update();
}

void TPictureDrawnControl::paintEvent(QPaintEvent*) {
  // The size check catches a picture that no longer fits the widget even if dirty_ is clear.
  if (dirty_ || picture_.size() != size()) Paint();
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
}

void TPictureDrawnControl::resizeEvent(QResizeEvent*) { dirty_ = true; }

std::unique_ptr<TCanvas> TPictureDrawnControl::StartPicture() {
  // Cleared even when the control has no area; a later resize sets it again.
  dirty_ = false;
  picture_ = NewPicture(*this);
  if (picture_.isNull()) return nullptr;
  // The canvas writes directly into picture_'s memory, so picture_ must not be replaced or resized
  // while the canvas is in use.
  auto canvas = std::make_unique<TCanvas>(PictureBits(picture_), width(), height());
  if (!flat_) DrawRaisedEdge(*canvas, width(), height());
  return canvas;
}

void TPictureDrawnControl::FinishPicture() { MakeOpaque(picture_); }

// ---------------------------------------------------------------------------------------------
// TRsRuler

TRsRuler::TRsRuler(QWidget* parent)
    : TPictureDrawnControl(parent), font90_(RulerFont(900)), font270_(RulerFont(2700)), fontUpright_(RulerFont(0)) {
  SetColor(kRulerFace);
  resize(200, 33);
}

void TRsRuler::SetDirection(TRulerDir value) {
  if (value == direction_) return;
  const bool wasHorizontal = Horizontal();
  direction_ = value;
  // Swaps the sides when the ruler turns between horizontal and vertical, so 200 x 33 becomes 33 x
  // 200 and the thickness is kept.
  if (wasHorizontal != Horizontal()) resize(height(), width());
  Invalidate();
}

void TRsRuler::SetUnits(TRulerUnit value) { Store(units_, value); }

void TRsRuler::SetScale(int32_t value) {
  // Does not go through Store because values of 0 and below must be refused first.
  if (value == scale_ || value <= 0) return;
  scale_ = value;
  Invalidate();
}

void TRsRuler::SetStartPos(int32_t value) { Store(startPos_, value); }

void TRsRuler::SetDPI(int32_t value) { Store(dpi_, value); }

void TRsRuler::SetColor(TCanvasColor value) { Store(color_, value); }

void TRsRuler::SetHairLine(bool value) { Store(hairLine_, value); }

void TRsRuler::SetHairLineStyle(THairLineStyle value) { Store(hairLineStyle_, value); }

void TRsRuler::SetHairLinePos(int32_t value) {
  if (value == hairLinePos_) return;
  // Inverting again at the old position erases the line there, so this has to happen before
  // hairLinePos_ changes. If a rebuild is still pending, it discards both the line and the new
  // position.
  DrawHairLine(hairLinePos_);
  hairLinePos_ = value;
  DrawHairLine(hairLinePos_);
}

TRulerMarks TRsRuler::Marks() {
  // Not const, because RulerMarks updates unitFactor_. At 20 DPI and 100 percent a centimetre is
  // under 8 pixels wide, so there every second label is left out.
  return RulerMarks(units_, scale_, dpi_, startPos_, Length(), unitFactor_, dpi_ == 20 && units_ == ruCenti);
}

void TRsRuler::Paint() {
  // The new picture holds no hair line; keeping the old position would make the next move draw a
  // line there instead of erasing one.
  hairLinePos_ = -1;
  const std::unique_ptr<TCanvas> canvas = StartPicture();
  if (!canvas) return;
  TCanvas& c = *canvas;
  const int32_t w = width(), h = height();
  c.Font = fontUpright_;
  // Measured in the upright font before a turned one is selected. The strip and DrawHairLine both
  // depend on this height.
  zeroHeight_ = c.TextHeight("0");
  const int32_t t = zeroHeight_ + 6;
  TCanvasRect strip;
  switch (direction_) {
    // The strip starts 8 pixels from the edge that carries the ticks, leaving room for the longest
    // tick. With a text height of 13, t is 19 and a 33-pixel rdTop ruler fills rows 14 to 24.
    case rdTop: strip = {2, h - t, w - 2, h - 8}; break;
    case rdBottom: strip = {2, 8, w - 2, t}; break;
    case rdLeft:
      strip = {w - t, 2, w - 8, h - 2};
      c.Font = font90_;
      break;
    case rdRight:
      strip = {t, 2, 8, h - 2};
      c.Font = font270_;
      break;
  }
  // The right-hand strip is given right to left; the canvas fills it all the same, so that a
  // right-hand ruler shows its strip like the others.
  c.Brush.Style = bsSolid;
  c.Brush.Color = color_;
  c.FillRect(strip);
  c.Pen = TCanvasPen();
  if (Horizontal()) {
    c.Pen.Color = kSilver;
    Line(c, strip.Left, strip.Bottom, strip.Right, strip.Bottom);
    c.Pen.Color = kBlack;
    Line(c, strip.Left, strip.Top, strip.Right, strip.Top);
  } else {
    c.Pen.Color = kSilver;
    Line(c, strip.Right, strip.Top, strip.Right, strip.Bottom);
    c.Pen.Color = kBlack;
    Line(c, strip.Left, strip.Top, strip.Left, strip.Bottom);
  }

  const TRulerMarks marks = Marks();
  c.TransparentText = true;
  // Ticks grow inwards from the edge that rdTop has at the bottom, rdBottom at the top, rdLeft at
  // the right and rdRight at the left.
  for (const TRulerTick& tick : marks.Ticks) {
    const int32_t p = tick.Pos, len = tick.Length;
    switch (direction_) {
      case rdTop: Line(c, p, h - 1, p, h - len); break;
      case rdBottom: Line(c, p, 1, p, len); break;
      case rdLeft: Line(c, w - 1, p, w - len, p); break;
      case rdRight: Line(c, 1, p, len, p); break;
    }
  }
  for (const TRulerLabel& label : marks.Labels) {
    const TCanvasSize size = c.TextExtent(label.Text);
    const int32_t p = label.Pos, tw = size.cx, th = size.cy;
    // Labels are centred on the mark by half their length. Turned text starts from opposite ends:
    // 12 pixels long at p = 100, it starts at 106 and runs up for rdLeft, and starts at 94 and
    // runs down for rdRight.
    switch (direction_) {
      case rdTop: c.TextOut(p - tw / 2, h - th - 8, label.Text); break;
      case rdBottom: c.TextOut(p - tw / 2, 8, label.Text); break;
      case rdLeft: c.TextOut(w - th - 8, p + tw / 2, label.Text); break;
      case rdRight: c.TextOut(th + 8, p - tw / 2, label.Text); break;
    }
  }
  for (const int32_t p : marks.HalfMarks) {
    switch (direction_) {
      case rdTop: Line(c, p, h - 12, p, h - 16); break;
      case rdBottom: Line(c, p, 12, p, 16); break;
      case rdLeft: Line(c, w - 12, p, w - 16, p); break;
      case rdRight: Line(c, 12, p, 16, p); break;
    }
  }
  c.TransparentText = false;
  // Has to follow the last canvas call, as drawing leaves alpha 0 behind.
  FinishPicture();
}

void TRsRuler::DrawHairLine(int32_t pos) {
  // -1 means that no line is drawn. The position is still recorded by SetHairLinePos while the
  // line is switched off.
  if (!hairLine_ || pos == -1 || picture_.isNull()) return;
  const int32_t w = picture_.width(), h = picture_.height(), H = zeroHeight_;
  // hlsRect inverts the band from the ruler's start up to pos, and hlsLine a single row or column.
  // Both stay within the strip's area, whose size comes from the zeroHeight_ of the last paint.
  const bool rect = hairLineStyle_ == hlsRect;
  switch (direction_) {
    case rdTop:
      if (rect)
        InvertRect(picture_, 1, h - H - 7, pos, h - 8);
      else
        for (int32_t y = h - H - 7; y < h - 8; ++y) NotXorPixel(picture_, pos, y, kGray);
      break;
    case rdBottom:
      if (rect)
        InvertRect(picture_, 1, 8, pos, H + 7);
      else
        InvertRect(picture_, pos - 1, 8, pos, H + 6);
      break;
    case rdLeft:
      if (rect)
        InvertRect(picture_, w - H - 6, 1, w - 8, pos);
      else
        for (int32_t x = w - H - 6; x < w - 8; ++x) NotXorPixel(picture_, x, pos, kGray);
      break;
    case rdRight:
      if (rect)
        InvertRect(picture_, 8, 1, H + 6, pos);
      else
        InvertRect(picture_, 8, pos - 1, H + 6, pos);
      break;
  }
  // Schedules a repaint without setting dirty_, since a rebuild would wipe out the line just
  // drawn.
  update();
}

// ---------------------------------------------------------------------------------------------
// TRsRulerCorner

TRsRulerCorner::TRsRulerCorner(QWidget* parent) : TPictureDrawnControl(parent), color_(kWindow) { resize(24, 24); }

void TRsRulerCorner::SetPosition(TCornerPos value) { Store(position_, value); }

void TRsRulerCorner::SetColor(TCanvasColor value) { Store(color_, value); }

void TRsRulerCorner::SetUnits(TRulerUnit value) {
  // Assigned directly rather than through Store, because the text has to change along with the
  // unit.
  units_ = value;
  switch (value) {
    case ruCenti: unitText_ = "cm"; break;
    case ruMilli: unitText_ = "mm"; break;
    case ruInch: unitText_ = "in"; break;
    case ruPixel: unitText_ = "px"; break;
    default: unitText_.clear(); break;
  }
  Invalidate();
}

void TRsRulerCorner::Paint() {
  const std::unique_ptr<TCanvas> canvas = StartPicture();
  if (!canvas) return;
  TCanvas& c = *canvas;
  const int32_t w = width(), h = height();
  c.Font = RulerFont(0);
  c.TransparentText = true;
  const int32_t zero = c.TextHeight("0");
  // Same thickness as a ruler's strip, text height plus 6, so that the corner's bands line up with
  // those of the rulers beside it.
  const int32_t a = zero + 6, tw = c.TextWidth(unitText_), centre = (zero + 4 - tw) / 2;
  auto fill = [&](int32_t l, int32_t t, int32_t r, int32_t b) { Bar(c, l, t, r, b, color_); };
  switch (position_) {
    case cpLeftTop:
      // Two overlapping bars form an L, one continuing the strip of the horizontal ruler and the
      // other that of the vertical one. The other corners mirror this.
      fill(w - a, h - a, w, h - 8);
      fill(w - a, h - a, w - 8, h);
      c.Pen.Color = kSilver;
      // Silver follows the inner bend of the L and black the outer one, matching the line colours
      // of the rdTop and rdLeft strips.
      c.MoveTo(w, h - 8);
      c.LineTo(w - 8, h - 8);
      c.LineTo(w - 8, h);
      c.Pen.Color = kBlack;
      c.MoveTo(w, h - a);
      c.LineTo(w - a, h - a);
      c.LineTo(w - a, h);
      // Centres the text in the square where the bars cross. With w = 24, a = 19 and a text width
      // of 12, centre is 2 and the text starts at x = 8.
      c.TextOut(w + centre - a + 1, h - a, unitText_);
      break;
    case cpRightTop:
      fill(2, h - a, a, h - 8);
      fill(8, h - a, a, h - 2);
      c.TextOut((a - tw) / 2 + 2, h - a, unitText_);
      break;
    case cpLeftBottom:
      fill(w - a, 8, w - 2, a);
      fill(w - a, 2, w - 8, a);
      c.TextOut(w + centre - a + 1, 8, unitText_);
      break;
    case cpRightBottom:
      fill(2, 8, a, a);
      fill(8, 2, a, a);
      c.TextOut((a - tw) / 2 + 2, 8, unitText_);
      break;
  }
  FinishPicture();
}

}  // namespace brm
