// The Layers menu's shadow commands through the main window: Add Shadow through its dialog and a
// modal progress window, the values the layer keeps for the next opening, Cancel, no document,
// Remove Shadow, and the menu's states.
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>

#include "document/document_saving.h"
#include "effects/shadow_form.h"
#include "mainwindow/layered_document_fixture.h"
#include "raster/effects.h"
#include "shared/controls/shape.h"
#include "shared/dialogs/progress.h"

namespace brm {
namespace {

using ShadowCommands = test::LayeredDocuments;

// Counts the document's undo list. The tests compare it before and after a command to show that
// adding or removing a shadow adds no undo state.
int32_t UndoStates(const TChildForm& doc) {
  int32_t n = 0;
  for (const TUndoNode* node = doc.History.UndoList; node; node = node->Next) ++n;
  return n;
}

std::vector<TColor32> CopyOfPixels(const TBitmap32& b) { return {b.Bits(), b.Bits() + b.Width() * b.Height()}; }

// Answers the Shadow dialog: records what it showed, sets the given values and presses `result`.
struct TShadowAnswer {
  TShadowValues Shown;
  TShadowValues Set;
  int Result = 1;
  bool Seen = false;
  int operator()(QDialog& d) {
    // For another dialog it answers 2, Cancel, and leaves Seen false, which the tests can check.
    auto* f = dynamic_cast<TShadowform*>(&d);
    if (!f) return 2;
    Seen = true;
    // Taken before the controls are set, otherwise it would only repeat the values from Set.
    Shown = f->Values();
    f->MVShape5->SetColor(WinColor(Set.Color));
    f->GaugeBar2->setValue(Set.Fuzziness);
    f->GaugeBar3->setValue(Set.Brightness);
    f->ComboBox1->setCurrentIndex(Set.Direction);
    f->GaugeBar1->setValue(Set.Offset);
    return Result;
  }
};

// Updates the command states first, because an action keeps its old state until then. The name
// must be the action's exact object name, or findChild returns null.
bool Enabled(TMainForm& form, const char* name) {
  form.UpdateCommandStates();
  return form.findChild<QAction*>(name)->isEnabled();
}

TEST_F(ShadowCommands, AddShadowShadowsTheActiveLayerBehindAModalProgressWindow) {
  TChildForm* doc = NewDocument(48, 36, 2);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* layer = doc->ActiveLayer;
  ASSERT_EQ(layer, doc->ImageLayer(1));
  const std::vector<TColor32> before = CopyOfPixels(*layer->Bitmap());
  // Cleared so that the later check can only be met by the command itself.
  doc->Modified = false;
  const int32_t undo = UndoStates(*doc);
  // While the blur lets events through, the progress window is the modal window.
  int32_t pumps = 0;
  bool modal = true;
  BlurYieldHook = [&] {
    ++pumps;
    // Once false, `modal` stays false, so one bad moment during the blur is enough to fail. The
    // count of pumps proves that the hook ran at all; without it `modal` would stay true untested.
    modal = modal && ProgressReport && QApplication::activeModalWidget() == ProgressReport;
  };
  TShadowAnswer answer{{}, {0xFF4080C0u, 3, 60, 4, 5}};
  // The lambda refers to `answer`, so what the dialog showed is recorded in this very object.
  form->RunModal = [&](QDialog& d) { return answer(d); };
  form->RunCommand("ShadowLayer1");
  // The hook refers to local variables, so it must not outlive them.
  BlurYieldHook = nullptr;
  form->RunModal = nullptr;
  ASSERT_TRUE(answer.Seen);
  EXPECT_GT(pumps, 0);
  EXPECT_TRUE(modal);
  EXPECT_FALSE(BlurPumpsMessages);
  EXPECT_EQ(ProgressReport, nullptr);
  EXPECT_TRUE(form->findChildren<TProgressReport*>().isEmpty());
  ASSERT_TRUE(layer->BaseBitmap);
  TBitmap32 want;
  // The expected shadow is built directly from the same picture and values. This checks that the
  // command passes them on correctly, not how a shadow should look.
  MakeLayerShadow(*layer->Bitmap(), answer.Set, want);
  EXPECT_EQ(CopyOfPixels(*layer->BaseBitmap), CopyOfPixels(want));
  // The shadow is kept in BaseBitmap, beside the layer's picture, which must not change.
  EXPECT_EQ(CopyOfPixels(*layer->Bitmap()), before);
  EXPECT_TRUE(doc->Modified);
  EXPECT_EQ(UndoStates(*doc), undo);
  EXPECT_EQ(doc->ImageLayer(0)->BaseBitmap, nullptr);

  // Reopened, the dialog shows the values used last; Cancel leaves the layer as it is.
  const std::vector<TColor32> shadow = CopyOfPixels(*layer->BaseBitmap);
  // Every value differs from the first answer, so anything stored in spite of Cancel would show
  // below.
  TShadowAnswer again{{}, {0xFFFF0000u, 9, 0, 0, 20}, 2};
  form->RunModal = [&](QDialog& d) { return again(d); };
  form->RunCommand("ShadowLayer1");
  form->RunModal = nullptr;
  EXPECT_EQ(again.Shown.Color, answer.Set.Color);
  EXPECT_EQ(again.Shown.Fuzziness, 3);
  EXPECT_EQ(again.Shown.Brightness, 60);
  EXPECT_EQ(again.Shown.Direction, 4);
  EXPECT_EQ(again.Shown.Offset, 5);
  EXPECT_EQ(CopyOfPixels(*layer->BaseBitmap), shadow);
  EXPECT_EQ(layer->ShadowColor, answer.Set.Color);
  EXPECT_EQ(layer->ShadowOffset, 5);
}

TEST_F(ShadowCommands, ANeverShadowedLayerOpensAtTheLowestValuesAndASecondAddReplacesTheFirst) {
  TChildForm* doc = NewDocument(30, 20, 3);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* layer = doc->ActiveLayer;
  TShadowAnswer first{{}, {0xFF000000u, 0, 0, 8, 1}};
  form->RunModal = [&](QDialog& d) { return first(d); };
  form->RunCommand("ShadowLayer1");
  // The layer's own values are shown, not the dialog's initial 2, 10 and 2 that appear without a
  // document. The offset shows 1, its lowest value.
  EXPECT_EQ(first.Shown.Fuzziness, 0);
  EXPECT_EQ(first.Shown.Brightness, 0);
  EXPECT_EQ(first.Shown.Offset, 1);
  EXPECT_EQ(first.Shown.Direction, 0);
  EXPECT_EQ(first.Shown.Color, 0xFF000000u);
  // Directly behind without fuzziness: the shadow lies exactly under the layer's pixels.
  ASSERT_TRUE(layer->BaseBitmap);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 30; ++x)
      ASSERT_EQ(layer->BaseBitmap->GetPixel(x, y), layer->Bitmap()->GetPixel(x, y) & 0xFF000000u) << x << "," << y;
  // An offset of 30 moves the shadow wholly out of the 30 x 20 picture. What remains is the shadow
  // colour with zero alpha, 0x0000FF00.
  TShadowAnswer second{{}, {0xFF00FF00u, 0, 0, 0, 30}};
  form->RunModal = [&](QDialog& d) { return second(d); };
  form->RunCommand("ShadowLayer1");
  form->RunModal = nullptr;
  // Shifted 30 right and down: nothing of the first shadow is left.
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 30; ++x) ASSERT_EQ(layer->BaseBitmap->GetPixel(x, y), 0x0000FF00u) << x << "," << y;
}

TEST_F(ShadowCommands, TheFlattenedPictureShowsTheShadowBeneathTheLayer) {
  TChildForm* doc = NewDocument(24, 16, 2);
  ASSERT_NE(doc, nullptr);
  TBitmap32 plain, shadowed;
  FlattenImageLayers(*doc, plain);
  TShadowAnswer answer{{}, {0xFF000000u, 0, 0, 8, 1}};
  form->RunModal = [&](QDialog& d) { return answer(d); };
  form->RunCommand("ShadowLayer1");
  form->RunModal = nullptr;
  FlattenImageLayers(*doc, shadowed);
  // A black shadow directly behind the half-transparent layer darkens what shows through it.
  int32_t darker = 0;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 24; ++x) {
      const TColor32 a = plain.GetPixel(x, y), b = shadowed.GetPixel(x, y);
      // Compares red, green and blue separately: black beneath the layer may darken a channel or
      // leave it, but never brighten it.
      for (int shift : {0, 8, 16}) ASSERT_LE((b >> shift) & 0xFFu, (a >> shift) & 0xFFu) << x << "," << y;
      darker += (b & 0xFFFFFFu) != (a & 0xFFFFFFu);
    }
  // More than 192 of the 384 pixels must change. It does not ask for all of them, because a pixel
  // that is already black cannot get darker.
  EXPECT_GT(darker, 24 * 16 / 2);
}

TEST_F(ShadowCommands, WithoutADocumentOkChangesNothingAndClosesTheProgressWindow) {
  TShadowAnswer answer{{}, {0xFF000000u, 2, 0, 0, 3}};
  form->RunModal = [&](QDialog& d) { return answer(d); };
  form->RunCommand("ShadowLayer1");
  form->RunModal = nullptr;
  // The dialog opens even without a document; only its OK has nothing to work on.
  ASSERT_TRUE(answer.Seen);
  // The dialog's initial values.
  EXPECT_EQ(answer.Shown.Fuzziness, 2);
  EXPECT_EQ(answer.Shown.Brightness, 10);
  EXPECT_EQ(answer.Shown.Offset, 2);
  EXPECT_EQ(ProgressReport, nullptr);
  EXPECT_TRUE(form->findChildren<TProgressReport*>().isEmpty());
  EXPECT_FALSE(BlurPumpsMessages);
  EXPECT_EQ(form->DocumentCount(), 0);
}

TEST_F(ShadowCommands, RemoveShadowFreesThePictureKeepsTheValuesAndMarksTheDocumentModified) {
  EXPECT_FALSE(Enabled(*form, "ShadowLayer1"));
  EXPECT_FALSE(Enabled(*form, "RemoveShadowfromSelectedLayer1"));
  TChildForm* doc = NewDocument(30, 20, 2);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* layer = doc->ActiveLayer;
  EXPECT_TRUE(Enabled(*form, "ShadowLayer1"));
  EXPECT_FALSE(Enabled(*form, "RemoveShadowfromSelectedLayer1"));
  TShadowAnswer answer{{}, {0xFF102030u, 1, 20, 6, 4}};
  form->RunModal = [&](QDialog& d) { return answer(d); };
  form->RunCommand("ShadowLayer1");
  form->RunModal = nullptr;
  ASSERT_TRUE(layer->BaseBitmap);
  // Remove Shadow is available only while the active layer has a shadow picture.
  EXPECT_TRUE(Enabled(*form, "RemoveShadowfromSelectedLayer1"));
  doc->Modified = false;
  const int32_t undo = UndoStates(*doc);
  form->RunCommand("RemoveShadowfromSelectedLayer1");
  EXPECT_FALSE(layer->BaseBitmap);
  EXPECT_TRUE(doc->Modified);
  EXPECT_EQ(UndoStates(*doc), undo);
  // Only the picture is freed. The five values stay with the layer, so the dialog can offer them
  // again.
  EXPECT_EQ(layer->ShadowColor, 0xFF102030u);
  EXPECT_EQ(layer->ShadowFuzziness, 1);
  EXPECT_EQ(layer->ShadowBrightness, 20);
  EXPECT_EQ(layer->ShadowDirection, 6);
  EXPECT_EQ(layer->ShadowOffset, 4);
  EXPECT_FALSE(Enabled(*form, "RemoveShadowfromSelectedLayer1"));
  // A second removal finds nothing and changes nothing.
  doc->Modified = false;
  form->RunCommand("RemoveShadowfromSelectedLayer1");
  // The flag was cleared just before, so it would show a removal that marked the document without
  // removing anything.
  EXPECT_FALSE(doc->Modified);
  // The bottom layer takes no shadow.
  doc->ActiveLayer = doc->ImageLayer(0);
  EXPECT_FALSE(Enabled(*form, "ShadowLayer1"));
}

}  // namespace
}  // namespace brm
