// The table from a tool of the tool box to its handlers. The document window's mouse surface
// does what is common to every tool (point mapping, colours, cursor, rulers, undo, the Save
// button) and hands the tool's own part of each step to the handlers of the tool that is down.
// The tools fill the table at start-up (the tools' room registers every tool); the document
// itself holds no tool's behaviour.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "document/tool_state.h"
#include "raster/geometry.h"
#include "raster/layers.h"

namespace brm {

class TEditTarget;

// One step of a gesture on the mouse surface as a tool's handler sees it.
struct TToolGesture {
  TMouseButton Button = mbLeft;
  TShiftState Shift = 0;
  int32_t X = 0, Y = 0;    // the window point
  TPoint P{0, 0};          // the image point the step uses (snapped; Alt-rounded on move and up)
  TPoint Unrounded{0, 0};  // the image point before the Alt rounding of a move
};

// What a tool asks of the option bar, the overlays and the cursor for its variant: its part of
// the tool-state synchronisation. UpdateToolState applies the record of the tool that is down.
struct TToolPanels {
  TCursor NoMouseCursor = crDefault;  // the mouse surface's cursor while "NoMouse" is on
  bool WorksOnLayers = false;         // the pointer: layers stay selected; cut panel and automatic crop
  bool StampPreview = false;          // the stamp preview, stamp overlays, brush panel and stamp layout
  bool CloneMarkers = false;          // the clone markers and status text stay; the clone panel
  bool TextActive = false;            // the text panels follow the text tool's variant
  bool CircleText = false;            // a pending circle text shows its panel
  bool RotatePanel = false;           // the rotate panel, aligned left
  bool Rotate3dPanel = false;
  bool RRPanel = false;
  bool RectPanel = false;
  bool RectPanelLeft = false;  // the rectangle panel aligned left (rectangle and circle)
  bool FillPanel = false;
  bool FillPanelClient = false;  // the fill panel fills its band (the fill tool)
  bool SelectByFill = false;     // the selection by colour uses the fill panel, without sources
  bool ColorErase = false;       // the colour eraser uses the fill panel, without sources
  bool LinePanel = false;
  bool DirPanel = false;  // the direction panel, on the Objects tab
  bool PolygonPanel = false;
  bool PolygonSides = false;    // the side count of the polygon panel
  bool TakesPolycount = false;  // the polygon's side count becomes the setting
  bool TransPanel = false;
  bool Fadepanel = false;
  bool FadeLeft = false;       // the fade panel aligned left
  bool FadeWithTrans = false;  // the fade panel shows (aligned left) with the transparency panel
  bool GradientFade = false;   // the fade panel shows with a gradient fill
  bool SRCheckBox2 = false;
  bool SRCheckBox3 = false;
  bool SolidHollow = false;
  bool Shadowpanel = false;
  bool Panel3dstyle = false;
  bool Channelpanel = false;
  bool ImagePanel = false;
  bool SpinEdit11 = false;
};

// A tool's handlers; a missing one does nothing.
struct TToolHandlers {
  // The tool's part of a mouse-down (not reached while Alt picks a colour).
  void (*MouseDown)(TEditTarget& target, const TToolGesture& g) = nullptr;
  // After every mouse-down of the tool, the Alt colour pick included.
  void (*AfterMouseDown)(TEditTarget& target, const TToolGesture& g) = nullptr;
  // A move while the button is held over an image layer.
  void (*MouseMove)(TEditTarget& target, const TToolGesture& g) = nullptr;
  // Every move, before the held-button step (read-outs and overlays that follow the pointer).
  void (*Hover)(TEditTarget& target, const TToolGesture& g) = nullptr;
  // The colour pick of a mouse-down with Alt held, whatever tool is down (the eyedropper's).
  void (*AltPick)(TEditTarget& target, const TToolGesture& g) = nullptr;
  // The tool's part of a mouse-up that ends a gesture.
  void (*MouseUp)(TEditTarget& target, const TToolGesture& g) = nullptr;
  // The rubber band stays (selected, the pointer pressed) after the gesture.
  bool (*KeepsRubberBand)(TEditTarget& target) = nullptr;
  // The brush outline follows the pointer for this variant (tool-box tag).
  bool (*ShowsBrushOutline)(int32_t variant) = nullptr;
  // The tool's part of the tool-state synchronisation for its variant.
  void (*Panels)(int32_t variant, TToolPanels& panels) = nullptr;
  // The document records no undo state after the gesture (the tool records its own, or none).
  bool NoUndoAfterGesture = false;
  // The tool state is brought in line after each gesture.
  bool UpdatesStateAfterGesture = false;
};

// The program's table, one entry per tool id.
class TToolTable {
 public:
  void Register(int32_t toolId, const TToolHandlers& handlers);
  // The handlers of a tool; an id outside the tools (or a tool not registered) has none.
  const TToolHandlers& Of(int32_t toolId) const;
  bool Registered(int32_t toolId) const;

 private:
  std::array<TToolHandlers, ToolCount> handlers_{};
  std::array<bool, ToolCount> registered_{};
};

// The one table of the program, filled at start-up.
TToolTable& ToolTable();

// One item of a tool's variant menu: its name, caption, picture number in the menu's image list,
// and the variant (the tool button's Tag) it chooses; the variant numbers are the ones the
// painting code expects, so they do not follow the menu's order.
struct TVariantItem {
  const char* Name;
  const char* Caption;
  int32_t ImageIndex;
  int32_t Tag;
  bool Visible = true;
};

// The variant menu of a tool with variants (thirteen tools; the clip-art tool opens its library
// instead), items in menu order.
struct TVariantMenu {
  const char* Name;
  int32_t ToolId;
  std::vector<TVariantItem> Items;
  bool AutoPopup = true;
};

const std::vector<TVariantMenu>& VariantMenus();
// The menu of a tool; nullptr for a tool without variants.
const TVariantMenu* VariantMenuOf(int32_t toolId);

}  // namespace brm
