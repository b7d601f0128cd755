/*
 * Checks how leftover files are recognised by name and then deleted from two folders. The first
 * test feeds names straight to the two predicates; the second fills real folders, sweeps them once
 * and looks at what remains. Files that must survive lie beside ones that must go, so too wide a
 * sweep fails too.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "mainwindow/mainwindow_test_env.h"
#include "mainwindow/work_files.h"

namespace brm {
namespace {

using test::TMainWindowEnv;

TEST(WorkFiles, OnlyNumberedWorkFilesMatch) {
  struct Case {
    const char* name;
    bool swept;
  };
  // Swept names have at least eight digits, the first three zero, and end in bmp, wav or avi in
  // either case: 00012345.bmp passes, 0001234.bmp is a digit short, 12345678.BMP lacks the zeros.
  const Case cases[] = {
      {"00000012.BMP", true},     {"00012345.bmp", true},  {"00000001.wav", true},  {"00000001.AvI", true},
      {"000123456789.bmp", true}, {"0001234.bmp", false},  {"00012.bmp", false},    {"12345678.BMP", false},
      {"000 holiday.bmp", false}, {"000abcde.bmp", false}, {"00000012.png", false}, {"00000012.bmp.txt", false},
      {"00000012", false},        {".bmp", false},         {"00000012.$$$", false}, {"0000001x.bmp", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsOldWorkFileName(c.name), c.swept) << c.name;
  EXPECT_TRUE(IsPlayerCopyName("album.exe"));
  EXPECT_TRUE(IsPlayerCopyName("Saver.EXE"));
  EXPECT_FALSE(IsPlayerCopyName(".exe"));
  EXPECT_FALSE(IsPlayerCopyName("readme.txt"));
}

TEST(WorkFiles, TheSweepDeletesOnlyWhatMatchesAndSparesWhatItIsTold) {
  TMainWindowEnv env;
  const std::string temp = env / "temp", viewers = env / "viewers", outside = env / "outside";
  for (const auto& d : {temp, viewers, outside}) std::filesystem::create_directories(d);
  for (const char* name :
       {"00000012.BMP", "12345678.BMP", "000 holiday.bmp", "00099991.bmp", "00000003.wav", "notes.exe"})
    TMainWindowEnv::Touch(temp + "/" + name);
  for (const char* name : {"album.exe", "Other.EXE", "keep.txt"}) TMainWindowEnv::Touch(viewers + "/" + name);
  // The name fits a player copy, but it is a directory; being empty, it could be removed by a
  // plain remove call.
  std::filesystem::create_directory(viewers + "/folder.exe");
  // A link with a work file's name is not followed: what it points at stays.
  TMainWindowEnv::Touch(outside + "/precious.bmp");
  ASSERT_EQ(symlink((outside + "/precious.bmp").c_str(), (temp + "/00000077.bmp").c_str()), 0);

  // By its name 00099991.bmp would go; only its full path in the third argument spares it.
  DeleteOldWorkFiles(temp, viewers, {temp + "/00099991.bmp"});
  const auto exists = [](const std::string& p) { return std::filesystem::exists(std::filesystem::symlink_status(p)); };
  EXPECT_FALSE(exists(temp + "/00000012.BMP"));
  EXPECT_FALSE(exists(temp + "/00000003.wav"));
  EXPECT_TRUE(exists(temp + "/12345678.BMP"));
  EXPECT_TRUE(exists(temp + "/000 holiday.bmp"));
  EXPECT_TRUE(exists(temp + "/00099991.bmp"));
  EXPECT_TRUE(exists(temp + "/notes.exe"));  // player copies are swept from the viewers folder only
  EXPECT_FALSE(exists(viewers + "/album.exe"));
  EXPECT_FALSE(exists(viewers + "/Other.EXE"));
  EXPECT_TRUE(exists(viewers + "/keep.txt"));
  EXPECT_TRUE(exists(viewers + "/folder.exe"));
  EXPECT_TRUE(exists(outside + "/precious.bmp"));
  // Missing or empty folders are passed over.
  DeleteOldWorkFiles(env / "missing", "", {});
}

}  // namespace
}  // namespace brm
