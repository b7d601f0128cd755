// The routines of both blending sets, for blend.cpp to publish. Callers use the routine
// variables of blend.h instead.
#pragma once

#include <cstdint>

#include "raster/color32.h"

namespace brm::blendset {

// Plain integer set (blend.cpp).
TColor32 PlainCombineReg(TColor32 x, TColor32 y, uint32_t w);
void PlainCombineMem(TColor32 f, TColor32& b, uint32_t w);
void PlainBlendMem(TColor32 f, TColor32& b);
void PlainBlendMemEx(TColor32 f, TColor32& b, uint32_t m);
void PlainBlendLine(const TColor32* src, TColor32* dst, int32_t count);
void PlainBlendLineEx(const TColor32* src, TColor32* dst, int32_t count, uint32_t m);

// MMX-rule set (blend_sse2.cpp).
TColor32 MMXCombineReg(TColor32 x, TColor32 y, uint32_t w);
void MMXCombineMem(TColor32 f, TColor32& b, uint32_t w);
void MMXBlendMem(TColor32 f, TColor32& b);
void MMXBlendMemEx(TColor32 f, TColor32& b, uint32_t m);
void MMXBlendLineSSE2(const TColor32* src, TColor32* dst, int32_t count);
void MMXBlendLineExSSE2(const TColor32* src, TColor32* dst, int32_t count, uint32_t m);
// The same two rows eight pixels a step (blend_avx2.cpp); they fall back to the SSE2 rows where
// AVX2 code is not built. Call them only when ProcessorHasAVX2().
void MMXBlendLineAVX2(const TColor32* src, TColor32* dst, int32_t count);
void MMXBlendLineExAVX2(const TColor32* src, TColor32* dst, int32_t count, uint32_t m);

// True when the MMX-rule set was built with processor-specific code (SSE2) in this binary.
extern const bool kMMXNative;
// True when the AVX2 rows are built in, and when this processor can run them.
extern const bool kHaveAVX2Rows;
bool ProcessorHasAVX2();

}  // namespace brm::blendset
