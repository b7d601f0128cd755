// Writes a bitmap to a PNG file whose transparency is carried by an alpha channel: every pixel
// whose colour equals the transparent colour gets alpha 0, every other pixel alpha 255.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>

namespace brm {

// The transparent colour that means "none": the file is then plain 8-bit RGB.
constexpr uint32_t NoTransparentColor = 0x1FFFFFFF;

// Writes `bitmap` (its colour only; its own alpha is not read) to `fileName`. `transparentColour`
// is 0x00BBGGRR (red in the low byte), of which only the low 24 bits are compared;
// NoTransparentColor gives colour type 2 (RGB, 3 bytes a pixel), any other value colour type 6
// (RGBA). Raises Exception "Error Opening File <fileName>!" when the file cannot be created, and
// "Error Writing PNG File!" when the library fails (an empty bitmap included); a failed write
// leaves no file behind. One save at a time.
void SavePngFile(const std::string& fileName, const QImage& bitmap, uint32_t transparentColour);

}  // namespace brm
