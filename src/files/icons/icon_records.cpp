#include "files/icons/icon_records.h"

#include "platform/exceptions.h"

namespace brm {

namespace {

// freshBitmap: the caller sized the bitmap and set none of its pixels (the animated-cursor
// reader); they start as the paper colour at alpha 0.
void Decode(TStream& s, tMultiRec& record, TIconReaderContext& context, bool aniVariant, bool freshBitmap) {
  const TColor32 unsetColour = SetAlpha(context.PaperColor, 0);
  TIconImageInfo info;
  try {
    s.SetPosition(4);
    // The stream holds one image; its count is not used as a repeat count here, since every
    // pass would decode the same first image again.
    s.ReadU16();
    s.SetPosition(18);
    info = ReadIconImageHeader(s, s.ReadU32());
    // The bitmap is sized from the header: an image whose pixels the data cannot hold is refused
    // first. (The animated-cursor variant draws into a frame its caller has made.)
    if (!aniVariant && !IconPixelsInFile(info, s.Size())) throw EReadError("Stream read error");
  } catch (const Exception& e) {
    if (freshBitmap && record.Bitmap) {
      FillPixels(PixelsOf(*record.Bitmap), unsetColour);
      record.Bitmap->Changed();
    }
    if (context.OnError) context.OnError(e);
    return;
  }
  TIconPalette& program = *context.ProgramPalette;
  // A new palette for the program, made from the system palette (the record's follows below).
  program = context.SystemPalette;
  record.Colours = info.Colours;
  if (!record.Bitmap) record.Bitmap = std::make_unique<TMultiBitmap>();
  bool fresh = freshBitmap;
  if (!aniVariant) {
    record.Width = info.Width;
    record.Height = info.Height;
    // A new size is new memory: what the image leaves unpainted must not show what it held.
    fresh = record.Bitmap->SetSize(info.Width, info.Height) || fresh;
  }
  DecodeIconImage(s, info, TIconFlavour::Record, program, context.PaperColor, PixelsOf(*record.Bitmap), context.OnError,
                  fresh ? std::optional<TColor32>(unsetColour) : std::nullopt);
  // The record gets a new palette holding the colours the image's table gave.
  record.Palette = std::make_unique<TIconPalette>(program);
  if (context.ProgramPaletteSize == 16) std::copy(context.BuiltIn16.begin(), context.BuiltIn16.end(), program.begin());
}

}  // namespace

void DecodeIconToRecord(TStream& s, tMultiRec& record, TIconReaderContext& context) {
  Decode(s, record, context, false, false);
}

void DecodeAniIconToRecord(TStream& s, tMultiRec& record, TIconReaderContext& context, bool freshBitmap) {
  Decode(s, record, context, true, freshBitmap);
}

void DrawIconStream(TStream& s, TMultiBitmap& bitmap, TIconReaderContext& context) {
  // The bitmap is drawn into again for every image: what this image does not paint (an image
  // smaller than its directory entry says, rows after a read error, an unreadable header) takes
  // the background colour instead of showing the image before it or uncleared memory.
  TIconImageInfo info;
  try {
    s.SetPosition(18);
    info = ReadIconImageHeader(s, s.ReadU32());
  } catch (const Exception& e) {
    bitmap.Clear(context.BkColor);
    if (context.OnError) context.OnError(e);
    return;
  }
  TIconPalette& program = *context.ProgramPalette;
  if (info.Colours < 256)
    for (int32_t i = info.Colours; i < 256; ++i) program[size_t(i)] = clBlack32;
  DecodeIconImage(s, info, TIconFlavour::Thumbnail, program, context.BkColor, PixelsOf(bitmap), context.OnError,
                  context.BkColor);
}

}  // namespace brm
