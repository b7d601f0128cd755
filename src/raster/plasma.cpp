/*
 * Builds a cloud field by midpoint displacement and uses it to warp a picture or to blend over it.
 * MakePlasma reseeds the generator, sets roughness and width, and fills four quadrants through
 * Divide, which recurses and calls PlasmaDisplace for the edge midpoints. Depth, roughness and
 * width travel in globals, so two builds must not overlap.
 */
#include "raster/plasma.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "platform/arith.h"
#include "raster/effects.h"  // ClampByte
#include "raster/random.h"

namespace brm {

int32_t PlasmaDepth = 0;
int32_t PlasmaWidth = 0;
int32_t PlasmaRoughness = 0;

int32_t PlasmaDisplace(TPlasmaField& field, int32_t a, int32_t b, int32_t m) {
  uint32_t e = uint32_t(Random(PlasmaRoughness));
  const int32_t s = Random(2);
  // One more bit is dropped per level, so an amount of 40 at depth 2 moves the rounded mean of 100
  // and 121, which is 111, by 10 to 121 or 101.
  e >>= uint32_t(PlasmaDepth) % 32;
  int32_t value = (s == 1 ? int32_t(e) : -int32_t(e)) + (field[size_t(a)] + field[size_t(b)] + 1) / 2;
  // The floor is 1 because Divide takes 0 for an empty cell and would displace it again.
  value = std::clamp(value, 1, 255);
  field[size_t(m)] = value;
  return value;
}

void Divide(int32_t x0, int32_t y0, int32_t x1, int32_t y1, TPlasmaField& field) {
  // A strip one cell thin is still divided along its long side; the recursion ends once neither
  // side has a cell between its ends.
  if (x1 - x0 < 2 && y1 - y0 < 2) return;
  ++PlasmaDepth;
  const int32_t xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
  auto at = [](int32_t x, int32_t y) { return PlasmaIndex(x, y, PlasmaWidth); };
  auto midpoint = [&](int32_t m, int32_t a, int32_t b) {
    // Cells already set are kept, so neighbouring parts share their common edge and the seams
    // copied beforehand survive.
    return field[size_t(m)] == 0 ? PlasmaDisplace(field, a, b, m) : field[size_t(m)];
  };
  const int32_t top = midpoint(at(xm, y0), at(x0, y0), at(x1, y0));
  const int32_t right = midpoint(at(x1, ym), at(x1, y0), at(x1, y1));
  const int32_t bottom = midpoint(at(xm, y1), at(x0, y1), at(x1, y1));
  const int32_t left = midpoint(at(x0, ym), at(x0, y0), at(x0, y1));
  int32_t& centre = field[size_t(at(xm, ym))];
  if (centre == 0) centre = (top + right + bottom + left + 2) / 4;
  Divide(x0, y0, xm, ym, field);
  Divide(xm, y0, x1, ym, field);
  Divide(xm, ym, x1, y1, field);
  Divide(x0, ym, xm, y1, field);
  --PlasmaDepth;
}

namespace {

// Reseeds the generator from the clock. The clock's milliseconds alone repeat for builds within
// one millisecond (the marble's two fields, small pictures): a count of the builds keeps the
// plasma different from call to call. A test's fixed source is taken as it is.
void ReseedPlasmaFromClock() {
  static uint32_t builds = 0;
  Randomize();
  if (!RandomizeSource) RandSeed += ++builds * 2654435761u;
}

// The building steps on a field of at least 2 x 2 cells, PlasmaWidth set to its width.
void BuildPlasmaField(TPlasmaField& field, int32_t height, int32_t width) {
  const int32_t hc = std::abs(height / 2), wc = width / 2;
  std::fill(field.begin(), field.end(), 0);
  auto at = [](int32_t x, int32_t y) { return size_t(PlasmaIndex(x, y, PlasmaWidth)); };
  field[at(0, 0)] = Random(255);
  field[at(wc, 0)] = Random(255);
  field[at(0, hc)] = Random(255);
  field[at(wc, hc)] = Random(255);
  PlasmaDepth = 0;
  Divide(0, 0, wc, hc, field);
  const int32_t xr = 2 * wc - 1;
  // Copying column 0 to the right edge before that quadrant is divided makes the two sides match;
  // Divide then fills inwards from it.
  for (int32_t y = 0; y <= hc; ++y) field[at(xr, y)] = field[at(0, y)];
  PlasmaDepth = 0;
  Divide(wc, 0, xr, hc, field);
  const int32_t yb = 2 * hc - 1;
  for (int32_t x = 0; x <= 2 * wc - 1; ++x) field[at(x, yb)] = field[at(x, 0)];
  PlasmaDepth = 0;
  Divide(wc, hc, xr, yb, field);
  // The lower half of the right edge exists only after the previous Divide, so the left edge is
  // copied from it here, ahead of the last quadrant.
  for (int32_t y = hc; y <= yb; ++y) field[at(0, y)] = field[at(xr, y)];
  PlasmaDepth = 0;
  Divide(0, hc, wc, yb, field);
}

}  // namespace

void MakePlasma(TPlasmaField& field, int32_t roughness, int32_t height, int32_t width) {
  ReseedPlasmaFromClock();
  PlasmaRoughness = roughness;
  width = std::max(width, 0);
  height = std::max(height, 0);
  field.assign(size_t(width) * size_t(height), 0);
  if (width == 0 || height == 0) return;
  if (width >= 2 && height >= 2) {
    PlasmaWidth = width;
    BuildPlasmaField(field, height, width);
    return;
  }
  // A field 1 cell wide or high would copy its seams into column or row -1: build one of at least
  // 2 x 2 cells and keep the picture's part of it.
  const int32_t bigW = std::max(width, 2), bigH = std::max(height, 2);
  TPlasmaField big(size_t(bigW) * size_t(bigH), 0);
  // Divide finds its cells through PlasmaWidth, so it must hold the enlarged width during this
  // build.
  PlasmaWidth = bigW;
  BuildPlasmaField(big, bigH, bigW);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) field[size_t(PlasmaIndex(x, y, width))] = big[size_t(PlasmaIndex(x, y, bigW))];
  PlasmaWidth = width;
}

void Marble(int32_t roughness, int32_t symmetry, float diffusion, TBitmap32& bmp, TBitmap32& workBitmap) {
  symmetry = std::max(symmetry, 1);  // the tables divide by it
  std::array<float, 256> sinTable{}, cosTable{};
  for (int32_t i = 0; i < 256; ++i) {
    // A larger symmetry slows the wave: at 1 the 256 plasma values run through about 40 turns, at
    // 100 through less than half of one.
    sinTable[size_t(i)] = float(std::sin(double(i) / symmetry)) * diffusion;
    cosTable[size_t(i)] = diffusion * float(std::cos(double(i) / symmetry));
  }
  const int32_t W = bmp.Width(), H = bmp.Height();
  TPlasmaField p1, p2;
  workBitmap.Assign(&bmp);
  MakePlasma(p1, roughness, H, W);
  MakePlasma(p2, roughness, H, W);
  for (int32_t x = 0; x < W; ++x) {
    for (int32_t y = 0; y < H; ++y) {
      const size_t i = size_t(PlasmaIndex(x, y, W));
      const double fx = double(sinTable[size_t(p1[i] & 0xFF)]) * double(x - W / 2 - 1);
      const double fy = double(cosTable[size_t(p2[i] & 0xFF)]) * double(y - H / 2 - 1);
      // Offsets from the middle are scaled and folded to positive: W = 100, x = 81 and a factor of
      // 0.5 give 15, hence source column 14.
      const int32_t cx = std::clamp(std::abs(Round(fx)) - 1, 0, W - 1);
      const int32_t cy = std::clamp(std::abs(Round(fy)) - 1, 0, H - 1);
      // Source pixels come from anywhere in bmp, so results go to workBitmap; writing in place
      // would read pixels already replaced.
      workBitmap.SetPixel(x, y, bmp.GetPixel(cx, cy));
    }
  }
  bmp.Assign(&workBitmap);
}

void DoPlasma(TBitmap32& bmp, int32_t cloudiness, int32_t intensity) {
  const int32_t W = bmp.Width(), H = bmp.Height();
  TPlasmaField field;
  MakePlasma(field, cloudiness * 10, H, W);
  const double i = intensity / 100.0;
  for (int32_t y = 0; y < H; ++y) {
    TColor32* row = bmp.ScanLine(y);
    const int32_t* p = field.data() + size_t(y) * size_t(W);
    for (int32_t x = 0; x < W; ++x) {
      const double v = i * p[x];
      // At intensity 25 a plasma value of 200 over a channel of 100 gives 50 + 75 = 125;
      // intensities outside 0 to 100 can leave the byte range, hence the clamp.
      auto mix = [&](uint32_t channel) { return uint32_t(ClampByte(Trunc(v + (1 - i) * channel))); };
      const TColor32 c = row[x];
      row[x] = 0xFF000000u | (mix((c >> 16) & 0xFF) << 16) | (mix((c >> 8) & 0xFF) << 8) | mix(c & 0xFF);
    }
  }
}

}  // namespace brm
