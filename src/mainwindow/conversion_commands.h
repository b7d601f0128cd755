// The colour depth of documents that the conversion commands make from pictures.
#pragma once

#include <cstdint>
#include <string>

namespace brm {

class TBitmap32;
struct TImagePackParams;

// Whether a file of this upper-cased extension gives pages to resize one by one: the format
// table's rows opened as frames or pages (GIF, TIFF, AVI); "", "." or ".TI" give none.
bool HasPages(const std::string& upperExt);
// New animation from image: by the colour count c of the picture's colour table (0: none).
void AnimationDepthOfColorCount(int32_t c, int32_t& code, std::string& label);
// Open Image as Animation: by samples per pixel x 2 to the power of bits per sample.
void StripDepthOfSamples(int32_t bitsPerSample, int32_t samplesPerPixel, int32_t& code, std::string& label);
// Reads one picture (page `index` of a GIF or TIFF file) with its facts, transparent parts of
// the file on the paper colour; raises as the reader does.
void ReadPicture(const std::string& fileName, TBitmap32& picture, TImagePackParams& params, uint32_t paper,
                 int32_t index = 0);

}  // namespace brm
