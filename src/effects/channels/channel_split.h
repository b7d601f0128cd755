// Splitting a picture into one picture per colour channel (red, green and blue in colour or in
// grey, cyan, magenta, yellow and black, or hue, saturation and value) and building a picture
// back from such channel pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster/bitmap32.h"

namespace brm {

// The four splits of "Separate Color Channels".
enum class TChannelSet : int32_t { RgbColor, RgbGray, Cmyk, Hsv };

// One channel of a split: its layer name, its caption suffix and its channel code.
struct TChannelSpec {
  const char* LayerName;
  const char* Suffix;
  uint8_t Code;
};

// The channels of a split, in order, and whether they are drawn in colour (RGB (color): each
// channel in its own colour; HSV: the hue as a fully saturated colour) or as grey pictures.
const std::vector<TChannelSpec>& ChannelsOf(TChannelSet set);
bool ChannelsInColour(TChannelSet set);

// The channel pictures of the source's colours (alpha ignored), each opaque and of its size.
std::vector<std::unique_ptr<TBitmap32>> SplitChannels(const TBitmap32& source, TChannelSet set);

// The three combinations of "Combine Color Channels" and their combination modes.
enum class TCombineMode : int32_t { Rgb = 0, Hsv = 4, Cmyk = 10 };
// The channel documents a mode reads (3, or 4 for CMYK).
int32_t CombineInputs(TCombineMode mode);

// The picture built from the channel pictures (the red byte of each grey channel; the hue of
// the first for HSV), opaque. False, with nothing written, when a picture the mode reads is
// missing or its size differs from the first one's.
bool CombinePictures(TCombineMode mode, const std::vector<const TBitmap32*>& channels, TBitmap32& result);

// The caption of a combined document: the first channel document's caption without its first
// bracketed part ("(" before ")"), a blank and "(Combined RGB)".
std::string CombinedCaption(const std::string& firstCaption);

}  // namespace brm
