#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "scene3d/mesh_renderer.h"

// Every allocation of this test program is counted, so that a test can show that rendering takes
// no memory.
namespace {
std::atomic<long> gRendererNewCount{0};
}  // namespace

void* operator new(std::size_t n) {
  ++gRendererNewCount;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The non-throwing form too: the system's GL driver allocates with it and frees with the plain
// delete above, and the two must agree on the allocator.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  ++gRendererNewCount;
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace brm;

namespace {

constexpr TColor kRendererBlack = 0x000000;
constexpr TColor kRendererRed = 0x0000FF;
constexpr TColor kRendererBlue = 0xFF0000;

// A square of half-size h facing the eye at depth z, corners counter-clockwise as seen from the
// eye (P0 bottom-left, P1 bottom-right, P2 top-right, P3 top-left); reversed, it faces away.
MeshFace SquareFace(float h, float z, bool facingAway = false) {
  MeshFace f;
  const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
  for (int i = 0; i < 4; ++i) {
    const int k = facingAway ? 3 - i : i;
    f.Vertices[i][0] = corners[k][0];
    f.Vertices[i][1] = corners[k][1];
    f.Vertices[i][2] = z;
  }
  f.VertexCount = 4;
  return f;
}

// A mesh of one face around the origin, placed at (0, 0, 0).
Mesh3D OneFaceMesh(const MeshFace& face, TColor c1 = kRendererRed, TColor c2 = kRendererBlue) {
  Mesh3D m;
  m.ModelFaces[0] = face;
  m.FaceCount = 1;
  m.PenWidth = 1;
  TGMP::SetObjectColor(m, c1, c2);
  return m;
}

// The renderer at 40 x 40 on a black background, frame cleared.
struct TRendererRig {
  TGMP gmp;
  TRendererRig(int w = 40, int h = 40) {
    gmp.SetSize(w, h);
    gmp.ClearFrame();
  }
  // Pixel by top-down coordinates.
  uint16_t At(int x, int y) const { return gmp.Frame().GetPixel(x, gmp.Height() - 1 - y); }
  // The rows (top-down) holding any pixel of the colour: first and last, -1 when none.
  std::pair<int, int> RowsOf(uint16_t color) const {
    int first = -1, last = -1;
    for (int y = 0; y < gmp.Height(); ++y)
      for (int x = 0; x < gmp.Width(); ++x)
        if (At(x, y) == color) {
          if (first < 0) first = y;
          last = y;
        }
    return {first, last};
  }
  int Count(uint16_t color) const {
    int n = 0;
    for (int y = 0; y < gmp.Height(); ++y)
      for (int x = 0; x < gmp.Width(); ++x) n += At(x, y) == color;
    return n;
  }
};

uint16_t Rgb15(int r, int g, int b) { return TGMP::ToColor15(TColor(r | g << 8 | b << 16)); }

TEST(MeshRenderer, ColourConversionRoundsEachChannelHalfToEven) {
  struct {
    int from, to, expected;
  } const ranges[] = {{0, 4, 0}, {5, 12, 1}, {120, 127, 15}, {128, 136, 16}, {252, 255, 31}};
  for (const auto& r : ranges)
    for (int c = r.from; c <= r.to; ++c) {
      EXPECT_EQ(Rgb15(c, 0, 0), r.expected << 10) << c;
      EXPECT_EQ(Rgb15(0, c, 0), r.expected << 5) << c;
      EXPECT_EQ(Rgb15(0, 0, c), r.expected) << c;
    }
  EXPECT_EQ(Rgb15(255, 255, 255), 0x7FFF);  // bit 15 stays clear
}

TEST(MeshRenderer, ShadeTableKeepsLevel15BlackensAt0WhitensAt31) {
  TGMP gmp;
  for (int c = 0; c < 32; ++c) {
    EXPECT_EQ(gmp.ShadeTable(c, 15), c);
    EXPECT_EQ(gmp.ShadeTable(c, 0), 0);
    EXPECT_EQ(gmp.ShadeTable(c, 31), 31);
    // The ambient level: round(4 x c / 15) with c / 15 in single precision.
    EXPECT_EQ(gmp.ShadeTable(c, 4), int(std::nearbyint(4 * double(float(c / 15.0)))));
  }
  const uint16_t mixed = uint16_t(3 << 10 | 17 << 5 | 30);
  EXPECT_EQ(gmp.ShadeColor15(mixed, 15), mixed);
  EXPECT_EQ(gmp.ShadeColor15(mixed, 31), 0x7FFF);
  EXPECT_EQ(gmp.ShadeColor15(mixed, 0), 0);
}

TEST(MeshRenderer, DibCountsRowsFromTheBottomAndSpansStayInBounds) {
  TDIB16bit dib(4, 3);
  EXPECT_EQ(dib.Stride(), 8);
  EXPECT_EQ(TDIB16bit::StrideFor(2), 4);
  dib.Fill(7);
  dib.FillSpan(1, 2, 1, 99);  // to < from: nothing
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(dib.GetPixel(c, r), 7);
  dib.FillSpan(0, 0, 1, 0x7C00);
  EXPECT_EQ(dib.GetPixel(2, 0), 7);
  // Row 0 is the bottom row of the image the canvas sees.
  const QImage& image = dib.Image();
  ASSERT_EQ(image.format(), QImage::Format_RGB555);
  EXPECT_EQ(image.pixel(0, 3), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(0, 0), dib.Image().pixel(2, 0));
  EXPECT_EQ(dib.GetPixel(-1, 0), 0);
  EXPECT_EQ(dib.GetPixel(0, 4), 0);
}

TEST(MeshRenderer, LightStartsDiagonalAndLightStrengthZeroGivesAmbientShade) {
  TRendererRig rig;
  EXPECT_NEAR(rig.gmp.Light().X, 0.7071068f, 1e-6);
  EXPECT_EQ(rig.gmp.Light().Y, 0.0f);
  EXPECT_NEAR(rig.gmp.Light().Z, -0.7071068f, 1e-6);
  EXPECT_FLOAT_EQ(rig.gmp.LightStrength, 0.01f);

  // Each channel c becomes c + round((255 - c) x 0.129032): black turns to grey 33, white stays.
  for (const TColor color : {kRendererBlack, TColor(0xFFFFFF), TColor(0x204080)}) {
    Mesh3D mesh = OneFaceMesh(SquareFace(0.2f, -10), color);
    rig.gmp.LightStrength = 0;
    rig.gmp.RenderMode = rmSolidShade;
    rig.gmp.ClearFrame();
    rig.gmp.RenderObject(mesh);
    EXPECT_EQ(mesh.ViewFaces[0].ShadeLevel, 4);
    auto lift = [](int c) { return c + int(std::nearbyint((255 - c) * 0.129032)); };
    const int r = lift(color & 0xFF), g = lift((color >> 8) & 0xFF), b = lift((color >> 16) & 0xFF);
    EXPECT_EQ(mesh.ViewFaces[0].ShadedColor, TColor(r | g << 8 | b << 16));
    EXPECT_EQ(rig.At(20, 20), Rgb15(r, g, b));
  }
  EXPECT_EQ(TColor(33 | 33 << 8 | 33 << 16), [] {
    Mesh3D m = OneFaceMesh(SquareFace(0.2f, -10), kRendererBlack);
    TGMP g;
    g.SetSize(40, 40);
    g.LightStrength = 0;
    g.RenderMode = rmSolidShade;
    g.RenderObject(m);
    return m.ViewFaces[0].ShadedColor;
  }());
}

TEST(MeshRenderer, FacesReachingInFrontOfTheNearPlaneOrFacingAwayAreNotDrawn) {
  for (const TRenderMode mode : {rmWireframe, rmSolid, rmSolidShade, rmSolidTexture, rmShadedTexture}) {
    TRendererRig rig;
    rig.gmp.RenderMode = mode;
    rig.gmp.SetTexture(QImage());  // no picture: every texel white
    const uint16_t back = rig.At(0, 0);

    // Every vertex at z = -1 is still drawn (x = 0.02 there projects like 0.2 at z = -10).
    Mesh3D near = OneFaceMesh(SquareFace(0.02f, -1));
    rig.gmp.RenderObject(near);
    EXPECT_EQ(near.ViewFaces[0].Visible, 1) << mode;
    EXPECT_NE(rig.At(6, 20), back) << mode;  // the left edge or the face itself

    // One vertex at z = -0.5 hides the whole face.
    rig.gmp.ClearFrame();
    MeshFace face = SquareFace(0.02f, -1);
    face.Vertices[2][2] = -0.5f;
    Mesh3D through = OneFaceMesh(face);
    rig.gmp.RenderObject(through);
    EXPECT_EQ(through.ViewFaces[0].Visible, 0) << mode;
    EXPECT_EQ(rig.Count(back), 40 * 40) << mode;

    // A back face is drawn in no mode, not even as a wire frame.
    Mesh3D away = OneFaceMesh(SquareFace(0.2f, -10, true));
    rig.gmp.RenderObject(away);
    EXPECT_EQ(away.ViewFaces[0].Visible, 0) << mode;
    EXPECT_EQ(rig.Count(back), 40 * 40) << mode;
  }
}

TEST(MeshRenderer, FaceCountZeroLeavesTheFrameAndADamagedCountIsHeldTo101Faces) {
  TRendererRig rig;
  rig.gmp.RenderMode = rmSolid;
  rig.gmp.Frame().SetPixel(20, 20, 0x1234);
  Mesh3D empty = OneFaceMesh(SquareFace(0.2f, -10));
  empty.FaceCount = 0;
  rig.gmp.RenderObject(empty);
  EXPECT_EQ(rig.gmp.Frame().GetPixel(20, 20), 0x1234);
  EXPECT_EQ(rig.Count(0), 40 * 40 - 1);

  // A count read from a damaged file: only the faces the mesh holds are used.
  for (const int32_t count : {kMeshMaxFaces + 1, 100000, -5}) {
    Mesh3D damaged = OneFaceMesh(SquareFace(0.2f, -10));
    damaged.FaceCount = count;
    rig.gmp.ClearFrame();
    rig.gmp.RenderObject(damaged);
    rig.gmp.RotateObject(damaged, 0.3f, 1, 1, 1);
    EXPECT_EQ(rig.Count(damaged.FillColor15) > 0, count > 0) << count;
  }
}

TEST(MeshRenderer, SolidFacesSitOneRowAboveTheirOutlinesAtAnEvenHeight) {
  TRendererRig rig(40, 40);
  Mesh3D mesh = OneFaceMesh(SquareFace(0.2f, -10), kRendererRed, kRendererBlue);
  rig.gmp.RenderMode = rmWireframe;
  rig.gmp.RenderObject(mesh);
  // The outline: lines from (6, 34) round to (34, 6), each leaving out its last point.
  const auto wire = rig.RowsOf(Rgb15(255, 0, 0));
  EXPECT_EQ(wire, std::make_pair(6, 34));
  EXPECT_EQ(rig.At(6, 34), Rgb15(255, 0, 0));
  EXPECT_EQ(rig.At(20, 20), 0);  // a wire frame is not filled

  rig.gmp.ClearFrame();
  rig.gmp.RenderMode = rmSolidShade;
  rig.gmp.LightStrength = 0;
  rig.gmp.RenderObject(mesh);
  const uint16_t shaded = mesh.ViewFaces[0].ShadedColor15;
  EXPECT_EQ(rig.RowsOf(shaded), std::make_pair(wire.first - 1, wire.second - 1));
  EXPECT_EQ(rig.Count(shaded), 29 * 29);  // columns 6..34 of 29 rows

  // The solid mode: colour 1 inside, the outline in colour 2 on top.
  rig.gmp.ClearFrame();
  rig.gmp.RenderMode = rmSolid;
  rig.gmp.RenderObject(mesh);
  EXPECT_EQ(rig.At(20, 20), Rgb15(255, 0, 0));
  EXPECT_EQ(rig.At(6, 20), Rgb15(0, 0, 255));
  EXPECT_EQ(rig.At(34, 20), Rgb15(0, 0, 255));
  // The fill reaches one row above the outline, which is drawn again over it.
  EXPECT_EQ(rig.RowsOf(Rgb15(0, 0, 255)), wire);
  EXPECT_EQ(rig.At(20, 5), Rgb15(255, 0, 0));
}

// A slanted wire-frame edge is a straight line: one pixel in each column, never more than half a
// pixel from the true edge. The triangle's corners fall at (6, 34), (34, 34) and (34, 25); its
// hypotenuse climbs 9 rows over 28 columns, a slope whose steps are uneven.
TEST(MeshRenderer, SlantedWireFrameEdgesStayWithinHalfAPixelOfTheEdge) {
  MeshFace face;
  const float corners[3][2] = {{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, -1.0f / 14}};
  for (int i = 0; i < 3; ++i) {
    face.Vertices[i][0] = corners[i][0];
    face.Vertices[i][1] = corners[i][1];
    face.Vertices[i][2] = -10;
  }
  face.VertexCount = 3;
  TRendererRig rig;
  Mesh3D mesh = OneFaceMesh(face);
  rig.gmp.RenderMode = rmWireframe;
  rig.gmp.RenderObject(mesh);
  const uint16_t red = Rgb15(255, 0, 0);
  ASSERT_EQ(rig.At(6, 34), red);
  ASSERT_EQ(rig.At(34, 25), red);
  ASSERT_NE(rig.At(34, 24), red);
  // Column 7's edge pixel may lie on the bottom edge, so the columns from 8 on are judged.
  for (int x = 8; x < 34; ++x) {
    const double edge = 34 - (x - 6) * 9 / 28.0;
    int onEdge = 0, elsewhere = 0;
    for (int y = 0; y < 34; ++y) {
      if (rig.At(x, y) != red) continue;
      if (std::abs(y - edge) <= 0.5)
        ++onEdge;
      else
        ++elsewhere;
    }
    EXPECT_EQ(onEdge, 1) << "column " << x;
    EXPECT_EQ(elsewhere, 0) << "column " << x;
  }
}

TEST(MeshRenderer, WideWireFramePensCoverMoreThanOnePixel) {
  TRendererRig thin, wide;
  Mesh3D a = OneFaceMesh(SquareFace(0.2f, -10)), b = OneFaceMesh(SquareFace(0.2f, -10));
  b.PenWidth = 3;
  thin.gmp.RenderObject(a);
  wide.gmp.RenderObject(b);
  const uint16_t red = Rgb15(255, 0, 0);
  EXPECT_EQ(thin.Count(red), 4 * 28);
  EXPECT_GT(wide.Count(red), 2 * thin.Count(red));
  EXPECT_EQ(wide.At(20, 5), red);
  EXPECT_EQ(wide.At(20, 7), red);
  EXPECT_EQ(wide.At(20, 20), 0);
}

TEST(MeshRenderer, TexturedModesMapTheTextureAndShadeIt) {
  TRendererRig rig;
  QImage picture(128, 128, QImage::Format_RGB32);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) picture.setPixel(x, y, qRgb(x * 2, y * 2, 100));
  rig.gmp.SetTexture(picture);
  // texture[x x 128 + (127 - y)] is the picture's pixel (x, y).
  EXPECT_EQ(rig.gmp.Texel(10, 127 - 20), Rgb15(20, 40, 100));
  Mesh3D mesh = OneFaceMesh(SquareFace(0.2f, -10));
  rig.gmp.RenderMode = rmSolidTexture;
  rig.gmp.RenderObject(mesh);
  // The top-left corner of the square (P3) takes texel (0, 0).
  EXPECT_EQ(rig.At(6, 5), rig.gmp.Texel(0, 0));
  // The bottom row runs from texel (127, 0) at P0 toward P1's (127, 127) in 8.8 steps of 127 x 256 / 29.
  EXPECT_EQ(rig.At(6, 33), rig.gmp.Texel(127, 0));
  EXPECT_EQ(rig.At(34, 33), rig.gmp.Texel(127, (28 * (127 * 256 / 29)) >> 8));
  int textured = 0;
  for (int y = 5; y <= 33; ++y)
    for (int x = 6; x <= 34; ++x) textured += rig.At(x, y) != 0;
  EXPECT_EQ(textured, 29 * 29);

  // Shaded: the light straight at the face; level 15 draws the texture unchanged, 31 white.
  rig.gmp.SetLightDirection({0, 0, 1}, {0, 0, 0});
  rig.gmp.RenderMode = rmShadedTexture;
  struct {
    float strength;
    int level;
  } const levels[] = {{11.0f / 31.0f, 15}, {1.0f, 31}, {0.0f, 4}};
  for (const auto& l : levels) {
    TRendererRig plain, shaded;
    plain.gmp.SetTexture(picture);
    shaded.gmp.SetTexture(picture);
    plain.gmp.RenderMode = rmSolidTexture;
    shaded.gmp.RenderMode = rmShadedTexture;
    shaded.gmp.SetLightDirection({0, 0, 1}, {0, 0, 0});
    shaded.gmp.LightStrength = l.strength;
    Mesh3D m1 = OneFaceMesh(SquareFace(0.2f, -10)), m2 = OneFaceMesh(SquareFace(0.2f, -10));
    plain.gmp.RenderObject(m1);
    shaded.gmp.RenderObject(m2);
    EXPECT_EQ(m2.ViewFaces[0].ShadeLevel, l.level);
    for (int y = 5; y <= 33; y += 7)
      for (int x = 6; x <= 34; x += 7)
        EXPECT_EQ(shaded.At(x, y), shaded.gmp.ShadeColor15(plain.At(x, y), uint8_t(l.level))) << x << "," << y;
    if (l.level == 15) {
      EXPECT_EQ(shaded.At(20, 20), plain.At(20, 20));
    }
    if (l.level == 31) {
      EXPECT_EQ(shaded.At(20, 20), 0x7FFF);
    }
  }
}

TEST(MeshRenderer, TurningByZeroLeavesTheModelAndAQuarterTurnAboutZSwapsAxes) {
  TGMP gmp;
  Mesh3D mesh = OneFaceMesh(SquareFace(0.5f, -3));
  mesh.ModelFaces[0].Vertices[1][0] = 0.123f;
  const MeshFace before = mesh.ModelFaces[0];
  gmp.RotateObject(mesh, 0.0f, 1, 1, 1);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh.ModelFaces[0].Vertices[i][k], before.Vertices[i][k]);

  gmp.RotateObject(mesh, float(M_PI / 2), 0, 0, 1);  // (x, y) -> (-y, x)
  EXPECT_NEAR(mesh.ModelFaces[0].Vertices[1][0], 0.5f, 1e-6);
  EXPECT_NEAR(mesh.ModelFaces[0].Vertices[1][1], 0.123f, 1e-6);
  EXPECT_EQ(mesh.ModelFaces[0].Vertices[1][2], -3.0f);
  gmp.RotateObject(mesh, float(M_PI / 2), 0, 1, 0);  // (z, x) -> (z cos - x sin, x cos + z sin)
  EXPECT_NEAR(mesh.ModelFaces[0].Vertices[1][2], -0.5f, 1e-6);
  EXPECT_NEAR(mesh.ModelFaces[0].Vertices[1][0], -3.0f, 1e-6);
}

TEST(MeshRenderer, FlipHandsTheFrameOverAndSizesAreHeldTo480Rows) {
  TGMP gmp;
  EXPECT_EQ(gmp.Width(), 200);
  EXPECT_EQ(gmp.Height(), 200);
  gmp.SetSize(30, 900);
  EXPECT_EQ(gmp.Height(), 480);
  gmp.SetSize(30, 20);
  gmp.SetBackColor(0x0000FF);
  gmp.ClearFrame();
  QImage seen;
  gmp.BeforeFlip = [&](const QImage& canvas) { seen = canvas.copy(); };
  gmp.Flip();
  ASSERT_EQ(seen.size(), QSize(30, 20));
  EXPECT_EQ(seen.pixel(29, 19), qRgb(255, 0, 0));
  EXPECT_EQ(gmp.Screen().GetPixel(0, 0), Rgb15(255, 0, 0));

  // The foreground: pixels that are not 0 replace the frame's when an object is turned.
  QImage fg(30, 20, QImage::Format_RGB32);
  fg.fill(qRgb(0, 0, 0));
  fg.setPixel(3, 4, qRgb(0, 255, 0));
  gmp.SetForegroundBitmap(fg);
  gmp.SetEnableForegroundBitmap(true);  // repaints: the foreground buffer takes the picture
  Mesh3D mesh;
  gmp.RotateObject(mesh, 0.1f, 1, 0, 0);
  EXPECT_EQ(gmp.Frame().GetPixel(3, 20 - 1 - 4), Rgb15(0, 255, 0));
  EXPECT_EQ(gmp.Frame().GetPixel(4, 20 - 1 - 4), Rgb15(255, 0, 0));
}

// A foreground picture smaller than the frame lands at the top left; the foreground has nothing
// past the picture's own rows and columns, so the frame keeps its background there.
TEST(MeshRenderer, ASmallForegroundCoversOnlyItsOwnPixels) {
  TGMP gmp;
  gmp.SetSize(30, 20);
  gmp.SetBackColor(0x0000FF);
  QImage fg(12, 5, QImage::Format_RGB32);
  fg.fill(qRgb(0, 0, 0));
  fg.setPixel(11, 4, qRgb(0, 255, 0));
  gmp.SetForegroundBitmap(fg);
  gmp.SetEnableForegroundBitmap(true);
  Mesh3D mesh;
  gmp.RotateObject(mesh, 0.1f, 1, 0, 0);
  // Rows of the frame count from the bottom: picture row y is frame row 20 - 1 - y.
  EXPECT_EQ(gmp.Frame().GetPixel(11, 20 - 1 - 4), Rgb15(0, 255, 0));
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 30; ++x) {
      if (x == 11 && y == 4) continue;
      EXPECT_EQ(gmp.Frame().GetPixel(x, 20 - 1 - y), Rgb15(255, 0, 0)) << x << "," << y;
    }
  }
}

TEST(MeshRenderer, RenderingTakesNoMemory) {
  TGMP gmp;
  gmp.SetSize(120, 100);
  Mesh3D mesh;
  for (int f = 0; f < kMeshMaxFaces; ++f) mesh.ModelFaces[size_t(f)] = SquareFace(0.05f + 0.002f * f, -4);
  mesh.FaceCount = kMeshMaxFaces;
  mesh.PenWidth = 3;
  TGMP::SetObjectColor(mesh, kRendererRed, kRendererBlue);
  gmp.RenderObject(mesh);  // the mesh's work arrays are taken at its first render
  for (const TRenderMode mode : {rmWireframe, rmSolid, rmSolidShade, rmSolidTexture, rmShadedTexture}) {
    gmp.RenderMode = mode;
    const long before = gRendererNewCount.load();
    gmp.ClearFrame();
    gmp.RotateObject(mesh, 0.1f, 1, 1, 0);
    gmp.RenderObject(mesh);
    gmp.SetSize(120, 100);  // the same size again rebuilds nothing
    EXPECT_EQ(gRendererNewCount.load(), before) << mode;
  }
}

TEST(MeshRenderer, ASmallPictureLeavesWhiteTexelsWhereItHasNoPixel) {
  // A picture narrower and lower than the texture: its pixels map as usual, and every texel past
  // its last column or its last row is white (texel (x, 127 - y) holds pixel (x, y)).
  TRendererRig rig;
  QImage picture(100, 60, QImage::Format_RGB32);
  picture.fill(qRgb(0, 0, 0));
  picture.setPixel(99, 0, qRgb(200, 40, 0));
  picture.setPixel(0, 59, qRgb(0, 40, 200));
  rig.gmp.SetTexture(picture);
  const uint16_t white = Rgb15(255, 255, 255), black = Rgb15(0, 0, 0);
  struct Case {
    int x, y;
    uint16_t expected;
  } const cases[] = {
      {99, 0, Rgb15(200, 40, 0)}, {100, 0, white}, {0, 59, Rgb15(0, 40, 200)}, {0, 60, white}, {99, 59, black},
      {100, 59, white},           {99, 60, white}, {127, 127, white},          {0, 0, black}};
  for (const Case& c : cases) EXPECT_EQ(rig.gmp.Texel(c.x, 127 - c.y), c.expected) << c.x << "," << c.y;
}

}  // namespace
