// Every effect on pictures of every small size (empty ones included), with sources of the same,
// a larger and a smaller size and parameters at their extremes: nothing may be read or written
// outside the bitmaps (the sanitizer build checks), and no effect signals Changed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "raster/effects.h"
#include "test_effects_support.h"

using namespace brm;
using namespace brm::testfx;

namespace {

// Runs a table of named effect calls over a grid of picture sizes and source sizes, and checks
// after each run that the destination kept its size and sent no change notification. Each table
// entry hides one effect's own parameter list behind the same three-bitmap call, so a single loop
// can drive them all. Bitmaps are made anew for each run and filled from fixed seeds, so settings
// an entry leaves on them do not reach the next one. Resulting pixel values are not compared here.
struct TEffectCase {
  const char* name;
  std::function<void(TBitmap32& dst, TBitmap32& src, TBitmap32& scratch)> run;
};

const std::vector<TEffectCase>& Effects() {
  // Static storage lets the Convolve lambda name the array without capturing it. The weights mix
  // signs and sum to 21.
  static const int32_t kernel[25] = {1, 2, 3, 4, 5, -1, -2, -3, -4, -5, 0, 0, 9, 0, 0, 1, 1, 1, 1, 1, 7, -7, 7, -7, 7};
  static const std::vector<TEffectCase> cases = {
      {"AdjustHSL", [](auto& d, auto& s, auto&) { AdjustHSL(d, s, 400, -200, 300, 1); }},
      {"AdjustBrightness", [](auto& d, auto& s, auto&) { AdjustBrightness(d, s, INT32_MIN, true, true, true); }},
      {"GammaCorrect",
       [](auto& d, auto& s, auto&) { GammaCorrect(d, s, INT32_MAX, INT32_MIN, 5, INT32_MAX, INT32_MIN); }},
      {"Posterize", [](auto& d, auto&, auto&) { Posterize(d, 0xC0); }},
      {"Solarize", [](auto& d, auto&, auto&) { Solarize(d, 100); }},
      {"Colorize", [](auto& d, auto&, auto&) { Colorize(d, 0xFF804020u); }},
      {"AddNoise", [](auto& d, auto&, auto&) { AddNoise(d, 0xFFFFFFFFu, false); }},
      {"Convolve", [](auto& d, auto& s, auto&) { Convolve(d, s, kernel, -3, 1000); }},
      {"Emboss3x3", [](auto& d, auto& s, auto&) { Emboss3x3(d, s, false); }},
      {"Blur0", [](auto& d, auto& s, auto&) { Blur(d, s, 2, 0, 0); }},
      {"Blur2", [](auto& d, auto& s, auto&) { Blur(d, s, 1, 2, 1); }},
      {"Blur3", [](auto& d, auto& s, auto&) { Blur(d, s, 1, 3, -4); }},
      {"Blur4", [](auto& d, auto& s, auto&) { Blur(d, s, 1, 4, INT32_MAX); }},
      {"OilFilter", [](auto& d, auto&, auto&) { OilFilter(d, INT32_MAX); }},
      {"OilPaint", [](auto& d, auto& s, auto&) { OilPaint(d, s, 2); }},
      {"BumpLight",
       [](auto& d, auto&, auto& t) { BumpLight(d, t, 1, 1, 0, -5, 150, -10, -10, 1000, 1000, 0xFFFF8000u, false); }},
      {"BumpLightFlat",
       [](auto& d, auto&, auto& t) { BumpLight(d, t, INT32_MIN, INT32_MAX, 1, 1, 0, 2, 1, 3, 2, 0xFFFFFFFFu, true); }},
      {"BlendFill",
       [](auto& d, auto&, auto&) {
         d.BlendMode = 9;
         // The band of 300 is wider than any difference between two byte levels, so no pixel is
         // left out for its luminance.
         BlendFill(d, 0xFF808080u, 0xFF00FF00u, 0xFF0000FFu, 300, 77);
       }},
      {"FloodFill", [](auto& d, auto&, auto&) { FloodFill(d, 0, 0, 0x00FF00); }},
      {"Mirror",
       [](auto& d, auto&, auto&) {
         // The calls work on one another's output in the same bitmap; 8 is a mode that leaves the
         // picture unchanged.
         for (int m = -1; m < 9; ++m) Mirror(d, m);
       }},
      {"Rotate", [](auto& d, auto& s, auto& t) { RotateAboutCenter(d, s, t, 33.3); }},
      {"MotionLinear",
       [](auto& d, auto& s, auto& t) {
         s.SetDrawMode(dmBlend);
         s.SetMasterAlpha(128);
         MotionBlur(d, s, t, 3, 45, 0);
       }},
      {"MotionZoom", [](auto& d, auto& s, auto& t) { MotionBlur(d, s, t, 3, 0, 1); }},
      {"MotionSpin", [](auto& d, auto& s, auto& t) { MotionBlur(d, s, t, 2, 10, 2); }},
      {"MakeTile",
       [](auto& d, auto& s, auto&) {
         for (int k = -1; k < 5; ++k) MakeTile(d, s, 128, k);
       }},
      {"Melt", [](auto& d, auto& s, auto&) { Melt(d, s, 2, nullptr); }},
      {"CurlEdge",
       [](auto& d, auto& s, auto&) {
         // Sides -1 and 4 lie just beyond the 0 to 3 that CurlEdgeKeep uses.
         for (int side = -1; side < 5; ++side) CurlEdge(d, s, side, 1000, 100, 0xFF102030u, false, true);
       }},
      {"CurlEdgeKeep",
       [](auto& d, auto& s, auto&) {
         for (int side = 0; side < 4; ++side) CurlEdge(d, s, side, 0, 255, 0, true, false);
       }},
      {"Whirlpool", [](auto& d, auto& s, auto&) { Whirlpool(d, s, 5, 1, INT32_MAX, 3); }},
      {"Displace",
       [](auto& d, auto& s, auto&) {
         Displace(d, s, 0.3);
         Displace(d, s, -100);
       }},
      {"Ripple",
       [](auto& d, auto& s, auto&) {
         // The rectangle begins outside the picture and its right edge passes even the widest one
         // (9), while its bottom at 3 cuts through the taller ones.
         Ripple(d, s, 50, 0, 45.0f, false, {-5, -5, 40, 3});
       }},
      {"RippleReflect",
       [](auto& d, auto& s, auto&) {
         Ripple(d, s, 9, 3, 0.0f, true, {0, 0, d.Width(), d.Height()});
       }},
      {"Pinch",
       [](auto& d, auto& s, auto&) {
         Pinch(d, s, 1, 1, 3.0, -2.0, 720);
         // This centre is outside every picture in the size list, whereas (1, 1) is inside from
         // 2x2 upwards.
         Pinch(d, s, -50, 90, 0.5, 1.0, -90);
       }},
      {"Glare", [](auto& d, auto& s, auto&) { Glare(d, s, 0xFF3060C0u, 0, 0, 1, 5, 360); }},
      // Centres and rectangles at the ends of the integer range.
      {"PinchFarCentre",
       [](auto& d, auto& s, auto&) {
         // From column 0 the distance to INT32_MIN is 2147483648, one more than an int32_t can
         // hold.
         Pinch(d, s, INT32_MIN, INT32_MAX, 1e30, 0.5, 10);
         Pinch(d, s, INT32_MAX, INT32_MIN, 1e30, -0.5, -10);
       }},
      {"RippleFarRectangle",
       [](auto& d, auto& s, auto&) {
         Ripple(d, s, 3, 4, 0.0f, false, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
         // Left and top exceed right and bottom here, so the rectangle is inverted as well as
         // extreme.
         Ripple(d, s, 3, 4, 0.0f, true, {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN});
       }},
      {"WhirlpoolFarCentre", [](auto& d, auto& s, auto&) { Whirlpool(d, s, INT32_MAX, 0, INT32_MIN, INT32_MAX); }},
      {"GlareFarCentre",
       [](auto& d, auto& s, auto&) { Glare(d, s, 0xFF3060C0u, INT32_MIN, INT32_MAX, INT32_MAX, 3, 0); }},
      {"BumpLightFarLight",
       [](auto& d, auto&, auto& t) {
         BumpLight(d, t, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, 0, 0, INT32_MAX, INT32_MAX, 0xFFFFFFFFu,
                   false);
       }},
  };
  return cases;
}

TEST(EffectSizes, NoReadOrWriteOutsideAndNoChangeSignal) {
  // Pictures of one row or one column and those under 5x5 leave the 25-weight kernel without a
  // full neighbourhood.
  const int sizes[][2] = {{0, 0}, {1, 1}, {1, 5}, {5, 1}, {2, 2}, {3, 3}, {4, 7}, {9, 6}};
  for (const TEffectCase& e : Effects())
    for (const auto& sz : sizes)
      for (int srcDelta : {0, 1, -1}) {
        const int w = sz[0], h = sz[1];
        TBitmap32 dst, src, scratch;
        FillNoise(dst, w, h, 1);
        // The clamp keeps 0x0 with delta -1 from asking for a negative size. A 1x5 picture with
        // delta -1 gets a 0x4 source, so the destination has pixels while the source has none.
        FillNoise(src, std::max(0, w + srcDelta), std::max(0, h + srcDelta), 2);
        FillNoise(scratch, w, h, 3);
        // The generator's state is global; resetting it makes random effects draw the same numbers
        // whichever entries ran before.
        RandSeed = 5;
        // Attached after the fills, so only notifications from the effect are counted. Being
        // declared after dst, it is destroyed first and clears the handler while the bitmap still
        // exists.
        TChangeCounter changes(dst);
        e.run(dst, src, scratch);
        EXPECT_EQ(changes.Count, 0) << e.name << " " << w << "x" << h;
        EXPECT_EQ(dst.Width(), w) << e.name;
        EXPECT_EQ(dst.Height(), h) << e.name;
      }
}

}  // namespace
