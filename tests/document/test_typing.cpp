// Typing into a document: the selected text objects, the glyph objects of the "Polygon" variant
// (through a converter double where a case needs a given outline), the floating text layer, the
// sizing routines and the keys that reach the selection commands.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <algorithm>

#include "document/text_typing.h"
#include "painting_fixture.h"
#include "raster/text_render.h"

namespace brm {
namespace {

using testing_tools::PaintDoc;

// Outlines of its own: `contours` squares of `segments` segments each, 360 units wide; no outline
// for a blank or for "Z".
class TypingConverterDouble : public TTTFToVectorConverter {
 public:
  int32_t contours = 1, segments = 4;
  std::unique_ptr<TStrokeCollection> CharacterOutline(uint32_t code) override {
    if (code == ' ' || code == 'Z') return nullptr;
    auto o = std::make_unique<TStrokeCollection>();
    for (int32_t c = 0; c < contours; ++c)
      for (int32_t s = 0; s < segments; ++s) {
        const int32_t x = s % 2 ? 360 : 0, y = s / 2 % 2 ? 360 : 0;
        o->Add({c, x, y, 360 - x, y});
      }
    return o;
  }
};

struct TypingDoc : PaintDoc {
  TypingConverterDouble converter;
  TypingDoc() : PaintDoc(200, 100) {
    painting.O.Font.Name = "DejaVu Sans";
    painting.O.Font.Size = 12;
    painting.O.TextRadius = 60;
    painting.O.TextAngle = 0;
    painting.Converter = &converter;
  }
  TBitmapLayer* TextObject(int32_t kind, const std::string& text, bool selected = true) {
    auto* l = new TBitmapLayer(form->ImgView321->Layers());
    l->ObjectKind = kind;
    l->OwnTab = l->CurrentTab = tabObjects;
    l->Text = text;
    l->Bitmap()->SetSize(10, 10);
    l->Bitmap()->Font().SetName("DejaVu Sans");
    l->Bitmap()->Font().SetSize(12);
    l->SetLocation({5, 5, 15, 15});
    l->SetSelected(selected);
    return l;
  }
  // A floating text layer on the Image tab awaiting keys in the text tool's variant.
  TBitmapLayer* FloatingText(int32_t variant) {
    host.Tags[tiText] = variant;
    auto* l = new TBitmapLayer(form->ImgView321->Layers());
    l->Bitmap()->SetSize(30, 20);
    l->SetLocation({20, 10, 50, 30});
    form->FloatingLayer = l;
    form->TextLayerPending = true;
    form->TypedText.clear();
    return l;
  }
  int32_t LayerCount() const { return form->ImgView321->Layers()->Count(); }
  static TSize BoxOf(const TBitmapLayer& l) {
    const TFloatRect r = l.Location();
    return {int32_t(r.Right - r.Left), int32_t(r.Bottom - r.Top)};
  }
  void Type(const std::string& keys) {
    for (char k : keys) form->FormKeyPress(uint8_t(k));
  }
};

TEST(Typing, EachSelectedTextObjectOfTheTabTakesTheKey) {
  TypingDoc d;
  d.form->SetTabIndex(tabObjects);
  TBitmapLayer* a = d.TextObject(15, "ab");
  TBitmapLayer* b = d.TextObject(15, "xyz");
  TBitmapLayer* unselected = d.TextObject(15, "no", false);
  // A key event of the window reaches the same handler.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c");
  QCoreApplication::sendEvent(d.form.get(), &key);
  EXPECT_EQ(a->Text, "abc");
  EXPECT_EQ(b->Text, "xyzc");
  EXPECT_EQ(unselected->Text, "no");
  TBitmap32 probe;
  probe.Font().SetName("DejaVu Sans");
  probe.Font().SetSize(12);
  EXPECT_EQ(TypingDoc::BoxOf(*a).cx, probe.TextWidth("abc "));
  EXPECT_EQ(TypingDoc::BoxOf(*b).cx, probe.TextWidth("xyzc "));
  ASSERT_NE(a->BaseBitmap, nullptr);
  EXPECT_EQ(a->BaseBitmap->Width(), a->Bitmap()->Width());
}

// A key taken by a selected text object goes nowhere else: with the "Polygon" variant of the text
// tool on the Objects tab it makes no glyph object and moves the glyph position on by nothing.
TEST(Typing, AKeyTakenByATextObjectMakesNoGlyph) {
  TypingDoc d;
  d.form->SetTabIndex(tabObjects);
  d.host.Tags[tiText] = 2;
  d.form->TextAdvance = 0;
  TBitmapLayer* text = d.TextObject(15, "ab");
  const int32_t before = d.LayerCount();
  d.Type("A ");
  EXPECT_EQ(text->Text, "abA ");
  EXPECT_EQ(d.LayerCount(), before);
  EXPECT_EQ(d.form->TextAdvance, 0);
  // Without a selected text object the same keys make a glyph and move on.
  text->SetSelected(false);
  d.Type("A ");
  EXPECT_EQ(d.LayerCount(), before + 1);
  EXPECT_GT(d.form->TextAdvance, 0);
}

TEST(Typing, EnterAndEscInATextObjectAreCharactersOfItsText) {
  TypingDoc d;
  d.form->SetTabIndex(tabObjects);
  TBitmapLayer* t = d.TextObject(15, "ab");
  d.form->FormKeyPress('c');
  const int32_t oneLine = TypingDoc::BoxOf(*t).cy;
  d.form->FormKeyPress(13);
  EXPECT_EQ(t->Text, "abc\r");
  // A text ending in a carriage return is one line taller.
  EXPECT_EQ(TypingDoc::BoxOf(*t).cy, 2 * oneLine);
  d.form->FormKeyPress(27);
  EXPECT_EQ(t->Text, "abc\r\x1b");
  EXPECT_TRUE(d.host.Commands.empty());
}

// Key events of the window type into a text object: characters beyond the first two UTF-8 byte
// lengths keep all their bytes, the keypad Enter and Esc type their control characters, Backspace
// takes one whole character off, and a key with Ctrl types nothing.
TEST(Typing, KeyEventsTypeWholeCharactersIntoATextObject) {
  TypingDoc d;
  d.form->SetTabIndex(tabObjects);
  TBitmapLayer* t = d.TextObject(15, "a");
  auto send = [&](int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(d.form.get(), &e);
  };
  send(Qt::Key_unknown, QString::fromUtf8("\xE2\x82\xAC"));      // U+20AC, three bytes
  send(Qt::Key_unknown, QString::fromUtf8("\xF0\x9F\x98\x80"));  // U+1F600, four bytes
  send(Qt::Key_X, "x", Qt::ControlModifier);
  EXPECT_EQ(t->Text, "a\xE2\x82\xAC\xF0\x9F\x98\x80");
  send(Qt::Key_Enter, "");
  send(Qt::Key_Escape, "");
  EXPECT_EQ(t->Text, "a\xE2\x82\xAC\xF0\x9F\x98\x80\r\x1b");
  const std::vector<std::string> after = {"a\xE2\x82\xAC\xF0\x9F\x98\x80\r", "a\xE2\x82\xAC\xF0\x9F\x98\x80",
                                          "a\xE2\x82\xAC", "a", ""};
  for (const std::string& want : after) {
    send(Qt::Key_Backspace, "");
    EXPECT_EQ(t->Text, want);
  }
}

// A typed character is appended in UTF-8: one byte below U+0080, two below U+0800, three below
// U+10000 and four above, each length checked at both of its ends.
TEST(Typing, ACharacterIsAppendedInUtf8AtEveryLengthBoundary) {
  struct Case {
    uint32_t code;
    const char* bytes;
  };
  const Case cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x3A9, "\xCE\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    std::string text = "ab";
    AppendCharacter(text, c.code);
    EXPECT_EQ(text, std::string("ab") + c.bytes) << std::hex << c.code;
    // Backspace takes the whole character off again.
    RemoveLastCharacter(text);
    EXPECT_EQ(text, "ab") << std::hex << c.code;
  }
}

TEST(Typing, BackspaceOnAnEmptyTextKeepsItEmpty) {
  TypingDoc d;
  d.form->SetTabIndex(tabObjects);
  TBitmapLayer* plain = d.TextObject(15, "");
  TBitmapLayer* round = d.TextObject(16, "");
  d.form->FormKeyPress(8);
  EXPECT_EQ(plain->Text, "");
  EXPECT_EQ(round->Text, "");
  EXPECT_EQ(TypingDoc::BoxOf(*plain), (TSize{0, 0}));
  TBitmap32 probe;
  probe.Font().SetName("DejaVu Sans");
  probe.Font().SetSize(12);
  const TSize circle = TextCircleMeasure(probe, 60, 0, 0xFF000000u, 0xFFFFFFFFu);
  EXPECT_GT(circle.cx, 60);
  EXPECT_EQ(TypingDoc::BoxOf(*round), circle);
  // Backspace removes one whole character, never part of one.
  d.form->FormKeyPress(0xE9);
  EXPECT_EQ(plain->Text, "\xC3\xA9");
  d.form->FormKeyPress(8);
  EXPECT_EQ(plain->Text, "");
}

// Fitting the text layer touches a floating text only: a floating cut-out (a pasted or selected
// piece of picture) keeps its pixels and its box, and a pending text whose layer is gone leaves
// nothing to fit.
TEST(Typing, FittingTheTextLeavesAFloatingCutOutAndAMissingLayerAlone) {
  {
    TypingDoc d;
    auto* piece = new TBitmapLayer(d.form->ImgView321->Layers());
    piece->Bitmap()->SetSize(30, 20);
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 30; ++x) piece->Bitmap()->SetPixel(x, y, 0xFF000000u | uint32_t(x * 8 + y));
    piece->SetLocation({20, 10, 50, 30});
    d.form->FloatingLayer = piece;
    d.form->TextLayerPending = false;
    d.form->TypedText = "Hello";
    const std::vector<TColor32> before = testing_tools::Pixels(*piece->Bitmap());
    d.form->RenderTextLayer();
    EXPECT_EQ(piece->Location(), (TFloatRect{20, 10, 50, 30}));
    EXPECT_EQ(testing_tools::Pixels(*piece->Bitmap()), before);
  }
  {
    TypingDoc d;
    d.form->FloatingLayer = nullptr;
    d.form->TextLayerPending = true;
    d.form->TypedText = "Hello";
    const int32_t layers = d.LayerCount();
    d.form->RenderTextLayer();
    EXPECT_EQ(d.form->FloatingLayer, nullptr);
    EXPECT_EQ(d.LayerCount(), layers);
  }
}

TEST(Typing, SizingAnEmptyTextLayerAndAnEmptyTextObject) {
  TypingDoc d;
  TBitmapLayer* layer = d.FloatingText(0);
  d.form->RenderTextLayer();
  TBitmap32& b = *layer->Bitmap();
  EXPECT_EQ(TypingDoc::BoxOf(*layer), (TSize{b.TextWidth(" "), b.TextHeight("Mg")}));
  EXPECT_EQ(b.Font().Name(), "DejaVu Sans");
  TBitmap32 object;
  object.Font().SetName("DejaVu Sans");
  TRect r{7, 9, 50, 50};
  d.form->MeasureText(object, "", r, 15);
  EXPECT_EQ(r, (TRect{7, 9, 7, 9}));
  d.form->MeasureText(object, "ab\rcd\r", r, 15);
  EXPECT_EQ(r.Bottom - r.Top, 3 * object.TextHeight("ab"));
  EXPECT_EQ(r.Right - r.Left, std::max(object.TextWidth("ab\r "), object.TextWidth("cd\r ")));
}

TEST(Typing, TypingIntoTheFloatingTextLayerDrawsIt) {
  TypingDoc d;
  TBitmapLayer* layer = d.FloatingText(0);
  d.Type("Hi");
  EXPECT_EQ(d.form->TypedText, "Hi");
  bool ink = false;
  const TBitmap32& b = *layer->Bitmap();
  for (int32_t i = 0; i < b.Width() * b.Height(); ++i) ink |= (b.Bits()[i] >> 24) != 0;
  EXPECT_TRUE(ink);
  const int32_t wide = TypingDoc::BoxOf(*layer).cx;
  d.form->FormKeyPress(8);
  EXPECT_EQ(d.form->TypedText, "H");
  EXPECT_LT(TypingDoc::BoxOf(*layer).cx, wide);
  d.form->FormKeyPress(27);  // Esc deletes a character here
  EXPECT_EQ(d.form->TypedText, "");
  EXPECT_TRUE(d.host.Commands.empty());
}

// Drawing the floating text again (after a colour or font change) sizes its layer by the text
// tool's variant: one line of the text for plain text, the trial circle for rounded text.
TEST(Typing, DrawingTheFloatingTextAgainSizesItByTheVariant) {
  TBitmap32 probe;
  probe.Font().SetName("DejaVu Sans");
  probe.Font().SetSize(12);
  const TSize line{probe.TextWidth("Hello "), probe.TextHeight("Hello")};
  const TSize circle = TextCircleMeasure(probe, 60, 0, 0xFF000000u, 0xFFFFFFFFu);
  ASSERT_NE(line, circle);
  for (const int32_t variant : {0, 1}) {
    SCOPED_TRACE(variant);
    TypingDoc d;
    TBitmapLayer* layer = d.FloatingText(variant);
    d.form->TypedText = "Hello";
    DrawFloatingText(*d.form, *layer);
    EXPECT_EQ(TypingDoc::BoxOf(*layer), variant == 1 ? circle : line);
    EXPECT_EQ(layer->Location().Left, 20);
    EXPECT_EQ(layer->Location().Top, 10);
  }
}

TEST(Typing, RoundedTextFollowsRadiusAndAngleNotTheText) {
  TypingDoc d;
  TBitmapLayer* layer = d.FloatingText(1);
  d.Type("a");
  const TSize first = TypingDoc::BoxOf(*layer);
  d.Type("bcdefghij");
  EXPECT_EQ(TypingDoc::BoxOf(*layer), first);
  d.painting.O.TextRadius = 20;
  d.form->RenderTextLayer();
  EXPECT_LT(TypingDoc::BoxOf(*layer).cx, first.cx);
}

TEST(Typing, PolygonGlyphsAdvanceAndWrapAtTheRightEdge) {
  TypingDoc d;
  d.form->SetTabIndex(tabObjects);
  d.host.Tags[tiText] = 2;
  d.form->StartPoint = {10, 20};
  d.form->TextAdvance = 0;
  const int32_t before = d.LayerCount();
  d.form->FormKeyPress(' ');
  EXPECT_EQ(d.form->TextAdvance, 12);
  EXPECT_EQ(d.LayerCount(), before);
  EXPECT_TRUE(d.form->TextLayerPending);
  d.form->FormKeyPress('A');
  ASSERT_EQ(d.LayerCount(), before + 1);
  TBitmapLayer* glyph = d.TopObject();
  // k = round(500 / 36) = 14: 360 units are 25 pixels; y grows downwards from 3 S below the click.
  EXPECT_EQ(glyph->ObjectKind, 12);
  EXPECT_TRUE(glyph->Selected());
  EXPECT_EQ(glyph->OwnTab, tabObjects);
  EXPECT_EQ(glyph->Location(), (TFloatRect{22, 31, 47, 56}));
  EXPECT_EQ(glyph->PointCount, 4);
  EXPECT_EQ(glyph->StrokeCount, 1u);
  EXPECT_EQ(glyph->StrokeLengths[0], 4);
  EXPECT_EQ(glyph->Points[0], (TPoint{22, 56}));
  EXPECT_EQ(glyph->PointsF[2].X, 22.0);
  const int32_t blank = d.form->DrawBitmap()->TextWidth(" ");
  EXPECT_EQ(d.form->TextAdvance, 12 + blank + 25);
  // Backspace removes nothing; a glyph without an outline makes nothing and moves nothing.
  const int32_t advance = d.form->TextAdvance;
  d.form->FormKeyPress(8);
  d.form->FormKeyPress('Z');
  EXPECT_EQ(d.LayerCount(), before + 1);
  EXPECT_EQ(d.form->TextAdvance, advance);
  // Past the picture's right edge the next glyph starts again at the click's x, same baseline.
  bool wrapped = false;
  for (int32_t i = 0; i < 10 && !wrapped; ++i) {
    d.form->FormKeyPress('A');
    wrapped = d.form->TextAdvance == 0;
  }
  ASSERT_TRUE(wrapped);
  d.form->FormKeyPress('A');
  EXPECT_EQ(d.TopObject()->Location(), (TFloatRect{10, 31, 35, 56}));
}

TEST(Typing, AGlyphKeepsAtMost31StrokesAndAThousandPoints) {
  TypingDoc d;
  d.form->SetTabIndex(tabObjects);
  d.host.Tags[tiText] = 2;
  d.converter.contours = 40;
  d.converter.segments = 50;
  d.form->FormKeyPress('A');
  TBitmapLayer* glyph = d.TopObject();
  ASSERT_EQ(glyph->ObjectKind, 12);
  EXPECT_EQ(glyph->StrokeCount, 31u);
  int32_t sum = 0;
  for (uint32_t s = 0; s < glyph->StrokeCount; ++s) sum += glyph->StrokeLengths[s];
  EXPECT_EQ(sum, 1000);
  EXPECT_EQ(glyph->PointCount, 1000);
  // A size above 333 still gives a scale of at least 1.
  d.painting.O.Font.Size = 400;
  d.converter.contours = 1;
  d.converter.segments = 4;
  d.form->FormKeyPress('A');
  EXPECT_EQ(d.TopObject()->PointCount, 4);
}

TEST(Typing, PolygonTextOnTheImageTabMakesGlyphsOfThatTab) {
  TypingDoc d;
  d.FloatingText(2);
  d.Tool(tiPointer, 0);
  d.host.S.Intensity = 120;
  d.form->FormKeyPress('A');
  EXPECT_EQ(d.form->FloatingLayer, nullptr);
  TBitmapLayer* glyph = d.TopObject();
  ASSERT_EQ(glyph->ObjectKind, 12);
  EXPECT_FALSE(glyph->Selected());
  EXPECT_EQ(glyph->OwnTab, tabImage);
  EXPECT_EQ(glyph->Opacity(), 120);
  EXPECT_EQ(d.form->TypedText, "A");
}

TEST(Typing, PlusAndMinusChangeTheLineWidthOnlyWhileTypingWithoutALayer) {
  struct Case {
    bool pending, floating;
    int32_t width;
    char key;
    int32_t want;
  };
  const Case cases[] = {
      {true, false, 4, '+', 8}, {true, false, 4, '-', 2},  {true, false, 300, '+', 300},
      {true, false, 1, '-', 1}, {false, false, 4, '+', 4}, {true, true, 4, '+', 4},
  };
  for (const Case& c : cases) {
    TypingDoc d;
    d.host.S.LineWidth = c.width;
    if (c.floating) d.FloatingText(0);
    d.form->TextLayerPending = c.pending;
    d.form->FormKeyPress(uint8_t(c.key));
    EXPECT_EQ(d.host.S.LineWidth, c.want) << c.width << c.key;
    if (c.want != c.width) {
      EXPECT_EQ(d.host.LineWidthField, c.want);
      EXPECT_EQ(d.form->DrawBitmap()->linewidth(), c.want);
    }
  }
}

TEST(Typing, EnterAndEscReachTheSelectionCommandsWithoutPendingText) {
  struct Case {
    int32_t tab;
    uint32_t key;
    std::vector<std::string> commands;
  };
  const Case cases[] = {{tabImage, 27, {"Delete1"}},
                        {tabImage, 13, {"SpeedButton5"}},
                        {tabMask, 13, {"SpeedButton5"}},
                        {tabImage, 'a', {}},
                        {tabObjects, 13, {}},
                        {tabComposite, 27, {}}};
  for (const Case& c : cases) {
    TypingDoc d;
    d.form->SetTabIndex(c.tab);
    d.form->FormKeyPress(c.key);
    EXPECT_EQ(d.host.Commands, c.commands) << c.tab << " " << c.key;
  }
}

// The text style a typing step sets in a document and on its floating text layer.
struct TypingStyleState {
  std::string font = "DejaVu Sans";
  int32_t size = 12;
  uint8_t fontStyle = 0;
  TTextDir dir = mvLeft;
  bool outline = false, extrude = false, hollow = true;
  int32_t antiAlias = 0;
  TColor left = 0x00336699, right = 0x00CC8844;

  void Apply(TypingDoc& d, TBitmapLayer& layer) const {
    d.painting.O.Font.Name = font;
    d.painting.O.Font.Size = size;
    d.painting.O.Font.Style = fontStyle;
    d.painting.O.ObjectHollow = hollow;
    d.form->LeftColor = left;
    d.form->RightColor = right;
    TBitmap32& b = *layer.Bitmap();
    b.Settextdir(dir);
    b.TextOutline = outline;
    b.TextExtrude = extrude;
    b.TextExtrudeDir = {1, 2};
    b.TextExtrudeDepth = 3;
    b.TextAntiAlias = antiAlias;
  }
};

// Keys typed while the font, its size and style, the alignment, the outline, extrusion,
// smoothing and both colours change between them: after every key the layer holds exactly what a
// fresh layer draws for the same text and style with nothing remembered from earlier renderings.
TEST(Typing, EveryKeyDrawsWhatAFreshRenderingOfItsTextDraws) {
  struct Step {
    uint32_t key;
    const char* change;
    void (*set)(TypingStyleState&);
  };
  const Step steps[] = {
      {'W', "none", [](TypingStyleState&) {}},
      {'i', "none", [](TypingStyleState&) {}},
      {13, "new line", [](TypingStyleState&) {}},
      {'g', "size", [](TypingStyleState& s) { s.size = 15; }},
      {'h', "font", [](TypingStyleState& s) { s.font = "DejaVu Serif"; }},
      {13, "bold", [](TypingStyleState& s) { s.fontStyle = fsBold; }},
      {'k', "centred", [](TypingStyleState& s) { s.dir = mvCenter; }},
      {'l', "right", [](TypingStyleState& s) { s.dir = mvRight; }},
      {'m', "text colour", [](TypingStyleState& s) { s.left = 0x0000A0FF; }},
      {'n', "solid background", [](TypingStyleState& s) { s.hollow = false; }},
      {'o', "background colour", [](TypingStyleState& s) { s.right = 0x00205020; }},
      {'p', "outline", [](TypingStyleState& s) { s.outline = true; }},
      {'q', "extrusion", [](TypingStyleState& s) { s.extrude = true; }},
      {8, "backspace, plain", [](TypingStyleState& s) { s.outline = s.extrude = false; }},
      {'r', "smoothed", [](TypingStyleState& s) { s.antiAlias = 2; }},
      {'s', "smoothing colour", [](TypingStyleState& s) { s.left = 0x00FF0000; }},
      {'t', "back to the first style", [](TypingStyleState& s) { s = TypingStyleState{}; }},
  };
  TypingDoc typed;
  TBitmapLayer* layer = typed.FloatingText(0);
  TypingStyleState style;
  // Earlier text in the first style, so that its lines are remembered before anything changes.
  style.Apply(typed, *layer);
  typed.Type("Mg\rab\r");
  for (const Step& step : steps) {
    step.set(style);
    const std::string before = typed.form->TypedText;
    style.Apply(typed, *layer);
    typed.form->FormKeyPress(step.key);

    ClearTextLayoutCache();
    TypingDoc fresh;
    TBitmapLayer* reference = fresh.FloatingText(0);
    style.Apply(fresh, *reference);
    fresh.form->TypedText = before;
    fresh.form->FormKeyPress(step.key);

    ASSERT_EQ(typed.form->TypedText, fresh.form->TypedText) << step.change;
    const TBitmap32 &got = *layer->Bitmap(), &want = *reference->Bitmap();
    ASSERT_EQ(got.Width(), want.Width()) << step.change;
    ASSERT_EQ(got.Height(), want.Height()) << step.change;
    EXPECT_EQ(testing_tools::Pixels(got), testing_tools::Pixels(want)) << step.change;
    EXPECT_EQ(TypingDoc::BoxOf(*layer), TypingDoc::BoxOf(*reference)) << step.change;
  }
}

// A text object typed into after its colour and alignment change draws as a fresh one does.
TEST(Typing, ATextObjectKeyDrawsWhatAFreshRenderingDraws) {
  TypingDoc typed;
  typed.form->SetTabIndex(tabObjects);
  TBitmapLayer* object = typed.TextObject(15, "one\rtwo");
  typed.Type("x");
  object->Bitmap()->Settextdir(mvCenter);
  typed.form->LeftColor = 0x000000FF;
  typed.Type("y");

  ClearTextLayoutCache();
  TypingDoc fresh;
  fresh.form->SetTabIndex(tabObjects);
  TBitmapLayer* reference = fresh.TextObject(15, "one\rtwox");
  reference->Bitmap()->Settextdir(mvCenter);
  fresh.form->LeftColor = 0x000000FF;
  fresh.Type("y");
  ASSERT_EQ(object->Text, "one\rtwoxy");
  ASSERT_EQ(object->Bitmap()->Width(), reference->Bitmap()->Width());
  ASSERT_EQ(object->Bitmap()->Height(), reference->Bitmap()->Height());
  EXPECT_EQ(testing_tools::Pixels(*object->Bitmap()), testing_tools::Pixels(*reference->Bitmap()));
}

}  // namespace
}  // namespace brm
