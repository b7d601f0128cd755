#include "files/browsers/selector_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "common/sandbox.h"
#include "files/browsers/browser_host.h"
#include "files/browsers/file_request.h"
#include "files/browsers/search_dialogs.h"
#include "files/icons/icon_extract.h"
#include "icon_test_util.h"
#include "platform/alerts.h"
#include "platform/registry_store.h"
#include "platform/user_paths.h"
#include "selector_test_util.h"
#include "shared/controls/header_control.h"
#include "shared/controls/image_frame.h"
#include "shared/controls/tree_file_list.h"
#include "shared/dialogs/preview_dialog.h"
#include "shared/settings_section.h"

namespace brm {
namespace {

using namespace icontest;

class THostDouble : public TBrowserHost {
 public:
  std::array<int32_t, 4> Delta{0, 0, 0, 0};
  bool Center = false;
  std::array<int32_t, 4> WindowDelta() const override { return Delta; }
  bool AlwaysCenter() const override { return Center; }
  int32_t bkColor() const override { return 0x405060; }
};

class Selector : public ::testing::Test {
 protected:
  void SetUp() override {
    char buffer[4096];
    saved_ = getcwd(buffer, sizeof buffer);
    selectortest::ClearSection();
    SetBrowserHost(&host);
  }
  void TearDown() override {
    SetBrowserHost(nullptr);
    (void)chdir(saved_.c_str());
    selectortest::ClearSection();
  }
  static void Store(const std::string& name, const std::string& value) { selectortest::Store(name, value); }
  static std::string Stored(const std::string& name) { return selectortest::Stored(name); }
  static int32_t IndexOf(TSelectorDialog& d, const std::string& path) {
    for (int32_t i = 0; i < d.TreeFileList1->Count(); ++i)
      if (d.TreeFileList1->GetItemPath(i) == path) return i;
    return -1;
  }
  // Selects the file in the list and runs the list's click.
  static void Click(TSelectorDialog& d, const std::string& path) {
    const int32_t i = IndexOf(d, path);
    ASSERT_GE(i, 0) << path;
    d.TreeFileList1->SetItemIndex(i);
    d.TreeFileList1ListBoxClick();
  }
  // Gives the dialog its folder and file types and runs its showing.
  static void Open(TSelectorDialog& d, const std::string& folder, const std::string& filter = "") {
    d.InitialDir = folder;
    d.Filter = filter;
    d.FormShow();
  }
  // Opened on a folder and shown at a size that lays out the top bar and both panes.
  static void OpenShown(TSelectorDialog& d, const std::string& folder) {
    Open(d, folder);
    d.resize(640, 480);
    d.show();
  }
  static void Key(QWidget* target, QEvent::Type type, int key) {
    QKeyEvent event(type, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
  THostDouble host;
  std::string saved_;
};

const char* const kSaveFilter = "Bitmap File (BMP)|*.Bmp|.BMP;Portable Network Graphics|*.png|.PNG;All files (*.*)|*.*";

TEST_F(Selector, SaveSelectorKeepsTheNameAndJoinsItWithTheLocation) {
  TempDir dir;
  std::filesystem::create_directories(dir / "out");
  TSaveSelectorDialog d;
  d.InitialDir = dir / "out";
  d.Filter = kSaveFilter;
  d.FName->setText(QString::fromStdString(dir / "Work/pic.bmp"));
  EXPECT_EQ(d.FName->text(), "pic.bmp");
  d.FormShow();
  EXPECT_EQ(d.FilterBox->text(), "*.Bmp");
  EXPECT_EQ(d.Filter, "All files (*.*)|*.*");  // the items moved out, the text after the last ";" stays
  d.done(mrCancel);
  EXPECT_EQ(d.result(), mrCancel);
  EXPECT_EQ(d.FileName, dir / "out/pic.bmp");
  EXPECT_EQ(d.SaveOptions, 0x01000001u);  // filled on Cancel too
  EXPECT_EQ(Stored("DirCount"), "1");     // and the settings are saved
}

// A caller's proposed name shows in the File Name box when the selector opens; OK saves it in
// the Location, the selector's start folder.
TEST_F(Selector, TheRequestsProposedNameShowsInTheNameBox) {
  TempDir dir;
  std::filesystem::create_directories(dir / "out");
  TFileRequest request;
  request.Save = true;
  request.MultiSelect = false;
  request.Caption = "Save animation as...";
  request.InitialDir = dir / "out";
  request.Filter = "Animated GIF (GIF)|*.GIF|.GIF;All files (*.*)|*.*;";
  request.ProposedName = dir / "Work/anim.gif";
  QString shown;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<TSaveSelectorDialog*>(w); d && d->isVisible()) {
        shown = d->FName->text();
        d->done(mrOk);
      }
  });
  ASSERT_TRUE(RunSelector(nullptr, request));
  EXPECT_EQ(shown, "anim.gif");
  ASSERT_EQ(request.Files.size(), 1u);
  EXPECT_EQ(request.Files[0], dir / "out/anim.gif");
}

// A file type with many masks shows them from the first, however narrow the box.
TEST_F(Selector, ALongMaskListShowsFromItsStart) {
  TempDir dir;
  TOpenSelectorDialog d;
  Open(d, dir.Path(),
       "Image files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.GIF *.PSD *.CUT *.FAX|.BMP;Bitmap|*.Bmp|.BMP;"
       "All files (*.*)|*.*");
  EXPECT_EQ(d.FilterBox->cursorPosition(), 0) << "on opening";
  for (const int index : {0, 1, 0}) {
    d.FilterList->setCurrentIndex(index);
    d.FilterListChange();
    EXPECT_EQ(d.FilterBox->cursorPosition(), 0) << index;
  }
  EXPECT_TRUE(d.FilterBox->text().startsWith("*.BMP *.PCX"));
}

TEST_F(Selector, FileTypeAndNameBoxRules) {
  TempDir dir;
  TSaveSelectorDialog d;
  Open(d, dir.Path(), kSaveFilter);
  d.FName->setText("pic.bmp");
  d.FilterList->setCurrentIndex(2);
  d.FilterListChange();
  EXPECT_EQ(d.FName->text(), "pic");  // "All files" has no extension
  EXPECT_EQ(d.FilterBox->text(), "*.*");
  d.FilterList->setCurrentIndex(1);
  d.FilterListChange();
  EXPECT_EQ(d.FName->text(), "pic.PNG");
  d.FName->setText("pic.png");
  d.FilterListChange();
  EXPECT_EQ(d.FName->text(), "pic.png");  // already that extension: the name keeps its case
  d.FName->setText("*.bmp");
  EXPECT_EQ(d.FName->text(), "");
  d.UpperCase2->trigger();
  d.FName->setText("Pic.bmp");
  EXPECT_EQ(d.FName->text(), "PIC.BMP");
  d.done(mrOk);
  EXPECT_EQ(d.FileName, dir / "PIC.BMP");
  EXPECT_EQ(Stored("FileNameCase"), "1");
}

TEST_F(Selector, TypedExtensionChoosesTheTabAndTheTabRenames) {
  TempDir dir;
  TSaveSelectorDialog d;
  Open(d, dir.Path(), kSaveFilter);
  d.FName->setText("pic.png");
  EXPECT_EQ(d.TabSet1->tabText(d.TabSet1->currentIndex()), "PNG");
  EXPECT_EQ(d.spSkinNotebook1->currentWidget()->objectName(), "PNG");
  EXPECT_EQ(d.FName->text(), "pic.png");
  d.ComboBox5->setCurrentIndex(1);
  d.CheckBox4->setChecked(true);
  d.spSkinCheckRadioBox1->setChecked(true);
  d.done(mrCancel);
  EXPECT_EQ(d.SaveOptions, 0x10000043u);
  d.TabSet1->setCurrentIndex(6);
  EXPECT_EQ(d.FName->text(), "pic.TGA");
  EXPECT_EQ(d.spSkinNotebook1->currentWidget()->objectName(), "None");
  EXPECT_EQ(d.NoOptionsLabel->text(), "No options currently available for the selected image type");
  // The whole text shows inside the label: it wraps to the label's width.
  const QLabel* none = d.NoOptionsLabel;
  const int flags = int(none->alignment()) | (none->wordWrap() ? int(Qt::TextWordWrap) : 0);
  EXPECT_TRUE(
      none->contentsRect().contains(none->fontMetrics().boundingRect(none->contentsRect(), flags, none->text())));
  d.FName->setText("pic.jpg");
  d.SpinEdit2->setValue(75);
  d.SpinEdit1->setValue(10);
  d.CheckBox3->setChecked(true);
  d.TabSet1->setCurrentIndex(0);  // the tab does not decide the word; the name's extension does
  EXPECT_EQ(d.FName->text(), "pic.BRML");
  EXPECT_EQ(d.spSkinNotebook1->currentWidget()->objectName(), "None");
  d.FName->setText("pic.jpg");
  EXPECT_EQ(d.spSkinNotebook1->currentWidget()->objectName(), "JPG");
}

TEST_F(Selector, LocationWithAMaskListsThatFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir / "pics");
  WriteFile(dir / "pics/a.jpg", Bytes{1});
  WriteFile(dir / "pics/b.png", Bytes{2});
  TSaveSelectorDialog d;
  Open(d, dir.Path(), kSaveFilter);
  d.LocationBox->setText(QString::fromStdString(dir / "pics/*.jpg"));
  d.LocationBoxExit();
  EXPECT_EQ(d.TreeFileList1->Directory(), dir / "pics");
  EXPECT_EQ(d.TreeFileList1->FileMask(), "*.jpg");
  EXPECT_EQ(d.FilterBox->text(), "*.jpg");
  EXPECT_GE(IndexOf(d, dir / "pics/a.jpg"), 0);
  EXPECT_LT(IndexOf(d, dir / "pics/b.png"), 0);
}

TEST_F(Selector, MissingLocationAlertsAndKeepsTheFolder) {
  TempDir dir;
  TSaveSelectorDialog d;
  Open(d, dir.Path(), kSaveFilter);
  TPromptRecorder prompts;
  const std::string missing = dir / "nowhere";
  d.LocationBox->setText(QString::fromStdString(missing));
  d.LocationBoxExit();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Invalid Location");
  EXPECT_EQ(prompts.Records[0].Text,
            missing + " is not a valid location!\rA location must point to an existing DOS directory.");
  EXPECT_EQ(d.TreeFileList1->Directory(), dir.Path());
}

TEST_F(Selector, EscInTheFileTypeListDoesNotClose) {
  TempDir dir;
  TSaveSelectorDialog d;
  Open(d, dir.Path(), kSaveFilter);
  d.show();
  d.activateWindow();
  QApplication::processEvents();
  d.FilterList->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(d.FilterList->hasFocus());
  Key(d.FilterList, QEvent::KeyPress, Qt::Key_Escape);
  EXPECT_TRUE(d.isVisible());
  d.FName->setFocus();
  QApplication::processEvents();
  Key(d.FName, QEvent::KeyPress, Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), mrCancel);
}

TEST_F(Selector, OkNeedsANameAndAList) {
  TempDir dir;
  WriteFile(dir / "x.bmp", Bytes{1});
  TSaveSelectorDialog d;
  Open(d, dir.Path(), kSaveFilter);
  d.show();
  d.OkButtonClick();
  EXPECT_TRUE(d.isVisible());  // empty name: a beep
  d.FName->setText("y.bmp");
  d.OkButtonClick();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), mrOk);
}

TEST_F(Selector, OpenSelectorMultiSelectGivesSelectedFilesInListOrder) {
  TempDir dir;
  for (const char* n : {"a.bmp", "b.bmp", "c.bmp"}) WriteFile(dir / n, Bytes{1});
  std::filesystem::create_directories(dir / "sub");
  TOpenSelectorDialog d;
  d.InitialDir = dir.Path();
  d.MultiSelect = true;
  d.Filter = "Bitmaps|*.bmp;";
  d.FormShow();
  EXPECT_EQ(d.LocationBox->text().toStdString(), d.TreeFileList1->Directory());
  d.TreeFileList1->item(IndexOf(d, dir / "c.bmp"))->setSelected(true);
  d.TreeFileList1->item(IndexOf(d, dir / "a.bmp"))->setSelected(true);
  d.TreeFileList1->item(IndexOf(d, dir / "sub"))->setSelected(true);  // a folder is no file
  d.done(mrOk);
  EXPECT_EQ(d.FileName, dir / "a.bmp|" + dir / "c.bmp|");
}

TEST_F(Selector, OpenSelectorTypedNames) {
  TempDir dir;
  WriteFile(dir / "a.bmp", Bytes{1});
  {
    TOpenSelectorDialog d;
    d.InitialDir = dir.Path();
    d.MultiSelect = true;
    d.Filter = "Bitmaps|*.bmp;";
    d.FormShow();
    d.FName->setText("pic.bmp");
    d.done(mrOk);
    EXPECT_EQ(d.FileName, "");
  }
  // With several files allowed and none selected, a typed name of a file that exists is the one
  // chosen: bare in the listed folder, or a full path elsewhere.
  TempDir elsewhere;
  WriteFile(elsewhere / "far.bmp", Bytes{2});
  for (const auto& [typed, chosen] :
       {std::pair<std::string, std::string>{"a.bmp", dir / "a.bmp"}, {elsewhere / "far.bmp", elsewhere / "far.bmp"}}) {
    TOpenSelectorDialog m;
    m.InitialDir = dir.Path();
    m.MultiSelect = true;
    m.Filter = "Bitmaps|*.bmp;";
    m.FormShow();
    m.FName->setText(QString::fromStdString(typed));
    m.done(mrOk);
    EXPECT_EQ(m.FileName, chosen + "|") << typed;
  }
  TOpenSelectorDialog d;
  d.InitialDir = dir.Path();
  d.Filter = "Bitmaps|*.bmp;";
  d.FormShow();
  d.FName->setText("pic.bmp");
  d.done(mrOk);
  EXPECT_EQ(d.FileName, "pic.bmp");
  char buffer[4096];
  EXPECT_EQ(std::string(getcwd(buffer, sizeof buffer)), dir.Path());  // the caller resolves it here
}

TEST_F(Selector, FirstUseDefaults) {
  TempDir dir;
  {
    TSaveSelectorDialog d;
    d.InitialDir = dir.Path();
    d.FormShow();
    EXPECT_TRUE(d.Preview->isChecked());
    EXPECT_TRUE(d.SideBySide);
    EXPECT_EQ(d.ListPaneSize, 250);
    ASSERT_EQ(d.ComboBox2->count(), 1);
    EXPECT_EQ(d.ComboBox2->itemText(0), "BRIGHTMERE");
    d.done(mrCancel);
  }
  EXPECT_EQ(Stored("DirCount"), "1");
  EXPECT_EQ(Stored("Dir0"), "Brightmere|" + ProgramDir() + "/");
  EXPECT_EQ(Stored("Preview"), "1");
  EXPECT_EQ(Stored("SplitDir"), "Vert");
  EXPECT_EQ(Stored("SplitPos"), "250");
  selectortest::ClearSection();
  TOpenSelectorDialog d;
  Open(d, dir.Path());
  EXPECT_FALSE(d.Preview->isChecked());
  d.Preview->setChecked(true);
  d.PreviewClick();
  EXPECT_FALSE(d.ViewerPanel->isHidden());
  d.done(mrCancel);
  EXPECT_EQ(Stored("Preview"), "1");
}

// The bottom bar's two check boxes show their whole captions beside the file-type list, at the
// design size and at the smallest size the dialog allows, and stay clear of the buttons.
TEST_F(Selector, TheBottomBarsCheckBoxesShowTheirWholeCaptions) {
  TempDir dir;
  TOpenSelectorDialog d;
  Open(d, dir.Path());
  for (const QSize size : {QSize(561, 379), d.minimumSize()}) {
    d.resize(size);
    QApplication::processEvents();
    SCOPED_TRACE(size.width());
    for (QCheckBox* box : {d.ShowDetail, d.Preview}) {
      EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
      EXPECT_LT(box->geometry().right(), d.OkButton->x()) << box->text().toStdString();
    }
    EXPECT_LT(d.SearchAll->geometry().right(), d.ShowDetail->x());
    EXPECT_LT(d.ShowDetail->geometry().right(), d.Preview->x());
  }
  d.done(mrCancel);
}

// With AlwaysCenter the stored place gives way to the centre of the screen's whole area, to the
// pixel (integer halves of the difference).
TEST_F(Selector, AlwaysCenterCentresOnTheScreenExactly) {
  TempDir dir;
  host.Center = true;
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect whole = screen->geometry();
  for (const QSize size : {QSize(600, 400), QSize(601, 401)}) {
    Store("Window", "10,20," + std::to_string(size.width()) + "," + std::to_string(size.height()));
    TSaveSelectorDialog d;
    Open(d, dir.Path());
    EXPECT_EQ(d.frameGeometry(), QRect(whole.x() + (whole.width() - size.width()) / 2,
                                       whole.y() + (whole.height() - size.height()) / 2, size.width(), size.height()));
    d.done(mrCancel);
  }
}

TEST_F(Selector, StoredSettingsAreAppliedAndWrittenBack) {
  TempDir dir;
  host.Delta = {0, 0, 8, 27};
  Store("Window", "10,20,600,400");
  Store("TextCase", "7");
  Store("SplitDir", "horz");  // lower case: not "Horz"
  Store("SplitPos", "100000");
  Store("DetailWidth", "10,x,-5,60,70");
  TSaveSelectorDialog d;
  Open(d, dir.Path());
  EXPECT_EQ(d.geometry(), QRect(10, 20, 600, 400));
  for (QAction* a : {d.Normal1, d.UpperCase1, d.LowerCase1, d.CapitalizedFirstLetter1}) EXPECT_FALSE(a->isChecked());
  EXPECT_EQ(d.TreeFileList1->TextCase(), tcNone);
  EXPECT_TRUE(d.SideBySide);
  EXPECT_EQ(d.ListPaneSize, 600 - 4);  // clamped to the client width less the splitter
  EXPECT_EQ(d.TreeFileList1->GetColumnWidth(0), 30);
  EXPECT_EQ(d.TreeFileList1->GetColumnWidth(1), 0);
  EXPECT_EQ(d.TreeFileList1->GetColumnWidth(2), 0);
  d.done(mrCancel);
  EXPECT_EQ(Stored("Window"), "10,20,592,373");
  EXPECT_EQ(Stored("DetailWidth"), "30,0,0,60,70");
}

TEST_F(Selector, HiddenFilesFollowTheIconEditorsKey) {
  TempDir dir;
  Store("ShowSystemFiles", "1");
  TRegistryStore::Instance().DeleteKey(HKEY_CURRENT_USER, IconEditorBrowserPath);
  {
    TSaveSelectorDialog d;
    Open(d, dir.Path());
    EXPECT_FALSE(d.TreeFileList1->ShowSystemFiles);  // no value there: hidden files stay hidden
  }
  {
    TSettingsSection editor(HKEY_CURRENT_USER, IconEditorBrowserPath, true);
    editor.WriteString("showsystemfiles", "0");  // its value only needs to exist
  }
  TSaveSelectorDialog d;
  Open(d, dir.Path());
  EXPECT_TRUE(d.TreeFileList1->ShowSystemFiles);
  TRegistryStore::Instance().DeleteKey(HKEY_CURRENT_USER, IconEditorBrowserPath);
}

TEST_F(Selector, OkInTheLocationBoxAppliesItOnce) {
  TempDir dir;
  TSaveSelectorDialog d;
  Open(d, dir.Path(), kSaveFilter);
  d.show();
  d.activateWindow();
  QApplication::processEvents();
  d.LocationBox->setFocus();
  QApplication::processEvents();
  d.LocationBox->setText(QString::fromStdString(dir / "missing"));
  TPromptRecorder prompts;
  d.OkButtonClick();
  QApplication::processEvents();
  EXPECT_EQ(prompts.Records.size(), 1u);
  EXPECT_TRUE(d.isVisible());
}

TEST_F(Selector, HorizontalSplitIsKeptAndStored) {
  TempDir dir;
  Store("SplitDir", "Horz");
  Store("SplitPos", "120");
  TSaveSelectorDialog d;
  Open(d, dir.Path());
  EXPECT_FALSE(d.SideBySide);
  EXPECT_TRUE(d.SplitHButton->isChecked());
  EXPECT_EQ(d.ListPaneSize, 120);
  d.done(mrCancel);
  EXPECT_EQ(Stored("SplitDir"), "Horz");
  EXPECT_EQ(Stored("SplitPos"), "120");
}

TEST_F(Selector, FavouriteFoldersAreUsedAsStored) {
  TempDir dir;
  std::filesystem::create_directories(dir / "MixedCase");
  Store("DirCount", "2");
  Store("Dir0", "Mixed|" + dir / "MixedCase");
  TSaveSelectorDialog d;
  Open(d, dir.Path());
  ASSERT_EQ(d.ComboBox2->count(), 2);
  EXPECT_EQ(d.ComboBox2->itemText(0), "MIXED");
  // A missing Dir1 gives the program's folder as a bare path: an empty line, its text in the menu.
  EXPECT_EQ(d.ComboBox2->itemText(1), "");
  EXPECT_EQ(d.FavoriteFolders1->actions().at(1)->text().toStdString(), ProgramDir() + "/");
  d.ComboBox2->setCurrentIndex(0);
  d.ComboBox2Change();
  EXPECT_EQ(d.TreeFileList1->Directory(), dir / "MixedCase");
  EXPECT_EQ(d.LocationBox->text().toStdString(), dir / "MixedCase");
  d.AddToFavoritesClick();
  EXPECT_EQ(Stored("DirCount"), "3");
  EXPECT_EQ(Stored("Dir2"), "MixedCase|" + dir / "MixedCase");
}

TEST_F(Selector, SearchFormDriveListHoldsNoRootOrUpEntry) {
  TempDir dir;
  TSaveSelectorDialog d;
  Open(d, dir.Path());
  ASSERT_GE(d.ComboBox1->findData("\\"), 0);
  ASSERT_GE(d.ComboBox1->findData(".."), 0);
  EXPECT_EQ(d.ComboBox1->itemText(d.ComboBox1->findData("\\")), "Root");
  EXPECT_EQ(d.ComboBox1->itemText(d.ComboBox1->findData("..")), "Up");
  std::vector<std::string> offered;
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<TSearchform*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    for (int i = 0; i < form->ComboBox1->count(); ++i) offered.push_back(form->ComboBox1->itemText(i).toStdString());
    EXPECT_EQ(form->ComboBox1->currentIndex(), -1);
    form->done(mrCancel);
  });
  d.SearchAllClick();
  EXPECT_EQ(offered, (std::vector<std::string>{"/", "My Documents", "My Pictures"}));
  EXPECT_EQ(d.TreeFileList1->SearchMode, smsNormal);
  EXPECT_EQ(d.TreeFileList1->Directory(), dir.Path());
}

TEST_F(Selector, SearchListsMatchingFilesBelowTheFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir / "deep/er");
  WriteFile(dir / "deep/er/found.bmp", Bytes{1});
  WriteFile(dir / "deep/other.png", Bytes{1});
  TOpenSelectorDialog d;
  Open(d, dir.Path());
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<TSearchform*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Edit1->text(), "*.bmp");
    form->Edit2->setText(QString::fromStdString(dir / "deep"));
    form->done(mrOk);
  });
  d.SearchAllClick();
  EXPECT_GE(IndexOf(d, dir / "deep/er/found.bmp"), 0);
  EXPECT_LT(IndexOf(d, dir / "deep/other.png"), 0);
  EXPECT_EQ(d.TreeFileList1->SearchMode, smsNormal);
}

TEST_F(Selector, DriveBoxEntries) {
  TempDir dir;
  std::filesystem::create_directories(dir / "home/.config");
  std::filesystem::create_directories(dir / "home/Docs");
  std::filesystem::create_directories(dir / "a/b");
  {
    std::ofstream f(dir / "home/.config/user-dirs.dirs");
    f << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
  }
  testing_tools::TScopedEnv home("HOME", dir / "home");
  testing_tools::TScopedEnv config("XDG_CONFIG_HOME", dir / "home/.config");
  TSaveSelectorDialog d;
  d.InitialDir = dir / "a/b";
  d.FormShow();
  auto choose = [&](const char* key) {
    d.ComboBox1->setCurrentIndex(d.ComboBox1->findData(key));
    d.ComboBox1Change();
    return d.TreeFileList1->Directory();
  };
  // Each entry shows its name and its own 16 x 16 picture: the drive the shell's drive icon, the
  // others the list's pictures of their number.
  auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
  const struct {
    const char* key;
    const char* shown;
    QIcon icon;
  } entries[] = {
      {"/", "/", d.style()->standardIcon(QStyle::SP_DriveHDIcon)},
      {"\\", "Root", TspSkinTreeFileList::BuiltInIcon(7)},
      {"..", "Up", TspSkinTreeFileList::BuiltInIcon(6)},
      {"My Documents", "My Documents", TspSkinTreeFileList::BuiltInIcon(46)},
      {"My Pictures", "My Pictures", TspSkinTreeFileList::BuiltInIcon(45)},
  };
  ASSERT_EQ(d.ComboBox1->count(), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(entries[i].key);
    EXPECT_EQ(d.ComboBox1->itemData(i).toString().toStdString(), entries[i].key);
    EXPECT_EQ(d.ComboBox1->itemText(i).toStdString(), entries[i].shown);
    const QImage shown = image(d.ComboBox1->itemIcon(i));
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown, image(entries[i].icon));
  }
  EXPECT_NE(image(d.ComboBox1->itemIcon(0)), image(d.ComboBox1->itemIcon(1)));
  EXPECT_EQ(choose(".."), dir / "a");
  EXPECT_EQ(choose("My Documents"), dir / "home/Docs");
  EXPECT_EQ(choose("My Pictures"), dir / "home");  // not named: the home folder
  EXPECT_EQ(choose("\\"), "/");
  EXPECT_EQ(d.LocationBox->text(), "/");
}

TEST_F(Selector, ShowDrivesSetsTheListedEntries) {
  TempDir dir;
  Store("ShowDrives", "0");
  TSaveSelectorDialog d;
  Open(d, dir.Path());
  EXPECT_FALSE(d.CheckBox1->isChecked());
  EXPECT_EQ(d.TreeFileList1->ListDetails, uint32_t(ldsDirectories | ldsFiles));
  d.TreeViewBtnClick();
  d.CheckBox1->setChecked(true);
  d.CheckBox1Click();  // in the tree view only the drives come back
  EXPECT_EQ(d.TreeFileList1->ListDetails, uint32_t(ldsDrives | ldsDirectories | ldsFiles));
  d.NormViewBtnClick();
  EXPECT_EQ(d.TreeFileList1->ListDetails, uint32_t(ldsDrives | ldsSystemDirectories | ldsDirectories | ldsFiles));
  d.done(mrCancel);
  EXPECT_EQ(Stored("ShowDrives"), "1");
  EXPECT_EQ(Stored("SelTreeView"), "0");
}

TEST_F(Selector, DeleteAsksThenDeletesTheNamedFile) {
  TempDir dir;
  WriteFile(dir / "gone.bmp", Bytes{1});
  TSaveSelectorDialog d;
  Open(d, dir.Path());
  d.FName->setText("none.bmp");
  EXPECT_FALSE(d.SpeedButton1->isEnabled());
  d.FName->setText("gone.bmp");
  EXPECT_TRUE(d.SpeedButton1->isEnabled());
  TPromptRecorder prompts;
  prompts.Answers = {mrNo, mrYes};
  d.DeleteFileClick();
  EXPECT_TRUE(std::filesystem::exists(dir / "gone.bmp"));
  d.DeleteFileClick();
  ASSERT_EQ(prompts.Records.size(), 2u);
  EXPECT_EQ(prompts.Records[1].Caption, "Delete File");
  EXPECT_EQ(prompts.Records[1].Text, "Are you sure that you want to delete\rgone.bmp?");
  EXPECT_FALSE(std::filesystem::exists(dir / "gone.bmp"));
  EXPECT_EQ(d.FName->text(), "");
  EXPECT_LT(IndexOf(d, dir / "gone.bmp"), 0);
}

TEST_F(Selector, CreateFolderDialogGivesTheNameOnlyOnOk) {
  struct Case {
    int answer;
    bool result;
    const char* folder;
  };
  for (const Case& c : {Case{mrCancel, false, "/proposed"}, Case{mrOk, true, "/changed"}}) {
    std::string folder = "/proposed";
    QTimer::singleShot(0, [&c] {
      auto* form = qobject_cast<TDirForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Edit1->text(), "/proposed");
      form->Edit1->setText("/changed");
      form->done(c.answer);
    });
    EXPECT_EQ(ShowCreateFolderDialog(folder), c.result);
    EXPECT_EQ(folder, c.folder);
  }
}

// The create-folder dialog keeps its controls inside its 500 x 141 client area: the two labels on
// one left margin, the edit to the right of its label, the three buttons on one row apart.
TEST_F(Selector, CreateFolderDialogLinesItsControlsUp) {
  TDirForm form;
  EXPECT_EQ(form.size(), QSize(500, 141));
  for (QWidget* w : std::initializer_list<QWidget*>{form.Label1, form.Label2, form.Edit1, form.OkButton,
                                                    form.CancelButton, form.HelpButton})
    EXPECT_TRUE(form.rect().contains(w->geometry())) << w->metaObject()->className();
  EXPECT_EQ(form.Label2->x(), form.Label1->x());
  EXPECT_LT(form.Label1->geometry().bottom(), form.Edit1->y());
  EXPECT_LT(form.Label2->geometry().right(), form.Edit1->x());
  EXPECT_EQ(form.CancelButton->y(), form.OkButton->y());
  EXPECT_EQ(form.HelpButton->y(), form.OkButton->y());
  EXPECT_LT(form.OkButton->geometry().right(), form.CancelButton->x());
  EXPECT_LT(form.CancelButton->geometry().right(), form.HelpButton->x());
}

// Each options page stands its labelled controls under their labels on the label's left edge,
// and no two controls of a page cover one another.
TEST_F(Selector, OptionsPagesStandEachControlUnderItsLabel) {
  TSaveSelectorDialog d;
  const struct {
    const char* Page;
    const char* Label;
    QWidget* Control;
  } cases[] = {{"BMP", "BMP Version:", d.ComboBox3},
               {"JPG", "Quality", d.SpinEdit2},
               {"JPG", "Smoothness:", d.SpinEdit1},
               {"TIF", "Compression:", d.ComboBox4},
               {"PNG", "Compression:", d.ComboBox5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Page) + " " + c.Label);
    const QWidget* page = d.spSkinNotebook1->findChild<QWidget*>(QString::fromLatin1(c.Page));
    ASSERT_NE(page, nullptr);
    const QLabel* label = nullptr;
    for (const QLabel* l : page->findChildren<QLabel*>())
      if (l->text() == QLatin1String(c.Label)) label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(c.Control->parentWidget(), page);
    EXPECT_EQ(c.Control->x(), label->x());
    EXPECT_LT(label->geometry().bottom(), c.Control->y());
  }
  for (int i = 0; i < d.spSkinNotebook1->count(); ++i) {
    const QWidget* page = d.spSkinNotebook1->widget(i);
    SCOPED_TRACE(page->objectName().toStdString());
    const QList<QWidget*> controls = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (qsizetype a = 0; a < controls.size(); ++a)
      for (qsizetype b = a + 1; b < controls.size(); ++b)
        EXPECT_FALSE(controls[a]->geometry().intersects(controls[b]->geometry()))
            << controls[a]->metaObject()->className() << " and " << controls[b]->metaObject()->className();
  }
}

// ---------------------------------------------------------------------------------------------
// Preview pane

TEST_F(Selector, OneTrueColourIconGivesAStretchedThumbnailAndItsStatus) {
  TempDir dir;
  WriteFile(dir / "big.ico", IconFile({Solid(48, 48, 24, 0xFF2080C0u)}));
  TSaveSelectorDialog d;
  Open(d, dir.Path());
  Click(d, dir / "big.ico");
  ASSERT_EQ(d.Thumbnails.size(), 1u);
  EXPECT_TRUE(d.Thumbnails[0]->Stretch());
  EXPECT_EQ(d.Thumbnails[0]->size(), QSize(36, 36));
  EXPECT_EQ(d.Label1->text().toStdString(), " Icon 1 out of 1  48 x 48 x 16M");
  EXPECT_EQ(d.FName->text(), "big.ico");
  EXPECT_TRUE(d.ProgressPanel->isVisibleTo(&d));
  EXPECT_EQ(d.Bevel1->pos(), QPoint(6, 6));
}

TEST_F(Selector, ThumbnailKeysFollowTheColumn) {
  TempDir dir;
  std::vector<TestImage> images;
  for (int i = 0; i < 7; ++i) images.push_back(Solid(16, 16, 32, 0xFF000000u | uint32_t(i * 30)));
  WriteFile(dir / "many.ico", IconFile(images));
  TOpenSelectorDialog d;
  d.InitialDir = dir.Path();
  d.resize(700, 400);
  d.FormShow();
  d.Preview->setChecked(true);
  d.PreviewClick();
  Click(d, dir / "many.ico");
  ASSERT_EQ(d.Thumbnails.size(), 7u);
  EXPECT_EQ(d.FName->text().toStdString(), dir / "many.ico");  // the open selector shows the path
  // Find the column of the first thumbnail on the next row.
  int32_t below = -1;
  for (size_t i = 1; i < d.Thumbnails.size(); ++i)
    if (d.Thumbnails[i]->x() == d.Thumbnails[0]->x()) {
      below = int32_t(i);
      break;
    }
  ASSERT_GT(below, 0) << "the thumbnails need two rows";
  d.Image1Click(d.Thumbnails[0]);
  EXPECT_EQ(d.Thumbnails[0]->Shape(), TMVImageType::mvDepressed);  // the open selector flips the frame
  // The status line names the thumbnail the key moved to, counted from 1.
  const std::string size = " out of 7  16 x 16 x 16M (32 bit XP)";
  d.BitBtn7KeyUp(Qt::Key_Down);
  EXPECT_EQ(d.SelectedThumbnail, below);
  EXPECT_EQ(d.Label1->text().toStdString(), " Icon  " + std::to_string(below + 1) + size);
  d.BitBtn7KeyUp(Qt::Key_Up);
  EXPECT_EQ(d.SelectedThumbnail, 0);
  EXPECT_EQ(d.Label1->text().toStdString(), " Icon  1" + size);
  d.Image1Click(d.Thumbnails[6]);
  EXPECT_EQ(d.Label1->text().toStdString(), " Icon  7 out of 7  16 x 16 x 16M (32 bit XP)");
  d.BitBtn7KeyUp(Qt::Key_Down);
  EXPECT_EQ(d.SelectedThumbnail, 6);  // the last one stays
  EXPECT_EQ(d.Bevel1->pos(), d.Thumbnails[6]->pos() - QPoint(3, 3));
  // Enter on the thumbnails' focus button is the OK button.
  ASSERT_NE(d.result(), mrOk);
  Key(d.BitBtn7, QEvent::KeyRelease, Qt::Key_Enter);
  EXPECT_EQ(d.result(), mrOk);
  EXPECT_EQ(d.FileName, dir / "many.ico");
}

TEST_F(Selector, NameEndingInADotIsReadAsAnimatedCursor) {
  TempDir dir;
  std::filesystem::copy_file(std::string(BRM_SOURCE_ROOT) + "/tests/data/ani/spin.ani", dir / "spin.");
  TSaveSelectorDialog d;
  Open(d, dir.Path());
  Click(d, dir / "spin.");
  EXPECT_EQ(d.Thumbnails.size(), 1u);
  EXPECT_FALSE(d.AniChain.Empty());
  EXPECT_TRUE(d.PlayBtn->isVisibleTo(&d));
  d.PlayBtnClick();
  EXPECT_TRUE(d.Timer1->isActive());
  EXPECT_TRUE(d.StopBtn->isVisibleTo(&d));
  EXPECT_EQ(d.Label1->text().left(10), QString(10, ' '));
}

TEST_F(Selector, DamagedIconsGiveTheReadersMessage) {
  TempDir dir;
  Bytes icon = IconFile({Solid(32, 32, 32, 0xFF102030u), Solid(16, 16, 8, 3)});
  WriteFile(dir / "cut.ico", Bytes(icon.begin(), icon.begin() + 60));
  TSaveSelectorDialog d;
  Open(d, dir.Path());
  TPromptRecorder prompts;
  Click(d, dir / "cut.ico");
  EXPECT_FALSE(prompts.Records.empty());
  for (const auto& entry : std::filesystem::directory_iterator(BRM_TESTDATA "/images/ico")) {
    std::filesystem::copy_file(entry.path(), dir / entry.path().filename().string());
  }
  d.TreeFileList1->RereadDirectory();
  for (const auto& entry : std::filesystem::directory_iterator(BRM_TESTDATA "/images/ico")) {
    Click(d, dir / entry.path().filename().string());
    EXPECT_EQ(d.Thumbnails.empty(), d.Label1->text().isEmpty()) << entry.path();
  }
}

// The list's text case menu shows the file names in the chosen case (the files keep theirs), and
// the choice is stored by its number.
TEST_F(Selector, TheListTextCaseShowsNamesInThatCaseAndIsStored) {
  TempDir dir;
  WriteFile(dir / "mIxed nAme.Bmp", Bytes{'x'});
  struct TCase {
    const char* Choice;
    const char* Shown;
    const char* Stored;
  };
  const TCase cases[] = {{"Upper Case", "MIXED NAME.BMP", "1"},
                         {"Lower Case", "mixed name.bmp", "0"},
                         {"Capitalized First Letter", "Mixed Name.bmp", "2"},
                         {"Normal", "mIxed nAme.Bmp", "3"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Choice);
    TSaveSelectorDialog d;
    Open(d, dir.Path());
    QAction* choice = nullptr;
    for (QAction* a : {d.Normal1, d.UpperCase1, d.LowerCase1, d.CapitalizedFirstLetter1})
      if (a->text() == c.Choice) choice = a;
    ASSERT_NE(choice, nullptr);
    choice->trigger();
    for (QAction* a : {d.Normal1, d.UpperCase1, d.LowerCase1, d.CapitalizedFirstLetter1})
      EXPECT_EQ(a->isChecked(), a == choice);
    const int32_t i = IndexOf(d, dir / "mIxed nAme.Bmp");
    ASSERT_GE(i, 0);
    EXPECT_EQ(d.TreeFileList1->GetItemName(i), c.Shown);
    d.done(mrCancel);
    EXPECT_EQ(Stored("TextCase"), c.Stored);
  }
}

// The name box's "Normal" case puts back the chosen file's name as it is written.
TEST_F(Selector, NormalNameCaseTakesTheChosenFilesName) {
  TempDir dir;
  WriteFile(dir / "Holiday Pic.txt", Bytes{'x'});
  TOpenSelectorDialog d;
  Open(d, dir.Path());
  d.UpperCase2->trigger();
  Click(d, dir / "Holiday Pic.txt");
  const std::string path = dir / "Holiday Pic.txt";
  ASSERT_EQ(d.FName->text(), QString::fromStdString(path).toUpper());  // the open selector's full path
  d.Normal2->trigger();
  EXPECT_TRUE(d.Normal2->isChecked());
  EXPECT_EQ(d.FName->text().toStdString(), path);
}

// Return in the dialog is its OK button: the typed name is taken and the dialog closes.
TEST_F(Selector, ReturnActsAsOk) {
  TempDir dir;
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    TSaveSelectorDialog d;
    Open(d, dir.Path(), kSaveFilter);
    d.FName->setText("typed.bmp");
    Key(&d, QEvent::KeyPress, key);
    EXPECT_EQ(d.result(), mrOk) << key;
    EXPECT_EQ(d.FileName, dir / "typed.bmp") << key;
    // Released on the thumbnails' focus button, with no thumbnails shown, it is OK too.
    TSaveSelectorDialog e;
    Open(e, dir.Path(), kSaveFilter);
    e.FName->setText("keyed.bmp");
    Key(e.BitBtn7, QEvent::KeyRelease, key);
    EXPECT_EQ(e.result(), mrOk) << key;
    EXPECT_EQ(e.FileName, dir / "keyed.bmp") << key;
  }
}

// Splitting side by side again gives the list half the main panel, and is stored.
TEST_F(Selector, SideBySideSplitGivesTheListHalfAndIsStored) {
  TempDir dir;
  Store("SplitDir", "Horz");
  Store("SplitPos", "120");
  TSaveSelectorDialog d;
  OpenShown(d, dir.Path());
  ASSERT_FALSE(d.SideBySide);
  d.SplitVButton->click();
  EXPECT_TRUE(d.SideBySide);
  EXPECT_TRUE(d.SplitVButton->isChecked());
  EXPECT_FALSE(d.SplitHButton->isChecked());
  EXPECT_EQ(d.ListPaneSize, d.MainPanel->width() / 2);
  EXPECT_GT(d.ListPaneSize, 100);
  d.done(mrCancel);
  EXPECT_EQ(Stored("SplitDir"), "Vert");
}

// Going back from side by side to one above the other checks only the horizontal split button,
// gives the list half the main panel's height, and is stored.
TEST_F(Selector, SplittingBackAboveAndBelowGivesTheListHalfTheHeight) {
  TempDir dir;
  Store("SplitDir", "Vert");
  Store("SplitPos", "120");
  TSaveSelectorDialog d;
  OpenShown(d, dir.Path());
  ASSERT_TRUE(d.SideBySide);
  d.SplitHButton->click();
  EXPECT_FALSE(d.SideBySide);
  EXPECT_TRUE(d.SplitHButton->isChecked());
  EXPECT_FALSE(d.SplitVButton->isChecked());
  EXPECT_EQ(d.ListPaneSize, d.MainPanel->height() / 2);
  EXPECT_GT(d.ListPaneSize, 50);
  EXPECT_EQ(d.SplitterPanel->cursor().shape(), Qt::SplitVCursor);
  d.done(mrCancel);
  EXPECT_EQ(Stored("SplitDir"), "Horz");
  EXPECT_EQ(Stored("SplitPos"), std::to_string(d.ListPaneSize));
}

// The file list's menu item "Show Preview" carries the preview box's tick when the menu opens,
// and choosing it toggles the box and shows or hides the preview pane with it.
TEST_F(Selector, ShowPreviewMenuItemCarriesAndTogglesThePreviewTick) {
  TempDir dir;
  TSaveSelectorDialog d;
  OpenShown(d, dir.Path());
  ASSERT_TRUE(d.Preview->isChecked());  // the save selector's first-use default
  for (const bool ticked : {true, false}) {
    SCOPED_TRACE(ticked);
    emit d.TreeFileList1->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(d.ShowPreview1->isChecked(), ticked);
    d.PopupMenu1->hide();
    d.ShowPreview1->trigger();
    EXPECT_EQ(d.Preview->isChecked(), !ticked);
    EXPECT_EQ(d.ViewerPanel->isHidden(), ticked);
    EXPECT_EQ(d.SplitBtnPanel->isHidden(), ticked);
  }
  d.done(mrCancel);
}

// The top bar's buttons form one row at the right, 2 pixels apart, with the split buttons among
// them only while the preview shows; without them the buttons to their left close up, and the
// location box always ends before the first button.
TEST_F(Selector, TopBarButtonsCloseUpEvenlyAroundTheSplitButtons) {
  TempDir dir;
  TSaveSelectorDialog d;
  OpenShown(d, dir.Path());
  std::vector<int> rightEdges;
  for (const bool ticked : {true, false}) {
    SCOPED_TRACE(ticked);
    if (d.Preview->isChecked() != ticked) d.Preview->click();
    ASSERT_EQ(d.Preview->isChecked(), ticked);
    QApplication::processEvents();
    // Right to left, in the top bar's own coordinates.
    std::vector<QWidget*> row = {d.SpeedButton1, d.TreeViewBtn};
    if (ticked) row.insert(row.end(), {d.SplitHButton, d.SplitVButton});
    row.insert(row.end(), {d.spSkinSpeedButton1, d.SpeedButton2});
    std::vector<QRect> boxes;
    for (QWidget* w : row) {
      EXPECT_TRUE(w->isVisibleTo(&d)) << w->toolTip().toStdString();
      boxes.emplace_back(w->mapTo(d.TopPanel, QPoint(0, 0)), w->size());
    }
    EXPECT_EQ(d.NormViewBtn->geometry(), d.TreeViewBtn->geometry());
    EXPECT_EQ(d.SplitBtnPanel->isVisibleTo(&d), ticked);
    rightEdges.push_back(boxes.front().right());
    const int gap = boxes[0].left() - boxes[1].right();
    // Two clear pixels between neighbours, and the same two between the row and the bar's end.
    EXPECT_EQ(gap - 1, 2);
    EXPECT_EQ(d.TopPanel->width() - (boxes.front().right() + 1), 2);
    for (size_t k = 1; k < boxes.size(); ++k) {
      SCOPED_TRACE(row[k]->toolTip().toStdString());
      EXPECT_EQ(boxes[k - 1].left() - boxes[k].right(), gap);
      EXPECT_EQ(boxes[k].top(), boxes[0].top());
    }
    EXPECT_LT(d.ComboBox2->geometry().right(), boxes.back().left());
    EXPECT_LT(d.LocationBox->geometry().right(), d.ComboBox2->geometry().right());
  }
  EXPECT_EQ(rightEdges[0], rightEdges[1]);
  d.done(mrCancel);
}

TEST_F(Selector, TextAndPicturePreviews) {
  TempDir dir;
  WriteFile(dir / "notes.txt", Bytes{'o', 'n', 'e', '\n', 't', 'w', 'o', '\n'});
  TSaveSelectorDialog d;
  Open(d, dir.Path());
  Click(d, dir / "notes.txt");
  EXPECT_TRUE(d.fileviewer->isVisibleTo(&d));
  EXPECT_EQ(d.fileviewer->toPlainText(), "one\ntwo\n");
  d.SplitHButtonClick();  // the refresh shows nothing for a text file
  EXPECT_FALSE(d.fileviewer->isVisibleTo(&d));
  EXPECT_FALSE(d.SideBySide);
}

TEST_F(Selector, EscDuringALibraryWalkStopsItAndKeepsTheDialog) {
  TempDir dir;
  // A program with 40 icon groups of one 16 x 16 icon each.
  std::vector<Bytes> icons, groups;
  for (uint16_t id = 1; id <= 40; ++id) {
    icons.push_back(ImageBytes(Solid(16, 16, 32, 0xFF000000u | id)));
    Bytes g;
    Put16(g, 0);
    Put16(g, 1);
    Put16(g, 1);
    g.insert(g.end(), {16, 16, 0, 0});
    Put16(g, 1);
    Put16(g, 32);
    Put32(g, uint32_t(icons.back().size()));
    Put16(g, id);
    groups.push_back(g);
  }
  uint32_t tree = 0;
  WriteFile(dir / "lib.dll", ThirtyTwoBitProgram({{3, icons}, {14, groups}}, &tree));
  TSaveSelectorDialog d;
  Open(d, dir.Path());
  d.show();
  int32_t pumps = 0;
  QTimer pump;
  pump.setInterval(0);
  QObject::connect(&pump, &QTimer::timeout, [&] {
    if (++pumps == 3) {
      Key(&d, QEvent::KeyPress, Qt::Key_Escape);
      Key(&d, QEvent::KeyRelease, Qt::Key_Escape);
    }
  });
  pump.start();
  Click(d, dir / "lib.dll");
  pump.stop();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.result(), 0);
  EXPECT_TRUE(d.Abort);
  EXPECT_EQ(d.IconCount, 40);
  EXPECT_GT(d.Thumbnails.size(), 0u);
  EXPECT_LT(d.Thumbnails.size(), 40u);
  EXPECT_FALSE(d.ProgressGauge->isVisibleTo(&d));
  EXPECT_EQ(d.Label1->text().toStdString(), IconStatusLine(1, int32_t(d.Thumbnails.size()), d.FirstIconTag, false));
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

class TImageHost : public TBrowserHost {
 public:
  std::string Work;
  TBitmap32 Image;
  std::string TempDir() const override { return Work; }
  const TBitmap32* ActiveDocumentImage() const override { return &Image; }
};

// Runs the JPEG preview and returns the preview window's label text.
std::string RunJpegPreview(TSelectorDialog& d) {
  std::string label;
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<Tjpgform*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    label = form->Label1->text().toStdString();
    form->done(mrOk);
  });
  d.JpegPreviewClick();
  return label;
}

TEST(SelectorJpegPreview, ShowsTheSizeAndLeavesNoWorkFileOnAnyPath) {
  TempDir dir;
  TImageHost host;
  host.Work = dir / "work";
  SetBrowserHost(&host);
  host.Image.SetSize(40, 30);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x)
      host.Image.Bits()[y * 40 + x] = 0xFF000000u | uint32_t(x * 6 << 16) | uint32_t(y * 8);
  TSaveSelectorDialog d;
  d.SpinEdit2->setValue(30);
  const std::string label = RunJpegPreview(d);
  EXPECT_EQ(label.rfind("File size: ", 0), 0u) << label;
  EXPECT_EQ(label.substr(label.size() - 6), " bytes");
  EXPECT_GT(std::stoi(label.substr(11)), 100);
  EXPECT_TRUE(std::filesystem::is_empty(host.Work));
  // Too wide for a JPEG file: the writer fails, its message is shown, the work file goes.
  host.Image.SetSize(70000, 1);
  TPromptRecorder prompts;
  RunJpegPreview(d);
  EXPECT_EQ(prompts.Records.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(host.Work));
  SetBrowserHost(nullptr);
}

class TMemoHost : public THostDouble {
 public:
  int32_t MemoColor() const override { return 0x123456; }  // blue 0x12, green 0x34, red 0x56
};

// The column header takes the main window's memo colour; the selected tab too, and the other tabs
// that colour darkened by 20 in each channel (not below 0).
TEST_F(Selector, TheHeaderAndTheTabsTakeTheMemoColour) {
  TMemoHost memoHost;
  SetBrowserHost(&memoHost);
  TSaveSelectorDialog d;
  const QColor memo(0x56, 0x34, 0x12);
  EXPECT_EQ(d.Header->palette().color(QPalette::Button), memo);
  EXPECT_EQ(d.Header->palette().color(QPalette::Window), memo);
  ASSERT_NE(d.TabSet1, nullptr);
  EXPECT_EQ(d.TabSet1->palette().color(QPalette::Button), memo);
  EXPECT_EQ(d.TabSet1->palette().color(QPalette::Window), QColor(0x42, 0x20, 0x00));
}

// The open selector lays a program's icons out in cells of the largest icon met (at least 32),
// from (10, 10), a new row where the next cell would pass the pane's width; again on resizing.
TEST_F(Selector, ProgramIconsAreLaidOutInCellsAndAgainOnResizing) {
  TempDir dir;
  uint32_t tree = 0;
  const Bytes red = ImageBytes(Solid(16, 16, 32, 0xFFC81E0Au)), green = ImageBytes(Solid(48, 48, 32, 0xFF0AB41Eu));
  const std::vector<GroupEntry> group{{16, 16, 0, 32, uint32_t(red.size()), 1},
                                      {48, 48, 0, 32, uint32_t(green.size()), 2},
                                      {16, 16, 0, 32, uint32_t(red.size()), 1},
                                      {48, 48, 0, 32, uint32_t(green.size()), 2}};
  WriteFile(dir / "p.exe", ThirtyTwoBitProgram({{3, {red, green}}, {14, {GroupOf(group)}}}, &tree));
  TOpenSelectorDialog d;
  d.resize(700, 400);
  Open(d, dir.Path());
  d.show();
  d.Preview->setChecked(true);
  d.PreviewClick();
  QApplication::processEvents();
  Click(d, dir / "p.exe");
  ASSERT_EQ(d.Thumbnails.size(), 4u);
  const int cellW = std::max(32, IconCellWidth), cellH = std::max(32, IconCellHeight);
  ASSERT_GE(cellW, 48);
  const auto expectPlaces = [&](const char* when) {
    const int pane = d.scrollbox1->viewport()->width() > 0 ? d.scrollbox1->viewport()->width() : d.scrollbox1->width();
    int x = 10, y = 10;
    for (size_t i = 0; i < d.Thumbnails.size(); ++i) {
      EXPECT_EQ(d.Thumbnails[i]->pos(), QPoint(x, y)) << when << " " << i;
      x += cellW + 8;
      if (x >= pane - (cellW + 18)) {
        x = 10;
        y += cellH + 8;
      }
    }
  };
  expectPlaces("shown");
  d.resize(540, 400);
  QApplication::processEvents();
  EXPECT_GT(d.Thumbnails[3]->y(), 10) << "the narrow pane needs a second row";
  expectPlaces("narrow");
}

// In the save selector the frame goes back to (6, 6) for a program's icons, wherever the last
// file's selected thumbnail had put it.
TEST_F(Selector, TheFrameReturnsToItsCornerForAProgramsIcons) {
  TempDir dir;
  std::vector<TestImage> images;
  for (int i = 0; i < 3; ++i) images.push_back(Solid(16, 16, 32, 0xFF000000u | uint32_t(i * 60)));
  WriteFile(dir / "a.ico", IconFile(images));
  uint32_t tree = 0;
  const Bytes red = ImageBytes(Solid(16, 16, 32, 0xFFC81E0Au));
  WriteFile(dir / "p.exe",
            ThirtyTwoBitProgram({{3, {red}}, {14, {GroupOf({{16, 16, 0, 32, uint32_t(red.size()), 1}})}}}, &tree));
  TSaveSelectorDialog d;
  d.resize(700, 400);
  Open(d, dir.Path(), "All files (*.*)|*.*");
  d.Preview->setChecked(true);
  d.PreviewClick();
  Click(d, dir / "a.ico");
  ASSERT_EQ(d.Thumbnails.size(), 3u);
  d.Image1Click(d.Thumbnails[2]);
  ASSERT_NE(d.Bevel1->pos(), QPoint(6, 6));
  Click(d, dir / "p.exe");
  ASSERT_EQ(d.Thumbnails.size(), 1u);
  EXPECT_TRUE(d.Bevel1->isVisibleTo(&d));
  EXPECT_EQ(d.Bevel1->pos(), QPoint(6, 6));
}

// A picture shown again when the pane is rebuilt (here by a new split) lies on the memo colour.
TEST_F(Selector, ARebuiltPicturePreviewLiesOnTheMemoColour) {
  TMemoHost memoHost;
  SetBrowserHost(&memoHost);
  TempDir dir;
  QImage picture(30, 20, QImage::Format_RGB32);
  picture.fill(QColor(200, 10, 10));
  ASSERT_TRUE(picture.save(QString::fromStdString(dir / "pic.bmp")));
  TSaveSelectorDialog d;
  Open(d, dir.Path(), kSaveFilter);
  d.Preview->setChecked(true);
  d.PreviewClick();
  Click(d, dir / "pic.bmp");
  ASSERT_TRUE(d.ImageViewer->isVisibleTo(&d));
  d.SplitHButtonClick();
  EXPECT_TRUE(d.ImageViewer->isVisibleTo(&d));
  EXPECT_EQ(d.ImageViewer->pixmap().size(), QSize(30, 20));
  EXPECT_TRUE(d.ImageViewer->autoFillBackground());
  EXPECT_EQ(d.ImageViewer->palette().color(QPalette::Window), QColor(0x56, 0x34, 0x12));
}

}  // namespace
}  // namespace brm
