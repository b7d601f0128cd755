#include "files/icons/icon_records.h"

#include "platform/exceptions.h"

namespace brm {

namespace {

void Decode(TStream& s, tMultiRec& record, TIconReaderContext& context, bool aniVariant) {
  TIconImageInfo info;
  try {
    s.SetPosition(4);
    // The stream holds one image; its count is not used as a repeat count here, since every
    // pass would decode the same first image again.
    s.ReadU16();
    s.SetPosition(18);
    info = ReadIconImageHeader(s, s.ReadU32());
  } catch (const Exception& e) {
    if (context.OnError) context.OnError(e);
    return;
  }
  TIconPalette& program = *context.ProgramPalette;
  // A new palette for the record and for the program, made from the system palette.
  record.Palette = context.SystemPalette;
  program = context.SystemPalette;
  record.Colours = info.Colours;
  if (!record.Bitmap) record.Bitmap = std::make_unique<TMultiBitmap>();
  if (!aniVariant) {
    record.Width = info.Width;
    record.Height = info.Height;
    record.Bitmap->SetSize(info.Width, info.Height);
  }
  DecodeIconImage(s, info, TIconFlavour::Record, program, context.PaperColor, PixelsOf(*record.Bitmap), context.OnError);
  // The record keeps the colours the image's table gave.
  record.Palette = program;
  if (context.ProgramPaletteSize == 16)
    std::copy(context.BuiltIn16.begin(), context.BuiltIn16.end(), program.begin());
}

}  // namespace

void DecodeIconToRecord(TStream& s, tMultiRec& record, TIconReaderContext& context) {
  Decode(s, record, context, false);
}

void DecodeAniIconToRecord(TStream& s, tMultiRec& record, TIconReaderContext& context) {
  Decode(s, record, context, true);
}

void DrawIconStream(TStream& s, TMultiBitmap& bitmap, TIconReaderContext& context) {
  TIconImageInfo info;
  try {
    s.SetPosition(18);
    info = ReadIconImageHeader(s, s.ReadU32());
  } catch (const Exception& e) {
    if (context.OnError) context.OnError(e);
    return;
  }
  TIconPalette& program = *context.ProgramPalette;
  if (info.Colours < 256)
    for (int32_t i = info.Colours; i < 256; ++i) program[size_t(i)] = clBlack32;
  DecodeIconImage(s, info, TIconFlavour::Thumbnail, program, context.BkColor, PixelsOf(bitmap), context.OnError);
}

}  // namespace brm
