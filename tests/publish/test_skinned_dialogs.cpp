/*
 * Runs the skinned open, save and picture dialogs without a person at the screen. Many tests set
 * RunForm on a dialog object; Execute hands the form to that callback, which works the controls,
 * copies what it sees into locals and returns the dialog result. After Execute the test compares
 * those locals and the fields written back to the dialog object, such as FileName, Files and the
 * size. Other tests drive a TspOpenDlgForm directly. Files are made in sandbox folders, and the
 * ActualSize switch lives in the registry, so it outlasts a single dialog.
 */
#include "files/browsers/skinned_dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>

#include <filesystem>
#include <fstream>
#include <memory>

#include "common/dialog_driving.h"
#include "common/sandbox.h"
#include "files/icon_test_util.h"
#include "platform/user_paths.h"
#include "shared/controls/back_image_panel.h"
#include "shared/controls/image_frame.h"
#include "shared/settings_section.h"

namespace brm {
namespace {

namespace fs = std::filesystem;
using namespace icontest;

// A folder of the sandbox, made empty for each test.
std::string Folder(const std::string& name) {
  // A name may have several parts. Asking for a parent wipes its subfolders too, so a parent must
  // be asked for before its child, as with "names" and then "names/sub".
  const fs::path p = fs::path(testing_tools::SandboxDir()) / "dialogs" / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

// A key pressed in the widget, as the keyboard delivers it.
void Key(QWidget* w, int key) {
  // sendEvent handles the key before it returns, so callers can check the outcome on the next
  // line. It does not take ownership, which is why the event can live on the stack.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

// The temporary stream closes at the end of the statement, so the text is on disk on return. An
// existing file is overwritten, and the folder must already exist.
void Touch(const std::string& path, const std::string& text = "x") { std::ofstream(path) << text; }

// The registry switch the picture dialog reads, set for one test.
class TActualSize {
 public:
  explicit TActualSize(bool on) {
    TSettingsSection(HKEY_CURRENT_USER, PictureDialogSettingsPath, true).WriteBool("ActualSize", on);
  }
  // Runs also when a failed ASSERT leaves the test early. The switch ends up false whatever it was
  // before.
  ~TActualSize() {
    TSettingsSection(HKEY_CURRENT_USER, PictureDialogSettingsPath, true).WriteBool("ActualSize", false);
  }
};

TEST(SkinnedDialogFilter, PairsAndCaselessMasks) {
  // Bars split the text into pairs of description and masks. The "(*.*)" inside the second
  // description is only label text and yields no mask.
  const auto f = ParseDialogFilter("Exe files|*.Exe|All files (*.*)|*.*");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].Description, "Exe files");
  EXPECT_EQ(f[0].Masks, "*.Exe");
  EXPECT_EQ(f[1].Masks, "*.*");
  // A description without masks is dropped.
  EXPECT_EQ(ParseDialogFilter("Only a label").size(), 0u);
  // Each letter becomes a bracket pair so that either case matches. Blanks around a mask and the
  // empty pieces between semicolons are dropped, so this input gives two masks and not four.
  EXPECT_EQ(CaselessMasks("*.bmp; *.Ico;;"), (std::vector<std::string>{"*.[bB][mM][pP]", "*.[iI][cC][oO]"}));
  EXPECT_EQ(CaselessMasks("*.*"), (std::vector<std::string>{"*.*"}));
}

TEST(SkinnedFileDialog, FirstFolderAndNameBox) {
  const std::string pictures = Folder("pictures");
  const std::string initial = Folder("initial");
  struct Case {
    std::string fileName, initialDir, folder, name;
  };
  // A folder in the file name wins over InitialDir, a bare name leaves InitialDir in charge, and
  // an InitialDir that does not exist falls back to ProgramDir().
  const Case cases[] = {
      {pictures + "/a.txt", initial, pictures, "a.txt"},
      {"b.txt", initial, initial, "b.txt"},
      {"", pictures + "/missing", ProgramDir(), ""},
  };
  for (const Case& c : cases) {
    TspSkinOpenDialog dialog;
    dialog.FileName = c.fileName;
    dialog.InitialDir = c.initialDir;
    std::string folder, name, title;
    // The form is read inside the callback, while Execute is still running; only the copied locals
    // are used afterwards.
    dialog.RunForm = [&](TspOpenDlgForm& form) {
      folder = form.ListedFolder();
      name = form.NameEdit->text().toStdString();
      title = form.windowTitle().toStdString();
      return int(QDialog::Rejected);
    };
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(folder, c.folder) << c.fileName;
    EXPECT_EQ(name, c.name) << c.fileName;
    EXPECT_EQ(title, "Open file");
  }
}

TEST(SkinnedFileDialog, BackgroundFileIsShownThenDeletedEvenOnCancel) {
  const std::string dir = Folder("bkg");
  // The picture is saved anew in each round, because the round before has deleted it.
  for (int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
    const std::string bkg = dir + "/back.bmp";
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 230));
    ASSERT_TRUE(picture.save(QString::fromStdString(bkg), "BMP"));
    TspSkinSaveDialog dialog;
    dialog.InitialDir = dir;
    dialog.bkg = bkg;
    bool shown = false;
    dialog.RunForm = [&](TspOpenDlgForm& form) {
      // The width of 8 is that of the bitmap saved above, so this proves that the file was loaded
      // and not only that a back image was attached.
      shown = form.ButtonPanel->BackImage() == form.BackImage && form.BackImage->Picture().width() == 8;
      return result;
    };
    dialog.Execute();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(fs::exists(bkg)) << result;
  }
  // A path naming no file shows nothing and is no error.
  TspSkinOpenDialog dialog;
  dialog.bkg = dir + "/none.bmp";
  bool plain = false;
  dialog.RunForm = [&](TspOpenDlgForm& form) {
    plain = form.ButtonPanel->BackImage() == nullptr;
    return int(QDialog::Rejected);
  };
  dialog.Execute();
  EXPECT_TRUE(plain);
}

TEST(SkinnedFileDialog, GoToLastFolderVisited) {
  const std::string a = Folder("A"), b = Folder("B"), c = Folder("C");
  TspOpenDlgForm form(false);
  form.ListFolder(a);
  form.BackButtonClick();  // one entry: nothing happens
  EXPECT_EQ(form.ListedFolder(), a);
  form.ListFolder(b);
  form.ListFolder(b);  // the same folder again is not a new entry
  form.ListFolder(c);
  EXPECT_EQ(form.History, (std::vector<std::string>{a, b, c}));
  // Back lists the entry before the last and takes that entry out: {a, b, c} becomes {a, c} while
  // b is shown.
  form.BackButtonClick();
  EXPECT_EQ(form.ListedFolder(), b);
  EXPECT_EQ(form.History, (std::vector<std::string>{a, c}));
  // Up goes by the listed folder and not by the history, so it leads to the parent of b.
  form.UpButtonClick();
  EXPECT_EQ(form.ListedFolder(), fs::path(b).parent_path().string());
}

TEST(SkinnedFileDialog, FolderBoxListsTheChosenFolderEveryTime) {
  // The folder box shows the listed folder's chain; choosing an entry lists that folder, and it
  // keeps doing so after the box was refilled for the new folder.
  const std::string top = Folder("chain");
  const std::string inner = top + "/inner", deepest = inner + "/deepest";
  fs::create_directories(deepest);
  TspOpenDlgForm form(false);
  form.ListFolder(deepest);
  QComboBox* box = form.FolderCombo;
  // At least deepest, inner and top are in the chain. The last entry is the listed folder itself,
  // which makes count() - 2 its parent.
  ASSERT_GE(box->count(), 3);
  EXPECT_EQ(box->currentIndex(), box->count() - 1);
  EXPECT_EQ(box->currentData().toString().toStdString(), deepest);
  // The signal is emitted by hand because Qt sends activated only for a user's choice;
  // setCurrentIndex would not send it.
  emit box->activated(box->count() - 2);
  EXPECT_EQ(form.ListedFolder(), inner);
  // An ASSERT, since the next step counts from the end of the refilled box and would mean nothing
  // if the box still showed the old chain.
  ASSERT_EQ(box->currentData().toString().toStdString(), inner);
  emit box->activated(box->count() - 2);
  EXPECT_EQ(form.ListedFolder(), top);
  form.UpButtonClick();
  EXPECT_EQ(box->currentData().toString().toStdString(), fs::path(top).parent_path().string());
}

TEST(SkinnedFileDialog, SecondExecuteKeepsSizeViewAndFilter) {
  const std::string dir = Folder("second");
  TspSkinOpenDialog dialog;
  dialog.InitialDir = dir;
  dialog.Filter = "Text|*.txt|Pictures|*.bmp;*.png|All|*.*";
  // One callback serves both Executes: round 0 checks the defaults and changes them, the next
  // round records what the new form started with.
  int round = 0;
  QSize size;
  int32_t view = -1, filter = -1;
  std::string mask;
  dialog.RunForm = [&](TspOpenDlgForm& form) {
    if (round++ == 0) {
      EXPECT_EQ(form.size(), QSize(450, 290));
      EXPECT_EQ(form.ViewStyle(), vsList);
      form.resize(610, 333);
      form.ViewActions[vsDetails]->trigger();
      form.FilterCombo->setCurrentIndex(1);
    } else {
      size = form.size();
      view = form.ViewStyle();
      filter = form.FilterIndex();
      mask = form.Mask();
    }
    return int(QDialog::Rejected);
  };
  dialog.Execute();
  // FilterIndex counts from one while the combo box counts from zero, so the combo index 1 set
  // above comes back as 2.
  EXPECT_EQ(dialog.FilterIndex, 2);
  dialog.Execute();
  EXPECT_EQ(size, QSize(610, 333));
  EXPECT_EQ(view, vsDetails);
  EXPECT_EQ(filter, 2);
  EXPECT_EQ(mask, "*.bmp;*.png");
}

// Each item of the view menu shows the list in its own style, takes the radio check, and is the
// style the dialog's next Execute starts with.
TEST(SkinnedFileDialog, EveryViewMenuItemShowsItsStyleAndIsRemembered) {
  const std::string dir = Folder("views");
  Touch(dir + "/a.txt");
  struct Case {
    int32_t style;
    // For the details case the mode and flow are not compared, as the list is not the widget on
    // show then.
    bool details;              // the detail columns rather than the list
    QListView::ViewMode mode;  // of the list, when it is shown
    // Small icons and list share a view mode and differ only in flow, while large and small icons
    // share a flow and differ only in mode; both must be checked to tell the styles apart.
    QListView::Flow flow;
  } cases[] = {{vsLargeIcons, false, QListView::IconMode, QListView::LeftToRight},
               {vsSmallIcons, false, QListView::ListMode, QListView::LeftToRight},
               {vsList, false, QListView::ListMode, QListView::TopToBottom},
               {vsDetails, true, QListView::ListMode, QListView::TopToBottom}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    TspSkinOpenDialog dialog;
    dialog.InitialDir = dir;
    int round = 0;
    int32_t chosen = -1, next = -1;
    dialog.RunForm = [&](TspOpenDlgForm& form) {
      if (round++ == 0) {
        form.ViewActions[c.style]->trigger();
        chosen = form.ViewStyle();
        // The actions are indexed by the style value itself. Checking all four shows that the
        // earlier choice lost its mark, not only that the new one gained it.
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(form.ViewActions[k]->isChecked(), k == c.style) << k;
        EXPECT_EQ(form.ListStack->currentWidget() == form.DetailView, c.details);
        if (!c.details) {
          EXPECT_EQ(form.ListView->viewMode(), c.mode);
          EXPECT_EQ(form.ListView->flow(), c.flow);
        }
      } else {
        next = form.ViewStyle();
      }
      return int(QDialog::Rejected);
    };
    dialog.Execute();
    // The second Execute takes the else branch above and reads the style without touching the
    // menu.
    dialog.Execute();
    EXPECT_EQ(chosen, c.style);
    EXPECT_EQ(next, c.style);
    EXPECT_EQ(dialog.ViewStyle, c.style);
  }
}

TEST(SkinnedFileDialog, NameBoxEnterAndOkAction) {
  const std::string dir = Folder("names");
  const std::string sub = Folder("names/sub");
  Touch(dir + "/one.txt");
  {
    // Save mode: a typed name is joined to the listed folder; a mask or a folder path never closes.
    TspOpenDlgForm form(true);
    form.ListFolder(dir);
    form.NameEdit->setText("*.txt");
    Key(form.NameEdit, Qt::Key_Return);
    EXPECT_EQ(form.Mask(), "*.txt");
    // A QDialog holds 0 until it is closed with another result, so this says that the mask was
    // applied without accepting the dialog.
    EXPECT_EQ(form.result(), 0);
    form.NameEdit->setText(QString::fromStdString(sub));
    Key(form.NameEdit, Qt::Key_Return);
    EXPECT_EQ(form.ListedFolder(), sub);
    form.NameEdit->setText(QString::fromStdString(dir + "/nowhere"));
    Key(form.NameEdit, Qt::Key_Return);
    // A path that does not exist leaves the listing where it was, on sub.
    EXPECT_EQ(form.ListedFolder(), sub);
    form.NameEdit->setText("new.txt");
    Key(form.NameEdit, Qt::Key_Return);
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    // The name is joined to sub, the folder reached by the typed path above, and not to dir, where
    // the form began.
    EXPECT_EQ(form.FileName, sub + "/new.txt");
  }
  {
    // Open mode: a selected file, else an existing file the name box names; anything else keeps
    // the dialog open.
    TspOpenDlgForm form(false);
    form.ListFolder(dir);
    form.NameEdit->setText("two.txt");
    EXPECT_FALSE(form.OkAction());
    form.NameEdit->setText("one.txt");
    EXPECT_TRUE(form.OkAction());
    EXPECT_EQ(form.FileName, dir + "/one.txt");
    // Cleared so that the last check can only pass if the second OkAction fills the name again.
    form.FileName.clear();
    form.NameEdit->setText("two.txt");
    // The name box holds a file that does not exist at this point. Selecting one.txt replaces that
    // text, and the selection is what OkAction then takes.
    ASSERT_TRUE(form.SelectName("one.txt"));
    EXPECT_EQ(form.NameEdit->text(), "one.txt");
    EXPECT_TRUE(form.OkAction());
    EXPECT_EQ(form.FileName, dir + "/one.txt");
  }
  {
    // Folder choice: the listed folder is taken.
    TspOpenDlgForm form(false);
    // With this flag OkAction succeeds though no file is selected or typed, and FileName receives
    // a folder.
    form.DirSelection = true;
    form.ListFolder(sub);
    EXPECT_TRUE(form.OkAction());
    EXPECT_EQ(form.FileName, sub);
  }
}

// Names typed in quotes, as several names are written: where several may be chosen, every existing
// one in typed order (in the listed folder or with their own); else the first.
TEST(SkinnedFileDialog, SeveralNamesTypedInQuotesAreChosen) {
  const std::string dir = Folder("quoted");
  Touch(dir + "/a.png");
  Touch(dir + "/b.png");
  // Covers a bare name, a name with no file behind it, a double blank between names and a full
  // path. The order is b before a, so a result sorted by name would be noticed.
  const std::string typed = "\"b.png\" \"missing.png\"  \"" + dir + "/a.png\"";
  for (const bool several : {true, false}) {
    SCOPED_TRACE(several);
    TspSkinOpenDialog dialog;
    dialog.InitialDir = dir;
    dialog.Filter = "All|*.*";
    dialog.MultiSelection = several;
    dialog.RunForm = [&](TspOpenDlgForm& form) {
      form.NameEdit->setText(QString::fromStdString(typed));
      Key(form.NameEdit, Qt::Key_Return);
      // The key press alone must have accepted the form; the callback passes on the form's own
      // result and does not force one.
      return form.result();
    };
    ASSERT_TRUE(dialog.Execute());
    // The missing name is skipped without refusing the others. With single choice only the first
    // name is left, and in both cases FileName equals the first of Files.
    const std::vector<std::string> want =
        several ? std::vector<std::string>{dir + "/b.png", dir + "/a.png"} : std::vector<std::string>{dir + "/b.png"};
    EXPECT_EQ(dialog.Files, want);
    EXPECT_EQ(dialog.FileName, dir + "/b.png");
  }
}

TEST(SkinnedFileDialog, NewFolderIsMadeOnce) {
  const std::string dir = Folder("newfolder");
  TspOpenDlgForm form(false);
  form.ListFolder(dir);
  form.NewFolderButtonClick();
  EXPECT_TRUE(fs::is_directory(dir + "/New Folder"));
  // This file would be lost if the second click removed and remade the folder.
  Touch(dir + "/New Folder/keep");
  form.NewFolderButtonClick();  // exists: left alone
  EXPECT_TRUE(fs::exists(dir + "/New Folder/keep"));
}

// ---- the picture dialog ----

struct TPictureRun {
  // Taken before the clicks, in the order of the form's thumbnails.
  std::vector<QRect> places;
  // One label for each click, so it stays empty when no clicks are asked for.
  std::vector<std::string> labels;
  bool viewerShown = false;
};

// Runs the picture dialog on `file`, selecting it, and reads the thumbnails; `click` thumbnails
// are clicked in turn and the label read after each.
TPictureRun PreviewOf(const std::string& file, std::vector<int> clicks = {}) {
  TspSkinOpenPictureDialog dialog;
  dialog.FileName = file;
  dialog.Filter = "All|*.*";
  TPictureRun run;
  dialog.RunForm = [&](TspOpenDlgForm& base) {
    // RunForm is declared with the base form. The cast is unchecked and holds only because the
    // dialog is a picture dialog, so this callback must not be given to a plain file dialog.
    auto& form = static_cast<TspOpenPictureDlgForm&>(base);
    for (TMVImage* t : form.Thumbnails) run.places.push_back(t->geometry());
    for (int k : clicks) {
      // Clicks count from zero, while the labels count from one. An index past the last thumbnail
      // makes at() throw.
      form.ThumbnailClick(form.Thumbnails.at(size_t(k)));
      run.labels.push_back(form.InfoLabel->text().toStdString());
    }
    // The form is never shown here, so isVisible would be false in any case; isVisibleTo asks
    // whether the viewer would appear if the form did.
    run.viewerShown = form.Viewer->isVisibleTo(&form);
    return int(QDialog::Rejected);
  };
  dialog.Execute();
  return run;
}

TEST(SkinnedPictureDialog, IconFileThumbnailsTakeTheirOwnSize) {
  const std::string dir = Folder("icons");
  struct Case {
    int side, thumb;
  };
  for (const Case c : {Case{48, 52}, Case{16, 20}}) {
    const std::string file = dir + "/i" + std::to_string(c.side) + ".ico";
    // Both images have the same size, and each gets a thumbnail of its own.
    WriteFile(file, IconFile({Solid(c.side, c.side, 32, 0xFF3366CCu), Solid(c.side, c.side, 32, 0xFFCC6633u)}));
    const TPictureRun run = PreviewOf(file);
    ASSERT_EQ(run.places.size(), 2u) << c.side;
    EXPECT_EQ(run.places[0], QRect(10, 10, c.thumb, c.thumb));
    // A thumbnail is 4 larger than its icon and 4 are left between two: for side 48 the first
    // spans 10 to 62 and the second starts at 66; for side 16 the second starts at 34.
    EXPECT_EQ(run.places[1], QRect(10 + c.side + 8, 10, c.thumb, c.thumb));
    EXPECT_FALSE(run.viewerShown);
  }
}

// A program file with one icon group per image.
std::string ProgramWithIcons(const std::string& file, const std::vector<TestImage>& images) {
  std::vector<Bytes> icons, groups;
  for (size_t i = 0; i < images.size(); ++i) {
    icons.push_back(ImageBytes(images[i]));
    const TestImage& t = images[i];
    // The colour count is one byte. 4 bits give 16, but 8 bits would give 256, which does not fit,
    // so deeper images store 0.
    const uint8_t colours = t.bits <= 4 ? uint8_t(1u << t.bits) : 0;
    const uint32_t size = uint32_t(icons.back().size());
    // Group i points to icon i + 1, because the icon numbers start at one. The size must be that
    // of the icon's stored bytes, so the icon is built first.
    groups.push_back(GroupOf({{uint8_t(t.w), uint8_t(t.h), colours, uint16_t(t.bits), size, uint16_t(i + 1)}}));
  }
  uint32_t tree = 0;
  WriteFile(file, ThirtyTwoBitProgram({{3, icons}, {14, groups}}, &tree));
  return file;
}

TEST(SkinnedPictureDialog, ProgramIconsInFixedCellsWithoutActualSize) {
  TActualSize off(false);
  const std::string file = ProgramWithIcons(
      Folder("program") + "/three.exe",
      {Solid(16, 16, 32, 0xFFC81E0Au), Solid(48, 48, 32, 0xFF0AB41Eu), Solid(32, 32, 32, 0xFF1E0AB4u)});
  const TPictureRun run = PreviewOf(file, {1});
  ASSERT_EQ(run.places.size(), 3u);
  // With the switch off the cell does not follow the icon: 16, 48 and 32 wide icons all get 36 x
  // 36, at steps of 40.
  EXPECT_EQ(run.places[0], QRect(10, 10, 36, 36));
  EXPECT_EQ(run.places[1], QRect(50, 10, 36, 36));
  EXPECT_EQ(run.places[2], QRect(90, 10, 36, 36));
  // Index 1 is the second icon. Without actual size the label carries no dimensions or colours,
  // unlike the labels of the next test.
  EXPECT_EQ(run.labels, (std::vector<std::string>{" Icon 2 out of 3"}));
}

TEST(SkinnedPictureDialog, ActualSizeLabelsAndToggles) {
  // Must come before Execute and stay alive through it, so it is a named local and not a
  // temporary.
  TActualSize on(true);
  std::vector<uint32_t> palette(256);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint32_t(i * 0x010203u);
  const std::string file = ProgramWithIcons(Folder("actual") + "/five.exe",
                                            {Solid(16, 16, 32, 0xFFC81E0Au), Solid(32, 32, 8, 7, palette),
                                             Solid(24, 24, 4, 3), Solid(32, 32, 32, 0xFF102030u), Solid(16, 16, 1, 1)});
  TspSkinOpenPictureDialog dialog;
  dialog.FileName = file;
  dialog.Filter = "All|*.*";
  std::vector<std::string> labels;
  std::vector<TMVImageType> shapes;
  size_t count = 0;
  QRect first;
  dialog.RunForm = [&](TspOpenDlgForm& base) {
    auto& form = static_cast<TspOpenPictureDlgForm&>(base);
    count = form.Thumbnails.size();
    // A wrong count has to leave before the indexing below. ASSERT cannot do this here, as it
    // returns no value and the callback must return an int, so the count is asserted after
    // Execute.
    if (count != 5) return int(QDialog::Rejected);
    first = form.Thumbnails[0]->geometry();
    TMVImage* second = form.Thumbnails[1];
    form.ThumbnailClick(second);
    labels.push_back(form.InfoLabel->text().toStdString());
    shapes.push_back(second->Shape());
    // The same thumbnail a second time: the first click leaves it pressed, this one releases it.
    form.ThumbnailClick(second);
    shapes.push_back(second->Shape());
    form.ThumbnailClick(form.Thumbnails[3]);
    labels.push_back(form.InfoLabel->text().toStdString());
    return int(QDialog::Rejected);
  };
  dialog.Execute();
  ASSERT_EQ(count, 5u);
  // Every cell is the largest icon (32 x 32) + 4.
  EXPECT_EQ(first, QRect(10, 10, 36, 36));
  // The second icon has 8 bits, hence 2^8 = 256 colours; the fourth has 32 bits and is named in
  // words. The releasing click adds no label.
  EXPECT_EQ(labels, (std::vector<std::string>{" Icon 2 out of 5  32 x 32 x 256",
                                              " Icon 4 out of 5  32 x 32 x 16M (32 bit XP)"}));
  EXPECT_EQ(shapes, (std::vector<TMVImageType>{TMVImageType::mvDepressed, TMVImageType::mvClear}));
}

TEST(SkinnedPictureDialog, SaveFilterGivesTheTypedNameItsExtension) {
  const std::string dir = Folder("save");
  TspSkinSavePictureDialog dialog;
  dialog.InitialDir = dir;
  dialog.Filter = "Bitmaps|*.bmp|All|*.*|Layered|*.BRML";
  std::vector<std::string> names;
  dialog.RunForm = [&](TspOpenDlgForm& form) {
    // insert works at the cursor, so an extension added during typing must leave the cursor in
    // front of it; otherwise later letters would land behind ".bmp".
    for (const char* c : {"p", "h", "o", "t", "o"}) form.NameEdit->insert(c);  // typed one key at a time
    names.push_back(form.NameEdit->text().toStdString());
    form.FilterCombo->setCurrentIndex(1);  // *.*: no single extension
    form.NameEdit->setText("other.txt");
    names.push_back(form.NameEdit->text().toStdString());
    form.FilterCombo->setCurrentIndex(2);
    // Choosing a filter with a single extension swaps the one already there, so .txt turns into
    // .BRML, in the letter case of the mask.
    names.push_back(form.NameEdit->text().toStdString());
    form.FilterCombo->setCurrentIndex(0);
    names.push_back(form.NameEdit->text().toStdString());
    return form.OkAction() ? int(QDialog::Accepted) : int(QDialog::Rejected);
  };
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(names, (std::vector<std::string>{"photo.bmp", "other.txt", "other.BRML", "other.bmp"}));
  EXPECT_EQ(dialog.FileName, dir + "/other.bmp");
  EXPECT_EQ(dialog.Title, "Save file");
}

// The picture dialog, 600 x 400, opened on a w x h picture of one colour saved as `file` in a
// folder of its own; the folder is returned.
std::string OpenOnPicture(TspSkinOpenPictureDialog& dialog, const std::string& folder, const std::string& file, int w,
                          int h, QColor colour) {
  const std::string dir = Folder(folder);
  QImage picture(w, h, QImage::Format_RGB32);
  picture.fill(colour);
  // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. The
  // format is BMP whatever extension the name has.
  EXPECT_TRUE(picture.save(QString::fromStdString(dir + "/" + file), "BMP"));
  dialog.FileName = dir + "/" + file;
  dialog.DialogWidth = 600;
  dialog.DialogHeight = 400;
  return dir;
}

// A name typed whole with its extension, in either letter case, keeps one extension: the given
// one is not added after the typed one.
TEST(SkinnedPictureDialog, ATypedExtensionIsNotDoubled) {
  const std::string dir = Folder("save-typed");
  for (const char* typed : {"out.pdf", "out.PDF", "/tmp/out.Pdf"}) {
    TspSkinSavePictureDialog dialog;
    dialog.InitialDir = dir;
    dialog.Filter = "PDF File|*.PDF";
    std::string shown;
    dialog.RunForm = [&](TspOpenDlgForm& form) {
      // Going key by key passes through "out", "out." and "out.p", where the typed extension is
      // still incomplete; the finished text must come out as "out.pdf" and not "out.pdf.PDF".
      for (const char* c = typed; *c; ++c) form.NameEdit->insert(QString(QChar(*c)));  // one key at a time
      shown = form.NameEdit->text().toStdString();
      return form.OkAction() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    ASSERT_TRUE(dialog.Execute()) << typed;
    EXPECT_EQ(shown, typed) << typed;
    // A typed full path stands by itself; other names are joined to the initial folder.
    const std::string expected = typed[0] == '/' ? std::string(typed) : dir + "/" + typed;
    EXPECT_EQ(dialog.FileName, expected);
  }
}

TEST(SkinnedPictureDialog, PictureShownInTheViewerAndSizeRemembered) {
  TspSkinOpenPictureDialog dialog;
  const std::string dir = OpenOnPicture(dialog, "viewer", "p.bmp", 40, 30, QColor(200, 100, 50));
  bool viewer = false;
  QSize size;
  dialog.RunForm = [&](TspOpenDlgForm& base) {
    auto& form = static_cast<TspOpenPictureDlgForm&>(base);
    viewer = form.Viewer->isVisibleTo(&form) && form.Viewer->pixmap().width() == 40;
    size = form.size();
    // Resized after the first size is recorded, so one run shows both that the given 600 x 400 is
    // used and that the new size is written back to the dialog object.
    form.resize(640, 420);
    return form.OkAction() ? int(QDialog::Accepted) : int(QDialog::Rejected);
  };
  ASSERT_TRUE(dialog.Execute());
  EXPECT_TRUE(viewer);
  EXPECT_EQ(size, QSize(600, 400));
  EXPECT_EQ(dialog.DialogWidth, 640);
  EXPECT_EQ(dialog.DialogHeight, 420);
  EXPECT_EQ(dialog.FileName, dir + "/p.bmp");
  EXPECT_EQ(dialog.Files, (std::vector<std::string>{dir + "/p.bmp"}));
}

// A size taken from a small document window does not shrink the dialog below what its name box,
// buttons and list need: every control of the lower panel lies whole inside the dialog.
TEST(SkinnedPictureDialog, SmallRememberedSizeKeepsEveryControlWhole) {
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "open");
    // The pointer to the save dialog converts to one to the open dialog, so a single body covers
    // both.
    std::unique_ptr<TspSkinOpenPictureDialog> dialog =
        save ? std::make_unique<TspSkinSavePictureDialog>() : std::make_unique<TspSkinOpenPictureDialog>();
    dialog->InitialDir = Folder(save ? "small-save" : "small-open");
    dialog->DialogWidth = 300;
    dialog->DialogHeight = 200;
    QSize size;
    int listWidth = 0;
    std::vector<std::pair<std::string, QRect>> outside;
    dialog->RunForm = [&](TspOpenDlgForm& form) {
      form.show();
      // The layouts settle only when the form is shown and its events have run; control positions
      // read earlier would not be final.
      QApplication::processEvents();
      size = form.size();
      listWidth = form.ListStack->width();
      for (QWidget* w : {static_cast<QWidget*>(form.NameEdit), static_cast<QWidget*>(form.FilterCombo),
                         static_cast<QWidget*>(form.OkButton), static_cast<QWidget*>(form.CancelButton)}) {
        // The controls may sit in nested panels, so their corner is mapped into form coordinates
        // before it is compared with the form's own rectangle.
        const QRect r(w->mapTo(&form, QPoint(0, 0)), w->size());
        // A control squeezed below 40 pixels counts as a failure too, even if it lies inside.
        if (!form.rect().contains(r) || r.width() < 40) outside.emplace_back(w->metaObject()->className(), r);
      }
      return int(QDialog::Rejected);
    };
    EXPECT_FALSE(dialog->Execute());
    EXPECT_GE(size.width(), 450);
    EXPECT_GE(size.height(), 290);
    EXPECT_GE(listWidth, 200) << "the file list beside the preview";
    // front() on an empty vector would be undefined, but GoogleTest evaluates the streamed message
    // only when the check fails, and then there is an entry.
    EXPECT_TRUE(outside.empty()) << outside.front().first;
    // The enlarged width is remembered, not the 300 that was asked for.
    EXPECT_EQ(dialog->DialogWidth, size.width());
  }
}

// The stretch button is a toggle: pressed, the picture is fitted into the pane keeping its
// proportions; pressed again, it is shown at its own size.
TEST(SkinnedPictureDialog, StretchButtonTogglesBetweenFittedAndActualSize) {
  TspSkinOpenPictureDialog dialog;
  OpenOnPicture(dialog, "stretch", "big.bmp", 1200, 900, QColor(30, 160, 90));
  struct Step {
    bool checked;
    QSize box, shown;
    QRgb colour;
  };
  std::vector<Step> steps;
  dialog.RunForm = [&](TspOpenDlgForm& base) {
    auto& form = static_cast<TspOpenPictureDlgForm&>(base);
    auto record = [&] {
      const QPixmap shown = form.Viewer->pixmap();
      // An empty pixmap has no pixel to read, so it is recorded as colour 0 and fails the
      // comparisons below instead of reading outside the image.
      steps.push_back({form.StretchButton->isChecked(), form.ThumbnailBox->viewport()->size(), shown.size(),
                       shown.isNull() ? 0u : shown.toImage().pixel(shown.width() / 2, shown.height() / 2)});
    };
    record();
    form.StretchButton->click();
    record();
    form.StretchButton->click();
    record();
    return int(QDialog::Rejected);
  };
  dialog.Execute();
  ASSERT_EQ(steps.size(), 3u);
  const QRgb green = qRgb(30, 160, 90);
  EXPECT_FALSE(steps[0].checked);
  EXPECT_EQ(steps[0].shown, QSize(1200, 900));
  // The pane is smaller than the picture, so fitting changes its size.
  ASSERT_LT(steps[1].box.width(), 1200);
  ASSERT_LT(steps[1].box.height(), 900);
  EXPECT_TRUE(steps[1].checked);
  // The tighter side decides: a pane of 300 x 400 would give 300 x 225, as 300/1200 is smaller
  // than 400/900. The pane size is taken in the same step, so the test does not depend on the
  // layout's numbers.
  EXPECT_EQ(steps[1].shown, QSize(1200, 900).scaled(steps[1].box, Qt::KeepAspectRatio));
  EXPECT_EQ(steps[1].colour, green);
  EXPECT_FALSE(steps[2].checked);
  EXPECT_EQ(steps[2].shown, QSize(1200, 900));
  EXPECT_EQ(steps[2].colour, green);
}

// The list item of a file, once the list has read its folder.
QModelIndex ItemOf(TspOpenDlgForm& form, const std::string& path) {
  QModelIndex index;
  // QFileSystemModel reads folders in the background and can give a valid index before the listing
  // is in, hence the second condition. If the wait runs out, the index of the last try is returned
  // and may be invalid.
  testing_tools::WaitUntil([&] {
    index = form.Model->index(QString::fromStdString(path));
    return index.isValid() && form.Model->rowCount(index.parent()) > 0;
  });
  return index;
}

// As a person chooses: a click on one picture previews it, a Ctrl+click on a second adds it and
// previews that one, Open takes both.
TEST(SkinnedPictureDialog, MouseClicksPreviewAndOpenTakesEveryChosenFile) {
  const std::string dir = Folder("mouse");
  // The widths differ so that the width of the preview alone tells which picture is shown.
  for (const auto& [name, width] : {std::pair<const char*, int>{"a.bmp", 40}, {"b.bmp", 20}}) {
    QImage picture(width, 10, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 200));
    ASSERT_TRUE(picture.save(QString::fromStdString(dir + "/" + name), "BMP"));
  }
  Touch(dir + "/notes.txt");
  for (const bool detail : {false, true}) {
    SCOPED_TRACE(detail);
    TspSkinOpenPictureDialog dialog;
    dialog.InitialDir = dir;
    dialog.Filter = "All|*.*";
    dialog.MultiSelection = true;
    dialog.ViewStyle = detail ? vsDetails : vsList;
    std::vector<int> previewed;
    std::string named;
    dialog.RunForm = [&](TspOpenDlgForm& base) {
      auto& form = static_cast<TspOpenPictureDlgForm&>(base);
      form.show();
      // The list and the tree are unrelated pointer types, so one branch needs the cast for the
      // conditional to have a common type.
      QAbstractItemView* view = detail ? static_cast<QAbstractItemView*>(form.DetailView) : form.ListView;
      // A click aims at an item's place on the screen, so the rows must have reached their final
      // order first.
      EXPECT_TRUE(testing_tools::WaitForListOrder(form.Model, {dir + "/a.bmp", dir + "/b.bmp"}));
      EXPECT_TRUE(testing_tools::ClickItem(view, ItemOf(form, dir + "/a.bmp")));
      previewed.push_back(form.Viewer->isVisibleTo(&form) ? form.Viewer->pixmap().width() : 0);
      EXPECT_TRUE(testing_tools::ClickItem(view, ItemOf(form, dir + "/b.bmp"), Qt::ControlModifier));
      previewed.push_back(form.Viewer->isVisibleTo(&form) ? form.Viewer->pixmap().width() : 0);
      named = form.NameEdit->text().toStdString();
      testing_tools::ClickAt(form.OkButton, form.OkButton->rect().center());
      return form.result();
    };
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(previewed, (std::vector<int>{40, 20}));
    // The name box follows the last click only, while Files below holds the whole selection.
    EXPECT_EQ(named, "b.bmp");
    EXPECT_EQ(dialog.Files, (std::vector<std::string>{dir + "/a.bmp", dir + "/b.bmp"}));
  }
}

// A full path typed into the name box is taken by Open and by Enter, in the file dialog (the
// layout picker) and in the picture dialog, also when the file lies in another folder; a path
// that names no file keeps the dialog open.
TEST(SkinnedFileDialog, ATypedPathIsTakenByOpenAndByEnter) {
  const std::string listed = Folder("typed_listed"), other = Folder("typed_other");
  const std::string file = other + "/show.BRS";
  Touch(file);
  Touch(listed + "/here.BRS");
  struct Case {
    bool picture, enter;
    // An empty taken means that the dialog has to stay open.
    std::string typed, taken;
  };
  const Case cases[] = {
      {false, false, file, file},
      {false, true, file, file},
      {true, false, file, file},
      {true, true, file, file},
      {false, false, "here.BRS", listed + "/here.BRS"},
      {false, false, other + "/gone.BRS", ""},
      {true, true, other + "/gone.BRS", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + (c.picture ? " picture" : " file") + (c.enter ? " Enter" : " Open"));
    std::unique_ptr<TspSkinOpenDialog> dialog =
        c.picture ? std::make_unique<TspSkinOpenPictureDialog>() : std::make_unique<TspSkinOpenDialog>();
    dialog->InitialDir = listed;
    dialog->Filter = "Distribution files|*.BRS|All files (*.*)|*.*";
    dialog->MultiSelection = c.picture;
    dialog->RunForm = [&](TspOpenDlgForm& form) {
      form.show();
      form.NameEdit->setText(QString::fromStdString(c.typed));
      if (c.enter)
        Key(form.NameEdit, Qt::Key_Return);
      else
        testing_tools::ClickAt(form.OkButton, form.OkButton->rect().center());
      // If the path was refused, the form still holds its initial 0, which Execute reports as
      // false.
      return form.result();
    };
    const bool taken = dialog->Execute();
    EXPECT_EQ(taken, !c.taken.empty());
    // A refused path has no chosen file to compare.
    if (!taken) continue;
    EXPECT_EQ(dialog->FileName, c.taken);
    EXPECT_EQ(dialog->Files, (std::vector<std::string>{c.taken}));
  }
}

TEST(SkinnedPictureDialog, ThumbnailsWrapAgainWhenThePaneNarrows) {
  TActualSize off(false);
  const std::string file = ProgramWithIcons(
      Folder("wrap") + "/three.exe",
      {Solid(16, 16, 32, 0xFFC81E0Au), Solid(32, 32, 32, 0xFF0AB41Eu), Solid(32, 32, 32, 0xFF1E0AB4u)});
  TspSkinOpenPictureDialog dialog;
  dialog.FileName = file;
  dialog.Filter = "All|*.*";
  std::vector<QPoint> places;
  dialog.RunForm = [&](TspOpenDlgForm& base) {
    auto& form = static_cast<TspOpenPictureDlgForm&>(base);
    // 120 wide: a new row once x reaches 120 - 50.
    form.PreviewPane->resize(120, form.PreviewPane->height());
    // Qt holds back resize events for widgets that are not shown, and this form never is, so the
    // handler is called directly.
    form.ThumbnailBoxResize();
    for (TMVImage* t : form.Thumbnails) places.push_back(t->pos());
    return int(QDialog::Rejected);
  };
  dialog.Execute();
  // The step is 40: x = 10 and 50 stay below 70, the next would be 90, so the third thumbnail goes
  // back to x = 10 one row down, at y = 50.
  EXPECT_EQ(places, (std::vector<QPoint>{QPoint(10, 10), QPoint(50, 10), QPoint(10, 50)}));
}

}  // namespace
}  // namespace brm
