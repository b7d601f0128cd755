// Tools > Html Editor: the Web Effects dialog run from the main window with its documents' files.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <filesystem>
#include <fstream>

#include "codecs/picture_io.h"
#include "document/child_form.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "platform/alerts.h"
#include "publish/web/web_form.h"

namespace brm {
namespace {

namespace fs = std::filesystem;
using test::TMainWindowEnv;

// Runs the Web Effects command from the main window and checks what the dialog receives and what
// it leaves behind. Two small pictures are saved and opened as documents, then the RunModal hook
// plays the user inside trigger(): it checks the lists, chooses an output file and presses a
// button. Once the hook has returned 1, the test reads the written page and the folder kept in the
// settings.
TEST(WebCommand, TheDialogListsTheDocumentsAndWritesIntoTheSaveFolder) {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  TMainForm form({"brightmere"}, TMainFormParts{});
  const std::string pictures = env / "pictures";
  fs::create_directories(pictures);
  std::vector<uint32_t> px(12 * 8, 0xFF204060u);
  for (const char* name : {"first.png", "second.png"}) {
    SavePngFile(pictures + "/" + name, px.data(), 12, 8);
    form.OpenImageFile(pictures + "/" + name);
  }
  ASSERT_NE(form.NewDocument, nullptr);
  form.MDIClient->setActiveSubWindow(form.NewDocument);
  form.TMainSettings::HtmlEditor = "/opt/html-editor";
  bool shown = false;
  form.RunModal = [&](QDialog& d) {
    auto* f = dynamic_cast<TWebForm*>(&d);
    EXPECT_NE(f, nullptr);
    // ASSERT_NE cannot stand here, as it returns void from a lambda that returns int; this return
    // keeps a failed cast from being dereferenced.
    if (!f) return 2;
    shown = true;
    EXPECT_EQ(f->ListBox1->currentRow(), 0);
    EXPECT_EQ(f->HtmlEditor, "/opt/html-editor");
    EXPECT_EQ(f->ListBox2->count(), 2);
    if (f->ListBox2->count() == 2) {
      EXPECT_EQ(f->ListBox2->item(0)->text().toStdString(), pictures + "/first.png");
      EXPECT_EQ(f->ListBox2->item(1)->text().toStdString(), pictures + "/second.png");
    }
    EXPECT_EQ(f->Edit4->text().toStdString(), pictures + "/second.png");
    EXPECT_EQ(f->Edit2->text().toStdString(), pictures + "/second.png");
    f->ChooseFile = [&](TFileRequest& r) {
      // The chosen name has no extension, yet the page is read back below as page.html.
      r.Files = {pictures + "/page"};
      return true;
    };
    f->BitBtn5Click();
    f->ImageDir = pictures;
    return 1;
  };
  ASSERT_NE(form.WebEffects1, nullptr);
  form.WebEffects1->trigger();
  // The checks inside the hook prove nothing if it never ran, so the flag is tested as well.
  EXPECT_TRUE(shown);
  std::ifstream page(pictures + "/page.html", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("src=\"second.png\" width=\"12\" height=\"8\""), std::string::npos);
  EXPECT_EQ(form.SavingSettings().SaveImageDir, pictures);
  EXPECT_EQ(form.TMainSettings::ImageDir, pictures);
}

}  // namespace
}  // namespace brm
