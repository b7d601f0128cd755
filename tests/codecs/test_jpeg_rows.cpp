#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "codecs/picture_io.h"
#include "codecs/raster_formats.h"
#include "common/outside_tools.h"
#include "common/sandbox.h"
#include "platform/exceptions.h"

namespace brm {

namespace {

// libjpeg's own decode to red, green, blue rows, one row a call, apart from the reader.
std::vector<uint32_t> PlainRgbDecode(const std::vector<uint8_t>& file) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  std::vector<uint32_t> px;
  std::vector<uint8_t> row(size_t(cinfo.output_width) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&cinfo, &r, 1);
    for (size_t x = 0; x < cinfo.output_width; ++x)
      px.push_back(0xFF000000u | uint32_t(row[3 * x]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x + 2]);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return px;
}

// Colour pictures decode straight into the pixel words, many rows a call: every pixel, the last
// rows of a height that is no multiple of the block rows included, equals libjpeg's own RGB
// decode with alpha 255.
TEST(JpegReader, ColourRowsDecodedInPlaceEqualLibjpegsRgbRows) {
  struct Size {
    int32_t W, H;
  } sizes[] = {{1, 1}, {37, 23}, {16, 16}, {17, 33}, {300, 47}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.W) + "x" + std::to_string(s.H));
    std::vector<uint32_t> px(size_t(s.W) * size_t(s.H));
    for (int32_t y = 0; y < s.H; ++y)
      for (int32_t x = 0; x < s.W; ++x)
        px[size_t(y) * size_t(s.W) + size_t(x)] = 0xFF000000u | uint32_t(x * 255 / s.W) << 16 |
                                                  uint32_t(y * 255 / s.H) << 8 | uint32_t((x * 7 + y * 13) & 0xFF);
    const std::vector<uint8_t> file = EncodeJpeg(px.data(), s.W, s.H, {85});
    const TRawImage img = ReadJpegStream(file.data(), file.size());
    ASSERT_EQ(img.Width, s.W);
    ASSERT_EQ(img.Height, s.H);
    EXPECT_EQ(img.BitsPerPixel, 24);
    EXPECT_TRUE(img.Pixels == PlainRgbDecode(file));
  }
}

// Collects what the band reader hands over, checking that the bands follow each other from the
// top and that each one's memory is only valid until the next (it is copied at once).
struct TBandLog {
  std::vector<uint32_t> Pixels;
  std::vector<int32_t> Rows;
  int32_t Next = 0, Width = -1, Height = -1;
  void operator()(const TJpegBand& b) {
    EXPECT_EQ(b.FirstRow, Next);
    EXPECT_GT(b.Rows, 0);
    Next = b.FirstRow + b.Rows;
    Width = b.Width;
    Height = b.Height;
    Rows.push_back(b.Rows);
    Pixels.insert(Pixels.end(), b.Pixels, b.Pixels + size_t(b.Width) * size_t(b.Rows));
  }
};

std::vector<uint32_t> Gradient(int32_t w, int32_t h) {
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      px[size_t(y) * size_t(w) + size_t(x)] =
          0xFF000000u | uint32_t(x * 255 / w) << 16 | uint32_t(y * 255 / h) << 8 | uint32_t((x * 7 + y * 13) & 0xFF);
  return px;
}

// Read a band at a time, a picture gives the same pixels, size and depth as read whole: colour,
// greyscale, CMYK, progressive and restart-marker files of other writers, and pictures whose
// height is a whole number of bands, one row more, or less than one band. The bands hold 16
// rows for pictures 4,096 pixels wide and more, and more rows (a multiple of 16) for narrower
// ones.
TEST(JpegReader, BandsGiveThePicturesThatWholeReadsGive) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(BRM_SOURCE_ROOT) / "tests/data/jpeg"))
    files.push_back({e.path().filename().string(), testing_tools::ReadFileBytes(e.path())});
  ASSERT_GE(files.size(), 5u);
  struct Size {
    int32_t W, H;
    std::vector<int32_t> bands;
  } sizes[] = {{4100, 32, {16, 16}}, {4100, 33, {16, 16, 1}}, {4100, 15, {15}}, {1100, 97, {48, 48, 1}}, {1, 1, {1}}};
  for (const Size& s : sizes) {
    const std::vector<uint32_t> px = Gradient(s.W, s.H);
    files.push_back({std::to_string(s.W) + "x" + std::to_string(s.H), EncodeJpeg(px.data(), s.W, s.H, {85})});
  }
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    const TRawImage whole = ReadJpegStream(file.data(), file.size());
    TBandLog log;
    const TRawImage banded = ReadJpegBands(file.data(), file.size(), std::ref(log));
    EXPECT_TRUE(banded.Pixels.empty());
    EXPECT_EQ(banded.Width, whole.Width);
    EXPECT_EQ(banded.Height, whole.Height);
    EXPECT_EQ(banded.BitsPerPixel, whole.BitsPerPixel);
    EXPECT_EQ(log.Width, whole.Width);
    EXPECT_EQ(log.Height, whole.Height);
    EXPECT_EQ(log.Next, whole.Height);
    EXPECT_TRUE(whole.Pixels == log.Pixels);
    for (const Size& s : sizes) {
      if (name == std::to_string(s.W) + "x" + std::to_string(s.H)) {
        EXPECT_EQ(log.Rows, s.bands);
      }
    }
  }
}

// A damaged file raises as the whole read does, after handing over the bands before the damage;
// a receiver that fails stops the read with its own error.
TEST(JpegReader, BandReadsStopOnDamageAndOnTheReceiversError) {
  const std::vector<uint32_t> px = Gradient(1100, 200);
  const std::vector<uint8_t> file = EncodeJpeg(px.data(), 1100, 200, {85});
  const std::vector<uint8_t> cut(file.begin(), file.begin() + std::ptrdiff_t(file.size() * 2 / 3));
  EXPECT_THROW(ReadJpegStream(cut.data(), cut.size()), EInvalidGraphic);
  TBandLog log;
  EXPECT_THROW(ReadJpegBands(cut.data(), cut.size(), std::ref(log)), EInvalidGraphic);
  EXPECT_GE(log.Next, 48);
  EXPECT_LT(log.Next, 200);

  int32_t calls = 0;
  try {
    ReadJpegBands(file.data(), file.size(), [&](const TJpegBand&) {
      if (++calls == 2) throw std::runtime_error("disk full");
    });
    ADD_FAILURE() << "the receiver's error was lost";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "disk full");
  }
  EXPECT_EQ(calls, 2);
}

// libjpeg's own encoding of red, green, blue rows with the given luma sampling (chroma 1 x 1).
std::vector<uint8_t> LibjpegEncode(const std::vector<uint32_t>& px, int32_t w, int32_t h, int hs, int vs,
                                   bool progressive) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 85, TRUE);
  cinfo.comp_info[0].h_samp_factor = hs;
  cinfo.comp_info[0].v_samp_factor = vs;
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(w) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* s = px.data() + size_t(cinfo.next_scanline) * size_t(w);
    for (int32_t x = 0; x < w; ++x) {
      row[3 * size_t(x)] = uint8_t(s[x] >> 16);
      row[3 * size_t(x) + 1] = uint8_t(s[x] >> 8);
      row[3 * size_t(x) + 2] = uint8_t(s[x]);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> file(out, out + size);
  std::free(out);
  return file;
}

// Noise over a gradient, so that the chroma differs from pixel to pixel.
std::vector<uint32_t> Grainy(int32_t w, int32_t h) {
  std::vector<uint32_t> px = Gradient(w, h);
  uint32_t seed = uint32_t(w * 31 + h);
  for (uint32_t& p : px) {
    seed = seed * 1664525u + 1013904223u;
    p ^= (seed >> 8) & 0x003F3F3Fu;
  }
  return px;
}

// A JPEG file read a chunk at a time gives what its bytes give, and its header's facts; a header
// longer than a chunk (a large application marker before the frame) still gives them. Missing
// files, other files and files cut short fail as the byte readers fail.
TEST(JpegReader, FilesReadAChunkAtATimeGiveWhatTheirBytesGive) {
  const std::filesystem::path dir = std::filesystem::path(testing_tools::SandboxDir()) / "jpeg_file";
  std::filesystem::create_directories(dir);
  const std::vector<uint8_t> plain = LibjpegEncode(Grainy(333, 250), 333, 250, 2, 2, true);
  // The same file with a 70 KB comment-like application marker after the start of image, and a
  // density of 300 dots per inch in its JFIF marker.
  std::vector<uint8_t> big(plain.begin(), plain.begin() + 2);
  for (int k = 0; k < 2; ++k) {
    big.insert(big.end(), {0xFF, 0xE9, 0xFF, 0xF0});
    big.insert(big.end(), 0xFFEE, uint8_t(0x55));
  }
  big.insert(big.end(), plain.begin() + 2, plain.end());
  const size_t jfif = 2 + 2 * (4 + 0xFFEE);
  ASSERT_EQ(big[jfif + 1], 0xE0);
  big[jfif + 11] = 1, big[jfif + 12] = 0x01, big[jfif + 13] = 0x2C, big[jfif + 14] = 0x01, big[jfif + 15] = 0x2C;
  for (const auto& [name, bytes] : {std::pair{"plain.jpg", plain}, std::pair{"big_header.jpg", big}}) {
    SCOPED_TRACE(name);
    const std::string file = (dir / name).string();
    testing_tools::WriteFileBytes(file, bytes);
    TPictureFacts facts;
    const TRawImage fromFile = ReadJpegFile(file, &facts);
    const TRawImage fromBytes = ReadJpegStream(bytes.data(), bytes.size());
    EXPECT_EQ(fromFile.Width, fromBytes.Width);
    EXPECT_EQ(fromFile.Height, fromBytes.Height);
    EXPECT_EQ(fromFile.BitsPerPixel, fromBytes.BitsPerPixel);
    EXPECT_TRUE(fromFile.Pixels == fromBytes.Pixels);
    const TPictureFacts probed = ProbePictureFacts(bytes.data(), bytes.size());
    EXPECT_EQ(facts.DpiX, probed.DpiX);
    EXPECT_EQ(facts.DpiY, probed.DpiY);
    EXPECT_EQ(facts.BitsPerSample, probed.BitsPerSample);
    EXPECT_EQ(facts.SamplesPerPixel, probed.SamplesPerPixel);
  }
  EXPECT_EQ(ProbePictureFacts(big.data(), big.size()).DpiX, 300);
  EXPECT_THROW(ReadJpegFile((dir / "missing.jpg").string()), EInOutError);
  testing_tools::WriteFileBytes(dir / "not.jpg", {'B', 'M', 0, 0, 0, 0});
  EXPECT_THROW(ReadJpegFile((dir / "not.jpg").string()), EInvalidGraphic);
  testing_tools::WriteFileBytes(dir / "cut.jpg",
                                std::vector<uint8_t>(plain.begin(), plain.begin() + std::ptrdiff_t(plain.size() / 2)));
  EXPECT_THROW(ReadJpegFile((dir / "cut.jpg").string()), EInvalidGraphic);
  EXPECT_THROW(ReadJpegFile(dir.string()), EInOutError);
}

// This process's resident size and its peak since the peak was last reset, in KiB.
long JpegResidentKiB(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  long value = -1;
  char line[256];
  while (f && std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, std::strlen(field)) == 0) value = std::atol(line + std::strlen(field));
  if (f) std::fclose(f);
  return value;
}

// Pictures of several megabytes decode whole as they decode a band at a time (their pages are
// made resident ahead of the rows), greyscale and CMYK included; a file cut short whose header
// claims a picture of 256 MB still costs about the rows it holds: the pages ahead of the rows are
// made resident one step at a time, never the whole claimed picture.
TEST(JpegReader, LargePicturesMakeResidentOnlyThePagesAheadOfTheirRows) {
  const std::vector<uint32_t> px = Grainy(1500, 1100);
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const std::vector<uint8_t> file = LibjpegEncode(px, 1500, 1100, 2, 2, progressive);
    const TRawImage whole = ReadJpegStream(file.data(), file.size());
    ASSERT_EQ(whole.Pixels.size(), px.size());
    EXPECT_TRUE(whole.Pixels == PlainRgbDecode(file));
  }
  // 4,000 x 64 rows of data under a frame header that claims 16,000 rows (244 MiB of pixels; the
  // sanitizers alone make an eighth of that resident for their shadow of the allocation).
  std::vector<uint8_t> cut = LibjpegEncode(Grainy(4000, 64), 4000, 64, 2, 2, false);
  size_t sof = 2;
  while (sof + 9 < cut.size() && !(cut[sof] == 0xFF && cut[sof + 1] == 0xC0)) ++sof;
  ASSERT_LT(sof + 9, cut.size());
  ASSERT_EQ((cut[sof + 5] << 8) | cut[sof + 6], 64);
  cut[sof + 5] = uint8_t(16000 >> 8), cut[sof + 6] = uint8_t(16000 & 0xFF);
  std::FILE* reset = std::fopen("/proc/self/clear_refs", "w");
  ASSERT_NE(reset, nullptr);
  ASSERT_GT(std::fputs("5", reset), -1);  // the peak resident size starts again from the present one
  std::fclose(reset);
  const long before = JpegResidentKiB("VmRSS:");
  EXPECT_THROW(ReadJpegStream(cut.data(), cut.size()), EInvalidGraphic);
  const long grew = JpegResidentKiB("VmHWM:") - before;
  EXPECT_LT(grew, 64 * 1024) << "KiB made resident for a file of 64 rows";
}

// The writer hands libjpeg the pixel words as they are: the file is byte for byte the one
// libjpeg writes from red, green, blue rows with the same settings.
TEST(JpegWriter, PixelWordsGiveTheFileOfRedGreenBlueRows) {
  for (const auto& [w, h] : {std::pair{640, 481}, std::pair{17, 3}, std::pair{1, 1}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const std::vector<uint32_t> px = Grainy(w, h);
    EXPECT_TRUE(EncodeJpeg(px.data(), w, h, {85}) == LibjpegEncode(px, w, h, 2, 2, false));
    EXPECT_TRUE(EncodeJpeg(px.data(), w, h, {85, true}) == LibjpegEncode(px, w, h, 2, 2, true));
  }
}

// When libjpeg itself fails (here: the memory limit a user may set in JPEGMEM is too small for
// the buffered scans of a progressive file, and libjpeg keeps no backing store), the writer
// raises EInvalidGraphic and says libjpeg's reason rather than an empty one.
TEST(JpegWriter, LibjpegsOwnFailureIsRaisedWithItsReason) {
  const char* before = std::getenv("JPEGMEM");
  const std::string kept = before ? before : "";
  ASSERT_EQ(setenv("JPEGMEM", "1", 1), 0);
  const std::vector<uint32_t> px = Grainy(300, 200);
  std::string message;
  try {
    EncodeJpeg(px.data(), 300, 200, {85, true});
  } catch (const EInvalidGraphic& e) {
    message = e.what();
  }
  if (before)
    setenv("JPEGMEM", kept.c_str(), 1);
  else
    unsetenv("JPEGMEM");
  EXPECT_EQ(message, "Error writing JPEG file: Backing store not supported");
  // Without the limit the same picture is written.
  EXPECT_FALSE(EncodeJpeg(px.data(), 300, 200, {85, true}).empty());
}

}  // namespace
}  // namespace brm
