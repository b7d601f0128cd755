// The 3D object commands through the real main window: the renderer's flip into object layers,
// "Object is Solid" / "Object is Hollow" and the arrow pads held down.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <cmath>

#include "common/test_util.h"
#include "mainwindow/layered_document_fixture.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_painting.h"
#include "shared/controls/four_way_spinner.h"

namespace brm {
namespace {

using Object3dCommandsTest = test::LayeredDocuments;

// A finished 3D object (kind 25) of 40 x 40 on the document's view, selected.
TBitmapLayer* Object3D(TChildForm& doc, TColor color1, TColor color2, int fillAlpha = 255) {
  auto* layer = new TBitmapLayer(doc.ImgView321->Layers());
  layer->ObjectKind = 25;
  layer->SurfaceWidth = layer->SurfaceHeight = 40;
  layer->Color1 = Color32(color1);
  layer->Color2 = Color32(color2);
  layer->FillAlpha = fillAlpha;
  layer->SetLocation({10, 10, 50, 50});
  layer->SetSelected(true);
  test::SquareMesh(layer->Mesh);
  return layer;
}

int CountWhere(const TBitmap32& b, const std::function<bool(TColor32)>& test) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += test(b.GetPixel(x, y));
  return n;
}

void SendPadMouse(QWidget* pad, QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers shift = {}) {
  const QPointF at(pad->width() / 2.0 + 6, pad->height() / 2.0);
  QMouseEvent e(type, at, pad->mapToGlobal(at), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                shift);
  QCoreApplication::sendEvent(pad, &e);
}

TEST_F(Object3dCommandsTest, TheFlipMakesExactlyTheCornerColourTransparentAndEachObjectGetsItsOwnFrame) {
  TChildForm* doc = NewDocument(120, 100, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  ASSERT_NE(form->GMP1, nullptr);
  // The fill colour (colour 2 of a solid object) is (8, 0, 0), which is the background colour 6
  // once both are 5-5-5: the face becomes a hole, its blue outline stays.
  TBitmapLayer* holed = Object3D(*doc, 0xFF0000, 0x000008);
  TBitmapLayer* green = Object3D(*doc, 0xFF0000, 0x00FF00);
  form->RadioButton1Click();  // solid: both selected objects rendered again

  for (TBitmapLayer* layer : {holed, green}) {
    const TBitmap32& b = *layer->Bitmap();
    ASSERT_EQ(b.Width(), 40);
    ASSERT_EQ(b.Height(), 40);
    const TColor32 corner = b.GetPixel(0, 0);
    EXPECT_EQ(AlphaComponent(corner), 0);
    // Alpha 0 exactly where the colour is the corner's.
    EXPECT_EQ(CountWhere(b, [&](TColor32 c) { return AlphaComponent(c) == 0; }),
              CountWhere(b, [&](TColor32 c) { return (c & 0xFFFFFF) == (corner & 0xFFFFFF); }));
    EXPECT_EQ(CountWhere(b, [](TColor32 c) { return AlphaComponent(c) != 0 && AlphaComponent(c) != 255; }), 0);
  }
  // The green object got its own frame: green inside, blue outline; the other has a hole there.
  EXPECT_EQ(green->Bitmap()->GetPixel(20, 20), Color32FromRGBA(0, 255, 0));
  EXPECT_EQ(AlphaComponent(holed->Bitmap()->GetPixel(20, 20)), 0);
  EXPECT_EQ(holed->Bitmap()->GetPixel(6, 20), Color32FromRGBA(0, 0, 255));
  EXPECT_GT(CountWhere(*holed->Bitmap(), [](TColor32 c) { return AlphaComponent(c) == 0; }), 40 * 40 - 4 * 29);

  // Hollow: wire frames in colour 1, and the fill alpha follows.
  form->RadioButton2Click();
  EXPECT_TRUE(form->RadioButton2->isChecked());
  EXPECT_EQ(green->FillAlpha, 0);
  EXPECT_EQ(AlphaComponent(green->Bitmap()->GetPixel(20, 20)), 0);
  EXPECT_EQ(green->Bitmap()->GetPixel(6, 20), Color32FromRGBA(0, 0, 255));
}

TEST_F(Object3dCommandsTest, HollowWithoutA3DObjectOrTextChangesOnlyTheHollowFlags) {
  TChildForm* doc = NewDocument(120, 100, 1);
  ASSERT_NE(doc, nullptr);
  auto* selected = new TBitmapLayer(doc->ImgView321->Layers());
  selected->Bitmap()->SetSize(8, 8);
  selected->Bitmap()->Clear(Color32FromRGBA(1, 2, 3));
  selected->SetSelected(true);
  auto* other = new TBitmapLayer(doc->ImgView321->Layers());
  other->Bitmap()->SetSize(8, 8);
  other->SetSelected(false);  // layers start selected
  const std::vector<TColor32> before(selected->Bitmap()->Bits(), selected->Bitmap()->Bits() + 64);

  form->RadioButton2->click();  // through the control itself
  EXPECT_TRUE(doc->ImgView321->Bitmap()->Hollow);
  ASSERT_NE(doc->ActiveLayer, nullptr);
  EXPECT_TRUE(doc->ActiveLayer->Bitmap()->Hollow);
  EXPECT_TRUE(selected->Bitmap()->Hollow);
  EXPECT_FALSE(other->Bitmap()->Hollow);
  EXPECT_EQ(std::vector<TColor32>(selected->Bitmap()->Bits(), selected->Bitmap()->Bits() + 64), before);
  EXPECT_EQ(selected->Bitmap()->Width(), 8);
  EXPECT_TRUE(form->DocumentHost()->OptionBar().Get(osRadioButton2).Checked);

  form->RadioButton1->click();
  EXPECT_FALSE(doc->ImgView321->Bitmap()->Hollow);
  EXPECT_FALSE(selected->Bitmap()->Hollow);
}

TEST_F(Object3dCommandsTest, TheObjectInConstructionRendersByLightMarkerAndTexture) {
  TChildForm* doc = NewDocument(120, 100, 1);
  ASSERT_NE(doc, nullptr);
  auto* object = new TBitmapLayer(doc->ImgView321->Layers());
  test::SquareMesh(object->Mesh);
  doc->Object3DLayer = object;
  doc->LeftColor = 0x0000FF;
  doc->RightColor = 0x00FF00;
  form->GMP1->SetSize(40, 40);
  form->RadioButton1Click();
  EXPECT_EQ(form->GMP1->RenderMode, rmSolid);
  EXPECT_EQ(object->FillAlpha, 255);
  // Solid: the right colour fills, the left colour outlines.
  EXPECT_EQ(object->Mesh.Color1, TColor(0x00FF00));
  EXPECT_EQ(object->Bitmap()->GetPixel(20, 20), Color32FromRGBA(0, 255, 0));

  form->Object3dCommands->TextureExists = [](const std::string&) { return true; };
  form->RadioButton1Click();
  EXPECT_EQ(form->GMP1->RenderMode, rmSolidTexture);
  auto* lamp = new TBitmapLayer(doc->ImgView321->Layers());
  doc->LightLayer = lamp;
  form->RadioButton1Click();
  EXPECT_EQ(form->GMP1->RenderMode, rmShadedTexture);
  form->Object3dCommands->TextureExists = [](const std::string&) { return false; };
  form->RadioButton1Click();
  EXPECT_EQ(form->GMP1->RenderMode, rmSolidShade);

  form->RadioButton2Click();
  EXPECT_EQ(form->GMP1->RenderMode, rmWireframe);
  EXPECT_EQ(object->FillAlpha, 0);
  EXPECT_EQ(object->Mesh.Color1, TColor(0x0000FF));  // the left colour draws the wire frame
  doc->LightLayer = nullptr;
  delete lamp;
  doc->Object3DLayer = nullptr;
  delete object;
}

TEST_F(Object3dCommandsTest, AHeldPadTurnsStepByStepUntilReleasedAndTheRightButtonTurnsBack) {
  TChildForm* doc = NewDocument(120, 100, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  TBitmapLayer* object = Object3D(*doc, 0xFF0000, 0x00FF00);
  const float x0 = object->Mesh.ModelFaces[0].Vertices[1][0], y0 = object->Mesh.ModelFaces[0].Vertices[1][1];

  // A right-button press turns -0.1 radian at once; the release stops the turning.
  SendPadMouse(form->MVStar4, QEvent::MouseButtonPress, Qt::RightButton);
  EXPECT_TRUE(form->Rotating3D());
  SendPadMouse(form->MVStar4, QEvent::MouseButtonRelease, Qt::RightButton);
  EXPECT_FALSE(form->Rotating3D());
  const MeshFace& face = object->Mesh.ModelFaces[0];
  const float c = float(std::cos(-0.1)), s = float(std::sin(-0.1));
  EXPECT_FLOAT_EQ(face.Vertices[1][0], c * x0 - s * y0);
  EXPECT_FLOAT_EQ(face.Vertices[1][1], s * x0 + c * y0);
  EXPECT_EQ(face.Vertices[1][2], 0.0f);
  QCoreApplication::processEvents();
  EXPECT_FLOAT_EQ(face.Vertices[1][0], c * x0 - s * y0);  // nothing more after the release

  // Held with the left button, the object keeps turning while the program is idle.
  const std::array<float, 3> held = {face.Vertices[1][0], face.Vertices[1][1], face.Vertices[1][2]};
  SendPadMouse(form->MVStar2, QEvent::MouseButtonPress, Qt::LeftButton);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  SendPadMouse(form->MVStar2, QEvent::MouseButtonRelease, Qt::LeftButton);
  const double radius = std::hypot(double(held[1]), double(held[2]));
  const double turned = std::atan2(double(face.Vertices[1][2]), double(face.Vertices[1][1])) -
                        std::atan2(double(held[2]), double(held[1]));
  EXPECT_EQ(face.Vertices[1][0], held[0]);  // about x only
  EXPECT_NEAR(std::hypot(double(face.Vertices[1][1]), double(face.Vertices[1][2])), radius, 1e-5);
  const double steps = std::remainder(turned, 2 * M_PI) / 0.1;
  EXPECT_GE(std::lround(steps), 2);  // the step of the press and at least one more
  EXPECT_NEAR(steps, std::lround(steps), 1e-3);

  // Each step finds its object again: deselected, the turning ends without the release.
  SendPadMouse(form->MVStar3, QEvent::MouseButtonPress, Qt::LeftButton, Qt::AltModifier);
  object->SetSelected(false);
  const MeshFace frozen = face;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 250) QCoreApplication::processEvents();
  EXPECT_EQ(face.Vertices[2][0], frozen.Vertices[2][0]);
  EXPECT_TRUE(form->Rotating3D());  // until the mouse comes up
  SendPadMouse(form->MVStar3, QEvent::MouseButtonRelease, Qt::LeftButton);
  EXPECT_FALSE(form->Rotating3D());
}

// Turned by a pad, a finished object is drawn by its own fill alpha whatever "Object is Hollow"
// says for the object in construction: the solid one keeps its face in colour 2, the hollow one
// stays a wire frame in colour 1 with nothing inside.
TEST_F(Object3dCommandsTest, ATurnedObjectKeepsItsOwnSolidOrHollowLook) {
  for (const bool optionHollow : {true, false}) {
    SCOPED_TRACE(optionHollow);
    TChildForm* doc = NewDocument(120, 100, 1);
    ASSERT_NE(doc, nullptr);
    doc->SetTabIndex(tabObjects);
    ASSERT_NE(doc->Painting, nullptr);
    doc->Painting->Options().ObjectHollow = optionHollow;
    // The pad turns the last selected object: each in its turn.
    auto turn = [&] {
      SendPadMouse(form->MVStar4, QEvent::MouseButtonPress, Qt::RightButton);
      SendPadMouse(form->MVStar4, QEvent::MouseButtonRelease, Qt::RightButton);
    };
    TBitmapLayer* solid = Object3D(*doc, 0xFF0000, 0x00FF00, 255);
    turn();
    solid->SetSelected(false);
    TBitmapLayer* hollow = Object3D(*doc, 0xFF0000, 0x00FF00, 0);
    turn();
    ASSERT_EQ(solid->Bitmap()->Width(), 40);
    ASSERT_EQ(hollow->Bitmap()->Width(), 40);
    EXPECT_EQ(solid->Bitmap()->GetPixel(20, 20), Color32FromRGBA(0, 255, 0));
    EXPECT_EQ(AlphaComponent(hollow->Bitmap()->GetPixel(20, 20)), 0);
    EXPECT_GT(CountWhere(*hollow->Bitmap(), [](TColor32 c) { return c == Color32FromRGBA(0, 0, 255); }), 0);
    EXPECT_EQ(CountWhere(*hollow->Bitmap(), [](TColor32 c) { return c == Color32FromRGBA(0, 255, 0); }), 0);
    EXPECT_EQ(solid->FillAlpha, 255);
    EXPECT_EQ(hollow->FillAlpha, 0);
    delete doc;
  }
}

TEST_F(Object3dCommandsTest, TheTextureButtonMakesTheChosenPictureTheTexture) {
  test::TTempDir dir;
  TBitmap32 picture;
  picture.SetSize(130, 128);
  picture.Clear(Color32FromRGBA(255, 0, 0));
  picture.SetPixel(3, 7, Color32FromRGBA(0, 0, 255));
  const std::string texture = dir / "texture.bmp";
  picture.SaveToFile(texture);
  std::string offered;
  form->ChooseTextureFile = [&](std::string& name) {
    name = offered;
    return true;
  };
  offered = texture;
  form->TextureButtonClick();
  EXPECT_EQ(form->Edit6->text().toStdString(), texture);
  EXPECT_EQ(form->DocumentHost()->OptionBar().Get(osEdit6).Text, texture);
  // texture[x x 128 + (127 - y)] is the picture's pixel (x, y).
  EXPECT_EQ(form->GMP1->Texel(3, 127 - 7), TGMP::ToColor15(0xFF0000));
  EXPECT_EQ(form->GMP1->Texel(4, 127 - 7), TGMP::ToColor15(0x0000FF));

  // A file that is no picture changes nothing.
  offered = dir / "not_a_picture.bmp";
  test::WriteFile(offered, std::string("plain text, no picture"));
  form->TextureButtonClick();
  EXPECT_EQ(form->Edit6->text().toStdString(), texture);
  EXPECT_EQ(form->GMP1->Texel(3, 127 - 7), TGMP::ToColor15(0xFF0000));
}

TEST_F(Object3dCommandsTest, ThePanelsShowWhileTheOptionBarShowsThem) {
  TChildForm* doc = NewDocument(60, 40, 1);
  ASSERT_NE(doc, nullptr);
  TOptionBar& bar = form->DocumentHost()->OptionBar();
  bar[osRotate3dPanel].Visible = true;
  bar[osRadioButton1].Visible = true;
  form->SyncRotate3dPanel();
  EXPECT_TRUE(form->Rotate3dPanel->isVisibleTo(form.get()));
  EXPECT_TRUE(form->EPanel6->isVisibleTo(form.get()));
  EXPECT_TRUE(form->RadioButton1->isChecked());  // "Object is Solid" at start
  bar[osRotate3dPanel].Visible = false;
  bar[osRadioButton1].Visible = bar[osRadioButton2].Visible = false;
  form->SyncRotate3dPanel();
  EXPECT_FALSE(form->Rotate3dPanel->isVisibleTo(form.get()));
  EXPECT_FALSE(form->EPanel6->isVisibleTo(form.get()));
}

TEST_F(Object3dCommandsTest, PadsAndChoicesDoNothingWithoutADocument) {
  SendPadMouse(form->MVStar4, QEvent::MouseButtonPress, Qt::LeftButton);
  QCoreApplication::processEvents();
  SendPadMouse(form->MVStar4, QEvent::MouseButtonRelease, Qt::LeftButton);
  EXPECT_FALSE(form->Rotating3D());
  form->RadioButton2Click();
  form->RadioButton1Click();
  QImage frame(4, 4, QImage::Format_RGB555);
  frame.fill(Qt::red);
  form->Object3dCommands->GMP1BeforeFlip(frame);  // no document: nowhere to go, no crash
}

}  // namespace
}  // namespace brm
