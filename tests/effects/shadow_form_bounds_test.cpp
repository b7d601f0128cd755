// The shadow's direction list at its ends: the last entry lies directly behind the layer, and a
// number past either end of the list takes the first entry.
#include <gtest/gtest.h>

#include "effects/shadow_form.h"

namespace brm {
namespace {

TEST(ShadowDirectionBounds, TheLastEntryAndNumbersPastTheListShiftAsTheySay) {
  struct DirectionCase {
    int32_t Direction, Offset, Dx, Dy;
  };
  const DirectionCase cases[] = {
      {0, 5, 5, 5},   // the first entry: right and down
      {8, 5, 0, 0},   // the last entry: directly behind
      {9, 5, 5, 5},   // one past the last entry
      {-1, 5, 5, 5},  // one before the first
  };
  for (const DirectionCase& c : cases)
    EXPECT_EQ(ShadowShift(c.Direction, c.Offset), (TPoint{c.Dx, c.Dy})) << "direction " << c.Direction;
}

}  // namespace
}  // namespace brm
