/*
 * Rewrites or measures true-colour pixels through per-pixel formulas, 256-entry lookup maps, an
 * ordered dither, a frequency transform and a 3 x 3 neighbourhood. Small helpers split a pixel
 * into channels, pack them again and put the result under the old alpha byte. The equalising and
 * contrast routines go over the picture twice: once to count levels, once to apply the map made
 * from the counts. TFourierImage alone keeps state between calls: Build fills three channel
 * spectra, ClearZone edits them and Restore turns them back into pixels, using the same TFftPlan
 * code as Build.
 */
#include "codecs/image_processing.h"

#include <algorithm>
#include <cmath>

#include "codecs/color_quantize.h"

namespace brm {

namespace {

constexpr uint32_t kBlackWord = 0x000000u;
constexpr uint32_t kWhiteWord = 0xFFFFFFu;

// The top byte of `rgb` must be 0, since it is ORed in and would otherwise change the alpha.
inline uint32_t WithColour(uint32_t pixel, uint32_t rgb) { return (pixel & 0xFF000000u) | rgb; }
inline int32_t RedOf(uint32_t c) { return int32_t((c >> 16) & 0xFF); }
inline int32_t GreenOf(uint32_t c) { return int32_t((c >> 8) & 0xFF); }
inline int32_t BlueOf(uint32_t c) { return int32_t(c & 0xFF); }
inline uint32_t PackRGB(int32_t r, int32_t g, int32_t b) {
  return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}
// The weights sum to 256, so a neutral grey keeps its own value and white gives 255, unlike
// ThresholdGrey, which stops at 252.
inline int32_t LumaOf(uint32_t c) { return (77 * RedOf(c) + 150 * GreenOf(c) + 29 * BlueOf(c)) >> 8; }
inline int32_t ClampToByte(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The 8 x 8 Bayer matrix, 0..63.
constexpr int32_t kBayer8[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                   {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                   {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                   {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// ---- radix-2 transform ----

using TComplexF = std::complex<float>;

// Plain complex product: the library's operator checks for infinities on every call.
inline TComplexF MulComplex(TComplexF a, TComplexF b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// Bit reversal and twiddles of one transform length (a power of two).
struct TFftPlan {
  int32_t N = 0;
  std::vector<int32_t> Reverse;
  std::vector<TComplexF> Forward;  // exp(-2 pi i k / N), k < N / 2
  std::vector<TComplexF> Inverse;  // exp(+2 pi i k / N)

  explicit TFftPlan(int32_t n) : N(n), Reverse(size_t(n)), Forward(size_t(n / 2)), Inverse(size_t(n / 2)) {
    int32_t bits = 0;
    while ((1 << bits) < n) ++bits;
    // Mirrors the low `bits` bits of each index: with n = 8, index 3 (011) pairs with 6 (110).
    for (int32_t i = 0; i < n; ++i) {
      int32_t r = 0;
      for (int32_t b = 0; b < bits; ++b)
        if (i & (1 << b)) r |= 1 << (bits - 1 - b);
      Reverse[size_t(i)] = r;
    }
    const double pi = std::acos(-1.0);
    for (int32_t k = 0; k < n / 2; ++k) {
      const double a = 2.0 * pi * k / n;
      Forward[size_t(k)] = TComplexF(float(std::cos(a)), float(-std::sin(a)));
      Inverse[size_t(k)] = TComplexF(float(std::cos(a)), float(std::sin(a)));
    }
  }

  // In place over `lanes` interleaved sequences: element k of lane b at data[k * lanes + b].
  void Run(TComplexF* data, int32_t lanes, bool inverse) const {
    // Neither direction scales its result, so a forward and an inverse run together multiply by N;
    // Restore divides that out.
    const std::vector<TComplexF>& tw = inverse ? Inverse : Forward;
    for (int32_t i = 0; i < N; ++i) {
      const int32_t j = Reverse[size_t(i)];
      // The test i < j swaps each pair once; without it the second visit would undo the first.
      if (i < j) std::swap_ranges(data + size_t(i) * lanes, data + size_t(i) * lanes + lanes, data + size_t(j) * lanes);
    }
    for (int32_t len = 2; len <= N; len <<= 1) {
      const int32_t half = len / 2;
      // One table of N / 2 twiddles serves every stage by striding: with N = 8 and len = 4 the
      // step is 2, so k = 1 takes entry 2, which is -i in the forward table.
      const int32_t step = N / len;
      for (int32_t i = 0; i < N; i += len) {
        for (int32_t k = 0; k < half; ++k) {
          const TComplexF w = tw[size_t(k) * size_t(step)];
          TComplexF* a = data + size_t(i + k) * lanes;
          TComplexF* b = data + size_t(i + k + half) * lanes;
          for (int32_t l = 0; l < lanes; ++l) {
            // Copied, because a[l] is overwritten before b[l] is computed from it.
            const TComplexF u = a[l];
            const TComplexF v = MulComplex(b[l], w);
            a[l] = u + v;
            b[l] = u - v;
          }
        }
      }
    }
  }
};

// Columns are transformed in strips of this many, so that the butterflies run over adjacent values
// instead of striding a whole row per element. A square narrower than 16 makes one strip of its
// own width.
constexpr int32_t kColumnLanes = 16;

// The transform of columns [x0, x0 + lanes) of `src` (rows of `n` values) into `buffer`.
void GatherColumns(const TComplexF* src, int32_t n, int32_t x0, int32_t lanes, TComplexF* buffer) {
  // Only copies; the caller then runs the plan on the buffer. Rows are packed `lanes` apart, the
  // interleaved layout Run expects.
  for (int32_t y = 0; y < n; ++y)
    std::copy_n(src + size_t(y) * size_t(n) + size_t(x0), lanes, buffer + size_t(y) * size_t(lanes));
}

}  // namespace

// A level of 0 or less turns everything white, and one above 252 everything black.
void ThresholdPicture(uint32_t* pixels, size_t count, int32_t level) {
  for (size_t i = 0; i < count; ++i)
    pixels[i] = WithColour(pixels[i], ThresholdGrey(pixels[i]) < level ? kBlackWord : kWhiteWord);
}

void OrderedDitherBlackWhite(uint32_t* pixels, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = pixels + size_t(y) * size_t(width);
    for (int32_t x = 0; x < width; ++x) {
      // The odd half step keeps both ends exact: grey 0 is below every threshold and 255 above
      // every one. Grey 128 reaches the thresholds of matrix values 0 to 31, so 32 of 64 pixels
      // turn white.
      const int32_t threshold = 4 * kBayer8[y & 7][x & 7] + 2;  // 2 .. 254
      row[x] = WithColour(row[x], LumaOf(row[x]) >= threshold ? kWhiteWord : kBlackWord);
    }
  }
}

size_t CountPictureColors(const uint32_t* pixels, size_t count) {
  if (count == 0) return 0;
  // 2^18 words of 64 bits cover all 2^24 colours in a fixed 2 MiB, whatever the picture's size.
  // Colour 65 is bit 1 of word 1.
  std::vector<uint64_t> seen(size_t(1) << 18, 0);  // one bit per 24-bit colour
  size_t colours = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = pixels[i] & 0xFFFFFFu;
    uint64_t& word = seen[c >> 6];
    const uint64_t bit = uint64_t(1) << (c & 63);
    if (!(word & bit)) {
      word |= bit;
      ++colours;
    }
  }
  return colours;
}

void ReducePictureColors(uint32_t* pixels, int32_t width, int32_t height, int32_t colors) {
  if (width <= 0 || height <= 0) return;
  const size_t count = size_t(width) * size_t(height);
  // Zero and negative requests end here too, so the quantiser is asked for at least 3 colours.
  if (colors <= 2) {
    ThresholdPicture(pixels, count, 128);
    return;
  }
  const TReducedImage reduced = ReduceColors(pixels, width, height, std::min(colors, 256), rfMedian);
  // The mask drops the palette entry's top byte, which would otherwise be mixed into the pixel's
  // alpha.
  for (size_t i = 0; i < count; ++i) pixels[i] = WithColour(pixels[i], reduced.Palette[reduced.Indexes[i]] & 0xFFFFFFu);
}

std::array<uint32_t, 256> PictureHistogram(const uint32_t* pixels, size_t count, THistogramKind kind) {
  std::array<uint32_t, 256> h{};
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = pixels[i];
    switch (kind) {
      case THistogramKind::Red: ++h[size_t(RedOf(c))]; break;
      case THistogramKind::Green: ++h[size_t(GreenOf(c))]; break;
      case THistogramKind::Blue: ++h[size_t(BlueOf(c))]; break;
      // Levels 253 to 255 stay empty for this kind, as ThresholdGrey cannot reach them.
      case THistogramKind::Gray: ++h[size_t(ThresholdGrey(c))]; break;
    }
  }
  return h;
}

void EqualizePicture(uint32_t* pixels, size_t count) {
  if (count == 0) return;
  std::array<std::array<uint32_t, 256>, 3> hist{};
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = pixels[i];
    ++hist[0][size_t(RedOf(c))];
    ++hist[1][size_t(GreenOf(c))];
    ++hist[2][size_t(BlueOf(c))];
  }
  std::array<std::array<uint8_t, 256>, 3> map{};
  for (size_t ch = 0; ch < 3; ++ch) {
    uint64_t cdf = 0, cdfMin = 0;
    for (size_t v = 0; v < 256; ++v) {
      // The running count is 0 only until the first occupied level, so cdfMin is set there and
      // then stays.
      if (cdf == 0 && hist[ch][v] != 0) cdfMin = hist[ch][v];
      cdf += hist[ch][v];
      // When the lowest occupied level holds all the pixels, the divisor below would be 0.
      if (count <= cdfMin) {
        map[ch][v] = uint8_t(v);  // one level only
      } else {
        // Four pixels at levels 10, 10, 20 and 30 give cdfMin = 2: level 10 maps to 0, level 20 to
        // 1 x 255 / 2 = 127.5, rounded to 128, and level 30 to 255.
        const double scaled = double(cdf - std::min(cdf, cdfMin)) * 255.0 / double(count - cdfMin);
        map[ch][v] = uint8_t(std::clamp(std::nearbyint(scaled), 0.0, 255.0));
      }
    }
  }
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = pixels[i];
    pixels[i] = WithColour(c, PackRGB(map[0][size_t(RedOf(c))], map[1][size_t(GreenOf(c))], map[2][size_t(BlueOf(c))]));
  }
}

void AutoContrastPicture(uint32_t* pixels, size_t count, int32_t level) {
  if (count == 0) return;
  std::array<uint64_t, 256> hist{};
  for (size_t i = 0; i < count; ++i) ++hist[size_t(LumaOf(pixels[i]))];
  // The number of pixels that may be cut off at each end. Holding the level to 499 keeps both cuts
  // together below the whole count, so lo cannot pass hi.
  const uint64_t cut = uint64_t(count) * uint64_t(std::clamp(level, 0, 499)) / 1000u;
  int32_t lo = 0, hi = 255;
  for (uint64_t below = 0; lo < 255; ++lo) {
    below += hist[size_t(lo)];
    if (below > cut) break;
  }
  for (uint64_t above = 0; hi > 0; --hi) {
    above += hist[size_t(hi)];
    if (above > cut) break;
  }
  // Equal cut levels would make the stretch divide by 0.
  if (hi <= lo) return;
  // The boost runs from 1 to 2. With lo = 50, hi = 200 and level 10, value 80 stretches to 51 and
  // then becomes (51 - 127.5) x 1.1 + 127.5 = 43.35, stored as 43.
  const double boost = 1.0 + std::clamp(level, 0, 100) / 100.0;
  std::array<uint8_t, 256> map{};
  for (int32_t v = 0; v < 256; ++v)
    map[size_t(v)] = uint8_t(
        ClampToByte(int32_t(std::nearbyint((double(v - lo) * 255.0 / double(hi - lo) - 127.5) * boost + 127.5))));
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = pixels[i];
    pixels[i] = WithColour(c, PackRGB(map[size_t(RedOf(c))], map[size_t(GreenOf(c))], map[size_t(BlueOf(c))]));
  }
}

void HSVVariation(uint32_t* pixels, size_t count, int32_t hue, int32_t saturation, int32_t value) {
  // A percentage of -100 gives factor 0; anything lower goes negative and is clamped to 0 further
  // down.
  const double sFactor = (100.0 + saturation) / 100.0;
  const double vFactor = (100.0 + value) / 100.0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = pixels[i];
    const double r = RedOf(c) / 255.0, g = GreenOf(c) / 255.0, b = BlueOf(c) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double delta = mx - mn;
    // Greys have no hue. Their saturation is 0 and stays 0 under any factor, so the 0 used here
    // never tints them.
    double h = 0;
    if (delta > 0) {
      // Exact comparison works because mx is a copy of one of the three. Adding 6 before fmod
      // keeps the hue from going negative: a quotient of -0.5 gives 5.5, or 330 degrees.
      if (mx == r)
        h = 60.0 * std::fmod((g - b) / delta + 6.0, 6.0);
      else if (mx == g)
        h = 60.0 * ((b - r) / delta + 2.0);
      else
        h = 60.0 * ((r - g) / delta + 4.0);
    }
    double s = mx > 0 ? delta / mx : 0.0;
    double v = mx;
    h = std::fmod(h + hue, 360.0);
    // fmod keeps the sign of its argument, so 30 degrees turned by -90 gives -60 and is brought to
    // 300.
    if (h < 0) h += 360.0;
    s = std::clamp(s * sFactor, 0.0, 1.0);
    v = std::clamp(v * vFactor, 0.0, 1.0);
    const double cc = v * s;
    const double hp = h / 60.0;
    const double xx = cc * (1.0 - std::fabs(std::fmod(hp, 2.0) - 1.0));
    double r1 = 0, g1 = 0, b1 = 0;
    // The remainder sends a hue that rounds up to exactly 360 back to sector 0. Pure red turned by
    // 120 degrees lands in case 2 with cc = 1 and xx = 0, which is pure green.
    switch (int(hp) % 6) {
      case 0: r1 = cc, g1 = xx; break;
      case 1: r1 = xx, g1 = cc; break;
      case 2: g1 = cc, b1 = xx; break;
      case 3: g1 = xx, b1 = cc; break;
      case 4: r1 = xx, b1 = cc; break;
      default: r1 = cc, b1 = xx; break;
    }
    // Added to all three channels, so that the largest comes out as v.
    const double m = v - cc;
    auto toByte = [](double x) { return ClampToByte(int32_t(std::nearbyint(x * 255.0))); };
    pixels[i] = WithColour(c, PackRGB(toByte(r1 + m), toByte(g1 + m), toByte(b1 + m)));
  }
}

void TFourierImage::Build(const uint32_t* pixels, int32_t width, int32_t height, const TProgress& progress) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // Set before the early return, so after an empty picture ClearZone and Restore find size 0 and
  // do nothing.
  size_ = 0;
  for (auto& ch : channels_) ch.clear();
  if (width_ == 0 || height_ == 0) return;
  // A 300 x 200 picture gets n = 512.
  int32_t n = 1;
  while (n < std::max(width_, height_)) n <<= 1;
  size_ = n;
  const TFftPlan plan(n);
  const size_t nn = size_t(n) * size_t(n);
  std::vector<TComplexF> buffer(size_t(n) * kColumnLanes);
  for (int32_t ch = 0; ch < 3; ++ch) {
    std::vector<TComplexF>& a = channels_[size_t(ch)];
    a.assign(nn, TComplexF(0, 0));
    const int32_t shift = 16 - 8 * ch;
    // (-1)^(x + y) moves the zero frequency to the middle of the square.
    for (int32_t y = 0; y < height_; ++y) {
      const uint32_t* src = pixels + size_t(y) * size_t(width_);
      TComplexF* row = a.data() + size_t(y) * size_t(n);
      for (int32_t x = 0; x < width_; ++x) {
        const float v = float((src[x] >> shift) & 0xFF);
        row[x] = TComplexF(((x + y) & 1) ? -v : v, 0);
      }
      plan.Run(row, 1, false);  // rows past the picture are zero and stay so
    }
    // All n columns are needed, not just the picture's width, because the row transforms have
    // spread values into the padding.
    for (int32_t x0 = 0; x0 < n; x0 += kColumnLanes) {
      const int32_t lanes = std::min(kColumnLanes, n - x0);
      GatherColumns(a.data(), n, x0, lanes, buffer.data());
      plan.Run(buffer.data(), lanes, false);
      for (int32_t y = 0; y < n; ++y)
        std::copy_n(buffer.data() + size_t(y) * size_t(lanes), lanes, a.data() + size_t(y) * size_t(n) + size_t(x0));
    }
    if (progress) progress((ch + 1) * 100 / 3);
  }
}

void TFourierImage::ClearZone(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Rows lie end to end in one array, so an unclipped x would spill into a neighbouring row.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, size_);
  y2 = std::min(y2, size_);
  if (x1 >= x2 || y1 >= y2) return;
  for (auto& a : channels_)
    for (int32_t y = y1; y < y2; ++y)
      std::fill_n(a.data() + size_t(y) * size_t(size_) + size_t(x1), x2 - x1, TComplexF(0, 0));
}

void TFourierImage::Restore(uint32_t* pixels, const TProgress& progress) const {
  // With nothing built, the caller's pixels are left untouched.
  if (size_ == 0) return;
  const int32_t n = size_;
  const TFftPlan plan(n);
  // Undoes the factor n gained in each of the column and row passes: 1 / 262144 for n = 512.
  const float scale = 1.0f / (float(n) * float(n));
  std::vector<TComplexF> buffer(size_t(n) * kColumnLanes);
  // Only the picture's rows of the column transforms are needed for its rows.
  std::vector<TComplexF> rows(size_t(height_) * size_t(n));
  for (int32_t ch = 0; ch < 3; ++ch) {
    const std::vector<TComplexF>& a = channels_[size_t(ch)];
    // Columns go first here, the reverse of Build, so that the row pass can skip the padding rows.
    // The spectrum is only read, so Restore may be called again after further clearing.
    for (int32_t x0 = 0; x0 < n; x0 += kColumnLanes) {
      const int32_t lanes = std::min(kColumnLanes, n - x0);
      GatherColumns(a.data(), n, x0, lanes, buffer.data());
      plan.Run(buffer.data(), lanes, true);
      for (int32_t y = 0; y < height_; ++y)
        std::copy_n(buffer.data() + size_t(y) * size_t(lanes), lanes, rows.data() + size_t(y) * size_t(n) + size_t(x0));
    }
    const int32_t shift = 16 - 8 * ch;
    // Each round replaces one channel and keeps the rest of the word; for green the mask is
    // 0xFFFF00FF.
    const uint32_t keep = ~(uint32_t(0xFF) << shift);
    for (int32_t y = 0; y < height_; ++y) {
      TComplexF* row = rows.data() + size_t(y) * size_t(n);
      plan.Run(row, 1, true);
      uint32_t* dst = pixels + size_t(y) * size_t(width_);
      for (int32_t x = 0; x < width_; ++x) {
        // Clearing a zone without its mirror image about the centre can leave an imaginary part,
        // which is dropped. The sign flip below undoes the one Build applied to centre the
        // spectrum.
        const float v = row[x].real() * scale;
        const int32_t byte = ClampToByte(int32_t(std::nearbyint(((x + y) & 1) ? -v : v)));
        dst[x] = (dst[x] & keep) | (uint32_t(byte) << shift);
      }
    }
    if (progress) progress((ch + 1) * 100 / 3);
  }
}

void SobelEdges(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  const size_t w = size_t(width);
  std::vector<int32_t> planes(3 * 3 * (w + 2));  // three rows of three channels, padded by one pixel
  auto fillRow = [&](int32_t* out, int32_t y) {
    // Clamping repeats the first and last rows beyond the picture, so row -1 reads as row 0.
    const uint32_t* row = src + size_t(std::clamp(y, 0, height - 1)) * w;
    for (int32_t ch = 0; ch < 3; ++ch) {
      int32_t* p = out + size_t(ch) * (w + 2);
      const int32_t shift = 16 - 8 * ch;
      for (size_t x = 0; x < w; ++x) p[x + 1] = int32_t((row[x] >> shift) & 0xFF);
      p[0] = p[1];
      p[w + 1] = p[w];
    }
  };
  const size_t rowStride = 3 * (w + 2);
  int32_t* up = planes.data();
  int32_t* mid = up + rowStride;
  int32_t* down = mid + rowStride;
  fillRow(up, -1);
  fillRow(mid, 0);
  std::vector<int32_t> sums(3 * w);
  for (int32_t y = 0; y < height; ++y) {
    // Row y + 1 is copied before row y of `dst` is written, and the rows above are held as copies,
    // which is what lets `dst` be `src`.
    fillRow(down, y + 1);
    for (size_t ch = 0; ch < 3; ++ch) {
      const int32_t* a = up + ch * (w + 2);
      const int32_t* b = mid + ch * (w + 2);
      const int32_t* c = down + ch * (w + 2);
      int32_t* out = sums.data() + ch * w;
      for (size_t x = 0; x < w; ++x) {
        // The padding shifts columns by one, so x + 1 is the pixel being computed. A vertical step
        // from 0 to 10 gives gx = 10 + 20 + 10 = 40; one from 0 to 100 gives 400 and is capped at
        // 255.
        const int32_t gx = (a[x + 2] + 2 * b[x + 2] + c[x + 2]) - (a[x] + 2 * b[x] + c[x]);
        const int32_t gy = (c[x] + 2 * c[x + 1] + c[x + 2]) - (a[x] + 2 * a[x + 1] + a[x + 2]);
        const int32_t m = std::abs(gx) + std::abs(gy);
        out[x] = m > 255 ? 255 : m;
      }
    }
    const uint32_t* s = src + size_t(y) * w;
    uint32_t* d = dst + size_t(y) * w;
    for (size_t x = 0; x < w; ++x)
      d[x] =
          (s[x] & 0xFF000000u) | (uint32_t(sums[x]) << 16) | (uint32_t(sums[w + x]) << 8) | uint32_t(sums[2 * w + x]);
    // Rotates the three buffers without copying: mid becomes up, down becomes mid, and the old up
    // is refilled as the next down.
    std::swap(up, mid);
    std::swap(mid, down);
  }
}

}  // namespace brm
