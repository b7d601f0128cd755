#include "shared/controls/tree_file_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <filesystem>

#include "common/test_util.h"

namespace brm {
namespace {

// Keeps the process's current folder across a test: the list moves it with every listing.
class TreeFileList : public ::testing::Test {
 protected:
  void SetUp() override {
    char buffer[4096];
    saved_ = getcwd(buffer, sizeof buffer);
  }
  void TearDown() override { (void)chdir(saved_.c_str()); }

  // The kinds and names of the items, as "D:/ G:a H:b.bmp"; without the root and up entries
  // unless asked.
  static std::string Listing(const TspSkinTreeFileList& list, bool upEntries = false) {
    std::string out;
    for (int32_t i = 0; i < list.Count(); ++i) {
      const char kind = list.TreeView ? list.GetTreeItemKind(i) : list.GetItemKind(i);
      if (!upEntries && (kind == 'E' || kind == 'F')) continue;
      out += (out.empty() ? "" : " ") + std::string(1, kind) + ":" + list.GetItemName(i);
    }
    return out;
  }

  std::string saved_;
  test::TTempDir dir_;
};

void MakeDir(const std::string& path) { std::filesystem::create_directories(path); }

TEST_F(TreeFileList, UnsortedListsKeepTheOrderItemsCameIn) {
  TspSkinTreeFileList list;
  list.Sorted = false;
  for (const char* path : {"/p/c.bmp", "/p/a.bmp", "/p/b.bmp"}) list.AddItem('G', path, 8, 0, 0, 0, 0, 0);
  EXPECT_EQ(Listing(list), "G:c.bmp G:a.bmp G:b.bmp");
  // A raw item text goes exactly where it is put, the end included, and past the end to the end.
  const std::string first = list.ItemText(0);
  list.DeleteItem(0);
  list.InsertItemText(2, first);
  EXPECT_EQ(Listing(list), "G:a.bmp G:b.bmp G:c.bmp");
  list.InsertItemText(99, list.ItemText(0));
  list.InsertItemText(-4, list.ItemText(1));
  EXPECT_EQ(Listing(list), "G:b.bmp G:a.bmp G:b.bmp G:c.bmp G:a.bmp");
  EXPECT_EQ(list.count(), 5);
  EXPECT_EQ(list.item(4)->text().toStdString(), "a.bmp");

  TspSkinTreeFileList sorted;
  for (const char* path : {"/p/c.bmp", "/p/a.bmp", "/p/b.bmp"}) sorted.AddItem('G', path, 8, 0, 0, 0, 0, 0);
  EXPECT_EQ(Listing(sorted), "G:a.bmp G:b.bmp G:c.bmp");
}

TEST_F(TreeFileList, RootListsNoUpEntriesAndASubFolderListsThemFirst) {
  MakeDir(dir_ / "sub/inner");
  test::WriteFile(dir_ / "sub/z.txt", "z");
  TspSkinTreeFileList list;
  list.TextCase();
  list.SetDirectory("/");
  EXPECT_EQ(list.Directory(), "/");
  EXPECT_EQ(list.LastError, 0);
  for (int32_t i = 0; i < list.Count(); ++i) {
    EXPECT_NE(list.GetItemKind(i), 'E');
    EXPECT_NE(list.GetItemKind(i), 'F');
  }
  ASSERT_GT(list.Count(), 0);
  EXPECT_EQ(list.GetItemKind(0), 'D');
  EXPECT_EQ(list.GetItemPath(0), "/");

  list.SetDirectory(dir_ / "sub");
  EXPECT_EQ(list.Directory(), dir_ / "sub");
  // The one drive is the root folder, so no root entry repeats it; without the drives the root
  // entry leads there.
  EXPECT_EQ(Listing(list, true), "D:/ F:.. G:inner H:z.txt");
  list.ListDetails &= ~uint32_t(ldsDrives);
  list.SetDirectory(dir_ / "sub");
  EXPECT_EQ(Listing(list, true), "E:/ F:.. G:inner H:z.txt");
  char buffer[4096];
  EXPECT_EQ(std::string(getcwd(buffer, sizeof buffer)), dir_ / "sub");  // the process follows the list
}

TEST_F(TreeFileList, NewAndDesktopEntriesCarryTheirIcons) {
  MakeDir(dir_ / "sub");
  struct TCase {
    TspskinTreeListDetails Details;
    char Kind;
    const char* Name;
    int32_t Icon;
  } cases[] = {{ldsNewFile, 'A', "NEW", 9}, {ldsdesktop, 'B', "Desktop", 45}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TspSkinTreeFileList list;
    list.ListDetails = ldsDirectories;
    list.SetDirectory(dir_.Path());
    for (int32_t i = 0; i < list.Count(); ++i) EXPECT_NE(list.GetItemKind(i), c.Kind);  // only when asked
    list.ListDetails = ldsDirectories | c.Details;
    list.SetDirectory(dir_.Path());
    int32_t found = 0;
    for (int32_t i = 0; i < list.Count(); ++i) {
      if (list.GetItemKind(i) != c.Kind) continue;
      ++found;
      EXPECT_EQ(list.GetItemPath(i), c.Name);
      EXPECT_EQ(list.GetItemIcon(i), c.Icon);
    }
    EXPECT_EQ(found, 1);
  }
}

// A listed folder shows as a closed folder (icon 8) until it is opened in the tree.
TEST_F(TreeFileList, ListedFoldersCarryTheClosedFolderIcon) {
  MakeDir(dir_ / "sub");
  MakeDir(dir_ / "other");
  TspSkinTreeFileList list;
  list.ListDetails = ldsDirectories;
  list.SetDirectory(dir_.Path());
  int32_t folders = 0;
  for (int32_t i = 0; i < list.Count(); ++i) {
    if (list.GetItemKind(i) != 'G') continue;
    ++folders;
    EXPECT_EQ(list.GetItemIcon(i), 8) << list.GetItemPath(i);
  }
  EXPECT_EQ(folders, 2);
}

TEST_F(TreeFileList, WithoutRootEntryTheUpEntryStaysInsideTheBaseFolder) {
  MakeDir(dir_ / "a/b");
  TspSkinTreeFileList list;
  list.ListDetails = ldsDirectories;
  list.RootEntry = false;
  list.BaseDirectory = dir_ / "a";
  list.SetDirectory(dir_ / "a/b");
  EXPECT_EQ(Listing(list, true), "F:..");
  list.SetDirectory(dir_.Path());
  EXPECT_EQ(Listing(list, true), "G:a");
}

TEST_F(TreeFileList, MasksListEachMatchingFileOnce) {
  for (const char* name : {"one.bmp", "two.JPG", "three.png", "with blank.gif", "noext"})
    test::WriteFile(dir_ / name, "x");
  struct TCase {
    const char* Mask;
    const char* Expected;
  };
  const TCase cases[] = {
      {"*.bmp *.jpg", "H:one.bmp H:two.jpg"},
      {"*.jpg,*.bmp", "H:one.bmp H:two.jpg"},
      {"*.* *.bmp", "H:noext H:one.bmp H:three.png H:two.jpg H:with blank.gif"},
      {"\"with blank.gif\" noext", "H:noext H:with blank.gif"},
      {"t?o.*", "H:two.jpg"},
      {"*.tif", ""},
  };
  TspSkinTreeFileList list;
  list.ListDetails = ldsFiles;
  list.SetDirectory(dir_.Path());
  for (const TCase& c : cases) {
    list.SetFileMask(c.Mask);
    EXPECT_EQ(Listing(list), c.Expected) << c.Mask;
  }
}

TEST_F(TreeFileList, HiddenEntriesOnlyWithShowSystemFiles) {
  MakeDir(dir_ / ".hidden_dir");
  MakeDir(dir_ / "shown_dir");
  test::WriteFile(dir_ / ".hidden.bmp", "x");
  test::WriteFile(dir_ / "shown.bmp", "x");
  TspSkinTreeFileList list;
  list.ListDetails = ldsDirectories | ldsFiles;
  list.SetDirectory(dir_.Path());
  EXPECT_EQ(Listing(list), "G:shown_dir H:shown.bmp");
  list.ShowSystemFiles = true;
  list.RereadDirectory();
  EXPECT_EQ(Listing(list), "G:.hidden_dir G:shown_dir H:.hidden.bmp H:shown.bmp");
  for (int32_t i = 0; i < list.Count(); ++i) {
    if (list.GetItemKind(i) == 'G' || list.GetItemKind(i) == 'H') {
      EXPECT_EQ((list.GetItemAttr(i) & faHidden) != 0, list.GetItemName(i)[0] == '.') << list.GetItemName(i);
    }
  }
}

// Reading the folder again waits while the list is loading or disabled; the error code is cleared
// either way.
TEST_F(TreeFileList, RereadingWaitsWhileLoadingOrDisabled) {
  struct TCase {
    const char* What;
    bool Loading, Enabled;
    const char* Expected;
  } cases[] = {{"loading", true, true, "H:a.bmp"},
               {"disabled", false, false, "H:a.bmp"},
               {"loading and disabled", true, false, "H:a.bmp"},
               {"ready", false, true, "H:a.bmp H:b.bmp"}};
  test::WriteFile(dir_ / "a.bmp", "x");
  for (const TCase& c : cases) {
    std::filesystem::remove(dir_ / "b.bmp");
    TspSkinTreeFileList list;
    list.ListDetails = ldsFiles;
    list.SetDirectory(dir_.Path());
    ASSERT_EQ(Listing(list), "H:a.bmp") << c.What;
    test::WriteFile(dir_ / "b.bmp", "x");
    list.LastError = 2;
    list.Loading = c.Loading;
    list.setEnabled(c.Enabled);
    list.RereadDirectory();
    EXPECT_EQ(list.LastError, 0) << c.What;
    EXPECT_EQ(Listing(list), c.Expected) << c.What;
  }
}

TEST_F(TreeFileList, ChangeMaskAndDirectoryKeepsTheOldOnesWhenTheFolderIsMissing) {
  MakeDir(dir_ / "good");
  test::WriteFile(dir_ / "good/a.bmp", "x");
  test::WriteFile(dir_ / "good/b.txt", "x");
  TspSkinTreeFileList list;
  list.ListDetails = ldsFiles;
  EXPECT_EQ(list.ChangeMaskAndDirectory("*.bmp", dir_ / "good"), 0);
  EXPECT_EQ(Listing(list), "H:a.bmp");

  const int32_t code = list.ChangeMaskAndDirectory("*.*", dir_ / "missing");
  EXPECT_NE(code, 0);
  EXPECT_EQ(list.LastError, code);
  EXPECT_EQ(list.FileMask(), "*.bmp");
  EXPECT_EQ(list.Directory(), dir_ / "good");
  EXPECT_EQ(Listing(list), "H:a.bmp");

  // The next good listing carries no error of the failed one.
  EXPECT_EQ(list.ChangeMaskAndDirectory("*.txt", ""), 0);
  EXPECT_EQ(Listing(list), "H:b.txt");
}

TEST_F(TreeFileList, FormatItemAndTheReadersRoundTripEveryField) {
  struct TCase {
    bool Tree;
    char Kind;
    const char* Path;
    int32_t Icon, Attr;
    int64_t Time, Size;
    int32_t Open, Level;
    char TreeKind;
  };
  const TCase cases[] = {
      {false, 'H', "/a/f.txt", 19, faArchive | faReadOnly, 0x5A21633F, 1234567, 0, 3, 'H'},
      {false, 'G', "/a/b", 8, faDirectory, 1, 0, 1, 9, 'G'},
      {false, 'D', "/", 2, 0, 0, 0, 0, 0, 'D'},
      {false, 'H', "/a/odd|name.bmp", 18, faArchive, 4294967295LL, 99999999999LL, 0, 0, 'H'},
      {false, 'H', "/neg", 9, -5, -1, -42, 0, 0, 'H'},
      {true, 'H', "/a/f.txt", 19, faArchive, 0x5A21633F, 77, 0, 2, 'H'},
      {true, 'G', "/a/b", 29, faDirectory, 7, 0, 1, 2, 'G'},
      {true, 'B', "Desktop", 45, 0, 0, 0, 0, 0, 'B'},
      {true, 'A', "NEW", 9, 0, 0, 0, 0, 0, 'D'},
  };
  TspSkinTreeFileList list;
  for (const TCase& c : cases) {
    list.TreeView = c.Tree;
    list.ClearItems();
    const std::string text = list.FormatItem(c.Kind, c.Path, c.Icon, c.Attr, c.Time, c.Size, c.Open, c.Level);
    list.addItem(QString());  // one row to read the text back through
    list.ClearItems();
    ASSERT_TRUE(list.AddItem('B', "x", 0, 0, 0, 0, 0, 0));
    list.SetItemText(0, text);
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(list.GetItemKind(0), c.Tree && c.Kind == 'H' ? 'G' : c.Kind);
    EXPECT_EQ(list.GetTreeItemKind(0), c.TreeKind);
    EXPECT_EQ(list.GetItemPath(0), c.Path);
    EXPECT_EQ(list.GetItemIcon(0), c.Icon);
    EXPECT_EQ(list.GetItemAttr(0), c.Attr);
    EXPECT_EQ(list.GetItemTime(0), c.Time);
    EXPECT_EQ(list.GetItemSize(0), c.Size);
    EXPECT_EQ(list.GetItemOpen(0), c.Open);
    EXPECT_EQ(list.GetItemLevel(0), c.Level);
  }
  // Out of the list: 0 and empty texts.
  EXPECT_EQ(list.GetItemPath(5), "");
  EXPECT_EQ(list.GetItemSize(-1), 0);
  EXPECT_EQ(list.GetItemKind(1), 0);
}

TEST_F(TreeFileList, ItemTextLayout) {
  TspSkinTreeFileList list;
  EXPECT_EQ(list.FormatItem('H', "/a/f.txt", 19, 32, 123, -7, 0, 2),
            std::string("H000000000000000/a/f.txt|") + char(19) + "00003200000000123-000000000702");
  list.TreeView = true;
  EXPECT_EQ(list.FormatItem('H', "/a/f.txt", 19, 0, 0, 0, 0, 1),
            std::string("G000000000000000/Ga/H000000000000000f.txt|") + char(19) + std::string(29, '0') + "1");
  EXPECT_EQ(DecodeFolderChain("/Ga/Gb/", nullptr), "/a/b");
  char kind = 0;
  EXPECT_EQ(DecodeFolderChain("Desktop/B", &kind), "Desktop");
  EXPECT_EQ(kind, 'B');
}

TEST_F(TreeFileList, AddItemDropsDuplicatesAndOpenFoldersOutsideTheDesktop) {
  TspSkinTreeFileList list;
  EXPECT_TRUE(list.AddItem('G', "/x", 29, 0, 0, 0, 1, 0));
  EXPECT_TRUE(list.AddItem('G', "/x", 8, 0, 0, 0, 0, 0));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetItemIcon(0), 8);
  EXPECT_EQ(list.GetItemOpen(0), 0);
  EXPECT_TRUE(list.AddItem('B', "Desktop", 29, 0, 0, 0, 1, 0));
  EXPECT_EQ(list.GetItemIcon(0), 29);  // B sorts before G
  EXPECT_EQ(list.GetItemOpen(0), 1);
}

TEST(FileIcons, ExtensionTable) {
  struct TCase {
    const char* Name;
    int32_t Icon;
  };
  const TCase cases[] = {{"readme", 9},    {"photo.tif", 18}, {"photo.jpeg", 9}, {"PAGE.HTML", 34},
                         {"page.htm", 34}, {"main.c", 26},    {"main.cpp", 26},  {"data.db", 16},
                         {"data.dbf", 16}, {"x.ico", 33},     {"run.EXE", 10},   {"a.$$$", 17},
                         {"a.gif", 40},    {"a.ini", 43},     {"dot.", 9},       {"archive.tar.gz", 9}};
  for (const TCase& c : cases) EXPECT_EQ(FileIconNumber(c.Name), c.Icon) << c.Name;
}

TEST(FileListText, CaseAndOrder) {
  EXPECT_EQ(ApplyTextCase("my PICTURE/sub dir", tcAuto), "My Picture/Sub Dir");
  EXPECT_EQ(ApplyTextCase("MiXed", tcLowerCase), "mixed");
  EXPECT_EQ(ApplyTextCase("MiXed", tcUpperCase), "MIXED");
  EXPECT_EQ(ApplyTextCase("MiXed", tcNone), "MiXed");
  // A folder item sorts directly above its contents, and a sibling with a longer name after them.
  EXPECT_TRUE(FileListTextLess("G0/Ga/|", "G0/Ga/Gx/|"));
  EXPECT_TRUE(FileListTextLess("G0/Ga/Gx/|", "G0/Gab/|"));
  EXPECT_TRUE(FileListTextLess("G0/Ga/Gz/|", "G0/Ga/H0b|"));
  EXPECT_TRUE(FileListTextLess("Hx/apple", "Hx/Banana"));
}

TEST_F(TreeFileList, GoingUpPutsTheCursorOnTheFolderLeft) {
  MakeDir(dir_ / "A/B");
  MakeDir(dir_ / "A/C");
  for (TspskinTreeTextCase textCase : {tcLowerCase, tcAuto}) {
    TspSkinTreeFileList list;
    list.ListDetails = ldsDirectories;
    list.SetTextCase(textCase);
    list.SetDirectory(dir_ / "A/B");
    list.SetDirectory("..");
    EXPECT_EQ(list.Directory(), dir_ / "A");
    ASSERT_GE(list.ItemIndex(), 0);
    EXPECT_EQ(list.GetItemName(list.ItemIndex()), textCase == tcLowerCase ? "b" : "B");
    EXPECT_EQ(list.GetItemPath(list.ItemIndex()), dir_ / "A/B");  // the path keeps the real name
  }
}

TEST_F(TreeFileList, InvertedOrderReversesFilesOnly) {
  MakeDir(dir_ / "d1");
  MakeDir(dir_ / "d2");
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) test::WriteFile(dir_ / name, "x");
  TspSkinTreeFileList list;
  list.ListDetails = ldsDirectories | ldsFiles;
  list.ListOrder = flsInverted;
  list.SetDirectory(dir_.Path());
  EXPECT_EQ(Listing(list), "G:d1 G:d2 H:c.txt H:b.txt H:a.txt");
}

TEST_F(TreeFileList, SubFolderSearchListsFilesWithFullPaths) {
  MakeDir(dir_ / "s/t");
  MakeDir(dir_ / "s/.h");
  test::WriteFile(dir_ / "top.bmp", "x");
  test::WriteFile(dir_ / "s/t/deep.bmp", "x");
  test::WriteFile(dir_ / "s/.h/secret.bmp", "x");
  std::filesystem::create_directory_symlink(dir_.Path(), dir_ / "s/loop");
  TspSkinTreeFileList list;
  list.ListDetails = ldsFiles | ldsDirectories;
  list.SearchMode = smsSubDirectories;
  list.SetFileMask("*.bmp");
  list.SetDirectory(dir_.Path());
  std::vector<std::string> paths;
  int32_t first = -1;
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.GetItemKind(i) == 'H') {
      paths.push_back(list.GetItemPath(i));
      if (first < 0) first = i;
    }
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{dir_ / "s/t/deep.bmp", dir_ / "top.bmp"}));
  TspskinItemInfo info;
  ASSERT_TRUE(list.GetItemInfo(first, info));
  EXPECT_EQ(info.Kind, 'H');
  EXPECT_EQ(info.FullPath, info.Name);  // a search keeps the whole path as the name
}

TEST_F(TreeFileList, TreeOfAPathOpensEachFolderBelowItsParent) {
  MakeDir(dir_ / "A/B/inner");
  MakeDir(dir_ / "A/other");
  MakeDir(dir_ / "AB/x");
  test::WriteFile(dir_ / "A/f.txt", "x");
  test::WriteFile(dir_ / "A/B/g.txt", "x");
  TspSkinTreeFileList list;
  list.ListDetails = ldsDirectories | ldsFiles | ldsDrives;
  list.TreeView = true;
  list.ChangeMaskAndDirectory("*.*", dir_ / "A/B");
  EXPECT_EQ(list.Directory(), dir_ / "A/B");

  // The rows from folder A on, with level and open flag.
  int32_t a = -1;
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.GetItemPath(i) == dir_ / "A") a = i;
  ASSERT_GE(a, 0);
  std::string rows;
  for (int32_t i = a; i < list.Count() && i < a + 7; ++i)
    rows += std::string(1, list.GetTreeItemKind(i)) + ":" + list.GetItemPath(i).substr(dir_.Path().size()) + ":" +
            std::to_string(list.GetItemLevel(i)) + std::to_string(list.GetItemOpen(i)) + " ";
  const int32_t depth = int32_t(std::count(dir_.Path().begin(), dir_.Path().end(), '/'));
  // The root's entries are at level 0, so folder A, `depth` folders down, is at level `depth`.
  const std::string l = std::to_string(depth), l1 = std::to_string(depth + 1), l2 = std::to_string(depth + 2);
  EXPECT_EQ(rows, "G:/A:" + l + "1 G:/A/B:" + l1 + "1 G:/A/B/inner:" + l2 + "0 H:/A/B/g.txt:" + l2 +
                      "0 G:/A/other:" + l1 + "0 H:/A/f.txt:" + l1 + "0 G:/AB:" + l + "0 ");
  EXPECT_EQ(list.GetItemKind(0), 'D');
  EXPECT_EQ(list.GetItemIcon(a), 29);
  // Each level is drawn 20 pixels further in.
  EXPECT_EQ(list.PlanFileItem(a + 1, QRect(0, 0, 200, 18)).IconPos.x() -
                list.PlanFileItem(a, QRect(0, 0, 200, 18)).IconPos.x(),
            20);

  // Listing AB's contents, then closing A: A's contents go, AB's stay.
  list.setCurrentRow(a + 6);
  list.TreeLevel = list.GetItemLevel(a + 6) + 1;
  list.SetDirectory(dir_ / "AB");
  bool haveX = false;
  for (int32_t i = 0; i < list.Count(); ++i) haveX |= list.GetItemPath(i) == dir_ / "AB/x";
  EXPECT_TRUE(haveX);
  list.setCurrentRow(a);
  ASSERT_EQ(list.GetItemPath(a), dir_ / "A");
  list.TreeLevel = list.GetItemLevel(a) + 1;
  list.SetDirectory(dir_ / "A");  // an open, selected folder closes
  EXPECT_EQ(list.GetItemOpen(a), 0);
  EXPECT_EQ(list.GetItemIcon(a), 8);
  EXPECT_EQ(list.GetItemPath(a + 1), dir_ / "AB");
  EXPECT_EQ(list.GetItemPath(a + 2), dir_ / "AB/x");
  // Opening it again lists its contents below it.
  list.setCurrentRow(a);
  list.SetDirectory(dir_ / "A");
  EXPECT_EQ(list.GetItemOpen(a), 1);
  EXPECT_EQ(list.GetItemPath(a + 1), dir_ / "A/B");
}

// Going to the root from a folder deep in the tree closes every folder on the way up: the folders
// below the root leave, the root's own folder stays, shown closed.
TEST_F(TreeFileList, TheRootOfATreeClosesEveryFolderOnTheWay) {
  MakeDir(dir_ / "A/B/inner");
  TspSkinTreeFileList list;
  list.ListDetails = ldsDirectories | ldsFiles | ldsDrives;
  list.TreeView = true;
  list.ChangeMaskAndDirectory("*.*", dir_ / "A/B");
  ASSERT_EQ(list.Directory(), dir_ / "A/B");
  const std::string top = dir_.Path().substr(0, dir_.Path().find('/', 1));  // e.g. "/tmp"
  list.SetDirectory("/");
  EXPECT_EQ(list.Directory(), "/");
  int32_t topRow = -1;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const std::string path = list.GetItemPath(i);
    EXPECT_NE(path.rfind(top + "/", 0), 0u) << path << " is still listed";
    if (path == top) topRow = i;
  }
  ASSERT_GE(topRow, 0);
  EXPECT_EQ(list.GetItemOpen(topRow), 0);
  EXPECT_EQ(list.GetItemIcon(topRow), 8);
}

TEST_F(TreeFileList, DetailTexts) {
  TspSkinTreeFileList list;
  list.AddItem('H', "/x/f.bmp", 18, faReadOnly | faHidden | faSysFile | faArchive, 0x20FFFF, 1234567, 0, 0);
  auto texts = list.GetDetailTexts(0);
  EXPECT_EQ(texts[0], "f.bmp");
  EXPECT_EQ(texts[1], "1,234,567");
  EXPECT_EQ(texts[2], "?");  // not after 1 January 1980
  EXPECT_EQ(texts[3], "?");
  EXPECT_EQ(texts[4], "RHSA");
  list.ClearItems();
  list.AddItem('H', "/x/f.bmp", 18, faArchive, 0x00210000, 5, 0, 0);
  texts = list.GetDetailTexts(0);
  EXPECT_NE(texts[2], "?");
  EXPECT_EQ(texts[4], "A");
  EXPECT_EQ(DosDateTimeOf(0), 0u);  // 1970 is before the first DOS date
}

TEST_F(TreeFileList, ColumnWidthLimits) {
  TspSkinTreeFileList list;
  const std::array<int32_t, 5> defaults{150, 75, 70, 90, 45};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(list.GetColumnWidth(i), defaults[size_t(i)]);
  list.SetColumnWidth(0, 29);
  EXPECT_EQ(list.GetColumnWidth(0), 30);
  list.SetColumnWidth(0, 31);
  EXPECT_EQ(list.GetColumnWidth(0), 31);
  list.SetColumnWidth(1, -1);
  EXPECT_EQ(list.GetColumnWidth(1), 0);
  list.SetColumnWidth(5, 10);
  EXPECT_EQ(list.GetColumnWidth(5), 0);
  list.SetFileDetails(fdsName | fdsSize | fdsAttr);
  EXPECT_EQ(list.HorizontalExtent(), 31 + 0 + 45);
}

TEST_F(TreeFileList, DrawingPlans) {
  TspSkinTreeFileList list;
  list.ShellIcon = [](const std::string&) { return QApplication::style()->standardIcon(QStyle::SP_FileIcon); };
  list.SetFileDetails(fdsName | fdsSize | fdsDate | fdsTime | fdsAttr);
  list.AddItem('D', "/", 2, 0, 0, 0, 0, 0);
  list.AddItem('G', "/x/dir", 8, faDirectory, 0x5A210000, 0, 0, 0);
  list.AddItem('H', "/x/f.bmp", 18, faArchive, 0x5A210000, 10, 0, 0);
  const QRect row(0, 36, 400, 18);
  // A drive row shows only its name; a folder row all but the size; a file row every column.
  EXPECT_EQ(list.PlanFileItem(0, row).Texts.size(), 1u);
  const TFileItemDrawing folder = list.PlanFileItem(1, row);
  ASSERT_EQ(folder.Texts.size(), 4u);
  EXPECT_EQ(folder.Texts[1].Rect, QRect(QPoint(225, 39), QPoint(225 + 70 - 3, 53)));  // date, after the size
  EXPECT_TRUE(folder.Texts[1].RightAligned);
  EXPECT_EQ(folder.Lines, (std::vector<int32_t>{149, 224, 294, 384, 429}));
  EXPECT_EQ(list.PlanFileItem(2, row).Texts.size(), 5u);
  EXPECT_EQ(folder.IconPos, QPoint(4, 36 + 9 - 8));

  // Hidden entries: a folder on the open path of the tree 30, a file 20, a program 28.
  struct TCase {
    char Kind;
    const char* Path;
    int32_t Icon;
    int32_t Open;
    bool Tree;
    bool Shell;
    int32_t Expected;
  };
  const TCase cases[] = {
      {'G', "/x/h", 29, 1, true, false, 30},      {'G', "/x/h", 8, 0, false, false, 27},
      {'H', "/x/h.txt", 19, 0, false, false, 20}, {'H', "/x/h.exe", 10, 0, false, false, 28},
      {'G', "/x/h", 29, 1, true, true, 30},  // a shell icon is not used for the open hidden folder
  };
  for (const TCase& c : cases) {
    TspSkinTreeFileList hidden;
    hidden.TreeView = c.Tree;
    if (!c.Shell) hidden.ShellIcon = [](const std::string&) { return QIcon(); };
    hidden.AddItem('B', "Desktop", c.Icon, faHidden, 0, 0, c.Open, 0);  // keeps the open mark
    hidden.SetItemText(0, hidden.FormatItem(c.Kind, c.Path, c.Icon, faHidden, 0, 0, c.Open, 0));
    const TFileItemDrawing plan = hidden.PlanFileItem(0, row);
    EXPECT_EQ(plan.Source, TFileItemDrawing::BuiltIn) << c.Path;
    EXPECT_EQ(plan.IconNumber, c.Expected) << c.Path;
  }

  // Generic icons: folders and files get 44, drives keep the shell's icon.
  list.UseGenericIcons = true;
  EXPECT_EQ(list.PlanFileItem(0, row).Source, TFileItemDrawing::Shell);
  EXPECT_EQ(list.PlanFileItem(1, row).IconNumber, 44);
  EXPECT_EQ(list.PlanFileItem(2, row).IconNumber, 44);
}

// A file or drive whose icon comes from the desktop shows that icon in its row.
TEST_F(TreeFileList, AShellIconIsPaintedInTheRow) {
  QPixmap red(16, 16);
  red.fill(Qt::red);
  for (const char kind : {'H', 'D'}) {
    SCOPED_TRACE(kind);
    TspSkinTreeFileList list;
    list.ShellIcon = [red](const std::string&) { return QIcon(red); };
    list.AddItem(kind, kind == 'H' ? "/x/f.bmp" : "/", kind == 'H' ? 18 : 2, 0, 0, 0, 0, 0);
    const QRect row(0, 0, 200, 18);
    const TFileItemDrawing plan = list.PlanFileItem(0, row);
    ASSERT_EQ(plan.Source, TFileItemDrawing::Shell);
    QImage image(200, 18, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      list.DrawFileItem(painter, 0, row);
    }
    const QPoint middle = plan.IconPos + QPoint(8, 8);
    EXPECT_EQ(image.pixel(middle), QColor(Qt::red).rgb());
    EXPECT_EQ(image.pixel(plan.IconPos.x() + 17, middle.y()), QColor(Qt::white).rgb()) << "only 16 pixels wide";
  }
}

TEST_F(TreeFileList, NextSelectedFileWalksTheSelection) {
  TspSkinTreeFileList list;
  list.setSelectionMode(QAbstractItemView::MultiSelection);
  list.AddItem('D', "/", 2, 0, 0, 0, 0, 0);
  list.AddItem('H', "/x/a", 9, 0, 0, 1, 0, 0);
  list.AddItem('H', "/x/b", 9, 0, 0, 2, 0, 0);
  list.AddItem('H', "/x/c", 9, 0, 0, 3, 0, 0);
  list.item(0)->setSelected(true);
  list.item(1)->setSelected(true);
  list.item(3)->setSelected(true);
  int32_t index = 0;
  TspskinItemInfo info;
  std::vector<int64_t> sizes;
  while (list.NextSelectedFile(index, info)) {
    sizes.push_back(info.Size);
    list.DeleteItem(index - 1);
    --index;
  }
  EXPECT_EQ(sizes, (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(info.Index, -1);
  EXPECT_EQ(list.Count(), 2);
}

// Texts equal but for case up to the end of the shorter one: the shorter sorts first whatever the
// case, and two texts that differ only in case always keep one fixed order.
TEST(FileListText, ShorterTextFirstAndCaseOnlyDifferencesInAFixedOrder) {
  struct Case {
    const char *A, *B;
    bool Less;
  } cases[] = {
      {"Hx/ab", "Hx/ABC", true},  {"Hx/ABC", "Hx/ab", false},  {"Hx/AB", "Hx/abc", true},   {"Hx/abc", "Hx/AB", false},
      {"Hx/ABC", "Hx/abc", true}, {"Hx/abc", "Hx/ABC", false}, {"Hx/abc", "Hx/abc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileListTextLess(c.A, c.B), c.Less) << c.A << " < " << c.B;
}

// With names only, the extent is the width of the last name plus 20 when all fit, else that of the
// first name wider than the list.
TEST_F(TreeFileList, NameExtentIsTheLastNameOrTheFirstTooWide) {
  TspSkinTreeFileList list;
  list.resize(300, 200);
  for (const char* path : {"/p/a.bmp", "/p/bbbb.bmp", "/p/c.bmp"}) list.AddItem('H', path, 18, 0, 0, 0, 0, 0);
  ASSERT_EQ(Listing(list), "H:a.bmp H:bbbb.bmp H:c.bmp");
  const QFontMetrics metrics(list.font());
  list.SetFileDetails(fdsSize);
  list.SetFileDetails(fdsName);
  EXPECT_EQ(list.HorizontalExtent(), metrics.horizontalAdvance("c.bmp") + 20);
  const std::string name = "b" + std::string(120, 'w') + ".bmp";
  list.AddItem('H', "/p/" + name, 18, 0, 0, 0, 0, 0);
  list.SetFileDetails(fdsSize);
  list.SetFileDetails(fdsName);
  ASSERT_GT(metrics.horizontalAdvance(QString::fromStdString(name)) + 20, list.viewport()->width());
  EXPECT_EQ(list.HorizontalExtent(), metrics.horizontalAdvance(QString::fromStdString(name)) + 20);
}

// A listing that cannot enter its folder (the list's own folder is gone) goes back to the folder
// the process was in, and that becomes the list's folder.
TEST_F(TreeFileList, AFailedListingGoesBackToTheProcesssFolder) {
  MakeDir(dir_ / "gone");
  MakeDir(dir_ / "stay");
  test::WriteFile(dir_ / "stay/kept.bmp", "x");
  TspSkinTreeFileList list;
  list.ListDetails = ldsFiles;
  list.SetDirectory(dir_ / "gone");
  ASSERT_EQ(list.LastError, 0);
  const std::string stay = std::filesystem::canonical(dir_ / "stay").string();
  ASSERT_EQ(chdir(stay.c_str()), 0);
  std::filesystem::remove(dir_ / "gone");
  list.SetDirectory(dir_ / "missing");
  EXPECT_NE(list.LastError, 0);
  EXPECT_EQ(list.Directory(), stay);
  EXPECT_EQ(Listing(list), "H:kept.bmp");
}

TEST_F(TreeFileList, GoingUpFromTheRootCollapsesWhatIsListedBelowIt) {
  TspSkinTreeFileList list;
  list.ListDetails = ldsDirectories | ldsFiles | ldsDrives;
  list.TreeView = true;
  list.ChangeMaskAndDirectory("*.*", "/");
  ASSERT_EQ(list.Directory(), "/");
  // With the tree level at the root's own entries (level 0), going up from the root removes them.
  list.TreeLevel = 0;
  const int32_t level = 0;
  auto listedBelow = [&] {
    int32_t n = 0;
    for (int32_t i = 0; i < list.Count(); ++i) {
      const char kind = list.GetTreeItemKind(i);
      if ((kind == 'G' || kind == 'H') && list.GetItemLevel(i) >= level) ++n;
    }
    return n;
  };
  ASSERT_GT(listedBelow(), 0);  // the root always holds folders
  list.SetDirectory("..");
  EXPECT_EQ(list.Directory(), "/");
  EXPECT_EQ(listedBelow(), 0);
  EXPECT_EQ(list.GetItemKind(0), 'D');  // the root itself stays
}

// Left to itself, the list asks the desktop for the small icon of each file and folder: a file row
// and a folder row draw the desktop's icon, except for the icons the list keeps of its own.
TEST_F(TreeFileList, TheDesktopGivesTheIconsOfFilesAndFolders) {
  test::WriteFile(dir_ / "a.bmp", "x");
  MakeDir(dir_ / "sub");
  TspSkinTreeFileList list;
  ASSERT_TRUE(list.ShellIcon);
  EXPECT_FALSE(list.ShellIcon(dir_ / "a.bmp").isNull());
  EXPECT_FALSE(list.ShellIcon(dir_ / "sub").isNull());
  struct Case {
    char kind;
    std::string path;
    int32_t icon;
    TFileItemDrawing::TIconSource source;
  } cases[] = {{'H', dir_ / "a.bmp", 18, TFileItemDrawing::Shell},
               {'G', dir_ / "sub", 8, TFileItemDrawing::Shell},
               {'G', dir_ / "sub", 12, TFileItemDrawing::BuiltIn}};
  for (const Case& c : cases) {
    TspSkinTreeFileList one;
    one.AddItem(c.kind, c.path, c.icon, c.kind == 'G' ? faDirectory : faArchive, 0, 1, 0, 0);
    const TFileItemDrawing plan = one.PlanFileItem(0, QRect(0, 0, 200, 18));
    EXPECT_EQ(plan.Source, c.source) << c.icon;
    EXPECT_EQ(plan.IconNumber, c.icon);
    EXPECT_EQ(plan.ShellPath, c.path);
  }
}

}  // namespace
}  // namespace brm
