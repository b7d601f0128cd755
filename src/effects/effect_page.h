// One page of the effects dialog, described as data: its controls with their ranges and defaults,
// the rules by which its controls show, hide and relabel one another, and the routines that run
// its effect on the full picture (Apply) and on the thumbnail (Preview). The dialog builds the
// page's widgets from the description and hands the routines the control values and its images;
// the routines themselves hold no widget, so every effect is tested without the dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "raster/bitmap32.h"

namespace brm {

// The images the effects dialog keeps while it is open.
struct TEffectImages {
  TBitmap32 Result;    // R: what the user sees and OK writes back; opaque (24-bit) after every change
  TBitmap32 Effect;    // E: the full-size image most effects write
  TBitmap32 Work;      // W: a copy of what the effect reads; after Undo, what Redo brings back
  TBitmap32 PageBase;  // the result as it was when the page was entered; Undo returns to it
  TBitmap32 Thumb;     // 122 x 89: PageBase stretched
  TBitmap32 Preview;   // P: the thumbnail with the page's effect
  TBitmap32 Alpha;     // the source's alpha as a grey picture (alpha 255)
  // Thumb size over result size; image positions and lengths are multiplied by them (truncated
  // toward zero) for the preview. Both 0 for an empty source.
  float PreviewScaleX = 0;
  float PreviewScaleY = 0;
};

// The kinds of control a page holds. Bars, spin edits, lists, radio groups, check boxes and radio
// buttons carry an integer; the rest are the dialog's shared page controls.
enum class TEffectControlKind {
  TrackBar,       // value Min..Max
  SpinEdit,       // value Min..Max, or any integer when !Bounded
  ComboBox,       // value: the chosen entry's index
  RadioGroup,     // value: the chosen entry's index
  CheckBox,       // value 0 or 1
  RadioButton,    // value 0 or 1; the buttons of one Group exclude one another
  Swatch,         // a colour swatch with its chooser and palette button: values Name (Color) and
                  // Name + ".Color2" (TColor, red in the low byte)
  FolderList,     // a folder edit with a browse button and the list of "*.bmp" files in it: texts
                  // Name (the chosen file's full path, empty when none) and Echo (the folder)
  PluginFolder,   // a folder edit with a browse button and the list of the plug-ins the plug-in host
                  // finds in it: texts Name (the chosen entry, "name|file", empty when none) and
                  // Echo (the folder)
  FileEdit,       // a file name edit with a browse button: text Name
  FilterList,     // the user filter list with its add, delete and save buttons; it fills the grid's
                  // spin edits of the same page
  ClipArtButton,  // opens the clip-art chooser; the chosen stamps reach the routines in the context
  Button,         // a push button; a page's OnChange gets its Name when it is pressed
  Label,          // text only (Caption); OnChange may rewrite it
};

struct TEffectControl {
  TEffectControlKind Kind = TEffectControlKind::TrackBar;
  std::string Name;     // the control's own name ("brightbar", "ComboBox4"), the key of its value
  std::string Caption;  // the label beside it, or the text of a check box, button or label
  int32_t Min = 0;
  int32_t Max = 0;
  int32_t Default = 0;             // position, value, entry index, or 1 for a checked box or button
  bool Bounded = true;             // spin edits only
  std::vector<std::string> Items;  // entries of lists and radio groups
  std::string Echo;                // a read-only edit showing the value as decimal text; empty: none
  bool Redraws = true;             // a change redraws the preview
  bool Visible = true;             // shown when the page is first built
  std::string Group;               // the group box the control sits in, shown or hidden as one; empty: none
  int32_t Default2 = 0;            // swatches only: the second colour (Name + ".Color2")
};

// A routine asked for a control its page does not have.
class EArgumentError : public Exception {
 public:
  using Exception::Exception;
};

// The control values a routine reads, by control name.
class TEffectValues {
 public:
  // The value of a control; a name the page does not have raises EArgumentError, so that a
  // misspelt name fails its test instead of reading 0.
  int32_t Int(const std::string& name) const;
  const std::string& Text(const std::string& name) const;
  bool Has(const std::string& name) const { return Ints.count(name) != 0 || Texts.count(name) != 0; }

  std::map<std::string, int32_t> Ints;
  std::map<std::string, std::string> Texts;
};

// What a routine may use besides the values and the images.
struct TEffectContext {
  // The progress gauge (position, maximum); may be empty.
  std::function<void(int32_t position, int32_t maximum)> Gauge;
  // The clip-art stamps chosen for the page (Pixelize with clip art), in the chooser's order.
  std::vector<const TBitmap32*> ClipArt;
};

// What a page may change on itself when one of its controls changes: values of other controls,
// which controls or group boxes show, which are enabled, and captions.
struct TEffectPageState {
  TEffectValues Values;
  std::map<std::string, bool> Visible;
  std::map<std::string, bool> Enabled;
  std::map<std::string, std::string> Captions;
};

// Where an Apply routine leaves the picture the user sees: the dialog copies it into the result
// image (Target: the apply target, Effect: the effect image), or the routine wrote the result
// image itself (Result).
enum class TEffectResultPlace {
  Target,
  Effect,
  Result,
};

// How repeated Apply on a page behaves.
enum class TEffectApplyKind {
  Accumulating,  // each Apply starts from the previous result
  Fresh,         // each Apply starts again from the effect image as it was at page entry
  OnResult,      // the operation changes the result image itself
};

// A group box whose controls stand in a grid, row by row, under the box's title.
struct TEffectGrid {
  std::string Title;
  int32_t Columns = 1;
};

struct TEffectPage {
  std::string Caption;  // the page's caption and the effect's name
  std::vector<TEffectControl> Controls;
  // Groups laid out as grids (the 5 x 5 filter matrix), by group name; any other group stacks its
  // controls one under another.
  std::map<std::string, TEffectGrid> Grids;
  TEffectApplyKind ApplyKind = TEffectApplyKind::Accumulating;
  // Apply first on the alpha picture, then on the effect image (Blur, User Defined).
  bool FiltersAlphaFirst = false;
  // Where Apply leaves its picture (see TEffectResultPlace).
  TEffectResultPlace ResultIn = TEffectResultPlace::Target;
  // The full-size effect. Target is the effect image, or the alpha picture for the first pass of a
  // page that FiltersAlphaFirst; images.Work already holds a copy of Target. The routine leaves
  // its result where the page says (Target, Effect or Result); the dialog then makes Result opaque.
  std::function<void(TEffectImages& images, TBitmap32& target, const TEffectValues& values,
                     const TEffectContext& context)>
      Apply;
  // The thumbnail effect: images.Work and images.Preview hold Thumb on entry; the routine writes
  // images.Preview and scales image positions and lengths itself. Empty: the plain thumbnail.
  std::function<void(TEffectImages& images, const TEffectValues& values, const TEffectContext& context)> Preview;
  // The preview runs on the result image: the dialog loads Thumb into Result, runs Preview, copies
  // Result into Preview and loads PageBase back into Result.
  bool PreviewThroughResult = false;
  // The page's own rules when control Changed changes (or, for a Button, is pressed); may be
  // empty. It runs before the redraw.
  std::function<void(const std::string& changed, TEffectPageState& state)> OnChange;
  // A push button that works on the pictures at once (the dialog repaints afterwards and leaves
  // Undo, Redo and OK as they are); may be empty.
  std::function<void(const std::string& button, TEffectImages& images, const TEffectValues& values)> OnButton;
};

// The behaviour of the page with this caption (exact, case matters); nullptr when none is known.
const TEffectPage* FindEffectPage(const std::string& caption);

}  // namespace brm
