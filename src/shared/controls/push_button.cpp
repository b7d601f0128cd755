/*
 * Draws a push button and tracks its pressed state. The mouse handlers set the pressed flag and
 * ask for a repaint, and painting reads that flag to swap bevel colours, turn gradients round and
 * move the content. A paint goes from the back to the front: figure with its fill or pattern,
 * gradient and bevel of the look, glyph, icon, caption. The layers share one content box, which
 * the icon step narrows so that the caption lands beside or below the icon; their order therefore
 * matters. The stripe gradient and the shortcut text are free functions that need no button.
 */
#include "shared/controls/push_button.h"

#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "raster/palette.h"
#include "shared/controls/scroll_box.h"
#include "shared/controls/shape.h"
#include "shared/shared_routines.h"

namespace brm {

using S = TBtnStyle;

// The low byte picks the key name and the high bits add the prefixes in the fixed order Shift,
// Ctrl, Alt. For example 0x4070 gives "Ctrl+F1".
std::string ShortCutToText(TShortCut shortCut) {
  const uint16_t key = shortCut & 0xFF;
  std::string name;
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
    name = std::string(1, char(key));
  } else if (key >= 0x70 && key <= 0x87) {
    // 0x70 gives F1 and 0x87 gives F24.
    name = "F" + std::to_string(key - 0x6F);
  } else {
    static const struct {
      uint16_t key;
      const char* name;
    } names[] = {{0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
                 {0x21, "PgUp"}, {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
                 {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"}};
    for (const auto& n : names)
      if (n.key == key) name = n.name;
  }
  // A key without a name yields an empty text even when modifier bits are set, so no dangling
  // "Ctrl+" comes out; DrawCaption takes the empty text as "no shortcut to show".
  if (name.empty()) return "";
  std::string text;
  if (shortCut & scShift) text += "Shift+";
  if (shortCut & scCtrl) text += "Ctrl+";
  if (shortCut & scAlt) text += "Alt+";
  return text + name;
}

TMVButton::TMVButton(QWidget* parent) : TQelGraphicControl(parent) { resize(65, 65); }

bool TMVButton::EllipseLook() const {
  return btnStyle_ == S::mv3DEllipse || btnStyle_ == S::mvDoubleEllipse || btnStyle_ == S::mvEllipse ||
         btnStyle_ == S::mvGrad3DEllipse || btnStyle_ == S::mvGradDoubleEllipse;
}

void TMVButton::SetIcon(const TBitmap32& icon) {
  icon_.Assign(&icon);
  showIcon_ = true;
  update();
}

// Setting the same name again does nothing: the file is not read a second time and the icon is not
// switched back on. The suffix test is case-sensitive, and an ".ANI" name leaves the present icon
// pixels as they are.
void TMVButton::SetAniIcon(const std::string& fileName) {
  if (fileName == aniIcon_) return;
  aniIcon_ = fileName;
  const bool animated = fileName.size() >= 4 && fileName.compare(fileName.size() - 4, 4, ".ANI") == 0;
  if (!animated) {
    QImage image(QString::fromStdString(fileName));  // a missing or unreadable file: an empty icon
    if (image.isNull())
      icon_.SetSize(0, 0);
    else
      icon_.Assign(image);
  }
  showIcon_ = true;
  update();
}

void TMVButton::SetShowCursor(bool value) {
  if (showCursor_ == value) return;
  showCursor_ = value;
  cursor_ = value ? 20 : 0;
}

// Spreads the colour change over Bottom rows. Each channel gets a whole step per row, rounded up,
// so the change would finish early; the surplus is used up by letting the first k rows move the
// colour only every second time. With Bottom 100 and a channel difference of 80, step is 1, C is
// 80 and k is 40: 20 moves in the first 40 rows and 60 in the other 60 make the 80 needed.
void DrawStripeGradient(TCanvas& c, TCanvasColor from, TCanvasColor to, bool dither, bool Reverse, int32_t Left,
                        int32_t Top, int32_t Right, int32_t Bottom) {
  auto channels = [](TCanvasColor col, int32_t out[3]) {
    // On palette screens the low byte of the colour is an index into the palette. Red is the
    // lowest byte, the same order in which the row colour is packed again below.
    int32_t v = ScreenColorCount() > 256 ? ColorToRGB(col) : PaletteIndexColor(col & 0xFF);
    out[0] = v & 0xFF, out[1] = (v >> 8) & 0xFF, out[2] = (v >> 16) & 0xFF;
  };
  int32_t ch[3], end[3], step[3] = {0, 0, 0};
  channels(from, ch);
  channels(to, end);
  int32_t C = 0, M = 0;
  for (int i = 0; i < 3; ++i) {
    int32_t d = std::abs(ch[i] - end[i]);
    // The test guards the division; a step left at 0 is skipped by the next line for the same
    // reason.
    if (Bottom > 0) step[i] = d / Bottom + 1;
    if (step[i] > 0) C = std::max(C, d / step[i]);
    M = std::max(M, d);
  }
  int32_t k = M != 0 ? 2 * (Bottom - C) : 0;
  c.Pen.Style = psClear;
  c.Brush = TCanvasBrush{};
  // The colour moves before the row is filled, so the first row is already one step away from
  // `from` when the two colours differ. A channel closer than one step is set to its end value,
  // which keeps it from swinging past it.
  auto row = [&](int32_t y) {
    if (k <= 0 || k % 2 == 0)
      for (int i = 0; i < 3; ++i) {
        if (std::abs(ch[i] - end[i]) <= step[i])
          ch[i] = end[i];
        else
          ch[i] += ch[i] < end[i] ? step[i] : -step[i];
        ch[i] = std::clamp(ch[i], 0, 255);
      }
    --k;
    TCanvasColor col = TCanvasColor(ch[0] | (ch[1] << 8) | (ch[2] << 16));
    if (ScreenColorCount() <= 256 && !dither) col = SnapToScreen(col);
    c.Brush.Color = col;
    int32_t yy = Reverse ? std::max(0, y) : std::min(Bottom, y);
    c.FillRect({Left, yy, Right, yy + 1});
  };
  if (Reverse)
    for (int32_t y = Bottom - 1; y >= Top; --y) row(y);
  else
    for (int32_t y = Top; y <= Bottom - 1; ++y) row(y);
}

void TMVButton::DrawGradient(bool Elliptic, bool Reverse, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  TCanvas& c = *Canvas();
  TRegion clip;
  if (Elliptic) {
    // The ellipse is inset equally on all sides of the control from Left and Top alone; Right and
    // Bottom only bound the rows. The clip has to be cleared afterwards, or the bevel and caption
    // drawn next would be cut to the ellipse.
    clip = TRegion::FromEllipse({Left, Top, width() - Left, height() - Top});
    c.SetClipRegion(clip);
  }
  DrawStripeGradient(c, color2_, color_, dither_, Reverse, Left, Top, Right, Bottom);
  if (Elliptic) c.ClearClip();
}

// The one offset x serves as both left and top. Looks without a figure of their own, the glyph
// look among them, get the plain rectangle; mvClear gets nothing.
void TMVButton::DrawLookFigure(TCanvas& c, int32_t x, int32_t w, int32_t h) {
  if (btnStyle_ == S::mvRoundRect)
    c.RoundRect(x, x, x + w, x + h, w / 4, h / 4);
  else if (EllipseLook())
    c.Ellipse(x, x, x + w, x + h);
  else if (btnStyle_ != S::mvClear)
    c.Rectangle(x, x, x + w, x + h);
}

void TMVButton::PatternFill(TCanvas& c, int32_t x, int32_t w, int32_t h) {
  if (!transparent_) {
    // Color2 on the pattern's white (1) pixels, Color on its black ones.
    c.Brush = PatternBrush(pattern_, color2_, color_);
    DrawLookFigure(c, x, w, h);
  } else {
    // Color on the pattern's black pixels inside the figure; the background elsewhere.
    FillTransparentPattern(Surface(), pattern_, color_, [&](TCanvas& a) { DrawLookFigure(a, x, w, h); });
  }
  // Leaves a clear brush and the button's pen behind, because Paint draws the same figure again
  // right after this call: that second pass must add only the outline and not cover the pattern.
  c.Brush = TCanvasBrush{};
  c.Brush.Style = bsClear;
  c.Pen = Pen;
  c.Pen.Color = penColor_;
  if (Pen.Width == 0) c.Pen.Style = psClear;
}

// Stretches the glyph to the box by picking the nearest source pixel: with a glyph 32 wide in a
// box 64 wide, offset 10 reads column 5. The 64-bit product keeps large sizes from overflowing.
void TMVButton::DrawGlyph(const TBitmap32& glyph, TCanvasRect box) {
  if (glyph.Empty()) return;
  TBitmap32& target = Surface().Bitmap();
  const int32_t bw = box.Right - box.Left, bh = box.Bottom - box.Top;
  if (bw <= 0 || bh <= 0) return;
  // The parent's surface is copied once and then reused for later paints. With a parent that is
  // not a scroll box the flag stays set and the next paint tries again.
  if (transparent_ && snapshotPending_) {
    if (auto* box = qobject_cast<TMVScrollBox*>(parentWidget())) {
      snapshot_.Assign(&box->Surface().Bitmap());
      snapshotPending_ = false;
    }
  }
  // The top left pixel names the see-through colour. Alpha is masked off here and in each pixel
  // read below, so the comparison looks at colour alone.
  const TColor32 key = glyph.GetPixel(0, 0) & 0x00FFFFFFu;
  for (int32_t y = std::max(0, box.Top); y < std::min(height(), box.Bottom); ++y)
    for (int32_t x = std::max(0, box.Left); x < std::min(width(), box.Right); ++x) {
      TColor32 p = glyph.GetPixel(int32_t(int64_t(x - box.Left) * glyph.Width() / bw),
                                  int32_t(int64_t(y - box.Top) * glyph.Height() / bh)) &
                   0x00FFFFFFu;
      // Without a snapshot a see-through pixel is left as the figure drawing made it.
      if (!transparent_ || p != key) {
        target.SetPixel(x, y, p);
      } else if (!snapshot_.Empty()) {  // the parent's picture under the button
        // The snapshot is in the parent's coordinates, hence the shift by the button's position;
        // `this->` is needed because the loop variables hide the methods.
        int32_t sx = this->x() + x, sy = this->y() + y;
        if (sx >= 0 && sy >= 0 && sx < snapshot_.Width() && sy < snapshot_.Height())
          target.SetPixel(x, y, snapshot_.GetPixel(sx, sy) & 0x00FFFFFFu);
      }
    }
}

// Draws the icon and takes its space out of the box, which the caller then hands to DrawCaption.
// Aligned left with box.Left 0, margin 6 and width 32, the icon stands at 6 and box.Left becomes
// 38, so the caption starts at 44. Centred, icon and text lines are treated as one block and
// box.Top moves to the icon's lower edge.
void TMVButton::PlaceIcon(TCanvas& c, TCanvasRect& box, int32_t lines, int32_t textHeight) {
  int32_t aw = icon_.Width(), ah = icon_.Height();
  // When both glyphs are set, a look other than the glyph look reserves room by the glyph's size,
  // while the pixels drawn still come from the icon.
  if (btnStyle_ != S::mvBitMap && !bitMapUp_.Empty() && !bitMapDown_.Empty())
    aw = bitMapUp_.Width(), ah = bitMapUp_.Height();
  const int32_t m = EllipseLook() ? 12 : 6;
  int32_t ix, iy;
  if (textAlign_ == mvLeft) {
    ix = box.Left + m;
    iy = (box.Bottom + box.Top) / 2 - icon_.Height() / 2;
    box.Left = box.Left + m + aw;
  } else if (textAlign_ == mvCenter) {
    int32_t top = (box.Bottom + box.Top) / 2 - (ah + lines * textHeight) / 2;
    ix = (box.Right + box.Left) / 2 - aw / 2;
    iy = top;
    box.Top = top + ah;
  } else {
    ix = box.Right - m - aw;
    iy = (box.Bottom + box.Top) / 2 - ah / 2;
    box.Right = ix;
  }
  // Has to run before the icon's pixels are written, or the copy would contain the icon. Once
  // filled, the bitmap is no longer empty and later paints skip this.
  if (bitMapDown_.Empty()) {  // the picture under the icon, kept as the pressed glyph
    bitMapDown_.SetSize(32, 32);
    bitMapDown_.Clear(0xFFFFFFFFu);
    bitMapDown_.Canvas()->CopyRect({0, 0, 32, 32}, c, {ix, iy, ix + 32, iy + 32});
  }
  TBitmap32& target = Surface().Bitmap();
  for (int32_t y = 0; y < icon_.Height(); ++y)
    for (int32_t x = 0; x < icon_.Width(); ++x) {
      TColor32 p = icon_.GetPixel(x, y);
      int32_t tx = ix + x, ty = iy + y;
      // Alpha is a plain on/off test at 128, without blending; the bounds test keeps an icon
      // larger than the button from writing outside it.
      if ((p >> 24) >= 128 && tx >= 0 && ty >= 0 && tx < width() && ty < height())
        target.SetPixel(tx, ty, p & 0x00FFFFFFu);
    }
}

namespace {
std::string WithoutFirstAmpersand(std::string s) {
  size_t i = s.find('&');
  if (i != std::string::npos) s.erase(i, 1);
  return s;
}
}  // namespace

// Splits the text at "~", so n tildes give n + 1 lines, and a trailing one gives an empty last
// line. Shortcut names hold no tilde, so the count agrees with the one Paint passes to PlaceIcon.
void TMVButton::DrawCaption(TCanvas& c, const TCanvasRect& box, bool iconShown) {
  std::string text = caption_;
  if (speedKeyOn_) {
    std::string key = ShortCutToText(speedKey_);
    if (!key.empty()) text = key + " = " + caption_;
  }
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i; (i = text.find('~', start)) != std::string::npos; start = i + 1)
    lines.push_back(text.substr(start, i - start));
  lines.push_back(text.substr(start));
  const int32_t n = int32_t(lines.size());
  c.Font = Font;
  const bool plain = btnStyle_ == S::mvClear || btnStyle_ == S::mvEllipse || btnStyle_ == S::mvRoundRect ||
                     btnStyle_ == S::mvRectangle || btnStyle_ == S::mvFrameBtn;
  // White text goes with the black fill that Paint gives these looks when pressed; mvClear has no
  // figure to fill and gets its black box behind each line below.
  if (pressed_ && plain) c.Font.Color = clWhiteColor;
  // A fixed sample with a tall and a descending letter gives the same line height whatever the
  // caption says.
  const int32_t th = c.TextHeight("Wg");
  int32_t top;
  if (textAlign_ == mvCenter)
    top = iconShown ? box.Top + 3 : (box.Bottom - box.Top) / 2 + box.Top - (n * th) / 2;
  else
    top = (box.Bottom + box.Top) / 2 - (n * th) / 2;
  const int32_t m = EllipseLook() ? 12 : 6;
  c.Brush.Style = bsClear;
  for (const std::string& line : lines) {
    // The width is measured without the first ampersand, while TextRect receives the line with it.
    int32_t lw = c.TextWidth(WithoutFirstAmpersand(line));
    int32_t left = textAlign_ == mvLeft     ? box.Left + m
                   : textAlign_ == mvCenter ? (box.Right + box.Left) / 2 - lw / 2
                                            : box.Right - m - lw;
    TCanvasRect r{left, top, left + lw, top + th};
    if (pressed_ && btnStyle_ == S::mvClear) {
      c.Brush = TCanvasBrush{};
      c.Brush.Color = clBlackColor;
      c.FillRect({r.Left - 2, r.Top, r.Right + 2, r.Bottom});
      c.Brush.Style = bsClear;
    }
    // Paint does not shift the content box of the glyph look when pressed, so its text is moved
    // here instead.
    if (pressed_ && btnStyle_ == S::mvBitMap) r = {r.Left - 3, r.Top + 2, r.Right - 3, r.Bottom + 2};
    c.TextRect(r, DT_LEFT, line);
    top += th;
  }
}

// The figure is inset so that the outline stays within the control, and half and e split odd and
// even pen widths. For a bevel look 65 wide, pen 1 gives X 0, W 65 and a bevel box from 1 to 64;
// pen 2 gives X 1, W 64 and a box from 2 to 63.
void TMVButton::Paint() {
  TCanvas& c = *Canvas();
  if (numGlyphs_ < 1) numGlyphs_ = 1;
  c.Pen = Pen;
  c.Pen.Color = penColor_;
  c.Brush = Brush;
  c.Brush.Color = color_;
  if (Pen.Width == 0) c.Pen.Style = psClear;
  const int32_t pw = (c.Pen.Style != psClear && btnStyle_ != S::mvClear) ? Pen.Width : 0;
  const int32_t half = (pw + 1) / 2, e = pw % 2 == 0 ? 1 : 0;
  const TCanvasColor TL = pressed_ ? dark_ : light_, BR = pressed_ ? light_ : dark_;
  int32_t X, W, H;
  if (btnStyle_ == S::mvFrameBtn) {
    X = half + e, W = width() - 2 * half - e, H = height() - 2 * half - e;
  } else if (btnStyle_ == S::mvPushBtn) {
    X = half - pw % 2 + (pressed_ ? 2 : 0), W = width() - 2 * half - e, H = height() - 1 - 2 * half + pw % 2;
  } else {
    X = half - 1 + e, W = width() + e - 2 * X, H = height() + e - 2 * X;
  }
  const bool blackFill = pressed_ && pattern_ != 7 &&
                         (btnStyle_ == S::mvEllipse || btnStyle_ == S::mvRoundRect || btnStyle_ == S::mvRectangle ||
                          btnStyle_ == S::mvFrameBtn);
  // The black fill takes precedence over a pattern. With pattern 0 the brush keeps the solid Color
  // set above, and the figure call below does both fill and outline.
  if (blackFill)
    c.Brush.Color = clBlackColor;
  else if (pattern_ != 0)
    PatternFill(c, X, W, H);
  DrawLookFigure(c, X, W, H);

  using namespace bevel;
  TCanvasRect B{X + half, X + half, W - 1, H - 1};
  const TCanvasRect B12 = Inset(B, 12);
  // When pressed, only two-pixel strips at the top and left are drawn, in the first colour; the
  // second is then unused.
  auto fat = [&](TCanvasColor tl, TCanvasColor br) {
    if (!pressed_) {
      DrawFatBevel(c, B, tl, br);
      return;
    }
    c.Brush = TCanvasBrush{};
    c.Brush.Color = tl;
    c.FillRect({B.Left, B.Top, B.Right, B.Top + 2});
    c.FillRect({B.Left, B.Top, B.Left + 2, B.Bottom});
  };
  // A raised button runs its gradient from the bottom up and a pressed one from the top down. The
  // double looks pass the opposite value for the inner box, so the inner field always runs against
  // the outer one.
  const bool R = !pressed_;
  switch (btnStyle_) {
    case S::mv3DBorder: DrawDoubleBevel(c, B, TL, BR); break;
    case S::mv3DFatBorder: fat(TL, BR); break;
    case S::mvDoubleBorder: DrawDoubleLineBevel(c, B, TL, BR); break;
    case S::mv3DFrame: DrawFrameBevel(c, B, !pressed_, light_, dark_); break;
    case S::mvChiseled: DrawFrameBevel(c, B, pressed_, light_, dark_); break;
    case S::mvLowBeveled: DrawBevelGroove(c, B, pressed_); break;
    case S::mvHiBeveled: DrawBevelGroove(c, B, !pressed_); break;
    case S::mv3DEllipse: DrawEllipseBevel(c, B, TL, BR); break;
    case S::mvDoubleEllipse: DrawDoubleEllipseBevel(c, B, TL, BR); break;
    case S::mvFrameBtn:
      if (Pen.Width > 0) {
        const int32_t s = Pen.Width + 5, w1 = width() - 1, h1 = height() - 1;
        c.Pen = TCanvasPen{penColor_, 1, psSolid};
        c.Brush = TCanvasBrush{};
        c.Brush.Color = penColor_;
        c.Polygon({{0, 0}, {s, 0}, {0, s}});
        c.Polygon({{0, h1}, {s, h1}, {0, h1 - s}});
        c.Polygon({{w1, h1}, {w1 - s, h1}, {w1, h1 - s}});
        c.Polygon({{w1, 0}, {w1 - s, 0}, {w1, s}});
      }
      break;
    case S::mvPushBtn:
      // The pressed body has moved by two pixels, so these strips fill the edge it left at the top
      // and left. The raised state uses two lines each at the bottom and right as a shadow.
      if (pressed_) {
        c.Brush = TCanvasBrush{};
        c.Brush.Color = clSilverColor;
        c.FillRect({0, 0, width(), 2});
        c.FillRect({0, 2, 2, height()});
      } else {
        c.Pen = TCanvasPen{penColor_, 1, psSolid};
        c.MoveTo(1, height() - 2), c.LineTo(width(), height() - 2);
        c.MoveTo(2, height() - 1), c.LineTo(width(), height() - 1);
        c.MoveTo(width() - 2, 1), c.LineTo(width() - 2, height());
        c.MoveTo(width() - 1, 2), c.LineTo(width() - 1, height());
      }
      break;
    case S::mvGrad3DBorder:
      DrawGradient(false, R, B.Left, B.Top, B.Right, B.Bottom);
      DrawDoubleBevel(c, B, TL, BR);
      break;
    case S::mvGrad3DFatBorder:
      DrawGradient(false, R, B.Left, B.Top, B.Right, B.Bottom);
      fat(TL, BR);
      break;
    case S::mvGradDoubleBorder:
      DrawGradient(false, R, B.Left, B.Top, B.Right, B.Bottom);
      DrawDoubleLineBevel(c, B, TL, BR);
      break;
    case S::mvGrad3DFrame:
      DrawGradient(false, R, B.Left, B.Top, B.Right, B.Bottom);
      DrawFrameBevel(c, B, pressed_, light_, dark_);
      break;
    case S::mvGradChiseled:
      DrawGradient(false, R, B.Left, B.Top, B.Right, B.Bottom);
      DrawFrameBevel(c, B, !pressed_, light_, dark_);
      break;
    case S::mvGradLowBeveled:
      DrawGradient(false, R, B.Left, B.Top, B.Right, B.Bottom);
      DrawBevelGroove(c, B, !pressed_);
      break;
    case S::mvGradHiBeveled:
      DrawGradient(false, R, B.Left, B.Top, B.Right, B.Bottom);
      DrawBevelGroove(c, B, pressed_);
      break;
    case S::mvGrad3DEllipse:
      DrawGradient(true, R, B.Left, B.Top, B.Right, B.Bottom);
      DrawEllipseBevel(c, B, clWhiteColor, clSilverColor);
      break;
    case S::mvGradDoubleEllipse:
      DrawGradient(true, R, B.Left, B.Top, B.Right, B.Bottom);
      DrawGradient(true, pressed_, B12.Left, B12.Top, B12.Right, B12.Bottom);
      DrawDoubleEllipseBevel(c, B, TL, BR);
      break;
    case S::mvGradDoubleRectangle:
      DrawGradient(false, R, B.Left, B.Top, B.Right, B.Bottom);
      DrawGradient(false, pressed_, B12.Left, B12.Top, B12.Right, B12.Bottom);
      DrawDoubleRectBevel(c, B, TL, BR);
      break;
    case S::mvGradDepressed:
      // The depressed looks pass the bevel colours the other way round, so they appear sunk at
      // rest and raised when pressed; their gradient direction stays the same.
      DrawGradient(false, true, B.Left, B.Top, B.Right, B.Bottom);
      DrawDoubleBevel(c, B, BR, TL);
      break;
    case S::mvGradDoubleDepressed:
      DrawGradient(false, true, B.Left, B.Top, B.Right, B.Bottom);
      fat(BR, TL);
      break;
    case S::mvDepressed: DrawDoubleBevel(c, B, BR, TL); break;
    case S::mvDoubleDepressed: fat(BR, TL); break;
    default: break;
  }

  TCanvasRect content{X, X, X + W, X + H};
  const int s = int(btnStyle_);
  // The comparison relies on the order of TBtnStyle: a look inserted into either range starts
  // moving its content by two pixels when pressed.
  if (pressed_ && ((s >= int(S::mv3DBorder) && s <= int(S::mvDoubleEllipse)) ||
                   (s >= int(S::mvPushBtn) && s <= int(S::mvGradDoubleRectangle)))) {
    content.Left += 2, content.Top += 2, content.Right += 2, content.Bottom += 2;
  }
  if (btnStyle_ == S::mvBitMap) DrawGlyph(pressed_ ? bitMapDown_ : bitMapUp_, content);
  c.Font = Font;
  const int32_t th = c.TextHeight("Wg");
  const int32_t lines = int32_t(std::count(caption_.begin(), caption_.end(), '~')) + 1;
  const bool iconShown = showIcon_ && !icon_.Empty();
  // Must come before the caption, since it changes content through the reference.
  if (iconShown) PlaceIcon(c, content, lines, th);
  DrawCaption(c, content, iconShown);
  c.Brush = Brush;
  c.Pen = Pen;
}

void TMVButton::mousePressEvent(QMouseEvent* e) {
  pressed_ = false;
  if (e->button() != Qt::LeftButton) return;
  const double x = e->position().x(), y = e->position().y();
  if (EllipseLook()) {
    // Inside the ellipse (0, 0, Width, Height).
    double rx = width() / 2.0, ry = height() / 2.0;
    // Scales the point so that the ellipse becomes the unit circle. On a 65 by 65 button the
    // corner (0, 0) gives about -0.98 for both, a sum near 1.94, and the press is ignored.
    double dx = (x + 0.5 - rx) / rx, dy = (y + 0.5 - ry) / ry;
    pressed_ = rx > 0 && ry > 0 && dx * dx + dy * dy <= 1.0;
  } else {
    pressed_ = true;
  }
  if (!pressed_) return;
  pressedAt_.start();
  // Paints at once instead of queueing, so the pressed look is visible before the base class
  // handles the press.
  repaint();
  TQelGraphicControl::mousePressEvent(e);
}

// The base class handles the release first, while the button still counts as pressed. It may hide
// the button, hence the visibility test before any repaint.
void TMVButton::mouseReleaseEvent(QMouseEvent* e) {
  TQelGraphicControl::mouseReleaseEvent(e);
  if (!pressed_) return;
  pressed_ = false;
  if (!isVisible()) return;
  // The pressed glyph stays for its time on screen without holding the paint up.
  const qint64 shown = pressedAt_.isValid() ? pressedAt_.elapsed() : kGlyphDownMs;
  // A click released after 120 ms keeps the pressed glyph for another 180 ms. Passing `this` as
  // the timer's context drops the call if the button is destroyed meanwhile.
  if (btnStyle_ == S::mvBitMap && shown < kGlyphDownMs) {
    pressed_ = true;
    QTimer::singleShot(int(kGlyphDownMs - shown), this, [this] {
      pressed_ = false;
      update();
    });
    return;
  }
  update();
}

}  // namespace brm
