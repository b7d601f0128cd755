// A small colour library: 24-bit pixels between RGB and the HSV, HLS, CMY and CMYK models, and
// two bitmap operations built on them. ExtractChannel shows one channel of one model of a picture
// (grey or coloured, optionally inverted) or the picture with one channel removed;
// CombineChannels builds a picture back from three or four channel pictures.
//
// The bitmaps are the class library's 24-bit bitmaps: QImage in Format_BGR888 (blue, green, red
// in memory, as a scan line of TRGBTriple). Sources of any other format are converted first.
#pragma once

#include <QImage>
#include <cstdint>

#include "platform/exceptions.h"
#include "raster/color32.h"
#include "raster/gradient.h"  // TRGBTriple: blue, green, red, as a 24-bit scan-line pixel

namespace brm {

// A triple read as a 32-bit integer: bits 0-7 blue, 8-15 green, 16-23 red.
constexpr uint32_t PackTriple(const TRGBTriple& t) {
  return uint32_t(t.Blue) | (uint32_t(t.Green) << 8) | (uint32_t(t.Red) << 16);
}

// The error of the HLS conversion.
class EColorError : public Exception {
 public:
  using Exception::Exception;
};

// The undefined hue of the float HLS model: a quiet NaN with every mantissa bit set.
double UndefinedHue();
// True when the exponent bits are all set and the mantissa is not zero.
bool IsUndefined(double x);

TRGBTriple ColorToTriple(TColor color);
TRGBTriple MakeTriple(uint8_t r, uint8_t g, uint8_t b);
TRGBTriple InvertTriple(uint32_t packed);
// (R + G + B) div 3.
uint8_t TripleAverage(uint32_t packed);

// Integer HSV: hue 0..359 (360 is taken as 0), saturation and value 0..255.
void TripleToHSV(uint32_t packed, int32_t& h, int32_t& s, int32_t& v);
TRGBTriple HSVToTriple(int32_t h, int32_t s, int32_t v);

// Float HLS (hexcone model): r, g, b, l and s in 0..1, h in degrees or undefined.
void RGBToHLS(double r, double g, double b, double& h, double& l, double& s);
// Raises EColorError "HLStoRGB:  S = 0 and H has a value" for s = 0 with a defined hue.
void HLSToRGB(double h, double l, double s, double& r, double& g, double& b);
double HueToValue(double h, double m2, double m1);
// Integer HLS: hue in whole degrees (0 when undefined), lightness and saturation 0..255.
void TripleToHLS(uint32_t packed, int32_t& h, int32_t& l, int32_t& s);
TRGBTriple HLSToTriple(int32_t h, int32_t l, int32_t s);

void TripleToCMY(uint32_t packed, int32_t& c, int32_t& m, int32_t& y);
void TripleToCMYK(uint32_t packed, int32_t& c, int32_t& m, int32_t& y, int32_t& k);
// (255 - C - K, 255 - M - K, 255 - Y - K), each held at 0 when the sum passes 255.
TRGBTriple CMYKToTriple(int32_t c, int32_t m, int32_t y, int32_t k);

// A new 24-bit bitmap of the source's size showing channel `code` (0..25, table in the .cpp);
// pixels a code does not write stay black, and with `invert` every pixel is inverted afterwards.
QImage ExtractChannel(uint8_t code, bool colour, bool invert, const QImage& source);

// A new 24-bit bitmap of image1's size built from the channel bitmaps: mode 0 red, green and blue
// from the red byte of images 1, 2 and 3; mode 4 HSV with the hue of image 1 and saturation and
// value from the red bytes of images 2 and 3; mode 10 CMYK from the red bytes of images 1 to 4.
// Other modes write no pixel (black). The images a mode reads must be at least as large as
// image1, else Exception "The channel images are smaller than the first one" is raised.
QImage CombineChannels(uint8_t mode, const QImage& image1, const QImage& image2, const QImage& image3,
                       const QImage& image4 = QImage());

}  // namespace brm
