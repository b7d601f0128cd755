// The Effects menu: four sub-menus of effects, "User Defined", "Plugins" and "Web Effects".
#pragma once

#include <cstdint>
#include <vector>

namespace brm {

// An effect item of one of the sub-menus; its Tag is the page number the dialog opens on.
struct TEffectMenuItem {
  const char* Submenu;  // the row name of the sub-menu ("EffectColor1" ...)
  const char* Caption;
  int32_t Tag;
};

// The sub-menus' items, each sub-menu's in its order.
const std::vector<TEffectMenuItem>& EffectMenuItems();

}  // namespace brm
