/*
 * Keeps the program's tool handlers in a table indexed by tool id, next to the fixed list of
 * variant menus. Tools write their entry with Register, and the mouse surface reads it back
 * through Of. Table and menus are function-local statics, built at the first call, so start-up
 * code can use them whatever order the files are initialised in.
 */
#include "document/tool_table.h"

namespace brm {

// Copies the whole record, so registering a tool a second time replaces its former handlers rather
// than merging with them. An id outside 0 to ToolCount - 1 is ignored without a report.
void TToolTable::Register(int32_t toolId, const TToolHandlers& handlers) {
  if (toolId < 0 || toolId >= ToolCount) return;
  handlers_[size_t(toolId)] = handlers;
  registered_[size_t(toolId)] = true;
}

// Gives a reference into the table, so a later Register of the same tool shows through it. Unknown
// and unregistered ids yield a record of null pointers, so a caller must test each handler before
// calling it.
const TToolHandlers& TToolTable::Of(int32_t toolId) const {
  static const TToolHandlers kNone{};
  return toolId >= 0 && toolId < ToolCount ? handlers_[size_t(toolId)] : kNone;
}

// Tells a tool registered with an empty record from one never registered, which Of cannot do. The
// range test comes first and keeps a bad id from indexing the array.
bool TToolTable::Registered(int32_t toolId) const {
  return toolId >= 0 && toolId < ToolCount && registered_[size_t(toolId)];
}

TToolTable& ToolTable() {
  static TToolTable table;
  return table;
}

// In an item the picture number comes before the variant: "Gradient Rectangle" has picture 50 and
// Tag 5. A Tag need not match the position, as Scatter stands first with Tag 1. A trailing false
// hides an item, or turns off AutoPopup when it closes a menu.
const std::vector<TVariantMenu>& VariantMenus() {
  static const std::vector<TVariantMenu> menus = {
      {"drawingtoolpopupmenu",
       tiDrawing,
       {{"Normal1", "Normal", 3, 0},
        {"Chalk1", "Chalk", 4, 1},
        {"Crayon1", "Crayon", 5, 8},
        {"Pencil1", "Pencil", 6, 3},
        {"Oil1", "Oil", 7, 2},
        {"WaterColor1", "Water Color", 8, 5},
        {"PaintwithImage1", "Paint with Image", 9, 4}},
       false},
      {"recttoolpopupmenu",
       tiRectangle,
       {{"Rectangle1", "Rectangle", 10, 0},
        {"N3DShapes1", "3D Shapes", 11, 2},
        {"RoundedRectangle1", "Rounded Rectangle", 12, 1},
        {"FuzzyRectangle1", "Fuzzy Rectangle", 13, 3},
        {"BorderRectangle1", "Border Rectangle", 14, 4},
        {"GradientRectangle1", "Gradient Rectangle", 50, 5}}},
      {"circletoolPopupMenu",
       tiCircle,
       {{"Circle1", "Circle", 15, 0},
        {"MultisidedPolygon1", "Multi sided Polygon", 16, 1},
        {"Star1", "Star", 17, 2},
        {"FuzzyCircle1", "Fuzzy Circle", 18, 3},
        {"BorderPolygon1", "Border Polygon", 19, 4}}},
      {"LineToolPopupmenu",
       tiLine,
       {{"Line1", "Line", 20, 0},
        {"Arrow1", "Arrow", 21, 1},
        {"CurvedLine1", "Curved Line", 22, 3},
        {"GradientLine1", "Gradient Line", 51, 4}}},
      {"FillToolPopupMenu",
       tiFill,
       {{"FloodFill1", "Flood Fill", 23, 0},
        {"FilltoBorder1", "Fill to Border", 24, 1},
        {"ReplaceColor1", "Replace Color", 25, 2}}},
      {"Cuttoolpopupmenu",
       tiSelector,
       {{"SelectRectangle1", "Select Rectangle", 26, 0},
        {"SelectCircle1", "Select Circle", 27, 1},
        {"SelectRegion1", "Select Region", 28, 2},
        {"SelectbyFilling1", "Select by Filling", 29, 3},
        {"SelectShape1", "Select Shape", 64, 12}}},
      {"EraserToolPopupMenu",
       tiErase,
       {{"Erase1", "Erase", 30, 0},
        {"ColortoColorErase1", "Color to Color Erase", 31, 1},
        {"ChannelErase1", "Channel Erase", 32, 2}}},
      {"SpecialToolPopupMenu",
       tiSpecial,
       {{"Scatter1", "Scatter", 33, 1},
        {"Splatter1", "Splatter", 34, 0},
        {"Smudge1", "Smudge", 35, 2},
        {"Sharpen1", "Sharpen", 36, 3},
        {"Darken1", "Darken", 37, 4},
        {"Lighten1", "Lighten", 38, 5}}},
      {"EffecttoolPopupMenu",
       tiEffect,
       {{"Ripple2", "Ripple", 39, 0},
        {"AddNoise2", "Add Noise", 40, 1},
        {"Oil2", "Oil", 41, 2},
        {"Gray1", "Gray", 42, 3},
        {"Tint2", "Tint", 43, 4},
        {"Emboss1", "Emboss", 44, 6}}},
      {"puttytoolPopupMenu",
       tiPutty,
       {{"Putty1", "Putty", 45, 0},
        {"FishEye1", "FishEye", 46, 1},
        {"Ripple3", "Ripple", 56, 8},
        {"Swirl1", "Swirl", 48, 3},
        {"Deform1", "Deform", 47, 6},
        {"ScratchBoard1", "Scratch Board", 55, 2, false},
        {"Bulge1", "Zoom", 49, 5}}},
      {"TextToolPopupMenu",
       tiText,
       {{"MenuItem1", "Normal", 52, 0}, {"MenuItem2", "Polygon", 53, 2}, {"MenuItem3", "Rounded", 54, 1}}},
      {"Rect3dPopupMenu",
       tiRect3d,
       {{"Cube1", "Cube", 57, 0},
        {"Sphere1", "Sphere", 58, 2},
        {"Cone1", "Cone", 59, 1},
        {"Pyramid1", "Pyramid", 60, 3},
        {"Text1", "Text", 61, 4},
        {"Scene1", "Scene", 62, 5}}},
      {"NeedleToolPopup",
       tiNeedle,
       {{"ColorExtractor1", "Color Extractor", 0, 0}, {"TransColorExtractor1", "Paper Color Extractor", 63, 1}}},
  };
  return menus;
}

// Searches by tool id, not by index, since the menus are not in tool order. The pointer leads into
// the static list and stays valid while the program runs. tiPointer, for one, has no menu and
// gives nullptr.
const TVariantMenu* VariantMenuOf(int32_t toolId) {
  for (const TVariantMenu& menu : VariantMenus())
    if (menu.ToolId == toolId) return &menu;
  return nullptr;
}

}  // namespace brm
