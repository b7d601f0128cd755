// deps: brm_scene3d
// The quad-mesh renderer: frames a second for a mesh of 101 faces (the most a mesh holds) at
// 480 x 480 in the solid and the shaded-texture modes, beside Mesa drawing the same quads
// flat-shaded (one colour a face, back faces culled, no depth buffer, as ours) into an off-screen
// framebuffer in the same run, each frame finished (glFinish), timed by the clock on the wall
// (llvmpipe draws on threads of its own); and one arrow-pad step as the main
// window runs it (turn, clear, render, flip, the frame copied into the object's 32-bit picture
// with its background made transparent). Run on a display (xvfb-run) with
// LIBGL_ALWAYS_SOFTWARE=1 for llvmpipe; without OpenGL the Mesa row is skipped.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <cmath>
#include <memory>

#include "raster/bitmap32.h"
#include "scene3d/mesh_renderer.h"

namespace {

using namespace brm;

constexpr int kSide = 480;

// A sphere of 10 x 10 quads of radius 2 and one more quad in front of it: 101 faces at z = -10.
Mesh3D SphereMesh() {
  Mesh3D m;
  const int n = 10;
  auto point = [](int i, int j, float* p) {
    const double theta = M_PI * i / 10, phi = 2 * M_PI * j / 10;
    p[0] = float(2 * std::sin(theta) * std::cos(phi));
    p[1] = float(2 * std::cos(theta));
    p[2] = float(2 * std::sin(theta) * std::sin(phi));
  };
  int f = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j, ++f) {
      MeshFace& face = m.ModelFaces[size_t(f)];
      point(i, j, face.Vertices[0]);
      point(i + 1, j, face.Vertices[1]);
      point(i + 1, j + 1, face.Vertices[2]);
      point(i, j + 1, face.Vertices[3]);
      face.VertexCount = 4;
    }
  MeshFace& front = m.ModelFaces[size_t(f)];
  const float sq[4][2] = {{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.3f}, {-0.3f, 0.3f}};
  for (int k = 0; k < 4; ++k)
    front.Vertices[k][0] = sq[k][0], front.Vertices[k][1] = sq[k][1], front.Vertices[k][2] = 2.5f;
  front.VertexCount = 4;
  m.FaceCount = kMeshMaxFaces;
  m.PenWidth = 1;
  m.Position[2] = -10;
  TGMP::SetObjectColor(m, 0x3060C0, 0x000000);
  return m;
}

void BM_GMP(benchmark::State& state) {
  TGMP gmp;
  gmp.SetSize(kSide, kSide);
  gmp.RenderMode = TRenderMode(state.range(0));
  QImage texture(128, 128, QImage::Format_RGB32);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) texture.setPixel(x, y, qRgb(x * 2, y * 2, 128));
  gmp.SetTexture(texture);
  gmp.SetLightDirection({0, 0, 1}, {0, 0, 0});
  gmp.LightStrength = 0.3f;
  Mesh3D mesh = SphereMesh();
  for (auto _ : state) {
    gmp.ClearFrame();
    gmp.RenderObject(mesh);
    benchmark::DoNotOptimize(gmp.Frame().Row(0));
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GMP)->Arg(rmSolid)->Name("GMP_rmSolid_480")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GMP)->Arg(rmShadedTexture)->Name("GMP_rmShadedTexture_480")->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MesaFlatQuads(benchmark::State& state) {
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  if (!context.create() || !context.makeCurrent(&surface)) {
    state.SkipWithError("no OpenGL context (run under xvfb-run)");
    return;
  }
  QOpenGLFramebufferObject fbo(kSide, kSide);
  fbo.bind();
  glViewport(0, 0, kSide, kSide);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The renderer's projection: focal length 700 over a half-width of 240 pixels.
  const double half = (kSide / 2) / 700.0;
  glFrustum(-half, half, -half, half, 1, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glShadeModel(GL_FLAT);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  Mesh3D mesh = SphereMesh();
  for (auto _ : state) {
    glClearColor(0, 0, 6 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    for (int f = 0; f < mesh.FaceCount; ++f) {
      const MeshFace& face = mesh.ModelFaces[size_t(f)];
      glColor3ub(uint8_t(48 + f), 96, 192);
      for (int k = 0; k < 4; ++k)
        glVertex3f(face.Vertices[k][0], face.Vertices[k][1], face.Vertices[k][2] + mesh.Position[2]);
    }
    glEnd();
    glFinish();
  }
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  fbo.release();
  context.doneCurrent();
}
BENCHMARK(BM_MesaFlatQuads)->Name("Mesa_flat_quads_480")->Unit(benchmark::kMicrosecond)->UseRealTime();

// One pad step at the size of a 3D object the tool makes (its stored render size).
void BM_PadStep(benchmark::State& state) {
  TGMP gmp;
  gmp.SetSize(int32_t(state.range(0)), int32_t(state.range(0)));
  gmp.RenderMode = rmSolid;
  TBitmap32 picture;
  gmp.BeforeFlip = [&](const QImage& canvas) { FrameToObjectPicture(canvas, picture); };
  Mesh3D mesh = SphereMesh();
  for (auto _ : state) {
    gmp.ClearFrame();
    gmp.RotateObject(mesh, 0.1f, 0, 0, 1);
    gmp.RenderObject(mesh);
    gmp.Flip();
    benchmark::DoNotOptimize(picture.Bits());
  }
}
BENCHMARK(BM_PadStep)->Arg(240)->Arg(480)->Name("PadStep")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
