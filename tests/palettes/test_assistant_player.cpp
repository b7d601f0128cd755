// The assistant player: its file asked for as it shows, and the steps of an assistant.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/test_util.h"
#include "palettes/assistant_player.h"

namespace brm {
namespace {

// An assistant of the given steps, each a long run of paragraphs so that every step scrolls.
std::string AssistantHtml(const std::vector<int32_t>& steps) {
  std::string html = "<html><body>";
  for (const int32_t n : steps) {
    html += "<h2><a name=\"Step" + std::to_string(n) + "\"></a>Step " + std::to_string(n) + "</h2>";
    for (int32_t p = 0; p < 30; ++p)
      html += "<p>Text of step " + std::to_string(n) + ", line " + std::to_string(p) + "</p>";
  }
  return html + "</body></html>";
}

struct AssistantPlayer : ::testing::Test {
  test::TTempDir dir;
  std::unique_ptr<TWzdPopupForm> form;
  // Plays a file of these steps (nothing: the choice is cancelled).
  void Play(const std::optional<std::vector<int32_t>>& steps) {
    const std::string file = dir / "tour.ast";
    if (steps) test::WriteFile(file, AssistantHtml(*steps));
    form = std::make_unique<TWzdPopupForm>();
    form->ChooseFile = [&, file](std::string& name) {
      if (!steps) return false;
      name = file;
      return true;
    };
    form->resize(380, 380);
    form->show();
  }
  int32_t Scroll() const { return form->RichViewEdit1->verticalScrollBar()->value(); }
  int32_t Top(int32_t n) const {
    int32_t top = -1;
    EXPECT_TRUE(form->StepTop(n, top)) << n;
    return top;
  }
};

TEST_F(AssistantPlayer, NextAndPrevWalkTheSteps) {
  Play(std::vector<int32_t>{1, 2, 3});
  EXPECT_EQ(form->windowTitle().toStdString(), "Assistant...");
  EXPECT_EQ(form->Step, 1);
  EXPECT_EQ(Scroll(), 0);
  EXPECT_FALSE(form->spSkinButton1->isEnabled());
  EXPECT_EQ(form->QelBitBtn1->text().toStdString(), "Next Step");
  ASSERT_GT(Top(2), 0);
  ASSERT_GT(Top(3), Top(2));

  form->QelBitBtn1->click();
  EXPECT_EQ(form->Step, 2);
  EXPECT_EQ(Scroll(), Top(2));
  EXPECT_TRUE(form->spSkinButton1->isEnabled());
  EXPECT_EQ(form->QelBitBtn1->text().toStdString(), "Next Step ");
  form->QelBitBtn1->click();
  EXPECT_EQ(form->Step, 3);
  // The last step scrolls as far as the view goes.
  EXPECT_EQ(Scroll(), std::min(Top(3), form->RichViewEdit1->verticalScrollBar()->maximum()));
  EXPECT_GT(Scroll(), Top(2));
  EXPECT_EQ(form->QelBitBtn1->text().toStdString(), "Finished ");

  // Back to 2, then to 1, where "Prev Step" goes out.
  form->spSkinButton1->click();
  EXPECT_EQ(form->Step, 2);
  EXPECT_EQ(Scroll(), Top(2));
  EXPECT_TRUE(form->spSkinButton1->isEnabled());
  EXPECT_EQ(form->QelBitBtn1->text().toStdString(), "Next Step ");
  form->spSkinButton1->click();
  EXPECT_EQ(form->Step, 1);
  EXPECT_EQ(Scroll(), Top(1));
  EXPECT_FALSE(form->spSkinButton1->isEnabled());

  // Forward to the end; a Next past the last step closes the window.
  for (int32_t i = 0; i < 2; ++i) form->QelBitBtn1->click();
  EXPECT_TRUE(form->isVisible());
  form->QelBitBtn1->click();
  EXPECT_FALSE(form->isVisible());
}

TEST_F(AssistantPlayer, AnAssistantWithoutStep2ClosesAtTheFirstNext) {
  Play(std::vector<int32_t>{1, 3});
  EXPECT_TRUE(form->isVisible());
  form->QelBitBtn1->click();
  EXPECT_FALSE(form->isVisible());
}

// Without a check point "Step1", Prev from step 2 finds no step 1: the step goes back to 1, so that
// Next shows step 2 again rather than looking for step 1 and closing.
TEST_F(AssistantPlayer, PrevToAMissingStepRestartsAtStepOne) {
  Play(std::vector<int32_t>{2, 3});
  form->QelBitBtn1->click();
  ASSERT_EQ(form->Step, 2);
  EXPECT_EQ(Scroll(), Top(2));
  form->spSkinButton1->click();
  EXPECT_EQ(form->Step, 1);
  EXPECT_EQ(Scroll(), Top(2));  // nothing to scroll to
  EXPECT_FALSE(form->spSkinButton1->isEnabled());
  EXPECT_EQ(form->QelBitBtn1->text().toStdString(), "Next Step ");
  form->QelBitBtn1->click();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->Step, 2);
  EXPECT_EQ(Scroll(), Top(2));
  EXPECT_TRUE(form->spSkinButton1->isEnabled());
}

TEST_F(AssistantPlayer, AFileThatCannotBeReadLeavesTheViewEmpty) {
  form = std::make_unique<TWzdPopupForm>();
  form->ChooseFile = [&](std::string& name) {
    name = dir / "missing.ast";
    return true;
  };
  form->show();
  EXPECT_TRUE(form->RichViewEdit1->toPlainText().isEmpty());
  form->QelBitBtn1->click();
  EXPECT_FALSE(form->isVisible());
}

TEST_F(AssistantPlayer, ACancelledChoiceOffersOnlyClose) {
  Play(std::nullopt);
  EXPECT_EQ(form->Memo1->toPlainText().toStdString(), "No Assistant Selected");
  EXPECT_FALSE(form->RichViewEdit1->isVisible());
  EXPECT_EQ(form->QelBitBtn1->text().toStdString(), "Close");
  form->QelBitBtn1->click();
  EXPECT_FALSE(form->isVisible());
}

TEST_F(AssistantPlayer, LargerSystemFontsEnlargeTheAssistant) {
  const std::string file = dir / "sized.ast";
  test::WriteFile(file, "<p><a name=\"Step1\"></a><span style=\"font-size:12pt\">Big</span></p>");
  for (const auto& [labelSize, expected] : std::vector<std::pair<int32_t, double>>{{8, 12}, {9, 12}, {11, 14}}) {
    SCOPED_TRACE(labelSize);
    form = std::make_unique<TWzdPopupForm>();
    form->TextStyleFontSize = labelSize;
    form->ChooseFile = [&](std::string& name) {
      name = file;
      return true;
    };
    form->show();
    QTextCursor cursor(form->RichViewEdit1->document());
    cursor.movePosition(QTextCursor::NextCharacter);
    EXPECT_DOUBLE_EQ(cursor.charFormat().fontPointSize(), expected);
  }
}

// The assistants the program ships: each plays from its first step to its last through
// consecutive steps and closes after the last.
TEST(ShippedAssistants, EachWalksItsStepsToTheEnd) {
  const std::filesystem::path folder = std::filesystem::path(BRM_SOURCE_ROOT) / "data" / "Assistants";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".ast") files.push_back(entry.path().string());
  ASSERT_GE(files.size(), 3u);
  for (const std::string& file : files) {
    TWzdPopupForm form;
    form.ChooseFile = [&](std::string& name) {
      name = file;
      return true;
    };
    form.resize(380, 380);
    form.show();
    EXPECT_TRUE(form.RichViewEdit1->isVisible()) << file;
    int32_t steps = 0;
    while (form.HasStep(steps + 1)) ++steps;
    EXPECT_GE(steps, 3) << file;
    for (int32_t n = 2; n <= steps; ++n) {
      form.QelBitBtn1->click();
      EXPECT_EQ(form.Step, n) << file;
    }
    EXPECT_EQ(form.QelBitBtn1->text().toStdString(), "Finished ") << file;
    form.QelBitBtn1->click();
    EXPECT_FALSE(form.isVisible()) << file;
  }
}

}  // namespace
}  // namespace brm
