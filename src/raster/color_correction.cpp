/*
 * Corrects a picture's colours pixel by pixel, builds a tint ramp in the shared program palette
 * and paints a ramp swatch into a bitmap. The correction works in workBitmap and then copies the
 * result back to effectImage. Both ramps step their channels as floats and truncate them only on
 * output. The swatch reads the program palette on displays of 256 colours or fewer, so a palette
 * built before it decides its colours there.
 */
#include "raster/color_correction.h"

#include <algorithm>
#include <cmath>

#include "platform/arith.h"
#include "raster/effects.h"  // ClampByte
#include "raster/palette.h"

namespace brm {

// The curve falls, so mode 1 shifts dark pixels about three times as far as light ones.
const std::array<int32_t, 256> ToneTable = [] {
  std::array<int32_t, 256> table{};
  for (int32_t i = 0; i < 256; ++i) table[size_t(i)] = Round(std::pow(0.33, i / 255.0) * 128);
  return table;
}();

void Couleurs(int32_t P1, int32_t P2, int32_t Mode, int32_t P3, TBitmap32& effectImage, TBitmap32& workBitmap,
              QImage* resultImage) {
  workBitmap.Assign(&effectImage);
  const int32_t W = workBitmap.Width(), H = workBitmap.Height();
  // Gains are in 256ths and truncate toward zero: 50 per cent gives 128, -33 gives -84.
  int32_t gR = P1 * 256 / 100, gG = P2 * 256 / 100, gB = P3 * 256 / 100;
  // Mode 8 turns the centre's distance from the wanted average into gains and goes on as mode 1; a
  // centre of (180, 160, 150) gives 20, 0 and -5.
  if (Mode == 8) {
    int64_t sumR = 0, sumG = 0, sumB = 0, count = 0;
    for (int32_t y = H * 3 / 16; y <= H * 13 / 16 && y < H; ++y)
      for (int32_t x = W * 3 / 16; x <= W * 13 / 16 && x < W; ++x) {
        const TColor32 c = workBitmap.GetPixel(x, y);
        sumR += (c >> 16) & 0xFF, sumG += (c >> 8) & 0xFF, sumB += c & 0xFF, ++count;
      }
    // An empty picture has no centre to average: no gain.
    gR = count ? 200 - int32_t(sumR / count) : 0;
    gG = count ? 160 - int32_t(sumG / count) : 0;
    gB = count ? 145 - int32_t(sumB / count) : 0;
    Mode = 1;
  }
  for (int32_t y = 0; y < H; ++y) {
    TColor32* row = workBitmap.ScanLine(y);
    for (int32_t x = 0; x < W; ++x) {
      int32_t R = int32_t((row[x] >> 16) & 0xFF), G = int32_t((row[x] >> 8) & 0xFF), B = int32_t(row[x] & 0xFF);
      if (Mode == 1) {
        // The tone is taken once, before a channel changes. For black it is 128, so a red gain of
        // 128 adds 128 * 124 / 256 = 62.
        const int32_t t = ToneTable[size_t((R + G + B) / 3)];
        R += gR * (t - 4) / 256;
        G += gG * (t - 8) / 256;
        B += gB * t / 256;
      } else if (Mode == 6) {
        // A channel moves away from the midpoint m for a positive gain, and a grey stays as it is.
        // With gain 128, R 200 and m 150, R becomes 250.
        const int32_t m = (std::max({R, G, B}) + std::min({R, G, B})) / 2;
        R += gR * (R - m) * 2 / 256;
        G += gG * (G - m) * 2 / 256;
        B += gB * (B - m) * 2 / 256;
      } else if (Mode == 7) {
        // Here P1 selects a mix instead of a gain. One eighth of the source channel enters the
        // other: G 80 and R 160 give (80 + 1120) >> 3 = 150.
        switch (P1) {
          case 1: R = (G + 7 * R) >> 3; break;
          case 2: B = (G + 7 * B) >> 3; break;
          case 3: G = (R + 7 * G) >> 3; break;
          case 4: B = (R + 7 * B) >> 3; break;
          case 5: R = (B + 7 * R) >> 3; break;
          case 6: G = (B + 7 * G) >> 3; break;
          default: break;
        }
      }
      row[x] = 0xFF000000u | (uint32_t(ClampByte(R)) << 16) | (uint32_t(ClampByte(G)) << 8) | uint32_t(ClampByte(B));
    }
  }
  effectImage.Assign(&workBitmap);
  if (resultImage) {
    QImage copy;
    workBitmap.AssignTo(copy);
    *resultImage = copy.convertToFormat(QImage::Format_BGR888);
  }
}

namespace {

// One channel of a ramp: moves toward its target by its step, up when below and down when above.
struct TRampChannel {
  float Value, Step, Target;
  void Move() {
    if (Value < Target)
      Value += Step;
    else if (Value > Target)
      Value -= Step;
  }
};

}  // namespace

void BuildTintPalette(TColor tint, bool lightenFirst, bool darkenLast) {
  const int32_t rgb = ColorToRGB(tint);
  const float channel[3] = {float(rgb & 0xFF), float((rgb >> 8) & 0xFF), float((rgb >> 16) & 0xFF)};
  if (!ProgramPalette) ProgramPalette = std::make_shared<TLogPalette>();
  auto& entries = ProgramPalette->palPalEntry;
  entries.resize(256);
  auto write = [&](int32_t i, const TRampChannel(&ramp)[3]) {
    entries[size_t(i)] = TPaletteEntry{uint8_t(ramp[0].Value), uint8_t(ramp[1].Value), uint8_t(ramp[2].Value), 0};
  };
  const float base = lightenFirst ? 55 : 0;
  TRampChannel low[3];
  // A difference of whole numbers divided by 128 is exact in a float, so entry 128 hits the tint
  // exactly. From 0 to 200 the step is 1.5625 and entry 64 holds 100.
  for (int k = 0; k < 3; ++k) low[k] = {base, std::fabs(base - channel[k]) / 128, channel[k]};
  for (int32_t i = 0; i <= 128; ++i) {
    write(i, low);
    for (TRampChannel& c : low) c.Move();
  }
  const float top = darkenLast ? 200 : 255;
  TRampChannel high[3];
  for (int k = 0; k < 3; ++k) high[k] = {channel[k], std::fabs(channel[k] - top) / 128, top};
  // Entry 128 is written again with the same tint. Entry 255 comes after 127 steps, so a channel
  // going from 0 to 255 holds 253 there.
  for (int32_t i = 128; i <= 255; ++i) {
    write(i, high);
    for (TRampChannel& c : high) c.Move();
  }
  ProgramPaletteSize = 256;
  RealizeProgramPalette();
}

void dograd(TBitmap32& bmp, TColor colour1, TColor colour2) {
  const int32_t n = bmp.Width() - 2;
  // This also keeps the step below from dividing by zero.
  if (n <= 0) return;
  const int32_t a = ColorToRGB(colour1), b = ColorToRGB(colour2);
  TRampChannel ramp[3];
  for (int k = 0; k < 3; ++k) {
    const float from = float((a >> (8 * k)) & 0xFF), to = float((b >> (8 * k)) & 0xFF);
    ramp[k] = {from, std::fabs(from - to) / float(n), to};
  }
  // With 140 rows or fewer the row loop has nothing to draw.
  const int32_t rowEnd = std::min(159, bmp.Height());
  for (int32_t x = 1; x <= n; ++x) {
    TColor line = TColor(int32_t(ramp[0].Value) | (int32_t(ramp[1].Value) << 8) | (int32_t(ramp[2].Value) << 16));
    if (DisplayColors <= 256) {
      // A negative index leaves the computed colour in place.
      const int32_t index = NearestPaletteIndex(line);
      if (index >= 0) line = PaletteIndexColor(index);
    }
    // A device context's line: colour only, alpha 0; the end point (row 159) excluded.
    const TColor32 pixel = Color32(line) & 0x00FFFFFFu;
    for (int32_t y = 140; y < rowEnd; ++y) bmp.SetPixel(x, y, pixel);
    for (TRampChannel& c : ramp) c.Move();
  }
}

}  // namespace brm
