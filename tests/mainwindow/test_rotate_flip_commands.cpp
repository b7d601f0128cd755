// Rotate, the flips and Rotate by Degree through the main window: every layer turns with one undo
// step and keeps its alpha, the flips act on the active layer, a floating cut-out keeps its
// top-left corner, and the dialog previews the background layer.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "commands/rotation_bar.h"
#include "effects/transform/rotate_form.h"
#include "mainwindow/layered_document_fixture.h"
#include "mainwindow/main_documents.h"
#include "palettes/tool_box.h"
#include "raster/filters.h"
#include "raster/picture_turns.h"

namespace brm {
namespace {

struct RotateCommands : test::LayeredDocuments {
  static std::vector<std::vector<TColor32>> Shot(const TChildForm& doc) {
    std::vector<std::vector<TColor32>> s;
    for (int32_t i = 0; i < doc.ImageLayerCount(); ++i) {
      const TBitmap32* b = doc.ImageLayer(i)->Bitmap();
      s.emplace_back(b->Bits(), b->Bits() + int64_t(b->Width()) * b->Height());
      s.back().push_back(TColor32(b->Width()));
    }
    return s;
  }
  // Runs Rotate by Degree at `angle`; the dialog is handed to `look` first.
  void RotateBy(int32_t angle, const std::function<void(TRotateForm&)>& look = {}) {
    form->RunModal = [&](QDialog& d) {
      auto* f = dynamic_cast<TRotateForm*>(&d);
      EXPECT_NE(f, nullptr);
      if (!f) return 2;
      if (look) look(*f);
      f->GaugeBar4->setValue(angle);
      return 1;
    };
    form->RunCommand("RotatebyDegree1");
    form->RunModal = nullptr;
  }
};

TEST_F(RotateCommands, RotateTurnsEveryLayerAQuarterKeepingAlphaAndOneUndoRestoresAll) {
  for (const char* command : {"Rotate1", "ToolButton7"}) {
    SCOPED_TRACE(command);
    TChildForm* doc = NewDocument(200, 100, 3);
    ASSERT_NE(doc, nullptr);
    const auto before = Shot(*doc);
    form->RunCommand(command);
    for (int32_t i = 0; i < 3; ++i) {
      const TBitmap32* b = doc->ImageLayer(i)->Bitmap();
      ASSERT_EQ(b->Width(), 100);
      ASSERT_EQ(b->Height(), 200);
      // Counter-clockwise: the top-right pixel comes to the top-left, the top-left to the bottom-left.
      EXPECT_EQ(b->GetPixel(0, 0), Pixel(i, 199, 0));
      EXPECT_EQ(b->GetPixel(0, 199), Pixel(i, 0, 0));
      EXPECT_EQ(b->GetPixel(37, 50), Pixel(i, 149, 37));
    }
    EXPECT_EQ(doc->SizeLabel->text().toStdString(), "100 x 200");
    doc->Undo();
    EXPECT_EQ(Shot(*doc), before);
  }
}

// The mask turns with the layers and the layers palette's mask holder keeps the turned mask.
TEST_F(RotateCommands, RotateTurnsTheMaskAndTheMaskHolderKeepsIt) {
  TChildForm* doc = NewDocument(20, 10, 1);
  ASSERT_NE(doc, nullptr);
  doc->MaskBitmap = std::make_unique<TBitmap32>();
  doc->MaskBitmap->SetSize(20, 10);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 20; ++x) doc->MaskBitmap->SetPixel(x, y, Pixel(2, x, y));
  form->RunCommand("Rotate1");
  const TBitmap32& holder = Palette().Maskholder;
  ASSERT_EQ(doc->MaskBitmap->Width(), 10);
  ASSERT_EQ(holder.Width(), 10);
  ASSERT_EQ(holder.Height(), 20);
  EXPECT_EQ(holder.GetPixel(0, 0), Pixel(2, 19, 0));
  EXPECT_TRUE(std::equal(holder.Bits(), holder.Bits() + 200, doc->MaskBitmap->Bits()));
}

TEST_F(RotateCommands, FlipsChangeTheActiveLayerOnlyWithItsUndo) {
  struct Case {
    const char* command;
    bool rowsReversed;
  };
  for (const Case c : {Case{"FlipHorizontal1", true}, Case{"ToolButton10", true}, Case{"FlipVertical1", false},
                       Case{"ToolButton11", false}}) {
    SCOPED_TRACE(c.command);
    TChildForm* doc = NewDocument(30, 20, 2);
    ASSERT_NE(doc, nullptr);
    TBitmap32& top = *doc->ImageLayer(1)->Bitmap();
    ASSERT_EQ(doc->ActiveLayer, doc->ImageLayer(1));
    for (int32_t x = 0; x < 30; ++x) top.SetPixel(x, 0, 0x80FF0000u);  // a half transparent red top row
    doc->SaveUndo();
    const auto before = Shot(*doc);
    form->RunCommand(c.command);
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 30; ++x) {
        const int32_t sx = c.rowsReversed ? x : 29 - x, sy = c.rowsReversed ? 19 - y : y;
        ASSERT_EQ(top.GetPixel(x, y), sy == 0 ? 0x80FF0000u : Pixel(1, sx, sy)) << x << "," << y;
        ASSERT_EQ(doc->ImageLayer(0)->Bitmap()->GetPixel(x, y), Pixel(0, x, y));
      }
    EXPECT_TRUE(doc->Modified);
    doc->Undo();
    EXPECT_EQ(Shot(*doc), before);
  }
}

TEST_F(RotateCommands, RotateByDegreeEnlargesWithTransparentPaperCornersAndOneUndoRestoresAll) {
  TChildForm* doc = NewDocument(100, 100, 2);
  ASSERT_NE(doc, nullptr);
  form->PaperColor = 0x996633;
  form->DocumentHost()->Settings().PaperColor = 0xFF336699u;
  const auto before = Shot(*doc);
  RotateBy(45, [&](TRotateForm& f) {
    // The angle field only shows the bar's position: read-only, four characters at most.
    EXPECT_TRUE(f.Edit6->isReadOnly());
    EXPECT_EQ(f.Edit6->maxLength(), 4);
    // The preview turns the background whatever layer is active.
    ASSERT_NE(doc->ActiveLayer, doc->ImageLayer(0));
    EXPECT_EQ(f.Image321.GetPixel(3, 4), Pixel(0, 3, 4));
  });
  for (int32_t i = 0; i < 2; ++i) {
    const TBitmap32* b = doc->ImageLayer(i)->Bitmap();
    ASSERT_GT(b->Width(), 140);
    ASSERT_EQ(b->Width(), b->Height());
    const int32_t e = b->Width() - 1;
    for (auto [x, y] : {std::pair{0, 0}, {e, 0}, {0, e}, {e, e}}) EXPECT_EQ(b->GetPixel(x, y), 0x00336699u);
    // The middle keeps the layer's alpha.
    EXPECT_EQ(b->GetPixel(e / 2, e / 2) >> 24, i == 0 ? 255u : 129u);
  }
  doc->Undo();
  EXPECT_EQ(Shot(*doc), before);
  RotateBy(360);
  EXPECT_EQ(Shot(*doc), before);
}

TEST_F(RotateCommands, ACutOutTurnsByItselfKeepingItsTopLeftCorner) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  const auto before = Shot(*doc);
  auto* cutout = new TBitmapLayer(doc->ImgView321->Layers());
  cutout->Bitmap()->SetSize(8, 6);
  cutout->Bitmap()->Clear(0x80336699u);
  cutout->Bitmap()->SetPixel(7, 0, 0xFFFF0000u);
  cutout->SetLocation(TFloatRect{4, 3, 12, 9});
  doc->FloatingLayer = cutout;
  form->RunCommand("Rotate1");
  EXPECT_EQ(cutout->Bitmap()->Width(), 6);
  EXPECT_EQ(cutout->Bitmap()->Height(), 8);
  EXPECT_EQ(cutout->Bitmap()->GetPixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(cutout->Bitmap()->GetPixel(3, 3), 0x80336699u);
  const TFloatRect r = cutout->Location();
  EXPECT_EQ(r.Left, 4);
  EXPECT_EQ(r.Top, 3);
  EXPECT_EQ(r.Right, 10);
  EXPECT_EQ(r.Bottom, 11);
  EXPECT_EQ(Shot(*doc), before);
}

TEST_F(RotateCommands, RotateWithTheClipArtToolTurnsTheStampAQuarterPastItsAngle) {
  TChildForm* doc = NewStampDocument(20, 10, 1);
  ASSERT_NE(doc, nullptr);
  TBitmap32& stamp = *doc->StampOverlay->Bitmap();
  stamp.SetSize(12, 6);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 12; ++x) stamp.SetPixel(x, y, Pixel(1, x, y));
  TBitmap32 source;
  source.Assign(&stamp);
  const auto before = Shot(*doc);
  ASSERT_TRUE(TurnStamp(*doc, 300));
  form->RunCommand("Rotate1");
  EXPECT_EQ(doc->StampOverlay->Angle, 30);
  TBitmap32 expected;
  expected.Assign(&source);
  TurnKeepingAlpha(expected, 30, 0, false);
  ASSERT_EQ(stamp.Width(), expected.Width());
  ASSERT_EQ(stamp.Height(), expected.Height());
  EXPECT_TRUE(std::equal(stamp.Bits(), stamp.Bits() + stamp.Width() * stamp.Height(), expected.Bits()));
  // The stamp preview takes the turned stamp; the picture stays.
  EXPECT_EQ(doc->Host()->StampPreviewBitmap()->Width(), expected.Width());
  EXPECT_EQ(Shot(*doc), before);
  // Inverted, then turned again: the inversion stays.
  form->RunCommand("Invert1");
  form->RunCommand("Rotate1");
  EXPECT_EQ(doc->StampOverlay->Angle, 120);
  expected.Assign(&source);
  InvertColors(expected);
  TurnKeepingAlpha(expected, 30, 0, false);
  ASSERT_TRUE(TurnStamp(*doc, 30));
  EXPECT_TRUE(std::equal(stamp.Bits(), stamp.Bits() + stamp.Width() * stamp.Height(), expected.Bits()));
}

}  // namespace
}  // namespace brm
