// Icons of program files and icon libraries: every icon a 16-bit or 32-bit program, a library or
// an icon library holds, decoded into a chain of records and laid out as preview thumbnails.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/icons/icon_records.h"

namespace brm {

// The largest icon width and height met; they start at 0 and are never lowered.
extern int32_t IconCellWidth;
extern int32_t IconCellHeight;

// Extensions (upper case, each with its dot) whose icons are found through the resource reader;
// the others (.ICL, .NIL, .CUL) are walked as NE files directly.
constexpr const char* ResourcePathExtensions = ".EXE.DLL.CPL.VBX.OCX.DRV.SKL";
// Every extension whose icons the open selector shows.
constexpr const char* IconFileExtensions = ".EXE.DLL.CPL.OCX.VBX.DRV.ICL.NIL.CUL.SKL";

struct TIconExtraction {
  std::vector<TIconThumbnail> Thumbnails;  // one per icon, in resource order
  bool CaptionSet = false;
  std::string Caption;  // the dialog's caption when CaptionSet
  bool Cancelled = false;
};

// The progress window of the resource path: shown with (caption, message, position, maximum);
// returns true when the user has pressed Stop.
using TIconProgress =
    std::function<bool(const std::string& caption, const std::string& message, int32_t position, int32_t maximum)>;

// Reads every icon of the file into `chain` (emptied first), lays out the thumbnails for a
// preview box of the given width, then empties the chain. Errors go to context.OnError; the
// thumbnails are made only when the reading ended without an error.
TIconExtraction ExtractFileIcons(const std::string& fileName, int32_t previewWidth, TIconChain& chain,
                                 TIconReaderContext& context, const TIconProgress& progress = {});

}  // namespace brm
