#include "effects/frame/effect_identity.h"

#include <QString>

namespace brm {

const std::vector<TEffectIdentity>& EffectIdentities() {
  static const std::vector<TEffectIdentity> table = {
      {"Acid Wash", 22, 3220},     {"Add Noise", 19, 3174},
      {"Auto Contrast", 1, 158},   {"Blur", 11, 151},
      {"Brightness", 0, 152},      {"Bump", 29, 153},
      {"Cloud", 30, 155},          {"Color Correction", 45, 0},
      {"Contour", 31, 157},        {"Convert to Grays", 6, 3166},
      {"Curl Edges", 14, 159},     {"Detect Edges", 17, 3161},
      {"Enhance Photo", 44, 3230}, {"Equalize", 5, 3221},
      {"Fuzz Edge", 13, 3163},     {"Gamma Correction", 4, 3165},
      {"Halftone", 9, 3167},       {"Hue and Saturation", 2, 3168},
      {"Lens", 35, 3176},          {"Line Engrave", 10, 3162},
      {"Marbleize", 33, 3170},     {"Melt", 23, 3222},
      {"Mesh", 42, 3228},          {"Mirror", 34, 3171},
      {"Mosaic", 18, 3172},        {"Motion", 20, 3173},
      {"Oil Paint", 21, 3175},     {"Perspective", 37, 3223},
      {"Pinch", 27, 3177},         {"Pixelize", 36, 3178},
      {"Plugins", 32, 3224},       {"Posterize", 7, 3179},
      {"Reduce Colors", 3, 156},   {"Ripple", 26, 3181},
      {"Sharpen", 12, 3182},       {"Solarize", 28, 3225},
      {"Spotlight", 40, 3227},     {"Spray", 38, 3184},
      {"Texture", 41, 3226},       {"Threshold", 8, 3185},
      {"Tile Maker", 15, 3169},    {"Tint", 39, 3186},
      {"User Defined", 24, 3187},  {"Wave", 16, 3188},
      {"WaterMark", 43, 3229},     {"Whirlpool", 25, 3189},
  };
  return table;
}

std::string EffectCaptionOfPage(int32_t page) {
  if (page == kShadowEffectPage) page = 0;
  for (const TEffectIdentity& e : EffectIdentities())
    if (e.PageNumber == page) return e.Caption;
  return {};
}

int32_t EffectListIndex(const std::string& caption) {
  const QString wanted = QString::fromStdString(caption);
  const std::vector<TEffectIdentity>& table = EffectIdentities();
  for (size_t i = 0; i < table.size(); ++i)
    if (wanted.compare(QString::fromUtf8(table[i].Caption), Qt::CaseInsensitive) == 0) return int32_t(i);
  return -1;
}

int32_t EffectHelpContext(const std::string& caption) {
  const int32_t i = EffectListIndex(caption);
  return i < 0 ? 0 : EffectIdentities()[size_t(i)].HelpContext;
}

}  // namespace brm
