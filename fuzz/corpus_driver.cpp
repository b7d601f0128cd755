// Runs a fuzz target without libFuzzer: every file named on the command line (or found in a
// named folder) is fed to the target as it is, then cut short at several lengths and with a few
// bytes flipped, so that a plain build still exercises the reader's error paths on real input.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Clock = std::chrono::steady_clock;

// Variations stop once a file has had its share of time, and for all files once the whole run
// has used its budget, so that large pictures keep the test short; every file still runs whole.
constexpr auto kPerFileBudget = std::chrono::milliseconds(400);
constexpr auto kTotalBudget = std::chrono::seconds(30);
const Clock::time_point g_start = Clock::now();

bool OverBudget(Clock::time_point fileStart) {
  auto now = Clock::now();
  return now - fileStart > kPerFileBudget || now - g_start > kTotalBudget;
}

void RunOne(const std::vector<uint8_t>& bytes) {
  const Clock::time_point fileStart = Clock::now();
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  // Truncations.
  for (size_t cut :
       {size_t{0}, size_t{1}, size_t{4}, size_t{16}, bytes.size() / 2, bytes.size() > 1 ? bytes.size() - 1 : 0}) {
    if (OverBudget(fileStart)) return;
    if (cut < bytes.size()) LLVMFuzzerTestOneInput(bytes.data(), cut);
  }
  // Deterministic byte flips, spread over the first 4 KiB where headers live.
  uint32_t seed = 0x2545F491u;
  for (int i = 0; i < 64 && !bytes.empty() && !OverBudget(fileStart); ++i) {
    std::vector<uint8_t> copy = bytes;
    seed = seed * 134775813u + 1u;
    size_t limit = copy.size() < 4096 ? copy.size() : 4096;
    size_t pos = seed % limit;
    seed = seed * 134775813u + 1u;
    copy[pos] = static_cast<uint8_t>(i % 4 == 0 ? 0xFF : (i % 4 == 1 ? 0x00 : copy[pos] ^ (seed >> 24)));
    LLVMFuzzerTestOneInput(copy.data(), copy.size());
  }
}

void RunPath(const std::filesystem::path& p, int& count) {
  if (std::filesystem::is_directory(p)) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(p))
      if (e.is_regular_file()) RunPath(e.path(), count);
    return;
  }
  std::ifstream in(p, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  RunOne(bytes);
  ++count;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  for (int i = 1; i < argc; ++i) RunPath(argv[i], count);
  std::printf("ran %d inputs with their variations\n", count);
  return 0;
}
