// Perspective through the main window: the active layer keeps its size and takes the dialog's
// perspective with one undo state; Cancel changes nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

#include "effects/transform/perspective_form.h"
#include "mainwindow/layered_document_fixture.h"

namespace brm {
namespace {

using PerspectiveCommand = test::LayeredDocuments;

std::vector<TColor32> Pixels(const TBitmap32& b) {
  return std::vector<TColor32>(b.Bits(), b.Bits() + int64_t(b.Width()) * b.Height());
}

TEST_F(PerspectiveCommand, TheActiveLayerRecedesWithOneUndoAndCancelChangesNothing) {
  TChildForm* doc = NewDocument(300, 101, 2);
  ASSERT_NE(doc, nullptr);
  TBitmap32& active = *doc->ActiveLayer->Bitmap();
  ASSERT_EQ(&active, doc->ImageLayer(1)->Bitmap());
  const std::vector<TColor32> before = Pixels(active), background = Pixels(*doc->ImageLayer(0)->Bitmap());
  for (const int answer : {2, 1}) {
    SCOPED_TRACE(answer);
    form->RunModal = [&](QDialog& d) {
      auto* f = dynamic_cast<TPerspectiveform*>(&d);
      EXPECT_NE(f, nullptr);
      if (!f) return 2;
      // The preview works on the canvas reduced to 200 + 100 / 4 across.
      EXPECT_EQ(f->Image323.Width(), 225);
      EXPECT_EQ(f->Image323.Height(), 101);
      f->ComboBox7->setCurrentIndex(3);
      EXPECT_EQ(f->Image321.Width(), 225);
      return answer;
    };
    form->RunCommand("Perspective1");
    form->RunModal = nullptr;
    if (answer == 2) {
      EXPECT_EQ(Pixels(active), before);
    }
  }
  ASSERT_EQ(active.Width(), 300);
  ASSERT_EQ(active.Height(), 101);
  EXPECT_EQ(active.GetPixel(150, 0) >> 24, 0u);  // the far row is transparent
  EXPECT_EQ(active.GetPixel(150, 100), Pixel(1, 150, 100));
  EXPECT_EQ(Pixels(*doc->ImageLayer(0)->Bitmap()), background);
  EXPECT_TRUE(doc->Modified);
  doc->Undo();
  EXPECT_EQ(Pixels(active), before);
}

}  // namespace
}  // namespace brm
