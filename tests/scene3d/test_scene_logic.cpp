// The parts of the OpenGL scene that need no OpenGL: the mouse manipulator, the light's defaults
// and the floating-point environment around a draw.
#include <gtest/gtest.h>

#include <QSurfaceFormat>
#include <cfenv>

#include "scene3d/scene_gl.h"

namespace brm {
namespace {

// A plain entity for the manipulator (no shape, no quadric).
class TMouseTestEntity : public Tentity {
 public:
  TEntityKind Kind() const override { return TEntityKind::Cube; }
};

TEST(SceneLogic, TheManipulatorTurnsWithTheLeftDragAndMovesInDepthWithTheRight) {
  TMouseTestEntity e;
  e.SetPosition(0, 0, -10);
  T3dMouse mouse(&e);
  mouse.SetScale(0.1f, -0.1f, 0.1f, 1, 1, 1);
  // The first left move only anchors.
  mouse.Move(true, false, 50, 20, 50);
  EXPECT_TRUE(mouse.LeftDrag);
  EXPECT_EQ(e.Rotation[0], 0.0f);
  mouse.Move(true, false, 60, 25, 60);
  EXPECT_FLOAT_EQ(e.Rotation[0], 40);  // (p - anchor from the press's y) x 1
  EXPECT_FLOAT_EQ(e.Rotation[1], 25);  // (q - 0) x 1: no right drag yet
  EXPECT_FLOAT_EQ(e.Rotation[2], 10);
  mouse.Move(false, false, 0, 0, 0);
  EXPECT_FALSE(mouse.LeftDrag);

  // The right drag starts where the object stands and moves it by 0.1 a pixel.
  mouse.Move(false, true, 30, 40, 30);
  EXPECT_FLOAT_EQ(e.Position[2], -10);
  mouse.Move(false, true, 30, 50, 30);
  EXPECT_FLOAT_EQ(e.Position[2], -9);
  EXPECT_FLOAT_EQ(e.Rotation[1], 25);  // the turn about y starts where it was
  mouse.Move(false, true, 35, 50, 35);
  EXPECT_FLOAT_EQ(e.Rotation[1], 30);

  T3dMouse none(nullptr);
  none.Move(true, true, 1, 2, 3);  // no entity: nothing at all
  EXPECT_FALSE(none.LeftDrag);
}

TEST(SceneLogic, ShapesAndLightsStartWithTheirClassDefaults) {
  T3DCylinder cylinder;
  EXPECT_EQ(cylinder.Scale[2], 4.0f);
  EXPECT_EQ(cylinder.Style, 2);
  EXPECT_EQ(cylinder.Sides, 12);
  EXPECT_EQ((std::array<int, 4>{cylinder.Color[0], cylinder.Color[1], cylinder.Color[2], cylinder.Color[3]}),
            (std::array<int, 4>{128, 128, 128, 255}));
  T3DCone cone;
  EXPECT_EQ(cone.BottomRadius, 1.0f);
  EXPECT_EQ(cone.TopRadius, 1.5f);
  Tlight light(1), none(9);
  EXPECT_GE(light.LightId, 0);
  EXPECT_EQ(none.LightId, -1);  // a type outside 1..8 has no light
  EXPECT_EQ(light.Kind, 2);
  EXPECT_EQ(light.SpotCutOff, 60.0f);
  Tcamera camera;
  EXPECT_EQ(camera.Centre[2], -100.0);
  EXPECT_EQ(camera.Up[1], 1.0);
  TsceneGL scene;
  EXPECT_FALSE(scene.Active);
  EXPECT_EQ(scene.FieldOfView, 30.0f);
  scene.RenderToBitmaps();  // not active: nothing
}

TEST(SceneLogic, ContextsAskForEightBitsAColourADepthBufferAndTwoBuffersInAWindow) {
  TsceneGL scene;
  for (bool bitmap : {false, true}) {
    SCOPED_TRACE(bitmap ? "bitmap" : "window");
    scene.BitmapMode = bitmap;
    const QSurfaceFormat f = scene.PixelFormat();
    EXPECT_EQ(f.renderableType(), QSurfaceFormat::OpenGL);
    EXPECT_EQ(f.redBufferSize(), 8);
    EXPECT_EQ(f.greenBufferSize(), 8);
    EXPECT_EQ(f.blueBufferSize(), 8);
    EXPECT_GE(f.depthBufferSize(), 24);
    EXPECT_EQ(f.swapBehavior(), bitmap ? QSurfaceFormat::SingleBuffer : QSurfaceFormat::DoubleBuffer);
  }
}

TEST(SceneLogic, DrawsRunWithExceptionsMaskedAndTheCallersEnvironmentComesBack) {
  fesetround(FE_UPWARD);
  feenableexcept(FE_DIVBYZERO);
  const TFPUState saved = MaskFPUExceptions();
  EXPECT_EQ(fegetexcept() & FE_DIVBYZERO, 0);  // masked: a division by zero only flags
  volatile double zero = 0.0;
  volatile double inf = 1.0 / zero;
  EXPECT_TRUE(std::isinf(inf));
  fesetround(FE_TONEAREST);
  RestoreFPUControl(saved);
  EXPECT_EQ(fegetround(), FE_UPWARD);
  EXPECT_NE(fegetexcept() & FE_DIVBYZERO, 0);
  EXPECT_EQ(fetestexcept(FE_DIVBYZERO), 0);  // pending exceptions cleared
  fedisableexcept(FE_ALL_EXCEPT);
  fesetround(FE_TONEAREST);
}

}  // namespace
}  // namespace brm
