#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/undo.h"

using namespace brm;

namespace {

// A document of image layers, a view bitmap, a mask and the buttons, as the history sees them.
class TDocumentDouble : public TUndoHost {
 public:
  explicit TDocumentDouble(int32_t layerCount, int32_t w = 5, int32_t h = 3) {
    view.SetSize(w, h);
    for (int32_t i = 0; i < layerCount; ++i) {
      layers.push_back(std::make_unique<TBitmap32>());
      layers.back()->SetSize(w, h);
    }
  }

  int32_t levels = 8;
  bool undoOn = true;
  int32_t active = 0;  // -1: no active layer
  int32_t depth = 4;
  TPaletteEntries palette{};
  int32_t tab = 0;
  std::unique_ptr<TBitmap32> mask;
  std::vector<std::unique_ptr<TBitmap32>> layers;
  TBitmap32 view;
  bool undoEnabled = false, redoEnabled = false;
  std::vector<TColorDepthRestore> restores;
  int32_t repaints = 0;

  int32_t UndoLevels() const override { return levels; }
  bool UndoOn() const override { return undoOn; }
  TBitmap32* ActiveLayerBitmap() override { return active < 0 ? nullptr : layers[active].get(); }
  int32_t ActiveLayerTag() const override { return active; }
  TBitmap32& ViewBitmap() override { return view; }
  TBitmap32* ImageLayerBitmap(int32_t index) override {
    return index >= 0 && index < int32_t(layers.size()) ? layers[index].get() : nullptr;
  }
  int32_t ColorDepthCode() const override { return depth; }
  TPaletteEntries ProgramPaletteEntries() const override { return palette; }
  void StateRestored(const TColorDepthRestore& r) override {
    restores.push_back(r);
    depth = r.Code;
    palette = r.Entries;
  }
  int32_t EditTab() const override { return tab; }
  TBitmap32* MaskBitmap() override { return mask.get(); }
  void SetUndoEnabled(bool e) override { undoEnabled = e; }
  void SetRedoEnabled(bool e) override { redoEnabled = e; }
  void RepaintView() override { ++repaints; }
};

// A picture whose every pixel differs in every channel from its neighbours and from the
// pictures of other seeds.
void Paint(TBitmap32& b, uint32_t seed) {
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) {
      const uint32_t v = seed * 37u + uint32_t(y * b.Width() + x) * 11u;
      b.SetPixel(x, y, (uint32_t(0x40 + (v & 0x3F)) << 24) | ((v * 3u & 0xFF) << 16) |
                           ((v * 5u & 0xFF) << 8) | (v * 7u & 0xFF));
    }
}

bool SamePicture(const TBitmap32& b, uint32_t seed) {
  TBitmap32 expected;
  expected.SetSize(b.Width(), b.Height());
  Paint(expected, seed);
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      if (b.GetPixel(x, y) != expected.GetPixel(x, y)) return false;
  return true;
}

// A layer's starting picture as the opener or AddLayer records it: a base state.
void AddBase(TDocumentDouble& doc, TUndoHistory& history, int32_t layer, uint32_t seed) {
  doc.active = layer;
  Paint(*doc.layers[layer], seed);
  history.UndoId = -1;
  history.SaveUndo();
}

// One action on the active layer: new pixels, then a recorded state.
void Act(TDocumentDouble& doc, TUndoHistory& history, uint32_t seed) {
  Paint(*doc.layers[doc.active], seed);
  history.SaveUndo();
}

std::vector<int32_t> Ids(const TUndoNode* n) {
  std::vector<int32_t> ids;
  for (; n; n = n->Next) ids.push_back(n->Id);
  return ids;
}

std::vector<int32_t> LayerIndices(const TUndoNode* n) {
  std::vector<int32_t> v;
  for (; n; n = n->Next) v.push_back(n->LayerIndex);
  return v;
}

}  // namespace

TEST(UndoHistory, LevelsBoundUndoStepsAndFoldTheOldestActionIntoTheBase) {
  // At the limit (as many actions as levels) every action is undoable; one past it, the
  // oldest one becomes part of the base picture.
  struct Case {
    int32_t levels, actions, expectedSteps;
  };
  for (const Case c : {Case{2, 2, 2}, Case{2, 3, 2}, Case{3, 3, 3}, Case{3, 4, 3}, Case{8, 9, 8}}) {
    SCOPED_TRACE(testing::Message() << "levels " << c.levels << " actions " << c.actions);
    TDocumentDouble doc(1);
    doc.levels = c.levels;
    TUndoHistory history(doc);
    AddBase(doc, history, 0, 100);
    for (int32_t a = 1; a <= c.actions; ++a) Act(doc, history, 100 + a);
    EXPECT_EQ(TUndoHistory::ChainLength(history.UndoList), c.expectedSteps + 1);

    int32_t steps = 0;
    while (doc.undoEnabled) {
      history.Undo();
      ++steps;
      ASSERT_LE(steps, c.actions);
    }
    EXPECT_EQ(steps, c.expectedSteps);
    // The oldest picture left is the base, or the action folded into it.
    const uint32_t oldest = 100 + uint32_t(c.actions - c.expectedSteps);
    EXPECT_TRUE(SamePicture(*doc.layers[0], oldest));
    EXPECT_TRUE(SamePicture(doc.view, oldest));
    EXPECT_EQ(Ids(history.UndoList), std::vector<int32_t>{-1});

    // Undo with only the base left changes no pixel.
    history.Undo();
    EXPECT_TRUE(SamePicture(*doc.layers[0], oldest));
    EXPECT_FALSE(doc.undoEnabled);
    EXPECT_EQ(TUndoHistory::ChainLength(history.RedoList), c.expectedSteps);
  }
}

TEST(UndoHistory, UndoAndRedoWalkThePicturesBothWays) {
  TDocumentDouble doc(1);
  TUndoHistory history(doc);
  AddBase(doc, history, 0, 1);
  Act(doc, history, 2);
  Act(doc, history, 3);
  EXPECT_EQ(Ids(history.UndoList), (std::vector<int32_t>{-1, 0, 1}));
  EXPECT_TRUE(doc.undoEnabled);
  EXPECT_FALSE(doc.redoEnabled);

  history.Undo();
  EXPECT_TRUE(SamePicture(*doc.layers[0], 2));
  EXPECT_TRUE(doc.redoEnabled);
  history.Undo();
  EXPECT_TRUE(SamePicture(*doc.layers[0], 1));
  EXPECT_FALSE(doc.undoEnabled);
  history.Redo();
  EXPECT_TRUE(SamePicture(*doc.layers[0], 2));
  EXPECT_TRUE(SamePicture(doc.view, 2));
  EXPECT_TRUE(doc.undoEnabled);
  EXPECT_TRUE(doc.redoEnabled);
  history.Redo();
  EXPECT_TRUE(SamePicture(*doc.layers[0], 3));
  EXPECT_FALSE(doc.redoEnabled);
  history.Redo();  // nothing left to redo
  EXPECT_TRUE(SamePicture(*doc.layers[0], 3));
  EXPECT_EQ(Ids(history.UndoList), (std::vector<int32_t>{-1, 0, 1}));
}

TEST(UndoHistory, ANewStateAfterAnUndoEmptiesTheRedoList) {
  TDocumentDouble doc(1);
  TUndoHistory history(doc);
  AddBase(doc, history, 0, 1);
  Act(doc, history, 2);
  Act(doc, history, 3);
  history.Undo();
  history.Undo();
  ASSERT_EQ(TUndoHistory::ChainLength(history.RedoList), 2);
  Act(doc, history, 4);
  EXPECT_EQ(history.RedoList, nullptr);
  EXPECT_FALSE(doc.redoEnabled);
  history.Redo();
  EXPECT_TRUE(SamePicture(*doc.layers[0], 4));
  history.Undo();
  EXPECT_TRUE(SamePicture(*doc.layers[0], 1));
}

TEST(UndoHistory, WithUndoOffNothingIsRecordedButTheRedoListIsEmptied) {
  TDocumentDouble doc(1);
  TUndoHistory history(doc);
  AddBase(doc, history, 0, 1);
  Act(doc, history, 2);
  history.Undo();
  ASSERT_NE(history.RedoList, nullptr);
  const int32_t idBefore = history.UndoId;

  doc.undoOn = false;
  Act(doc, history, 3);
  EXPECT_EQ(history.RedoList, nullptr);
  EXPECT_EQ(Ids(history.UndoList), std::vector<int32_t>{-1});
  EXPECT_EQ(history.UndoId, idBefore);
}

TEST(UndoHistory, ACropOfThreeLayersIsUndoneAndRedoneAsOneAction) {
  TDocumentDouble doc(3);
  TUndoHistory history(doc);
  for (int32_t i = 0; i < 3; ++i) AddBase(doc, history, i, 10 + i);
  Act(doc, history, 20);  // an action on layer 2 before the crop
  // The crop: every layer changes size, one state each, all with one id.
  for (int32_t i = 0; i < 3; ++i) {
    doc.active = i;
    doc.layers[i]->SetSize(4, 2);
    Paint(*doc.layers[i], 30 + i);
    doc.view.SetSize(4, 2);
    history.SaveUndo();
    --history.UndoId;
  }
  ++history.UndoId;
  doc.active = 1;
  EXPECT_EQ(Ids(history.UndoList), (std::vector<int32_t>{-1, -1, -1, 0, 1, 1, 1}));

  history.Undo();
  EXPECT_TRUE(SamePicture(*doc.layers[0], 10));
  EXPECT_TRUE(SamePicture(*doc.layers[1], 11));
  EXPECT_TRUE(SamePicture(*doc.layers[2], 20));
  EXPECT_EQ(doc.layers[0]->Width(), 5);
  EXPECT_EQ(TUndoHistory::ChainLength(history.RedoList), 3);
  EXPECT_TRUE(doc.undoEnabled);  // the action before the crop remains

  history.Redo();
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(doc.layers[i]->Width(), 4);
    EXPECT_TRUE(SamePicture(*doc.layers[i], 30 + i));
  }
  EXPECT_EQ(Ids(history.UndoList), (std::vector<int32_t>{-1, -1, -1, 0, 1, 1, 1}));
  EXPECT_EQ(LayerIndices(history.UndoList), (std::vector<int32_t>{0, 1, 2, 2, 0, 1, 2}));
  EXPECT_EQ(history.RedoList, nullptr);
}

TEST(UndoHistory, DropLayerUndoForgetsTheLayerAndRenumbersTheOnesAbove) {
  TDocumentDouble doc(3);
  TUndoHistory history(doc);
  for (int32_t i = 0; i < 3; ++i) AddBase(doc, history, i, 10 + i);
  doc.active = 1;
  Act(doc, history, 21);
  doc.active = 2;
  Act(doc, history, 22);
  doc.active = 0;
  Act(doc, history, 23);
  history.Undo();  // something to redo, which the drop forgets
  ASSERT_NE(history.RedoList, nullptr);

  history.DropLayerUndo(1);
  EXPECT_EQ(history.RedoList, nullptr);
  EXPECT_EQ(LayerIndices(history.UndoList), (std::vector<int32_t>{0, 1, 1}));
  EXPECT_EQ(Ids(history.UndoList), (std::vector<int32_t>{-1, -1, 1}));

  // The layer palette removes the layer; undo now restores former layer 2 at index 1.
  doc.layers.erase(doc.layers.begin() + 1);
  doc.active = 1;
  history.Undo();
  EXPECT_TRUE(SamePicture(*doc.layers[1], 12));
  EXPECT_TRUE(SamePicture(*doc.layers[0], 10));
  EXPECT_FALSE(doc.undoEnabled);
}

TEST(UndoHistory, DropLayerUndoOfTheFirstLayerMovesTheListHead) {
  TDocumentDouble doc(2);
  TUndoHistory history(doc);
  AddBase(doc, history, 0, 1);
  Act(doc, history, 2);
  AddBase(doc, history, 1, 3);
  history.DropLayerUndo(0);
  ASSERT_NE(history.UndoList, nullptr);
  EXPECT_EQ(history.UndoList->Previous, nullptr);
  EXPECT_EQ(LayerIndices(history.UndoList), std::vector<int32_t>{0});
  EXPECT_FALSE(history.CanUndo());
}

TEST(UndoHistory, UndoingOnTheMaskTabRebuildsTheMaskFromTheAlpha) {
  TDocumentDouble doc(1);
  doc.mask = std::make_unique<TBitmap32>();
  doc.mask->SetSize(1, 1);
  TUndoHistory history(doc);
  AddBase(doc, history, 0, 1);
  Act(doc, history, 2);

  for (bool redo : {false, true}) {
    SCOPED_TRACE(redo ? "redo" : "undo");
    doc.tab = 2;
    doc.mask->SetSize(1, 1);
    if (redo) history.Redo(); else history.Undo();
    const TBitmap32& layer = *doc.layers[0];
    ASSERT_EQ(doc.mask->Width(), layer.Width());
    ASSERT_EQ(doc.mask->Height(), layer.Height());
    for (int32_t y = 0; y < layer.Height(); ++y)
      for (int32_t x = 0; x < layer.Width(); ++x) {
        const uint32_t a = layer.GetPixel(x, y) >> 24;
        EXPECT_EQ(doc.mask->GetPixel(x, y), 0xFF000000u | a << 16 | a << 8 | a);
      }
  }
  // On another tab the mask is left alone.
  doc.tab = 0;
  doc.mask->SetSize(1, 1);
  history.Undo();
  EXPECT_EQ(doc.mask->Width(), 1);
}

TEST(UndoHistory, RestoringAStateBringsBackItsColourDepthAndPalette) {
  TDocumentDouble doc(1);
  TUndoHistory history(doc);
  doc.depth = 0;
  doc.palette[0] = {1, 2, 3, 0};
  doc.palette[255] = {250, 251, 252, 4};
  AddBase(doc, history, 0, 1);
  doc.depth = 4;
  doc.palette = {};
  Act(doc, history, 2);

  history.Undo();
  ASSERT_EQ(doc.restores.size(), 1u);
  EXPECT_EQ(doc.restores[0].Code, 0);
  EXPECT_EQ(doc.restores[0].PaletteSize, 16);
  EXPECT_EQ(doc.restores[0].Caption, "2 Colors");
  EXPECT_TRUE(doc.restores[0].HideTabs);
  EXPECT_EQ(doc.restores[0].Entries[255], (TPaletteEntry{250, 251, 252, 4}));

  history.Redo();
  ASSERT_EQ(doc.restores.size(), 2u);
  EXPECT_EQ(doc.restores[1].Code, 4);
  EXPECT_EQ(doc.restores[1].Entries[0], TPaletteEntry{});
  EXPECT_FALSE(doc.restores[1].HideTabs);
}

TEST(UndoHistory, ColourDepthTable) {
  struct Case {
    int32_t code, size;
    const char* caption;
    bool hidesOnUndo;
  };
  for (const Case c : {Case{0, 16, "2 Colors", true}, Case{1, 16, "16 Colors", false},
                       Case{2, 256, "256 colors", false}, Case{3, 256, "16M Colors", false},
                       Case{4, 256, "16M Colors", false}, Case{5, 0, "", false},
                       Case{-1, 0, "", false}}) {
    SCOPED_TRACE(c.code);
    const TColorDepthRestore undo = MakeColorDepthRestore(c.code, {}, true);
    EXPECT_EQ(undo.PaletteSize, c.size);
    EXPECT_EQ(undo.Caption, c.caption);
    EXPECT_EQ(undo.HideTabs, c.hidesOnUndo);
    EXPECT_FALSE(MakeColorDepthRestore(c.code, {}, false).HideTabs);
  }
}

TEST(UndoHistory, WithoutAnActiveLayerTheViewBitmapIsRecordedAsLayerZero) {
  TDocumentDouble doc(1);
  TUndoHistory history(doc);
  doc.active = -1;
  Paint(doc.view, 7);
  history.UndoId = -1;
  history.SaveUndo();
  ASSERT_NE(history.UndoList, nullptr);
  EXPECT_EQ(history.UndoList->LayerIndex, 0);
  EXPECT_TRUE(SamePicture(*history.UndoList->Snapshot, 7));
  EXPECT_EQ(history.UndoList->Width, 5);
  EXPECT_EQ(history.UndoList->Height, 3);
}

// Layers added after an action leave base states at the end of the list; Undo still undoes
// exactly the newest action, and folding keeps each layer's base its own.
TEST(UndoHistory, BaseStatesOfOtherLayersStayApartFromFoldsAndUndo) {
  TDocumentDouble doc(3);
  doc.levels = 2;
  TUndoHistory history(doc);
  AddBase(doc, history, 0, 10);
  AddBase(doc, history, 1, 11);
  Act(doc, history, 21);  // layer 1
  doc.active = 0;
  Act(doc, history, 20);  // layer 0
  AddBase(doc, history, 2, 12);

  history.Undo();  // undoes the action on layer 0 only
  EXPECT_TRUE(SamePicture(*doc.layers[0], 10));
  EXPECT_TRUE(SamePicture(*doc.layers[1], 21));
  history.Redo();
  EXPECT_TRUE(SamePicture(*doc.layers[0], 20));

  // A third action folds the oldest (layer 1's) into layer 1's own base. (The added layer's
  // base set the ids back, so the new action's id starts again at 0.)
  doc.active = 2;
  Act(doc, history, 22);
  EXPECT_EQ(Ids(history.UndoList), (std::vector<int32_t>{-1, -1, -1, 1, 0}));
  EXPECT_EQ(LayerIndices(history.UndoList), (std::vector<int32_t>{0, 1, 2, 0, 2}));
  EXPECT_TRUE(SamePicture(*history.UndoList->Snapshot, 10));
  EXPECT_TRUE(SamePicture(*history.UndoList->Next->Snapshot, 21));
  history.Undo();
  history.Undo();
  EXPECT_TRUE(SamePicture(*doc.layers[0], 10));
  EXPECT_TRUE(SamePicture(*doc.layers[1], 21));
  EXPECT_TRUE(SamePicture(*doc.layers[2], 12));
  EXPECT_FALSE(doc.undoEnabled);
}

// After "Undo On" is switched (list freed, one state recorded with the running id), the first
// state has no older one of its layer: a fold makes it the base instead of growing without end.
TEST(UndoHistory, AListWithoutABaseStateStaysBounded) {
  TDocumentDouble doc(1);
  doc.levels = 2;
  TUndoHistory history(doc);
  AddBase(doc, history, 0, 1);
  Act(doc, history, 2);
  history.FreeUndoChain(history.UndoList);
  history.DeleteUndoNode(history.UndoList);
  ASSERT_EQ(history.UndoList, nullptr);
  history.SaveUndo();  // id 1: not a base state
  for (uint32_t s = 3; s < 8; ++s) Act(doc, history, s);
  EXPECT_EQ(TUndoHistory::ChainLength(history.UndoList), 3);
  EXPECT_EQ(history.UndoList->Id, -1);
  history.Undo();
  history.Undo();
  EXPECT_TRUE(SamePicture(*doc.layers[0], 5));
  EXPECT_FALSE(doc.undoEnabled);
}

TEST(UndoHistory, ListLinksStayConsistentThroughMoves) {
  TDocumentDouble doc(1);
  TUndoHistory history(doc);
  AddBase(doc, history, 0, 1);
  for (uint32_t s = 2; s < 6; ++s) Act(doc, history, s);
  history.Undo();
  history.Undo();
  history.Redo();
  for (const TUndoNode* list : {history.UndoList, history.RedoList}) {
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Previous, nullptr);
    for (const TUndoNode* n = list; n->Next; n = n->Next) EXPECT_EQ(n->Next->Previous, n);
  }
  EXPECT_EQ(Ids(history.UndoList), (std::vector<int32_t>{-1, 0, 1, 2}));
  EXPECT_EQ(Ids(history.RedoList), std::vector<int32_t>{3});
  EXPECT_EQ(history.HeldBytes(), 5u * 5 * 3 * 4);
}
