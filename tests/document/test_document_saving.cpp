// Saving still documents and animations: names, refusals, the write beside the target, the GIF
// looping block, TIFF pages and BMP strips, checked by reading the files back (and with the
// outside tools where they are installed).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>

#include <QRadioButton>
#include <QSpinBox>
#include "../common/sandbox.h"
#include "codecs/avi_file.h"
#include "codecs/picture_io.h"
#include "codecs/tif_lzw.h"
#include "document/animation_writers.h"
#include "document/document_saving.h"
#include "document/layered_file.h"
#include "files/icons/icon_file.h"
#include "files/image_pack.h"
#include "painting_fixture.h"
#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "platform/file_names.h"
#include "platform/file_write.h"
#include "raster/bitmap_layer.h"
#include "raster/palette.h"
#include "shared/controls/check_box.h"
#include "shared/controls/tree_file_list.h"
#include "shared/dialogs/avi_speed_dialog.h"
#include "shared/dialogs/media_dialog.h"
#include "views/image32.h"

namespace brm {
namespace {

namespace fs = std::filesystem;
using testing_tools::PaintDoc;

class TSaveHostDouble : public TSaveHost {
 public:
  TSaveSettings S;
  std::vector<std::string> Recent;
  std::vector<std::string> Copies;
  bool DialogAnswer = false;
  TSaveRequest Chosen;
  std::vector<TSaveRequest> Asked;
  TSaveSettings& SaveSettings() override { return S; }
  void AddRecentFile(const std::string& f) override {
    RemoveRecentFile(f);
    Recent.insert(Recent.begin(), f);
  }
  void RemoveRecentFile(const std::string& f) override { std::erase(Recent, f); }
  bool ChooseSaveName(TSaveRequest& r) override {
    Asked.push_back(r);
    if (!DialogAnswer) return false;
    r.FileName = Chosen.FileName;
    r.Options = Chosen.Options;
    r.CaseRule = Chosen.CaseRule;
    return true;
  }
  std::vector<bool> Enabled;  // calls of EnableMainWindow, in order
  void EnableMainWindow(bool enabled) override { Enabled.push_back(enabled); }
  bool FileOp(const std::string& from, const std::string& to, bool, TFileOpKind kind) override {
    Copies.push_back(from + " -> " + to);
    std::error_code ec;
    return kind == foCopy && fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  }
};

std::string Folder(const std::string& name) {
  const std::string dir = testing_tools::SandboxDir() + "/saving_" + name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::vector<uint8_t> Bytes(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(20000) || p.exitCode() != 0) return "<failed>";
  return p.readAllStandardOutput().toStdString();
}

bool Have(const char* tool) { return fs::exists(std::string("/usr/bin/") + tool); }

TEST(SaveNames, CompletionAndCaseRules) {
  struct Case {
    const char* name;
    int32_t deffileext, caseRule;
    const char* want;
  } cases[] = {
      {"Pic", 2, 0, "pic.jpg"},
      {"Pic", 2, 1, "PIC.JPG"},
      {"Pic", 4, 3, "Pic.PNG"},
      {"Pic", 5, 0, "pic.gif"},
      {"Pic", 6, 0, "pic"},
      {"Pic", -1, 1, "PIC"},
      {"My.Pic.Png", 2, 0, "My.Pic.Png"},              // a name with an extension keeps its case
      {"/Tmp/Dir.X/Pic", 0, 3, "/Tmp/Dir.X/Pic.BMP"},  // a point in a folder is no extension
      {"/Tmp/Dir/Pic", 2, 0, "/Tmp/Dir/pic.jpg"},      // folders keep their case
      {"/Tmp/Dir/Pic", 1, 1, "/Tmp/Dir/PIC.PCX"},
  };
  for (const Case& c : cases) EXPECT_EQ(CompleteSaveName(c.name, c.deffileext, c.caseRule), c.want) << c.name;
}

TEST(SaveNames, RefusedExtensionsAreSubstringsAndEmptyIsNone) {
  const std::string list = ".PSD.CUT.DXF.DICOM";
  for (const char* e : {".PS", ".DIC", ".PSD", ".DICOM", ".D", ".CUT"}) EXPECT_TRUE(ExtensionInList(e, list)) << e;
  for (const char* e : {"", ".PNG", ".DICOMX", ".PSDX"}) EXPECT_FALSE(ExtensionInList(e, list)) << e;
}

TEST(SaveNames, MetafileChartWidth) {
  EXPECT_EQ(MetafileChartExtent(100), 86);  // 85 + 14 = 99 is below 100; 86 + 15 = 101 is not
  for (int32_t w : {1, 7, 100, 640, 1201}) {
    const int32_t c = MetafileChartExtent(w);
    EXPECT_GE(c + int32_t(std::nearbyint(c * 0.17)), w) << w;
    EXPECT_LT((c - 1) + int32_t(std::nearbyint((c - 1) * 0.17)), w) << w;
  }
}

TEST(ReplaceFile, FailedWriteLeavesOldFileWholeAndNoLeftovers) {
  const std::string dir = Folder("replace");
  const std::string target = dir + "/a.png";
  { std::ofstream(target) << "old contents"; }
  chmod(target.c_str(), 0640);
  std::string seen;
  EXPECT_THROW(ReplaceFileWith(target,
                               [&](const std::string& f) {
                                 seen = f;
                                 std::ofstream(f) << "half";
                                 throw EInvalidGraphic("disk full");
                               }),
               EInvalidGraphic);
  EXPECT_EQ(fs::path(seen).extension(), ".png");  // writers still choose by extension
  EXPECT_EQ(fs::path(seen).parent_path(), fs::path(dir));
  EXPECT_EQ(Bytes(target), std::vector<uint8_t>({'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  ReplaceFileWith(target, [](const std::string& f) { std::ofstream(f) << "new"; });
  EXPECT_EQ(Bytes(target).size(), 3u);
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions stay
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_THROW(ReplaceFileWith(dir + "/missing/b.png", [](const std::string&) {}), EInOutError);
}

struct SaveFixture : ::testing::Test {
  PaintDoc doc{40, 30};
  TSaveHostDouble host;
  TPromptRecorder prompts;
  std::string dir;
  void SetUp() override {
    InstallLzwCodecs();
    dir = Folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    host.S.TempDir = dir + "/temp";
    fs::create_directories(host.S.TempDir);
    host.S.SavePrompt = false;
    doc.form->ColorLabelTag = 4;
  }
  void Caption(const std::string& name) { doc.form->setWindowTitle(QString::fromStdString(name)); }
  TRawImage Read(const std::string& f) { return LoadPictureFile(f); }
  // Picture `index` of a file of many (TIFF pages, GIF frames), with what the reader says of it.
  static TRawImage ReadPage(const std::string& f, int32_t index, TImagePackParams& p) {
    TRawImage raw;
    p.ImageIndex = index;
    ReadImageFile(f, raw, p);
    return raw;
  }
};

TEST_F(SaveFixture, SaveRewritesPictureKeepsBackupAndClearsModifiedAfterwards) {
  const std::string name = dir + "/photo.png";
  Caption(name);
  doc.form->Modified = true;
  TRawImage old;
  old.Width = 2, old.Height = 1, old.Pixels = {0xFF000000u, 0xFFFFFFFFu};
  WriteImageFile(name, old, TImagePackParams{});
  const std::vector<uint8_t> oldBytes = Bytes(name);
  doc.Layer().SetPixel(5, 6, 0xFF123456u);
  EXPECT_TRUE(TDocumentSaver(*doc.form, host).SaveDocument());
  EXPECT_FALSE(doc.form->Modified);
  const TRawImage back = Read(name);
  ASSERT_EQ(back.Width, 40);
  ASSERT_EQ(back.Height, 30);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x)
      ASSERT_EQ(back.Pixels[size_t(y * 40 + x)] | 0xFF000000u, doc.Layer().GetPixel(x, y) | 0xFF000000u)
          << x << "," << y;
  EXPECT_EQ(Bytes(host.S.TempDir + "/Backup of photo.png"), oldBytes);
  ASSERT_FALSE(host.Recent.empty());
  EXPECT_EQ(host.Recent.front(), name);
}

TEST_F(SaveFixture, FailedSaveReportsKeepsFileAndStaysModified) {
  const std::string name = dir + "/photo.png";
  Caption(name);
  { std::ofstream(name) << "the user's old picture"; }
  const std::vector<uint8_t> oldBytes = Bytes(name);
  doc.form->Modified = true;
  doc.Layer().SetSize(0, 0);  // a picture no writer takes
  EXPECT_FALSE(TDocumentSaver(*doc.form, host).SaveDocument());
  EXPECT_TRUE(doc.form->Modified);
  EXPECT_EQ(Bytes(name), oldBytes);
  EXPECT_EQ(prompts.Texts(TPromptKind::Alert).size(), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // photo.png and temp
}

TEST_F(SaveFixture, RefusedExtensionsShowSorry) {
  for (const char* ext : {".PS", ".DIC"}) {
    const std::string name = dir + "/x" + ext;
    { std::ofstream(name) << "x"; }
    Caption(name);
    prompts.Records.clear();
    EXPECT_FALSE(TDocumentSaver(*doc.form, host).SaveDocument());
    ASSERT_EQ(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Caption, "Warning");
    EXPECT_EQ(prompts.Records[0].Text,
              std::string("Sorry, at this time Brightmere is unable to save ") + ext + " format files.");
    EXPECT_EQ(Bytes(name).size(), 1u);
  }
}

TEST_F(SaveFixture, SaveAsUnwritableExtensionStaysModifiedAndLeavesRecentList) {
  Caption(dir + "/a.png");
  host.DialogAnswer = true;
  host.Chosen.FileName = dir + "/x.CUR";
  doc.form->Modified = true;
  EXPECT_FALSE(TDocumentSaver(*doc.form, host).SaveDocumentAs(smSaveAs, ""));
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Save As");
  EXPECT_EQ(prompts.Records[0].Text,
            "You may only save images in *.BMP *.PCX *.JPG *.PNG *.TIF *.TGA *.GIF *.SKN\r"
            "*.EMF *.WMF *.EPS *.RLE *.DIB *.PBM *.FAX formats.");
  EXPECT_TRUE(doc.form->Modified);
  EXPECT_TRUE(host.Recent.empty());
  EXPECT_FALSE(fs::exists(dir + "/x.CUR"));
  EXPECT_EQ(doc.form->windowTitle().toStdString(), dir + "/a.png");
}

// Save As an icon: a 32 x 32 picture is written as a true-colour icon that reads back pixel for
// pixel; any other size is refused with the icon writer's message, and the old file, the name and
// the modified flag stay as they were.
TEST_F(SaveFixture, SaveAsIconWritesThirtyTwoSquareAndRefusesOtherSizes) {
  host.DialogAnswer = true;
  host.S.PaperColor = 0xFF010203u;  // no pixel of the picture
  doc.Layer().SetSize(32, 32);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x)
      doc.Layer().SetPixel(x, y, 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | uint32_t(x + y + 40));
  Caption(dir + "/a.png");
  const std::string icon = dir + "/a.ico";
  host.Chosen.FileName = icon;
  ASSERT_TRUE(TDocumentSaver(*doc.form, host).SaveDocumentAs(smSaveAs, ""));
  TBitmap32 back;
  back.SetSize(32, 32);
  ASSERT_EQ(LoadIcon(icon, back, host.S.PaperColor), 257);
  int32_t wrong = 0;
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) wrong += (back.GetPixel(x, y) | 0xFF000000u) != doc.Layer().GetPixel(x, y);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(doc.form->windowTitle().toStdString(), icon);
  EXPECT_FALSE(doc.form->Modified);

  // 40 x 30 over an icon the user keeps, by Save As and by Save.
  doc.Layer().SetSize(40, 30);
  doc.Layer().Clear(0xFF808080u);
  const std::vector<uint8_t> old = Bytes(icon);
  for (const bool saveAs : {true, false}) {
    SCOPED_TRACE(saveAs ? "Save As" : "Save");
    prompts.Records.clear();
    prompts.DefaultQuestionAnswer = mrYes;  // replace the existing file
    doc.form->Modified = true;
    Caption(saveAs ? dir + "/a.png" : icon);
    const bool saved = saveAs ? TDocumentSaver(*doc.form, host).SaveDocumentAs(smSaveAs, "")
                              : TDocumentSaver(*doc.form, host).SaveDocument();
    EXPECT_FALSE(saved);
    const auto alerts = prompts.Texts(TPromptKind::Alert);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], SaveIconSizeText);
    EXPECT_EQ(Bytes(icon), old);
    EXPECT_TRUE(doc.form->Modified);
    EXPECT_EQ(doc.form->windowTitle().toStdString(), saveAs ? dir + "/a.png" : icon);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // a.ico and temp
}

TEST_F(SaveFixture, SaveAsCompletesNameAsksBeforeReplacingAndRenamesDocument) {
  Caption(dir + "/a.png");
  host.S.Deffileext = 2;
  host.DialogAnswer = true;
  host.Chosen.FileName = dir + "/Pic";
  host.Chosen.CaseRule = 0;
  doc.form->Modified = true;
  EXPECT_TRUE(TDocumentSaver(*doc.form, host).SaveDocumentAs(smSaveAs, ""));
  const std::string saved = dir + "/pic.jpg";
  ASSERT_TRUE(fs::exists(saved)) << "the whole name is lower-cased";
  EXPECT_EQ(Read(saved).Width, 40);
  EXPECT_EQ(doc.form->windowTitle().toStdString(), saved);
  EXPECT_FALSE(doc.form->Modified);
  EXPECT_EQ(host.S.SaveImageDir, dir);
  // Saving again over it asks first; No leaves the file alone.
  host.Chosen.FileName = saved;
  const auto before = Bytes(saved);
  doc.Layer().Clear(0xFF00FF00u);
  prompts.DefaultQuestionAnswer = mrNo;
  EXPECT_FALSE(TDocumentSaver(*doc.form, host).SaveDocumentAs(smSaveAs, ""));
  EXPECT_EQ(prompts.Records.back().Caption, "Save As");
  EXPECT_EQ(prompts.Records.back().Text, "Replace existing: " + saved + "?");
  EXPECT_EQ(Bytes(saved), before);
}

// Saving a document with objects asks whether to merge them first; the question says what a No
// keeps: the objects too in a layered file, only the image in a picture format.
TEST_F(SaveFixture, TheMergeQuestionSaysWhatANoKeepsInEachFormat) {
  doc.form->SetTabIndex(tabObjects);
  CreateObjectLayer(*doc.form, 5, 2, 2, 12, 10);
  doc.form->SetTabIndex(tabImage);
  host.DialogAnswer = true;
  prompts.DefaultQuestionAnswer = mrNo;  // keep the objects apart
  struct Case {
    const char* file;
    const char* no;
  };
  for (const Case& c : {Case{"a.brml", "A NO response will save the objects layer with the Image layer"},
                        Case{"a.png", "A NO response will save only the Image layer"},
                        Case{"a.bmp", "A NO response will save only the Image layer"}}) {
    SCOPED_TRACE(c.file);
    Caption(dir + "/start.png");
    prompts.Records.clear();
    host.Chosen.FileName = dir + "/" + c.file;
    EXPECT_TRUE(TDocumentSaver(*doc.form, host).SaveDocumentAs(smSaveAs, ""));
    // A PNG is then asked about transparency.
    const bool png = std::string(c.file) == "a.png";
    ASSERT_EQ(prompts.Records.size(), png ? 2u : 1u);
    if (png) {
      EXPECT_EQ(prompts.Records[1].Caption, "PNG Format");
    }
    EXPECT_EQ(prompts.Records[0].Caption, "Merge Objects");
    EXPECT_EQ(prompts.Records[0].Text, std::string("Objects currently exist on the Object layer.\r"
                                                   "Do you wish to merge the Object layer with the Image layer?\r\r") +
                                           c.no);
    EXPECT_TRUE(fs::exists(dir + "/" + c.file));
  }
}

TEST_F(SaveFixture, EveryWrittenFormatReadsBackInImageMagick) {
  if (!Have("identify")) GTEST_SKIP() << "identify is not installed";
  for (const char* ext : {".bmp", ".png", ".jpg", ".gif", ".tif", ".pcx", ".tga"}) {
    const std::string name = dir + "/out" + ext;
    EXPECT_TRUE(TDocumentSaver(*doc.form, host).SaveDocumentAs(smSaveNamed, name)) << ext;
    EXPECT_EQ(RunTool("identify", {"-format", "%w %h ", QString::fromStdString(name)}).substr(0, 6), "40 30 ") << ext;
  }
}

TEST_F(SaveFixture, PngAtEachDepthReadsBackPixelForPixelInOursAndImageMagick) {
  // Each depth code's file (colour type, bit depth) and a picture it can hold exactly: as many
  // colours as the palette has entries, every channel different, for true colour a gradient
  // with fractions in every channel.
  struct Case {
    int32_t depthCode;
    uint8_t colourType, bitDepth;
    int32_t colours;  // 0: every pixel its own colour
  } cases[] = {{4, 2, 8, 0}, {3, 3, 8, 256}, {2, 3, 8, 200}, {1, 3, 4, 16}, {0, 3, 1, 2}};
  const int32_t w = 37, h = 23;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depthCode);
    TBitmap32 picture;
    picture.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t k = c.colours ? uint32_t((x + y * w) % c.colours) : uint32_t(x * 7 + y * 11);
        const uint32_t r = c.colours ? (k * 97 + 13) & 255 : uint32_t(x * 255 / (w - 1));
        const uint32_t g = c.colours ? (k * 59 + 200) & 255 : uint32_t(y * 255 / (h - 1));
        const uint32_t b = c.colours ? (k * 31 + 7) & 255 : k & 255;
        picture.SetPixel(x, y, 0x40000000u | r << 16 | g << 8 | b);  // alpha is not written
      }
    const std::string name = dir + "/depth" + std::to_string(c.depthCode) + ".png";
    WriteDocumentPicture(name, picture, c.depthCode, host.S, 96, 96, false, 0);
    const std::vector<uint8_t> bytes = Bytes(name);
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes[24], c.bitDepth);
    EXPECT_EQ(bytes[25], c.colourType);
    const TRawImage back = Read(name);
    ASSERT_EQ(back.Width, w);
    ASSERT_EQ(back.Height, h);
    std::string expected;
    int32_t wrong = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t want = picture.GetPixel(x, y) | 0xFF000000u;
        wrong += back.Pixels[size_t(y * w + x)] != want;
        expected += {char(want >> 16), char(want >> 8), char(want)};
      }
    EXPECT_EQ(wrong, 0);
    if (Have("convert")) {
      EXPECT_TRUE(RunTool("convert", {QString::fromStdString(name), "-depth", "8", "rgb:-"}) == expected);
    }
  }
}

// With the image's own palette chosen, a 16-colour picture is written with the program palette's
// first 16 entries and a 256-colour one with all 256, so every colour of the palette survives.
TEST_F(SaveFixture, TheProgramPaletteGivesSixteenEntriesAtDepthOneAndAllAbove) {
  const HPALETTE saved = ProgramPalette;
  ProgramPalette = std::make_shared<TLogPalette>();
  for (uint32_t i = 0; i < 256; ++i)
    ProgramPalette->palPalEntry.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7 + 3), 0});
  host.S.OptPal = true;
  struct Case {
    int32_t depthCode, colours;
  } cases[] = {{1, 16}, {2, 256}, {3, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depthCode);
    TBitmap32 picture;
    picture.SetSize(32, 16);
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 32; ++x) {
        const TPaletteEntry& e = ProgramPalette->palPalEntry[size_t((y * 32 + x) % c.colours)];
        picture.SetPixel(x, y, 0xFF000000u | uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue);
      }
    const std::string name = dir + "/pal" + std::to_string(c.depthCode) + ".bmp";
    WriteDocumentPicture(name, picture, c.depthCode, host.S, 96, 96, false, 0);
    const TRawImage back = Read(name);
    ASSERT_EQ(back.Width, 32);
    ASSERT_EQ(back.Height, 16);
    int32_t wrong = 0;
    for (int32_t i = 0; i < 32 * 16; ++i) wrong += back.Pixels[size_t(i)] != (picture.Bits()[i] | 0xFF000000u);
    EXPECT_EQ(wrong, 0);
  }
  ProgramPalette = saved;
}

struct AnimationFixture : SaveFixture {
  void MakeFrames(int32_t n, std::initializer_list<int32_t> delays) {
    doc.form->IsAnimation = 1;
    auto d = delays.begin();
    for (int32_t i = 0; i < n; ++i) {
      TBitmapLayer* layer = i == 0 ? doc.form->ImageLayer(0) : doc.form->AddImageLayer();
      layer->Bitmap()->SetSize(40, 30);
      layer->Bitmap()->Clear(0xFF000000u | uint32_t(i * 50 + 10) << 16 | uint32_t(200 - i * 30) << 8 |
                             uint32_t(i * 17 + 3));
      layer->FrameDelay = d != delays.end() ? *d++ : 10;
    }
    doc.form->ImgView321->Bitmap()->SetSize(40, 30);
  }
  // The 19 bytes after the global colour table.
  std::vector<uint8_t> LoopBlock(const std::vector<uint8_t>& gif) {
    size_t at = 13;
    if (gif[10] & 0x80) at += 3u * (2u << (gif[10] & 7));
    return std::vector<uint8_t>(gif.begin() + ptrdiff_t(at), gif.begin() + ptrdiff_t(at + 19));
  }
};

TEST_F(AnimationFixture, GifLoopBlockForEachLoopSetting) {
  MakeFrames(3, {10, 15, 7});
  struct Case {
    int32_t loop;
    uint8_t count;
    char second;
  } cases[] = {{0, 0, 'E'}, {3, 2, 'E'}, {1, 1, 'A'}, {2, 1, 'E'}};
  for (const Case& c : cases) {
    host.S.Loop = c.loop;
    const std::string name = dir + "/anim" + std::to_string(c.loop) + ".gif";
    TAnimationWriter(*doc.form, host).SaveAnimationGif(name, 0, false);
    const std::vector<uint8_t> gif = Bytes(name);
    ASSERT_GT(gif.size(), 40u);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
    EXPECT_EQ(gif[6] | gif[7] << 8, 40);
    EXPECT_EQ(gif[8] | gif[9] << 8, 30);
    std::vector<uint8_t> want = {0x21, 0xFF, 0x0B, 'N',  uint8_t(c.second), 'T',  'S', 'C', 'A', 'P', 'E', '2',
                                 '.',  '0',  0x03, 0x01, c.count,           0x00, 0x00};
    EXPECT_EQ(LoopBlock(gif), want) << "Loop " << c.loop;
  }
}

TEST_F(AnimationFixture, GifDelaysAreHundredthsAndReadBackByOutsideTools) {
  MakeFrames(3, {10, 15, 7});  // 16.67, 25 and 11.67 hundredths
  const std::string name = dir + "/delays.gif";
  TAnimationWriter(*doc.form, host).SaveAnimationGif(name, 0, false);
  TImagePackParams p;
  ReadImageParams(name, p);
  ASSERT_EQ(p.GifFrames.size(), 3u);
  EXPECT_EQ(p.GifFrames[0].DelayCs, 17);
  EXPECT_EQ(p.GifFrames[1].DelayCs, 25);
  EXPECT_EQ(p.GifFrames[2].DelayCs, 12);
  if (Have("identify")) {
    EXPECT_EQ(RunTool("identify", {"-format", "%T ", QString::fromStdString(name)}), "17 25 12 ");
  }
  if (Have("giftext")) {
    const std::string text = RunTool("giftext", {QString::fromStdString(name)});
    EXPECT_NE(text, "<failed>");
    EXPECT_NE(text.find("application block"), std::string::npos);
    EXPECT_NE(text.find("Image #3"), std::string::npos);
  }
}

TEST(GifBytes, LoopBlockReplacesAnEarlierOneAndRefusesNonGif) {
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0x80, 0, 0, 1, 2, 3, 4, 5, 6};
  gif.push_back(0x3B);
  SetGifLoopBlock(gif, 300, 2, 0);
  SetGifLoopBlock(gif, 300, 2, 7);  // the second replaces the first
  EXPECT_EQ(gif.size(), 20u + 19u);
  EXPECT_EQ(std::string(gif.begin() + 3, gif.begin() + 6), "89a");
  EXPECT_EQ(gif[6] | gif[7] << 8, 300);
  EXPECT_EQ(gif[19 + 16], 7);
  EXPECT_EQ(gif.back(), 0x3B);
  std::vector<uint8_t> junk = {'P', 'N', 'G'};
  EXPECT_THROW(SetGifLoopBlock(junk, 1, 1, 0), EInvalidGraphic);
  std::vector<uint8_t> none(30, 'x');
  EXPECT_FALSE(PatchLoopIdentifier(none));
}

// A file may end right after its colour table (no image yet): the loop block then goes at the end.
// A colour table that runs past the end of the file is refused.
TEST(GifBytes, LoopBlockFitsAtTheVeryEndButNotPastIt) {
  struct Case {
    const char* what;
    uint8_t flags;      // packed byte of the logical screen: 0x80 and the table size
    size_t tableBytes;  // colour table bytes present after the 13-byte header
    bool fits;
  } cases[] = {
      {"no colour table, nothing after the header", 0x00, 0, true},
      {"two-colour table, nothing after it", 0x80, 6, true},
      {"four-colour table, nothing after it", 0x81, 12, true},
      {"two-colour table one byte short", 0x80, 5, false},
      {"four-colour table cut in half", 0x81, 6, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, c.flags, 0, 0};
    gif.insert(gif.end(), c.tableBytes, 0x55);
    const size_t at = gif.size();
    if (!c.fits) {
      EXPECT_THROW(SetGifLoopBlock(gif, 5, 6, 3), EInvalidGraphic) << c.what;
      continue;
    }
    ASSERT_NO_THROW(SetGifLoopBlock(gif, 5, 6, 3)) << c.what;
    const std::vector<uint8_t> block = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S', 'C', 'A', 'P',
                                        'E',  '2',  '.',  '0', 0x03, 0x01, 3,   0,   0x00};
    ASSERT_EQ(gif.size(), at + block.size()) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(gif.begin() + ptrdiff_t(at), gif.end()), block) << c.what;
    EXPECT_EQ(std::string(gif.begin() + 3, gif.begin() + 6), "89a") << c.what;
    EXPECT_EQ(gif[6], 5) << c.what;
    EXPECT_EQ(gif[8], 6) << c.what;
  }
}

TEST(GifBytes, DelayConversionRoundsHalfToEven) {
  struct Case {
    int32_t sixtieths, hundredths;
  } cases[] = {{0, 0}, {1, 2}, {3, 5}, {6, 10}, {9, 15}, {10, 17}, {60, 100}};
  for (const Case& c : cases) EXPECT_EQ(GifDelayOfFrameDelay(c.sixtieths), c.hundredths) << c.sixtieths;
  EXPECT_EQ(GifDelayOfFrameDelay(3), 5);  // 5.0 exactly
}

TEST_F(AnimationFixture, TiffPagesFollowFrameOrder) {
  MakeFrames(3, {});
  const std::string name = dir + "/pages.tif";
  TAnimationWriter(*doc.form, host).SaveAnimationTif(name, 5);
  for (int32_t i = 0; i < 3; ++i) {
    TImagePackParams p;
    const TRawImage raw = ReadPage(name, i, p);
    EXPECT_EQ(p.TiffPageCount, 3);
    ASSERT_EQ(raw.Width, 40);
    EXPECT_EQ(raw.Pixels[0] & 0xFFFFFFu, doc.form->ImageLayer(i)->Bitmap()->GetPixel(0, 0) & 0xFFFFFFu) << i;
  }
  if (Have("tiffinfo")) {
    EXPECT_NE(RunTool("tiffinfo", {QString::fromStdString(name)}).find("PackBits"), std::string::npos);
  }
}

// Every page of a multi-page TIFF is stored at the document's colour depth: two colours at 1 bit,
// sixteen colours at 4 bits and 256 colours at 8 bits of one sample, the true-colour depths at 8
// bits of three samples.
TEST_F(AnimationFixture, TiffPagesTakeTheSampleLayoutOfTheColourDepth) {
  MakeFrames(2, {});
  struct Case {
    int32_t depth, bits, samples;
  } cases[] = {{0, 1, 1}, {1, 4, 1}, {2, 8, 3}, {3, 8, 1}, {4, 8, 3}};
  for (const Case& c : cases) {
    doc.form->ColorLabelTag = c.depth;
    const std::string name = dir + "/depth" + std::to_string(c.depth) + ".tif";
    TAnimationWriter(*doc.form, host).SaveAnimationTif(name, 5);
    for (int32_t page = 0; page < 2; ++page) {
      TImagePackParams p;
      const TRawImage raw = ReadPage(name, page, p);
      EXPECT_EQ(p.TiffPageCount, 2) << c.depth;
      EXPECT_EQ(raw.Width, 40) << c.depth;
      EXPECT_EQ(p.BitsPerSample, c.bits) << "depth " << c.depth << " page " << page;
      EXPECT_EQ(p.SamplesPerPixel, c.samples) << "depth " << c.depth << " page " << page;
    }
  }
}

// The GIF and TIFF writers first copy the file the window's caption names into the work folder,
// and only with the backup setting on and that file there: the copy holds the old bytes.
TEST_F(AnimationFixture, GifAndTiffWritersBackUpTheCaptionsFileOnlyWhenOnAndThere) {
  MakeFrames(2, {});
  struct Case {
    bool setting, exists;
  };
  const std::string oldText = "the old file";
  const std::vector<uint8_t> old(oldText.begin(), oldText.end());
  for (const char* ext : {".gif", ".tif"}) {
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
      const std::string file = std::string("anim") + (c.setting ? "On" : "Off") + (c.exists ? "There" : "New") + ext;
      const std::string name = dir + "/" + file;
      const std::string backup = host.S.TempDir + "/Backup of " + file;
      SCOPED_TRACE(file);
      Caption(name);
      if (c.exists) std::ofstream(name) << oldText;
      host.S.SaveBackUp = c.setting;
      host.Copies.clear();
      TAnimationWriter writer(*doc.form, host);
      if (std::string(ext) == ".gif")
        writer.SaveAnimationGif(name, 0, false);
      else
        writer.SaveAnimationTif(name, 5);
      if (c.setting && c.exists) {
        EXPECT_EQ(host.Copies, std::vector<std::string>{name + " -> " + backup});
        EXPECT_EQ(Bytes(backup), old);
      } else {
        EXPECT_TRUE(host.Copies.empty());
        EXPECT_FALSE(fs::exists(backup));
      }
      // The animation itself was written over the old file.
      const std::vector<uint8_t> written = Bytes(name);
      ASSERT_GT(written.size(), 4u);
      EXPECT_NE(written, old);
      TImagePackParams p;
      EXPECT_EQ(ReadPage(name, 1, p).Width, 40);
    }
  }
}

TEST_F(AnimationFixture, StripAssemblesFramesAndRefusesTooLong) {
  MakeFrames(5, {});
  prompts.Answers.push_back(mrYes);  // Vertical
  const std::string name = dir + "/strip.bmp";
  EXPECT_TRUE(TAnimationWriter(*doc.form, host).SaveAnimationStrip(name));
  const TRawImage strip = Read(name);
  ASSERT_EQ(strip.Width, 40);
  ASSERT_EQ(strip.Height, 150);
  for (int32_t k = 0; k < 5; ++k)
    EXPECT_EQ(strip.Pixels[size_t((k * 30 + 29) * 40 + 39)] & 0xFFFFFFu,
              doc.form->ImageLayer(k)->Bitmap()->GetPixel(39, 29) & 0xFFFFFFu)
        << k;
  prompts.Answers.push_back(mrNo);  // Horizontal
  EXPECT_TRUE(TAnimationWriter(*doc.form, host).SaveAnimationStrip(dir + "/wide.bmp"));
  EXPECT_EQ(Read(dir + "/wide.bmp").Width, 200);

  EXPECT_TRUE(StripFits(40, 30, 200, true));   // 6000: at the limit
  EXPECT_FALSE(StripFits(40, 30, 201, true));  // 6030
  EXPECT_TRUE(StripFits(5000, 1, 1, true));
  EXPECT_FALSE(StripFits(5001, 1, 1, true));
  MakeFrames(250, {});
  prompts.Records.clear();
  prompts.Answers.push_back(mrYes);
  EXPECT_FALSE(TAnimationWriter(*doc.form, host).SaveAnimationStrip(dir + "/long.bmp"));
  ASSERT_EQ(prompts.Records.size(), 2u);
  EXPECT_EQ(prompts.Records[1].Caption, "Error in saving Animation");
  EXPECT_EQ(prompts.Records[1].Text,
            "Not enough memory to compile animation frames into a single BMP file.Try reducing the size of each frame "
            "before saving.");
  EXPECT_FALSE(fs::exists(dir + "/long.bmp"));
}

// Frames whose pixels differ in every channel and along both axes; an odd width pads AVI rows.
struct AnimationFileFixture : AnimationFixture {
  static constexpr int32_t W = 41, H = 23;
  static uint32_t Pixel(int32_t i, int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t((x * 5 + i * 7 + 1) & 255) << 16 | uint32_t((y * 9 + i * 3 + 2) & 255) << 8 |
           uint32_t((x * y + i * 11) & 255);
  }
  // n frames; frame i gets colour `tag` + i in its top-left pixel so frames can be told apart.
  void MakePatternFrames(int32_t n, int32_t tag = 0) {
    doc.form->IsAnimation = 1;
    while (doc.form->ImageLayerCount() < n) doc.form->AddImageLayer();
    ASSERT_EQ(doc.form->ImageLayerCount(), n);
    for (int32_t i = 0; i < n; ++i) {
      TBitmap32* b = doc.form->ImageLayer(i)->Bitmap();
      b->SetSize(W, H);
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) b->SetPixel(x, y, Pixel(i + tag, x, y));
      doc.form->ImageLayer(i)->FrameDelay = 10;
    }
    doc.form->ImgView321->Bitmap()->SetSize(W, H);
  }
  // Two frames with the second active, for Save Frame As GIF; the Save Options prompt shows
  // when `prompt` (with it the palette setting starts on, without it off).
  void FrameToSaveAsGif(bool prompt) {
    MakePatternFrames(2);
    host.S.UseMVStyle = true;
    host.S.PalPrompt = prompt;
    host.S.OptPal = prompt;
    host.S.PaperColor = Pixel(1, 0, 0);
    doc.form->ActiveLayer = doc.form->ImageLayer(1);
    host.DialogAnswer = true;
  }
  static std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file()) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string RunQuiet(const QString& program, const QStringList& args, std::string* err = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return "<failed>";
    if (err) *err = p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
  }
};

TEST(AviRate, FirstDelayProposesFramesPerSeconds) {
  struct Case {
    int32_t delay, rate, scale;
  } cases[] = {{10, 6, 1}, {1, 60, 1}, {0, 60, 1}, {-3, 60, 1}, {7, 8, 1},
               {59, 1, 1}, {60, 1, 2}, {61, 1, 2}, {120, 1, 3}};
  for (const Case& c : cases) {
    int32_t rate = 0, scale = 0;
    AviDefaultRate(c.delay, rate, scale);
    EXPECT_EQ(rate, c.rate) << c.delay;
    EXPECT_EQ(scale, c.scale) << c.delay;
  }
}

TEST_F(AnimationFileFixture, AviTrueColourReadsBackPixelForPixelAndOutsideToolsDecodeIt) {
  MakePatternFrames(5);
  int proposedRate = 0, proposedScale = 0;
  prompts.OnPrompt = [&](const TUserPrompt& p) {
    if (auto* form = qobject_cast<Tavispeedform*>(p.Dialog)) {
      proposedRate = form->SpinEdit1->value();
      proposedScale = form->SpinEdit2->value();
    }
  };
  const std::string name = dir + "/movie.avi";
  TAnimationWriter(*doc.form, host).SaveAnimationAvi(name);
  EXPECT_EQ(proposedRate, 6);
  EXPECT_EQ(proposedScale, 1);
  ASSERT_EQ(prompts.Records.size(), 2u);
  EXPECT_EQ(prompts.Records[0].Caption, "Avi speed");
  EXPECT_EQ(prompts.Records[1].Caption, "Save Avi File");
  EXPECT_EQ(prompts.Records[1].Text, "Do you wish to compress this Avi File?");
  EXPECT_EQ(host.Enabled, (std::vector<bool>{false, true}));

  auto avi = TAviFile::Open(name);
  ASSERT_EQ(avi->FrameCount(), 5);
  EXPECT_EQ(avi->VideoInfo().dwRate, 6u);
  EXPECT_EQ(avi->VideoInfo().dwScale, 1u);
  EXPECT_EQ(avi->VideoFormat().biBitCount, 24);
  EXPECT_FALSE(avi->HasAudio());
  for (int32_t i = 0; i < 5; ++i) {
    TAviFrame f;
    ASSERT_TRUE(avi->GetFrame(i, f)) << i;
    ASSERT_EQ(f.Width, W);
    ASSERT_EQ(f.Height, H);
    int32_t wrong = 0;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x)
        wrong += (f.Pixels[size_t(y * W + x)] & 0xFFFFFFu) != (Pixel(i, x, y) & 0xFFFFFFu);
    EXPECT_EQ(wrong, 0) << "frame " << i;
  }
  if (!Have("ffmpeg") || !Have("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  std::string err = "x";
  EXPECT_NE(RunQuiet("ffmpeg", {"-v", "error", "-i", QString::fromStdString(name), "-f", "null", "-"}, &err),
            "<failed>");
  EXPECT_EQ(err, "");
  EXPECT_EQ(RunQuiet("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                                 "stream=width,height,r_frame_rate,nb_read_frames", "-of", "csv=p=0",
                                 QString::fromStdString(name)}),
            "41,23,6/1,5\n");
}

TEST_F(AnimationFileFixture, AviPalettedDepthsUseTheProgramPaletteAndTheChosenRate) {
  TPaletteEntries entries{};
  for (int k = 0; k < 256; ++k) entries[size_t(k)] = {uint8_t(k), uint8_t(255 - k), uint8_t((k * 37) & 255), 0};
  SetProgramPalette(entries, 256);
  auto entry = [&](int k) { return uint32_t(k) << 16 | uint32_t(255 - k) << 8 | uint32_t((k * 37) & 255); };
  struct Case {
    int32_t depthCode, bits, colors;
  } cases[] = {{0, 1, 2}, {1, 4, 16}, {3, 8, 256}, {2, 8, 256}};
  for (const Case& c : cases) {
    MakePatternFrames(3);
    for (int32_t i = 0; i < 3; ++i)
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
          doc.form->ImageLayer(i)->Bitmap()->SetPixel(x, y, 0xFF000000u | entry((x * 3 + y * 5 + i) % c.colors));
    doc.form->ColorLabelTag = c.depthCode;
    prompts.OnPrompt = [](const TUserPrompt& p) {
      if (auto* form = qobject_cast<Tavispeedform*>(p.Dialog))
        form->SpinEdit1->setValue(25), form->SpinEdit2->setValue(2);
    };
    const std::string name = dir + "/depth" + std::to_string(c.depthCode) + ".avi";
    TAnimationWriter(*doc.form, host).SaveAnimationAvi(name);
    auto avi = TAviFile::Open(name);
    EXPECT_EQ(avi->VideoFormat().biBitCount, c.bits) << c.depthCode;
    EXPECT_EQ(avi->VideoInfo().dwRate, 25u);
    EXPECT_EQ(avi->VideoInfo().dwScale, 2u);
    ASSERT_EQ(avi->FrameCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
      TAviFrame f;
      ASSERT_TRUE(avi->GetFrame(i, f));
      int32_t wrong = 0;
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
          wrong += (f.Pixels[size_t(y * W + x)] & 0xFFFFFFu) != entry((x * 3 + y * 5 + i) % c.colors);
      EXPECT_EQ(wrong, 0) << "depth " << c.depthCode << " frame " << i;
    }
    if (Have("ffmpeg")) {
      std::string err = "x";
      EXPECT_NE(RunQuiet("ffmpeg", {"-v", "error", "-i", QString::fromStdString(name), "-f", "null", "-"}, &err),
                "<failed>");
      EXPECT_EQ(err, "") << c.depthCode;
    }
  }
}

TEST_F(AnimationFileFixture, AviCarriesTheSoundAsPcm) {
  MakePatternFrames(6);
  // Half a second of 8 kHz 16-bit mono, every sample different.
  std::vector<uint8_t> pcm;
  for (int i = 0; i < 4000; ++i) {
    const int16_t v = int16_t(i * 7 - 14000);
    pcm.push_back(uint8_t(v)), pcm.push_back(uint8_t(uint16_t(v) >> 8));
  }
  std::vector<uint8_t> wav;
  auto put32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) wav.push_back(uint8_t(v >> (8 * k)));
  };
  auto tag = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
  tag("RIFF"), put32(uint32_t(36 + pcm.size())), tag("WAVE"), tag("fmt "), put32(16);
  wav.insert(wav.end(), {1, 0, 1, 0}), put32(8000), put32(16000), wav.insert(wav.end(), {2, 0, 16, 0});
  tag("data"), put32(uint32_t(pcm.size()));
  wav.insert(wav.end(), pcm.begin(), pcm.end());
  const std::string sound = dir + "/sound.wav";
  std::ofstream(sound, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
  doc.form->AudioFile = sound;
  const std::string name = dir + "/talk.avi";
  TAnimationWriter(*doc.form, host).SaveAnimationAvi(name);
  auto avi = TAviFile::Open(name);
  ASSERT_TRUE(avi->HasAudio());
  EXPECT_EQ(avi->FrameCount(), 6);
  EXPECT_EQ(avi->ReadAudio(0, avi->AudioSampleCount()), pcm);
  EXPECT_EQ(avi->SoundFileData(), wav);
  if (Have("ffprobe")) {
    EXPECT_EQ(RunQuiet("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,codec_name", "-of", "csv=p=0",
                                   QString::fromStdString(name)}),
              "rawvideo,video\npcm_s16le,audio\n");
  }
}

TEST_F(AnimationFileFixture, RefusedAviFrameReportsKeepsOldFileAndEnablesTheWindow) {
  MakePatternFrames(4);
  doc.form->ImageLayer(2)->Bitmap()->SetSize(W + 1, H);  // a frame the stream cannot take
  const std::string name = dir + "/old.avi";
  const std::vector<uint8_t> old = {'o', 'l', 'd', '!'};
  std::ofstream(name, std::ios::binary).write("old!", 4);
  Caption(name);
  doc.form->Modified = true;
  host.DialogAnswer = true;
  host.Chosen.FileName = name;
  prompts.DefaultQuestionAnswer = mrYes;  // replace the file
  EXPECT_FALSE(TAnimationWriter(*doc.form, host).SaveAnimationAs());
  EXPECT_EQ(Bytes(name), old);
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"old.avi"}));
  EXPECT_EQ(FilesIn(host.S.TempDir), std::vector<std::string>{});
  EXPECT_EQ(host.Enabled, (std::vector<bool>{false, true}));
  EXPECT_TRUE(doc.form->Modified);
  const auto alerts = prompts.Texts(TPromptKind::Alert);
  ASSERT_FALSE(alerts.empty());
  EXPECT_NE(alerts.back().find("Could not add frame"), std::string::npos);
}

TEST_F(AnimationFileFixture, StopKeepsTheOldGifAndTiffWhole) {
  MakePatternFrames(4);
  for (const char* ext : {".gif", ".tif", ".avi"}) {
    const std::string name = dir + "/kept" + ext;
    std::ofstream(name, std::ios::binary).write("old!", 4);
    Caption(name);
    doc.form->Modified = true;
    prompts.Records.clear();
    TAnimationWriter writer(*doc.form, host);
    int32_t asked = 0;
    writer.Stopped = [&](int32_t written, int32_t total) {
      ++asked;
      EXPECT_EQ(total, 4);
      return written == 2;
    };
    EXPECT_FALSE(writer.SaveAnimation()) << ext;
    EXPECT_EQ(asked, 2) << ext;
    EXPECT_EQ(Bytes(name), (std::vector<uint8_t>{'o', 'l', 'd', '!'})) << ext;
    EXPECT_TRUE(doc.form->Modified) << ext;
    EXPECT_TRUE(prompts.Texts(TPromptKind::Alert).empty()) << ext;
    // The stopped save leaves no pop-up flag behind: the window answers activation again.
    EXPECT_FALSE(doc.form->InPopup) << ext;
  }
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"kept.avi", "kept.gif", "kept.tif"}));
}

TEST_F(AnimationFileFixture, SaveOptionsPromptSetsTransparencyPaletteAndPrompting) {
  MakePatternFrames(2);
  host.S.UseMVStyle = true;
  host.S.PalPrompt = true;
  host.S.OptPal = true;
  host.S.PaperColor = 0xFF000000u | Pixel(0, 0, 0);
  bool promptVisible = false, shownOptPal = false;
  prompts.OnPrompt = [&](const TUserPrompt& p) {
    auto* form = qobject_cast<TMediaform*>(p.Dialog);
    if (!form) return;
    shownOptPal = form->spSkinCheckRadioBox3->isChecked();
    promptVisible = !form->spSkinCheckRadioBox1->isHidden();
    form->spSkinCheckRadioBox2->setChecked(true);  // Optimize Palette
    form->spSkinCheckRadioBox4->SetChecked(true);  // transparent
    form->spSkinCheckRadioBox1->SetChecked(true);  // do not prompt again
  };
  const std::string name = dir + "/options.gif";
  TAnimationWriter(*doc.form, host).SaveAnimationGif(name, 0, false);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Save Options");
  EXPECT_TRUE(shownOptPal);
  EXPECT_TRUE(promptVisible);
  EXPECT_FALSE(host.S.OptPal);
  EXPECT_FALSE(host.S.PalPrompt);
  TImagePackParams p;
  ReadImageParams(name, p);
  ASSERT_EQ(p.GifFrames.size(), 2u);
  EXPECT_GE(p.GifFrames[0].TransparentIndex, 0);
  // Not asked again: PalPrompt is off with the program's own selector.
  prompts.Records.clear();
  TAnimationWriter(*doc.form, host).SaveAnimationGif(name, 0, false);
  EXPECT_TRUE(prompts.Records.empty());
  // Without the selector the prompt always shows, and hides "Do not prompt me again".
  host.S.UseMVStyle = false;
  TAnimationWriter(*doc.form, host).SaveAnimationGif(name, 0, false);
  EXPECT_EQ(prompts.Records.size(), 1u);
  EXPECT_FALSE(promptVisible);
}

// Save Frame As to a GIF: the frame is transparent (in the paper colour) only when the options
// word's bit 0 asks for it.
TEST_F(AnimationFileFixture, SaveFrameAsGifIsTransparentOnlyWithTheOptionsBit) {
  FrameToSaveAsGif(false);
  for (const uint32_t options : {0u, 1u, 2u, 3u}) {
    const std::string name = dir + "/frame" + std::to_string(options) + ".gif";
    host.Chosen.FileName = name;
    host.Chosen.Options = options;
    ASSERT_TRUE(TDocumentSaver(*doc.form, host).SaveDocumentAs(smSaveFrame, "")) << options;
    TImagePackParams p;
    ReadImageParams(name, p);
    ASSERT_EQ(p.GifFrames.size(), 1u) << options;
    EXPECT_EQ(p.GifFrames[0].TransparentIndex >= 0, (options & 1) != 0) << options;
  }
}

// Save Animation As to a GIF through the program's own selector, with no prompt: every frame is
// transparent exactly when the selector's options word has bit 0 set; the other bits do not count.
TEST_F(AnimationFileFixture, SaveAnimationAsGifIsTransparentOnlyWithTheOptionsBit) {
  MakePatternFrames(2);
  host.S.UseMVStyle = true;
  host.S.PalPrompt = false;
  host.S.OptPal = false;
  host.S.PaperColor = Pixel(0, 0, 0);
  host.DialogAnswer = true;
  for (const uint32_t options : {0u, 1u, 2u, 3u}) {
    const std::string name = dir + "/anim" + std::to_string(options) + ".gif";
    host.Chosen.FileName = name;
    host.Chosen.Options = options;
    prompts.Records.clear();
    ASSERT_TRUE(TAnimationWriter(*doc.form, host).SaveAnimationAs()) << options;
    EXPECT_TRUE(prompts.Records.empty()) << options;
    TImagePackParams p;
    ReadImageParams(name, p);
    ASSERT_EQ(p.GifFrames.size(), 2u) << options;
    for (const auto& f : p.GifFrames) EXPECT_EQ(f.TransparentIndex >= 0, (options & 1) != 0) << options;
  }
}

// Save Frame As to a GIF asks the same Save Options as an animation: its answers choose the
// frame's transparency and the palette setting, and "Do not prompt me again" is kept.
TEST_F(AnimationFileFixture, SaveFrameAsGifAsksTheSaveOptions) {
  FrameToSaveAsGif(true);
  bool answerTransparent = true;
  prompts.OnPrompt = [&](const TUserPrompt& p) {
    auto* form = qobject_cast<TMediaform*>(p.Dialog);
    if (!form) return;
    form->spSkinCheckRadioBox2->setChecked(true);  // Optimize Palette
    form->spSkinCheckRadioBox4->SetChecked(answerTransparent);
    form->spSkinCheckRadioBox1->SetChecked(false);
  };
  struct TCase {
    bool answer;
    uint32_t options;
  };
  // The answer wins over the options word's transparency bit both ways.
  for (const TCase c : {TCase{true, 0u}, TCase{false, 1u}}) {
    answerTransparent = c.answer;
    prompts.Records.clear();
    const std::string name = dir + "/asked" + std::to_string(c.options) + ".gif";
    host.Chosen.FileName = name;
    host.Chosen.Options = c.options;
    ASSERT_TRUE(TDocumentSaver(*doc.form, host).SaveDocumentAs(smSaveFrame, "")) << c.options;
    std::vector<std::string> captions;
    for (const auto& r : prompts.Records) captions.push_back(r.Caption);
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "Save Options"), 1) << c.options;
    TImagePackParams p;
    ReadImageParams(name, p);
    ASSERT_EQ(p.GifFrames.size(), 1u) << c.options;
    EXPECT_EQ(p.GifFrames[0].TransparentIndex >= 0, c.answer) << c.options;
    EXPECT_FALSE(host.S.OptPal) << c.options;
    EXPECT_TRUE(host.S.PalPrompt) << c.options;
  }
}

// Save of a GIF animation by its own name: the transparency question is asked with the window's
// pop-up flag up (so that it does not re-activate itself), and a yes moves the paper colour to
// index 0 of the program palette, the entry nearest to it taking entry 0's old colour (among the
// first sixteen only in a sixteen-colour document).
TEST_F(AnimationFileFixture, TransparentSaveAsksInAPopupAndPutsThePaperFirstInThePalette) {
  const HPALETTE saved = ProgramPalette;
  struct Case {
    int32_t depthCode;
    uint8_t paperRed, paperGreen;
    int32_t nearest;  // the entry that takes entry 0's old colour, -1: none
  } cases[] = {
      {4, 20, 21, 20},  // 24-bit: the nearest of all 256
      {1, 20, 21, 15},  // sixteen colours: the nearest of the first sixteen
      {4, 0, 1, -1},    // nearest to entry 0 itself: only entry 0 changes
      {4, 20, 20, 20},  // an exact match keeps its place against every later entry
      {4, 0, 0, -1},    // the paper is entry 0 already: the palette stays as it was
      {1, 9, 9, 9},     // an exact match among the first sixteen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.depthCode) + ": " + std::to_string(c.paperRed) + "," + std::to_string(c.paperGreen));
    ProgramPalette = std::make_shared<TLogPalette>();
    for (uint32_t i = 0; i < 256; ++i) ProgramPalette->palPalEntry.push_back({uint8_t(i), uint8_t(i), uint8_t(i), 0});
    const std::vector<TPaletteEntry> before = ProgramPalette->palPalEntry;
    MakePatternFrames(2);
    doc.form->ColorLabelTag = c.depthCode;
    const std::string name = dir + "/paper" + std::to_string(c.depthCode) + "_" + std::to_string(c.paperRed) + "_" +
                             std::to_string(c.paperGreen) + ".gif";
    std::ofstream(name, std::ios::binary).write("old!", 4);
    Caption(name);
    host.S.UseMVStyle = true;
    host.S.PalPrompt = false;
    host.S.OptPal = false;
    host.S.PaperColor = 0xFF000000u | uint32_t(c.paperRed) << 16 | uint32_t(c.paperGreen) << 8 | c.paperRed;
    prompts.Records.clear();
    prompts.DefaultQuestionAnswer = mrYes;
    std::vector<bool> popupDuringQuestion;
    prompts.OnPrompt = [&](const TUserPrompt& p) {
      if (p.Caption == "GIF Format") popupDuringQuestion.push_back(doc.form->InPopup);
    };
    ASSERT_TRUE(TAnimationWriter(*doc.form, host).SaveAnimation());
    EXPECT_EQ(popupDuringQuestion, std::vector<bool>{true});
    EXPECT_FALSE(doc.form->InPopup);
    TImagePackParams p;
    ReadImageParams(name, p);
    ASSERT_EQ(p.GifFrames.size(), 2u);
    EXPECT_GE(p.GifFrames[0].TransparentIndex, 0);
    const std::vector<TPaletteEntry>& after = ProgramPalette->palPalEntry;
    ASSERT_EQ(after.size(), 256u);
    for (size_t i = 0; i < 256; ++i) {
      TPaletteEntry want = before[i];
      if (i == 0) want = {c.paperRed, c.paperGreen, c.paperRed, 0};
      if (int32_t(i) == c.nearest) want = before[0];
      EXPECT_EQ(std::tie(after[i].peRed, after[i].peGreen, after[i].peBlue),
                std::tie(want.peRed, want.peGreen, want.peBlue))
          << "entry " << i;
    }
  }
  prompts.OnPrompt = nullptr;
  ProgramPalette = saved;
}

// With the program palette chosen ("Optimize Palette" off in the prompt, OptPal on), every frame of
// a GIF animation takes the program palette as its colour table, and the frames' colours are
// mapped to it; without it each frame keeps colours of its own.
TEST_F(AnimationFileFixture, TheProgramPaletteIsEveryFramesColourTable) {
  const HPALETTE saved = ProgramPalette;
  ProgramPalette = std::make_shared<TLogPalette>();
  for (uint32_t i = 0; i < 256; ++i)
    ProgramPalette->palPalEntry.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0});
  MakePatternFrames(3);
  doc.form->ColorLabelTag = 3;
  host.S.UseMVStyle = true;
  host.S.PalPrompt = false;
  for (const bool optPal : {true, false}) {
    SCOPED_TRACE(optPal);
    host.S.OptPal = optPal;
    const std::string name = dir + (optPal ? "/program.gif" : "/own.gif");
    TAnimationWriter(*doc.form, host).SaveAnimationGif(name, 0, false);
    TImagePackParams p;
    ReadImageParams(name, p);
    ASSERT_EQ(p.GifFrames.size(), 3u);
    for (size_t f = 0; f < 3; ++f) {
      const std::vector<uint32_t>& table = p.GifFrames[f].Palette;
      ASSERT_GE(table.size(), 256u) << f;
      int32_t same = 0;
      for (size_t i = 0; i < 256; ++i) {
        const TPaletteEntry& e = ProgramPalette->palPalEntry[i];
        same += (table[i] & 0xFFFFFFu) == (uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue);
      }
      if (optPal)
        EXPECT_EQ(same, 256) << "frame " << f;
      else
        EXPECT_LT(same, 256) << "frame " << f;
    }
  }
  ProgramPalette = saved;
}

// A transparent GIF is written even when there is no program palette to put the paper colour
// into (none made, or one without entries): the frames are transparent and the palette is left
// as it was.
TEST_F(AnimationFileFixture, TransparentGifWithoutAProgramPaletteIsStillWritten) {
  const HPALETTE saved = ProgramPalette;
  struct Case {
    const char* name;
    bool exists;  // a palette object without entries, or none at all
    bool wholeAnimation;
  } cases[] = {{"none_frame", false, false},
               {"none_anim", false, true},
               {"empty_frame", true, false},
               {"empty_anim", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramPalette = c.exists ? std::make_shared<TLogPalette>() : nullptr;
    MakePatternFrames(2);
    doc.form->ActiveLayer = doc.form->ImageLayer(1);
    host.S.UseMVStyle = true;
    host.S.PalPrompt = false;
    host.S.OptPal = false;
    host.S.PaperColor = Pixel(0, 0, 0);
    const std::string name = dir + "/" + c.name + ".gif";
    TAnimationWriter writer(*doc.form, host);
    if (c.wholeAnimation)
      writer.SaveAnimationGif(name, 0, true);
    else
      writer.SaveFrameGif(name, 0, true);
    TImagePackParams p;
    ReadImageParams(name, p);
    ASSERT_EQ(p.GifFrames.size(), c.wholeAnimation ? 2u : 1u);
    for (const auto& f : p.GifFrames) EXPECT_GE(f.TransparentIndex, 0);
    EXPECT_EQ(ProgramPalette != nullptr, c.exists);
    if (ProgramPalette) {
      EXPECT_TRUE(ProgramPalette->palPalEntry.empty());
    }
  }
  ProgramPalette = saved;
}

// A 7-frame file; the document holds frames of a sub-range of it, edited to 4 frames.
struct SubRangeFixture : AnimationFileFixture {
  // Frames of one colour each (a GIF keeps them exactly), the colour of the tag.
  void SolidFrames(int32_t n, int32_t tag) {
    MakePatternFrames(n, tag);
    for (int32_t i = 0; i < n; ++i) doc.form->ImageLayer(i)->Bitmap()->Clear(Pixel(i + tag, 0, 0));
  }
  // Tags 100.. mark the file's frames, 0.. the document's.
  void MakeFile(const std::string& name, int32_t frames) {
    SolidFrames(frames, 100);
    TAnimationWriter writer(*doc.form, host);
    if (UpperExtension(name) == ".AVI")
      writer.SaveAnimationAvi(name);
    else
      writer.SaveAnimationGif(name, 0, false);
    while (doc.form->ImageLayerCount() > 4) doc.form->Image322->Layers()->Delete(doc.form->ImageLayerCount() - 1);
    SolidFrames(4, 0);
    prompts.Records.clear();
  }
  // The tag of each frame of a file, read from its top-left pixel.
  std::vector<int32_t> Tags(const std::string& name) {
    std::vector<uint32_t> firsts;
    if (UpperExtension(name) == ".AVI") {
      auto avi = TAviFile::Open(name);
      for (int32_t i = 0; i < avi->FrameCount(); ++i) {
        TAviFrame f;
        EXPECT_TRUE(avi->GetFrame(i, f));
        firsts.push_back(f.Pixels[0]);
      }
    } else {
      TImagePackParams info;
      ReadImageParams(name, info);
      for (int32_t i = 0; i < info.GifImageCount; ++i) {
        TImagePackParams p;
        firsts.push_back(ReadPage(name, i, p).Pixels[0]);
      }
    }
    std::vector<int32_t> tags;
    for (uint32_t c : firsts) {
      int32_t tag = -1;
      for (int32_t t = 0; t < 120; ++t)
        if ((Pixel(t, 0, 0) & 0xFFFFFFu) == (c & 0xFFFFFFu)) tag = t;
      tags.push_back(tag >= 100 ? tag - 100 + 10 : tag);  // file frames read 10..16
    }
    return tags;
  }
};

TEST_F(SubRangeFixture, EditedFramesGoBackInPlaceOfTheRange) {
  struct Case {
    int32_t first, last;
    std::vector<int32_t> tags;
    int32_t newFirst;
  } cases[] = {
      {2, 4, {10, 11, 0, 1, 2, 3, 15, 16}, 2},  // frames 3 to 5 of the file
      {0, 0, {0, 1, 2, 3, 11, 12, 13, 14, 15, 16}, 0},
      {5, 6, {10, 11, 12, 13, 14, 0, 1, 2, 3}, 5},          // up to the last frame
      {5, 7, {10, 11, 12, 13, 14, 0, 1, 2, 3}, 5},          // one past the last frame
      {7, 7, {10, 11, 12, 13, 14, 15, 16, 0, 1, 2, 3}, 7},  // right after the file's frames
      {8, 9, {10, 11, 12, 13, 14, 15, 16, 0, 1, 2, 3}, 7},  // one past that
  };
  for (const char* ext : {".gif", ".avi"}) {
    for (const Case& c : cases) {
      const std::string name = dir + "/range" + std::to_string(c.first) + "_" + std::to_string(c.last) + ext;
      MakeFile(name, 7);
      doc.form->IsSubRange = true;
      doc.form->SubRangeFirst = c.first;
      doc.form->SubRangeLast = c.last;
      prompts.DefaultQuestionAnswer = mrYes;
      TAnimationWriter writer(*doc.form, host);
      if (UpperExtension(name) == ".AVI")
        writer.SaveAnimationAvi(name);
      else
        writer.SaveAnimationGif(name, 0, false);
      EXPECT_EQ(Tags(name), c.tags) << ext << " " << c.first << "-" << c.last;
      EXPECT_TRUE(doc.form->IsSubRange);
      EXPECT_EQ(doc.form->SubRangeFirst, c.newFirst);
      EXPECT_EQ(doc.form->SubRangeLast, c.newFirst + 3);
      const auto questions = prompts.Texts(TPromptKind::Question);
      EXPECT_NE(std::find(questions.begin(), questions.end(),
                          "The animation that you are about to save was originally\rpart of a larger file.  Do you "
                          "wish to place the edited\rframes back into the original file?"),
                questions.end());
    }
  }
}

TEST_F(SubRangeFixture, SavingTwiceKeepsTheFileAndNoWritesTheFramesAlone) {
  const std::string name = dir + "/twice.gif";
  MakeFile(name, 7);
  doc.form->IsSubRange = true;
  doc.form->SubRangeFirst = 2;
  doc.form->SubRangeLast = 4;
  prompts.DefaultQuestionAnswer = mrYes;
  TAnimationWriter(*doc.form, host).SaveAnimationGif(name, 0, false);
  TAnimationWriter(*doc.form, host).SaveAnimationGif(name, 0, false);
  EXPECT_EQ(Tags(name), (std::vector<int32_t>{10, 11, 0, 1, 2, 3, 15, 16}));
  // No: the document's frames alone, and the range is forgotten.
  prompts.DefaultQuestionAnswer = mrNo;
  TAnimationWriter(*doc.form, host).SaveAnimationGif(name, 0, false);
  EXPECT_EQ(Tags(name), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_FALSE(doc.form->IsSubRange);
  // A missing target file clears the range without asking.
  doc.form->IsSubRange = true;
  prompts.Records.clear();
  TAnimationWriter(*doc.form, host).SaveAnimationGif(dir + "/missing.gif", 0, false);
  EXPECT_FALSE(doc.form->IsSubRange);
  EXPECT_TRUE(prompts.Texts(TPromptKind::Question).empty() ||
              prompts.Texts(TPromptKind::Question).front().find("sub-range") == std::string::npos);
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

TEST(FlattenLayers, UpperLayersBlendAtTheirOpacity) {
  PaintDoc doc{4, 2};
  TChildForm& f = *doc.form;
  TBitmapLayer* bottom = f.ImageLayer(0);
  bottom->Bitmap()->SetSize(4, 2);
  bottom->Bitmap()->Clear(0xFFFA7D01u);
  TBitmapLayer* top = f.AddImageLayer();
  top->Bitmap()->SetSize(4, 2);
  top->Bitmap()->Clear(0xD40F7D00u);  // alpha 212
  top->SetOpacity(220);
  // Shown or hidden, the layer is composed: layers are made hidden and the shown flag is only
  // the palette's eye.
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    top->SetVisible(shown);
    TBitmap32 out;
    FlattenImageLayers(f, out);
    ASSERT_EQ(out.Width(), 4);
    const uint32_t c = out.GetPixel(1, 1);
    // 250 + (15 - 250) x 212 x 220 / 255 / 255 = 81.5
    EXPECT_NEAR(int((c >> 16) & 255), 81, 2) << std::hex << c;
    EXPECT_EQ(int((c >> 8) & 255), 125);
  }
  // Pixel for pixel what a blend-mode draw of the layer at its opacity gives, over pixels that
  // differ in every channel.
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      bottom->Bitmap()->SetPixel(
          x, y, 0xFF000000u | uint32_t(37 * x + 11 * y) << 16 | uint32_t(90 + 23 * x) << 8 | uint32_t(200 - 31 * y));
      top->Bitmap()->SetPixel(x, y,
                              uint32_t(60 + 45 * x + 20 * y) << 24 | uint32_t(250 - 17 * x) << 16 |
                                  uint32_t(13 * y) << 8 | uint32_t(77 + 9 * x));
    }
  {
    TBitmap32 drawn, flat;
    drawn.Assign(bottom->Bitmap());
    TBitmap32 copy;
    copy.Assign(top->Bitmap());
    copy.SetDrawMode(dmBlend);
    copy.SetMasterAlpha(220);
    copy.DrawTo(&drawn);
    FlattenImageLayers(f, flat);
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(flat.GetPixel(x, y), drawn.GetPixel(x, y)) << x << "," << y;
  }
  // A smaller layer is stretched over the whole picture.
  top->Bitmap()->SetSize(2, 1);
  top->Bitmap()->Clear(0xFF0F7D00u);
  top->SetOpacity(255);
  TBitmap32 out;
  FlattenImageLayers(f, out);
  EXPECT_EQ(out.GetPixel(3, 1), 0xFF0F7D00u);
  EXPECT_EQ(out.GetPixel(0, 0), 0xFF0F7D00u);
}

// The TIFF compression setting runs 0 to 6; anything outside writes uncompressed files.
TEST_F(SaveFixture, TiffCompressionSettingOutsideItsRangeWritesUncompressed) {
  struct TCase {
    int32_t Setting, ReadBack;  // the read-back code: 0 none, 5 PackBits, 6 LZW
  };
  for (const TCase c : {TCase{0, 0}, TCase{5, 5}, TCase{6, 6}, TCase{7, 0}, TCase{-1, 0}, TCase{15, 0}}) {
    host.S.TifCompression = c.Setting;
    const std::string name = dir + "/c" + std::to_string(c.Setting + 1) + ".tif";
    ASSERT_TRUE(TDocumentSaver(*doc.form, host).SaveDocumentAs(smSaveNamed, name)) << c.Setting;
    TImagePackParams got;
    ReadImageParams(name, got);
    EXPECT_EQ(got.TiffCompression, c.ReadBack) << c.Setting;
  }
}

// Save As of a picture up to 1200 pixels a side with a fax coding (the options word's low four
// bits 1 to 4) writes FillOrder 2, least significant bit first; other codings, Save, and larger
// pictures (written the other way) write no FillOrder tag. libtiff's tools read the tag and the
// coding, and the file reads back black and white as drawn.
TEST_F(SaveFixture, FaxCodingsOfSaveAsWriteFillOrderTwo) {
  if (!Have("tiffdump") || !Have("tiffinfo")) GTEST_SKIP() << "libtiff's tools are not installed";
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) doc.Layer().SetPixel(x, y, (x / 3 + y / 2) % 3 == 0 ? 0xFF000000u : 0xFFFFFFFFu);
  host.S.UseMVStyle = true;
  host.DialogAnswer = true;
  struct TCase {
    uint32_t Options;
    const char* Scheme;  // as tiffinfo names the compression
    bool FillOrder2;
  } cases[] = {{0x08000001u, "CCITT RLE", true},     {0x08000002u, "CCITT Group 3", true},
               {0x08000003u, "CCITT Group 3", true}, {0x08000004u, "CCITT Group 4", true},
               {0x08000005u, "PackBits", false},     {0x08000000u, "None", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options);
    const std::string name = dir + "/fax" + std::to_string(c.Options & 15) + ".tif";
    host.Chosen.FileName = name;
    host.Chosen.Options = c.Options;
    ASSERT_TRUE(TDocumentSaver(*doc.form, host).SaveDocumentAs(smSaveAs, ""));
    const std::string dump = RunTool("tiffdump", {QString::fromStdString(name)});
    EXPECT_EQ(dump.find("FillOrder (266) SHORT (3) 1<2>") != std::string::npos, c.FillOrder2) << dump;
    const std::string info = RunTool("tiffinfo", {QString::fromStdString(name)});
    EXPECT_NE(info.find(std::string("Compression Scheme: ") + c.Scheme), std::string::npos) << info;
    EXPECT_EQ(info.find("FillOrder: lsb-to-msb") != std::string::npos, c.FillOrder2) << info;
    const TRawImage back = Read(name);
    ASSERT_EQ(back.Width, 40);
    ASSERT_EQ(back.Height, 30);
    std::string grey;
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        ASSERT_EQ(back.Pixels[size_t(y * 40 + x)] | 0xFF000000u, doc.Layer().GetPixel(x, y)) << x << "," << y;
        grey += char(doc.Layer().GetPixel(x, y) & 0xFF);
      }
    if (Have("convert")) {
      EXPECT_EQ(RunTool("convert", {QString::fromStdString(name), "-depth", "8", "gray:-"}), grey);
    }
  }
  // Save writes with no option block; a picture wider than 1200 pixels goes the other way.
  host.S.TifCompression = 1;
  const std::string saved = dir + "/fax1.tif";
  Caption(saved);
  ASSERT_TRUE(TDocumentSaver(*doc.form, host).SaveDocument());
  EXPECT_EQ(RunTool("tiffdump", {QString::fromStdString(saved)}).find("FillOrder (266)"), std::string::npos);
  TBitmap32 wide;
  wide.SetSize(1201, 2);
  wide.Clear(0xFFFFFFFFu);
  const std::string large = dir + "/wide.tif";
  WriteDocumentPicture(large, wide, 4, host.S, 96, 96, true, 0x08000001u);
  const std::string dump = RunTool("tiffdump", {QString::fromStdString(large)});
  EXPECT_EQ(dump.find("FillOrder (266)"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Compression (259) SHORT (3) 1<2>"), std::string::npos) << dump;
}

// Save As of a PNG with the own options takes the zlib level from bits 1-4 of the options word:
// 0 stores the data, 1 is level 4, 2 level 9, any other value keeps the default 9; Save writes
// level 9. The level shows in the FLEVEL bits of the image data's zlib header (0 fastest, 1 fast,
// 3 maximum), and only a stored stream starts with a block of type 0.
TEST_F(SaveFixture, PngCompressionOfSaveAsFollowsTheOptionsWord) {
  // The zlib header of the first IDAT chunk and the first byte of its deflate stream.
  auto zlibStart = [](const std::vector<uint8_t>& png) {
    std::array<uint8_t, 3> head{};
    for (size_t at = 8; at + 12 <= png.size();) {
      const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
      if (std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8) == "IDAT") {
        if (length >= 3) std::copy_n(png.begin() + long(at) + 8, 3, head.begin());
        break;
      }
      at += length + 12;
    }
    return head;
  };
  auto expectLevel = [&](const std::string& name, int32_t flevel) {
    const std::array<uint8_t, 3> head = zlibStart(Bytes(name));
    EXPECT_EQ(head[0], 0x78);  // deflate with a 32 KB window
    EXPECT_EQ(head[1] >> 6, flevel);
    EXPECT_EQ((head[2] >> 1) & 3, flevel == 0 ? 0 : 2) << "first block type";
    const TRawImage back = Read(name);
    ASSERT_EQ(back.Width, 40);
    ASSERT_EQ(back.Height, 30);
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x)
        ASSERT_EQ(back.Pixels[size_t(y * 40 + x)] | 0xFF000000u, doc.Layer().GetPixel(x, y)) << x << "," << y;
  };
  struct Case {
    uint32_t choice;
    int32_t flevel;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 3}, {15, 3}};
  host.S.UseMVStyle = true;
  host.DialogAnswer = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    const std::string name = dir + "/level" + std::to_string(c.choice) + ".png";
    host.Chosen.FileName = name;
    host.Chosen.Options = c.choice << 1;
    ASSERT_TRUE(TDocumentSaver(*doc.form, host).SaveDocumentAs(smSaveAs, ""));
    expectLevel(name, c.flevel);
  }
  // Save over the stored file writes it at level 9 whatever the last options were.
  const std::string stored = dir + "/level0.png";
  Caption(stored);
  host.Chosen.Options = 0;
  ASSERT_TRUE(TDocumentSaver(*doc.form, host).SaveDocument());
  expectLevel(stored, 3);
}

// Save As of a BMP takes the header from the options word's version: 0 old Windows and 2 OS/2
// 1.x the 12-byte header, 1 Windows 3.x the 40-byte header, 3 OS/2 2.x the 64-byte header. The
// picture reads back in our reader and in ImageMagick.
TEST_F(SaveFixture, BmpVersionOfSaveAsChoosesTheHeader) {
  host.S.UseMVStyle = true;
  host.DialogAnswer = true;
  const uint32_t headerSizes[] = {12, 40, 12, 64};
  for (uint32_t version = 0; version <= 3; ++version) {
    SCOPED_TRACE(version);
    const std::string name = dir + "/v" + std::to_string(version) + ".bmp";
    host.Chosen.FileName = name;
    host.Chosen.Options = 0x01000000u | version;
    ASSERT_TRUE(TDocumentSaver(*doc.form, host).SaveDocumentAs(smSaveAs, ""));
    const std::vector<uint8_t> bytes = Bytes(name);
    ASSERT_GT(bytes.size(), 18u);
    EXPECT_EQ(bytes[14] | bytes[15] << 8 | bytes[16] << 16 | bytes[17] << 24, headerSizes[version]);
    const TRawImage back = Read(name);
    ASSERT_EQ(back.Width, 40);
    ASSERT_EQ(back.Height, 30);
    std::string rgb;
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        const uint32_t want = doc.Layer().GetPixel(x, y);
        ASSERT_EQ(back.Pixels[size_t(y * 40 + x)] | 0xFF000000u, want) << x << "," << y;
        rgb += {char(want >> 16), char(want >> 8), char(want)};
      }
    if (Have("convert")) {
      EXPECT_TRUE(RunTool("convert", {QString::fromStdString(name), "-depth", "8", "rgb:-"}) == rgb);
    }
  }
}

// Save rewrites a file by the settings alone: the options word that Save As takes from the save
// selector plays no part, with or without the program's own selector. A BMP gets the Windows 3.x
// header (40 bytes), a TIFF the "TIFF Compression" setting, a PNG the interlace setting, and a
// GIF is written as a still picture.
TEST_F(SaveFixture, SaveWritesBySettingsNotByTheSaveAsOptions) {
  host.S.TifCompression = 5;  // PackBits
  host.S.Interlace = true;
  struct TCase {
    const char* File;
    std::function<void(const std::string&)> Check;
    bool Lossless = true;  // a GIF keeps 256 colours of the picture's
  };
  const TCase cases[] = {
      {"saved.bmp",
       [&](const std::string& name) {
         const std::vector<uint8_t> bytes = Bytes(name);
         ASSERT_GT(bytes.size(), 18u);
         EXPECT_EQ(bytes[14] | bytes[15] << 8 | bytes[16] << 16 | bytes[17] << 24, 40);
       }},
      {"saved.tif",
       [&](const std::string& name) {
         TImagePackParams got;
         ReadImageParams(name, got);
         EXPECT_EQ(got.TiffCompression, 5);
       }},
      {"saved.png",
       [&](const std::string& name) {
         const std::vector<uint8_t> bytes = Bytes(name);
         ASSERT_GT(bytes.size(), 29u);
         EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
         EXPECT_EQ(bytes[28], 1);  // Adam7
       }},
      // A still picture, not a one-frame animation: no looping block.
      {"saved.gif",
       [&](const std::string& name) {
         const std::vector<uint8_t> bytes = Bytes(name);
         const std::string text(bytes.begin(), bytes.end());
         EXPECT_EQ(text.find("NETSCAPE2.0"), std::string::npos);
       },
       false},
  };
  for (bool ownSelector : {false, true}) {
    host.S.UseMVStyle = ownSelector;
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.File) + (ownSelector ? " with the own selector" : ""));
      const std::string name = dir + "/" + c.File;
      TRawImage old;
      old.Width = 2, old.Height = 1, old.Pixels = {0xFF000000u, 0xFFFFFFFFu};
      WriteImageFile(name, old, TImagePackParams{});
      Caption(name);
      ASSERT_TRUE(TDocumentSaver(*doc.form, host).SaveDocument());
      c.Check(name);
      const TRawImage back = Read(name);
      ASSERT_EQ(back.Width, 40);
      ASSERT_EQ(back.Height, 30);
      if (c.Lossless) {
        EXPECT_EQ(back.Pixels[size_t(6 * 40 + 5)] | 0xFF000000u, doc.Layer().GetPixel(5, 6));
      }
    }
  }
}

// A file whose owner may not write it is read-only, for the file list (its "R" attribute) and for
// Save alike, whoever runs the program (root included, whom the system lets write anyway). Save
// asks; No leaves the file as it is and stops; Yes gives the owner write permission and saves.
TEST_F(SaveFixture, SaveAsksBeforeOverwritingAFileTheListShowsReadOnly) {
  const std::string name = dir + "/locked.png";
  TRawImage old;
  old.Width = 2, old.Height = 1, old.Pixels = {0xFF000000u, 0xFFFFFFFFu};
  WriteImageFile(name, old, TImagePackParams{});
  ASSERT_EQ(chmod(name.c_str(), 0444), 0);
  const std::vector<uint8_t> oldBytes = Bytes(name);
  TspSkinTreeFileList list;
  list.ListDetails = ldsFiles;
  list.SetDirectory(dir);
  int32_t row = -1;
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.GetItemName(i) == "locked.png") row = i;
  ASSERT_GE(row, 0);
  EXPECT_NE(list.GetItemAttr(row) & faReadOnly, 0);

  Caption(name);
  doc.form->Modified = true;
  const std::string question =
      "Brightmere has determined that the file is set to Read Only and\r"
      "may not be modified. If you continue with the saving process the\r"
      "Read Only attribute will be removed and the file will be overwritten.\r\r"
      "Do you wish to proceed by saving over the existing file?";
  prompts.Answers.push_back(mrNo);
  EXPECT_FALSE(TDocumentSaver(*doc.form, host).SaveDocument());
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Warning");
  EXPECT_EQ(prompts.Records[0].Text, question);
  EXPECT_EQ(Bytes(name), oldBytes);
  EXPECT_TRUE(doc.form->Modified);
  struct stat st {};
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);

  prompts.Answers.push_back(mrYes);
  EXPECT_TRUE(TDocumentSaver(*doc.form, host).SaveDocument());
  ASSERT_EQ(prompts.Records.size(), 3u);  // then the PNG's transparency question
  EXPECT_EQ(prompts.Records[1].Text, question);
  EXPECT_EQ(prompts.Records[2].Caption, "PNG Format");
  EXPECT_EQ(Read(name).Width, 40);
  EXPECT_FALSE(doc.form->Modified);
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  list.RereadDirectory();
  for (int32_t i = 0; i < list.Count(); ++i) {
    if (list.GetItemName(i) == "locked.png") {
      EXPECT_EQ(list.GetItemAttr(i) & faReadOnly, 0);
    }
  }
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

// A document whose view holds no picture writes its AVI at the first frame's size, in both
// directions, rather than a movie with no rows or no columns.
TEST_F(AnimationFileFixture, AviWithAnEmptyViewTakesTheFirstFrameSize) {
  MakePatternFrames(2);
  doc.form->ImgView321->Bitmap()->SetSize(0, 0);
  const std::string name = dir + "/noview.avi";
  TAnimationWriter(*doc.form, host).SaveAnimationAvi(name);
  auto avi = TAviFile::Open(name);
  ASSERT_TRUE(avi);
  EXPECT_EQ(avi->VideoFormat().biWidth, W);
  EXPECT_EQ(avi->VideoFormat().biHeight, H);
  ASSERT_EQ(avi->FrameCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    TAviFrame f;
    ASSERT_TRUE(avi->GetFrame(i, f)) << i;
    ASSERT_EQ(f.Width, W) << i;
    ASSERT_EQ(f.Height, H) << i;
    EXPECT_EQ(f.Pixels[size_t((H - 1) * W + W - 1)] & 0xFFFFFFu, Pixel(i, W - 1, H - 1) & 0xFFFFFFu) << i;
  }
}

}  // namespace
}  // namespace brm
