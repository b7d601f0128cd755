// The mesh overlays: a net of lines laid over a picture as if it were seen through a wire
// screen. The net is a grey picture S (white where the picture shows through, dark on the
// lines); the overlay clears a work bitmap to the line colour, gives it the intensity of the
// inverted S as alpha and blends it over the target, so the line colour shows in proportion to
// the darkness of S.
//
// Three nets: fuzzy polygons (a cellular pattern of feature points, dark where the two nearest
// points are about equally near), a grid of straight lines, and the cells of a mesh file.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "codecs/mesh_file.h"
#include "platform/canvas.h"
#include "raster/bitmap32.h"

namespace brm {

// 64 x 64 points of the fuzzy-polygon pattern, in 1/1024 of a pattern cell: the point of column
// j and row i lies in the cell [j, j + 1) x [i, i + 1) (times 1024). The pattern repeats every 64
// cells (65,536 units) both ways.
struct TFeaturePoints {
  static constexpr int32_t kSize = 64;
  std::array<std::array<TMeshPoint, kSize>, kSize> Points{};  // [row i][column j]
};

// New random feature points: the program's generator is reseeded from the clock first (through
// Randomize, which a test can fix), then each point, row by row, takes ((r + j) * 1024, (r + i) *
// 1024) rounded, with r a fresh random real in [0, 1) for each coordinate.
void ScatterFeaturePoints(TFeaturePoints& points);

// The pattern's scale for a picture side of `size` pixels: 1024 - 200 * min(round(size / 1024),
// 5), halves rounding to even (1024 up to 512 pixels, 824 from 513 to 1535, at least 24).
int32_t FuzzyScale(int32_t size);

// The grey of S at every pixel of a width x height picture with the given "Size of Mesh"
// (meshSize >= 1): with the pattern position px = round(fx * (x / meshSize + 3)) and likewise py,
// the squared distances (div 1024) to the feature points of the 4 x 4 cells from one above and
// left of (px div 1024, py div 1024) to two below and right give the nearest F1 and the second
// nearest F2; the grey is round(min(sqrt((F2 - F1) / 1024), 1) * 255). The cells wrap round the
// 64 x 64 table, a wrapped point moved by 65,536 units per turn, so larger pictures tile.
// `dst` takes the size; alpha 255.
void FuzzyPolygonPicture(TBitmap32& dst, int32_t width, int32_t height, int32_t meshSize, const TFeaturePoints& points);

// The fuzzy-polygon overlay on `target` in the line colour (a TColor32; its alpha is ignored):
// the same as FuzzyPolygonPicture followed by MeshOverlay, without the picture S in between.
// When `workBitmap` is given it ends as MeshOverlay leaves it.
void FuzzyPolygonOverlay(TBitmap32& target, int32_t meshSize, const TFeaturePoints& points, TColor32 lineColor,
                         TBitmap32* workBitmap = nullptr);

// The overlay with the net S (same size as the target, or larger): `workBitmap` takes the
// target's size, is cleared to the line colour with alpha 255, takes the intensity of the
// inverted S as alpha and is blended over the target (master alpha 255).
void MeshOverlay(TBitmap32& target, const TBitmap32& s, TColor32 lineColor, TBitmap32& workBitmap);

// One-pixel grid lines in `lineColor` (a TColor) drawn with the canvas: vertical lines at x = 0,
// gridX, 2 gridX, ... from the top to the last row (which the line's end leaves out), horizontal
// lines at y = 0, gridY, ... likewise. A spacing of 0 or less draws no lines of that direction.
void GridOverlay(TBitmap32& target, int32_t gridX, int32_t gridY, TColor lineColor);

// The canvas point of a mesh vertex on a bitmap of w x h: (trunc(w * x / 1000), trunc(h - h * y /
// 1000)).
TMeshPoint MeshVertexPoint(const TMeshPoint& vertex, int32_t w, int32_t h);

// The canvas points of cell `cell`'s polygon on a bitmap of w x h (empty for a cell without one).
std::vector<TCanvasPoint> MeshCellPolygon(const TMeshData& mesh, int32_t cell, int32_t w, int32_t h);

// Draws cell `cell` (1..) of `mesh` on `bmp` with the canvas: filled in `fill` (a TColor) with a
// black one-pixel outline; returns the bounding rectangle of its points (empty for a cell
// without a polygon).
TRect DrawMeshCell(const TMeshData& mesh, int32_t cell, TBitmap32& bmp, TColor fill);

// Every cell of the mesh filled white with a black outline; returns the bounding rectangle of
// the last cell drawn.
TRect DrawMeshCells(const TMeshData& mesh, TBitmap32& bmp);

}  // namespace brm
