#include <gtest/gtest.h>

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

TIcon MakeIcon(const TestImage& t) {
  const Bytes file = IconFile({t});
  TMemoryStream s(file);
  TIcon icon;
  icon.LoadFromStream(s);
  return icon;
}

void AddIcon(TLibChain& chain, const TestImage& t, int32_t group, const std::string& name) {
  tLibRec* r = chain.Append();
  r->Icon = MakeIcon(t);
  r->GroupId = group;
  r->Name = name;
}

// A record read back holds the written one's name, colour code, size and image bytes.
void ExpectReadAsWritten(const tLibRec& r, const tLibRec& a, const char* name, int32_t colours) {
  EXPECT_EQ(r.Name, name);
  EXPECT_EQ(r.Colours, colours);
  EXPECT_EQ(r.Width, a.Width);
  EXPECT_EQ(r.Height, a.Height);
  EXPECT_EQ(r.DibSize, a.DibSize);
  ASSERT_EQ(r.Icon.ImageSize(), a.Icon.ImageSize());
  EXPECT_TRUE(std::equal(r.Icon.Image(), r.Icon.Image() + r.Icon.ImageSize(), a.Icon.Image()));
}

TEST(IconLibrary, ImageSizeRule) {
  EXPECT_EQ(IconImageSize(32, 32, 2), 304);
  EXPECT_EQ(IconImageSize(32, 32, 16), 744);
  EXPECT_EQ(IconImageSize(32, 32, 256), 2216);
  EXPECT_EQ(IconImageSize(32, 32, 257), 3240);
  EXPECT_EQ(IconImageSize(32, 32, 32), 4264);
  EXPECT_EQ(IconImageSize(48, 48, 32), 9640);
}

// An icon that holds only its directory entry (a library entry whose image is 0 bytes long) still
// reports the entry's size, colours, planes and bit count, and a record refreshed from it keeps them.
TEST(IconLibrary, IconWithoutImageBytesKeepsItsEntry) {
  struct Case {
    uint8_t width, height;  // as the entry stores them: 0 stands for 256
    int32_t pixelsWide, pixelsHigh;
  } cases[] = {{48, 32, 48, 32}, {0, 0, 256, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixelsWide);
    const uint8_t entry[12] = {c.width, c.height, 16, 0, 1, 0, 4, 0, 0, 0, 0, 0};
    tLibRec r;
    r.Icon.Assign(entry, nullptr, 0);
    EXPECT_FALSE(r.Icon.Empty());
    EXPECT_EQ(r.Icon.Image(), nullptr);
    EXPECT_EQ(r.Icon.ImageSize(), 0u);
    EXPECT_EQ(r.Icon.ImageBitCount(), 0);
    EXPECT_EQ(r.Icon.Width(), c.pixelsWide);
    EXPECT_EQ(r.Icon.Height(), c.pixelsHigh);
    EXPECT_EQ(r.Icon.ColourCount(), 16);
    EXPECT_EQ(r.Icon.Planes(), 1);
    EXPECT_EQ(r.Icon.BitCount(), 4);
    RefreshLibRecord(r);
    EXPECT_EQ(r.Width, c.pixelsWide);
    EXPECT_EQ(r.Height, c.pixelsHigh);
    EXPECT_EQ(r.Colours, 16);
    EXPECT_EQ(r.DibSize, IconImageSize(c.pixelsWide, c.pixelsHigh, 16));
  }
}

// One 32 x 32 sixteen-colour icon named "Star": four header sectors, the group directory at
// sector 4, the image at sector 5 over 12 sectors.
TEST(IconLibrary, OneIconNamedStar) {
  TLibChain chain;
  AddIcon(chain, Solid(32, 32, 4, 3), 1, "Star");
  const Bytes b = BuildLibrary(chain);
  ASSERT_EQ(b.size(), 1088u);
  EXPECT_EQ(b[0], 'M');
  EXPECT_EQ(b[1], 'Z');
  EXPECT_EQ(Get32(b, 60), 128u);
  EXPECT_EQ(b[126], 'B');
  EXPECT_EQ(b[127], 'R');
  EXPECT_EQ(b[128], 'N');
  EXPECT_EQ(b[129], 'E');
  EXPECT_EQ(Get16(b, 164), 64);
  EXPECT_EQ(Get16(b, 166), 84 + 12 + 12);
  EXPECT_EQ(b[182], 2);
  EXPECT_EQ(b[191], 3);
  EXPECT_EQ(Get16(b, 192), 6);
  // Icon type and its entry.
  EXPECT_EQ(Get16(b, 194), 0x8003);
  EXPECT_EQ(Get16(b, 196), 1);
  EXPECT_EQ(Get16(b, 202), 5);
  EXPECT_EQ(Get16(b, 204), 12);
  EXPECT_EQ(Get16(b, 206), 0x1C30);
  EXPECT_EQ(Get16(b, 208), 0x8001);
  // Group type and its entry.
  EXPECT_EQ(Get16(b, 214), 0x800E);
  EXPECT_EQ(Get16(b, 216), 1);
  EXPECT_EQ(Get16(b, 222), 4);
  EXPECT_EQ(Get16(b, 224), 1);
  EXPECT_EQ(Get16(b, 228), 0x8001);
  EXPECT_EQ(Get16(b, 234), 0);
  const Bytes names = {3, 'I', 'C', 'L', 4, 'S', 't', 'a', 'r', 0};
  EXPECT_EQ(Bytes(b.begin() + 128 + 84 + 24, b.begin() + 128 + 84 + 24 + 10), names);
  // The group directory.
  EXPECT_EQ(Get16(b, 256 + 2), 1);
  EXPECT_EQ(Get16(b, 256 + 4), 1);
  EXPECT_EQ(b[256 + 6], 32);
  EXPECT_EQ(b[256 + 7], 32);
  EXPECT_EQ(Get16(b, 256 + 8), 16);
  EXPECT_EQ(Get32(b, 256 + 14), 744u);
  EXPECT_EQ(Get16(b, 256 + 18), 1);
  // The image follows at sector 5.
  EXPECT_EQ(Get32(b, 320), 40u);
  EXPECT_EQ(Get32(b, 320 + 4), 32u);

  // The resource reader finds the same places.
  TResourceFile res(std::make_unique<TMemoryStream>(b));
  EXPECT_FALSE(res.IsPE());
  EXPECT_EQ(res.GetGroupIconOffset("x", 0), 64u * 4);
  EXPECT_EQ(res.GetIconOffset("x", 0), 320u);
  EXPECT_EQ(res.GetGroupIconOffset("x", 1), 0u);
  EXPECT_EQ(res.GroupIconCount(), 1);
}

TEST(IconLibrary, GroupsOfTwoOneAndThree) {
  TLibChain chain;
  const int sizes[] = {2, 1, 3};
  for (int g = 0; g < 3; ++g)
    for (int k = 0; k < sizes[g]; ++k) AddIcon(chain, Solid(16, 16, 8, uint32_t(k)), g, "G" + std::to_string(g));
  const Bytes b = BuildLibrary(chain);
  const int n = 6, g = 3;
  const int H = (217 + 12 * n + 12 * g + 9) / 64 + 1;
  const size_t groups = 210 + 12 * n;
  const int expectId[] = {0x8001, 0x8003, 0x8004}, expectOffset[] = {H, H + 2, H + 3};
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(Get16(b, groups + 12 * size_t(j)), expectOffset[j]);
    EXPECT_EQ(Get16(b, groups + 12 * size_t(j) + 2), sizes[j]);
    EXPECT_EQ(Get16(b, groups + 12 * size_t(j) + 6), expectId[j]);
  }
}

// An image of 1024 bytes fills 16 sectors exactly and takes a 17th of zeros.
TEST(IconLibrary, ImageEndingOnASectorTakesOneMore) {
  TLibChain chain;
  AddIcon(chain, Solid(32, 122, 1, 0), 1, "Tall");
  const Bytes b = BuildLibrary(chain);
  ASSERT_EQ(chain.Head()->DibSize, 1024);
  EXPECT_EQ(Get16(b, 204), 17);
  const int H = 4;
  EXPECT_EQ(b.size(), size_t(H + 1 + 17) * 64);
}

TEST(IconLibrary, WrittenLibraryReadsBackTheSame) {
  TempDir dir;
  TLibChain chain;
  std::vector<uint32_t> pal(16);
  for (int i = 0; i < 16; ++i) pal[size_t(i)] = uint32_t(i * 0x111111);
  TestImage masked = Solid(32, 32, 4, 5, pal);
  masked.mask.assign(32 * 32, 0);
  masked.mask[40] = 1;
  AddIcon(chain, masked, 7, "First");
  AddIcon(chain, Solid(16, 16, 1, 1), 7, "First");
  AddIcon(chain, Solid(32, 32, 8, 200), 9, "Second group");
  AddIcon(chain, Solid(24, 24, 24, 0x123456), 3, "");
  AddIcon(chain, Solid(48, 48, 32, 0x80FF00FFu), 4, "Alpha");
  AddIcon(chain, Solid(32, 32, 32, 0xFF00FF00u), 7, "Third");  // same id, not adjacent: own group
  const std::string file = dir / "lib.icl";
  WriteLibrary(file, chain);

  TLibChain back;
  const TLibReadInfo info = ReadLibrary(file, back);
  EXPECT_EQ(info.IconCount, 6);
  EXPECT_EQ(info.MaxWidth, 48);
  ASSERT_EQ(back.Count(), 6);
  const char* names[] = {"First", "First", "Second group", "", "Alpha", "Third"};
  const int32_t colours[] = {16, 2, 256, 257, 32, 32};
  int i = 0;
  for (tLibRec *a = chain.Head(), *r = back.Head(); a && r; a = a->Next, r = r->Next, ++i) {
    SCOPED_TRACE(i);
    ExpectReadAsWritten(*r, *a, names[i], colours[i]);
    // Groups are runs of equal ids.
    if (r->Prev) {
      EXPECT_EQ(r->GroupId == r->Prev->GroupId, a->GroupId == a->Prev->GroupId);
    }
  }
  // Written again, the library is the same file.
  EXPECT_EQ(BuildLibrary(back), ReadFile(file));

  // The stamp marks: index 2 and an index beyond the last.
  MarkLibrarySelections(back, {2, 99});
  EXPECT_TRUE(back.Head()->Next->Next->Selected);
  EXPECT_TRUE(back.Tail()->Selected);
  EXPECT_FALSE(back.Head()->Selected);
}

TEST(IconLibrary, OutsideToolListsItsGroups) {
  ASSERT_TRUE(HaveTool("wrestool"));
  TempDir dir;
  TLibChain chain;
  AddIcon(chain, Solid(32, 32, 4, 3), 1, "Star");
  AddIcon(chain, Solid(16, 16, 4, 3), 1, "Star");
  AddIcon(chain, Solid(32, 32, 8, 3), 2, "Moon");
  const std::string file = dir / "lib.icl";
  WriteLibrary(file, chain);
  int status = 0;
  const std::string out = RunTool("wrestool -l '" + file + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  auto count = [&](const std::string& what) {
    int n = 0;
    for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("type=group_icon"), 2) << out;
  EXPECT_EQ(count("type=icon "), 3) << out;
  // And icotool reads the icons wrestool extracts from it.
  const std::string ico = dir / "out.ico";
  RunTool("wrestool -x --type=14 --name=1 '" + file + "' -o '" + ico + "' 2>&1", &status);
  const std::string listed = RunTool("icotool -l '" + ico + "' 2>&1");
  EXPECT_NE(listed.find("--width=32 --height=32 --bit-depth=4"), std::string::npos) << listed;
  EXPECT_NE(listed.find("--width=16 --height=16 --bit-depth=4"), std::string::npos) << listed;
}

TEST(IconLibrary, TooLargeLibraryIsRefused) {
  TLibChain chain;
  for (int i = 0; i < 80; ++i) AddIcon(chain, Solid(255, 255, 32, 0xFF000000u), i, "x");
  EXPECT_THROW(BuildLibrary(chain), EWriteError);
}

TEST(IconLibrary, DamagedLibrariesKeepWhatWasRead) {
  TLibChain chain;
  AddIcon(chain, Solid(32, 32, 4, 3), 1, "One");
  AddIcon(chain, Solid(32, 32, 4, 3), 2, "Two");
  const Bytes good = BuildLibrary(chain);
  // Cut inside the second image: the first icon stays.
  {
    TempDir dir;
    WriteFile(dir / "cut.icl", Bytes(good.begin(), good.end() - 300));
    TLibChain back;
    ReadLibrary(dir / "cut.icl", back);
    EXPECT_EQ(back.Count(), 1);
    std::vector<std::string> errors;
    TLibChain loaded;
    LoadIconLibrary(dir / "cut.icl", loaded, [&](const std::exception& e) { errors.push_back(e.what()); });
    EXPECT_EQ(loaded.Count(), 1);
    EXPECT_EQ(errors.size(), 1u);
  }
  // Not an NE file: nothing is read, nothing is said.
  {
    TMemoryStream s(Bytes(good.begin(), good.begin() + 100));
    TLibChain back;
    EXPECT_EQ(ReadLibraryStream(s, back).IconCount, 0);
    EXPECT_EQ(back.Count(), 0);
  }
  // An icon count larger than the table holds runs off the file.
  {
    Bytes bad = good;
    bad[196] = 0xFF;
    bad[197] = 0x7F;
    TMemoryStream s(bad);
    TLibChain back;
    EXPECT_THROW(ReadLibraryStream(s, back), EInOutError);
    EXPECT_EQ(back.Count(), 0);
  }
}

// A file whose last image ends on its last byte (no padding after it) holds every icon; one byte
// fewer and the last image is missing, so only the icons before it are kept.
TEST(IconLibrary, LastImageMayEndOnTheFilesLastByte) {
  TLibChain chain;
  AddIcon(chain, Solid(32, 32, 4, 3), 1, "One");
  AddIcon(chain, Solid(16, 16, 8, 77), 2, "Two");
  const Bytes good = BuildLibrary(chain);
  TLibChain whole;
  {
    TMemoryStream s(good);
    ASSERT_EQ(ReadLibraryStream(s, whole).IconCount, 2);
  }
  const tLibRec* last = whole.Tail();
  const size_t end = size_t(last->DibOffset) + size_t(last->DibSize);
  ASSERT_LT(end, good.size());  // the writer pads after the image

  struct Case {
    size_t cut;
    bool complete;
  } cases[] = {{end, true}, {end - 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    TMemoryStream s(Bytes(good.begin(), good.begin() + ptrdiff_t(c.cut)));
    TLibChain back;
    if (c.complete) {
      const TLibReadInfo info = ReadLibraryStream(s, back);
      EXPECT_EQ(info.IconCount, 2);
      EXPECT_EQ(info.MaxWidth, 32);
      EXPECT_EQ(info.MaxHeight, 32);
    } else {
      EXPECT_THROW(ReadLibraryStream(s, back), EInOutError);
    }
    ASSERT_EQ(back.Count(), c.complete ? 2 : 1);
    const char* names[] = {"One", "Two"};
    const int32_t colours[] = {16, 256};
    int i = 0;
    for (const tLibRec *a = whole.Head(), *r = back.Head(); r; a = a->Next, r = r->Next, ++i) {
      SCOPED_TRACE(i);
      ExpectReadAsWritten(*r, *a, names[i], colours[i]);
    }
  }
}

// --- icons of program files and icon libraries -------------------------------------------

struct Extractor {
  TIconPalette program{};
  TIconReaderContext ctx;
  TIconChain chain;
  std::vector<std::string> errors;
  Extractor() {
    ctx.ProgramPalette = &program;
    ctx.PaperColor = 0xFFC0C0C0u;
    ctx.OnError = [this](const std::exception& e) { errors.push_back(e.what()); };
  }
};

TEST(IconExtract, LibraryIconsInResourceOrder) {
  IconCellWidth = IconCellHeight = 0;
  TempDir dir;
  TLibChain chain;
  const int sizes[] = {2, 1, 3};
  uint32_t colour = 0xFF000010u;
  for (int g = 0; g < 3; ++g)
    for (int k = 0; k < sizes[g]; ++k, colour += 0x10) AddIcon(chain, Solid(48, 48, 32, colour), g, "g");
  WriteLibrary(dir / "big.icl", chain);
  Extractor x;
  const TIconExtraction out = ExtractFileIcons(dir / "big.icl", 300, x.chain, x.ctx);
  EXPECT_TRUE(x.errors.empty());
  ASSERT_EQ(out.Thumbnails.size(), 6u);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(out.Thumbnails[size_t(i)].Picture.GetPixelS(4, 4), 0xFF000010u + 0x10u * uint32_t(i));
  EXPECT_EQ(out.Caption, dir / "big.icl");
  EXPECT_EQ(out.Thumbnails[0].Width, 52);
  EXPECT_EQ(out.Thumbnails[1].Left, 10 + 56);
  EXPECT_TRUE(x.chain.Empty());

  // Cells never shrink: a library of 32-pixel icons is shown in 52 x 52 cells afterwards.
  TLibChain small;
  AddIcon(small, Solid(32, 32, 4, 1), 1, "s");
  WriteLibrary(dir / "small.nil", small);
  const TIconExtraction out2 = ExtractFileIcons(dir / "small.nil", 300, x.chain, x.ctx);
  ASSERT_EQ(out2.Thumbnails.size(), 1u);
  EXPECT_EQ(out2.Thumbnails[0].Width, 52);
  EXPECT_EQ(out2.Thumbnails[0].Picture.Width(), 32);
}

// A record takes its image's own size, and what the image does not paint (a PNG that cannot be
// decoded) is the paper colour at alpha 0. An image whose header cannot be read, or whose pixel
// rows lie past the bytes its entry gives, leaves a record of the entry's size in that colour.
TEST(IconExtract, PixelsAnImageDoesNotPaint) {
  IconCellWidth = IconCellHeight = 0;
  TempDir dir;
  std::vector<uint32_t> px(20 * 12, 0xFF102030u);
  Bytes png = EncodePng(px.data(), 20, 12);
  png.resize(33);  // the signature and the header chunk, then damage
  png.resize(120, 0x5A);
  Bytes broken = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
  Put32(broken, uint32_t(png.size()));
  Put32(broken, 22);
  broken.insert(broken.end(), png.begin(), png.end());
  Bytes tall = IconFile({Solid(16, 16, 24, 0xAA5511)});
  tall[22 + 8] = 40;  // 20 rows, where the entry's bytes hold 16
  Bytes widthless = IconFile({Solid(16, 16, 24, 0x11AA55)});
  widthless[22 + 4] = 0;
  TLibChain lib;
  for (const Bytes& file : {broken, tall, widthless}) {
    TMemoryStream s(file);
    tLibRec* r = lib.Append();
    r->Icon.LoadFromStream(s);
    r->GroupId = 1;
    r->Name = "g";
  }
  WriteLibrary(dir / "odd.icl", lib);
  Extractor x;
  const TIconExtraction out = ExtractFileIcons(dir / "odd.icl", 300, x.chain, x.ctx);
  ASSERT_EQ(out.Thumbnails.size(), 3u);
  const TColor32 paper = SetAlpha(x.ctx.PaperColor, 0);
  const int32_t sizes[3][2] = {{20, 12}, {16, 16}, {16, 16}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TIconPicture& p = out.Thumbnails[i].Picture;
    ASSERT_EQ(p.Width(), sizes[i][0]);
    ASSERT_EQ(p.Height(), sizes[i][1]);
    for (TColor32 c : p.Pixels()) ASSERT_EQ(c, paper);
  }
  EXPECT_EQ(x.errors, (std::vector<std::string>{"Invalid image", "Stream read error", "Invalid image"}));
}

TEST(IconExtract, IclHoldingAThirtyTwoBitProgramIsRefused) {
  TempDir dir;
  Bytes pe(512, 0);
  pe[0] = 'M';
  pe[1] = 'Z';
  pe[60] = 128;
  pe[128] = 'P';
  pe[129] = 'E';
  WriteFile(dir / "prog.icl", pe);
  Extractor x;
  const TIconExtraction out = ExtractFileIcons(dir / "prog.icl", 300, x.chain, x.ctx);
  EXPECT_TRUE(out.Thumbnails.empty());
  EXPECT_EQ(x.errors, std::vector<std::string>{"Invalid image, must be a PE or NE."});
  // A file that does not even start with "MZ" shows nothing and says nothing.
  WriteFile(dir / "text.icl", Bytes(100, 'a'));
  Extractor y;
  EXPECT_TRUE(ExtractFileIcons(dir / "text.icl", 300, y.chain, y.ctx).Thumbnails.empty());
  EXPECT_TRUE(y.errors.empty());
}

// A program file in which no icon can be counted (not a program at all, or an old program without
// a new header) shows no thumbnails and no message, and leaves the caption alone.
TEST(IconExtract, ProgramFileWithoutCountableIconsSaysNothing) {
  TempDir dir;
  Bytes dos(200, 0);
  dos[0] = 'M';
  dos[1] = 'Z';
  Bytes other(600, 0);
  other[0] = 'M';
  other[1] = 'Z';
  other[60] = 128;
  other[128] = 'L';
  other[129] = 'E';
  const std::pair<const char*, Bytes> files[] = {
      {"text.exe", Bytes(100, 'a')}, {"dos.exe", dos}, {"other.dll", other}, {"tiny.exe", Bytes(3, 'M')}};
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    WriteFile(dir / name, bytes);
    Extractor x;
    const TIconExtraction out = ExtractFileIcons(dir / name, 300, x.chain, x.ctx);
    EXPECT_TRUE(out.Thumbnails.empty());
    EXPECT_FALSE(out.CaptionSet);
    EXPECT_TRUE(x.errors.empty());
  }
}

}  // namespace
}  // namespace brm
