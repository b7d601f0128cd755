#include "mainwindow/brush_pictures.h"

#include "raster/clipart_file.h"

#include <exception>

#include "raster/brush_tip.h"

namespace brm {

namespace {

// A 100 x 100 ellipse tip with a grain: every pixel keeps a share of its grey by a fixed
// pattern, so a dab leaves the texture of the medium (denser for the crayon, sparse for chalk).
std::unique_ptr<TBitmap32> GrainedTip(int32_t softness, uint32_t keepOneIn, uint32_t seed) {
  auto tip = std::make_unique<TBitmap32>();
  tip->SetSize(100, 100);
  MakeBrushTip(*tip, 0xFFFFFFFFu, 0xFF000000u, 4, 0, softness, 100, 100);
  uint32_t state = seed;
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      state = state * 1664525u + 1013904223u;
      if ((state >> 16) % keepOneIn != 0) continue;
      tip->SetPixel(x, y, 0xFF000000u);
    }
  return tip;
}

}  // namespace

std::vector<std::unique_ptr<TBitmap32>> MakeBrushPictures() {
  std::vector<std::unique_ptr<TBitmap32>> list;
  auto round = [](int32_t softness) {
    auto tip = std::make_unique<TBitmap32>();
    tip->SetSize(100, 100);
    MakeBrushTip(*tip, 0xFFFFFFFFu, 0xFF000000u, 4, 0, softness, 100, 100);
    return tip;
  };
  list.push_back(round(0));   // the brush: soft all across
  list.push_back(round(40));  // a harder one
  auto cross = std::make_unique<TBitmap32>();
  cross->SetSize(24, 24);
  cross->Clear(0x00000000u);
  for (int32_t i = 0; i < 24; ++i) {
    cross->SetPixel(i, 11, 0xFF000000u);
    cross->SetPixel(11, i, 0xFF000000u);
  }
  list.push_back(std::move(cross));
  auto light = std::make_unique<TBitmap32>();
  light->SetSize(30, 45);
  MakeBrushTip(*light, 0xFFFFFF80u, 0xFF000000u, 4, 0, 0, 30, 45);
  list.push_back(std::move(light));
  list.push_back(GrainedTip(20, 4, 0x43524159u));  // crayon: one pixel in four left out
  list.push_back(round(2));                        // pencil: a hard edge, a one-pixel ramp
  list.push_back(GrainedTip(0, 2, 0x4348414Cu));   // chalk: one pixel in two left out
  return list;
}

bool LoadStampPreview(const std::string& fileName, TBitmap32& stamp) {
  if (fileName.empty()) return false;
  try {
    ReadClipArt(fileName, stamp);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace brm
