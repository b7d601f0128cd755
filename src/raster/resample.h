// Filtered resampling: scales a picture to a new width and height with a reconstruction filter,
// in two separable passes (across, then down), each weighing the source pixels under the
// filter's kernel. Only the colour channels are resampled.
#pragma once

#include <cstdint>
#include <functional>

#include "raster/color32.h"

class QImage;

namespace brm {

class TBitmap32;

using TFilterProc = float (*)(float);

float NormalizedSinc(float x);
float FilterBox(float x);
float FilterTriangle(float x);
float FilterHermite(float x);
float FilterBell(float x);
float FilterBSpline(float x);
float FilterLanczos3(float x);
float FilterMitchell(float x);

struct TResampleFilter {
  const char* Name;
  TFilterProc Filter;
  float Support;
};
// "Box", "Triangle", "Hermite", "Bell", "B-Spline", "Lanczos3", "Mitchell", in this order.
extern const TResampleFilter ResampleFilters[7];

// A view of 32-bit pixels: Stride pixels from one row to the next, rows top-down.
struct TPixelView {
  TColor32* Bits = nullptr;
  int32_t Width = 0, Height = 0, Stride = 0;
};
struct TConstPixelView {
  const TColor32* Bits = nullptr;
  int32_t Width = 0, Height = 0, Stride = 0;
};

// The row routines the resampling runs: the widest this processor has (AVX-512, AVX2, SSE2), or at
// most AVX2, or SSE2. All give the same bytes; tests run each against a plain reference.
enum class TResampleRows { Widest, AVX2, SSE2 };
void SetResampleRows(TResampleRows rows);

// Resamples the top-left srcWidth x srcHeight pixels of `src` into the top-left dstWidth x
// dstHeight pixels of `dst`, writing `alpha` as every written pixel's alpha byte. Raises
// Exception("Source bitmap too small") when the source size is below 1 or larger than the view.
// Writes outside the destination view are dropped. The destination rows are shared out over
// the worker pool (platform/worker_pool.h); every worker count gives the same bytes. `pump`,
// when given, runs on the calling thread between bands of rows, while no worker runs.
void StretchPixels(const TPixelView& dst, int32_t dstWidth, int32_t dstHeight, const TConstPixelView& src,
                   int32_t srcWidth, int32_t srcHeight, TFilterProc filter, float support, uint8_t alpha,
                   const std::function<void()>& pump = {});

// The same on the class library's bitmaps (any QImage format; the destination becomes 32-bit
// with opaque pixels if it is not already). `dst` must already have its size.
void StretchBitmap(QImage& dst, int32_t dstWidth, int32_t dstHeight, const QImage& src, int32_t srcWidth,
                   int32_t srcHeight, TFilterProc filter, float support);

// The same on the editor's 32-bit bitmaps, written as drawing through a device context writes:
// colour only, the alpha of every written pixel 0 (callers set it where they need it). `dst` must
// already have its size. `pump`, when given, runs once per row of either pass (the caller's
// event pump of long work).
void StretchBitmap32(TBitmap32& dst, int32_t dstWidth, int32_t dstHeight, const TBitmap32& src, int32_t srcWidth,
                     int32_t srcHeight, TFilterProc filter, float support, const std::function<void()>& pump = {});

}  // namespace brm
