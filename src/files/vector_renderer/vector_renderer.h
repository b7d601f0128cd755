// The entry point of the vector renderer module (libbrm_vector_renderer.so), which the metafile
// reader loads at run time: vector drawing text rendered on white into `out`, `width` x `height`
// words, rows top-down, every pixel opaque.
#pragma once

#include <cstddef>
#include <cstdint>

enum : int { kVectorRendered = 0, kVectorNotRendered = 1, kVectorOtherSize = 2 };

extern "C" {
using TBrmRenderVectorDrawing = int (*)(const char* text, size_t size, int32_t width, int32_t height, uint32_t* out);
int BrmRenderVectorDrawing(const char* text, size_t size, int32_t width, int32_t height, uint32_t* out);
}
