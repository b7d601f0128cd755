// The effect pages, one file each; FindEffectPage looks them up by caption.
#pragma once

#include <string>
#include <vector>

#include "effects/effect_page.h"

namespace brm {

const TEffectPage& BrightnessPage();
const TEffectPage& PluginsPage();

// Every page known, in no particular order.
const std::vector<const TEffectPage*>& EffectPages();

}  // namespace brm
