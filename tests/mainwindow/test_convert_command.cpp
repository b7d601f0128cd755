// Tools > Convert a Group of Images: the conversion dialog run from the main window; and the
// formats added at start opened by the main window's opener.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <filesystem>

#include "codecs/picture_io.h"
#include "common/outside_tools.h"
#include "document/child_form.h"
#include "files/image_pack.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "platform/alerts.h"
#include "publish/batch/convert_form.h"
#include "views/image32.h"

namespace brm {
namespace {

namespace fs = std::filesystem;
using test::TMainWindowEnv;

// The conversion runs inside the RunModal hook while the menu action is being triggered, so the
// checks on the written file must come after trigger() returns.
TEST(ConvertCommand, TheDialogStartsAtBmpIn256ColoursAndConvertsIntoItsFolder) {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  TMainForm form({"brightmere"}, TMainFormParts{});
  const std::string pictures = env / "pictures";
  fs::create_directories(pictures);
  form.TMainSettings::ImageDir = pictures;
  TRawImage img;
  img.Width = 30;
  img.Height = 20;
  // The unsigned product wraps at 32 bits and the shift leaves 24, so the alpha byte stays 0xFF: i
  // = 1 gives 0x9E3779B1, hence pixel 0xFF9E3779.
  for (int32_t i = 0; i < 600; ++i) img.Pixels.push_back(0xFF000000u | uint32_t(i * 2654435761u >> 8));
  const std::string source = pictures + "/shot.png";
  WriteImageFile(source, img, {});
  bool shown = false;
  form.RunModal = [&](QDialog& d) {
    auto* f = dynamic_cast<TConvertForm*>(&d);
    // ASSERT_NE can't stand here: it returns void, and this lambda returns an int. The plain check
    // below stops a null f from being used.
    EXPECT_NE(f, nullptr);
    if (!f) return 2;
    shown = true;
    EXPECT_EQ(f->ComboBox1->currentText().toStdString(), "BMP");
    EXPECT_EQ(f->ComboBox2->currentText().toStdString(), "256 Colors");
    EXPECT_TRUE(f->ComboBox3->isEnabled());
    EXPECT_EQ(f->SplitEdit->text().toStdString(), pictures);
    f->AddFiles({source}, true);
    // The test never creates "out", so reading the result back also depends on the conversion
    // making the folder.
    f->SplitEdit->setText(QString::fromStdString(pictures + "/out"));
    f->FindButtonClick();
    return 2;
  };
  ASSERT_NE(form.ConvertaGroupofImage1, nullptr);
  form.ConvertaGroupofImage1->trigger();
  // Without this flag, a hook that never ran would skip its expectations silently.
  EXPECT_TRUE(shown);
  TRawImage back;
  TImagePackParams params;
  ReadImageFile(pictures + "/out/shot.BMP", back, params);
  // One 8-bit sample per pixel gives 2^8 = 256 palette indexes, the dialog's "256 Colors".
  EXPECT_EQ(params.BitsPerSample, 8);
  EXPECT_EQ(params.SamplesPerPixel, 1);
  EXPECT_EQ(back.Width, 30);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Group Conversion");
}

// A Photoshop file named .pdd opens as a document; one cut short opens nothing and says so.
TEST(ExtraFormatsOpening, PddOpensAndATruncatedPsdIsReported) {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  TMainForm form({"brightmere"}, TMainFormParts{});
  const std::vector<uint8_t> psd =
      testing_tools::ReadFileBytes(fs::path(BRM_TESTDATA) / "images/other/hopper_merged.psd");
  const std::string pdd = env / "hopper.pdd", cut = env / "cut.psd";
  testing_tools::WriteFileBytes(pdd, psd);
  // Integer division rounds down, so a file of 101 bytes would keep its first 50.
  testing_tools::WriteFileBytes(cut, std::vector<uint8_t>(psd.begin(), psd.begin() + std::ptrdiff_t(psd.size() / 2)));
  form.OpenImageFile(pdd);
  ASSERT_NE(form.NewDocument, nullptr) << (prompts.Records.empty() ? "" : prompts.Records[0].Text);
  int32_t w = 0, h = 0;
  testing_tools::MagickRgba(pdd, 0, &w, &h);
  EXPECT_EQ(form.NewDocument->ImgView321->Bitmap()->Width(), w);
  EXPECT_EQ(form.NewDocument->ImgView321->Bitmap()->Height(), h);
  // Nothing recorded so far means the single record checked at the end belongs to the truncated
  // file.
  EXPECT_TRUE(prompts.Records.empty());
  // Counted after the good file opened, so the failed open must neither add a document nor close
  // that one.
  const int32_t documents = form.DocumentCount();
  form.OpenImageFile(cut);
  EXPECT_EQ(form.DocumentCount(), documents);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error");
}

}  // namespace
}  // namespace brm
