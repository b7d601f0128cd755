/*
 * Turns system colour values into concrete ones through a replaceable resolver, which falls back
 * to a built-in table.
 */
#include "platform/sys_colors.h"

namespace brm {

namespace {

// The usual light scheme, by system colour index, as 0x00RRGGBB.
constexpr uint32_t kSystemColors[31] = {0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
                                        0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
                                        0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
                                        0xFFFFE1, 0xB5B5B5, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};

int32_t DefaultResolver(int32_t color) {
  uint32_t index = uint32_t(color) & 0xFF;
  // An index outside the table gives black.
  if (index >= 31) return 0;
  uint32_t rgb = kSystemColors[index];
  // Swaps red and blue: index 13, 0x0078D7, becomes 0xD77800.
  return int32_t(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

TSysColorResolver g_resolver = DefaultResolver;

}  // namespace

// Null restores the default, so g_resolver can be called without a check.
void SetSysColorResolver(TSysColorResolver resolver) { g_resolver = resolver ? resolver : DefaultResolver; }

int32_t ColorToRGB(int32_t color) {
  // The top bit makes system colours negative; other values pass through unchanged.
  if (color < 0) return g_resolver(color) & 0xFFFFFF;
  return color;
}

}  // namespace brm
