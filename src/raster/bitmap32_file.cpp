// Picture files of TBitmap32: loading through the picture readers, saving as a 32-bit Windows
// bitmap, and the pattern file of the drawing style.
#include <algorithm>
#include <filesystem>

#include "codecs/picture_io.h"
#include "platform/exceptions.h"
#include "raster/bitmap32.h"

namespace brm {

void TBitmap32::LoadFromFile(const std::string& fileName) {
  // Decode completely first, so that a file that cannot be read leaves this bitmap untouched.
  TRawImage img = LoadPictureFile(fileName);
  if (img.Width < 0 || img.Height < 0 ||
      img.Pixels.size() != size_t(std::max(img.Width, 0)) * size_t(std::max(img.Height, 0)))
    throw EInvalidGraphic("Invalid picture data in " + fileName);
  // Pictures without an alpha channel are opaque; those with one (at any depth) keep it.
  AdoptPixels(img.Width, img.Height, std::move(img.Pixels), !img.HasAlpha);
}

void TBitmap32::SaveToFile(const std::string& fileName) const { SaveBitmapFile(fileName, bits_, width_, height_); }

void TBitmap32::CopyPatternBitmap(const TBitmap32& from) {
  PatternBitmap.reset();
  const TBitmap32* pattern = from.PatternBitmap.get();
  if (!pattern) return;
  PatternBitmap = std::make_unique<TBitmap32>();
  PatternBitmap->Assign(pattern);
  PatternBitmap->GradientStyle = pattern->GradientStyle;
  PatternBitmap->GradientAngle = pattern->GradientAngle;
  PatternBitmap->GradientCenter = pattern->GradientCenter;
}

void TBitmap32::SetPatternFile(const std::string& fileName) {
  if (fileName == PatternFile) return;
  PatternFile = fileName;
  std::error_code ec;
  if (fileName.empty() || !std::filesystem::exists(fileName, ec)) return;
  if (!PatternBitmap) PatternBitmap = std::make_unique<TBitmap32>();
  PatternBitmap->LoadFromFile(fileName);
  if (!PatternTile) {
    TBitmap32 picture;
    picture.LoadFromFile(fileName);
    PatternBitmap->SetSize(width_, height_);
    PatternBitmap->DrawRects(BoundsRect(), picture.BoundsRect(), &picture);
  }
}

}  // namespace brm
