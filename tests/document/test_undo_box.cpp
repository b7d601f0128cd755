// Undo states of an edit that names the box it changed: only that box's tiles are compared with
// the layer's newest state, and undo and redo still give back every pixel. A change the box does
// not cover is never lost: the history falls back to comparing the whole layer when the layer
// was changed without a state or is another bitmap than its newest state's.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "document/undo.h"

using namespace brm;

namespace {

// One or two layers of a document as the history sees them; the active one is layer 0's tag.
class TBoxUndoDouble : public TUndoHost {
 public:
  TBoxUndoDouble(int32_t w, int32_t h) {
    view.SetSize(w, h);
    for (auto& layer : layers) {
      layer = std::make_unique<TBitmap32>();
      layer->SetSize(w, h);
    }
  }
  std::unique_ptr<TBitmap32> layers[2];
  TBitmap32 view;

  int32_t UndoLevels() const override { return 20; }
  bool UndoOn() const override { return true; }
  TBitmap32* ActiveLayerBitmap() override { return layers[0].get(); }
  int32_t ActiveLayerTag() const override { return 0; }
  TBitmap32& ViewBitmap() override { return view; }
  TBitmap32* ImageLayerBitmap(int32_t index) override { return index == 0 ? layers[0].get() : nullptr; }
  int32_t ColorDepthCode() const override { return 4; }
  TPaletteEntries ProgramPaletteEntries() const override { return {}; }
  void StateRestored(const TColorDepthRestore&) override {}
  int32_t EditTab() const override { return 0; }
  TBitmap32* MaskBitmap() override { return nullptr; }
  void SetUndoEnabled(bool) override {}
  void SetRedoEnabled(bool) override {}
  void RepaintView() override {}
};

// Every pixel of the picture different, and different again for another seed.
void PaintBoxSeed(TBitmap32& b, uint32_t seed) {
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      b.SetPixel(x, y, 0xFF000000u ^ (seed * 0x9E3779B9u) ^ uint32_t(y * 4099 + x));
}

// Writes the pixels of `box` that lie on the picture.
void WriteBox(TBitmap32& b, TRect box, TColor32 colour) {
  for (int32_t y = std::max(box.Top, 0); y < std::min(box.Bottom, b.Height()); ++y)
    for (int32_t x = std::max(box.Left, 0); x < std::min(box.Right, b.Width()); ++x) b.SetPixel(x, y, colour);
}

std::vector<TColor32> BoxPixels(const TBitmap32& b) { return {b.Bits(), b.Bits() + b.Width() * b.Height()}; }

TEST(UndoBox, AnEditInsideItsBoxIsUndoneAndRedoneExactlyAndKeepsOnlyTheBoxsTiles) {
  struct Case {
    const char* what;
    TRect box;
    size_t newTiles;  // tiles of 64 x 64 the box touches on a 200 x 150 picture
  };
  const Case cases[] = {
      {"inside one tile", {10, 10, 20, 30}, 1},         {"across a tile corner", {60, 60, 70, 70}, 4},
      {"off the top-left edges", {-40, -30, 65, 5}, 2}, {"off the bottom-right edges", {190, 140, 260, 400}, 2},
      {"the whole picture", {0, 0, 200, 150}, 12},      {"a single pixel at the last corner", {199, 149, 200, 150}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBoxUndoDouble doc(200, 150);
    TUndoHistory history(doc);
    PaintBoxSeed(*doc.layers[0], 1);
    history.SaveUndo();
    const std::vector<TColor32> before = BoxPixels(*doc.layers[0]);
    const size_t held = history.HeldBytes();
    WriteBox(*doc.layers[0], c.box, 0x12345678u);
    history.SaveUndo(c.box);
    const std::vector<TColor32> after = BoxPixels(*doc.layers[0]);
    ASSERT_NE(after, before);
    // Every tile the box touches is new (its pixels changed); every other one is shared.
    EXPECT_LE(history.HeldBytes() - held, c.newTiles * 64 * 64 * 4);
    history.Undo();
    EXPECT_EQ(BoxPixels(*doc.layers[0]), before);
    history.Redo();
    EXPECT_EQ(BoxPixels(*doc.layers[0]), after);
    // A second edit recorded against the redone state.
    WriteBox(*doc.layers[0], c.box, 0x0000FF00u);
    history.SaveUndo(c.box);
    history.Undo();
    EXPECT_EQ(BoxPixels(*doc.layers[0]), after);
    history.Undo();
    EXPECT_EQ(BoxPixels(*doc.layers[0]), before);
  }
}

TEST(UndoBox, AnEmptyBoxRecordsTheLayerAsItStands) {
  TBoxUndoDouble doc(130, 70);
  TUndoHistory history(doc);
  PaintBoxSeed(*doc.layers[0], 3);
  history.SaveUndo();
  const size_t held = history.HeldBytes();
  history.SaveUndo(TRect{});
  EXPECT_EQ(history.HeldBytes(), held);
  const std::vector<TColor32> pixels = BoxPixels(*doc.layers[0]);
  history.Undo();
  history.Redo();
  EXPECT_EQ(BoxPixels(*doc.layers[0]), pixels);
}

// A change made outside the box before the edit, where the box cannot be trusted: it must be part
// of the edit's state, so that redo brings it back.
TEST(UndoBox, AChangeOutsideTheBoxIsKeptWhereTheBoxCannotBeTrusted) {
  struct Case {
    const char* what;
    void (*before)(TBoxUndoDouble& doc, TUndoHistory& history);
  };
  const Case cases[] = {
      {"the layer changed without a state",
       [](TBoxUndoDouble& doc, TUndoHistory& history) {
         WriteBox(*doc.layers[0], {150, 100, 160, 110}, 0xFFFF0000u);
         history.MarkUnrecordedChange();
       }},
      {"another bitmap under the same tag (layers moved)",
       [](TBoxUndoDouble& doc, TUndoHistory&) {
         PaintBoxSeed(*doc.layers[1], 9);
         std::swap(doc.layers[0], doc.layers[1]);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBoxUndoDouble doc(200, 150);
    TUndoHistory history(doc);
    PaintBoxSeed(*doc.layers[0], 1);
    history.SaveUndo();
    c.before(doc, history);
    const TRect box{10, 10, 30, 30};
    WriteBox(*doc.layers[0], box, 0xFF00FF00u);
    history.SaveUndo(box);
    const std::vector<TColor32> after = BoxPixels(*doc.layers[0]);
    history.Undo();
    history.Redo();
    EXPECT_EQ(BoxPixels(*doc.layers[0]), after);
    // The mark holds for one state only: the next edit's box is trusted again and is exact.
    WriteBox(*doc.layers[0], box, 0xFF0000FFu);
    history.SaveUndo(box);
    const std::vector<TColor32> again = BoxPixels(*doc.layers[0]);
    history.Undo();
    EXPECT_EQ(BoxPixels(*doc.layers[0]), after);
    history.Redo();
    EXPECT_EQ(BoxPixels(*doc.layers[0]), again);
  }
}

#ifndef NDEBUG
// Builds with assertions compare the tiles outside the box all the same: a box too small for
// the edit stops the program instead of losing the change.
TEST(UndoBoxDeathTest, ABoxTooSmallForTheEditStopsABuildWithAssertions) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        TBoxUndoDouble doc(200, 150);
        TUndoHistory history(doc);
        PaintBoxSeed(*doc.layers[0], 1);
        history.SaveUndo();
        WriteBox(*doc.layers[0], {100, 100, 101, 101}, 0xFFFFFFFFu);
        history.SaveUndo(TRect{0, 0, 10, 10});
      },
      "outside the box");
}
#endif

}  // namespace
