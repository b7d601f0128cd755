// Choosing a palette for a true-colour picture and mapping pixels to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brm {

// The picture's distinct colours (alpha ignored) when there are at most maxColors of them, in
// order of first appearance; otherwise a median-cut palette of maxColors colours.
std::vector<uint32_t> ChoosePalette(const uint32_t* pixels, size_t count, int maxColors);

// Index of the palette colour nearest to each pixel (squared distance in RGB, alpha ignored).
std::vector<uint8_t> MapToPalette(const uint32_t* pixels, size_t count, const std::vector<uint32_t>& palette);

}  // namespace brm
