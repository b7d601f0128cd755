// The filled shapes of the drawing style: ellipse, rectangle, rectangle with elliptic corners,
// regular polygon, star, the two shapes with faded edges, the 3D button and the plain canvas
// polygon. Each draws into the bitmap it is given, in that bitmap's style: outline width, fill by
// colour, pattern (PatternBitmap) or gradient (PatternBitmap's own GradientStyle and
// GradientCenter), Hollow, the drop shadow (ShadowDirection, ShadowDistance, ShadowColor,
// ShadowAlpha) and an overall opacity Alpha.
//
// Opaque ellipses, rectangles and corner rectangles are drawn through the bitmap's canvas (aliased,
// alpha 0 where drawn); semi-transparent shapes, polygons and stars through the coverage
// rasteriser TPolygon32. Corners may be given in any order. Contours of any size are built (no
// fixed point buffer), so very large shapes are drawn whole.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/bitmap32.h"

namespace brm {

// Points on the ellipse of a box with left L, top T, width w, height h: N points starting at
// StartAngle degrees, then points 0 and 1 again (N + 2 in all; none when N < 1).
std::vector<TPoint> EllipsePoints(int32_t L, int32_t T, int32_t w, int32_t h, int32_t N, double StartAngle);
// The 2P corners of a star on the same kind of box, outer corners on even indexes, inner corners
// at InnerPercent per cent of the outer radius, then corners 0 and 1 again (none when P < 1 or
// InnerPercent < 1).
std::vector<TPoint> StarPoints(int32_t L, int32_t T, int32_t w, int32_t h, int32_t P, int32_t InnerPercent);

// AreaColor and LineColor are class-library colours here.
void DrawEllipse(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t W, TColor AreaColor,
                 TColor LineColor, int32_t Alpha);
void DrawRectangle(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t W, TColor AreaColor,
                   TColor LineColor, int32_t Alpha);
// Corner ellipses of ShapeRadius x ShapeRadius.
void DrawRoundRect(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t W, TColor AreaColor,
                   TColor LineColor, int32_t Alpha);

// The outline width of these comes from linewidth. The second angle is accepted and not used.
void DrawRegularPolygon(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 AreaColor,
                        TColor32 LineColor, int32_t Sides, int32_t Alpha, int32_t Angle, int32_t Angle2);
void DrawStar(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 AreaColor, TColor32 LineColor,
              int32_t Points, int32_t InnerPercent, int32_t Alpha);

// Shapes whose edge fades over Max(3, linewidth) pixels. FadeStyle 0 "Single", 1 "Double",
// 2 "Reverse Single", 3 "Reverse Double"; other values count as 0.
void FuzzyEllipse(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 AreaColor,
                  TColor32 EdgeColor, int32_t FadeStyle, bool WhiteBase, int32_t Alpha);
void FuzzyRectangle(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 EdgeColor,
                    TColor32 AreaColor, int32_t FadeStyle, int32_t Alpha);
// The 3D button of ShapeKind 1 to 8 (4: elliptic).
void DrawButton3D(TBitmap32& bmp, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 AreaColor,
                  TColor32 FaceColor, int32_t Alpha);

// The first Count points drawn by the canvas as a polygon with a white brush (Filled) or as a
// polyline, with a pen of PenWidth in PenColor. Counts beyond the list are limited to it.
void CanvasPolygon(TBitmap32& bmp, const std::vector<TPoint>& Points, int32_t Count, int32_t PenWidth, TColor PenColor,
                   bool Filled);

}  // namespace brm
