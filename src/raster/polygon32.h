// TPolygon32: the polygon rasteriser of the shapes, frames and arrow heads. A polygon is a list
// of contours of points in 16.16 fixed point; integer coordinates lie on pixel corners, so the
// square (0, 0)-(10, 0)-(10, 10)-(0, 10) covers the pixels 0..9 of rows 0..9 exactly.
//
// Filling is by coverage: each pixel gets the share of its area inside the polygon (measured on
// 16 sub-rows per pixel, exactly along each sub-row), multiplied into the colour's alpha and
// blended over the bitmap. Contours of any length are accepted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "raster/bitmap32.h"
#include "raster/geometry.h"

namespace brm {

enum TPolyFillMode : uint8_t { pfAlternate, pfWinding };

class TPolygon32 {
 public:
  TPolygon32() { Points_.emplace_back(); }

  bool Closed = true;
  TPolyFillMode FillMode = pfAlternate;
  // Edges are smoothed by their coverage; when false a pixel is filled when its centre lies
  // inside.
  bool Antialiased = false;

  void Add(int32_t x, int32_t y) { Add(FixedPoint(x, y)); }
  void Add(const TFixedPoint& p) { Points_.back().push_back(p); }
  // Starts a new contour (the current one is kept when it holds points).
  void NewLine();
  void Clear();
  const std::vector<std::vector<TFixedPoint>>& Points() const { return Points_; }

  // Every contour followed by the same contour reversed as a second contour: growing the result
  // gives a band of twice the delta along the edges.
  std::unique_ptr<TPolygon32> Outline() const;
  // Every contour moved along its normals by Delta (16.16). EdgeSharpness (0..1) decides how far a
  // corner may reach out: at 0 every corner sharper than a straight line is cut flat, near 1
  // corners are kept pointed unless they turn almost back on themselves.
  std::unique_ptr<TPolygon32> Grow(TFixed Delta, float EdgeSharpness = 0) const;

  // Fills the polygon into bmp with Color (its alpha times the coverage); EMMS at the end.
  void DrawFill(TBitmap32& bmp, TColor32 Color) const;
  // A one-pixel band along the edges in Color.
  void DrawEdge(TBitmap32& bmp, TColor32 Color) const;
  // The fill, then the edge.
  void Draw(TBitmap32& bmp, TColor32 OutlineColor, TColor32 FillColor) const;

 private:
  std::vector<std::vector<TFixedPoint>> Points_;
};

}  // namespace brm
