// Choosing a palette for a true-colour picture and mapping pixels to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brm {

// The picture's distinct colours (alpha ignored) when there are at most maxColors of them, in
// order of first appearance; otherwise at most maxColors colours chosen for the picture: its
// colours weighted by their pixels are cut into groups, each time the group whose cut removes
// the most squared error, the group means refined by Lloyd iterations, and a colour that holds
// at least half of its group's pixels kept exactly.
std::vector<uint32_t> ChoosePalette(const uint32_t* pixels, size_t count, int maxColors);

// Index of the palette colour nearest to each pixel (squared distance in RGB, alpha ignored).
std::vector<uint8_t> MapToPalette(const uint32_t* pixels, size_t count, const std::vector<uint32_t>& palette);

// Reduction flags of the colour-reduction calls. The low bits choose the dithering; 64 asks for
// a palette chosen for the picture (ChoosePalette, the only way ReduceColors chooses one).
enum : int {
  rfNoDither = 32,  // every pixel takes its nearest palette colour
  rfBurkes = 34,    // Burkes error diffusion
  rfMedian = 64,    // a palette chosen for the picture, no dithering
  rfBayer = 65,     // ordered 4 x 4 Bayer dithering
  rfFloyd = 68,     // Floyd-Steinberg error diffusion
};

// The result of a reduction: one palette index a pixel (rows top to bottom) and the palette.
struct TReducedImage {
  std::vector<uint8_t> Indexes;
  std::vector<uint32_t> Palette;  // TColor32, alpha 255
};

// Reduces a width x height picture to the given palette (1 to 256 entries) with the dithering of
// `flags` (0 and flags without dithering bits map each pixel to its nearest entry). Raises
// EInvalidGraphic for an empty or oversized palette, a size below 0 or beyond MaxPicturePixels.
TReducedImage ReduceToPalette(const uint32_t* pixels, int32_t width, int32_t height,
                              const std::vector<uint32_t>& palette, int flags);
// Reduces to at most `colors` colours (2 to 256): a picture that has no more colours keeps them
// all exactly; otherwise the palette ChoosePalette chooses, applied with the dithering of `flags`.
TReducedImage ReduceColors(const uint32_t* pixels, int32_t width, int32_t height, int colors, int flags);
// The reduction drawn back as 32-bit pixels (alpha of each source pixel kept).
std::vector<uint32_t> ExpandReduced(const TReducedImage& reduced, const uint32_t* source = nullptr);

}  // namespace brm
