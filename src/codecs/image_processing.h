// Whole-picture processing of true-colour pictures: contrast, hue/saturation/value, histograms and
// their equalisation, colour counting and reduction, black and white by threshold or ordered
// dither, the Fourier image and the Sobel edge detector.
//
// Pictures are 32-bit words (alpha, red, green, blue from the top byte down) treated as 24-bit:
// every routine reads only red, green and blue, and leaves each pixel's alpha byte as it was.
// Every routine accepts an empty picture (count, width or height 0) and then does nothing.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace brm {

// The grey the threshold compares: (21 R + 71 G + 7 B) / 100, truncated. The weights sum to 99,
// so white gives 252.
constexpr int32_t ThresholdGrey(uint32_t c) {
  return int32_t((21u * ((c >> 16) & 0xFF) + 71u * ((c >> 8) & 0xFF) + 7u * (c & 0xFF)) / 100u);
}

// Black where ThresholdGrey is below the level, white elsewhere.
void ThresholdPicture(uint32_t* pixels, size_t count, int32_t level);

// Black and white by an 8 x 8 ordered (Bayer) dither of the grey (77 R + 150 G + 29 B) / 256: a
// grey of 0 stays black, 255 white, and a grey g turns about g / 255 of the pixels white.
void OrderedDitherBlackWhite(uint32_t* pixels, int32_t width, int32_t height);

// The number of distinct colours (red, green, blue; alpha ignored).
size_t CountPictureColors(const uint32_t* pixels, size_t count);

// Reduces the picture to at most `colors` colours through the one quantiser (a palette chosen for
// the picture, each pixel its nearest entry, no dither). Two or fewer: black and white, the
// threshold at 128.
void ReducePictureColors(uint32_t* pixels, int32_t width, int32_t height, int32_t colors);

// The histogram kinds of the equalise page.
enum class THistogramKind { Red, Green, Blue, Gray };

// Pixels per level of a channel, or of the grey ThresholdGrey.
std::array<uint32_t, 256> PictureHistogram(const uint32_t* pixels, size_t count, THistogramKind kind);

// Histogram equalisation of each of red, green and blue on its own: level v becomes
// round((cdf(v) - cdf(min)) x 255 / (count - cdf(min))), cdf counting the pixels at or below a
// level. A channel of one level is left alone.
void EqualizePicture(uint32_t* pixels, size_t count);

// Automatic contrast at a level: the grey levels (77 R + 150 G + 29 B) / 256 below which and
// above which `level` per mille of the pixels lie are stretched to 0 and 255, and the contrast is
// then raised by `level` per cent about the middle grey; the same curve for all three channels,
// so hues are kept. Each run therefore strengthens the contrast again until the picture is black
// and white. A picture whose two cut levels meet (one grey level) is left alone.
void AutoContrastPicture(uint32_t* pixels, size_t count, int32_t level);

// Hue, saturation and value variation: the hue turns by `hue` degrees (wrapping), saturation and
// value are scaled by (100 + percent) / 100 and held to 0..1.
void HSVVariation(uint32_t* pixels, size_t count, int32_t hue, int32_t saturation, int32_t value);

// The Fourier image of a picture: each of red, green and blue transformed on its own over a
// square of Size() x Size(), Size() the smallest power of two holding the picture (the rest black).
// The spectrum is centred: the zero frequency lies at (Size() / 2, Size() / 2), low frequencies
// round it, the highest at the borders.
class TFourierImage {
 public:
  // Progress in per cent, called now and then; may be empty.
  using TProgress = std::function<void(int32_t percent)>;

  void Build(const uint32_t* pixels, int32_t width, int32_t height, const TProgress& progress = {});
  // Zeroes every frequency of the rectangle (x1, y1) .. (x2, y2), right and bottom excluded,
  // clipped to the square; an empty or reversed rectangle clears nothing.
  void ClearZone(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Back into a picture of the size that was built (width x height pixels), each channel rounded
  // and held to 0..255; alpha kept.
  void Restore(uint32_t* pixels, const TProgress& progress = {}) const;

  int32_t Size() const { return size_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // The coefficient of channel c (0 red, 1 green, 2 blue) at (u, v).
  std::complex<float> Coefficient(int32_t channel, int32_t u, int32_t v) const {
    return channels_[channel][size_t(v) * size_t(size_) + size_t(u)];
  }

 private:
  int32_t size_ = 0, width_ = 0, height_ = 0;
  std::array<std::vector<std::complex<float>>, 3> channels_;
};

// The Sobel edge detector in memory: each of red, green and blue of `dst` (width x height, may
// be `src`) becomes min(|Gx| + |Gy|, 255) of the 3 x 3 Sobel kernels over the same channel of
// `src`, the edge pixels repeated outwards, so flat areas (edges of the picture included) turn
// black. Alpha from `src`.
void SobelEdges(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height);

}  // namespace brm
