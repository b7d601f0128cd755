/*
 * Builds the polygon bodies a Mesh3D holds and turns pictures into square textures. BuildBodyMesh
 * takes a list of unit faces centred on the origin, scales them by the requested size, lets
 * FaceOutward settle the winding and stores them in the mesh. The face tables may therefore list
 * corners in either direction, but each body must be convex with the origin inside.
 * TextureFromPicture is independent of the meshes: it pads through PadTexture, then resamples.
 */
#include "scene3d/body_meshes.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "raster/resample.h"
#include "scene3d/mesh_renderer.h"

namespace brm {

namespace {

using TVertex = std::array<float, 3>;

struct TUnitFace {
  int32_t Count = 4;
  std::array<TVertex, 4> P{};
};

TUnitFace Quad(const TVertex& a, const TVertex& b, const TVertex& c, const TVertex& d) { return {4, {a, b, c, d}}; }
// A triangle stores its first vertex again as the fourth, which its count leaves out.
TUnitFace Triangle(const TVertex& a, const TVertex& b, const TVertex& c) { return {3, {a, b, c, a}}; }

std::vector<TUnitFace> CubeFaces() {
  return {
      Quad({-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}), Quad({1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}),
      Quad({-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}), Quad({-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}),
      Quad({-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}), Quad({1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1})};
}

std::vector<TUnitFace> PyramidFaces() {
  const TVertex apex{0, 1, 0};
  const TVertex c[4] = {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}};
  std::vector<TUnitFace> faces;
  for (int i = 0; i < 4; ++i) faces.push_back(Triangle(apex, c[(i + 1) % 4], c[i]));
  faces.push_back(Quad(c[0], c[1], c[2], c[3]));
  return faces;
}

// Rings every 22.5 degrees from the top pole to the bottom one, meridians every 30 degrees: one
// face per cell, a triangle at either pole and a quad between.
std::vector<TUnitFace> SphereFaces() {
  constexpr double kDeg = std::numbers::pi / 180.0;
  auto at = [&](int ring, int meridian) -> TVertex {
    const double theta = ring * 22.5 * kDeg, phi = meridian * 30.0 * kDeg;
    // The radius is set to exactly 0 at the poles because sin(pi) is not quite 0 in floating
    // point, so all meridians meet in one point. Ring 2, meridian 3 gives theta 45 and phi 90
    // degrees, about (0, 0.354, 0.354).
    const double r = ring == 0 || ring == 8 ? 0.0 : 0.5 * std::sin(theta);
    return {float(r * std::cos(phi)), float(0.5 * std::cos(theta)), float(r * std::sin(phi))};
  };
  std::vector<TUnitFace> faces;
  for (int ring = 0; ring < 8; ++ring)
    for (int m = 0; m < 12; ++m) {
      const TVertex a = at(ring, m), b = at(ring, m + 1), c = at(ring + 1, m + 1), d = at(ring + 1, m);
      // At ring 0 corners a and b coincide, at ring 7 c and d do. A quad starting with two equal
      // corners would have a zero normal, and FaceOutward could not orient it.
      if (ring == 0)
        faces.push_back(Triangle(a, c, d));
      else if (ring == 7)
        faces.push_back(Triangle(a, b, d));
      else
        faces.push_back(Quad(a, b, c, d));
    }
  return faces;
}

// Sixteen sides up to the apex and the base closed by a fan of fourteen triangles.
std::vector<TUnitFace> ConeFaces() {
  constexpr double kDeg = std::numbers::pi / 180.0;
  // The origin must stay between the base at -1.5 and the apex at 1.8 for FaceOutward to work.
  const TVertex apex{0, 1.8f, 0};
  TVertex base[16];
  for (int k = 0; k < 16; ++k) base[k] = {float(std::cos(k * 22.5 * kDeg)), -1.5f, float(std::sin(k * 22.5 * kDeg))};
  std::vector<TUnitFace> faces;
  for (int k = 0; k < 16; ++k) faces.push_back(Triangle(apex, base[(k + 1) % 16], base[k]));
  for (int k = 1; k < 15; ++k) faces.push_back(Triangle(base[0], base[k], base[k + 1]));
  return faces;
}

// Turns the face so that its normal points away from the body's centre (the origin).
void FaceOutward(MeshFace& face) {
  const float* p0 = face.Vertices[0];
  const float* p1 = face.Vertices[1];
  const float* p2 = face.Vertices[2];
  const double ax = p1[0] - p0[0], ay = p1[1] - p0[1], az = p1[2] - p0[2];
  const double bx = p2[0] - p0[0], by = p2[1] - p0[1], bz = p2[2] - p0[2];
  const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
  const int n = face.VertexCount;
  double cx = 0, cy = 0, cz = 0;
  for (int i = 0; i < n; ++i) cx += face.Vertices[i][0], cy += face.Vertices[i][1], cz += face.Vertices[i][2];
  // The corner sum serves as the face's centre, since only the sign matters. For the first cube
  // face the normal is (-4, 0, 0) and the sum (-4, 0, 0): the product 16 keeps the order.
  if (nx * cx + ny * cy + nz * cz >= 0) return;
  // Reversed, keeping the first vertex first.
  for (int k = 0; k < 3; ++k) std::swap(face.Vertices[1][k], face.Vertices[n - 1][k]);
  if (n == 3)
    for (int k = 0; k < 3; ++k) face.Vertices[3][k] = face.Vertices[0][k];
}

}  // namespace

// Returns false for an unknown variant and leaves the mesh untouched.
bool BuildBodyMesh(Mesh3D& mesh, int32_t variant, int32_t w, int32_t h, int32_t d) {
  std::vector<TUnitFace> faces;
  float factor = 0;
  switch (variant) {
    case bdCube: faces = CubeFaces(), factor = 0.007f; break;
    case bdPyramid: faces = PyramidFaces(), factor = 0.007f; break;
    // Depth follows width, so d is ignored. The sphere's unit radius is 0.5 where the cube reaches
    // 1, hence the larger factor: a width of 100 gives 0.725 against 0.7.
    case bdSphere: faces = SphereFaces(), factor = 0.0145f, d = w; break;
    case bdCone: faces = ConeFaces(), factor = 0.004f; break;
    default: return false;
  }
  const float scale[3] = {float(w) * factor, float(h) * factor, float(d) * factor};
  // Faces beyond kMeshMaxFaces are dropped from the end of the list; the sphere needs 96.
  const int32_t count = std::min<int32_t>(int32_t(faces.size()), kMeshMaxFaces);
  for (int32_t f = 0; f < count; ++f) {
    MeshFace face;
    face.VertexCount = faces[size_t(f)].Count;
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) face.Vertices[i][k] = faces[size_t(f)].P[size_t(i)][size_t(k)] * scale[k];
    // Must follow the scaling, because a negative extent mirrors the body and reverses its
    // winding.
    FaceOutward(face);
    mesh.ModelFaces[size_t(f)] = face;
  }
  mesh.FaceCount = count;
  return true;
}

// Only grows: a side shorter than kTextureSize is filled up with black at the right or bottom, a
// longer one keeps its length.
QImage PadTexture(const QImage& picture) {
  if (picture.isNull()) return {};
  const int32_t w = std::max(picture.width(), int(TGMP::kTextureSize));
  const int32_t h = std::max(picture.height(), int(TGMP::kTextureSize));
  if (w == picture.width() && h == picture.height()) return picture;
  QImage padded(w, h, QImage::Format_RGB32);
  padded.fill(Qt::black);
  QPainter p(&padded);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(0, 0, picture);
  return padded;
}

// Padding first keeps a small picture at its own size in the top left corner instead of stretching
// it; a larger one is squeezed into the square, whatever its proportions. A null picture gives a
// null texture.
QImage TextureFromPicture(const QImage& picture) {
  const QImage padded = PadTexture(picture);
  if (padded.isNull()) return {};
  QImage texture(TGMP::kTextureSize, TGMP::kTextureSize, QImage::Format_RGB32);
  texture.fill(Qt::black);
  StretchBitmap(texture, TGMP::kTextureSize, TGMP::kTextureSize, padded, padded.width(), padded.height(),
                FilterLanczos3, 3.0f);
  return texture;
}

}  // namespace brm
