// The engine's heavy pixel loops share their rows out over the worker pool: every worker count,
// and every set of row routines, gives the same bytes as one worker. The pictures are large
// enough that the loops really cut them into several pieces, and of odd sizes, so that the
// pieces and the vector steps end at uneven places.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/worker_pool.h"
#include "raster/effects.h"
#include "raster/tolerance_fill.h"
#include "raster/transforms.h"
#include "test_effects_support.h"

using namespace brm;
using namespace brm::testfx;

namespace {

constexpr int32_t kW = 613, kH = 1103;

// Runs `job` on a fresh copy of the inputs with one worker and with several, and compares every
// bitmap it leaves.
struct TJob {
  std::string Name;
  std::function<void(TBitmap32& a, TBitmap32& b)> Run;  // a and b start as the two inputs
};

void ExpectSameForEveryWorkerCount(const TJob& job) {
  TBitmap32 inA, inB;
  FillNoise(inA, kW, kH, 7);
  FillNoise(inB, kW, kH, 8);
  auto run = [&](int32_t workers, std::vector<TColor32>& a, std::vector<TColor32>& b) {
    const TWorkerCountScope scope(workers);
    TBitmap32 x, y;
    x.Assign(&inA);
    y.Assign(&inB);
    job.Run(x, y);
    a = Pixels(x);
    b = Pixels(y);
  };
  std::vector<TColor32> oneA, oneB;
  run(1, oneA, oneB);
  for (int32_t workers : {2, 3, 8}) {
    std::vector<TColor32> a, b;
    run(workers, a, b);
    EXPECT_TRUE(a == oneA) << job.Name << ", " << workers << " workers";
    EXPECT_TRUE(b == oneB) << job.Name << ", " << workers << " workers";
  }
}

TEST(WorkerCounts, EffectsAndTransfersGiveTheBytesOfOneWorker) {
  const int32_t sharpen[25] = {0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, -1, 5, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0};
  std::vector<TJob> jobs;
  for (int32_t passes : {1, 2, 3})
    jobs.push_back({"blur, " + std::to_string(passes) + " passes",
                    [passes](TBitmap32& a, TBitmap32& b) { Blur(a, b, passes, 0, 0); }});
  for (int32_t area : {1, 2, 3, 4})
    jobs.push_back(
        {"blur of area " + std::to_string(area), [area](TBitmap32& a, TBitmap32& b) { Blur(a, b, 2, area, 37); }});
  jobs.push_back({"blur into another size", [](TBitmap32& a, TBitmap32& b) {
                    a.SetSize(kW - 100, kH + 50);
                    a.Clear(0x12345678u);
                    Blur(a, b, 2, 0, 0);
                  }});
  jobs.push_back({"convolution", [&](TBitmap32& a, TBitmap32& b) { Convolve(a, b, sharpen, 1, 0); }});
  jobs.push_back({"emboss", [](TBitmap32& a, TBitmap32& b) { Emboss3x3(a, b, false); }});
  jobs.push_back({"blended block transfer", [](TBitmap32& a, TBitmap32& b) {
                    b.SetDrawMode(dmBlend);
                    b.SetMasterAlpha(170);
                    BlockTransfer(&a, 11, -7, &b, b.BoundsRect(), dmBlend, {});
                  }});
  for (TStretchFilter filter : {sfNearest, sfLinear, sfLinear2, sfSpline})
    jobs.push_back(
        {"stretched transfer, filter " + std::to_string(int(filter)), [filter](TBitmap32& a, TBitmap32& b) {
           b.SetMasterAlpha(255);
           StretchTransfer(&a, TRect{-5, 3, kW + 40, kH - 200}, &b, TRect{2, 1, kW - 9, kH}, filter, dmBlend, {});
         }});
  jobs.push_back({"fill picture tint", [](TBitmap32& a, TBitmap32&) { TintFillSource(a, 200, 40, 90); }});
  jobs.push_back({"fill picture light", [](TBitmap32& a, TBitmap32&) {
                    EmbossWithLight(a, 100, 500, kW, kH, 40, 0x00C08040u, 3, 5, kW - 4, kH - 2);
                  }});
  jobs.push_back({"region fill", [](TBitmap32& a, TBitmap32& b) {
                    // Every pixel within reach: the fill floods the whole picture, then the
                    // picture becomes the region.
                    ToleranceFill(b, a, 10, 10, 0x0000FF, 0x808080, 1.0, 0.5, 0.5, fmRegion, "");
                  }});
  for (const TJob& job : jobs) ExpectSameForEveryWorkerCount(job);
}

// BlurInto leaves the source alone and gives Blur's destination; the row routines of every
// width give the same bytes.
TEST(WorkerCounts, BlurIntoAndEveryRowRoutineGiveTheSameBytes) {
  TBitmap32 src, viaBlur, viaInto, blurSrc;
  FillNoise(src, kW, kH, 3);
  for (int32_t passes : {1, 3}) {
    blurSrc.Assign(&src);
    viaBlur.SetSize(kW, kH);
    Blur(viaBlur, blurSrc, passes, 0, 0);
    EXPECT_TRUE(Pixels(blurSrc) == Pixels(viaBlur)) << "Blur copies the result back";
    for (TBlurRows rows : {TBlurRows::SSE2, TBlurRows::AVX2, TBlurRows::Widest}) {
      SetBlurRows(rows);
      const std::vector<TColor32> before = Pixels(src);
      BlurInto(viaInto, src, passes);
      SetBlurRows(TBlurRows::Widest);
      EXPECT_TRUE(Pixels(src) == before) << "BlurInto leaves its source";
      EXPECT_TRUE(Pixels(viaInto) == Pixels(viaBlur)) << passes << " passes, routines " << int(rows);
    }
  }
}

// Results of 16 MB and more are written past the caches, a whole line at a time where a row
// starts on a 64-byte line: every row routine still gives the bytes of the same pass kept in the
// caches (a rectangle over the whole picture goes row by row through a buffer), with every row on
// a line (width 2064, an even count of AVX2 chunks), every other row (2056, an odd count) and
// almost none (2061).
TEST(WorkerCounts, BlurResultsWrittenPastTheCachesGiveTheSameBytes) {
  for (int32_t w : {2064, 2056, 2061}) {
    TBitmap32 src, reference, copy, out;
    FillNoise(src, w, 2050, 5);
    SetBlurRows(TBlurRows::SSE2);
    copy.Assign(&src);
    reference.SetSize(w, 2050);
    Blur(reference, copy, 1, 1, 0);
    for (TBlurRows rows : {TBlurRows::SSE2, TBlurRows::AVX2, TBlurRows::Widest}) {
      for (int32_t workers : {1, 3}) {
        const TWorkerCountScope scope(workers);
        SetBlurRows(rows);
        BlurInto(out, src, 1);
        EXPECT_TRUE(Pixels(out) == Pixels(reference))
            << "width " << w << ", routines " << int(rows) << ", " << workers << " workers";
      }
    }
    SetBlurRows(TBlurRows::Widest);
  }
}

// With events handled between them the rows go in waves (here 64 rows a wave on one worker, the
// last wave shorter): the waves give the bytes of one run and write no row past the picture.
TEST(WorkerCounts, BlurInWavesGivesTheBytesOfOneRun) {
  const TWorkerCountScope scope(1);
  TBitmap32 src, whole, waves;
  FillNoise(src, 4096, 150, 9);
  for (int32_t passes : {1, 2}) {
    BlurInto(whole, src, passes);
    int32_t yields = 0;
    BlurYieldHook = [&] { ++yields; };
    BlurPumpsMessages = true;
    BlurInto(waves, src, passes);
    BlurPumpsMessages = false;
    BlurYieldHook = nullptr;
    EXPECT_GE(yields, 1);
    EXPECT_TRUE(Pixels(waves) == Pixels(whole)) << passes << " passes";
  }
}

}  // namespace
