// Text turned into pixels for the text and note objects: multi-line text with alignment,
// supersampled anti-aliasing, gradient or pattern fill, outline and 3D extrusion (RenderText);
// text along a circle (DrawFilledText with its one-character step DrawRotatedChar); a word-wrapped
// mask over the whole bitmap (RenderTextMask); and the columns of a note page (DrawNoteText).
// Text is UTF-8; a line ends at a carriage return (character 13), which is not drawn. Glyphs are
// drawn in white on black through the bitmap's canvas and then converted, the drawn intensity
// becoming alpha or selecting colours. Fonts come from the bitmap's font.
#pragma once

#include <cstdint>
#include <string>

#include "raster/bitmap32.h"

namespace brm {

// The first character of Text, white, with its baseline point at (X, Y), turned counter-clockwise
// by Escapement tenths of a degree; with MeasureOnly only TextBounds grows to hold (X, Y).
void DrawRotatedChar(TBitmap32& bmp, int32_t X, int32_t Y, int32_t Escapement, const std::string& Text,
                     bool MeasureOnly);

// Lays Text clockwise along a circle of Radius about the bitmap's centre, angle 0 at the top; Mode
// 1 centres it on Angle, other modes end it there. Glyph pixels take TextColor (or the gradient or
// pattern fill) with their coverage as alpha; the rest becomes AreaColor, or transparent when the
// bitmap is Hollow or filled. Bounds receives TextBounds (the anchor points of the characters).
// A radius of 0 places every character as if its angles were a right angle.
void DrawFilledText(TBitmap32& bmp, int32_t Radius, int32_t Angle, const std::string& Text, int32_t Mode,
                    TColor32 TextColor, TColor32 AreaColor, bool MeasureOnly, TRect& Bounds);

// The whole bitmap becomes Text word-wrapped and centred: TextColor with the glyph coverage as
// alpha over BackColor, or over transparency when Transparent. The font colour becomes white.
void RenderTextMask(TBitmap32& bmp, const std::string& Text, int32_t Unused, TColor32 TextColor, TColor32 BackColor,
                    bool Transparent);

// Writes Text into a note page whose top-left X x Y pixels hold a picture: beside the picture,
// under it, then in the right-hand column. Rest is always set empty.
void DrawNoteText(TBitmap32& bmp, int32_t X, int32_t Y, const std::string& Text, std::string& Rest);

// Renders Text line by line at (X, Y) in the style of the bitmap (textdir, TextAntiAlias 0..4,
// TextExtrude, TextOutline, UseGradient with its own GradientStyle, UsePattern with PatternFile).
// TextColor's alpha is the opacity of the whole text; BackColor is taken as opaque. At (0, 0) the
// bitmap is first cleared and sized to the text: the widest line (measured with its carriage
// return and one blank) by the number of lines times the height of "Mg", grown by the extrusion
// offset of the previous extruded rendering. Level is replaced by TextAntiAlias. An empty bitmap
// draws nothing. The fill source repeats from its start when the lines reach past its end.
// Anti-aliased lines are placed at their aligned offset like plain lines.
// Extents and finished line pictures are remembered per font, style, colours and line, so text
// drawn again with one line changed shapes and draws that line only.
void RenderText(TBitmap32& bmp, int32_t X, int32_t Y, const std::string& Text, int32_t Level, TColor32 TextColor,
                TColor32 BackColor, bool Transparent);

// The extent of text in the bitmap's font, as TBitmap32::TextExtent measures it, remembered per
// font and text (RenderText and the text layers' sizing measure through it).
TSize CachedTextExtent(TBitmap32& bmp, const std::string& text);
// Forgets every remembered extent and line picture of RenderText, so the next text is shaped and
// drawn afresh (needed only when the installed fonts change).
void ClearTextLayoutCache();

// The step of one extrusion layer for the direction (dx, dy) and the resulting offset and layer
// count for depth D, as RenderText computes them. A direction with a zero component steps along the
// other axis; (0, 0) or a depth of 0 or less extrudes nothing.
struct TExtrusion {
  double StepX = 0, StepY = 0;
  int32_t OffsetX = 0, OffsetY = 0;
  int32_t Count = 0;
  double StartX = 0, StartY = 0;
};
TExtrusion ExtrusionOf(TPoint Dir, int32_t Depth);

}  // namespace brm
