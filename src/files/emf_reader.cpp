// Enhanced metafiles through the metafile-to-vector converter and the vector renderer.
#include "files/emf_reader.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <cstdlib>
#include <emf2svg.h>
#include <memory>

#include "platform/byte_order.h"
#include "platform/exceptions.h"

namespace brm {

namespace {

[[noreturn]] void Fail(const std::string& reason) { throw EInvalidGraphic("Invalid image: EMF: " + reason); }

constexpr uint32_t kHeaderRecord = 1, kEofRecord = 14, kSignature = 0x464D4520u;  // " EMF"
// Sides beyond this are damage or a drawing too large to render as a picture.
constexpr int64_t kMaxSide = 16384;

}  // namespace

TRawImage ReadEmfStream(const uint8_t* data, size_t size, TPictureFacts* facts) {
  if (size < 88 || LoadU32LE(data) != kHeaderRecord || LoadU32LE(data + 40) != kSignature)
    Fail("the file has no metafile header");
  const uint32_t headerSize = LoadU32LE(data + 4);
  const uint32_t bytes = LoadU32LE(data + 48);
  if (headerSize < 88 || headerSize > size || headerSize % 4 != 0) Fail("the header size is damaged");
  if (bytes > size || bytes < headerSize) Fail("the file is shorter than its header says");
  // Every record must lie inside the file and the last must end it.
  bool ended = false;
  for (size_t pos = 0; pos < bytes;) {
    if (bytes - pos < 8) Fail("a record is cut short");
    const uint32_t type = LoadU32LE(data + pos), length = LoadU32LE(data + pos + 4);
    if (length < 8 || length % 4 != 0 || length > bytes - pos) Fail("a record overruns the file");
    pos += length;
    if (type == kEofRecord) {
      ended = true;
      break;
    }
  }
  if (!ended) Fail("the records have no end");
  const int64_t left = int32_t(LoadU32LE(data + 8)), top = int32_t(LoadU32LE(data + 12));
  const int64_t right = int32_t(LoadU32LE(data + 16)), bottom = int32_t(LoadU32LE(data + 20));
  const int64_t width = right - left + 1, height = bottom - top + 1;  // the bounds are inclusive
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
    Fail("bounds of " + std::to_string(width) + " x " + std::to_string(height));

  generatorOptions options{};
  char nameSpace[] = "";
  options.nameSpace = nameSpace;
  options.svgDelimiter = true;
  options.emfplus = true;
  options.imgWidth = double(width);
  options.imgHeight = double(height);
  char* svg = nullptr;
  size_t svgLength = 0;
  const int ok = emf2svg(reinterpret_cast<char*>(const_cast<uint8_t*>(data)), bytes, &svg, &svgLength, &options);
  const std::unique_ptr<char, decltype(&std::free)> hold(svg, &std::free);
  if (!ok || !svg || svgLength == 0) Fail("the drawing cannot be converted");
  QSvgRenderer renderer(QByteArray(svg, qsizetype(svgLength)));
  if (!renderer.isValid()) Fail("the drawing cannot be rendered");
  QImage canvas(int(width), int(height), QImage::Format_ARGB32);
  if (canvas.isNull()) Fail("no memory for the picture");
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    renderer.render(&painter, QRectF(0, 0, double(width), double(height)));
  }
  TRawImage img;
  img.Width = int32_t(width);
  img.Height = int32_t(height);
  img.BitsPerPixel = 24;
  img.Pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < int(height); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(canvas.constScanLine(y));
    for (int x = 0; x < int(width); ++x) img.Pixels[size_t(y) * size_t(width) + size_t(x)] = row[x] | 0xFF000000u;
  }
  if (facts) {
    TPictureFacts f;
    // The reference device gives the density: its pixels over its millimetres.
    const uint32_t devX = LoadU32LE(data + 72), mmX = LoadU32LE(data + 80);
    const uint32_t devY = LoadU32LE(data + 76), mmY = LoadU32LE(data + 84);
    if (devX > 0 && mmX > 0) f.DpiX = int32_t(std::lround(devX * 25.4 / mmX));
    if (devY > 0 && mmY > 0) f.DpiY = int32_t(std::lround(devY * 25.4 / mmY));
    *facts = std::move(f);
  }
  return img;
}

}  // namespace brm
