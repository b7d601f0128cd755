// What a document window needs of the windows above it (main window, tool box, layers palette,
// preview navigator, saving). The main window fills one host at start-up and hands it to every
// document window it makes; tests hand in a double.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/tool_state.h"
#include "raster/bitmap32.h"

class QTimer;

namespace brm {

class TChildForm;

// The main window's settings and option members the document reads and writes.
struct TDocumentSettings {
  bool ApplyStartupTool = false;  // set for the first document after start, cleared by its FormShow
  bool usebrushcolor = false;
  int32_t starttool = 0;
  int32_t usebrushstyle = 0;
  std::string brushstylename;
  int32_t brushedge = 2;
  int32_t PenStyle = 0;
  bool AntiAliasLine = false;
  int32_t LineWidth = 1;
  bool NoMouse = false;
  bool MouseCam = false;
  int32_t StartMagnify = 1;
  int32_t UndoLevels = 2;
  bool UndoOn = true;
  bool ShowShadow = false;
  bool ShowShadowDefault = false;
  TColor32 PaperColor = 0xFFFFFFFFu;
  TColor32 GridColor = 0xFF000000u;
  int32_t Overlay = 30;
  bool ShowGrid = false;         // "Show Magnification Grid"
  bool ShowCan = false;          // "Show Preview Palette"
  bool AutoHideToolBar = false;  // "Auto Hide"
  bool WaterOnly = false;        // "Water Only "
  int32_t Intensity = 255;       // the Intensity track bar's position
  std::string BrushImageText;    // "Image to Paint With:"
  std::string BrushTempFile;
  int32_t Polycount = 5;    // sides of the polygon tool's Border Polygon
  int32_t Shadevalue = 80;  // shade of the bevelled shapes
  int32_t RoundRect = 50;   // corner radius per cent of the shapes
  // Image attributes of the brush and mask images: 0 tile, 1 stretch, 2 centre, 3 start point.
  int32_t MergePlacement = 0;
  int32_t MergeStartX = 0, MergeStartY = 0;
  bool MergeTint = false, MergeEmboss = false;
  int32_t MergeIntensity = 50;         // 1-100
  int32_t PanelWidth[3] = {0, 0, 0};   // Panel1Width .. Panel3Width
  int32_t PanelHeight[3] = {0, 0, 0};  // Panel1height .. Panel3height
};

class TDocumentHost {
 public:
  virtual ~TDocumentHost() = default;

  virtual TDocumentSettings& Settings() = 0;
  // An integer value of the settings section of the registry.
  virtual int32_t ReadSetting(const std::string& name, int32_t defaultValue) = 0;

  // Main window: drawing colours, the colour buttons, the swatch colours.
  virtual void SetDrawingColor(TDrawingColorSlot which, TColor color) = 0;
  // The main window's paper colour, as the paper-colour extracter stores it (32-bit ARGB).
  virtual void SetPaperColor(TColor32 argb) { Settings().PaperColor = argb; }
  virtual void UpdateColorButtons() = 0;
  virtual void SwatchColors(TColor& left, TColor& right) = 0;
  // Brush images of Bitmap32List1 (0 brush, 2 crosshair, 4 crayon, 5 pencil, 6 chalk); the
  // document only copies from them, except that it lays its brush source into image 0.
  virtual TBitmap32* BrushImage(int32_t index) = 0;
  virtual const TBitmap32* StampPreviewBitmap() = 0;
  // The band widths of the main cool bar and the heights of the tool box panels.
  virtual void BandWidths(int32_t widths[3]) = 0;
  virtual void SetBandWidths(const int32_t widths[3]) = 0;
  virtual void ToolBoxPanelHeights(int32_t heights[3]) = 0;
  // The style and option bands, the layers panel, the tool box bar.
  virtual void ShowDocumentBands(bool visible) = 0;
  virtual void SetLayersPanel(bool visible, const std::string& caption) = 0;
  virtual void SetToolBoxBarVisible(bool visible) = 0;
  // Main tool-bar buttons by number ("Save" is 3 ... "Effects" is 12).
  virtual void SetToolBarButtonEnabled(int32_t number, bool enabled) = 0;
  virtual void SetLineWidthField(int32_t value) = 0;
  virtual void SetIntensity(int32_t value) = 0;
  // The shared clone marker (one crosshair layer for the program); given a picture, the clone
  // source (the main window's work image) becomes a copy of it.
  virtual void SetCloneMarker(class TBitmapLayer* marker, const TBitmap32* cloneSource) = 0;
  virtual class TBitmapLayer* CloneMarkerMember() { return nullptr; }
  virtual int32_t DocumentCount() = 0;

  // Tool box: buttons by ToolId (0 DrawingTool ... 17 puttytool).
  virtual void PressToolButton(int32_t toolId) = 0;
  virtual bool ToolButtonDown(int32_t toolId) = 0;
  virtual int32_t ToolButtonTag(int32_t toolId) = 0;
  virtual void SetToolButtonTag(int32_t toolId, int32_t tag) = 0;

  // Layers palette.
  virtual void RefreshLayerList() = 0;
  virtual void ClearLayers(TChildForm* document) = 0;
  virtual void SetEditTabPanels(int32_t tab) = 0;
  virtual void SetLayerIntensityVisible(bool visible) = 0;
  virtual bool BackgroundToggleDown() = 0;  // "Toggle background image on and off"
  virtual bool MergePreviewDown() = 0;      // "Preview the merging of the Image and Mask layers"
  virtual void RepaintTrackEdits() = 0;

  // Preview navigator.
  virtual void NavigatorShow(const TBitmap32* picture) = 0;
  virtual void NavigatorEmpty() = 0;

  // File > Save of the document with the main window's save settings and dialogs.
  virtual void SaveDocument(TChildForm* document) = 0;
  virtual void SaveAnimation(TChildForm* document) = 0;
  // "Set DPI of Image": true on OK, with the two values.
  virtual bool ChangeDpi(int32_t& dpiHorz, int32_t& dpiVert) = 0;

  // ---- tool-state synchronisation (the main window's option bar and commands) ----
  // The option bar's controls by name; the main window applies them to its panels.
  virtual TOptionBar& OptionBar() { return OptionBar_; }
  // Every open document window, last to first; by default none is known beyond the caller.
  virtual std::vector<TChildForm*> DocumentWindows() { return {}; }
  // The animation timer and the media player stop (the "vcrstop" button was visible).
  virtual void StopPlayback() {}
  // The main window's one timer, which plays the animations of its documents; nullptr: a frame
  // strip plays on a timer of its own.
  virtual QTimer* MainTimer() { return nullptr; }
  // The add-sound dialog, started with the animation's sound file; true on OK with the file it
  // names. Without the dialog nothing is chosen.
  virtual bool ChooseAnimationSound(std::string& fileName) {
    (void)fileName;
    return false;
  }
  // The strip's Effects button: the animation-effects dialog for the document; on OK its effect
  // is computed over the frames. Without the dialog nothing happens.
  virtual void RunAnimationEffects(TChildForm& document) { (void)document; }
  // The main window's stamp preview layer: whether it exists, and showing it (deselected).
  virtual bool HasStampPreviewLayer() { return false; }
  virtual void ShowStampPreviewLayer(bool visible) { (void)visible; }
  // The layers palette's URL field, label and "Select html file" button.
  virtual void SetLayersUrlControlsVisible(bool visible) { (void)visible; }
  // The layers palette's URL field shows a map area's link.
  virtual void SetLayersUrl(const std::string& url) { (void)url; }
  // A command of the main window's command table by its row name ("Delete1", "SpeedButton5").
  virtual void RunCommand(const std::string& name) { (void)name; }
  // A button of the layers palette's Objects panel by name ("SpeedButton6" bring to front,
  // "SpeedButton12" send to back, "SpeedButton41" merge, "SpeedButton26" merge and delete,
  // "SpeedButton7" delete), and its nudge spinner one step toward an arrow (2 up, 3 down, 4 left,
  // 5 right); nothing without the palette.
  virtual void ObjectPanelButton(const std::string& name) { (void)name; }
  virtual void NudgeObject(int32_t direction) { (void)direction; }
  // The main window's clone-marker member is set; clearing it.
  virtual bool CloneMarkerMemberSet() { return CloneMarkerMember() != nullptr; }
  virtual void ClearCloneMarkerMember() {}
  // The "Crop" command on the active document.
  virtual void Crop(TChildForm* document) { (void)document; }
  // The clip-art stamp was inverted in the document's stamp overlay: the stamp preview and the
  // current entry of the stamp list take it for later stamping.
  virtual void StampInverted(const TBitmap32& stamp) { (void)stamp; }
  // Pending messages run (the option bar re-lays itself).
  virtual void ProcessMessages() {}
  // The tool box's EPanel2 repaints.
  virtual void RepaintToolBox() {}
  // Reads a picture file through the image pack; raises as the reader does.
  virtual void ReadPicture(const std::string& fileName, TBitmap32& picture) { picture.LoadFromFile(fileName); }

 private:
  TOptionBar OptionBar_;
};

}  // namespace brm
