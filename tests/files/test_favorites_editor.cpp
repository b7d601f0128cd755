/*
 * Drives the favorites list dialog and its entry dialog against the stored values DirCount and
 * DirN, where an entry is kept as "name|path". The list dialog reads the store when it is
 * constructed and writes it back in OkButtonClick, so tests store values first, then build the
 * dialog, then read the store again. Dialogs that open modally block their caller, so a test
 * queues a zero-delay timer beforehand; it fires inside the dialog's own event loop and finds the
 * dialog as the active modal widget. Questions asked on deletion are answered by a TPromptRecorder
 * that must be alive at that moment.
 */
#include "files/browsers/favorites_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "common/test_util.h"
#include "files/browsers/selector_dialog.h"
#include "platform/alerts.h"
#include "platform/registry_store.h"
#include "platform/user_paths.h"
#include "selector_test_util.h"
#include "shared/controls/back_image_panel.h"
#include "shared/controls/header_control.h"
#include "shared/dialogs/balloon.h"
#include "shared/help_recorder.h"
#include "shared/settings_section.h"
#include "shared/test_services.h"

namespace brm {
namespace {

// Clears the settings section on both sides of a test, so the "nothing stored" case really starts
// empty and no DirN value reaches the next test.
class FavoritesEditor : public ::testing::Test {
 protected:
  void SetUp() override { selectortest::ClearSection(); }
  void TearDown() override { selectortest::ClearSection(); }
  static void Store(const std::string& name, const std::string& value) { selectortest::Store(name, value); }
  static std::string Stored(const std::string& name) { return selectortest::Stored(name); }
  // Answers the next entry dialog with the given texts (OK), checking that OK waits for both.
  static void AnswerEntry(const std::string& name, const std::string& path, std::string* caption = nullptr) {
    // The shot must be queued before the call that opens the dialog, since that call does not
    // return until the dialog closes. The lambda runs after AnswerEntry has returned, so it copies
    // name and path; caption is copied as a pointer and its string must outlive the dialog.
    QTimer::singleShot(0, [=] {
      auto* d = qobject_cast<TAssociateEditDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      if (caption) *caption = d->windowTitle().toStdString();
      // An edited entry may open with its boxes filled, so both are set explicitly: path without
      // name, then name without path, and last both, which is the one state where OK is enabled.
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

// With no DirCount the list falls back to a single entry for the program folder. It exists just in
// the dialog until Done writes it as Dir0 with a count of 1.
TEST_F(FavoritesEditor, NothingStoredShowsTheProgramFolderAndDoneStoresIt) {
  TAssociateDialog d;
  EXPECT_EQ(d.windowTitle(), "Favorite Directories");
  EXPECT_EQ(d.Entries(), (std::vector<std::string>{"Brightmere|" + ProgramDir() + "/"}));
  // No row has been chosen yet, so there is nothing to edit.
  EXPECT_FALSE(d.EditButton->isEnabled());
  d.OkButtonClick();
  EXPECT_EQ(Stored("DirCount"), "1");
  EXPECT_EQ(Stored("Dir0"), "Brightmere|" + ProgramDir() + "/");
}

// Done writes the count and the entries still listed, but removes no DirN value. After both
// deletions the count is 0 while Dir0 and Dir1 keep their old texts in their old, unsorted order,
// so a reader must go by DirCount and not by which values exist.
TEST_F(FavoritesEditor, DeletingAllWritesCountZeroAndLeavesTheOldValues) {
  Store("DirCount", "2");
  Store("Dir0", "Beta|/b");
  Store("Dir1", "alpha|/a");
  TAssociateDialog d;
  EXPECT_EQ(d.Entries(), (std::vector<std::string>{"alpha|/a", "Beta|/b"}));  // sorted without regard to case
  TPromptRecorder prompts;
  prompts.DefaultQuestionAnswer = mrYes;
  // Row 1 is Beta, because the list is sorted although Beta was stored first.
  d.Applist->setCurrentRow(1);
  d.ApplistListBoxClick();
  EXPECT_TRUE(d.DeleteButton->isEnabled());
  d.DeleteButtonClick();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Remove Directory");
  EXPECT_EQ(prompts.Records[0].Text, "Beta\r\rDo you really want to remove this directory association?");
  // With Beta gone, alpha is the one remaining row, at 0.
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

// Sorting happens on adding, not on editing: Alpha goes in before Beta, but renaming it to Zeta
// leaves it in row 0. Done then stores the rows as shown, so Zeta becomes Dir0 ahead of Beta.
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

// Calls the entry dialog directly. The boxes start with the caller's strings, and Cancel returns
// false without copying the changed text "Other" back into name.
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

// Runs the whole path: the selector opens the editor, the editor empties the list and stores a
// count of 0, and the selector fills its combo box again from the store.
TEST_F(FavoritesEditor, TheSelectorReloadsWhatTheEditorWrote) {
  Store("DirCount", "1");
  Store("Dir0", "Beta|/b");
  TSaveSelectorDialog selector;
  selector.InitialDir = "/";
  // The dialog is not shown here, so its show handler is called by hand, after InitialDir is set.
  selector.FormShow();
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TAssociateDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    d->Applist->setCurrentRow(0);
    // The recorder lives inside the lambda because the question comes up there, while the editor
    // is open.
    TPromptRecorder prompts;
    prompts.DefaultQuestionAnswer = mrYes;
    d->DeleteButtonClick();
    d->OkButtonClick();
  });
  // Returns once the queued lambda has pressed Done, so the checks below see the reloaded list.
  selector.SpeedButton2Click();
  EXPECT_EQ(selector.ComboBox2->count(), 0);  // no default entry after the editor
  EXPECT_EQ(Stored("DirCount"), "0");
}

// Both dialogs are laid out at fixed places: each part's rectangle in its parent.
TEST_F(FavoritesEditor, TheDialogsPlaceTheirParts) {
  TAssociateDialog d;
  TAssociateEditDialog e;
  // The frame is reached through the header it holds.
  QWidget* frame = d.Header->parentWidget();
  ASSERT_NE(frame, nullptr);
  // A null parent marks a dialog itself, where just the size is checked. An x of -1 skips the
  // position, as for the browse button, which is compared with the path box further down. The two
  // areas fill the dialog's width: 434 + 119 = 553.
  const struct {
    const char* name;
    QWidget* widget;
    QWidget* parent;
    QRect rect;  // a width or height of -1 is not fixed
  } parts[] = {
      {"favourites dialog", &d, nullptr, {0, 0, 553, 320}},
      {"left area", d.LeftPanel, &d, {0, 0, 434, 320}},
      {"right area", d.RightPanel, &d, {434, 0, 119, 320}},
      {"list frame", frame, d.LeftPanel, {14, 16, 393, 181}},
      {"skin picture", d.Image1, d.LeftPanel, {36, 212, -1, -1}},
      {"balloon", d.Balloon1, d.LeftPanel, {107, 212, 290, 77}},
      {"Add", d.AddButton, d.RightPanel, {11, 12, 89, 25}},
      {"Edit", d.EditButton, d.RightPanel, {11, 40, 89, 25}},
      {"Delete", d.DeleteButton, d.RightPanel, {11, 68, 89, 25}},
      {"Done", d.OkButton, d.RightPanel, {11, 236, 89, 25}},
      {"Help", d.HelpButton, d.RightPanel, {11, 264, 89, 25}},
      {"entry dialog", &e, nullptr, {0, 0, 472, 133}},
      {"path box", e.AppPath, &e, {112, 48, 317, -1}},
      {"browse button", e.TempDirBrowse, &e, {-1, -1, 23, 23}},
      {"OK", e.OkButton, &e, {99, 88, 87, 25}},
      {"Cancel", e.CancelButton, &e, {191, 88, 87, 25}},
      {"entry Help", e.HelpButton, &e, {283, 88, 87, 25}},
  };
  for (const auto& p : parts) {
    SCOPED_TRACE(p.name);
    ASSERT_NE(p.widget, nullptr);
    if (p.parent) {
      EXPECT_EQ(p.widget->parentWidget(), p.parent);
      if (p.rect.x() >= 0) {
        EXPECT_EQ(p.widget->pos(), p.rect.topLeft());
      }
    }
    if (p.rect.width() >= 0) {
      EXPECT_EQ(p.widget->width(), p.rect.width());
    }
    if (p.rect.height() >= 0) {
      EXPECT_EQ(p.widget->height(), p.rect.height());
    }
  }
  EXPECT_EQ(d.Header->height(), 18);
  // The list lies below the header inside the frame; the browse button right of the path box.
  EXPECT_EQ(d.Applist->parentWidget(), frame);
  // QRect::bottom() is top + height - 1, so a header at y 0 with height 18 ends at 17.
  EXPECT_GE(d.Applist->y(), d.Header->geometry().bottom());
  // By the same rule right() is 112 + 317 - 1 = 428, so the button must start at 429 or later.
  EXPECT_GT(e.TempDirBrowse->x(), e.AppPath->geometry().right());
  EXPECT_EQ(e.TempDirBrowse->y(), e.AppPath->y());
  // Both boxes take at most 128 characters.
  EXPECT_EQ(e.Edit1->maxLength(), 128);
  EXPECT_EQ(e.AppPath->maxLength(), 128);
}

// Both dialogs' Help buttons ask for their own topics.
TEST_F(FavoritesEditor, HelpButtonsAskForTheirTopics) {
  // Must exist before the clicks; it keeps the topics in click order, 191 from the list dialog and
  // then 202 from the entry dialog.
  test::THelpRecorder help;
  TAssociateDialog d;
  TAssociateEditDialog e;
  d.HelpButton->click();
  e.HelpButton->click();
  EXPECT_EQ(help.Topics, (std::vector<int32_t>{191, 202}));
}

// With an interface language chosen, the entry dialog takes its labels, captions and buttons from
// that language's file; the caption entry depends on whether an entry is added or edited.
TEST_F(FavoritesEditor, TheEntryDialogSpeaksTheChosenLanguage) {
  test::TTestServices services;
  std::filesystem::create_directories(UserDataDir());
  // The file name is the language's caption plus ".lng", and each line is a text number followed
  // by its text. Numbers 990 and 991 are the add and edit captions.
  test::WriteFile(UserDataDir() + "/Deutsch.lng",
                  "989 Pfad:\n990 Ordner hinzufuegen\n991 Ordner bearbeiten\n992 &Name:\n"
                  "10001 Gut\n10002 Abbrechen\n10003 &Hilfe\n");
  services.LanguageCaptions = {"English", "Deutsch"};
  struct TSeen {
    std::string Caption, Path, Name, Ok, Cancel, Help;
  };
  // Opens the entry dialog, reads its texts and cancels it. Capturing s by reference holds because
  // the timer fires while EditFavoriteEntry is still blocking in this call.
  const auto seen = [](std::string name) {
    TSeen s;
    QTimer::singleShot(0, [&s] {
      auto* d = qobject_cast<TAssociateEditDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      s = {d->windowTitle().toStdString(),        d->PathLabel->text().toStdString(),
           d->NameLabel->text().toStdString(),    d->OkButton->text().toStdString(),
           d->CancelButton->text().toStdString(), d->HelpButton->text().toStdString()};
      d->CancelButton->click();
    });
    std::string path = "/p";
    EditFavoriteEntry(name, path, 2);
    return s;
  };
  // Language counts from 1 into LanguageCaptions, so 2 is Deutsch and 1 gives the built-in English
  // texts. The path is "/p" in every case, so the empty or filled name alone decides between the
  // add and edit captions.
  const struct {
    int32_t Language;
    const char* Name;
    const char* Caption;
    const char* Path;
    const char* NameLabel;
    const char* Ok;
    const char* Cancel;
    const char* Help;
  } cases[] = {
      {2, "", "Ordner hinzufuegen", "Pfad:", "&Name:", "Gut", "Abbrechen", "&Hilfe"},
      {2, "Home", "Ordner bearbeiten", "Pfad:", "&Name:", "Gut", "Abbrechen", "&Hilfe"},
      {1, "", "Add Favorite Directory", "Directory Path:", "Directory &Name:", "OK", "Cancel", "&Help"},
      {1, "Home", "Edit Favorite Directory", "Directory Path:", "Directory &Name:", "OK", "Cancel", "&Help"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Language) + " " + c.Name);
    // Set before the dialog is built, since that is when the texts are chosen.
    services.LanguageNumber = c.Language;
    const TSeen s = seen(c.Name);
    EXPECT_EQ(s.Caption, c.Caption);
    EXPECT_EQ(s.Path, c.Path);
    EXPECT_EQ(s.Name, c.NameLabel);
    EXPECT_EQ(s.Ok, c.Ok);
    EXPECT_EQ(s.Cancel, c.Cancel);
    EXPECT_EQ(s.Help, c.Help);
  }
  std::filesystem::remove(UserDataDir() + "/Deutsch.lng");
}

}  // namespace
}  // namespace brm
