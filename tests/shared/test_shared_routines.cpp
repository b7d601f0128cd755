/*
 * Exercises the helpers for paths, lists, numbers, error texts, folders, numbered work files,
 * alerts and event waiting by calling them and comparing exact results. The file tests build their
 * own folders through TTempDir, so numbering starts from a known state, and they place links,
 * folders or blocking files there to provoke a skip or refusal. Steps within a test often build on
 * earlier ones, because files already created and strings already filled decide what the next call
 * gives. The fallback test also needs a private work folder that holds no 00000001.bmp yet.
 */
#include "common/sandbox.h"
#include "shared/shared_routines.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <QTimer>
#include <filesystem>

#include "common/test_util.h"
#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "platform/user_paths.h"

namespace brm {
namespace {

using test::TTempDir;
using test::WriteFile;

// JoinPath adds a slash only when the folder is not empty and does not already end in one. "/t"
// and "/t/" both give "/t/a.bmp", while an empty folder gives the bare name, so a relative name is
// not moved to the root.
TEST(SharedRoutinesPaths, JoinExtractStrip) {
  struct Case {
    std::string dir, name, joined;
  };
  for (const Case& c : {Case{"", "a.bmp", "a.bmp"}, Case{"/", "a.bmp", "/a.bmp"}, Case{"/t", "a.bmp", "/t/a.bmp"},
                        Case{"/t/", "a.bmp", "/t/a.bmp"}, Case{"rel", "a", "rel/a"}})
    EXPECT_EQ(JoinPath(c.dir, c.name), c.joined) << c.dir << " + " << c.name;

  // ExtractDir cuts at the last slash and drops it, except for the root: "/b.bmp" gives "/", not
  // an empty string. A trailing slash counts as that last slash, so "/a/b/" gives "/a/b".
  struct Pair {
    std::string in, out;
  };
  for (const Pair& c : {Pair{"/a/b.bmp", "/a"}, Pair{"/b.bmp", "/"}, Pair{"a.bmp", ""}, Pair{"a/b", "a"},
                        Pair{"/a/b/", "/a/b"}, Pair{"", ""}})
    EXPECT_EQ(ExtractDir(c.in), c.out) << c.in;

  // Only a dot after the last slash starts an extension, so "/dir.x/file" stays whole. A name that
  // begins with its only dot is all extension and leaves nothing.
  for (const Pair& c : {Pair{"a.b.c", "a.b"}, Pair{"abc", "abc"}, Pair{"/dir.x/file", "/dir.x/file"},
                        Pair{"/dir.x/file.bmp", "/dir.x/file"}, Pair{".hidden", ""}})
    EXPECT_EQ(StripExtension(c.in), c.out) << c.in;
}

TEST(SharedRoutinesText, ListItemsAndBarFields) {
  // Items count from 1 and empty ones are not counted, so item 3 of "10, 20,,30" is "30". Quotes
  // keep a blank inside one item and are removed. A number out of range, 0 included, gives the
  // default passed in.
  struct Case {
    std::string text;
    int n;
    std::string item;
  };
  for (const Case& c : {Case{"10, 20,,30", 3, "30"}, Case{"10, 20,,30", 1, "10"}, Case{"10, 20,,30", 4, "-"},
                        Case{"\"a b\",c", 1, "a b"}, Case{"\"a b\",c", 2, "c"}, Case{"\"a b\",c", 5, "-"},
                        Case{"  ,,x", 1, "x"}, Case{"x y", 0, "-"}, Case{"", 1, "-"}})
    EXPECT_EQ(NthListItem(c.text, c.n, "-"), c.item) << c.text << " #" << c.n;

  // The third string starts as "kept" to show whether a call writes it. Text without a bar goes to
  // the second field, not the first.
  std::string first, second, third = "kept";
  SplitBarFields("abc", first, second, third);
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, "abc");
  EXPECT_EQ(third, "kept");
  SplitBarFields("a|b", first, second, third);
  EXPECT_EQ(first, "a");
  EXPECT_EQ(second, "b");
  EXPECT_EQ(third, "kept");
  // Only the first two bars divide; later ones stay in the third field.
  SplitBarFields("a|b|c|d", first, second, third);
  EXPECT_EQ(first, "a");
  EXPECT_EQ(second, "b");
  EXPECT_EQ(third, "c|d");
  // The strings still hold "a", "b" and "c|d" here, so the empty sum shows that all three were
  // overwritten.
  SplitBarFields("||", first, second, third);
  EXPECT_EQ(first + second + third, "");
}

TEST(SharedRoutinesText, NumbersAndWildcards) {
  EXPECT_EQ(FormatThousands(1234567), "1,234,567");
  EXPECT_EQ(FormatThousands(999), "999");
  EXPECT_EQ(FormatThousands(1000), "1,000");
  EXPECT_EQ(FormatThousands(0), "0");
  EXPECT_EQ(FormatThousands(-1234), "-1,234");
  // The smallest 32-bit value has no positive counterpart in 32 bits, so a plain negation before
  // grouping would overflow.
  EXPECT_EQ(FormatThousands(INT32_MIN), "-2,147,483,648");

  // Blanks go from everywhere, not just the ends, before the conversion.
  EXPECT_EQ(StrToIntNoBlanks(" 1 2 3 "), 123);
  EXPECT_EQ(StrToIntNoBlanks("-4 5"), -45);
  EXPECT_EQ(StrToIntNoBlanks("abc"), 0);
  EXPECT_EQ(StrToIntNoBlanks(""), 0);
  // A value beyond 32 bits gives 0 just like text that is no number, so the result alone cannot
  // tell a failure from a real zero.
  EXPECT_EQ(StrToIntNoBlanks("99999999999"), 0);

  EXPECT_TRUE(HasWildcard("*.bmp"));
  EXPECT_TRUE(HasWildcard("a?"));
  EXPECT_FALSE(HasWildcard("/a/b.bmp"));
}

TEST(SharedRoutinesText, IOErrorTexts) {
  EXPECT_EQ(IOErrorText(7), "Unknown Error #7");
  // Host errors without a code of their own show the system's text, never an "Unknown Error".
  for (int error : {EXDEV, ENOTEMPTY, EOVERFLOW}) {
    // An errno without its own code is shifted by kHostErrorBase, which lets IOErrorText recognise
    // it and recover the system's text.
    const int32_t code = IOErrorCodeFromErrno(error);
    EXPECT_EQ(code, kHostErrorBase + error);
    EXPECT_EQ(IOErrorText(code), std::strerror(error));
  }
  EXPECT_EQ(IOErrorText(IOErrorCodeFromErrno(ENOENT)), "File not found!");
  EXPECT_EQ(IOErrorText(0), "");
  EXPECT_EQ(IOErrorText(152), "The drive is empty! Please insert~a diskette and try again.");
  EXPECT_EQ(IOErrorText(2), "File not found!");
  EXPECT_EQ(IOErrorText(150), IOErrorText(19));
  EXPECT_EQ(IOErrorText(112), IOErrorText(101));
  // Line separators differ between these texts ("~", CR LF, lone CR) and are compared exactly, so
  // unifying them would fail here.
  EXPECT_EQ(IOErrorText(5),
            "Access denied! The file is set to Read Only, is currently in use by another\r\n"
            "application or the disk has been write protected.");
  EXPECT_EQ(IOErrorText(10001),
            "Unable to create temporary file! Check\rdirectory settings under Preferences in\rthe Options menu.");
  EXPECT_EQ(IOErrorCodeFromErrno(ENOENT), 2);
  EXPECT_EQ(IOErrorCodeFromErrno(EACCES), 5);
  EXPECT_EQ(IOErrorCodeFromErrno(ENOSPC), 112);
}

TEST(SharedRoutinesFolders, DirExistsAndMakeDirectoryPath) {
  TTempDir temp;
  EXPECT_TRUE(DirExists("/"));
  EXPECT_TRUE(DriveExists('/'));
  EXPECT_FALSE(DirExists(""));
  EXPECT_TRUE(DirExists(temp.Path()));
  EXPECT_TRUE(DirExists(temp.Path() + "/"));
  EXPECT_TRUE(DirExists(temp.Path() + "/*.bmp"));
  WriteFile(temp / "file", "x");
  EXPECT_FALSE(DirExists(temp / "file"));
  EXPECT_TRUE(FileExistsAny(temp / "file"));
  // The link's target does not exist, yet the name is taken. A check that follows links would
  // report it free.
  ASSERT_EQ(symlink("/nonexistent/target", (temp / "dangling").c_str()), 0);
  EXPECT_TRUE(FileExistsAny(temp / "dangling"));
  EXPECT_FALSE(FileExistsAny(temp / "missing"));

  int32_t error = 0;
  // The code is passed in as well as out and must be 0 for any work to be done. All three missing
  // levels are made, and the trailing slash does no harm.
  MakeDirectoryPath(temp / "a/b/c/", error);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(DirExists(temp / "a/b/c"));

  // A file in the way stops the climb down; the levels below are not attempted.
  error = 0;
  MakeDirectoryPath(temp / "file/sub/deeper", error);
  EXPECT_EQ(error, 3);
  EXPECT_FALSE(DirExists(temp / "file/sub"));

  // A code already set stops at once.
  error = 5;
  MakeDirectoryPath(temp / "never", error);
  EXPECT_FALSE(DirExists(temp / "never"));
}

TEST(SharedRoutinesWorkFiles, NumbersSkipEveryTakenName) {
  TTempDir temp;
  for (int i = 1; i <= 3; ++i) WriteFile(temp / WorkFileName(i, "bmp"), "x");
  std::string path;
  ASSERT_TRUE(CreateUniqueFile(temp.Path(), "bmp", path));
  EXPECT_EQ(path, temp / "00000004.bmp");
  struct stat st {};
  // lstat does not follow links, so a link in place of the new file would fail the regular-file
  // check.
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A folder of the next name counts as taken too.
  ASSERT_EQ(mkdir((temp / "00000005.bmp").c_str(), 0700), 0);
  ASSERT_TRUE(CreateUniqueFile(temp.Path(), "bmp", path));
  EXPECT_EQ(path, temp / "00000006.bmp");

  EXPECT_EQ(WorkFileName(99991, "bmp"), "00099991.bmp");
  EXPECT_EQ(WorkFileName(123456789, "tmp"), "123456789.tmp");
  // The start number itself is not tried: 99990 gives 99991. The second call, with the same start,
  // finds that taken and gives 99992.
  ASSERT_TRUE(CreateUniqueFileFrom(temp.Path(), "bmp", path, 99990));
  EXPECT_EQ(path, temp / "00099991.bmp");
  ASSERT_TRUE(CreateUniqueFileFrom(temp.Path(), "bmp", path, 99990));
  EXPECT_EQ(path, temp / "00099992.bmp");

  // The counter goes in as the last number used and comes out as the one created. From 3 it passes
  // 4, the folder 5 and 6, all taken, and stops at 7.
  int32_t counter = 3;
  ASSERT_TRUE(NextUniqueFile(temp.Path(), "bmp", path, counter));
  EXPECT_EQ(path, temp / "00000007.bmp");
  EXPECT_EQ(counter, 7);
}

TEST(SharedRoutinesWorkFiles, PlantedLinksAreNeverFollowed) {
  TTempDir temp;
  TTempDir elsewhere;
  std::string victim = elsewhere / "victim";
  WriteFile(victim, "precious");
  std::string missing = elsewhere / "would-be-made";
  // One link leads to an existing file, the other to a missing one. Opening through the first
  // could overwrite the victim, and through the second could create a file outside the folder.
  ASSERT_EQ(symlink(victim.c_str(), (temp / "00000001.bmp").c_str()), 0);
  ASSERT_EQ(symlink(missing.c_str(), (temp / "00000002.bmp").c_str()), 0);

  std::string path;
  ASSERT_TRUE(CreateUniqueFile(temp.Path(), "bmp", path));
  EXPECT_EQ(path, temp / "00000003.bmp");
  std::ifstream in(victim);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "precious");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(SharedRoutinesWorkFiles, FallsBackToThePrivateWorkFolder) {
  TTempDir temp;
  WriteFile(temp / "file", "x");
  std::string blocked = temp / "file/sub";  // cannot be made: a file is in the way

  std::string path;
  ASSERT_TRUE(CreateUniqueFile(blocked, "bmp", path));
  std::string work = PrivateWorkDir();
  ASSERT_FALSE(work.empty());
  EXPECT_EQ(ExtractDir(path), work);
  // Twelve characters are the eight digits plus ".bmp".
  EXPECT_EQ(path.substr(path.size() - 12), "00000001.bmp");
  struct stat st {};
  ASSERT_EQ(lstat(work.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Counting from a start number goes on from where the first attempt stopped.
  ASSERT_TRUE(CreateUniqueFileFrom(blocked, "bmp", path, 41));
  EXPECT_EQ(path, JoinPath(work, "00000042.bmp"));

  // The plain counter has no fallback: the failure reaches the caller.
  int32_t counter = 0;
  // FAIL covers the case where the call returns normally; an exception of another type would
  // escape the handler and fail the test as well.
  try {
    NextUniqueFile(blocked, "bmp", path, counter);
    FAIL() << "no exception";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 3);
    EXPECT_EQ(e.Message(), IOErrorText(3));
  }
}

TEST(SharedRoutinesWorkFiles, APrivateWorkFolderThatIsALinkIsRefused) {
  TTempDir temp;
  TTempDir target;
  // The link leads to a real folder, so the refusal is due to the link itself.
  ASSERT_EQ(symlink(target.Path().c_str(), (temp / "work").c_str()), 0);
  {
    testing_tools::TScopedEnv work("BRM_WORK_DIR", std::string(temp / "work"));
    EXPECT_EQ(PrivateWorkDir(), "");
  }
  testing_tools::TScopedEnv work("BRM_WORK_DIR", std::string(temp / "own"));
  EXPECT_EQ(PrivateWorkDir(), temp / "own");
}

TEST(SharedRoutinesReports, ExceptionsBecomeAlertTexts) {
  TPromptRecorder recorder;
  // For an I/O exception the text comes from the code, 2, and not from the message "ignored".
  ShowExceptionMessage(EInOutError("ignored", 2));
  ShowExceptionMessage(EOutOfMemory());
  ShowExceptionMessage(EInvalidPointer());
  ShowExceptionMessage(Exception("Invalid image"));
  ShowExceptionMessage(Exception(""));  // nothing to show
  ShowIOError(7);
  // Six calls leave five records because the empty message shows nothing, so the ShowIOError text
  // is at index 4. The assertion guards the indexing below.
  ASSERT_EQ(recorder.Records.size(), 5u);
  for (const auto& r : recorder.Records) {
    EXPECT_EQ(r.Kind, TPromptKind::Alert);
    EXPECT_EQ(r.Caption, AppTitle);
  }
  EXPECT_EQ(recorder.Records[0].Text, "File not found!");
  EXPECT_EQ(recorder.Records[1].Text,
            "There is not enough memory to complete\rthe requested operation! Try closing\r"
            "unused applications or reconfiguring\rWindows to free additional memory.");
  EXPECT_EQ(recorder.Records[2].Text,
            "Unable to release allocated memory! Memory\rmay have been corrupted by another application.");
  EXPECT_EQ(recorder.Records[3].Text, "Invalid image");
  EXPECT_EQ(recorder.Records[4].Text, "Unknown Error #7");
}

TEST(SharedRoutinesReports, AppTitleIsTheProgramName) { EXPECT_EQ(AppTitle, "Brm_shared_tests"); }

TEST(SharedRoutinesEvents, WaitTicksProcessesEventsAtLeastOnce) {
  bool ran = false;
  // A zero timer fires only when events are processed, so a wait of 0 ticks that returned at once
  // would leave the flag false.
  QTimer::singleShot(0, [&] { ran = true; });
  WaitTicks(0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(ScreenColorCount(), 16777216);  // the offscreen screen has 32 bits a pixel
}

}  // namespace
}  // namespace brm
