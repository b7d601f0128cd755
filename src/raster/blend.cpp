// The plain blending set, Lighten, and the choice of the active set.
//
// Plain mixing step for weight w on one channel:
//   (Fc * w + 128) shr 8 + (Bc * (255 - w) + 128) shr 8
// Each product is biased and shifted on its own, so the two weights sum to 255 and no channel can
// overflow. Red and blue are mixed in one 32-bit multiplication, alpha and green in another.
#include "raster/blend.h"

#include <algorithm>

#include "raster/blend_sets.h"

namespace brm {

namespace blendset {

namespace {

inline uint32_t ClampWeight(uint32_t w) { return w > 255 ? 255 : w; }

// One weighted half of the plain mixing step, on all four bytes.
inline uint32_t PlainScale(uint32_t c, uint32_t w) {
  uint32_t rb = (((c & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((((c & 0xFF00FF00u) >> 8) * w + 0x00800080u)) & 0xFF00FF00u;
  return rb | ag;
}

// The plain mixing step on all four bytes; 1 <= w <= 255.
inline uint32_t PlainMix(uint32_t f, uint32_t b, uint32_t w) { return PlainScale(f, w) + PlainScale(b, 255 - w); }

inline void PlainBlendPixel(TColor32 f, TColor32& b) {
  uint32_t fa = f >> 24;
  if (fa == 0) return;
  if (fa == 255) {
    b = f;
    return;
  }
  b = PlainMix(f, b, fa);
}

// m must already be 0..255.
inline void PlainBlendPixelEx(TColor32 f, TColor32& b, uint32_t m) {
  uint32_t fa = f >> 24;
  if (fa == 0) return;
  uint32_t w = ((m + 1) * fa) >> 8;
  if (w == 0) return;
  b = PlainMix(f, b, w) & 0x00FFFFFFu;
}

}  // namespace

TColor32 PlainCombineReg(TColor32 x, TColor32 y, uint32_t w) {
  w = ClampWeight(w);
  if (w == 0) return y;
  if (w == 255) return x;
  return PlainMix(x, y, w);
}

void PlainCombineMem(TColor32 f, TColor32& b, uint32_t w) {
  w = ClampWeight(w);
  if (w == 0) return;
  if (w == 255) {
    b = f;
    return;
  }
  b = PlainMix(f, b, w) & 0x00FFFFFFu;
}

void PlainBlendMem(TColor32 f, TColor32& b) { PlainBlendPixel(f, b); }

void PlainBlendMemEx(TColor32 f, TColor32& b, uint32_t m) { PlainBlendPixelEx(f, b, ClampWeight(m)); }

void PlainBlendLine(const TColor32* src, TColor32* dst, int32_t count) {
  for (int32_t i = 0; i < count; ++i) PlainBlendPixel(src[i], dst[i]);
}

void PlainBlendLineEx(const TColor32* src, TColor32* dst, int32_t count, uint32_t m) {
  m = ClampWeight(m);
  for (int32_t i = 0; i < count; ++i) PlainBlendPixelEx(src[i], dst[i], m);
}

}  // namespace blendset

namespace {

constexpr TBlendSet kPlainSet = {blendset::PlainCombineReg, blendset::PlainCombineMem, blendset::PlainBlendMem,
                                 blendset::PlainBlendMemEx, blendset::PlainBlendLine,  blendset::PlainBlendLineEx};
// The MMX-rule set with its SSE2 rows; MMXBlendSet() swaps in the AVX2 rows where they run.
constexpr TBlendSet kMMXSet = {blendset::MMXCombineReg, blendset::MMXCombineMem,    blendset::MMXBlendMem,
                               blendset::MMXBlendMemEx, blendset::MMXBlendLineSSE2, blendset::MMXBlendLineExSSE2};

TBlendSet MakeMMXSet() {
  TBlendSet set = kMMXSet;
  if (blendset::kHaveAVX2Rows && blendset::ProcessorHasAVX2()) {
    set.BlendLine = blendset::MMXBlendLineAVX2;
    set.BlendLineEx = blendset::MMXBlendLineExAVX2;
  }
  return set;
}

// The start-up choice. x86-64 always has the vector unit the MMX-rule set is written for, so the
// choice is made when the program is loaded (constant initialisation): no other start-up code can
// run a blend before the variables are set. The wider rows, which give the same results, are
// installed a moment later where the processor has them.
#if defined(__SSE2__)
constexpr bool kStartWithMMX = true;
#else
constexpr bool kStartWithMMX = false;
#endif
constexpr const TBlendSet& kStartSet = kStartWithMMX ? kMMXSet : kPlainSet;

}  // namespace

constinit TCombineReg CombineReg = kStartSet.CombineReg;
constinit TCombineMem CombineMem = kStartSet.CombineMem;
constinit TBlendMem BlendMem = kStartSet.BlendMem;
constinit TBlendMemEx BlendMemEx = kStartSet.BlendMemEx;
constinit TBlendLine BlendLine = kStartSet.BlendLine;
constinit TBlendLineEx BlendLineEx = kStartSet.BlendLineEx;
constinit bool MMXActive = kStartWithMMX;

const TBlendSet& PlainBlendSet() { return kPlainSet; }
const TBlendSet& MMXBlendSet() {
  static const TBlendSet set = MakeMMXSet();
  return set;
}

namespace {
[[maybe_unused]] const bool kWideRowsInstalled = [] {
  if (MMXActive && BlendLine == kMMXSet.BlendLine && BlendLineEx == kMMXSet.BlendLineEx) {
    BlendLine = MMXBlendSet().BlendLine;
    BlendLineEx = MMXBlendSet().BlendLineEx;
  }
  return true;
}();
}  // namespace

void SelectBlendSet(bool useMMX) {
  const TBlendSet& set = useMMX ? MMXBlendSet() : kPlainSet;
  CombineReg = set.CombineReg;
  CombineMem = set.CombineMem;
  BlendMem = set.BlendMem;
  BlendMemEx = set.BlendMemEx;
  BlendLine = set.BlendLine;
  BlendLineEx = set.BlendLineEx;
  MMXActive = useMMX;
}

bool ProcessorHasMMX() { return blendset::kMMXNative; }

void EMMS() {
  // The vector code works in SSE registers, which share no state with the x87 unit, so there is
  // nothing to clear.
}

TColor32 Lighten(TColor32 c, int32_t amount) {
  auto channel = [amount](TColor32 v, int shift) -> TColor32 {
    int64_t x = int64_t((v >> shift) & 0xFF) + amount;
    return TColor32(std::clamp<int64_t>(x, 0, 255)) << shift;
  };
  return (c & 0xFF000000u) | channel(c, 16) | channel(c, 8) | channel(c, 0);
}

}  // namespace brm
