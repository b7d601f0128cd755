// The object property panels of the main window's option bar, through the real main window:
// which controls change the selected objects on which tab, the style they leave for new shapes,
// the shadow pop-ups and the shadow colour, and what the drawing colour and the intensity do to
// text being typed and to a tinted stamp.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <fstream>
#include <functional>

#include "document/painting_host.h"
#include "document/text_typing.h"
#include "document/tool_state.h"
#include "mainwindow/layered_document_fixture.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_painting.h"
#include "mainwindow/object_panels.h"
#include "mainwindow/pen_panel.h"
#include "palettes/color_palette.h"
#include "palettes/fuzzy_form.h"
#include "palettes/palette_editor.h"
#include "palettes/picture_lists.h"
#include "raster/color32.h"
#include "scene3d/mesh_renderer.h"

namespace brm {
namespace {

struct ObjectPanelsTest : test::LayeredDocuments {
  TObjectPanels& Panels() const { return *form->ObjectPanels; }
  TPaintingOptions& Options() const { return form->PaintingHost()->Options(); }
  // An object of the kind on the document's current tab, selected unless told otherwise.
  static TBitmapLayer* Object(TChildForm& doc, int32_t kind, bool selected = true) {
    auto* layer = new TBitmapLayer(doc.ImgView321->Layers());
    layer->ObjectKind = kind;
    layer->OwnTab = layer->CurrentTab = doc.TabIndex();
    layer->Bitmap()->SetSize(20, 20);
    layer->SetLocation(TFloatRect{2, 2, 22, 22});
    layer->SetSelected(selected);
    return layer;
  }
  // The pop-ups answer with the row (1 OK), or are closed without a choice (row -1).
  void AnswerPopups(int32_t row) {
    Panels().RunPopup = [row](TPopupForm& popup) {
      QListWidget* list = nullptr;
      if (auto* l = dynamic_cast<TPictureListForm*>(&popup)) list = l->ListBox1;
      if (auto* f = dynamic_cast<TfzyForm*>(&popup)) list = f->ListBox1;
      if (!list || row < 0) return 2;
      list->setCurrentRow(row);
      return 1;
    };
  }
  // A floating text being typed: "Hi" in a 10 x 10 layer.
  static TBitmapLayer* FloatingText(TChildForm& doc) {
    auto* layer = new TBitmapLayer(doc.ImgView321->Layers());
    layer->Bitmap()->SetSize(10, 10);
    layer->Bitmap()->Clear(0);
    layer->SetLocation(TFloatRect{1, 1, 11, 11});
    doc.FloatingLayer = layer;
    doc.TextLayerPending = true;
    doc.TypedText = "Hi";
    return layer;
  }
  // The user picks an entry of a list: the list reports it as chosen.
  static void ChooseIn(QComboBox* list, int32_t index) {
    list->setCurrentIndex(index);
    emit list->activated(index);
  }
  static bool HasColour(const TBitmap32& b, TColor32 rgb) {
    for (int64_t i = 0; i < int64_t(b.Width()) * b.Height(); ++i)
      if ((b.Bits()[i] >> 24) && (b.Bits()[i] & 0xFFFFFFu) == (rgb & 0xFFFFFFu)) return true;
    return false;
  }
};

// Each control that changes selected objects only on the Objects tab: on the Image tab the
// object keeps its field, on the Objects tab the selected object takes it and an unselected
// one does not.
TEST_F(ObjectPanelsTest, ObjectsTabControlsChangeOnlySelectedObjectsThere) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  struct Case {
    const char* name;
    std::function<void(TObjectPanels&)> change;
    std::function<double(const TBitmapLayer&)> field;
    double expected;
  };
  const Case cases[] = {
      {"sides", [](TObjectPanels& p) { p.SpinEdit2->setValue(12); }, [](const TBitmapLayer& l) { return l.Sides; }, 12},
      {"radius", [](TObjectPanels& p) { p.SpinEdit3->setValue(33); },
       [](const TBitmapLayer& l) { return l.RadiusPercent; }, 33},
      {"arrow length", [](TObjectPanels& p) { p.SpinEdit5->setValue(9); },
       [](const TBitmapLayer& l) { return l.Bitmap()->ArrowLength; }, 4.5},
      {"arrow width", [](TObjectPanels& p) { p.SpinEdit8->setValue(35); },
       [](const TBitmapLayer& l) { return l.Bitmap()->ArrowWidth; }, 3.5},
      {"direction", [](TObjectPanels& p) { ChooseIn(p.ComboBox9, 4); },
       [](const TBitmapLayer& l) { return l.Bitmap()->ShapeKind; }, 5},
      {"3D style", [](TObjectPanels& p) { ChooseIn(p.ComboBox1, 17); },
       [](const TBitmapLayer& l) { return l.Bitmap()->ShapeKind; }, 17},
      {"shadow direction", [](TObjectPanels& p) { ChooseIn(p.ComboBox7, 6); },
       [](const TBitmapLayer& l) { return l.Bitmap()->ShadowDirection; }, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc->SetTabIndex(tabImage);
    TBitmapLayer* onImage = Object(*doc, 3);
    const double before = c.field(*onImage);
    ASSERT_NE(before, c.expected);
    c.change(Panels());
    EXPECT_EQ(c.field(*onImage), before);
    // The controls back at other values, quietly; then the change on the Objects tab.
    onImage->SetSelected(false);
    for (QSpinBox* spin : {Panels().SpinEdit2, Panels().SpinEdit3, Panels().SpinEdit5, Panels().SpinEdit8}) {
      const QSignalBlocker quiet(spin);
      spin->setValue(spin->minimum());
    }
    doc->SetTabIndex(tabObjects);
    TBitmapLayer* selected = Object(*doc, 3);
    TBitmapLayer* other = Object(*doc, 3, false);
    c.change(Panels());
    EXPECT_EQ(c.field(*selected), c.expected);
    EXPECT_EQ(c.field(*other), before);
    selected->SetSelected(false);
  }
}

// "# of Sides:" on the Image tab changes no object but goes into Polycount and the style of new
// polygons; the direction list stores index + 1 while the drawing style keeps the 3D style.
TEST_F(ObjectPanelsTest, SidesGoIntoPolycountAndTheDirectionListStoresIndexPlusOne) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* star = Object(*doc, 3);
  star->Sides = 5;
  Panels().SpinEdit2->setValue(14);
  EXPECT_EQ(star->Sides, 5);
  EXPECT_EQ(form->TMainSettings::Polycount, 14);
  EXPECT_EQ(form->DocumentHost()->Settings().Polycount, 14);
  EXPECT_EQ(Options().SidesSpin, 14);

  doc->SetTabIndex(tabObjects);
  TBitmapLayer* line = Object(*doc, 9);
  ChooseIn(Panels().ComboBox1, 11);
  for (int32_t index = 0; index < 6; ++index) {
    ChooseIn(Panels().ComboBox9, index);
    EXPECT_EQ(line->Bitmap()->ShapeKind, index + 1);
    EXPECT_EQ(doc->ImgView321->Bitmap()->ShapeKind, 11);
  }
}

TEST_F(ObjectPanelsTest, AutoChangesOnlyTheJustArrowheadFlag) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  TBitmapLayer* arrow = Object(*doc, 10);
  arrow->Bitmap()->SetArrowEnds(2);
  arrow->Bitmap()->ArrowOnly = false;
  Panels().SRCheckBox4->setChecked(true);
  ChooseIn(Panels().ComboBox6, 3);  // "Auto"
  EXPECT_EQ(arrow->Bitmap()->ArrowEnds, 2);
  EXPECT_TRUE(arrow->Bitmap()->ArrowOnly);
  EXPECT_EQ(Options().ArrowEndsIndex, 3);
  ChooseIn(Panels().ComboBox6, 0);  // "Left"
  EXPECT_EQ(arrow->Bitmap()->ArrowEnds, 0);
  // The check box alone.
  Panels().SRCheckBox4->click();
  EXPECT_FALSE(arrow->Bitmap()->ArrowOnly);
  EXPECT_FALSE(Options().JustArrowhead);
}

// The shadow style: objects take it below the Composite tab only; the active layer and the
// floating text always do, the text's depth being the depth times the zoom's integer part.
TEST_F(ObjectPanelsTest, ShadowStyleReachesObjectsBelowCompositeAndScalesTheTextDepthByZoom) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  Panels().spSkinTrackEdit1->setValue(8);
  struct Case {
    int32_t tab;
    float zoom;
    int32_t row;
    bool objectTakesIt;
    int32_t textDepth;
  };
  const Case cases[] = {
      {tabImage, 1.0f, 5, true, 8},      {tabObjects, 2.0f, 7, true, 16}, {tabComposite, 0.5f, 3, false, 0},
      {tabInternet, 3.5f, 2, false, 24}, {tabObjects, 0.5f, 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab * 100 + c.row);
    doc->SetTabIndex(c.tab);
    TBitmapLayer* object = Object(*doc, 3);
    object->Bitmap()->ShadowDirection = 0;
    object->Bitmap()->ShadowDistance = 1;
    TBitmapLayer* text = FloatingText(*doc);
    doc->Zoom = c.zoom;
    AnswerPopups(c.row);
    Panels().SpeedButton43->click();
    EXPECT_EQ(Panels().SpeedButton43Tag, c.row);
    EXPECT_EQ(object->Bitmap()->ShadowDirection, c.objectTakesIt ? c.row : 0);
    EXPECT_EQ(object->Bitmap()->ShadowDistance, c.objectTakesIt ? 8 : 1);
    EXPECT_EQ(doc->ActiveLayer->Bitmap()->ShadowDirection, c.row);
    EXPECT_EQ(text->Bitmap()->ShadowDirection, c.row);
    EXPECT_EQ(text->Bitmap()->ShadowDistance, c.textDepth);
    object->SetSelected(false);
    doc->FloatingLayer = nullptr;
    doc->TextLayerPending = false;
    delete text;
    doc->Zoom = 1.0f;
  }
  // Closed without a choice: nothing changes.
  doc->ActiveLayer->Bitmap()->ShadowDirection = 4;
  AnswerPopups(-1);
  Panels().SpeedButton43->click();
  EXPECT_EQ(doc->ActiveLayer->Bitmap()->ShadowDirection, 4);
}

// Only floating text being typed takes the shadow style with the button: a floating selection
// (a copied or pasted picture) keeps its own, and a text flag without a floating layer is harmless.
TEST_F(ObjectPanelsTest, ShadowStyleLeavesAFloatingSelectionThatIsNotTextAlone) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabComposite);
  Panels().spSkinTrackEdit1->setValue(8);
  auto* pasted = new TBitmapLayer(doc->ImgView321->Layers());
  pasted->Bitmap()->SetSize(10, 10);
  pasted->SetLocation(TFloatRect{1, 1, 11, 11});
  pasted->Bitmap()->ShadowDirection = 0;
  pasted->Bitmap()->ShadowDistance = 1;
  struct Case {
    bool floating, textPending;
  };
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(std::string(c.floating ? "floating selection" : "no floating layer") +
                 (c.textPending ? ", text pending" : ""));
    doc->FloatingLayer = c.floating ? pasted : nullptr;
    doc->TextLayerPending = c.textPending;
    AnswerPopups(6);
    Panels().SpeedButton43->click();
    EXPECT_EQ(Panels().SpeedButton43Tag, 6);
    EXPECT_EQ(doc->ActiveLayer->Bitmap()->ShadowDirection, 6);
    EXPECT_EQ(pasted->Bitmap()->ShadowDirection, 0);
    EXPECT_EQ(pasted->Bitmap()->ShadowDistance, 1);
    doc->ActiveLayer->Bitmap()->ShadowDirection = 0;
  }
  doc->FloatingLayer = nullptr;
  doc->TextLayerPending = false;
}

TEST_F(ObjectPanelsTest, ShadowDepthGoesEverywhereAndTheStatusShowsItWithoutADocument) {
  Panels().spSkinTrackEdit1->setValue(12);
  EXPECT_EQ(Panels().GaugeBar1->value(), 12);
  EXPECT_EQ(form->PaintingHost()->StatusText(1), " Depth: 12");
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabComposite);
  TBitmapLayer* object = Object(*doc, 3);
  Panels().spSkinTrackEdit1->setValue(21);
  EXPECT_EQ(object->Bitmap()->ShadowDistance, 21);
  EXPECT_EQ(doc->ActiveLayer->Bitmap()->ShadowDistance, 21);
  EXPECT_EQ(doc->ImgView321->Bitmap()->ShadowDistance, 21);
  EXPECT_EQ(form->PaintingHost()->StatusText(1), " Depth: 21");
  EXPECT_EQ(Panels().GaugeBar1->toolTip(), "21");
}

// "Change Image Palette" opens the palette editor and changes no shadow; OK takes the colour and
// the intensity everywhere.
TEST_F(ObjectPanelsTest, ShadowColourTakesColourAndOpacityOrOpensThePaletteEditor) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetColorDepthCode(3);
  TBitmap32& style = *doc->ImgView321->Bitmap();
  style.ShadowColor = 0xFF102030u;
  style.ShadowAlpha = 96;
  TBitmapLayer* object = Object(*doc, 3);
  object->Bitmap()->ShadowColor = 0xFF000000u;
  bool editorOpened = false;
  form->RunModal = [&](QDialog& d) {
    editorOpened = editorOpened || dynamic_cast<TColorForm*>(&d) != nullptr;
    return 2;
  };
  int32_t primedAlpha = -1;
  bool changeButtonShown = false;
  Panels().RunColorPalette = [&](TColorPalette& p) {
    primedAlpha = p.IntensityBar->isHidden() ? -1 : p.IntensityBar->value();
    changeButtonShown = !p.SpeedButton8->isHidden();
    return 5;
  };
  Panels().SpeedButton1->click();
  EXPECT_TRUE(editorOpened);
  EXPECT_EQ(primedAlpha, 96);
  EXPECT_TRUE(changeButtonShown);
  EXPECT_EQ(style.ShadowColor, 0xFF102030u);
  EXPECT_EQ(style.ShadowAlpha, 96);
  EXPECT_EQ(object->Bitmap()->ShadowColor, 0xFF000000u);

  TBitmapLayer* text = FloatingText(*doc);
  Panels().RunColorPalette = [](TColorPalette& p) {
    p.QelBtn1.Color = 0x0000FF;  // red
    p.IntensityBar->setValue(140);
    return 1;
  };
  Panels().SpeedButton1->click();
  for (TBitmap32* b : {&style, object->Bitmap(), doc->ActiveLayer->Bitmap(), text->Bitmap()}) {
    EXPECT_EQ(b->ShadowColor, 0xFFFF0000u);
    EXPECT_EQ(b->ShadowAlpha, 140);
  }
  EXPECT_EQ(form->TMainSettings::ShadowPercent, 140);
  form->RunModal = nullptr;
}

// Of the floating layers only text being typed takes the shadow colour: a floating cut-out keeps
// its own, while the drawing style and the active layer still take the choice.
TEST_F(ObjectPanelsTest, AFloatingCutOutKeepsItsShadowColour) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  auto* cutOut = new TBitmapLayer(doc->ImgView321->Layers());
  cutOut->Bitmap()->SetSize(10, 10);
  cutOut->SetLocation(TFloatRect{1, 1, 11, 11});
  cutOut->Bitmap()->ShadowColor = 0xFF000000u;
  cutOut->Bitmap()->ShadowAlpha = 30;
  doc->FloatingLayer = cutOut;
  doc->TextLayerPending = false;
  Panels().RunColorPalette = [](TColorPalette& p) {
    p.QelBtn1.Color = 0x00FF00;  // green
    p.IntensityBar->setValue(200);
    return 1;
  };
  Panels().SpeedButton1->click();
  Panels().RunColorPalette = nullptr;
  EXPECT_EQ(cutOut->Bitmap()->ShadowColor, 0xFF000000u);
  EXPECT_EQ(cutOut->Bitmap()->ShadowAlpha, 30);
  for (const TBitmap32* b : {doc->ImgView321->Bitmap(), doc->ActiveLayer->Bitmap()}) {
    EXPECT_EQ(b->ShadowColor, 0xFF00FF00u);
    EXPECT_EQ(b->ShadowAlpha, 200);
  }
}

// The shadow colour pop-up offers "Change Image Palette" only for sixteen colours (code 1) and an
// 8-bit sample of up to 256 colours (code 3), and sizes its image palette 16 up to code 1, else 256.
TEST_F(ObjectPanelsTest, TheShadowPopUpOffersThePaletteEditorOnlyForPalettedDepths) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  struct Case {
    int32_t code;
    bool changeShown;
    int32_t paletteSize;
  };
  for (const Case c :
       {Case{0, false, 16}, Case{1, true, 16}, Case{2, false, 256}, Case{3, true, 256}, Case{4, false, 256}}) {
    doc->SetColorDepthCode(c.code);
    bool shown = !c.changeShown;
    int32_t size = -1;
    Panels().RunColorPalette = [&](TColorPalette& p) {
      shown = !p.SpeedButton8->isHidden();
      size = p.ImagePaletteSize;
      return 2;
    };
    Panels().SpeedButton1->click();
    EXPECT_EQ(shown, c.changeShown) << "code " << c.code;
    EXPECT_EQ(size, c.paletteSize) << "code " << c.code;
  }
  Panels().RunColorPalette = nullptr;
}

TEST_F(ObjectPanelsTest, FadeStyleAndCurveGiveNewShapesTheirStyle) {
  TChildForm* doc = NewDocument(60, 40, 1);
  ASSERT_NE(doc, nullptr);
  AnswerPopups(2);
  Panels().SpeedButton26->click();
  EXPECT_EQ(Options().FadeStyleTag, 2);
  TBitmapLayer* rectangle = doc->CreateObjectLayer(4, TRect{5, 5, 30, 25});
  ASSERT_NE(rectangle, nullptr);
  EXPECT_EQ(rectangle->FadeStyle, 2);
  AnswerPopups(-1);
  Panels().SpeedButton26->click();
  EXPECT_EQ(Options().FadeStyleTag, 2);

  Panels().spSkinScrollBar1->setValue(120);
  EXPECT_EQ(form->TMainSettings::RoundRect, 120);
  EXPECT_EQ(form->DocumentHost()->Settings().RoundRect, 120);
  EXPECT_EQ(Panels().spSkinScrollBar1->toolTip(), "120");
  EXPECT_EQ(form->PaintingHost()->StatusText(1), "120");
}

TEST_F(ObjectPanelsTest, TextStyleContoursPolygonTextAndShowsTheLightSource) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* glyphs = Object(*doc, 12);
  glyphs->ShapeCode = 7;
  TBitmapLayer* star = Object(*doc, 3);
  star->ShapeCode = 0;
  ChooseIn(Panels().ComboBox8, 1);
  EXPECT_EQ(glyphs->ShapeCode, 8);
  EXPECT_EQ(star->ShapeCode, 0);
  EXPECT_FALSE(Panels().SpeedButton6->isHidden());
  EXPECT_EQ(form->DocumentHost()->OptionBar().Get(osComboBox8).ItemIndex, 1);
  AnswerPopups(6);
  Panels().SpeedButton6->click();
  EXPECT_EQ(glyphs->EmbossDirection, 6);
  EXPECT_EQ(Panels().SpeedButton6Tag, 6);
  ChooseIn(Panels().ComboBox8, 0);
  EXPECT_EQ(glyphs->ShapeCode, 7);
  EXPECT_TRUE(Panels().SpeedButton6->isHidden());
}

// The panels show as the active document's option bar says, and only with a document.
TEST_F(ObjectPanelsTest, PanelsFollowTheOptionBar) {
  form->UpdateCommandStates();
  EXPECT_TRUE(Panels().EPanel9->isHidden());
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  TOptionBar& bar = form->DocumentHost()->OptionBar();
  for (TOptionSlot slot : {osPolygonPanel, osRRPanel, osLinePanel, osdirpanel, osPanel3dstyle, osRectPanel,
                           osShadowpanel, osPolyTextPanel})
    bar[slot].Visible = false;
  bar[osLinePanel].Visible = true;
  form->UpdateCommandStates();
  EXPECT_FALSE(Panels().EPanel9->isHidden());
  EXPECT_FALSE(Panels().LinePanel->isHidden());
  EXPECT_TRUE(Panels().PolygonPanel->isHidden());
  // A selected arrow's values reach the controls.
  Options().ArrowLengthSpin = 7;
  Options().JustArrowhead = true;
  form->UpdateCommandStates();
  EXPECT_EQ(Panels().SpinEdit5->value(), 7);
  EXPECT_TRUE(Panels().SRCheckBox4->isChecked());
}

// The drawing colour while text is typed draws the text again in it; the intensity draws it
// again with the drawing style's gradient.
TEST_F(ObjectPanelsTest, TypedTextIsDrawnAgainInANewColourAndIntensity) {
  TChildForm* doc = NewDocument(80, 40, 1);
  ASSERT_NE(doc, nullptr);
  form->DocumentHost()->SetToolButtonTag(tiText, 0);
  TBitmapLayer* text = FloatingText(*doc);
  doc->LeftColor = 0x0000FF;
  form->DocumentHost()->SetDrawingColor(dcLeft, 0x0000FF);
  EXPECT_GT(text->Bitmap()->Width(), 10);
  EXPECT_TRUE(HasColour(*text->Bitmap(), 0xFF0000u));

  doc->ImgView321->Bitmap()->GradientStyle = 8;
  doc->ImgView321->Bitmap()->GradientAngle = 45;
  form->PenPanel->trackbar5->setValue(120);
  EXPECT_EQ(text->Bitmap()->GradientStyle, 8);
  EXPECT_EQ(text->Bitmap()->GradientAngle, 45);
  EXPECT_EQ(text->Opacity(), 120);
}

// A stamp tinted by the drawing colour is the stamp list's current entry too.
TEST_F(ObjectPanelsTest, ATintedStampReplacesTheStampListsEntry) {
  TChildForm* doc = NewStampDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  form->Bitmap32List2.clear();
  for (int i = 0; i < 2; ++i) {
    form->Bitmap32List2.push_back(std::make_unique<TBitmap32>());
    form->Bitmap32List2.back()->SetSize(4, 4);
    form->Bitmap32List2.back()->Clear(0xFFFFFFFFu);
  }
  form->StampIndex = 1;
  TBitmap32& overlay = *doc->StampOverlay->Bitmap();
  overlay.SetSize(4, 4);
  overlay.Clear(0xFFFFFFFFu);
  overlay.SetPixel(1, 1, 0x80808080u);
  doc->LeftColor = 0x0000FF;
  form->DocumentHost()->SetDrawingColor(dcLeft, 0x0000FF);
  const TBitmap32& entry = *form->Bitmap32List2[1];
  ASSERT_EQ(entry.Width(), 4);
  EXPECT_EQ(entry.GetPixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(entry.GetPixel(1, 1), 0x80800000u);
  EXPECT_EQ(form->Bitmap32List2[0]->GetPixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(form->PaintingHost()->WorkImage().GetPixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(form->DocumentHost()->StampPreviewBitmap()->GetPixel(0, 0), 0xFFFF0000u);
}

// The texture edit: on the Objects tab the last selected 3D object takes the file and is rendered
// textured (or as a wire frame when hollow); on the Image tab without an object being built
// nothing changes.
TEST_F(ObjectPanelsTest, TheTextureEditTexturesTheLastSelected3DObject) {
  TChildForm* doc = NewDocument(60, 60, 1);
  ASSERT_NE(doc, nullptr);
  TBitmap32 picture;
  picture.SetSize(160, 160);  // larger than the texture: no black margin is added
  picture.Clear(Color32FromRGBA(255, 0, 0));
  const std::string texture = env / "texture.bmp";
  picture.SaveToFile(texture);
  auto object3d = [&](int32_t fillAlpha) {
    TBitmapLayer* layer = Object(*doc, 25);
    layer->SurfaceWidth = layer->SurfaceHeight = 40;
    layer->FillAlpha = fillAlpha;
    test::SquareMesh(layer->Mesh);
    return layer;
  };
  TBitmapLayer* onImage = object3d(255);
  form->Edit6->setText(QString::fromStdString(texture));
  EXPECT_TRUE(onImage->MeshName.empty());
  onImage->SetSelected(false);

  doc->SetTabIndex(tabObjects);
  TBitmapLayer* first = object3d(255);
  TBitmapLayer* last = object3d(255);
  form->Edit6->setText("");
  form->Edit6->setText(QString::fromStdString(texture));
  EXPECT_EQ(last->MeshName, texture);
  EXPECT_TRUE(first->MeshName.empty());
  EXPECT_EQ(form->GMP1->RenderMode, rmSolidTexture);
  EXPECT_EQ(form->GMP1->Texel(5, 5), TGMP::ToColor15(0x0000FF));
  int32_t drawn = 0;
  for (int32_t i = 0; i < last->Bitmap()->Width() * last->Bitmap()->Height(); ++i)
    drawn += (last->Bitmap()->Bits()[i] >> 24) != 0;
  EXPECT_GT(drawn, 0);

  // A file that is no picture is taken as no texture: the renderer keeps the texture it has and
  // the object is drawn without one.
  const std::string notPicture = env / "broken.bmp";
  std::ofstream(notPicture) << "no picture";
  form->Edit6->setText(QString::fromStdString(notPicture));
  EXPECT_EQ(last->MeshName, notPicture);
  EXPECT_EQ(form->GMP1->RenderMode, rmSolid);
  EXPECT_EQ(form->GMP1->Texel(5, 5), TGMP::ToColor15(0x0000FF));

  last->FillAlpha = 0;
  form->Edit6->setText("no such file.bmp");
  EXPECT_EQ(last->MeshName, "no such file.bmp");
  EXPECT_EQ(form->GMP1->RenderMode, rmWireframe);
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

// The option panels a tool shows sit on a row of their own below the main tool bar and the pen
// panel: in a narrow window they never push the main buttons into the overflow.
TEST_F(ObjectPanelsTest, OptionPanelsTakeARowBelowTheMainToolBarAndThePenPanel) {
  form->resize(640, 480);
  form->show();
  // The pen band shows with a document.
  ASSERT_NE(NewDocument(40, 30, 1), nullptr);
  Panels().EPanel9->show();
  QCoreApplication::processEvents();
  const QRect main = form->ToolBar1->geometry(), pen = form->PenBar->geometry();
  const QRect options = Panels().EPanel9->geometry();
  EXPECT_GE(pen.top(), main.bottom());
  EXPECT_GE(options.top(), pen.bottom()) << "the object panels share no row with the main tool bar or the pen";
  Panels().EPanel9->hide();
}

// The shadow colour pop-up shows the shadow's opacity on its intensity bar, held to 0..255, and
// OK without touching the bar keeps it: an opaque shadow stays opaque, a clear one clear.
TEST_F(ObjectPanelsTest, TheShadowOpacityKeepsItsBoundsThroughTheColourPopUp) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  TBitmap32& style = *doc->ImgView321->Bitmap();
  struct Case {
    int32_t stored, shown;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{254, 254}, Case{255, 255}, Case{300, 255}, Case{-4, 0}}) {
    style.ShadowAlpha = c.stored;
    int32_t primed = -1;
    Panels().RunColorPalette = [&](TColorPalette& p) {
      primed = p.IntensityBar->isHidden() ? -1 : p.IntensityBar->value();
      return 1;
    };
    Panels().SpeedButton1->click();
    EXPECT_EQ(primed, c.shown) << c.stored;
    EXPECT_EQ(style.ShadowAlpha, c.shown) << c.stored;
    EXPECT_EQ(form->TMainSettings::ShadowPercent, c.shown) << c.stored;
  }
  Panels().RunColorPalette = nullptr;
}

// The shadow depth runs from 1 to 30: a depth asked past either end stops there, on the objects
// and in the status line alike.
TEST_F(ObjectPanelsTest, ShadowDepthStopsAtOneAndThirty) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabComposite);
  TBitmapLayer* object = Object(*doc, 3);
  struct Case {
    int asked, depth;
  };
  for (const Case c : {Case{31, 30}, Case{45, 30}, Case{0, 1}}) {
    Panels().spSkinTrackEdit1->setValue(12);
    Panels().spSkinTrackEdit1->setValue(c.asked);
    EXPECT_EQ(Panels().spSkinTrackEdit1->value(), c.depth) << c.asked;
    EXPECT_EQ(object->Bitmap()->ShadowDistance, c.depth) << c.asked;
    EXPECT_EQ(form->PaintingHost()->StatusText(1), " Depth: " + std::to_string(c.depth)) << c.asked;
  }
}

}  // namespace
}  // namespace brm
