/*
 * Turns and mirrors pictures by first bringing them to three bytes a pixel, then filling a newly
 * allocated result, so the caller's picture is never written. Rotation reduces the angle to one
 * turn and picks a path: a plain copy, a tiled move for quarter turns, or a walk over the result
 * that maps each pixel back into the source. Walking the result instead of the source leaves no
 * holes. Flipping works on whole rows or pixels and needs no mapping.
 */
#include "codecs/rotate_flip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace brm {

namespace {

QImage Picture24Of(const QImage& picture) {
  // A picture already in this format shares its pixels with the return value, which is why callers
  // use copy() to hand back an unchanged picture.
  return picture.format() == QImage::Format_BGR888 ? picture : picture.convertToFormat(QImage::Format_BGR888);
}

QImage NewPicture24(int width, int height) {
  // QImage leaves the new pixels unset, so every caller must write each pixel of each row.
  QImage out(std::max(width, 0), std::max(height, 0), QImage::Format_BGR888);
  return out;
}

// Quarter turns, counter-clockwise by `quarters` (1, 2 or 3), moved in tiles so that both the
// reads and the writes stay in a few cache lines.
QImage QuarterTurn24(const QImage& src, int quarters) {
  const int W = src.width(), H = src.height();
  if (quarters == 2) {
    QImage out = NewPicture24(W, H);
    for (int y = 0; y < H; ++y) {
      const uchar* in = src.constScanLine(H - 1 - y);
      uchar* o = out.scanLine(y);
      for (int x = 0; x < W; ++x) std::memcpy(o + 3 * x, in + 3 * (W - 1 - x), 3);
    }
    return out;
  }
  QImage out = NewPicture24(H, W);
  const qsizetype srcStride = src.bytesPerLine(), outStride = out.bytesPerLine();
  const uchar* base = src.constBits();
  uchar* outBase = out.bits();
  constexpr int kTile = 32;
  // The result is W rows of H pixels, so ty runs to W and tx to H.
  for (int ty = 0; ty < W; ty += kTile) {
    const int yEnd = std::min(ty + kTile, W);
    for (int tx = 0; tx < H; tx += kTile) {
      const int xEnd = std::min(tx + kTile, H);
      for (int y = ty; y < yEnd; ++y) {
        uchar* o = outBase + outStride * y + 3 * qsizetype(tx);
        // quarters 1: out(x, y) = src(W - 1 - y, x); quarters 3: out(x, y) = src(y, H - 1 - x).
        const uchar* in = quarters == 1 ? base + 3 * qsizetype(W - 1 - y) + srcStride * tx
                                        : base + 3 * qsizetype(y) + srcStride * (H - 1 - tx);
        // One pixel right in the result is one row down in the source for quarters 1, one row up
        // for 3. With a 3 x 2 source and quarters 1, out(0, 0) is src(2, 0) and out(1, 0) is
        // src(2, 1).
        const qsizetype step = quarters == 1 ? srcStride : -srcStride;
        for (int x = tx; x < xEnd; ++x, o += 3, in += step) {
          o[0] = in[0];
          o[1] = in[1];
          o[2] = in[2];
        }
      }
    }
  }
  return out;
}

}  // namespace

QImage RotatePicture24(const QImage& picture, double angle, int32_t background, bool antiAlias) {
  const QImage src = Picture24Of(picture);
  const int W = src.width(), H = src.height();
  // fmod keeps the sign of the angle: -90 becomes 270 and takes the quarter-turn path, as 450 does
  // through 90.
  double turn = std::fmod(angle, 360.0);
  if (turn < 0) turn += 360;
  if (W <= 0 || H <= 0) return src.copy();
  if (turn == 0) return src.copy();
  if (turn == 90 || turn == 180 || turn == 270) return QuarterTurn24(src, int(turn / 90));

  const double rad = turn * std::numbers::pi / 180, c = std::cos(rad), s = std::sin(rad);
  // The bounding box of the turned picture, rounded up (a hair of slack keeps exact sizes exact).
  const int newW = int(std::ceil(W * std::fabs(c) + H * std::fabs(s) - 1e-9));
  // A 100 x 50 picture turned by 30 degrees spans 111.6 by 93.3 and gets 112 x 94 pixels.
  const int newH = int(std::ceil(W * std::fabs(s) + H * std::fabs(c) - 1e-9));
  QImage out = NewPicture24(newW, newH);
  // The bytes go from red-lowest to the blue, green, red order of the rows: 0x0000FF gives 0, 0,
  // 255.
  const uchar bg[3] = {uchar((background >> 16) & 0xFF), uchar((background >> 8) & 0xFF), uchar(background & 0xFF)};

  // Destination pixel centres relative to the new centre map back to source pixel centres:
  // sx = dx cos - dy sin + W/2 - 1/2, sy = dx sin + dy cos + H/2 - 1/2 (y down, counter-clockwise
  // on the screen). Coordinates step along a row in 16.16 fixed point.
  constexpr int kShift = 16;
  constexpr double kOne = double(1 << kShift);
  const int64_t stepX = std::llround(c * kOne), stepY = std::llround(s * kOne);
  const qsizetype stride = src.bytesPerLine();
  const uchar* base = src.constBits();
  for (int y = 0; y < newH; ++y) {
    uchar* o = out.scanLine(y);
    const double dy = y + 0.5 - newH / 2.0, dx0 = 0.5 - newW / 2.0;
    // Each row starts from a freshly computed position, so the rounding of the steps adds up along
    // one row only.
    int64_t fx = std::llround((dx0 * c - dy * s + W / 2.0 - 0.5) * kOne);
    int64_t fy = std::llround((dx0 * s + dy * c + H / 2.0 - 0.5) * kOne);
    if (!antiAlias) {
      for (int x = 0; x < newW; ++x, fx += stepX, fy += stepY, o += 3) {
        // Adding half before the shift rounds to the nearest pixel, below zero too: -0.25 gives
        // column 0, -0.75 gives -1 and so the background.
        const int64_t ix = (fx + (1 << (kShift - 1))) >> kShift, iy = (fy + (1 << (kShift - 1))) >> kShift;
        const uchar* p = (ix >= 0 && iy >= 0 && ix < W && iy < H) ? base + stride * iy + 3 * ix : bg;
        o[0] = p[0], o[1] = p[1], o[2] = p[2];
      }
      continue;
    }
    for (int x = 0; x < newW; ++x, fx += stepX, fy += stepY, o += 3) {
      const int64_t ix = fx >> kShift, iy = fy >> kShift;
      // Index -1 is kept because its right or lower neighbour, pixel 0, still lies in the picture;
      // this blends the edges into the background.
      if (ix < -1 || iy < -1 || ix >= W || iy >= H) {
        o[0] = bg[0], o[1] = bg[1], o[2] = bg[2];
        continue;
      }
      // The top 8 bits of the fraction, counted from the floor: at -0.25, ix is -1 and wx 192, so
      // column 0 gets three quarters of the weight.
      const uint32_t wx = uint32_t(fx >> (kShift - 8)) & 0xFF, wy = uint32_t(fy >> (kShift - 8)) & 0xFF;
      const bool inX0 = ix >= 0, inX1 = ix + 1 < W, inY0 = iy >= 0, inY1 = iy + 1 < H;
      const uchar* r0 = inY0 ? base + stride * iy : nullptr;
      const uchar* r1 = inY1 ? base + stride * (iy + 1) : nullptr;
      const uchar* p00 = r0 && inX0 ? r0 + 3 * ix : bg;
      const uchar* p01 = r0 && inX1 ? r0 + 3 * (ix + 1) : bg;
      const uchar* p10 = r1 && inX0 ? r1 + 3 * ix : bg;
      const uchar* p11 = r1 && inX1 ? r1 + 3 * (ix + 1) : bg;
      // The four weights sum to 65536, so adding 32768 and shifting by 16 rounds the mean, which
      // cannot pass 255.
      const uint32_t w00 = (256 - wx) * (256 - wy), w01 = wx * (256 - wy), w10 = (256 - wx) * wy, w11 = wx * wy;
      for (int k = 0; k < 3; ++k)
        o[k] = uchar((p00[k] * w00 + p01[k] * w01 + p10[k] * w10 + p11[k] * w11 + 32768) >> 16);
    }
  }
  return out;
}

QImage FlipPicture24(const QImage& picture, int32_t direction) {
  const QImage src = Picture24Of(picture);
  if (direction != 0 && direction != 1) return src.copy();
  const int W = src.width(), H = src.height();
  QImage out = NewPicture24(W, H);
  for (int y = 0; y < H; ++y) {
    const uchar* in = src.constScanLine(direction == 1 ? H - 1 - y : y);
    uchar* o = out.scanLine(y);
    if (direction == 1) {
      // Copies the pixels only, not the padding that may end a row.
      std::memcpy(o, in, size_t(W) * 3);
    } else {
      for (int x = 0; x < W; ++x) std::memcpy(o + 3 * x, in + 3 * (W - 1 - x), 3);
    }
  }
  return out;
}

}  // namespace brm
