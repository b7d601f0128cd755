// deps: brm_publish
// The whole-process download driver that bench/download_vs_curl.sh runs against the curl command
// line: one address fetched into memory as the editor fetches it, then written out.
//
//   brm_bench_download_process fetch <url> <out>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "common/driver_main.h"
#include "platform/stream.h"
#include "publish/net/url_download.h"

namespace {

void Fetch(const std::string& url, const std::string& out) {
  // The whole file is the job: no cap below it.
  brm::DownloadLimits().MaxBytes = int64_t(1) << 40;
  brm::TMemoryStream stream;
  std::string error;
  if (!brm::FetchUrlToStream(error, url, "", "", 120000, "", stream, "", false)) throw std::runtime_error(error);
  std::FILE* f = std::fopen(out.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + out);
  const size_t n = stream.Bytes().size();
  const bool written = std::fwrite(stream.Memory(), 1, n, f) == n;
  std::fclose(f);
  if (!written) throw std::runtime_error("write failed");
}

}  // namespace

int main(int argc, char** argv) {
  return bench_driver::Main(argc, argv, [](const std::string& command, int n, char** v) {
    if (command != "fetch" || n < 4) return false;
    Fetch(v[2], v[3]);
    return true;
  });
}
