/*
 * Checks the text form of user filters, a comma-separated line of a name, 25 kernel values and two
 * more numbers. One kernel goes through ParseFilterLine and back through FilterLine, then damaged
 * lines show how far a parse gets. ReadFilterFileLines is run on a missing path, a real file and a
 * folder.
 */
#include "codecs/user_filter_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/test_util.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

// The name, 25 values and two closing numbers make the 28 fields of a whole line; index 12 is the
// grid's centre.
std::string Line(const std::string& name, int centre) {
  std::string line = name;
  for (int i = 0; i < 25; ++i) line += "," + std::to_string(i == 12 ? centre : i % 3);
  return line + ",5,9";
}

TEST(UserFilterFile, EdgeKernelLandsInTheMiddleOfTheGrid) {
  std::vector<std::string> fields(28, "0");
  fields[0] = "Edge";
  // Positions count from 1 with the name first: 14 is fields[13], which lands in Kernel[12], the
  // centre.
  const int edge[] = {8, 9, 10, 13, 14, 15, 18, 19, 20};
  const int values[] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
  for (int i = 0; i < 9; ++i) fields[size_t(edge[i] - 1)] = std::to_string(values[i]);
  fields[27] = "1";
  std::string line = fields[0];
  for (size_t i = 1; i < fields.size(); ++i) line += "," + fields[i];
  TUserFilterValues v;
  ASSERT_TRUE(ParseFilterLine(line, v));
  const std::array<int32_t, 25> expected = {0,  0, 0, 0,  0,  0,  -1, -1, -1, 0, 0, -1, 8,
                                            -1, 0, 0, -1, -1, -1, 0,  0,  0,  0, 0, 0};
  EXPECT_EQ(v.Kernel, expected);
  EXPECT_EQ(FilterLine(v), line);
  // A comma in the name would end it: it is written as a blank.
  v.Name = "Edge,sharp,";
  EXPECT_EQ(FilterLine(v), "Edge sharp " + line.substr(4));
}

TEST(UserFilterFile, AnUnparsableLineFillsWhatItCan) {
  struct TCase {
    std::string line;
    int filled;  // kernel values read before the parse stopped
    bool whole;
  };
  const std::vector<TCase> cases = {
      {"x,1,2,y,4", 2, false},
      {"short,1,2,3", 2, false},            // fewer than 28 fields: the 3 ends no field
      {Line("long", 5) + ",7", 25, false},  // more than 28
      {"", 0, false},
      {Line("whole", 5), 25, true},
  };
  for (const TCase& c : cases) {
    TUserFilterValues v;
    // No case line holds -50, so an entry still at -50 was not written by the parse.
    v.Kernel.fill(-50);
    EXPECT_EQ(ParseFilterLine(c.line, v), c.whole) << c.line;
    for (int i = 0; i < 25; ++i) EXPECT_EQ(v.Kernel[size_t(i)] != -50, i < c.filled) << c.line << " field " << i;
  }
}

TEST(UserFilterFile, LinesEndInCrLfOrLf) {
  test::TTempDir dir;
  const std::string path = dir / "BRM3Filters.brm";
  std::vector<std::string> lines{"untouched"};
  EXPECT_FALSE(ReadFilterFileLines(path, lines));
  EXPECT_EQ(lines, std::vector<std::string>{"untouched"});
  test::WriteFile(path, std::string("a\r\n\r\nb\nc"));
  // The result replaces "untouched", keeps the blank line and includes "c", which has no line end.
  EXPECT_TRUE(ReadFilterFileLines(path, lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "", "b", "c"}));
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_THROW(ReadFilterFileLines(path, lines), EInOutError);
}

}  // namespace
}  // namespace brm
