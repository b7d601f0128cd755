/*
 * Converts colours between RGB and the HSV, HLS, HSL and CMYK models, and uses these conversions
 * to split a picture into channel pictures and to join such pictures again. The picture routines
 * bring their inputs to 24-bit rows, read pixels as packed words with red in the high byte,
 * convert them to triples and write those into a new image. Scales differ between the functions:
 * the triple forms use degrees and 0..255, the TColor HSV pair uses per cent, and the real-number
 * forms use fractions, so values must return through the matching function.
 */
#include "raster/color_models.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/arith.h"
#include "raster/gradient.h"

namespace brm {

// The bits form a NaN, which compares unequal even to itself, so callers have to test for it with
// IsUndefined.
double UndefinedHue() { return std::bit_cast<double>(uint64_t(0x7FFFFFFFFFFFFFFFull)); }

bool IsUndefined(double x) {
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  // The fraction must not be zero, because a full exponent with a zero fraction is an infinity.
  return ((bits >> 52) & 0x7FF) == 0x7FF && (bits & 0xFFFFFFFFFFFFFull) != 0;
}

TRGBTriple ColorToTriple(TColor color) {
  const int32_t rgb = ColorToRGB(color);
  return MakeTriple(uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16));
}

TRGBTriple MakeTriple(uint8_t r, uint8_t g, uint8_t b) {
  TRGBTriple t;
  t.Red = r;
  t.Green = g;
  t.Blue = b;
  return t;
}

namespace {
inline int32_t RedOf(uint32_t p) { return int32_t((p >> 16) & 0xFF); }
inline int32_t GreenOf(uint32_t p) { return int32_t((p >> 8) & 0xFF); }
inline int32_t BlueOf(uint32_t p) { return int32_t(p & 0xFF); }
inline uint8_t Byte(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }
}  // namespace

TRGBTriple InvertTriple(uint32_t packed) {
  return MakeTriple(uint8_t(255 - RedOf(packed)), uint8_t(255 - GreenOf(packed)), uint8_t(255 - BlueOf(packed)));
}

uint8_t TripleAverage(uint32_t packed) { return uint8_t((RedOf(packed) + GreenOf(packed) + BlueOf(packed)) / 3); }

void TripleToHSV(uint32_t packed, int32_t& h, int32_t& s, int32_t& v) {
  const THueParts<int32_t> p = HueParts(RedOf(packed), GreenOf(packed), BlueOf(packed));
  v = p.Max;
  s = p.Max == 0 ? 0 : MulDiv(p.Delta, 255, p.Max);
  // Max is at most 255, so a Delta of 1 or more gives an s of at least 1. Returning here therefore
  // also keeps the division by Delta below from meeting zero.
  if (s == 0) {
    h = 0;
    return;
  }
  h = MulDiv(p.Num, 60, p.Delta) + 60 * p.Sector;
  if (h < 0) h += 360;
}

TRGBTriple HSVToTriple(int32_t h, int32_t s, int32_t v) {
  if (s == 0) return MakeTriple(Byte(v), Byte(v), Byte(v));
  // Only 360 itself wraps round; a hue of 400 falls in sector 6 and gives black.
  if (h == 360) h = 0;
  const int32_t f = h % 60, sector = h / 60;
  if (sector < 0 || sector > 5) return MakeTriple(0, 0, 0);
  const int32_t p = v - s * v / 255;
  // 15300 is 255 * 60, which removes the scales of s and f in one truncating division. For h 90, s
  // 255 and v 200, f is 30, p is 0, and q and t are both 100.
  const int32_t q = v - s * v * f / 15300;
  const int32_t t = v - s * v * (60 - f) / 15300;
  int32_t r, g, b;
  HsvSector(sector, v, p, q, t, r, g, b);
  return MakeTriple(Byte(r), Byte(g), Byte(b));
}

void RGBToHLS(double r, double g, double b, double& h, double& l, double& s) {
  const THueParts<double> p = HueParts(r, g, b);
  l = (p.Max + p.Min) / 2;
  if (p.Delta == 0) {
    s = 0;
    // A grey has no hue. HLSToRGB relies on this marker: with s 0 it accepts an undefined hue and
    // throws for a defined one.
    h = UndefinedHue();
    return;
  }
  s = HslSaturation(p, l);
  h = p.Num * 60 / p.Delta + 60 * p.Sector;
  if (h < 0) h += 360;
}

// The middle arguments change places: m2 comes first here, m1 in HueRamp.
double HueToValue(double h, double m2, double m1) { return HueRamp(m1, m2, h, 360.0); }

void HLSToRGB(double h, double l, double s, double& r, double& g, double& b) {
  if (s == 0 && !IsUndefined(h)) throw EColorError("HLStoRGB:  S = 0 and H has a value");
  HueToRgb(h, s, l, 360.0, r, g, b);
}

void RGBToHSL(double r, double g, double b, double& h, double& s, double& l) {
  const THueParts<double> p = HueParts(r, g, b);
  l = (p.Max + p.Min) / 2;
  s = HslSaturation(p, l);
  h = HueTurn(p);
}

void HSLToRGB(double h, double s, double l, double& r, double& g, double& b) { HueToRgb(h, s, l, 1.0, r, g, b); }

void Color32ToHSL(TColor32 c, float& h, float& s, float& l) {
  const THueParts<float> p = HueParts(RedComponent(c) / 255.0f, GreenComponent(c) / 255.0f, BlueComponent(c) / 255.0f);
  l = (p.Max + p.Min) / 2;
  s = HslSaturation(p, l);
  h = HueTurn(p);
}

TColor32 HSLToColor32(float h, float s, float l) {
  float r, g, b;
  HueToRgb(h, s, l, 1.0f, r, g, b);
  // Unlike HslToColor, this cast does not clamp, so r, g and b have to stay within 0..1.
  auto byte = [](float x) { return uint8_t(Round(double(x) * 255)); };
  return Color32FromRGBA(byte(r), byte(g), byte(b), 255);
}

namespace {
TColor RgbColor(int32_t r, int32_t g, int32_t b) {
  // Nothing is masked here, so callers clamp each channel to 0..255 first; a larger one would
  // spill into its neighbour.
  return TColor(uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16));
}
}  // namespace

TColor HslToColor(double h, double s, double l) {
  double r, g, b;
  HueToRgb(h, s, l, 1.0, r, g, b);
  auto byte = [](double x) { return std::clamp(Round(255 * x), 0, 255); };
  return RgbColor(byte(r), byte(g), byte(b));
}

void ColorToHsv(TColor color, int32_t& h, int32_t& s, int32_t& v) {
  // The bytes are taken as they stand, so a system colour index has to be resolved before the
  // call.
  const int32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  const THueParts<int32_t> p = HueParts(r, g, b);
  if (p.Delta == 0) {
    s = 0;
    v = Round(r * 100.0 / 255);
    h = 0;
    return;
  }
  v = Round(p.Max / 255.0 * 100);
  s = Round(double(p.Delta) / p.Max * 100);
  // A full turn counts as 359, not 360: pure green, a third of a turn, gives 119.67 and rounds to
  // 120.
  h = Round(HueTurn(HueParts(r / 255.0, g / 255.0, b / 255.0)) * 359);
}

TColor HsvToColor(int32_t h, int32_t sIn, int32_t vIn) {
  const double s = sIn / 100.0, v = vIn * 255.0 / 100;
  if (s == 0) {
    const int32_t c = std::clamp(Round(v), 0, 255);
    return RgbColor(c, c, c);
  }
  const double f = h / 60.0;
  const int32_t i = int32_t(std::floor(f));
  const double t = f - i;
  double r, g, b;
  // For h 90, s 50 and v 80, v is 204 here, i is 1 and t is 0.5, so the three mixed levels are
  // 102, 153 and 153.
  HsvSector(i, v, v * (1 - s), v * (1 - s * t), v * (1 - s * (1 - t)), r, g, b);
  auto byte = [](double x) { return std::clamp(Round(x), 0, 255); };
  return RgbColor(byte(r), byte(g), byte(b));
}

void TripleToHLS(uint32_t packed, int32_t& h, int32_t& l, int32_t& s) {
  double fh, fl, fs;
  RGBToHLS(RedOf(packed) / 255.0, GreenOf(packed) / 255.0, BlueOf(packed) / 255.0, fh, fl, fs);
  // A grey gets hue 0, the same as red, so only s tells the two apart.
  h = IsUndefined(fh) ? 0 : Round(fh);
  l = Round(fl * 255);
  s = Round(fs * 255);
}

TRGBTriple HLSToTriple(int32_t h, int32_t l, int32_t s) {
  double r, g, b;
  // s must be above 0: a hue that comes from an integer is never undefined, so HLSToRGB would
  // throw.
  HLSToRGB(h, l / 255.0, s / 255.0, r, g, b);
  return MakeTriple(Byte(Round(r * 255)), Byte(Round(g * 255)), Byte(Round(b * 255)));
}

void TripleToCMY(uint32_t packed, int32_t& c, int32_t& m, int32_t& y) {
  c = 255 - RedOf(packed);
  m = 255 - GreenOf(packed);
  y = 255 - BlueOf(packed);
}

void TripleToCMYK(uint32_t packed, int32_t& c, int32_t& m, int32_t& y, int32_t& k) {
  TripleToCMY(packed, c, m, y);
  // The shared part of the three inks moves into k, leaving at least one ink at 0. RGB (200, 100,
  // 50) gives inks 55, 155, 205, then k 55 and 0, 100, 150; CMYKToTriple restores the same RGB.
  k = std::min({c, m, y});
  c -= k;
  m -= k;
  y -= k;
}

TRGBTriple CMYKToTriple(int32_t c, int32_t m, int32_t y, int32_t k) {
  // Edited channel pictures can make C + K pass 255; such a channel is held at 0, not wrapped.
  return MakeTriple(Byte(255 - c - k), Byte(255 - m - k), Byte(255 - y - k));
}

namespace {

QImage As24Bit(const QImage& image) {
  // An image already in this format is returned as a shared QImage, without copying its pixels.
  return image.format() == QImage::Format_BGR888 ? image : image.convertToFormat(QImage::Format_BGR888);
}

QImage NewBitmap(int width, int height) {
  QImage result(std::max(width, 0), std::max(height, 0), QImage::Format_BGR888);
  // The black fill matters, since some channel codes and combine modes write no pixels at all.
  result.fill(0);
  return result;
}

// Blue lands in the low byte, the reverse of TColor, so a packed word must not be passed as a
// TColor.
inline uint32_t ReadPacked(const uchar* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16); }
inline void Write(uchar* p, const TRGBTriple& t) {
  p[0] = t.Blue;
  p[1] = t.Green;
  p[2] = t.Red;
}
inline TRGBTriple Grey(uint8_t x) { return MakeTriple(x, x, x); }

// The pixel channel `code` makes of `p`; false when the code writes no pixel.
bool ChannelPixel(uint8_t code, bool colour, uint32_t p, TRGBTriple& out) {
  const uint8_t r = uint8_t(RedOf(p)), g = uint8_t(GreenOf(p)), b = uint8_t(BlueOf(p));
  int32_t h, s, v, l, c, m, y, k;
  // Codes 1 to 3 take out RGB parts, 4 to 6 HSV, 7 to 9 HLS and 10 to 13 CMYK; 16 to 18 drop one
  // RGB channel and 19 to 22 one ink. Only codes 0 to 4 and 7 look at colour.
  switch (code) {
    case 0: out = colour ? MakeTriple(r, g, b) : Grey(TripleAverage(p)); return true;
    case 1: out = colour ? MakeTriple(r, 0, 0) : Grey(r); return true;
    case 2: out = colour ? MakeTriple(0, g, 0) : Grey(g); return true;
    case 3: out = colour ? MakeTriple(0, 0, b) : Grey(b); return true;
    case 4:
      TripleToHSV(p, h, s, v);
      out = HSVToTriple(h, 255, 255);
      if (!colour) out = Grey(TripleAverage(PackTriple(out)));
      return true;
    case 5:
      TripleToHSV(p, h, s, v);
      out = Grey(uint8_t(s));
      return true;
    case 6:
      TripleToHSV(p, h, s, v);
      out = Grey(uint8_t(v));
      return true;
    case 7:
      TripleToHLS(p, h, l, s);
      // The full saturation also keeps HLSToTriple from throwing for a grey pixel, whose own s is
      // 0.
      out = HLSToTriple(h, 128, 255);
      if (!colour) out = Grey(TripleAverage(PackTriple(out)));
      return true;
    case 8:
      TripleToHLS(p, h, l, s);
      out = Grey(Byte(l));
      return true;
    case 9:
      TripleToHLS(p, h, l, s);
      out = Grey(Byte(s));
      return true;
    case 10:
      TripleToCMYK(p, c, m, y, k);
      out = Grey(uint8_t(c));
      return true;
    case 11:
      TripleToCMYK(p, c, m, y, k);
      out = Grey(uint8_t(m));
      return true;
    case 12:
      TripleToCMYK(p, c, m, y, k);
      out = Grey(uint8_t(y));
      return true;
    case 13:
      TripleToCMYK(p, c, m, y, k);
      out = Grey(uint8_t(k));
      return true;
    case 14: out = Grey(TripleAverage(p)); return true;
    case 16: out = MakeTriple(0, g, b); return true;
    case 17: out = MakeTriple(r, 0, b); return true;
    case 18: out = MakeTriple(r, g, 0); return true;
    case 19:
      TripleToCMYK(p, c, m, y, k);
      out = CMYKToTriple(0, m, y, k);
      return true;
    case 20:
      TripleToCMYK(p, c, m, y, k);
      out = CMYKToTriple(c, 0, y, k);
      return true;
    case 21:
      TripleToCMYK(p, c, m, y, k);
      out = CMYKToTriple(c, m, 0, k);
      return true;
    case 22:
      TripleToCMYK(p, c, m, y, k);
      out = CMYKToTriple(c, m, y, 0);
      return true;
    case 23:
      TripleToHSV(p, h, s, v);
      // Codes 23 to 25 rebuild the pixel with one HSV part replaced: the hue by a fixed 255
      // degrees, s by v, or v by s.
      out = HSVToTriple(255, s, v);
      return true;
    case 24:
      TripleToHSV(p, h, s, v);
      out = HSVToTriple(h, v, v);
      return true;
    case 25:
      TripleToHSV(p, h, s, v);
      out = HSVToTriple(h, s, s);
      return true;
    default: return false;  // 15 (none) and codes above 25
  }
}

}  // namespace

QImage ExtractChannel(uint8_t code, bool colour, bool invert, const QImage& source) {
  const QImage src = As24Bit(source);
  QImage result = NewBitmap(src.width(), src.height());
  for (int yy = 0; yy < result.height(); ++yy) {
    const uchar* in = src.constScanLine(yy);
    uchar* out = result.scanLine(yy);
    for (int xx = 0; xx < result.width(); ++xx) {
      TRGBTriple t;
      if (ChannelPixel(code, colour, ReadPacked(in + 3 * xx), t)) Write(out + 3 * xx, t);
      // Inversion reads back the output, so a pixel the code left black turns white.
      if (invert) Write(out + 3 * xx, InvertTriple(ReadPacked(out + 3 * xx)));
    }
  }
  return result;
}

QImage CombineChannels(uint8_t mode, const QImage& image1, const QImage& image2, const QImage& image3,
                       const QImage& image4) {
  QImage result = NewBitmap(image1.width(), image1.height());
  // Modes other than 0, 4 and 10 return a black picture of the first image's size.
  const int reads = mode == 0 || mode == 4 ? 3 : mode == 10 ? 4 : 0;
  if (reads == 0) return result;
  const QImage* given[4] = {&image1, &image2, &image3, &image4};
  QImage channels[4];
  for (int i = 0; i < reads; ++i) {
    // Rows and columns are walked by the first image's size, so a smaller image would be read past
    // its end; in a larger one the excess is ignored.
    if (given[i]->width() < image1.width() || given[i]->height() < image1.height())
      throw Exception("The channel images are smaller than the first one");
    channels[i] = As24Bit(*given[i]);
  }
  for (int yy = 0; yy < result.height(); ++yy) {
    const uchar* rows[4] = {};
    for (int i = 0; i < reads; ++i) rows[i] = channels[i].constScanLine(yy);
    uchar* out = result.scanLine(yy);
    for (int xx = 0; xx < result.width(); ++xx) {
      const int o = 3 * xx + 2;  // the red byte
      TRGBTriple t;
      if (mode == 0) {
        // Bytes of a pixel are blue, green, red: the red byte of the first, the green of the
        // second, the blue of the third.
        t = MakeTriple(rows[0][o], rows[1][o - 1], rows[2][o - 2]);
      } else if (mode == 4) {
        int32_t h, s, v;
        // The hue is recovered from a coloured pixel, as code 4 writes it with colour set; a grey
        // first image gives hue 0. Saturation and value come from the red bytes of the other two.
        TripleToHSV(ReadPacked(rows[0] + 3 * xx), h, s, v);
        t = HSVToTriple(h, rows[1][o], rows[2][o]);
      } else {
        // The images go in the order cyan, magenta, yellow, black, matching codes 10 to 13; in
        // those grey pictures the red byte equals the other two.
        t = CMYKToTriple(rows[0][o], rows[1][o], rows[2][o], rows[3][o]);
      }
      Write(out + 3 * xx, t);
    }
  }
  return result;
}

}  // namespace brm
