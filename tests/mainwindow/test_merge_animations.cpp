// The merge-animations dialog on documents of the real main window: frames of GIF, AVI and single
// pictures inserted at the beginning or the end, frames added, deleted and moved, animated cursors
// read, and the layers palette's Merge all opening it.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "codecs/gif_image.h"
#include "codecs/picture_io.h"
#include "document/animation_frames.h"
#include "document/layer_commands.h"
#include "effects/animation/ani_effect_form.h"
#include "effects/animation/merge_form.h"
#include "effects/animation/wav_form.h"
#include "mainwindow/layered_document_fixture.h"
#include "mainwindow/main_painting.h"
#include "shared/controls/picture_show.h"

namespace brm {
namespace {

// Fixture for the merge dialog tests. Source frames are solid colours, so a single pixel tells
// which frame landed where, and the main settings and each dialog share one paper colour that can
// be told from them.
struct MergeAnimations : test::LayeredDocuments {
  static constexpr TColor32 kPaper = 0xFF204060u;
  void SetUp() override {
    LayeredDocuments::SetUp();
    form->TMainSettings::PaperColor = kPaper;
  }
  // A GIF of `colors.size()` frames of w x h, each one solid colour.
  std::string WriteGif(const std::string& name, const std::vector<TColor32>& colors, int32_t w, int32_t h) {
    // The frame size equals the screen size, so each frame covers the whole picture. A 12 x 9
    // frame needs 108 pixels, filled by the count-and-value constructor.
    TGifFile gif;
    gif.ScreenWidth = w;
    gif.ScreenHeight = h;
    for (const TColor32 c : colors) {
      const std::vector<uint32_t> px(size_t(w * h), c);
      gif.Frames.push_back(MakeGifFrame(px.data(), w, h));
    }
    const std::vector<uint8_t> bytes = EncodeGif(gif);
    const std::string path = env / name;
    // The stream is a temporary that dies at the end of this statement, so the data is flushed and
    // the file closed before the path is handed to a dialog. Binary mode keeps the bytes
    // unchanged.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  // The caller owns the dialog. As a local of the test body it is destroyed before the fixture,
  // and with it the main form, is torn down.
  std::unique_ptr<TMergeForm> Dialog(TChildForm* doc) {
    auto dialog = std::make_unique<TMergeForm>(form.get(), doc);
    dialog->PaperColor = kPaper;
    return dialog;
  }
  // Samples one pixel of the bitmap, so the frame has to be at least 2 x 2. It identifies a frame
  // of a written GIF completely, and one of the document's own frames only by comparison with an
  // earlier sample.
  static TColor32 Solid(const TChildForm& doc, int32_t frame) {
    return doc.ImageLayer(frame)->Bitmap()->GetPixel(1, 1);
  }
};

TEST_F(MergeAnimations, AGifGoesToTheBeginningInItsOwnOrder) {
  TChildForm* doc = NewDocument(12, 9, 2, true);
  ASSERT_NE(doc, nullptr);
  // Sampled before the insertion, because the frames at 0 and 1 are expected at 3 and 4
  // afterwards.
  const TColor32 first = Solid(*doc, 0), second = Solid(*doc, 1);
  const std::vector<TColor32> colors{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  auto dialog = Dialog(doc);
  dialog->OpenMergeFile(WriteGif("three.gif", colors, 12, 9));
  ASSERT_EQ(dialog->spSkinListBox1->count(), 3);
  // MVButton2 inserts at the beginning, MVButton1 at the end. The choice of frames is still
  // untouched here, so all three of the file are taken: 2 + 3 = 5.
  dialog->MVButton2->click();
  ASSERT_EQ(doc->ImageLayerCount(), 5);
  // Putting each frame at position 0 in turn would give blue, green, red, so the order is checked
  // frame by frame.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Solid(*doc, i), colors[size_t(i)]) << i;
  EXPECT_EQ(Solid(*doc, 3), first);
  EXPECT_EQ(Solid(*doc, 4), second);
  EXPECT_EQ(dialog->ListBox1->count(), 5);
  EXPECT_TRUE(doc->Modified);
  // The rows follow the frames.
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(doc->ImageLayer(i)->Tag, i);

  // Only the selected frame: item 2 gives one frame, the blue one, at the end.
  dialog->RadioButton2->setChecked(true);
  dialog->spSkinListBox1->setCurrentRow(2);
  dialog->MVButton1->click();
  ASSERT_EQ(doc->ImageLayerCount(), 6);
  EXPECT_EQ(Solid(*doc, 5), colors[2]);
}

TEST_F(MergeAnimations, APictureLandsTopLeftCentredOrStretchedOnOpaquePaper) {
  TChildForm* doc = NewDocument(12, 9, 1, true);
  ASSERT_NE(doc, nullptr);
  // The picture is smaller than the 12 x 9 document in both directions, so unless it is stretched,
  // paper has to show around it.
  const std::vector<uint32_t> px(4 * 2, 0xFFABCDEFu);
  const std::string bmp = env / "small.bmp";
  SaveBitmapFile(bmp, px.data(), 4, 2);
  auto dialog = Dialog(doc);
  dialog->OpenMergeFile(bmp);
  ASSERT_EQ(dialog->spSkinListBox1->count(), 1);
  // One placement: the state of the two check boxes, a pixel that must come from the picture, and
  // a pixel just beside it that must be paper. An outside point of -1, -1 means that nothing is
  // left uncovered.
  struct Case {
    bool centre, stretch;
    TPoint inside, outside;
  };
  // Centred: at 12 div 2 - 4 div 2 = 4, 9 div 2 - 2 div 2 = 3.
  for (const Case c :
       {Case{false, false, {3, 1}, {4, 0}}, Case{true, false, {4, 3}, {3, 3}}, Case{false, true, {11, 8}, {-1, -1}}}) {
    // Top left, the picture covers x 0 to 3 and y 0 to 1, so (3, 1) is its last pixel and (4, 0)
    // is paper. Centred, it starts at (4, 3) and (3, 3) is paper. Stretched, it reaches the
    // document's last pixel (11, 8).
    dialog->CheckBox1->setChecked(c.centre);
    dialog->CheckBox2->setChecked(c.stretch);
    // Frames pile up from case to case. Since the new one is appended, the count before the click
    // is also its index.
    const int32_t before = doc->ImageLayerCount();
    dialog->MVButton1->click();
    ASSERT_EQ(doc->ImageLayerCount(), before + 1);
    const TBitmap32& f = *doc->ImageLayer(before)->Bitmap();
    EXPECT_EQ(f.GetPixel(c.inside.X, c.inside.Y), 0xFFABCDEFu) << c.centre << c.stretch;
    if (c.outside.X >= 0) {
      EXPECT_EQ(f.GetPixel(c.outside.X, c.outside.Y), kPaper);
    }
  }
  // Centre and stretch are never both on.
  dialog->CheckBox1->setChecked(true);
  // The last case left the stretch box checked, so this holds only if checking the centre box
  // cleared it.
  EXPECT_FALSE(dialog->CheckBox2->isChecked());
}

TEST_F(MergeAnimations, BeforeAnyFileOnePlainFrameIsAdded) {
  TChildForm* doc = NewDocument(6, 5, 2, true);
  ASSERT_NE(doc, nullptr);
  auto dialog = Dialog(doc);
  dialog->MVButton1->click();
  ASSERT_EQ(doc->ImageLayerCount(), 3);
  const TBitmap32& f = *doc->ImageLayer(2)->Bitmap();
  // Opposite corners of the 6 x 5 frame, to show that the paper reaches from the first pixel to
  // the last.
  for (const TPoint p : {TPoint{0, 0}, TPoint{5, 4}}) EXPECT_EQ(f.GetPixel(p.X, p.Y), kPaper);
  // The add button puts a plain frame at the selected row.
  dialog->ListBox1->setCurrentRow(1);
  // Kept as a pointer because the position changes: inserting at row 1 pushes this same layer to
  // row 2.
  TBitmapLayer* second = doc->ImageLayer(1);
  dialog->SpeedButton3->click();
  ASSERT_EQ(doc->ImageLayerCount(), 4);
  EXPECT_EQ(doc->ImageLayer(1)->Bitmap()->GetPixel(2, 2), kPaper);
  EXPECT_EQ(doc->ImageLayer(2), second);
}

TEST_F(MergeAnimations, InsertingNeverMovesSelectedObjects) {
  TChildForm* doc = NewDocument(12, 9, 2, true);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* object = doc->CreateObjectLayer(1, TRect{1, 1, 5, 5});
  ASSERT_NE(object, nullptr);
  object->SetSelected(true);
  // The object's place and the view's layer count are recorded before the insertion. The image
  // layers then grow from 2 to 4 while both of these must stay as they are.
  const int32_t place = object->Index();
  const int32_t viewCount = doc->ImgView321->Layers()->Count();
  TBitmapLayer* first = doc->ImageLayer(0);
  auto dialog = Dialog(doc);
  dialog->OpenMergeFile(WriteGif("two.gif", {0xFFFF0000u, 0xFF00FF00u}, 12, 9));
  dialog->MVButton2->click();
  ASSERT_EQ(doc->ImageLayerCount(), 4);
  // Two frames went in front, so the former first frame is now at index 2.
  EXPECT_EQ(doc->ImageLayer(2), first);
  EXPECT_EQ(object->Index(), place);
  EXPECT_EQ(doc->ImgView321->Layers()->Count(), viewCount);
  EXPECT_TRUE(object->Selected());
}

TEST_F(MergeAnimations, UpAndDownStopAtTheEnds) {
  TChildForm* frames = NewDocument(6, 5, 3, true);
  ASSERT_NE(frames, nullptr);
  auto dialog = Dialog(frames);
  TBitmapLayer* a = frames->ImageLayer(0);
  // The buttons move the document's active layer, so the test sets that and not the row of the
  // list.
  frames->ActiveLayer = a;
  dialog->spSkinSpeedButton1->click();
  EXPECT_EQ(frames->ImageLayer(0), a) << "the first frame does not move up";
  dialog->spSkinSpeedButton2->click();
  EXPECT_EQ(frames->ImageLayer(1), a);
  EXPECT_EQ(frames->ActiveLayer, a);
  // The counter starts at 1 and the list at 0, so the frame at index 1 shows as 2 in the counter
  // and as row 1 in the list. Both have to follow the moved frame.
  EXPECT_EQ(frames->AniPanel->SpinEdit6.Value, 2);
  EXPECT_EQ(dialog->ListBox1->currentRow(), 1);
  // The first of these two clicks takes the frame from index 1 to 2, the second finds it at the
  // end and must do nothing. One click up then brings it back to 1, not further.
  dialog->spSkinSpeedButton2->click();
  dialog->spSkinSpeedButton2->click();
  EXPECT_EQ(frames->ImageLayer(2), a) << "the last frame does not move down";
  dialog->spSkinSpeedButton1->click();
  EXPECT_EQ(frames->ImageLayer(1), a);

  TChildForm* layers = NewDocument(6, 5, 3);
  ASSERT_NE(layers, nullptr);
  auto onLayers = Dialog(layers);
  // In layers mode row 1 is blocked as well as row 0: moving it up would put it in the place of
  // the background, which has to remain at row 0.
  for (const int32_t row : {0, 1}) {
    TBitmapLayer* l = layers->ImageLayer(row);
    layers->ActiveLayer = l;
    onLayers->spSkinSpeedButton1->click();
    EXPECT_EQ(layers->ImageLayer(row), l) << "row " << row << " stays";
  }
  // The background never moves down either.
  layers->ActiveLayer = layers->ImageLayer(0);
  TBitmapLayer* background = layers->ImageLayer(0);
  onLayers->spSkinSpeedButton2->click();
  EXPECT_EQ(layers->ImageLayer(0), background);
}

TEST_F(MergeAnimations, DeleteAsksWithTheFramesNameAndLocation) {
  TChildForm* doc = NewDocument(6, 5, 1, true);
  ASSERT_NE(doc, nullptr);
  auto dialog = Dialog(doc);
  dialog->MVButton1->click();
  dialog->MVButton1->click();
  ASSERT_EQ(doc->ImageLayerCount(), 3);
  dialog->ListBox1->setCurrentRow(1);
  TBitmapLayer* second = doc->ImageLayer(1);
  const std::string name = LayerDisplayName(second->Name);
  // The name counts from 1 and the location in the question from 0, which is why the frame at row
  // 1 is asked about as "Frame 2 from location 1".
  ASSERT_EQ(name, "Frame 2");
  // The answer has to be in place before the click, since the question is asked and answered while
  // the click is being handled.
  prompts.Answers = {mrNo};
  dialog->SpeedButton4->click();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Delete Frame");
  EXPECT_EQ(prompts.Records[0].Text, "Do you wish to Delete Frame 2 from location 1?");
  EXPECT_EQ(doc->ImageLayerCount(), 3);
  prompts.Answers = {mrYes};
  dialog->SpeedButton4->click();
  ASSERT_EQ(doc->ImageLayerCount(), 2);
  // The deleted layer must not be touched any more, so only its address is compared with those of
  // the remaining frames.
  for (int32_t i = 0; i < 2; ++i) EXPECT_NE(doc->ImageLayer(i), second);
  EXPECT_EQ(dialog->ListBox1->count(), 2);
}

// After a delete the list keeps a row selected at the same place, or the new last row when the
// last frame went, so that the next Delete asks about a neighbour and not about frame 0.
TEST_F(MergeAnimations, DeletingTheLastFrameSelectsTheNewLastRow) {
  TChildForm* doc = NewDocument(6, 5, 1, true);
  ASSERT_NE(doc, nullptr);
  auto dialog = Dialog(doc);
  // One frame plus three plain ones gives rows 0 to 3, so row 3, selected below, is the last.
  for (int32_t i = 0; i < 3; ++i) dialog->MVButton1->click();
  ASSERT_EQ(doc->ImageLayerCount(), 4);
  dialog->ListBox1->setCurrentRow(3);
  prompts.Answers = {mrYes};
  dialog->SpeedButton4->click();
  ASSERT_EQ(doc->ImageLayerCount(), 3);
  EXPECT_EQ(dialog->ListBox1->currentRow(), 2);
  TBitmapLayer* last = doc->ImageLayer(2);
  // Read while the layer still exists; the second Delete removes it, and the expected question
  // needs its name.
  const std::string name = LayerDisplayName(last->Name);
  // Drops the question of the first Delete, so that the count of 1 below belongs to the second
  // alone.
  prompts.Records.clear();
  prompts.Answers = {mrYes};
  dialog->SpeedButton4->click();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Text, "Do you wish to Delete " + name + " from location 2?");
  ASSERT_EQ(doc->ImageLayerCount(), 2);
  for (int32_t i = 0; i < 2; ++i) EXPECT_NE(doc->ImageLayer(i), last);
  // A middle row stays selected where it was.
  dialog->MVButton1->click();
  dialog->ListBox1->setCurrentRow(1);
  prompts.Answers = {mrYes};
  dialog->SpeedButton4->click();
  // Three frames were there after the append. With row 1 deleted, the frame that followed it has
  // moved up into row 1, and the selection stays on that row.
  EXPECT_EQ(dialog->ListBox1->currentRow(), 1);
}

TEST_F(MergeAnimations, AnimatedCursorsAreReadOrRefused) {
  TChildForm* doc = NewDocument(6, 5, 1, true);
  ASSERT_NE(doc, nullptr);
  auto dialog = Dialog(doc);
  const std::string good = env / "spin.ani";
  std::filesystem::copy_file(std::string(BRM_SOURCE_ROOT) + "/tests/data/ani/spin.ani", good);
  dialog->OpenMergeFile(good);
  EXPECT_NE(dialog->AniChain.Head(), nullptr);
  // The dialog has not been shown, so isVisible would be false for both panels. isHidden tells
  // which of them was hidden explicitly.
  EXPECT_TRUE(dialog->AppendPanel->isHidden());
  EXPECT_FALSE(dialog->AniView->isHidden());
  EXPECT_TRUE(prompts.Records.empty());

  // Not a RIFF file: the chain stays empty without a word.
  const std::string notRiff = env / "not.ani";
  std::ofstream(notRiff, std::ios::binary) << "JUNKJUNKJUNKJUNK";
  dialog->ReadAniFile(notRiff);
  // The chain still held the cursor read above, so an empty chain here also shows that a refused
  // file clears the earlier one.
  EXPECT_EQ(dialog->AniChain.Head(), nullptr);
  EXPECT_TRUE(prompts.Records.empty());

  // Cut off: a message, and nothing kept.
  std::ifstream in(good, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A RIFF file starts with a 12-byte header and each chunk with 8 bytes of id and size, so 20
  // bytes end right after the first chunk's header. The last length cuts off the tail and needs a
  // sample longer than 100 bytes, as the subtraction is unsigned.
  for (const size_t keep : {size_t(20), size_t(70), bytes.size() - 100}) {
    // Cleared in each round, so that the check below counts one message per cut file and not their
    // sum.
    prompts.Records.clear();
    const std::string cut = env / ("cut" + std::to_string(keep) + ".ani");
    std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(keep));
    dialog->ReadAniFile(cut);
    EXPECT_EQ(dialog->AniChain.Head(), nullptr) << keep;
    EXPECT_EQ(prompts.Records.size(), 1u) << keep;
  }
}

TEST_F(MergeAnimations, AviFramesComeThroughThePlayer) {
  TChildForm* doc = NewDocument(16, 16, 1, true);
  ASSERT_NE(doc, nullptr);
  auto dialog = Dialog(doc);
  dialog->OpenMergeFile(std::string(BRM_SOURCE_ROOT) + "/tests/data/avi/rgb555.avi");
  const int32_t items = dialog->spSkinListBox1->count();
  ASSERT_GE(items, 2);
  EXPECT_FALSE(dialog->Image322.Empty());
  // The top byte of a pixel is its alpha. A frame left at alpha 0 would be transparent once merged
  // as a layer.
  EXPECT_EQ(dialog->Image322.GetPixel(0, 0) >> 24, 0xFFu) << "video frames are opaque";
  dialog->MVButton1->click();
  // With no choice made, all frames of the video are appended after the document's single one.
  EXPECT_EQ(doc->ImageLayerCount(), 1 + items);

  // A header claiming 2^31 - 1 frames gives no more items than the file holds.
  auto crasher = Dialog(doc);
  crasher->OpenMergeFile(std::string(BRM_TESTDATA) + "/crashers/avi-stream-length-2g.avi");
  EXPECT_LE(crasher->spSkinListBox1->count(), 64);
}

TEST_F(MergeAnimations, AFileThePackCannotReadIsReportedAndTheStripKept) {
  TChildForm* doc = NewDocument(6, 5, 1, true);
  ASSERT_NE(doc, nullptr);
  auto dialog = Dialog(doc);
  dialog->OpenMergeFile(WriteGif("two.gif", {0xFFFF0000u, 0xFF00FF00u}, 6, 5));
  ASSERT_EQ(dialog->spSkinListBox1->count(), 2);
  const std::string bad = env / "bad.gif";
  // The signature is that of a GIF but the rest is not, so the file cannot be refused by its name
  // or first six bytes alone.
  std::ofstream(bad, std::ios::binary) << "GIF89a broken";
  dialog->OpenMergeFile(bad);
  EXPECT_EQ(prompts.Records.size(), 1u);
  // The two items of the earlier file are still there: a failed open must not empty the strip.
  EXPECT_EQ(dialog->spSkinListBox1->count(), 2);
}

// Clicking a row of the document's list makes that frame the document's active frame and moves
// the frame counter to it.
TEST_F(MergeAnimations, ClickingAFrameOfTheDocumentsListMakesItCurrent) {
  TChildForm* doc = NewDocument(6, 5, 3, true);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->AniPanel, nullptr);
  auto dialog = Dialog(doc);
  ASSERT_EQ(dialog->ListBox1->count(), 3);
  // Starts with the last row and changes the row in each round, so that no round passes on what
  // the one before left behind.
  for (const int32_t row : {2, 0, 1}) {
    dialog->ListBox1->setCurrentRow(row);
    // Setting the current row from code does not emit itemClicked, so the signal is sent by hand
    // to reach the click handler.
    emit dialog->ListBox1->itemClicked(dialog->ListBox1->item(row));
    EXPECT_EQ(doc->ActiveLayer, doc->ImageLayer(row)) << row;
    EXPECT_EQ(doc->AniPanel->SpinEdit6.Value, row + 1) << row;
  }
}

// In a document in layers mode there is no frame counter: the frame after the inserted ones
// (here the inserted picture itself, at the end) becomes the active layer.
TEST_F(MergeAnimations, AppendingToALayeredPictureMakesTheNewLayerActive) {
  TChildForm* doc = NewDocument(6, 5, 2, false);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->IsAnimation, 0);
  // Starts on the first layer, so that the active layer has to change for the check at the end to
  // hold.
  doc->ActiveLayer = doc->ImageLayer(0);
  auto dialog = Dialog(doc);
  dialog->MVButton1->click();  // one plain frame at the end
  ASSERT_EQ(doc->ImageLayerCount(), 3);
  EXPECT_EQ(doc->ActiveLayer, doc->ImageLayer(2));
}

// The source strip shows each frame of the file scaled into its item; a frame is read once, and
// one that can no longer be read shows nothing.
TEST_F(MergeAnimations, TheSourceStripShowsEachFrameAndReadsItOnce) {
  TChildForm* doc = NewDocument(12, 9, 1, true);
  ASSERT_NE(doc, nullptr);
  auto dialog = Dialog(doc);
  // Before any file and for an animated cursor the strip draws no pictures.
  EXPECT_TRUE(dialog->StripThumb(0).isNull());
  const std::vector<TColor32> colors{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  const std::string gif = WriteGif("three.gif", colors, 12, 9);
  dialog->OpenMergeFile(gif);
  ASSERT_EQ(dialog->spSkinListBox1->count(), 3);
  dialog->show();  // the strip lays its items out when shown
  QApplication::processEvents();
  // The grabbed image has the viewport's coordinates, the same as visualItemRect, so item
  // positions can be used as pixel positions at a device pixel ratio of 1.
  const QImage strip = dialog->spSkinListBox1->viewport()->grab().toImage();
  for (int32_t k = 0; k < 3; ++k) {
    const QRect item = dialog->spSkinListBox1->visualItemRect(dialog->spSkinListBox1->item(k));
    ASSERT_FALSE(item.isEmpty()) << k;
    const QColor seen = strip.pixelColor(item.center());
    // TColor32 and QRgb both hold alpha, red, green and blue from the top byte down, so the colour
    // can be passed on as it is. Only the rgb part is compared.
    EXPECT_EQ(seen.rgb(), QColor::fromRgba(colors[size_t(k)]).rgb()) << k;
    // The item's corner lies outside the scaled frame.
    EXPECT_NE(strip.pixelColor(item.topLeft()).rgb(), QColor::fromRgba(colors[size_t(k)]).rgb()) << k;
  }
  const QImage first = dialog->StripThumb(0);
  ASSERT_FALSE(first.isNull());
  // Gone from the disk: the frames read before keep their pictures, the others have none.
  auto other = Dialog(doc);
  other->OpenMergeFile(gif);
  // This asks the second dialog for frame 1 while the file exists. Frame 2 is first asked for
  // after the file is gone, so it has nothing to show, while frame 1 comes from what was kept.
  EXPECT_FALSE(other->StripThumb(1).isNull());
  std::filesystem::remove(gif);
  EXPECT_EQ(dialog->StripThumb(0), first);
  EXPECT_FALSE(other->StripThumb(1).isNull());
  EXPECT_TRUE(other->StripThumb(2).isNull());
  const std::string ani = env / "spin.ani";
  std::filesystem::copy_file(std::string(BRM_SOURCE_ROOT) + "/tests/data/ani/spin.ani", ani);
  dialog->OpenMergeFile(ani);
  // Frame 0 of the GIF had a picture in this dialog, so opening a cursor must also put the kept
  // pictures aside.
  EXPECT_TRUE(dialog->StripThumb(0).isNull());
}

// "..." asks for a file and opens it; a cancelled or empty answer changes nothing.
TEST_F(MergeAnimations, TheBrowseButtonOpensTheChosenFile) {
  TChildForm* doc = NewDocument(6, 5, 1, true);
  ASSERT_NE(doc, nullptr);
  auto dialog = Dialog(doc);
  const std::string gif = WriteGif("two.gif", {0xFFFF0000u, 0xFF00FF00u}, 6, 5);
  // The first case fills in a real name but reports a cancel, so the name has to be ignored. The
  // second reports success with an empty name. Only the third may bring the two frames into the
  // strip.
  struct Case {
    bool answered;
    std::string name;
    int strip;
  } cases[] = {{false, gif, 0}, {true, "", 0}, {true, gif, 2}};
  int asked = 0;
  for (const Case& c : cases) {
    // Takes the place of the file dialog: the return value tells whether a file was chosen, and
    // the name goes back through the reference.
    dialog->ChooseFile = [&](std::string& name) {
      ++asked;
      name = c.name;
      return c.answered;
    };
    dialog->TempBrowseButton->click();
    EXPECT_EQ(dialog->spSkinListBox1->count(), c.strip) << c.answered << " " << c.name;
  }
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(dialog->MergeFileName, gif);
}

TEST_F(MergeAnimations, TheLayersPalettesMergeAllOpensItOnFrames) {
  TChildForm* doc = NewDocument(12, 9, 2, true);
  ASSERT_NE(doc, nullptr);
  const std::string gif = WriteGif("three.gif", {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}, 12, 9);
  int32_t shown = 0;
  // Runs in place of showing the dialog, so the test acts as the user inside it. A return of 1
  // stands for OK and 2 for Cancel, which is also the answer to a dialog of another type.
  form->RunModal = [&](QDialog& d) {
    auto* merge = dynamic_cast<TMergeForm*>(&d);
    if (!merge) return 2;
    ++shown;
    EXPECT_EQ(merge->Document, doc);
    EXPECT_EQ(merge->windowTitle().toStdString(), "Merge Animations...");
    merge->OpenMergeFile(gif);
    // The frames go into the document at this click, while the dialog is still open: 2 + 3 = 5.
    merge->MVButton1->click();
    return 1;
  };
  // Cleared so that the flag checked at the end can only come from what happens after this point.
  doc->Modified = false;
  Palette().RefreshLayerList();
  // A click on a disabled button does nothing in Qt, so the state is checked first; otherwise the
  // failure would only show as a dialog that did not open.
  ASSERT_TRUE(Palette().spSkinSpeedButton4->isEnabled());
  Palette().spSkinSpeedButton4->click();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(doc->ImageLayerCount(), 5);
  EXPECT_TRUE(doc->Modified);
  // The handler refers to locals of this test, so it is taken off the form before they go out of
  // scope.
  form->RunModal = nullptr;
}

using AddSound = test::LayeredDocuments;

TEST_F(AddSound, TheStripsSoundButtonTakesTheFileOnOkOnly) {
  TChildForm* doc = NewDocument(6, 5, 2, true);
  ASSERT_NE(doc, nullptr);
  doc->AudioFile = "/sounds/old.wav";
  std::string shownName;
  // Captured by reference, so the same handler cancels on the first click and confirms on the
  // second.
  int answer = 2;
  form->RunModal = [&](QDialog& d) {
    auto* wav = dynamic_cast<TWavForm*>(&d);
    if (!wav) return 2;
    shownName = wav->Edit1->text().toStdString();
    // The text is changed in both runs. On Cancel the edited name therefore has to be thrown away,
    // not merely left unedited.
    wav->Edit1->setText("/sounds/new.wav");
    return answer;
  };
  doc->Modified = false;
  doc->AniPanel->SpeedButton40->click();
  EXPECT_EQ(shownName, "/sounds/old.wav");
  EXPECT_EQ(doc->AudioFile, "/sounds/old.wav") << "Cancel keeps the sound file";
  EXPECT_FALSE(doc->Modified);
  answer = 1;
  doc->AniPanel->SpeedButton40->click();
  EXPECT_EQ(doc->AudioFile, "/sounds/new.wav");
  EXPECT_TRUE(doc->Modified);
  form->RunModal = nullptr;
}

using AnimationEffects = test::LayeredDocuments;

TEST_F(AnimationEffects, TheDialogIsPreparedForTheDocumentsCurrentFrame) {
  TChildForm* doc = NewDocument(30, 20, 3, true);
  ASSERT_NE(doc, nullptr);
  // The folder and the current frame are set before the dialog is made, because both are expected
  // among its starting values.
  form->TextureDir = env.Root();
  doc->AniPanel->SpinEdit6.SetValue(2);
  auto dialog = form->AnimationEffectsDialog(*doc);
  ASSERT_NE(dialog, nullptr);
  // The upper limit is the document's frame count, and both frame fields start at the strip's
  // current frame 2.
  EXPECT_EQ(dialog->SpinEdit2->maximum(), 3);
  EXPECT_EQ(dialog->SpinEdit2->value(), 2);
  EXPECT_EQ(dialog->SpinEdit3->value(), 2);
  EXPECT_EQ(dialog->SpinEdit6->maximum(), 20);
  // Half of the 30 x 20 frame: 15 across and 10 down.
  EXPECT_EQ(dialog->SpinEdit40->value(), 15);
  EXPECT_EQ(dialog->SpinEdit41->value(), 10);
  EXPECT_EQ(dialog->Edit4->text().toStdString(), env.Root());
  EXPECT_EQ(dialog->ActivePage(), "Blur");
  // The work image the wipe preview plays holds the frame shown, and follows "From frame".
  const TBitmap32& work = form->PaintingHost()->WorkImage();
  ASSERT_EQ(work.Width(), 30);
  // The first argument of Pixel is the frame counted from 0, so frame 2 of the counter is 1 here.
  // The work image is held by reference, so the later check sees its new content without fetching
  // it again.
  EXPECT_EQ(work.GetPixel(3, 4), Pixel(1, 3, 4));
  EXPECT_EQ(dialog->PaintBox1->Picture().GetPixel(3, 4), Pixel(1, 3, 4));
  dialog->SpinEdit2->setValue(3);
  EXPECT_EQ(work.GetPixel(3, 4), Pixel(2, 3, 4));
  dialog->SpinEdit3->setValue(1);
  // The second frame field drives the second picture: frame 1 of the field is index 0.
  EXPECT_EQ(dialog->PaintBox2->Picture().GetPixel(3, 4), Pixel(0, 3, 4));
  // The wipe preview steps by the work image's width.
  dialog->SpinEdit1->setValue(20);
  dialog->ReplayButton->click();
  // Integer division: 30 / 20 is 1, plus 1 gives a step of 2. The added 1 keeps the step above
  // zero when the divisor exceeds the width.
  EXPECT_EQ(dialog->MyPicShow1->Step(), 30 / 20 + 1);
  dialog->MyPicShow1->Stop();
}

TEST_F(AnimationEffects, TheStripsEffectsButtonComputesTheChosenEffectOverTheFrames) {
  TChildForm* doc = NewDocument(30, 20, 5, true);
  ASSERT_NE(doc, nullptr);
  std::vector<TColor32> before;
  // Reads by position at the time of the call, so the same helper serves before and after the
  // frames are rearranged.
  const auto at = [&](int32_t frame) { return doc->ImageLayer(frame)->Bitmap()->GetPixel(3, 4); };
  for (int32_t i = 0; i < 5; ++i) before.push_back(at(i));
  // Reversing frames 2 to 4 swaps indices 1 and 3. If these looked alike, the result could not be
  // told from an unchanged document.
  ASSERT_NE(before[1], before[3]);
  int answer = 2;
  std::string page;
  form->RunModal = [&](QDialog& d) {
    auto* effects = dynamic_cast<TAniEffectForm*>(&d);
    if (!effects) return 2;
    // The row is found by the effect's name, which relies on the list showing the effects in the
    // order of AniEffectNames.
    effects->ListBox1->setCurrentRow(
        int(std::find(AniEffectNames().begin(), AniEffectNames().end(), "Reverse") - AniEffectNames().begin()));
    // Selecting a row from code is not a click, so the handler that switches the page is called
    // directly.
    effects->ListBox1Click();
    page = effects->ActivePage();
    effects->SpinEdit2->setValue(2);
    effects->SpinEdit3->setValue(4);
    return answer;
  };
  doc->AniPanel->smEffectsBtn->click();
  EXPECT_EQ(page, "Reverse");
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(at(i), before[size_t(i)]) << "Cancel changes nothing";
  answer = 1;
  doc->AniPanel->smEffectsBtn->click();
  // Entry i is the old index of the frame expected at i. The range 2 to 4 is indices 1 to 3: 1 and
  // 3 change places, 2 is the middle and stays, and 0 and 4 lie outside the range.
  const std::vector<int32_t> order = {0, 3, 2, 1, 4};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(at(i), before[size_t(order[size_t(i)])]) << i;
  EXPECT_TRUE(doc->Modified);
  form->RunModal = nullptr;
}

}  // namespace
}  // namespace brm
