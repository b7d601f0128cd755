/*
 * Checks that BrowserHost() answers from the main window while one exists, and with defaults after
 * it is destroyed. Settings are stored first, then the form is built, then the host is asked. The
 * second test follows one such setting on to the folder chooser's position.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <vector>

#include "codecs/picture_io.h"
#include "document/child_form.h"
#include "document/image_opener.h"
#include "files/browsers/browser_host.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "platform/alerts.h"
#include "raster/bitmap32.h"
#include "shared/dialogs/folder_chooser.h"
#include "shared/settings_section.h"

namespace brm {
namespace {

TEST(MainFormBrowserHost, TheFileBrowsersReadTheMainWindowsSettings) {
  test::TMainWindowEnv env;
  TPromptRecorder prompts;
  test::TMainWindowEnv::PutText("UseMVStyle", "1");
  test::TMainWindowEnv::PutText("AlwaysCenter", "1");
  test::TMainWindowEnv::PutText("ImageDir", "/pictures/in");
  // Width and height differ, so swapping them would show in the size checks.
  const std::vector<uint32_t> px(3 * 2, 0xFF4080C0u);
  SaveBitmapFile(env / "small.bmp", px.data(), 3, 2);
  {
    // The inner block ends the form's life before the last checks, which ask BrowserHost() afresh
    // instead of using the old reference.
    TMainForm form({"brightmere"}, TMainFormParts{});
    form.WindowDelta = {1, 2, 8, 27};
    TBrowserHost& host = BrowserHost();
    EXPECT_TRUE(host.UseMVStyle());
    EXPECT_TRUE(host.AlwaysCenter());
    EXPECT_EQ(host.ImageDir(), "/pictures/in");
    EXPECT_EQ(host.TempDir(), form.TempDir);
    EXPECT_EQ(host.WindowDelta(), (std::array<int32_t, 4>{1, 2, 8, 27}));
    EXPECT_EQ(host.ActiveDocumentImage(), nullptr);  // no document open
    form.AdjustOpener = [](TOpenerEnvironment& e) { e.ShowProgressWindows = false; };
    form.show();
    form.OpenImageFile(env / "small.bmp");
    // Handles the events still queued after the opening before the active document is asked for.
    QApplication::processEvents();
    const TChildForm* doc = form.ActiveDocument();
    ASSERT_NE(doc, nullptr);
    const TBitmap32* image = host.ActiveDocumentImage();
    // Compares addresses: the host must hand out the document's own bitmap, not a copy.
    EXPECT_EQ(image, doc->ImgView321->Bitmap());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 3);
    EXPECT_EQ(image->Height(), 2);
  }
  // Gone with the window: the defaults answer again.
  EXPECT_FALSE(BrowserHost().UseMVStyle());
  EXPECT_EQ(BrowserHost().ActiveDocumentImage(), nullptr);
}

// The editor's AlwaysCenter setting places the folder chooser at the centre of the screen, to
// the pixel, whatever place the chooser stored.
TEST(MainFormBrowserHost, TheFolderChooserIsCentredOnTheScreenWithAlwaysCenter) {
  test::TMainWindowEnv env;
  TPromptRecorder prompts;
  test::TMainWindowEnv::PutText("AlwaysCenter", "1");
  TMainForm form({"brightmere"}, TMainFormParts{});
  {
    // The block closes the section before the chooser loads its settings.
    TSettingsSection section(HKEY_CURRENT_USER, BrowserSettingsPath, true);
    section.WriteString("WindowPos", "5,7,640,420");
  }
  TDirSelectorDialog chooser;
  chooser.LoadSettings();
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect whole = screen->geometry();
  // The stored size is kept and only the place is replaced. On a 1280 by 1024 screen at the
  // origin, the corner is (320, 302).
  EXPECT_EQ(chooser.frameGeometry(),
            QRect(whole.x() + (whole.width() - 640) / 2, whole.y() + (whole.height() - 420) / 2, 640, 420));
}

}  // namespace
}  // namespace brm
