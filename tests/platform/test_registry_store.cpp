/*
 * These tests drive a store of registry-like keys and values, held in one text file, through its
 * public calls. Most point a store at a path in a temporary folder, create or open keys below
 * HKEY_CURRENT_USER, and pass the resulting handles to the value and enumeration calls. Results
 * are judged by the error code returned, and where persistence matters a second store is pointed
 * at the same file to see what was really written. Two other tests start from the outside instead:
 * one from a hand-written damaged file, one from the environment variable that names the default
 * location.
 */
#include "platform/registry_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/sandbox.h"
#include "common/test_util.h"

namespace brm {
namespace {

using test::TTempDir;

TEST(RegistryStore, NamesAreFoundWithoutRegardToCaseAndKeepTheirCase) {
  TTempDir temp;
  TRegistryStore store;
  store.SetLocation(temp / "registry");
  HKEY key = 0;
  // The store starts out empty, so this one call has to make all three levels of the path; the
  // lookup of "software" further down relies on the upper ones being real keys.
  ASSERT_EQ(store.CreateKey(HKEY_CURRENT_USER, "Software\\Morrowvane\\Brightmere4", key), ERROR_SUCCESS);
  ASSERT_EQ(store.SetString(key, "ImageDir", "/home/x"), ERROR_SUCCESS);
  ASSERT_EQ(store.CloseKey(key), ERROR_SUCCESS);

  HKEY again = 0;
  ASSERT_EQ(store.OpenKey(HKEY_CURRENT_USER, "SOFTWARE\\morrowvane\\BRIGHTMERE4", TRegAccess::Read, again),
            ERROR_SUCCESS);
  TRegValueType type = REG_NONE;
  std::vector<uint8_t> data;
  ASSERT_EQ(store.QueryValue(again, "imagedir", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // SetString stores the terminating zero as part of the data: seven characters plus the zero make
  // 8 bytes. The length is passed explicitly because a std::string built from the literal alone
  // would stop before that zero.
  EXPECT_EQ(std::string(data.begin(), data.end()), std::string("/home/x\0", 8));
  std::vector<std::string> names;
  store.EnumValues(again, names);
  EXPECT_EQ(names, std::vector<std::string>{"ImageDir"});
  HKEY software = 0;
  ASSERT_EQ(store.OpenKey(HKEY_CURRENT_USER, "software", TRegAccess::Read, software), ERROR_SUCCESS);
  // The vector still holds "ImageDir" from the value listing, so the exact comparison also shows
  // that an enumeration replaces its output instead of appending to it. Only direct children are
  // listed, not Brightmere4 one level further down.
  store.EnumKeys(software, names);
  EXPECT_EQ(names, std::vector<std::string>{"Morrowvane"});
  // Both outputs may be null when only the existence of a value is asked about.
  EXPECT_EQ(store.QueryValue(again, "Missing", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  HKEY none = 0;
  EXPECT_EQ(store.OpenKey(HKEY_CURRENT_USER, "Software\\Nobody", TRegAccess::Read, none), ERROR_FILE_NOT_FOUND);
  store.CloseKey(again);
  store.CloseKey(software);
}

// The first store lives in an inner block and is never flushed explicitly, so what the second
// store reads must have been written by the time the first one was destroyed.
TEST(RegistryStore, EveryKindOfValueSurvivesTheFile) {
  TTempDir temp;
  // The test makes neither config nor config/sub; the store has to create both folders before it
  // can write.
  const std::string file = temp / "config/sub/registry";
  // Control characters are stored as hexadecimal escapes: 0x1B and 0x1F need the letters b and f.
  const std::string awkward = "quote \" back \\ tab\t line\r\n \x01 \x1B\x1F\x7F caf\xC3\xA9 [x] =";
  const std::vector<uint8_t> bytes = {0, 1, 2, 0xFF, 0x80, 0};
  {
    TRegistryStore store;
    store.SetLocation(file);
    HKEY key = 0;
    ASSERT_EQ(store.CreateKey(HKEY_CURRENT_USER, "Software\\Morrowvane\\Test", key), ERROR_SUCCESS);
    store.SetString(key, "Text", awkward);
    store.SetString(key, "Path", "%HOME%/x", REG_EXPAND_SZ);
    store.SetInteger(key, "Number", 0xDEADBEEF);
    store.SetBinary(key, "Bytes", bytes);
    store.SetBinary(key, "Empty", {});
    store.SetValue(key, "", REG_NONE, {7});                // the key's default value, an odd kind
    store.SetValue(key, "Ragged", REG_SZ, {'a', 0, 'b'});  // text with an inner NUL and no end NUL
    HKEY empty = 0;
    ASSERT_EQ(store.CreateKey(key, "Empty key", empty), ERROR_SUCCESS);
    store.CloseKey(empty);
    store.CloseKey(key);
  }
  // Written atomically: the folder is private, the file whole, no partial file left over.
  struct stat st {};
  ASSERT_EQ(stat((temp / "config").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  size_t entries = 0;
  for (auto& e : std::filesystem::directory_iterator(temp / "config/sub")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);

  TRegistryStore store;
  store.SetLocation(file);
  HKEY key = 0;
  ASSERT_EQ(store.OpenKey(HKEY_CURRENT_USER, "Software\\Morrowvane\\Test", TRegAccess::Read, key), ERROR_SUCCESS);
  struct Expect {
    const char* name;
    TRegValueType type;
    std::vector<uint8_t> data;
  };
  // SetString appended a zero to this text, so the expected bytes need it too, as does the path
  // below. "Ragged" went in through SetValue, which keeps the bytes as given, and therefore comes
  // back without one.
  std::vector<uint8_t> text(awkward.begin(), awkward.end());
  text.push_back(0);
  std::vector<uint8_t> path = {'%', 'H', 'O', 'M', 'E', '%', '/', 'x', 0};
  // The integer is kept as four bytes with the lowest first: 0xDEADBEEF reads back as EF BE AD DE.
  // "Empty" must still be found, with its kind and no bytes, rather than be treated as missing.
  for (const Expect& e :
       {Expect{"Text", REG_SZ, text}, Expect{"Path", REG_EXPAND_SZ, path},
        Expect{"Number", REG_DWORD, {0xEF, 0xBE, 0xAD, 0xDE}}, Expect{"Bytes", REG_BINARY, bytes},
        Expect{"Empty", REG_BINARY, {}}, Expect{"", REG_NONE, {7}}, Expect{"Ragged", REG_SZ, {'a', 0, 'b'}}}) {
    TRegValueType type = REG_NONE;
    std::vector<uint8_t> data;
    ASSERT_EQ(store.QueryValue(key, e.name, &type, &data), ERROR_SUCCESS) << e.name;
    EXPECT_EQ(type, e.type) << e.name;
    EXPECT_EQ(data, e.data) << e.name;
  }
  HKEY empty = 0;
  // A key without values or subkeys needs its own trace in the file, or it would vanish on reload.
  EXPECT_EQ(store.OpenKey(key, "EMPTY KEY", TRegAccess::Read, empty), ERROR_SUCCESS);
  store.CloseKey(empty);
  store.CloseKey(key);
}

TEST(RegistryStore, ReadOnlyKeysOpenForReadingOnly) {
  TTempDir temp;
  TRegistryStore store;
  store.SetLocation(temp / "registry");
  HKEY key = 0;
  ASSERT_EQ(store.CreateKey(HKEY_CURRENT_USER, "Software\\Locked\\Inner", key), ERROR_SUCCESS);
  store.SetString(key, "Value", "1");
  store.CloseKey(key);
  // The mark is set on the parent only, while the checks below open Inner, so they show that it
  // governs the keys beneath it as well.
  ASSERT_EQ(store.SetKeyReadOnly(HKEY_CURRENT_USER, "Software\\Locked", true), ERROR_SUCCESS);
  // The first store is still alive when the second one loads the file, so the write cannot be left
  // to its destruction.
  ASSERT_TRUE(store.Flush());

  TRegistryStore reloaded;
  reloaded.SetLocation(temp / "registry");
  HKEY full = 0, read = 0, made = 0;
  EXPECT_EQ(reloaded.OpenKey(HKEY_CURRENT_USER, "Software\\Locked\\Inner", TRegAccess::Full, full),
            ERROR_ACCESS_DENIED);
  ASSERT_EQ(reloaded.OpenKey(HKEY_CURRENT_USER, "Software\\Locked\\Inner", TRegAccess::Read, read), ERROR_SUCCESS);
  EXPECT_EQ(reloaded.QueryValue(read, "value", nullptr, nullptr), ERROR_SUCCESS);
  // Refused calls leave nothing to clean up: only the handle opened for reading is closed at the
  // end.
  EXPECT_EQ(reloaded.SetString(read, "Value", "2"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(reloaded.CreateKey(HKEY_CURRENT_USER, "Software\\Locked\\New", made), ERROR_ACCESS_DENIED);
  EXPECT_EQ(reloaded.DeleteKey(HKEY_CURRENT_USER, "Software\\Locked"), ERROR_ACCESS_DENIED);
  reloaded.CloseKey(read);
}

TEST(RegistryStore, HandlesOfDeletedKeysAndBadHandlesFail) {
  TTempDir temp;
  TRegistryStore store;
  store.SetLocation(temp / "registry");
  HKEY key = 0, child = 0;
  ASSERT_EQ(store.CreateKey(HKEY_CURRENT_USER, "A\\B", key), ERROR_SUCCESS);
  ASSERT_EQ(store.CreateKey(key, "C", child), ERROR_SUCCESS);
  // Deleting A takes its whole subtree along, so the handles to A\B and A\B\C both outlive their
  // keys. Using either gives ERROR_KEY_DELETED, which is distinct from the error for a number that
  // is no open handle.
  ASSERT_EQ(store.DeleteKey(HKEY_CURRENT_USER, "a"), ERROR_SUCCESS);
  EXPECT_EQ(store.SetInteger(key, "x", 1), ERROR_KEY_DELETED);
  EXPECT_EQ(store.QueryValue(child, "x", nullptr, nullptr), ERROR_KEY_DELETED);
  // A handle to a deleted key is still open and must be closed like any other; only the second
  // close finds it invalid.
  EXPECT_EQ(store.CloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(store.CloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(store.QueryValue(HKEY(12345), "x", nullptr, nullptr), ERROR_INVALID_HANDLE);
  HKEY bad = 0;
  // Names hold no control character: the last below space and DEL are refused, space is not.
  for (const char* name : {"With\ncontrol", "Unit\x1Fseparator", "Del\x7F"})
    EXPECT_EQ(store.CreateKey(HKEY_CURRENT_USER, name, bad), ERROR_INVALID_PARAMETER) << name;
  EXPECT_EQ(store.CreateKey(HKEY_CURRENT_USER, "With space", bad), ERROR_SUCCESS);
  store.CloseKey(bad);
  store.CloseKey(child);
}

TEST(RegistryStore, DamagedFilesGiveWhatCanBeRead) {
  TTempDir temp;
  // Each bad line must be dropped alone, without ending the load. "xyz" and "0g" are not
  // hexadecimal numbers, and the last header lacks its bracket. The line for "Lost" is well
  // formed, but its section names no known root; if it were credited to the section before, it
  // would show up beside "Kept".
  test::WriteFile(temp / "registry",
                  "Brightmere settings 1\n"
                  "[HKEY_CURRENT_USER\\Software\\Good]\n"
                  "\"Kept\"=dword:0000001f\n"
                  "\"Broken\"=dword:xyz\n"
                  "\"Unterminated=\"abc\n"
                  "garbage line\n"
                  "\"Bytes\"=hex:0g\n"
                  "[NOT_A_ROOT\\x]\n"
                  "\"Lost\"=\"v\"\n"
                  "[HKEY_CURRENT_USER\\Software\\Good\n");
  TRegistryStore store;
  store.SetLocation(temp / "registry");
  HKEY key = 0;
  ASSERT_EQ(store.OpenKey(HKEY_CURRENT_USER, "Software\\Good", TRegAccess::Read, key), ERROR_SUCCESS);
  std::vector<std::string> names;
  store.EnumValues(key, names);
  EXPECT_EQ(names, std::vector<std::string>{"Kept"});
  store.CloseKey(key);

  // The section here is valid, but the first line is not the expected heading, so nothing in the
  // file is taken and X is not found.
  test::WriteFile(temp / "other", "not a settings file\n[HKEY_CURRENT_USER\\X]\n");
  store.SetLocation(temp / "other");
  EXPECT_EQ(store.OpenKey(HKEY_CURRENT_USER, "X", TRegAccess::Read, key), ERROR_FILE_NOT_FOUND);
}

TEST(RegistryStore, LocationComesFromTheEnvironment) {
  testing_tools::TScopedEnv location("BRM_REGISTRY_FILE", std::string("/tmp/elsewhere/registry"));
  EXPECT_EQ(TRegistryStore::DefaultLocation(), "/tmp/elsewhere/registry");
  // No SetLocation call follows, so the store must take up the default path by itself.
  TRegistryStore store;
  EXPECT_EQ(store.Location(), "/tmp/elsewhere/registry");
}

// A value is deleted by its name without regard to case, only through a key opened with full
// access and not marked read-only, and the deletion reaches the file.
TEST(RegistryStore, DeletingAValueNeedsFullAccessAndReachesTheFile) {
  TTempDir temp;
  const std::string file = temp / "registry";
  {
    TRegistryStore store;
    store.SetLocation(file);
    HKEY key = 0;
    ASSERT_EQ(store.CreateKey(HKEY_CURRENT_USER, "Software\\Morrowvane\\Del", key), ERROR_SUCCESS);
    // Each value has one role: "Gone" is deleted, "Kept" is never touched, and "Guarded" is the
    // target once the key has become read-only.
    store.SetInteger(key, "Gone", 1);
    store.SetInteger(key, "Kept", 2);
    store.SetInteger(key, "Guarded", 3);
    store.CloseKey(key);
    HKEY read = 0;
    ASSERT_EQ(store.OpenKey(HKEY_CURRENT_USER, "Software\\Morrowvane\\Del", TRegAccess::Read, read), ERROR_SUCCESS);
    // The key itself is still writable at this point; the refusal comes from the access this
    // handle was opened with.
    EXPECT_EQ(store.DeleteValue(read, "Gone"), ERROR_ACCESS_DENIED);
    store.CloseKey(read);
    HKEY full = 0;
    ASSERT_EQ(store.OpenKey(HKEY_CURRENT_USER, "Software\\Morrowvane\\Del", TRegAccess::Full, full), ERROR_SUCCESS);
    EXPECT_EQ(store.DeleteValue(full, "GONE"), ERROR_SUCCESS);
    // The deletion just above used another spelling, so a failure here proves that it removed this
    // very value, and that deleting twice is reported rather than ignored.
    EXPECT_EQ(store.DeleteValue(full, "Gone"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(store.QueryValue(full, "Gone", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    // Once the key is marked read-only, even a handle opened with full access deletes nothing,
    // and full access is refused from then on.
    ASSERT_EQ(store.SetKeyReadOnly(HKEY_CURRENT_USER, "Software\\Morrowvane\\Del", true), ERROR_SUCCESS);
    EXPECT_EQ(store.DeleteValue(full, "Guarded"), ERROR_ACCESS_DENIED);
    store.CloseKey(full);
    HKEY guarded = 0;
    EXPECT_EQ(store.OpenKey(HKEY_CURRENT_USER, "Software\\Morrowvane\\Del", TRegAccess::Full, guarded),
              ERROR_ACCESS_DENIED);
  }
  TRegistryStore again;
  again.SetLocation(file);
  HKEY key = 0;
  // Read access is the only kind that can succeed here, as the key was marked read-only before the
  // first store went away.
  ASSERT_EQ(again.OpenKey(HKEY_CURRENT_USER, "Software\\Morrowvane\\Del", TRegAccess::Read, key), ERROR_SUCCESS);
  std::vector<std::string> names;
  again.EnumValues(key, names);
  // Sorting keeps the check independent of the order in which the store lists its values.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Guarded", "Kept"}));
  again.CloseKey(key);
}

}  // namespace
}  // namespace brm
