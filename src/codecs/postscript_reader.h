// PostScript pictures (EPS, PS) drawn by Ghostscript in a confined child process: its safe mode,
// a private folder made for the one drawing and removed after it, file access (where the kernel
// offers it) to the input file, the private folder and the system's read-only program files
// only, no sockets, and limits on its memory, the size of what it writes and its time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codecs/picture_io.h"
#include "codecs/raster_formats.h"

namespace brm {

// Seconds Ghostscript may take for one page before it is stopped.
constexpr int GhostscriptSeconds = 20;
// The address space Ghostscript may use for one page.
constexpr int64_t GhostscriptMemory = int64_t(1) << 30;

struct TPostScriptDrawing {
  // Drawn at the bounding box's size (one pixel a point) within this many pixels, else scaled
  // down to fit them; a file without a bounding box is drawn on an A4 page.
  int64_t MaxPixels = DefaultVectorPixels;
  // Asked every few hundredths of a second while Ghostscript draws: true ends it at once.
  std::function<bool()> Stop;
  int Seconds = GhostscriptSeconds;
};

// Draws the first page of the PostScript file `fileName`, whose first bytes (`data`, `size`, all
// of the file or at least its header comments) give the bounding box. EInvalidGraphic
// ("Invalid image: ...") when it cannot be drawn, is stopped or takes too long.
TRawImage ReadPostScript(const std::string& fileName, const uint8_t* data, size_t size,
                         const TPostScriptDrawing& drawing, TPictureFacts* facts = nullptr);

// The bounding box the file's comments declare, in points (llx, lly, urx, ury); false when it
// declares none that encloses an area.
bool PostScriptBoundingBox(const uint8_t* data, size_t size, int64_t box[4]);

// Runs `program` (an absolute name) with `args` (the first its own name) confined as Ghostscript
// runs: `folder` its working folder and the only one it may write in, `input` the one file
// besides the system's program files it may read, no sockets, the memory and output limits, a
// standard input and output of /dev/null. Waits for it and gives its status as waitpid does; -1
// when it could not be started. Whether the kernel enforces file rules: LandlockAvailable.
int RunConfinedProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                       const std::string& folder);
bool LandlockAvailable();

// The folder the private folders of the drawings are made in (the system's temporary folder).
std::string PostScriptFolderParent();
// Removes the private folders that programs which have ended left in `parent` (an editor that
// died while Ghostscript drew); those of running programs stay.
void RemoveLeftPostScriptFolders(const std::string& parent);

}  // namespace brm
