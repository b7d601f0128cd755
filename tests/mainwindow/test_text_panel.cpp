// The text panel through the main window: "Edit Text" with nothing to edit, over a selection
// outline, over the floating text and over selected text objects; the "Radius:" and "Angle:"
// boxes; the extrusion direction spinner; and the font chosen in the dialog.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <fstream>

#include "commands/text_panel.h"
#include "common/dialog_driving.h"
#include "document/tool_state.h"
#include "effects/text/label_form.h"
#include "mainwindow/layered_document_fixture.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_painting.h"
#include "mainwindow/object_panels.h"
#include "mainwindow/pen_panel.h"
#include "raster/rubberband_layer.h"

namespace brm {
namespace {

struct TextPanel : test::LayeredDocuments {
  // A document with a selection outline on the Image tab and the text tool in `variant`.
  TChildForm* OutlinedDocument(int32_t variant) {
    TChildForm* doc = NewDocument(120, 90, 1);
    if (!doc) return nullptr;
    form->DocumentHost()->SetToolButtonTag(tiText, variant);
    auto* band = new TRubberbandLayer(doc->ImgView321->Layers());
    band->PointCount = 4;
    band->SetLocation(TFloatRect{10, 10, 50, 40});
    doc->RubberBand = band;
    return doc;
  }
  // Runs "Edit Text", answering the dialog with `answer` (which returns the dialog's result).
  bool EditText(const std::function<int(TLabelForm&)>& answer) {
    bool seen = false;
    form->RunModal = [&](QDialog& d) {
      auto* f = dynamic_cast<TLabelForm*>(&d);
      if (!f) return 2;
      seen = true;
      return answer(*f);
    };
    form->RunCommand("SpeedButton4");
    form->RunModal = nullptr;
    return seen;
  }
  // Runs "Edit Text" and types `words` as a plain text, answering OK.
  bool TypeText(const char* words) {
    return EditText([words](TLabelForm& f) {
      f.Memo1->setPlainText(words);
      return 1;
    });
  }
  // An object layer of the kind, selected, with a picture of its own.
  TBitmapLayer* Object(TChildForm& doc, int32_t kind, const std::string& text, bool selected = true) {
    auto* layer = new TBitmapLayer(doc.ImgView321->Layers());
    layer->ObjectKind = kind;
    layer->Text = text;
    layer->Color1 = 0xFFC02010u;
    layer->Color2 = 0xFF1020C0u;
    layer->RadiusPercent = 30;
    layer->Bitmap()->SetSize(60, 60);
    for (int32_t y = 0; y < 60; ++y)
      for (int32_t x = 0; x < 60; ++x) layer->Bitmap()->SetPixel(x, y, 0xFF000000u | uint32_t(x * 4 + y));
    layer->SetLocation(TFloatRect{5, 5, 65, 65});
    layer->SetSelected(selected);
    return layer;
  }
  static std::vector<TColor32> Pixels(const TBitmapLayer& layer) {
    const TBitmap32& b = *layer.Bitmap();
    return {b.Bits(), b.Bits() + int64_t(b.Width()) * b.Height()};
  }
  static bool HasInk(const TBitmapLayer& layer) {
    for (TColor32 c : Pixels(layer))
      if (c >> 24) return true;
    return false;
  }
};

TEST_F(TextPanel, EditTextWithNothingToEditGivesANotice) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(EditText([](TLabelForm&) { return 1; }));
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Notice");
  EXPECT_EQ(prompts.Records[0].Text,
            "There is currently no text object available to edit.\r"
            "Please click on your image to create a text object.");
  EXPECT_EQ(doc->FloatingLayer, nullptr);
  EXPECT_FALSE(doc->InPopup);
}

TEST_F(TextPanel, EditTextWorksWhileTheTextToolIsDown) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  auto* box = dynamic_cast<TDockableForm*>(form->DockableForm);
  ASSERT_NE(box, nullptr);
  QAction* editText = form->findChild<QAction*>("SpeedButton4");
  ASSERT_NE(editText, nullptr);
  EXPECT_EQ(editText->text().toStdString(), "Edit Text");
  box->PressTool(tiDrawing);
  doc->UpdateToolState();
  form->UpdateCommandStates();
  EXPECT_FALSE(doc->Host()->OptionBar().Visible(osSpeedButton4));
  EXPECT_FALSE(editText->isEnabled());
  box->PressTool(tiText);
  doc->UpdateToolState();
  form->UpdateCommandStates();
  EXPECT_TRUE(doc->Host()->OptionBar().Visible(osSpeedButton4));
  EXPECT_TRUE(editText->isEnabled());
}

TEST_F(TextPanel, OkOverASelectionOutlineMakesTheFloatingTextFirst) {
  for (int32_t variant : {0, 1, 2}) {
    SCOPED_TRACE(variant);
    TChildForm* doc = OutlinedDocument(variant);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->FloatingLayer, nullptr);
    bool popupWhileShown = false;
    ASSERT_TRUE(EditText([&](TLabelForm& f) {
      popupWhileShown = doc->InPopup;
      EXPECT_TRUE(f.Memo1->toPlainText().isEmpty());
      EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
      EXPECT_EQ(f.spSkinGroupBox2->isVisibleTo(&f), variant == 0);
      f.Memo1->setPlainText("Hello\nthere");
      return 1;
    }));
    EXPECT_TRUE(popupWhileShown);
    EXPECT_FALSE(doc->InPopup);
    EXPECT_EQ(doc->TypedText, "Hello\rthere");
    TBitmapLayer* text = doc->FloatingLayer;
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(doc->TextLayerPending);
    EXPECT_EQ(doc->CurrentTool, 6);
    EXPECT_EQ(doc->ToolVariant, 6);
    EXPECT_TRUE(doc->ToolDown(tiPointer));
    // Placed at the view's scroll position, drawn with the typed text.
    EXPECT_EQ(text->Location().Left, 0);
    EXPECT_EQ(text->Location().Top, 0);
    EXPECT_GT(text->Bitmap()->Width(), 10);
    EXPECT_TRUE(HasInk(*text));
  }
}

TEST_F(TextPanel, EditTextOverTheFloatingTextKeepsItsDirectionAndTakesRichText) {
  TChildForm* doc = OutlinedDocument(0);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(TypeText("first"));
  TBitmapLayer* text = doc->FloatingLayer;
  ASSERT_NE(text, nullptr);
  const TPoint dir = text->Bitmap()->TextExtrudeDir;
  test::TTempDir dir2;
  const std::string rtf = dir2.Path() + "/t.rtf";
  std::ofstream(rtf) << "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 Rich\\par Text}";
  ASSERT_TRUE(EditText([&](TLabelForm& f) {
    EXPECT_EQ(f.TypedText(), "first");
    EXPECT_TRUE(f.spSkinGroupBox2->isVisibleTo(&f));
    // The dialog's direction buttons turn only its preview.
    f.spSkinSpeedButton1->click();
    f.spSkinSpeedButton3->click();
    f.SRCheckBox1->setChecked(true);
    f.SpinEdit6->setValue(4);
    f.FileEdit->setText(QString::fromStdString(rtf));
    return 1;
  }));
  EXPECT_EQ(doc->FloatingLayer, text);
  EXPECT_EQ(text->Bitmap()->TextExtrudeDir, dir);
  EXPECT_TRUE(text->Bitmap()->TextExtrude);
  EXPECT_EQ(text->Bitmap()->TextExtrudeDepth, 4);
  // The imported rich text is the text placed.
  EXPECT_EQ(doc->TypedText, "Rich\rText");

  // Cancel changes nothing.
  const std::vector<TColor32> before = Pixels(*text);
  ASSERT_TRUE(EditText([](TLabelForm& f) {
    f.Memo1->setPlainText("other");
    return 2;
  }));
  EXPECT_EQ(doc->TypedText, "Rich\rText");
  EXPECT_EQ(Pixels(*text), before);
}

// The intensity bar fades the text being typed: the floating text takes the position as its
// opacity. Glyph text typed on the Objects tab leaves no floating text, only selected glyph
// objects: they take the position, and the bar moves without fault.
TEST_F(TextPanel, TheIntensityBarFadesTheFloatingTextAndTheTypedGlyphs) {
  QSlider& intensity = *form->PenPanel->trackbar5;
  intensity.setValue(255);
  TChildForm* doc = OutlinedDocument(0);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(TypeText("FADE"));
  TBitmapLayer* text = doc->FloatingLayer;
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(doc->TextLayerPending);
  intensity.setValue(90);
  EXPECT_EQ(text->Opacity(), 90);

  TChildForm* glyphs = NewDocument(120, 90, 1);
  ASSERT_NE(glyphs, nullptr);
  glyphs->SetTabIndex(tabObjects);
  form->DocumentHost()->SetToolButtonTag(tiText, 2);
  glyphs->StartPoint = {10, 20};
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A");
  QApplication::sendEvent(glyphs, &key);
  ASSERT_EQ(glyphs->FloatingLayer, nullptr);
  ASSERT_TRUE(glyphs->TextLayerPending);
  auto* glyph =
      dynamic_cast<TBitmapLayer*>(glyphs->ImgView321->Layers()->Items(glyphs->ImgView321->Layers()->Count() - 1));
  ASSERT_NE(glyph, nullptr);
  ASSERT_EQ(glyph->ObjectKind, 12);
  ASSERT_TRUE(glyph->Selected());
  for (const int32_t position : {40, 200}) {
    intensity.setValue(position);
    EXPECT_EQ(glyph->Opacity(), position);
  }
}

// "Object is Hollow" draws the floating text of variants 0 (plain) and 1 (round) again, hollow;
// the other variants keep their picture as it is.
TEST_F(TextPanel, HollowRedrawsTheFloatingTextOfTheFirstTwoVariantsOnly) {
  for (const int32_t variant : {0, 1, 2}) {
    SCOPED_TRACE(variant);
    TChildForm* doc = OutlinedDocument(variant);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(TypeText("HOLLOW"));
    TBitmapLayer* text = doc->FloatingLayer;
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(doc->TextLayerPending);
    const std::vector<TColor32> solid = Pixels(*text);
    form->RadioButton2Click();
    ASSERT_EQ(doc->FloatingLayer, text);
    if (variant == 0) {
      EXPECT_TRUE(text->Bitmap()->Hollow);
      EXPECT_NE(Pixels(*text), solid);
      EXPECT_TRUE(HasInk(*text));
    } else if (variant == 1) {
      // The round text is drawn again: its ground no longer takes the area colour.
      EXPECT_TRUE(text->Bitmap()->Hollow);
      EXPECT_NE(Pixels(*text), solid);
    } else {
      EXPECT_EQ(Pixels(*text), solid);
    }
    form->RadioButton1Click();
    delete doc;
  }
}

// Drawn again, the floating text takes the drawing style's gradient and pattern settings (angle,
// style, centre, both flags and the pattern file) only while the edit view's bitmap has a pattern
// bitmap; without one it keeps its own.
TEST_F(TextPanel, TheRedrawnTextTakesTheDrawingStyleOnlyOverAPatternBitmap) {
  struct Style {
    int32_t angle, style;
    TPoint centre;
    bool gradient, pattern;
    std::string file;
    bool operator==(const Style&) const = default;
  };
  auto styleOf = [](const TBitmap32& b) {
    return Style{b.GradientAngle, b.GradientStyle, b.GradientCenter, b.UseGradient, b.UsePattern, b.PatternFile};
  };
  for (const bool withPattern : {false, true}) {
    SCOPED_TRACE(withPattern);
    TChildForm* doc = OutlinedDocument(0);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(TypeText("STYLE"));
    ASSERT_TRUE(doc->TextLayerPending);
    TBitmap32& text = *doc->FloatingLayer->Bitmap();
    text.GradientAngle = 0, text.GradientStyle = 0, text.GradientCenter = {55, 50};
    text.UseGradient = text.UsePattern = false;
    text.SetPatternFile("");
    const Style own = styleOf(text);
    TBitmap32& view = *doc->ImgView321->Bitmap();
    view.GradientAngle = 30, view.GradientStyle = 2, view.GradientCenter = {10, 90};
    view.UseGradient = view.UsePattern = true;
    view.PatternFile = env / "no such pattern.bmp";
    if (withPattern) {
      view.PatternBitmap = std::make_unique<TBitmap32>();
      view.PatternBitmap->SetSize(4, 4);
    } else {
      view.PatternBitmap.reset();
    }
    const Style drawing = styleOf(view);
    form->RadioButton2Click();
    ASSERT_EQ(doc->FloatingLayer->Bitmap(), &text);
    EXPECT_TRUE(text.Hollow);
    EXPECT_TRUE(styleOf(text) == (withPattern ? drawing : own));
    EXPECT_TRUE(HasInk(*doc->FloatingLayer));
    form->RadioButton1Click();
    EXPECT_FALSE(text.Hollow);
    EXPECT_TRUE(styleOf(text) == (withPattern ? drawing : own));
    delete doc;
  }
}

// "Object is Hollow" and "Object is Solid" draw a selected round text object again along its
// circle in its own colours: hollow, the ground around the letters is clear; solid, it takes the
// object's second colour. An object that is not selected keeps its picture.
TEST_F(TextPanel, SolidAndHollowDrawTheSelectedRoundTextAgain) {
  TChildForm* doc = NewDocument(120, 90, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  TBitmapLayer* rounded = Object(*doc, 16, "ROUND");
  TBitmapLayer* other = Object(*doc, 16, "ROUND", false);
  const std::vector<TColor32> otherBefore = Pixels(*other);
  auto inkOfFirstColour = [&] {
    for (TColor32 c : Pixels(*rounded))
      if ((c >> 24) > 0x80 && (c & 0xFFFFFFu) == (rounded->Color1 & 0xFFFFFFu)) return true;
    return false;
  };
  const TPoint corners[] = {{0, 0}, {59, 0}, {0, 59}, {59, 59}};
  form->RadioButton2Click();
  EXPECT_TRUE(rounded->Bitmap()->Hollow);
  for (const TPoint p : corners) EXPECT_EQ(rounded->Bitmap()->GetPixel(p.X, p.Y) >> 24, 0u) << p.X << "," << p.Y;
  EXPECT_TRUE(inkOfFirstColour());
  form->RadioButton1Click();
  EXPECT_FALSE(rounded->Bitmap()->Hollow);
  for (const TPoint p : corners) EXPECT_EQ(rounded->Bitmap()->GetPixel(p.X, p.Y), rounded->Color2) << p.X << "," << p.Y;
  EXPECT_TRUE(inkOfFirstColour());
  EXPECT_EQ(Pixels(*other), otherBefore);
}

TEST_F(TextPanel, OnTheObjectsTabTheSelectedTextObjectsTakeTheText) {
  TChildForm* doc = NewDocument(120, 90, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  TBitmapLayer* plain = Object(*doc, 15, "old");
  TBitmapLayer* shape = Object(*doc, 2, "");
  TBitmapLayer* other = Object(*doc, 15, "not selected", false);
  TBitmapLayer* rounded = Object(*doc, 16, "last");
  const std::vector<TColor32> shapeBefore = Pixels(*shape), otherBefore = Pixels(*other);
  ASSERT_TRUE(EditText([](TLabelForm& f) {
    // The last selected text object fills the dialog; a rounded one locks its style.
    EXPECT_EQ(f.TypedText(), "last");
    EXPECT_FALSE(f.ComboBox1->isEnabled());
    EXPECT_FALSE(f.SpeedButton6->isEnabled());
    EXPECT_FALSE(f.SpinEdit6->isVisibleTo(&f));
    f.Memo1->setPlainText("New");
    return 1;
  }));
  EXPECT_EQ(plain->Text, "New");
  EXPECT_EQ(rounded->Text, "New");
  EXPECT_EQ(other->Text, "not selected");
  EXPECT_EQ(Pixels(*other), otherBefore);
  EXPECT_EQ(Pixels(*shape), shapeBefore);
  EXPECT_TRUE(HasInk(*plain));
  ASSERT_TRUE(plain->BaseBitmap);
  EXPECT_EQ(Pixels(*plain), std::vector<TColor32>(
                                plain->BaseBitmap->Bits(),
                                plain->BaseBitmap->Bits() + plain->BaseBitmap->Width() * plain->BaseBitmap->Height()));
  EXPECT_EQ(plain->Location().Right - plain->Location().Left, float(plain->Bitmap()->Width()));
}

TEST_F(TextPanel, RadiusAndAngleRedrawTheFloatingTextAndTheRoundedObjectsOnly) {
  TChildForm* doc = OutlinedDocument(1);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(TypeText("Around"));
  TBitmapLayer* text = doc->FloatingLayer;
  ASSERT_NE(text, nullptr);
  TBitmapLayer* rounded = Object(*doc, 16, "Circle");
  TBitmapLayer* plain = Object(*doc, 15, "Plain");
  TBitmapLayer* shape = Object(*doc, 2, "");
  TBitmapLayer* unselected = Object(*doc, 16, "Off", false);
  const std::vector<TColor32> roundedBefore = Pixels(*rounded), plainBefore = Pixels(*plain),
                              shapeBefore = Pixels(*shape), offBefore = Pixels(*unselected);
  const std::vector<TColor32> textBefore = Pixels(*text);

  form->SpinEdit9Change(60, 45);
  EXPECT_EQ(rounded->RadiusPercent, 60);
  EXPECT_EQ(rounded->TextAngle, 45);
  EXPECT_NE(Pixels(*rounded), roundedBefore);
  EXPECT_TRUE(HasInk(*rounded));
  EXPECT_NE(Pixels(*text), textBefore);
  EXPECT_EQ(Pixels(*plain), plainBefore);
  EXPECT_EQ(Pixels(*shape), shapeBefore);
  EXPECT_EQ(Pixels(*unselected), offBefore);
  EXPECT_EQ(unselected->RadiusPercent, 30);
  EXPECT_EQ(form->PaintingHost()->Options().TextRadius, 60);
  EXPECT_EQ(form->PaintingHost()->Options().TextAngle, 45);

  // Another angle draws them again, differently.
  const std::vector<TColor32> roundedAt45 = Pixels(*rounded), textAt45 = Pixels(*text);
  form->SpinEdit9Change(60, 180);
  EXPECT_NE(Pixels(*rounded), roundedAt45);
  EXPECT_NE(Pixels(*text), textAt45);
}

// Rounded text as a person sets it on the panel: the letters stay inside the layer whatever the
// radius and angle, the area colour fills the rest.
TEST_F(TextPanel, RoundedTextKeepsItsLettersInsideAtEveryRadiusAndAngleOfThePanel) {
  TChildForm* doc = OutlinedDocument(1);
  ASSERT_NE(doc, nullptr);
  doc->LeftColor = 0x0000FF;  // red text
  doc->RightColor = 0xFFFFFF;
  ASSERT_TRUE(TypeText("HELLO"));
  TBitmapLayer* text = doc->FloatingLayer;
  ASSERT_NE(text, nullptr);
  doc->UpdateToolState();
  form->UpdateCommandStates();
  TObjectPanels& panels = *form->ObjectPanels;
  EXPECT_TRUE(panels.circletextpanel->isVisibleTo(form.get()));
  EXPECT_TRUE(panels.fontpanel->isVisibleTo(form.get()));
  EXPECT_FALSE(panels.OvcFourWaySpinner5->isVisibleTo(form.get()));  // normal text only
  EXPECT_EQ(panels.SpinEdit9->value(), 35);
  EXPECT_EQ(panels.SpinEdit10->value(), 0);
  const auto letterPixels = [&] {
    int count = 0;
    for (TColor32 c : Pixels(*text)) count += (c & 0xFFFFFFu) == 0xFF0000u && (c >> 24) >= 128;
    return count;
  };
  EXPECT_GT(letterPixels(), 40) << "radius 35";
  struct Case {
    int radius, angle;
  };
  for (const Case c : {Case{100, 0}, Case{100, 180}, Case{200, 90}, Case{60, -45}, Case{10, 0}}) {
    panels.SpinEdit9->setValue(c.radius);
    panels.SpinEdit10->setValue(c.angle);
    EXPECT_EQ(form->PaintingHost()->Options().TextRadius, c.radius);
    EXPECT_EQ(form->PaintingHost()->Options().TextAngle, c.angle);
    EXPECT_GT(letterPixels(), 40) << c.radius << " " << c.angle;
  }
  // A radius typed into the box, key by key where the keyboard is, applies whole.
  form->show();
  QApplication::setActiveWindow(form.get());
  panels.SpinEdit9->setFocus();
  ASSERT_TRUE(testing_tools::WaitUntil([&] { return QApplication::focusWidget() == panels.SpinEdit9; }));
  panels.SpinEdit9->selectAll();
  for (const int key : {Qt::Key_1, Qt::Key_2, Qt::Key_0, Qt::Key_Return}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? QString() : QString(QChar(key)));
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &release);
  }
  EXPECT_EQ(form->PaintingHost()->Options().TextRadius, 120);
  EXPECT_EQ(doc->TypedText, "HELLO");
  EXPECT_GT(letterPixels(), 40);
}

TEST_F(TextPanel, TheExtrusionSpinnerTurnsTheSelectedObjectsAndRedrawsOnlyTexts) {
  TChildForm* doc = NewDocument(120, 90, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  TBitmapLayer* text = Object(*doc, 15, "Ab");
  text->Bitmap()->TextExtrude = true;
  text->Bitmap()->TextExtrudeDepth = 6;
  TBitmapLayer* shape = Object(*doc, 2, "");
  TBitmapLayer* off = Object(*doc, 15, "off", false);
  const std::vector<TColor32> shapeBefore = Pixels(*shape), offBefore = Pixels(*off);
  const TPoint offDir = off->Bitmap()->TextExtrudeDir;
  struct Case {
    TExtrudeArrow arrow;
    TPoint dir;
  } cases[] = {{TExtrudeArrow::Up, {1, 1}},
               {TExtrudeArrow::Down, {-1, -1}},
               {TExtrudeArrow::Left, {1, -1}},
               {TExtrudeArrow::Right, {-1, 1}}};
  std::vector<std::vector<TColor32>> drawn;
  // The bar's arrow buttons, in the order of the cases.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    ASSERT_EQ(int(c.arrow), int(i));
    form->ObjectPanels->ExtrudeArrows[i]->click();
    EXPECT_EQ(text->Bitmap()->TextExtrudeDir, c.dir);
    EXPECT_EQ(shape->Bitmap()->TextExtrudeDir, c.dir);
    EXPECT_EQ(text->Text, "Ab");
    EXPECT_TRUE(HasInk(*text));
    drawn.push_back(Pixels(*text));
  }
  // The text was drawn anew each time; the shape kept its picture.
  EXPECT_NE(drawn[0], drawn[1]);
  EXPECT_NE(drawn[2], drawn[3]);
  EXPECT_EQ(Pixels(*shape), shapeBefore);
  EXPECT_EQ(Pixels(*off), offBefore);
  EXPECT_EQ(off->Bitmap()->TextExtrudeDir, offDir);
}

// A text object on a circle stays on its circle when the spinner draws it again: its box is the
// circle's, not that of the letters in a line, and its letters are where they were.
TEST_F(TextPanel, TheExtrusionSpinnerKeepsARoundedTextObjectOnItsCircle) {
  TChildForm* doc = NewDocument(200, 160, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  TBitmapLayer* rounded = Object(*doc, 16, "ROUND AND ROUND");
  form->SpinEdit9Change(60, 0);
  ASSERT_TRUE(HasInk(*rounded));
  const int32_t w = rounded->Bitmap()->Width(), h = rounded->Bitmap()->Height();
  ASSERT_GT(h, 60);  // the circle's height, well above one line of letters
  const std::vector<TColor32> onCircle = Pixels(*rounded);
  for (QToolButton* arrow : form->ObjectPanels->ExtrudeArrows) {
    arrow->click();
    EXPECT_EQ(rounded->Bitmap()->Width(), w);
    EXPECT_EQ(rounded->Bitmap()->Height(), h);
    EXPECT_EQ(Pixels(*rounded), onCircle);
  }
}

TEST_F(TextPanel, TheExtrusionSpinnerRedrawsTheNormalFloatingText) {
  TChildForm* doc = OutlinedDocument(0);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(EditText([](TLabelForm& f) {
    f.Memo1->setPlainText("Deep");
    f.SRCheckBox1->setChecked(true);
    f.SpinEdit6->setValue(5);
    return 1;
  }));
  TBitmapLayer* text = doc->FloatingLayer;
  ASSERT_NE(text, nullptr);
  form->OvcFourWaySpinner5Click(TExtrudeArrow::Up);
  EXPECT_EQ(text->Bitmap()->TextExtrudeDir, (TPoint{1, 1}));
  const std::vector<TColor32> up = Pixels(*text);
  form->OvcFourWaySpinner5Click(TExtrudeArrow::Down);
  EXPECT_EQ(text->Bitmap()->TextExtrudeDir, (TPoint{-1, -1}));
  EXPECT_NE(Pixels(*text), up);
}

TEST_F(TextPanel, TheExtrusionSpinnerKeepsTheFloatingTextsBoxFittedToItsLine) {
  // Turned by the spinner, a normal floating text is fitted to its line and extrusion exactly as
  // when the dialog draws it in that direction (not to the box of a text on a circle).
  TChildForm* doc = OutlinedDocument(0);
  ASSERT_NE(doc, nullptr);
  auto deep = [](TLabelForm& f) {
    f.Memo1->setPlainText("Deep");
    f.SRCheckBox1->setChecked(true);
    f.SpinEdit6->setValue(5);
    return 1;
  };
  ASSERT_TRUE(EditText(deep));
  TBitmapLayer* text = doc->FloatingLayer;
  ASSERT_NE(text, nullptr);
  for (const TExtrudeArrow arrow : {TExtrudeArrow::Up, TExtrudeArrow::Left}) {
    form->OvcFourWaySpinner5Click(arrow);
    const TFloatRect turned = text->Location();
    const int32_t w = text->Bitmap()->Width(), h = text->Bitmap()->Height();
    ASSERT_TRUE(EditText(deep));
    ASSERT_EQ(doc->FloatingLayer, text);
    EXPECT_EQ(w, text->Bitmap()->Width());
    EXPECT_EQ(h, text->Bitmap()->Height());
    EXPECT_EQ(turned.Right - turned.Left, text->Location().Right - text->Location().Left);
  }
}

TEST_F(TextPanel, AFontChosenInTheDialogGoesToTheTexts) {
  TChildForm* doc = OutlinedDocument(0);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(TypeText("Size"));
  TBitmapLayer* text = doc->FloatingLayer;
  ASSERT_NE(text, nullptr);
  const int32_t smallHeight = text->Bitmap()->Height();
  std::string startName;
  form->FontDialog = [&](TCanvasFont& font) {
    startName = font.Name;
    font.Size = 40;
    return true;
  };
  ASSERT_TRUE(EditText([](TLabelForm& f) {
    f.TextTool->click();
    return 2;
  }));
  EXPECT_EQ(startName, form->TMainSettings::FontName);
  EXPECT_EQ(form->TMainSettings::FontSize, 40);
  EXPECT_EQ(form->PaintingHost()->Options().Font.Size, 40);
  const int32_t bigHeight = text->Bitmap()->Height();
  EXPECT_GT(bigHeight, smallHeight);

  // The text panel's own font button does the same; Cancel changes nothing.
  form->FontDialog = [](TCanvasFont& font) {
    font.Size = 12;
    font.Style = fsBold;
    return true;
  };
  form->ObjectPanels->FontStyleButton->click();
  EXPECT_EQ(form->TMainSettings::FontSize, 12);
  // The "ABC" sample beside the button shows the font's face and style.
  EXPECT_TRUE(form->ObjectPanels->FontStylePanel->font().bold());
  EXPECT_EQ(form->ObjectPanels->FontStylePanel->font().family().toStdString(), form->TMainSettings::FontName);
  EXPECT_LT(text->Bitmap()->Height(), bigHeight);
  const int32_t height12 = text->Bitmap()->Height();
  form->FontDialog = [](TCanvasFont& font) {
    font.Size = 60;
    return false;
  };
  form->ObjectPanels->FontStyleButton->click();
  EXPECT_EQ(form->TMainSettings::FontSize, 12);
  EXPECT_EQ(text->Bitmap()->Height(), height12);
}

TEST_F(TextPanel, OffTheObjectsTabTheExtrusionSpinnerRedrawsOnlyAFloatingTextOfTheFirstVariant) {
  // A text on a circle keeps its picture when the direction changes.
  TChildForm* doc = OutlinedDocument(1);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(TypeText("Around"));
  TBitmapLayer* text = doc->FloatingLayer;
  ASSERT_NE(text, nullptr);
  const std::vector<TColor32> before = Pixels(*text);
  const TFloatRect at = text->Location();
  for (const TExtrudeArrow arrow : {TExtrudeArrow::Down, TExtrudeArrow::Left}) {
    form->OvcFourWaySpinner5Click(arrow);
    EXPECT_EQ(Pixels(*text), before);
    EXPECT_EQ(text->Location().Right - text->Location().Left, at.Right - at.Left);
  }
  // With the first variant and no floating text there is nothing to draw again.
  TChildForm* bare = NewDocument(80, 60, 1);
  ASSERT_NE(bare, nullptr);
  form->DocumentHost()->SetToolButtonTag(tiText, 0);
  const std::vector<TColor32> background = Pixels(*bare->ImageLayer(0));
  form->OvcFourWaySpinner5Click(TExtrudeArrow::Right);
  EXPECT_EQ(bare->FloatingLayer, nullptr);
  EXPECT_EQ(Pixels(*bare->ImageLayer(0)), background);
}

// The dialog opens on the selected text object's style: its extrusion depth within the box's
// range 1 to 255, its smoothing within the list's five entries.
TEST_F(TextPanel, TheDialogShowsTheTextObjectsDepthAndSmoothingWithinTheirRanges) {
  TChildForm* doc = NewDocument(120, 90, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  TBitmapLayer* text = Object(*doc, 15, "Ab");
  struct Case {
    int32_t depth, shownDepth, smoothing, shownSmoothing;
  };
  const Case cases[] = {{0, 1, -1, 0},    {1, 1, 0, 0},     {2, 2, 1, 1},    {20, 20, 3, 3},
                        {254, 254, 4, 4}, {255, 255, 4, 4}, {256, 255, 5, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    text->Bitmap()->TextExtrudeDepth = c.depth;
    text->Bitmap()->TextAntiAlias = c.smoothing;
    int32_t depth = -1, smoothing = -1;
    ASSERT_TRUE(EditText([&](TLabelForm& f) {
      depth = f.SpinEdit6->value();
      smoothing = f.ComboBox1->currentIndex();
      return 2;
    }));
    EXPECT_EQ(depth, c.shownDepth);
    EXPECT_EQ(smoothing, c.shownSmoothing);
  }
}

}  // namespace
}  // namespace brm
