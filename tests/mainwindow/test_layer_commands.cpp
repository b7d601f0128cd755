// The Layers menu through the main window and real document windows, on Qt's offscreen
// clipboard: Paste as new Layer with the mask descriptor, Delete, Move and Copy Selected Layer,
// Import Layer with its choosers and Export Layer.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMimeData>

#include <filesystem>
#include <set>

#include "document/animation_frames.h"
#include "document/layer_commands.h"
#include "document/tool_state.h"
#include "files/browsers/skinned_dialogs.h"
#include "mainwindow/layered_document_fixture.h"
#include "mainwindow/main_painting.h"

namespace brm {
namespace {

using LayerCommands = test::LayeredDocuments;

// Empty text or a null image is left off the clipboard altogether, so tests can offer either one
// alone. The clipboard takes ownership of the QMimeData, so it must not be deleted here.
void PutLayerClipboard(const QImage& image, const std::string& text) {
  auto* data = new QMimeData;
  if (!text.empty()) data->setText(QString::fromStdString(text));
  if (!image.isNull()) data->setImageData(image);
  QGuiApplication::clipboard()->setMimeData(data);
}
// Gives a null image when the clipboard holds no picture. The conversion to RGB32 gives one known
// pixel layout, but drops alpha, so callers compare the low 24 bits.
QImage LayerClipImage() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32)
                                  : QImage();
}
// Red follows x and green follows y, so a shifted or transposed picture is noticed: pixel (5, 3)
// is red 45, green 33, blue 100.
QImage Striped(int32_t w, int32_t h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) image.setPixel(x, y, qRgb((x * 9) & 255, (y * 11) & 255, 100));
  return image;
}
uint32_t AlphaOf(TColor32 c) { return c >> 24; }
// An empty list gives an empty string, because back() on an empty vector is undefined.
std::string LastRow(TLayersForm& palette) {
  const std::vector<std::string> rows = palette.Rows();
  return rows.empty() ? std::string() : rows.back();
}

TEST_F(LayerCommands, PasteAsNewLayerMasksTheCutOutByItsDescriptorOverANewLayer) {
  struct Case {
    const char* text;
    bool ellipse;
  };
  // The descriptor as Copy writes it (every field followed by a comma), and damaged ones: a
  // count the text cannot hold, a height without its comma, a count past a selection's points.
  const Case cases[] = {{"BRMMask30,3,40,20,", true},        {"BRMMask30,6,40,20,99,1,2,", false},
                        {"BRMMask30,6,40,20,99,1,2", false}, {"BRMMask30,3,40,20", false},
                        {"BRMMask30,6,40,20,5000,", false},  {"from another program", false}};
  TChildForm* doc = NewDocument(120, 80, 1);
  ASSERT_NE(doc, nullptr);
  // The cases share one document and each paste adds a layer, so the expected count runs from 2
  // after the first case to 7 after the last.
  int32_t layers = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PutLayerClipboard(Striped(40, 20), c.text);
    form->RunCommand("PasteasNewLayer1");
    ++layers;
    ASSERT_EQ(doc->ImageLayerCount(), layers);
    // The cut-out floats over the new, empty active layer.
    EXPECT_EQ(doc->ActiveLayer, doc->ImageLayer(layers - 1));
    EXPECT_EQ(LastRow(Palette()), "++" + std::to_string(layers - 1) + "|Layer " + std::to_string(layers - 1));
    // White with zero alpha: the new layer stays empty, and the pasted pixels are still on the
    // floating layer.
    EXPECT_EQ(doc->ActiveLayer->Bitmap()->GetPixel(20, 10), 0x00FFFFFFu);
    ASSERT_NE(doc->FloatingLayer, nullptr);
    const TBitmap32& f = *doc->FloatingLayer->Bitmap();
    ASSERT_EQ(f.Width(), 40);
    ASSERT_EQ(f.Height(), 20);
    EXPECT_EQ(f.GetPixel(5, 3) & 0xFFFFFFu, Striped(40, 20).pixel(5, 3) & 0xFFFFFFu);
    // In a 40 x 20 ellipse (2, 2) is outside, as (18/20)² + (8/10)² = 1.45 is above 1. With a
    // damaged descriptor or foreign text these points stay opaque, so the whole rectangle is
    // pasted.
    for (const TPoint corner : {TPoint{0, 0}, TPoint{39, 0}, TPoint{0, 19}, TPoint{39, 19}, TPoint{2, 2}})
      EXPECT_EQ(AlphaOf(f.GetPixel(corner.X, corner.Y)), c.ellipse ? 0u : 255u) << corner.X << "," << corner.Y;
    // These points lie within the ellipse, for instance (3, 10) with (17/20)² = 0.72, so they are
    // opaque with or without a mask.
    for (const TPoint inside : {TPoint{20, 10}, TPoint{3, 10}, TPoint{20, 1}})
      EXPECT_EQ(AlphaOf(f.GetPixel(inside.X, inside.Y)), 255u) << inside.X << "," << inside.Y;
    // The pressed button and the document's own tool are stored apart, and pasting must switch
    // both so the user can drag the cut-out at once.
    EXPECT_TRUE(doc->ToolDown(tiPointer));
    EXPECT_EQ(doc->CurrentTool, int32_t(tiPointer));
  }
}

TEST_F(LayerCommands, PasteOfAMaskPictureHalvesTheClipboardPictureNotTheDescriptor) {
  TChildForm* doc = NewDocument(120, 80, 1);
  ASSERT_NE(doc, nullptr);
  // 100 pixels wide: the picture on the left, its alpha as grey on the right.
  QImage picture(100, 10, QImage::Format_RGB32);
  // The right half holds the mask: its grey at (50 + x, y) is the alpha wanted at (x, y). The
  // largest value is 49 * 5 + 9 = 254, so the grey never wraps.
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 50; ++x) {
      picture.setPixel(x, y, qRgb(200, x, y));
      const int grey = (x * 5 + y) & 255;
      picture.setPixel(50 + x, y, qRgb(grey, grey, grey));
    }
  // The descriptor claims another width: the picture's own counts.
  for (const char* text : {"BRMMask30,16,100,10,", "BRMMask30,16,64,10,"}) {
    // Half of the second text's 64 would be 32, so a result 50 pixels wide shows that the real
    // picture's 100 was halved.
    SCOPED_TRACE(text);
    PutLayerClipboard(picture, text);
    form->RunCommand("PasteasNewLayer1");
    ASSERT_NE(doc->FloatingLayer, nullptr);
    const TBitmap32& f = *doc->FloatingLayer->Bitmap();
    ASSERT_EQ(f.Width(), 50);
    ASSERT_EQ(f.Height(), 10);
    // The rectangle on the page must shrink along with the bitmap; left at 100 it would stretch
    // the picture to double width.
    EXPECT_EQ(doc->FloatingLayer->Location().Right - doc->FloatingLayer->Location().Left, 50.0f);
    for (int32_t y = 0; y < 10; y += 3)
      for (int32_t x = 0; x < 50; x += 7) {
        // At (7, 3), for example, the alpha must be 7 * 5 + 3 = 38, while the colour comes
        // unchanged from the left half.
        EXPECT_EQ(AlphaOf(f.GetPixel(x, y)), uint32_t((x * 5 + y) & 255)) << x << "," << y;
        EXPECT_EQ(f.GetPixel(x, y) & 0xFFFFFFu, picture.pixel(x, y) & 0xFFFFFFu) << x << "," << y;
      }
  }
}

TEST_F(LayerCommands, PasteLandsAtTheVisibleCornerAndReportsItOrBecomesAnObject) {
  TChildForm* doc = NewDocument(1200, 900, 1);
  ASSERT_NE(doc, nullptr);
  doc->Zoom = 2.0f;
  doc->SetScrollPosition({200, 100});
  // Confirms that the view accepted the scroll, since the expected position below is worked out
  // from it.
  ASSERT_EQ(doc->ScrollPosition(), (TPoint{200, 100}));
  PutLayerClipboard(Striped(40, 20), "BRMMask30,3,40,20,");
  form->RunCommand("PasteasNewLayer1");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  const TFloatRect l = doc->FloatingLayer->Location();
  // The scroll offset is divided by the zoom: (200, 100) / 2 puts the corner at (100, 50), and the
  // 40 x 20 picture ends at (140, 70).
  EXPECT_EQ((TRect{int32_t(l.Left), int32_t(l.Top), int32_t(l.Right), int32_t(l.Bottom)}), (TRect{100, 50, 140, 70}));
  EXPECT_EQ(AlphaOf(doc->FloatingLayer->Bitmap()->GetPixel(0, 0)), 0u);
  EXPECT_EQ(form->PaintingHost()->StatusText(1), "X:100 Y:50 W:40 H:20");

  // On the Objects tab the picture becomes a kind-21 object and nothing floats.
  doc->SetTabIndex(tabObjects);
  const int32_t viewLayers = doc->ImgView321->Layers()->Count();
  const int32_t imageLayers = doc->ImageLayerCount();
  // The clipboard still holds the same picture, so this second paste differs from the first in the
  // tab alone.
  form->RunCommand("PasteasNewLayer1");
  EXPECT_EQ(doc->FloatingLayer, nullptr);
  EXPECT_EQ(doc->ImageLayerCount(), imageLayers + 1);
  // The count may stay level, because the earlier floating layer leaves the view while the object
  // joins it.
  ASSERT_GT(doc->ImgView321->Layers()->Count(), viewLayers - 1);
  // A new object is added at the end of the view's collection, so the last item is the one to
  // examine.
  auto* object = dynamic_cast<TBitmapLayer*>(doc->ImgView321->Layers()->Items(doc->ImgView321->Layers()->Count() - 1));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->OwnTab, tabObjects);
  EXPECT_EQ(object->Bitmap()->GetPixel(20, 10) & 0xFFFFFFu, Striped(40, 20).pixel(20, 10) & 0xFFFFFFu);
  const TFloatRect o = object->Location();
  EXPECT_EQ((TRect{int32_t(o.Left), int32_t(o.Top), int32_t(o.Right), int32_t(o.Bottom)}), (TRect{100, 50, 140, 70}));
}

TEST_F(LayerCommands, PasteWithAnEmptyClipboardStillAddsALayer) {
  TChildForm* doc = NewDocument(30, 20, 2);
  ASSERT_NE(doc, nullptr);
  // With neither picture nor text there is nothing to float, yet the command still adds its layer:
  // two become three, and the new one is numbered 2 because the background is 0.
  QGuiApplication::clipboard()->clear();
  form->RunCommand("PasteasNewLayer1");
  EXPECT_EQ(doc->ImageLayerCount(), 3);
  EXPECT_EQ(doc->FloatingLayer, nullptr);
  EXPECT_EQ(LastRow(Palette()), "++2|Layer 2");
  EXPECT_EQ(doc->ActiveLayer, doc->ImageLayer(2));
}

TEST_F(LayerCommands, DeleteRefusesTheBackgroundAndAsksForALayerOrAFrame) {
  TChildForm* doc = NewDocument(20, 10, 2);
  ASSERT_NE(doc, nullptr);
  // Layer 0 of an ordinary document is the background. The command must stop at a warning and
  // never reach the question.
  doc->ActiveLayer = doc->ImageLayer(0);
  form->RunCommand("DeleteSelectedLayer1");
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Warning");
  EXPECT_EQ(prompts.Records[0].Text, "Sorry, Brightmere can not delete the Background Layer");
  EXPECT_EQ(doc->ImageLayerCount(), 2);

  doc->ActiveLayer = doc->ImageLayer(1);
  // The answers are used up in order: No for the first attempt, which must keep the layer, and Yes
  // for the second.
  prompts.Answers = {mrNo, mrYes};
  form->RunCommand("DeleteSelectedLayer1");
  // Records keep adding up over the test, so the warning is still entry 0 and the question is
  // entry 1.
  ASSERT_EQ(prompts.Records.size(), 2u);
  EXPECT_EQ(prompts.Records[1].Caption, "Delete Layer");
  EXPECT_EQ(prompts.Records[1].Text, "Are you sure that you wish to Delete Layer 1?");
  EXPECT_EQ(doc->ImageLayerCount(), 2);
  form->RunCommand("DeleteSelectedLayer1");
  EXPECT_EQ(doc->ImageLayerCount(), 1);
  EXPECT_EQ(Palette().Rows(), std::vector<std::string>{"++0|Background"});
}

TEST_F(LayerCommands, DeletingAFrameAsksAndOnlyYesLowersTheFrameSpinner) {
  // With the last argument true the layers are animation frames, and the same command then asks
  // about a frame.
  TChildForm* doc = NewDocument(20, 10, 3, true);
  ASSERT_NE(doc, nullptr);
  TSpinValue& spin = doc->AniPanel->SpinEdit6;
  spin.Max = 3;
  spin.SetValue(1);
  // Unlike the background of an ordinary document, the first frame may be deleted, so a question
  // appears here and not a refusal. Layer 0 is shown to the user as Frame 1.
  doc->ActiveLayer = doc->ImageLayer(0);
  prompts.Answers = {mrNo};
  form->RunCommand("DeleteSelectedLayer1");
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Delete Frame");
  EXPECT_EQ(prompts.Records[0].Text, "Are you sure that you wish to Delete Frame 1?");
  EXPECT_EQ(doc->ImageLayerCount(), 3);
  EXPECT_EQ(spin.Max, 3);
  EXPECT_EQ(spin.Value, 1);

  // Frame 3 of 3 goes: the spinner's maximum and value both lose one.
  doc->ActiveLayer = doc->ImageLayer(2);
  // The spinner stands at its maximum, so when that drops to 2 the value has to follow or it would
  // name a frame that no longer exists.
  spin.SetValue(3);
  prompts.Answers = {mrYes};
  form->RunCommand("DeleteSelectedLayer1");
  EXPECT_EQ(doc->ImageLayerCount(), 2);
  EXPECT_EQ(spin.Max, 2);
  EXPECT_EQ(spin.Value, 2);
}

TEST_F(LayerCommands, MoveAndCopyActOnceOnTheActiveDocumentWithOthersOpen) {
  // The second document is created last and is therefore the active one. The first must come
  // through every command unchanged.
  TChildForm* other = NewDocument(16, 12, 2);
  TChildForm* doc = NewDocument(16, 12, 2);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(form->ActiveDocument(), doc);
  TBitmap32 original;
  // A private copy of the pixels is needed because Move clears the layer they come from.
  original.Assign(doc->ImageLayer(1)->Bitmap());

  // Exactly one layer may be added; a command that ran once for each open document would show up
  // in one of the two counts.
  form->RunCommand("CopySelectedLayer1");
  ASSERT_EQ(doc->ImageLayerCount(), 3);
  EXPECT_EQ(other->ImageLayerCount(), 2);
  EXPECT_EQ(doc->ActiveLayer, doc->ImageLayer(2));
  for (int32_t y = 0; y < 12; y += 5)
    for (int32_t x = 0; x < 16; x += 5)
      EXPECT_EQ(doc->ImageLayer(2)->Bitmap()->GetPixel(x, y), original.GetPixel(x, y)) << x << "," << y;

  // Move: the clipboard keeps the layer's picture and the layer is cleared.
  doc->ActiveLayer = doc->ImageLayer(1);
  form->RunCommand("MoveSelectedLayer1");
  // The clipboard is read before the paste below, so this checks what Move itself put there.
  const QImage clip = LayerClipImage();
  ASSERT_EQ(clip.width(), 16);
  ASSERT_EQ(clip.height(), 12);
  for (int32_t y = 0; y < 12; y += 5)
    for (int32_t x = 0; x < 16; x += 5) {
      EXPECT_EQ(clip.pixel(x, y) & 0xFFFFFFu, original.GetPixel(x, y) & 0xFFFFFFu) << x << "," << y;
      EXPECT_EQ(AlphaOf(doc->ImageLayer(1)->Bitmap()->GetPixel(x, y)), 0u) << x << "," << y;
    }
  EXPECT_EQ(other->ImageLayerCount(), 2);
  // The other document's layer 1 still has the alpha the fixture drew, so Move did not clear it as
  // well.
  EXPECT_EQ(AlphaOf(other->ImageLayer(1)->Bitmap()->GetPixel(3, 3)), AlphaOf(Pixel(1, 3, 3)));
  // Pasted back as a layer, the picture comes back whole.
  form->RunCommand("PasteasNewLayer1");
  ASSERT_NE(doc->FloatingLayer, nullptr);
  EXPECT_EQ(doc->FloatingLayer->Bitmap()->GetPixel(5, 5) & 0xFFFFFFu, original.GetPixel(5, 5) & 0xFFFFFFu);
}

// Writes an opaque picture file; white paper around a red square.
std::string WriteSquarePicture(const std::string& path, int32_t w, int32_t h) {
  // RGB32 carries no alpha, so any transparency found after an import was made by the import. The
  // square keeps a margin of two white pixels on every side.
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(255, 255, 255));
  for (int32_t y = 2; y < h - 2; ++y)
    for (int32_t x = 2; x < w - 2; ++x) image.setPixel(x, y, qRgb(200, 10, 20));
  image.save(QString::fromStdString(path), "PNG");
  return path;
}

TEST_F(LayerCommands, ImportLayerFloatsThePictureWithItsPaperTransparent) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  const std::string file = WriteSquarePicture(env / "square.png", 12, 8);
  std::string filter;
  // This replaces the modal picture dialog: it notes the filter offered and answers with one file.
  form->OpenPictureDialog = [&](TOpenRequest& r) {
    filter = r.Filter;
    r.Files = {file};
    return true;
  };
  form->RunCommand("ImportLayer1");
  // rfind with position 0 finds the text at the very start or not at all, so this is a starts-with
  // test.
  EXPECT_EQ(filter.rfind("Image files|*.BMP;", 0), 0u) << filter;
  EXPECT_NE(filter.find("|Animation files (AVI,GIF)|*.AVI;*.GIF|All files (*.*)|*.*"), std::string::npos) << filter;
  ASSERT_EQ(doc->ImageLayerCount(), 2);
  EXPECT_EQ(doc->ActiveLayer, doc->ImageLayer(1));
  // The picked file's folder is remembered as the next starting folder.
  EXPECT_EQ(form->ImageDir, env.Root());
  ASSERT_NE(doc->FloatingLayer, nullptr);
  const TBitmap32& f = *doc->FloatingLayer->Bitmap();
  ASSERT_EQ(f.Width(), 12);
  ASSERT_EQ(f.Height(), 8);
  // Both corners lie in the white margin and become transparent, while (5, 4) lies in the square
  // and keeps red 200, green 10, blue 20, or C8 0A 14 in hex.
  EXPECT_EQ(AlphaOf(f.GetPixel(0, 0)), 0u);
  EXPECT_EQ(AlphaOf(f.GetPixel(11, 7)), 0u);
  EXPECT_EQ(f.GetPixel(5, 4), 0xFFC80A14u);
  EXPECT_TRUE(doc->ToolDown(tiPointer));
  EXPECT_EQ(prompts.Records.size(), 0u);
}

TEST_F(LayerCommands, ImportLayerThroughTheSkinnedDialogTakesItsSizeAndLeavesNoWorkFile) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  const std::string file = WriteSquarePicture(env / "dialog.png", 9, 7);
  env.PutText("Window", "5,6,640,420", SettingsKeyPath + "\\Browser");
  form->ImageDir = env.Root();
  // Lists the work folder as a set, so two listings compare equal whatever order the file system
  // returns.
  auto workFiles = [this] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(form->TempDir))
      names.insert(entry.path().filename().string());
    return names;
  };
  const std::set<std::string> before = workFiles();
  std::string title;
  QSize size;
  std::set<std::string> during;
  // Runs in place of the dialog's modal loop, with the dialog fully set up. That makes it possible
  // to read its title and size and to list the work files at that moment.
  form->PictureDialog().RunForm = [&](TspOpenDlgForm& dialog) {
    title = dialog.windowTitle().toStdString();
    size = dialog.size();
    during = workFiles();
    dialog.FileName = file;
    return int(QDialog::Accepted);
  };
  form->RunCommand("ImportLayer1");
  // The handler holds references to this test's local variables, so it is removed before they go
  // out of scope.
  form->PictureDialog().RunForm = nullptr;
  EXPECT_EQ(title, "Select an Image");
  // Items 3 and 4 of the browser's "Window" value.
  EXPECT_EQ(size, QSize(640, 420));
  // A background handed to the dialog as a work file is gone by the time it shows.
  EXPECT_EQ(during, before);
  EXPECT_EQ(workFiles(), before);
  ASSERT_EQ(doc->ImageLayerCount(), 2);
  ASSERT_NE(doc->FloatingLayer, nullptr);
  EXPECT_EQ(doc->FloatingLayer->Bitmap()->Width(), 9);
}

TEST_F(LayerCommands, ImportLayerReportsAMissingFileAndStillImportsTheNext) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  // This setting sends the import to OpenSelector instead of the picture dialog used in the tests
  // above.
  form->UseMVStyle = true;
  const std::string file = WriteSquarePicture(env / "next.png", 10, 6);
  const std::string missing = env / "gone.png";
  form->OpenSelector = [&](TOpenRequest& r) {
    EXPECT_EQ(r.Title, "Select an Image");
    EXPECT_FALSE(r.MultiSelect);
    EXPECT_EQ(r.Filter.rfind("Brightmere files|*.BMP *.PCX", 0), 0u) << r.Filter;
    // The selector returns its names in one string, each closed by a bar. The missing file comes
    // first, to show that the loop carries on after an error.
    r.FileName = missing + "|" + file + "|";
    return true;
  };
  form->RunCommand("ImportLayer1");
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error");
  EXPECT_EQ(prompts.Records[0].Text, "Unable to open file " + missing);
  // The selector's layer comes after the picture floats.
  ASSERT_EQ(doc->ImageLayerCount(), 2);
  ASSERT_NE(doc->FloatingLayer, nullptr);
  // Width 10 identifies next.png. The missing file adds neither a layer nor a floating picture, so
  // the count above is 2 and not 3.
  EXPECT_EQ(doc->FloatingLayer->Bitmap()->Width(), 10);
  EXPECT_EQ(AlphaOf(doc->FloatingLayer->Bitmap()->GetPixel(0, 0)), 0u);
}

TEST_F(LayerCommands, ImportLayerWithAWaitingTextPlacesTheTextAndFloatsTheFile) {
  TChildForm* doc = NewDocument(40, 30, 1);
  ASSERT_NE(doc, nullptr);
  doc->Host()->PressToolButton(tiText);
  ASSERT_TRUE(doc->ToolDown(tiText));
  // The next lines build by hand the state of a text still waiting to be placed: a floating 6 x 4
  // blue layer, with TextLayerPending set.
  auto* text = new TBitmapLayer(doc->ImgView321->Layers());
  text->Bitmap()->SetSize(6, 4);
  text->Bitmap()->Clear(0xFF0000FFu);
  // The text covers x 20 to 26 and y 10 to 14, so (22, 12) must turn blue on the new layer and (5,
  // 5) must stay transparent.
  text->SetLocation({20, 10, 26, 14});
  doc->FloatingLayer = text;
  doc->TextLayerPending = true;
  const std::string file = WriteSquarePicture(env / "pic.png", 12, 8);
  form->OpenPictureDialog = [&](TOpenRequest& r) {
    r.Files = {file};
    return true;
  };
  form->RunCommand("ImportLayer1");
  ASSERT_EQ(doc->ImageLayerCount(), 2);
  // The text is on the new layer, the picture floats over it.
  EXPECT_EQ(doc->ImageLayer(1)->Bitmap()->GetPixel(22, 12), 0xFF0000FFu);
  EXPECT_EQ(AlphaOf(doc->ImageLayer(1)->Bitmap()->GetPixel(5, 5)), 0u);
  // The text layer was placed and freed, so its address may be reused: the picture's own size
  // tells the floating layer apart from it.
  ASSERT_NE(doc->FloatingLayer, nullptr);
  // The picture is 12 wide and the text was 6, so the width alone shows which of them is floating.
  EXPECT_EQ(doc->FloatingLayer->Bitmap()->Width(), 12);
  EXPECT_EQ(doc->FloatingLayer->Bitmap()->GetPixel(5, 4), 0xFFC80A14u);
  // What floats now is a picture: no text waits for typing any more.
  EXPECT_FALSE(doc->TextLayerPending);
  EXPECT_TRUE(doc->Modified);
}

TEST_F(LayerCommands, ExportLayerWritesThePaperColourUnderTransparentPixelsAndProposesAPng) {
  TChildForm* doc = NewDocument(20, 10, 2);
  ASSERT_NE(doc, nullptr);
  doc->setWindowTitle(QString::fromStdString(env / "holiday.bmp"));
  form->PaperColor = 0x00336699;  // red 0x99, green 0x66, blue 0x33
  // The same colour in the other byte order: the form keeps blue in the high byte and red in the
  // low one, the settings keep alpha, red, green, blue.
  doc->Host()->Settings().PaperColor = 0xFF996633u;
  TBitmap32* layer = doc->ImageLayer(1)->Bitmap();
  for (const TPoint p : {TPoint{0, 0}, TPoint{19, 0}, TPoint{0, 9}, TPoint{19, 9}})
    layer->SetPixel(p.X, p.Y, 0x00123456u);
  // The four corners were just made fully transparent with a colour unlike the paper, so that a
  // replaced colour can be told from an untouched one.
  std::string proposed;
  form->SaveDialog = [&](TSaveRequest& r) {
    // The proposed name is read before it is overwritten with the answer.
    proposed = r.FileName;
    r.FileName = env / "layer.png";
    return true;
  };
  form->RunCommand("ExportLayer1");
  // The window title holds a full path; the proposal keeps the bare file name and changes its
  // extension from bmp to png.
  EXPECT_EQ(proposed, "holiday.png");
  for (const TPoint p : {TPoint{0, 0}, TPoint{19, 0}, TPoint{0, 9}, TPoint{19, 9}})
    EXPECT_EQ(layer->GetPixel(p.X, p.Y), 0x00996633u) << p.X << "," << p.Y;
  // A pixel outside the cleared corners must keep its own colour and alpha.
  EXPECT_EQ(layer->GetPixel(5, 5), Pixel(1, 5, 5));
  const QImage written(QString::fromStdString(env / "layer.png"));
  ASSERT_EQ(written.width(), 20);
  // Reading the file back shows the paper colour under the transparent corner there too; alpha is
  // masked off, so this checks the colour alone.
  EXPECT_EQ(written.pixel(0, 0) & 0xFFFFFFu, 0x996633u);
}

}  // namespace
}  // namespace brm
