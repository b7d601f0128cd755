// How an opened picture's document window shows: maximized when the MaxImage setting asks for it
// or when another document window is maximized, in its own size otherwise.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "codecs/picture_io.h"
#include "document/child_form.h"
#include "files/image_pack.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "platform/alerts.h"

namespace brm {
namespace {

using test::TMainWindowEnv;

struct OpenedWindows : ::testing::Test {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  std::unique_ptr<TMainForm> form;
  void SetUp() override {
    form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, TMainFormParts{});
  }
  // Opens a small PNG of its own and gives its document window.
  TChildForm* Open(const std::string& name) {
    TRawImage raw;
    raw.Width = 5, raw.Height = 3;
    raw.Pixels.assign(15, 0xFF336699u);
    WriteImageFile(env / name, raw, TImagePackParams{});
    form->OpenImageFile(env / name);
    return form->NewDocument;
  }
};

TEST_F(OpenedWindows, MaximizedWhenTheSettingAsksOrAnotherWindowIs) {
  form->MaxImage = false;
  TChildForm* plain = Open("plain.png");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->isMaximized());
  // The setting alone, with no other window maximized.
  form->MaxImage = true;
  TChildForm* asked = Open("asked.png");
  ASSERT_NE(asked, nullptr);
  EXPECT_TRUE(asked->isMaximized());
  // Another window maximized, the setting off.
  form->MaxImage = false;
  TChildForm* follows = Open("follows.png");
  ASSERT_NE(follows, nullptr);
  EXPECT_TRUE(follows->isMaximized());
  EXPECT_EQ(form->MDIClient->subWindowList().size(), 3);
}

}  // namespace
}  // namespace brm
