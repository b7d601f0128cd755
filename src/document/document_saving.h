// Saving a still document: File > Save under its own name and Save As with a chosen name, the
// format and the way of writing it chosen by the format table's row of the name's extension.
// Every file is written beside its target and renamed over it when complete, so a failed write
// leaves the old file whole and the document still modified.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codecs/picture_io.h"

#include "raster/bitmap32.h"

namespace brm {

class TChildForm;

// The main window's settings that saving reads and writes.
struct TSaveSettings {
  int32_t Deffileext = 0;  // extension given to a name without one: 0 .BMP ... 5 .GIF
  bool OptPal = false;     // map to the program palette instead of choosing colours per picture
  bool PalPrompt = true;
  bool SavePrompt = true;  // ask before replacing the file on Save
  bool SaveBackUp = true;  // copy the old file to TempDir first
  bool UseMVStyle = false;
  bool Interlace = false;
  int32_t JPegQuality = 100, JPegSmoothing = 0;
  int32_t TifCompression = 5;
  int32_t Loop = 0;  // animation loops: 0 endless
  TColor32 PaperColor = 0xFFFFFFFFu;
  std::string TempDir, SaveImageDir, BrushDir, TextureDir;
};

// What the save dialog is given and gives back.
struct TSaveRequest {
  std::string Title;
  std::string InitialDir;
  std::string FileName;  // proposed, then chosen
  std::string Filter;
  uint32_t Options = 0;  // the save selector's options word (0 from the picture dialog)
  int32_t CaseRule = 3;  // 0 lower-case, 1 upper-case, other values keep the name
};

// The main window's file operations, numbered as the shell numbers them.
enum TFileOpKind : int32_t {
  foMove = 1,
  foCopy = 2,
  foDelete = 3,
  foRename = 4,
};

// How a document is saved: under its own name, or through Save As for the whole picture, the
// mask, a name given by the caller, the active frame or the active layer.
enum TSaveMode : int32_t {
  smSave = -1,
  smSaveAs = 0,
  smSaveMask = 1,
  smSaveNamed = 3,
  smSaveFrame = 9,
  smSaveLayer = 10,
};

// What saving needs of the main window.
class TSaveHost {
 public:
  virtual ~TSaveHost() = default;
  virtual TSaveSettings& SaveSettings() = 0;
  virtual void AddRecentFile(const std::string& fileName) = 0;
  virtual void RemoveRecentFile(const std::string& fileName) = 0;
  // The save dialog; false when it was cancelled.
  virtual bool ChooseSaveName(TSaveRequest& request) = 0;
  // The main window's file operation; false on failure.
  virtual bool FileOp(const std::string& from, const std::string& to, bool flag, TFileOpKind kind) = 0;
  // Disables the main window while an AVI's frames are written, and enables it again.
  virtual void EnableMainWindow(bool /*enabled*/) {}
};

// A name without extension gets the one of `deffileext` (0-5: .BMP .PCX .JPG .TIF .PNG .GIF) and
// its file-name part is then lower-cased (case rule 0) or upper-cased (1); a name with an
// extension is kept as is.
std::string CompleteSaveName(const std::string& name, int32_t deffileext, int32_t caseRule);
// The chart extent of a metafile of a picture `pixels` wide (or high): the largest w for which
// w plus Round(w x 0.17) stays below the picture extent, starting from pixels - Round(pixels x 0.17).
int32_t MetafileChartExtent(int32_t pixels);
// The program palette's first `count` entries as opaque colours (none without a palette).
std::vector<uint32_t> ProgramPaletteColors(int32_t count);
// The picture's pixels for the image pack's writers, made opaque.
TRawImage RawImageOfPicture(const TBitmap32& picture);
// The document's image layers composed bottom to top (visible ones, at their opacity).
void FlattenImageLayers(TChildForm& doc, TBitmap32& out);
// Whether a still document can be written in the upper-cased extension's format.
bool SaveRouteExists(const std::string& ext);

// Writes `picture` to `fileName` through its row's writer (not layered files, icons or
// animations) with the depth of the colour-depth code (0 two colours ... 4 true colour), through
// a new file renamed over the target. `saveAs` and `options` give the Save As column: the
// options word's fields. A GIF or PNG is written transparent where pixels are the paper colour
// when `transparent` is set: a true-colour PNG with an alpha channel, a paletted one with its
// paper-colour entry transparent.
void WriteDocumentPicture(const std::string& fileName, const TBitmap32& picture, int32_t depthCode,
                          const TSaveSettings& settings, int32_t dpiX, int32_t dpiY, bool saveAs, uint32_t options,
                          bool transparent = false);

// The hourglass cursor while it exists.
struct TWaitCursor {
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The two save operations of a document window.
class TDocumentSaver {
 public:
  TDocumentSaver(TChildForm& doc, TSaveHost& host) : doc_(doc), host_(host) {}
  // Writes the document under its caption; a document without a file goes to Save As. True
  // when the file was written.
  bool SaveDocument();
  // Save As in one of its modes (any but smSave); smSaveNamed writes under the name given.
  bool SaveDocumentAs(TSaveMode mode, const std::string& name);

 private:
  // Writes the picture by the name's format; false when the format refused it (and said so).
  bool Write(const std::string& fileName, const TBitmap32& picture, bool saveAs, uint32_t options);
  TChildForm& doc_;
  TSaveHost& host_;
};

}  // namespace brm
