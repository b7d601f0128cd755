/*
 * Runs TUserFilterList through loading, selecting, editing, adding, deleting and saving, and
 * compares both its public state and the exact bytes of the saved file. Edits go straight into
 * Values and reach a line only through a later Select, WriteBack or SaveFilters, so many checks
 * depend on the order of these calls. EditedFilterIndex names the line that takes the values back,
 * and -1 means none does. The failure cases make the file system refuse the work and expect a
 * prompt and an untouched disk. The last test leaves the list aside and applies parsed values to a
 * small bitmap.
 */
#include "effects/user_filters.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/test_util.h"
#include "platform/alerts.h"
#include "platform/user_paths.h"

namespace brm {
namespace {

using test::TTempDir;
using test::WriteFile;

// Binary mode keeps CR LF pairs as they are on disk. A missing file also gives an empty string, so
// a test that needs the file to be there must check that separately.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The fields after the name: 25 kernel values with a 1 at index 12, the centre of the 5 x 5
// kernel, then two more, the last being the divisor.
const std::string kIdentity = "0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,1";
// Kernel values run 0,1,2,0,1,2 and so on, with only index 12 chosen by the caller: Line("A", 4)
// has 0 to 2 everywhere else and ends in ",5,9". No line end is added.
std::string Line(const std::string& name, int centre) {
  std::string line = name;
  for (int i = 0; i < 25; ++i) line += "," + std::to_string(i == 12 ? centre : i % 3);
  return line + ",5,9";
}

TEST(UserFilters, AddedFilterIsWrittenAtCloseWithCrLf) {
  TTempDir dir;
  const std::string path = dir / "BRM3Filters.brm";
  WriteFile(path, Line("Blur", 4) + "\r\n");
  TUserFilterList list;
  int shown = 0;
  list.OnValuesShown = [&] { ++shown; };
  list.LoadFilters(path);
  list.Add("Sharpen More");
  // The controls show the identity kernel at once.
  EXPECT_EQ(list.Values.Name, "Sharpen More");
  TUserFilterValues identity;
  identity.Name = "Sharpen More";
  identity.Kernel[12] = 1;
  EXPECT_EQ(list.Values, identity);
  EXPECT_EQ(list.ItemIndex(), 1);
  EXPECT_EQ(list.EditedFilterIndex, 1);
  // One call comes from the load, which shows the first line, and one from Add.
  EXPECT_EQ(shown, 2);
  ASSERT_TRUE(list.SaveFilters(path));
  EXPECT_EQ(ReadAll(path), Line("Blur", 4) + "\r\nSharpen More," + kIdentity + "\r\n");
  // Checks kIdentity itself against a spelled-out line, since the other expectations are built
  // from it.
  EXPECT_EQ("Sharpen More,0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,1", "Sharpen More," + kIdentity);
}

TEST(UserFilters, OpenAndCloseUnchangedRewritesTheSameLines) {
  TTempDir dir;
  const std::string path = dir / "BRM3Filters.brm";
  struct TCase {
    std::string text, written;
  };
  // A blank line between filters is kept, a missing final line end is added, and an empty text
  // stays empty rather than gaining a CR LF.
  const std::vector<TCase> cases = {
      {Line("A", 1) + "\r\n\r\n" + Line("B", 2) + "\r\n", Line("A", 1) + "\r\n\r\n" + Line("B", 2) + "\r\n"},
      {Line("A", 1) + "\n" + Line("B", 2), Line("A", 1) + "\r\n" + Line("B", 2) + "\r\n"},  // LF alone read
      {"", ""},
  };
  for (const TCase& c : cases) {
    WriteFile(path, c.text);
    TUserFilterList list;
    list.LoadFilters(path);
    ASSERT_TRUE(list.SaveFilters(path));
    EXPECT_EQ(ReadAll(path), c.written);
  }
  // No file: an empty list, and closing writes an empty file.
  std::filesystem::remove(path);
  TUserFilterList list;
  list.LoadFilters(path);
  EXPECT_TRUE(list.Lines().empty());
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(list.Values, TUserFilterValues{});
  ASSERT_TRUE(list.SaveFilters(path));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(ReadAll(path), "");
}

TEST(UserFilters, EditsStayWithTheirLineAndDeleteWritesNothingBack) {
  TTempDir dir;
  const std::string path = dir / "BRM3Filters.brm";
  WriteFile(path, Line("A", 1) + "\r\n" + Line("B", 2) + "\r\n" + Line("C", 3) + "\r\n");
  TUserFilterList list;
  int previews = 0;
  list.OnPreview = [&] { ++previews; };
  list.LoadFilters(path);
  EXPECT_EQ(previews, 0);  // not while loading
  EXPECT_EQ(list.Values.Name, "A");
  list.Values.Kernel[0] = -7;
  list.Values.Divisor = 3;
  list.Select(1);
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(list.Values.Name, "B");
  EXPECT_EQ(list.Values.Kernel[12], 2);
  EXPECT_EQ(list.Lines()[0].substr(0, 5), "A,-7,");
  // The divisor went from 9 to 3, while the untouched 5 before it must survive the rewrite.
  EXPECT_EQ(list.Lines()[0].substr(list.Lines()[0].size() - 4), ",5,3");
  // B is edited, then deleted: the line before it is shown and B's values go nowhere.
  list.Values.Kernel[12] = 99;
  list.Delete();
  EXPECT_EQ(list.ItemIndex(), 0);
  EXPECT_EQ(list.Values.Name, "A");
  EXPECT_EQ(list.Values.Kernel[0], -7);
  ASSERT_TRUE(list.SaveFilters(path));
  const std::string text = ReadAll(path);
  // No other field here can produce "99", so finding it would mean the deleted line's values had
  // been stored in a neighbour.
  EXPECT_EQ(text.find("99"), std::string::npos);
  EXPECT_EQ(text.find("B,"), std::string::npos);
  EXPECT_NE(text.find(Line("C", 3) + "\r\n"), std::string::npos);
  // Deleting the first line leaves no selection; deleting with none selected does nothing.
  list.Select(0);
  list.Delete();
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(list.EditedFilterIndex, -1);
  ASSERT_EQ(list.Lines().size(), 1u);
  list.Delete();
  EXPECT_EQ(list.Lines(), std::vector<std::string>{Line("C", 3)});
}

TEST(UserFilters, AnUnparsableLineIsNotWrittenOver) {
  TTempDir dir;
  const std::string path = dir / "BRM3Filters.brm";
  WriteFile(path, Line("A", 1) + "\r\nx,1,2,y," + kIdentity + "\r\n" + Line("C", 3) + "\r\n");
  TUserFilterList list;
  list.LoadFilters(path);
  list.Select(1);
  EXPECT_EQ(list.Values.Name, "x");
  EXPECT_EQ(list.Values.Kernel[0], 1);
  EXPECT_EQ(list.Values.Kernel[1], 2);
  EXPECT_EQ(list.Values.Kernel[2], 2);  // A's value, left as it was
  // With no line to take the values back, the next Select cannot replace the bad line with this
  // mixture of x's and A's numbers.
  EXPECT_EQ(list.EditedFilterIndex, -1);
  list.Select(2);
  list.Select(0);
  ASSERT_TRUE(list.SaveFilters(path));
  EXPECT_EQ(ReadAll(path), Line("A", 1) + "\r\nx,1,2,y," + kIdentity + "\r\n" + Line("C", 3) + "\r\n");
}

// The comma separates fields, so one kept in a name would shift every value after it on the next
// load.
TEST(UserFilters, ACommaInANameIsStoredAsABlank) {
  TUserFilterList list;
  list.Add("a,b");
  EXPECT_EQ(list.Lines().back(), "a b," + kIdentity);
  list.Values.Name = "c,d,e";
  list.WriteBack();
  EXPECT_EQ(list.Lines().back(), "c d e," + kIdentity);
  // An empty name adds nothing, so the count stays at one.
  list.Add("");
  EXPECT_EQ(list.Lines().size(), 1u);
}

TEST(UserFilters, AFailedWriteKeepsTheOldFileAndIsReported) {
  TTempDir dir;
  const std::string path = dir / "BRM3Filters.brm";
  const std::string old = Line("Keep", 1) + "\r\n";
  WriteFile(path, old);
  TUserFilterList list;
  list.LoadFilters(path);
  // Each added line takes more than 50 bytes, which puts the new content far beyond the size of
  // the old file.
  for (int i = 0; i < 50; ++i) list.Add("Filter " + std::to_string(i));
  // The file system refuses the write part way: a file may grow no further than the old one.
  TPromptRecorder prompts;
  bool written = false;
  {
    // The inner block ends the limit object's life before the checks and the later writes.
    const test::TFileSizeLimit limit(old.size());
    written = list.SaveFilters(path);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadAll(path), old);
  EXPECT_EQ(prompts.Records.size(), 1u);
  // Nothing but the old file is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  // A folder that cannot hold the file: reported, nothing written.
  const std::string blocked = dir / "not-a-folder";
  // A plain file stands where the path needs a folder. It is made after the entry count above,
  // which it would raise to 2.
  WriteFile(blocked, "x");
  EXPECT_FALSE(list.SaveFilters(blocked + "/BRM3Filters.brm"));
  EXPECT_EQ(prompts.Records.size(), 2u);
  EXPECT_EQ(ReadAll(blocked), "x");
}

TEST(UserFilters, AReadErrorIsReportedAndTheFileIsNotRewritten) {
  TTempDir dir;
  // A folder where the file should be: opening works, reading fails.
  const std::string path = dir / "BRM3Filters.brm";
  std::filesystem::create_directory(path);
  TPromptRecorder prompts;
  TUserFilterList list;
  list.LoadFilters(path);
  EXPECT_TRUE(list.ReadFailed());
  EXPECT_EQ(prompts.Records.size(), 1u);
  list.Add("New");
  // Saving now would replace content that was never read with a list holding only "New".
  EXPECT_FALSE(list.SaveFilters(path));
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(UserFilters, TheFileIsFoundInTheUsersDataFolderAndWrittenThere) {
  const std::string userFile = UserDataDir() + "/BRM3Filters.brm";
  EXPECT_EQ(UserFilterWritePath(), userFile);
  std::filesystem::create_directories(UserDataDir());
  WriteFile(userFile, Line("Mine", 2) + "\r\n");
  EXPECT_EQ(UserFilterReadPath(), userFile);
  TUserFilterList list;
  list.LoadFilters();
  EXPECT_EQ(list.Values.Name, "Mine");
  list.Add("Second");
  EXPECT_TRUE(list.SaveFilters());
  EXPECT_EQ(ReadAll(userFile), Line("Mine", 2) + "\r\nSecond," + kIdentity + "\r\n");
  // This is not a temporary folder, so a file left behind would be picked up by later loads from
  // the default path. The checks above are all EXPECTs, so a failed one does not skip the removal.
  std::filesystem::remove(userFile);
}

TEST(UserFilters, ApplyConvolvesWithTheShownValues) {
  TBitmap32 src, dst;
  src.SetSize(9, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) src.SetPixel(x, y, x < 4 ? 0xFF202020u : 0xFFA0A0A0u);
  TUserFilterValues v;
  ASSERT_TRUE(ParseFilterLine(std::string("Identity") + kNewFilterFields, v));
  ApplyUserFilter(v, dst, src);
  EXPECT_FALSE(dst.DataDiffers(&src));
  // The edge kernel with a bias: flat areas take the bias, the step between the halves does not.
  v.Kernel = {0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, -1, 8, -1, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0};
  v.Bias = 40;
  ApplyUserFilter(v, dst, src);
  EXPECT_EQ(dst.GetPixel(1, 3) & 0xFFFFFF, 0x282828u);
  EXPECT_EQ(dst.GetPixel(7, 3) & 0xFFFFFF, 0x282828u);
  EXPECT_NE(dst.GetPixel(4, 3) & 0xFFFFFF, 0x282828u);
}

}  // namespace
}  // namespace brm
