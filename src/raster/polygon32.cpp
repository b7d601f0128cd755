// Coverage scan conversion and contour offsetting of TPolygon32.
#include "raster/polygon32.h"

#include <algorithm>
#include <cmath>

#include "raster/blend.h"

namespace brm {

namespace {

constexpr int32_t kSubRows = 16;
constexpr double kFixedOne = 65536.0;

// A side of a contour in pixel units, turned so that it runs downward; Dir keeps the direction it
// had, which the winding fill needs.
struct TEdge {
  double X0, Y0, X1, Y1;  // Y0 < Y1
  int32_t Dir;            // +1 when the contour runs downward along it
};

struct TCrossing {
  double X;
  int32_t Dir;
};

// Sorting by top lets DrawFill take edges in with one advancing index. The modulo joins the last
// point to the first, so an open contour is filled as a closed one.
std::vector<TEdge> CollectEdges(const std::vector<std::vector<TFixedPoint>>& contours) {
  std::vector<TEdge> edges;
  for (const auto& c : contours) {
    const size_t n = c.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      const TFixedPoint& a = c[i];
      const TFixedPoint& b = c[(i + 1) % n];
      if (a.Y == b.Y) continue;
      TEdge e;
      if (a.Y < b.Y) {
        e = {a.X / kFixedOne, a.Y / kFixedOne, b.X / kFixedOne, b.Y / kFixedOne, 1};
      } else {
        e = {b.X / kFixedOne, b.Y / kFixedOne, a.X / kFixedOne, a.Y / kFixedOne, -1};
      }
      edges.push_back(e);
    }
  }
  std::sort(edges.begin(), edges.end(), [](const TEdge& l, const TEdge& r) { return l.Y0 < r.Y0; });
  return edges;
}

struct TPt {
  double X, Y;
};

// The contour without the repeated closing points the shape routines append, and without runs
// of equal points.
std::vector<TPt> CleanContour(const std::vector<TFixedPoint>& c) {
  std::vector<TFixedPoint> p = c;
  if (p.size() >= 4 && p[p.size() - 2] == p[0] && p[p.size() - 1] == p[1]) p.resize(p.size() - 2);
  while (p.size() >= 2 && p.back() == p.front()) p.pop_back();
  // Equal neighbours have to go, also across the closing join, because Grow divides by the length
  // of each side.
  std::vector<TPt> out;
  out.reserve(p.size());
  for (const TFixedPoint& q : p) {
    TPt t{q.X / kFixedOne, q.Y / kFixedOne};
    if (out.empty() || out.back().X != t.X || out.back().Y != t.Y) out.push_back(t);
  }
  while (out.size() >= 2 && out.back().X == out.front().X && out.back().Y == out.front().Y) out.pop_back();
  return out;
}

TFixedPoint ToFixed(double x, double y) {
  return {TFixed(std::lround(x * kFixedOne)), TFixed(std::lround(y * kFixedOne))};
}

}  // namespace

void TPolygon32::NewLine() {
  // Points_ never becomes empty, since Add appends to its last contour. An empty last contour is
  // reused, so repeated calls add nothing.
  if (!Points_.back().empty()) Points_.emplace_back();
}

void TPolygon32::Clear() {
  Points_.clear();
  Points_.emplace_back();
}

// The reversed copy has opposite normals, so Grow moves one copy outward and the other inward. The
// final NewLine leaves an empty contour, which Grow and CollectEdges skip.
std::unique_ptr<TPolygon32> TPolygon32::Outline() const {
  auto result = std::make_unique<TPolygon32>();
  result->Closed = Closed;
  result->FillMode = FillMode;
  result->Antialiased = Antialiased;
  for (const auto& c : Points_) {
    if (c.empty()) continue;
    for (const TFixedPoint& p : c) result->Add(p);
    result->NewLine();
    for (auto it = c.rbegin(); it != c.rend(); ++it) result->Add(*it);
    result->NewLine();
  }
  return result;
}

// Each corner moves along the bisector of its two side normals, or becomes two points when that
// would reach too far. The normals point outward on a contour that runs right along its top and
// then down; on one running the other way a positive Delta shrinks it.
std::unique_ptr<TPolygon32> TPolygon32::Grow(TFixed Delta, float EdgeSharpness) const {
  auto result = std::make_unique<TPolygon32>();
  result->Closed = Closed;
  result->FillMode = FillMode;
  result->Antialiased = Antialiased;
  const double d = Delta / kFixedOne;
  const double sharp = std::clamp(double(EdgeSharpness), 0.0, 0.999);
  // The farthest a corner may move, in multiples of Delta: sharpness 0 gives 1 and 0.5 gives 2.
  // The cap of 0.999 avoids a division by 0.
  const double miterLimit = 1.0 / (1.0 - sharp);
  for (const auto& c : Points_) {
    const std::vector<TPt> p = CleanContour(c);
    const size_t n = p.size();
    if (n == 0) continue;
    if (n == 1) {
      // A single point grows into a square about it.
      result->Add(ToFixed(p[0].X - d, p[0].Y - d));
      result->Add(ToFixed(p[0].X + d, p[0].Y - d));
      result->Add(ToFixed(p[0].X + d, p[0].Y + d));
      result->Add(ToFixed(p[0].X - d, p[0].Y + d));
      result->NewLine();
      continue;
    }
    auto normal = [&](const TPt& a, const TPt& b) {
      const double ex = b.X - a.X, ey = b.Y - a.Y;
      const double len = std::hypot(ex, ey);
      return TPt{ey / len, -ex / len};
    };
    for (size_t i = 0; i < n; ++i) {
      const TPt& a = p[(i + n - 1) % n];
      const TPt& b = p[i];
      const TPt& c2 = p[(i + 1) % n];
      const TPt n1 = normal(a, b), n2 = normal(b, c2);
      const double mx = n1.X + n2.X, my = n1.Y + n2.Y;
      const double len = std::hypot(mx, my);
      bool mitre = false;
      // Where the contour turns straight back the two normals cancel and leave no bisector; the
      // two points added instead give a two-point line its square ends.
      if (len > 1e-9) {
        const double ux = mx / len, uy = my / len;
        const double cosHalf = ux * n1.X + uy * n1.Y;
        // Moving both sides by d puts their meeting point d / cosHalf from the corner. For a right
        // angle cosHalf is 0.707 and ratio 1.414, so corner (10, 0) of the square (0, 0)-(10, 10)
        // moved by 1 goes to (11, -1).
        const double ratio = 1.0 / cosHalf;
        if (ratio <= miterLimit + 1e-12) {
          result->Add(ToFixed(b.X + ux * d * ratio, b.Y + uy * d * ratio));
          mitre = true;
        }
      }
      if (!mitre) {
        result->Add(ToFixed(b.X + n1.X * d, b.Y + n1.Y * d));
        result->Add(ToFixed(b.X + n2.X * d, b.Y + n2.Y * d));
      }
    }
    result->NewLine();
  }
  return result;
}

// Sweeps down the sample lines of each row. The active edges give sorted crossings, the fill mode
// picks the spans between them, and addSpan gathers these in two buffers that become pixel
// coverage once the row is done.
void TPolygon32::DrawFill(TBitmap32& bmp, TColor32 Color) const {
  if (bmp.Empty()) return;
  const std::vector<TEdge> edges = CollectEdges(Points_);
  if (edges.empty()) return;
  const int32_t W = bmp.Width(), H = bmp.Height();
  double yMin = edges.front().Y0, yMax = edges.front().Y1;
  double xMin = edges.front().X0, xMax = xMin;
  for (const TEdge& e : edges) {
    yMax = std::max(yMax, e.Y1);
    xMin = std::min({xMin, e.X0, e.X1});
    xMax = std::max({xMax, e.X0, e.X1});
  }
  const int32_t rowStart = std::max<int32_t>(0, int32_t(std::floor(std::max(yMin, -1.0))));
  const int32_t rowEnd = int32_t(std::min<double>(H, std::ceil(yMax)));
  // Only the columns the polygon can reach are swept.
  const int32_t colStart = int32_t(std::clamp(std::floor(xMin), 0.0, double(W)));
  const int32_t colEnd = int32_t(std::clamp(std::ceil(xMax) + 1, 0.0, double(W)));
  if (rowStart >= rowEnd || colStart >= colEnd) return;

  // Coverage of the columns colStart..colEnd, indexed from colStart.
  const size_t span = size_t(colEnd - colStart) + 2;
  // coverBuf holds the partly covered pixels at span ends, diffBuf the changes whose running sum
  // covers the whole pixels between. The spare slots take the end of a span that stops at colEnd.
  std::vector<float> coverBuf(span), diffBuf(span);
  auto cover = [&](int32_t x) -> float& { return coverBuf[size_t(x - colStart)]; };
  auto diff = [&](int32_t x) -> float& { return diffBuf[size_t(x - colStart)]; };
  std::vector<size_t> active;
  std::vector<TCrossing> crossings;
  size_t next = 0;
  const int32_t samples = Antialiased ? kSubRows : 1;
  const float weight = 1.0f / float(samples);
  const uint32_t colorAlpha = Color >> 24;

  auto addSpan = [&](double xa, double xb) {
    xa = std::max(xa, double(colStart));
    xb = std::min(xb, double(colEnd));
    if (xb <= xa) return;
    if (!Antialiased) {
      // Pixels whose centres lie in [xa, xb).
      const int32_t ia = int32_t(std::ceil(xa - 0.5)), ib = int32_t(std::ceil(xb - 0.5));
      if (ib > ia) {
        diff(ia) += 1.0f;
        diff(ib) -= 1.0f;
      }
      return;
    }
    // A span from 2.25 to 5.5 gives pixel 2 a share of 0.75 and pixel 5 a share of 0.5, while diff
    // rises at 3 and falls at 5, so pixels 3 and 4 count in full.
    const int32_t ia = int32_t(xa), ib = int32_t(xb);
    if (ia == ib) {
      cover(ia) += float(xb - xa) * weight;
      return;
    }
    cover(ia) += float(ia + 1 - xa) * weight;
    diff(ia + 1) += weight;
    diff(ib) -= weight;
    cover(ib) += float(xb - ib) * weight;
  };

  for (int32_t row = rowStart; row < rowEnd; ++row) {
    for (int32_t s = 0; s < samples; ++s) {
      const double y = row + (s + 0.5) / samples;
      while (next < edges.size() && edges[next].Y0 <= y) active.push_back(next++);
      crossings.clear();
      // An edge counts from its top up to but not including its bottom, so a vertex between two
      // downward sides gives one crossing, not two. The edges still running are packed to the
      // front in place.
      size_t keep = 0;
      for (size_t k = 0; k < active.size(); ++k) {
        const TEdge& e = edges[active[k]];
        if (e.Y1 <= y) continue;  // finished: dropped from the list
        active[keep++] = active[k];
        if (e.Y0 > y) continue;
        crossings.push_back({e.X0 + (y - e.Y0) * (e.X1 - e.X0) / (e.Y1 - e.Y0), e.Dir});
      }
      active.resize(keep);
      std::sort(crossings.begin(), crossings.end(), [](const TCrossing& l, const TCrossing& r) { return l.X < r.X; });
      int32_t wind = 0;
      for (size_t k = 0; k + 1 < crossings.size(); ++k) {
        wind += FillMode == pfWinding ? crossings[k].Dir : 1;
        const bool inside = FillMode == pfWinding ? wind != 0 : (wind & 1) != 0;
        if (inside) addSpan(crossings[k].X, crossings[k + 1].X);
      }
    }
    TColor32* line = bmp.GetScanLine(row);
    float run = 0;
    for (int32_t x = colStart; x < colEnd; ++x) {
      run += diff(x);
      const float c = std::min(1.0f, run + cover(x));
      diff(x) = 0;
      cover(x) = 0;
      if (c <= 0.0f) continue;
      const uint32_t a = uint32_t(std::lround(c * float(colorAlpha)));
      if (a == 0) continue;
      BlendMem(SetAlpha(Color, int32_t(a)), line[x]);
    }
    // The pixel loop clears only the columns before colEnd, and leftovers here would leak into the
    // next row.
    diff(colEnd) = diff(colEnd + 1) = 0;
    cover(colEnd) = cover(colEnd + 1) = 0;
  }
  EMMS();
}

void TPolygon32::DrawEdge(TBitmap32& bmp, TColor32 Color) const {
  // Half a pixel to each side makes the band one pixel wide; sharpness 0.5 keeps corners pointed
  // for turns up to 120 degrees.
  auto band = Outline()->Grow(FixedFromFloat(0.5f), 0.5f);
  // A two-point line yields the same rectangle from both copies, which the alternate fill would
  // cancel. Around a simple closed shape the copies run in opposite directions, so the inside sums
  // to 0 and stays empty.
  band->FillMode = pfWinding;
  band->DrawFill(bmp, Color);
}

void TPolygon32::Draw(TBitmap32& bmp, TColor32 OutlineColor, TColor32 FillColor) const {
  DrawFill(bmp, FillColor);
  DrawEdge(bmp, OutlineColor);
}

}  // namespace brm
