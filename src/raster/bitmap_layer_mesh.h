// The quad mesh of a 3D object, held in its object layer; the faces take memory at their first
// write. The layer only keeps it (zeroed when the layer is made); the 3D builders and the software renderer read and
// write it, and the layered-file and object-file writers store per face the vertex count and the coordinates.
#pragma once

#include <array>
#include <cstdint>

#include "raster/color32.h"
#include "raster/lazy_array.h"

namespace brm {

constexpr int32_t kMeshMaxFaces = 101;

struct MeshFace {
  float Vertices[4][3] = {};   // P0..P3 as (x, y, z); a triangle ignores P3
  int32_t VertexCount = 0;     // 3 or 4
  uint8_t Visible = 0;         // set by culling: 1 drawn, 0 not drawn
  TColor ShadedColor = 0;      // colour 1 lit by the face's shade
  uint16_t ShadedColor15 = 0;  // the shaded colour as 5-5-5
  uint8_t ShadeLevel = 0;      // 0..31
};

struct Mesh3D {
  TLazyArray<MeshFace, kMeshMaxFaces> ModelFaces;  // around the object's own origin
  TLazyArray<MeshFace, kMeshMaxFaces> WorldFaces;  // moved by Position
  TLazyArray<MeshFace, kMeshMaxFaces> ViewFaces;   // as seen by the eye
  int32_t FaceCount = 0;                           // 0..101
  TColor Color2 = 0;                               // outline colour of the solid mode
  TColor Color1 = 0;                               // fill colour, wire-frame pen colour
  uint16_t PenWidth = 0;
  uint16_t FillColor15 = 0;  // Color1 as 5-5-5
  float Position[3] = {};    // added to every model vertex
};

}  // namespace brm
