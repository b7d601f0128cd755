// deps: brm_platform
// Writing into a fresh TMemoryStream, allocation included: 48 MB (a 4000 x 3000 picture of
// 32-bit pixels) appended in blocks of 255 bytes (the size of a GIF data block) and of 64 KB,
// beside one memcpy of the same bytes into fresh memory of that size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/stream.h"

using namespace brm;

namespace {

constexpr size_t kBytes = size_t(4000) * 3000 * 4;

const std::vector<uint8_t>& Source() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(kBytes);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 2654435761u >> 24);
    return b;
  }();
  return bytes;
}

void BM_MemoryStreamAppend(benchmark::State& state) {
  const std::vector<uint8_t>& src = Source();
  const size_t block = size_t(state.range(0));
  for (auto _ : state) {
    TMemoryStream s;
    for (size_t at = 0; at < src.size(); at += block) s.Write(src.data() + at, std::min(block, src.size() - at));
    benchmark::DoNotOptimize(s.Memory());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_MemoryStreamAppend)->Arg(255)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyIntoFreshMemory(benchmark::State& state) {
  const std::vector<uint8_t>& src = Source();
  for (auto _ : state) {
    auto* p = static_cast<uint8_t*>(std::malloc(src.size()));
    std::memcpy(p, src.data(), src.size());
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_MemcpyIntoFreshMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
