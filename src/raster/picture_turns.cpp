#include "raster/picture_turns.h"

#include <QImage>

#include "codecs/rotate_flip.h"
#include "raster/filters.h"

namespace brm {

namespace {

// The picture's colours as the engine's 24-bit picture, and the engine's result back (opaque).
QImage Picture24(const TBitmap32& picture) {
  QImage argb;
  picture.AssignTo(argb);
  return argb.convertToFormat(QImage::Format_BGR888);
}

}  // namespace

void TurnKeepingAlpha(TBitmap32& picture, double angle, TColor background, bool antiAlias) {
  if (picture.Empty()) return;
  ChangeKeepingAlpha(
      picture, [&](TBitmap32& p) { p.Assign(RotatePicture24(Picture24(p), angle, int32_t(background), antiAlias)); },
      [&](TBitmap32& grey) { grey.Assign(RotatePicture24(Picture24(grey), angle, 0, antiAlias)); });
}

void FlipKeepingAlpha(TBitmap32& picture, int32_t direction) {
  if (picture.Empty()) return;
  ChangeKeepingAlpha(
      picture, [&](TBitmap32& p) { p.Assign(FlipPicture24(Picture24(p), direction)); },
      [&](TBitmap32& grey) { grey.Assign(FlipPicture24(Picture24(grey), direction)); });
}

}  // namespace brm
