/*
 * Control values are looked up by exact name, and a missing name throws instead of yielding a
 * default.
 */
#include "effects/effect_page.h"

namespace brm {

namespace {

// Being noreturn, it ends the failed lookup before the end iterator is dereferenced.
[[noreturn]] void NoSuchEffectControl(const std::string& name) {
  throw EArgumentError("The page has no control \"" + name + "\"");
}

}  // namespace

int32_t TEffectValues::Int(const std::string& name) const {
  const auto it = Ints.find(name);
  if (it == Ints.end()) NoSuchEffectControl(name);
  return it->second;
}

const std::string& TEffectValues::Text(const std::string& name) const {
  const auto it = Texts.find(name);
  if (it == Texts.end()) NoSuchEffectControl(name);
  return it->second;
}

}  // namespace brm
