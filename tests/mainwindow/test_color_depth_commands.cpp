// Picture > "Change Color Depth" and "Dithering Options" through the real main window: the
// dither choice reaching the quantiser, the six reductions on layered documents (colours,
// alpha, palettes, one undo for all layers), "16 Million Colors" and Set Palette's reach.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <set>

#include "codecs/color_quantize.h"
#include "commands/color_depth_commands.h"
#include "mainwindow/editor_window.h"
#include "mainwindow/layered_document_fixture.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/pen_panel.h"
#include "palettes/palette_editor.h"
#include "raster/palette.h"
#include "shared/controls/shape.h"

namespace brm {
namespace {

// Drives the colour depth and dithering commands through the main window's own menu actions and
// then checks the pixels they leave. A test makes a layered document, replaces the modal dialog
// hook if a palette editor will open, triggers an action by its object name, and reads back layer
// bitmaps, the depth label and its code, and the palettes. The pixel helpers split a bitmap into
// whole values, distinct colours and alphas, so each can be checked apart. The program palette is
// global and the commands write to it, so its entries are copied when the fixture is built and put
// back after the base teardown.
struct ColorDepthCommands : test::LayeredDocuments {
  std::vector<TPaletteEntry> savedPalette = ProgramPalette->palPalEntry;
  void TearDown() override {
    test::LayeredDocuments::TearDown();
    ProgramPalette->palPalEntry = savedPalette;
  }
  QAction* Item(const char* name) { return form->findChild<QAction*>(name); }
  // A failed ASSERT leaves this helper only, not the calling test, so an unknown name is reported
  // here and the test runs on.
  void Trigger(const char* name) {
    QAction* a = Item(name);
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
  }
};

// Takes a copy, so the result stays a snapshot of the bitmap when a later command rewrites it in
// place.
std::vector<TColor32> DepthPixels(const TBitmap32& b) { return {b.Bits(), b.Bits() + b.Width() * b.Height()}; }

// Drops the alpha byte and collects distinct colours. Pixels that are fully transparent count too,
// so the limits checked below hold for hidden colour as well.
std::set<uint32_t> DepthRgbValues(const TBitmap32& b) {
  std::set<uint32_t> out;
  for (const TColor32 c : DepthPixels(b)) out.insert(c & 0x00FFFFFFu);
  return out;
}

// Keeps one alpha per pixel in bitmap order, so comparing two results also catches alphas that
// moved.
std::vector<uint32_t> DepthAlphas(const TBitmap32& b) {
  std::vector<uint32_t> out;
  for (const TColor32 c : DepthPixels(b)) out.push_back(c >> 24);
  return out;
}

// A grey ramp with a colour cast: many colours, so every dither method leaves its own pattern.
void PaintDepthRamp(TBitmap32& b) {
  // Red runs from 0 to 255 across the width, which must be at least 2 because of the divisor. In a
  // 40 x 30 layer column 1 gets 255 / 39 = 6 and row 29 gets green 116, so all 1200 pixels differ.
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      b.SetPixel(x, y, 0xFF000000u | uint32_t(x * 255 / (b.Width() - 1)) << 16 | uint32_t(y * 4 & 255) << 8 | 90u);
}

TEST_F(ColorDepthCommands, TheMenusHoldTheItemsInTheirSubmenus) {
  struct Row {
    const char* name;
    const char* caption;
    const char* submenu;
  };
  for (const Row r :
       {Row{"N2Colors2", "2 Colors", "Change Color Depth"},
        Row{"N16WindowColors1", "16 Windows Colors", "Change Color Depth"},
        Row{"N16Colors2", "16 Optimized Colors", "Change Color Depth"},
        Row{"N16UserDefinedColors1", "16 User Defined Colors", "Change Color Depth"},
        Row{"N256Colors2", "256 Optimized Colors", "Change Color Depth"},
        Row{"N256UserDefinedColors1", "256 User Defined Colors", "Change Color Depth"},
        Row{"N16MillionColors1", "16 Million Colors", "Change Color Depth"},
        Row{"None1", "No Dithering", "Dithering Options"}, Row{"Median1", "Median", "Dithering Options"},
        Row{"RGB1", "RGB (color)", "Separate Color Channels"}, Row{"CMYKblackwhite1", "HSV", "Separate Color Channels"},
        Row{"CMYK2", "CMYK", "Combine Color Channels"}}) {
    SCOPED_TRACE(r.name);
    QAction* a = Item(r.name);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text().toStdString(), r.caption);
    bool found = false;
    // The submenu is picked by its caption and the item compared by pointer, so an action that
    // exists in the window but hangs under another submenu fails.
    for (QAction* top : form->Picture1->actions())
      if (top->menu() && top->text().toStdString() == r.submenu) found = top->menu()->actions().contains(a);
    EXPECT_TRUE(found);
  }
  // Median sits in the menu but hidden. The dither tests still reach it through its action.
  EXPECT_FALSE(Item("Median1")->isVisible());
  // Enabled states are compared after an explicit refresh, first with no document open and then
  // with one.
  form->UpdateCommandStates();
  EXPECT_FALSE(Item("ColorDepth1")->isEnabled());
  ASSERT_NE(NewDocument(8, 8, 1), nullptr);
  form->UpdateCommandStates();
  EXPECT_TRUE(Item("ColorDepth1")->isEnabled());
  EXPECT_TRUE(Item("DitherOptions1")->isEnabled());
}

// The flags each choice hands to the quantiser: the command's pixels equal the quantiser's own
// result with exactly those flags.
TEST_F(ColorDepthCommands, EachDitherChoiceReachesTheQuantiserWithItsFlags) {
  struct Case {
    const char* item;
    int32_t method;
    int flags;
  };
  // Collects the result of each method, so that equal results fall together and the number of
  // distinct patterns can be counted at the end.
  std::set<std::vector<TColor32>> patterns;
  for (const Case c : {Case{"None1", 0, 32}, Case{"Burkes1", 1, 34}, Case{"Bayer1", 2, 65}, Case{"Floyd1", 3, 68},
                       Case{"Median1", 4, 64}}) {
    SCOPED_TRACE(c.item);
    Trigger(c.item);
    EXPECT_EQ(form->Dithermethod, c.method);
    // The five choices are exclusive: checking one must clear the other four.
    for (const char* other : {"None1", "Burkes1", "Bayer1", "Floyd1", "Median1"})
      EXPECT_EQ(Item(other)->isChecked(), std::string(other) == c.item) << other;
    EXPECT_EQ(DitherFlags(form->DitherMethod()), c.flags);
    // A new document for each choice, so the reduction starts from the full ramp and not from the
    // last result.
    TChildForm* doc = NewDocument(40, 30, 1);
    ASSERT_NE(doc, nullptr);
    TBitmap32& layer = *doc->ImageLayer(0)->Bitmap();
    PaintDepthRamp(layer);
    // Must be taken before the command, which overwrites the layer. Both the quantiser and the
    // expansion below need the original pixels.
    const std::vector<TColor32> before = DepthPixels(layer);
    Trigger("N16Colors2");
    const TReducedImage expected = ReduceColors(before.data(), 40, 30, 16, c.flags);
    EXPECT_EQ(DepthPixels(layer), ExpandReduced(expected, before.data()));
    patterns.insert(DepthPixels(layer));
  }
  // Median and None share the nearest-colour mapping; the three dithers differ from it and each other.
  EXPECT_EQ(patterns.size(), 4u);
  // 7 lies outside the methods 0 to 4 and gives the same flags as "No Dithering".
  EXPECT_EQ(DitherFlags(7), 32);  // none of the items checked
}

TEST_F(ColorDepthCommands, TheDitherSettingChecksItsItemOrNone) {
  for (const auto& [stored, checked] : std::vector<std::pair<const char*, const char*>>{{"4", "Median1"}, {"7", ""}}) {
    SCOPED_TRACE(stored);
    // The stored text shows up in a newly built window, so the old one is dropped and another made
    // after the setting is written.
    form.reset();
    test::TMainWindowEnv::PutText("Dithermethod", stored);
    form = test::MainWindowWithToolBox();
    for (const char* item : {"None1", "Burkes1", "Bayer1", "Floyd1", "Median1"})
      EXPECT_EQ(Item(item)->isChecked(), std::string(item) == checked) << item;
    // Median keeps its own flags, 64. With no item checked the flags are those of "No Dithering",
    // 32.
    EXPECT_EQ(DitherFlags(form->DitherMethod()), std::string(checked).empty() ? 32 : 64);
  }
}

TEST_F(ColorDepthCommands, TwoColorsLeavesTwoValuesPerLayerAndKeepsAlpha) {
  TChildForm* doc = NewDocument(30, 20, 2);
  ASSERT_NE(doc, nullptr);
  // Read before the command, as the reference for the alpha check at the end.
  const std::vector<uint32_t> alpha1 = DepthAlphas(*doc->ImageLayer(1)->Bitmap());
  // Neither colour is black or white, so the values checked after the command can't be left over
  // from before it.
  form->DocumentHost()->SetDrawingColor(dcLeft, 0x0000FF);
  form->DocumentHost()->SetDrawingColor(dcRight, 0x00FF00);
  Trigger("N2Colors2");
  // The document draws in black and white now, and the pen panel's swatch says so.
  EXPECT_EQ(doc->LeftColor, 0);
  EXPECT_EQ(doc->RightColor, 0xFFFFFF);
  EXPECT_EQ(form->PenPanel->Patterns->Color(), 0);
  EXPECT_EQ(form->PenPanel->Patterns->Color2(), 0xFFFFFF);
  // Each layer is held to two colours by itself; nothing here asks that both layers use the same
  // two.
  EXPECT_LE(DepthRgbValues(*doc->ImageLayer(0)->Bitmap()).size(), 2u);
  EXPECT_LE(DepthRgbValues(*doc->ImageLayer(1)->Bitmap()).size(), 2u);
  EXPECT_EQ(doc->ColorLabel->text().toStdString(), "2 Colors");
  EXPECT_EQ(doc->ColorLabelTag, 0);
  EXPECT_EQ(doc->ColorLabel->width(), 81);
  EXPECT_EQ(DepthAlphas(*doc->ImageLayer(1)->Bitmap()), alpha1);
  // The bottom layer is opaque throughout: 30 x 20 = 600 alphas of 255.
  EXPECT_EQ(DepthAlphas(*doc->ImageLayer(0)->Bitmap()), std::vector<uint32_t>(600, 255u));
  EXPECT_TRUE(doc->Modified);
}

TEST_F(ColorDepthCommands, WindowsColorsUseOnlyTheSixteenStandardColours) {
  TChildForm* doc = NewDocument(30, 20, 2);
  ASSERT_NE(doc, nullptr);
  Trigger("N16WindowColors1");
  // Packs the palette entries as red, green, blue from high to low byte, the layout DepthRgbValues
  // returns.
  std::set<uint32_t> vga;
  for (int i = 0; i < 16; ++i)
    vga.insert(uint32_t(DefaultPalette16[size_t(i)].peRed) << 16 | uint32_t(DefaultPalette16[size_t(i)].peGreen) << 8 |
               DefaultPalette16[size_t(i)].peBlue);
  for (int32_t i = 0; i < 2; ++i)
    for (const uint32_t c : DepthRgbValues(*doc->ImageLayer(i)->Bitmap())) EXPECT_TRUE(vga.count(c)) << std::hex << c;
  EXPECT_EQ(doc->ColorLabel->text().toStdString(), "16 Colors");
  EXPECT_EQ(doc->ColorLabelTag, 1);
  // The command fills the document's palette as well; entry 9, pure red, is the sample.
  EXPECT_EQ(doc->Palette->palPalEntry[9], (TPaletteEntry{255, 0, 0, 0}));
}

// The upper layers take the background's colours; every alpha stays; one Undo restores all
// layers (each layer's state under one id).
TEST_F(ColorDepthCommands, OptimizedColoursShareTheBackgroundsPaletteAndOneUndoRestoresAll) {
  struct Case {
    const char* item;
    size_t colors;
    int32_t code;
    const char* label;
  };
  for (const Case c : {Case{"N16Colors2", 16, 1, "16 Colors"}, Case{"N256Colors2", 256, 3, "256 colors"}}) {
    SCOPED_TRACE(c.item);
    TChildForm* doc = NewDocument(40, 30, 3);
    ASSERT_NE(doc, nullptr);
    std::vector<std::vector<TColor32>> before;
    for (int32_t i = 0; i < 3; ++i) before.push_back(DepthPixels(*doc->ImageLayer(i)->Bitmap()));
    TBitmapLayer* active = doc->ActiveLayer;
    Trigger(c.item);
    // The colours of the bottom layer are the reference; the layers above may use fewer of them
    // but no others.
    const std::set<uint32_t> background = DepthRgbValues(*doc->ImageLayer(0)->Bitmap());
    EXPECT_LE(background.size(), c.colors);
    for (int32_t i = 1; i < 3; ++i) {
      for (const uint32_t v : DepthRgbValues(*doc->ImageLayer(i)->Bitmap()))
        EXPECT_TRUE(background.count(v)) << "layer " << i << " " << std::hex << v;
    }
    for (int32_t i = 0; i < 3; ++i) {
      std::vector<uint32_t> alpha;
      for (const TColor32 p : before[size_t(i)]) alpha.push_back(p >> 24);
      EXPECT_EQ(DepthAlphas(*doc->ImageLayer(i)->Bitmap()), alpha) << i;
      // Each layer must really have changed, or the undo check below would pass without undoing
      // anything.
      EXPECT_NE(DepthPixels(*doc->ImageLayer(i)->Bitmap()), before[size_t(i)]) << i;
    }
    // The command works on all layers but must leave the user's active one selected.
    EXPECT_EQ(doc->ActiveLayer, active);
    EXPECT_EQ(doc->ColorLabelTag, c.code);
    EXPECT_EQ(doc->ColorLabel->text().toStdString(), c.label);
    // The document's palette and the program's are the background's colours.
    std::set<uint32_t> palette;
    // Only as many entries as the background has colours are compared. As a set they must equal
    // those colours, so their order is free but a duplicate or a foreign entry fails.
    for (size_t i = 0; i < background.size(); ++i) {
      const TPaletteEntry& e = doc->Palette->palPalEntry[i];
      palette.insert(uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue);
      EXPECT_EQ(ProgramPalette->palPalEntry[i], e);
    }
    EXPECT_EQ(palette, background);
    doc->Undo();
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(DepthPixels(*doc->ImageLayer(i)->Bitmap()), before[size_t(i)]) << i;
  }
}

TEST_F(ColorDepthCommands, UserDefinedColoursUseTheEditedPalette) {
  TChildForm* doc = NewDocument(30, 20, 2);
  ASSERT_NE(doc, nullptr);
  int32_t shown = 0, columns = 0;
  // Stands in for running the dialog: it presses the editor's buttons and returns its result. The
  // editor is read inside the call, and a dialog of another type is answered with 2, as for
  // Cancel.
  form->RunModal = [&](QDialog& d) {
    auto* editor = dynamic_cast<TColorForm*>(&d);
    if (!editor) return 2;
    ++shown;
    columns = editor->Columns;
    editor->BitBtn2Click();  // Make All Gray
    editor->OkBtnClick();
    return editor->result();
  };
  Trigger("N16UserDefinedColors1");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(columns, 4);  // a 16-entry grid
  // Grey means equal red, green and blue. Both layers must hold nothing else, which shows the
  // edited palette was used.
  for (int32_t i = 0; i < 2; ++i)
    for (const uint32_t v : DepthRgbValues(*doc->ImageLayer(i)->Bitmap()))
      EXPECT_TRUE(((v >> 16) & 255) == (v & 255) && ((v >> 8) & 255) == (v & 255)) << std::hex << v;
  EXPECT_EQ(doc->ColorLabelTag, 1);

  // Cancel changes nothing.
  const std::vector<TColor32> before = DepthPixels(*doc->ImageLayer(0)->Bitmap());
  form->RunModal = [&](QDialog& d) {
    if (auto* editor = dynamic_cast<TColorForm*>(&d)) editor->CancelBtnClick();
    return 2;
  };
  Trigger("N256UserDefinedColors1");
  EXPECT_EQ(DepthPixels(*doc->ImageLayer(0)->Bitmap()), before);
  // Still the code of the 16-colour reduction before; a completed 256-colour one gives 3.
  EXPECT_EQ(doc->ColorLabelTag, 1);
}

TEST_F(ColorDepthCommands, SixteenMillionColorsChangesNoPixel) {
  TChildForm* doc = NewDocument(20, 10, 2);
  ASSERT_NE(doc, nullptr);
  // Reduces first, so the test shows that going up to 16 million colours brings no lost colour
  // back and only changes the label and its code.
  Trigger("N2Colors2");
  std::vector<std::vector<TColor32>> before;
  for (int32_t i = 0; i < 2; ++i) before.push_back(DepthPixels(*doc->ImageLayer(i)->Bitmap()));
  // The first reduction has already set the flag, so it is cleared to show that the second command
  // sets it by itself.
  doc->Modified = false;
  Trigger("N16MillionColors1");
  for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(DepthPixels(*doc->ImageLayer(i)->Bitmap()), before[size_t(i)]);
  EXPECT_EQ(doc->ColorLabelTag, 4);
  EXPECT_EQ(doc->ColorLabel->text().toStdString(), "16M Colors");
  EXPECT_TRUE(doc->Modified);
}

TEST_F(ColorDepthCommands, SetPaletteReducesTheViewPictureOnly) {
  TChildForm* doc = NewDocument(20, 10, 2);
  ASSERT_NE(doc, nullptr);
  // Brings the label to "256 colors" and the code to 3, the values that must survive Set Palette.
  Trigger("N256Colors2");
  std::vector<std::vector<TColor32>> layers;
  for (int32_t i = 0; i < 2; ++i) layers.push_back(DepthPixels(*doc->ImageLayer(i)->Bitmap()));
  // Paints the view's picture a red, 200, 30, 30, that is not grey. The layers are left alone, so
  // a change in the view can be told from a change in them.
  doc->ImgView321->Bitmap()->Clear(0xFFC81E1Eu);
  form->RunModal = [&](QDialog& d) {
    auto* editor = dynamic_cast<TColorForm*>(&d);
    if (!editor) return 2;
    editor->BitBtn2Click();  // Make All Gray
    editor->OkBtnClick();
    return editor->result();
  };
  Trigger("SetPalette1");
  const uint32_t v = doc->ImgView321->Bitmap()->Bits()[0];
  EXPECT_NE(v, 0xFFC81E1Eu);
  EXPECT_TRUE(((v >> 16) & 255) == (v & 255) && ((v >> 8) & 255) == (v & 255)) << std::hex << v;
  for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(DepthPixels(*doc->ImageLayer(i)->Bitmap()), layers[size_t(i)]) << i;
  EXPECT_EQ(doc->ColorLabelTag, 3);
  EXPECT_EQ(doc->ColorLabel->text().toStdString(), "256 colors");
}

TEST_F(ColorDepthCommands, WithoutADocumentNothingHappens) {
  int shown = 0;
  // Would accept any dialog, so the counter staying at 0 proves that none was opened.
  form->RunModal = [&](QDialog&) { return ++shown, 1; };
  for (const char* item : {"N2Colors2", "N16UserDefinedColors1", "N16MillionColors1"}) Trigger(item);
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(prompts.Records.empty());
}

}  // namespace
}  // namespace brm
