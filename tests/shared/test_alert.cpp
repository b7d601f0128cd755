/*
 * Raises alerts through ShowAlert with a TPromptRecorder in place of a user. The recorder logs
 * each prompt and then runs its OnPrompt callback while the prompt is up; there a test reads the
 * layout, raises a second alert or throws. Layout checks go through AlertGeometry, which installs
 * that callback for one alert and removes it again. Tests that need one dialog to last over
 * several alerts put a local one in the global AlertDialog and set it back to nullptr before that
 * dialog is destroyed.
 */
#include "shared/dialogs/alert.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <filesystem>

#include "codecs/skin_data.h"
#include "common/test_util.h"
#include "platform/alerts.h"
#include "platform/user_paths.h"
#include "shared/controls/back_image_panel.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/dialog_parts.h"
#include "test_services.h"

namespace brm {
namespace {

struct TGeometry {
  QRect Prompt, Image, Ok;
  QSize Client;
  std::string OkCaption;
};

// Shows an alert and keeps the dialog's layout as the user would have seen it.
TGeometry AlertGeometry(TPromptRecorder& recorder, const std::string& text) {
  // Keeps its default values when no alert dialog comes up, for example when the plain message box
  // is used instead.
  TGeometry g;
  recorder.OnPrompt = [&](const TUserPrompt& p) {
    // The cast below holds only for this kind; a message box prompt reaches the same callback.
    if (p.Kind != TPromptKind::Alert) return;
    auto* dialog = static_cast<TAlertDialog*>(p.Dialog);
    // Values are copied in TGeometry's member order, so the checks do not depend on the dialog
    // still existing after ShowAlert.
    g = {dialog->Prompt->geometry(), dialog->Image1->geometry(), dialog->OkButton->geometry(), dialog->size(),
         dialog->OkButton->Caption()};
  };
  ShowAlert("Caption", text);
  // The callback refers to the local g, so it must not stay installed after this function returns.
  recorder.OnPrompt = nullptr;
  return g;
}

TEST(AlertDialog, OneWordMessage) {
  TPromptRecorder recorder;
  TGeometry g = AlertGeometry(recorder, "Done");
  ASSERT_EQ(recorder.Records.size(), 1u);
  EXPECT_EQ(recorder.Records[0].Kind, TPromptKind::Alert);
  EXPECT_EQ(recorder.Records[0].Caption, "Caption");
  EXPECT_EQ(recorder.Records[0].Text, "Done");
  EXPECT_EQ(recorder.Records[0].Buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(g.Prompt, QRect(80, 16, 190, 82));  // as high as the picture box
  EXPECT_EQ(g.Client.width(), 310);             // 80 + 190 + 40
  EXPECT_EQ(g.Image.top(), 12);
  // The prompt ends at 16 + 82 = 98; a gap of 16, the button's 25 and a margin of 16 give 155.
  EXPECT_EQ(g.Client.height(), 98 + 16 + 25 + 16);
  // Integer division gives 147 - 43 = 104: the button is centred on a width of 295, not on the
  // client's 310. Its top is 98 + 16 = 114.
  EXPECT_EQ(g.Ok, QRect(295 / 2 - 43, 114, 87, 25));
  EXPECT_EQ(g.OkCaption, "OK");
}

TEST(AlertDialog, ManyLinesCentreThePicture) {
  TPromptRecorder recorder;
  std::string text;
  for (int i = 0; i < 12; ++i) text += "Line number " + std::to_string(i) + " of a long report\r\n";
  TGeometry g = AlertGeometry(recorder, text);
  // The formulas below hold only once the text is higher than the picture box, so a shorter prompt
  // ends the test here.
  ASSERT_GT(g.Prompt.height(), 82);
  EXPECT_EQ(g.Prompt.top(), 16);
  EXPECT_GT(g.Prompt.width(), 190);
  // Both middles line up: a prompt 200 high would put the picture at 100 - 41 + 16 = 75. At a
  // height of 82 this formula would give 16, not the 12 of a short message.
  EXPECT_EQ(g.Image.top(), g.Prompt.height() / 2 - 82 / 2 + 16);
  // QRect::bottom() is the last row inside the rectangle, hence the + 1.
  EXPECT_EQ(g.Client.height(), g.Prompt.bottom() + 1 + 16 + 25 + 16);
  EXPECT_EQ(g.Ok.top(), g.Prompt.bottom() + 1 + 16);
}

TEST(AlertDialog, TheStartUpDialogIsReused) {
  TAlertDialog dialog;
  AlertDialog = &dialog;
  TPromptRecorder recorder;
  std::string tall(20, 'x');
  for (int i = 0; i < 10; ++i) tall += "\nmore";
  // Only the state this leaves in the dialog matters: eleven lines move the picture down and
  // enlarge the prompt.
  AlertGeometry(recorder, tall);
  TGeometry g = AlertGeometry(recorder, "Short");
  EXPECT_EQ(dialog.windowTitle(), "Caption");
  EXPECT_EQ(dialog.Test->text(), "");  // the measuring label is cleared
  EXPECT_EQ(dialog.Prompt->Caption(), "Short");
  EXPECT_EQ(g.Image.top(), 12);  // back at its place after the tall message
  EXPECT_EQ(g.Client.width(), 310);
  EXPECT_EQ(recorder.Records.size(), 2u);
  AlertDialog = nullptr;
}

TEST(AlertDialog, AnAlertWhileOneIsUpGoesToThePlainMessageBox) {
  TAlertDialog dialog;
  AlertDialog = &dialog;
  TPromptRecorder recorder;
  // Runs again for the inner message box; the test for kind and text keeps that second call from
  // raising yet another alert.
  recorder.OnPrompt = [](const TUserPrompt& p) {
    if (p.Kind == TPromptKind::Alert && p.Text == "first") ShowAlert("Inner", "second");
  };
  ShowAlert("Outer", "first");
  ASSERT_EQ(recorder.Records.size(), 2u);
  // The outer alert comes first because a prompt is recorded before its callback runs.
  EXPECT_EQ(recorder.Records[0].Kind, TPromptKind::Alert);
  EXPECT_EQ(recorder.Records[1].Kind, TPromptKind::MessageBox);
  EXPECT_EQ(recorder.Records[1].Caption, "Inner");
  EXPECT_EQ(recorder.Records[1].Text, "second");
  AlertDialog = nullptr;
}

TEST(AlertDialog, AFailureStillShowsTheMessage) {
  TPromptRecorder recorder;
  recorder.OnPrompt = [](const TUserPrompt& p) {
    // Only the alert throws, so the message box that follows can be shown. The failed alert still
    // counts as a record.
    if (p.Kind == TPromptKind::Alert) throw std::runtime_error("cannot show");
  };
  ShowAlert("Caption", "Important");
  ASSERT_EQ(recorder.Records.size(), 2u);
  EXPECT_EQ(recorder.Records[1].Kind, TPromptKind::MessageBox);
  EXPECT_EQ(recorder.Records[1].Text, "Important");
}

TEST(AlertDialog, OkCaptionFromTheLanguageFile) {
  test::TTestServices services;
  std::filesystem::create_directories(UserDataDir());
  test::WriteFile(UserDataDir() + "/Deutsch.lng", "10001 Gut\n10002 Abbrechen\n");
  test::WriteFile(UserDataDir() + "/Kaputt.lng", "kein Eintrag\n");
  services.LanguageCaptions = {"English", "Deutsch", "Kaputt"};
  TPromptRecorder recorder;

  services.LanguageNumber = 1;  // 0 and 1: the built-in texts
  EXPECT_EQ(AlertGeometry(recorder, "a").OkCaption, "OK");
  // From 2 on, the number less one is the index into LanguageCaptions: 2 picks "Deutsch", 3
  // "Kaputt", and 4 would be index 3, past the end.
  services.LanguageNumber = 2;
  EXPECT_EQ(AlertGeometry(recorder, "b").OkCaption, "Gut");
  services.LanguageNumber = 4;  // no such item: no file
  EXPECT_EQ(AlertGeometry(recorder, "c").OkCaption, "OK");
  services.LanguageNumber = 3;  // a file that does not parse: the plain message box says it
  AlertGeometry(recorder, "d");
  EXPECT_EQ(recorder.Records.back().Kind, TPromptKind::MessageBox);
  EXPECT_EQ(recorder.Records.back().Text, "d");
}

TEST(AlertDialog, TheSkinPictureArrivesWhenTheDialogShows) {
  test::TTempDir skinFolder;
  QImage picture(100, 120, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(QString::fromStdString(skinFolder / "face.png")));
  // The comment line is not counted, while entries that give no picture keep their places, so
  // face.png has index 1.
  test::WriteFile(skinFolder / "pictures.lst", "; the skin's pictures\nmissing.png\nface.png\n../escape.png\n");
  TSkinData skin;
  ASSERT_TRUE(skin.LoadFromFolder(skinFolder.Path()));
  ASSERT_EQ(skin.PictureCount(), 3);
  EXPECT_TRUE(skin.Picture(0).isNull());
  EXPECT_TRUE(skin.Picture(2).isNull());
  test::TTestServices services;
  services.Skin = &skin;
  services.PictureIndex = 1;

  TAlertDialog dialog;
  AlertDialog = &dialog;
  TPromptRecorder recorder;
  TGeometry first = AlertGeometry(recorder, "One");
  EXPECT_EQ(first.Image.size(), QSize(100, 120));  // put in as the dialog shows
  EXPECT_EQ(first.Prompt.height(), 82);            // sized with the box as it was before
  // The dialog now holds the 120 pixel high picture from the start, so the prompt's least height
  // grows from 82 to 120.
  TGeometry second = AlertGeometry(recorder, "Two");
  EXPECT_EQ(second.Prompt.height(), 120);
  EXPECT_EQ(dialog.Image1->Picture().pixel(5, 5), qRgb(0, 255, 0));
  AlertDialog = nullptr;
}

}  // namespace
}  // namespace brm
