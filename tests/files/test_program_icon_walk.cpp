#include "files/browsers/program_icon_walk.h"

#include <gtest/gtest.h>

#include "files/icons/resource_file.h"
#include "icon_test_util.h"

namespace brm {
namespace {

using namespace icontest;

struct Walker {
  TIconPalette palette{};
  TIconReaderContext context;
  std::vector<std::string> errors;
  Walker() {
    context.ProgramPalette = &palette;
    context.BkColor = 0xFF102030u;
    context.OnError = [this](const std::exception& e) { errors.push_back(e.what()); };
  }
};

// Icons: 1 red 16 x 16, 2 green 48 x 48, 3 a 16-colour 32 x 32; groups {1, 2} and {3}.
struct SampleProgram {
  Bytes red = ImageBytes(Solid(16, 16, 32, 0xFFC81E0Au));
  Bytes green = ImageBytes(Solid(48, 48, 32, 0xFF0AB41Eu));
  Bytes indexed = ImageBytes(Solid(32, 32, 4, 1, {0x000000, 0x3366CC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  std::vector<GroupEntry> first{{16, 16, 0, 32, uint32_t(red.size()), 1}, {48, 48, 0, 32, uint32_t(green.size()), 2}};
  std::vector<GroupEntry> second{{32, 32, 16, 4, uint32_t(indexed.size()), 3}};
  Bytes File() const {
    uint32_t tree = 0;
    return ThirtyTwoBitProgram({{3, {red, green, indexed}}, {14, {GroupOf(first), GroupOf(second)}}}, &tree);
  }
};

TEST(ProgramIconWalk, OneThumbnailPerImageOfEveryGroup) {
  TempDir dir;
  SampleProgram sample;
  WriteFile(dir / "p.exe", sample.File());
  Walker w;
  std::vector<int32_t> steps;
  const TProgramIconWalk walk = WalkProgramIcons(dir / "p.exe", 200, w.context, [&](int32_t position, int32_t maximum) {
    steps.push_back(position * 100 + maximum);
    return false;
  });
  EXPECT_TRUE(w.errors.empty()) << w.errors.front();
  EXPECT_EQ(walk.IconCount, 2);
  EXPECT_EQ(steps, (std::vector<int32_t>{2, 102, 202}));  // once per group and once to find the end
  ASSERT_EQ(walk.Thumbnails.size(), 3u);
  const uint32_t tags[3] = {(16u << 24) | (16u << 16) | 31u, (48u << 24) | (48u << 16) | 31u,
                            (32u << 24) | (32u << 16) | 15u};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(walk.Thumbnails[i].Tag, tags[i]) << i;
  EXPECT_EQ(walk.FirstIconTag, tags[0]);
  // Grid of 40-pixel cells from (10, 10); a row ends at the preview width less 50.
  EXPECT_EQ(walk.Thumbnails[0].Left, 10);
  EXPECT_EQ(walk.Thumbnails[1].Left, 50);
  EXPECT_EQ(walk.Thumbnails[2].Left, 90);
  EXPECT_EQ(walk.Thumbnails[2].Top, 10);
  EXPECT_FALSE(walk.Thumbnails[0].Stretch);
  EXPECT_TRUE(walk.Thumbnails[1].Stretch);
  EXPECT_EQ(walk.Thumbnails[1].Picture.Width(), 48);
  EXPECT_EQ(walk.Thumbnails[0].Picture.GetPixelS(3, 5) & 0xFFFFFFu, 0xC81E0Au);
  EXPECT_EQ(walk.Thumbnails[1].Picture.GetPixelS(40, 2) & 0xFFFFFFu, 0x0AB41Eu);
  EXPECT_EQ(walk.Thumbnails[2].Picture.GetPixelS(31, 31) & 0xFFFFFFu, 0x3366CCu);
}

TEST(ProgramIconWalk, RowsWrapAtThePreviewWidth) {
  TempDir dir;
  SampleProgram sample;
  WriteFile(dir / "p.exe", sample.File());
  Walker w;
  // Width 130: x = 10 and 50 fit, 90 reaches 130 - 50 and starts the next row.
  const TProgramIconWalk walk = WalkProgramIcons(dir / "p.exe", 130, w.context);
  ASSERT_EQ(walk.Thumbnails.size(), 3u);
  EXPECT_EQ(walk.Thumbnails[1].Left, 50);
  EXPECT_EQ(walk.Thumbnails[2].Left, 10);
  EXPECT_EQ(walk.Thumbnails[2].Top, 50);
  // Width 60: the grid's start already reaches the width less 50, so every group opens a row of
  // its own before its first thumbnail, besides the row each thumbnail opens after itself.
  const TProgramIconWalk narrow = WalkProgramIcons(dir / "p.exe", 60, w.context);
  ASSERT_EQ(narrow.Thumbnails.size(), 3u);
  const int32_t tops[3] = {50, 90, 170};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(narrow.Thumbnails[i].Left, 10) << i;
    EXPECT_EQ(narrow.Thumbnails[i].Top, tops[i]) << i;
  }
}

TEST(ProgramIconWalk, StopAsksBeforeTheNextGroupAndKeepsWhatWasMade) {
  TempDir dir;
  SampleProgram sample;
  WriteFile(dir / "p.exe", sample.File());
  Walker w;
  const TProgramIconWalk walk =
      WalkProgramIcons(dir / "p.exe", 200, w.context, [](int32_t position, int32_t) { return position == 1; });
  EXPECT_TRUE(walk.Aborted);
  EXPECT_EQ(walk.Thumbnails.size(), 2u);
  EXPECT_TRUE(w.errors.empty());
}

// The walk draws every image into one bitmap of its directory entry's size. A 16 x 16 image whose
// entry says 32 x 32, drawn after a 32 x 32 one, must not show the earlier image around it.
TEST(ProgramIconWalk, PixelsAnImageDoesNotPaintTakeTheBackground) {
  TempDir dir;
  SampleProgram sample;
  const std::vector<GroupEntry> group{{32, 32, 16, 4, uint32_t(sample.indexed.size()), 3},
                                      {32, 32, 0, 32, uint32_t(sample.red.size()), 1}};
  uint32_t tree = 0;
  WriteFile(dir / "p.exe",
            ThirtyTwoBitProgram({{3, {sample.red, sample.green, sample.indexed}}, {14, {GroupOf(group)}}}, &tree));
  Walker w;
  const TProgramIconWalk walk = WalkProgramIcons(dir / "p.exe", 200, w.context, [](int32_t, int32_t) { return false; });
  ASSERT_EQ(walk.Thumbnails.size(), 2u);
  const TIconPicture& lying = walk.Thumbnails[1].Picture;
  ASSERT_EQ(lying.Width(), 32);
  EXPECT_EQ(walk.Thumbnails[0].Picture.GetPixelS(31, 31) & 0xFFFFFFu, 0x3366CCu);
  EXPECT_EQ(lying.GetPixelS(3, 5) & 0xFFFFFFu, 0xC81E0Au);
  for (const auto& [x, y] : {std::pair{31, 31}, std::pair{20, 3}, std::pair{3, 20}})
    EXPECT_EQ(lying.GetPixelS(x, y) & 0xFFFFFFu, 0x102030u) << x << "," << y;
}

TEST(ProgramIconWalk, LyingFilesEndWithTheReadersMessage) {
  struct Case {
    const char* what;
    std::function<void(SampleProgram&)> spoil;
    size_t kept;
    const char* message;
  };
  const Case cases[] = {
      {"an image size past the end", [](SampleProgram& s) { s.second[0].size = 0x7FFFFFF0u; }, 2,
       "Disk read error! File may be damaged."},
      {"an identifier of no icon", [](SampleProgram& s) { s.second[0].id = 9; }, 2, "Invalid image"},
      {"identifier 0", [](SampleProgram& s) { s.first[1].id = 0; }, 1, "Invalid image"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    SampleProgram sample;
    c.spoil(sample);
    WriteFile(dir / "p.exe", sample.File());
    Walker w;
    const TProgramIconWalk walk = WalkProgramIcons(dir / "p.exe", 200, w.context);
    EXPECT_EQ(walk.Thumbnails.size(), c.kept) << c.what;
    ASSERT_EQ(w.errors.size(), 1u) << c.what;
    EXPECT_EQ(w.errors[0], c.message) << c.what;
  }
}

TEST(ProgramIconWalk, AGroupCountPastTheEndIsRefused) {
  TempDir dir;
  SampleProgram sample;
  Bytes file = sample.File();
  // The second group is the last resource of the file: claim 255 images for it.
  TResourceFile res(std::make_unique<TMemoryStream>(file));
  const uint32_t g1 = res.GetGroupIconOffset("p", 1);
  ASSERT_GT(g1, 0u);
  ASSERT_GT(g1 + 6 + 255 * 14, file.size());
  file[g1 + 4] = 255;
  WriteFile(dir / "p.exe", file);
  Walker w;
  const TProgramIconWalk walk = WalkProgramIcons(dir / "p.exe", 200, w.context);
  EXPECT_EQ(walk.Thumbnails.size(), 2u);
  ASSERT_EQ(w.errors.size(), 1u);
  EXPECT_EQ(w.errors[0], "Disk read error! File may be damaged.");
}

TEST(ProgramIconWalk, TruncatedAndForeignFiles) {
  TempDir dir;
  SampleProgram sample;
  const Bytes file = sample.File();
  TResourceFile res(std::make_unique<TMemoryStream>(file));
  const uint32_t g1 = res.GetGroupIconOffset("p", 1);
  struct Case {
    size_t keep;
    size_t thumbnails;
    size_t errors;
  };
  // Cut inside the last group's entry: the first group's thumbnails and the reader's message.
  // Cut before the resources or empty: the file holds no icon, the pane stays empty.
  const Case cases[] = {{g1 + 10, 2, 1}, {700, 0, 0}, {0, 0, 1}};
  for (const Case& c : cases) {
    WriteFile(dir / "p.exe", Bytes(file.begin(), file.begin() + std::ptrdiff_t(c.keep)));
    Walker w;
    const TProgramIconWalk walk = WalkProgramIcons(dir / "p.exe", 200, w.context);
    EXPECT_EQ(walk.Thumbnails.size(), c.thumbnails) << c.keep;
    EXPECT_EQ(w.errors.size(), c.errors) << c.keep;
  }
  WriteFile(dir / "t.exe", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'r', 'o', 'g', 'r', 'a', 'm'});
  Walker w;
  EXPECT_TRUE(WalkProgramIcons(dir / "t.exe", 200, w.context).Thumbnails.empty());
  ASSERT_EQ(w.errors.size(), 1u);
}

}  // namespace
}  // namespace brm
