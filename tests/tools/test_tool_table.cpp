// The tool table and the typed option bar: every tool of the tool box has its handlers, the
// mouse surface reaches the handlers of the tool that is down, and the option bar's slots are
// the enumeration's alone.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "document/painting_fixture.h"
#include "document/tool_state.h"
#include "document/tool_table.h"
#include "tools/tool_handlers.h"

namespace brm {
namespace {

using testing_tools::PaintDoc;

TEST(ToolTable, EveryToolOfTheToolBoxIsRegistered) {
  TToolTable table;
  for (int32_t id = 0; id < ToolCount; ++id) EXPECT_FALSE(table.Registered(id)) << id;
  RegisterTools(table);
  for (int32_t id = 0; id < ToolCount; ++id) {
    EXPECT_TRUE(table.Registered(id)) << id;
    // Every tool but the lamp (moved as a layer of its own) acts at mouse-down.
    EXPECT_EQ(table.Of(id).MouseDown != nullptr, id != tiLight) << id;
  }
  // Ids outside the tool box have no handlers and change nothing.
  EXPECT_FALSE(table.Registered(-1));
  EXPECT_FALSE(table.Registered(ToolCount));
  EXPECT_EQ(table.Of(ToolCount).MouseDown, nullptr);
}

TEST(ToolTable, TheToolsRulesAreTheirOwn) {
  TToolTable table;
  RegisterTools(table);
  // The brush outline follows the brush tools, and the line only as a plain line.
  for (int32_t id : {tiDrawing, tiSpecial, tiEffect, tiErase, tiClone, tiPutty})
    EXPECT_TRUE(table.Of(id).ShowsBrushOutline && table.Of(id).ShowsBrushOutline(0)) << id;
  ASSERT_NE(table.Of(tiLine).ShowsBrushOutline, nullptr);
  EXPECT_TRUE(table.Of(tiLine).ShowsBrushOutline(0));
  EXPECT_FALSE(table.Of(tiLine).ShowsBrushOutline(1));
  for (int32_t id : {tiRectangle, tiCircle, tiPointer, tiFill, tiStamp, tiText})
    EXPECT_EQ(table.Of(id).ShowsBrushOutline, nullptr) << id;
  // The fill and the pointer record no undo state after the gesture; the pointer brings the
  // tool state in line.
  for (int32_t id = 0; id < ToolCount; ++id) {
    EXPECT_EQ(table.Of(id).NoUndoAfterGesture, id == tiFill || id == tiPointer) << id;
    EXPECT_EQ(table.Of(id).UpdatesStateAfterGesture, id == tiPointer) << id;
  }
}

// With no floating selection and no pending text, the transparency panel shows for the tools that
// lay paint at an opacity (the line only in its first two variants) and the shadow panel for the
// stamp and the two shape tools; under the stamp the shadow panel sits left at 160 pixels,
// otherwise it fills its band.
TEST(ToolTable, TheTransparencyAndShadowPanelsFollowTheTool) {
  struct Case {
    int32_t tool, tag;
    bool trans, shadow;
  };
  const Case cases[] = {
      {tiStamp, 0, true, true},     {tiCircle, 0, true, true},    {tiCircle, 3, true, true},
      {tiRectangle, 0, true, true}, {tiRectangle, 2, true, true}, {tiDrawing, 0, true, false},
      {tiFill, 0, true, false},     {tiSpecial, 1, true, false},  {tiEffect, 0, true, false},
      {tiErase, 0, true, false},    {tiLine, 0, true, false},     {tiLine, 1, true, false},
      {tiLine, 2, false, false},    {tiLine, 3, false, false},    {tiPointer, 0, false, false},
      {tiText, 0, false, false},    {tiMagnify, 0, false, false}, {tiClone, 0, false, false},
      {tiNeedle, 0, false, false},  {tiPutty, 0, false, false},   {tiSelector, 0, false, false},
  };
  for (const Case& c : cases) {
    PaintDoc d;
    for (TOptionSlot s : {osTransPanel, osShadowpanel})
      d.host.OptionBar()[s].Visible = !(s == osTransPanel ? c.trans : c.shadow);
    d.Tool(c.tool, c.tag);
    d.form->UpdateToolState();
    const TOptionBar& bar = d.host.OptionBar();
    EXPECT_EQ(bar.Visible(osTransPanel), c.trans) << c.tool << "/" << c.tag;
    EXPECT_EQ(bar.Visible(osShadowpanel), c.shadow) << c.tool << "/" << c.tag;
    if (c.shadow) {
      EXPECT_EQ(bar.Get(osShadowpanel).Align, c.tool == tiStamp ? oaLeft : oaClient) << c.tool << "/" << c.tag;
      if (c.tool == tiStamp) {
        EXPECT_EQ(bar.Get(osShadowpanel).Width, 160);
      }
    }
  }
}

// The fade panel shows for the tools that fade as they paint, for the first variant of the two
// shape tools while the view paints with a gradient, and with the transparency panel under the
// drawing tool; the distort and drawing tools put it on the left. It shows on the Image and Mask
// tabs only.
TEST(ToolTable, TheFadePanelFollowsTheToolTheGradientAndTheTab) {
  struct Case {
    int32_t tool, tag, tab;
    bool gradient, shown, left;
  };
  const Case cases[] = {
      {tiDrawing, 0, tabImage, false, true, true},      {tiDrawing, 5, tabMask, false, true, true},
      {tiDrawing, 0, tabComposite, false, false, true}, {tiPutty, 0, tabImage, false, true, true},
      {tiSpecial, 1, tabImage, false, true, false},     {tiEffect, 0, tabMask, false, true, false},
      {tiErase, 0, tabImage, false, true, false},       {tiErase, 0, tabComposite, false, false, false},
      {tiRectangle, 0, tabImage, true, true, false},    {tiRectangle, 0, tabImage, false, false, false},
      {tiRectangle, 1, tabImage, true, false, false},   {tiCircle, 0, tabMask, true, true, false},
      {tiCircle, 3, tabImage, true, false, false},      {tiFill, 0, tabImage, true, false, false},
      {tiLine, 0, tabImage, false, false, false},       {tiStamp, 0, tabImage, false, false, false},
  };
  for (const Case& c : cases) {
    PaintDoc d;
    d.form->SetTabIndex(c.tab);
    d.Tool(c.tool, c.tag);
    d.Draw().UseGradient = c.gradient;
    d.host.OptionBar()[osFadepanel].Visible = !c.shown;
    d.host.OptionBar()[osFadepanel].Align = oaNone;
    d.form->UpdateToolState();
    const TOptionControl& fade = d.host.OptionBar().Get(osFadepanel);
    const std::string what = std::to_string(c.tool) + "/" + std::to_string(c.tag) + " tab " + std::to_string(c.tab);
    EXPECT_EQ(fade.Visible, c.shown) << what;
    EXPECT_EQ(fade.Align == oaLeft, c.left) << what;
  }
}

// Away from the clone tool, the rectangle panel is put on the left of its band whenever the
// rectangle or the circle tool is down, in every variant; other tools leave its place alone.
TEST(ToolTable, TheRectanglePanelSitsLeftUnderTheRectangleAndCircleTools) {
  struct Case {
    int32_t tool, tag;
    bool left;
  };
  const Case cases[] = {
      {tiCircle, 0, true},    {tiCircle, 1, true}, {tiCircle, 3, true}, {tiCircle, 4, true},   {tiRectangle, 0, true},
      {tiRectangle, 3, true}, {tiLine, 0, false},  {tiFill, 0, false},  {tiPointer, 0, false}, {tiClone, 0, false},
  };
  for (const Case& c : cases) {
    PaintDoc d;
    d.host.OptionBar()[osRectPanel].Align = oaNone;
    d.Tool(c.tool, c.tag);
    d.form->UpdateToolState();
    EXPECT_EQ(d.host.OptionBar().Get(osRectPanel).Align, c.left ? oaLeft : oaNone) << c.tool << "/" << c.tag;
  }
}

// Each tool that hands its gesture to a tool family is reached, with its own id, at mouse-down.
TEST(ToolTable, MouseDownReachesTheToolThatIsDown) {
  for (int32_t id : {tiPointer, tiRect3d}) {
    PaintDoc d;
    d.Tool(id, 0);
    d.Down(5, 5);
    ASSERT_FALSE(d.painting.Tools.empty()) << id;
    EXPECT_EQ(d.painting.Tools.front().Tool, id);
    EXPECT_EQ(d.painting.Tools.front().Phase, TToolPhase::Down) << id;
    d.Up(5, 5);
  }
}

// A handler put in the table is the one the mouse surface calls, at each step of the gesture.
TEST(ToolTable, DispatchGoesThroughTheTable) {
  static std::string steps;
  steps.clear();
  PaintDoc d;
  TToolHandlers recorder;
  recorder.MouseDown = [](TEditTarget&, const TToolGesture& g) { steps += "down" + std::to_string(g.P.X) + " "; };
  recorder.MouseMove = [](TEditTarget&, const TToolGesture& g) { steps += "move" + std::to_string(g.P.X) + " "; };
  recorder.MouseUp = [](TEditTarget&, const TToolGesture& g) { steps += "up" + std::to_string(g.P.X); };
  ToolTable().Register(tiLight, recorder);
  d.Tool(tiLight, 0);
  d.Down(3, 4);
  d.Move(7, 4);
  d.Up(9, 4);
  RegisterTools(ToolTable());
  EXPECT_EQ(steps, "down3 move7 up9");
  // Back in the program's table, the lamp does nothing on the surface.
  steps.clear();
  d.Down(3, 4);
  d.Up(3, 4);
  EXPECT_EQ(steps, "");
}

template <class Bar>
concept IndexedByText = requires(Bar b) {
  b["CutPanel"];
};
template <class Bar>
concept IndexedByNumber = requires(Bar b) {
  b[3];
};

TEST(OptionBar, SlotsAreTypedAndNamedAsTheirControls) {
  // A slot is named only through the enumeration: text or a bare number does not compile.
  static_assert(!IndexedByText<TOptionBar>);
  static_assert(!IndexedByNumber<TOptionBar>);
  std::set<std::string> names;
  for (int32_t i = 0; i < OptionSlotCount; ++i) {
    const std::string name = OptionSlotName(TOptionSlot(i));
    EXPECT_FALSE(name.empty()) << i;
    EXPECT_TRUE(names.insert(name).second) << name;
  }
  EXPECT_STREQ(OptionSlotName(osCutPanel), "CutPanel");
  EXPECT_STREQ(OptionSlotName(osMVSpeedButton2), "MVSpeedButton2");
  EXPECT_STREQ(OptionSlotName(TOptionSlot(OptionSlotCount)), "");
  // A control not yet set reads as the default control; each slot is its own.
  TOptionBar bar;
  EXPECT_FALSE(bar.Visible(osTransPanel));
  EXPECT_TRUE(bar.Get(osTransPanel).Enabled);
  EXPECT_EQ(bar.Get(osTransPanel).ItemIndex, -1);
  bar[osTransPanel].Visible = true;
  EXPECT_TRUE(bar.Visible(osTransPanel));
  EXPECT_FALSE(bar.Visible(osCutPanel));
}

}  // namespace
}  // namespace brm
