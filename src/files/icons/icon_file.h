// The 32 x 32 icon file writer of the editor's documents and the reader of true-colour icons
// into a document.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/icons/icon_decode.h"
#include "raster/bitmap32.h"

namespace brm {

// Colour code of a document's colour-depth index: 0 two colours, 1 sixteen, 2 and 3 256, above
// that true colour (257).
int32_t IconDepthColours(int32_t depthIndex);

// The icon file of a 32 x 32 picture (row 0 at the top) in the given depth; pixels whose colour
// (red, green and blue) is the paper colour become transparent. Updates the program palette as
// the writer does (entries 16-255 black for sixteen colours, entry 0 black and 255 white for 256).
std::vector<uint8_t> EncodeIcon(const TColor32* bits, int32_t width, int32_t height, int32_t depthIndex,
                                TColor32 paperColor, TIconPalette& programPalette);

// The one picture size the icon writer takes: 32 x 32.
inline bool IsIconSize(int32_t width, int32_t height) { return width == 32 && height == 32; }

// The caption and text of the alert shown for a picture that is not 32 x 32.
extern const char* const SaveIconCaption;
extern const char* const SaveIconSizeText;

struct TIconSaveHooks {
  std::function<void(const std::string& caption, const std::string& text)> Alert;
  std::function<void(const std::exception&)> OnError;
};

// Writes the picture as a one-image icon file. A picture that is not 32 x 32 gets the alert and
// no file; a file that cannot be created is left silently; a write error is reported once.
void SaveIcon(const std::string& fileName, const TColor32* bits, int32_t width, int32_t height, int32_t depthIndex,
              TColor32 paperColor, TIconPalette& programPalette, const TIconSaveHooks& hooks);

// Reads a true-colour icon's first image into a picture of width x height (row 0 at the top):
// 24-bit pixels as opaque colours, masked pixels as the paper colour. Returns 257 when the image
// is true colour (reading began), else 0 and the picture is untouched. Read errors end the
// reading silently, keeping the pixels read.
int32_t LoadIconPixels(TStream& s, TColor32* bits, int32_t width, int32_t height, TColor32 paperColor);
int32_t LoadIconPixels(const std::string& fileName, TColor32* bits, int32_t width, int32_t height, TColor32 paperColor);

// The document's forms: the image of the active document window, its colour-depth index (the tag
// of its colour label) and the paper colour, handed over by the main window.
void SaveIcon(const std::string& fileName, const TBitmap32& image, int32_t depthIndex, TColor32 paperColor,
              TIconPalette& programPalette, const TIconSaveHooks& hooks);
// 257 when the file's first image is true colour and was read into the image, else 0.
int32_t LoadIcon(const std::string& fileName, TBitmap32& image, TColor32 paperColor);

}  // namespace brm
