/*
 * Checks the parser for numbered texts: a line gives a number, one separator and a text, or a
 * number and a count of lines that follow as a block. Lookups go through Text, which returns the
 * caller's fallback for an unknown number.
 */
#include "codecs/language_file.h"

#include <gtest/gtest.h>

#include "platform/exceptions.h"

namespace brm {
namespace {

TEST(LanguageFile, EntriesAndBlocks) {
  TLanguageFile file;
  file.LoadFromText(
      "10001 Gut\r\n  10002\tAbbrechen mit Tab\n\n10003 \n20001 2\nerste Zeile\nzweite 10005 Zeile\n"
      "10004=Hilfe\n42\n");
  EXPECT_EQ(file.Text(10001, "OK"), "Gut");
  EXPECT_EQ(file.Text(10002, ""), "Abbrechen mit Tab");
  // An entry with an empty text still counts as found, so the fallback is not used.
  EXPECT_EQ(file.Text(10003, "x"), "");
  EXPECT_EQ(file.Text(10004, ""), "Hilfe");  // any one separator character
  EXPECT_TRUE(file.HasEntry(42));
  EXPECT_EQ(file.Text(10005, "none"), "none");  // inside the block, not an entry
  ASSERT_EQ(file.Blocks.count(20001), 1u);
  EXPECT_EQ(file.Blocks[20001], (std::vector<std::string>{"erste Zeile", "zweite 10005 Zeile"}));
  EXPECT_EQ(file.Text(99, "fallback"), "fallback");

  // A block that claims more lines than there are ends with the file.
  file.LoadFromText("20002 1000000\nonly line\n");
  EXPECT_EQ(file.Blocks[20002], std::vector<std::string>{"only line"});
}

TEST(LanguageFile, MalformedFilesRaise) {
  // In turn: no leading number, a later line without one, a count that is no number, a negative
  // count, and a number beyond 32 bits.
  for (const char* text :
       {"OK 10001\n", "10001 a\nnot a number\n", "20001 many\nx\n", "20001 -3\n", "99999999999 x\n"}) {
    TLanguageFile file;
    try {
      file.LoadFromText(text);
      ADD_FAILURE() << "no exception for: " << text;
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, 106) << text;
    }
  }
  TLanguageFile file;
  EXPECT_THROW(file.LoadFromFile("/nonexistent/x.lng"), EInOutError);
}

}  // namespace
}  // namespace brm
