// deps: brm_raster brm_codecs
// corpus: tests/data/mesh
// The mesh-file reader on arbitrary bytes: a mesh, its message or the conversion error, never a
// crash or a hang; a mesh it accepts is drawn, so every index it kept must be usable.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "codecs/mesh_file.h"
#include "platform/exceptions.h"
#include "raster/mesh_overlay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto mesh = std::make_unique<brm::TMeshData>();
  try {
    if (brm::ReadMeshText(std::string(reinterpret_cast<const char*>(data), size), *mesh).Ok) {
      brm::TBitmap32 bmp;
      bmp.SetSize(64, 48);
      brm::DrawMeshCells(*mesh, bmp);
    }
  } catch (const brm::EConvertError&) {
  }
  return 0;
}
