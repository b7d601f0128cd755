// The record of one decoded icon image or animation step, the chain that holds them, and the
// decoding of a one-image icon held in memory into such a record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "files/icons/icon_decode.h"
#include "files/icons/record_chain.h"
#include "raster/bitmap32.h"

namespace brm {

// The bitmap a decoded record carries.
using TMultiBitmap = TBitmap32;

struct tMultiRec {
  std::unique_ptr<TMultiBitmap> Bitmap;   // the decoded image with alpha
  std::unique_ptr<TIconPalette> Palette;  // the image's own 256-entry palette, made by its decoding
  int32_t DibSize = 0;                    // bytes of the image data as stored
  int32_t Rate = 0;                       // display time of an animation step, in jiffies (1/60 s)
  int32_t SeqIndex = -1;                  // frame number of an animation step
  int32_t Colours = 0;                    // colour-count code
  int32_t Height = 0;
  int32_t Width = 0;
  int32_t GroupEntryOffset = 0;  // file offset of the image's group-directory entry
  int32_t DibOffset = 0;         // file offset of the image data
  tMultiRec* Prev = nullptr;
  tMultiRec* Next = nullptr;
};

// A chain of records, owned: freeing the chain frees every record with its bitmap.
using TIconChain = TRecordChain<tMultiRec>;

// What the icon readers share with the rest of the program: the program palette they overwrite,
// the palette a new palette starts from, and the colours of transparent pixels.
struct TIconReaderContext {
  TIconPalette* ProgramPalette = nullptr;              // required
  TIconPalette SystemPalette{};                        // what a newly made palette starts from
  int32_t ProgramPaletteSize = 256;                    // 16: entries 0-15 are restored after each decoding
  std::array<TColor32, 16> BuiltIn16{};                // the program's own 16-colour table
  TColor32 PaperColor = clWhite32;                     // transparent pixels of records (at alpha 0)
  TColor32 BkColor = clWhite32;                        // transparent pixels of thumbnails
  std::function<void(const std::exception&)> OnError;  // shows a read error
};

// Decodes the first image of the one-image icon in `s` into `record` (record flavour): the record
// gets a new palette, its Width, Height and Colours, and its Bitmap (made when missing) is sized
// to the image. When that gives the bitmap a new size, the pixels the image leaves unpainted (a
// read error ended a pass) are the paper colour at alpha 0; at its old size the bitmap keeps them.
// Errors of the pixel and mask passes go to context.OnError; a header that cannot be read is
// reported the same way and leaves the bitmap as it was.
void DecodeIconToRecord(TStream& s, tMultiRec& record, TIconReaderContext& context);
// The animated-cursor reader's variant: the caller has sized the bitmap and set Width and Height;
// only Colours is stored. With freshBitmap the bitmap's pixels are taken to be unset: every pixel
// the image does not paint (also all of them when the header cannot be read) becomes the paper
// colour at alpha 0, as if the bitmap had been cleared to it first.
void DecodeAniIconToRecord(TStream& s, tMultiRec& record, TIconReaderContext& context, bool freshBitmap = false);

// The save selector's decoder: the first image of an icon held in a stream, drawn in the
// thumbnail flavour (transparent pixels take context.BkColor) into a bitmap the caller has sized.
// Program-palette entries from the image's colour code up to 255 are zeroed for every code below
// 256, 32 included.
void DrawIconStream(TStream& s, TMultiBitmap& bitmap, TIconReaderContext& context);

}  // namespace brm
