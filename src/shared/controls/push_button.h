// The program's drawn push button: 30 looks (the shape control's bevel and gradient figures,
// two button frames and a glyph look), a pressed state that turns its bevels and gradient
// round, an optional icon or glyph, and a caption of several lines ("~" separates them) with an
// optional shortcut in front.
#pragma once

#include <QElapsedTimer>
#include <cstdint>
#include <string>

#include "platform/canvas.h"
#include "raster/bitmap32.h"
#include "shared/controls/graphic_control.h"

namespace brm {

enum class TBtnStyle : uint8_t {
  mvClear,
  mv3DBorder,
  mv3DFatBorder,
  mvDoubleBorder,
  mv3DFrame,
  mvChiseled,
  mvLowBeveled,
  mvHiBeveled,
  mv3DEllipse,
  mvDoubleEllipse,
  mvEllipse,
  mvRoundRect,
  mvRectangle,
  mvFrameBtn,
  mvPushBtn,
  mvGrad3DBorder,
  mvGrad3DFatBorder,
  mvGradDoubleBorder,
  mvGrad3DFrame,
  mvGradChiseled,
  mvGradLowBeveled,
  mvGradHiBeveled,
  mvGrad3DEllipse,
  mvGradDoubleEllipse,
  mvGradDoubleRectangle,
  mvGradDepressed,
  mvGradDoubleDepressed,
  mvDepressed,
  mvDoubleDepressed,
  mvBitMap
};
// The caption and icon placement (the raster engine's text directions: mvLeft, mvCenter, mvRight).
using TBtnDirection = TTextDir;

// The class library's shortcut value: a key code with Shift (0x2000), Ctrl (0x4000) and Alt
// (0x8000) bits.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
std::string ShortCutToText(TShortCut shortCut);

// The push button's stripe gradient on the box (Left, Top, Right, Bottom): one-pixel rows that
// step from `from` towards `to` (Reverse: from the bottom up), the canvas pen made clear first;
// on palette screens the colours are palette entries, snapped to the palette unless `dither`.
void DrawStripeGradient(TCanvas& c, TCanvasColor from, TCanvasColor to, bool dither, bool Reverse, int32_t Left,
                        int32_t Top, int32_t Right, int32_t Bottom);

class TMVButton : public TQelGraphicControl {
  Q_OBJECT
 public:
  explicit TMVButton(QWidget* parent = nullptr);

  TCanvasFont Font;
  TCanvasBrush Brush;
  TCanvasPen Pen;
  std::string Command;
  void SetFont(const TCanvasFont& value) {
    Font = value;
    update();
  }

  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& value) { Store(caption_, value); }
  int32_t NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int32_t value) { Store(numGlyphs_, value); }
  TBtnDirection TextAlign() const { return textAlign_; }
  void SetTextAlign(TBtnDirection value) { Store(textAlign_, value); }
  TBtnStyle BtnStyle() const { return btnStyle_; }
  void SetBtnStyle(TBtnStyle value) { Store(btnStyle_, value); }
  TShortCut SpeedKey() const { return speedKey_; }
  void SetSpeedKey(TShortCut value) { Store(speedKey_, value); }
  bool SpeedKeyOn() const { return speedKeyOn_; }
  void SetSpeedKeyOn(bool value) { Store(speedKeyOn_, value); }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { Store(transparent_, value); }
  bool Dither() const { return dither_; }
  void SetDither(bool value) { Store(dither_, value); }
  uint8_t Pattern() const { return pattern_; }
  void SetPattern(uint8_t value) { Store(pattern_, value); }
  TCanvasColor Color() const { return color_; }
  void SetColor(TCanvasColor value) { Store(color_, value); }
  TCanvasColor Color2() const { return color2_; }
  void SetColor2(TCanvasColor value) { Store(color2_, value); }
  TCanvasColor lightColor() const { return light_; }
  void SetlightColor(TCanvasColor value) { Store(light_, value); }
  TCanvasColor darkColor() const { return dark_; }
  void SetdarkColor(TCanvasColor value) { Store(dark_, value); }
  TCanvasColor PenColor() const { return penColor_; }
  void SetPenColor(TCanvasColor value) { Store(penColor_, value); }
  bool ShowIcon() const { return showIcon_; }
  void SetShowIcon(bool value) { Store(showIcon_, value); }
  // The icon's pixels (alpha kept); setting it shows it.
  const TBitmap32& Icon() const { return icon_; }
  void SetIcon(const TBitmap32& icon);
  const TBitmap32& BitMapUp() const { return bitMapUp_; }
  void SetBitMapUp(const TBitmap32& value) {
    bitMapUp_.Assign(&value);
    update();
  }
  const TBitmap32& BitMapDown() const { return bitMapDown_; }
  void SetBitMapDown(const TBitmap32& value) {
    bitMapDown_.Assign(&value);
    update();
  }
  uintptr_t CursorIcon() const { return cursorIcon_; }
  void SetCursorIcon(uintptr_t value) {
    cursorIcon_ = value;
    update();
  }
  std::string AniIcon() const { return aniIcon_; }
  // Unless the extension is exactly ".ANI", the file's first icon becomes Icon; ShowIcon is set.
  void SetAniIcon(const std::string& fileName);
  bool ShowCursor() const { return showCursor_; }
  void SetShowCursor(bool value);
  int32_t CursorNumber() const { return cursor_; }  // 20 while ShowCursor, else the default 0

  bool Pressed() const { return pressed_; }
  // How long the pressed glyph of the glyph look stays at least on screen.
  static constexpr int32_t kGlyphDownMs = 300;

  // The gradient of the gradient looks: one-pixel rows from Color2 to Color (Reverse: from the
  // bottom up), clipped to the inset ellipse when Elliptic.
  void DrawGradient(bool Elliptic, bool Reverse, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);

 protected:
  void Paint() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool EllipseLook() const;
  void DrawLookFigure(TCanvas& c, int32_t x, int32_t w, int32_t h);
  void PatternFill(TCanvas& c, int32_t x, int32_t w, int32_t h);
  void DrawGlyph(const TBitmap32& glyph, TCanvasRect box);
  void PlaceIcon(TCanvas& c, TCanvasRect& box, int32_t lines, int32_t textHeight);
  void DrawCaption(TCanvas& c, const TCanvasRect& box, bool iconShown);

  std::string caption_, aniIcon_;
  int32_t numGlyphs_ = 1;
  TBtnDirection textAlign_ = mvLeft;
  TBtnStyle btnStyle_ = TBtnStyle::mv3DBorder;
  TShortCut speedKey_ = 0;
  bool speedKeyOn_ = false, transparent_ = false, dither_ = false, showIcon_ = false, showCursor_ = false;
  uint8_t pattern_ = 0;
  TCanvasColor color_ = clBlueColor, color2_ = clWhiteColor, light_ = clWhiteColor, dark_ = clGrayColor,
               penColor_ = clBlackColor;
  TBitmap32 icon_, bitMapUp_, bitMapDown_, snapshot_;
  uintptr_t cursorIcon_ = 0;
  int32_t cursor_ = 0;
  bool pressed_ = false, snapshotPending_ = true;
  QElapsedTimer pressedAt_;
};

}  // namespace brm
