// Enlarge Canvas with "centre" where the new size exceeds the old by an odd number of pixels: the
// picture sits at half the difference rounded down on each axis.
#include <QCheckBox>
#include <QSpinBox>

#include "commands/canvas_size.h"
#include "mainwindow/layered_document_fixture.h"
#include "shared/dialogs/size_dialogs.h"

namespace brm {
namespace {

using CentredCanvasBounds = test::LayeredDocuments;

TEST_F(CentredCanvasBounds, AnOddGrowthLeavesTheExtraPixelAfterThePicture) {
  struct GrowCase {
    int32_t W, H, X, Y;
  };
  // From 20 x 10: (W - 20) div 2 and (H - 10) div 2.
  const GrowCase cases[] = {{21, 11, 0, 0}, {23, 10, 1, 0}, {20, 13, 0, 1}, {25, 17, 2, 3}};
  for (const GrowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
    TChildForm* doc = NewDocument(20, 10, 1);
    ASSERT_NE(doc, nullptr);
    form->RunModal = [&](QDialog& d) {
      auto* f = dynamic_cast<TEnlargeForm*>(&d);
      EXPECT_NE(f, nullptr);
      if (!f) return 0;
      f->SpinEdit1->setValue(c.W);
      f->SpinEdit2->setValue(c.H);
      f->CheckBox1->setChecked(true);
      return 1;
    };
    form->RunCommand("EnlargeCanvas1");
    form->RunModal = nullptr;
    const TBitmap32* b = doc->ImageLayer(0)->Bitmap();
    ASSERT_EQ(b->Width(), c.W);
    ASSERT_EQ(b->Height(), c.H);
    for (int32_t y = 0; y < c.H; ++y)
      for (int32_t x = 0; x < c.W; ++x) {
        const int32_t sx = x - c.X, sy = y - c.Y;
        const bool inside = sx >= 0 && sy >= 0 && sx < 20 && sy < 10;
        ASSERT_EQ(b->GetPixel(x, y), inside ? Pixel(0, sx, sy) : 0x00FFFFFFu) << x << "," << y;
      }
    delete doc;
  }
}

}  // namespace
}  // namespace brm
