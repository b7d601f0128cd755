// The PNG writer's two routes: libpng's own row writer for its default filters (its files are
// byte for byte those of a plain libpng program), and the route that filters the rows itself and
// deflates them in one call, choosing each row's filter among the ones named.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "codecs/picture_io.h"
#include "common/test_util.h"
#include "platform/exceptions.h"
#include "platform/worker_pool.h"

namespace brm {
namespace {

// A photograph-like picture: gradients with grain and some flat areas, alpha varied.
std::vector<uint32_t> Photo(int32_t w, int32_t h) {
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  uint32_t seed = 99;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const uint32_t grain = (x / 50 + y / 40) % 3 == 0 ? 0 : seed >> 28;
      px[size_t(y) * size_t(w) + size_t(x)] = (0xC0u + (grain & 0x3F)) << 24 | ((x * 255 / w + grain) & 0xFF) << 16 |
                                              ((y * 255 / h + grain) & 0xFF) << 8 | ((x + y) & 0xFF);
    }
  return px;
}

void Append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// A plain libpng program: 8-bit RGBA or RGB rows handed over one at a time, libpng's defaults
// for everything else.
std::vector<uint8_t> PlainLibpng(const std::vector<uint32_t>& px, int32_t w, int32_t h, bool alpha, bool interlaced) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(w) * (alpha ? 4 : 3));
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* o = row.data();
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t c = px[size_t(y) * size_t(w) + size_t(x)];
        *o++ = uint8_t(c >> 16), *o++ = uint8_t(c >> 8), *o++ = uint8_t(c);
        if (alpha) *o++ = uint8_t(c >> 24);
      }
      png_write_row(png, row.data());
    }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The filter byte of every row of a non-interlaced file: its IDAT chunks joined and inflated.
std::vector<int> RowFilters(const std::vector<uint8_t>& file, size_t rowBytes, size_t rows) {
  std::vector<uint8_t> z;
  for (size_t at = 8; at + 12 <= file.size();) {
    const size_t n = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 | size_t(file[at + 2]) << 8 | file[at + 3];
    if (std::memcmp(&file[at + 4], "IDAT", 4) == 0)
      z.insert(z.end(), file.begin() + ptrdiff_t(at + 8), file.begin() + ptrdiff_t(at + 8 + n));
    at += 12 + n;
  }
  std::vector<uint8_t> raw((rowBytes + 1) * rows);
  uLongf size = uLongf(raw.size());
  if (uncompress(raw.data(), &size, z.data(), uLong(z.size())) != Z_OK || size != raw.size()) return {};
  std::vector<int> types;
  for (size_t at = 0; at < size; at += rowBytes + 1) types.push_back(raw[at]);
  return types;
}

TEST(PngWriterRoutes, LibpngsDefaultsGiveThePlainProgramsBytes) {
  const int32_t w = 123, h = 77;
  std::vector<uint32_t> px = Photo(w, h);
  TPngWriteOptions rgba;
  EXPECT_TRUE(EncodePng(px.data(), w, h, rgba) == PlainLibpng(px, w, h, true, false));
  TPngWriteOptions rgb;
  rgb.ColorType = TPngColorType::RGB;
  EXPECT_TRUE(EncodePng(px.data(), w, h, rgb) == PlainLibpng(px, w, h, false, false));
  TPngWriteOptions interlaced;
  interlaced.Interlaced = true;
  EXPECT_TRUE(EncodePng(px.data(), w, h, interlaced) == PlainLibpng(px, w, h, true, true));
}

// All five filters named: each row takes the one that suits it, the file is no larger than
// libpng's defaults make it, reads back pixel for pixel, passes pngcheck, and is the same for
// every worker count (the rows are filtered in bands on the worker pool).
TEST(PngWriterRoutes, TheFastRouteChoosesAFilterPerRow) {
  const int32_t w = 300, h = 701;
  const std::vector<uint32_t> px = Photo(w, h);
  TPngWriteOptions all;
  all.Filters = PNG_ALL_FILTERS;
  std::vector<uint8_t> one;
  {
    const TWorkerCountScope workers(1);
    one = EncodePng(px.data(), w, h, all);
  }
  for (int32_t workers : {2, 8}) {
    const TWorkerCountScope scope(workers);
    EXPECT_TRUE(EncodePng(px.data(), w, h, all) == one) << workers << " workers";
  }
  EXPECT_LE(one.size(), PlainLibpng(px, w, h, true, false).size());
  const std::vector<int> filters = RowFilters(one, size_t(w) * 4, size_t(h));
  ASSERT_EQ(filters.size(), size_t(h));
  EXPECT_GT(std::set<int>(filters.begin(), filters.end()).size(), 1u);
  const TRawImage back = LoadPictureStream(one.data(), one.size());
  EXPECT_TRUE(back.Pixels == px);
  // Two filters named: every row uses one of them.
  TPngWriteOptions subOrUp;
  subOrUp.Filters = PNG_FILTER_SUB | PNG_FILTER_UP;
  for (int f : RowFilters(EncodePng(px.data(), w, h, subOrUp), size_t(w) * 4, size_t(h)))
    EXPECT_TRUE(f == 1 || f == 2) << f;

  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("brm_png_routes_" + std::to_string(getpid()) + ".png");
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(one.data()), std::streamsize(one.size()));
  }
  EXPECT_EQ(std::system(("pngcheck -q '" + file.string() + "' >/dev/null 2>&1").c_str()), 0);
  std::filesystem::remove(file);
}

std::vector<uint8_t> PngFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// SavePngFile writes the file as libpng makes it, with no copy of it in memory: the same bytes as
// EncodePng on both routes; options that fail their checks leave an existing file as it was; a
// device that fills up reports the write and is not removed.
TEST(PngWriterRoutes, SavingStreamsTheFileAndFailsCleanly) {
  const int32_t w = 97, h = 41;
  const std::vector<uint32_t> px = Photo(w, h);
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("brm_png_stream_" + std::to_string(getpid()) + ".png");
  TPngWriteOptions all;
  all.Filters = PNG_ALL_FILTERS;
  TPngWriteOptions grey;
  grey.ColorType = TPngColorType::Gray;
  grey.BitDepth = 4;
  for (const TPngWriteOptions& options : {TPngWriteOptions{}, all, grey}) {
    SavePngFile(file.string(), px.data(), w, h, options);
    EXPECT_TRUE(PngFileBytes(file) == EncodePng(px.data(), w, h, options));
  }
  const std::vector<uint8_t> before = PngFileBytes(file);
  TPngWriteOptions wrongDepth;
  wrongDepth.BitDepth = 4;  // RGBA holds 8 or 16 bits
  EXPECT_THROW(SavePngFile(file.string(), px.data(), w, h, wrongDepth), EInvalidGraphic);
  EXPECT_THROW(SavePngFile(file.string(), nullptr, w, h, TPngWriteOptions{}), Exception);
  EXPECT_TRUE(PngFileBytes(file) == before);
  std::filesystem::remove(file);
  EXPECT_THROW(
      SavePngFile((file.parent_path() / "no_such_folder_brm" / "a.png").string(), px.data(), w, h, TPngWriteOptions{}),
      EInOutError);
  if (std::filesystem::exists("/dev/full")) {
    const std::vector<uint32_t> big = Photo(600, 400);
    EXPECT_THROW(SavePngFile("/dev/full", big.data(), 600, 400, TPngWriteOptions{}), EInOutError);
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
  }
}

// A save that cannot create its file names it with the system's reason; a regular file whose
// writing fails part way (here at the process's file size limit) is reported with the reason
// and removed, never left behind cut short.
TEST(PngWriterRoutes, AFailedSaveReportsWhyAndLeavesNoPartOfTheFile) {
  const std::vector<uint32_t> px = Photo(600, 400);
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  try {
    SavePngFile((dir / "no_such_folder_brm" / "a.png").string(), px.data(), 600, 400, TPngWriteOptions{});
    ADD_FAILURE() << "saved into a folder that does not exist";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, ENOENT);
    EXPECT_NE(std::string(e.what()).find("Cannot create file"), std::string::npos) << e.what();
  }

  const std::filesystem::path file = dir / ("brm_png_cut_" + std::to_string(getpid()) + ".png");
  int code = 0;
  {
    const test::TFileSizeLimit limit(8192);  // far less than the picture's file
    try {
      SavePngFile(file.string(), px.data(), 600, 400, TPngWriteOptions{});
    } catch (const EInOutError& e) {
      code = e.ErrorCode;
    }
  }
  EXPECT_EQ(code, EFBIG);
  EXPECT_FALSE(std::filesystem::exists(file));
  std::filesystem::remove(file);
}

}  // namespace
// A picture libpng refuses to write (wider than its limit for a row, though within the pixel
// count the writer takes) is an error on both routes, never a file cut short and called a success.
TEST(PngWriterRoutes, APictureLibpngRefusesIsAnErrorNotACutFile) {
  const int32_t w = 1000001;
  const std::vector<uint32_t> px(size_t(w), 0xFF336699u);
  TPngWriteOptions all;
  all.Filters = PNG_ALL_FILTERS;
  for (const TPngWriteOptions& options : {TPngWriteOptions{}, all}) {
    try {
      const std::vector<uint8_t> bytes = EncodePng(px.data(), w, 1, options);
      ADD_FAILURE() << "a file of " << bytes.size() << " bytes";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Error writing PNG file: ", 0), 0u) << e.what();
    }
  }
}

}  // namespace brm
