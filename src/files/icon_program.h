// The icon readers and the icon writer as the program runs them: on the program-wide palette,
// with its alert and its standard report of errors.
#pragma once

#include <cstdint>
#include <string>

#include "files/icons/icon_records.h"
#include "raster/bitmap32.h"

namespace brm {

// A reader context over the program palette: made from ProgramPalette, the system palette and
// the built-in sixteen colours, reporting errors through ShowExceptionMessage. When it ends, the
// colours the readers left in its palette become ProgramPalette's, which is then realised.
class TProgramIconContext {
 public:
  TProgramIconContext(TColor32 paperColor, TColor32 bkColor);
  ~TProgramIconContext();
  TProgramIconContext(const TProgramIconContext&) = delete;
  TProgramIconContext& operator=(const TProgramIconContext&) = delete;

  TIconReaderContext& Context() { return context_; }
  TIconPalette& Palette() { return palette_; }

 private:
  TIconPalette palette_{};
  TIconReaderContext context_;
};

// Writes the document's image as a 32 x 32 icon file in its colour depth: a picture of another
// size gets the alert "Saving Icon File" and no file; a write error is shown once.
void SaveIcon(const std::string& fileName, const TBitmap32& image, int32_t depthIndex, TColor32 paperColor);

}  // namespace brm
