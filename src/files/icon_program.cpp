/*
 * Lends the program-wide palette to the icon code for the lifetime of one object. The constructor
 * copies the palettes into a reader context, the icon code works on that copy, and the destructor
 * makes the result the program's palette again. SaveIcon wraps the icon writer in such an object.
 */
#include "files/icon_program.h"

#include "files/icons/icon_file.h"
#include "raster/palette.h"
#include "shared/dialogs/alert.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

TColor32 EntryColour(const TPaletteEntry& e) { return Color32FromRGBA(e.peRed, e.peGreen, e.peBlue); }

}  // namespace

TProgramIconContext::TProgramIconContext(TColor32 paperColor, TColor32 bkColor) {
  const TPaletteEntries& system = SystemPaletteEntries();
  for (size_t i = 0; i < 256; ++i) context_.SystemPalette[i] = EntryColour(system[i]);
  palette_ = context_.SystemPalette;
  // A missing or short program palette leaves the system colours in the remaining entries.
  if (ProgramPalette)
    for (size_t i = 0; i < ProgramPalette->palPalEntry.size() && i < 256; ++i)
      palette_[i] = EntryColour(ProgramPalette->palPalEntry[i]);
  for (size_t i = 0; i < 16; ++i) context_.BuiltIn16[i] = EntryColour(DefaultPalette16[i]);
  // The context points at this object's own palette_, so changes made through it are what the
  // destructor reads; a copied object would still point at the first one.
  context_.ProgramPalette = &palette_;
  context_.ProgramPaletteSize = ProgramPaletteSize;
  context_.PaperColor = paperColor;
  context_.BkColor = bkColor;
  context_.OnError = [](const std::exception& e) { ShowExceptionMessage(e); };
}

TProgramIconContext::~TProgramIconContext() {
  // The readers make a new 256-entry palette; the program keeps the colours they left in it.
  HPALETTE palette;
  // If no palette can be created, the program keeps its present one.
  if (!CreateSystemPalette(palette) || !palette) return;
  palette->palPalEntry.resize(256);
  for (size_t i = 0; i < 256; ++i) {
    const TColor32 c = palette_[i];
    palette->palPalEntry[i] = {uint8_t(RedComponent(c)), uint8_t(GreenComponent(c)), uint8_t(BlueComponent(c)), 0};
  }
  ProgramPalette = palette;
  RealizeProgramPalette();
}

void SaveIcon(const std::string& fileName, const TBitmap32& image, int32_t depthIndex, TColor32 paperColor) {
  TProgramIconContext program(paperColor, paperColor);
  TIconSaveHooks hooks;
  hooks.Alert = [](const std::string& caption, const std::string& text) { ShowAlert(caption, text); };
  hooks.OnError = [](const std::exception& e) { ShowExceptionMessage(e); };
  // This calls the six-argument overload, not itself. The palette is handed back when program goes
  // out of scope, after the writer has finished.
  SaveIcon(fileName, image, depthIndex, paperColor, program.Palette(), hooks);
}

}  // namespace brm
