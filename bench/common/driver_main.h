// The main() of the whole-process drivers: a command given on the command line runs once as the
// program's whole job (errors printed, exit status 1); without one, the benchmarks run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <string>

namespace bench_driver {

// `run` does the command and returns true, or returns false for a command it does not know.
template <typename Run>
int Main(int argc, char** argv, Run&& run) {
  try {
    if (argc > 1 && run(std::string(argv[1]), argc, argv)) return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench_driver
