// Tools > Convert a Group of Images: the conversion dialog run from the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <filesystem>

#include "files/image_pack.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "platform/alerts.h"
#include "publish/batch/convert_form.h"

namespace brm {
namespace {

namespace fs = std::filesystem;
using test::TMainWindowEnv;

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
  for (int32_t i = 0; i < 600; ++i) img.Pixels.push_back(0xFF000000u | uint32_t(i * 2654435761u >> 8));
  const std::string source = pictures + "/shot.png";
  WriteImageFile(source, img, {});
  bool shown = false;
  form.RunModal = [&](QDialog& d) {
    auto* f = dynamic_cast<TConvertForm*>(&d);
    EXPECT_NE(f, nullptr);
    if (!f) return 2;
    shown = true;
    EXPECT_EQ(f->ComboBox1->currentText().toStdString(), "BMP");
    EXPECT_EQ(f->ComboBox2->currentText().toStdString(), "256 Colors");
    EXPECT_TRUE(f->ComboBox3->isEnabled());
    EXPECT_EQ(f->SplitEdit->text().toStdString(), pictures);
    f->AddFiles({source}, true);
    f->SplitEdit->setText(QString::fromStdString(pictures + "/out"));
    f->FindButtonClick();
    return 2;
  };
  ASSERT_NE(form.ConvertaGroupofImage1, nullptr);
  form.ConvertaGroupofImage1->trigger();
  EXPECT_TRUE(shown);
  TRawImage back;
  TImagePackParams params;
  ReadImageFile(pictures + "/out/shot.BMP", back, params);
  EXPECT_EQ(params.BitsPerSample, 8);
  EXPECT_EQ(params.SamplesPerPixel, 1);
  EXPECT_EQ(back.Width, 30);
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Group Conversion");
}

}  // namespace
}  // namespace brm
