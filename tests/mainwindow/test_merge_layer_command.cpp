// Layers > "Merge  Selected  Layer" through the real main window: the dialog as it opens, merging
// into itself refused after an undo state, "Normal", "Deletion " and the blend styles, the alpha
// the target keeps, deleting or keeping the source, and only the active document changing.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>

#include "document/layer_commands.h"
#include "effects/merge_layer_form.h"
#include "mainwindow/layered_document_fixture.h"
#include "raster/blend_modes.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/help_recorder.h"

namespace brm {
namespace {

int32_t MergeUndoCount(const TChildForm& doc) {
  int32_t n = 0;
  for (const TUndoNode* node = doc.History.UndoList; node; node = node->Next) ++n;
  return n;
}

struct MergeLayerCommand : test::LayeredDocuments {
  // Answers the dialog with the target row, style, intensity and delete mark; records it.
  struct TAnswer {
    int32_t Row = 0, Style = 0, Intensity = 255;
    bool Delete = true;
    std::string Label, Note;
    std::vector<std::string> Rows, Styles;
    int32_t ShownIntensity = -1;
    bool ShownDelete = false;
    bool PressHelp = false;
  };
  TAnswer answer;
  void Merge() {
    form->RunModal = [this](QDialog& d) {
      auto* f = dynamic_cast<TMergeLayerForm*>(&d);
      if (!f) return 2;
      answer.Label = f->spSkinStdLabel1->text().toStdString();
      answer.Note = f->Prompt->Caption();
      answer.Rows.clear();
      for (int i = 0; i < f->spSkinListBox1->count(); ++i)
        answer.Rows.push_back(f->spSkinListBox1->item(i)->text().toStdString());
      answer.Styles.clear();
      for (int i = 0; i < f->ComboBox14->count(); ++i)
        answer.Styles.push_back(f->ComboBox14->itemText(i).toStdString());
      answer.ShownIntensity = f->GaugeBar12->value();
      answer.ShownDelete = f->RadioButton1->isChecked();
      if (answer.PressHelp) f->QelBitBtn3->click();
      f->spSkinListBox1->setCurrentRow(answer.Row);
      f->ComboBox14->setCurrentIndex(answer.Style);
      f->GaugeBar12->setValue(answer.Intensity);
      f->RadioButton1->setChecked(answer.Delete);
      return 1;
    };
    QAction* a = form->findChild<QAction*>("MergeSelectedLayer1");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text().toStdString(), "Merge  Selected  Layer");
    // The menu opens first: its items take their states.
    emit form->Layers1->aboutToShow();
    a->trigger();
    form->RunModal = nullptr;
  }
};

// The source: opaque red in the left half, nothing (alpha 0) in the right half.
void MergeHalfRed(TBitmap32& b) {
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) b.SetPixel(x, y, x < b.Width() / 2 ? 0xFFFF0000u : 0x00FFFFFFu);
}

TEST_F(MergeLayerCommand, MergingALayerWithItselfIsRefusedAfterAnUndoState) {
  TChildForm* doc = NewDocument(10, 6, 2);
  ASSERT_NE(doc, nullptr);
  TBitmap32 before;
  before.Assign(doc->ImageLayer(1)->Bitmap());
  const int32_t undo = MergeUndoCount(*doc);
  answer.Row = 1;
  Merge();
  EXPECT_EQ(answer.Label, "Merge Layer 1 with Layer:");
  EXPECT_EQ(answer.Note, "Note: Merge Layers may not  be undone.");
  EXPECT_EQ(answer.Rows, (std::vector<std::string>{"Background", "Layer 1"}));
  ASSERT_EQ(answer.Styles.size(), 25u);
  EXPECT_EQ(answer.Styles[1], "Deletion ");
  EXPECT_EQ(answer.Styles[24], "Red");
  EXPECT_EQ(answer.ShownIntensity, 255);
  EXPECT_TRUE(answer.ShownDelete);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error in Merging Layer");
  EXPECT_EQ(prompts.Records[0].Text, "You may not merge the selected layer with itself.\rPlease select another layer.");
  EXPECT_EQ(MergeUndoCount(*doc), undo + 1);
  EXPECT_EQ(doc->ImageLayerCount(), 2);
  for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(doc->ImageLayer(1)->Bitmap()->GetPixel(x, 2), before.GetPixel(x, 2));
}

TEST_F(MergeLayerCommand, HelpOpensTheMergeLayerTopic) {
  test::THelpRecorder help;
  TChildForm* doc = NewDocument(10, 6, 2);
  ASSERT_NE(doc, nullptr);
  answer.PressHelp = true;
  Merge();
  EXPECT_EQ(help.Topics, std::vector<int32_t>{338});
}

TEST_F(MergeLayerCommand, NormalAtFullIntensityShowsTheOpaqueSourceAndDeletesIt) {
  TChildForm* doc = NewDocument(10, 6, 2);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* background = doc->ImageLayer(0);
  TBitmap32 before;
  before.Assign(background->Bitmap());
  MergeHalfRed(*doc->ImageLayer(1)->Bitmap());
  answer.Row = 0;
  Merge();
  ASSERT_EQ(doc->ImageLayerCount(), 1);
  EXPECT_EQ(doc->ActiveLayer, background);
  for (int32_t x = 0; x < 10; ++x)
    EXPECT_EQ(background->Bitmap()->GetPixel(x, 3), x < 5 ? 0xFFFF0000u : before.GetPixel(x, 3)) << x;
  EXPECT_TRUE(doc->Modified);
}

// "Deletion " at 255 into the background paints the paper colour with alpha 0 under the source;
// into another layer it only clears the alpha there.
TEST_F(MergeLayerCommand, DeletionErasesWhereTheSourceHasPixels) {
  for (const int32_t row : {0, 1}) {
    SCOPED_TRACE(row);
    TChildForm* doc = NewDocument(10, 6, 3);
    ASSERT_NE(doc, nullptr);
    doc->Host()->Settings().PaperColor = 0xFF996633u;
    TBitmap32 target;
    target.Assign(doc->ImageLayer(row)->Bitmap());
    MergeHalfRed(*doc->ImageLayer(2)->Bitmap());
    answer = {};
    answer.Row = row;
    answer.Style = 1;
    answer.Delete = false;
    Merge();
    ASSERT_EQ(doc->ImageLayerCount(), 3);  // kept, and still the active layer
    EXPECT_EQ(doc->ActiveLayer, doc->ImageLayer(2));
    for (int32_t x = 0; x < 10; ++x) {
      const TColor32 p = doc->ImageLayer(row)->Bitmap()->GetPixel(x, 1);
      if (x >= 5)
        EXPECT_EQ(p, target.GetPixel(x, 1)) << x;
      else if (row == 0)
        EXPECT_EQ(p, 0x00996633u) << x;
      else
        EXPECT_EQ(p, target.GetPixel(x, 1) & 0x00FFFFFFu) << x;
    }
  }
}

// Styles 2 to 24 copy the source where the target was transparent before blending; the target's
// alpha becomes the larger of both where the source has alpha.
TEST_F(MergeLayerCommand, BlendStylesCopyTheSourceIntoTransparentPixelsAndKeepTheLargerAlpha) {
  for (const int32_t style : {2, 12, 18, 24}) {
    SCOPED_TRACE(style);
    TChildForm* doc = NewDocument(8, 4, 3);
    ASSERT_NE(doc, nullptr);
    TBitmap32& target = *doc->ImageLayer(1)->Bitmap();
    TBitmap32& source = *doc->ImageLayer(2)->Bitmap();
    // Target: transparent in column 0, alpha 200 in column 1, alpha 40 elsewhere; source: alpha
    // 120 in columns 0 to 5, none in 6 and 7.
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        target.SetPixel(x, y, (x == 0 ? 0u : x == 1 ? 200u : 40u) << 24 | 0x204060u);
        source.SetPixel(x, y, (x < 6 ? 120u : 0u) << 24 | 0xC08020u);
      }
    TBitmap32 before;
    before.Assign(&target);
    answer = {};
    answer.Row = 1;
    answer.Style = style;
    answer.Intensity = 200;
    Merge();
    ASSERT_EQ(doc->ImageLayerCount(), 2);
    for (int32_t x = 0; x < 8; ++x) {
      TColor32 expected = before.GetPixel(x, 2);
      if (x < 6) {
        if (x == 0) expected = 0x78C08020u;
        LayerBlendProc(style)(0x78C08020u, expected, 200);
        expected = (expected & 0x00FFFFFFu) | (x == 1 ? 200u : 120u) << 24;
      }
      EXPECT_EQ(target.GetPixel(x, 2), expected) << x;
    }
  }
}

TEST_F(MergeLayerCommand, OnlyTheActiveDocumentChanges) {
  TChildForm* other = NewDocument(10, 6, 2);
  ASSERT_NE(other, nullptr);
  TBitmap32 otherBackground;
  otherBackground.Assign(other->ImageLayer(0)->Bitmap());
  TChildForm* doc = NewDocument(10, 6, 3);
  ASSERT_NE(doc, nullptr);
  MergeHalfRed(*doc->ImageLayer(2)->Bitmap());
  answer.Row = 0;
  Merge();
  EXPECT_EQ(doc->ImageLayerCount(), 2);
  EXPECT_EQ(doc->ImageLayer(0)->Bitmap()->GetPixel(0, 0), 0xFFFF0000u);
  ASSERT_EQ(other->ImageLayerCount(), 2);
  for (int32_t x = 0; x < 10; ++x)
    EXPECT_EQ(other->ImageLayer(0)->Bitmap()->GetPixel(x, 0), otherBackground.GetPixel(x, 0));

  // Cancel changes nothing.
  form->RunModal = [](QDialog&) { return 2; };
  emit form->Layers1->aboutToShow();
  form->findChild<QAction*>("MergeSelectedLayer1")->trigger();
  EXPECT_EQ(doc->ImageLayerCount(), 2);
}

}  // namespace
}  // namespace brm
