// A painting-host double: the main window's options in the open, and a record of the calls of
// the mouse surface, objects and edit modes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "document/child_form.h"
#include "document/painting_host.h"

namespace brm::testing_tools {

// Plays the main window's part for painting: the document reads options and work bitmaps from
// public members, and its requests are stored where a test can check them. State such as status
// texts, glyphs and button positions goes into maps that keep the last value per key, while tool
// events, menus and logged calls go into vectors that keep their order. MergeFinds and SceneOk
// choose the outcome of the calls that can fail. PaintDoc hands its address to the form as
// Painting.
class TPaintingHostDouble : public TPaintingHost {
 public:
  TPaintingOptions& Options() override { return O; }
  void SetStatusText(int32_t panel, const std::string& text) override { Status[panel] = text; }
  void SetAutoScrollTimer(bool enabled) override { TimerOn = enabled; }
  TBitmap32& WorkImage() override { return Work; }
  // Nothing is merged; the arguments become part of the log text, so tab 2 with deletion reads
  // "Merge 2 delete".
  bool MergeObjectsIntoLayer(TChildForm*, int32_t tab, bool deleteAfter) override {
    Log.push_back("Merge " + std::to_string(tab) + (deleteAfter ? " delete" : ""));
    return MergeFinds;
  }
  // Fonts and flag are recorded before SceneOk is looked at, so they can be checked after a
  // cancelled dialog too. On false both pictures are left alone.
  bool RunSceneDialog(TChildForm*, const std::vector<std::string>& fonts, bool firstFlag, const TBitmap32&, TColor,
                      TBitmap32& picture1, TBitmap32& picture2) override {
    SceneFonts = fonts;
    SceneFirstFlag = firstFlag;
    if (!SceneOk) return false;
    picture1.Assign(&ScenePicture1);
    picture2.Assign(&ScenePicture2);
    return true;
  }
  void Build3DObject(TEditTarget*) override { Log.push_back("Build3DObject"); }
  void Render3DObject(TChildForm*, TBitmapLayer*) override { Log.push_back("Render3DObject"); }
  void TrackBar4Change(TChildForm*) override { Log.push_back("TrackBar4Change"); }
  // The mouse button and shift state are not kept, so tests can check only tool, phase and point.
  void OtherTool(TEditTarget*, int32_t toolId, TToolPhase phase, TMouseButton, TShiftState, const TPoint& p) override {
    Tools.push_back({toolId, phase, p});
  }
  void SetToolEnabled(int32_t toolId, bool enabled) override { ToolEnabled[toolId] = enabled; }
  void SetToolGlyph(int32_t toolId, const std::string& menuItem) override { Glyphs[toolId] = menuItem; }
  void SetButtonDown(const std::string& name, bool down) override { Buttons[name] = down; }
  // A name never set reads as up, and the lookup adds it to Buttons.
  bool ButtonDown(const std::string& name) override { return Buttons[name]; }
  // Converter is not owned, so the test must keep it alive while the document may use it.
  TTTFToVectorConverter& GlyphConverter() override { return Converter ? *Converter : OwnConverter; }
  void SetStampTimer(int32_t intervalMs, bool enabled) override {
    StampInterval = intervalMs;
    StampTimerOn = enabled;
  }
  void SelectShape(TEditTarget*) override { Log.push_back("SelectShape"); }
  void PopupSelectionMenu(bool floating, int32_t screenX, int32_t screenY) override {
    Menus.push_back({floating, {screenX, screenY}});
  }

  // A selection menu opened: the floating piece's (true) or the band's, at a screen point.
  struct MenuCall {
    bool Floating;
    TPoint At;
    bool operator==(const MenuCall& o) const { return Floating == o.Floating && At == o.At; }
  };
  struct ToolCall {
    int32_t Tool;
    TToolPhase Phase;
    TPoint P;
  };
  // The whole entry must match: "Merge 2" does not find "Merge 2 delete".
  bool Called(const std::string& entry) const {
    for (const std::string& e : Log)
      if (e == entry) return true;
    return false;
  }

  TPaintingOptions O;
  std::map<int32_t, std::string> Status;
  bool TimerOn = false;
  TBitmap32 Work;
  bool MergeFinds = false;
  bool SceneOk = true, SceneFirstFlag = false;
  std::vector<std::string> SceneFonts;
  TBitmap32 ScenePicture1, ScenePicture2;
  std::vector<ToolCall> Tools;
  std::map<int32_t, bool> ToolEnabled;
  std::map<int32_t, std::string> Glyphs;
  std::map<std::string, bool> Buttons;
  TTTFToVectorConverter OwnConverter;
  TTTFToVectorConverter* Converter = nullptr;  // a double the test hands in
  int32_t StampInterval = 0;
  bool StampTimerOn = false;
  std::vector<std::string> Log;
  std::vector<MenuCall> Menus;
};

}  // namespace brm::testing_tools
