// Who the effects dialog's pages are: their captions in the effect list's order, the page
// numbers the Effects menu opens them by, and their help contexts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brm {

struct TEffectIdentity {
  const char* Caption;
  int32_t PageNumber;   // the DoEffect number (the menu item's Tag)
  int32_t HelpContext;  // 0: none
};

// The 46 pages in the effect list's order.
const std::vector<TEffectIdentity>& EffectIdentities();
// The page number that opens on the shadow of the active layer ("Brightness").
inline constexpr int32_t kShadowEffectPage = 99;
// The caption of a DoEffect page number (99 is "Brightness"); empty for an unknown number.
std::string EffectCaptionOfPage(int32_t page);
// The help context of a caption (compared without regard to case); 0 when it has none.
int32_t EffectHelpContext(const std::string& caption);
// The list index of a caption (compared without regard to case); -1 when there is none.
int32_t EffectListIndex(const std::string& caption);

}  // namespace brm
