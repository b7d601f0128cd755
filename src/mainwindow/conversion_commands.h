// The colour depth of documents that the conversion commands make from pictures.
#pragma once

#include <cstdint>
#include <string>

namespace brm {

// Whether a file of this upper-cased extension gives pages to resize one by one: the format
// table's rows opened as frames or pages (GIF, TIFF, AVI); "", "." or ".TI" give none.
bool HasPages(const std::string& upperExt);
// New animation from image: by the colour count c of the picture's colour table (0: none).
void AnimationDepthOfColorCount(int32_t c, int32_t& code, std::string& label);
// Open Image as Animation: by samples per pixel x 2 to the power of bits per sample.
void StripDepthOfSamples(int32_t bitsPerSample, int32_t samplesPerPixel, int32_t& code, std::string& label);

}  // namespace brm
