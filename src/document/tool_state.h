// The tool state shared by the tool box, the document windows and the main window: the tool
// numbers, and the main window's option-bar controls as named slots that UpdateToolState sets
// (the option panels themselves belong to the main window, which applies the slots to its
// widgets).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace brm {

// The tools of the tool box, as written into TChildForm::CurrentTool.
enum TToolId : int32_t {
  tiDrawing = 0,
  tiNeedle = 1,
  tiRectangle = 2,
  tiCircle = 3,
  tiLine = 4,
  tiSpecial = 5,
  tiPointer = 6,
  tiSelector = 7,
  tiMagnify = 8,
  tiFill = 9,
  tiErase = 10,
  tiText = 11,
  tiClone = 12,
  tiStamp = 13,
  tiEffect = 14,
  tiRect3d = 15,
  tiLight = 16,
  tiPutty = 17,
  ToolCount = 18
};

// Which drawing colour TMainForm::SetDrawingColor sets: the tool box and the colour palette pass
// the first two, the document window and the commands the last two; the left ones set the left
// colour, the right ones the right colour.
enum TDrawingColorSlot : int32_t {
  dcLeft = 0,
  dcRight = 1,
  dcDocumentLeft = 2,
  dcDocumentRight = 3,
};

// Alignment of an option-bar control in its band.
enum TOptionAlign : int32_t { oaNone = 0, oaLeft = 1, oaClient = 2 };

// One control of the option bar: what UpdateToolState reads and writes of it.
struct TOptionControl {
  bool Visible = false;
  bool Enabled = true;
  bool Checked = false;
  TOptionAlign Align = oaNone;
  int32_t Left = 0;
  int32_t Width = 0;
  int32_t Top = 0;
  int32_t ItemIndex = -1;
  int32_t Value = 0;
  std::string Text;
};

// The option bar's controls by their names ("CutPanel", "TransPanel", "AutoCrop1", ...). A name
// not yet set reads as a default control (hidden, enabled, unchecked, unaligned).
class TOptionBar {
 public:
  TOptionControl& operator[](const std::string& name) { return Controls[name]; }
  TOptionControl Get(const std::string& name) const {
    auto it = Controls.find(name);
    return it == Controls.end() ? TOptionControl{} : it->second;
  }
  bool Visible(const std::string& name) const { return Get(name).Visible; }
  std::map<std::string, TOptionControl> Controls;
  // Counts each change of a control's alignment; the main window re-lays the bar when it moved.
  int32_t Generation = 0;
};

}  // namespace brm
