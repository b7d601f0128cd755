// deps: brm_shared
// corpus: tests/data/dxf
// The DXF reader on arbitrary text: read, list the outline, and draw every list but the texts
// (text needs the application's fonts) into a small picture.
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <string>

#include "codecs/dxf_drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brm;
  auto drawing = DXF_Object::FromText(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
  const auto outline = drawing->Outline();
  QImage image(64, 64, QImage::Format_ARGB32);
  image.fill(0);
  QPainter painter(&image);
  const double w = drawing->ExtentMax.X - drawing->ExtentMin.X, h = drawing->ExtentMax.Y - drawing->ExtentMin.Y;
  const double scale = (w > 0 && h > 0 && w < 1e12 && h < 1e12) ? 64 / std::max(w, h) : 1;
  auto map = [&](double x, double y) {
    return QPointF((x - drawing->ExtentMin.X) * scale, 64 - (y - drawing->ExtentMin.Y) * scale);
  };
  for (const auto& line : outline)
    if (line.List && line.List->Name != "TEXT") line.List->Draw(painter, map);
  return 0;
}
