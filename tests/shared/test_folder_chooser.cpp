/*
 * Drives the folder-choosing dialog against real temporary folders and the settings store. Most
 * tests never enter its modal loop: they store settings if needed, prepare a dialog, set the focus
 * or the text, call an event handler by hand, then read back the result, the list's folder or the
 * stored values. Two tests run the whole SelectFolder call and answer it from a timer queued
 * beforehand, and the last two check the layout at several sizes. The settings key and the
 * process's current folder are shared state, so the fixture restores both around each test.
 */
#include "shared/dialogs/folder_chooser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "common/test_util.h"
#include "platform/alerts.h"
#include "shared/controls/back_image_panel.h"
#include "shared/controls/tree_file_list.h"
#include "shared/settings_section.h"
#include "shared/shared_routines.h"
#include "test_services.h"

namespace brm {
namespace {

// Keeps one test from leaking into the next: the dialog can change the process's current folder
// and writes its settings under one fixed key, and both outlive the dialog object.
class FolderChooser : public ::testing::Test {
 protected:
  void SetUp() override {
    char buffer[4096];
    saved_ = getcwd(buffer, sizeof buffer);
    // Cleared before the test as well as after it, so a value left by something run earlier cannot
    // pass for a default.
    TRegistryStore::Instance().DeleteKey(HKEY_CURRENT_USER, BrowserSettingsPath);
  }
  // Runs before the fixture's members are destroyed, so the process has already gone back to its
  // old folder when dir_ goes away.
  void TearDown() override {
    (void)chdir(saved_.c_str());
    TRegistryStore::Instance().DeleteKey(HKEY_CURRENT_USER, BrowserSettingsPath);
  }
  // Values go in as text, numbers included, so a test can also store out-of-range or oddly spaced
  // ones.
  static void Store(const std::string& name, const std::string& value) {
    TSettingsSection section(HKEY_CURRENT_USER, BrowserSettingsPath, true);
    section.WriteString(name, value);
  }
  static std::string Stored(const std::string& name) {
    TSettingsSection section(HKEY_CURRENT_USER, BrowserSettingsPath, false);
    return section.ReadString(name, "<none>");
  }
  // Hands the dialog its own FreeBrowse, so a test that wants it off must clear it before calling
  // this. The stored settings are picked up here too, without a separate LoadSettings.
  static void Prepare(TDirSelectorDialog& dialog, const std::string& folder) {
    dialog.Prepare(folder, dialog.FreeBrowse, true);
  }
  static bool HasDrive(const TspSkinTreeFileList& list) {
    for (int32_t i = 0; i < list.Count(); ++i)
      if (list.GetItemKind(i) == 'D') return true;
    return false;
  }

  std::string saved_;
  test::TTempDir dir_;
};

TEST_F(FolderChooser, TextCaseIsHeldInItsRange) {
  struct TCase {
    const char* Stored;
    TspskinTreeTextCase Expected;
  };
  // Values above the range end at tcNone and those below it at tcLowerCase: "7" gives the same as
  // "3", and "-2" the same as "0". With nothing stored the answer is tcUpperCase, which is neither
  // end.
  const TCase cases[] = {{nullptr, tcUpperCase}, {"7", tcNone},       {"4", tcNone},       {"3", tcNone},
                         {"0", tcLowerCase},     {"-1", tcLowerCase}, {"-2", tcLowerCase}, {"2", tcAuto}};
  for (const TCase& c : cases) {
    // Without this the value of the previous round would still be there for a case that stores
    // nothing.
    TRegistryStore::Instance().DeleteKey(HKEY_CURRENT_USER, BrowserSettingsPath);
    if (c.Stored) Store("TextCase", c.Stored);
    TDirSelectorDialog dialog;
    dialog.LoadSettings();
    EXPECT_EQ(dialog.TreeFileList1->TextCase(), c.Expected) << (c.Stored ? c.Stored : "none");
  }
}

TEST_F(FolderChooser, StoredPlacementIsTheBoundsLessTheWindowDelta) {
  test::TTestServices services;
  // The delta is taken off only on saving: loading uses the four stored numbers as they are. The
  // blank after the first comma must not upset the reading.
  services.Delta = {3, 22, -6, 25};
  Store("WindowPos", "40, 50,600,400");
  TDirSelectorDialog dialog;
  dialog.LoadSettings();
  EXPECT_EQ(dialog.geometry(), QRect(40, 50, 600, 400));
  // Saved as 100 - 3 = 97, 120 - 22 = 98, 530 - (-6) = 536 and 300 - 25 = 275; the negative delta
  // makes the stored width larger than the real one.
  dialog.setGeometry(100, 120, 530, 300);
  dialog.SaveSettings();
  EXPECT_EQ(Stored("WindowPos"), "97,98,536,275");
  EXPECT_EQ(Stored("SelTreeView"), "0");
  EXPECT_EQ(Stored("ShowDrives"), "1");
}

// With AlwaysCenter the stored place gives way to the centre of the screen (its whole area, not
// the work area), halves of the difference taken as integer halves: no pixel to the left or top.
TEST_F(FolderChooser, AlwaysCenterCentresOnTheScreenExactly) {
  test::TTestServices services;
  services.Center = true;
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect whole = screen->geometry();
  // Odd and even sizes, so that at least one leaves an odd difference to halve: on a screen 1024
  // wide, 601 gives 423 / 2 = 211, not 212.
  for (const QSize size : {QSize(600, 400), QSize(601, 401), QSize(560, 301)}) {
    Store("WindowPos", "40,50," + std::to_string(size.width()) + "," + std::to_string(size.height()));
    TDirSelectorDialog dialog;
    dialog.LoadSettings();
    EXPECT_EQ(dialog.frameGeometry().size(), size);
    EXPECT_EQ(dialog.frameGeometry().topLeft(),
              QPoint(whole.x() + (whole.width() - size.width()) / 2, whole.y() + (whole.height() - size.height()) / 2))
        << size.width() << " x " << size.height() << " on " << whole.width() << " x " << whole.height();
  }
}

TEST_F(FolderChooser, ShowDrivesOffListsNoDrives) {
  Store("ShowDrives", "0");
  TDirSelectorDialog dialog;
  Prepare(dialog, dir_.Path());
  EXPECT_FALSE(dialog.CheckBox1->isChecked());
  EXPECT_FALSE(HasDrive(*dialog.TreeFileList1));
  // Setting the state from code is followed by a direct call of the handler, which is what fills
  // the list again with the drives.
  dialog.CheckBox1->setChecked(true);
  dialog.CheckBox1Click();
  EXPECT_TRUE(HasDrive(*dialog.TreeFileList1));
}

// At the narrowest the dialog allows, with and without the Help button, the Show Drives caption
// shows whole and no button covers it.
TEST_F(FolderChooser, ShowDrivesCaptionShowsWholeBesideTheButtons) {
  for (const bool help : {true, false}) {
    SCOPED_TRACE(help ? "with Help" : "without Help");
    TDirSelectorDialog dialog;
    Prepare(dialog, dir_.Path());
    dialog.ApplyShowHelp(help);
    // Qt holds a resize to the widget's minimum size, so asking for a width of 1 gives the
    // narrowest dialog.
    dialog.resize(1, dialog.height());
    dialog.show();
    QApplication::processEvents();
    // The check box and the buttons are compared in the dialog's coordinates, since their own
    // positions are relative to whatever parent each has.
    const QRect box(dialog.CheckBox1->mapTo(&dialog, QPoint(0, 0)), dialog.CheckBox1->size());
    EXPECT_GE(box.width(), dialog.CheckBox1->sizeHint().width());
    for (QPushButton* b : {dialog.OkButton, dialog.CancelButton, dialog.HelpButton}) {
      // A hidden button still has a geometry, which must not count as covering the caption.
      if (!b->isVisible()) continue;
      const QRect r(b->mapTo(&dialog, QPoint(0, 0)), b->size());
      EXPECT_FALSE(r.intersects(box)) << b->text().toStdString() << " at " << r.x();
    }
    // Nothing above the check box in the stacking order hides its caption.
    const QPoint inCaption = box.topLeft() + QPoint(box.width() - 4, box.height() / 2);
    EXPECT_EQ(dialog.childAt(inCaption), dialog.CheckBox1) << "at x " << inCaption.x();
  }
}

TEST_F(FolderChooser, TypingAFileMaskMovesToItsFolder) {
  std::filesystem::create_directories(dir_ / "pics");
  TDirSelectorDialog dialog;
  Prepare(dialog, dir_.Path());
  EXPECT_EQ(dialog.LocationBox->text().toStdString(), dir_.Path());
  // Has to exist before the handler runs, so that a prompt is recorded here; an empty record shows
  // that a mask is not taken for a bad location.
  TPromptRecorder recorder;
  dialog.LocationBox->setText(QString::fromStdString(dir_ / "pics/*.bmp"));
  dialog.LocationBoxExit();
  EXPECT_TRUE(recorder.Records.empty());
  EXPECT_EQ(dialog.TreeFileList1->Directory(), dir_ / "pics");
  EXPECT_EQ(dialog.LocationBox->text().toStdString(), dir_ / "pics");
  EXPECT_EQ(dialog.TreeFileList1->FileMask(), "*.*");
}

TEST_F(FolderChooser, ABadLocationIsReportedAndTheFocusGoesBack) {
  TDirSelectorDialog dialog;
  Prepare(dialog, dir_.Path());
  TPromptRecorder recorder;
  const std::string bad = dir_ / "no such folder";
  // The focus starts on the list, so finding it on the location box afterwards shows that the
  // handler moved it.
  dialog.TreeFileList1->setFocus();
  dialog.LocationBox->setText(QString::fromStdString(bad));
  dialog.LocationBoxExit();
  ASSERT_EQ(recorder.Records.size(), 1u);
  EXPECT_EQ(recorder.Records[0].Kind, TPromptKind::Alert);
  EXPECT_EQ(recorder.Records[0].Caption, AppTitle);
  EXPECT_EQ(recorder.Records[0].Text,
            bad + " is not a valid location!\rA location must point to an existing DOS directory.");
  // This asks the dialog for its own focus child, which works even though the dialog is neither
  // shown nor active.
  EXPECT_EQ(dialog.focusWidget(), dialog.LocationBox);
  EXPECT_EQ(dialog.TreeFileList1->Directory(), dir_.Path());
  EXPECT_FALSE(std::filesystem::exists(bad));
}

TEST_F(FolderChooser, AMissingFolderIsMadeWhenTheUserAgrees) {
  TDirSelectorDialog dialog;
  dialog.CreateIfMissing = true;
  Prepare(dialog, dir_.Path());
  TPromptRecorder recorder;
  recorder.DefaultQuestionAnswer = mrYes;
  // Two levels are missing, so creating the folder must also create its parent.
  const std::string made = dir_ / "new/deeper";
  dialog.LocationBox->setText(QString::fromStdString(made));
  dialog.LocationBoxExit();
  ASSERT_EQ(recorder.Records.size(), 1u);
  EXPECT_EQ(recorder.Records[0].Text, made + "\rdoes not exist! Do you want to create it?");
  EXPECT_TRUE(std::filesystem::is_directory(made));
  // Agreeing to create the folder accepts the dialog at once, with no press of OK.
  EXPECT_EQ(dialog.result(), mrOk);
  EXPECT_EQ(dialog.TreeFileList1->Directory(), made);  // the folder handed back is the new one
}

TEST_F(FolderChooser, OkWithAnEmptyLocationStaysAndOkOnTheListOpensTheFolder) {
  std::filesystem::create_directories(dir_ / "inner");
  TDirSelectorDialog dialog;
  Prepare(dialog, dir_.Path());
  // OK acts differently when the list has the focus, so each press in this test is preceded by
  // placing the focus.
  dialog.OkButton->setFocus();
  dialog.LocationBox->clear();
  dialog.OkButtonClick();
  EXPECT_EQ(dialog.result(), 0);

  TspSkinTreeFileList* list = dialog.TreeFileList1;
  int32_t inner = -1;
  // The item is looked up by its path because the list can also hold drives and other entries
  // ahead of it.
  for (int32_t i = 0; i < list->Count(); ++i)
    if (list->GetItemPath(i) == dir_ / "inner") inner = i;
  ASSERT_GE(inner, 0);
  list->SetItemIndex(inner);
  list->setFocus();
  // With the list focused, OK opens the selected folder and leaves the result at 0; the dialog
  // stays up.
  dialog.OkButtonClick();
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(list->Directory(), dir_ / "inner");
  char buffer[4096];
  // Opening a folder in the list moves the process's current folder as well, which is why the
  // fixture puts it back.
  EXPECT_EQ(std::string(getcwd(buffer, sizeof buffer)), dir_ / "inner");

  dialog.OkButton->setFocus();
  dialog.OkButtonClick();
  EXPECT_EQ(dialog.result(), mrOk);
}

TEST_F(FolderChooser, WithoutFreeBrowsingOkNeedsTheStartFolder) {
  std::filesystem::create_directories(dir_ / "inner");
  TDirSelectorDialog dialog;
  // Must come before Prepare, which passes this flag on.
  dialog.FreeBrowse = false;
  Prepare(dialog, dir_ / "inner");
  dialog.OkButton->setFocus();
  // The parent folder exists, so the refusal comes from its not being the start folder and not
  // from a bad path.
  dialog.LocationBox->setText(QString::fromStdString(dir_.Path()));
  dialog.OkButtonClick();
  EXPECT_EQ(dialog.result(), 0);
  dialog.LocationBox->setText(QString::fromStdString(dir_ / "inner"));
  dialog.OkButtonClick();
  EXPECT_EQ(dialog.result(), mrOk);
}

TEST_F(FolderChooser, TreeViewIsStoredAndUsedNextTime) {
  std::filesystem::create_directories(dir_ / "a/b");
  {
    TDirSelectorDialog dialog;
    Prepare(dialog, dir_ / "a/b");
    // isVisibleTo tells whether the button would show if the dialog did, so the dialog need not be
    // shown here.
    EXPECT_TRUE(dialog.TreeViewBtn->isVisibleTo(&dialog));
    dialog.TreeViewBtnClick();
    EXPECT_TRUE(dialog.TreeFileList1->TreeView);
    EXPECT_TRUE(dialog.NormViewBtn->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.TreeViewBtn->isVisibleTo(&dialog));
    // The choice of view reaches the next dialog only through the store, so it is saved before
    // this dialog goes out of scope.
    dialog.SaveSettings();
  }
  EXPECT_EQ(Stored("SelTreeView"), "1");
  TDirSelectorDialog dialog;
  Prepare(dialog, dir_ / "a/b");
  TspSkinTreeFileList* list = dialog.TreeFileList1;
  ASSERT_TRUE(list->TreeView);
  int32_t a = -1;
  for (int32_t i = 0; i < list->Count(); ++i)
    if (list->GetItemPath(i) == dir_ / "a") a = i;
  ASSERT_GE(a, 0);
  // The tree comes up already unfolded to the start folder: "a" is open, its child "a/b" follows
  // directly as the next item, and that one is open too.
  EXPECT_EQ(list->GetItemOpen(a), 1);
  EXPECT_EQ(list->GetItemPath(a + 1), dir_ / "a/b");
  EXPECT_EQ(list->GetItemOpen(a + 1), 1);
  dialog.NormViewBtnClick();
  EXPECT_FALSE(list->TreeView);
  EXPECT_EQ(list->Directory(), dir_ / "a/b");
}

TEST_F(FolderChooser, FavouritesAndDriveBox) {
  std::filesystem::create_directories(dir_ / "fav/sub");
  // DirCount says how many DirN entries there are, and each holds a title and a path parted by a
  // bar.
  Store("DirCount", "2");
  Store("Dir0", "My pictures|" + (dir_ / "fav"));
  Store("Dir1", "Gone|" + (dir_ / "gone"));
  TDirSelectorDialog dialog;
  Prepare(dialog, dir_ / "fav/sub");
  ASSERT_EQ(dialog.ComboBox2->count(), 2);
  EXPECT_EQ(dialog.ComboBox2->itemText(0).toStdString(), "MY PICTURES");
  // This box already answers while Loading is still set, unlike the drive box below.
  dialog.ComboBox2Change(1);  // a missing favourite is ignored
  EXPECT_EQ(dialog.TreeFileList1->Directory(), dir_ / "fav/sub");
  dialog.ComboBox2Change(0);
  EXPECT_EQ(dialog.TreeFileList1->Directory(), dir_ / "fav");

  ASSERT_EQ(dialog.ComboBox1->count(), 3);
  EXPECT_EQ(dialog.ComboBox1->itemText(1).toStdString(), "Root");
  EXPECT_EQ(dialog.ComboBox1->itemText(2).toStdString(), "Up");
  dialog.ComboBox1Change(2);  // ignored while loading
  EXPECT_EQ(dialog.TreeFileList1->Directory(), dir_ / "fav");
  // Prepare leaves Loading set, so it is cleared by hand before the drive box will act.
  dialog.Loading = false;
  dialog.ComboBox1Change(2);
  EXPECT_EQ(dialog.TreeFileList1->Directory(), dir_.Path());
  dialog.ComboBox1Change(1);
  EXPECT_EQ(dialog.TreeFileList1->Directory(), "/");
}

TEST_F(FolderChooser, SelectFolderAcceptsTheListsFolder) {
  std::filesystem::create_directories(dir_ / "pick");
  std::string folder = dir_ / "pick";
  // SelectFolder does not return until its dialog closes, so the answer is queued first and runs
  // once the dialog's event loop is turning.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TDirSelectorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Choose");
    EXPECT_FALSE(dialog->HelpButton->isVisibleTo(dialog));
    EXPECT_EQ(dialog->OkButton->x(), 94);
    // Takes the focus off the list, where OK would open an item instead of accepting.
    dialog->OkButton->setFocus();
    dialog->OkButtonClick();
  });
  EXPECT_TRUE(SelectFolder("Choose", folder, false, true, true, false));
  EXPECT_EQ(folder, dir_ / "pick");
  // The fixture cleared the key, so a placement found now was saved by this call.
  EXPECT_NE(Stored("WindowPos"), "<none>");

  // A single-shot timer fires once, so the second dialog needs its own.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TDirSelectorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->CancelButtonClick();
  });
  std::string other = dir_.Path();
  EXPECT_FALSE(SelectFolder("Choose", other, false, true, true, true));
  EXPECT_EQ(other, dir_.Path());
}

// An empty folder starts the chooser in the current folder, however long its path: here one
// past the system's path limit, reached folder by folder.
TEST_F(FolderChooser, AnEmptyFolderStartsInTheCurrentFolderOfAnyLength) {
  ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
  const std::string name(200, 'd');
  // The current folder is reported with symbolic links resolved, so the expected path has to be
  // resolved too.
  std::string deep = std::filesystem::canonical(dir_.Path()).string();
  int depth = 0;
  // Each level adds 201 characters, the name and its slash: from a start of 30, 20 levels give
  // 4050 and the 21st gives 4251, which ends the loop. Only the short relative name is passed to
  // the system.
  while (deep.size() <= 4200) {
    ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
    ASSERT_EQ(chdir(name.c_str()), 0);
    deep += "/" + name;
    ++depth;
  }
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TDirSelectorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->CancelButtonClick();
  });
  std::string folder;
  EXPECT_FALSE(SelectFolder("Choose", folder, false, true, true, false));
  // The start folder is written back even though the dialog was cancelled.
  EXPECT_EQ(folder, deep);
  // The folders are taken down from the inside (the dialog moves the current folder, and the full
  // paths are too long to name).
  ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
  for (int i = 0; i < depth; ++i) ASSERT_EQ(chdir(name.c_str()), 0);
  // Each step goes up one level and removes the folder just left, which is empty by then, as rmdir
  // requires.
  for (; depth > 0; --depth) {
    ASSERT_EQ(chdir(".."), 0);
    ASSERT_EQ(rmdir(name.c_str()), 0);
  }
}

// At any width the location row keeps its shape: the location box over the favourites box but
// its 16-pixel drop-down button, both from the left 64, and the two view buttons taking turns at
// one place in the right panel, clear of the favourites box.
TEST_F(FolderChooser, TheLocationRowKeepsItsShapeAtAnyWidth) {
  TDirSelectorDialog dialog;
  dialog.show();
  for (const int width : {dialog.minimumWidth(), 640, 900}) {
    SCOPED_TRACE(width);
    dialog.resize(width, 300);
    QApplication::processEvents();
    ASSERT_EQ(dialog.width(), width);
    EXPECT_EQ(dialog.ComboBox2->x(), 64);
    // Only the right edge differs, by the width of the drop-down button.
    EXPECT_EQ(dialog.LocationBox->geometry(), dialog.ComboBox2->geometry().adjusted(0, 0, -16, 0));
    EXPECT_EQ(dialog.Panel3->geometry(), QRect(width - 35, 0, 35, 36));
    EXPECT_EQ(dialog.NormViewBtn->geometry(), dialog.TreeViewBtn->geometry());
    // Each view button shows a picture, not a blank face.
    EXPECT_FALSE(dialog.TreeViewBtn->icon().pixmap(16, 16).isNull());
    EXPECT_FALSE(dialog.NormViewBtn->icon().pixmap(16, 16).isNull());
    EXPECT_TRUE(dialog.Panel3->rect().contains(dialog.TreeViewBtn->geometry()));
    // QRect::right() is the last pixel inside, so 1 is added to get past the box and 2 for the
    // gap. At a width of 640 the panel starts at 605 and the box ends at pixel 602.
    EXPECT_EQ(dialog.ComboBox2->geometry().right() + 1 + 2, dialog.Panel3->x());
  }
}

// Between the location row (36 high) and the button row (38 high) the framed middle panel spans
// the dialog; the framed list panel inside it and the folder list inside that sit in the middle of
// their parents, leaving the same margin on all four sides, wide enough for the parent's frame to
// show around them.
TEST_F(FolderChooser, TheFolderListFillsTheMiddleInsideEvenFrames) {
  TDirSelectorDialog dialog;
  dialog.show();
  for (const QSize size : {dialog.minimumSize(), QSize(640, 420), QSize(900, 300)}) {
    SCOPED_TRACE(QString("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
    dialog.resize(size);
    QApplication::processEvents();
    ASSERT_EQ(dialog.size(), size);
    // At 640 x 420 this leaves a height of 420 - 36 - 38 = 346.
    EXPECT_EQ(dialog.MainPanel->geometry(), QRect(0, 36, size.width(), size.height() - 36 - 38));
    const std::pair<QWidget*, QFrame*> nested[] = {{dialog.FileListPanel, dialog.MainPanel},
                                                   {dialog.TreeFileList1, dialog.FileListPanel}};
    for (const auto& [child, parent] : nested) {
      // The margins below hold only if the geometry is relative to this very parent.
      ASSERT_EQ(child->parentWidget(), parent);
      const QRect g = child->geometry();
      // right() and bottom() are the last pixels inside, hence the - 1: a child 630 wide at 5 in a
      // parent 640 wide has right() 634 and a margin of 640 - 1 - 634 = 5.
      const int left = g.left(), top = g.top(), right = parent->width() - 1 - g.right(),
                bottom = parent->height() - 1 - g.bottom();
      EXPECT_EQ(right, left);
      EXPECT_EQ(top, left);
      EXPECT_EQ(bottom, left);
      EXPECT_GE(left, parent->frameWidth());
      // Needed beside the check above, which a parent without a frame would pass with no margin at
      // all.
      EXPECT_GT(left, 0);
    }
  }
}

}  // namespace
}  // namespace brm
