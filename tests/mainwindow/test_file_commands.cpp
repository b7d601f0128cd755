// The File menu's save commands on the main window: Save through the opener's document, the
// menu's enabled states, and the file operation.
#include <gtest/gtest.h>

#include <QToolBar>

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "codecs/color_quantize.h"
#include "codecs/gif_image.h"
#include "codecs/picture_io.h"
#include "commands/file_menu.h"
#include "document/child_form.h"
#include "document/document_saving.h"
#include "files/browsers/selector_dialog.h"
#include "files/browsers/skinned_dialogs.h"
#include "files/image_pack.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "platform/alerts.h"
#include "raster/bitmap_layer.h"
#include "shared/controls/ruler.h"

namespace brm {
namespace {

namespace fs = std::filesystem;
using test::TMainWindowEnv;

std::vector<uint8_t> Bytes(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct FileCommands : ::testing::Test {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  std::unique_ptr<TMainForm> form;
  void SetUp() override {
    form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, TMainFormParts{});
    form->SavePrompt = false;
    form->SaveBackUp = false;
  }
  // The document the opener makes of `path`, made the active one; nullptr when none was made.
  TChildForm* OpenActive(const std::string& path) {
    form->OpenImageFile(path);
    TChildForm* doc = form->NewDocument;
    if (doc) form->MDIClient->setActiveSubWindow(doc);
    return doc;
  }
  // The resolution a written file reads back with.
  static void ExpectResolution(const std::string& path, int32_t dpiX, int32_t dpiY) {
    TImagePackParams back;
    ReadImageParams(path, back);
    EXPECT_EQ(back.DpiX, dpiX) << path;
    EXPECT_EQ(back.DpiY, dpiY) << path;
  }
  // A 6 x 4 PNG whose pixels differ in every channel.
  std::string Picture(const std::string& name) {
    TRawImage raw;
    raw.Width = 6, raw.Height = 4;
    for (int32_t i = 0; i < 24; ++i)
      raw.Pixels.push_back(0xFF000000u | uint32_t(i * 10) << 16 | uint32_t(250 - i * 7) << 8 | uint32_t(i * 3 + 1));
    const std::string path = env / name;
    WriteImageFile(path, raw, TImagePackParams{});
    return path;
  }
};

TEST_F(FileCommands, SaveWritesThePaintedPixelOnlyAndClearsModified) {
  const std::string path = Picture("photo.png");
  TChildForm* doc = OpenActive(path);
  ASSERT_NE(doc, nullptr);
  doc->ActiveLayer->Bitmap()->SetPixel(2, 1, 0xFF0A0B0Cu);
  doc->Modified = true;
  const TRawImage before = LoadPictureFile(path);
  form->UpdateCommandStates();  // the document changed: Save is offered
  form->Save1->trigger();
  EXPECT_FALSE(doc->Modified);
  const TRawImage after = LoadPictureFile(path);
  ASSERT_EQ(after.Pixels.size(), before.Pixels.size());
  for (size_t i = 0; i < after.Pixels.size(); ++i) {
    if (i == 1 * 6 + 2) {
      EXPECT_EQ(after.Pixels[i] & 0xFFFFFFu, 0x0A0B0Cu);
    } else {
      EXPECT_EQ(after.Pixels[i] & 0xFFFFFFu, before.Pixels[i] & 0xFFFFFFu) << i;
    }
  }
  EXPECT_EQ(form->RecentFiles.front(), path);
}

// A PNG with a transparent background opens as it looks on the paper (white): not with the black
// kept under its transparent pixels, and its half-transparent edge is blended, not made solid.
// Saved again, the file holds what was shown.
TEST_F(FileCommands, ATransparentPngOpensOnThePaperColourAndSavesSo) {
  TRawImage raw;
  raw.Width = 2, raw.Height = 2;
  raw.Pixels = {0x00000000u, 0x80FF0000u, 0xFF0000FFu, 0x00000000u};
  TImagePackParams rgba;
  rgba.BitsPerSample = 8;
  rgba.SamplesPerPixel = 4;
  const std::string path = env / "logo.png";
  WriteImageFile(path, raw, rgba);
  TChildForm* doc = OpenActive(path);
  ASSERT_NE(doc, nullptr);
  const TBitmap32& layer = *doc->ActiveLayer->Bitmap();
  const std::vector<uint32_t> shown = {0xFFFFFFFFu, 0xFFFF7F7Fu, 0xFF0000FFu, 0xFFFFFFFFu};
  EXPECT_EQ(std::vector<uint32_t>(layer.Bits(), layer.Bits() + 4), shown);
  doc->Modified = true;
  form->UpdateCommandStates();
  form->Save1->trigger();
  const TRawImage saved = LoadPictureFile(path);
  ASSERT_EQ(saved.Pixels.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(saved.Pixels[i] | 0xFF000000u, shown[i]) << i;
}

// The tool bar's Save button, between Open and Export: offered only while the active document has
// unsaved changes, and it saves in place as File > Save does.
TEST_F(FileCommands, TheToolBarsSaveButtonSavesAChangedDocument) {
  ASSERT_NE(form->ToolButton3, nullptr);
  const QList<QAction*> bar = form->ToolBar1->actions();
  const auto at = [&](QAction* a) { return bar.indexOf(a); };
  EXPECT_EQ(at(form->ToolButton3), at(form->ToolButton2) + 1);
  EXPECT_EQ(at(form->ToolButton4), at(form->ToolButton3) + 1);
  EXPECT_EQ(form->ToolButton3->text(), "Save");
  EXPECT_EQ(form->ToolButton3->toolTip(), "Save existing image");
  form->UpdateCommandStates();
  EXPECT_FALSE(form->ToolButton3->isEnabled());  // no document
  const std::string path = Picture("button.png");
  TChildForm* doc = OpenActive(path);
  ASSERT_NE(doc, nullptr);
  form->UpdateCommandStates();
  EXPECT_FALSE(form->ToolButton3->isEnabled());  // opened, unchanged
  doc->ActiveLayer->Bitmap()->SetPixel(4, 2, 0xFF102030u);
  doc->Modified = true;
  form->UpdateCommandStates();
  ASSERT_TRUE(form->ToolButton3->isEnabled());
  form->ToolButton3->trigger();
  EXPECT_FALSE(doc->Modified);
  EXPECT_EQ(LoadPictureFile(path).Pixels[2 * 6 + 4] & 0xFFFFFFu, 0x102030u);
  form->UpdateCommandStates();
  EXPECT_FALSE(form->ToolButton3->isEnabled());
}

// A picture's resolution survives opening and saving in every format that stores one: the rulers
// take it from the file and Save writes it back (300 and 150 dots per inch across and down).
TEST_F(FileCommands, SaveKeepsTheResolutionThePictureWasOpenedWith) {
  for (const char* ext : {"png", "bmp", "jpg", "tif", "pcx"}) {
    SCOPED_TRACE(ext);
    TRawImage raw;
    raw.Width = 6, raw.Height = 4;
    raw.Pixels.assign(24, 0xFF336699u);
    TImagePackParams params;
    params.DpiX = 300, params.DpiY = 150;
    const std::string path = env / (std::string("printed.") + ext);
    WriteImageFile(path, raw, params);
    TChildForm* doc = OpenActive(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->RsRuler1->DPI(), 300);
    EXPECT_EQ(doc->RsRuler2->DPI(), 150);
    doc->ActiveLayer->Bitmap()->SetPixel(1, 1, 0xFF0A0B0Cu);
    doc->Modified = true;
    form->UpdateCommandStates();
    form->Save1->trigger();
    EXPECT_FALSE(doc->Modified);
    ExpectResolution(path, 300, 150);
    form->MDIClient->closeAllSubWindows();
  }
}

// Saving as PNG asks whether the paper colour (white) becomes transparent, unless Save As's
// options already asked for it. Yes writes the paper-coloured pixels with alpha 0 and every other
// pixel opaque: a true-colour picture with an alpha channel, a 256-colour one paletted with its
// paper entry transparent; No writes an opaque picture. The resolution is kept either way.
TEST_F(FileCommands, SavingAsPngMakesThePaperColourTransparentWhenAsked) {
  struct Case {
    const char* name;
    bool paletted;
    bool saveAs;       // Save As to a new name with the options word's transparency bit; otherwise Save
    int answer;        // the answer to the question, when it is asked
    bool transparent;  // the file written has transparent paper
  };
  const Case cases[] = {
      {"save, yes", false, false, mrYes, true},
      {"save, no", false, false, mrNo, false},
      {"save as with the bit", false, true, mrYes, true},
      {"256 colours, yes", true, false, mrYes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRawImage raw;
    raw.Width = 4, raw.Height = 2;
    raw.Pixels = {0xFFFFFFFFu, 0xFF102030u, 0xFFFFFFFEu, 0xFFFFFFFFu,
                  0xFF808080u, 0xFFFFFFFFu, 0xFFC04000u, 0xFF000000u};
    TImagePackParams params;
    params.DpiX = 300, params.DpiY = 150;
    if (c.paletted) {
      params.BitsPerSample = 8, params.SamplesPerPixel = 1;
      params.Palette = {0xFF000000u, 0xFF102030u, 0xFF808080u, 0xFFC04000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    }
    const std::string opened = env / "clear.png", path = c.saveAs ? env / "copy.png" : opened;
    WriteImageFile(opened, raw, params);
    TChildForm* doc = OpenActive(opened);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->ColorLabelTag < 4, c.paletted);
    doc->Modified = true;
    form->UpdateCommandStates();
    prompts.Records.clear();
    prompts.DefaultQuestionAnswer = c.answer;
    if (c.saveAs) {
      form->SaveDialog = [&](TSaveRequest& r) {
        r.FileName = path;
        r.Options = 0x10000000u | 0x40u | (2u << 1);
        return true;
      };
      form->ToolButton4Click();
    } else {
      form->Save1->trigger();
    }
    EXPECT_FALSE(doc->Modified);
    size_t asked = 0;
    for (const auto& r : prompts.Records)
      if (r.Caption == "PNG Format") {
        ++asked;
        EXPECT_EQ(r.Text,
                  "Do you wish to save this file as a transparent PNG?\rNOTE: The Paper color will be used as the "
                  "transparent color.");
      }
    EXPECT_EQ(asked, c.saveAs ? 0u : 1u);
    const std::vector<uint8_t> file = Bytes(path);
    ASSERT_GT(file.size(), 26u);
    EXPECT_EQ(file[25], c.paletted ? 3 : c.transparent ? 6 : 2) << "colour type";
    const TRawImage saved = LoadPictureFile(path);
    ASSERT_EQ(saved.Pixels.size(), raw.Pixels.size());
    for (size_t i = 0; i < raw.Pixels.size(); ++i) {
      const bool paper = raw.Pixels[i] == 0xFFFFFFFFu;
      EXPECT_EQ(saved.Pixels[i] >> 24, c.transparent && paper ? 0u : 255u) << i;
      if (!paper) {
        EXPECT_EQ(saved.Pixels[i] & 0xFFFFFFu, raw.Pixels[i] & 0xFFFFFFu) << i;
      }
    }
    ExpectResolution(path, 300, 150);
    form->MDIClient->closeAllSubWindows();
  }
}

// The save selector's options page reaches the file written by Save As: the JPEG quality and
// progressive flag chosen there, and its "Make Image Transparent" box for a PNG (no question then).
TEST_F(FileCommands, SaveAsWritesTheSaveSelectorsFormatOptions) {
  struct Case {
    const char* name;
    std::function<void(TSaveSelectorDialog&)> choose;
    std::function<void(const std::vector<uint8_t>&)> check;
  };
  // The JPEG's markers up to its scan: whether a progressive frame header is there, and the
  // first entry of the first quantisation table (the standard luminance table's 16, scaled by
  // the quality: 5000 / 20 % at quality 20 gives 40).
  auto jpegFacts = [](const std::vector<uint8_t>& f, bool& progressive, int& firstQuant) {
    progressive = false, firstQuant = -1;
    for (size_t i = 2; i + 5 < f.size() && f[i] == 0xFF;) {
      const uint8_t marker = f[i + 1];
      if (marker == 0xC2) progressive = true;
      if (marker == 0xDB && firstQuant < 0) firstQuant = f[i + 5];
      if (marker == 0xDA) break;
      i += 2 + size_t(f[i + 2] << 8 | f[i + 3]);
    }
  };
  const Case cases[] = {
      {"q.jpg",
       [](TSaveSelectorDialog& s) {
         s.SpinEdit2->setValue(20);
         s.CheckBox3->setChecked(true);
       },
       [&](const std::vector<uint8_t>& f) {
         bool progressive = false;
         int quant = -1;
         jpegFacts(f, progressive, quant);
         EXPECT_TRUE(progressive);
         EXPECT_EQ(quant, 40);
       }},
      {"t.png", [](TSaveSelectorDialog& s) { s.spSkinCheckRadioBox1->setChecked(true); },
       [](const std::vector<uint8_t>& f) {
         ASSERT_GT(f.size(), 26u);
         EXPECT_EQ(f[25], 6) << "colour type: RGB with alpha";
       }},
  };
  form->UseMVStyle = true;
  form->JPegQuality = 90;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TChildForm* doc = OpenActive(Picture("photo.png"));
    ASSERT_NE(doc, nullptr);
    prompts.Records.clear();
    bool shown = false;
    QTimer::singleShot(0, [&] {
      auto* selector = dynamic_cast<TSaveSelectorDialog*>(QApplication::activeModalWidget());
      if (!selector) return;
      shown = true;
      selector->FName->setText(c.name);
      c.choose(*selector);
      selector->done(mrOk);
    });
    form->ToolButton4Click();
    ASSERT_TRUE(shown) << "no save selector came up";
    EXPECT_TRUE(prompts.Texts(TPromptKind::Question).empty());
    c.check(Bytes(env / c.name));
    delete doc;
  }
}

// An animated GIF opened and saved again keeps the delay of every frame whose delay was not
// changed, also delays that sixtieths of a second cannot hold (4, 6 and 9 hundredths); a frame
// given a new delay is written with that one.
TEST_F(FileCommands, AnAnimatedGifSavedAgainKeepsItsFrameDelays) {
  const std::vector<int32_t> delays = {4, 6, 9, 10, 0};
  TGifFile gif;
  gif.ScreenWidth = 3, gif.ScreenHeight = 2;
  gif.GlobalPalette = {0xFF102030u, 0xFFC0A080u, 0xFF33AA55u, 0xFFEE1177u};
  for (size_t i = 0; i < delays.size(); ++i) {
    TGifFrame f;
    f.Width = 3, f.Height = 2;
    f.Indexes.assign(6, uint8_t(i % 4));
    f.Palette = gif.GlobalPalette;
    f.DelayCs = delays[i];
    gif.Frames.push_back(f);
  }
  const std::string path = env / "timed.gif";
  const std::vector<uint8_t> bytes = EncodeGif(gif);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  TChildForm* doc = OpenActive(path);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->ImageLayerCount(), int32_t(delays.size()));
  doc->ImageLayer(3)->FrameDelay = 30;  // half a second
  doc->Modified = true;
  form->UpdateCommandStates();
  form->Save1->trigger();
  EXPECT_FALSE(doc->Modified);
  const std::vector<uint8_t> saved = Bytes(path);
  const TGifFile back = ReadGif(saved.data(), saved.size());
  std::vector<int32_t> got;
  for (const TGifFrame& f : back.Frames) got.push_back(f.DelayCs);
  EXPECT_EQ(got, (std::vector<int32_t>{4, 6, 9, 50, 0}));
}

// File > Save over a file whose owner may not write it asks first, as root too; No keeps it.
TEST_F(FileCommands, SaveOverAReadOnlyFileAsksAndNoKeepsIt) {
  const std::string path = Picture("locked.png");
  TChildForm* doc = OpenActive(path);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const std::vector<uint8_t> before = Bytes(path);
  doc->ActiveLayer->Bitmap()->SetPixel(2, 1, 0xFF0A0B0Cu);
  doc->Modified = true;
  prompts.Answers.push_back(mrNo);
  form->UpdateCommandStates();  // the document changed: Save is offered
  form->Save1->trigger();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Warning");
  EXPECT_EQ(prompts.Records[0].Text.rfind("Brightmere has determined that the file is set to Read Only and\r", 0), 0u);
  EXPECT_EQ(Bytes(path), before);
  EXPECT_TRUE(doc->Modified);
}

// A 256-colour picture (a photograph dithered to a fixed palette) with one antialiased stroke
// painted on it, saved through File > Save: the file still uses about as many colours, the
// pixels away from the stroke keep their colours, and the whole stays close to what was painted.
TEST_F(FileCommands, SavingAStrokeOnA256ColourPictureKeepsItsColours) {
  const TRawImage photo = LoadPictureFile(std::string(BRM_TESTDATA) + "/images/tiff/hopper_lzw.tif");
  ASSERT_EQ(photo.Width, 128);
  std::vector<uint32_t> palette;
  for (uint32_t r = 0; r < 6; ++r)
    for (uint32_t g = 0; g < 7; ++g)
      for (uint32_t b = 0; b < 6; ++b) palette.push_back(0xFF000000u | (r * 51) << 16 | (g * 255 / 6) << 8 | (b * 51));
  for (uint32_t v : {32u, 96u, 160u, 224u}) palette.push_back(0xFF000000u | v * 0x010101u);
  const TReducedImage reduced = ReduceToPalette(photo.Pixels.data(), photo.Width, photo.Height, palette, rfFloyd);
  TRawImage indexed = photo;
  const std::vector<uint32_t> expanded = ExpandReduced(reduced);
  std::copy(expanded.begin(), expanded.end(), indexed.Pixels.begin());
  TImagePackParams p;
  p.BitsPerSample = 8;
  p.SamplesPerPixel = 1;
  p.Palette = palette;
  const std::string path = env / "dithered.png";
  WriteImageFile(path, indexed, p);

  TChildForm* doc = OpenActive(path);
  ASSERT_NE(doc, nullptr);
  // The stroke: black, 3 pixels wide with a soft edge, from (10, 20) to (110, 90).
  TBitmap32& layer = *doc->ActiveLayer->Bitmap();
  std::vector<double> distance(size_t(layer.Width()) * size_t(layer.Height()));
  for (int32_t y = 0; y < layer.Height(); ++y)
    for (int32_t x = 0; x < layer.Width(); ++x) {
      const double dx = 100, dy = 70, t = std::clamp(((x - 10) * dx + (y - 20) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      const double d = std::hypot(x - (10 + t * dx), y - (20 + t * dy));
      distance[size_t(y * layer.Width() + x)] = d;
      const double cover = std::clamp(2.5 - d, 0.0, 1.0);
      if (cover <= 0) continue;
      const uint32_t c = layer.GetPixel(x, y);
      auto mix = [&](int shift) { return uint32_t(std::lround(double(c >> shift & 255) * (1 - cover))) << shift; };
      layer.SetPixel(x, y, 0xFF000000u | mix(16) | mix(8) | mix(0));
    }
  doc->Modified = true;
  form->UpdateCommandStates();  // the document changed: Save is offered
  form->Save1->trigger();
  ASSERT_FALSE(doc->Modified);

  const std::vector<uint8_t> file = Bytes(path);
  ASSERT_GT(file.size(), 26u);
  EXPECT_EQ(file[24], 8) << "bit depth";
  EXPECT_EQ(file[25], 3) << "a paletted PNG";
  const TRawImage saved = LoadPictureFile(path);
  ASSERT_EQ(saved.Pixels.size(), distance.size());
  std::set<uint32_t> colours;
  double squared = 0;
  int32_t changedAway = 0, away = 0;
  for (int32_t y = 0; y < layer.Height(); ++y)
    for (int32_t x = 0; x < layer.Width(); ++x) {
      const size_t i = size_t(y * layer.Width() + x);
      const uint32_t want = layer.GetPixel(x, y), got = saved.Pixels[i];
      colours.insert(got & 0xFFFFFFu);
      for (int shift : {16, 8, 0}) {
        const double e = double(want >> shift & 255) - double(got >> shift & 255);
        squared += e * e;
      }
      if (distance[i] > 4) {
        ++away;
        changedAway += (want & 0xFFFFFFu) != (got & 0xFFFFFFu);
      }
    }
  const double psnr = 10 * std::log10(255.0 * 255.0 / (squared / (3.0 * double(saved.Pixels.size()))));
  EXPECT_GE(colours.size(), 240u);
  EXPECT_GE(psnr, 45.0);
  EXPECT_LE(changedAway, away / 200) << "of " << away << " pixels away from the stroke";
}

// File > Exit with a modified document runs the document's close query: Cancel keeps the
// program running, No quits without saving, Yes saves and quits; a failed save keeps it running.
TEST_F(FileCommands, ExitAsksForEveryModifiedDocument) {
  struct Case {
    int answer;
    bool locked;  // the file may not be written: the save fails
    bool quits;
    bool saved;
  } cases[] = {{mrCancel, false, false, false},
               {mrNo, false, true, false},
               {mrYes, false, true, true},
               {mrYes, true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    SetUp();
    const std::string path = Picture("exit.png");
    form->OpenImageFile(path);
    TChildForm* doc = form->NewDocument;
    ASSERT_NE(doc, nullptr);
    form->show();
    form->MDIClient->setActiveSubWindow(doc);
    if (c.locked) {
      ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    }
    const std::vector<uint8_t> before = Bytes(path);
    doc->ActiveLayer->Bitmap()->SetPixel(2, 1, 0xFF0A0B0Cu);
    doc->Modified = true;
    bool closed = false;
    QObject::connect(form.get(), &TMainForm::Closed, [&] { closed = true; });
    prompts.Records.clear();
    prompts.Answers = {c.answer, mrNo};  // a locked file asks whether to write it anyway: No
    form->Exit1->trigger();
    ASSERT_GE(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Caption, "Save Image");
    EXPECT_NE(prompts.Records[0].Text.find("has been modified. Do you want to save the changes?"), std::string::npos);
    EXPECT_EQ(closed, c.quits);
    EXPECT_EQ(form->isVisible(), !c.quits);
    EXPECT_EQ(Bytes(path) != before, c.saved);
    chmod(path.c_str(), 0644);
    form.reset();
  }
}

TEST_F(FileCommands, SaveAsThroughTheDialogRenamesTheDocument) {
  form->OpenImageFile(Picture("photo.png"));
  TChildForm* doc = form->NewDocument;
  ASSERT_NE(doc, nullptr);
  form->MDIClient->setActiveSubWindow(doc);
  std::vector<std::string> titles;
  form->SaveDialog = [&](TSaveRequest& r) {
    titles.push_back(r.Title + "|" + r.InitialDir + "|" + r.FileName);
    r.FileName = env / "copy.bmp";
    return true;
  };
  form->ToolButton4Click();
  ASSERT_EQ(titles.size(), 1u);
  // No save folder chosen yet: the dialog starts beside the picture, not in the program's folder.
  EXPECT_EQ(titles[0], "Save Image|" + env.Root() + "|photo.png");
  EXPECT_EQ(LoadPictureFile(env / "copy.bmp").Width, 6);
  EXPECT_EQ(doc->windowTitle().toStdString(), env / "copy.bmp");
  EXPECT_EQ(form->SaveImageDir, env.Root());
}

// Save As through the real dialogs, as the main window's UseMVStyle chooses them: the picture
// dialog or the program's own save selector, each listing the formats the editor writes; the name
// typed there is written in the format of its extension and becomes the document's.
TEST_F(FileCommands, SaveAsOffersTheFormatsInEitherDialogAndWritesTheTypedName) {
  struct Case {
    bool selector;
    const char* name;
  };
  for (const Case c : {Case{false, "copy.jpg"}, Case{true, "copy.gif"}}) {
    SCOPED_TRACE(c.name);
    form->UseMVStyle = c.selector;
    form->OpenImageFile(Picture("photo.png"));
    TChildForm* doc = form->NewDocument;
    ASSERT_NE(doc, nullptr);
    form->MDIClient->setActiveSubWindow(doc);
    std::vector<std::string> types;
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* dialog = dynamic_cast<TspOpenDlgForm*>(modal)) {
        for (int i = 0; i < dialog->FilterCombo->count(); ++i)
          types.push_back(dialog->FilterCombo->itemText(i).toStdString());
        dialog->NameEdit->setText(QString::fromStdString(env / c.name));
        dialog->OkButton->click();
      } else if (auto* selector = dynamic_cast<TSaveSelectorDialog*>(modal)) {
        for (int i = 0; i < selector->FilterList->count(); ++i)
          types.push_back(selector->FilterList->itemText(i).toStdString());
        selector->FName->setText(c.name);
        selector->done(mrOk);
      } else if (modal) {
        ADD_FAILURE() << "another dialog: " << modal->metaObject()->className();
        modal->close();
      }
    });
    form->ToolButton4Click();
    ASSERT_FALSE(types.empty()) << "no save dialog came up";
    EXPECT_EQ(types.front(), c.selector ? "Image files" : "Brightmere files");
    EXPECT_NE(std::find(types.begin(), types.end(), "BitMap File (JPG)"), types.end());
    EXPECT_NE(std::find(types.begin(), types.end(), "Brightmere Layer Files (BRML)"), types.end());
    EXPECT_EQ(types.back(), "All files (*.*)");
    const TRawImage written = LoadPictureFile(env / c.name);
    EXPECT_EQ(written.Width, 6);
    EXPECT_EQ(written.Height, 4);
    EXPECT_EQ(doc->windowTitle().toStdString(), env / c.name);
    delete doc;
  }
}

// An untitled picture saved with no save folder chosen yet, through the save selector and through
// the picture dialog's save form: each starts in the current folder (the selector's Location box,
// the dialog's list; not the program's folder), and the typed name is written there.
TEST_F(FileCommands, SaveDialogsStartInTheCurrentFolderWhenNoneIsChosen) {
  const std::string root = QDir(QString::fromStdString(env.Root())).absolutePath().toStdString();
  for (const bool selector : {true, false}) {
    SCOPED_TRACE(selector);
    const std::string name = selector ? "fresh.bmp" : "plain.bmp";
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(env.Root())));
    form->UseMVStyle = selector;
    form->SaveImageDir.clear();
    form->RunModal = [](QDialog&) { return 1; };
    form->New1->trigger();
    form->RunModal = nullptr;
    auto* doc = dynamic_cast<TChildForm*>(form->MDIClient->subWindowList().last());
    ASSERT_NE(doc, nullptr);
    form->MDIClient->setActiveSubWindow(doc);
    std::string start;
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* s = dynamic_cast<TSaveSelectorDialog*>(modal)) {
        start = s->LocationBox->text().toStdString();
        s->FName->setText(QString::fromStdString(name));
        s->done(mrOk);
      } else if (auto* d = dynamic_cast<TspOpenDlgForm*>(modal)) {
        start = d->ListedFolder();
        d->NameEdit->setText(QString::fromStdString(name));
        if (!d->OkAction()) d->reject();
      }
    });
    form->ToolButton4Click();
    QDir::setCurrent(before);
    EXPECT_EQ(start, root);
    EXPECT_TRUE(fs::exists(env / name));
    EXPECT_EQ(doc->windowTitle().toStdString(), env / name);
  }
}

TEST_F(FileCommands, FileMenuStates) {
  form->File1Click();
  EXPECT_FALSE(form->Save1->isEnabled());
  EXPECT_FALSE(form->SaveasPDFFile1->isEnabled());
  EXPECT_FALSE(form->SaveFrameAs1->isVisible());
  EXPECT_FALSE(form->SaveAs1->isEnabled());
  EXPECT_FALSE(form->Close2->isEnabled());
  EXPECT_FALSE(form->CloseAll1->isEnabled());
  form->OpenImageFile(Picture("photo.png"));
  TChildForm* doc = form->NewDocument;
  ASSERT_NE(doc, nullptr);
  form->MDIClient->setActiveSubWindow(doc);
  struct Case {
    bool modified;
    int32_t animation;
  } cases[] = {{false, 0}, {true, 0}, {true, 1}};
  for (const Case& c : cases) {
    doc->Modified = c.modified;
    doc->IsAnimation = c.animation;
    form->File1Click();
    EXPECT_EQ(form->Save1->isEnabled(), c.modified);
    EXPECT_EQ(form->SaveFrameAs1->isVisible(), c.animation > 0);
    EXPECT_TRUE(form->SaveasPDFFile1->isEnabled());
    EXPECT_TRUE(form->SaveAs1->isEnabled());
    EXPECT_TRUE(form->Close2->isEnabled());
    EXPECT_TRUE(form->CloseAll1->isEnabled());
  }
}

// Ctrl+S right after painting: the File menu was opened before the document changed (Save then
// disabled), and the shortcut still saves, because the states are brought in line before a
// shortcut fires, and again when a document becomes active or a mouse button is released in it.
TEST_F(FileCommands, ShortcutsActOnTheStateAsItIsWhenPressed) {
  const std::string path = Picture("photo.png");
  TChildForm* doc = OpenActive(path);
  ASSERT_NE(doc, nullptr);
  form->File1Click();
  ASSERT_FALSE(form->Save1->isEnabled());
  doc->Modified = true;
  QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier);
  QCoreApplication::sendEvent(doc, &shortcut);
  EXPECT_TRUE(form->Save1->isEnabled());
  form->Save1->trigger();
  EXPECT_FALSE(doc->Modified);
  EXPECT_FALSE(form->Save1->isEnabled());
  // A stroke ends with the mouse button released in the document: the states follow soon after.
  doc->Modified = true;
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(doc, &release);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->Save1->isEnabled());
  // Activation: a second document, unmodified, turns Save off; the first one back turns it on.
  form->OpenImageFile(Picture("second.png"));
  TChildForm* second = form->NewDocument;
  ASSERT_NE(second, nullptr);
  form->MDIClient->setActiveSubWindow(second);
  EXPECT_FALSE(form->Save1->isEnabled());
  form->MDIClient->setActiveSubWindow(doc);
  EXPECT_TRUE(form->Save1->isEnabled());
}

TEST_F(FileCommands, SaveWithNoDocumentDoesNothing) {
  form->Save1Click();
  form->ToolButton4Click();
  EXPECT_TRUE(prompts.Records.empty());
}

TEST_F(FileCommands, FileOperationCopiesWithoutAskingAndFailsHonestly) {
  const std::string a = env / "a.txt", b = env / "b.txt";
  { std::ofstream(a) << "new"; }
  { std::ofstream(b) << "older text"; }
  EXPECT_TRUE(FileOperation(a, b, false, foCopy));
  EXPECT_EQ(Bytes(b).size(), 3u);
  EXPECT_TRUE(prompts.Records.empty());
  EXPECT_FALSE(FileOperation(env / "missing.txt", b, false, foCopy));
  EXPECT_EQ(Bytes(b).size(), 3u);
  EXPECT_FALSE(FileOperation(a, env / "no/such/folder/c.txt", false, foCopy));
  // Delete and move ask first; No keeps the file.
  prompts.DefaultQuestionAnswer = mrNo;
  EXPECT_FALSE(FileOperation(a, "", false, foDelete));
  EXPECT_TRUE(fs::exists(a));
  EXPECT_FALSE(FileOperation(a, env / "moved.txt", false, foMove));
  EXPECT_EQ(prompts.Records.size(), 2u);
  prompts.DefaultQuestionAnswer = mrYes;
  EXPECT_TRUE(FileOperation(a, env / "moved.txt", false, foMove));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_TRUE(FileOperation(env / "moved.txt", "", false, foDelete));
  EXPECT_FALSE(fs::exists(env / "moved.txt"));
  EXPECT_FALSE(FileOperation(env / "moved.txt", "", false, foDelete));  // nothing left to delete
  EXPECT_FALSE(FileOperation(b, b, false, TFileOpKind(9)));             // no such operation
}

}  // namespace
}  // namespace brm
