#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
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
      b.SetPixel(
          x, y,
          (uint32_t(0x40 + (v & 0x3F)) << 24) | ((v * 3u & 0xFF) << 16) | ((v * 5u & 0xFF) << 8) | (v * 7u & 0xFF));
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

// A recorded state's picture as a bitmap.
std::unique_ptr<TBitmap32> Picture(const TUndoSnapshot& snapshot) {
  auto b = std::make_unique<TBitmap32>();
  snapshot.AssignTo(*b);
  return b;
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
    if (redo)
      history.Redo();
    else
      history.Undo();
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

// On the Mask tab a document without a mask picture, or without an active layer, still undoes
// and redoes; there is then no mask to rebuild and a mask that exists is left as it was.
TEST(UndoHistory, OnTheMaskTabUndoWithoutAMaskOrAnActiveLayerRebuildsNothing) {
  for (const bool withMask : {false, true}) {
    SCOPED_TRACE(withMask ? "a mask, no active layer" : "an active layer, no mask");
    TDocumentDouble doc(1);
    TUndoHistory history(doc);
    AddBase(doc, history, 0, 1);
    Act(doc, history, 2);
    doc.tab = 2;
    if (withMask) {
      doc.mask = std::make_unique<TBitmap32>();
      doc.mask->SetSize(1, 1);
      doc.active = -1;
    }
    history.Undo();
    const bool undone = SamePicture(*doc.layers[0], 1);
    history.Redo();
    const bool redone = SamePicture(*doc.layers[0], 2);
    if (withMask) {
      EXPECT_EQ(doc.mask->Width(), 1);
      EXPECT_EQ(doc.mask->Height(), 1);
    } else {
      EXPECT_TRUE(undone);
      EXPECT_TRUE(redone);
    }
  }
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

// The opener's base states of many layers, recorded in constant time, are the states SaveUndo
// records at UndoId -1: each layer's own picture, never undone, restored when an action on its
// layer is undone; states with the same palette share one copy of it.
TEST(UndoHistory, BaseStatesOfNewLayersAreThoseSaveUndoRecords) {
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "SaveBaseState" : "SaveUndo");
    TDocumentDouble doc(5);
    TUndoHistory history(doc);
    doc.palette[7] = {7, 8, 9, 0};
    TUndoNode* newest = nullptr;
    for (int32_t layer = 0; layer < 4; ++layer) {
      doc.active = layer;
      Paint(*doc.layers[layer], 10 + uint32_t(layer));
      if (fast) {
        history.UndoId = -1;
        history.SaveBaseState(newest);
        EXPECT_EQ(newest->LayerIndex, layer);
      } else {
        AddBase(doc, history, layer, 10 + uint32_t(layer));
      }
    }
    EXPECT_EQ(Ids(history.UndoList), (std::vector<int32_t>{-1, -1, -1, -1}));
    EXPECT_EQ(LayerIndices(history.UndoList), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(history.UndoId, 0);
    EXPECT_FALSE(history.CanUndo());
    for (const TUndoNode* n = history.UndoList; n; n = n->Next) {
      EXPECT_TRUE(SamePicture(*Picture(n->Snapshot), 10 + uint32_t(n->LayerIndex)));
      EXPECT_EQ(n->Palette, history.UndoList->Palette);  // one copy
    }
    // An action on layer 2 is undone back to its base picture and palette.
    doc.active = 2;
    doc.palette = {};
    Act(doc, history, 99);
    history.Undo();
    EXPECT_TRUE(SamePicture(*doc.layers[2], 12));
    EXPECT_EQ(doc.palette[7], (TPaletteEntry{7, 8, 9, 0}));
    // A layer added after an undo starts from a base state of its own, and the undone action can
    // no longer be redone: the list is emptied and the Redo button goes off.
    ASSERT_NE(history.RedoList, nullptr);
    ASSERT_TRUE(doc.redoEnabled);
    doc.active = 4;
    Paint(*doc.layers[4], 14);
    if (fast) {
      history.UndoId = -1;
      TUndoNode* last = nullptr;
      history.SaveBaseState(last);
      EXPECT_EQ(last->LayerIndex, 4);
    } else {
      AddBase(doc, history, 4, 14);
    }
    EXPECT_EQ(history.RedoList, nullptr);
    EXPECT_FALSE(doc.redoEnabled);
    EXPECT_EQ(Ids(history.UndoList), (std::vector<int32_t>{-1, -1, -1, -1, -1}));
    EXPECT_EQ(LayerIndices(history.UndoList), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    const TUndoNode* added = history.UndoList;
    while (added->Next) added = added->Next;
    EXPECT_TRUE(SamePicture(*Picture(added->Snapshot), 14));
  }
}

TEST(UndoHistory, ColourDepthTable) {
  struct Case {
    int32_t code, size;
    const char* caption;
    bool hidesOnUndo;
  };
  for (const Case c : {Case{0, 16, "2 Colors", true}, Case{1, 16, "16 Colors", false},
                       Case{2, 256, "256 colors", false}, Case{3, 256, "16M Colors", false},
                       Case{4, 256, "16M Colors", false}, Case{5, 0, "", false}, Case{-1, 0, "", false}}) {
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
  EXPECT_TRUE(SamePicture(*Picture(history.UndoList->Snapshot), 7));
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
  EXPECT_TRUE(SamePicture(*Picture(history.UndoList->Snapshot), 10));
  EXPECT_TRUE(SamePicture(*Picture(history.UndoList->Next->Snapshot), 21));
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

// The layer and the view bitmap each take the restored picture, its size and its drawing
// properties, and tell their views once.
TEST(UndoHistory, RestoringNotifiesTheLayerAndTheViewOnceWithTheStatesProperties) {
  TDocumentDouble doc(1, 6, 4);
  TUndoHistory history(doc);
  doc.layers[0]->SetDrawMode(dmBlend);
  doc.layers[0]->SetMasterAlpha(77);
  doc.layers[0]->SetOuterColor(0x12345678u);
  AddBase(doc, history, 0, 1);
  doc.layers[0]->SetDrawMode(dmOpaque);
  doc.layers[0]->SetMasterAlpha(255);
  doc.layers[0]->SetSize(3, 2);
  Act(doc, history, 2);

  int32_t layerChanges = 0, viewChanges = 0;
  doc.layers[0]->OnChange = [&](TThreadPersistent*) { ++layerChanges; };
  doc.view.OnChange = [&](TThreadPersistent*) { ++viewChanges; };
  history.Undo();
  EXPECT_EQ(layerChanges, 1);
  EXPECT_EQ(viewChanges, 1);
  for (const TBitmap32* b : {doc.layers[0].get(), &doc.view}) {
    EXPECT_EQ(b->Width(), 6);
    EXPECT_EQ(b->Height(), 4);
    EXPECT_TRUE(SamePicture(*b, 1));
    EXPECT_EQ(b->DrawMode(), dmBlend);
    EXPECT_EQ(b->MasterAlpha(), 77u);
    EXPECT_EQ(b->OuterColor(), 0x12345678u);
  }
}

namespace {

// Random rectangles of random pixels (alpha included) on a layer.
void Scribble(TBitmap32& b, std::mt19937& random) {
  const int32_t w = std::uniform_int_distribution<int32_t>(1, 70)(random);
  const int32_t h = std::uniform_int_distribution<int32_t>(1, 70)(random);
  const int32_t x0 = std::uniform_int_distribution<int32_t>(-20, b.Width() - 1)(random);
  const int32_t y0 = std::uniform_int_distribution<int32_t>(-20, b.Height() - 1)(random);
  const uint32_t seed = random();
  for (int32_t y = std::max(y0, 0); y < std::min(y0 + h, b.Height()); ++y)
    for (int32_t x = std::max(x0, 0); x < std::min(x0 + w, b.Width()); ++x)
      b.SetPixel(x, y, seed * 2654435761u + uint32_t(x * 977 + y * 131));
}

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

// What undo and redo must give, kept as whole copies: per layer its pictures from the base on,
// and the actions in order, each with the layers it recorded.
struct TUndoModel {
  struct TState {
    std::shared_ptr<TBitmap32> Picture;
    int32_t Depth = 0;
    TPaletteEntries Palette{};
  };
  std::vector<std::vector<TState>> Layers;
  std::vector<std::vector<int32_t>> Actions;
  std::vector<std::vector<std::pair<int32_t, TState>>> Undone;  // most recently undone last
  const TState* LastRestored = nullptr;
  int32_t Levels = 0;

  static TState Take(const TDocumentDouble& doc, int32_t layer) {
    TState s{std::make_shared<TBitmap32>(), doc.depth, doc.palette};
    s.Picture->Assign(doc.layers[layer].get());
    return s;
  }
  // What every recording does first: the oldest action joins the base pictures while more
  // states are held than the levels allow.
  void Fold(int32_t newStates) {
    for (;;) {
      int32_t held = newStates;
      for (const auto& a : Actions) held += int32_t(a.size());
      if (held <= Levels || Actions.empty()) return;
      for (int32_t layer : Actions.front()) Layers[layer].erase(Layers[layer].begin());
      Actions.erase(Actions.begin());
    }
  }
  void Undo() {
    LastRestored = nullptr;
    if (Actions.empty()) return;
    std::vector<std::pair<int32_t, TState>> popped;
    const std::vector<int32_t> layers = Actions.back();
    Actions.pop_back();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
      popped.insert(popped.begin(), {*it, Layers[*it].back()});
      Layers[*it].pop_back();
      LastRestored = &Layers[*it].back();
    }
    Undone.push_back(std::move(popped));
  }
  void Redo() {
    LastRestored = nullptr;
    if (Undone.empty()) return;
    std::vector<int32_t> layers;
    for (auto& [layer, state] : Undone.back()) {
      Layers[layer].push_back(state);
      layers.push_back(layer);
      LastRestored = &Layers[layer].back();
    }
    Undone.pop_back();
    Actions.push_back(layers);
  }
  void Drop(int32_t layer) {
    Undone.clear();
    Layers.erase(Layers.begin() + layer);
    for (auto& a : Actions) {
      a.erase(std::remove(a.begin(), a.end(), layer), a.end());
      for (int32_t& l : a)
        if (l > layer) --l;
    }
    Actions.erase(std::remove_if(Actions.begin(), Actions.end(), [](const auto& a) { return a.empty(); }),
                  Actions.end());
  }
};

}  // namespace

// Long random chains of strokes, colour-depth and palette changes, crops that resize every
// layer in one action, added and deleted layers, undos and redos: after every step each layer
// holds exactly the picture (size, pixels, alpha) it held when that state was recorded, and a
// restore brings back the state's view, depth and palette.
TEST(UndoHistory, MixedChainsGiveBackEveryRecordedPictureExactly) {
  for (uint32_t run = 1; run <= 4; ++run) {
    SCOPED_TRACE(run);
    std::mt19937 random(run);
    TDocumentDouble doc(3, 150, 100);
    doc.levels = 6;
    TUndoHistory history(doc);
    TUndoModel model;
    model.Levels = doc.levels;
    for (int32_t i = 0; i < 3; ++i) {
      doc.active = i;
      Scribble(*doc.layers[i], random);
      history.UndoId = -1;
      model.Fold(0);
      history.SaveUndo();
      model.Layers.push_back({TUndoModel::Take(doc, i)});
    }
    for (int32_t step = 0; step < 300; ++step) {
      SCOPED_TRACE(step);
      const int32_t n = int32_t(doc.layers.size());
      const int32_t roll = std::uniform_int_distribution<int32_t>(0, 99)(random);
      bool restored = false;
      // A stroke on a random layer, recorded in the history and in the model.
      const auto stroke = [&](bool newDepthAndPalette) {
        doc.active = std::uniform_int_distribution<int32_t>(0, n - 1)(random);
        if (newDepthAndPalette) {
          doc.depth = std::uniform_int_distribution<int32_t>(0, 4)(random);
          doc.palette[random() % 256] = {uint8_t(random()), uint8_t(random()), uint8_t(random()), 0};
        }
        Scribble(*doc.layers[doc.active], random);
        model.Fold(1);
        history.SaveUndo();
        model.Undone.clear();
        model.Layers[doc.active].push_back(TUndoModel::Take(doc, doc.active));
        model.Actions.push_back({doc.active});
      };
      if (roll < 40 || (roll < 48 && n == 1)) {  // a stroke
        stroke(false);
      } else if (roll < 48) {  // a new colour depth and palette with a stroke
        stroke(true);
      } else if (roll < 55) {  // a crop: every layer a new size, one action
        const int32_t w = std::uniform_int_distribution<int32_t>(20, 200)(random);
        const int32_t h = std::uniform_int_distribution<int32_t>(20, 160)(random);
        std::vector<int32_t> layers;
        for (int32_t i = 0; i < n; ++i) {
          doc.active = i;
          TBitmap32 cropped;
          cropped.SetSize(w, h);
          Scribble(cropped, random);
          for (int32_t y = 0; y < std::min(h, doc.layers[i]->Height()); ++y)
            for (int32_t x = 0; x < std::min(w, doc.layers[i]->Width()); ++x)
              if ((x + y) % 3) cropped.SetPixel(x, y, doc.layers[i]->GetPixel(x, y));
          doc.layers[i]->Assign(&cropped);
          doc.view.SetSize(w, h);
          model.Fold(int32_t(layers.size()) + 1);
          history.SaveUndo();
          --history.UndoId;
          model.Layers[i].push_back(TUndoModel::Take(doc, i));
          layers.push_back(i);
        }
        ++history.UndoId;
        model.Undone.clear();
        model.Actions.push_back(layers);
      } else if (roll < 80) {
        history.Undo();
        model.Undo();
        restored = model.LastRestored != nullptr;
      } else if (roll < 95) {
        history.Redo();
        model.Redo();
        restored = model.LastRestored != nullptr;
      } else if (roll < 98 && n > 1) {  // the layers palette deletes a layer
        const int32_t gone = std::uniform_int_distribution<int32_t>(0, n - 1)(random);
        history.DropLayerUndo(gone);
        doc.layers.erase(doc.layers.begin() + gone);
        model.Drop(gone);
      } else if (model.Actions.empty() && n < 5) {  // a new layer as AddLayer records it
        doc.layers.push_back(std::make_unique<TBitmap32>());
        doc.active = n;
        doc.layers[n]->SetSize(doc.view.Width(), doc.view.Height());
        Scribble(*doc.layers[n], random);
        history.UndoId = -1;
        model.Fold(1);
        history.SaveUndo();
        model.Undone.clear();
        model.Layers.push_back({TUndoModel::Take(doc, n)});
      }
      ASSERT_EQ(model.Layers.size(), doc.layers.size());
      for (size_t i = 0; i < doc.layers.size(); ++i)
        ASSERT_TRUE(SamePixels(*doc.layers[i], *model.Layers[i].back().Picture)) << "layer " << i;
      if (restored) {
        ASSERT_TRUE(SamePixels(doc.view, *model.LastRestored->Picture));
        ASSERT_EQ(doc.depth, model.LastRestored->Depth);
        ASSERT_TRUE(doc.palette == model.LastRestored->Palette);
      }
      ASSERT_EQ(history.CanUndo(), !model.Actions.empty());
      ASSERT_EQ(history.CanRedo(), !model.Undone.empty());
    }
  }
}

// Strokes on a large layer: each state keeps the tiles its stroke changed and shares the rest
// with the state before it, so ten strokes cost a small part of one layer.
TEST(UndoHistory, AStrokeCostsTheAreaItChangedNotTheWholeLayer) {
  constexpr int32_t w = 1000, h = 750;
  TDocumentDouble doc(1, w, h);
  doc.levels = 12;
  TUndoHistory history(doc);
  AddBase(doc, history, 0, 1);
  const size_t layerBytes = size_t(w) * h * 4;
  EXPECT_EQ(history.HeldBytes(), layerBytes);
  std::vector<std::unique_ptr<TBitmap32>> after;
  for (int32_t s = 0; s < 10; ++s) {
    // A short diagonal stroke across a tile corner.
    for (int32_t i = 0; i < 20; ++i)
      doc.layers[0]->SetPixel(60 + s * 90 + i, 50 + s * 60 + i, 0xFF000000u | uint32_t(s));
    history.SaveUndo();
    after.push_back(std::make_unique<TBitmap32>());
    after.back()->Assign(doc.layers[0].get());
  }
  // Ten strokes that each touch at most four tiles of 64 x 64 pixels.
  EXPECT_LE(history.HeldBytes(), layerBytes + 10u * 4 * 64 * 64 * 4);
  for (int32_t s = 8; s >= 0; --s) {
    history.Undo();
    ASSERT_TRUE(SamePixels(*doc.layers[0], *after[size_t(s)])) << s;
  }
  history.Undo();
  EXPECT_TRUE(SamePicture(*doc.layers[0], 1));
  EXPECT_TRUE(SamePicture(doc.view, 1));
  for (int32_t s = 0; s < 10; ++s) history.Redo();
  EXPECT_TRUE(SamePixels(*doc.layers[0], *after.back()));
  EXPECT_TRUE(SamePixels(doc.view, *after.back()));
}

namespace brm {
namespace {

// On the Mask tab before any mask picture exists there is no mask to rebuild: undo and redo
// still lay the layer's states back.
TEST(UndoHistory, UndoOnTheMaskTabWithoutAMaskPictureStillRestoresTheLayer) {
  TDocumentDouble doc(1);
  TUndoHistory history(doc);
  AddBase(doc, history, 0, 1);
  Act(doc, history, 2);
  doc.tab = 2;
  history.Undo();
  EXPECT_TRUE(SamePicture(*doc.layers[0], 1));
  history.Redo();
  EXPECT_TRUE(SamePicture(*doc.layers[0], 2));
  EXPECT_EQ(doc.mask, nullptr);
}

}  // namespace
}  // namespace brm
