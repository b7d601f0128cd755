// The Picture menu's size commands: Enlarge Canvas (a new canvas, the picture not scaled), Resize
// (nearest-neighbour scaling), Resample (filtered scaling with a chosen kernel, optionally
// sharpened) and Magnify Canvas (scaling by a whole factor, optionally with grid lines). Each asks
// through the size dialog, changes every image layer (every frame) with one undo step and leaves
// the document unchanged on Cancel, on a size of no pixels and on a size that does not fit.
#pragma once

#include <cstdint>
#include <string>

#include "raster/resample.h"

namespace brm {

class TCommandHost;
class TEnlargeForm;

void EnlargeCanvas1Click(TCommandHost& host);
void Resize1Click(TCommandHost& host);
void Resample1Click(TCommandHost& host);
void MagnifyCanvas1Click(TCommandHost& host);

// The target size the dialog asks for, by its unit box: pixels as they stand, inches and
// centimetres at the dialog's dots per inch, a percentage of the picture's size (both sides from
// the width box). false when either side is below one pixel.
bool DialogTargetSize(const TEnlargeForm& dialog, int32_t& width, int32_t& height);

// The kernel of an item of the dialog's resample box ("Spline", "Hermite", "Box", "Triangle",
// "Bell", "Lanczos3", "Mitchell").
TResampleFilter ResampleKernelOfItem(int32_t item);

// Whether `layers` layers of width x height fit: each within what one bitmap can hold, and all of
// them with their undo states within the free memory.
bool LayersFit(int64_t width, int64_t height, int32_t layers);
// The bytes of memory free for the program now (the system's estimate of what can be allocated
// without swapping).
int64_t AvailableMemoryBytes();

// The alert of a size that does not fit, naming the command.
std::string TooLargeText(const std::string& command);

}  // namespace brm
