#include "raster/mesh_overlay.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/canvas.h"
#include "raster/blend.h"
#include "raster/random.h"

namespace brm {

namespace {

// Grey of S for F2 - F1 (in 1/1024 units): round(min(sqrt(d / 1024), 1) * 255).
struct TGreyTable {
  std::array<uint8_t, 1025> Grey{};
  TGreyTable() {
    for (int32_t d = 0; d <= 1024; ++d) Grey[size_t(d)] = uint8_t(Round(std::min(std::sqrt(d / 1024.0), 1.0) * 255));
  }
  uint8_t operator()(int32_t d) const { return Grey[size_t(std::min(d, 1024))]; }
};
const TGreyTable& GreyTable() {
  static const TGreyTable table;
  return table;
}

// The feature point of pattern cell (column, row) anywhere on the plane: the table repeats every
// 64 cells, each turn moving the point by 65,536 units.
inline TMeshPoint WrappedPoint(const TFeaturePoints& points, int32_t column, int32_t row) {
  const TMeshPoint& p = points.Points[size_t(row & 63)][size_t(column & 63)];
  return {p.X + (column >> 6) * 65536, p.Y + (row >> 6) * 65536};
}

// The pattern positions of every column (or row) of a picture side.
std::vector<int32_t> PatternPositions(int32_t count, int32_t scale, int32_t meshSize) {
  std::vector<int32_t> out(size_t(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i) out[size_t(i)] = Round(scale * (double(i) / meshSize + 3));
  return out;
}

// One row of the fuzzy-polygon net as grey values. The squared distances are kept whole until
// the two smallest are known: div 1024 keeps their order, so the smallest two quotients are the
// quotients of the smallest two. The offsets are whole; their squares are summed in single
// precision four pixels at a time: every point of the 3 x 3 cells around a pixel's own cell lies
// within a squared distance of 2 x 2049^2 < 2^24, which a float holds exactly, so the two
// smallest sums are exact.
void FuzzyRow(const TFeaturePoints& points, const std::vector<int32_t>& pxs, int32_t py, uint8_t* grey) {
  const TGreyTable& table = GreyTable();
  const int32_t width = int32_t(pxs.size());
  const int32_t cy = py >> 10;
  alignas(16) int32_t qx[16];
  alignas(16) float dy2[16];
  alignas(16) float s1[4], s2[4];
  int32_t x = 0;
  while (x < width) {
    const int32_t cx = pxs[size_t(x)] >> 10;
    int32_t end = x + 1;
    while (end < width && (pxs[size_t(end)] >> 10) == cx) ++end;
    for (int32_t i = 0; i < 4; ++i) {
      for (int32_t j = 0; j < 4; ++j) {
        const TMeshPoint p = WrappedPoint(points, cx - 1 + j, cy - 1 + i);
        const float dy = float(py - p.Y);
        qx[i * 4 + j] = p.X;
        dy2[i * 4 + j] = dy * dy;
      }
    }
    for (int32_t x0 = x; x0 < end; x0 += 4) {
      const int32_t n = std::min(4, end - x0);
      alignas(16) int32_t pxi[4];
      for (int32_t k = 0; k < 4; ++k) pxi[k] = pxs[size_t(x0 + std::min(k, n - 1))];
      const __m128i px = _mm_load_si128(reinterpret_cast<const __m128i*>(pxi));
      __m128 f1 = _mm_set1_ps(1e30f), f2 = f1;
      for (int32_t k = 0; k < 16; ++k) {
        const __m128 dx = _mm_cvtepi32_ps(_mm_sub_epi32(px, _mm_set1_epi32(qx[k])));
        const __m128 d = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_set1_ps(dy2[k]));
        f2 = _mm_min_ps(f2, _mm_max_ps(f1, d));
        f1 = _mm_min_ps(f1, d);
      }
      _mm_store_ps(s1, f1);
      _mm_store_ps(s2, f2);
      for (int32_t k = 0; k < n; ++k) grey[x0 + k] = table((int32_t(s2[k]) >> 10) - (int32_t(s1[k]) >> 10));
    }
    x = end;
  }
}

// Runs `row(y, greyRow)` for every row of a width x height fuzzy-polygon net.
template <typename Row>
void ForFuzzyRows(int32_t width, int32_t height, int32_t meshSize, const TFeaturePoints& points, Row&& row) {
  if (width <= 0 || height <= 0) return;
  meshSize = std::max(meshSize, 1);
  const std::vector<int32_t> pxs = PatternPositions(width, FuzzyScale(width), meshSize);
  const std::vector<int32_t> pys = PatternPositions(height, FuzzyScale(height), meshSize);
  std::vector<uint8_t> grey(static_cast<size_t>(width));
  for (int32_t y = 0; y < height; ++y) {
    FuzzyRow(points, pxs, pys[size_t(y)], grey.data());
    row(y, grey.data());
  }
}

}  // namespace

void ScatterFeaturePoints(TFeaturePoints& points) {
  static uint32_t scatters = 0;
  Randomize();
  // Two scatters within one tick of the clock still differ.
  if (!RandomizeSource) RandSeed += ++scatters * 2654435761u;
  for (int32_t i = 0; i < TFeaturePoints::kSize; ++i)
    for (int32_t j = 0; j < TFeaturePoints::kSize; ++j) {
      TMeshPoint& p = points.Points[size_t(i)][size_t(j)];
      p.X = Round((RandomReal() + j) * 1024);
      p.Y = Round((RandomReal() + i) * 1024);
    }
}

int32_t FuzzyScale(int32_t size) { return 1024 - 200 * std::min(Round(size / 1024.0), 5); }

void FuzzyPolygonPicture(TBitmap32& dst, int32_t width, int32_t height, int32_t meshSize,
                         const TFeaturePoints& points) {
  dst.SetSize(std::max(width, 0), std::max(height, 0));
  ForFuzzyRows(dst.Width(), dst.Height(), meshSize, points, [&](int32_t y, const uint8_t* grey) {
    TColor32* out = dst.ScanLine(y);
    for (int32_t x = 0; x < dst.Width(); ++x) out[x] = Gray32(grey[x]);
  });
}

void FuzzyPolygonOverlay(TBitmap32& target, int32_t meshSize, const TFeaturePoints& points, TColor32 lineColor,
                         TBitmap32* workBitmap) {
  const int32_t w = target.Width(), h = target.Height();
  if (workBitmap) workBitmap->SetSize(w, h);
  std::vector<TColor32> rowBuffer(workBitmap ? 0 : size_t(std::max(w, 0)));
  const TColor32 rgb = lineColor & 0x00FFFFFFu;
  ForFuzzyRows(w, h, meshSize, points, [&](int32_t y, const uint8_t* grey) {
    TColor32* work = workBitmap ? workBitmap->ScanLine(y) : rowBuffer.data();
    // The inverted grey g of S is 255 - g, and a grey's intensity is its grey.
    for (int32_t x = 0; x < w; ++x) work[x] = rgb | (TColor32(255 - grey[x]) << 24);
    BlendLine(work, target.ScanLine(y), w);
  });
}

void MeshOverlay(TBitmap32& target, const TBitmap32& s, TColor32 lineColor, TBitmap32& workBitmap) {
  const int32_t w = target.Width(), h = target.Height();
  workBitmap.SetSize(w, h);
  if (w <= 0 || h <= 0) return;
  workBitmap.Clear(lineColor | 0xFF000000u);
  const int32_t sw = std::min(w, s.Width()), sh = std::min(h, s.Height());
  for (int32_t y = 0; y < sh; ++y) {
    const TColor32* in = s.ScanLine(y);
    TColor32* work = workBitmap.ScanLine(y);
    for (int32_t x = 0; x < sw; ++x) work[x] = SetAlpha(work[x], Intensity(~in[x]));
  }
  for (int32_t y = 0; y < h; ++y) BlendLine(workBitmap.ScanLine(y), target.ScanLine(y), w);
}

void GridOverlay(TBitmap32& target, int32_t gridX, int32_t gridY, TColor lineColor) {
  TCanvas* canvas = target.Canvas();
  if (!canvas) return;
  const int32_t w = target.Width(), h = target.Height();
  canvas->Pen = TCanvasPen{};
  canvas->Pen.Color = lineColor;
  if (gridX > 0)
    for (int64_t x = 0; x < w; x += gridX) {
      canvas->MoveTo(int32_t(x), 0);
      canvas->LineTo(int32_t(x), h - 1);
    }
  if (gridY > 0)
    for (int64_t y = 0; y < h; y += gridY) {
      canvas->MoveTo(0, int32_t(y));
      canvas->LineTo(w - 1, int32_t(y));
    }
}

TMeshPoint MeshVertexPoint(const TMeshPoint& vertex, int32_t w, int32_t h) {
  return {int32_t(std::trunc(double(w) * vertex.X / 1000)), int32_t(std::trunc(h - double(h) * vertex.Y / 1000))};
}

std::vector<TCanvasPoint> MeshCellPolygon(const TMeshData& mesh, int32_t cell, int32_t w, int32_t h) {
  std::vector<TCanvasPoint> polygon;
  if (cell < 1 || cell > TMeshData::kMaxCells) return polygon;
  const TMeshCell& c = mesh.Cells[size_t(cell)];
  polygon.reserve(size_t(std::max(c.PolygonCount, 0)));
  for (int32_t k = 0; k < c.PolygonCount; ++k) {
    const int32_t v = c.Ring[size_t(k)];
    if (v < 1 || v > mesh.VertexCount) continue;
    const TMeshPoint p = MeshVertexPoint(mesh.Vertices[size_t(v)], w, h);
    polygon.push_back({p.X, p.Y});
  }
  return polygon;
}

TRect DrawMeshCell(const TMeshData& mesh, int32_t cell, TBitmap32& bmp, TColor fill) {
  TCanvas* canvas = bmp.Canvas();
  if (!canvas) return {};
  const std::vector<TCanvasPoint> polygon = MeshCellPolygon(mesh, cell, bmp.Width(), bmp.Height());
  if (polygon.empty()) return {};
  TRect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const TCanvasPoint& p : polygon) {
    bounds.Left = std::min(bounds.Left, p.X);
    bounds.Top = std::min(bounds.Top, p.Y);
    bounds.Right = std::max(bounds.Right, p.X + 1);
    bounds.Bottom = std::max(bounds.Bottom, p.Y + 1);
  }
  canvas->Pen = TCanvasPen{};
  canvas->Pen.Color = 0x000000;
  canvas->Brush = TCanvasBrush{};
  canvas->Brush.Color = fill;
  canvas->Polygon(polygon);
  return bounds;
}

TRect DrawMeshCells(const TMeshData& mesh, TBitmap32& bmp) {
  TRect last;
  const int32_t cells = std::min(mesh.CellCount, TMeshData::kMaxCells);
  for (int32_t c = 1; c <= cells; ++c) {
    const TRect r = DrawMeshCell(mesh, c, bmp, 0xFFFFFF);
    if (r.Right > r.Left) last = r;
  }
  return last;
}

}  // namespace brm
