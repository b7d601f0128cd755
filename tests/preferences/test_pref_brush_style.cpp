// The start-up brush style of the preferences: the packed setting shown in the preview and packed
// again from it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <memory>
#include <vector>

#include "preferences/pref_form.h"

namespace brm {
namespace {

struct PrefBrushStyleCase {
  int32_t Packed;
  int32_t Style;  // the preview's gradient style
  bool Gradient, Pattern, Hollow;
};

// Bits: 0 the tick, 1 gradient, 2 pattern, 3 hollow, 4..11 the gradient style; bits above those
// are not part of the style.
TEST(PrefBrushStyle, TheGradientStyleIsTheByteAboveTheFlags) {
  const std::vector<PrefBrushStyleCase> cases = {
      {(14 << 4) | 2, 14, true, false, false},
      {(40 << 4) | 8 | 2, 40, true, false, true},
      {(1 << 4) | 2, 1, true, false, false},
      {(200 << 4) | 2, 200, true, false, false},
      {(255 << 4) | 2, 255, true, false, false},
      {((256 + 27) << 4) | 2, 27, true, false, false},
      {8, 0, false, false, true},
  };
  for (const PrefBrushStyleCase& c : cases) {
    SCOPED_TRACE(c.Packed);
    TPrefForm form(nullptr, TPrefServices{});
    form.spSkinCheckRadioBox4->setChecked(true);
    form.ShowBrushStyle(c.Packed, "");
    const TBitmap32& b = form.Image321Bitmap;
    EXPECT_EQ(b.UseGradient, c.Gradient);
    EXPECT_EQ(b.UsePattern, c.Pattern);
    EXPECT_EQ(b.Hollow, c.Hollow);
    if (c.Gradient) {
      EXPECT_EQ(b.GradientStyle, c.Style);
    }
    const int32_t back = (((c.Style * 2 + c.Hollow) * 2 + c.Pattern) * 2 + c.Gradient) * 2 + 1;
    EXPECT_EQ(form.PackedBrushStyle(), back);
  }
}

}  // namespace
}  // namespace brm
