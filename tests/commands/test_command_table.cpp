// The command table: one row per command with a unique name and shortcut, and the enabling rules
// of the File menu and the tool bar read from the active document and the program's state.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "commands/command_table.h"
#include "document/edit_target.h"

namespace brm {
namespace {

// A document as the rules see it: only its fields are read.
class TRuleDocument : public TEditTarget {
 public:
  // The overrides from here on do nothing or return fixed values, so a rule that called one would
  // get the same answer in every case. What the cases vary, Modified and IsAnimation, are fields
  // inherited from TEditTarget.
  int32_t ImageLayerCount() const override { return 0; }
  TBitmapLayer* ImageLayer(int32_t) const override { return nullptr; }
  TBitmapLayer* AddImageLayer() override { return nullptr; }
  TPaintContext* PaintContext() const override { return nullptr; }
  int32_t TabIndex() const override { return 0; }
  void SetTabIndex(int32_t) override {}
  void SaveUndo() override {}
  void Undo() override {}
  void Redo() override {}
  void UpdateToolState() override {}
  void CommitPendingEdits() override {}
  TBitmapLayer* CreateObjectLayer(int32_t, TRect) override { return nullptr; }
  void RepaintView() override {}
  void Save(TSaveMode, TSaveHost&) override {}
  void CloseWindow() override {}
  TDocumentHost* Host() const override { return nullptr; }
  bool LoadBrushImage(const std::string&) override { return false; }
  void FillRegionToObject(int32_t, int32_t) override {}
  TBitmap32* DrawBitmap() const override { return nullptr; }
  void ViewChanged() override {}
  void RepaintSurface() override {}
  int32_t SurfaceWidth() const override { return 0; }
  int32_t SurfaceHeight() const override { return 0; }
  TLayerCollection* ViewLayers() const override { return nullptr; }
  TPoint ScrollPosition() const override { return {0, 0}; }
  void AttachBandEvents(TRubberbandLayer&) override {}
  void SetBrushBitmap(TBitmap32*) override {}
  TBitmapLayer* AddLayer(const std::string&) override { return nullptr; }
  bool DeleteCurrentLayer() override { return false; }
  void FlattenLayers(bool) override {}
  void ChangeAllLayers(const std::function<void(TBitmapLayer&)>&) override {}
  void RefreshCanvas() override {}
  void RepaintPreview() override {}
  std::string FileName() const override { return ""; }
  std::string SizeText() const override { return ""; }
  std::string ColorText() const override { return ""; }
  int32_t ColorDepthCode() const override { return 4; }
  TPoint RulerDpi() const override { return {96, 96}; }
  std::vector<TBitmapLayer*> PictureObjects() const override { return {}; }
};

// Walks the whole table, using the sets to catch repeats: insert reports false in second when the
// text is already there. The lookup by name is then checked on each row, on an unknown name and on
// the details of one known row.
TEST(CommandTable, NamesAndShortcutsAreUniqueAndEveryRowHasACaption) {
  std::set<std::string> names, shortcuts;
  for (const TCommand& c : CommandTable()) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(names.insert(c.Name).second) << "a second row of that name";
    // This stops the test on a null caption, because the next line builds a std::string from it.
    ASSERT_NE(c.Caption, nullptr);
    EXPECT_FALSE(std::string(c.Caption).empty());
    // A null shortcut means the command has none, and several rows may share that, so only real
    // shortcuts go into the set.
    if (c.Shortcut) {
      EXPECT_TRUE(shortcuts.insert(c.Shortcut).second) << c.Shortcut << " twice";
    }
    // Pointers are compared, so the lookup must return the table's own row and not an equal copy.
    EXPECT_EQ(FindCommand(c.Name), &c);
  }
  EXPECT_EQ(FindCommand("NoSuchCommand1"), nullptr);
  const TCommand* save = FindCommand("Save1");
  ASSERT_NE(save, nullptr);
  EXPECT_STREQ(save->Caption, "&Save");
  EXPECT_STREQ(save->Shortcut, "Ctrl+S");
  EXPECT_EQ(save->Place, TCommandPlace::File);
}

TEST(CommandTable, EnablingRulesFollowTheDocuments) {
  TRuleDocument doc;
  struct Case {
    const char* name;
    // active decides whether the state carries a document at all, separately from the documents
    // count. Save1 with no active document is disabled at a count of 0 but enabled at 2.
    bool active, modified;
    int32_t animation, documents, recent;
    // The two answers are independent: SaveFrameAs1 on a document with animation 0 is enabled yet
    // hidden, and with animation 1 it is enabled and shown.
    bool enabled, visible;
  } cases[] = {
      {"Save1", false, false, 0, 0, 0, false, true},
      {"Save1", true, false, 0, 1, 0, false, true},
      {"Save1", true, true, 0, 1, 0, true, true},
      {"Save1", false, false, 0, 2, 0, true, true},
      {"SaveAs1", false, false, 0, 0, 0, false, true},
      {"SaveAs1", true, false, 0, 1, 0, true, true},
      {"SaveasPDFFile1", false, false, 0, 1, 0, false, true},
      {"SaveasPDFFile1", true, false, 0, 1, 0, true, true},
      {"SaveFrameAs1", true, false, 0, 1, 0, true, false},
      {"SaveFrameAs1", true, false, 1, 1, 0, true, true},
      {"Close2", false, false, 0, 0, 0, false, true},
      {"CloseAll1", true, false, 0, 1, 0, true, true},
      {"Reopen1", false, false, 0, 0, 0, false, true},
      {"Reopen1", false, false, 0, 0, 3, true, true},
      {"ToolButton4", false, false, 0, 0, 0, false, true},
      {"ToolButton12", true, false, 0, 1, 0, true, true},
      {"New1", false, false, 0, 0, 0, true, true},
      {"Exit1", false, false, 0, 0, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " active " + std::to_string(c.active) + " modified " +
                 std::to_string(c.modified) + " documents " + std::to_string(c.documents));
    const TCommand* command = FindCommand(c.name);
    // A misspelt name in a case ends the test here, before the null pointer is used below.
    ASSERT_NE(command, nullptr);
    // One document serves all the cases, so both fields are set on every pass; otherwise a value
    // would carry over from the case before.
    doc.Modified = c.modified;
    doc.IsAnimation = c.animation;
    // The values fill the state in the order of its members: the active document or null, the open
    // documents, the recent count. With null, the fields set above cannot reach the rule.
    TCommandState state{c.active ? &doc : nullptr, c.documents, c.recent};
    // A row may leave either rule null, which counts as enabled or visible, so the pointer is
    // tested before the call.
    EXPECT_EQ(command->Enabled ? command->Enabled(state) : true, c.enabled);
    EXPECT_EQ(command->Visible ? command->Visible(state) : true, c.visible);
  }
}

}  // namespace
}  // namespace brm
