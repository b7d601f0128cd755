// Skew/Shear through the main window: the active layer grows to hold the sheared picture with
// transparent paper around it, only the last moved bar applies, one Undo restores the layer, and
// a large canvas is previewed reduced.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>

#include "effects/transform/skew_form.h"
#include "mainwindow/layered_document_fixture.h"

namespace brm {
namespace {

struct SkewCommand : test::LayeredDocuments {
  // Runs Skew/Shear; `move` sets the bars, `look` sees the dialog first.
  void Skew(const std::function<void(TSkewForm&)>& move) {
    form->RunModal = [&](QDialog& d) {
      auto* f = dynamic_cast<TSkewForm*>(&d);
      EXPECT_NE(f, nullptr);
      if (!f) return 2;
      move(*f);
      return 1;
    };
    form->RunCommand("Skew1");
    form->RunModal = nullptr;
  }
  // The first column of row y that is not transparent paper.
  static int32_t FirstPainted(const TBitmap32& b, int32_t y) {
    for (int32_t x = 0; x < b.Width(); ++x)
      if (b.GetPixel(x, y) != 0x00FFFFFFu) return x;
    return -1;
  }
};

TEST_F(SkewCommand, HorizontalShearGrowsTheLayerAndOneUndoRestoresIt) {
  struct Case {
    int32_t value, width, topFirst, bottomFirst;
  };
  for (const Case c : {Case{50, 120, 0, 20}, Case{-50, 120, 20, 0}, Case{0, 100, 0, 0}}) {
    SCOPED_TRACE(c.value);
    TChildForm* doc = NewDocument(100, 40, 1);
    ASSERT_NE(doc, nullptr);
    TBitmap32 before;
    before.Assign(doc->ImageLayer(0)->Bitmap());
    Skew([&](TSkewForm& f) {
      f.GaugeBar2->setValue(30);
      f.GaugeBar1->setValue(c.value);
      if (c.value == 0) f.GaugeBar1Change(false);
    });
    const TBitmap32& b = *doc->ImageLayer(0)->Bitmap();
    ASSERT_EQ(b.Width(), c.width);
    ASSERT_EQ(b.Height(), 41);
    EXPECT_NEAR(FirstPainted(b, 0), c.topFirst, 1);
    EXPECT_NEAR(FirstPainted(b, 39), c.bottomFirst, 1);
    EXPECT_EQ(b.GetPixel(FirstPainted(b, 10) + 3, 10), Pixel(0, 3, 10));
    EXPECT_EQ(FirstPainted(b, 40), -1);  // the row added below is transparent
    EXPECT_EQ(doc->SizeLabel->text().toStdString(), std::to_string(c.width) + " x 41");
    doc->Undo();
    ASSERT_EQ(doc->ImageLayer(0)->Bitmap()->Width(), 100);
    EXPECT_TRUE(std::equal(before.Bits(), before.Bits() + 4000, doc->ImageLayer(0)->Bitmap()->Bits()));
  }
}

TEST_F(SkewCommand, OnlyTheLastMovedBarApplies) {
  TChildForm* doc = NewDocument(60, 40, 2);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* active = doc->ActiveLayer;
  ASSERT_EQ(active, doc->ImageLayer(1));
  Skew([](TSkewForm& f) {
    f.GaugeBar1->setValue(50);
    f.GaugeBar2->setValue(50);
  });
  const TBitmap32& b = *active->Bitmap();
  EXPECT_EQ(b.Width(), 60);
  EXPECT_EQ(b.Height(), 40 + 30 + 1);
  // Column x moves down by half of x.
  EXPECT_EQ(b.GetPixel(40, 20 + 5), Pixel(1, 40, 5));
  // The background layer and the canvas keep their size.
  EXPECT_EQ(doc->ImageLayer(0)->Bitmap()->Height(), 40);
  EXPECT_EQ(doc->ImgView321->Bitmap()->Height(), 40);
}

// OK is the dialog's default button: Return typed on a bar shears, Escape leaves the layer alone.
TEST_F(SkewCommand, ReturnIsOkAndEscapeIsCancel) {
  struct Case {
    Qt::Key key;
    int32_t width;
  };
  for (const Case c : {Case{Qt::Key_Return, 120}, Case{Qt::Key_Enter, 120}, Case{Qt::Key_Escape, 100}}) {
    SCOPED_TRACE(c.key);
    TChildForm* doc = NewDocument(100, 40, 1);
    ASSERT_NE(doc, nullptr);
    form->RunModal = [&](QDialog& d) {
      auto* f = dynamic_cast<TSkewForm*>(&d);
      EXPECT_NE(f, nullptr);
      if (!f) return 2;
      f->GaugeBar1->setValue(50);
      f->show();
      QKeyEvent press(QEvent::KeyPress, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      QApplication::sendEvent(f->GaugeBar1, &press);
      EXPECT_FALSE(f->isVisible());
      return f->result();
    };
    form->RunCommand("Skew1");
    form->RunModal = nullptr;
    EXPECT_EQ(doc->ImageLayer(0)->Bitmap()->Width(), c.width);
  }
}

TEST_F(SkewCommand, ALargeCanvasIsPreviewedReduced) {
  struct Case {
    int32_t w, h, pw, ph;
  };
  for (const Case c : {Case{1000, 150, 400, 150}, Case{1000, 300, 400, 225}, Case{200, 120, 200, 120}}) {
    TChildForm* doc = NewDocument(c.w, c.h, 1);
    ASSERT_NE(doc, nullptr);
    form->RunModal = [&](QDialog& d) {
      auto* f = dynamic_cast<TSkewForm*>(&d);
      EXPECT_NE(f, nullptr);
      if (!f) return 2;
      EXPECT_EQ(f->Image322.Width(), c.pw);
      EXPECT_EQ(f->Image322.Height(), c.ph);
      EXPECT_EQ(f->Image322.GetPixel(c.pw - 1, 0), Pixel(0, (c.pw - 1) * c.w / c.pw, 0));
      return 2;
    };
    form->RunCommand("Skew1");
    form->RunModal = nullptr;
    EXPECT_EQ(doc->ImageLayer(0)->Bitmap()->Width(), c.w);  // Cancel changes nothing
  }
}

}  // namespace
}  // namespace brm
