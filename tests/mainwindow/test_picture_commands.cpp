// The Picture menu through the main window: Crop to an outline or a cut-out with one undo step for
// every layer, Clear and the "Clear Using" items, Invert, Duplicate, Info and the menu's states.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <map>
#include <set>

#include "commands/picture_menu.h"
#include "document/layer_commands.h"
#include "files/image_pack.h"
#include "mainwindow/layered_document_fixture.h"
#include "palettes/tool_box.h"
#include "raster/rubberband_layer.h"
#include "shared/controls/ruler.h"
#include "shared/dialogs/info_dialog.h"

namespace brm {
namespace {

using PictureCommands = test::LayeredDocuments;

// Copies the pixels out, so a snapshot stays valid after a command changes, resizes or frees the
// bitmap. It reads Width times Height values in one run from Bits(), which relies on rows lying
// back to back without padding.
std::vector<TColor32> LayerPixels(const TBitmap32& b) {
  return std::vector<TColor32>(b.Bits(), b.Bits() + b.Width() * b.Height());
}

// Every layer's size and pixels.
struct TLayerShot {
  // Sizes are kept beside the pixels because pixels alone cannot tell shapes apart: an 8 x 6 and a
  // 6 x 8 layer both give 48 values.
  std::vector<std::pair<int32_t, int32_t>> Sizes;
  std::vector<std::vector<TColor32>> Pixels;
  // The member-wise comparison also covers the number of layers and their order, since vectors of
  // different length or order are unequal.
  bool operator==(const TLayerShot&) const = default;
};
// Entry i of both vectors belongs to image layer i, so a test can take a shot, edit one layer's
// entry and compare the result with a later shot.
TLayerShot LayerShot(const TChildForm& doc) {
  TLayerShot s;
  for (int32_t i = 0; i < doc.ImageLayerCount(); ++i) {
    const TBitmap32* b = doc.ImageLayer(i)->Bitmap();
    s.Sizes.emplace_back(b->Width(), b->Height());
    s.Pixels.push_back(LayerPixels(*b));
  }
  return s;
}

// Puts an outline on the document as if the user had drawn it. The rectangle is in view
// coordinates, so at a zoom other than 1 it is not the picture area that gets cropped.
TRubberbandLayer* OutlineOn(TChildForm& doc, TFloatRect where, int32_t shape, int32_t points) {
  auto* band = new TRubberbandLayer(doc.ImgView321->Layers());
  band->ShapeCode = shape;
  band->PointCount = points;
  band->SetLocation(where);
  doc.RubberBand = band;
  return band;
}

TEST_F(PictureCommands, CropAtZoomTwoCropsEveryLayerAndOneUndoRestoresAll) {
  TChildForm* doc = NewDocument(60, 40, 3);
  ASSERT_NE(doc, nullptr);
  const TLayerShot before = LayerShot(*doc);
  // At zoom 2 the outline 10..50 by 10..30 covers picture pixels 5..25 by 5..15. That gives the 20
  // x 10 result, whose first pixel comes from (5, 5) and whose last, (19, 9), from (24, 14).
  doc->Zoom = 2.0f;
  OutlineOn(*doc, TFloatRect{10, 10, 50, 30}, 0, 4);
  form->RunCommand("Crop1");
  ASSERT_EQ(doc->ImageLayerCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TBitmap32* b = doc->ImageLayer(i)->Bitmap();
    ASSERT_EQ(b->Width(), 20);
    ASSERT_EQ(b->Height(), 10);
    EXPECT_EQ(b->GetPixel(0, 0), Pixel(i, 5, 5));
    EXPECT_EQ(b->GetPixel(19, 9), Pixel(i, 24, 14));
  }
  // The view's own bitmap and the size label are separate from the layers and have to follow the
  // new size too.
  EXPECT_EQ(doc->ImgView321->Bitmap()->Width(), 20);
  EXPECT_EQ(doc->SizeLabel->text().toStdString(), "20 x 10");
  EXPECT_EQ(doc->RubberBand, nullptr);
  EXPECT_TRUE(doc->Modified);
  // A single Undo has to bring back all three layers, sizes included; an undo state per layer
  // would leave some of them cropped here.
  doc->Undo();
  EXPECT_TRUE(LayerShot(*doc) == before);
}

TEST_F(PictureCommands, CropByCutOutResizesEveryLayerAndOneUndoRestoresAll) {
  TChildForm* doc = NewDocument(30, 20, 3);
  ASSERT_NE(doc, nullptr);
  const TLayerShot before = LayerShot(*doc);
  auto* cutout = new TBitmapLayer(doc->ImgView321->Layers());
  cutout->Bitmap()->SetSize(8, 6);
  cutout->Bitmap()->Clear(0xFF336699u);
  // The location is fractional and slightly larger than the 8 x 6 bitmap. The crop takes its size
  // from the bitmap and cuts the origin down to (4, 3), so result pixel (1, 2) comes from (5, 5).
  // Rounding 4.7 up would give (6, 5) instead.
  cutout->SetLocation(TFloatRect{4.7f, 3.2f, 12.9f, 9.5f});
  doc->FloatingLayer = cutout;
  // Noted before the command because the layers end up different: the active one takes the
  // cut-out's pixels, while the others keep their own pixels from the same area.
  TBitmapLayer* active = doc->ActiveLayer;
  form->RunCommand("Crop1");
  // The crop uses up the cut-out, so the local pointer to it must not be used after the command.
  EXPECT_EQ(doc->FloatingLayer, nullptr);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TBitmap32* b = doc->ImageLayer(i)->Bitmap();
    ASSERT_EQ(b->Width(), 8);
    ASSERT_EQ(b->Height(), 6);
    EXPECT_EQ(b->GetPixel(1, 2), doc->ImageLayer(i) == active ? 0xFF336699u : Pixel(i, 5, 5));
  }
  doc->Undo();
  EXPECT_TRUE(LayerShot(*doc) == before);
}

TEST_F(PictureCommands, EllipticOutlineLeavesTransparentPaperCornersAndTheInsideAsItWas) {
  TChildForm* doc = NewDocument(40, 30, 2);
  ASSERT_NE(doc, nullptr);
  // Shape code 3 is the ellipse. Its box 4..24 by 6..22 gives a 20 x 16 result, and result pixel
  // (x, y) comes from (x + 4, y + 6).
  OutlineOn(*doc, TFloatRect{4, 6, 24, 22}, 3, 4);
  form->RunCommand("Crop1");
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TBitmap32* b = doc->ImageLayer(i)->Bitmap();
    ASSERT_EQ(b->Width(), 20);
    ASSERT_EQ(b->Height(), 16);
    // With centre (10, 8) and radii 10 and 8, the corners lie well outside the ellipse. They
    // become white with zero alpha on the background layer as well as on the upper one.
    for (auto [x, y] : {std::pair{0, 0}, {19, 0}, {0, 15}, {19, 15}}) EXPECT_EQ(b->GetPixel(x, y), 0x00FFFFFFu);
    // These points keep clear of the edge: (3, 8) is 7 of 10 from the centre across and (10, 2) is
    // 6 of 8 up, so the exact treatment of edge pixels does not matter here.
    for (auto [x, y] : {std::pair{10, 8}, {3, 8}, {16, 8}, {10, 2}, {10, 13}})
      EXPECT_EQ(b->GetPixel(x, y), Pixel(i, x + 4, y + 6)) << x << "," << y;
  }
}

TEST_F(PictureCommands, OutlinePastThePictureLeavesTransparentPaperThere) {
  TChildForm* doc = NewDocument(20, 10, 1);
  ASSERT_NE(doc, nullptr);
  // Only 5 x 5 pixels of this 10 x 10 outline lie on the 20 x 10 picture. The result keeps the
  // outline's full size: (4, 4) is the picture's last pixel (19, 9), while (5, 4) is just past its
  // right edge and (0, 5) just below it.
  OutlineOn(*doc, TFloatRect{15, 5, 25, 15}, 0, 4);
  form->RunCommand("Crop1");
  const TBitmap32* b = doc->ImageLayer(0)->Bitmap();
  ASSERT_EQ(b->Width(), 10);
  EXPECT_EQ(b->GetPixel(4, 4), Pixel(0, 19, 9));
  EXPECT_EQ(b->GetPixel(5, 4), 0x00FFFFFFu);
  EXPECT_EQ(b->GetPixel(0, 5), 0x00FFFFFFu);
}

TEST_F(PictureCommands, CropChangesNothingOnTheMaskTabOrToAOnePointOutline) {
  TChildForm* doc = NewDocument(20, 10, 2);
  ASSERT_NE(doc, nullptr);
  const TLayerShot before = LayerShot(*doc);
  // One point spans no area, so there is nothing to crop to. The second outline below, 2..8 both
  // ways, has an area, which leaves the Mask tab as the reason for the second refusal.
  OutlineOn(*doc, TFloatRect{10, 3, 10, 3}, 6, 1);
  doc->RubberBand->Points[0] = TPoint{10, 3};
  form->RunCommand("Crop1");
  EXPECT_TRUE(LayerShot(*doc) == before);
  OutlineOn(*doc, TFloatRect{2, 2, 8, 8}, 0, 4);
  Palette().spSkinSpeedButton6->click();
  ASSERT_EQ(doc->TabIndex(), tabMask);
  form->RunCommand("Crop1");
  EXPECT_TRUE(LayerShot(*doc) == before);
}

TEST_F(PictureCommands, ClearMakesAnUpperLayerTransparentAndTheBackgroundOpaquePaper) {
  TChildForm* doc = NewDocument(8, 6, 2);
  ASSERT_NE(doc, nullptr);
  struct Case {
    int32_t layer;
    TColor32 expected;
  };
  // The same command gives two results: an upper layer becomes white with zero alpha, letting what
  // lies below show, while layer 0 becomes opaque white. The 48 expected pixels are 8 x 6.
  for (const Case c : {Case{1, 0x00FFFFFFu}, Case{0, 0xFFFFFFFFu}}) {
    SCOPED_TRACE(c.layer);
    doc->ActiveLayer = doc->ImageLayer(c.layer);
    // Reset in each round, so the flag checked below comes from this Clear and not from the one
    // before.
    doc->Modified = false;
    form->RunCommand("Clear1");
    EXPECT_EQ(LayerPixels(*doc->ImageLayer(c.layer)->Bitmap()), std::vector<TColor32>(48, c.expected));
    EXPECT_TRUE(doc->Modified);
  }
}

TEST_F(PictureCommands, ClearOfAFloatingCutOutPushesNoUndo) {
  TChildForm* doc = NewDocument(8, 6, 2);
  ASSERT_NE(doc, nullptr);
  auto* cutout = new TBitmapLayer(doc->ImgView321->Layers());
  cutout->Bitmap()->SetSize(3, 2);
  cutout->Bitmap()->Clear(0xFF102030u);
  doc->FloatingLayer = cutout;
  doc->Modified = false;
  // Counted after the document is set up, so only a state pushed by the command itself can change
  // the number.
  const int32_t states = TUndoHistory::ChainLength(doc->History.UndoList);
  const TLayerShot before = LayerShot(*doc);
  form->RunCommand("ToolButton9");
  // The cut-out takes the clear in place of the layers, and its 3 x 2 pixels become opaque white.
  // The pointer is still used here, so the command has to keep the cut-out alive.
  EXPECT_EQ(LayerPixels(*cutout->Bitmap()), std::vector<TColor32>(6, 0xFFFFFFFFu));
  EXPECT_EQ(TUndoHistory::ChainLength(doc->History.UndoList), states);
  EXPECT_FALSE(doc->Modified);
  EXPECT_TRUE(LayerShot(*doc) == before);
}

TEST_F(PictureCommands, ClearUsingItemsPaintTheirColourAndMarkTheDocumentModified) {
  TChildForm* doc = NewDocument(8, 6, 2);
  ASSERT_NE(doc, nullptr);
  // Windows colours hold red in the low byte and blue in the high one, the reverse of the bitmap's
  // order. So 0x0000FF must arrive as 0xFFFF0000 and 0xFF0000 as 0xFF0000FF, both with full alpha.
  doc->LeftColor = 0x0000FF;   // red, as a Windows colour
  doc->RightColor = 0xFF0000;  // blue
  struct Case {
    const char* item;
    TColor32 expected;
  };
  for (const Case c : {Case{"bc1", 0xFF000000u}, Case{"wc1", 0xFFFFFFFFu}, Case{"pc1", 0x00FFFFFFu},
                       Case{"lmbc1", 0xFFFF0000u}, Case{"rmbc1", 0xFF0000FFu}}) {
    SCOPED_TRACE(c.item);
    // Repainting gives each item the same starting picture instead of the flat fill left by the
    // item before it.
    Paint(*doc->ActiveLayer->Bitmap(), 1);
    doc->Modified = false;
    form->RunCommand(c.item);
    EXPECT_EQ(LayerPixels(*doc->ActiveLayer->Bitmap()), std::vector<TColor32>(48, c.expected));
    EXPECT_TRUE(doc->Modified);
  }
}

TEST_F(PictureCommands, InvertFlipsColoursKeepsAlphaAndTwiceRestoresExactly) {
  TChildForm* doc = NewDocument(8, 6, 2);
  ASSERT_NE(doc, nullptr);
  const std::vector<TColor32> before = LayerPixels(*doc->ActiveLayer->Bitmap());
  form->RunCommand("Invert1");
  const std::vector<TColor32> once = LayerPixels(*doc->ActiveLayer->Bitmap());
  // The exclusive or turns each colour channel c into 255 - c and leaves the alpha byte alone,
  // which is why a second inversion restores the layer exactly.
  for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(once[i], before[i] ^ 0x00FFFFFFu) << i;
  form->RunCommand("ToolButton8");
  EXPECT_EQ(LayerPixels(*doc->ActiveLayer->Bitmap()), before);
  // The undo state of the first inversion holds the picture it made.
  doc->Undo();
  EXPECT_EQ(LayerPixels(*doc->ActiveLayer->Bitmap()), once);
}

// On the Mask tab Invert turns the mask over in all four channels and leaves the layers; on the
// Image tab a mask kept from before stays as it is and only the active layer is inverted.
TEST_F(PictureCommands, InvertTurnsTheMaskOverOnlyOnTheMaskTab) {
  for (const bool maskTab : {true, false}) {
    SCOPED_TRACE(maskTab);
    TChildForm* doc = NewDocument(8, 6, 2);
    ASSERT_NE(doc, nullptr);
    if (maskTab) doc->SetTabIndex(tabMask);
    ASSERT_EQ(doc->TabIndex(), maskTab ? tabMask : tabImage);
    // A document on the Image tab may have no mask yet, so one is made. The mask has to exist in
    // both rounds for the test to show that the Image tab leaves it alone.
    if (!doc->MaskBitmap) doc->MaskBitmap = std::make_unique<TBitmap32>();
    doc->MaskBitmap->SetSize(8, 6);
    // Red grows with x up to 140 and green with y up to 150, so neither spills into the next byte
    // and every pixel is different. The alpha of 0x80 becomes 0x7F when inverted, which shows that
    // the fourth channel is turned over too.
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 8; ++x)
        doc->MaskBitmap->SetPixel(x, y, 0x80000040u | uint32_t(x * 20) << 16 | uint32_t(y * 30) << 8);
    const std::vector<TColor32> mask = LayerPixels(*doc->MaskBitmap);
    const TLayerShot before = LayerShot(*doc);
    // The expected result below changes entry 1 of the shot, which is right only while layer 1 is
    // the active one.
    ASSERT_EQ(doc->ActiveLayer, doc->ImageLayer(1));
    doc->Modified = false;
    form->RunCommand("Invert1");
    TLayerShot expected = before;
    std::vector<TColor32> expectedMask = mask;
    if (maskTab) {
      for (TColor32& c : expectedMask) c ^= 0xFFFFFFFFu;
    } else {
      for (TColor32& c : expected.Pixels[1]) c ^= 0x00FFFFFFu;
    }
    EXPECT_EQ(LayerPixels(*doc->MaskBitmap), expectedMask);
    EXPECT_TRUE(LayerShot(*doc) == expected);
    EXPECT_TRUE(doc->Modified);
    // Each round closes its document, so the next one starts with a fresh tab, mask and history.
    delete doc;
  }
}

// Clear and the "Clear Using" items empty the mask on the Mask tab and leave the layers; on the
// Image tab a mask kept from before stays as it is and only the active (upper) layer is cleared.
TEST_F(PictureCommands, ClearEmptiesTheMaskOnlyOnTheMaskTab) {
  struct Case {
    const char* command;
    bool maskTab;
    TColor32 colour;
  };
  // Clear1 tells the targets apart by colour: opaque white on the mask, white with zero alpha on
  // the upper layer. For bc1 the colour is opaque black on both, so only the place it lands in
  // differs.
  for (const Case c : {Case{"Clear1", true, 0xFFFFFFFFu}, Case{"Clear1", false, 0x00FFFFFFu},
                       Case{"bc1", true, 0xFF000000u}, Case{"bc1", false, 0xFF000000u}}) {
    SCOPED_TRACE(std::string(c.command) + (c.maskTab ? " on the Mask tab" : " on the Image tab"));
    TChildForm* doc = NewDocument(8, 6, 2);
    ASSERT_NE(doc, nullptr);
    if (c.maskTab) doc->SetTabIndex(tabMask);
    ASSERT_EQ(doc->TabIndex(), c.maskTab ? tabMask : tabImage);
    if (!doc->MaskBitmap) doc->MaskBitmap = std::make_unique<TBitmap32>();
    doc->MaskBitmap->SetSize(8, 6);
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 8; ++x)
        doc->MaskBitmap->SetPixel(x, y, 0x80000040u | uint32_t(x * 20) << 16 | uint32_t(y));
    const std::vector<TColor32> mask = LayerPixels(*doc->MaskBitmap);
    const TLayerShot before = LayerShot(*doc);
    ASSERT_EQ(doc->ActiveLayer, doc->ImageLayer(1));
    form->RunCommand(c.command);
    TLayerShot expected = before;
    // Only the pixels of layer 1 are replaced in the expected shot; sizes and the background stay
    // as before. On the Mask tab the whole shot has to stay unchanged.
    if (!c.maskTab) expected.Pixels[1].assign(48, c.colour);
    EXPECT_EQ(LayerPixels(*doc->MaskBitmap), c.maskTab ? std::vector<TColor32>(48, c.colour) : mask);
    EXPECT_TRUE(LayerShot(*doc) == expected);
    delete doc;
  }
}

TEST_F(PictureCommands, InvertWithTheClipArtToolInvertsTheStampAndLeavesTheLayer) {
  TChildForm* doc = NewStampDocument(8, 6, 2);
  ASSERT_NE(doc, nullptr);
  // The pointer is read again after the command, so the stamp has to be inverted in place.
  TBitmap32* stamp = doc->StampOverlay->Bitmap();
  stamp->SetSize(4, 4);
  stamp->Clear(0x80102030u);
  const TLayerShot before = LayerShot(*doc);
  const int32_t states = TUndoHistory::ChainLength(doc->History.UndoList);
  form->RunCommand("Invert1");
  // Channel by channel, 0x10 becomes 0xEF, 0x20 becomes 0xDF and 0x30 becomes 0xCF, while the
  // alpha of 0x80 stays.
  EXPECT_EQ(LayerPixels(*stamp), std::vector<TColor32>(16, 0x80EFDFCFu));
  EXPECT_TRUE(LayerShot(*doc) == before);
  EXPECT_EQ(TUndoHistory::ChainLength(doc->History.UndoList), states);
  // The stamp preview takes the inverted stamp for later stamping.
  EXPECT_EQ(doc->Host()->StampPreviewBitmap()->GetPixel(1, 1), 0x80EFDFCFu);
}

TEST_F(PictureCommands, DuplicateCopiesNamesAndPixelsUnderTheNextUntitledNumber) {
  TChildForm* doc = NewDocument(10, 7, 3);
  ASSERT_NE(doc, nullptr);
  doc->ImageLayer(1)->SetName("--1|Sky|Sea");
  // Read before the command because the copy is titled with the old value and the counter then
  // moves on: a count of 5 gives UNTITLED5 and leaves 6.
  const int32_t count = form->UntitledCount;
  form->RunCommand("Duplicate1");
  EXPECT_EQ(form->UntitledCount, count + 1);
  // The subwindow list is in creation order by default, so the newest document is last. If no copy
  // were made the last would be the original, which the check against doc catches.
  auto* copy = dynamic_cast<TChildForm*>(form->MDIClient->subWindowList().last());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, doc);
  EXPECT_EQ(copy->windowTitle().toStdString(), "UNTITLED" + std::to_string(count));
  ASSERT_EQ(copy->ImageLayerCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    // Names are compared in their displayed form, so the stored strings, which can carry more than
    // the visible name, need not be identical.
    EXPECT_EQ(LayerDisplayName(copy->ImageLayer(i)->Name), LayerDisplayName(doc->ImageLayer(i)->Name)) << i;
    EXPECT_EQ(LayerPixels(*copy->ImageLayer(i)->Bitmap()), LayerPixels(*doc->ImageLayer(i)->Bitmap())) << i;
  }
  EXPECT_EQ(copy->ColorLabel->text(), doc->ColorLabel->text());
  EXPECT_EQ(copy->SizeLabel->text().toStdString(), "10 x 7");
  EXPECT_TRUE(copy->Modified);
}

// The copy's rulers read 90 dots per inch whatever the original's; its colour label keeps the
// original's text and code; its size and colour labels are 81 wide; its view shows the original's
// background.
TEST_F(PictureCommands, DuplicateSetsTheRulersToNinetyAndKeepsTheColourLabel) {
  TChildForm* doc = NewDocument(12, 9, 2);
  ASSERT_NE(doc, nullptr);
  // The two resolutions differ from each other and from 90, so a value carried over from the
  // original would show on either ruler.
  doc->RsRuler1->SetDPI(72);
  doc->RsRuler2->SetDPI(150);
  doc->ColorLabelTag = 2;
  doc->ColorLabel->setText("256 Colors");
  form->RunCommand("Duplicate1");
  auto* copy = dynamic_cast<TChildForm*>(form->MDIClient->subWindowList().last());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, doc);
  EXPECT_EQ(copy->RsRuler1->DPI(), 90);
  EXPECT_EQ(copy->RsRuler2->DPI(), 90);
  EXPECT_EQ(copy->ColorLabelTag, 2);
  EXPECT_EQ(copy->ColorLabel->text().toStdString(), "256 Colors");
  // Both labels of the side panel, as every new document's, are fixed at 81 pixels.
  for (const QLabel* label : {copy->SizeLabel, copy->ColorLabel}) {
    // Equal minimum and maximum widths are what make a Qt widget's width fixed.
    EXPECT_EQ(label->minimumWidth(), 81) << label->text().toStdString();
    EXPECT_EQ(label->maximumWidth(), 81) << label->text().toStdString();
  }
  EXPECT_EQ(LayerPixels(*copy->ImgView321->Bitmap()), LayerPixels(*doc->ImageLayer(0)->Bitmap()));
}

TEST_F(PictureCommands, InfoOfAnUnsavedWidePictureMeasuresItThroughAWorkFileLeftNowhere) {
  TChildForm* doc = NewDocument(1300, 100, 2);
  ASSERT_NE(doc, nullptr);
  // Work files go to the directory that the files() helper lists, so a leftover one would be seen.
  form->TMainSettings::TempDir = env.WorkDir();
  auto files = [&] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(env.WorkDir())) names.insert(entry.path().string());
    return names;
  };
  const std::set<std::string> before = files();
  std::map<std::string, std::string> shown;
  std::set<std::string> whileShown;
  // The labels are read while the dialog is up, since it need not outlive the command. The
  // directory is listed at the same moment, which shows that the work file is already gone before
  // the user sees the box.
  form->RunModal = [&](QDialog& d) {
    auto* info = dynamic_cast<TInfoForm*>(&d);
    EXPECT_NE(info, nullptr);
    if (!info) return 2;
    shown["caption"] = info->windowTitle().toStdString();
    shown["compression"] = info->Label16->text().toStdString();
    shown["size"] = info->Label14->text().toStdString();
    shown["bits"] = info->Label11->text().toStdString();
    shown["planes"] = info->Label12->text().toStdString();
    shown["dimension"] = info->Label10->text().toStdString();
    whileShown = files();
    return 1;
  };
  form->RunCommand("Info1");
  EXPECT_EQ(shown["caption"], "Icon Information");
  EXPECT_EQ(shown["compression"], "Unknown");
  EXPECT_EQ(shown["size"], std::to_string(Bitmap24FileSize(1300, 100)) + " bytes");
  // A row of 1300 pixels takes 3900 bytes, already a multiple of 4 and so without padding. A
  // hundred rows make 390000, and the bitmap headers add 54.
  EXPECT_EQ(shown["size"], "390054 bytes");
  EXPECT_EQ(shown["bits"], "8");
  EXPECT_EQ(shown["planes"], "3");
  EXPECT_EQ(shown["dimension"], "1300 x 100");
  EXPECT_EQ(whileShown, before);
  EXPECT_EQ(files(), before);
}

TEST_F(PictureCommands, InfoOfASavedPictureReadsItsFile) {
  TChildForm* doc = NewDocument(30, 20, 1);
  ASSERT_NE(doc, nullptr);
  const std::string name = env / "saved.png";
  TImagePackParams params;
  params.Width = 30;
  params.Height = 20;
  WriteOpaqueImageFile(name, doc->ImageLayer(0)->Bitmap()->Bits(), 30, 20, params);
  // The window title is the only link this test gives between the document and its file, so it has
  // to hold the full path.
  doc->setWindowTitle(QString::fromStdString(name));
  TInfoForm info;
  FillPictureInfo(*doc, info, env.WorkDir());
  EXPECT_EQ(info.Label16->text().toStdString(), "Deflate");
  EXPECT_EQ(info.Label11->text().toStdString(), "8");
  EXPECT_EQ(info.Label12->text().toStdString(), "3");
  EXPECT_EQ(info.Label14->text().toStdString(), std::to_string(std::filesystem::file_size(name)) + " bytes");
  // The box may show a shortened name, so it only has to be an ending of the full path.
  EXPECT_TRUE(name.ends_with(info.Label9->text().toStdString()));
  EXPECT_EQ(info.Label15->text(), QFileInfo(QString::fromStdString(name)).lastModified().toString("yyyy-MM-dd hh:mm"));
  // Every caption and value of the box shows whole.
  info.show();
  for (QLabel* label : {info.Label4, info.Label15, info.Label7, info.Label11, info.Label6, info.Label14}) {
    // A label narrower than its size hint would cut its text off. The next check keeps its right
    // edge inside the bevel.
    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    EXPECT_LE(label->geometry().right(), info.LabelBevel->width() - 2) << label->text().toStdString();
  }
  // The values stand in one column: the same left and right edges for every value, the
  // word-wrapped compression included.
  for (QLabel* label :
       {info.Label15, info.Label10, info.Label13, info.Label11, info.Label12, info.Label14, info.Label16}) {
    EXPECT_EQ(label->x(), info.Label9->x()) << label->text().toStdString();
    EXPECT_EQ(label->width(), info.Label9->width()) << label->text().toStdString();
  }
}

TEST_F(PictureCommands, MenuStatesFollowTheDocumentAndItsOutline) {
  form->Picture1Click();
  for (const char* name : {"Crop1", "Duplicate1", "Invert1", "Clear1", "Info1", "Preview1"})
    EXPECT_FALSE(form->findChild<QAction*>(name)->isEnabled()) << name;
  TChildForm* doc = NewDocument(8, 6, 1);
  ASSERT_NE(doc, nullptr);
  // The states are worked out when the menu is opened, so the handler has to run again after each
  // change before the actions are read.
  form->Picture1Click();
  for (const char* name : {"Duplicate1", "Invert1", "Clear1", "Info1", "Preview1"})
    EXPECT_TRUE(form->findChild<QAction*>(name)->isEnabled()) << name;
  EXPECT_FALSE(form->findChild<QAction*>("Crop1")->isEnabled());
  // Showing the cut panel of the option bar is enough to enable Crop; no outline is placed on the
  // document here.
  doc->Host()->OptionBar()[osCutPanel].Visible = true;
  form->Picture1Click();
  EXPECT_TRUE(form->findChild<QAction*>("Crop1")->isEnabled());
}

// Run with no document open (a shortcut or a menu that was open when the last window closed), the
// menu's reshaping commands open no dialog and make no document.
TEST_F(PictureCommands, ReshapingCommandsDoNothingWithoutADocument) {
  std::vector<std::string> asked;
  form->RunModal = [&](QDialog& d) {
    asked.push_back(d.metaObject()->className());
    // A dialog that did open would be recorded and cancelled, so the test fails at the check below
    // instead of waiting for input.
    return 2;
  };
  for (const char* name : {"EnlargeCanvas1", "Resize1", "Resample1", "RotatebyDegree1", "Skew1", "Perspective1"}) {
    SCOPED_TRACE(name);
    form->RunCommand(name);
    EXPECT_EQ(asked, std::vector<std::string>{});
    EXPECT_EQ(form->ActiveDocument(), nullptr);
  }
  // The handler refers to a local of this test, while the form lives on past the end of the body.
  form->RunModal = nullptr;
}

// Info shows the picture its layers make together, and leaves the layers apart: their number,
// sizes and pixels and the undo history stay as they were.
TEST_F(PictureCommands, InfoShowsTheLayersTogetherAndLeavesThemApart) {
  TChildForm* doc = NewDocument(40, 30, 3);
  ASSERT_NE(doc, nullptr);
  const TLayerShot before = LayerShot(*doc);
  const int32_t undo = doc->History.UndoId;
  std::vector<TColor32> shown;
  form->RunModal = [&](QDialog& d) {
    auto* info = dynamic_cast<TInfoForm*>(&d);
    EXPECT_NE(info, nullptr);
    // Copied while the dialog is open, because its picture may be gone once the command returns.
    if (info) shown = LayerPixels(*info->Image321->Bitmap());
    return 1;
  };
  form->RunCommand("Info1");
  form->RunModal = nullptr;
  ASSERT_EQ(doc->ImageLayerCount(), 3);
  EXPECT_TRUE(LayerShot(*doc) == before);
  EXPECT_EQ(doc->History.UndoId, undo);
  // The picture is the view's: the half transparent upper layers over the background.
  EXPECT_EQ(shown, LayerPixels(*doc->DrawBitmap()));
  // Without this check, a picture showing the background alone could pass unnoticed if the view
  // showed only that as well.
  EXPECT_NE(shown, before.Pixels[0]);
}

}  // namespace
}  // namespace brm
