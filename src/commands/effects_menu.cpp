// The Effects menu. The sub-menus "Color", "Outline", "Tile" and "Special" hold the effects by
// kind; every effect item opens the effects dialog at its page (the item's Tag). The sub-menus,
// "User Defined" and "Plugins" are enabled exactly while a document window is open.
#include "commands/effects_menu.h"

#include "commands/command_table.h"
#include "commands/web_command.h"

namespace brm {

// Each item's Submenu text has to equal a row name in EffectsMenuCommands, such as "EffectTile1",
// and its Tag is the dialog page to open. The order of the lines is the order within a sub-menu,
// so the tags need not rise: Equalize has 5 but follows Tint with 39. The tags cover 0 to 45 once
// each except 24 and 32, which "User Defined" and "Plugins" pass to DoEffect themselves. A new
// effect needs a tag outside all of these.
const std::vector<TEffectMenuItem>& EffectMenuItems() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // returned reference.
  static const std::vector<TEffectMenuItem> items = {
      {"EffectColor1", "Brightness", 0},
      {"EffectColor1", "Auto Contrast", 1},
      {"EffectColor1", "Hue and Saturation", 2},
      {"EffectColor1", "Reduce Colors", 3},
      {"EffectColor1", "Gamma Correction", 4},
      {"EffectColor1", "Convert to Grays", 6},
      {"EffectColor1", "Posterize", 7},
      {"EffectColor1", "Threshold", 8},
      {"EffectColor1", "Halftone", 9},
      {"EffectColor1", "Line Engrave", 10},
      {"EffectColor1", "Tint", 39},
      {"EffectColor1", "Equalize", 5},
      {"EffectColor1", "SpotLight", 40},
      {"EffectColor1", "Color Correction", 45},
      {"EffectOutline1", "Blur", 11},
      {"EffectOutline1", "Sharpen", 12},
      {"EffectOutline1", "Contour", 31},
      {"EffectOutline1", "Bump", 29},
      {"EffectOutline1", "Fuzz Edge", 13},
      {"EffectOutline1", "Curl Edge", 14},
      {"EffectOutline1", "Detect Edges", 17},
      {"EffectOutline1", "Acid Wash", 22},
      {"EffectOutline1", "Enhance Photo", 44},
      {"EffectTile1", "Make Tile", 15},
      {"EffectTile1", "Marblize", 33},
      {"EffectTile1", "Mirror", 34},
      {"EffectTile1", "Mosaic", 18},
      {"EffectTile1", "Perspective", 37},
      {"EffectTile1", "Texture", 41},
      {"EffectTile1", "Mesh", 42},
      {"EffectSpecial1", "Wave", 16},
      {"EffectSpecial1", "Add Noise", 19},
      {"EffectSpecial1", "Motion", 20},
      {"EffectSpecial1", "Oil Paint", 21},
      {"EffectSpecial1", "Whirlpool", 25},
      {"EffectSpecial1", "Ripple", 26},
      {"EffectSpecial1", "Pinch", 27},
      {"EffectSpecial1", "Lens", 35},
      {"EffectSpecial1", "Pixelize", 36},
      {"EffectSpecial1", "Spray", 38},
      {"EffectSpecial1", "Cloud", 30},
      {"EffectSpecial1", "Melt", 23},
      {"EffectSpecial1", "Solarize", 28},
      {"EffectSpecial1", "WaterMark", 43},
  };
  return items;
}

// Gives the menu's top level only; the effects inside the sub-menus come from EffectMenuItems.
std::vector<TCommand> EffectsMenuCommands() {
  constexpr auto effects = TCommandPlace::Effects;
  // The four sub-menu rows carry no handler, because choosing one merely opens it. "User Defined"
  // and "Plugins" go straight to DoEffect with their fixed page numbers. "Web Effects" is the one
  // row without AnyDocumentOpen, so it does not depend on an open document.
  return {
      {"EffectColor1", effects, "Color", nullptr, nullptr, nullptr, AnyDocumentOpen, nullptr, false, true},
      {"EffectOutline1", effects, "Outline", nullptr, nullptr, nullptr, AnyDocumentOpen, nullptr, false, true},
      {"EffectTile1", effects, "Tile", nullptr, nullptr, nullptr, AnyDocumentOpen, nullptr, false, true},
      {"EffectSpecial1", effects, "Special", nullptr, nullptr, nullptr, AnyDocumentOpen, nullptr, false, true},
      {"UserDefined1", effects, "User Defined", nullptr, nullptr, [](TCommandHost& h) { h.DoEffect(24); },
       AnyDocumentOpen, nullptr, false, false},
      {"Plugins1", effects, "Plugins", nullptr, nullptr, [](TCommandHost& h) { h.DoEffect(32); }, AnyDocumentOpen,
       nullptr, false, false},
      {"WebEffects1", effects, "Web Effects", nullptr, nullptr, WebEffects, nullptr, nullptr, true, false},
  };
}

}  // namespace brm
