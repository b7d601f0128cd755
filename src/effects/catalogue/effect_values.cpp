/*
 * Looks up a page's control values by name, numbers and texts in separate maps, and throws
 * EArgumentError for an unknown name instead of returning a default.
 */
#include "effects/effect_page.h"

namespace brm {

int32_t TEffectValues::Int(const std::string& name) const {
  const auto it = Ints.find(name);
  if (it == Ints.end()) throw EArgumentError("No control named \"" + name + "\" on this page");
  return it->second;
}

const std::string& TEffectValues::Text(const std::string& name) const {
  const auto it = Texts.find(name);
  if (it == Texts.end()) throw EArgumentError("No control named \"" + name + "\" on this page");
  return it->second;
}

}  // namespace brm
