// Saving still documents and animations: names, refusals, the write beside the target, the GIF
// looping block, TIFF pages and BMP strips, checked by reading the files back (and with the
// outside tools where they are installed).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <filesystem>
#include <fstream>

#include "../common/sandbox.h"
#include "codecs/picture_io.h"
#include "codecs/tif_lzw.h"
#include "document/animation_writers.h"
#include "document/document_saving.h"
#include "files/image_pack.h"
#include "painting_fixture.h"
#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "platform/file_names.h"
#include "platform/file_write.h"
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
  bool FileOp(const std::string& from, const std::string& to, bool, int32_t kind) override {
    Copies.push_back(from + " -> " + to);
    std::error_code ec;
    return kind == 2 && fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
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
      {"Pic", 2, 0, "pic.jpg"},     {"Pic", 2, 1, "PIC.JPG"},   {"Pic", 4, 3, "Pic.PNG"},
      {"Pic", 5, 0, "pic.gif"},     {"Pic", 6, 0, "pic"},       {"Pic", -1, 1, "PIC"},
      {"My.Pic.Png", 2, 0, "My.Pic.Png"},  // a name with an extension keeps its case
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
      ASSERT_EQ(back.Pixels[size_t(y * 40 + x)] | 0xFF000000u, doc.Layer().GetPixel(x, y) | 0xFF000000u) << x << "," << y;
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
    EXPECT_EQ(prompts.Records[0].Text, std::string("Sorry, at this time Brightmere is unable to save ") + ext + " format files.");
    EXPECT_EQ(Bytes(name).size(), 1u);
  }
}

TEST_F(SaveFixture, SaveAsUnwritableExtensionStaysModifiedAndLeavesRecentList) {
  Caption(dir + "/a.png");
  host.DialogAnswer = true;
  host.Chosen.FileName = dir + "/x.CUR";
  doc.form->Modified = true;
  EXPECT_FALSE(TDocumentSaver(*doc.form, host).SaveDocumentAs(0, ""));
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

TEST_F(SaveFixture, SaveAsCompletesNameAsksBeforeReplacingAndRenamesDocument) {
  Caption(dir + "/a.png");
  host.S.Deffileext = 2;
  host.DialogAnswer = true;
  host.Chosen.FileName = dir + "/Pic";
  host.Chosen.CaseRule = 0;
  doc.form->Modified = true;
  EXPECT_TRUE(TDocumentSaver(*doc.form, host).SaveDocumentAs(0, ""));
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
  EXPECT_FALSE(TDocumentSaver(*doc.form, host).SaveDocumentAs(0, ""));
  EXPECT_EQ(prompts.Records.back().Caption, "Save As");
  EXPECT_EQ(prompts.Records.back().Text, "Replace existing: " + saved + "?");
  EXPECT_EQ(Bytes(saved), before);
}

TEST_F(SaveFixture, EveryWrittenFormatReadsBackInImageMagick) {
  if (!Have("identify")) GTEST_SKIP() << "identify is not installed";
  for (const char* ext : {".bmp", ".png", ".jpg", ".gif", ".tif", ".pcx", ".tga"}) {
    const std::string name = dir + "/out" + ext;
    EXPECT_TRUE(TDocumentSaver(*doc.form, host).SaveDocumentAs(3, name)) << ext;
    EXPECT_EQ(RunTool("identify", {"-format", "%w %h ", QString::fromStdString(name)}).substr(0, 6), "40 30 ") << ext;
  }
}

struct AnimationFixture : SaveFixture {
  void MakeFrames(int32_t n, std::initializer_list<int32_t> delays) {
    doc.form->IsAnimation = 1;
    auto d = delays.begin();
    for (int32_t i = 0; i < n; ++i) {
      TBitmapLayer* layer = i == 0 ? doc.form->ImageLayer(0) : doc.form->AddImageLayer();
      layer->Bitmap()->SetSize(40, 30);
      layer->Bitmap()->Clear(0xFF000000u | uint32_t(i * 50 + 10) << 16 | uint32_t(200 - i * 30) << 8 | uint32_t(i * 17 + 3));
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
    std::vector<uint8_t> want = {0x21, 0xFF, 0x0B, 'N', uint8_t(c.second), 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
                                 0x03, 0x01, c.count, 0x00, 0x00};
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
    TRawImage raw;
    TImagePackParams p;
    p.ImageIndex = i;
    ReadImageFile(name, raw, p);
    EXPECT_EQ(p.TiffPageCount, 3);
    ASSERT_EQ(raw.Width, 40);
    EXPECT_EQ(raw.Pixels[0] & 0xFFFFFFu, doc.form->ImageLayer(i)->Bitmap()->GetPixel(0, 0) & 0xFFFFFFu) << i;
  }
  if (Have("tiffinfo")) {
    EXPECT_NE(RunTool("tiffinfo", {QString::fromStdString(name)}).find("PackBits"), std::string::npos);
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
              doc.form->ImageLayer(k)->Bitmap()->GetPixel(39, 29) & 0xFFFFFFu) << k;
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

}  // namespace
}  // namespace brm
