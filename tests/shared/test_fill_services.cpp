// The stretched placement of the tolerance fill's picture through the shared resampler.
#include <gtest/gtest.h>

#include "platform/exceptions.h"
#include "raster/resample.h"
#include "shared/fill_services.h"

using namespace brm;

namespace {

class TStretchServices : public TSharedFillServices {
 public:
  int32_t MergePlacement() const override { return 1; }
};

}  // namespace

TEST(FillServices, StretchedPictureIsOnePixelLargerThanTheBitmapEachWay) {
  // Fill the left half of a 6 x 4 bitmap in the picture mode from the bitmap itself; its right
  // half is too far from the seed's colour to be reached.
  TBitmap32 bmp, mask;
  bmp.SetSize(6, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x)
      bmp.SetPixel(x, y, x < 3 ? Color32FromRGBA(200, 40, 10) : Color32FromRGBA(204, 30, 250));
  TBitmap32 original;
  original.Assign(&bmp);
  TStretchServices services;
  SetToleranceFillServices(&services);
  ToleranceFill(mask, bmp, 0, 0, clBlack, WinColor(bmp.GetPixel(0, 0)), 1.0, 0.1, 0.0, fmImage, "");
  SetToleranceFillServices(nullptr);
  TBitmap32 expect;
  expect.SetSize(7, 5);
  StretchBitmap32(expect, 7, 5, original, 6, 4, FilterLanczos3, 3.0f);
  int changed = 0;
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x) {
      const TBitmap32& from = x < 3 ? expect : original;
      EXPECT_EQ(bmp.GetPixel(x, y) & 0xFFFFFFu, from.GetPixel(x, y) & 0xFFFFFFu) << x << "," << y;
      changed += (bmp.GetPixel(x, y) & 0xFFFFFFu) != (original.GetPixel(x, y) & 0xFFFFFFu);
    }
  EXPECT_GT(changed, 0);  // the stretch moved the edge between the halves
}

TEST(FillServices, WithoutAResamplerTheStretchedPlacementRaises) {
  class TBare : public TToleranceFillServices {
   public:
    int32_t MergePlacement() const override { return 1; }
  } bare;
  SetToleranceFillServices(&bare);
  TBitmap32 bmp, mask;
  bmp.SetSize(3, 3);
  bmp.Clear(clWhite32);
  EXPECT_THROW(ToleranceFill(mask, bmp, 0, 0, clBlack, clWhite, 0.0, 0.1, 0.0, fmImage, ""), Exception);
  SetToleranceFillServices(nullptr);
}
