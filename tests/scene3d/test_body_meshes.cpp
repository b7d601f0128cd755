// The 3D tool's bodies: their faces, sizes and winding, a closed silhouette when rendered, and the
// texture made from a picture of any size.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include <string>
#include "scene3d/body_meshes.h"
#include "scene3d/mesh_renderer.h"

namespace brm {
namespace {

struct TBodyCase {
  int32_t Variant;
  int32_t Faces;
  float Factor;
  const char* Name;
};

constexpr TBodyCase kBodyCases[] = {{bdCube, 6, 0.007f, "cube"},
                                    {bdCone, 30, 0.004f, "cone"},
                                    {bdSphere, 96, 0.0145f, "sphere"},
                                    {bdPyramid, 5, 0.007f, "pyramid"}};

// The largest |coordinate| along each axis over every vertex a face uses.
std::array<float, 3> BodyExtent(const Mesh3D& mesh) {
  std::array<float, 3> e{0, 0, 0};
  for (int32_t f = 0; f < mesh.FaceCount; ++f) {
    const MeshFace& face = mesh.ModelFaces[size_t(f)];
    for (int i = 0; i < face.VertexCount; ++i)
      for (int k = 0; k < 3; ++k) e[size_t(k)] = std::max(e[size_t(k)], std::fabs(face.Vertices[i][k]));
  }
  return e;
}

TEST(BodyMeshes, EachBodyHasItsFacesScaledByTheBoxAndFacingOutward) {
  const int32_t w = 120, h = 60, d = 30;
  for (const TBodyCase& c : kBodyCases) {
    Mesh3D mesh;
    ASSERT_TRUE(BuildBodyMesh(mesh, c.Variant, w, h, d)) << c.Name;
    EXPECT_EQ(mesh.FaceCount, c.Faces) << c.Name;
    // The unit bodies' reach along x, y, z: cube and pyramid 1, 1, 1; the sphere 0.5 each way
    // and as deep as it is wide; the cone's base circle 1 and its apex 1.8 above the middle.
    const float unit[3] = {c.Variant == bdSphere ? 0.5f : 1.0f,
                           c.Variant == bdSphere ? 0.5f : (c.Variant == bdCone ? 1.8f : 1.0f),
                           c.Variant == bdSphere ? 0.5f : 1.0f};
    const float depth = c.Variant == bdSphere ? float(w) : float(d);
    const std::array<float, 3> e = BodyExtent(mesh);
    EXPECT_NEAR(e[0], unit[0] * float(w) * c.Factor, 1e-4) << c.Name;
    EXPECT_NEAR(e[1], unit[1] * float(h) * c.Factor, 1e-4) << c.Name;
    EXPECT_NEAR(e[2], unit[2] * depth * c.Factor, 1e-2) << c.Name;
    for (int32_t f = 0; f < mesh.FaceCount; ++f) {
      const MeshFace& face = mesh.ModelFaces[size_t(f)];
      ASSERT_TRUE(face.VertexCount == 3 || face.VertexCount == 4) << c.Name << " face " << f;
      const float* p0 = face.Vertices[0];
      const float* p1 = face.Vertices[1];
      const float* p2 = face.Vertices[2];
      const double ax = p1[0] - p0[0], ay = p1[1] - p0[1], az = p1[2] - p0[2];
      const double bx = p2[0] - p0[0], by = p2[1] - p0[1], bz = p2[2] - p0[2];
      const double n[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
      double centre[3] = {0, 0, 0};
      for (int i = 0; i < face.VertexCount; ++i)
        for (int k = 0; k < 3; ++k) centre[k] += face.Vertices[i][k] / face.VertexCount;
      EXPECT_GT(n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2], 0) << c.Name << " face " << f << " faces in";
    }
  }
  Mesh3D none;
  EXPECT_FALSE(BuildBodyMesh(none, 4, w, h, d));
  EXPECT_EQ(none.FaceCount, 0);
}

TEST(BodyMeshes, TheCubesFirstFaceIsItsLeftSideInTheGivenOrder) {
  Mesh3D mesh;
  ASSERT_TRUE(BuildBodyMesh(mesh, bdCube, 100, 100, 100));
  const float s = 100 * 0.007f;
  const float expected[4][3] = {{-s, -s, s}, {-s, s, s}, {-s, s, -s}, {-s, -s, -s}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(mesh.ModelFaces[0].Vertices[i][k], expected[i][k]) << i << "," << k;
}

// Rendered solid, each body covers its outline without holes: no pixel inside the silhouette
// (covered pixels to its left, right, above and below) lies in an open patch of at least 3 x 3.
// The silhouette's edge may be ragged by a pixel.
TEST(BodyMeshes, RenderedBodiesAreClosed) {
  for (const TBodyCase& c : kBodyCases) {
    TGMP gmp;
    gmp.SetSize(240, 240);
    gmp.SetBackColor(0);
    Mesh3D mesh;
    ASSERT_TRUE(BuildBodyMesh(mesh, c.Variant, 110, 110, 110));
    mesh.Position[2] = -10;
    mesh.PenWidth = 1;
    TGMP::SetObjectColor(mesh, 0x00FF00, 0x00FF00);
    gmp.RenderMode = rmSolid;
    gmp.ClearFrame();
    gmp.RotateObject(mesh, 0.4f, 1, 0, 0);
    gmp.RotateObject(mesh, 0.3f, 0, 1, 0);
    gmp.RenderObject(mesh);
    const int n = gmp.Width();
    auto covered = [&](int x, int y) { return x >= 0 && y >= 0 && x < n && y < n && gmp.Frame().Row(y)[x] != 0; };
    int count = 0, holes = 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        if (covered(x, y)) {
          ++count;
          continue;
        }
        bool open = true;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) open = open && !covered(x + dx, y + dy);
        if (!open) continue;
        bool left = false, right = false, up = false, down = false;
        for (int k = 0; k < n; ++k) {
          if (covered(k, y)) (k < x ? left : right) = true;
          if (covered(x, k)) (k < y ? up : down) = true;
        }
        holes += left && right && up && down;
      }
    EXPECT_EQ(holes, 0) << c.Name;
    EXPECT_GT(count, 2000) << c.Name;
  }
}

TEST(BodyMeshes, ASmallTextureIsPaddedBeforeItIsResampled) {
  // 64 x 300, red: padded to 128 x 300 with black on the right, then squeezed to 128 x 128.
  QImage red(64, 300, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  const QImage padded = PadTexture(red);
  EXPECT_EQ(padded.size(), QSize(128, 300));
  EXPECT_EQ(padded.pixel(63, 299), qRgb(255, 0, 0));
  EXPECT_EQ(padded.pixel(64, 0), qRgb(0, 0, 0));
  const QImage texture = TextureFromPicture(red);
  ASSERT_EQ(texture.size(), QSize(128, 128));
  EXPECT_EQ(qRed(texture.pixel(10, 64)), 255);
  EXPECT_LT(qRed(texture.pixel(118, 64)), 8);
  // A large picture is only resampled.
  QImage big(300, 200, QImage::Format_RGB32);
  big.fill(qRgb(0, 0, 255));
  EXPECT_EQ(PadTexture(big).size(), QSize(300, 200));
  EXPECT_EQ(qBlue(TextureFromPicture(big).pixel(127, 127)), 255);
  EXPECT_TRUE(TextureFromPicture(QImage()).isNull());
}

// Padding works on each side alone: a short wide picture gets black rows below, a narrow tall one
// black columns to its right, and one at or above 128 each way stays as it is.
TEST(BodyMeshes, PaddingReachesTheTextureSizeOnEachSideAlone) {
  struct PadCase {
    int32_t W, H, PaddedW, PaddedH;
  };
  for (const PadCase& c : {PadCase{300, 64, 300, 128}, PadCase{64, 300, 128, 300}, PadCase{127, 127, 128, 128},
                           PadCase{128, 128, 128, 128}, PadCase{129, 1, 129, 128}}) {
    SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
    QImage green(c.W, c.H, QImage::Format_RGB32);
    green.fill(qRgb(0, 255, 0));
    const QImage padded = PadTexture(green);
    ASSERT_EQ(padded.size(), QSize(c.PaddedW, c.PaddedH));
    EXPECT_EQ(padded.pixel(c.W - 1, c.H - 1), qRgb(0, 255, 0));
    if (c.PaddedH > c.H) {
      EXPECT_EQ(padded.pixel(0, c.H), qRgb(0, 0, 0));
    }
    if (c.PaddedW > c.W) {
      EXPECT_EQ(padded.pixel(c.W, 0), qRgb(0, 0, 0));
    }
  }
}

// Every body is a closed surface whose faces all turn outward: each edge of a face is an edge of
// exactly one other face, run the other way. A face that skips a meridian or a ring, or one turned
// inward, leaves an edge without its partner.
TEST(BodyMeshes, EveryEdgeIsSharedByTwoFacesRunInOppositeWays) {
  using TBodyVertexKey = std::array<long, 3>;
  for (const TBodyCase& c : kBodyCases) {
    Mesh3D mesh;
    ASSERT_TRUE(BuildBodyMesh(mesh, c.Variant, 100, 100, 100)) << c.Name;
    // Vertices are matched to a thousandth of a unit: the sphere's seam meridian is computed at
    // 360 degrees on one side and 0 on the other.
    auto key = [](const float* v) {
      return TBodyVertexKey{std::lround(v[0] * 1000), std::lround(v[1] * 1000), std::lround(v[2] * 1000)};
    };
    std::map<std::pair<TBodyVertexKey, TBodyVertexKey>, int> edges;
    for (int32_t f = 0; f < mesh.FaceCount; ++f) {
      const MeshFace& face = mesh.ModelFaces[size_t(f)];
      for (int i = 0; i < face.VertexCount; ++i) {
        const auto from = key(face.Vertices[i]), to = key(face.Vertices[(i + 1) % face.VertexCount]);
        ASSERT_NE(from, to) << c.Name << " face " << f << " has a zero-length edge";
        ++edges[{from, to}];
      }
    }
    int unmatched = 0;
    for (const auto& [edge, count] : edges) {
      const auto back = edges.find({edge.second, edge.first});
      unmatched += count != 1 || back == edges.end() || back->second != 1;
    }
    EXPECT_EQ(unmatched, 0) << c.Name << ": " << edges.size() << " edges";
  }
}

}  // namespace
}  // namespace brm
