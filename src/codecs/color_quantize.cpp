#include "codecs/color_quantize.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include <climits>
#include <cmath>
#include "codecs/picture_io_internal.h"
#include "platform/exceptions.h"
#include "platform/huge_pages.h"
#include "platform/worker_pool.h"

namespace brm {

namespace {

// One colour of the picture with the number of pixels it stands for. A picture with up to
// kExactColours colours gives one point per exact colour; a picture with more gives one point
// per occupied cell of the colour cube (6 bits a channel) at the mean of the pixels in it, which
// is exact for a cell holding one colour.
struct TColourPoint {
  double C[3];  // red, green, blue
  double W;     // pixels
};

constexpr size_t kExactColours = size_t(1) << 15;

// The exact colours of a run of pixels with their counts, in order of first appearance, in an
// open-addressing table; false once the run has more than kExactColours of them.
class TExactColours {
 public:
  static constexpr size_t kSlots = kExactColours * 4;  // at most a quarter full

  TExactColours() : keys_(kSlots, 0), counts_(kSlots, 0) { slotOf_.reserve(1024); }

  // Adds `n` pixels of `key` (a colour with alpha set).
  bool Add(uint32_t key, uint32_t n) {
    size_t slot = (key * 2654435761u) >> 15 & (kSlots - 1);
    while (keys_[slot] != 0 && keys_[slot] != key) slot = (slot + 1) & (kSlots - 1);
    if (keys_[slot] == 0) {
      if (slotOf_.size() == kExactColours) return false;
      keys_[slot] = key;
      slotOf_.push_back(uint32_t(slot));
    }
    counts_[slot] += n;
    return true;
  }

  bool AddPixels(const uint32_t* pixels, size_t count) {
    size_t i = 0;
    while (i < count) {
      // Runs of one colour are common: each run is looked up once.
      const uint32_t key = pixels[i] | 0xFF000000u;
      size_t end = i + 1;
      while (end < count && (pixels[end] | 0xFF000000u) == key) ++end;
      if (!Add(key, uint32_t(end - i))) return false;
      i = end;
    }
    return true;
  }

  // Every colour with its count, in order of first appearance.
  template <class F>
  bool Each(F&& f) const {
    for (uint32_t slot : slotOf_)
      if (!f(keys_[slot], counts_[slot])) return false;
    return true;
  }

  size_t Size() const { return slotOf_.size(); }

 private:
  std::vector<uint32_t> keys_;  // colour with alpha set; 0: empty
  std::vector<uint32_t> counts_;
  std::vector<uint32_t> slotOf_;  // slot of each colour, in order of appearance
};

// Pixels a piece of the histograms takes at least, and at most between two merges (so that a
// piece's 32-bit channel sums, at most 255 a pixel, cannot overflow).
constexpr int64_t kHistogramGrain = int64_t(1) << 20;
constexpr size_t kHistogramChunk = size_t(1) << 24;

// The exact colours with their counts, in order of first appearance; empty when the picture has
// more than kExactColours of them. The pixels are counted in pieces on the worker pool, each with
// a table of its own; the pieces' tables are then joined in picture order, so the order of first
// appearance and the counts are those of one pass over the picture.
std::vector<TColourPoint> ExactHistogram(const uint32_t* pixels, size_t count) {
  std::vector<std::unique_ptr<TExactColours>> pieces;
  std::vector<int64_t> firsts;
  std::mutex lock;
  std::atomic<bool> tooMany{false};
  ParallelFor(int64_t(count), kHistogramGrain, [&](int64_t first, int64_t last) {
    if (tooMany) return;
    auto table = std::make_unique<TExactColours>();
    if (!table->AddPixels(pixels + first, size_t(last - first))) {
      tooMany = true;
      return;
    }
    std::lock_guard<std::mutex> guard(lock);
    pieces.push_back(std::move(table));
    firsts.push_back(first);
  });
  if (tooMany) return {};
  std::vector<size_t> order(pieces.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return firsts[a] < firsts[b]; });
  TExactColours all;
  for (size_t i : order)
    if (!pieces[i]->Each([&](uint32_t key, uint32_t n) { return all.Add(key, n); })) return {};
  std::vector<TColourPoint> points;
  points.reserve(all.Size());
  all.Each([&](uint32_t c, uint32_t n) {
    points.push_back({{double(c >> 16 & 255), double(c >> 8 & 255), double(c & 255)}, double(n)});
    return true;
  });
  return points;
}

// One point per occupied cell of the colour cube (6 bits a channel) at the mean of its pixels.
// The pixels are counted in pieces on the worker pool: each piece counts into a table of its own
// (pixels and channel sums of a cell side by side) and adds its occupied cells to the totals,
// which are whole numbers, so every split gives the same points.
std::vector<TColourPoint> CellHistogram(const uint32_t* pixels, size_t count) {
  constexpr size_t kCells = size_t(1) << 18;
  std::vector<uint64_t> n(kCells, 0);
  std::vector<uint64_t> sums(kCells * 3, 0);
  std::mutex lock;
  ParallelFor(int64_t(count), kHistogramGrain, [&](int64_t first, int64_t last) {
    struct TFree {
      void operator()(uint32_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint32_t[], TFree> table(
        static_cast<uint32_t*>(AllocateLargeZeroed(kCells * 4 * sizeof(uint32_t))));
    if (!table) throw std::bad_alloc();
    std::vector<uint32_t> occupied;
    for (size_t at = size_t(first); at < size_t(last);) {
      const size_t end = std::min(size_t(last), at + kHistogramChunk);
      for (; at < end; ++at) {
        const uint32_t c = pixels[at];
        const uint32_t r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
        const size_t cell = size_t(r >> 2) << 12 | size_t(g >> 2) << 6 | size_t(b >> 2);
        uint32_t* t = table.get() + cell * 4;
        if (t[0]++ == 0) occupied.push_back(uint32_t(cell));
        t[1] += r;
        t[2] += g;
        t[3] += b;
      }
      std::lock_guard<std::mutex> guard(lock);
      for (uint32_t cell : occupied) {
        uint32_t* t = table.get() + size_t(cell) * 4;
        n[cell] += t[0];
        for (size_t k = 0; k < 3; ++k) sums[size_t(cell) * 3 + k] += t[k + 1];
        std::fill_n(t, 4, 0u);
      }
      occupied.clear();
    }
  });
  std::vector<TColourPoint> points;
  for (size_t cell = 0; cell < kCells; ++cell) {
    if (n[cell] == 0) continue;
    const double w = double(n[cell]);
    points.push_back({{double(sums[cell * 3]) / w, double(sums[cell * 3 + 1]) / w, double(sums[cell * 3 + 2]) / w}, w});
  }
  return points;
}

// A box of points (a range of the index list) and the best cut of it: the channel, the value
// below which points go to the first part, and the squared error the cut removes.
struct TColourBox {
  size_t Begin = 0, End = 0;
  int Axis = -1;  // -1: cannot be cut (one colour)
  double Threshold = 0;
  double Gain = 0;
};

// Finds the cut of a box that removes the most squared error: along each channel, between two
// whole values (points are binned by the integer part of the channel).
void FindBestCut(const std::vector<TColourPoint>& points, const std::vector<uint32_t>& order, TColourBox& box) {
  box.Axis = -1;
  box.Gain = 0;
  if (box.End - box.Begin < 2) return;
  double total[3] = {0, 0, 0}, totalW = 0;
  // Per channel value: pixels and channel sums of the points whose channel has that value.
  std::array<double, 256 * 4> bins;
  for (int axis = 0; axis < 3; ++axis) {
    int lo = 255, hi = 0;
    for (size_t i = box.Begin; i < box.End; ++i) {
      const int v = std::clamp(int(points[order[i]].C[axis]), 0, 255);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    std::fill(bins.begin() + lo * 4, bins.begin() + (hi + 1) * 4, 0.0);
    for (size_t i = box.Begin; i < box.End; ++i) {
      const TColourPoint& p = points[order[i]];
      double* bin = &bins[size_t(std::clamp(int(p.C[axis]), 0, 255)) * 4];
      bin[0] += p.W;
      for (int k = 0; k < 3; ++k) bin[1 + k] += p.W * p.C[k];
    }
    if (axis == 0) {
      for (size_t v = size_t(lo); v <= size_t(hi); ++v) {
        totalW += bins[v * 4];
        for (int k = 0; k < 3; ++k) total[k] += bins[v * 4 + 1 + size_t(k)];
      }
    }
    const double whole = (total[0] * total[0] + total[1] * total[1] + total[2] * total[2]) / totalW;
    double left[3] = {0, 0, 0}, leftW = 0;
    for (size_t v = size_t(lo); v < size_t(hi); ++v) {
      if (bins[v * 4] == 0) continue;
      leftW += bins[v * 4];
      for (int k = 0; k < 3; ++k) left[k] += bins[v * 4 + 1 + size_t(k)];
      const double rightW = totalW - leftW;
      if (rightW <= 0) break;
      double l2 = 0, r2 = 0;
      for (int k = 0; k < 3; ++k) {
        l2 += left[k] * left[k];
        const double r = total[k] - left[k];
        r2 += r * r;
      }
      const double gain = l2 / leftW + r2 / rightW - whole;
      if (gain > box.Gain) {
        box.Gain = gain;
        box.Axis = axis;
        box.Threshold = double(v + 1);
      }
    }
  }
}

// Index of the centre nearest to a colour (squared distance; the lowest index on a tie). The
// centres are searched outwards from the colour's green value in `byGreen` (centre indexes
// sorted by green), stopping where the green difference alone exceeds the best distance.
struct TCentreSearch {
  const std::vector<std::array<double, 3>>& Centres;
  std::vector<uint32_t> ByGreen;
  std::vector<double> Greens;

  explicit TCentreSearch(const std::vector<std::array<double, 3>>& centres) : Centres(centres) {
    ByGreen.resize(centres.size());
    for (size_t i = 0; i < centres.size(); ++i) ByGreen[i] = uint32_t(i);
    std::sort(ByGreen.begin(), ByGreen.end(), [&](uint32_t a, uint32_t b) {
      return centres[a][1] < centres[b][1] || (centres[a][1] == centres[b][1] && a < b);
    });
    for (uint32_t i : ByGreen) Greens.push_back(centres[i][1]);
  }

  uint32_t Nearest(const double* c, double& bestD) const {
    const size_t n = ByGreen.size();
    size_t hi = size_t(std::lower_bound(Greens.begin(), Greens.end(), c[1]) - Greens.begin());
    size_t lo = hi;  // candidates below: lo - 1, lo - 2, ...
    uint32_t best = 0;
    bestD = std::numeric_limits<double>::infinity();
    auto consider = [&](uint32_t j) {
      const std::array<double, 3>& e = Centres[j];
      const double dr = e[0] - c[0], dg = e[1] - c[1], db = e[2] - c[2];
      const double d = dr * dr + dg * dg + db * db;
      if (d < bestD || (d == bestD && j < best)) bestD = d, best = j;
    };
    bool up = hi<n, down = lo> 0;
    while (up || down) {
      if (up) {
        const double dg = Greens[hi] - c[1];
        if (dg * dg > bestD)
          up = false;
        else {
          consider(ByGreen[hi]);
          up = ++hi < n;
        }
      }
      if (down) {
        const double dg = c[1] - Greens[lo - 1];
        if (dg * dg > bestD)
          down = false;
        else {
          consider(ByGreen[lo - 1]);
          down = --lo > 0;
        }
      }
    }
    return best;
  }
};

// Chooses up to maxColors colours for the points: the point set is cut into boxes, each time
// the box whose best cut removes the most squared error, then the box means are refined by
// Lloyd iterations (each point to its nearest centre, each centre to the mean of its points).
// A centre one colour of the picture dominates (half its pixels or more) becomes that colour,
// so that the picture's main colours survive the reduction exactly.
std::vector<uint32_t> ClusterColours(const std::vector<TColourPoint>& points, int maxColors) {
  std::vector<uint32_t> order(points.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
  std::vector<TColourBox> boxes(1);
  boxes[0].End = order.size();
  FindBestCut(points, order, boxes[0]);
  while (int(boxes.size()) < maxColors) {
    size_t best = boxes.size();
    for (size_t i = 0; i < boxes.size(); ++i)
      if (boxes[i].Axis >= 0 && (best == boxes.size() || boxes[i].Gain > boxes[best].Gain)) best = i;
    if (best == boxes.size()) break;
    TColourBox& b = boxes[best];
    const int axis = b.Axis;
    const double threshold = b.Threshold;
    const auto mid =
        std::stable_partition(order.begin() + std::ptrdiff_t(b.Begin), order.begin() + std::ptrdiff_t(b.End),
                              [&](uint32_t i) { return int(points[i].C[axis]) < threshold; });
    TColourBox upper;
    upper.Begin = size_t(mid - order.begin());
    upper.End = b.End;
    b.End = upper.Begin;
    FindBestCut(points, order, b);
    FindBestCut(points, order, upper);
    boxes.push_back(upper);
  }

  // Lloyd iterations from the box means.
  const size_t k = boxes.size();
  std::vector<std::array<double, 3>> centres(k);
  std::vector<uint32_t> owner(points.size(), 0);
  for (size_t j = 0; j < k; ++j) {
    double s[3] = {0, 0, 0}, w = 0;
    for (size_t i = boxes[j].Begin; i < boxes[j].End; ++i) {
      const TColourPoint& p = points[order[i]];
      for (int c = 0; c < 3; ++c) s[c] += p.W * p.C[c];
      w += p.W;
      owner[order[i]] = uint32_t(j);
    }
    for (int c = 0; c < 3; ++c) centres[j][size_t(c)] = s[c] / w;
  }
  constexpr int kIterations = 6;
  std::vector<double> sums(k * 4);
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    TCentreSearch search(centres);
    std::fill(sums.begin(), sums.end(), 0.0);
    size_t moved = 0;
    double worstError = -1;
    size_t worst = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      const TColourPoint& p = points[i];
      double d = 0;
      const uint32_t j = search.Nearest(p.C, d);
      moved += j != owner[i];
      owner[i] = j;
      for (int c = 0; c < 3; ++c) sums[j * 4 + size_t(c)] += p.W * p.C[c];
      sums[j * 4 + 3] += p.W;
      if (p.W * d > worstError) worstError = p.W * d, worst = i;
    }
    for (size_t j = 0; j < k; ++j) {
      if (sums[j * 4 + 3] > 0) {
        for (int c = 0; c < 3; ++c) centres[j][size_t(c)] = sums[j * 4 + size_t(c)] / sums[j * 4 + 3];
      } else {
        // A centre that lost all its points moves to the worst-served point.
        for (int c = 0; c < 3; ++c) centres[j][size_t(c)] = points[worst].C[c];
        ++moved;
      }
    }
    if (moved == 0) break;
  }

  // The final owners, and the heaviest point of each centre.
  TCentreSearch search(centres);
  std::vector<double> weight(k, 0.0), heaviest(k, 0.0);
  std::vector<size_t> heaviestPoint(k, 0);
  for (size_t i = 0; i < points.size(); ++i) {
    double d = 0;
    const uint32_t j = search.Nearest(points[i].C, d);
    weight[j] += points[i].W;
    if (points[i].W > heaviest[j]) heaviest[j] = points[i].W, heaviestPoint[j] = i;
  }
  std::vector<uint32_t> palette;
  palette.reserve(k);
  std::unordered_set<uint32_t> taken;
  for (size_t j = 0; j < k; ++j) {
    if (weight[j] <= 0) continue;
    const double* c = 2 * heaviest[j] >= weight[j] ? points[heaviestPoint[j]].C : centres[j].data();
    auto q = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
    const uint32_t colour = 0xFF000000u | q(c[0]) << 16 | q(c[1]) << 8 | q(c[2]);
    if (taken.insert(colour).second) palette.push_back(colour);
  }
  return palette;
}

// Each pixel's nearest palette entry, written to out, with the pixels shared out over the
// worker pool: every piece has a mapper of its own (its caches only remember answers, so every
// piece gives each colour the same index).
void MapPixelsToPalette(const uint32_t* pixels, size_t count, const std::vector<uint32_t>& palette, int cacheBits,
                        uint8_t* out) {
  ParallelFor(int64_t(count), int64_t(1) << 16, [&](int64_t first, int64_t last) {
    picture_detail::TPaletteMapper mapper(palette, cacheBits);
    for (int64_t i = first; i < last; ++i) out[i] = mapper.Index(pixels[i]);
  });
}

}  // namespace

std::vector<uint32_t> ChoosePalette(const uint32_t* pixels, size_t count, int maxColors) {
  if (maxColors < 1) maxColors = 1;
  if (count == 0) return {};
  std::vector<TColourPoint> points = ExactHistogram(pixels, count);
  // A picture with no more colours than the palette holds keeps them all, in order of first
  // appearance.
  if (!points.empty() && points.size() <= size_t(maxColors)) {
    std::vector<uint32_t> distinct;
    for (const TColourPoint& p : points)
      distinct.push_back(0xFF000000u | uint32_t(p.C[0]) << 16 | uint32_t(p.C[1]) << 8 | uint32_t(p.C[2]));
    return distinct;
  }
  if (points.empty()) points = CellHistogram(pixels, count);
  return ClusterColours(points, maxColors);
}

std::vector<uint8_t> MapToPalette(const uint32_t* pixels, size_t count, const std::vector<uint32_t>& palette) {
  std::vector<uint8_t> out(count, 0);
  if (palette.empty()) return out;
  MapPixelsToPalette(pixels, count, palette, 12, out.data());
  return out;
}

// ---------------------------------------------------------------------------------------------
// Reduction with dithering

namespace {

enum class TDither { None, Bayer, Burkes, Floyd };

TDither DitherOf(int flags) {
  if (flags & 4) return TDither::Floyd;
  if (flags & 2) return TDither::Burkes;
  if (flags & 1) return TDither::Bayer;
  return TDither::None;
}

void CheckReduceArguments(const uint32_t* pixels, int32_t width, int32_t height) {
  if (width < 0 || height < 0 || int64_t(width) * height > MaxPicturePixels)
    throw EInvalidGraphic("Invalid image size for colour reduction");
  if (!pixels && width > 0 && height > 0) throw EInvalidGraphic("No pixels to reduce");
}

inline int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

inline uint32_t Pack(float r, float g, float b) {
  auto q = [](float v) { return uint32_t(std::clamp(int(std::lround(v)), 0, 255)); };
  return 0xFF000000u | q(r) << 16 | q(g) << 8 | q(b);
}

// The 4 x 4 Bayer threshold matrix, values 0 to 15.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Ordered dithering for any palette: each pixel lies between its nearest colour p1 and p2, the
// colour nearest to it among those on its far side of p1; the matrix picks p2 in proportion to
// where the pixel projects onto the line from p1 to p2, so a flat area's mean stays close to it.
// Each pixel's choice depends on its colour and place alone: the rows are shared out over the
// worker pool, each piece with its own mapper and cache.
void ReduceBayerRows(const uint32_t* pixels, int32_t width, int32_t y0, int32_t y1,
                     const std::vector<uint32_t>& palette, std::vector<uint8_t>& out) {
  picture_detail::TPaletteMapper mapper(palette, 16);
  // Per colour: the second colour's index and the projection 0..1024 (direct-mapped cache).
  std::vector<uint32_t> cacheKey(4096, 0);
  std::vector<uint16_t> cacheT(4096, 0);
  std::vector<uint8_t> cacheI2(4096, 0);
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const size_t i = size_t(y) * size_t(width) + size_t(x);
      const uint32_t c = pixels[i] | 0xFF000000u;
      const uint8_t i1 = mapper.Index(c);
      const size_t slot = ((c * 2654435761u) >> 20) & 4095;
      if (cacheKey[slot] != c) {
        const uint32_t p1 = palette[i1];
        int d[3];
        for (int k = 0; k < 3; ++k) d[k] = Channel(c, 16 - 8 * k) - Channel(p1, 16 - 8 * k);
        // p2: the entry on the far side whose segment from p1 passes closest to the colour.
        int best = -1;
        double bestResidual = 1e30, bestT = 0;
        int64_t bestLen = 0;
        for (size_t j = 0; j < palette.size(); ++j) {
          int64_t dot = 0, len = 0;
          int e[3];
          for (int k = 0; k < 3; ++k) {
            e[k] = Channel(palette[j], 16 - 8 * k) - Channel(p1, 16 - 8 * k);
            dot += int64_t(d[k]) * e[k];
            len += int64_t(e[k]) * e[k];
          }
          if (dot <= 0) continue;
          const double t = std::min(1.0, double(dot) / double(len));
          double residual = 0;
          for (int k = 0; k < 3; ++k) {
            const double r = double(d[k]) - t * double(e[k]);
            residual += r * r;
          }
          if (residual < bestResidual - 1e-9 || (residual < bestResidual + 1e-9 && len < bestLen)) {
            bestResidual = residual;
            best = int(j);
            bestT = t;
            bestLen = len;
          }
        }
        cacheKey[slot] = c;
        cacheI2[slot] = uint8_t(best < 0 ? i1 : best);
        cacheT[slot] = best < 0 ? 0 : uint16_t(std::lround(bestT * 1024));
      }
      // Take p2 when (threshold + 1/2) / 16 < t.
      const int64_t t = cacheT[slot];
      out[i] = (2 * kBayer[y & 3][x & 3] + 1) * 32 < t ? cacheI2[slot] : i1;
    }
  }
}

void ReduceBayer(const uint32_t* pixels, int32_t width, int32_t height, const std::vector<uint32_t>& palette,
                 std::vector<uint8_t>& out) {
  ParallelFor(height, std::max<int64_t>(1, (int64_t(1) << 16) / std::max(width, 1)),
              [&](int64_t y0, int64_t y1) { ReduceBayerRows(pixels, width, int32_t(y0), int32_t(y1), palette, out); });
}

struct TDiffusionTap {
  int Dx, Dy, Weight;
};

// Error diffusion over float rows (Floyd-Steinberg or Burkes), rows left to right.
void ReduceDiffusion(const uint32_t* pixels, int32_t width, int32_t height, const std::vector<uint32_t>& palette,
                     TDither dither, std::vector<uint8_t>& out) {
  picture_detail::TPaletteMapper mapper(palette, 16);
  static const TDiffusionTap floyd[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
  static const TDiffusionTap burkes[] = {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}};
  const TDiffusionTap* taps = dither == TDither::Floyd ? floyd : burkes;
  const size_t tapCount = dither == TDither::Floyd ? 4 : 7;
  const float divisor = dither == TDither::Floyd ? 16.0f : 32.0f;
  // Two rows of errors with two guard columns on each side.
  const size_t stride = size_t(width) + 4;
  std::vector<float> rows[2] = {std::vector<float>(stride * 3, 0.0f), std::vector<float>(stride * 3, 0.0f)};
  for (int32_t y = 0; y < height; ++y) {
    std::vector<float>& cur = rows[y & 1];
    std::vector<float>& next = rows[(y + 1) & 1];
    std::fill(next.begin(), next.end(), 0.0f);
    for (int32_t x = 0; x < width; ++x) {
      const size_t i = size_t(y) * size_t(width) + size_t(x);
      const size_t col = size_t(x) + 2;
      float want[3];
      for (int k = 0; k < 3; ++k)
        want[k] = std::clamp(float(Channel(pixels[i], 16 - 8 * k)) + cur[col * 3 + size_t(k)], 0.0f, 255.0f);
      const uint8_t idx = mapper.Index(Pack(want[0], want[1], want[2]));
      out[i] = idx;
      const uint32_t p = palette[idx];
      for (int k = 0; k < 3; ++k) {
        const float err = want[k] - float(Channel(p, 16 - 8 * k));
        if (err == 0.0f) continue;
        for (size_t t = 0; t < tapCount; ++t) {
          std::vector<float>& row = taps[t].Dy == 0 ? cur : next;
          row[(col + size_t(taps[t].Dx)) * 3 + size_t(k)] += err * float(taps[t].Weight) / divisor;
        }
      }
    }
  }
}

}  // namespace

TReducedImage ReduceToPalette(const uint32_t* pixels, int32_t width, int32_t height,
                              const std::vector<uint32_t>& palette, int flags) {
  CheckReduceArguments(pixels, width, height);
  if (palette.empty() || palette.size() > 256) throw EInvalidGraphic("Invalid palette for colour reduction");
  TReducedImage result;
  result.Palette.reserve(palette.size());
  for (uint32_t c : palette) result.Palette.push_back(c | 0xFF000000u);
  const size_t count = size_t(width) * size_t(height);
  result.Indexes.assign(count, 0);
  if (count == 0) return result;
  switch (DitherOf(flags)) {
    case TDither::None: MapPixelsToPalette(pixels, count, result.Palette, 12, result.Indexes.data()); break;
    case TDither::Bayer: ReduceBayer(pixels, width, height, result.Palette, result.Indexes); break;
    case TDither::Burkes:
      ReduceDiffusion(pixels, width, height, result.Palette, TDither::Burkes, result.Indexes);
      break;
    case TDither::Floyd: ReduceDiffusion(pixels, width, height, result.Palette, TDither::Floyd, result.Indexes); break;
  }
  return result;
}

TReducedImage ReduceColors(const uint32_t* pixels, int32_t width, int32_t height, int colors, int flags) {
  CheckReduceArguments(pixels, width, height);
  colors = std::clamp(colors, 2, 256);
  const size_t count = size_t(width) * size_t(height);
  std::vector<uint32_t> palette = ChoosePalette(pixels, count, colors);
  if (palette.empty()) palette.push_back(0xFF000000u);
  // A picture whose colours all fit is mapped exactly: there is no error to diffuse.
  if (int(palette.size()) <= colors && count > 0) {
    std::unordered_map<uint32_t, uint8_t> exact;
    for (size_t i = 0; i < palette.size(); ++i) exact.emplace(palette[i], uint8_t(i));
    bool allExact = true;
    TReducedImage result{std::vector<uint8_t>(count), palette};
    for (size_t i = 0; i < count && allExact; ++i) {
      auto it = exact.find(pixels[i] | 0xFF000000u);
      if (it == exact.end())
        allExact = false;
      else
        result.Indexes[i] = it->second;
    }
    if (allExact) return result;
  }
  return ReduceToPalette(pixels, width, height, palette, flags);
}

std::vector<uint32_t> ExpandReduced(const TReducedImage& reduced, const uint32_t* source) {
  std::vector<uint32_t> out(reduced.Indexes.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t idx = reduced.Indexes[i];
    const uint32_t c = idx < reduced.Palette.size() ? reduced.Palette[idx] : 0xFF000000u;
    out[i] = source ? (c & 0x00FFFFFFu) | (source[i] & 0xFF000000u) : c;
  }
  return out;
}

}  // namespace brm
