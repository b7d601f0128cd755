// deps: brm_publish
// A PDF of whole-page JPEGs as a whole process: the page layout's PDF writer given JPEG files,
// each embedded unchanged on a page of its own (one point a pixel, a point of margin), the file
// written new and renamed into place. bench/pdf_vs_img2pdf.sh runs it against img2pdf on the
// same files.
//
//   brm_bench_pdf_process make <dir>              <dir>/page01.jpg ... page30.jpg: quality-100
//                                                 JPEGs of 2550 x 3300 (8.5 x 11 inches at 300 DPI)
//   brm_bench_pdf_process pdf <out> <jpeg>...     the PDF of the JPEG files, one page each
//
// Without a command it writes the PDF in-process, as a benchmark, from the files of BRM_BENCH_DIR.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "codecs/picture_io.h"
#include "common/driver_main.h"
#include "common/files.h"
#include "publish/print/jpeg_pdf.h"

namespace {

constexpr int kPages = 30, kWidth = 2550, kHeight = 3300;

std::string PageName(const std::string& dir, int n) {
  return dir + "/page" + (n < 9 ? "0" : "") + std::to_string(n + 1) + ".jpg";
}

void Make(const std::string& dir) {
  std::vector<uint32_t> px = bench_files::PhotoPixels(kWidth, kHeight);
  for (int n = 0; n < kPages; ++n) {
    // Each page a little different, so no two files are the same.
    for (size_t i = 0; i < px.size(); i += 4099) px[i] ^= uint32_t(n) * 0x010101u;
    brm::TJpegWriteOptions options;
    options.Quality = 100;
    bench_files::WriteFile(PageName(dir, n), brm::EncodeJpeg(px.data(), kWidth, kHeight, options));
  }
}

// The whole file in one read into a buffer of its size.
std::vector<uint8_t> ReadWhole(const std::string& name) {
  FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot read " + name);
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  std::vector<uint8_t> bytes(size_t(std::max(0L, size)));
  const bool read = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  if (!read) throw std::runtime_error("cannot read " + name);
  return bytes;
}

void WritePdf(const std::string& out, const std::vector<std::string>& files) {
  brm::WriteJpegPdf(out, int32_t(files.size()), [&](int32_t n) {
    brm::TJpegPdfPage page;
    page.Jpeg = ReadWhole(files[size_t(n)]);
    if (!brm::JpegFrameSize(page.Jpeg, page.Width, page.Height))
      throw std::runtime_error("no JPEG: " + files[size_t(n)]);
    return page;
  });
}

void BM_PdfOfJpegPages(benchmark::State& state) {
  const char* dir = std::getenv("BRM_BENCH_DIR");
  if (!dir) {
    state.SkipWithError("set BRM_BENCH_DIR to a folder made by 'make'");
    return;
  }
  std::vector<std::string> files;
  for (int n = 0; n < kPages; ++n) files.push_back(PageName(dir, n));
  for (auto _ : state) WritePdf(std::string(dir) + "/out.pdf", files);
}
BENCHMARK(BM_PdfOfJpegPages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench_driver::Main(argc, argv, [](const std::string& command, int count, char** args) {
    if (command == "make" && count == 3) {
      Make(args[2]);
      return true;
    }
    if (command == "pdf" && count >= 4) {
      WritePdf(args[2], std::vector<std::string>(args + 3, args + count));
      return true;
    }
    return false;
  });
}
