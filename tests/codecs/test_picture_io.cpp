// Picture reading and writing, checked against ImageMagick's reading of the same files, against
// pngcheck, and against the BMP suite of good, questionable and bad files.
#include <gtest/gtest.h>

#include <zlib.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "codecs/picture_io.h"
#include "codecs/picture_io_internal.h"
#include "codecs/raster_formats.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

namespace fs = std::filesystem;

const fs::path kBmpSuite = fs::path(BRM_TESTDATA) / "images" / "bmp";
const fs::path kOwnData = fs::path(BRM_SOURCE_ROOT) / "tests" / "data";

std::string Quote(const fs::path& p) {
  std::string s = "'";
  for (char c : p.string()) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return s + "'";
}

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "brm_picio_XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A picture as ImageMagick reads it (first frame, 8 bits a sample, through PAM).
struct TReference {
  bool Ok = false;
  int Width = 0, Height = 0;
  bool HasAlpha = false;
  std::vector<uint32_t> Pixels;
};

TReference ReadWithImageMagick(const fs::path& file, bool toRgb = false) {
  TempDir tmp;
  fs::path pam = tmp / "out.pam";
  std::string cmd = "convert " + Quote(file.string() + "[0]") + (toRgb ? " -colorspace sRGB" : "") +
                    " -depth 8 pam:" + Quote(pam) + " 2>/dev/null";
  TReference ref;
  if (std::system(cmd.c_str()) != 0) return ref;
  std::vector<uint8_t> b = ReadBytes(pam);
  std::string text(b.begin(), b.end());
  size_t end = text.find("ENDHDR\n");
  if (end == std::string::npos) return ref;
  std::istringstream header(text.substr(0, end));
  std::string key, tuple;
  int depth = 0, maxval = 0;
  while (header >> key) {
    if (key == "TUPLTYPE")
      header >> tuple;
    else if (key == "WIDTH")
      header >> ref.Width;
    else if (key == "HEIGHT")
      header >> ref.Height;
    else if (key == "DEPTH")
      header >> depth;
    else if (key == "MAXVAL")
      header >> maxval;
  }
  if (tuple.rfind("CMYK", 0) == 0) return toRgb ? ref : ReadWithImageMagick(file, true);
  size_t pos = end + 7;
  if (maxval != 255 || depth < 1 || depth > 4 || b.size() < pos + size_t(ref.Width) * ref.Height * depth) return ref;
  ref.HasAlpha = depth == 2 || depth == 4;
  ref.Pixels.resize(size_t(ref.Width) * ref.Height);
  for (auto& px : ref.Pixels) {
    const uint8_t* s = b.data() + pos;
    uint32_t r, g, bl, a = 255;
    if (depth <= 2) {
      r = g = bl = s[0];
      if (depth == 2) a = s[1];
    } else {
      r = s[0], g = s[1], bl = s[2];
      if (depth == 4) a = s[3];
    }
    px = a << 24 | r << 16 | g << 8 | bl;
    pos += depth;
  }
  ref.Ok = true;
  return ref;
}

// Largest difference of any channel between our pixels and the reference; alpha is compared
// only when the reference has it.
struct TDifference {
  int MaxChannel = 0;
  double MeanChannel = 0;
  size_t Differing = 0;
  std::string FirstDifference;
};

TDifference Compare(const TRawImage& ours, const TReference& ref) {
  TDifference d;
  double sum = 0;
  for (size_t i = 0; i < ref.Pixels.size(); ++i) {
    uint32_t a = ours.Pixels[i], b = ref.Pixels[i];
    int worst = 0;
    for (int shift = 0; shift < (ref.HasAlpha ? 32 : 24); shift += 8) {
      int diff = std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
      worst = std::max(worst, diff);
      sum += diff;
    }
    if (worst && d.FirstDifference.empty()) {
      char text[120];
      std::snprintf(text, sizeof text, "pixel (%zu, %zu): ours %08X, reference %08X", i % ref.Width, i / ref.Width, a,
                    b);
      d.FirstDifference = text;
    }
    d.Differing += worst != 0;
    d.MaxChannel = std::max(d.MaxChannel, worst);
  }
  d.MeanChannel = ref.Pixels.empty() ? 0 : sum / (double(ref.Pixels.size()) * (ref.HasAlpha ? 4 : 3));
  return d;
}

// Reads the file ourselves and with ImageMagick, and checks the two agree within `tolerance`.
void ExpectSameAsImageMagick(const fs::path& file, int tolerance = 0) {
  SCOPED_TRACE(file.string());
  TRawImage ours = LoadPictureFile(file.string());
  TReference ref = ReadWithImageMagick(file);
  ASSERT_TRUE(ref.Ok) << "ImageMagick cannot read the file";
  ASSERT_EQ(ours.Width, ref.Width);
  ASSERT_EQ(ours.Height, ref.Height);
  ASSERT_EQ(ours.Pixels.size(), size_t(ours.Width) * ours.Height);
  TDifference d = Compare(ours, ref);
  EXPECT_LE(d.MaxChannel, tolerance) << d.Differing << " pixels differ; first " << d.FirstDifference;
  if (!ref.HasAlpha && !ours.HasAlpha) {
    for (uint32_t p : ours.Pixels) ASSERT_EQ(p >> 24, 255u) << "a picture without alpha must be opaque";
  }
}

std::vector<fs::path> FilesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// A picture with every kind of colour change: a diagonal gradient with a few sharp features.
std::vector<uint32_t> Gradient(int w, int h, bool withAlpha) {
  std::vector<uint32_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t r = uint32_t(x * 255 / std::max(1, w - 1)), g = uint32_t(y * 255 / std::max(1, h - 1));
      uint32_t b = uint32_t((x + y) * 255 / std::max(1, w + h - 2));
      uint32_t a = withAlpha ? uint32_t((x * 7 + y * 13) & 255) : 255;
      px[size_t(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
    }
  return px;
}

// A picture of a few flat colours, which every paletted depth can hold exactly.
std::vector<uint32_t> FewColours(int w, int h, int colours) {
  static const uint32_t kColours[16] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF123456,
                                        0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFF808080, 0xFF400000, 0xFF004000,
                                        0xFF000040, 0xFFC0C0C0, 0xFF804020, 0xFF204080};
  std::vector<uint32_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = kColours[((x / 3) + (y / 2) * 5) % colours];
  return px;
}

// ----------------------------------------------------------------------------------------------
// The BMP suite

TEST(BmpSuite, GoodFilesReadAsImageMagickReadsThem) {
  auto files = FilesIn(kBmpSuite / "g");
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) ExpectSameAsImageMagick(f);
}

TEST(BmpSuite, BadFilesRaiseInvalidGraphic) {
  auto files = FilesIn(kBmpSuite / "b");
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) {
    SCOPED_TRACE(f.string());
    try {
      LoadPictureFile(f.string());
      ADD_FAILURE() << "a damaged file was read";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(std::string(e.what()).find("Invalid bitmap file: "), std::string::npos) << e.what();
    }
  }
}

// Questionable files may be read or refused, but never half. A file we read must match
// ImageMagick's reading, or, where ImageMagick reads it differently on purpose (listed below), the
// good file of the suite that shows the same picture.
TEST(BmpSuite, QuestionableFilesReadCompletelyOrRaise) {
  // Files that show the same picture as a good file of the suite.
  const std::map<std::string, std::string> kTwin = {
      {"pal8offs.bmp", "pal8.bmp"},       {"pal8os2sp.bmp", "pal8.bmp"},     {"pal8os2v2.bmp", "pal8.bmp"},
      {"rgb24largepal.bmp", "rgb24.bmp"}, {"rgb24lprof.bmp", "rgb24.bmp"},   {"rgb24prof.bmp", "rgb24.bmp"},
      {"rgb32h52.bmp", "rgb24.bmp"},      {"rgb32bf-xbgr.bmp", "rgb24.bmp"}, {"rgb24png.bmp", "rgb24.bmp"}};
  // Where ImageMagick 6 reads differently and we follow the format instead:
  //  - pal8os2v2: a 64-byte OS/2 2.x header; ImageMagick takes the palette from the wrong place.
  //  - rgb16-231, rgba16-4444: channels of 2, 3 and 4 bits. ImageMagick shifts them up without
  //    filling the low bits (a full 4-bit channel gives 240); we repeat the bits, so full is 255.
  const std::set<std::string> kImageMagickDiffers = {"pal8os2v2.bmp", "rgb16-231.bmp", "rgba16-4444.bmp"};
  // RLE files whose stream skips pixels (by deltas and early line ends) must be read; the skipped
  // pixels show palette colour 0, as ImageMagick shows them.
  const std::set<std::string> kMustRead = {"pal4rletrns.bmp", "pal8rletrns.bmp", "rgb16-231.bmp", "rgba16-4444.bmp"};
  auto files = FilesIn(kBmpSuite / "q");
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) {
    SCOPED_TRACE(f.string());
    const std::string name = f.filename().string();
    TRawImage img;
    try {
      img = LoadPictureFile(f.string());
    } catch (const EInvalidGraphic& e) {
      EXPECT_FALSE(kMustRead.count(name) || kTwin.count(name)) << e.what();
      EXPECT_GT(std::string(e.what()).size(), 20u);
      continue;
    }
    ASSERT_GT(img.Width, 0);
    ASSERT_GT(img.Height, 0);
    ASSERT_EQ(img.Pixels.size(), size_t(img.Width) * img.Height);
    if (kTwin.count(name)) {
      TRawImage twin = LoadPictureFile((kBmpSuite / "g" / kTwin.at(name)).string());
      EXPECT_EQ(img.Pixels, twin.Pixels) << "differs from " << kTwin.at(name);
    }
    TReference ref = ReadWithImageMagick(f);
    if (!ref.Ok || kImageMagickDiffers.count(name)) continue;
    ASSERT_EQ(img.Width, ref.Width);
    ASSERT_EQ(img.Height, ref.Height);
    TDifference d = Compare(img, ref);
    EXPECT_EQ(d.MaxChannel, 0) << d.Differing << " pixels differ; first " << d.FirstDifference;
  }
}

TEST(BmpSuite, ChannelsOfFewBitsFillTheirWholeRange) {
  // A full 4-bit channel is 255, not 240 (see rgba16-4444 above).
  TRawImage img = LoadPictureFile((kBmpSuite / "q" / "rgba16-4444.bmp").string());
  std::set<uint32_t> reds;
  for (uint32_t p : img.Pixels) reds.insert((p >> 16) & 255);
  EXPECT_TRUE(reds.count(255));
  EXPECT_TRUE(reds.count(0));
  for (uint32_t r : reds) EXPECT_EQ(r % 17, 0u) << r;
}

// ----------------------------------------------------------------------------------------------
// Damaged and foreign files

struct TDamage {
  const char* Name;
  std::vector<uint8_t> (*Make)(const std::vector<uint8_t>& good);
};

std::vector<uint8_t> Truncated(const std::vector<uint8_t>& g) { return {g.begin(), g.begin() + g.size() * 2 / 3}; }
std::vector<uint8_t> HeaderOnly(const std::vector<uint8_t>& g) {
  return {g.begin(), g.begin() + std::min<size_t>(g.size(), 30)};
}
std::vector<uint8_t> SignatureOnly(const std::vector<uint8_t>& g) { return {g.begin(), g.begin() + 3}; }
std::vector<uint8_t> GarbageAfterSignature(const std::vector<uint8_t>& g) {
  std::vector<uint8_t> out(g.begin(), g.begin() + 8);
  uint32_t seed = 12345;
  for (int i = 0; i < 600; ++i) {
    seed = seed * 134775813u + 1;
    out.push_back(uint8_t(seed >> 24));
  }
  return out;
}
std::vector<uint8_t> BadHeader(const std::vector<uint8_t>& g) {
  std::vector<uint8_t> out = g;
  for (size_t i = 12; i < 24 && i < out.size(); ++i) out[i] = 0xFF;  // sizes in every format's header
  return out;
}

TEST(DamagedPictures, RaiseInvalidGraphicWithAMessage) {
  auto px = Gradient(37, 23, false);
  const std::pair<const char*, std::vector<uint8_t>> kGood[] = {
      {"bitmap", EncodeBitmap(px.data(), 37, 23, {})},
      {"bitmap RLE8", EncodeBitmap(FewColours(37, 23, 7).data(), 37, 23, {8, {}, true})},
      {"PNG", EncodePng(px.data(), 37, 23, {})},
      {"JPEG", EncodeJpeg(px.data(), 37, 23, {})},
  };
  const TDamage kDamage[] = {{"truncated", Truncated},
                             {"header only", HeaderOnly},
                             {"signature only", SignatureOnly},
                             {"garbage after the signature", GarbageAfterSignature},
                             {"bad header", BadHeader}};
  for (const auto& [format, good] : kGood) {
    ASSERT_NO_THROW(LoadPictureStream(good.data(), good.size())) << format;
    for (const TDamage& damage : kDamage) {
      SCOPED_TRACE(std::string(format) + ", " + damage.Name);
      std::vector<uint8_t> bad = damage.Make(good);
      try {
        LoadPictureStream(bad.data(), bad.size());
        ADD_FAILURE() << "a damaged file was read";
      } catch (const EInvalidGraphic& e) {
        EXPECT_GT(std::string(e.what()).size(), 10u);
      }
    }
  }
}

TEST(DamagedPictures, UnknownAndEmptyDataRaise) {
  const std::vector<uint8_t> kUnknown[] = {{'G', 'I', 'F', '8', '9', 'a'}, {'x'}, {0, 0, 0, 0, 0, 0, 0, 0}};
  for (const auto& data : kUnknown) EXPECT_THROW(LoadPictureStream(data.data(), data.size()), EInvalidGraphic);
  EXPECT_THROW(LoadPictureStream(nullptr, 0), EInvalidGraphic);
}

TEST(DamagedPictures, FilesThatCannotBeOpenedRaiseInOutError) {
  TempDir tmp;
  try {
    LoadPictureFile((tmp / "missing.bmp").string());
    ADD_FAILURE();
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, ENOENT);
    EXPECT_NE(std::string(e.what()).find("missing.bmp"), std::string::npos);
  }
  fs::create_directory(tmp / "folder.png");
  EXPECT_THROW(LoadPictureFile((tmp / "folder.png").string()), EInOutError);
  WriteBytes(tmp / "empty.bmp", {});
  EXPECT_THROW(LoadPictureFile((tmp / "empty.bmp").string()), EInvalidGraphic);
}

TEST(PictureFormats, AreRecognisedByTheirSignatureNotTheirName) {
  TempDir tmp;
  auto px = Gradient(9, 5, true);
  SavePngFile((tmp / "really_a_png.bmp").string(), px.data(), 9, 5);
  TRawImage img = LoadPictureFile((tmp / "really_a_png.bmp").string());
  EXPECT_EQ(img.Pixels, px);
  EXPECT_TRUE(img.HasAlpha);
}

// PCX and Targa have no signature of their own: bytes that came with a name (an album's item, a
// file) read as the format the name says when no signature claims them. Where a signature claims
// them it still decides, and a name does not make bytes of another kind readable.
TEST(PictureFormats, BytesNoSignatureClaimsReadAsTheirNameSays) {
  const std::vector<uint32_t> px = Gradient(7, 4, false);
  const std::vector<uint8_t> pcx = EncodePcx(px.data(), 7, 4), tga = EncodeTga(px.data(), 7, 4),
                             png = EncodePng(px.data(), 7, 4), text = {'h', 'e', 'l', 'l', 'o', '!', '!', '!'};
  struct Case {
    const char* what;
    const std::vector<uint8_t>& bytes;
    std::string name;
    bool reads;
  };
  const Case cases[] = {
      {"PCX named .pcx", pcx, "beach.pcx", true},  {"PCX named in capitals", pcx, "BEACH.PCX", true},
      {"PCX without a name", pcx, "", false},      {"PCX named as text", pcx, "beach.txt", false},
      {"Targa named .tga", tga, "pier.tga", true}, {"Targa without a name", tga, "", false},
      {"PNG named .pcx", png, "odd.pcx", true},    {"text named .pcx", text, "notes.pcx", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.reads) {
      EXPECT_THROW(LoadPictureStream(c.bytes.data(), c.bytes.size(), c.name), EInvalidGraphic);
      continue;
    }
    const TRawImage img = LoadPictureStream(c.bytes.data(), c.bytes.size(), c.name);
    ASSERT_EQ(img.Width, 7);
    ASSERT_EQ(img.Height, 4);
    EXPECT_EQ(img.Pixels, px);
  }

  // A file is read the same way, under its own name.
  TempDir tmp;
  WriteBytes(tmp / "beach.pcx", pcx);
  WriteBytes(tmp / "beach.dat", pcx);
  EXPECT_EQ(LoadPictureFile((tmp / "beach.pcx").string()).Pixels, px);
  EXPECT_THROW(LoadPictureFile((tmp / "beach.dat").string()), EInvalidGraphic);
}

// ----------------------------------------------------------------------------------------------
// Bitmap headers and layouts that the suite does not cover

// Builds a bitmap file from its parts: a header of the given size, masks, palette and pixel data.
std::vector<uint8_t> MakeBitmap(uint32_t headerSize, int32_t width, int32_t height, int bitCount, uint32_t compression,
                                const std::vector<uint8_t>& palette, const std::vector<uint8_t>& pixels,
                                const std::vector<uint32_t>& masks = {}) {
  std::vector<uint8_t> h;
  auto put16 = [&](uint32_t v) { h.push_back(uint8_t(v)), h.push_back(uint8_t(v >> 8)); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  put16(headerSize == 12 ? uint32_t(width) : 0);
  if (headerSize == 12) {
    put16(uint32_t(height));
    put16(1);
    put16(uint32_t(bitCount));
  } else {
    h.clear();
    put32(uint32_t(width));
    put32(uint32_t(height));
    put16(1);
    put16(uint32_t(bitCount));
    put32(compression);
    put32(uint32_t(pixels.size()));
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    h.resize(headerSize - 4, 0);  // short OS/2 2.x headers end early
  }
  std::vector<uint8_t> extra;
  for (uint32_t m : masks)
    for (int i = 0; i < 4; ++i) extra.push_back(uint8_t(m >> (8 * i)));
  if (headerSize >= 56) std::copy(extra.begin(), extra.end(), h.begin() + 36), extra.clear();
  std::vector<uint8_t> f = {'B', 'M'};
  uint32_t off = uint32_t(14 + headerSize + extra.size() + palette.size());
  uint32_t total = uint32_t(off + pixels.size());
  for (uint32_t v : {total, 0u, off, headerSize})
    for (int i = 0; i < 4; ++i) f.push_back(uint8_t(v >> (8 * i)));
  f.insert(f.end(), h.begin(), h.end());
  f.insert(f.end(), extra.begin(), extra.end());
  f.insert(f.end(), palette.begin(), palette.end());
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

TEST(BitmapReader, HeaderKindsDepthsAndMasks) {
  // 3 x 2 pictures; rows in the file bottom row first unless the height is negative.
  const std::vector<uint8_t> pal4 = {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0};
  const std::vector<uint8_t> corePal = {0, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0};
  const uint32_t K = 0xFF000000, W = 0xFFFFFFFF, R = 0xFFFF0000, G = 0xFF00FF00;
  struct TCase {
    const char* Name;
    std::vector<uint8_t> File;
    std::vector<uint32_t> Expected;
    bool HasAlpha;
  } cases[] = {
      {"2 bits, info header",
       MakeBitmap(40, 3, 2, 2, 0, pal4, {0x1B, 0, 0, 0, 0xE4, 0, 0, 0}),
       {G, R, W, K, W, R},
       false},
      {"2 bits, top-down",
       MakeBitmap(40, 3, -2, 2, 0, pal4, {0x1B, 0, 0, 0, 0xE4, 0, 0, 0}),
       {K, W, R, G, R, W},
       false},
      {"8 bits, OS/2 core header with three palette entries",
       MakeBitmap(12, 3, 2, 8, 0, corePal, {0, 1, 2, 0, 2, 1, 0, 0}),
       {R, W, K, K, W, R},
       false},
      {"8 bits, OS/2 2.x short header",
       MakeBitmap(16, 3, 2, 8, 0, pal4, {3, 2, 1, 0, 0, 1, 2, 0}),
       {K, W, R, G, R, W},
       false},
      {"16 bits, 5-5-5 by default",
       MakeBitmap(40, 3, 2, 16, 0, {}, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0, 0xFF, 0x7F, 0x00, 0x00, 0, 0}),
       {W, K, K, R, G, 0xFF0000FF},
       false},
      {"16 bits, 4-4-4-4 with alpha mask (v5 header)",
       MakeBitmap(124, 3, 2, 16, 3, {}, {0x00, 0xFF, 0x0F, 0xF0, 0xF0, 0x80, 0, 0, 0xFF, 0x0F, 0x00, 0x00, 0, 0},
                  {0x0F00, 0x00F0, 0x000F, 0xF000}),
       {0x00FFFFFF, 0x00000000, 0x00000000, 0xFFFF0000, 0xFF0000FF, 0x8800FF00},
       true},
      {"32 bits, masks after an info header",
       MakeBitmap(40, 3, 2, 32, 3, {}, std::vector<uint8_t>(24, 0x00), {0xFF000000, 0x00FF0000, 0x0000FF00}),
       {K, K, K, K, K, K},
       false},
      {"32 bits, fourth bytes as alpha", MakeBitmap(40, 1, 1, 32, 0, {}, {0x10, 0x20, 0x30, 0x40}), {0x40302010}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRawImage img = LoadPictureStream(c.File.data(), c.File.size());
    EXPECT_EQ(img.Pixels, c.Expected);
    EXPECT_EQ(img.HasAlpha, c.HasAlpha);
  }
}

TEST(BitmapReader, RleRunsDeltasAndSkippedPixels) {
  const std::vector<uint8_t> pal = {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0};
  const uint32_t K = 0xFF000000, W = 0xFFFFFFFF, R = 0xFFFF0000, G = 0xFF00FF00;
  // 4 x 3, bottom row first: "run 4 of 1", end of line; "absolute 3: 2 3 1", delta (0, 1) to the top
  // row's last pixel; "run 1 of 2"; end of bitmap. Pixels never written keep colour 0.
  std::vector<uint8_t> rle8 = {4, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 2, 0, 1, 1, 2, 0, 1};
  auto file = MakeBitmap(40, 4, 3, 8, 1, pal, rle8);
  TRawImage img = LoadPictureStream(file.data(), file.size());
  EXPECT_EQ(img.Pixels, (std::vector<uint32_t>{K, K, K, R, R, G, W, K, W, W, W, W}));
  // The same picture in RLE4: runs alternate the two nibbles of their byte.
  std::vector<uint8_t> rle4 = {4, 0x11, 0, 0, 0, 3, 0x23, 0x10, 0, 2, 0, 1, 1, 0x20, 0, 1};
  file = MakeBitmap(40, 4, 3, 4, 2, pal, rle4);
  img = LoadPictureStream(file.data(), file.size());
  EXPECT_EQ(img.Pixels, (std::vector<uint32_t>{K, K, K, R, R, G, W, K, W, W, W, W}));

  // Streams that write outside the picture or stop early are refused, each with its reason.
  const std::pair<std::vector<uint8_t>, std::string> kBad[] = {
      {{5, 1, 0, 1}, "the compressed data runs past the end of a row"},  // run longer than the row
      {{0, 2, 5, 0, 0, 1}, "a delta moves outside the bitmap"},          // beyond the right edge
      {{0, 2, 0, 4, 0, 1}, "a delta moves outside the bitmap"},          // beyond the top row
      {{4, 1, 0, 0, 0, 7, 1, 2}, "the compressed data is truncated"},    // absolute run cut short
      {{4, 1, 0, 0}, "the compressed data is truncated"},                // ends before the last row
      {{4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 1}, "the compressed data runs past the last row"},
      {{4, 9, 0, 1}, "a pixel refers to colour 9 of a palette of 4"},
  };
  for (const auto& [data, reason] : kBad) {
    file = MakeBitmap(40, 4, 3, 8, 1, pal, data);
    try {
      LoadPictureStream(file.data(), file.size());
      ADD_FAILURE() << "read: " << reason;
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), ("Invalid bitmap file: " + reason).c_str());
    }
  }
}

// The writers take a picture of up to MaxPicturePixels pixels and refuse one more; the readers'
// size check holds the same limit on each side and on the area.
TEST(PictureLimits, WritersAndReadersTakeExactlyTheLargestPicture) {
  const uint32_t pixel = 0;
  const int32_t side = int32_t(1) << 14;  // side * side == MaxPicturePixels
  ASSERT_EQ(int64_t(side) * side, MaxPicturePixels);
  struct Case {
    int32_t width, height;
    bool taken;
  } cases[] = {
      {side, side, true},     {side + 1, side, false},     {side, side + 1, false},         {side * 2, side / 2, true},
      {1, side * side, true}, {1, side * side + 1, false}, {side * 4, side / 4 + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    if (c.taken) {
      EXPECT_NO_THROW(picture_detail::CheckWriteArguments("BMP", &pixel, c.width, c.height));
      EXPECT_NO_THROW(picture_detail::CheckDimensions("BMP", c.width, c.height));
    } else {
      EXPECT_THROW(picture_detail::CheckWriteArguments("BMP", &pixel, c.width, c.height), EInvalidGraphic);
      EXPECT_THROW(picture_detail::CheckDimensions("BMP", c.width, c.height), EInvalidGraphic);
    }
  }
  // No pixels, or no size, is refused whatever the size.
  EXPECT_THROW(picture_detail::CheckWriteArguments("BMP", nullptr, 4, 4), EInvalidGraphic);
  EXPECT_THROW(picture_detail::CheckWriteArguments("BMP", &pixel, 0, 4), EInvalidGraphic);
  EXPECT_THROW(picture_detail::CheckWriteArguments("BMP", &pixel, 4, -1), EInvalidGraphic);
}

TEST(BitmapReader, RefusesAbsurdSizesBeforeAllocating) {
  // Each header claims far more pixels than the file holds; none may allocate or read past the end.
  const std::vector<uint8_t> pal(8, 0);
  const std::pair<int32_t, int32_t> kSizes[] = {{1 << 30, 1 << 30},   {100000, 100000}, {0x7FFFFFFF, 1},
                                                {1, -0x7FFFFFFF - 1}, {-5, 5},          {0, 5}};
  for (auto [w, h] : kSizes) {
    for (uint32_t compression : {0u, 1u}) {
      auto file = MakeBitmap(40, w, h, 8, compression, pal, {0, 1});
      EXPECT_THROW(LoadPictureStream(file.data(), file.size()), EInvalidGraphic) << w << " x " << h;
    }
  }
}

TEST(BitmapReader, OnlyOneColourPlaneIsRead) {
  // The planes field sits at byte 26 of an info header and byte 22 of an OS/2 core header.
  const std::vector<uint8_t> pal4 = {0, 0, 0, 0, 255, 255, 255, 0, 10, 20, 30, 0, 40, 50, 60, 0};
  const std::vector<uint8_t> corePal = {0, 0, 0, 255, 255, 255, 10, 20, 30};
  struct TCase {
    int32_t HeaderSize;
    size_t PlanesAt;
    std::vector<uint8_t> Palette;
  } cases[] = {{40, 26, pal4}, {12, 22, corePal}};
  for (const TCase& c : cases) {
    for (uint16_t planes : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(0xFFFF)}) {
      SCOPED_TRACE(std::to_string(c.HeaderSize) + "-byte header, " + std::to_string(planes) + " planes");
      auto file = MakeBitmap(c.HeaderSize, 3, 1, 8, 0, c.Palette, {2, 1, 0, 0});
      ASSERT_EQ(file[c.PlanesAt], 1);
      file[c.PlanesAt] = uint8_t(planes);
      file[c.PlanesAt + 1] = uint8_t(planes >> 8);
      if (planes == 1) {
        TRawImage img = LoadPictureStream(file.data(), file.size());
        EXPECT_EQ(img.Pixels, (std::vector<uint32_t>{0xFF1E140A, 0xFFFFFFFF, 0xFF000000}));
        continue;
      }
      try {
        LoadPictureStream(file.data(), file.size());
        ADD_FAILURE() << "a bitmap of several planes was read";
      } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(
            e.what(),
            ("Invalid bitmap file: the number of colour planes is " + std::to_string(planes) + ", not 1").c_str());
      }
    }
  }
}

// ----------------------------------------------------------------------------------------------
// Writers, read back by us and by the outside tools

TEST(BitmapWriter, ThirtyTwoBitsKeepAlphaAndImageMagickAgrees) {
  TempDir tmp;
  auto px = Gradient(31, 17, true);
  fs::path file = tmp / "alpha.bmp";
  SaveBitmapFile(file.string(), px.data(), 31, 17);
  TRawImage img = LoadPictureFile(file.string());
  EXPECT_EQ(img.Pixels, px);
  EXPECT_TRUE(img.HasAlpha);
  EXPECT_EQ(img.BitsPerPixel, 32);
  // The file is a plain bottom-up BITMAPINFOHEADER bitmap of 32 bits.
  auto bytes = ReadBytes(file);
  ASSERT_EQ(bytes.size(), 54u + 31 * 17 * 4);
  EXPECT_EQ(bytes[14], 40);
  EXPECT_EQ(bytes[22] | bytes[23] << 8, 17);  // positive height: bottom-up
  EXPECT_EQ(bytes[28], 32);
  // The first stored row is the bottom one.
  EXPECT_EQ(bytes[54] | bytes[55] << 8 | bytes[56] << 16 | uint32_t(bytes[57]) << 24, px[16 * 31]);
  // ImageMagick 6 reads the colour of a plain 32-bit bitmap (its alpha handling differs by version).
  TReference ref = ReadWithImageMagick(file);
  ASSERT_TRUE(ref.Ok);
  ref.HasAlpha = false;
  EXPECT_EQ(Compare(img, ref).MaxChannel, 0);
}

TEST(BitmapWriter, EveryDepthReadsBackAndImageMagickAgrees) {
  TempDir tmp;
  struct TCase {
    TBitmapWriteOptions Options;
    int Colours;  // 0: the full gradient
  } cases[] = {{{1, {}, false}, 2}, {{4, {}, false}, 16}, {{4, {}, true}, 16},  {{8, {}, false}, 16},
               {{8, {}, true}, 16}, {{8, {}, true}, 0},   {{24, {}, false}, 0}, {{32, {}, false}, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Options.BitsPerPixel) + (c.Options.Rle ? " RLE" : "") + " " +
                 std::to_string(c.Colours));
    const int w = 45, h = 13;
    auto px = c.Colours ? FewColours(w, h, c.Colours) : Gradient(w, h, false);
    fs::path file = tmp / "depth.bmp";
    SaveBitmapFile(file.string(), px.data(), w, h, c.Options);
    TRawImage img = LoadPictureFile(file.string());
    EXPECT_EQ(img.BitsPerPixel, c.Options.BitsPerPixel);
    if (c.Colours || c.Options.BitsPerPixel >= 24) {
      EXPECT_EQ(img.Pixels, px);
    } else {
      // More colours than the palette holds: the fixed palette's nearest colours.
      TDifference d = Compare(img, TReference{true, w, h, false, px});
      EXPECT_LE(d.MaxChannel, 32);
    }
    ExpectSameAsImageMagick(file);
  }
  // 16 bits keep five bits a channel.
  auto px = Gradient(20, 7, false);
  auto bytes = EncodeBitmap(px.data(), 20, 7, {16, {}});
  TRawImage img = LoadPictureStream(bytes.data(), bytes.size());
  EXPECT_LE(Compare(img, TReference{true, 20, 7, false, px}).MaxChannel, 7);
}

TEST(BitmapWriter, GivenPaletteIsWrittenAndNearestColoursChosen) {
  const std::vector<uint32_t> pal = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000};
  const std::vector<uint32_t> px = {0xFF100000, 0xFFF0F0F0, 0xFFE01010, 0x00000000};
  auto bytes = EncodeBitmap(px.data(), 4, 1, {8, pal});
  EXPECT_EQ(bytes[46], 3);  // colours used
  TRawImage img = LoadPictureStream(bytes.data(), bytes.size());
  EXPECT_EQ(img.Pixels, (std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF000000}));
  EXPECT_THROW(EncodeBitmap(px.data(), 4, 1, {1, pal}), EInvalidGraphic);  // three colours in one bit
  EXPECT_THROW(EncodeBitmap(px.data(), 4, 1, {7, {}}), EInvalidGraphic);
  EXPECT_THROW(EncodeBitmap(px.data(), 0, 1, {}), EInvalidGraphic);
}

TEST(PngWriter, EveryColourTypeAndDepthPassesPngcheckAndReadsBack) {
  TempDir tmp;
  struct TCase {
    TPngColorType Type;
    int Depth;
    bool Interlaced;
  } cases[] = {
      {TPngColorType::RGBA, 8, false},     {TPngColorType::RGBA, 16, true},       {TPngColorType::RGB, 8, false},
      {TPngColorType::RGB, 16, false},     {TPngColorType::Gray, 1, false},       {TPngColorType::Gray, 2, true},
      {TPngColorType::Gray, 4, false},     {TPngColorType::Gray, 8, false},       {TPngColorType::Gray, 16, false},
      {TPngColorType::GrayAlpha, 8, true}, {TPngColorType::GrayAlpha, 16, false}, {TPngColorType::Palette, 1, false},
      {TPngColorType::Palette, 4, false},  {TPngColorType::Palette, 8, true}};
  const int w = 29, h = 11;
  for (const TCase& c : cases) {
    SCOPED_TRACE("colour type " + std::to_string(int(c.Type)) + ", depth " + std::to_string(c.Depth));
    const bool grey = c.Type == TPngColorType::Gray || c.Type == TPngColorType::GrayAlpha;
    const bool alpha = c.Type == TPngColorType::RGBA || c.Type == TPngColorType::GrayAlpha;
    std::vector<uint32_t> px;
    if (c.Type == TPngColorType::Palette) {
      px = FewColours(w, h, 1 << std::min(c.Depth, 4));
    } else {
      px = Gradient(w, h, alpha);
      if (grey)  // grey pictures are written from grey pixels unchanged, at depths below 8 from exact levels
        for (auto& p : px) {
          uint32_t v = (p >> 8) & 255;
          if (c.Depth < 8) v = (v >> (8 - c.Depth)) * 255 / ((1u << c.Depth) - 1);
          p = (p & 0xFF000000u) | v << 16 | v << 8 | v;
        }
    }
    TPngWriteOptions options;
    options.ColorType = c.Type;
    options.BitDepth = c.Depth;
    options.Interlaced = c.Interlaced;
    fs::path file = tmp / "out.png";
    SavePngFile(file.string(), px.data(), w, h, options);
    EXPECT_EQ(std::system(("pngcheck -q " + Quote(file) + " >/dev/null 2>&1").c_str()), 0);
    TRawImage img = LoadPictureFile(file.string());
    EXPECT_EQ(img.Pixels, px);
    EXPECT_EQ(img.HasAlpha, alpha);
    ExpectSameAsImageMagick(file);
  }
}

TEST(PngWriter, OptionsReachTheFile) {
  TempDir tmp;
  auto px = FewColours(16, 8, 3);
  px[0] = 0x00FFFFFF;  // transparent corner
  px[2] = 0x7FFF0000;  // alpha 127: transparent
  px[3] = 0x80FF0000;  // alpha 128: the opaque colour
  TPngWriteOptions options;
  options.ColorType = TPngColorType::Palette;
  options.Palette = {0x00FFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFF0000};
  options.PaletteAlpha = true;
  options.HasBackground = true;
  options.Background = 0xFFFF0000;
  options.CompressionLevel = 9;
  options.Filters = 0x08 | 0x20;  // none and up
  fs::path file = tmp / "pal.png";
  SavePngFile(file.string(), px.data(), 16, 8, options);
  std::string check = "pngcheck -v " + Quote(file) + " > " + Quote(tmp / "check.txt") + " 2>&1";
  ASSERT_EQ(std::system(check.c_str()), 0);
  auto report = ReadBytes(tmp / "check.txt");
  std::string text(report.begin(), report.end());
  EXPECT_NE(text.find("tRNS"), std::string::npos);
  EXPECT_NE(text.find("bKGD"), std::string::npos);
  EXPECT_NE(text.find("4 palette entries"), std::string::npos) << text;
  TRawImage img = LoadPictureFile(file.string());
  EXPECT_TRUE(img.HasAlpha);
  EXPECT_EQ(img.Pixels[0], 0x00FFFFFFu);
  EXPECT_EQ(img.Pixels[1], px[1]);
  EXPECT_EQ(img.Pixels[2], 0x00FFFFFFu);
  EXPECT_EQ(img.Pixels[3], 0xFFFF0000u);

  TPngWriteOptions wrong;
  wrong.ColorType = TPngColorType::RGB;
  wrong.BitDepth = 4;
  EXPECT_THROW(EncodePng(px.data(), 16, 8, wrong), EInvalidGraphic);
}

// The filter byte of every row of a non-interlaced PNG file: its IDAT chunks joined and inflated.
std::vector<int> RowFilterTypes(const std::vector<uint8_t>& file, size_t rowBytes, size_t* idatChunks) {
  std::vector<uint8_t> z;
  *idatChunks = 0;
  for (size_t at = 8; at + 12 <= file.size();) {
    const size_t n = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 | size_t(file[at + 2]) << 8 | file[at + 3];
    if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) {
      z.insert(z.end(), file.begin() + ptrdiff_t(at + 8), file.begin() + ptrdiff_t(at + 8 + n));
      ++*idatChunks;
    }
    at += 12 + n;
  }
  std::vector<uint8_t> raw(1 << 22);
  uLongf size = uLongf(raw.size());
  if (uncompress(raw.data(), &size, z.data(), uLong(z.size())) != Z_OK) return {};
  std::vector<int> types;
  for (size_t at = 0; at < size; at += rowBytes + 1) types.push_back(raw[at]);
  return types;
}

TEST(PngWriter, EachSingleFilterAndLevelReadsBackPixelForPixel) {
  TempDir tmp;
  // A gradient with a scattering of unrelated pixels, so that every predictor's branches (left,
  // above, upper left) are taken and every channel differs from its neighbours.
  const int w = 37, h = 19;
  std::vector<uint32_t> px = Gradient(w, h, true);
  for (size_t i = 0; i < px.size(); ++i)
    if (i % 7 == 3) px[i] ^= uint32_t(i * 2654435761u) & 0x7F5B3DC9u;
  struct TCase {
    TPngColorType Type;
    int Depth;
  } types[] = {{TPngColorType::RGB, 8},  {TPngColorType::RGBA, 8},       {TPngColorType::RGB, 16},
               {TPngColorType::Gray, 8}, {TPngColorType::GrayAlpha, 16}, {TPngColorType::Palette, 8}};
  const int kFilterFlags[] = {0x08, 0x10, 0x20, 0x40, 0x80};  // none, sub, up, average, Paeth
  for (const TCase& c : types) {
    const bool grey = c.Type == TPngColorType::Gray || c.Type == TPngColorType::GrayAlpha;
    const bool alpha = c.Type == TPngColorType::RGBA || c.Type == TPngColorType::GrayAlpha;
    std::vector<uint32_t> picture = c.Type == TPngColorType::Palette ? FewColours(w, h, 16) : px;
    if (grey)
      for (auto& p : picture) {
        const uint32_t v = (p >> 8) & 255;
        p = (p & 0xFF000000u) | v << 16 | v << 8 | v;
      }
    if (!alpha)
      for (auto& p : picture) p |= 0xFF000000u;
    const size_t samples = c.Type == TPngColorType::RGBA ? 4 : c.Type == TPngColorType::RGB ? 3 : grey && alpha ? 2 : 1;
    const size_t rowBytes = size_t(w) * samples * size_t(c.Depth / 8);
    for (int f = 0; f < 5; ++f)
      for (int level : {0, 9, -1}) {
        SCOPED_TRACE("colour type " + std::to_string(int(c.Type)) + ", depth " + std::to_string(c.Depth) + ", filter " +
                     std::to_string(f) + ", level " + std::to_string(level));
        TPngWriteOptions options;
        options.ColorType = c.Type;
        options.BitDepth = c.Depth;
        options.Filters = kFilterFlags[f];
        options.CompressionLevel = level;
        const std::vector<uint8_t> bytes = EncodePng(picture.data(), w, h, options);
        size_t chunks = 0;
        EXPECT_EQ(RowFilterTypes(bytes, rowBytes, &chunks), std::vector<int>(size_t(h), f));
        TRawImage img = LoadPictureStream(bytes.data(), bytes.size());
        EXPECT_EQ(img.Pixels, picture);
        EXPECT_EQ(img.HasAlpha, alpha);
        // The outside tools (slow to start) see Paeth, the predictor with most branches, at every
        // colour type, and the document save's choice (Up, 8-bit RGB, level 9).
        if (level == 9 && (f == 4 || (f == 2 && c.Type == TPngColorType::RGB))) {
          const fs::path file = tmp / "filtered.png";
          WriteBytes(file, bytes);
          EXPECT_EQ(std::system(("pngcheck -q " + Quote(file) + " >/dev/null 2>&1").c_str()), 0);
          ExpectSameAsImageMagick(file);
        }
      }
  }
}

TEST(PngWriter, ImageDataLongerThanOneChunkIsSplitAcrossChunks) {
  // Stored (level 0) rows of noise: the image data passes the size of one IDAT chunk (256 KiB)
  // once the picture has more than 65536 RGBA pixels plus the filter bytes and block headers.
  TempDir tmp;
  for (const int h : {254, 258}) {
    SCOPED_TRACE(h);
    const int w = 256;
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    uint32_t seed = 12345;
    for (auto& p : px) p = seed = seed * 1664525u + 1013904223u;
    TPngWriteOptions options;
    options.ColorType = TPngColorType::RGBA;
    options.Filters = 0x08;
    options.CompressionLevel = 0;
    const std::vector<uint8_t> bytes = EncodePng(px.data(), w, h, options);
    size_t chunks = 0;
    EXPECT_EQ(RowFilterTypes(bytes, size_t(w) * 4, &chunks).size(), size_t(h));
    EXPECT_EQ(chunks, h == 254 ? 1u : 2u);
    EXPECT_EQ(LoadPictureStream(bytes.data(), bytes.size()).Pixels, px);
    const fs::path file = tmp / "long.png";
    WriteBytes(file, bytes);
    EXPECT_EQ(std::system(("pngcheck -q " + Quote(file) + " >/dev/null 2>&1").c_str()), 0);
  }
}

TEST(PngReader, FilesOfOtherWritersReadAsImageMagickReadsThem) {
  auto files = FilesIn(kOwnData / "png");
  ASSERT_GE(files.size(), 10u);
  for (const auto& f : files) ExpectSameAsImageMagick(f, 1);  // 16-bit samples may round apart by one
}

TEST(JpegWriter, GradientAtQuality90StaysCloseAndImageMagickAgrees) {
  TempDir tmp;
  const int w = 96, h = 64;
  auto px = Gradient(w, h, false);
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    TJpegWriteOptions options;
    options.Quality = 90;
    options.Progressive = progressive;
    fs::path file = tmp / "gradient.jpg";
    SaveJpegFile(file.string(), px.data(), w, h, options);
    TRawImage img = LoadPictureFile(file.string());
    ASSERT_EQ(img.Width, w);
    TDifference d = Compare(img, TReference{true, w, h, false, px});
    EXPECT_LE(d.MaxChannel, 12);
    EXPECT_LT(d.MeanChannel, 2.0);
    for (uint32_t p : img.Pixels) ASSERT_EQ(p >> 24, 255u);
    ExpectSameAsImageMagick(file, 1);
    // The progressive flag makes a progressive file (start-of-frame marker C2).
    auto bytes = ReadBytes(file);
    bool sof2 = false;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) sof2 |= bytes[i] == 0xFF && bytes[i + 1] == 0xC2;
    EXPECT_EQ(sof2, progressive);
  }
  // Quality and smoothing change the result; greyscale writes one component.
  auto low = EncodeJpeg(px.data(), w, h, {10});
  auto high = EncodeJpeg(px.data(), w, h, {95});
  EXPECT_LT(low.size(), high.size());
  EXPECT_NE(EncodeJpeg(px.data(), w, h, {75, false, 60}), EncodeJpeg(px.data(), w, h, {75, false, 0}));
  auto grey = EncodeJpeg(px.data(), w, h, {90, false, 0, true});
  TRawImage g = LoadPictureStream(grey.data(), grey.size());
  EXPECT_EQ(g.BitsPerPixel, 8);
  for (uint32_t p : g.Pixels) ASSERT_TRUE(((p >> 16) & 255) == (p & 255) && ((p >> 8) & 255) == (p & 255));
  EXPECT_THROW(EncodeJpeg(px.data(), w, h, {0}), EInvalidGraphic);
  EXPECT_THROW(EncodeJpeg(px.data(), w, h, {101}), EInvalidGraphic);
}

TEST(JpegReader, EndlessProgressiveScansAreRefused) {
  auto px = Gradient(64, 64, false);
  auto file = EncodeJpeg(px.data(), 64, 64, {75, true});
  // Repeat the first scan (from its SOS marker to the next one) far beyond any encoder.
  std::vector<size_t> sos;
  for (size_t i = 0; i + 1 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xDA) sos.push_back(i);
  ASSERT_GE(sos.size(), 2u);
  std::vector<uint8_t> scan(file.begin() + sos[0], file.begin() + sos[1]);
  auto repeated = [&](int times) {
    std::vector<uint8_t> out(file.begin(), file.begin() + sos[1]);
    for (int i = 0; i < times; ++i) out.insert(out.end(), scan.begin(), scan.end());
    out.insert(out.end(), file.begin() + sos[1], file.end());
    return out;
  };
  auto many = repeated(1100);
  try {
    LoadPictureStream(many.data(), many.size());
    ADD_FAILURE() << "read";
  } catch (const EInvalidGraphic& e) {
    EXPECT_NE(std::string(e.what()).find("scans"), std::string::npos) << e.what();
  }
  // A few repeats are only unusual, not damage.
  auto few = repeated(3);
  EXPECT_EQ(LoadPictureStream(few.data(), few.size()).Width, 64);
}

TEST(JpegReader, FilesOfOtherWritersReadAsImageMagickReadsThem) {
  auto files = FilesIn(kOwnData / "jpeg");
  ASSERT_GE(files.size(), 5u);
  for (const auto& f : files) ExpectSameAsImageMagick(f, f.filename() == "cmyk.jpg" ? 3 : 1);
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

// PNG files assembled chunk by chunk, so that a test can damage the compressed image data while
// every chunk's checksum stays right.
std::vector<uint8_t> PngChunk(const char* type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> c;
  for (int i = 3; i >= 0; --i) c.push_back(uint8_t(data.size() >> (8 * i)));
  c.insert(c.end(), type, type + 4);
  c.insert(c.end(), data.begin(), data.end());
  uLong crc = crc32(0, c.data() + 4, uInt(c.size() - 4));
  for (int i = 3; i >= 0; --i) c.push_back(uint8_t(crc >> (8 * i)));
  return c;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw) {
  uLongf n = compressBound(uLong(raw.size()));
  std::vector<uint8_t> out(n);
  compress(out.data(), &n, raw.data(), uLong(raw.size()));
  out.resize(n);
  return out;
}

std::vector<uint8_t> AssemblePng(uint32_t w, uint32_t h, const std::vector<uint8_t>& idat) {
  std::vector<uint8_t> f = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {w, h})
    for (int i = 3; i >= 0; --i) ihdr.push_back(uint8_t(v >> (8 * i)));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  for (const auto& c : {PngChunk("IHDR", ihdr), PngChunk("IDAT", idat), PngChunk("IEND", {})})
    f.insert(f.end(), c.begin(), c.end());
  return f;
}

TEST(PngReader, ImageDataThatEndsEarlyIsRefused) {
  const uint32_t w = 16, h = 16;
  std::vector<uint8_t> raw;
  for (uint32_t y = 0; y < h; ++y) {
    raw.push_back(0);  // filter: none
    for (uint32_t x = 0; x < w * 3; ++x) raw.push_back(uint8_t(x * 5 + y));
  }
  auto whole = AssemblePng(w, h, Deflate(raw));
  TRawImage img = LoadPictureStream(whole.data(), whole.size());
  EXPECT_EQ(img.Pixels[1], 0xFF0F1419u);
  auto full = Deflate(raw);
  const std::pair<const char*, std::vector<uint8_t>> kDamaged[] = {
      {"a complete zlib stream of half the rows",
       AssemblePng(w, h, Deflate({raw.begin(), raw.begin() + raw.size() / 2}))},
      {"a zlib stream cut in the middle", AssemblePng(w, h, {full.begin(), full.begin() + full.size() / 2})},
      {"no image data", AssemblePng(w, h, {})},
      {"an absurd size", AssemblePng(0x7FFFFFFF, 0x7FFFFFFF, full)},
  };
  for (const auto& [name, file] : kDamaged) {
    SCOPED_TRACE(name);
    EXPECT_THROW(LoadPictureStream(file.data(), file.size()), EInvalidGraphic);
  }
}

}  // namespace
}  // namespace brm
