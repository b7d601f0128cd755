// The geometric and pixel routines behind the effects dialog's lens, spray, pixelize and wave
// pages and its quarter turns. They only transform pixels: which bitmap they get (the preview or
// the work copy) and what follows is the dialog's business.
//
// Common rules:
// - the gauge is a callback (position, maximum); routines that advance it reset it to 0 at the end;
// - random numbers come from the program's generator (raster/random.h);
// - every routine accepts bitmaps of any size, 0 x 0 included, and never reads or writes outside
//   its bitmaps;
// - the waves copy their result back as a device context does: colour only, alpha 0.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <vector>

#include "raster/bitmap32.h"

namespace brm {

// A gauge: position and maximum. Empty: no progress shown.
using TGaugeProc = std::function<void(int32_t position, int32_t maximum)>;

// The bubble lens: WorkBitmap becomes the lens box (Width x Height about the centre, cut to the
// source) seen through an ellipsoid of refraction index Refraction / 10 (at least 1); CentreX
// and CentreY return the box's left and top. A box of width or height 0 or less leaves
// WorkBitmap empty and the centre as it was.
void Lens(const TBitmap32& source, TBitmap32& workBitmap, int32_t& centreX, int32_t& centreY, int32_t width,
          int32_t height, double refraction);
// The source offsets (sx, sy) of a ray through the point (u, v) (v upwards) of an ellipsoid with
// semi-axes b (x) and a (y), refraction index n.
void LensRefraction(double u, double v, double b, double a, double n, double& sx, double& sy);

// The fish-eye lens in place, row by row (later pixels read pixels already written), R = W x
// factor; points beyond R map to the opposite side and indexes wrap. Alpha 255.
void FishEye(TBitmap32& bmp, float factor, const TGaugeProc& gauge = {});

// Scatter in place: each pixel takes the pixel at an offset of 1 - d .. d in x and y with
// d = random(radius), when that lies inside the bitmap.
void Spray(int32_t radius, TBitmap32& bmp);

// Squares in place: each Size x Size block (and the leftover blocks at the right and bottom)
// takes the colour of its middle pixel (the last column or row for leftovers). Size below 2 is 2.
void Pixelize(int32_t size, TBitmap32& bmp);

// The clip art of CircMosaic's mode 3: the colours come from the effect image, the stamps from
// the clip-art list (the first stamp's size places every stamp), drawn blended at Opacity.
struct TClipArtMosaic {
  const TBitmap32* EffectImage = nullptr;
  std::vector<const TBitmap32*> Stamps;
  uint8_t Opacity = 255;
};
// Shapes in place: the blocks of Pixelize, each drawn as an ellipse (mode 0), a five-pointed star
// (mode 1) or a tinted clip-art stamp at a random place (mode 3) in its colour. Size below 2 is
// 2; with no stamps mode 3 draws nothing. The gauge shows the block row.
void CircMosaic(int32_t size, TBitmap32& bmp, int32_t mode, const TClipArtMosaic& clipArt = {},
                const TGaugeProc& gauge = {});

// The horizontal wave: row y moves right by A + round(sin(y / WaveLength) x A), A the amplitude
// held to 0..W; the gap takes the row's edge colour. SineUD is the same with columns.
void SineLr(int32_t amplitude, TBitmap32& bmp, float waveLength);
void SineUD(int32_t amplitude, TBitmap32& bmp, float waveLength);
// Both waves at once, wrapping at the edges. A picture 1 pixel wide or high is left unchanged.
void SineBoth(int32_t vertAmplitude, int32_t horzAmplitude, float horzWaves, float vertWaves, TBitmap32& bmp,
              const TGaugeProc& gauge = {});

// The dialog's images a quarter turn goes through: the 24-bit result image and its background,
// the preview, the effect image and the work copy.
struct TRotateImages {
  QImage* Result = nullptr;  // 24-bit (QImage::Format_BGR888)
  TColor Background = 0;
  TBitmap32* Preview = nullptr;
  TBitmap32* EffectImage = nullptr;
  TBitmap32* WorkBitmap = nullptr;
};
// Turns the result image by Angle degrees (counter-clockwise positive, anti-aliasing off) and
// copies it into the preview (toPreview) or the effect image, and into the work copy.
void rotateimage(int32_t angle, bool toPreview, TRotateImages& images);

}  // namespace brm
