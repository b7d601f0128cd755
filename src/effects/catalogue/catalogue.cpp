/*
 * Joins two separately built pages and the list from CatalogueEffectPages into one table of
 * pointers, which FindEffectPage searches by exact caption, giving nullptr when none matches.
 */
#include "effects/catalogue/catalogue.h"

#include "effects/catalogue/pages.h"

namespace brm {

const std::vector<const TEffectPage*>& EffectPages() {
  static std::vector<const TEffectPage*> pages = {
      &BrightnessPage(),
      &PluginsPage(),
  };
  // The other pages of the catalogue (pages.h), made once.
  static const std::vector<TEffectPage> catalogue = CatalogueEffectPages();
  // The initializer runs once, so repeated calls don't append the pages again. The pointers stay
  // valid because catalogue is static and const and never reallocates.
  static const bool added = [] {
    for (const TEffectPage& page : catalogue) pages.push_back(&page);
    return true;
  }();
  (void)added;
  return pages;
}

const TEffectPage* FindEffectPage(const std::string& caption) {
  for (const TEffectPage* page : EffectPages())
    if (page->Caption == caption) return page;
  return nullptr;
}

}  // namespace brm
