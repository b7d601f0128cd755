// The painting tools' record: paint mode, the brush, stamp and work pictures, opacity and colour.
// The document window allocates one with new, fills it and hangs it on its edit view's bitmap
// (TBitmap32::PaintContext); the bitmap that carries the chain frees it in its destructor,
// together with the pictures of every record.
#pragma once

#include <cstdint>

#include "raster/color32.h"

namespace brm {

class TBitmap32;

struct TPaintContext {
  int32_t Tag = 0;
  int32_t PaintMode = 0;
  TBitmap32* Brush = nullptr;  // image of one brush dab
  TBitmap32* Work1 = nullptr;
  TBitmap32* Work2 = nullptr;
  TBitmap32* Work3 = nullptr;
  TBitmap32* Stamp = nullptr;  // stamp, clone and dab image
  int32_t Param28 = 0;
  int32_t Alpha = 255;  // tool opacity 0..255
  int32_t Param36 = 0;
  TColor32 Color = 0xFF0000FFu;  // opaque blue
  TPaintContext* Next = nullptr;

  // The slots by the names the tools use: Brush is the brush tip, Work1 the stamp image, Work2
  // the brush source, Work3 the stroke source and Stamp the brush mask.
  TBitmap32*& BrushTip() { return Brush; }
  TBitmap32*& StampImage() { return Work1; }
  TBitmap32*& BrushSource() { return Work2; }
  TBitmap32*& StrokeSource() { return Work3; }
  TBitmap32*& BrushMask() { return Stamp; }

  TPaintContext() = default;
  // Frees the pictures this record holds (not the records after it).
  ~TPaintContext();
  TPaintContext(const TPaintContext&) = delete;
  TPaintContext& operator=(const TPaintContext&) = delete;
};

using BrushPtr = TPaintContext*;

// Frees a chain of records and their pictures, following Next.
void FreePaintContextChain(TPaintContext* first);

}  // namespace brm
