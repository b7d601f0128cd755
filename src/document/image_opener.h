// The one opener of the program: turns a file into a new document window, the way of opening
// chosen by the format table's row of the file's extension (codecs/format_table.h). GIF files of
// several frames, TIFF files of several pages and AVI videos become animations; the layered file
// brings its layers and objects; everything else becomes a still document with one background
// layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codecs/picture_io.h"
#include "document/tool_state.h"
#include "raster/color32.h"

class QMdiArea;
class QMdiSubWindow;

namespace brm {

class TBitmap32;
class TChildForm;
class TDocumentHost;
class TPaintingHost;
class TMediaform;
struct MedicalHeader;

// What the opener needs of the main window.
struct TOpenerEnvironment {
  QMdiArea* Area = nullptr;
  TDocumentHost* DocumentHost = nullptr;
  // Given to every document window made, before its first tool-state update.
  TPaintingHost* Painting = nullptr;
  TColor32 PaperColor = 0xFFFFFFFFu;
  std::string TempDir;
  bool MaxImage = false;
  // The recent-files list: a name to the top, a name removed.
  std::function<void(const std::string&)> AddRecentFile;
  std::function<void(const std::string&)> RemoveRecentFile;
  std::function<void()> UpdateToolbarButtons;
  std::function<void()> UpdateColorButtons;
  // The two colours of the swatch, as Windows colours.
  std::function<void(TColor& left, TColor& right)> SwatchColors;
  std::function<void(TDrawingColorSlot which, TColor color)> SetDrawingColor;
  // Reads the object file named like the document's file with ".brq", when there is one.
  std::function<void(TChildForm* document)> LoadObjectFile;
  // Shows the sub-range dialog (default: modally).
  std::function<void(TMediaform& dialog)> ShowSubRange;
  // Whether progress windows are shown while frames load (tests turn them off).
  bool ShowProgressWindows = true;
  // The pixels a vector picture is drawn within (the setting "VectorPixels").
  int64_t VectorPixels = DefaultVectorPixels;
};

// The most pixels a document opened from one file holds, all its frames and layers together.
constexpr int64_t MaxDocumentPixels = MaxPicturePixels * 4;
// The most pixels one byte of a file stands for in the document built from it: the best a GIF
// code can do (3 bits for a string of 4096 pixels). Frames and layers that claim more than the
// file's bytes can hold (missing, repeated, or filled by a single end code) are not built.
constexpr uint64_t DocumentPixelsPerFileByte = 4096 * 8 / 3 + 1;
// Whether a document of `pixels` in all fits the budget of a file of `fileBytes`.
bool DocumentFitsFile(int64_t pixels, uint64_t fileBytes);

// The colour-depth code and the colour label's text of a colour count c (-1: none known, then
// the palette count p decides; 257: more than 256).
void ColorDepthOfCount(int32_t c, int32_t paletteCount, int32_t& code, std::string& label);

// A GIF delay in hundredths of a second as a frame delay in sixtieths: Round(h x 60 / 100).
int32_t GifDelayToFrameDelay(int32_t hundredths);
// An AVI frame's delay in sixtieths: max(1, MulDiv(scale, 1000, rate)) x 60 div 1000.
int32_t AviFrameDelay(uint32_t scale, uint32_t rate);

// Reads slice `slice` (from 1) of a medical file into an 8-bit grey picture, each row widened to a
// multiple of 8 pixels with black. False with `message` set when the file is too short.
bool ReadRawGrayImage(const std::string& fileName, const MedicalHeader& header, int32_t slice, TBitmap32& picture,
                      std::string& message);
// Bytes of one slice: (X x Y x bits allocated + 7) div 8, in 64 bits.
int64_t RawSliceBytes(const MedicalHeader& header);

// Opens the file into a new document window; returns it (NewDocument), or nullptr when no window
// was made or it closed again. A document past DocumentFitsFile is refused with the load error
// before any of its layers is made; frames the file holds no data for make no layer. A missing file makes no window and
// no message. A file that fails to read makes no document: the window closes and the name leaves the recent list.
// Exceptions of the readers leave the opener after its last step.
TChildForm* OpenImageFile(TOpenerEnvironment& env, const std::string& fileName);

// Shows a new document window: maximized when `maxImage` is set or another window of `area` is
// maximized (the others are first restored), otherwise at its normal size. `area` may be null.
void ShowDocumentWindow(QMdiArea* area, QMdiSubWindow* doc, bool maxImage);

}  // namespace brm
