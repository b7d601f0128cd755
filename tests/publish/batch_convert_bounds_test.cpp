// The batch converter's choice lists at both of their ends.
#include <gtest/gtest.h>

#include "publish/batch/batch_convert.h"

namespace brm {
namespace {

TEST(BatchConvertChoices, EveryDitherItemGivesItsOwnReductionFlag) {
  struct DitherCase {
    int32_t Item;
    int32_t Flag;
  };
  // "No Dither" 32, "Bayer" 65, "Burkes" 34, "Floyd" 68; an item outside the list dithers not.
  const DitherCase cases[] = {{-1, 32}, {0, 32}, {1, 65}, {2, 34}, {3, 68}, {4, 32}};
  for (const DitherCase& c : cases) EXPECT_EQ(ConvertReductionFlag(c.Item), c.Flag) << "item " << c.Item;
}

TEST(BatchConvertChoices, EveryColourItemGivesItsOwnCount) {
  struct ColourCase {
    int32_t Item;
    int32_t Count;
  };
  // "2 Colors", "16 Colors", "256 Colors", "16 Million Colors" (no reduction, 0).
  const ColourCase cases[] = {{-1, 0}, {0, 2}, {1, 16}, {2, 256}, {3, 0}, {4, 0}};
  for (const ColourCase& c : cases) EXPECT_EQ(ConvertColourCount(c.Item), c.Count) << "item " << c.Item;
}

}  // namespace
}  // namespace brm
