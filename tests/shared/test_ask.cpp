/*
 * Puts questions through the Ask family of functions and checks both the answer returned and the
 * dialog shown. A TPromptRecorder plays the user: it takes replies from Answers in order, falls
 * back on DefaultQuestionAnswer, and calls OnPrompt while the dialog is up. Capture uses that
 * callback to copy the layout into a TLayout, which the test reads after the call returns. Other
 * tests use the callback to press Escape, close the dialog or make showing it fail.
 */
#include "shared/dialogs/ask.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <filesystem>

#include "common/test_util.h"
#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/dialog_parts.h"

namespace brm {
namespace {

// A copy of what the dialog looked like, readable after the question has been answered. Its
// members are filled by position in Capture, so their order must match the list there.
struct TLayout {
  QSize Client;
  QRect Yes, No, Cancel, Prompt, Image;
  bool CancelShown = false;
  TButtonGlyph YesGlyph = bgNone, NoGlyph = bgNone, CancelGlyph = bgNone;
  std::string CancelCaption;
  QImage Picture;
};

// Records the question dialog's layout when it is shown.
void Capture(TPromptRecorder& recorder, TLayout& layout) {
  // The callback stays installed and refers to the caller's layout: each new question overwrites
  // it, and the checks see the latest one.
  recorder.OnPrompt = [&](const TUserPrompt& p) {
    if (p.Kind != TPromptKind::Question) return;
    auto* d = static_cast<TAskUserDialog*>(p.Dialog);
    layout = {d->size(),
              d->YesButton->geometry(),
              d->NoButton->geometry(),
              d->CancelButton->geometry(),
              d->Prompt->geometry(),
              d->Image1->geometry(),
              d->CancelButton->isVisibleTo(d),
              d->YesButton->Glyph(),
              d->NoButton->Glyph(),
              d->CancelButton->Glyph(),
              d->CancelButton->Caption(),
              d->Image1->Picture()};
  };
}

TEST(AskDialog, YesNoWithAShortQuestion) {
  TPromptRecorder recorder;
  TLayout layout;
  Capture(recorder, layout);
  // One reply for each call: the first question gets Yes, the second No.
  recorder.Answers = {mrYes, mrNo};
  EXPECT_TRUE(AskYesNo("Delete", "Sure?"));
  EXPECT_FALSE(AskYesNo("Delete", "Sure?"));
  ASSERT_EQ(recorder.Records.size(), 2u);
  EXPECT_EQ(recorder.Records[0].Caption, "Delete");
  EXPECT_EQ(recorder.Records[0].Text, "Sure?");
  EXPECT_EQ(recorder.Records[0].Buttons, (std::vector<std::string>{"&Yes", "&No"}));
  EXPECT_EQ(layout.Client.width(), 300);
  // QRect::right() is the last column inside the button, so right() + 1 is where it ends.
  EXPECT_EQ(layout.Yes.right() + 1, 150 - 4);  // ends 4 pixels left of the centre
  EXPECT_EQ(layout.No.left(), 150 + 4);        // starts 4 pixels right of it
  EXPECT_FALSE(layout.CancelShown);
  EXPECT_EQ(layout.Prompt.height(), 82);
  // The client is 158 high, which puts the buttons at 158 - 28 - 16 = 114, just 16 below the
  // prompt's end at 98.
  EXPECT_EQ(layout.Yes.top(), layout.Client.height() - 28 - 16);
  EXPECT_EQ(layout.Client.height(), 16 + 82 + 16 + 28 + 16);
  EXPECT_EQ(layout.YesGlyph, bgYes);
  EXPECT_EQ(layout.NoGlyph, bgNo);
}

TEST(AskDialog, ThreeButtons) {
  TPromptRecorder recorder;
  TLayout layout;
  Capture(recorder, layout);
  recorder.Answers = {mrCancel};
  EXPECT_EQ(AskYesNoCancel("Close", "Save the changes?"), mrCancel);
  EXPECT_EQ(recorder.Records[0].Buttons, (std::vector<std::string>{"&Yes", "&No", "Cancel"}));
  EXPECT_TRUE(layout.CancelShown);
  int centre = layout.Client.width() / 2;
  // With three buttons, No takes the middle: its left edge lies 87 / 2 = 43 pixels before the
  // centre, and Yes and Cancel stand 4 pixels to either side of it.
  EXPECT_EQ(layout.No.left(), centre - 87 / 2);
  EXPECT_EQ(layout.Yes.right() + 1 + 4, layout.No.left());
  EXPECT_EQ(layout.No.right() + 1 + 4, layout.Cancel.left());
  EXPECT_EQ(layout.Cancel.top(), layout.Yes.top());

  // "XXX": three buttons, plain Yes and No, the third reads "Cancel".
  recorder.Answers = {mrNo};
  EXPECT_EQ(Ask("Q", "Which?", "Keep", "Drop", "XXX"), mrNo);
  EXPECT_TRUE(layout.CancelShown);
  EXPECT_EQ(layout.YesGlyph, bgNone);
  EXPECT_EQ(layout.NoGlyph, bgNone);
  EXPECT_EQ(layout.CancelCaption, "Cancel");

  // A No caption of "Cancel" takes the Cancel glyph and still answers 7.
  recorder.Answers = {mrNo};
  // An empty last caption asks for two buttons only.
  EXPECT_EQ(Ask("Q", "Go on?", "&Yes", "Cancel", ""), mrNo);
  EXPECT_EQ(layout.NoGlyph, bgCancel);
  EXPECT_FALSE(layout.CancelShown);

  recorder.Answers = {mrYes};
  // Vertical stands in the place of Yes, so true means vertical and false horizontal.
  EXPECT_TRUE(AskVerticalHorizontal("Flip", "Which way?"));
  EXPECT_EQ(recorder.Records.back().Buttons, (std::vector<std::string>{"Vertical", "Horizontal"}));
}

TEST(AskDialog, LongQuestionWidensTheDialog) {
  TPromptRecorder recorder;
  TLayout layout;
  Capture(recorder, layout);
  std::string text;
  for (int i = 0; i < 9; ++i) text += "This is line " + std::to_string(i) + " of a question that is long\n";
  AskYesNo("Q", text);
  EXPECT_GT(layout.Client.width(), 300);
  // Past the least width of 300, the width follows the text: the prompt's right end plus a margin
  // of 40.
  EXPECT_EQ(layout.Client.width(), layout.Prompt.right() + 1 + 40);
  EXPECT_GT(layout.Prompt.height(), 82);
  // The picture is centred on the prompt, 41 being half of its 82 pixels: a prompt 200 high gives
  // 100 - 41 + 16 = 75.
  EXPECT_EQ(layout.Image.top(), layout.Prompt.height() / 2 - 41 + 16);
}

TEST(AskDialog, EscapeAndClosing) {
  TPromptRecorder recorder;
  int escapeResult = -1, closeResult = -1;
  recorder.OnPrompt = [&](const TUserPrompt& p) {
    auto* dialog = static_cast<QDialog*>(p.Dialog);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the result can be read on the next line.
    QCoreApplication::sendEvent(dialog, &escape);
    escapeResult = dialog->result();
    // Closing replaces the result that Escape left. The two differ with two buttons: Escape means
    // No, closing means Cancel.
    dialog->reject();
    closeResult = dialog->result();
  };
  AskYesNo("Q", "Two buttons");
  EXPECT_EQ(escapeResult, mrNo);
  EXPECT_EQ(closeResult, mrCancel);
  AskYesNoCancel("Q", "Three buttons");
  // With a Cancel button present, Escape means Cancel instead of No.
  EXPECT_EQ(escapeResult, mrCancel);

  // An answer that is none of the three counts as Cancel.
  recorder.OnPrompt = nullptr;
  recorder.Answers = {0};
  EXPECT_EQ(AskYesNoCancel("Q", "Closed"), mrCancel);
}

// A caller as the editor has them: removes the file only when the user says Yes.
bool DeleteWhenConfirmed(const std::string& path) {
  // Anything but a clear Yes must end here, since the removal below cannot be undone.
  if (!AskYesNo("Delete", "Delete " + path + "?")) return false;
  std::filesystem::remove(path);
  return true;
}

TEST(AskDialog, AQuestionThatCannotBeShownAnswersNo) {
  test::TTempDir temp;
  test::WriteFile(temp / "keep.bmp", "x");
  TPromptRecorder recorder;
  recorder.DefaultQuestionAnswer = mrYes;  // had it been shown, the user would have said Yes
  recorder.OnPrompt = [](const TUserPrompt& p) {
    // Only the question fails; the alert that reports the failure passes through this same
    // callback and must get through.
    if (p.Kind == TPromptKind::Question) throw EInOutError("", 8);
  };
  EXPECT_FALSE(DeleteWhenConfirmed(temp / "keep.bmp"));
  EXPECT_TRUE(std::filesystem::exists(temp / "keep.bmp"));  // the caller took the No branch
  // The failure itself was reported in the standard way.
  ASSERT_EQ(recorder.Records.size(), 2u);
  EXPECT_EQ(recorder.Records[0].Kind, TPromptKind::Question);
  EXPECT_EQ(recorder.Records[1].Kind, TPromptKind::Alert);
  // The text belongs to error code 8, given to the exception above.
  EXPECT_EQ(recorder.Records[1].Text, "Not enough memory!");
  // Ask itself answers No after a failure, so callers that compare its result directly are covered
  // as well.
  EXPECT_EQ(Ask("Q", "Direct", "&Yes", "&No", ""), mrNo);

  recorder.OnPrompt = nullptr;
  // The same call now reaches the default answer Yes and deletes the file, which shows that the
  // earlier No came from the failure.
  EXPECT_TRUE(DeleteWhenConfirmed(temp / "keep.bmp"));
  EXPECT_FALSE(std::filesystem::exists(temp / "keep.bmp"));
}

TEST(AskDialog, TheCallersPictureIsShownFitted) {
  TPromptRecorder recorder;
  TLayout layout;
  Capture(recorder, layout);
  QImage brush(200, 100, QImage::Format_RGB32);
  brush.fill(QColor(200, 0, 0));
  recorder.Answers = {mrYes};
  EXPECT_TRUE(AskYesNoPicture("Brush", "Delete this brush?", &brush));
  ASSERT_FALSE(layout.Picture.isNull());
  // The 2:1 shape is kept: 200 x 100 scaled to a width of 65 gives a height of 32.5, cut to 32.
  EXPECT_EQ(layout.Picture.size(), QSize(65, 32));
  QRgb centre = layout.Picture.pixel(32, 16);
  // Scaling may shift the red slightly, so a difference of up to 3 is allowed.
  EXPECT_NEAR(qRed(centre), 200, 3);
  EXPECT_EQ(qGreen(centre), 0);
  // The single listed reply went to the question above, so this one, without a picture, has none
  // left.
  EXPECT_FALSE(AskYesNoPicture("Brush", "No picture", nullptr));
}

}  // namespace
}  // namespace brm
