// Drawing into a 32-bit pixel buffer the way a device context does: colour only, aliased,
// rectangles excluding their right column and bottom row, and the alpha byte of every pixel the
// drawing touched set to 0 (all other pixels are left exactly as they were). Code that reads
// alpha afterwards relies on that habit.
//
// A TCanvas does not own its pixels: it draws into a top-down buffer of width x height 32-bit
// words (blue, green, red, alpha in memory), such as a TBitmap32's. Colours are the class
// library's TColor values (red in the low byte; system colours, top bit set, are resolved
// through ColorToRGB of platform/sys_colors.h).
//
// Habits kept from the platform's device context:
// - Rectangle, Ellipse, RoundRect and Pie with a pen cover their box [x1, x2) x [y1, y2); with a
//   clear pen (psClear) they fill one pixel less to the right and bottom. Pens wider than one
//   pixel are centred on the outline, psInsideFrame pens stay inside the box.
// - LineTo and Polyline leave out their last point; one-pixel pens draw the dash styles, whose
//   gaps stay untouched (or take BackgroundColor when TransparentText is false).
// - Hatch brushes repeat every 8 pixels and bsPattern brushes tile, both anchored at the canvas
//   origin; the gaps of a hatch are left alone unless TransparentText is false.
// - Text needs the application object (a QGuiApplication) to reach the fonts; without one text
//   operations draw nothing and measure 0 x 0.
// Corners may come in either order; coordinates far outside any buffer are pulled in to +-2^30.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brm {

using TCanvasColor = int32_t;  // the class library's TColor: red in bits 0-7

struct TCanvasPoint {
  int32_t X = 0, Y = 0;
};
struct TCanvasRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};
struct TCanvasSize {
  int32_t cx = 0, cy = 0;
};

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TCanvasFont {
  std::string Name = "MS Sans Serif";  // resolved through fontconfig substitutes
  int32_t Size = 8;                    // points at 96 dots per inch; see Height
  int32_t Height = 0;                  // when non-zero: pixels (negative: character height)
  uint8_t Style = 0;                   // TFontStyle bits
  TCanvasColor Color = 0;              // black
  int32_t Angle = 0;                   // escapement in tenths of a degree, counter-clockwise
  bool AntiAlias = false;              // smoothed glyph edges
};

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

struct TCanvasPen {
  TCanvasColor Color = 0;
  int32_t Width = 1;
  TPenStyle Style = psSolid;
};

enum TBrushStyle : uint8_t {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross,
  bsPattern
};

struct TCanvasBrush {
  TCanvasColor Color = 0xFFFFFF;  // white
  TBrushStyle Style = bsSolid;
  // bsPattern: an 8 x 8 (or larger) picture tiled from the canvas origin, as 32-bit pixels.
  std::vector<uint32_t> Pattern;
  int32_t PatternWidth = 0, PatternHeight = 0;
};

// The installed font family that text in this font is drawn with: names of the original
// platform's fonts ("Arial", "MS Sans Serif") reach installed ones through fontconfig's
// substitutes. Empty when no application object exists to reach the fonts.
std::string CanvasFontFamily(const TCanvasFont& font);

// A clip region: a union of rectangles, or an ellipse or polygon, as the platform's regions.
class TRegion {
 public:
  static TRegion FromRect(const TCanvasRect& r);
  static TRegion FromEllipse(const TCanvasRect& r);
  static TRegion FromPolygon(const std::vector<TCanvasPoint>& points, bool winding = false);
  static TRegion FromRoundRect(const TCanvasRect& r, int32_t cornerW, int32_t cornerH);
  // Several closed polygons as one region: counts[i] points each, taken from points in turn
  // (counts beyond the points are cut). A pixel belongs when its centre lies inside: with the
  // winding rule when the polygons wind around it a non-zero number of times, else an odd one.
  static TRegion FromPolyPolygon(const std::vector<TCanvasPoint>& points, const std::vector<int32_t>& counts,
                                 bool winding = true);
  TRegion Unite(const TRegion& other) const;
  TRegion Intersect(const TRegion& other) const;
  TRegion Subtract(const TRegion& other) const;
  TRegion Translated(int32_t dx, int32_t dy) const;
  bool Contains(int32_t x, int32_t y) const;
  bool IsEmpty() const;
  TCanvasRect Bounds() const;

  TRegion();
  ~TRegion();
  TRegion(const TRegion&);
  TRegion& operator=(const TRegion&);
  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
  friend class TCanvas;
};

// Text-format flags of TextRect (the usual device-context values).
enum : uint32_t {
  DT_LEFT = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_EXPANDTABS = 0x40,
  DT_NOCLIP = 0x100,
  DT_CALCRECT = 0x400,
  DT_NOPREFIX = 0x800
};

// Text-alignment flags of TextOut (the usual device-context values): where (x, y) lies on the
// text cell. Left and top by default.
enum : uint32_t { TA_LEFT = 0x0, TA_TOP = 0x0, TA_RIGHT = 0x2, TA_CENTER = 0x6, TA_BOTTOM = 0x8, TA_BASELINE = 0x18 };

struct TCanvasTextMetrics {
  int32_t Ascent = 0, Descent = 0, Height = 0;  // Height = Ascent + Descent, the cell height
  int32_t AveCharWidth = 0;                     // average advance of the lower-case letters
};

// Raster operations of the block copies.
enum : uint32_t {
  SRCCOPY = 0x00CC0020,
  SRCPAINT = 0x00EE0086,
  SRCAND = 0x008800C6,
  SRCINVERT = 0x00660046,
  NOTSRCCOPY = 0x00330008,
  BLACKNESS = 0x00000042,
  WHITENESS = 0x00FF0062
};

class TCanvas {
 public:
  TCanvas(uint32_t* bits, int32_t width, int32_t height);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  uint32_t* Bits() const { return bits_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  TCanvasFont Font;
  TCanvasPen Pen;
  TCanvasBrush Brush;
  TCanvasPoint PenPos;
  bool TransparentText = true;  // background mode: text cells are not filled
  // Background colour of the opaque background mode (TransparentText false): the gaps of dashed
  // lines and the background of hatched fills. Text cells are filled with Brush.Color instead.
  TCanvasColor BackgroundColor = 0xFFFFFF;
  uint32_t TextAlign = TA_LEFT | TA_TOP;  // TA_ flags: the point of the cell TextOut's (x, y) names

  // Text. TextOut draws at (x, y) as TextAlign says (the top-left of the text cell by default),
  // rotated counter-clockwise about that point by Font.Angle.
  void TextOut(int32_t x, int32_t y, const std::string& text);
  TCanvasSize TextExtent(const std::string& text);
  int32_t TextWidth(const std::string& text) { return TextExtent(text).cx; }
  int32_t TextHeight(const std::string& text) { return TextExtent(text).cy; }
  TCanvasTextMetrics TextMetrics();
  // Draws (or with DT_CALCRECT only measures, updating rect) text formatted into rect, unrotated;
  // returns the height of the text (from rect.Top to its bottom with DT_VCENTER or DT_BOTTOM).
  int32_t TextRect(TCanvasRect& rect, uint32_t flags, const std::string& text);

  // Lines and shapes, outlined with Pen and filled with Brush.
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  void Polyline(const std::vector<TCanvasPoint>& points);
  void Polygon(const std::vector<TCanvasPoint>& points);
  // Several closed polygons filled as one figure (counts as in TRegion::FromPolyPolygon), then
  // each outlined with Pen.
  void PolyPolygon(const std::vector<TCanvasPoint>& points, const std::vector<int32_t>& counts, bool winding = true);
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cornerW, int32_t cornerH);
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Pie(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
  void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
  void PolyBezier(const std::vector<TCanvasPoint>& points);
  void FillRect(const TCanvasRect& r);   // with Brush, no outline
  void FrameRect(const TCanvasRect& r);  // one-pixel frame in Brush colour
  void FillRegion(const TRegion& region);
  void SetPixel(int32_t x, int32_t y, TCanvasColor color);

  // Clipping: drawing stays inside the region until ClearClip.
  void SetClipRegion(const TRegion& region);
  void ClearClip();

  // Block and stretch copies from another canvas (which may be this one, also overlapping).
  // SRCCOPY copies whole 32-bit words, alpha included; SRCPAINT, SRCAND, SRCINVERT and
  // NOTSRCCOPY combine the words bitwise; BLACKNESS and WHITENESS write black or white with
  // alpha 0. Rectangles of different sizes stretch by nearest neighbour; a rectangle given with
  // Right < Left (or Bottom < Top) covers the same pixels as its normalised form, and when only
  // one of the two rectangles is reversed the copy is mirrored on that axis. Destination pixels
  // whose source lies outside the source buffer, or outside the clip region, are left alone.
  void CopyRect(const TCanvasRect& dst, const TCanvas& src, const TCanvasRect& srcRect, uint32_t rop = SRCCOPY);
  void StretchCopy(const TCanvasRect& dst, const TCanvas& src, const TCanvasRect& srcRect, uint32_t rop = SRCCOPY);

 private:
  struct Impl;
  uint32_t* bits_;
  int32_t width_, height_;
  std::unique_ptr<Impl> impl_;
};

// Pixel span [xs, xe] (inclusive, relative to the box's left) of row j of an ellipse filling a
// box of w x h pixels, by the rule the canvas fills its ellipses and rounded corners with: a pixel
// belongs when its centre lies inside; the middle rows reach the full width and every row holds at
// least its middle pixels. Code that paints figures itself uses it to match the canvas.
void EllipseRow(int64_t w, int64_t h, int64_t j, int64_t& xs, int64_t& xe);

// Pixel span [xs, xe] (inclusive) of row y of a rounded rectangle over [l, r) x [t, b) with corner
// ellipses of cw x ch (clamped to the box by the caller; below 2 in either a plain rectangle), as
// the canvas fills it.
void RoundRectRow(int64_t l, int64_t t, int64_t r, int64_t b, int64_t cw, int64_t ch, int64_t y, int64_t& xs,
                  int64_t& xe);

}  // namespace brm
