// Without libtiff (it is loaded by the first TIFF read or write), the main window reports a TIFF
// it cannot open or save as it reports a damaged file, and keeps the document and the file.
#include <gtest/gtest.h>

#include <QMdiArea>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "codecs/tiff_image.h"
#include "codecs/tiff_io.h"
#include "document/child_form.h"
#include "document/image_opener.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "platform/alerts.h"
#include "raster/bitmap_layer.h"

namespace brm {
namespace {

std::vector<uint8_t> MissingLibtiffBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct TiffWithoutLibrary : ::testing::Test {
  test::TMainWindowEnv env;
  TPromptRecorder prompts;
  std::unique_ptr<TMainForm> form;
  void SetUp() override {
    form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, TMainFormParts{});
    form->AdjustOpener = [](TOpenerEnvironment& e) { e.ShowProgressWindows = false; };
  }
  void TearDown() override { tiff_detail::UseLibtiffFileForTesting(""); }
  // A 4 x 3 TIFF written with the installed library.
  std::string WriteTiff(const std::string& name) {
    TRawImage img;
    img.Width = 4;
    img.Height = 3;
    img.Pixels.assign(12, 0xFF336699u);
    TTiffWriteOptions o;
    o.BitsPerPixel = 24;
    o.Compression = tcUncompressed;
    const std::vector<uint8_t> bytes = EncodeTiff({img}, o);
    const std::string path = env / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
};

TEST_F(TiffWithoutLibrary, OpenAndSaveReportTheFailureAndKeepEverything) {
  const std::string opened = WriteTiff("opened.tif"), other = WriteTiff("other.tif");
  form->OpenImageFile(opened);
  TChildForm* doc = form->NewDocument;
  ASSERT_NE(doc, nullptr);
  form->MDIClient->setActiveSubWindow(doc);
  const std::vector<uint8_t> before = MissingLibtiffBytes(opened);

  tiff_detail::UseLibtiffFileForTesting("libbrm-no-such-tiff.so.6");
  // File > Open of another TIFF: the opener's message, no second document.
  form->UseMVStyle = true;
  form->OpenSelector = [&](TOpenRequest& r) {
    r.FileName = other + "|";
    return true;
  };
  form->ToolButton2Click();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Text, "An Error has occurred in loading the image.");
  EXPECT_EQ(form->DocumentCount(), 1);

  // File > Save of the changed TIFF document: reported, the file as it was, the document still
  // changed.
  prompts.Records.clear();
  doc->ActiveLayer->Bitmap()->SetPixel(1, 1, 0xFF0A0B0Cu);
  doc->Modified = true;
  form->UpdateCommandStates();
  prompts.Answers.push_back(mrYes);  // "Replace existing: ...?"
  form->Save1->trigger();
  ASSERT_EQ(prompts.Records.size(), 2u);
  EXPECT_EQ(prompts.Records[1].Kind, TPromptKind::Alert);
  EXPECT_EQ(prompts.Records[1].Text.rfind("TIFF support is not available: libbrm-no-such-tiff.so.6", 0), 0u)
      << prompts.Records[1].Text;
  EXPECT_EQ(MissingLibtiffBytes(opened), before);
  EXPECT_TRUE(doc->Modified);

  // With the library back, the same save goes through.
  tiff_detail::UseLibtiffFileForTesting("");
  prompts.Records.clear();
  prompts.Answers.push_back(mrYes);
  form->Save1->trigger();
  ASSERT_EQ(prompts.Records.size(), 1u) << prompts.Records.back().Text;
  EXPECT_EQ(prompts.Records[0].Kind, TPromptKind::Question);
  EXPECT_FALSE(doc->Modified);
  EXPECT_NE(MissingLibtiffBytes(opened), before);
}

}  // namespace
}  // namespace brm
