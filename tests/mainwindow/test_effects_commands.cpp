// The Effects menu and the effects dialog through the main window: the menu's items and states,
// the page each item opens, the sources (layer, objects, stamp, mask, shadow) and what OK and
// Cancel leave in the document and the settings.
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <filesystem>

#include "effects/effect_page.h"
#include "effects/frame/effect_identity.h"
#include "effects/frame/effects_form.h"
#include "mainwindow/layered_document_fixture.h"
#include "publish/web/web_form.h"
#include "raster/effects.h"
#include "raster/layers.h"

namespace brm {
namespace {

using EffectsCommands = test::LayeredDocuments;

// The copy outlives later changes to the bitmap, so it can serve as a before picture. It carries
// no width or height: a 2 x 6 and a 3 x 4 bitmap with the same run of pixels compare equal.
std::vector<TColor32> PixelsOf(const TBitmap32& b) { return {b.Bits(), b.Bits() + size_t(b.Width()) * b.Height()}; }

// Counts the undo states recorded (the list itself folds its oldest ones).
int32_t UndoCount(const TChildForm& doc) { return doc.History.UndoId; }

// What the dialog showed when the test drove it.
struct TEffectsAnswer {
  std::string Page;
  bool InPopup = false;
  // How many times the Apply button's handler runs before the dialog closes; each press on the
  // Brightness page adds 10.
  int Applies = 0;
  // The dialog's return value: 1 stands for OK and 2 for Cancel, so a test that sets nothing
  // accepts.
  int Result = 1;
  std::vector<TColor32> Loaded;
  // Optional extra steps, run after the fields above are recorded and before the Apply presses.
  std::function<void(TEffectsForm&)> Drive;
  // Must be set for InPopup to mean anything; while it is null, InPopup stays false.
  TChildForm* Doc = nullptr;
  // Plays the user's part in place of the modal loop. The order matters: Loaded is copied before
  // Drive and Apply can change the result picture, so it holds the source as the dialog received
  // it.
  int operator()(TEffectsForm& f) {
    Page = f.PageCaption();
    InPopup = Doc && Doc->InPopup;
    Loaded = PixelsOf(f.Images.Result);
    if (Drive) Drive(f);
    for (int i = 0; i < Applies; ++i) f.BitBtn5Click();
    return Result;
  }
};

// Looks an item up by its Tag property, not by its place in the list. Returns null when no item
// has the tag, and callers use the result unchecked, so a wrong tag crashes the test.
QAction* EffectItem(TMainForm& form, int32_t tag) {
  for (QAction* a : form.EffectItems)
    if (a->property("Tag").toInt() == tag) return a;
  return nullptr;
}

// Opens the first effect from the menu, presses Apply once and OK; returns what the dialog showed.
TEffectsAnswer ApplyTheFirstEffect(TMainForm& form) {
  TEffectsAnswer answer;
  answer.Applies = 1;
  // The hook refers to the local answer, so it has to be cleared before this function returns.
  form.RunEffectsDialog = [&](TEffectsForm& f) { return answer(f); };
  EffectItem(form, 0)->trigger();
  form.RunEffectsDialog = nullptr;
  return answer;
}

// The picture brightened by amount with the alpha of `alphaFrom`.
std::vector<TColor32> BrightenedKeepingAlpha(const TBitmap32& picture, int32_t amount, const TBitmap32& alphaFrom) {
  // Builds the expected layer: colour bits from the brightened picture, the top byte from
  // alphaFrom, which must be at least as large as the picture. For several Apply presses pass the
  // sum, such as 20 for two.
  TBitmap32 out;
  out.SetSize(picture.Width(), picture.Height());
  AdjustBrightness(out, picture, amount, true, true, true);
  for (int32_t y = 0; y < out.Height(); ++y)
    for (int32_t x = 0; x < out.Width(); ++x)
      out.SetPixel(x, y, (out.GetPixel(x, y) & 0x00FFFFFFu) | (alphaFrom.GetPixel(x, y) & 0xFF000000u));
  return PixelsOf(out);
}

// A "Texture" page with its folder list, standing in for the catalogue's.
const TEffectPage* TexturePageForTests(const std::string& caption) {
  // Static, so the pointer handed out stays valid after the call; the page is built on the first
  // call and shared by later ones.
  static const TEffectPage page = [] {
    TEffectPage p;
    p.Caption = "Texture";
    TEffectControl list;
    list.Kind = TEffectControlKind::FolderList;
    list.Name = "ListBox4";
    list.Echo = "Edit4";
    p.Controls = {list};
    return p;
  }();
  // Other captions fall through to the real catalogue, so the remaining pages still open while
  // this hook is installed.
  return caption == page.Caption ? &page : FindEffectPage(caption);
}

TEST_F(EffectsCommands, OkStoresBothFoldersAndCancelOnlyWhatTheBrowseButtonsChose) {
  ASSERT_NE(NewDocument(20, 10, 1), nullptr);
  const std::string tmp = std::filesystem::temp_directory_path().string();
  form->EffectPages = TexturePageForTests;
  form->TMainSettings::TextureDir = "/old/textures";
  form->TMainSettings::PluginDir = "/old/plugins";
  std::string shownTexture, shownPlugin;
  // Both runs make the same edits and differ just in the result returned, so any difference in the
  // settings comes from OK or Cancel.
  auto drive = [&](TEffectsForm& f, int result) {
    shownTexture = f.TextureFolder();
    shownPlugin = f.PluginFolder();
    f.SetControlText("Edit4", tmp);
    // The trailing slash keeps the two folders distinguishable, and shows that the text is stored
    // as typed, without being normalised.
    f.SetControlText("Edit3", tmp + "/");
    return result;
  };
  // Cancel runs first, while the settings still hold the old folders; after the OK run there would
  // be nothing left to compare with.
  form->RunEffectsDialog = [&](TEffectsForm& f) { return drive(f, 2); };
  EffectItem(*form, 41)->trigger();
  EXPECT_EQ(shownTexture, "/old/textures");
  EXPECT_EQ(shownPlugin, "/old/plugins");
  EXPECT_EQ(form->TMainSettings::TextureDir, "/old/textures");
  EXPECT_EQ(form->TMainSettings::PluginDir, "/old/plugins");
  form->RunEffectsDialog = [&](TEffectsForm& f) { return drive(f, 1); };
  EffectItem(*form, 41)->trigger();
  form->RunEffectsDialog = nullptr;
  form->EffectPages = nullptr;
  EXPECT_EQ(form->TMainSettings::TextureDir, tmp);
  EXPECT_EQ(form->TMainSettings::PluginDir, tmp + "/");
}

TEST_F(EffectsCommands, TheObjectsTabWithoutASelectionWritesTheLayerAndKeepsItsAlpha) {
  TChildForm* doc = NewDocument(12, 8, 2);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  TBitmap32 before;
  before.Assign(doc->ActiveLayer->Bitmap());
  const TEffectsAnswer answer = ApplyTheFirstEffect(*form);
  // The edit view's picture was loaded; the layer takes it brightened with its own alpha.
  ASSERT_EQ(answer.Loaded.size(), size_t(doc->DrawBitmap()->Width()) * doc->DrawBitmap()->Height());
  // Loaded is indexed with the layer's width below, which relies on the edit view's picture being
  // as wide as the layer.
  const TBitmap32& layer = *doc->ActiveLayer->Bitmap();
  for (int32_t y = 0; y < layer.Height(); ++y)
    for (int32_t x = 0; x < layer.Width(); ++x) {
      ASSERT_EQ(layer.GetPixel(x, y) >> 24, before.GetPixel(x, y) >> 24) << x << "," << y;
      const TColor32 loaded = answer.Loaded[size_t(y) * layer.Width() + x];
      // One Apply adds 10 and stops at 255, so red 250 becomes 255, not 260.
      ASSERT_EQ(RedComponent(layer.GetPixel(x, y)), std::min(255, RedComponent(loaded) + 10)) << x << "," << y;
    }
}

// With its layers cleared the document has no active layer: on the Objects tab with nothing
// selected, OK finds no target for the result and leaves the document as it was.
TEST_F(EffectsCommands, TheObjectsTabWithoutASelectionOrAnActiveLayerWritesNothing) {
  TChildForm* doc = NewDocument(12, 8, 2);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  Palette().ClearLayers(doc);
  ASSERT_EQ(doc->ActiveLayer, nullptr);
  // Counted after the layers are cleared, so a state recorded by the clearing itself cannot be
  // mistaken for one from the dialog.
  const int32_t undo = UndoCount(*doc);
  const TEffectsAnswer answer = ApplyTheFirstEffect(*form);
  EXPECT_FALSE(answer.Loaded.empty());  // the dialog ran on the edit view's picture
  EXPECT_EQ(doc->ImageLayerCount(), 0);
  EXPECT_EQ(doc->ActiveLayer, nullptr);
  EXPECT_EQ(UndoCount(*doc), undo);
}

TEST_F(EffectsCommands, TheMenuHoldsTheEffectsByKindAndFollowsTheOpenDocuments) {
  const QStringList wanted = {"Color", "Outline", "Tile", "Special", "User Defined", "Plugins", "", "Web Effects"};
  QStringList captions;
  for (QAction* a : form->Effects1->actions()) captions << a->text();
  EXPECT_EQ(captions, wanted);
  // There are 44 items but tags run up to at least 45, so a tag is not an index into this list.
  ASSERT_EQ(form->EffectItems.size(), 44u);
  EXPECT_EQ(form->EffectItems.front()->text(), "Brightness");
  EXPECT_EQ(EffectItem(*form, 17)->text(), "Detect Edges");
  EXPECT_EQ(EffectItem(*form, 15)->text(), "Make Tile");
  EXPECT_EQ(EffectItem(*form, 43)->text(), "WaterMark");
  const char* ruled[] = {"EffectColor1", "EffectOutline1", "EffectTile1", "EffectSpecial1", "UserDefined1", "Plugins1"};
  // Called directly to refresh the enabled states, as opening the menu would. It has to be called
  // again after the document is made, because the checks read the states it sets.
  form->Effects1Click();
  for (const char* name : ruled) EXPECT_FALSE(form->findChild<QAction*>(name)->isEnabled()) << name;
  EXPECT_FALSE(form->findChild<QAction*>("ApplyEffecttoLayer1")->isEnabled());
  ASSERT_NE(NewDocument(20, 10, 2), nullptr);
  form->Effects1Click();
  for (const char* name : ruled) EXPECT_TRUE(form->findChild<QAction*>(name)->isEnabled()) << name;
  // The shadow item needs a shadow on the active layer.
  EXPECT_FALSE(form->findChild<QAction*>("ApplyEffecttoLayer1")->isEnabled());
}

TEST_F(EffectsCommands, EachItemOpensItsPageAndTheListWorksUnderALanguageFile) {
  TChildForm* doc = NewDocument(24, 16, 2);
  ASSERT_NE(doc, nullptr);
  form->TMainSettings::Language = 3;
  TEffectsAnswer answer;
  // Cancelling each dialog keeps one case from altering the document that the next one opens on.
  answer.Result = 2;
  form->RunEffectsDialog = [&](TEffectsForm& f) { return answer(f); };
  struct Case {
    const char* item;
    int32_t tag;
    const char* page;
  };
  // A case with a null item is found by its tag; one with an object name ignores the tag, so its 0
  // is just a filler.
  for (const Case c : {Case{nullptr, 0, "Brightness"}, Case{nullptr, 17, "Detect Edges"},
                       Case{nullptr, 45, "Color Correction"}, Case{"UserDefined1", 0, "User Defined"},
                       Case{"Plugins1", 0, "Plugins"}, Case{"ToolButton12", 0, "Brightness"}}) {
    if (c.item)
      form->findChild<QAction*>(c.item)->trigger();
    else
      EffectItem(*form, c.tag)->trigger();
    EXPECT_EQ(answer.Page, c.page);
  }
  form->RunEffectsDialog = nullptr;
  // The effect list changes the page whatever the language.
  TEffectsAnswer check;
  form->RunEffectsDialog = [&](TEffectsForm& f) {
    // The row is set from code and the click handler is then called by hand, so the page change is
    // tested without mouse events.
    f.ListBox1->setCurrentRow(EffectListIndex("Mosaic"));
    f.ListBox1Click();
    check.Page = f.PageCaption();
    return 2;
  };
  EffectItem(*form, 0)->trigger();
  form->RunEffectsDialog = nullptr;
  EXPECT_EQ(check.Page, "Mosaic");
}

TEST_F(EffectsCommands, OkWritesTheBrightenedLayerWithItsAlphaAndCancelLeavesTheDocument) {
  TChildForm* doc = NewDocument(24, 16, 2);
  ASSERT_NE(doc, nullptr);
  // A reference, not a copy: the later comparisons see what the dialog wrote into this same
  // bitmap.
  TBitmap32& layer = *doc->ActiveLayer->Bitmap();
  TBitmap32 before;
  before.Assign(&layer);
  doc->Modified = false;
  const int32_t undo = UndoCount(*doc);

  TEffectsAnswer cancel;
  cancel.Doc = doc;
  // Applying three times before cancelling shows that Apply works on the dialog's own pictures and
  // that nothing reaches the layer without OK.
  cancel.Applies = 3;
  cancel.Result = 2;
  form->RunEffectsDialog = [&](TEffectsForm& f) { return cancel(f); };
  EffectItem(*form, 0)->trigger();
  // The flag is up while the dialog runs and down again once it has closed, here after Cancel and
  // below after OK.
  EXPECT_TRUE(cancel.InPopup);
  EXPECT_FALSE(doc->InPopup);
  EXPECT_EQ(PixelsOf(layer), PixelsOf(before));
  EXPECT_FALSE(doc->Modified);
  EXPECT_EQ(UndoCount(*doc), undo);

  TEffectsAnswer ok;
  ok.Doc = doc;
  ok.Applies = 2;
  form->RunEffectsDialog = [&](TEffectsForm& f) { return ok(f); };
  EffectItem(*form, 0)->trigger();
  form->RunEffectsDialog = nullptr;
  EXPECT_FALSE(doc->InPopup);
  // Two presses add up, 10 and 10, and match a single step of 20 even at the limit: 250 goes to
  // 255 and stays there.
  EXPECT_EQ(PixelsOf(layer), BrightenedKeepingAlpha(before, 20, before));
  EXPECT_TRUE(doc->Modified);
  // One undo state for the whole dialog, however many times Apply was pressed.
  EXPECT_EQ(UndoCount(*doc), undo + 1);
}

TEST_F(EffectsCommands, TwoSelectedObjectsLoadTheHigherAndOkWritesBothWithItsAlpha) {
  TChildForm* doc = NewDocument(30, 20, 1);
  ASSERT_NE(doc, nullptr);
  TLayerCollection* layers = doc->ViewLayers();
  auto make = [&](uint8_t alpha, TColor32 colour) {
    auto* layer = new TBitmapLayer(layers);
    layer->OwnTab = tabObjects;
    layer->Bitmap()->SetSize(6, 4);
    layer->Bitmap()->Clear((TColor32(alpha) << 24) | colour);
    layer->SetSelected(true);
    return layer;
  };
  TBitmapLayer* low = make(200, 0x102030u);
  TBitmapLayer* high = make(90, 0x405060u);
  doc->SetTabIndex(tabObjects);
  // Selected again after the tab change, so the test does not depend on whether switching tabs
  // keeps a selection.
  low->SetSelected(true);
  high->SetSelected(true);
  const TEffectsAnswer answer = ApplyTheFirstEffect(*form);
  // 6 x 4 pixels: one object's picture was loaded, not the 30 x 20 view.
  ASSERT_EQ(answer.Loaded.size(), 24u);
  // The higher object's colour arrives opaque; its alpha of 90 is held back from the dialog.
  EXPECT_EQ(answer.Loaded[0], 0xFF405060u);
  for (TBitmapLayer* layer : {low, high}) {
    ASSERT_EQ(layer->Bitmap()->Width(), 6);
    // Alpha 0x5A is the higher object's 90, and each colour channel gained 0x0A: 0x40 to 0x4A,
    // 0x50 to 0x5A, 0x60 to 0x6A. The lower object loses its own colour and its alpha of 200.
    EXPECT_EQ(layer->Bitmap()->GetPixel(2, 2), 0x5A4A5A6Au);
  }
}

TEST_F(EffectsCommands, WithTheStampToolDownOkReplacesTheCurrentStamp) {
  TChildForm* doc = NewStampDocument(30, 20, 1);
  ASSERT_NE(doc, nullptr);
  TBitmap32& stamp = *doc->StampOverlay->Bitmap();
  // A size unlike the document's lets the count of 25 loaded pixels prove that the stamp was the
  // source.
  stamp.SetSize(5, 5);
  stamp.Clear(0x80102030u);
  // StampIndex 0 needs an entry to point at, since OK also writes the result into this list.
  if (form->Bitmap32List2.empty()) form->Bitmap32List2.push_back(std::make_unique<TBitmap32>());
  form->StampIndex = 0;
  TBitmap32 layerBefore;
  layerBefore.Assign(doc->ActiveLayer->Bitmap());
  const TEffectsAnswer answer = ApplyTheFirstEffect(*form);
  EXPECT_EQ(answer.Loaded.size(), 25u);
  // The stamp keeps its alpha 0x80 while each channel rises by 0x0A, 0x10 becoming 0x1A.
  EXPECT_EQ(stamp.GetPixel(1, 1), 0x801A2A3Au);
  EXPECT_EQ(PixelsOf(*form->Bitmap32List2[0]), PixelsOf(stamp));
  EXPECT_EQ(PixelsOf(*doc->ActiveLayer->Bitmap()), PixelsOf(layerBefore));
}

TEST_F(EffectsCommands, TheMaskSourcePushesAnUndoState) {
  TChildForm* doc = NewDocument(16, 12, 2);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabMask);
  // Checked after the switch to the mask tab, because the lines below write straight into the
  // mask.
  ASSERT_TRUE(doc->MaskBitmap);
  doc->MaskBitmap->Clear(0xFF404040u);
  const int32_t undo = UndoCount(*doc);
  ApplyTheFirstEffect(*form);
  // Grey 0x40 plus 10 is 0x4A.
  EXPECT_EQ(doc->MaskBitmap->GetPixel(3, 3), 0xFF4A4A4Au);
  EXPECT_EQ(UndoCount(*doc), undo + 1);
}

TEST_F(EffectsCommands, TheShadowSourceWritesTheResultsGreyAsAlphaInTheShadowColour) {
  TChildForm* doc = NewDocument(16, 12, 2);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* layer = doc->ActiveLayer;
  // The shadow's shape lives in the alpha of BaseBitmap, here 0x64 or 100 throughout, and its
  // colour comes separately from ShadowColor.
  layer->BaseBitmap = std::make_unique<TBitmap32>();
  layer->BaseBitmap->SetSize(16, 12);
  layer->BaseBitmap->Clear(0x64000000u);
  layer->ShadowColor = 0xFF336699u;
  TBitmap32 before;
  before.Assign(layer->Bitmap());
  form->Effects1Click();
  ASSERT_TRUE(form->findChild<QAction*>("ApplyEffecttoLayer1")->isEnabled());
  TEffectsAnswer answer;
  answer.Applies = 1;
  form->RunEffectsDialog = [&](TEffectsForm& f) { return answer(f); };
  form->findChild<QAction*>("ApplyEffecttoLayer1")->trigger();
  form->RunEffectsDialog = nullptr;
  EXPECT_EQ(answer.Page, "Brightness");
  ASSERT_FALSE(answer.Loaded.empty());
  // The shadow's alpha of 100 is shown to the effect as an opaque grey of 100 in all three
  // channels.
  EXPECT_EQ(answer.Loaded[0], 0xFF646464u);
  // Grey 100 brightened by 10: alpha 110 in the shadow colour.
  EXPECT_EQ(layer->BaseBitmap->GetPixel(4, 4), 0x6E336699u);
  // The layer's own picture must stay untouched when its shadow is the target.
  EXPECT_EQ(PixelsOf(*layer->Bitmap()), PixelsOf(before));
}

TEST_F(EffectsCommands, WebEffectsNamesNoFileForAnUntitledPicture) {
  ASSERT_NE(NewDocument(20, 10, 1), nullptr);
  bool shown = false;
  form->RunModal = [&](QDialog& d) {
    // Any other dialog is cancelled without setting shown, so the last check fails if the web form
    // did not come up and the checks in here did not run.
    auto* f = dynamic_cast<TWebForm*>(&d);
    if (!f) return 2;
    shown = true;
    EXPECT_EQ(f->ListBox1->currentRow(), 0);
    for (QLineEdit* box : {f->Edit4, f->Edit1, f->Edit2}) EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(f->ListBox2->count(), 0);
    return 2;
  };
  form->WebEffects1->trigger();
  form->RunModal = nullptr;
  EXPECT_TRUE(shown);
}

// Blur softens the layer's transparency along with its picture: the hard edge between a clear
// half and an opaque half becomes a ramp, while pixels away from the edge keep their alpha.
TEST_F(EffectsCommands, BlurSoftensTheTransparentEdgeOfTheLayerToo) {
  TChildForm* doc = NewDocument(16, 6, 2);
  ASSERT_NE(doc, nullptr);
  TBitmap32& layer = *doc->ActiveLayer->Bitmap();
  // Both halves share one colour and differ in alpha alone, so any change in alpha comes from the
  // blur and the colour has nothing to mix with.
  for (int32_t y = 0; y < layer.Height(); ++y)
    for (int32_t x = 0; x < layer.Width(); ++x) layer.SetPixel(x, y, x < 8 ? 0x00336699u : 0xFF336699u);
  TEffectsAnswer ok;
  ok.Doc = doc;
  ok.Applies = 1;
  form->RunEffectsDialog = [&](TEffectsForm& f) { return ok(f); };
  EffectItem(*form, 11)->trigger();
  form->RunEffectsDialog = nullptr;
  EXPECT_EQ(ok.Page, "Blur");
  // Reads the live layer along row 3, in the middle of the height, so it must be used after the
  // dialog has closed.
  auto alpha = [&](int32_t x) { return int32_t(layer.GetPixel(x, 3) >> 24); };
  EXPECT_EQ(alpha(0), 0);
  EXPECT_EQ(alpha(15), 255);
  EXPECT_GT(alpha(7), 0) << "the clear pixel beside the edge takes some of its neighbour's opacity";
  EXPECT_LT(alpha(8), 255) << "the opaque pixel beside the edge gives some of it away";
  // Opacity may not fall anywhere from left to right, which rules out ripples beside the edge.
  for (int32_t x = 1; x < layer.Width(); ++x) EXPECT_GE(alpha(x), alpha(x - 1)) << x;
  EXPECT_EQ(layer.GetPixel(12, 3) & 0x00FFFFFFu, 0x336699u);
}

}  // namespace
}  // namespace brm
