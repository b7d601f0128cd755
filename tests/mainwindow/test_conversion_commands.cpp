// The File commands that open pictures converted: strips as frames, a new animation from
// pictures, and resized copies.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTabBar>
#include <filesystem>

#include "codecs/picture_io.h"
#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/layer_commands.h"
#include "files/image_pack.h"
#include "mainwindow/conversion_commands.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "platform/alerts.h"
#include "raster/bitmap_layer.h"
#include "shared/controls/ruler.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/size_dialogs.h"
#include "views/image32.h"

namespace brm {
namespace {

namespace fs = std::filesystem;
using test::TMainWindowEnv;

// Every pixel differs from its neighbours in each channel: red by column, green by row, blue mixed.
uint32_t Pixel(int32_t x, int32_t y) {
  // Pixel(1, 0) has red 10, green 5 and blue 4, so it is 0xFF0A0504. The masks make columns 256
  // apart equal: in a 300 pixel wide picture column 299 looks like column 43.
  return 0xFF000000u | uint32_t((x * 7 + 3) & 0xFF) << 16 | uint32_t((y * 11 + 5) & 0xFF) << 8 |
         uint32_t((x * 3 + y * 5 + 1) & 0xFF);
}

// Runs the conversion commands with no dialog on screen. The open dialog is answered with the
// paths in `chosen`; each modal dialog is counted, handed to `fill` as the size dialog, and
// accepted. Tests therefore set `chosen` and `fill`, call the command's click method and look at
// the documents it opened. The environment and the prompt recorder are declared before the window,
// so they are destroyed after it.
struct Conversion : ::testing::Test {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  std::unique_ptr<TMainForm> form;
  std::vector<std::string> chosen;
  // May be empty; the size dialog is then accepted with the values it opened with.
  std::function<void(TEnlargeForm&)> fill;
  int dialogs = 0;
  void SetUp() override {
    form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, TMainFormParts{});
    // With this off the commands ask OpenPictureDialog for files; tests that turn it on supply
    // OpenSelector instead.
    form->UseMVStyle = false;
    form->ShowProgressWindows = false;
    form->OpenPictureDialog = [this](TOpenRequest& r) {
      r.Files = chosen;
      return true;
    };
    // The hook returns 1 for accepted; a test that wants Cancel replaces it with one that returns
    // 2. A dialog other than the size dialog fails the test.
    form->RunModal = [this](QDialog& d) {
      ++dialogs;
      auto* f = dynamic_cast<TEnlargeForm*>(&d);
      EXPECT_NE(f, nullptr);
      if (f && fill) fill(*f);
      return 1;
    };
  }
  // Writes a w x h picture filled by Pixel into the test folder and returns its full path. Since a
  // pixel's value follows from its position, tests can work out where a converted pixel came from.
  std::string Picture(const std::string& name, int32_t w, int32_t h, int32_t dpi = 0) {
    TRawImage raw;
    raw.Width = w, raw.Height = h;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) raw.Pixels.push_back(Pixel(x, y));
    TImagePackParams params;
    params.DpiX = params.DpiY = dpi;
    const std::string path = env / name;
    WriteImageFile(path, raw, params);
    return path;
  }
  // Qt lists subwindows in creation order by default, so back() is the newest document. Subwindows
  // of other types are passed over.
  std::vector<TChildForm*> Documents() const {
    std::vector<TChildForm*> docs;
    for (QMdiSubWindow* w : form->MDIClient->subWindowList())
      if (auto* d = dynamic_cast<TChildForm*>(w)) docs.push_back(d);
    return docs;
  }
  // The size and colour labels of the document's side panel are both fixed at 81 pixels.
  static void ExpectSideLabelsEightyOneWide(const TChildForm& doc) {
    for (const QLabel* label : {doc.SizeLabel, doc.ColorLabel}) {
      EXPECT_EQ(label->minimumWidth(), 81) << label->text().toStdString();
      EXPECT_EQ(label->maximumWidth(), 81) << label->text().toStdString();
    }
  }
  // Divides `file` into n frames through Open Image as Animation.
  TChildForm* Divide(const std::string& file, int32_t n) {
    chosen = {file};
    // The spin box limits n to its own range, so a count beyond the picture's width would be cut
    // down silently.
    fill = [n](TEnlargeForm& f) { f.SpinEdit1->setValue(n); };
    form->DivideImage1Click();
    const auto docs = Documents();
    // Null only if no document is open at all. With earlier documents open, back() is the new one
    // only if the command made one.
    return docs.empty() ? nullptr : docs.back();
  }
};

TEST_F(Conversion, FourStripsOfAThreeHundredWidePicture) {
  // 300 / 4 = 75, so the strips use up the whole width.
  const std::string file = Picture("wide.png", 300, 100);
  TChildForm* doc = Divide(file, 4);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->ImageLayerCount(), 4);
  EXPECT_EQ(doc->IsAnimation, 1);
  for (int32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const TBitmapLayer* layer = doc->ImageLayer(k);
    EXPECT_EQ(LayerDisplayName(layer->Name), "Frame " + std::to_string(k + 1));
    EXPECT_EQ(layer->FrameDelay, 10);
    const TBitmap32* b = layer->Bitmap();
    ASSERT_EQ(b->Width(), 75);
    ASSERT_EQ(b->Height(), 100);
    // Two opposite corners and an inner point. Strip k starts at column 75 * k, so x = 31 in strip
    // 2 is column 181 of the picture.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{74, 99}, std::pair{31, 57}})
      EXPECT_EQ(b->Bits()[y * 75 + x], Pixel(75 * k + x, y)) << x << "," << y;
  }
  // The first frame is active, and the view has the size of one frame, not of the whole picture.
  EXPECT_EQ(doc->ActiveLayer, doc->ImageLayer(0));
  EXPECT_EQ(doc->ImgView321->Bitmap()->Width(), 75);
  EXPECT_EQ(doc->SizeLabel->text().toStdString(), "75 x 100");
  EXPECT_EQ(doc->ColorLabel->text().toStdString(), "16M Colors");
  EXPECT_EQ(doc->ColorLabelTag, 4);
  ExpectSideLabelsEightyOneWide(*doc);
  // The document counts as the opened file: it carries the file's path, enters the recent files
  // and starts unmodified.
  EXPECT_EQ(doc->windowTitle().toStdString(), file);
  EXPECT_EQ(doc->AniPanel->SpinEdit7.Value, 10);
  EXPECT_FALSE(doc->AniPanel->isHidden());
  EXPECT_EQ(doc->TabSet1->count(), 4);  // no Internet tab
  EXPECT_FALSE(doc->Modified);
  ASSERT_FALSE(form->RecentFiles.empty());
  EXPECT_EQ(form->RecentFiles.front(), file);
}

// The size dialog turned into a frame-count prompt: only the count and the picture's size show.
TEST_F(Conversion, TheFrameCountPromptShowsThePictureSizeInTwoLeftLabelsTwoHundredWide) {
  chosen = {Picture("prompt.png", 30, 12)};
  // The checks sit inside the callback and would be skipped unnoticed if the dialog never came up;
  // this flag catches that.
  bool seen = false;
  fill = [&](TEnlargeForm& f) {
    seen = true;
    EXPECT_EQ(f.windowTitle().toStdString(), "Open Image as Animation");
    EXPECT_EQ(f.Prompt->Caption(), "Enter the number of frames to divide the image into");
    EXPECT_EQ(f.Label1->text().toStdString(), "Width of Image: 30");
    EXPECT_EQ(f.Label2->text().toStdString(), "Height of Image: 12");
    for (QLabel* label : {f.Label1, f.Label2}) {
      EXPECT_EQ(label->width(), 200);
      EXPECT_EQ(label->maximumWidth(), 200);
      EXPECT_TRUE(label->alignment() & Qt::AlignLeft);
    }
    EXPECT_EQ(f.Label3->text().toStdString(), "Num of Frames:");
    EXPECT_FALSE(f.Label3->isHidden());
    for (QWidget* hidden :
         {static_cast<QWidget*>(f.CheckBox1), static_cast<QWidget*>(f.CheckBox2), static_cast<QWidget*>(f.SpinEdit2),
          static_cast<QWidget*>(f.ComboBox2), static_cast<QWidget*>(f.Label5), static_cast<QWidget*>(f.ComboBox1)})
      EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    // The callback leaves the count at its default of 2, which is why two frames are expected at
    // the end.
    EXPECT_EQ(f.SpinEdit1->value(), 2);
    // The count box takes over the place of the hidden ComboBox1.
    EXPECT_EQ(f.SpinEdit1->pos(), f.ComboBox1->pos());
  };
  form->DivideImage1Click();
  EXPECT_TRUE(seen);
  const auto docs = Documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0]->ImageLayerCount(), 2);
}

TEST_F(Conversion, SevenStripsDropTheRemainderColumns) {
  // 100 / 7 gives strips of 14 whole columns, and 7 * 14 = 98 of the 100 are used.
  TChildForm* doc = Divide(Picture("hundred.png", 100, 9), 7);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->ImageLayerCount(), 7);
  const TBitmap32* last = doc->ImageLayer(6)->Bitmap();
  ASSERT_EQ(last->Width(), 14);
  // The last strip covers columns 84 to 97; 98 and 99 are dropped.
  EXPECT_EQ(last->Bits()[13], Pixel(97, 0));
  // Index 8 * 14 is the left end of the bottom row, so it comes from column 84 and row 8.
  EXPECT_EQ(last->Bits()[8 * 14], Pixel(84, 8));
}

TEST_F(Conversion, TheFrameCountRunsFromOneToThePictureWidth) {
  const std::string file = Picture("six.png", 6, 4);
  // Filled in while the dialog runs and checked after the command has returned.
  int32_t minimum = 0, maximum = 0, tooMany = 0, tooFew = 0;
  chosen = {file};
  fill = [&](TEnlargeForm& f) {
    minimum = f.SpinEdit1->minimum();
    maximum = f.SpinEdit1->maximum();
    // QSpinBox pulls a value into its range: 7 becomes 6, the picture's width, and 0 becomes 1. No
    // strip can thus be narrower than one pixel.
    f.SpinEdit1->setValue(7);
    tooMany = f.SpinEdit1->value();
    f.SpinEdit1->setValue(0);
    tooFew = f.SpinEdit1->value();
    // The value left last is the one the command uses: six frames, each one column wide.
    f.SpinEdit1->setValue(6);
  };
  form->DivideImage1Click();
  EXPECT_EQ(minimum, 1);
  EXPECT_EQ(maximum, 6);
  EXPECT_EQ(tooMany, 6);
  EXPECT_EQ(tooFew, 1);
  const auto docs = Documents();
  ASSERT_EQ(docs.size(), 1u);
  ASSERT_EQ(docs[0]->ImageLayerCount(), 6);
  EXPECT_EQ(docs[0]->ImageLayer(5)->Bitmap()->Width(), 1);
  // In a frame one pixel wide the index is the row, so Bits()[3] is row 3 of column 5.
  EXPECT_EQ(docs[0]->ImageLayer(5)->Bitmap()->Bits()[3], Pixel(5, 3));
  // One frame is the whole picture.
  TChildForm* one = Divide(file, 1);
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one->ImageLayerCount(), 1);
  EXPECT_EQ(one->ImageLayer(0)->Bitmap()->Width(), 6);
}

TEST_F(Conversion, StoppingAtTheThirdFrameKeepsTwo) {
  // The hook gets the frame number, counted from 1, and the total. Returning false at 3 stops
  // before the third frame is added, and the two finished ones stay open as a document.
  form->FrameProgress = [](int32_t k, int32_t n) {
    EXPECT_EQ(n, 4);
    return k < 3;
  };
  TChildForm* doc = Divide(Picture("wide.png", 300, 10), 4);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->ImageLayerCount(), 2);
}

TEST_F(Conversion, CancelAndMissingFilesMakeNothing) {
  chosen = {env / "missing.png"};
  form->DivideImage1Click();
  // An absent file ends the command before the frame count is asked for.
  EXPECT_EQ(dialogs, 0);
  chosen = {Picture("p.png", 8, 8)};
  form->RunModal = [](QDialog&) { return 2; };
  form->DivideImage1Click();
  EXPECT_TRUE(Documents().empty());
}

TEST_F(Conversion, DepthCodesOfPictures) {
  // Bits per sample and samples per pixel in, depth code and label out.
  struct Case {
    int32_t bits, samples, code;
    const char* label;
  };
  // The label gives the true count while the code is coarser: two bits make "4 colors" but share
  // code 1 with four bits. One sample of 16 bits already counts as 16 million colours.
  for (const Case c : {Case{8, 3, 4, "16M Colors"}, Case{8, 1, 3, "256 colors"}, Case{4, 1, 1, "16 colors"},
                       Case{1, 1, 0, "2 colors"}, Case{2, 1, 1, "4 colors"}, Case{16, 1, 4, "16M Colors"}}) {
    // Neither -1 nor an empty label is an expected result, so an output left unset fails.
    int32_t code = -1;
    std::string label;
    StripDepthOfSamples(c.bits, c.samples, code, label);
    EXPECT_EQ(code, c.code) << c.bits << "x" << c.samples;
    EXPECT_EQ(label, c.label) << c.bits << "x" << c.samples;
  }
  struct Count {
    int32_t c, code;
    const char* label;
  };
  // The values sit on both sides of the limits: 16 has code 1 and 17 code 3, 256 has code 3 and
  // 257 code 4. A count of 0 is labelled as 16 million colours.
  for (const Count c : {Count{0, 4, "16M Colors"}, Count{2, 0, "2 colors"}, Count{16, 1, "16 colors"},
                        Count{17, 3, "17 colors"}, Count{256, 3, "256 colors"}, Count{257, 4, "257 colors"}}) {
    int32_t code = -1;
    std::string label;
    AnimationDepthOfColorCount(c.c, code, label);
    EXPECT_EQ(code, c.code) << c.c;
    EXPECT_EQ(label, c.label) << c.c;
  }
}

TEST_F(Conversion, NewAnimationFromImagesMakesAFramePerFile) {
  const std::string a = Picture("a.png", 12, 8), b = Picture("b.png", 6, 4), c = Picture("c.png", 12, 8);
  // The absent second file is skipped without leaving a gap, so b.png becomes frame 2. The first
  // picture's 12 x 8 sets the size of all frames.
  chosen = {a, env / "missing.png", b, c};
  form->Newanimationfromimage1Click();
  const auto docs = Documents();
  ASSERT_EQ(docs.size(), 1u);
  TChildForm* doc = docs[0];
  EXPECT_EQ(doc->windowTitle().toStdString(), "UNTITLED1");
  EXPECT_EQ(doc->IsAnimation, 1);
  // Unlike a divided picture, the new animation belongs to no file, so it starts out modified.
  EXPECT_TRUE(doc->Modified);
  ASSERT_EQ(doc->ImageLayerCount(), 3);
  for (int32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(LayerDisplayName(doc->ImageLayer(k)->Name), "Frame " + std::to_string(k + 1));
    ASSERT_EQ(doc->ImageLayer(k)->Bitmap()->Width(), 12);
    ASSERT_EQ(doc->ImageLayer(k)->Bitmap()->Height(), 8);
  }
  // Frame 2 is the 6 x 4 picture stretched by 2: pixel (11, 7) comes from (5, 3).
  EXPECT_EQ(doc->ImageLayer(1)->Bitmap()->Bits()[7 * 12 + 11], Pixel(5, 3));
  // Frames 1 and 3 already have the right size, so their pixels must stay in place.
  EXPECT_EQ(doc->ImageLayer(0)->Bitmap()->Bits()[7 * 12 + 11], Pixel(11, 7));
  EXPECT_EQ(doc->ImageLayer(2)->Bitmap()->Bits()[3 * 12 + 9], Pixel(9, 3));
  EXPECT_EQ(doc->ColorLabel->text().toStdString(), "16M Colors");
  EXPECT_EQ(doc->SizeLabel->text().toStdString(), "12 x 8");
  ExpectSideLabelsEightyOneWide(*doc);
  // The window is not fitted to the 12 x 8 frames: it keeps the default size of a new window.
  EXPECT_EQ(doc->size(), QSize(594, 435));
  // The folder of the chosen pictures is remembered.
  EXPECT_EQ(form->ImageDir, env.Root());
  // The document took number 1 for its title, and the counter has moved past it.
  EXPECT_EQ(form->UntitledCount, 2);
}

// The new animation's rulers take the picture's resolution, but never less than 75 DPI.
TEST_F(Conversion, TheNewAnimationsRulersTakeThePicturesDpiFrom75Up) {
  // 74 lies just below the limit and is raised, 75 is the limit itself, and 150 passes through.
  // BMP stores resolution in pixels per metre, so 150 DPI is about 5905.5 and has to come back as
  // a whole 150.
  for (const auto& [dpi, ruler] : {std::pair{74, 75}, std::pair{75, 75}, std::pair{150, 150}}) {
    SCOPED_TRACE(dpi);
    chosen = {Picture("dpi" + std::to_string(dpi) + ".bmp", 12, 8, dpi)};
    form->Newanimationfromimage1Click();
    const auto docs = Documents();
    ASSERT_FALSE(docs.empty());
    EXPECT_EQ(docs.back()->RsRuler1->DPI(), ruler);
    EXPECT_EQ(docs.back()->RsRuler2->DPI(), ruler);
  }
}

TEST_F(Conversion, ResizedCopiesByUnit) {
  struct Case {
    int32_t unit;
    double value;
    int32_t dpi;
    int32_t width;
  };
  // Centimetres convert with 2.54: 5 cm at 96 DPI are trunc(188.98) pixels.
  for (const Case c : {Case{suPercent, 50, 96, 20}, Case{suCentimeters, 5, 96, 188}, Case{suInches, 2, 72, 144},
                       Case{suPixels, 33, 96, 33}, Case{suPercent, 0, 96, 1}}) {
    SCOPED_TRACE(c.unit);
    const std::string file = Picture("r" + std::to_string(c.unit) + ".bmp", 40, 20, c.dpi);
    chosen = {file};
    fill = [&](TEnlargeForm& f) {
      EXPECT_EQ(f.windowTitle().toStdString(), "Resize Image");
      EXPECT_EQ(f.DpiX, c.dpi);
      // The unit is chosen before the value because it decides which boxes count: the decimal ones
      // for inches and centimetres, the whole-number ones for percent and pixels.
      f.ComboBox2->setCurrentIndex(c.unit);
      if (c.unit == suInches || c.unit == suCentimeters) {
        f.SpinFloatEdit1->setValue(c.value);
        f.SpinFloatEdit2->setValue(c.value);
      } else {
        // Without the lower minimum the spin box would lift the 0 % case before the command saw
        // it.
        f.SpinEdit1->setMinimum(0);
        f.SpinEdit1->setValue(int(c.value));
        if (c.unit == suPixels) f.SpinEdit2->setValue(int(c.value));
      }
    };
    // Documents of earlier cases stay open, so the new one is found by the growth of the list.
    const size_t before = Documents().size();
    form->OpenImageafterResizing1Click();
    const auto docs = Documents();
    ASSERT_EQ(docs.size(), before + 1);
    const TBitmap32* b = docs.back()->ImageLayer(0)->Bitmap();
    EXPECT_EQ(b->Width(), c.width);
    const std::string work = docs.back()->windowTitle().toStdString();
    EXPECT_EQ(fs::path(work).filename().string(), "r" + std::to_string(c.unit) + " 1.bmp");
    // The title is a path for the copy, but the command writes no file there, and the path stays
    // out of the recent files.
    EXPECT_FALSE(fs::exists(work));
    EXPECT_TRUE(std::find(form->RecentFiles.begin(), form->RecentFiles.end(), work) == form->RecentFiles.end());
  }
  // 50 %: the 40 x 20 picture at half size, nearest pixel.
}

TEST_F(Conversion, ResizedCopiesOfEveryGifFrameAndOnlyWholeExtensionsHavePages) {
  std::vector<TRawImage> frames(3);
  std::vector<TImagePackParams> params(3);
  for (int32_t f = 0; f < 3; ++f) {
    frames[size_t(f)].Width = 10, frames[size_t(f)].Height = 6;
    // The middle frame has its own colour, so the check on docs[1] shows that pages open in frame
    // order.
    for (int32_t i = 0; i < 60; ++i) frames[size_t(f)].Pixels.push_back(f == 1 ? 0xFF2040C0u : 0xFFE0A010u);
    params[size_t(f)].GifDelayCs = 10;
  }
  const std::string gif = env / "anim.gif";
  WriteGifAnimation(gif, frames, params);
  chosen = {gif};
  fill = [](TEnlargeForm& f) {
    f.ComboBox2->setCurrentIndex(suPercent);
    // Only the first box is set, yet the height is halved too: 10 x 6 becomes 5 x 3.
    f.SpinEdit1->setValue(50);
  };
  form->OpenImageafterResizing1Click();
  auto docs = Documents();
  ASSERT_EQ(docs.size(), 3u);
  for (int32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(fs::path(docs[size_t(k)]->windowTitle().toStdString()).filename().string(),
              "anim " + std::to_string(k + 1) + ".bmp");
    EXPECT_EQ(docs[size_t(k)]->ImageLayer(0)->Bitmap()->Width(), 5);
    EXPECT_EQ(docs[size_t(k)]->ImageLayer(0)->Bitmap()->Height(), 3);
  }
  EXPECT_EQ(docs[1]->ImageLayer(0)->Bitmap()->Bits()[0] & 0xFFFFFFu, 0x2040C0u);
  // The extension has to match as a whole. ".TI" and ".IF" are pieces of valid extensions, and
  // they, the empty text and a lone dot must all be refused.
  for (const auto& [ext, pages] : {std::pair{".GIF", true}, std::pair{".TIF", true}, std::pair{".TIFF", true},
                                   std::pair{".AVI", true}, std::pair{"", false}, std::pair{".", false},
                                   std::pair{".TI", false}, std::pair{".IF", false}, std::pair{".BMP", false}})
    EXPECT_EQ(HasPages(ext), pages) << ext;
}

TEST_F(Conversion, TheSelectorResizesEveryChosenFileInTurn) {
  const std::string a = Picture("a.png", 10, 4), b = Picture("b.png", 20, 8);
  form->UseMVStyle = true;
  form->OpenSelector = [&](TOpenRequest& r) {
    EXPECT_TRUE(r.MultiSelect);
    // The selector hands over its choice as one string with a bar after each path, where the
    // picture dialog fills a list.
    r.FileName = a + "|" + b + "|";
    return true;
  };
  fill = [](TEnlargeForm& f) {
    f.ComboBox2->setCurrentIndex(suPercent);
    f.SpinEdit1->setValue(50);
  };
  form->OpenImageafterResizing1Click();
  const auto docs = Documents();
  ASSERT_EQ(docs.size(), 2u);
  // Each one-page file is named by the number of documents the command has opened so far.
  EXPECT_EQ(fs::path(docs[0]->windowTitle().toStdString()).filename().string(), "a 1.bmp");
  EXPECT_EQ(fs::path(docs[1]->windowTitle().toStdString()).filename().string(), "b 2.bmp");
  EXPECT_EQ(docs[0]->ImageLayer(0)->Bitmap()->Width(), 5);
  EXPECT_EQ(docs[1]->ImageLayer(0)->Bitmap()->Width(), 10);
  // Nearest pixel by pixel centres: (1, 0) of the half-size copy comes from (3, 1).
  EXPECT_EQ(docs[1]->ImageLayer(0)->Bitmap()->Bits()[1] & 0xFFFFFFu, Pixel(3, 1) & 0xFFFFFFu);
  // The size is asked for once per file, not once for the whole choice.
  EXPECT_EQ(dialogs, 2);
}

// The names of the resized pages: through the selector a file without pages is named by the
// documents opened before it, one with pages (a single-frame GIF as well) "_Resized"; through the
// picture dialog a file of fewer than two pages is page " 1".
TEST_F(Conversion, ResizedPageNamesByPageCountAndChooser) {
  // Writes a GIF of `count` equal 4 x 2 frames; only the number of pages matters for the names.
  const auto gif = [&](const std::string& name, int32_t count) {
    std::vector<TRawImage> frames(static_cast<size_t>(count));
    std::vector<TImagePackParams> params(static_cast<size_t>(count));
    for (TRawImage& f : frames) {
      f.Width = 4, f.Height = 2;
      f.Pixels.assign(8, 0xFF2040C0u);
    }
    const std::string path = env / name;
    WriteGifAnimation(path, frames, params);
    return path;
  };
  const std::string one = gif("one.gif", 1), two = gif("two.gif", 2), png = Picture("flat.png", 4, 2);
  struct Case {
    bool selector;
    std::vector<std::string> files, titles;
  };
  const Case cases[] = {
      {true, {one, png}, {"one_Resized.bmp", "flat 2.bmp"}},
      {true, {two}, {"two_Resized.bmp", "two_Resized.bmp"}},
      {false, {one}, {"one 1.bmp"}},
      {false, {two}, {"two 1.bmp", "two 2.bmp"}},
  };
  // In the first case one.gif opens one document, so flat.png, which has no pages, is the second
  // and gets the number 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.front() + (c.selector ? " (selector)" : ""));
    const size_t before = Documents().size();
    form->UseMVStyle = c.selector;
    std::string joined;
    for (const std::string& f : c.files) joined += f + "|";
    form->OpenSelector = [&](TOpenRequest& r) {
      r.FileName = joined;
      return true;
    };
    // The picture dialog gets just the first file, so the cases without the selector list a single
    // one.
    chosen = {c.files.front()};
    // The dialog's own values are accepted, as the sizes play no part here.
    fill = nullptr;
    form->OpenImageafterResizing1Click();
    std::vector<std::string> titles;
    const auto docs = Documents();
    // Skips the documents that earlier cases left open.
    for (size_t i = before; i < docs.size(); ++i)
      titles.push_back(fs::path(docs[i]->windowTitle().toStdString()).filename().string());
    EXPECT_EQ(titles, c.titles);
  }
}

// A copy larger than the editor opens (or than memory holds) is refused with the size alert before
// anything is drawn, and the next chosen file is still resized. Drawing it first could end the
// program for want of memory.
TEST_F(Conversion, AResizedCopyTooLargeToOpenIsRefusedAndTheNextFileGoesOn) {
  const std::string a = Picture("big.png", 40, 20), b = Picture("small.png", 20, 8);
  form->UseMVStyle = true;
  form->OpenSelector = [&](TOpenRequest& r) {
    r.FileName = a + "|" + b + "|";
    return true;
  };
  struct Case {
    int32_t unit, value;
  };
  // 40 x 20 pixels at 2 000 000 % is 800 000 x 400 000; in pixels the largest the boxes take.
  for (const Case c : {Case{suPercent, 2000000}, Case{suPixels, INT32_MAX}}) {
    SCOPED_TRACE(c.unit);
    // Emptied for each case, so exactly one alert can be expected per run.
    prompts.Records.clear();
    const size_t before = Documents().size();
    int32_t shown = 0;
    fill = [&](TEnlargeForm& f) {
      f.ComboBox2->setCurrentIndex(c.unit);
      // The first dialog belongs to big.png and gets the huge size; the second, for small.png,
      // gets 50 %, so 20 pixels become 10.
      if (shown++ == 0) {
        f.SpinEdit1->setValue(c.value);
        f.SpinEdit2->setValue(c.value);
      } else {
        f.ComboBox2->setCurrentIndex(suPercent);
        f.SpinEdit1->setValue(50);
      }
    };
    form->OpenImageafterResizing1Click();
    const auto docs = Documents();
    ASSERT_EQ(docs.size(), before + 1);
    EXPECT_EQ(docs.back()->ImageLayer(0)->Bitmap()->Width(), 10);
    // One alert for the refused copy and none for the file after it.
    ASSERT_EQ(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Caption, "Error");
    EXPECT_NE(prompts.Records[0].Text.find("too large to fit in available memory"), std::string::npos);
    EXPECT_NE(prompts.Records[0].Text.find("\"Open Image after Resizing\""), std::string::npos);
  }
}

TEST_F(Conversion, AMissingFileToResizeIsReported) {
  // An absent file raises an alert that names its full path, and no document opens.
  chosen = {env / "gone.png"};
  form->OpenImageafterResizing1Click();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error");
  EXPECT_EQ(prompts.Records[0].Text, "Unable to open file " + env / "gone.png");
  EXPECT_TRUE(Documents().empty());
}

}  // namespace
}  // namespace brm
