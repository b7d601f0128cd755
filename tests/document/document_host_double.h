// A host double for document windows: settings in the open, and a record of every call made.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/child_form.h"
#include "document/document_host.h"

namespace brm::testing_tools {

// Stands in for the main window when a test builds a TChildForm, which is given a pointer to it.
// The test sets public members that the calls answer from, and reads others to see what the
// document asked for. Setters and getters of the band widths, tool tags and clone marker share one
// member, so a value passed in is the one answered later. Calls that leave no value behind add
// their name to Log, in calling order. The fixtures declare the double before the form, so it is
// destroyed after it.
class TDocumentHostDouble : public TDocumentHost {
 public:
  // Each brush differs from the others in size and colour, so a test can tell which index was
  // used: brush 2 is 22 x 22 filled with 0xFF122232.
  TDocumentHostDouble() {
    for (int i = 0; i < 7; ++i) {
      auto b = std::make_unique<TBitmap32>();
      b->SetSize(20 + i, 20 + i);
      b->Clear(0xFF102030u + uint32_t(i) * 0x010101u);
      Brushes.push_back(std::move(b));
    }
    Stamp.SetSize(12, 10);
    Stamp.Clear(0xFF405060u);
  }

  TDocumentSettings& Settings() override { return S; }
  // A missing name gives the caller's default and is not added to Stored; a stored 0 is answered
  // as 0, not replaced by the default.
  int32_t ReadSetting(const std::string& name, int32_t defaultValue) override {
    auto it = Stored.find(name);
    return it == Stored.end() ? defaultValue : it->second;
  }
  void SetDrawingColor(TDrawingColorSlot which, TColor color) override {
    DrawingColors.push_back({which, int32_t(color)});
  }
  void UpdateColorButtons() override { Log.push_back("UpdateColorButtons"); }
  void SwatchColors(TColor& left, TColor& right) override {
    left = SwatchLeft;
    right = SwatchRight;
  }
  // The index must be 0 to 6; at() throws for others, a negative one included, since it turns into
  // a huge size_t. Brushes keeps ownership of the bitmap.
  TBitmap32* BrushImage(int32_t index) override { return Brushes.at(size_t(index)).get(); }
  const TBitmap32* StampPreviewBitmap() override { return &Stamp; }
  void BandWidths(int32_t widths[3]) override {
    for (int i = 0; i < 3; ++i) widths[i] = Bands[i];
  }
  void SetBandWidths(const int32_t widths[3]) override {
    for (int i = 0; i < 3; ++i) Bands[i] = widths[i];
  }
  // The three heights differ (50, 51, 52), so a mix-up of panels shows in the result.
  void ToolBoxPanelHeights(int32_t heights[3]) override {
    for (int i = 0; i < 3; ++i) heights[i] = 50 + i;
  }
  void ShowDocumentBands(bool visible) override { BandsVisible = visible; }
  void SetLayersPanel(bool visible, const std::string& caption) override {
    LayersPanelVisible = visible;
    LayersCaption = caption;
  }
  void SetToolBoxBarVisible(bool visible) override { ToolBoxBarVisible = visible; }
  void SetToolBarButtonEnabled(int32_t number, bool enabled) override { ButtonEnabled[number] = enabled; }
  void SetLineWidthField(int32_t value) override { LineWidthField = value; }
  void SetLayersUrlControlsVisible(bool visible) override { UrlControlsVisible = visible; }
  void SetLayersUrl(const std::string& url) override { Url = url; }
  void RunCommand(const std::string& name) override { Commands.push_back(name); }
  void SetIntensity(int32_t value) override { IntensityField = value; }
  void SetCloneMarker(TBitmapLayer* marker, const TBitmap32*) override { CloneMarkerSet = marker; }
  TBitmapLayer* CloneMarkerMember() override { return CloneMarkerSet; }
  // Only forgets the pointer; the layer is not deleted here.
  void ClearCloneMarkerMember() override { CloneMarkerSet = nullptr; }
  int32_t DocumentCount() override { return Documents; }
  void PressToolButton(int32_t toolId) override { Pressed.push_back(toolId); }
  // Only the last pressed tool counts as down: after 3 and then 5, tool 5 is down and 3 is not.
  // Before the first press none is.
  bool ToolButtonDown(int32_t toolId) override { return !Pressed.empty() && Pressed.back() == toolId; }
  // A tool without a tag answers 0, and the lookup adds that entry to Tags.
  int32_t ToolButtonTag(int32_t toolId) override { return Tags[toolId]; }
  void SetToolButtonTag(int32_t toolId, int32_t tag) override { Tags[toolId] = tag; }
  void RefreshLayerList() override { Log.push_back("RefreshLayerList"); }
  void ClearLayers(TChildForm*) override { Log.push_back("ClearLayers"); }
  void SetEditTabPanels(int32_t tab) override { PanelsTab = tab; }
  void SetLayerIntensityVisible(bool visible) override { LayerIntensityVisible = visible; }
  bool BackgroundToggleDown() override { return BackgroundToggle; }
  bool MergePreviewDown() override { return MergePreview; }
  void RepaintTrackEdits() override {}
  void NavigatorShow(const TBitmap32* picture) override { NavigatorShown = picture; }
  void NavigatorEmpty() override { NavigatorEmptied = true; }
  // Writes no file. With SaveSucceeds false, Modified stays as it was, which is how a test plays a
  // save that did not happen.
  void SaveDocument(TChildForm* d) override {
    Log.push_back("SaveDocument");
    if (SaveSucceeds) d->Modified = false;
  }
  void SaveAnimation(TChildForm* d) override {
    Log.push_back("SaveAnimation");
    if (SaveSucceeds) d->Modified = false;
  }
  // The values passed in are recorded before the answer is chosen, so DpiAsked is filled on a
  // refusal too, while h and v then stay untouched.
  bool ChangeDpi(int32_t& h, int32_t& v) override {
    DpiAsked = {h, v};
    if (!DpiOk) return false;
    h = DpiAnswer.first;
    v = DpiAnswer.second;
    return true;
  }

  // Compares whole entries of Log only; a command given to RunCommand is found in Commands
  // instead.
  bool Called(const std::string& entry) const {
    for (const std::string& e : Log)
      if (e == entry) return true;
    return false;
  }

  TDocumentSettings S;
  std::map<std::string, int32_t> Stored;
  std::vector<std::pair<int32_t, int32_t>> DrawingColors;
  TColor SwatchLeft = 0x123456, SwatchRight = 0x654321;
  std::vector<std::unique_ptr<TBitmap32>> Brushes;
  TBitmap32 Stamp;
  int32_t Bands[3] = {100, 200, 300};
  bool BandsVisible = false, LayersPanelVisible = false, ToolBoxBarVisible = false;
  std::string LayersCaption;
  std::map<int32_t, bool> ButtonEnabled;
  // Starting at -1 lets a test tell a field that was never set from one set to 0.
  int32_t LineWidthField = -1, IntensityField = -1;
  bool UrlControlsVisible = false;
  std::string Url;
  std::vector<std::string> Commands;
  TBitmapLayer* CloneMarkerSet = nullptr;
  int32_t Documents = 1;
  std::vector<int32_t> Pressed;
  std::map<int32_t, int32_t> Tags;
  int32_t PanelsTab = -1;
  bool LayerIntensityVisible = false;
  bool BackgroundToggle = false, MergePreview = false;
  const TBitmap32* NavigatorShown = nullptr;
  bool NavigatorEmptied = false;
  bool SaveSucceeds = true;
  bool DpiOk = true;
  std::pair<int32_t, int32_t> DpiAsked{0, 0}, DpiAnswer{0, 0};
  std::vector<std::string> Log;
};

}  // namespace brm::testing_tools
