/*
 * Brings every image layer of a document down to 2, 16 or 256 colours and supplies the menu rows
 * that start it. A reduction's menu handler passes its kind to RunReduction, which asks for a user
 * palette where one is needed and calls ReduceDocumentColors; that runs ReduceBitmap on each layer
 * and hands the resulting palette to TakePalette. Pixels remain 32-bit throughout: a depth is a
 * code on the document plus a palette, not another storage format. The host keeps the dithering
 * choice, which is read when a reduction starts.
 */
#include "commands/color_depth_commands.h"

#include <algorithm>
#include <exception>

#include "codecs/color_quantize.h"
#include "commands/channel_commands.h"
#include "document/document_host.h"
#include "document/document_saving.h"
#include "document/edit_target.h"
#include "shared/shared_routines.h"

namespace brm {

int DitherFlags(int32_t method) {
  switch (method) {
    case 0: return rfNoDither;
    case 1: return rfBurkes;
    case 2: return rfBayer;
    case 3: return rfFloyd;
    case 4: return rfMedian;
    default: return rfNoDither;
  }
}

// Alpha is forced to 255 and the entry's flags are dropped: red 255, green 128, blue 0 gives
// 0xFFFF8000. A count beyond the table stops at its last entry.
std::vector<uint32_t> PaletteColors(const TPaletteEntries& entries, int32_t count) {
  std::vector<uint32_t> colors;
  for (int32_t i = 0; i < count && i < int32_t(entries.size()); ++i) {
    const TPaletteEntry& e = entries[size_t(i)];
    colors.push_back(0xFF000000u | uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue);
  }
  return colors;
}

namespace {

// A reduced picture's palette as 256 entries (black beyond its colours).
TPaletteEntries EntriesOfColors(const std::vector<uint32_t>& colors) {
  TPaletteEntries entries{};
  for (size_t i = 0; i < colors.size() && i < entries.size(); ++i)
    entries[i] = {uint8_t(colors[i] >> 16), uint8_t(colors[i] >> 8), uint8_t(colors[i]), 0};
  return entries;
}

// Reduces the bitmap in place, to the palette when one is given, else to an optimized palette
// of `colors`; each pixel keeps its alpha. The colours used as the palette are returned.
std::vector<uint32_t> ReduceBitmap(TBitmap32& bits, const std::vector<uint32_t>* palette, int colors, int flags) {
  // Without pixels there is nothing to quantise: a given palette still counts as the one used, and
  // otherwise the empty result lets the optimized kinds choose from a later layer.
  if (bits.Empty()) return palette ? *palette : std::vector<uint32_t>{};
  const TReducedImage reduced = palette ? ReduceToPalette(bits.Bits(), bits.Width(), bits.Height(), *palette, flags)
                                        : ReduceColors(bits.Bits(), bits.Width(), bits.Height(), colors, flags);
  // The old pixels go in beside the reduced image to supply the alpha, so they may be overwritten
  // only after this call.
  const std::vector<uint32_t> pixels = ExpandReduced(reduced, bits.Bits());
  std::copy(pixels.begin(), pixels.end(), bits.Bits());
  return reduced.Palette;
}

// The program palette and the document's palette take the entries.
void TakePalette(TEditTarget& doc, const TPaletteEntries& entries, int32_t size) {
  // All 256 entries are handed over even for 16 colours; ProgramPaletteSize records the smaller
  // count.
  SetProgramPalette(entries, 256);
  ProgramPaletteSize = size;
  doc.SetDocumentPalette(entries);
}

// The two 256-colour kinds fall to the default, 3. Code 4 is set by N16MillionColors1Click and
// belongs to no reduction.
int32_t DepthCodeOf(TDepthReduction kind) {
  switch (kind) {
    case TDepthReduction::TwoColors: return 0;
    case TDepthReduction::WindowsColors16:
    case TDepthReduction::Optimized16:
    case TDepthReduction::UserDefined16: return 1;
    default: return 3;
  }
}

void RunReduction(TCommandHost& host, TDepthReduction kind) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  TPaletteEntries user{};
  if (kind == TDepthReduction::UserDefined16 || kind == TDepthReduction::UserDefined256) {
    // The editor shows 256 entries for a document of fewer colours only when asked.
    const int32_t size = kind == TDepthReduction::UserDefined16 ? 16 : doc->ColorDepthCode() < 2 ? 256 : 0;
    if (!host.ChooseUserPalette(size, user)) return;
    // The palette editor ran in between, so the active document is asked for anew; the earlier
    // pointer may no longer be the right one.
    doc = host.ActiveTarget();
    if (!doc) return;
  }
  const TWaitCursor wait;
  try {
    ReduceDocumentColors(*doc, kind, DitherFlags(host.DitherMethod()), user);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

}  // namespace

void ReduceDocumentColors(TEditTarget& doc, TDepthReduction kind, int flags, const TPaletteEntries& userPalette) {
  // Floating edits must be in their layer before the layers are walked, or they would miss the
  // reduction.
  doc.CommitPendingEdits();
  const int32_t code = DepthCodeOf(kind);
  const int32_t paletteSize = code == 3 ? 256 : 16;
  doc.SetColorDepthCode(code);
  doc.Modified = true;
  doc.UpdateToolState();
  // The fixed palettes: the 16 standard colours, the user's first 16 or all 256 entries.
  std::vector<uint32_t> fixed;
  if (kind == TDepthReduction::WindowsColors16) fixed = PaletteColors(DefaultPalette16, 16);
  if (kind == TDepthReduction::UserDefined16) fixed = PaletteColors(userPalette, 16);
  if (kind == TDepthReduction::UserDefined256) fixed = PaletteColors(userPalette, 256);
  // The optimized kinds choose the background's palette; the upper layers take its colours.
  std::vector<uint32_t> background;
  // The lambda runs once per layer and captures by reference, so background carries the chosen
  // colours from one layer to the next.
  doc.ChangeAllLayers([&](TBitmapLayer& layer) {
    TBitmap32& bits = *layer.Bitmap();
    const bool bottom = &layer == doc.ImageLayer(0);
    switch (kind) {
      // Each layer picks its own pair and replaces the palette, so the last layer visited supplies
      // the final one: its two colours followed by black, with size 16.
      case TDepthReduction::TwoColors: {
        TakePalette(doc, EntriesOfColors(ReduceBitmap(bits, nullptr, 2, flags)), 16);
        break;
      }
      case TDepthReduction::WindowsColors16:
      case TDepthReduction::UserDefined16:
      case TDepthReduction::UserDefined256: {
        TakePalette(doc, EntriesOfColors(ReduceBitmap(bits, &fixed, 0, flags)), paletteSize);
        break;
      }
      case TDepthReduction::Optimized16:
      case TDepthReduction::Optimized256: {
        // The bottom layer chooses afresh even if a layer visited before it already has. Another
        // layer chooses only while no colours are known, for example after a bottom layer without
        // pixels.
        if (bottom || background.empty()) {
          background = ReduceBitmap(bits, nullptr, paletteSize, flags);
          TakePalette(doc, EntriesOfColors(background), paletteSize);
        } else {
          // The result is dropped because the palette was taken when background was chosen.
          ReduceBitmap(bits, &background, 0, flags);
        }
        break;
      }
    }
  });
  doc.RefreshCanvas();
  doc.RepaintView();
  if (TDocumentHost* host = doc.Host()) host->UpdateColorButtons();
}

void N2Colors2Click(TCommandHost& host) { RunReduction(host, TDepthReduction::TwoColors); }
void N16WindowColors1Click(TCommandHost& host) { RunReduction(host, TDepthReduction::WindowsColors16); }
void N16Colors2Click(TCommandHost& host) { RunReduction(host, TDepthReduction::Optimized16); }
void N16UserDefinedColors1Click(TCommandHost& host) { RunReduction(host, TDepthReduction::UserDefined16); }
void N256Colors2Click(TCommandHost& host) { RunReduction(host, TDepthReduction::Optimized256); }
void N256UserDefinedColors1Click(TCommandHost& host) { RunReduction(host, TDepthReduction::UserDefined256); }

// Pixels are 32-bit at each depth already, so only the code changes; colours lost in an earlier
// reduction do not return. Pending edits are not committed and the palettes stay as they are.
void N16MillionColors1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  doc->SetColorDepthCode(4);
  doc->Modified = true;
  doc->UpdateToolState();
  doc->RepaintPreview();
  doc->RepaintView();
  doc->SaveUndo();
  if (TDocumentHost* documents = doc->Host()) documents->UpdateColorButtons();
}

namespace {

// Handler is a plain function pointer and cannot carry a value, so the choice is built in as a
// template argument; it has to match the cases of DitherFlags.
template <int32_t method>
void DitherItemClick(TCommandHost& host) {
  host.SetDitherMethod(method);
}

// A null Visible means shown, so hiding a row takes a rule. Median uses it, yet DitherFlags still
// honours a stored 4.
bool NeverShown(const TCommandState&) { return false; }

}  // namespace

// Child rows name their parent by its Name text, so renaming a parent means changing its children
// too. The reduction and channel rows carry no enabling rule; their parents' AnyDocumentOpen
// covers them, and the reductions also return when no document is active.
std::vector<TCommand> ColorMenuCommands() {
  constexpr auto menu = TCommandPlace::Picture;
  return {
      {"ColorDepth1", menu, "Change Color Depth", nullptr, nullptr, nullptr, AnyDocumentOpen, nullptr, true, true},
      {"N2Colors2", menu, "2 Colors", nullptr, nullptr, N2Colors2Click, nullptr, nullptr, false, false, "ColorDepth1"},
      {"N16WindowColors1", menu, "16 Windows Colors", nullptr, nullptr, N16WindowColors1Click, nullptr, nullptr, false,
       false, "ColorDepth1"},
      {"N16Colors2", menu, "16 Optimized Colors", nullptr, nullptr, N16Colors2Click, nullptr, nullptr, false, false,
       "ColorDepth1"},
      {"N16UserDefinedColors1", menu, "16 User Defined Colors", nullptr, nullptr, N16UserDefinedColors1Click, nullptr,
       nullptr, false, false, "ColorDepth1"},
      {"N256Colors2", menu, "256 Optimized Colors", nullptr, nullptr, N256Colors2Click, nullptr, nullptr, false, false,
       "ColorDepth1"},
      {"N256UserDefinedColors1", menu, "256 User Defined Colors", nullptr, nullptr, N256UserDefinedColors1Click,
       nullptr, nullptr, false, false, "ColorDepth1"},
      {"N16MillionColors1", menu, "16 Million Colors", nullptr, nullptr, N16MillionColors1Click, nullptr, nullptr,
       false, false, "ColorDepth1"},
      {"DitherOptions1", menu, "Dithering Options", nullptr, nullptr, nullptr, AnyDocumentOpen, nullptr, false, true},
      {"None1", menu, "No Dithering", nullptr, nullptr, DitherItemClick<0>, nullptr, nullptr, false, false,
       "DitherOptions1", true},
      {"Burkes1", menu, "Burkes", nullptr, nullptr, DitherItemClick<1>, nullptr, nullptr, false, false,
       "DitherOptions1", true},
      {"Bayer1", menu, "Bayer", nullptr, nullptr, DitherItemClick<2>, nullptr, nullptr, false, false, "DitherOptions1",
       true},
      {"Floyd1", menu, "Floyd", nullptr, nullptr, DitherItemClick<3>, nullptr, nullptr, false, false, "DitherOptions1",
       true},
      {"Median1", menu, "Median", nullptr, nullptr, DitherItemClick<4>, nullptr, NeverShown, false, false,
       "DitherOptions1", true},
      {"SeparateColorChannels1", menu, "Separate Color Channels", nullptr, nullptr, nullptr, AnyDocumentOpen, nullptr,
       false, true},
      {"RGB1", menu, "RGB (color)", nullptr, nullptr, RGB1Click, nullptr, nullptr, false, false,
       "SeparateColorChannels1"},
      {"RGBblackwhite1", menu, "RGB (gray)", nullptr, nullptr, RGBblackwhite1Click, nullptr, nullptr, false, false,
       "SeparateColorChannels1"},
      {"CMYK1", menu, "CMYK", nullptr, nullptr, CMYK1Click, nullptr, nullptr, false, false, "SeparateColorChannels1"},
      {"CMYKblackwhite1", menu, "HSV", nullptr, nullptr, CMYKblackwhite1Click, nullptr, nullptr, false, false,
       "SeparateColorChannels1"},
      {"CombineColorChannels1", menu, "Combine Color Channels", nullptr, nullptr, nullptr, AnyDocumentOpen, nullptr,
       false, true},
      {"RGB2", menu, "RGB", nullptr, nullptr, RGB2Click, nullptr, nullptr, false, false, "CombineColorChannels1"},
      {"CMYK2", menu, "CMYK", nullptr, nullptr, CMYK2Click, nullptr, nullptr, false, false, "CombineColorChannels1"},
      {"HSV1", menu, "HSV", nullptr, nullptr, HSV1Click, nullptr, nullptr, false, false, "CombineColorChannels1"},
  };
}

}  // namespace brm
