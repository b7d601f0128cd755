#include "platform/file_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/sandbox.h"
#include "common/test_util.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

using test::TTempDir;
using test::WriteFile;

// Every missing level is made, outermost first; a name taken by a file stops the climb with
// code 3 and leaves the levels below it unmade; a code already set makes nothing.
TEST(FilePathsMakeDirectoryPath, MakesEveryMissingLevelOrStopsAtTheFirstFailure) {
  struct Case {
    const char* what;
    const char* path;
    int32_t errorBefore;
    int32_t errorAfter;
    const char* made;    // a folder that must exist afterwards ("" for none)
    const char* absent;  // a folder that must not exist afterwards ("" for none)
  };
  const Case cases[] = {
      {"one level", "one", 0, 0, "one", ""},
      {"three levels", "a/b/c", 0, 0, "a/b/c", ""},
      {"three levels and a slash", "d/e/f/", 0, 0, "d/e/f", ""},
      {"under an existing folder", "kept/g/h", 0, 0, "kept/g/h", ""},
      {"the folder exists already", "kept", 0, 0, "kept", ""},
      {"a file in the way at the top", "file/x/y", 0, 3, "", "file/x"},
      {"a file in the way below", "kept/file/z", 0, 3, "", "kept/file/z"},
      {"a file of the very name", "kept/file", 0, 3, "", ""},
      {"a code already set", "never/deeper", 5, 5, "", "never"},
  };
  for (const Case& c : cases) {
    TTempDir temp;
    ASSERT_EQ(mkdir((temp / "kept").c_str(), 0755), 0);
    WriteFile(temp / "file", "x");
    WriteFile(temp / "kept/file", "x");
    int32_t error = c.errorBefore;
    MakeDirectoryPath(temp / c.path, error);
    EXPECT_EQ(error, c.errorAfter) << c.what;
    if (*c.made) {
      EXPECT_TRUE(DirExists(temp / c.made)) << c.what;
    }
    if (*c.absent) {
      EXPECT_FALSE(FileExistsAny(temp / c.absent)) << c.what;
    }
  }
}

// The levels made take the mode asked for (less the process mask), the outer ones included.
TEST(FilePathsMakeDirectoryPath, EveryLevelMadeTakesTheModeAskedFor) {
  TTempDir temp;
  const mode_t mask = umask(022);
  int32_t error = 0;
  MakeDirectoryPath(temp / "p/q", error, 0700);
  umask(mask);
  EXPECT_EQ(error, 0);
  for (const char* level : {"p", "p/q"}) {
    struct stat st {};
    ASSERT_EQ(stat((temp / level).c_str(), &st), 0) << level;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << level;
  }
}

// A host error reaches the user as the file-error text that names the same condition: the errno
// values map onto the operating system's file error codes of that table.
TEST(FilePathsErrorCodes, HostErrorsShowTheTextOfTheirCondition) {
  struct Case {
    int error;
    int32_t code;
    const char* text;  // the start of the text shown
  } cases[] = {
      {ENOENT, 2, "File not found!"},
      {ENOTDIR, 3, "Invalid filename or directory!"},
      {ENAMETOOLONG, 3, "Invalid filename or directory!"},
      {EMFILE, 4, "Too many files open!"},
      {ENFILE, 4, "Too many files open!"},
      {EACCES, 5, "Access denied!"},
      {EPERM, 5, "Access denied!"},
      {EBADF, 6, "Invalid file handle!"},
      {ENOMEM, 8, "Not enough memory!"},
      {ENODEV, 15, "Invalid drive!"},
      {ENXIO, 15, "Invalid drive!"},
      {EROFS, 19, "Disk is write protected!"},
      {EIO, 30, "The disk that you are currently trying to use contains an error."},
      {EBUSY, 32, "File is currently being used by the system."},
      {ENOSPC, 112, "The disk is full!"},
      {EDQUOT, 112, "The disk is full!"},
      {EEXIST, 80, "Unknown Error #80"},  // the system's "file exists", which the table has no text for
  };
  for (const Case& c : cases) {
    const int32_t code = IOErrorCodeFromErrno(c.error);
    EXPECT_EQ(code, c.code) << std::strerror(c.error);
    EXPECT_EQ(IOErrorText(code).rfind(c.text, 0), 0u) << std::strerror(c.error) << ": " << IOErrorText(code);
  }
  // An errno with no code of the table carries itself, shown as the system's own text.
  EXPECT_EQ(IOErrorCodeFromErrno(EXDEV), kHostErrorBase + EXDEV);
  EXPECT_EQ(IOErrorText(IOErrorCodeFromErrno(EXDEV)), std::strerror(EXDEV));
}

// When neither the folder asked for nor the private work folder can take a work file, the
// editor's own code for a work file that cannot be made reaches the caller, with its text.
TEST(FilePathsWorkFiles, NoPrivateFolderEitherRaisesTheWorkFileCode) {
  TTempDir temp;
  WriteFile(temp / "file", "x");
  const std::string blocked = temp / "file/sub";  // a file is in the way of both folders
  testing_tools::TScopedEnv work("BRM_WORK_DIR", std::string(temp / "file/work"));
  for (bool from : {false, true}) {
    std::string path;
    try {
      if (from)
        CreateUniqueFileFrom(blocked, "bmp", path, 41);
      else
        CreateUniqueFile(blocked, "bmp", path);
      ADD_FAILURE() << "no exception, from " << from;
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, 10001) << from;
      EXPECT_EQ(e.Message(),
                "Unable to create temporary file! Check\rdirectory settings under Preferences in\rthe Options menu.")
          << from;
    }
  }
}

}  // namespace
}  // namespace brm
