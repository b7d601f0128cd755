#include "shared/registry.h"

#include <gtest/gtest.h>

#include "common/test_util.h"

namespace brm {
namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRegistryStore::Instance().SetLocation(temp_ / "registry");
    HKEY key = 0;
    ASSERT_EQ(Store().CreateKey(HKEY_CURRENT_USER, "Software\\Morrowvane", key), ERROR_SUCCESS);
    struct Text {
      const char* name;
      const char* value;
    };
    for (const Text& t : {Text{"Hex", "0x1F"}, Text{"HexUpper", "0X1f"}, Text{"Negative", "-5"}, Text{"Word", "abc"},
                          Text{"Bare0x", "0x"}, Text{"BadHex", "0xZZ"}, Text{"Empty", ""}, Text{"Big", "99999999999"}})
      Store().SetString(key, t.name, t.value);
    Store().SetInteger(key, "Binary", 3);
    Store().CloseKey(key);
  }
  // Back to the run's own file while this one's folder still exists: a later write would make
  // the removed folder again.
  void TearDown() override { Store().SetLocation(TRegistryStore::DefaultLocation()); }
  static TRegistryStore& Store() { return TRegistryStore::Instance(); }
  test::TTempDir temp_;
};

TEST_F(RegistryTest, IntegersStoredAsText) {
  TRegIniFile settings("Software\\");
  EXPECT_EQ(settings.BasePath, "Software\\");
  EXPECT_EQ(settings.OpenPath, "Software\\");
  struct Case {
    const char* name;
    int32_t expected;
  };
  for (const Case& c :
       {Case{"Hex", 31}, Case{"HexUpper", 31}, Case{"Negative", -5}, Case{"Word", 77}, Case{"Bare0x", 77},
        Case{"BadHex", 77}, Case{"Empty", 77}, Case{"Big", 77}, Case{"Missing", 77}})
    EXPECT_EQ(settings.ReadIntegerSetting("Morrowvane", c.name, 77), c.expected) << c.name;
  EXPECT_EQ(settings.ReadIntegerSetting("NoSuchSection", "Hex", 12), 12);
  // The open key is the same afterwards.
  EXPECT_EQ(settings.OpenPath, "Software\\");
  EXPECT_FALSE(settings.HasValue("Hex"));
  // A value that is no text cannot be read as one.
  try {
    settings.ReadIntegerSetting("Morrowvane", "Binary", 0);
    FAIL() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), "Invalid data type for 'Binary'");
  }
}

TEST_F(RegistryTest, RelativeAndAbsolutePaths) {
  TRegistry reg;
  EXPECT_EQ(reg.RootHandle, HKEY_CURRENT_USER);
  EXPECT_TRUE(reg.LazyClose);
  ASSERT_TRUE(reg.OpenKeyPath("Software", false));
  EXPECT_EQ(reg.OpenPath, "Software");
  ASSERT_TRUE(reg.OpenKeyPath("Morrowvane", false));  // below the open key
  EXPECT_EQ(reg.OpenPath, "Software\\Morrowvane");
  EXPECT_TRUE(reg.HasValue("hex"));
  EXPECT_EQ(reg.ReadText("Hex"), "0x1F");
  EXPECT_EQ(reg.ValueSize("Hex"), 5);
  EXPECT_EQ(reg.ValueSize("Missing"), -1);
  EXPECT_EQ(reg.ReadText("Empty"), "");
  EXPECT_FALSE(reg.OpenKeyPath("Software", false));   // no Software below Morrowvane
  EXPECT_EQ(reg.OpenPath, "Software\\Morrowvane");    // a failure changes nothing
  ASSERT_TRUE(reg.OpenKeyPath("\\Software", false));  // from the root although a key is open
  EXPECT_EQ(reg.OpenPath, "Software");

  char buffer[2];
  try {
    reg.ReadRaw("Missing", buffer, 2);
    FAIL() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), "Failed to get data for 'Missing'");
  }
  ASSERT_TRUE(reg.OpenKeyPath("Morrowvane", false));
  EXPECT_THROW(reg.ReadRaw("Hex", buffer, 2), ERegistryException);  // does not fit
  uint32_t word = 0;
  EXPECT_EQ(reg.ReadRaw("Binary", &word, 4), rdInteger);
  EXPECT_EQ(word, 3u);

  ASSERT_TRUE(reg.OpenKeyPath("Made\\Here", true));
  EXPECT_EQ(reg.OpenPath, "Software\\Morrowvane\\Made\\Here");
  reg.CloseOpenKey();
  EXPECT_EQ(reg.OpenHandle, 0u);
  EXPECT_EQ(reg.OpenPath, "");
}

// A new root closes the open key and takes the absolute paths; the same root again changes
// nothing, not even the open key.
TEST_F(RegistryTest, AnotherRootClosesTheOpenKeyAndTheSameRootKeepsIt) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyPath("Software\\Morrowvane", false));
  reg.SetRoot(HKEY_CURRENT_USER);
  EXPECT_EQ(reg.OpenPath, "Software\\Morrowvane");
  EXPECT_EQ(reg.ReadText("Hex"), "0x1F");

  reg.SetRoot(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(reg.RootHandle, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(reg.OpenHandle, 0u);
  EXPECT_EQ(reg.OpenPath, "");
  EXPECT_FALSE(reg.OpenKeyPath("\\Software\\Morrowvane", false));  // made below the user's root only
  reg.SetRoot(HKEY_CURRENT_USER);
  EXPECT_TRUE(reg.OpenKeyPath("\\Software\\Morrowvane", false));
}

TEST_F(RegistryTest, KeysTheUserMayOnlyReadOpenForReading) {
  ASSERT_EQ(Store().SetKeyReadOnly(HKEY_CURRENT_USER, "Software\\Morrowvane", true), ERROR_SUCCESS);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyPath("Software\\Morrowvane", false));
  EXPECT_EQ(reg.ReadText("Negative"), "-5");
  HKEY section = reg.OpenSection("\\Software\\Morrowvane");
  EXPECT_NE(section, 0u);
  Store().CloseKey(section);
  EXPECT_FALSE(reg.OpenKeyPath("\\Software\\Morrowvane\\New", true));  // cannot be made
  TRegIniFile settings("Software\\");
  EXPECT_EQ(settings.ReadIntegerSetting("Morrowvane", "Hex", 0), 31);
  Store().SetKeyReadOnly(HKEY_CURRENT_USER, "Software\\Morrowvane", false);
}

}  // namespace
}  // namespace brm
