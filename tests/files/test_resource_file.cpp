#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "files/icon_test_util.h"
#include "files/icons/icon_extract.h"
#include "files/icons/icon_library.h"
#include "files/icons/resource_file.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

using namespace icontest;

// The raw data wrestool extracts for one resource, and the number of resources of each type it
// lists.
Bytes WrestoolRaw(const std::string& file, int type, int name) {
  const std::string out = RunTool("wrestool -x --raw --type=" + std::to_string(type) +
                                  " --name=" + std::to_string(name) + " '" + file + "' 2>/dev/null");
  return Bytes(out.begin(), out.end());
}
std::map<int, int> WrestoolCounts(const std::string& file) {
  std::map<int, int> m;
  const std::string out = RunTool("wrestool -l '" + file + "' 2>/dev/null");
  const std::regex line(R"(--type=(\d+) )");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    m[std::stoi((*it)[1])]++;
  return m;
}
// True when the file holds `data` at `offset`.
bool HoldsAt(const Bytes& file, uint32_t offset, const Bytes& data) {
  return !data.empty() && offset != 0 && offset + data.size() <= file.size() &&
         std::equal(data.begin(), data.end(), file.begin() + offset);
}

// A 64-bit library built by the outside resource compiler and linker, holding three icon groups
// (of 1, 2 and 1 images) and a version resource.
struct BuiltLibrary {
  TempDir dir;
  std::string dll;
  bool ok = false;
  explicit BuiltLibrary(bool withIcons = true) {
    // The set-up script installs the tools; a machine without them fails here, not silently.
    EXPECT_TRUE(HaveTool("x86_64-w64-mingw32-windres") && HaveTool("x86_64-w64-mingw32-ld"));
    WriteFile(dir / "a.ico", IconFile({Solid(16, 16, 32, 0xFFFF0000u)}));
    WriteFile(dir / "b.ico", IconFile({Solid(32, 32, 32, 0xFF00FF00u), Solid(16, 16, 32, 0xFF0000FFu)}));
    WriteFile(dir / "c.ico", IconFile({Solid(24, 24, 32, 0xFFFFFF00u)}));
    std::string rc = withIcons ? "1 ICON \"a.ico\"\n2 ICON \"b.ico\"\n3 ICON \"c.ico\"\n" : "";
    rc += "1 VERSIONINFO\nFILEVERSION 1,0,0,0\nBEGIN\nEND\n";
    const Bytes rcBytes(rc.begin(), rc.end());
    WriteFile(dir / "t.rc", rcBytes);
    dll = dir / "t.dll";
    int status = 0;
    RunTool("cd '" + dir.Path() +
                "' && x86_64-w64-mingw32-windres --preprocessor=cpp t.rc -O coff -o t.o 2>&1 && "
                "x86_64-w64-mingw32-ld --dll -o t.dll t.o 2>&1",
            &status);
    ok = status == 0;
  }
};

TEST(ResourceFile, SixtyFourBitLibraryMatchesWrestool) {
  BuiltLibrary lib;
  ASSERT_TRUE(lib.ok) << "the library could not be built";
  ASSERT_TRUE(HaveTool("wrestool"));
  const auto counts = WrestoolCounts(lib.dll);
  ASSERT_EQ(counts.at(14), 3);
  ASSERT_EQ(counts.at(3), 4);
  const Bytes file = ReadFile(lib.dll);
  TResourceFile res(lib.dll.c_str());
  EXPECT_TRUE(res.IsPE());
  EXPECT_EQ(res.GroupIconCount(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(HoldsAt(file, res.GetGroupIconOffset("t", i), WrestoolRaw(lib.dll, 14, i + 1))) << i;
  EXPECT_EQ(res.GetGroupIconOffset("t", 3), 0u);
  for (int id = 1; id <= 4; ++id)
    EXPECT_TRUE(HoldsAt(file, res.GetIconOffset("t", id - 1), WrestoolRaw(lib.dll, 3, id))) << id;
  EXPECT_EQ(res.GetIconOffset("t", 98), 0u);
  EXPECT_EQ(res.GetGroupIconOffset(nullptr, 0), 0u);
}

TEST(IconExtract, IconsOfAProgramFile) {
  BuiltLibrary lib;
  ASSERT_TRUE(lib.ok) << "the library could not be built";
  IconCellWidth = IconCellHeight = 0;
  TIconPalette program{};
  TIconReaderContext ctx;
  ctx.ProgramPalette = &program;
  std::vector<std::string> errors;
  ctx.OnError = [&](const std::exception& e) { errors.push_back(e.what()); };
  TIconChain chain;
  std::vector<std::string> messages;
  const TIconExtraction out = ExtractFileIcons(
      lib.dll, 400, chain, ctx, [&](const std::string& caption, const std::string& message, int32_t, int32_t max) {
        EXPECT_EQ(caption, "Progress");
        EXPECT_EQ(max, 3);
        messages.push_back(message);
        return false;
      });
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(out.Thumbnails.size(), 4u);
  const TColor32 colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(out.Thumbnails[i].Picture.GetPixelS(2, 2), colours[i]) << i;
  EXPECT_EQ(out.Thumbnails[1].Picture.Width(), 32);
  EXPECT_EQ(out.Caption, lib.dir / "t.ICL");
  EXPECT_EQ(messages.front(), "Loading Icon 1");
  EXPECT_EQ(messages.size(), 4u);  // the fourth group index finds nothing and ends

  // Stop in the progress window keeps the icons read so far.
  const TIconExtraction stopped = ExtractFileIcons(
      lib.dll, 400, chain, ctx, [](const std::string&, const std::string&, int32_t pos, int32_t) { return pos == 2; });
  EXPECT_TRUE(stopped.Cancelled);
  EXPECT_EQ(stopped.Thumbnails.size(), 1u);
}

// The file's extension picks the reader: a program extension of the list, in any case and the
// last one too, is read for its resources; a name that is only the start of a listed extension
// goes to the icon-library reader, which refuses a program file.
TEST(IconExtract, OnlyAWholeProgramExtensionReadsTheResources) {
  const Bytes img = ImageBytes(Solid(16, 16, 32, 0xFF0000FFu));
  Bytes group;
  Put16(group, 0);
  Put16(group, 1);
  Put16(group, 1);
  group.insert(group.end(), {16, 16, 0, 0});
  Put16(group, 1);
  Put16(group, 32);
  Put32(group, uint32_t(img.size()));
  Put16(group, 1);
  uint32_t tree = 0;
  const Bytes file = ThirtyTwoBitProgram({{3, {img}}, {14, {group}}}, &tree);
  TempDir dir;
  TIconPalette program{};
  TIconReaderContext ctx;
  ctx.ProgramPalette = &program;
  struct TCase {
    const char* Name;
    bool Resources;
  } cases[] = {{"p.exe", true}, {"p.Dll", true}, {"p.CPL", true}, {"p.vbx", true}, {"p.ocx", true}, {"p.drv", true},
               {"p.skl", true}, {"p.SKL", true}, {"p.sk", false}, {"p.dl", false}, {"p.e", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(dir / c.Name, file);
    std::vector<std::string> errors;
    ctx.OnError = [&](const std::exception& e) { errors.push_back(e.what()); };
    TIconChain chain;
    const TIconExtraction out = ExtractFileIcons(dir / c.Name, 400, chain, ctx);
    if (c.Resources) {
      EXPECT_TRUE(errors.empty());
      ASSERT_EQ(out.Thumbnails.size(), 1u);
      EXPECT_EQ(out.Thumbnails[0].Picture.GetPixelS(1, 1), 0xFF0000FFu);
    } else {
      EXPECT_TRUE(out.Thumbnails.empty());
      EXPECT_EQ(errors, std::vector<std::string>{"Invalid image, must be a PE or NE."});
    }
  }
}

TEST(IconExtract, ProgramWithoutIconsShowsNothing) {
  BuiltLibrary lib(false);
  ASSERT_TRUE(lib.ok) << "the library could not be built";
  TIconPalette program{};
  TIconReaderContext ctx;
  ctx.ProgramPalette = &program;
  std::vector<std::string> errors;
  ctx.OnError = [&](const std::exception& e) { errors.push_back(e.what()); };
  TIconChain chain;
  const TIconExtraction out = ExtractFileIcons(lib.dll, 400, chain, ctx);
  EXPECT_TRUE(out.Thumbnails.empty());
  EXPECT_FALSE(out.CaptionSet);
  EXPECT_TRUE(errors.empty());
}

TEST(ResourceFile, ThirtyTwoBitProgram) {
  // Icons 1 and 2, one group naming both, another naming icon 2, a version resource.
  const Bytes img1 = ImageBytes(Solid(16, 16, 32, 0xFFFF0000u));
  const Bytes img2 = ImageBytes(Solid(16, 16, 32, 0xFF00FF00u));
  auto group = [](std::vector<uint16_t> ids) {
    Bytes g;
    Put16(g, 0);
    Put16(g, 1);
    Put16(g, uint32_t(ids.size()));
    for (uint16_t id : ids) {
      g.insert(g.end(), {16, 16, 0, 0});
      Put16(g, 1);
      Put16(g, 32);
      Put32(g, 40 + 1024 + 64);
      Put16(g, id);
    }
    return g;
  };
  uint32_t tree = 0;
  const Bytes file =
      ThirtyTwoBitProgram({{3, {img1, img2}}, {14, {group({1, 2}), group({2})}}, {16, {Bytes(60, 1)}}}, &tree);
  TempDir dir;
  WriteFile(dir / "p.exe", file);
  TResourceFile res((dir / "p.exe").c_str());
  EXPECT_TRUE(res.IsPE());
  EXPECT_EQ(res.GroupIconCount(), 2);
  const uint32_t g0 = res.GetGroupIconOffset("p", 0), g1 = res.GetGroupIconOffset("p", 1);
  ASSERT_NE(g0, 0u);
  EXPECT_EQ(Get16(file, g0 + 4), 2);
  EXPECT_EQ(Get16(file, g1 + 4), 1);
  EXPECT_EQ(res.GetGroupIconOffset("p", 2), 0u);
  const uint32_t i1 = res.GetIconOffset("p", 0), i2 = res.GetIconOffset("p", 1);
  EXPECT_EQ(Bytes(file.begin() + i1, file.begin() + i1 + ptrdiff_t(img1.size())), img1);
  EXPECT_EQ(Bytes(file.begin() + i2, file.begin() + i2 + ptrdiff_t(img2.size())), img2);
  EXPECT_EQ(res.GetIconOffset("p", 2), 0u);
  ASSERT_TRUE(HaveTool("wrestool"));
  {
    // The outside tool reads the same resources from the file made here.
    EXPECT_TRUE(HoldsAt(file, g0, WrestoolRaw(dir / "p.exe", 14, 1)));
    EXPECT_TRUE(HoldsAt(file, g1, WrestoolRaw(dir / "p.exe", 14, 2)));
    EXPECT_TRUE(HoldsAt(file, i2, WrestoolRaw(dir / "p.exe", 3, 2)));
  }

  TIconPalette program{};
  TIconReaderContext ctx;
  ctx.ProgramPalette = &program;
  TIconChain chain;
  const TIconExtraction out = ExtractFileIcons(dir / "p.exe", 400, chain, ctx);
  ASSERT_EQ(out.Thumbnails.size(), 3u);
  EXPECT_EQ(out.Thumbnails[0].Picture.GetPixelS(1, 1), 0xFFFF0000u);
  EXPECT_EQ(out.Thumbnails[2].Picture.GetPixelS(1, 1), 0xFF00FF00u);

  // A program whose last group directory ends the file: nothing is read past its last entry.
  uint32_t unused = 0;
  Bytes tight = ThirtyTwoBitProgram({{3, {img1, img2}}, {14, {group({1, 2}), group({2})}}}, &unused);
  WriteFile(dir / "tight.exe", tight);
  const uint32_t last = TResourceFile((dir / "tight.exe").c_str()).GetGroupIconOffset("t", 1);
  tight.resize(last + 6 + 14);
  WriteFile(dir / "tight.exe", tight);
  std::vector<std::string> errors;
  ctx.OnError = [&](const std::exception& e) { errors.push_back(e.what()); };
  EXPECT_EQ(ExtractFileIcons(dir / "tight.exe", 400, chain, ctx).Thumbnails.size(), 3u);
  EXPECT_TRUE(errors.empty());
}

TEST(ResourceFile, CreateRefusesWithItsTexts) {
  TempDir dir;
  TLibChain lib;
  tLibRec* r = lib.Append();
  {
    const Bytes ico = IconFile({Solid(16, 16, 4, 1)});
    TMemoryStream s(ico);
    r->Icon.LoadFromStream(s);
  }
  const Bytes ne = BuildLibrary(lib);
  Bytes noMz = ne;
  noMz[0] = 'X';
  Bytes zeroOffset = ne;
  zeroOffset[60] = 0;
  Bytes otherSig = ne;
  otherSig[128] = 'X';
  otherSig[129] = 'Y';
  struct Case {
    const char* what;
    Bytes file;
    std::string text;
  };
  const Case cases[] = {
      {"tiny", Bytes(10, 'M'), "Invalid image"},
      {"no MZ", noMz, "Invalid image"},
      {"new-header offset 0", zeroOffset, "Invalid image"},
      // A valid 16-bit file shorter than the new-header offset + 248 bytes.
      {"short", Bytes(ne.begin(), ne.begin() + 128 + 200), "Invalid image"},
      {"other signature", otherSig, "Invalid image, must be a PE or NE."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / "f.bin", c.file);
    try {
      TResourceFile res((dir / "f.bin").c_str());
      ADD_FAILURE() << "accepted";
    } catch (const EResourceError& e) {
      EXPECT_EQ(std::string(e.what()), c.text);
    }
  }
  auto textOf = [](const char* name) {
    try {
      TResourceFile res(name);
    } catch (const EResourceError& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  };
  EXPECT_EQ(textOf(nullptr), "File name is NIL");
  // An empty name is a name all the same: the file cannot be opened.
  EXPECT_EQ(textOf(""), "Unable to open file");
  EXPECT_EQ(textOf((dir / "missing.exe").c_str()), "Unable to open file");
}

// A 16-bit resource table that runs off the end of the file raises the input/output error.
TEST(ResourceFile, SixteenBitTableOffTheEnd) {
  TLibChain lib;
  tLibRec* r = lib.Append();
  const Bytes ico = IconFile({Solid(16, 16, 4, 1)});
  TMemoryStream s(ico);
  r->Icon.LoadFromStream(s);
  Bytes ne = BuildLibrary(lib);
  ne[194] = 0x01;  // an unknown type first, its count large enough to run past the end
  ne[195] = 0x80;
  ne[196] = 0xFF;
  ne[197] = 0x0F;
  TResourceFile res(std::make_unique<TMemoryStream>(ne));
  EXPECT_THROW(res.GetGroupIconOffset("x", 0), EInOutError);
}

}  // namespace
}  // namespace brm
