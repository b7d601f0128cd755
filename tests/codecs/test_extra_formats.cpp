// The formats added to the image pack at start: Photoshop, fax, Photo-CD and Dr. Halo. Pictures
// are checked against ImageMagick's command line reading the same file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "codecs/format_table.h"
#include "codecs/picture_io.h"
#include "common/outside_tools.h"
#include "common/sandbox.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

namespace fs = std::filesystem;
using testing_tools::MagickRgba;
using testing_tools::ReadFileBytes;
using testing_tools::RunTool;
using testing_tools::WriteFileBytes;

const fs::path kOther = fs::path(BRM_TESTDATA) / "images/other";

class ExtraFormats : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterExtraReadFormats(); }
  std::string Path(const std::string& name) {
    const fs::path dir = fs::path(testing_tools::SandboxDir()) / "extra_formats";
    fs::create_directories(dir);
    return (dir / name).string();
  }
};

// Reads a file as the row of its extension does.
TRawImage ReadNamed(const std::string& file) {
  const TPictureFormat* format = FormatOfName(file);
  if (!format) throw EInvalidGraphic("no row");
  const std::vector<uint8_t> bytes = ReadFileBytes(file);
  TPictureRead r;
  ReadPictureAs(*format, TPictureSource{file, bytes.data(), bytes.size()}, r, true);
  return std::move(r.Image);
}

// ImageMagick's first picture of the file as TColor32 words.
std::vector<uint32_t> Magick(const std::string& file, int32_t& w, int32_t& h) {
  const std::vector<uint8_t> rgba = MagickRgba(file, 0, &w, &h);
  std::vector<uint32_t> out;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    out.push_back(uint32_t(rgba[i + 3]) << 24 | uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
  return out;
}

// A Dr. Halo picture: the 6-byte header, then each row as its byte count and its runs (a count
// byte with the top bit set repeats the next byte, else that many bytes follow; 0 ends the row).
std::vector<uint8_t> HandMadeCut() {
  const std::vector<std::vector<uint8_t>> rows = {
      {0x83, 10, 2, 200, 7, 0},
      {5, 0, 50, 100, 150, 250, 0},
      {0x85, 255, 0},
      {0x82, 30, 0x83, 90, 0},
  };
  std::vector<uint8_t> out = {5, 0, uint8_t(rows.size()), 0, 0, 0};
  for (const auto& row : rows) {
    out.push_back(uint8_t(row.size()));
    out.push_back(0);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

TEST_F(ExtraFormats, FourRecordsInOrderEachFoundByItsExtensions) {
  const std::vector<TExtraReadFormat> all = ExtraReadFormats();
  ASSERT_EQ(all.size(), 4u);
  const struct {
    uint32_t Id;
    const char* Name;
    const char* Extensions;
    bool KnownByContent, ReadsByContent, Writes;
  } want[] = {{10051, "Photoshop", "psd;pdd", true, false, false},
              {10052, "GFI-Faxmaker", "fax", false, true, true},
              {10053, "Kodak Photo-CD", "pcd", false, false, false},
              {10054, "Dr. Halo", "cut", false, false, false}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(all[i].Id, want[i].Id);
    EXPECT_STREQ(all[i].Name, want[i].Name);
    EXPECT_STREQ(all[i].Extensions, want[i].Extensions);
    EXPECT_EQ(all[i].KnownByContent, want[i].KnownByContent);
    EXPECT_EQ(all[i].ReadsByContent, want[i].ReadsByContent);
    EXPECT_EQ(all[i].Writes, want[i].Writes);
  }
  const struct {
    const char* Name;
    uint32_t Id;  // 0: none
  } names[] = {{"a.psd", 10051}, {"dir.x/X.PDD", 10051}, {"f.Fax", 10052}, {"p.pcd", 10053}, {"h.CUT", 10054},
               {"a.ps", 0},      {"a.psdx", 0},          {"psd", 0},       {"a.", 0},        {"a.pd", 0}};
  for (const auto& c : names) {
    const TExtraReadFormat* f = ExtraReadFormatOf(c.Name);
    EXPECT_EQ(f ? f->Id : 0u, c.Id) << c.Name;
  }
}

// Every picture reads as ImageMagick decodes it: the outside PSD files, one of them named .pdd,
// a Photo-CD file ImageMagick wrote and a hand-made Dr. Halo file.
TEST_F(ExtraFormats, PicturesReadAsImageMagickDecodesThem) {
  ASSERT_TRUE(fs::exists(kOther)) << kOther;
  const std::string pdd = Path("hopper.pdd");
  fs::copy_file(kOther / "hopper_merged.psd", pdd, fs::copy_options::overwrite_existing);
  const std::string pcd = Path("gradient.pcd");
  int status = 0;
  RunTool("convert -size 96x64 gradient:'#E02010-#1040F0' '" + pcd + "' 2>/dev/null", &status);
  ASSERT_EQ(status, 0);
  const std::string cut = Path("hand.cut");
  WriteFileBytes(cut, HandMadeCut());
  const std::vector<std::string> files = {(kOther / "hopper_merged.psd").string(),
                                          (kOther / "rgba.psd").string(),
                                          (kOther / "five_channels.psd").string(),
                                          (kOther / "negative_top_left_layer.psd").string(),
                                          pdd,
                                          pcd,
                                          cut};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const TRawImage ours = ReadNamed(file);
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> theirs = Magick(file, w, h);
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(ours.Width, w);
    EXPECT_EQ(ours.Height, h);
    EXPECT_TRUE(std::vector<uint32_t>(ours.Pixels.begin(), ours.Pixels.end()) == theirs);
  }
  // The .pdd copy is the Photoshop file's picture.
  EXPECT_EQ(FormatOfName(pdd)->Coder, std::string("PSD"));
  EXPECT_TRUE(ReadNamed(pdd).Pixels == ReadNamed((kOther / "hopper_merged.psd").string()).Pixels);
  // The hand-made rows, as the runs say.
  const TRawImage halo = ReadNamed(cut);
  ASSERT_EQ(halo.Width, 5);
  ASSERT_EQ(halo.Height, 4);
}

// A stream without a name is recognised as Photoshop by "8BPS" alone (the test reads 26 bytes).
TEST_F(ExtraFormats, EightBpsNamesPhotoshopWithoutAName) {
  const std::vector<uint8_t> psd = ReadFileBytes(kOther / "hopper_merged.psd");
  ASSERT_GT(psd.size(), 26u);
  const TPictureFormat* format = FormatOfContent(psd.data(), psd.size());
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->Id, TFormatId::Psd);
  EXPECT_EQ(FormatOfContent(psd.data(), 25), nullptr);
  const TRawImage fromMemory = LoadPictureStream(psd.data(), psd.size());
  EXPECT_TRUE(fromMemory.Pixels == ReadNamed((kOther / "hopper_merged.psd").string()).Pixels);
  std::vector<uint8_t> junk(64, 0x5A);
  std::memcpy(junk.data(), "8BPS", 4);
  EXPECT_THROW(LoadPictureStream(junk.data(), junk.size()), EInvalidGraphic);
}

// Files cut short end in "Invalid image"; the crashers of the outside collection, and a file that
// lacks only its last bytes, either read as ImageMagick reads them or end the same way. None
// crashes or hangs.
TEST_F(ExtraFormats, DamagedFilesEndInInvalidImage) {
  const std::vector<uint8_t> whole = ReadFileBytes(kOther / "hopper_merged.psd");
  struct TCase {
    std::string File;
    bool MustFail;
  };
  std::vector<TCase> cases;
  for (size_t keep : {size_t(30), whole.size() / 3, whole.size() - 7}) {
    const std::string file = Path("cut" + std::to_string(keep) + ".psd");
    WriteFileBytes(file, std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(keep)));
    cases.push_back({file, keep != whole.size() - 7});
  }
  for (const char* name :
       {"psd-oob-write.psd", "psd-oob-write-x.psd", "psd-oob-write-overflow.psd", "combined_larger_than_size.psd",
        "timeout-1ee28a249896e05b83840ae8140622de8e648ba9.psd", "timeout-598843abc37fc080ec36a2699ebbd44f795d3a6f.psd"})
    cases.push_back({(kOther / name).string(), false});
  const std::vector<uint8_t> cut = HandMadeCut();
  const std::string shortCut = Path("short.cut");
  WriteFileBytes(shortCut, std::vector<uint8_t>(cut.begin(), cut.begin() + 5));
  cases.push_back({shortCut, true});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    try {
      const TRawImage ours = ReadNamed(c.File);
      EXPECT_FALSE(c.MustFail) << "read";
      int32_t w = 0, h = 0;
      const std::vector<uint32_t> theirs = Magick(c.File, w, h);
      EXPECT_EQ(ours.Width, w);
      EXPECT_EQ(ours.Height, h);
      EXPECT_TRUE(std::vector<uint32_t>(ours.Pixels.begin(), ours.Pixels.end()) == theirs);
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Invalid image", 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace brm
