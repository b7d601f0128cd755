// The 3D object tool through the real main window: a drag builds a cube, cone, sphere or pyramid
// in the document's object in construction, sized, lit, textured and centred by the drag; the
// scene variants lay what the "3d Scene" dialog made onto the active layer.
#include <QApplication>
#include <QScrollBar>
#include <cmath>
#include <fstream>

#include "codecs/picture_io.h"
#include "mainwindow/document_mouse.h"
#include "mainwindow/layered_document_fixture.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_painting.h"
#include "scene3d/body_meshes.h"
#include "scene3d/object3d_form.h"

namespace brm {
namespace {

struct ObjectToolTest : test::LayeredDocuments {
  void SetUp() override {
    LayeredDocuments::SetUp();
    form->TMainSettings::StartMagnify = 1;
    form->show();
  }
  TMainDocumentHost& Host() const { return *form->DocumentHost(); }

  // A new 360 x 240 document with the 3D tool down in `variant`.
  TChildForm* NewToolDocument(int32_t variant) {
    TChildForm* doc = NewDocument(360, 240, 1);
    if (!doc) return nullptr;
    QApplication::processEvents();
    Host().SetToolButtonTag(tiRect3d, variant);
    Host().PressToolButton(tiRect3d);
    return doc;
  }
  static std::array<float, 3> Reach(const Mesh3D& mesh) {
    std::array<float, 3> e{0, 0, 0};
    for (int32_t f = 0; f < mesh.FaceCount; ++f)
      for (int i = 0; i < mesh.ModelFaces[size_t(f)].VertexCount; ++i)
        for (int k = 0; k < 3; ++k)
          e[size_t(k)] = std::max(e[size_t(k)], std::fabs(mesh.ModelFaces[size_t(f)].Vertices[i][k]));
    return e;
  }
};

// A 300 x 5 drag builds a body 199 wide and 14 high, from either corner; the body's layer is the
// renderer's square, centred on the box, and the pointer is down to move and turn it.
TEST_F(ObjectToolTest, ADragBuildsABodySizedAndCentredByTheBoxFromEitherCorner) {
  struct Case {
    TPoint From, To;
  } const cases[] = {{{20, 30}, {320, 35}}, {{320, 35}, {20, 30}}};
  for (const Case& c : cases) {
    TChildForm* doc = NewToolDocument(bdCube);
    ASSERT_NE(doc, nullptr);
    doc->LeftColor = 0x0000FF;
    doc->RightColor = 0x00FF00;
    test::SurfaceDrag(*doc, c.From, c.To);
    TBitmapLayer* body = doc->Object3DLayer;
    ASSERT_NE(body, nullptr) << c.From.X;
    const std::array<float, 3> reach = Reach(body->Mesh);
    EXPECT_NEAR(reach[0], 199 * 0.007f, 1e-4) << c.From.X;
    EXPECT_NEAR(reach[1], 14 * 0.007f, 1e-4) << c.From.X;
    EXPECT_NEAR(reach[2], 199 * 0.007f, 1e-4) << c.From.X;  // as deep as it is wide
    EXPECT_EQ(body->Mesh.Position[2], -10.0f);
    EXPECT_EQ(form->GMP1->Width(), 398);
    EXPECT_EQ(form->GMP1->Height(), 398);
    // Centred on the box (20, 30)-(219, 44): 99 + 20 - 199, 7 + 30 - 199.
    const TFloatRect at = body->Location();
    EXPECT_EQ(at.Left, -80.0f);
    EXPECT_EQ(at.Top, -162.0f);
    EXPECT_EQ(at.Right - at.Left, 398.0f);
    EXPECT_EQ(at.Bottom - at.Top, 398.0f);
    EXPECT_EQ(body->SurfaceWidth, 398);
    // Solid: the front face filled, the renderer's background transparent.
    const TBitmap32& picture = *body->Bitmap();
    ASSERT_EQ(picture.Width(), 398);
    EXPECT_EQ(AlphaComponent(picture.GetPixel(199, 199)), 255u);
    EXPECT_EQ(picture.GetPixel(199, 199) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(AlphaComponent(picture.GetPixel(2, 2)), 0u);
    EXPECT_EQ(body->Color1, Color32(doc->LeftColor));
    EXPECT_TRUE(Host().ToolButtonDown(tiPointer));
    EXPECT_EQ(doc->CurrentTool, 6);
    EXPECT_EQ(doc->ToolVariant, 6);
  }
}

// The body in construction lies on picture pixels: just after the drag, and at whatever zoom the
// view is set to afterwards, it is shown over the same pixels, at the zoom's size.
TEST_F(ObjectToolTest, TheBodyStaysOverItsPicturePixelsAtEveryZoom) {
  form->TMainSettings::StartMagnify = 2;
  TChildForm* doc = NewToolDocument(bdCube);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->slider1->value(), 2);
  test::SurfaceDrag(*doc, {30, 30}, {90, 80});
  TBitmapLayer* body = doc->Object3DLayer;
  ASSERT_NE(body, nullptr);
  const TFloatRect at = body->Location();
  const float side = at.Right - at.Left;
  ASSERT_GT(side, 0.0f);
  for (const int32_t zoom : {2, 3, 1}) {
    SCOPED_TRACE(zoom);
    if (zoom != 2) doc->slider1->setValue(zoom);  // the first look is at the zoom of the drag
    QApplication::processEvents();
    doc->ImgView321->UpdateCache();  // as the next paint does
    const TRect picture = doc->ImgView321->GetBitmapRect();
    ASSERT_EQ(picture.Right - picture.Left, 360 * zoom);
    const TFloatRect shown = body->GetAdjustedLocation();
    EXPECT_FLOAT_EQ(shown.Left, float(picture.Left) + at.Left * float(zoom));
    EXPECT_FLOAT_EQ(shown.Top, float(picture.Top) + at.Top * float(zoom));
    EXPECT_FLOAT_EQ(shown.Right - shown.Left, side * float(zoom));
    EXPECT_FLOAT_EQ(shown.Bottom - shown.Top, side * float(zoom));
  }
}

// The renderer is a square twice the box's longer side, whichever side that is, and the body's
// layer is that square centred on the box.
TEST_F(ObjectToolTest, TheRenderedSquareIsTwiceTheLongerSideOfTheBox) {
  struct Case {
    TPoint From, To;
    int32_t Side;
    float Left, Top;
  } const cases[] = {
      {{10, 10}, {130, 50}, 240, -50.0f, -90.0f},  // 120 x 40: wide
      {{50, 20}, {90, 140}, 240, -50.0f, -40.0f},  // 40 x 120: tall
      {{30, 30}, {90, 80}, 120, 0.0f, -5.0f},      // 60 x 50: nearly square
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.To.X - c.From.X) + " x " + std::to_string(c.To.Y - c.From.Y));
    TChildForm* doc = NewToolDocument(bdCube);
    ASSERT_NE(doc, nullptr);
    test::SurfaceDrag(*doc, c.From, c.To);
    TBitmapLayer* body = doc->Object3DLayer;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(form->GMP1->Width(), c.Side);
    EXPECT_EQ(form->GMP1->Height(), c.Side);
    EXPECT_EQ(body->Bitmap()->Width(), c.Side);
    EXPECT_EQ(body->Bitmap()->Height(), c.Side);
    const TFloatRect at = body->Location();
    EXPECT_EQ(at.Left, c.Left);
    EXPECT_EQ(at.Top, c.Top);
    EXPECT_EQ(at.Right - at.Left, float(c.Side));
    EXPECT_EQ(at.Bottom - at.Top, float(c.Side));
  }
}

// On the Objects tab the body becomes a finished 3D object (kind 25) holding its mesh.
TEST_F(ObjectToolTest, OnTheObjectsTabTheBodyBecomesA3DObject) {
  TChildForm* doc = NewToolDocument(bdPyramid);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  Host().PressToolButton(tiRect3d);
  test::SurfaceDrag(*doc, {40, 40}, {140, 120});
  EXPECT_EQ(doc->Object3DLayer, nullptr);
  TBitmapLayer* object = nullptr;
  TLayerCollection* layers = doc->ImgView321->Layers();
  for (int32_t i = 1; i < layers->Count(); ++i)
    if (auto* l = dynamic_cast<TBitmapLayer*>(layers->Items(i)); l && l->ObjectKind == 25) object = l;
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Mesh.FaceCount, 5);
  EXPECT_NEAR(Reach(object->Mesh)[0], 100 * 0.007f, 1e-4);
  EXPECT_NEAR(Reach(object->Mesh)[1], 80 * 0.007f, 1e-4);
  EXPECT_GT(object->Bitmap()->Width(), 0);
}

TEST_F(ObjectToolTest, TheDepthIsTheWidthOrTheSettingAndTheSphereIsAlwaysRound) {
  struct Case {
    int32_t Variant;
    bool Same;
    float Factor, ExpectedDepthReach;
  } const cases[] = {
      {bdCube, false, 0.007f, 50 * 0.007f},
      {bdPyramid, false, 0.007f, 50 * 0.007f},
      {bdCube, true, 0.007f, 120 * 0.007f},
      {bdSphere, false, 0.0145f, 0.5f * 120 * 0.0145f},
  };
  for (const Case& c : cases) {
    form->TMainSettings::ObjectSame = c.Same;
    form->TMainSettings::ObjectDepth = 50;
    TChildForm* doc = NewToolDocument(c.Variant);
    ASSERT_NE(doc, nullptr);
    test::SurfaceDrag(*doc, {10, 10}, {130, 90});
    ASSERT_NE(doc->Object3DLayer, nullptr);
    EXPECT_NEAR(Reach(doc->Object3DLayer->Mesh)[2], c.ExpectedDepthReach, 1e-3) << c.Variant << " " << c.Same;
  }
}

// Hollow is a wire frame whatever lamp or texture there is; solid is lit by the lamp, textured by
// a readable texture, else plain.
TEST_F(ObjectToolTest, HollowLampAndTextureChooseHowTheBodyIsRendered) {
  const std::string texture = env / "bricks.bmp";
  std::vector<uint32_t> px(64 * 300, 0xFFC04020u);
  SaveBitmapFile(texture, px.data(), 64, 300);
  const std::string broken = env / "broken.bmp";
  std::ofstream(broken) << "not a picture";
  struct Case {
    bool Hollow, Lamp;
    std::string Texture;
    TRenderMode Mode;
    bool Named;
  } const cases[] = {
      {true, true, texture, rmWireframe, false}, {false, true, texture, rmShadedTexture, false},
      {false, true, "", rmSolidShade, false},    {false, false, texture, rmSolidTexture, true},
      {false, false, broken, rmSolid, false},    {false, false, env / "none.bmp", rmSolid, false},
  };
  for (const Case& c : cases) {
    TChildForm* doc = NewToolDocument(bdCube);
    ASSERT_NE(doc, nullptr);
    if (c.Hollow)
      form->RadioButton2Click();
    else
      form->RadioButton1Click();
    Host().OptionBar()[osEdit6].Text = c.Texture;
    if (c.Lamp) {
      auto* lamp = new TBitmapLayer(doc->ImgView321->Layers());
      lamp->SetLocation({100, 50, 130, 95});
      doc->LightLayer = lamp;
    }
    test::SurfaceDrag(*doc, {20, 30}, {80, 70});
    TBitmapLayer* body = doc->Object3DLayer;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(form->GMP1->RenderMode, c.Mode) << c.Hollow << c.Lamp << c.Texture;
    EXPECT_EQ(body->MeshName, c.Named ? c.Texture : std::string()) << c.Texture;
    EXPECT_EQ(body->FillAlpha, c.Hollow ? 0 : 255);
    const TBitmap32& picture = *body->Bitmap();
    const int32_t mid = picture.Width() / 2;
    // A wire frame leaves the face's middle open; a solid body fills it.
    EXPECT_EQ(AlphaComponent(picture.GetPixel(mid, mid)), c.Hollow ? 0u : 255u) << c.Hollow << c.Lamp << c.Texture;
    if (c.Lamp && !c.Hollow) {
      // Lamp 45 high: strength 0.45; the light from the lamp's point relative to the box's middle.
      EXPECT_FLOAT_EQ(form->GMP1->LightStrength, 0.45f);
      EXPECT_EQ(doc->LightPosition[0], float(100 + 16 - 30 - 20));
      EXPECT_EQ(doc->LightPosition[1], float(20 + 30 - 50 - 24));
    }
  }
  form->RadioButton1Click();
}

// Variants 4 and 5 on the Image tab: OK lays the dialog's lit scene onto the active layer with
// the mask's intensity as alpha; Cancel leaves the picture as it was.
TEST_F(ObjectToolTest, TheSceneVariantsLayTheSceneOntoTheLayerOrNothingOnCancel) {
  for (const int32_t variant : {4, 5})
    for (const bool ok : {true, false}) {
      TChildForm* doc = NewToolDocument(variant);
      ASSERT_NE(doc, nullptr);
      doc->LeftColor = 0x123456;
      TBitmap32& layer = *doc->ActiveLayer->Bitmap();
      const std::vector<TColor32> before(layer.Bits(), layer.Bits() + layer.Width() * layer.Height());
      bool asked = false;
      form->RunModal = [&](QDialog& d) {
        auto* scene = dynamic_cast<TObject3dForm*>(&d);
        if (!scene) return 2;
        asked = true;
        EXPECT_EQ(scene->StartWithText, variant == 4);
        EXPECT_EQ(scene->Color(), TColor(0x123456));
        EXPECT_EQ(scene->MaskBitmap().Width(), 360);
        scene->MaskBitmap().Clear(0xFF000000u);
        scene->MaskBitmap().FillRectS(5, 5, 15, 15, 0xFFFFFFFFu);
        scene->ImageBitmap().Clear(0xFF00C000u);
        return ok ? 1 : 2;
      };
      test::SurfaceDrag(*doc, {20, 20}, {60, 60});
      form->RunModal = nullptr;
      EXPECT_TRUE(asked) << variant;
      EXPECT_EQ(doc->Object3DLayer, nullptr);
      if (!ok) {
        EXPECT_EQ(std::vector<TColor32>(layer.Bits(), layer.Bits() + layer.Width() * layer.Height()), before)
            << variant;
        continue;
      }
      // Under the white of the mask the scene; under its black the picture stays.
      EXPECT_EQ(layer.GetPixel(8, 8), 0xFF00C000u) << variant;
      EXPECT_EQ(layer.GetPixel(30, 30), before[size_t(30 * 360 + 30)]) << variant;
      EXPECT_EQ(doc->ImgView321->Bitmap()->GetPixel(8, 8), 0xFF00C000u) << variant;
      EXPECT_TRUE(doc->Modified);
    }
}

}  // namespace
}  // namespace brm
