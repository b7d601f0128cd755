#include "effects/catalogue/catalogue.h"

namespace brm {

const std::vector<const TEffectPage*>& EffectPages() {
  static const std::vector<const TEffectPage*> pages = {
      &BrightnessPage(),
      &PluginsPage(),
  };
  return pages;
}

const TEffectPage* FindEffectPage(const std::string& caption) {
  for (const TEffectPage* page : EffectPages())
    if (page->Caption == caption) return page;
  return nullptr;
}

}  // namespace brm
