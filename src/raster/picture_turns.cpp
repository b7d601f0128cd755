#include "raster/picture_turns.h"

#include <QImage>
#include <cmath>

#include "codecs/rotate_flip.h"

namespace brm {

namespace {

// The engine's 24-bit pictures of a 32-bit picture: its colours, and its alpha as grey.
QImage Colours24(const TBitmap32& picture) {
  QImage out(picture.Width(), picture.Height(), QImage::Format_BGR888);
  for (int32_t y = 0; y < picture.Height(); ++y) {
    const TColor32* s = picture.ScanLine(y);
    uchar* o = out.scanLine(y);
    for (int32_t x = 0; x < picture.Width(); ++x, o += 3)
      o[0] = uchar(s[x]), o[1] = uchar(s[x] >> 8), o[2] = uchar(s[x] >> 16);
  }
  return out;
}

QImage AlphaGrey24(const TBitmap32& picture) {
  QImage out(picture.Width(), picture.Height(), QImage::Format_BGR888);
  for (int32_t y = 0; y < picture.Height(); ++y) {
    const TColor32* s = picture.ScanLine(y);
    uchar* o = out.scanLine(y);
    for (int32_t x = 0; x < picture.Width(); ++x, o += 3) o[0] = o[1] = o[2] = uchar(s[x] >> 24);
  }
  return out;
}

// The picture becomes the engine's colours with the grey picture's intensity as alpha. The grey
// stays grey through a turn or a flip (every channel gets the same weights), so any channel is
// its intensity.
void Combine(TBitmap32& picture, const QImage& colours, const QImage& grey) {
  picture.SetSize(colours.width(), colours.height());
  for (int32_t y = 0; y < colours.height(); ++y) {
    const uchar* c = colours.constScanLine(y);
    const uchar* g = grey.constScanLine(y);
    TColor32* d = picture.ScanLine(y);
    for (int32_t x = 0; x < colours.width(); ++x, c += 3, g += 3)
      d[x] = TColor32(g[1]) << 24 | TColor32(c[2]) << 16 | TColor32(c[1]) << 8 | c[0];
  }
  picture.Changed();
}

}  // namespace

void TurnKeepingAlpha(TBitmap32& picture, double angle, TColor background, bool antiAlias) {
  if (picture.Empty() || std::fmod(angle, 360.0) == 0) return;
  const QImage colours = RotatePicture24(Colours24(picture), angle, int32_t(background), antiAlias);
  const QImage grey = RotatePicture24(AlphaGrey24(picture), angle, 0, antiAlias);
  Combine(picture, colours, grey);
}

void FlipKeepingAlpha(TBitmap32& picture, int32_t direction) {
  if (picture.Empty()) return;
  Combine(picture, FlipPicture24(Colours24(picture), direction), FlipPicture24(AlphaGrey24(picture), direction));
}

}  // namespace brm
