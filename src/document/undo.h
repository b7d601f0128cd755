// Undo and redo history of one document window, without any widget: snapshots of image layers in
// a doubly linked undo list and a redo list, bounded by the UndoLevels setting. A snapshot keeps
// its pixels in tiles and shares every tile its action left unchanged with the layer's previous
// state, so a state costs memory for the area its action changed. The window reaches its layers,
// labels and buttons through TUndoHost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "raster/bitmap32.h"
#include "raster/palette.h"

namespace brm {

// The pixels and drawing properties of a layer as one state recorded them, in tiles of kTile x
// kTile pixels (smaller at the right and bottom edges). Tiles are immutable once made and may be
// shared between snapshots.
class TUndoSnapshot {
 public:
  static constexpr int32_t kTile = 64;

  // Takes the pixels and drawing properties of `source`. Every tile equal to the same tile of
  // `previous` (a snapshot of the same size; may be null) is shared with it, not copied.
  void Record(const TBitmap32& source, const TUndoSnapshot* previous = nullptr);
  // What target.Assign(picture) does with the recorded picture: its size, pixels and drawing
  // properties, one change notification.
  void AssignTo(TBitmap32& target) const;
  // The picture into a layer and the view bitmap in one pass, as AssignTo(layer) followed by
  // view.Assign(&layer), each notified once.
  void AssignToBoth(TBitmap32& layer, TBitmap32& view) const;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  // Bytes of the tiles not counted yet; each tile goes into `counted`.
  size_t AddHeldBytes(std::unordered_set<const void*>& counted) const;

 private:
  int32_t Columns() const { return (width_ + kTile - 1) / kTile; }
  int32_t TileWidth(int32_t column) const;
  int32_t TileHeight(int32_t row) const;
  void CopyRowsInto(TBitmap32& target) const;
  void CopyPropertiesInto(TBitmap32& target) const;

  int32_t width_ = 0, height_ = 0;
  std::vector<std::shared_ptr<const TColor32[]>> tiles_;  // row by row of tiles
  TDrawMode drawMode_ = dmOpaque;
  uint32_t masterAlpha_ = 255;
  TColor32 outerColor_ = 0;
  TStretchFilter stretchFilter_ = sfNearest;
};

// One recorded state: the pixels of one image layer after an action.
struct TUndoNode {
  TUndoSnapshot Snapshot;  // the layer's pixels
  int32_t Width = 0;       // size of the view bitmap when recorded
  int32_t Height = 0;
  int32_t LayerIndex = 0;         // Tag of the image layer; 0 when there was no active layer
  int32_t ColorDepth = 0;         // ColorLabel.Tag when recorded
  int32_t Id = -1;                // the action's id; -1 marks a base state that is never undone
  TUndoNode* Previous = nullptr;  // toward older states
  TUndoNode* Next = nullptr;      // toward newer states (in the redo list: toward older undos)
  // ProgramPalette's 256 entries when recorded; states recorded one after another with the same
  // entries share them (a document of thousands of frames keeps one copy, not one a frame).
  std::shared_ptr<const TPaletteEntries> Palette;
};

// What restoring a state asks of the palettes and the colour label.
struct TColorDepthRestore {
  int32_t Code = 0;           // the new ColorLabel.Tag
  int32_t PaletteSize = 0;    // 16 or 256: rebuild ProgramPalette and Palette with this many
                              // entries; 0: keep their size (unknown code)
  std::string Caption;        // ColorLabel's caption; empty: keep it
  bool HideTabs = false;      // TabSet1 hidden (two colours, on undo only)
  TPaletteEntries Entries{};  // set into both palettes (a 16-entry palette takes the first 16)
};

// ColorLabel's caption of a colour-depth code ("2 Colors" ... "16M Colors"); empty for others.
std::string ColorDepthCaption(int32_t code);
// The restore of a recorded state's code and palette; hideTabsForTwoColors is set by undo only.
TColorDepthRestore MakeColorDepthRestore(int32_t code, const TPaletteEntries& entries, bool hideTabsForTwoColors);

// The document window's side of the history. Every call happens on the user-interface thread.
class TUndoHost {
 public:
  virtual ~TUndoHost() = default;

  virtual int32_t UndoLevels() const = 0;  // the main window's setting (at least 2)
  virtual bool UndoOn() const = 0;         // the main window's "Undo On" item is checked

  // The active image layer's bitmap and Tag; nullptr when the document has no active layer.
  virtual TBitmap32* ActiveLayerBitmap() = 0;
  virtual int32_t ActiveLayerTag() const = 0;
  virtual TBitmap32& ViewBitmap() = 0;  // the bitmap of Image322
  // The image layer with this Tag; nullptr when there is none.
  virtual TBitmap32* ImageLayerBitmap(int32_t index) = 0;

  virtual int32_t ColorDepthCode() const = 0;                 // ColorLabel.Tag
  virtual TPaletteEntries ProgramPaletteEntries() const = 0;  // entries 0-255

  // A state was laid back into a layer and the view bitmap: show the view's size in SizeLabel
  // (width 81), apply the colour depth to ColorLabel (width 81) and both palettes, set Modified
  // and run UpdateToolState.
  virtual void StateRestored(const TColorDepthRestore& depth) = 0;

  virtual int32_t EditTab() const = 0;  // TabSet1.TabIndex; 2 is the Mask tab
  virtual TBitmap32* MaskBitmap() = 0;  // nullptr when the document has none yet

  virtual void SetUndoEnabled(bool enabled) = 0;  // the main window's Undo button
  virtual void SetRedoEnabled(bool enabled) = 0;  // the main window's Redo button
  virtual void RepaintView() = 0;
};

// The undo and redo lists of one document. Owns every node of both lists.
class TUndoHistory {
 public:
  explicit TUndoHistory(TUndoHost& host) : host_(host) {}
  ~TUndoHistory();
  TUndoHistory(const TUndoHistory&) = delete;
  TUndoHistory& operator=(const TUndoHistory&) = delete;

  TUndoNode* UndoList = nullptr;    // oldest state first, newest last
  TUndoNode* RedoList = nullptr;    // the most recently undone state first
  TUndoNode* UndoCursor = nullptr;  // scratch cursor of the walks below
  int32_t UndoId = -1;              // id of the next state; -1 records a base state

  // Records the active layer (or the view bitmap) after an action. Always empties the redo
  // list and keeps at most UndoLevels undoable states, folding the oldest action into its
  // layer's base state; records nothing while "Undo On" is unchecked.
  void SaveUndo();
  // Records the base state of a layer the opener has just made, as SaveUndo does at UndoId -1,
  // in constant time: `newest` is the newest state of the undo list, kept by the caller between
  // calls (null at the first, when it is looked up). The new state shares no tiles (a new layer
  // has no older state) and leaves the Undo button as it was (a base state is never undone).
  void SaveBaseState(TUndoNode*& newest);
  // Undoes the newest action (every state of its id); UndoStep undoes one state.
  void Undo();
  void UndoStep();
  // Redoes the most recently undone action (every state of its id).
  void Redo();
  // Forgets the states of a deleted image layer and renumbers those of the layers above it.
  void DropLayerUndo(int32_t LayerIndex);
  // The image layers were reordered: each state of the layer tagged `t` before follows it to
  // tag `newTagOf[t]` (states of tags outside the table, or mapped to -1, keep theirs).
  void FollowLayerTags(const std::vector<int32_t>& newTagOf);

  // Frees every state after Node (following Next) and ends the chain at Node, which stays.
  void FreeUndoChain(TUndoNode* Node);
  // Unlinks Node from the undo list and frees it.
  void DeleteUndoNode(TUndoNode* Node);
  // Unlinks Node from the undo list and pushes it at the front of the redo list.
  void MoveUndoToRedo(TUndoNode* Node);
  // Appends the front of the redo list after the last state of the undo list.
  void MoveRedoToUndo();
  // Frees both lists (the window's destruction, "Undo On" toggled).
  void Clear();
  void ClearRedo();

  // Whether a state other than a base state is held: the Undo button's state.
  bool CanUndo() const;
  bool CanRedo() const { return RedoList != nullptr; }
  // Number of states in a list starting at Node; bytes of pixels held by both lists (a tile
  // shared by several states counted once).
  static int32_t ChainLength(const TUndoNode* Node);
  size_t HeldBytes() const;

 private:
  TUndoNode* Last() const;
  void FoldOldestAction();
  void RestoreInto(const TUndoNode& state, bool hideTabsForTwoColors);
  void RebuildMask();

  TUndoHost& host_;
};

}  // namespace brm
