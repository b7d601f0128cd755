/*
 * Runs TryStrToInt over a table of texts: decimal must fit the signed 32-bit range, while
 * hexadecimal after $ or 0x takes any 32-bit pattern, so $FFFFFFFF reads as -1.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/textconv.h"

namespace brm {
namespace {

// Each limit of 32 bits at the limit and one past it, in decimal and hexadecimal.
TEST(TextConversion, IntegersAtTheirLimits) {
  const struct {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"2147483647", true, INT32_MAX},
      {"2147483648", false, 0},
      {"-2147483648", true, INT32_MIN},
      {"-2147483649", false, 0},
      {"+17", true, 17},
      {"-0", true, 0},
      {"", false, 0},
      {"-", false, 0},
      {"1 ", false, 0},
      {"$7FFFFFFF", true, INT32_MAX},
      {"$FFFFFFFF", true, -1},
      {"0x80000000", true, INT32_MIN},
      {"$100000000", false, 0},
      {"0X0000000a", true, 10},
      {"$", false, 0},
      {"$fg", false, 0},
      {"0x", false, 0},
      {"$aBcDeF", true, 0xABCDEF},
  };
  for (const auto& c : cases) {
    // The start value differs from every value in the table, so a refused text that still wrote to
    // v, even a 0, is noticed.
    int32_t v = 12345;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.ok ? c.value : 12345) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace brm
