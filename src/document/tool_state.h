// The tool state shared by the tool box, the document windows and the main window: the tool
// numbers, and the main window's option-bar controls as typed slots that UpdateToolState sets
// (the option panels themselves belong to the main window, which applies the slots to its
// widgets).
#pragma once

#include <array>
#include <cstdint>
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

// The option bar's slots: the main window's controls that the tool state reads and writes, each
// named as its control. The list makes the enumeration (osCutPanel ...) and the names together.
// clang-format off
#define BRM_OPTION_SLOTS(X)                                                                                  \
  X(AutoCrop1) X(BrushPanel) X(Channelpanel) X(ComboBox10) X(ComboBox4) X(ComboBox8) X(CutPanel)             \
  X(DrawfromCenter1) X(Edit4) X(Edit6) X(Fadepanel) X(FillPanel) X(ImageAdvBtn) X(ImageBrowseButton)         \
  X(ImagePanel) X(Label13) X(Label3) X(Label8) X(LinePanel) X(MVSpeedButton2) X(OvcFourWaySpinner1)          \
  X(OvcFourWaySpinner2) X(OvcFourWaySpinner4) X(OvcFourWaySpinner5) X(Panel3dstyle) X(PenPanel)              \
  X(PolyTextPanel) X(PolygonPanel) X(RRPanel) X(RadioButton1) X(RadioButton2) X(RectPanel) X(Rotate3dPanel)  \
  X(RotatePanel) X(SRCheckBox2) X(SRCheckBox3) X(Shadowpanel) X(SpeedButton15) X(SpeedButton25)              \
  X(SpeedButton27) X(SpeedButton28) X(SpeedButton4) X(SpeedButton54) X(SpinEdit11) X(SpinEdit2) X(SpinEdit3) \
  X(TransPanel) X(VcrPlay) X(circletextpanel) X(clonepanel) X(dirpanel) X(edit2) X(edit3) X(fontpanel)       \
  X(listbox1) X(spSkinStatusPanel2) X(vcrstop)
// clang-format on

enum TOptionSlot : int32_t {
#define BRM_OPTION_SLOT_ENUM(name) os##name,
  BRM_OPTION_SLOTS(BRM_OPTION_SLOT_ENUM)
#undef BRM_OPTION_SLOT_ENUM
      OptionSlotCount
};

// The control name of a slot ("CutPanel" for osCutPanel); empty outside the list.
const char* OptionSlotName(TOptionSlot slot);

// The option bar's controls by slot. A control not yet set reads as a default control (hidden,
// enabled, unchecked, unaligned).
class TOptionBar {
 public:
  TOptionControl& operator[](TOptionSlot slot) { return Controls[size_t(slot)]; }
  const TOptionControl& Get(TOptionSlot slot) const { return Controls[size_t(slot)]; }
  bool Visible(TOptionSlot slot) const { return Get(slot).Visible; }
  std::array<TOptionControl, OptionSlotCount> Controls{};
  // Counts each change of a control's alignment; the main window re-lays the bar when it moved.
  int32_t Generation = 0;
};

}  // namespace brm
