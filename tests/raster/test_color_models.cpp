#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "raster/color32.h"
#include "raster/color_models.h"

namespace brm {
namespace {

uint32_t Packed(int r, int g, int b) { return PackTriple(MakeTriple(uint8_t(r), uint8_t(g), uint8_t(b))); }

TRGBTriple PixelAt(const QImage& image, int x, int y) {
  const uchar* p = image.constScanLine(y) + 3 * x;
  return MakeTriple(p[2], p[1], p[0]);
}

// Every pixel differs in every channel, with no channel at 0 or 255 except where a case needs it.
QImage Fixture() {
  QImage image(5, 3, QImage::Format_BGR888);
  const int pixels[3][5][3] = {{{200, 100, 50}, {17, 230, 91}, {255, 255, 255}, {0, 0, 0}, {128, 128, 128}},
                               {{12, 34, 250}, {240, 7, 160}, {99, 180, 181}, {61, 62, 60}, {255, 0, 1}},
                               {{1, 254, 127}, {77, 33, 210}, {150, 149, 3}, {220, 221, 219}, {5, 90, 45}}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      uchar* p = image.scanLine(y) + 3 * x;
      p[0] = uchar(pixels[y][x][2]);
      p[1] = uchar(pixels[y][x][1]);
      p[2] = uchar(pixels[y][x][0]);
    }
  return image;
}

// Every hue model is a scale of one converter: on a few colours each scale must say the same
// thing as the others and come back to the colour.
TEST(ColorModels, ScalesAgreeWithEachOther) {
  struct Case {
    const char* name;
    int r, g, b;
    int hueDegrees;  // -1: none (a grey)
    double hslS, hslL;
    int hsvS, hsvV;  // bytes
  };
  const Case cases[] = {
      {"grey", 128, 128, 128, -1, 0, 128 / 255.0, 0, 128}, {"red", 255, 0, 0, 0, 1, 0.5, 255, 255},
      {"green", 0, 255, 0, 120, 1, 0.5, 255, 255},         {"blue", 0, 0, 255, 240, 1, 0.5, 255, 255},
      {"dark", 64, 32, 0, 30, 1, 32 / 255.0, 255, 64},     {"white", 255, 255, 255, -1, 0, 1, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int wantHue = c.hueDegrees < 0 ? 0 : c.hueDegrees;
    // HSL 0..1, double.
    double h, s, l;
    RGBToHSL(c.r / 255.0, c.g / 255.0, c.b / 255.0, h, s, l);
    EXPECT_NEAR(h * 360, wantHue, 1e-9);
    EXPECT_NEAR(s, c.hslS, 1e-9);
    EXPECT_NEAR(l, c.hslL, 1e-9);
    double r, g, b;
    HSLToRGB(h, s, l, r, g, b);
    EXPECT_NEAR(r * 255, c.r, 1e-6);
    EXPECT_NEAR(g * 255, c.g, 1e-6);
    EXPECT_NEAR(b * 255, c.b, 1e-6);
    // HSL 0..1, float, on 32-bit pixels.
    const TColor32 c32 = Color32FromRGBA(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255);
    float fh, fs, fl;
    Color32ToHSL(c32, fh, fs, fl);
    EXPECT_NEAR(fh, h, 1e-6);
    EXPECT_NEAR(fs, s, 1e-6);
    EXPECT_NEAR(fl, l, 1e-6);
    EXPECT_EQ(HSLToColor32(fh, fs, fl), c32);
    // HSL of class-library colours.
    const TColor win = TColor(c.r | (c.g << 8) | (c.b << 16));
    EXPECT_EQ(HslToColor(h, s, l), win);
    // HLS in degrees: greys have no hue and only come back with an undefined one.
    double dh, dl, ds;
    RGBToHLS(c.r / 255.0, c.g / 255.0, c.b / 255.0, dh, dl, ds);
    EXPECT_EQ(IsUndefined(dh), c.hueDegrees < 0);
    if (c.hueDegrees >= 0) {
      EXPECT_NEAR(dh, c.hueDegrees, 1e-9);
    }
    EXPECT_NEAR(dl, l, 1e-12);
    EXPECT_NEAR(ds, s, 1e-12);
    int32_t ih, il, is;
    TripleToHLS(Packed(c.r, c.g, c.b), ih, il, is);
    EXPECT_EQ(ih, wantHue);
    EXPECT_EQ(il, std::lround(c.hslL * 255));
    EXPECT_EQ(is, std::lround(c.hslS * 255));
    if (c.hueDegrees >= 0) {  // a grey's whole-degree hue 0 counts as a hue, which HLSToRGB refuses
      // Lightness in bytes is a step coarse: back within one.
      const uint32_t back = PackTriple(HLSToTriple(ih, il, is));
      EXPECT_LE(std::abs(int((back >> 16) & 0xFF) - c.r), 1);
      EXPECT_LE(std::abs(int((back >> 8) & 0xFF) - c.g), 1);
      EXPECT_LE(std::abs(int(back & 0xFF) - c.b), 1);
    }
    // HSV in whole degrees and bytes.
    int32_t vh, vs, vv;
    TripleToHSV(Packed(c.r, c.g, c.b), vh, vs, vv);
    EXPECT_EQ(vh, wantHue);
    EXPECT_EQ(vs, c.hsvS);
    EXPECT_EQ(vv, c.hsvV);
    EXPECT_EQ(PackTriple(HSVToTriple(vh, vs, vv)), Packed(c.r, c.g, c.b));
    // The picker's bars: hue 0..359 over a whole turn, saturation and value in percent.
    int32_t ph, ps, pv;
    ColorToHsv(win, ph, ps, pv);
    EXPECT_EQ(ph, std::lround(wantHue / 360.0 * 359));
    EXPECT_EQ(ps, std::lround(c.hsvS * 100 / 255.0));
    EXPECT_EQ(pv, std::lround(c.hsvV * 100 / 255.0));
    // The bars read their hue back as degrees, so a hue near the end of the turn comes back a
    // degree short (blue: 239); percent steps of 2.55 add at most one more.
    const TColor back = HsvToColor(ph, ps, pv);
    EXPECT_LE(std::abs((back & 0xFF) - c.r), 5);
    EXPECT_LE(std::abs(((back >> 8) & 0xFF) - c.g), 5);
    EXPECT_LE(std::abs(((back >> 16) & 0xFF) - c.b), 5);
  }
}

TEST(ColorModels, TripleToHsv) {
  struct Case {
    int r, g, b, h, s, v;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},
      {255, 255, 255, 0, 0, 255},
      {255, 0, 0, 0, 255, 255},
      {200, 100, 50, 20, 191, 200},   // saturation 191.25 truncated by rounding
      {200, 50, 100, 340, 191, 200},  // a negative hue gains 360
      {200, 81, 80, 1, 153, 200},     // hue 0.5 rounds away from zero
      {50, 200, 100, 140, 191, 200},  // green is the maximum
      {100, 50, 200, 260, 191, 200},  // blue is the maximum
  };
  for (const Case& c : cases) {
    int32_t h = -1, s = -1, v = -1;
    TripleToHSV(Packed(c.r, c.g, c.b), h, s, v);
    EXPECT_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(s, c.s) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(v, c.v) << c.r << "," << c.g << "," << c.b;
  }
}

TEST(ColorModels, HsvToTriple) {
  EXPECT_EQ(HSVToTriple(360, 255, 255), MakeTriple(255, 0, 0));
  EXPECT_EQ(HSVToTriple(0, 255, 255), MakeTriple(255, 0, 0));
  EXPECT_EQ(HSVToTriple(90, 255, 200), MakeTriple(100, 200, 0));
  // p = 150 - 58, t = 150 - 49: both divisions truncate.
  EXPECT_EQ(HSVToTriple(10, 100, 150), MakeTriple(150, 101, 92));
  EXPECT_EQ(HSVToTriple(200, 0, 77), MakeTriple(77, 77, 77));
  EXPECT_EQ(HSVToTriple(300, 255, 255), MakeTriple(255, 0, 255));
  EXPECT_EQ(HSVToTriple(400, 255, 255), MakeTriple(0, 0, 0));  // no sector
}

TEST(ColorModels, HlsConversions) {
  double r, g, b;
  try {
    HLSToRGB(120, 0.5, 0, r, g, b);
    FAIL() << "no error";
  } catch (const EColorError& e) {
    EXPECT_STREQ(e.what(), "HLStoRGB:  S = 0 and H has a value");
  }
  HLSToRGB(UndefinedHue(), 0.25, 0, r, g, b);
  EXPECT_EQ(r, 0.25);
  EXPECT_EQ(g, 0.25);
  EXPECT_EQ(b, 0.25);

  double h, l, s;
  RGBToHLS(0.4, 0.4, 0.4, h, l, s);
  EXPECT_TRUE(IsUndefined(h));
  EXPECT_FALSE(IsUndefined(120.0));
  EXPECT_FALSE(IsUndefined(INFINITY));
  EXPECT_EQ(s, 0);
  int32_t ih = -1, il = -1, is = -1;
  TripleToHLS(Packed(102, 102, 102), ih, il, is);
  EXPECT_EQ(ih, 0);
  EXPECT_EQ(il, 102);
  EXPECT_EQ(is, 0);

  // Light and dark halves of the saturation rule.
  TripleToHLS(Packed(200, 100, 50), ih, il, is);
  EXPECT_EQ(ih, 20);
  EXPECT_EQ(il, 125);  // 0.4902 * 255
  EXPECT_EQ(is, 153);  // L <= 0.5: 150 / 250
  TripleToHLS(Packed(250, 190, 230), ih, il, is);
  EXPECT_EQ(il, 220);
  EXPECT_EQ(is, 219);  // L > 0.5: 60 / (510 - 440) = 0.857
  EXPECT_EQ(ih, 320);

  EXPECT_EQ(HLSToTriple(0, 128, 255), MakeTriple(255, 1, 1));
  EXPECT_EQ(HLSToTriple(240, 128, 255), MakeTriple(1, 1, 255));
  EXPECT_DOUBLE_EQ(HueToValue(-30, 1, 0), HueToValue(330, 1, 0));
  EXPECT_DOUBLE_EQ(HueToValue(390, 1, 0), 0.5);
}

TEST(ColorModels, CmykAndTriples) {
  int32_t c, m, y, k;
  TripleToCMYK(Packed(200, 100, 50), c, m, y, k);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(m, 100);
  EXPECT_EQ(y, 150);
  EXPECT_EQ(k, 55);
  EXPECT_EQ(CMYKToTriple(c, m, y, k), MakeTriple(200, 100, 50));
  // Sums past 255 are held at 0 instead of wrapping.
  EXPECT_EQ(CMYKToTriple(200, 0, 156, 100), MakeTriple(0, 155, 0));
  EXPECT_EQ(CMYKToTriple(155, 0, 156, 100), MakeTriple(0, 155, 0));

  EXPECT_EQ(InvertTriple(Packed(200, 100, 50)), MakeTriple(55, 155, 205));
  EXPECT_EQ(TripleAverage(Packed(200, 100, 51)), 117);  // 351 / 3 = 117
  EXPECT_EQ(TripleAverage(Packed(200, 100, 52)), 117);  // 352 / 3 truncates
  EXPECT_EQ(ColorToTriple(0x3366CC), MakeTriple(0xCC, 0x66, 0x33));
  EXPECT_EQ(PackTriple(MakeTriple(1, 2, 3)), 0x010203u);
}

TEST(ColorModels, ExtractChannelCodes) {
  const QImage src = Fixture();
  struct Case {
    uint8_t code;
    bool colour;
    TRGBTriple expected;  // of the pixel (200, 100, 50)
  } cases[] = {
      {0, true, MakeTriple(200, 100, 50)},
      {0, false, MakeTriple(116, 116, 116)},
      {1, true, MakeTriple(200, 0, 0)},
      {1, false, MakeTriple(200, 200, 200)},
      {2, true, MakeTriple(0, 100, 0)},
      {3, false, MakeTriple(50, 50, 50)},
      {4, true, HSVToTriple(20, 255, 255)},
      {5, false, MakeTriple(191, 191, 191)},
      {6, false, MakeTriple(200, 200, 200)},
      {7, true, HLSToTriple(20, 128, 255)},
      {10, false, MakeTriple(0, 0, 0)},
      {11, false, MakeTriple(100, 100, 100)},
      {12, false, MakeTriple(150, 150, 150)},
      {13, false, MakeTriple(55, 55, 55)},
      {14, true, MakeTriple(116, 116, 116)},
      {16, true, MakeTriple(0, 100, 50)},
      {17, true, MakeTriple(200, 0, 50)},
      {18, true, MakeTriple(200, 100, 0)},
      {20, true, MakeTriple(200, 255 - 55, 50)},
      {22, true, MakeTriple(255, 155, 105)},
      {23, true, HSVToTriple(255, 191, 200)},
      {24, true, HSVToTriple(20, 200, 200)},
      {25, true, HSVToTriple(20, 191, 191)},
      {15, true, MakeTriple(0, 0, 0)},
      {26, true, MakeTriple(0, 0, 0)},
      // HLS of (200, 100, 50): L = 250 / 2 / 255, S = 150 / 250; CMYK (0, 100, 150, 55).
      {8, false, MakeTriple(125, 125, 125)},
      {9, false, MakeTriple(153, 153, 153)},
      {19, true, MakeTriple(200, 100, 50)},
      {21, true, MakeTriple(200, 100, 200)},
  };
  for (const Case& c : cases) {
    const QImage out = ExtractChannel(c.code, c.colour, false, src);
    ASSERT_EQ(out.size(), src.size());
    EXPECT_EQ(out.format(), QImage::Format_BGR888);
    EXPECT_EQ(PixelAt(out, 0, 0), c.expected) << "code " << int(c.code);
    // Inverting also inverts what the code leaves unwritten.
    const QImage inv = ExtractChannel(c.code, c.colour, true, src);
    EXPECT_EQ(PixelAt(inv, 0, 0), InvertTriple(PackTriple(c.expected))) << "code " << int(c.code);
  }
  // The hue in grey is the average of the full-strength hue colour.
  const QImage hueGrey = ExtractChannel(4, false, false, src);
  const uint8_t grey = TripleAverage(PackTriple(HSVToTriple(20, 255, 255)));
  EXPECT_EQ(PixelAt(hueGrey, 0, 0), MakeTriple(grey, grey, grey));
}

TEST(ColorModels, CmykChannelsCombineLosslessly) {
  const QImage src = Fixture();
  const QImage back = CombineChannels(10, ExtractChannel(10, false, false, src), ExtractChannel(11, false, false, src),
                                      ExtractChannel(12, false, false, src), ExtractChannel(13, false, false, src));
  ASSERT_EQ(back.size(), src.size());
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) EXPECT_EQ(PixelAt(back, x, y), PixelAt(src, x, y)) << x << "," << y;

  // Mode 0 takes red of the first, green of the second and blue of the third: channels extracted
  // in grey or in colour both rebuild the picture.
  for (bool colour : {false, true}) {
    const QImage rgb = CombineChannels(0, ExtractChannel(1, colour, false, src), ExtractChannel(2, colour, false, src),
                                       ExtractChannel(3, colour, false, src));
    for (int y = 0; y < src.height(); ++y)
      for (int x = 0; x < src.width(); ++x)
        EXPECT_EQ(PixelAt(rgb, x, y), PixelAt(src, x, y)) << x << "," << y << (colour ? " colour" : " grey");
  }
  // One pixel each, so that a channel read from the wrong image or byte shows.
  QImage one(1, 1, QImage::Format_BGR888), two = one, three = one;
  const uchar a[3] = {11, 12, 13}, b[3] = {21, 22, 23}, c[3] = {31, 32, 33};  // blue, green, red bytes
  std::copy(a, a + 3, one.scanLine(0));
  std::copy(b, b + 3, two.scanLine(0));
  std::copy(c, c + 3, three.scanLine(0));
  EXPECT_EQ(PixelAt(CombineChannels(0, one, two, three), 0, 0), MakeTriple(13, 22, 31));
}

TEST(ColorModels, HsvChannelsRebuildWithinIntegerSteps) {
  const QImage src = Fixture();
  const QImage back = CombineChannels(4, ExtractChannel(4, true, false, src), ExtractChannel(5, false, false, src),
                                      ExtractChannel(6, false, false, src));
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) {
      const TRGBTriple a = PixelAt(back, x, y), b = PixelAt(src, x, y);
      EXPECT_LE(std::abs(a.Red - b.Red), 6) << x << "," << y;
      EXPECT_LE(std::abs(a.Green - b.Green), 6) << x << "," << y;
      EXPECT_LE(std::abs(a.Blue - b.Blue), 6) << x << "," << y;
    }
}

TEST(ColorModels, CombineRefusesSmallChannelsAndIgnoresUnknownModes) {
  const QImage src = Fixture();
  const QImage small = src.copy(0, 0, 4, 3);
  EXPECT_THROW(CombineChannels(0, src, src, small), Exception);
  EXPECT_THROW(CombineChannels(10, src, src, src, QImage()), Exception);
  EXPECT_NO_THROW(CombineChannels(0, src, src, src, QImage()));  // the fourth is not read
  const QImage none = CombineChannels(3, src, QImage(), QImage());
  EXPECT_EQ(none.size(), src.size());
  EXPECT_EQ(PixelAt(none, 1, 1), MakeTriple(0, 0, 0));
}

}  // namespace
}  // namespace brm
