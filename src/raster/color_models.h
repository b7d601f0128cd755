// The program's one colour-model converter and a small colour library over it.
//
// One core turns red, green and blue into chroma and hue (HueParts) and one ramp turns a hue back
// (HueRamp, HsvSector); every hue model of the program is a scale of it:
// - HSL in 0..1, double (RGBToHSL, HSLToRGB: effects, fills) and float (Color32ToHSL,
//   HSLToColor32 in color32.h: blend modes);
// - HLS with the hue in degrees and an undefined hue for greys (RGBToHLS, HLSToRGB; TripleToHLS
//   and HLSToTriple in whole degrees and bytes);
// - HSV in whole numbers: hue 0..359 and bytes (TripleToHSV, HSVToTriple: channel pictures);
// - the colour picker's bars: hue 0..359, saturation and value 0..100 (ColorToHsv, HsvToColor),
//   and its HSL of class-library colours (HslToColor).
// 24-bit pixels also go to and from the CMY and CMYK models, and two bitmap operations are built
// on them. ExtractChannel shows one channel of one model of a picture
// (grey or coloured, optionally inverted) or the picture with one channel removed;
// CombineChannels builds a picture back from three or four channel pictures.
//
// The bitmaps are the class library's 24-bit bitmaps: QImage in Format_BGR888 (blue, green, red
// in memory, as a scan line of TRGBTriple). Sources of any other format are converted first.
#pragma once

#include <QImage>
#include <algorithm>
#include <cstdint>

#include "platform/exceptions.h"
#include "raster/color32.h"
#include "raster/gradient.h"  // TRGBTriple: blue, green, red, as a 24-bit scan-line pixel

namespace brm {

// A triple read as a 32-bit integer: bits 0-7 blue, 8-15 green, 16-23 red.
constexpr uint32_t PackTriple(const TRGBTriple& t) {
  return uint32_t(t.Blue) | (uint32_t(t.Green) << 8) | (uint32_t(t.Red) << 16);
}

// ---- the one hue core ----

// The chroma of a colour: its largest and smallest channel, their difference, and the hue as a
// sector (0 red, 2 green, 4 blue: the largest channel) plus Num / Delta sixths of a turn. T is a
// whole number for bytes or a real for channels in 0..1; Delta is 0 for a grey.
template <class T>
struct THueParts {
  T Max, Min, Delta, Num;
  int32_t Sector;
};
template <class T>
constexpr THueParts<T> HueParts(T r, T g, T b) {
  const T mx = std::max({r, g, b}), mn = std::min({r, g, b});
  if (r == mx) return {mx, mn, T(mx - mn), T(g - b), 0};
  if (g == mx) return {mx, mn, T(mx - mn), T(b - r), 2};
  return {mx, mn, T(mx - mn), T(r - g), 4};
}
// The hue of real parts as a fraction of a turn, 0..1 (0 for a grey).
template <class T>
constexpr T HueTurn(const THueParts<T>& p) {
  if (p.Delta == 0) return 0;
  T h = p.Num / p.Delta + T(p.Sector);
  h /= 6;
  if (h < 0) h += 1;
  return h;
}
// The HSL saturation of real parts with lightness l.
template <class T>
constexpr T HslSaturation(const THueParts<T>& p, T l) {
  if (p.Delta == 0) return 0;
  return l < T(0.5) ? p.Delta / (p.Max + p.Min) : p.Delta / (2 - p.Max - p.Min);
}
// One channel of the HSL inverse: h a hue on a turn of `turn` (brought into it once), m1 and m2
// the low and high levels of the lightness and saturation.
template <class T>
constexpr T HueRamp(T m1, T m2, T h, T turn) {
  if (h > turn)
    h -= turn;
  else if (h < 0)
    h += turn;
  if (6 * h < turn) return m1 + (m2 - m1) * h * 6 / turn;
  if (2 * h < turn) return m2;
  if (3 * h < 2 * turn) return m1 + (m2 - m1) * (2 * turn / 3 - h) * 6 / turn;
  return m1;
}
// The HSL inverse on a turn of `turn`: red, green and blue in 0..1.
template <class T>
constexpr void HueToRgb(T h, T s, T l, T turn, T& r, T& g, T& b) {
  if (s == 0) {
    r = g = b = l;
    return;
  }
  const T m2 = l <= T(0.5) ? l * (1 + s) : l + s - l * s;
  const T m1 = 2 * l - m2;
  r = HueRamp(m1, m2, h + turn / 3, turn);
  g = HueRamp(m1, m2, h, turn);
  b = HueRamp(m1, m2, h - turn / 3, turn);
}
// The HSV inverse: the sector 0..5 of the hue orders the value v, the low level p and the
// falling and rising levels q and t into red, green and blue.
template <class T>
constexpr void HsvSector(int32_t sector, T v, T p, T q, T t, T& r, T& g, T& b) {
  switch (sector) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
}

// ---- the scales ----

// HSL in 0..1: hue, saturation and lightness of red, green and blue given as 0..1.
void RGBToHSL(double r, double g, double b, double& h, double& s, double& l);
// The inverse: red, green and blue 0..1 from hue (wrapped once into 0..1), saturation, lightness.
void HSLToRGB(double h, double s, double l, double& r, double& g, double& b);
// The class-library colour (red in the low byte) of an HSL colour, each 0..1.
TColor HslToColor(double h, double s, double l);
// The colour picker's H (0-359), S and V (0-100) bar values of a colour, and back.
void ColorToHsv(TColor color, int32_t& h, int32_t& s, int32_t& v);
TColor HsvToColor(int32_t h, int32_t s, int32_t v);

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
