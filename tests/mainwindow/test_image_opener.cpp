#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include "codecs/gif_image.h"
#include "codecs/picture_io.h"
#include "codecs/postscript_reader.h"
#include "codecs/raw_deflate.h"
#include "codecs/tiff_image.h"
#include "common/outside_tools.h"
#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/document_saving.h"
#include "document/image_opener.h"
#include "document/layer_commands.h"
#include "document/layered_file.h"
#include "files/medical/medical_header.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "palettes/layers_form.h"
#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "raster/bitmap_layer.h"
#include "raster/palette.h"
#include "shared/controls/check_box.h"
#include "shared/dialogs/media_dialog.h"
#include "shared/dialogs/progress.h"
#include "shared/settings_section.h"
#include "views/image32.h"

namespace brm {
namespace {

using test::TMainWindowEnv;

// The colours and pixels of a one-frame 4 x 2 GIF: each of four colours twice.
const std::vector<uint32_t> kFourColours = {0xFF102030u, 0xFFC0A080u, 0xFF33AA55u, 0xFFEE1177u};
const std::vector<uint8_t> kFourColourIndexes = {0, 1, 2, 3, 3, 2, 1, 0};

// That GIF, with `transparentIndex` as its transparent colour (-1: none).
std::vector<uint8_t> FourColourGif(int32_t transparentIndex) {
  TGifFile gif;
  gif.ScreenWidth = 4;
  gif.ScreenHeight = 2;
  gif.GlobalPalette = kFourColours;
  TGifFrame f;
  f.Width = 4;
  f.Height = 2;
  f.Indexes = kFourColourIndexes;
  f.Palette = kFourColours;
  f.TransparentIndex = transparentIndex;
  gif.Frames = {f};
  return EncodeGif(gif);
}

// The main window with its own opener; progress windows off, the sub-range dialog answered by
// From and To (0: left as the dialog offers).
struct OpenerTest : ::testing::Test {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  std::unique_ptr<TMainForm> form;
  int32_t subRangeAsked = 0, from = 0, to = 0;
  void SetUp() override {
    form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, TMainFormParts{});
    form->PaperColor = 0x4C5B6A;  // TColor32 0xFF6A5B4C
    form->AdjustOpener = [this](TOpenerEnvironment& e) {
      e.ShowProgressWindows = false;
      e.ShowSubRange = [this](TMediaform& dialog) {
        ++subRangeAsked;
        if (from) dialog.SpinEdit2->setValue(from);
        if (to) dialog.SpinEdit3->setValue(to);
      };
    };
  }
  std::string Path(const std::string& name) const { return env / name; }
  TChildForm* Open(const std::string& name) {
    form->OpenImageFile(Path(name));
    return form->NewDocument;
  }
  // The four-colour GIF written as `name`, opened and made the active document.
  TChildForm* OpenFourColourGif(const std::string& name, int32_t transparentIndex) {
    test::WriteFile(Path(name), FourColourGif(transparentIndex));
    TChildForm* doc = Open(name);
    if (doc) form->MDIClient->setActiveSubWindow(doc);
    return doc;
  }
};

// A GIF of n frames of 3 x 2, frame i filled with palette index i % 4 and delay 5 + i hundredths.
std::vector<uint8_t> GifOfFrames(int32_t n) {
  TGifFile gif;
  gif.ScreenWidth = 3;
  gif.ScreenHeight = 2;
  gif.GlobalPalette = {0xFF102030u, 0xFFC0A080u, 0xFF33AA55u, 0xFFEE1177u};
  for (int32_t i = 0; i < n; ++i) {
    TGifFrame f;
    f.Width = 3;
    f.Height = 2;
    f.Indexes.assign(6, uint8_t(i % 4));
    f.Palette = gif.GlobalPalette;
    f.DelayCs = 5 + i;
    gif.Frames.push_back(f);
  }
  return EncodeGif(gif);
}

TEST_F(OpenerTest, GifFramesAskForASubRangeAboveThirty) {
  struct Case {
    int32_t frames;
    bool asks;
  };
  for (const Case c : {Case{30, false}, Case{31, true}}) {
    subRangeAsked = 0;
    test::WriteFile(Path("many.gif"), GifOfFrames(c.frames));
    TChildForm* doc = Open("many.gif");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(subRangeAsked, c.asks ? 1 : 0) << c.frames;
    EXPECT_EQ(doc->ImageLayerCount(), c.frames);
    EXPECT_EQ(doc->IsAnimation, 1);
    EXPECT_FALSE(doc->IsSubRange);
    EXPECT_EQ(doc->ActiveLayer, doc->ImageLayer(0));
  }
}

TEST_F(OpenerTest, ASubRangeFromTwentyToTenLoadsFramesTenToTwenty) {
  test::WriteFile(Path("long.gif"), GifOfFrames(40));
  from = 20;
  to = 10;
  TChildForm* doc = Open("long.gif");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->ImageLayerCount(), 11);
  EXPECT_TRUE(doc->IsSubRange);
  EXPECT_EQ(doc->SubRangeFirst, 9);
  EXPECT_EQ(doc->SubRangeLast, 19);
  EXPECT_EQ(LayerDisplayName(doc->ImageLayer(0)->Name), "Frame 10");
  EXPECT_EQ(LayerDisplayName(doc->ImageLayer(10)->Name), "Frame 20");
  // Frame 10 (index 9) has palette index 1 and a delay of 14 hundredths: 8 sixtieths.
  EXPECT_EQ(doc->ImageLayer(0)->Bitmap()->GetPixel(2, 1), 0xFFC0A080u);
  EXPECT_EQ(doc->ImageLayer(0)->FrameDelay, 8);
  ASSERT_TRUE(doc->Palette);
  EXPECT_EQ(doc->Palette->palPalEntry[1], (TPaletteEntry{0xC0, 0xA0, 0x80, 0}));
  EXPECT_EQ(doc->AniPanel->SpinEdit7.Value, 8);
}

TEST_F(OpenerTest, AOneFrameGifIsAStillDocumentWithItsBackground) {
  test::WriteFile(Path("one.gif"), GifOfFrames(1));
  TChildForm* doc = Open("one.gif");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->IsAnimation, 0);
  ASSERT_EQ(doc->ImageLayerCount(), 1);
  EXPECT_EQ(LayerDisplayName(doc->ImageLayer(0)->Name), "Background");
  EXPECT_EQ(doc->ImageLayer(0)->Bitmap()->GetPixel(0, 0), 0xFF102030u);
  EXPECT_EQ(doc->ColorLabel->text().toStdString(), "16 colors");
  // A still picture: no frame strip, and the layers palette keeps its intensity bar.
  EXPECT_FALSE(doc->AniPanel->isVisibleTo(doc));
  ASSERT_NE(form->LayersForm, nullptr);
  EXPECT_TRUE(form->LayersForm->spSkinTrackEdit1->isVisibleTo(form->LayersForm));
}

// What the second frame is drawn over is decided by the first frame's disposal: kept, cleared
// to the paper, or put back as it was before the first frame (nothing: the paper).
TEST_F(OpenerTest, GifDisposalDecidesWhatShowsThroughThePaper) {
  struct Case {
    uint8_t disposal;
    uint32_t under;
  };
  for (const Case c : {Case{gdNone, 0xFFC0A080u}, Case{gdKeep, 0xFFC0A080u}, Case{gdBackground, 0xFF6A5B4Cu},
                       Case{gdPrevious, 0xFF6A5B4Cu}}) {
    SCOPED_TRACE(int(c.disposal));
    TGifFile gif;
    gif.ScreenWidth = 4;
    gif.ScreenHeight = 3;
    gif.GlobalPalette = {0xFF102030u, 0xFFC0A080u, 0xFF33AA55u, 0xFFEE1177u};
    TGifFrame first;
    first.Width = 4;
    first.Height = 3;
    first.Indexes.assign(12, 1);
    first.Palette = gif.GlobalPalette;
    first.Disposal = c.disposal;
    TGifFrame second;
    second.Left = 1;
    second.Top = 1;
    second.Width = 2;
    second.Height = 2;
    second.Indexes = {2, 3, 0, 2};
    second.TransparentIndex = 0;
    second.Palette = gif.GlobalPalette;
    gif.Frames = {first, second};
    test::WriteFile(Path("two.gif"), EncodeGif(gif));
    TChildForm* doc = Open("two.gif");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->ImageLayerCount(), 2);
    EXPECT_EQ(doc->ImageLayer(0)->Bitmap()->GetPixel(0, 0), 0xFFC0A080u);
    const TBitmap32* f2 = doc->ImageLayer(1)->Bitmap();
    EXPECT_EQ(f2->GetPixel(0, 0), c.under) << "outside the frame";
    EXPECT_EQ(f2->GetPixel(1, 2), c.under) << "the transparent pixel";
    EXPECT_EQ(f2->GetPixel(1, 1), 0xFF33AA55u);
    EXPECT_EQ(f2->GetPixel(2, 1), 0xFFEE1177u);
  }
}

// Every outside GIF the opener reads: each frame it makes is ImageMagick's coalesced frame, the
// paper where that is transparent (the opener cuts a screen larger than its frames to them).
TEST_F(OpenerTest, GifFramesAreComposedAsImageMagickCoalescesThem) {
  ASSERT_TRUE(testing_tools::HaveTool("convert"));
  const uint32_t paper = 0xFF6A5B4Cu;
  int32_t compared = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(BRM_TESTDATA) + "/images/gif")) {
    const std::string name = e.path().string();
    prompts.Records.clear();
    form->OpenImageFile(name);
    TChildForm* doc = form->NewDocument;
    if (!doc) continue;  // refused: OutsideGifFilesOpenOrAreRefused holds the message
    SCOPED_TRACE(e.path().filename().string());
    int status = 0;
    const std::string sizes =
        testing_tools::RunTool("convert '" + name + "' -coalesce -format '%w %h\\n' info: 2>/dev/null", &status);
    const std::string raw =
        testing_tools::RunTool("convert '" + name + "' -coalesce -depth 8 rgba:- 2>/dev/null", &status);
    std::istringstream lines(sizes);
    int32_t w = 0, h = 0, frame = 0;
    size_t at = 0;
    while (lines >> w >> h) {
      ASSERT_LT(frame, doc->ImageLayerCount());
      const TBitmap32* b = doc->ImageLayer(frame)->Bitmap();
      ASSERT_LE(b->Width(), w);
      ASSERT_LE(b->Height(), h);
      ASSERT_LE(at + size_t(w) * size_t(h) * 4, raw.size());
      int32_t wrong = 0;
      for (int32_t y = 0; y < b->Height(); ++y)
        for (int32_t x = 0; x < b->Width(); ++x) {
          const auto* r = reinterpret_cast<const uint8_t*>(raw.data() + at + (size_t(y) * size_t(w) + size_t(x)) * 4);
          const uint32_t want = r[3] == 0 ? paper : 0xFF000000u | uint32_t(r[0]) << 16 | uint32_t(r[1]) << 8 | r[2];
          wrong += b->GetPixel(x, y) != want;
        }
      EXPECT_EQ(wrong, 0) << "frame " << frame + 1;
      at += size_t(w) * size_t(h) * 4;
      ++frame;
    }
    EXPECT_EQ(frame, doc->ImageLayerCount());
    ++compared;
    delete doc;
  }
  EXPECT_GE(compared, 20);
}

// Open, Save As GIF, open again: every frame comes back as ImageMagick coalesces the original
// file's frames, also where frames are transparent (the paper is written as the transparent
// colour and each frame is cleared before the next), with its delay.
TEST_F(OpenerTest, AGifSavedAsGifOpensAgainToTheSameFrames) {
  ASSERT_TRUE(testing_tools::HaveTool("convert"));
  form->SavePrompt = false;
  form->SaveBackUp = false;
  // The Save Options prompt runs (answered through the prompt seam): it offers the paper as the
  // transparent colour for a GIF that has one.
  form->PalPrompt = true;
  form->UseMVStyle = true;
  for (const char* file : {"dispose_none.gif", "dispose_bgnd_transparency.gif", "dispose_prev_first_frame.gif",
                           "test_extents_transparency.gif", "first_frame_transparency.gif", "star.gif"}) {
    SCOPED_TRACE(file);
    form->OpenImageFile(std::string(BRM_TESTDATA) + "/images/gif/" + file);
    TChildForm* first = form->NewDocument;
    ASSERT_NE(first, nullptr);
    form->MDIClient->setActiveSubWindow(first);
    const std::string again = env / (std::string("again-") + file);
    form->SaveDialog = [&](TSaveRequest& r) {
      r.FileName = again;
      return true;
    };
    form->ToolButton4Click();
    ASSERT_TRUE(std::filesystem::exists(again));
    form->OpenImageFile(again);
    TChildForm* second = form->NewDocument;
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    ASSERT_EQ(second->ImageLayerCount(), first->ImageLayerCount());
    const std::string original = std::string(BRM_TESTDATA) + "/images/gif/" + file;
    const std::string raw = testing_tools::RunTool("convert '" + original + "' -coalesce -depth 8 rgba:- 2>/dev/null");
    size_t at = 0;
    for (int32_t i = 0; i < first->ImageLayerCount(); ++i) {
      const TBitmap32* b = second->ImageLayer(i)->Bitmap();
      // The test files' screens are as large as their frames: the coalesced frames have their size.
      ASSERT_EQ(b->Width(), first->ImageLayer(i)->Bitmap()->Width());
      ASSERT_EQ(b->Height(), first->ImageLayer(i)->Bitmap()->Height());
      ASSERT_LE(at + size_t(b->Width()) * size_t(b->Height()) * 4, raw.size());
      int32_t wrong = 0;
      for (int32_t y = 0; y < b->Height(); ++y)
        for (int32_t x = 0; x < b->Width(); ++x, at += 4) {
          const auto* r = reinterpret_cast<const uint8_t*>(raw.data() + at);
          const uint32_t want =
              r[3] == 0 ? 0xFF6A5B4Cu : 0xFF000000u | uint32_t(r[0]) << 16 | uint32_t(r[1]) << 8 | r[2];
          wrong += (b->GetPixel(x, y) | 0xFF000000u) != want;
        }
      EXPECT_EQ(wrong, 0) << "frame " << i + 1;
      EXPECT_EQ(second->ImageLayer(i)->FrameDelay, first->ImageLayer(i)->FrameDelay) << "frame " << i + 1;
    }
    EXPECT_EQ(at, raw.size());
    delete second;
    delete first;
  }
}

// A GIF with a transparent colour, whichever palette index that is (the first one too), makes
// the Save Options prompt of a GIF Save As offer transparency, and the copy left as offered is
// transparent again; a GIF without one offers none.
TEST_F(OpenerTest, AGifsTransparentColourAtAnyIndexIsOfferedWhenSavingAsGif) {
  form->SavePrompt = false;
  form->SaveBackUp = false;
  form->PalPrompt = true;
  form->UseMVStyle = true;
  struct Case {
    const char* name;
    int32_t transparentIndex;  // -1: none
  } cases[] = {{"none", -1}, {"first", 0}, {"third", 2}};
  std::vector<bool> offered;
  prompts.OnPrompt = [&](const TUserPrompt& p) {
    if (auto* dialog = qobject_cast<TMediaform*>(p.Dialog); dialog && p.Caption == "Save Options")
      offered.push_back(dialog->spSkinCheckRadioBox4->Checked());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.name) + ".gif";
    TChildForm* doc = OpenFourColourGif(name, c.transparentIndex);
    ASSERT_NE(doc, nullptr);
    const std::string again = Path(std::string("again-") + name);
    form->SaveDialog = [&](TSaveRequest& r) {
      r.FileName = again;
      return true;
    };
    offered.clear();
    form->ToolButton4Click();
    EXPECT_EQ(offered, std::vector<bool>{c.transparentIndex >= 0});
    TImagePackParams p;
    ReadImageParams(again, p);
    ASSERT_EQ(p.GifFrames.size(), 1u);
    EXPECT_EQ(p.GifFrames[0].TransparentIndex >= 0, c.transparentIndex >= 0);
    delete doc;
  }
  prompts.OnPrompt = nullptr;
}

// Saved by its own name (Save, not Save As), a GIF keeps the transparency it was opened with:
// the pixels that were transparent stay so and the others keep their colours. When the Save
// Options prompt is shown, its box decides.
TEST_F(OpenerTest, SavingAGifByItsNameKeepsItsTransparency) {
  form->SavePrompt = false;
  form->SaveBackUp = false;
  form->UseMVStyle = true;
  struct Case {
    const char* name;
    int32_t transparentIndex;  // -1: none
    bool prompt, untick, transparent;
  } cases[] = {{"plain", -1, false, false, false},
               {"kept", 0, false, false, true},
               {"asked", 2, true, false, true},
               {"refused", 0, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->PalPrompt = c.prompt;
    int32_t asked = 0;
    prompts.OnPrompt = [&](const TUserPrompt& p) {
      auto* dialog = qobject_cast<TMediaform*>(p.Dialog);
      if (!dialog || p.Caption != "Save Options") return;
      ++asked;
      if (c.untick) dialog->spSkinCheckRadioBox4->SetChecked(false);
    };
    const std::string name = std::string(c.name) + ".gif";
    TChildForm* doc = OpenFourColourGif(name, c.transparentIndex);
    ASSERT_NE(doc, nullptr);
    doc->Modified = true;
    form->UpdateCommandStates();
    form->Save1->trigger();
    EXPECT_EQ(asked, c.prompt ? 1 : 0);
    const std::vector<uint8_t> bytes = testing_tools::ReadFileBytes(Path(name));
    const TGifFile saved = ReadGif(bytes.data(), bytes.size());
    ASSERT_EQ(saved.Frames.size(), 1u);
    const TGifFrame& s = saved.Frames[0];
    EXPECT_EQ(s.TransparentIndex >= 0, c.transparent);
    const std::vector<uint32_t>& palette = s.Palette.empty() ? saved.GlobalPalette : s.Palette;
    ASSERT_EQ(s.Indexes.size(), kFourColourIndexes.size());
    for (size_t i = 0; i < kFourColourIndexes.size(); ++i) {
      const bool wasClear = int32_t(kFourColourIndexes[i]) == c.transparentIndex;
      if (c.transparent) {
        EXPECT_EQ(int32_t(s.Indexes[i]) == s.TransparentIndex, wasClear) << i;
      }
      if (!wasClear) {
        ASSERT_LT(size_t(s.Indexes[i]), palette.size());
        EXPECT_EQ(palette[s.Indexes[i]] & 0xFFFFFFu, kFourColours[kFourColourIndexes[i]] & 0xFFFFFFu) << i;
      }
    }
    delete doc;
  }
  prompts.OnPrompt = nullptr;
}

TEST_F(OpenerTest, AHugeLogicalScreenIsCutToWhatTheFramesFillOrRefused) {
  TGifFile gif;
  gif.ScreenWidth = 64;
  gif.ScreenHeight = 48;
  gif.GlobalPalette = {0xFF102030u, 0xFFC0A080u};
  TGifFrame f;
  f.Width = 2;
  f.Height = 2;
  f.Indexes = {0, 1, 1, 0};
  f.Palette = gif.GlobalPalette;
  gif.Frames = {f, f};
  test::WriteFile(Path("wide.gif"), EncodeGif(gif));
  TChildForm* doc = Open("wide.gif");
  ASSERT_NE(doc, nullptr) << (prompts.Records.empty() ? "" : prompts.Records[0].Text);
  EXPECT_EQ(doc->ImageLayer(0)->Bitmap()->Width(), 2);
  EXPECT_EQ(doc->ImageLayer(0)->Bitmap()->Height(), 2);
  EXPECT_TRUE(prompts.Records.empty());
  // A screen past the readers' budget is refused with the opener's error and makes no document.
  gif.ScreenWidth = gif.ScreenHeight = 16000;
  test::WriteFile(Path("huge.gif"), EncodeGif(gif));
  EXPECT_EQ(Open("huge.gif"), nullptr);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Text, "An Error has occurred in loading the image.");
  EXPECT_EQ(form->DocumentCount(), 1);
}

TEST_F(OpenerTest, ColourDepthOfStillPictures) {
  std::vector<uint32_t> px(6 * 4);
  // Twelve colours, so that the 16-colour file keeps every one.
  for (size_t i = 0; i < px.size(); ++i) {
    const uint32_t k = uint32_t(i % 12);
    px[i] = 0xFF000000u | (k * 19 + 3) << 16 | (200 - k * 13) << 8 | (k * 7 + 1);
  }
  TBitmapWriteOptions four;
  four.BitsPerPixel = 4;
  test::WriteFile(Path("sixteen.bmp"), EncodeBitmap(px.data(), 6, 4, four));
  test::WriteFile(Path("photo.jpg"), EncodeJpeg(px.data(), 6, 4));
  // No start-up tool: its colours (black and white) would replace the swatch's at the first document.
  form->ApplyStartupTool = false;
  form->DocumentHost()->LeftColor = 0x123456;
  form->DocumentHost()->RightColor = 0x654321;
  TChildForm* bmp = Open("sixteen.bmp");
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->ColorLabelTag, 1);
  EXPECT_EQ(bmp->ColorLabel->text().toStdString(), "16 colors");
  EXPECT_EQ(bmp->SizeLabel->text().toStdString(), "6 x 4");
  EXPECT_EQ(bmp->windowTitle().toStdString(), Path("sixteen.bmp"));
  ASSERT_EQ(bmp->ImageLayerCount(), 1);
  EXPECT_EQ(LayerDisplayName(bmp->ImageLayer(0)->Name), "Background");
  // The file's palette is the document's: it holds the picture's colours.
  const uint32_t c5 = px[5];
  const TPaletteEntry want{uint8_t(c5 >> 16), uint8_t(c5 >> 8), uint8_t(c5), 0};
  ASSERT_TRUE(bmp->Palette);
  EXPECT_NE(std::find(bmp->Palette->palPalEntry.begin(), bmp->Palette->palPalEntry.begin() + 16, want),
            bmp->Palette->palPalEntry.begin() + 16);
  EXPECT_EQ(bmp->ImageLayer(0)->Bitmap()->GetPixel(5, 0), c5);
  TChildForm* jpg = Open("photo.jpg");
  ASSERT_NE(jpg, nullptr);
  EXPECT_EQ(jpg->ColorLabelTag, 4);
  EXPECT_EQ(jpg->ColorLabel->text().toStdString(), "16M Colors");
  EXPECT_EQ(jpg->LeftColor, TColor(0x123456));
  EXPECT_EQ(jpg->RightColor, TColor(0x654321));
  EXPECT_EQ(form->DocumentCount(), 2);
  EXPECT_TRUE(form->ToolButton7->isEnabled());
  delete bmp;
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->ToolButton12->isEnabled());
  delete jpg;
  QCoreApplication::processEvents();
  EXPECT_FALSE(form->ToolButton12->isEnabled());
  EXPECT_FALSE(form->ToolButton4->isEnabled());
}

// The side panel's preview shows the top-left of a picture just opened, from its first paint,
// before the mouse has been over the window.
TEST_F(OpenerTest, AnOpenedPictureShowsInThePreviewAtOnce) {
  const int32_t w = 120, h = 90;
  std::vector<uint32_t> px(size_t(w * h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      px[size_t(y * w + x)] = 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8 | 0x40;
  test::WriteFile(Path("ramp.bmp"), EncodeBitmap(px.data(), w, h, TBitmapWriteOptions{}));
  form->show();
  TChildForm* doc = Open("ramp.bmp");
  ASSERT_NE(doc, nullptr);
  QApplication::processEvents();
  const QImage shown = doc->PaintBox2->grab().toImage();
  ASSERT_GE(shown.width(), 62);
  ASSERT_GE(shown.height(), 52);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{61, 0}, std::pair{0, 51}, std::pair{61, 51}})
    EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFFu, px[size_t(y * w + x)] & 0xFFFFFFu) << x << "," << y;
}

TEST(OpenerTables, ColourCountsGiveCodesAndLabels) {
  struct Case {
    int32_t c, p, code;
    const char* label;
  };
  const Case cases[] = {{2, 0, 0, "2 colors"},      {3, 0, 1, "16 colors"},    {16, 0, 1, "16 colors"},
                        {17, 0, 3, "256 colors"},   {256, 0, 3, "256 colors"}, {257, 0, 4, "16M Colors"},
                        {-1, 0, 4, "16M Colors"},   {-1, 2, 0, "2 colors"},    {-1, 12, 1, "12 colors"},
                        {-1, 200, 3, "200 colors"}, {-1, 300, 4, "300 colors"}};
  for (const Case& c : cases) {
    int32_t code = -9;
    std::string label;
    ColorDepthOfCount(c.c, c.p, code, label);
    EXPECT_EQ(code, c.code) << c.c << "/" << c.p;
    EXPECT_EQ(label, c.label) << c.c << "/" << c.p;
  }
}

TEST(OpenerTables, DelaysInSixtieths) {
  EXPECT_EQ(AviFrameDelay(1, 15), 4);      // 67 ms
  EXPECT_EQ(AviFrameDelay(1, 1000), 0);    // 1 ms
  EXPECT_EQ(AviFrameDelay(1, 0), 0);       // no rate: the 1 ms floor
  EXPECT_EQ(AviFrameDelay(100, 2997), 1);  // 33 ms
  struct Case {
    int32_t cs, sixtieths;
  };
  for (const Case c : {Case{0, 0}, Case{10, 6}, Case{5, 3}, Case{100, 60}, Case{1, 1}, Case{25, 15}, Case{35, 21}})
    EXPECT_EQ(GifDelayToFrameDelay(c.cs), c.sixtieths) << c.cs;
}

// Medical slices

struct RawSlice : ::testing::Test {
  test::TTempDir dir;
  MedicalHeader h;
  TBitmap32 picture;
  std::string message;
  std::string Write(const std::vector<uint8_t>& bytes) {
    test::WriteFile(dir / "slice.raw", bytes);
    return dir / "slice.raw";
  }
};

TEST_F(RawSlice, TwelveBitSamplesPackTwoInThreeBytes) {
  h.DimX = 3;
  h.DimY = 1;
  h.BitsAllocated = 12;
  h.BitsStored = 16;
  h.ImageStart = 2;
  EXPECT_EQ(RawSliceBytes(h), 5);
  // s0 = 0x12 x 16 + 4 = 292; s1 = 5 x 256 + 0x30 + 0x15 div 16 = 1329; s2 = 0x40 x 16 + 6 = 1030.
  const std::string f = Write({9, 9, 0x12, 0x34, 0x15, 0x40, 0x06});
  ASSERT_TRUE(ReadRawGrayImage(f, h, 1, picture, message));
  EXPECT_EQ(picture.Width(), 8);
  EXPECT_EQ(picture.GetPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(picture.GetPixel(1, 0), 0xFFFFFFFFu);
  const uint32_t g = uint32_t((1030 - 292) * 255 / (1329 - 292));
  EXPECT_EQ(picture.GetPixel(2, 0), 0xFF000000u | g << 16 | g << 8 | g);
  EXPECT_EQ(picture.GetPixel(3, 0), 0xFF000000u) << "the widened columns are black";
  // One byte short of the slice: the message, nothing read.
  const std::string shortFile = Write({9, 9, 0x12, 0x34, 0x15, 0x40});
  TBitmap32 none;
  EXPECT_FALSE(ReadRawGrayImage(shortFile, h, 1, none, message));
  EXPECT_EQ(message, "This file does not have enough data for the image size.");
  EXPECT_TRUE(none.Empty());
}

TEST_F(RawSlice, WidthsWidenToEightAndFlatSlicesAreBlack) {
  struct Case {
    int32_t width, shown;
  };
  for (const Case c : {Case{10, 16}, Case{8, 8}, Case{1, 8}, Case{17, 24}}) {
    h.DimX = c.width;
    h.DimY = 2;
    h.BitsAllocated = 16;
    h.BitsStored = 16;
    h.LittleEndian = 1;
    h.ImageStart = 0;
    const std::string f = Write(std::vector<uint8_t>(size_t(c.width) * 2 * 2, 0x37));
    message.clear();
    ASSERT_TRUE(ReadRawGrayImage(f, h, 1, picture, message)) << c.width;
    EXPECT_EQ(picture.Width(), c.shown);
    EXPECT_EQ(picture.Height(), 2);
    EXPECT_EQ(picture.GetPixel(0, 1), 0xFF000000u) << "equal extremes give black";
  }
}

// A slice of a single pixel is a picture like any other: one byte at 8 bits, two at 12 or 16.
TEST_F(RawSlice, ASinglePixelSliceIsRead) {
  struct Case {
    int32_t bits;
    std::vector<uint8_t> bytes;
    TColor32 pixel;
  };
  const Case cases[] = {
      {8, {0x5A}, 0xFF5A5A5Au},         // the byte is the grey
      {16, {0x7F, 0x00}, 0xFF7F7F7Fu},  // 127 stored in 8 bits: the grey itself
      {12, {0x03, 0x0C}, 0xFF3C3C3Cu},  // 3 x 16 + 12 = 60
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    h.DimX = h.DimY = 1;
    h.BitsAllocated = c.bits;
    h.BitsStored = 8;
    h.LittleEndian = 1;
    h.ImageStart = 0;
    ASSERT_EQ(RawSliceBytes(h), int64_t(c.bytes.size()));
    const std::string f = Write(c.bytes);
    ASSERT_TRUE(ReadRawGrayImage(f, h, 1, picture, message));
    EXPECT_EQ(picture.Width(), 8);
    EXPECT_EQ(picture.Height(), 1);
    EXPECT_EQ(picture.GetPixel(0, 0), c.pixel);
    EXPECT_EQ(picture.GetPixel(1, 0), 0xFF000000u);
  }
}

TEST_F(RawSlice, BigEndianSamplesAreSwappedAndLaterSlicesFollowTheFirst) {
  h.DimX = 2;
  h.DimY = 1;
  h.BitsAllocated = 16;
  h.BitsStored = 16;
  h.LittleEndian = 0;
  h.ImageStart = 0;
  // Slice 1: 0x0100, 0x0300 (big endian); slice 2: 0x0001, 0x0005.
  const std::string f = Write({0x01, 0x00, 0x03, 0x00, 0x00, 0x01, 0x00, 0x05});
  ASSERT_TRUE(ReadRawGrayImage(f, h, 2, picture, message));
  EXPECT_EQ(picture.GetPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(picture.GetPixel(1, 0), 0xFFFFFFFFu);
  EXPECT_FALSE(ReadRawGrayImage(f, h, 3, picture, message));
}

// Failures

TEST_F(OpenerTest, AMissingFileMakesNoWindowAndNoMessage) {
  EXPECT_EQ(Open("nothing.png"), nullptr);
  EXPECT_EQ(form->DocumentCount(), 0);
  EXPECT_TRUE(prompts.Records.empty());
  EXPECT_TRUE(form->RecentFiles.empty());
  EXPECT_FALSE(form->ToolButton7->isEnabled());
}

TEST_F(OpenerTest, AFileThatFailsToReadMakesNoDocumentAndLeavesTheRecentList) {
  test::WriteFile(Path("broken.png"), std::string("\x89PNG\r\n\x1a\n not really", 19));
  test::WriteFile(Path("broken.brml"), std::vector<uint8_t>{1, 0, 200, 0, 200, 0, 0, 0, 1, 2});
  EXPECT_EQ(Open("broken.png"), nullptr);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error");
  EXPECT_EQ(prompts.Records[0].Text, "An Error has occurred in loading the image.");
  EXPECT_THROW(form->OpenImageFile(Path("broken.brml")), EInOutError);
  // The picture's object file is looked for only while a picture opens: after the failure, Open
  // and Save Object ask for their file again.
  EXPECT_FALSE(form->OpeningWithImage);
  EXPECT_EQ(form->NewDocument, nullptr);
  EXPECT_EQ(form->DocumentCount(), 0);
  EXPECT_TRUE(form->RecentFiles.empty());
}

TEST_F(OpenerTest, ALayeredFileOpensWithItsLayers) {
  TMainDocumentHost& host = *form->DocumentHost();
  {
    TChildForm source(&host);
    source.ImgView321->Bitmap()->SetSize(5, 4);
    TBitmapLayer* a = AddLayer(source);
    a->Bitmap()->Clear(0x80406080u);
    TBitmapLayer* b = AddLayer(source, "Ink");
    b->Bitmap()->Clear(0x20A0B0C0u);
    WriteLayeredFile(source, Path("doc.brml"));
  }
  TChildForm* doc = Open("doc.brml");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->ImageLayerCount(), 2);
  EXPECT_EQ(doc->ImageLayer(0)->Bitmap()->GetPixel(4, 3), 0xFF406080u);
  EXPECT_EQ(doc->ImageLayer(1)->Bitmap()->GetPixel(4, 3), 0x20A0B0C0u);
  EXPECT_EQ(LayerDisplayName(doc->ImageLayer(1)->Name), "Ink");
  EXPECT_EQ(doc->SizeLabel->text().toStdString(), "5 x 4");
}

// Objects read from a layered file are made on the Objects tab; the window ends on the Image tab
// through the tab change, so every object knows the tab it is shown on (and stays hidden there).
TEST_F(OpenerTest, ALayeredFilesObjectsFollowTheTabTheWindowEndsOn) {
  TMainDocumentHost& host = *form->DocumentHost();
  {
    TChildForm source(&host);
    source.ImgView321->Bitmap()->SetSize(8, 6);
    AddLayer(source)->Bitmap()->Clear(0xFF406080u);
    for (int32_t kind : {5, 6}) CreateObjectLayer(source, kind, 1, 1, 6, 5)->SetLayerOptions(LOB_VISIBLE);
    WriteLayeredFile(source, Path("objects.brml"));
  }
  TChildForm* doc = Open("objects.brml");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->TabIndex(), tabImage);
  ASSERT_EQ(ObjectLayerCount(*doc), 2);
  for (int32_t i = 2; i < doc->ImgView321->Layers()->Count(); ++i) {
    auto* o = dynamic_cast<TBitmapLayer*>(doc->ImgView321->Layers()->Items(i));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->OwnTab, tabObjects) << i;
    EXPECT_EQ(o->CurrentTab, doc->TabIndex()) << i;
    EXPECT_FALSE(o->LayerOptions() & LOB_VISIBLE) << i;
  }
}

// The Open command

TEST_F(OpenerTest, OpenOpensEveryChosenFileInOrderAndReportsMissingOnes) {
  std::vector<uint32_t> px(4, 0xFF8040C0u);
  for (const char* name : {"a.bmp", "b.bmp"}) SaveBitmapFile(Path(name), px.data(), 2, 2);
  std::filesystem::create_directory(Path("sub"));
  SaveBitmapFile(Path("sub/c.bmp"), px.data(), 2, 2);
  form->UseMVStyle = true;
  std::string filter;
  form->OpenSelector = [&](TOpenRequest& r) {
    filter = r.Filter;
    EXPECT_EQ(r.Title, "Select an Image");
    r.FileName = Path("a.bmp") + "|" + Path("gone.bmp") + "|" + Path("b.bmp") + "|" + Path("sub/c.bmp") + "|" + "tail";
    return true;
  };
  form->ToolButton2Click();
  EXPECT_EQ(filter.substr(0, 17), "Brightmere files|");
  const QList<QMdiSubWindow*> windows = form->MDIClient->subWindowList();
  ASSERT_EQ(windows.size(), 3);
  EXPECT_EQ(windows[0]->windowTitle().toStdString(), Path("a.bmp"));
  EXPECT_EQ(windows[1]->windowTitle().toStdString(), Path("b.bmp"));
  EXPECT_EQ(windows[2]->windowTitle().toStdString(), Path("sub/c.bmp"));
  EXPECT_EQ(form->ImageDir, Path("sub"));
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error");
  EXPECT_EQ(prompts.Records[0].Text, "Unable to open file " + Path("gone.bmp"));
  EXPECT_EQ(form->RecentFiles.front(), Path("sub/c.bmp"));
}

TEST_F(OpenerTest, ThePictureDialogKeepsItsPlaceAndWritesItsNewSizeOnlyOnOk) {
  TMainWindowEnv::PutText("Window", "11,22,333,444", SettingsKeyPath + "\\Browser");
  std::vector<uint32_t> px(4, 0xFF8040C0u);
  SaveBitmapFile(Path("a.bmp"), px.data(), 2, 2);
  form->UseMVStyle = false;
  bool accept = false;
  form->OpenPictureDialog = [&](TOpenRequest& r) {
    EXPECT_EQ(r.DialogWidth, 333);
    EXPECT_EQ(r.DialogHeight, 444);
    EXPECT_EQ(r.Filter.substr(0, 12), "Image files|");
    r.DialogWidth = 500;
    r.DialogHeight = 400;
    r.ViewStyle = 3;
    r.Files = {Path("a.bmp")};
    return accept;
  };
  auto window = [] {
    TSettingsSection s(HKEY_CURRENT_USER, SettingsKeyPath + "\\Browser", false);
    return s.ReadString("Window", "<missing>");
  };
  form->ToolButton2Click();
  EXPECT_EQ(window(), "11,22,333,444");
  EXPECT_EQ(form->DocumentCount(), 0);
  accept = true;
  form->ToolButton2Click();
  EXPECT_EQ(window(), "11,22,500,400");
  EXPECT_EQ(form->WinFileView, 3);
  EXPECT_EQ(form->DocumentCount(), 1);
}

TEST_F(OpenerTest, OpenReportsAReadErrorAndStops) {
  test::WriteFile(Path("broken.brml"), std::vector<uint8_t>{1, 0, 200, 0, 200, 0, 0, 0, 1, 2});
  std::vector<uint32_t> px(4, 0xFF8040C0u);
  SaveBitmapFile(Path("a.bmp"), px.data(), 2, 2);
  form->UseMVStyle = true;
  form->OpenSelector = [&](TOpenRequest& r) {
    r.FileName = Path("broken.brml") + "|" + Path("a.bmp") + "|";
    return true;
  };
  form->ToolButton2Click();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_NE(prompts.Records[0].Text.find("Disk read error"), std::string::npos) << prompts.Records[0].Text;
  EXPECT_EQ(form->DocumentCount(), 0);
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

// Files written by other programs: every GIF, the crashers and the DICOM slices either open or
// give the opener's error, never a crash; what opens has a picture of its own.
TEST_F(OpenerTest, OutsideGifFilesOpenOrAreRefused) {
  const std::string gifs = std::string(BRM_TESTDATA) + "/images/gif";
  int32_t opened = 0;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(gifs)) names.push_back(e.path().string());
  names.push_back(std::string(BRM_TESTDATA) + "/crashers/gif-huge-screen.gif");
  for (const std::string& name : names) {
    prompts.Records.clear();
    TChildForm* doc = nullptr;
    try {
      form->OpenImageFile(name);
      doc = form->NewDocument;
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << ": " << e.what();
      continue;
    }
    if (doc) {
      ++opened;
      EXPECT_GE(doc->ImageLayerCount(), 1) << name;
      EXPECT_FALSE(doc->ImageLayer(0)->Bitmap()->Empty()) << name;
      EXPECT_TRUE(prompts.Records.empty()) << name;
      delete doc;
    } else {
      ASSERT_EQ(prompts.Records.size(), 1u) << name;
      EXPECT_EQ(prompts.Records[0].Text, "An Error has occurred in loading the image.") << name;
    }
  }
  EXPECT_GE(opened, 20);
  EXPECT_TRUE(std::find(form->RecentFiles.begin(), form->RecentFiles.end(),
                        std::string(BRM_TESTDATA) + "/crashers/gif-huge-screen.gif") == form->RecentFiles.end());
}

TEST_F(OpenerTest, AnimatedOutsideGifKeepsItsFramesAndDelays) {
  TChildForm* doc = nullptr;
  form->OpenImageFile(std::string(BRM_TESTDATA) + "/images/gif/dispose_none.gif");
  doc = form->NewDocument;
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->IsAnimation, 1);
  EXPECT_GE(doc->ImageLayerCount(), 2);
  EXPECT_TRUE(doc->AniPanel->isVisibleTo(doc));
}

// In the editor: a two-frame GIF opened, frame 1 deleted with the strip's Delete button, then its
// Add button adds a blank frame; no error message reaches the user.
TEST_F(OpenerTest, AddAfterDeletingFrameOneOfTwoAddsTheFrame) {
  test::WriteFile(Path("two.gif"), GifOfFrames(2));
  TChildForm* doc = Open("two.gif");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->ImageLayerCount(), 2);
  prompts.Answers.push_back(mrYes);
  doc->AniPanel->DelBtn->click();
  ASSERT_EQ(doc->ImageLayerCount(), 1);
  doc->AniPanel->SpeedButton21->click();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Delete Frame");
  ASSERT_EQ(doc->ImageLayerCount(), 2);
  EXPECT_EQ(doc->ActiveLayer, doc->ImageLayer(0));
  EXPECT_EQ(doc->ImageLayer(0)->Bitmap()->GetPixel(1, 1), 0xFF6A5B4Cu);
  EXPECT_EQ(doc->ImageLayer(1)->Bitmap()->GetPixel(1, 1), 0xFFC0A080u) << "the former frame 2 follows";
  EXPECT_TRUE(doc->Modified);
}

TEST_F(OpenerTest, DicomSlicesOpenAsGreyPictures) {
  std::filesystem::copy_file(std::string(BRM_TESTDATA) + "/dicom/MR_small_implicit.dcm", Path("mr.dicom"));
  TChildForm* doc = Open("mr.dicom");
  ASSERT_NE(doc, nullptr);
  const TBitmap32* b = doc->ImageLayer(0)->Bitmap();
  EXPECT_EQ(b->Width(), 64);
  EXPECT_EQ(b->Height(), 64);
  int32_t greys = 0, distinct = 0;
  std::vector<bool> seen(256, false);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const uint32_t p = b->GetPixel(x, y);
      if ((p & 0xFF) == (p >> 8 & 0xFF) && (p & 0xFF) == (p >> 16 & 0xFF)) ++greys;
      if (!seen[p & 0xFF]) seen[p & 0xFF] = true, ++distinct;
    }
  EXPECT_EQ(greys, 64 * 64);
  EXPECT_GT(distinct, 50);
  EXPECT_EQ(doc->ColorLabel->text().toStdString(), "256 colors");
}

TEST_F(OpenerTest, AviFramesBecomeAnAnimationWithTheirDelayAndSound) {
  const std::string avi = std::string(BRM_SOURCE_ROOT) + "/tests/data/avi/";
  form->TempDir = env.WorkDir();
  std::filesystem::copy_file(avi + "mjpeg.avi", Path("clip.avi"));
  TChildForm* doc = Open("clip.avi");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->IsAnimation, 1);
  EXPECT_GE(doc->ImageLayerCount(), 2);
  EXPECT_EQ(LayerDisplayName(doc->ImageLayer(1)->Name), "Frame 2");
  EXPECT_FALSE(doc->ImageLayer(0)->Bitmap()->Empty());
  EXPECT_EQ(doc->ColorLabel->text().toStdString(), "16M Colors");
  std::filesystem::copy_file(avi + "raw_sound.avi", Path("sound.avi"));
  TChildForm* withSound = Open("sound.avi");
  ASSERT_NE(withSound, nullptr);
  ASSERT_FALSE(withSound->AudioFile.empty());
  EXPECT_TRUE(std::filesystem::file_size(withSound->AudioFile) > 44);
  EXPECT_TRUE(doc->AudioFile.empty() || std::filesystem::exists(doc->AudioFile));
}

// ---- documents bounded by their files

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
void PutChunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& data) {
  PutTag(out, tag);
  Put32(out, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() & 1) out.push_back(0);
}

// An AVI of one video stream of `stored` frames of `data` each (with their index), whose headers
// claim `length` frames.
std::vector<uint8_t> AviOfFrames(int32_t w, int32_t h, uint32_t compression, uint16_t bits, int32_t stored,
                                 uint32_t length, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> avih, strh, strf, strl{'s', 't', 'r', 'l'}, hdrl{'h', 'd', 'r', 'l'}, movi{'m', 'o', 'v', 'i'},
      index, body{'A', 'V', 'I', ' '}, file;
  for (uint32_t v : {100000u, 0u, 0u, 0x10u, length, 0u, 1u, 0u, uint32_t(w), uint32_t(h), 0u, 0u, 0u, 0u})
    Put32(avih, v);
  PutTag(strh, "vids");
  for (uint32_t v : {0u, 0u, 0u, 0u, 1u, 10u, 0u, length, 0u, 0u, 0u}) Put32(strh, v);
  for (uint32_t v : {0u, 0u, uint32_t(w), uint32_t(h)}) Put16(strh, v);
  for (uint32_t v : {40u, uint32_t(w), uint32_t(h)}) Put32(strf, v);
  Put16(strf, 1);
  Put16(strf, bits);
  for (uint32_t v : {compression, 0u, 0u, 0u, bits == 8 ? 256u : 0u, 0u}) Put32(strf, v);
  if (bits == 8)
    for (uint32_t i = 0; i < 256; ++i) Put32(strf, i * 0x010101u);
  PutChunk(hdrl, "avih", avih);
  PutChunk(strl, "strh", strh);
  PutChunk(strl, "strf", strf);
  PutChunk(hdrl, "LIST", strl);
  for (int32_t i = 0; i < stored; ++i) {
    PutTag(index, "00dc");
    for (uint32_t v : {i == 0 ? 0x10u : 0u, uint32_t(movi.size()), uint32_t(data.size())}) Put32(index, v);
    PutChunk(movi, "00dc", data);
  }
  PutChunk(body, "LIST", hdrl);
  PutChunk(body, "LIST", movi);
  PutChunk(body, "idx1", index);
  PutTag(file, "RIFF");
  Put32(file, uint32_t(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// A 1 x 1 GIF of n one-pixel frames, 15 bytes each.
std::vector<uint8_t> GifOfDots(int32_t n) {
  std::vector<uint8_t> out{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  for (int32_t i = 0; i < n; ++i) out.insert(out.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0});
  out.push_back(0x3B);
  return out;
}

// A layered file of n layers of w x h, each block `block` (a deflated layer, or any bytes for a
// file refused before its blocks are inflated).
std::vector<uint8_t> LayeredFileOf(int32_t n, int32_t w, int32_t h, const std::vector<uint8_t>& block) {
  std::vector<uint8_t> out;
  for (uint32_t v : {uint32_t(n), uint32_t(w), uint32_t(h), 0u}) Put16(out, v);
  for (int32_t i = 0; i < n; ++i) {
    const std::string name = "Layer " + std::to_string(i);
    out.push_back(uint8_t(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), 127 - name.size(), 0);
    Put32(out, 255);
    Put32(out, uint32_t(block.size()));
    out.insert(out.end(), block.begin(), block.end());
    Put16(out, 0);
  }
  return out;
}

TEST(OpenerTables, ADocumentFitsTheBytesOfItsFileAndTheDocumentLimit) {
  struct Case {
    int64_t pixels;
    uint64_t bytes;
    bool fits;
  };
  for (const Case c :
       {Case{0, 0, true}, Case{1, 1, true}, Case{int64_t(DocumentPixelsPerFileByte), 1, true},
        Case{int64_t(DocumentPixelsPerFileByte) + 1, 1, false},
        Case{int64_t(DocumentPixelsPerFileByte) * 100, 100, true}, Case{MaxDocumentPixels, 1u << 30, true},
        Case{MaxDocumentPixels + 1, 1u << 30, false}, Case{-1, 100, false}})
    EXPECT_EQ(DocumentFitsFile(c.pixels, c.bytes), c.fits) << c.pixels << " pixels from " << c.bytes << " bytes";
}

// Frames a header claims but the file does not hold make no layer; frames that together claim
// more than the file's bytes can hold are refused before any layer is made.
TEST_F(OpenerTest, FramesComeFromWhatTheFileHoldsWithinItsBudget) {
  const std::string crashers = std::string(BRM_TESTDATA) + "/crashers/";
  struct Case {
    std::string file;
    std::vector<uint8_t> bytes;  // empty: the crasher of that name
    int32_t layers;              // 0: refused with the load error
    int32_t width, height;
  };
  const std::vector<uint8_t> pixel{0x10, 0x20, 0x30, 0};
  const std::vector<uint8_t> endOfPicture{0, 1};
  const Case cases[] = {
      {"avi-stream-length-2g.avi", {}, 1, 1, 1},
      {"avi-missing-frames-huge.avi", {}, 0, 0, 0},
      {"gif-two-dots-on-huge-screen.gif", {}, 0, 0, 0},
      // Three frames stored of the ten the headers claim.
      {"three-of-ten.avi", AviOfFrames(1, 1, 0, 24, 3, 10, pixel), 3, 1, 1},
      // 48 RLE frames of 4096 x 4096, each one end-of-picture code: 3 GB of pixels from 2 KB.
      {"end-codes.avi", AviOfFrames(4096, 4096, 1, 8, 48, 48, endOfPicture), 0, 0, 0},
      // The same frames at 64 x 64 fit.
      {"small-end-codes.avi", AviOfFrames(64, 64, 1, 8, 48, 48, endOfPicture), 48, 64, 64},
  };
  for (const Case& c : cases) {
    prompts.Records.clear();
    std::string path = crashers + c.file;
    if (!c.bytes.empty()) test::WriteFile(path = Path(c.file), c.bytes);
    const int32_t before = form->DocumentCount();
    form->OpenImageFile(path);
    TChildForm* doc = form->NewDocument;
    if (c.layers == 0) {
      EXPECT_EQ(doc, nullptr) << c.file;
      EXPECT_EQ(form->DocumentCount(), before) << c.file;
      ASSERT_EQ(prompts.Records.size(), 1u) << c.file;
      EXPECT_EQ(prompts.Records[0].Text, "An Error has occurred in loading the image.");
      continue;
    }
    ASSERT_NE(doc, nullptr) << c.file;
    EXPECT_TRUE(prompts.Records.empty()) << c.file;
    ASSERT_EQ(doc->ImageLayerCount(), c.layers) << c.file;
    EXPECT_EQ(doc->ImageLayer(c.layers - 1)->Bitmap()->Width(), c.width) << c.file;
    EXPECT_EQ(doc->ImageLayer(c.layers - 1)->Bitmap()->Height(), c.height) << c.file;
  }
}

// Thousands of one-pixel frames and layers: every one a layer of its own with its undo base state,
// none carrying the memory of an object's point lists or mesh.
TEST_F(OpenerTest, ThousandsOfTinyFramesAndLayersEachCostTheirPixels) {
  test::WriteFile(Path("dots.gif"), GifOfDots(3000));
  const uint8_t grey[4] = {0x40, 0x40, 0x40, 0xFF};
  test::WriteFile(Path("dots.brml"), LayeredFileOf(3000, 1, 1, DeflateRaw(grey, 4)));
  std::vector<TRawImage> pages(300);
  for (size_t i = 0; i < pages.size(); ++i) {
    pages[i].Width = pages[i].Height = 1;
    pages[i].Pixels = {0xFF000000u | uint32_t(i)};
  }
  test::WriteFile(Path("pages.tif"), EncodeTiff(pages));
  struct Case {
    std::string file;
    int32_t layers;
    bool baseStates;
  };
  for (const Case& c : {Case{"dots.gif", 3000, true}, Case{"dots.brml", 3000, true}, Case{"pages.tif", 300, true}}) {
    TChildForm* doc = Open(c.file);
    ASSERT_NE(doc, nullptr) << c.file;
    ASSERT_EQ(doc->ImageLayerCount(), c.layers) << c.file;
    for (const int32_t i : {0, c.layers / 2, c.layers - 1}) {
      const TBitmapLayer* layer = doc->ImageLayer(i);
      EXPECT_EQ(layer->Bitmap()->Width(), 1) << c.file;
      EXPECT_EQ(layer->Tag, i) << c.file;
      EXPECT_FALSE(layer->Points.Allocated() || layer->PointsF.Allocated() || layer->BasePoints.Allocated() ||
                   layer->Mesh.ModelFaces.Allocated())
          << c.file << " layer " << i;
    }
    // Only the first layer is marked active once the document shows.
    EXPECT_EQ(doc->ActiveLayer, doc->ImageLayer(0)) << c.file;
    EXPECT_EQ(doc->ImageLayer(c.layers - 1)->Name[0], '-') << c.file;
    if (c.baseStates) {
      EXPECT_GE(TUndoHistory::ChainLength(doc->History.UndoList), c.layers) << c.file;
      EXPECT_FALSE(doc->History.CanUndo()) << c.file;
    }
  }
  // A TIFF page two frames hold tells its own pixels.
  TChildForm* tiff = form->NewDocument;
  EXPECT_EQ(tiff->ImageLayer(7)->Bitmap()->GetPixel(0, 0) & 0xFFFFFF, 7u);
}

// The pages of a TIFF file of several pages become frames of a true-colour document, however few
// colours the pages hold; the rulers take the pages' resolution, and the first change of a page
// can be undone.
TEST_F(OpenerTest, TiffPagesOpenAsTrueColourFrames) {
  std::vector<TRawImage> pages(2);
  for (size_t i = 0; i < pages.size(); ++i) {
    pages[i].Width = 3;
    pages[i].Height = 2;
    pages[i].Pixels.assign(6, i == 0 ? 0xFF000000u : 0xFFFFFFFFu);
  }
  TTiffWriteOptions resolution;
  resolution.XResolution = 200, resolution.YResolution = 150;
  test::WriteFile(Path("two.tif"), EncodeTiff(pages, resolution));
  TChildForm* doc = Open("two.tif");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->ImageLayerCount(), 2);
  EXPECT_EQ(doc->IsAnimation, 1);
  EXPECT_EQ(doc->ColorLabelTag, 4);
  EXPECT_EQ(doc->ColorLabel->text().toStdString(), "16M Colors");
  EXPECT_EQ(doc->ImageLayer(1)->Bitmap()->GetPixel(2, 1), 0xFFFFFFFFu);
  // The layers palette lists the pages as frames.
  ASSERT_NE(form->LayersForm, nullptr);
  EXPECT_EQ(form->LayersForm->windowTitle().toStdString(), "Frames");
  EXPECT_EQ(doc->RsRuler1->DPI(), 200);
  EXPECT_EQ(doc->RsRuler2->DPI(), 150);
  EXPECT_FALSE(doc->History.CanUndo());
  doc->ActiveLayer->Bitmap()->SetPixel(1, 1, 0xFF123456u);
  doc->History.SaveUndo();
  ASSERT_TRUE(doc->History.CanUndo());
  doc->Undo();
  EXPECT_EQ(doc->ActiveLayer->Bitmap()->GetPixel(1, 1), 0xFF000000u);
}

// A layered file whose layers together pass the document limit is refused before any layer is
// made, though each layer alone could be read.
TEST_F(OpenerTest, ALayeredFilePastTheDocumentLimitIsRefused) {
  const int32_t side = 16384;
  const int32_t layers = int32_t(MaxDocumentPixels / (int64_t(side) * side)) + 1;
  const size_t block = size_t(int64_t(side) * side * 4 / 1000);  // more than deflate needs for a layer
  test::WriteFile(Path("deep.brml"), LayeredFileOf(layers, side, side, std::vector<uint8_t>(block, 0)));
  EXPECT_THROW(form->OpenImageFile(Path("deep.brml")), EInOutError);
  EXPECT_EQ(form->NewDocument, nullptr);
  EXPECT_EQ(form->DocumentCount(), 0);
}

// Stop in the progress window ends the loading between two frames or pages; what was loaded
// stays as the document.
TEST_F(OpenerTest, StopInTheProgressWindowEndsALongLoad) {
  test::WriteFile(Path("long.gif"), GifOfFrames(200));
  std::vector<TRawImage> pages(200);
  for (TRawImage& page : pages) {
    page.Width = page.Height = 2;
    page.Pixels.assign(4, 0xFF336699u);
  }
  test::WriteFile(Path("long.tif"), EncodeTiff(pages));
  form->AdjustOpener = [this](TOpenerEnvironment& e) { e.ShowSubRange = [this](TMediaform&) { ++subRangeAsked; }; };
  prompts.DefaultQuestionAnswer = mrYes;  // "Do you want to cancel this function?"
  for (const std::string file : {"long.gif", "long.tif"}) {
    bool pressed = false;
    QTimer::singleShot(0, [&pressed] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<TProgressReport*>(w); progress && progress->isVisible()) {
          progress->SpeedButton1->click();
          pressed = true;
        }
    });
    TChildForm* doc = Open(file);
    EXPECT_TRUE(pressed) << file;
    ASSERT_NE(doc, nullptr) << file;
    EXPECT_GE(doc->ImageLayerCount(), 1) << file;
    EXPECT_LT(doc->ImageLayerCount(), 200) << file;
    EXPECT_EQ(doc->ActiveLayer, doc->ImageLayer(0)) << file;
  }
}

// The main window's document host whose document dwells on its second layer while a layered
// file loads (long enough for the progress window to open), and which notes what that window
// shows when the next layer is made.
class TDwellingHost : public TMainDocumentHost {
 public:
  using TMainDocumentHost::TMainDocumentHost;
  bool Dwelt = false;
  int32_t Value = -1, Maximum = -1;
  std::string Text;
  TDocumentSettings& Settings() override {
    if (const int32_t layers = LoadingLayers(); layers == 2 && !Dwelt) {
      Dwelt = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
    } else if (layers >= 3 && Value < 0) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<TProgressReport*>(w)) {
          Value = progress->ProgressBar->value();
          Maximum = progress->ProgressBar->maximum();
          Text = progress->Label1->text().toStdString();
        }
    }
    return TMainDocumentHost::Settings();
  }

 private:
  // The image layers of this host's document (the one being loaded), or 0.
  int32_t LoadingLayers() {
    for (TChildForm* doc : DocumentWindows())
      if (doc->Host() == this) return doc->ImageLayerCount();
    return 0;
  }
};

struct LayerProgressTest : OpenerTest {
  std::unique_ptr<TDwellingHost> host;
  // The documents go with the main window while their host still stands.
  void TearDown() override { form.reset(); }
};

// A layered file that loads slowly shows the progress window; its gauge stands at the layer being
// loaded, as its text says.
TEST_F(LayerProgressTest, TheProgressGaugeStandsAtTheLayerBeingLoaded) {
  const uint8_t pixels[16] = {0x40, 0x50, 0x60, 0xFF, 0x40, 0x50, 0x60, 0xFF,
                              0x40, 0x50, 0x60, 0xFF, 0x40, 0x50, 0x60, 0xFF};
  test::WriteFile(Path("slow.brml"), LayeredFileOf(4, 2, 2, DeflateRaw(pixels, sizeof pixels)));
  host = std::make_unique<TDwellingHost>(*form);
  form->AdjustOpener = [this](TOpenerEnvironment& e) {
    e.ShowProgressWindows = true;
    e.DocumentHost = host.get();
  };
  TChildForm* doc = Open("slow.brml");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->ImageLayerCount(), 4);
  ASSERT_TRUE(host->Dwelt);
  EXPECT_EQ(host->Text, "Loading layer 3 of 4");
  EXPECT_EQ(host->Maximum, 4);
  EXPECT_EQ(host->Value, 3);
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

// Damaged and crafted files through the Open command: the opener's own message, no document,
// never the text of a reader's exception.
TEST_F(OpenerTest, DamagedFilesGiveTheOpenersMessage) {
  const std::string crashers = std::string(BRM_TESTDATA) + "/crashers/";
  test::WriteFile(Path("text.wpg"), std::string("\xFFWPC\x10\0\0\0\x01\x16\x01\0\0\0\0\0", 16) + "Some words.\n");
  for (const std::string& file :
       {crashers + "tiff-bilevel-16384-one-byte.tif", crashers + "tiff-float-tag-overflow.tif",
        crashers + "tiff-huge-picture-tiny-strip.tif", crashers + "tiff-huge-tile-on-1x1.tif", Path("text.wpg")}) {
    SCOPED_TRACE(file);
    prompts.Records.clear();
    form->UseMVStyle = true;
    form->OpenSelector = [&](TOpenRequest& r) {
      r.FileName = file + "|";
      return true;
    };
    form->ToolButton2Click();
    ASSERT_EQ(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Text, "An Error has occurred in loading the image.");
    EXPECT_EQ(form->DocumentCount(), 0);
  }
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

// The crafted vector pictures of 16384 x 16384 open as documents of the vector pixel budget,
// drawn scaled down; the budget is the main window's setting.
TEST_F(OpenerTest, VectorPicturesOpenWithinTheBudgetSetting) {
  const std::string crashers = std::string(BRM_TESTDATA) + "/crashers/";
  form->VectorPixels = 640 * 640;
  for (const char* name : {"eps-huge-bounding-box.eps", "emf-huge-bounds-no-records.emf"}) {
    SCOPED_TRACE(name);
    form->OpenImageFile(crashers + name);
    ASSERT_NE(form->NewDocument, nullptr);
    const TBitmap32* picture = form->NewDocument->ImageLayer(0)->Bitmap();
    EXPECT_EQ(picture->Width(), 640);
    EXPECT_EQ(picture->Height(), 640);
    EXPECT_EQ(picture->Bits()[0] | 0xFF000000u, 0xFFFFFFFFu);
  }
  EXPECT_TRUE(prompts.Records.empty());
}

// Stop in the progress window ends an endless PostScript drawing: the opener's message, no
// document, and no Ghostscript folder left.
TEST_F(OpenerTest, StopEndsAnEndlessPostScriptDrawing) {
  form->AdjustOpener = [](TOpenerEnvironment& e) { e.ShowProgressWindows = true; };
  prompts.Answers.push_back(mrYes);  // "Do you want to cancel this function?"
  QTimer stop;
  QObject::connect(&stop, &QTimer::timeout, [] {
    if (ProgressReport && !ProgressReport->Cancelled) ProgressReport->SpeedButton1Click();
  });
  stop.start(20);
  form->OpenImageFile(std::string(BRM_TESTDATA) + "/crashers/eps-endless-loop.eps");
  stop.stop();
  EXPECT_EQ(form->NewDocument, nullptr);
  ASSERT_EQ(prompts.Records.size(), 2u);
  EXPECT_EQ(prompts.Records[0].Kind, TPromptKind::Question);
  EXPECT_EQ(prompts.Records[1].Text, "An Error has occurred in loading the image.");
  const std::string prefix = "brm-gs-" + std::to_string(getpid()) + "-";
  for (const auto& e : std::filesystem::directory_iterator(PostScriptFolderParent()))
    EXPECT_NE(e.path().filename().string().rfind(prefix, 0), 0u) << e.path();
}

}  // namespace
}  // namespace brm
