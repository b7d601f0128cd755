// The Picture menu and the picture buttons of the main tool bar: Crop, Clear and the "Clear
// Using" items, Invert, Duplicate, Info and Preview, each on the active document (nothing without
// one), and the menu's enabling rules.
#pragma once

#include <cstdint>
#include <string>

#include "commands/command_table.h"
#include "raster/bitmap32.h"

namespace brm {

class TEditTarget;
class TInfoForm;

// Crops every image layer to the selection outline (its box; only its inside for an ellipse or a
// freehand outline) or to the floating cut-out, with one undo step for all layers.
void Crop1Click(TCommandHost& host);
// Clears the floating cut-out, the picture objects, the mask or the active layer.
void ToolButton9Click(TCommandHost& host);
// The "Clear Using" items: the colour of each (pc1 transparent paper colour, lmbc1 and rmbc1 the
// document's left and right colours, bc1 black, wc1 white).
enum class TClearColor : int32_t { Paper, LeftButton, RightButton, Black, White };
void pc1Click(TCommandHost& host, TClearColor which);
// Inverts red, green and blue (alpha kept) of the floating cut-out, the picture objects, the
// stamp or the active layer; the mask in all four channels.
void ToolButton8Click(TCommandHost& host);
// "Info": the "Icon Information" dialog filled from the document (FillPictureInfo) and shown.
void Info1Click(TCommandHost& host);
// Fills the dialog's value labels and picture from the document; a picture without a file is
// measured as a 24-bit bitmap (through a work file in workFolder when wider or taller than
// 1200 pixels, removed again). Input and output errors pass on.
void FillPictureInfo(TEditTarget& doc, TInfoForm& form, const std::string& workFolder);
// "Preview": the composed picture in the preview window.
void Preview1Click(TCommandHost& host);

// The bytes of a picture written as a 24-bit bitmap file (rows padded to four bytes).
int64_t Bitmap24FileSize(int32_t width, int32_t height);
// The compression a picture file's format uses, as the Info dialog words it.
std::string CompressionText(const std::string& fileName);
// The part of a caption that fits `width` pixels in the dialog's font: characters are dropped
// from the left one at a time.
std::string ShortenFromLeft(const std::string& text, int32_t width);

}  // namespace brm
