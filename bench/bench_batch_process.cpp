// deps: brm_publish
// The whole-process driver of the batch conversion comparison:
//
//   brm_bench_batch_process <workers> <output folder> <picture>...
//
// converts every picture as the conversion dialog does for "GIF", "256 Colors" and "Floyd" (read
// through the image pack, reduced by the one quantiser with Floyd-Steinberg dithering, written as
// a GIF file new and renamed into place), on the given number of workers, each file on one. bench/
// batch_convert_vs_imagemagick.sh runs it beside as many parallel `convert -dither FloydSteinberg
// -colors 256` processes. It is a driver only, with no benchmarks of its own.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "codecs/tif_lzw.h"
#include "platform/worker_pool.h"
#include "publish/batch/batch_convert.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <workers> <output folder> <picture>...\n", argv[0]);
    return 2;
  }
  brm::InstallLzwCodecs();
  brm::SetWorkerCount(std::atoi(argv[1]));
  brm::TConvertSettings settings;
  settings.FileType = 1;  // "GIF"
  settings.Colours = 2;   // "256 Colors"
  settings.Dither = 3;    // "Floyd"
  settings.UpperCaseExtension = false;
  settings.Destination = argv[2];
  std::vector<std::string> files(argv + 3, argv + argc);
  brm::TConvertRun run(files, settings);
  run.Start();
  while (!run.WaitFor(1000)) {
  }
  if (const std::exception_ptr error = run.Error()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  return run.Done() == int32_t(files.size()) ? 0 : 1;
}
