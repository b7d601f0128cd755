// The edit target: the document as the tools, effects and commands act on it. It holds the
// document's editing state (its active layer and overlays, mask, colours, current tool, zoom,
// the points of the shape being drawn, the modified flag) and declares the operations the rest of
// the program calls on the active document: record an undo state, undo and redo, bring the tool
// state in line, commit pending edits, create an object layer, show the picture again, save,
// close.
//
// The document window (TChildForm) is the one edit target; tools, effects and commands include
// this header, never the window's own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/document_saving.h"
#include "document/slice_tree.h"
#include "raster/bitmap32.h"
#include "raster/bitmap_layer.h"
#include "raster/geometry.h"
#include "raster/layers.h"
#include "raster/paint_context.h"
#include "raster/palette.h"
#include "raster/rubberband_layer.h"

namespace brm {

class TDocumentHost;
class TPaintingHost;

// The document's edit modes (its tab strip's index).
enum : int32_t { tabImage = 0, tabObjects = 1, tabMask = 2, tabComposite = 3, tabInternet = 4 };

class TEditTarget {
 public:
  TEditTarget() = default;
  TEditTarget(const TEditTarget&) = delete;
  TEditTarget& operator=(const TEditTarget&) = delete;
  virtual ~TEditTarget() = default;

  // ---- the picture ----
  // The image layers (animation frames), bottom first.
  virtual int32_t ImageLayerCount() const = 0;
  virtual TBitmapLayer* ImageLayer(int32_t index) const = 0;
  virtual TBitmapLayer* AddImageLayer() = 0;
  // The paint context of the edit view's bitmap (brush tip, work bitmaps, intensity).
  virtual TPaintContext* PaintContext() const = 0;
  // The edit mode shown (tabImage ... tabInternet); setting it runs the mode change first.
  virtual int32_t TabIndex() const = 0;
  virtual void SetTabIndex(int32_t tab) = 0;

  // ---- operations ----
  // Records the active layer's state on the undo list (and empties the redo list).
  virtual void SaveUndo() = 0;
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  // Brings the option bar, cursor, overlays and commands in line with the current tool.
  virtual void UpdateToolState() = 0;
  // Merges a floating selection or pending object pieces into their layer.
  virtual void CommitPendingEdits() = 0;
  // Merges the floating pieces like CommitPendingEdits but leaves them floating.
  virtual void MergePendingEdits() {}
  // The mouse surface shows the arrow cursor.
  virtual void ShowArrowCursor() {}
  virtual TBitmapLayer* CreateObjectLayer(int32_t Kind, TRect Rect) = 0;
  // The option panels show a selected object's properties (the object is selected).
  virtual void ShowObjectProperties(int32_t X, int32_t Y, TBitmapLayer* Layer) { (void)X, (void)Y, (void)Layer; }
  // The view shows the picture again after a change.
  virtual void RepaintView() = 0;
  // Saves the picture (an animation through its own writers) in the given mode, with the main
  // window's side of saving; a failure leaves the document modified.
  virtual void Save(TSaveMode mode, TSaveHost& host) = 0;
  // Closes the document's window; its close query may keep it open.
  virtual void CloseWindow() = 0;
  // The windows above the document (main window, tool box, layers palette).
  virtual TDocumentHost* Host() const = 0;
  // Fills the paint context's stroke source with the picture to paint with (see TChildForm).
  virtual bool LoadBrushImage(const std::string& fileName) = 0;
  // Turns the region of similar colour around an image point into a filled-region object.
  virtual void FillRegionToObject(int32_t X, int32_t Y) = 0;

  // ---- layers, as the layers palette keeps them (its rows follow) ----
  // A new image layer on top, made active; every earlier layer is hidden (see AddLayer in
  // layer_commands.h).
  virtual TBitmapLayer* AddLayer(const std::string& name) = 0;
  // Deletes the active layer (never the background outside an animation, never the last one).
  virtual bool DeleteCurrentLayer() = 0;
  // Composes every image layer, hidden ones too, into the edit view's bitmap; with merge the
  // composition becomes the one remaining layer, with one undo state.
  virtual void FlattenLayers(bool merge) = 0;
  // Moves image layer `from` to index `to`, the others keeping their order, and renumbers the
  // rows; object layers are never touched. Out-of-range indexes change nothing.
  virtual void MoveImageLayer(int32_t from, int32_t to) {
    (void)from;
    (void)to;
  }
  // The frame strip's counter of an animation shows frame `number` (from 1) of the frames there
  // are now, and that frame becomes the active one.
  virtual void SetFrameCounter(int32_t number) { (void)number; }

  // ---- steps the picture commands share ----
  // Changes every image layer in index order, each made active for its change and its undo
  // state; all states share one id, so that one Undo restores every layer. The active layer is
  // restored afterwards.
  virtual void ChangeAllLayers(const std::function<void(TBitmapLayer& layer)>& change) = 0;
  // The canvas follows layer 0 again: the view's bitmap becomes a copy of it, the size label
  // shows its size, the document is modified, the tool state is brought in line, the preview
  // panel is redrawn and the rulers start at the scroll position.
  virtual void RefreshCanvas() = 0;
  // The preview panel is drawn again.
  virtual void RepaintPreview() = 0;
  // The window's caption (its file name), its size and colour texts and its colour-depth code
  // (0 two colours, 1 sixteen, 3 256, 4 true colour).
  virtual std::string FileName() const = 0;
  virtual std::string SizeText() const = 0;
  virtual std::string ColorText() const = 0;
  virtual int32_t ColorDepthCode() const = 0;
  // Sets the colour-depth code and its label ("2 Colors", "16 Colors", "256 colors" for 2 and 3,
  // "16M Colors"), 81 pixels wide.
  virtual void SetColorDepthCode(int32_t code) { (void)code; }
  // The document's own palette takes the entries.
  virtual void SetDocumentPalette(const TPaletteEntries& entries) { (void)entries; }
  // The dots per inch of the document's rulers, across (X) and down (Y).
  virtual TPoint RulerDpi() const = 0;
  // The selected picture objects (object layers of kind 0, a bitmap, or 15, a text) of the
  // edit view, bottom first.
  virtual std::vector<TBitmapLayer*> PictureObjects() const = 0;

  // ---- the edit view and the mouse surface, as the tools use them ----
  // The edit view's bitmap: the painting tools draw through it (its paint context, pens, fade).
  virtual TBitmap32* DrawBitmap() const = 0;
  // The edit view takes a changed picture (RepaintView only repaints).
  virtual void ViewChanged() = 0;
  // The mouse surface repaints (the points of a freehand object being drawn).
  virtual void RepaintSurface() = 0;
  virtual int32_t SurfaceWidth() const = 0;
  virtual int32_t SurfaceHeight() const = 0;
  // The edit view's layers (rubber bands and objects live there) and its scroll positions.
  virtual TLayerCollection* ViewLayers() const = 0;
  virtual TPoint ScrollPosition() const = 0;
  // A rubber band takes the document's layer mouse events (press, move and release).
  virtual void AttachBandEvents(TRubberbandLayer& band) = 0;
  // A floating selection takes the document's layer mouse events (press, move, release).
  virtual void AttachFloatingEvents(TBitmapLayer& layer) { (void)layer; }
  // An object layer takes the document's object mouse events (press, move, release).
  virtual void AttachObjectLayerEvents(TBitmapLayer& layer) { (void)layer; }
  // Rebuilds the brush tip from source at the line width (see TChildForm).
  virtual void SetBrushBitmap(TBitmap32* source) = 0;
  // The zoom slider's position (-9 to 30: p > 0 zoom p, p < 0 zoom (p + 10) / 10); setting it
  // applies the zoom as the slider's change does. A target without a view stays at zoom 1.
  virtual int32_t ZoomPosition() const { return 1; }
  virtual void SetZoomPosition(int32_t position) { (void)position; }
  // Scrolls the edit view to the positions (view pixels).
  virtual void SetViewScroll(const TPoint& scroll) { (void)scroll; }
  // The view's display buffer, the composed picture as shown, brought up to date: its size, and
  // its pixel under a window point of the mouse surface (the outer colour outside it). A target
  // without a view shows nothing.
  virtual TPoint DisplaySize() { return {0, 0}; }
  virtual TColor32 DisplayPixel(int32_t X, int32_t Y) {
    (void)X;
    (void)Y;
    return 0;
  }

  // ---- the tool box, through the host ----
  // The tool button of the id is down; the tool's variant (the button's tag).
  bool ToolDown(int32_t toolId) const;
  int32_t ToolTag(int32_t toolId) const;
  // The first tool whose button is down (the tool box keeps one down), or -1.
  int32_t DownTool() const;
  // Where painting goes: the mask on the Mask tab, else the active layer's bitmap.
  TBitmap32* PaintTarget() const;
  // The active layer is the bottom image layer.
  bool ActiveIsBottomLayer() const;
  // The selected object layers of the edit view from index 1 up, in view order; the floating
  // selection and the stamp and brush overlays are no objects.
  std::vector<TBitmapLayer*> SelectedObjects() const;
  // The clone marker while it still exists: the main window's shared marker or a layer of this
  // document's view. Any other marker (one left on another view) is forgotten here (nullptr).
  TBitmapLayer* LiveCloneMarker();

  // ---- typing and text layers (text_typing.cpp) ----
  // A character typed into the document: into the selected text objects of the tab, as glyph
  // objects of the text tool's "Polygon" variant, or into the floating text layer; on the Image
  // and Mask tabs without pending text, Enter places and Esc deletes the selection. Key is a
  // Unicode character: 8 is Backspace, 13 Enter, 27 Esc.
  void FormKeyPress(uint32_t Key);
  // The floating text layer (on the Objects tab the selected text objects) takes the text font and
  // a box fitted to its text.
  void RenderTextLayer();
  // Bitmap and Rect (from its top-left) fitted to a text of the object kind: lines for kind 15,
  // the circle's box for kind 16.
  void MeasureText(TBitmap32& Bitmap, const std::string& Text, TRect& Rect, int32_t Kind);
  // One text layer takes the text font and a box fitted to `text` (rounded: the circle's box).
  void PrepareTextLayer(TBitmapLayer& layer, const std::string& text, bool rounded);
  // The glyph of one character as a point-path object placed at the text advance; in the
  // Objects-tab manner selected and of the Objects tab, else of the current tab. Nothing for a
  // glyph without outline.
  TBitmapLayer* AddGlyphObject(uint32_t c, bool objectsTab);

  // ---- the Internet tab's slices (slice_mouse.cpp) ----
  // The slice under StartPoint and LastPoint becomes CurrentSlice; false when none holds them.
  bool FindSliceAt();
  // Cuts CurrentSlice at the point: down when "Split image vertically" is down, across when
  // "Split image horizontally" is; Flip (the right button) turns the direction.
  void SplitSlice(bool Flip, int32_t X, int32_t Y);
  // "Split image vertically" is down.
  bool SliceVertical() const;
  // The cut under StartPoint, as the surface's resize cursor says, becomes CurrentSlice; false
  // when there is none.
  bool HitSliceEdge();
  // The resize cursor near a slice's right or bottom edge; the default cursor elsewhere.
  void HoverSliceEdge(int32_t X, int32_t Y);
  // The map areas of the Internet tab under the point are selected; the layers palette shows the
  // link of the last one.
  void SelectMapArea(int32_t X, int32_t Y);
  // The line tool and the pointer on the Internet tab (image points).
  void SliceLineDown(const TPoint& p);
  void SliceLineUp(const TPoint& p, bool rightButton);
  void SlicePointerDown(const TPoint& p);
  void SlicePointerUp(const TPoint& p);
  // The mouse surface's cursor (crSizeNS, crSizeWE, crDefault or a program cursor) and whether
  // it shows. A target without a surface keeps the cursor only.
  virtual TCursor SurfaceCursor() const { return SurfaceCursor_; }
  virtual void SetSurfaceCursor(TCursor cursor) { SurfaceCursor_ = cursor; }
  virtual void SetSurfaceVisible(bool visible) { (void)visible; }

  // ---- state, read and written directly ----
  std::array<float, 3> LightPosition{0, 0, 0};
  int32_t PlayFrame = 1;
  int32_t AutoScrollEdges = 0;
  TBitmapLayer* ActiveLayer = nullptr;
  TRubberbandLayer* RubberBand = nullptr;
  TBitmapLayer* Object3DLayer = nullptr;
  TBitmapLayer* LightLayer = nullptr;
  TBitmapLayer* CloneMarker = nullptr;
  TBitmapLayer* BrushOverlay = nullptr;
  TBitmapLayer* StampOverlay = nullptr;
  TBitmapLayer* FloatingLayer = nullptr;
  int32_t TextAdvance = 0;
  int32_t IsAnimation = 0;
  int32_t PointCount = 0;
  int32_t LastMagnification = 0;
  int32_t CurrentTool = 0;
  int32_t ToolVariant = 0;
  int32_t BrushShape = 0;
  std::array<TPoint, 1002> Points{};
  long double ObjectScale = 1.0L;
  long double ObjectAngle = 0.0L;
  uint8_t MeshValueCount = 0;
  int32_t SubRangeFirst = 0, SubRangeLast = 0;
  TPoint DownPoint{0, 0};
  TPoint StartPoint{0, 0};
  TPoint LastPoint{0, 0};
  std::string TypedText;
  float Zoom = 1.0f;
  bool StampChosen = false;
  bool Modified = false;
  bool TextLayerPending = false;
  bool TextObjectPending = false;
  bool IsSubRange = false;
  bool GifTransparent = false;
  bool DraggingMarker = false;
  bool MouseIsDown = false;
  bool InPopup = false;  // a tool box pop-up menu is up
  TColor RightColor = 0;
  TColor StrokeColor = 0;
  TColor LeftColor = 0;
  TRect DragRect{0, 0, 0, 0};
  std::unique_ptr<TBitmap32> MaskImage;
  std::unique_ptr<TBitmap32> MaskBitmap;
  std::string AudioFile;
  // The slice tree of the Internet tab (made on its first visit) and the slice last picked.
  std::unique_ptr<TSliceNode> SliceRoot;
  TSliceNode* CurrentSlice = nullptr;
  // The press picked a cut under a resize cursor: the release moves it.
  bool SliceCutPicked = false;
  // Main-window state and the tools of the mouse surface; nullptr: the surface ignores the mouse.
  TPaintingHost* Painting = nullptr;

 private:
  TCursor SurfaceCursor_ = crDefault;
};

}  // namespace brm
