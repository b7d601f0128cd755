// The vector renderer of the metafile reader, built as a module of its own: the reader loads it
// with the first drawing it renders, so that the programs that link the picture readers start
// without the windowing library's GUI part (and the many libraries it brings).
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstddef>
#include <cstdint>

#include "files/vector_renderer/vector_renderer.h"

// The drawing is rendered on white at the picture's size by the windowing library's vector image
// reader, which loads its own plug-in the first time it is asked for.
extern "C" __attribute__((visibility("default"))) int BrmRenderVectorDrawing(const char* text, size_t size,
                                                                             int32_t width, int32_t height,
                                                                             uint32_t* out) {
  if (!text || !out || width <= 0 || height <= 0) return kVectorNotRendered;
  QByteArray bytes(text, qsizetype(size));
  QBuffer device(&bytes);
  QImageReader reader(&device, "svg");
  reader.setScaledSize(QSize(width, height));
  reader.setBackgroundColor(Qt::white);
  const QImage rendered = reader.read();
  if (rendered.isNull()) return kVectorNotRendered;
  if (rendered.width() != width || rendered.height() != height) return kVectorOtherSize;
  // On an opaque ground the premultiplied pixels are the pixels themselves (ARGB32's byte order
  // is that of the picture's words).
  for (int32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(rendered.constScanLine(y));
    uint32_t* dst = out + size_t(y) * size_t(width);
    for (int32_t x = 0; x < width; ++x) dst[x] = row[x] | 0xFF000000u;
  }
  return kVectorRendered;
}
