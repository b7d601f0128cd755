// The one program-wide 256-entry palette, the built-in colour tables, the display's colour count,
// and the readers of the palette files a user can load (raw 768-byte tables, RIFF palettes,
// "JASC-PAL" text palettes, planar colour look-up tables).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster/color32.h"

namespace brm {

struct TPaletteEntry {
  uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
  bool operator==(const TPaletteEntry&) const = default;
};
using TPaletteEntries = std::array<TPaletteEntry, 256>;

// A logical palette: its version and its entries (16 or 256).
struct TLogPalette {
  uint16_t palVersion = 0x300;
  std::vector<TPaletteEntry> palPalEntry;
};
// A palette handle; empty when no palette could be made.
using HPALETTE = std::shared_ptr<TLogPalette>;

extern HPALETTE ProgramPalette;
extern int32_t ProgramPaletteSize;
// The display's colour count as the program counts it: true colour (16777216); tests may lower it.
extern int32_t DisplayColors;
extern const TPaletteEntries DefaultPalette16;
// The built-in 256-colour table; the start-up replaces it with "Default.pal" when there is one.
extern TPaletteEntries DefaultPalette256;
// The built-in 256-colour table as it was made, never written.
extern const TPaletteEntries FactoryPalette256;
extern const TPaletteEntries GreyRampPalette;  // entry i = (i, i, i)

// The screen's palette as a palette device shows it: the twenty reserved colours at 0-9 and
// 246-255, black between.
const TPaletteEntries& SystemPaletteEntries();

bool CreateSystemPalette(HPALETTE& palette);
bool CreateSystemPalette16(HPALETTE& palette);
// Realizes the palette on the screen; true when that changed any screen entry. False when
// ProgramPalette does not exist.
bool RealizeScreenPalette(const HPALETTE& palette, bool forceBackground);
bool RealizeProgramPalette();
void SetProgramPalette(const TPaletteEntries& entries, int32_t count);
// The entry of ProgramPalette nearest to a colour (least squared distance, the first of equals);
// -1 when there is no program palette.
int32_t NearestPaletteIndex(TColor color);
// The colour of an entry of ProgramPalette, red in the low byte.
TColor PaletteIndexColor(int32_t index);
// The colour count of the screen's depth: 256 at 8 bits or fewer, else 16777216.
int32_t DisplayColorCount();

// Reads a palette file into a new ProgramPalette. Raises EInOutError (106 for a malformed file,
// the file's own error code when it cannot be read); ProgramPalette is then left as it was.
void LoadPalette(const std::string& fileName);
// Reads a planar colour table into ProgramPalette; nothing when the file does not exist.
void LoadPlanarPalette(const std::string& fileName);

// The readers on a file's bytes. ReadPaletteData changes `entries` (which LoadPalette starts as
// the system palette) as far as the file names them and raises EInOutError 106 for a malformed
// file; ReadPlanarPaletteData fills the whole table (entries not named stay black).
void ReadPaletteData(const std::vector<uint8_t>& data, TPaletteEntries& entries);
void ReadPlanarPaletteData(const std::vector<uint8_t>& data, TPaletteEntries& table);

// The colour table of a picture (TColor32 values, as the image pack reports them) into the first
// entries of a palette; entries beyond the table, and table colours beyond the palette's size (at
// most 256), are left alone.
void SetPaletteColors(const HPALETTE& palette, const std::vector<uint32_t>& table);

// A palette as "JASC-PAL" text: "JASC-PAL", "0100", "256", then one line "R G B" per entry (decimal,
// one blank between), 256 entries (black beyond the given ones), every line ended by CR LF.
std::string PaletteText(const std::vector<TPaletteEntry>& entries);
// Writes that text to a new file beside `fileName` and renames it over the target only once it is
// complete, so a failure (raised as EInOutError) leaves an existing file whole.
void WritePaletteFile(const std::string& fileName, const std::vector<TPaletteEntry>& entries);

// An even ramp from `start` to `end` (colours, red in the low byte) over the entries between the
// two locations: the start colour on the lower entry whichever location holds it, each channel
// stepping by |difference| / |to - from| in single precision and truncated; equal locations write
// the one entry with the start colour. Locations are clamped to the palette.
void PaletteRamp(std::vector<TPaletteEntry>& entries, int32_t from, int32_t to, TColor start, TColor end);

}  // namespace brm
