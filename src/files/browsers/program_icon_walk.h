// The save selector's own reading of the icons of a program or icon library: one thumbnail per
// image of every icon group, laid out on the preview grid. Every count, identifier, size and
// offset read from the file is checked against the file; a bad file ends the walk with the
// reader's message and keeps the thumbnails made before it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/icons/icon_records.h"

namespace brm {

struct TProgramIconWalk {
  std::vector<TIconThumbnail> Thumbnails;
  uint32_t FirstIconTag = 0;
  int32_t IconCount = 0;  // icon groups the file holds (the gauge's maximum)
  bool Aborted = false;   // the step callback asked to stop
};

// Called before each group with the gauge's position and maximum; true stops the walk (the
// callback is where pending events run and Esc can ask to stop).
using TIconWalkStep = std::function<bool(int32_t position, int32_t maximum)>;

// Walks the icon groups of the file. Errors (a file that is no program, a truncated or lying
// file) go to context.OnError; the thumbnails made before stay.
TProgramIconWalk WalkProgramIcons(const std::string& fileName, int32_t previewWidth, TIconReaderContext& context,
                                  const TIconWalkStep& step = {});

}  // namespace brm
