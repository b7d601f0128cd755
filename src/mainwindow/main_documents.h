// The main window's side of its document windows: the host every document window reaches the
// main window through, built from the main window's settings.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/document_host.h"

namespace brm {

class TMainForm;
class TDockableForm;

class TMainDocumentHost : public TDocumentHost {
 public:
  explicit TMainDocumentHost(TMainForm& form);
  ~TMainDocumentHost() override;

  // Copies every main-window setting the documents read into the document settings, and takes
  // the stamp preview from the current clip-art picture (before each new document).
  void TakeSettings();

  TDocumentSettings& Settings() override { return settings_; }
  int32_t ReadSetting(const std::string& name, int32_t defaultValue) override;
  void SetDrawingColor(TDrawingColorSlot which, TColor color) override;
  void UpdateColorButtons() override;
  void SwatchColors(TColor& left, TColor& right) override;
  TBitmap32* BrushImage(int32_t index) override;
  const TBitmap32* StampPreviewBitmap() override { return &stamp_; }
  void BandWidths(int32_t widths[3]) override;
  void SetBandWidths(const int32_t widths[3]) override;
  void ToolBoxPanelHeights(int32_t heights[3]) override;
  void ShowDocumentBands(bool visible) override;
  void SetLayersPanel(bool visible, const std::string& caption) override;
  void SetToolBoxBarVisible(bool visible) override;
  void SetToolBarButtonEnabled(int32_t number, bool enabled) override;
  // The main window's line width (at least 1), shown in the pen panel's brush size.
  void SetLineWidthField(int32_t value) override;
  // The pen panel's intensity shows the value (the intensity handler runs).
  void SetIntensity(int32_t value) override;
  // A row of the main window's command table.
  void RunCommand(const std::string& name) override;
  void SetPaperColor(TColor32 argb) override;
  void SetCloneMarker(TBitmapLayer* marker, const TBitmap32* cloneSource) override;
  TBitmapLayer* CloneMarkerMember() override { return cloneMarker_; }
  void ClearCloneMarkerMember() override { cloneMarker_ = nullptr; }
  std::vector<TChildForm*> DocumentWindows() override;
  int32_t DocumentCount() override;
  // The main window's Timer1 plays the animations; stopping playback stops it and the sound.
  QTimer* MainTimer() override;
  void StopPlayback() override;
  // A new tool state: the main window's panels and commands follow it once the event loop runs.
  void RepaintToolBox() override;
  bool ChooseAnimationSound(std::string& fileName) override;
  void RunAnimationEffects(TChildForm& document) override;
  // The tool buttons are the tool box's when it is made; without one the host keeps the state.
  void PressToolButton(int32_t toolId) override;
  bool ToolButtonDown(int32_t toolId) override;
  int32_t ToolButtonTag(int32_t toolId) override;
  void SetToolButtonTag(int32_t toolId, int32_t tag) override;
  void RefreshLayerList() override;
  void ClearLayers(TChildForm* document) override;
  void SetEditTabPanels(int32_t tab) override;
  void SetLayersUrlControlsVisible(bool visible) override;
  void SetLayersUrl(const std::string& url) override;
  void StampInverted(const TBitmap32& stamp) override { stamp_.Assign(&stamp); }
  // Automatic crop: the Picture menu's Crop on the document when it is the active one.
  void Crop(TChildForm* document) override;
  // The layers palette's "Layer Intensity" edit (hidden for animations).
  void SetLayerIntensityVisible(bool visible) override;
  // The layers palette's background toggle, its Objects panel's buttons and nudge spinner.
  bool BackgroundToggleDown() override;
  void ObjectPanelButton(const std::string& name) override;
  void NudgeObject(int32_t direction) override;
  // The layers palette's "Preview the merging of the Image and Mask layers".
  bool MergePreviewDown() override;
  // The "Depth of Shadow" and "Layer Intensity" edits are repainted.
  void RepaintTrackEdits() override;
  void NavigatorShow(const TBitmap32* picture) override;
  void NavigatorEmpty() override;
  void SaveDocument(TChildForm* document) override;
  void SaveAnimation(TChildForm* document) override;
  bool ChangeDpi(int32_t& dpiHorz, int32_t& dpiVert) override;

  TColor LeftColor = 0, RightColor = 0xFFFFFF;

 private:
  TDockableForm* ToolBox() const;

  TMainForm& form_;
  TDocumentSettings settings_;
  std::vector<std::unique_ptr<TBitmap32>> brushes_;
  TBitmap32 stamp_;
  int32_t stampLoaded_ = -1;
  bool startupToolGiven_ = false;
  int32_t polycountGiven_ = 5;  // the value last handed to the documents
  int32_t bands_[3] = {0, 0, 0};
  int32_t pressed_ = 0;
  int32_t tags_[18] = {};
  TBitmapLayer* cloneMarker_ = nullptr;
};

// Puts a colour at the front of the recent colours (most recent first, -1 an empty place): it
// leaves its old place, or the last entry drops out.
void PushRecentColor(std::array<int32_t, 8>& recent, int32_t color);

// A Windows colour (red in the low byte; -1 the default white) as an opaque TColor32.
TColor32 OpaqueOfWinColor(int32_t color);

}  // namespace brm
