#include "files/browsers/favorites_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "files/browsers/selector_dialog.h"
#include "platform/alerts.h"
#include "platform/registry_store.h"
#include "platform/user_paths.h"
#include "selector_test_util.h"
#include "shared/settings_section.h"

namespace brm {
namespace {

class FavoritesEditor : public ::testing::Test {
 protected:
  void SetUp() override { selectortest::ClearSection(); }
  void TearDown() override { selectortest::ClearSection(); }
  static void Store(const std::string& name, const std::string& value) { selectortest::Store(name, value); }
  static std::string Stored(const std::string& name) { return selectortest::Stored(name); }
  // Answers the next entry dialog with the given texts (OK), checking that OK waits for both.
  static void AnswerEntry(const std::string& name, const std::string& path, std::string* caption = nullptr) {
    QTimer::singleShot(0, [=] {
      auto* d = qobject_cast<TAssociateEditDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      if (caption) *caption = d->windowTitle().toStdString();
      d->Edit1->clear();
      d->AppPath->setText(QString::fromStdString(path));
      EXPECT_FALSE(d->OkButton->isEnabled());
      d->Edit1->setText(QString::fromStdString(name));
      d->AppPath->clear();
      EXPECT_FALSE(d->OkButton->isEnabled());
      d->AppPath->setText(QString::fromStdString(path));
      EXPECT_TRUE(d->OkButton->isEnabled());
      d->OkButton->click();
    });
  }
};

TEST_F(FavoritesEditor, NothingStoredShowsTheProgramFolderAndDoneStoresIt) {
  TAssociateDialog d;
  EXPECT_EQ(d.windowTitle(), "Favorite Directories");
  EXPECT_EQ(d.Entries(), (std::vector<std::string>{"Brightmere|" + ProgramDir() + "/"}));
  EXPECT_FALSE(d.EditButton->isEnabled());
  d.OkButtonClick();
  EXPECT_EQ(Stored("DirCount"), "1");
  EXPECT_EQ(Stored("Dir0"), "Brightmere|" + ProgramDir() + "/");
}

TEST_F(FavoritesEditor, DeletingAllWritesCountZeroAndLeavesTheOldValues) {
  Store("DirCount", "2");
  Store("Dir0", "Beta|/b");
  Store("Dir1", "alpha|/a");
  TAssociateDialog d;
  EXPECT_EQ(d.Entries(), (std::vector<std::string>{"alpha|/a", "Beta|/b"}));  // sorted without regard to case
  TPromptRecorder prompts;
  prompts.DefaultQuestionAnswer = mrYes;
  d.Applist->setCurrentRow(1);
  d.ApplistListBoxClick();
  EXPECT_TRUE(d.DeleteButton->isEnabled());
  d.DeleteButtonClick();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Remove Directory");
  EXPECT_EQ(prompts.Records[0].Text, "Beta\r\rDo you really want to remove this directory association?");
  d.Applist->setCurrentRow(0);
  d.DeleteButtonClick();
  EXPECT_TRUE(d.Entries().empty());
  d.OkButtonClick();
  EXPECT_EQ(Stored("DirCount"), "0");
  EXPECT_EQ(Stored("Dir0"), "Beta|/b");
  EXPECT_EQ(Stored("Dir1"), "alpha|/a");
}

TEST_F(FavoritesEditor, DeleteAnsweredNoKeepsTheEntry) {
  Store("DirCount", "1");
  Store("Dir0", "Beta|/b");
  TAssociateDialog d;
  TPromptRecorder prompts;
  prompts.DefaultQuestionAnswer = mrNo;
  d.Applist->setCurrentRow(0);
  d.DeleteButtonClick();
  EXPECT_EQ(d.Entries().size(), 1u);
}

TEST_F(FavoritesEditor, AddedEntriesAreWrittenInAlphabeticalOrderAndEditsKeepTheirPlace) {
  Store("DirCount", "1");
  Store("Dir0", "Beta|/b");
  TAssociateDialog d;
  std::string caption;
  AnswerEntry("Alpha", "/a", &caption);
  d.AddButtonClick();
  EXPECT_EQ(caption, "Add Favorite Directory");
  EXPECT_EQ(d.Entries(), (std::vector<std::string>{"Alpha|/a", "Beta|/b"}));
  d.Applist->setCurrentRow(0);
  AnswerEntry("Zeta", "/z", &caption);
  d.EditButtonClick();
  EXPECT_EQ(caption, "Edit Favorite Directory");
  EXPECT_EQ(d.Entries(), (std::vector<std::string>{"Zeta|/z", "Beta|/b"}));
  d.OkButtonClick();
  EXPECT_EQ(Stored("DirCount"), "2");
  EXPECT_EQ(Stored("Dir0"), "Zeta|/z");
  EXPECT_EQ(Stored("Dir1"), "Beta|/b");
}

TEST_F(FavoritesEditor, CancelledEntryChangesNothing) {
  std::string name = "Keep", path = "/keep";
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TAssociateEditDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Edit1->text(), "Keep");
    EXPECT_EQ(d->AppPath->text(), "/keep");
    d->Edit1->setText("Other");
    d->CancelButton->click();
  });
  EXPECT_FALSE(EditFavoriteEntry(name, path, 2));
  EXPECT_EQ(name, "Keep");
}

TEST_F(FavoritesEditor, TheSelectorReloadsWhatTheEditorWrote) {
  Store("DirCount", "1");
  Store("Dir0", "Beta|/b");
  TSaveSelectorDialog selector;
  selector.InitialDir = "/";
  selector.FormShow();
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TAssociateDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    d->Applist->setCurrentRow(0);
    TPromptRecorder prompts;
    prompts.DefaultQuestionAnswer = mrYes;
    d->DeleteButtonClick();
    d->OkButtonClick();
  });
  selector.SpeedButton2Click();
  EXPECT_EQ(selector.ComboBox2->count(), 0);  // no default entry after the editor
  EXPECT_EQ(Stored("DirCount"), "0");
}

}  // namespace
}  // namespace brm
