// Per-pixel compositing primitives. Two sets exist with different rounding rules: the plain set
// and the "MMX" set (written with SSE2 here). One set is chosen when the engine starts and is
// reached through the routine variables below; the MMX set is the one used on every x86-64
// processor, so its rules are what users see.
//
// Weights (w of CombineReg/CombineMem, the master weight m) are 0..255; larger values are taken
// as 255.
#pragma once

#include <cstdint>

#include "raster/color32.h"

namespace brm {

using TCombineReg = TColor32 (*)(TColor32 x, TColor32 y, uint32_t w);
using TCombineMem = void (*)(TColor32 f, TColor32& b, uint32_t w);
using TBlendMem = void (*)(TColor32 f, TColor32& b);
using TBlendMemEx = void (*)(TColor32 f, TColor32& b, uint32_t m);
using TBlendLine = void (*)(const TColor32* src, TColor32* dst, int32_t count);
using TBlendLineEx = void (*)(const TColor32* src, TColor32* dst, int32_t count, uint32_t m);

// The routine variables every caller goes through.
//  CombineReg(x, y, w): the mix of x over y with weight w (255 means all x).
//  CombineMem(f, b, w): b becomes the mix of f over b with weight w.
//  BlendMem(f, b): b becomes f blended over b by f's alpha.
//  BlendMemEx(f, b, m): as BlendMem with f's alpha scaled by the master weight m.
//  BlendLine(src, dst, count): BlendMem of src[i] into dst[i], i = 0..count-1.
//  BlendLineEx(src, dst, count, m): the master-weighted blend of each src[i] into dst[i].
extern TCombineReg CombineReg;
extern TCombineMem CombineMem;
extern TBlendMem BlendMem;
extern TBlendMemEx BlendMemEx;
extern TBlendLine BlendLine;
extern TBlendLineEx BlendLineEx;

// True when the MMX-rule set is active.
extern bool MMXActive;

// Clears the processor's multimedia state; harmless (and a no-op) on x86-64 with SSE2.
void EMMS();

// Red, green and blue each raised by amount and clamped to 0..255; alpha unchanged.
TColor32 Lighten(TColor32 c, int32_t amount);

// Both sets, for tests, benchmarks and for choosing one explicitly.
struct TBlendSet {
  TCombineReg CombineReg;
  TCombineMem CombineMem;
  TBlendMem BlendMem;
  TBlendMemEx BlendMemEx;
  TBlendLine BlendLine;
  TBlendLineEx BlendLineEx;
};
const TBlendSet& PlainBlendSet();
const TBlendSet& MMXBlendSet();
// Installs a set into the routine variables (MMXActive follows).
void SelectBlendSet(bool useMMX);

// True when this processor runs the MMX-rule set natively (always on x86-64).
bool ProcessorHasMMX();

}  // namespace brm
