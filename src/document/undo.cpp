/*
 * Keeps a document's undo history as two linked lists of states, each holding one layer's picture
 * as it was after an action, cut into tiles that unchanged states share. Base states, with Id -1,
 * hold the picture a layer starts from; SaveUndo appends a state per action and folds the oldest
 * into the bases when the level limit is reached. Undo moves the newest action to the redo list
 * and lays back the previous state of the same layer, so a layer needs an older state before its
 * action can be undone. Redo lays back the waiting state itself.
 */
#include "document/undo.h"

#include <algorithm>
#include <cstring>

#include "raster/filters.h"
#include "raster/update_scope.h"

namespace brm {

std::string ColorDepthCaption(int32_t code) {
  switch (code) {
    case 0: return "2 Colors";
    case 1: return "16 Colors";
    case 2: return "256 colors";
    case 3:
    case 4: return "16M Colors";
    default: return {};
  }
}

// Codes 0 and 1 both get 16 palette entries, codes 2 to 4 get 256, and an unknown code gets 0 with
// an empty caption. HideTabs needs both the caller's flag and code 0; undo passes true, redo
// false.
TColorDepthRestore MakeColorDepthRestore(int32_t code, const TPaletteEntries& entries, bool hideTabsForTwoColors) {
  TColorDepthRestore r;
  r.Code = code;
  r.PaletteSize = (code == 0 || code == 1) ? 16 : (code >= 2 && code <= 4) ? 256 : 0;
  r.Caption = ColorDepthCaption(code);
  r.HideTabs = hideTabsForTwoColors && code == 0;
  r.Entries = entries;
  return r;
}

TUndoHistory::~TUndoHistory() { Clear(); }

namespace {

// Next is read before the node is deleted. The head is passed by reference and ends as null, so
// the list is left empty rather than dangling.
void FreeList(TUndoNode*& head) {
  while (head) {
    TUndoNode* next = head->Next;
    delete head;
    head = next;
  }
}

}  // namespace

// ---------------------------------------------------------------- snapshots

int32_t TUndoSnapshot::TileWidth(int32_t column) const { return std::min(kTile, width_ - column * kTile); }
// Tiles in the last row and column are cut to what remains: at a height of 2 * kTile + 5 the third
// row is 5 high.
int32_t TUndoSnapshot::TileHeight(int32_t row) const { return std::min(kTile, height_ - row * kTile); }

// Stores the source as tiles, taking over those of the previous snapshot whose pixels are
// identical, so a small change costs only the tiles it touches.
void TUndoSnapshot::Record(const TBitmap32& source, const TUndoSnapshot* previous) {
  width_ = source.Empty() ? 0 : source.Width();
  height_ = source.Empty() ? 0 : source.Height();
  drawMode_ = source.DrawMode();
  masterAlpha_ = source.MasterAlpha();
  outerColor_ = source.OuterColor();
  stretchFilter_ = source.StretchFilter();
  // Tiles match by index only when both pictures have the same size. Passing this snapshot as its
  // own previous must be ruled out, because its width and height have just been overwritten and
  // would always compare equal.
  const bool share = previous && previous != this && previous->width_ == width_ && previous->height_ == height_;
  std::vector<std::shared_ptr<const TColor32[]>> tiles;
  if (!Empty()) {
    const int32_t columns = Columns(), rows = (height_ + kTile - 1) / kTile;
    tiles.resize(size_t(columns) * size_t(rows));
    for (int32_t row = 0; row < rows; ++row) {
      const int32_t y0 = row * kTile, th = TileHeight(row);
      for (int32_t column = 0; column < columns; ++column) {
        const int32_t x0 = column * kTile, tw = TileWidth(column);
        const size_t rowBytes = size_t(tw) * sizeof(TColor32);
        const size_t at = size_t(row) * size_t(columns) + size_t(column);
        if (share) {
          const TColor32* old = previous->tiles_[at].get();
          // The comparison stops at the first differing row, so y reaches th only if the whole
          // tile is unchanged; then only the pointer is taken over.
          int32_t y = 0;
          while (y < th && std::memcmp(source.ScanLine(y0 + y) + x0, old + size_t(y) * size_t(tw), rowBytes) == 0) ++y;
          if (y == th) {
            tiles[at] = previous->tiles_[at];
            continue;
          }
        }
        // The buffer starts uninitialised because the loop below writes every row. Rows are packed
        // at the tile's own width tw, not at kTile, and the readers compute their offsets the same
        // way.
        auto tile = std::make_shared_for_overwrite<TColor32[]>(size_t(tw) * size_t(th));
        for (int32_t y = 0; y < th; ++y)
          std::memcpy(tile.get() + size_t(y) * size_t(tw), source.ScanLine(y0 + y) + x0, rowBytes);
        tiles[at] = std::move(tile);
      }
    }
  }
  tiles_ = std::move(tiles);
}

// The target must already have the snapshot's size, since rows are written without a bounds check;
// the caller calls SetSize first.
void TUndoSnapshot::CopyRowsInto(TBitmap32& target) const {
  const int32_t columns = Columns();
  for (int32_t y = 0; y < height_; ++y) {
    TColor32* out = target.ScanLine(y);
    const int32_t row = y / kTile, inTile = y % kTile;
    for (int32_t column = 0; column < columns; ++column) {
      const int32_t tw = TileWidth(column);
      const TColor32* tile = tiles_[size_t(row) * size_t(columns) + size_t(column)].get();
      std::memcpy(out + column * kTile, tile + size_t(inTile) * size_t(tw), size_t(tw) * sizeof(TColor32));
    }
  }
}

void TUndoSnapshot::CopyPropertiesInto(TBitmap32& target) const {
  target.SetDrawMode(drawMode_);
  target.SetMasterAlpha(masterAlpha_);
  target.SetOuterColor(outerColor_);
  target.SetStretchFilter(stretchFilter_);
}

void TUndoSnapshot::AssignTo(TBitmap32& target) const {
  TUpdateScope<TBitmap32> update(target, TUpdateScope<TBitmap32>::ThenChanged);
  target.SetSize(width_, height_);
  // An empty snapshot still resizes the target, but leaves its draw mode, alpha, outer colour and
  // filter as they were.
  if (target.Empty() || Empty()) return;
  CopyRowsInto(target);
  CopyPropertiesInto(target);
}

void TUndoSnapshot::AssignToBoth(TBitmap32& layer, TBitmap32& view) const {
  // The double copy below needs two different bitmaps and some tiles to read; otherwise the layer
  // is restored alone and the view assigned from it.
  if (&layer == &view || Empty()) {
    AssignTo(layer);
    view.Assign(&layer);
    return;
  }
  TUpdateScope<TBitmap32> layerUpdate(layer, TUpdateScope<TBitmap32>::ThenChanged);
  TUpdateScope<TBitmap32> viewUpdate(view, TUpdateScope<TBitmap32>::ThenChanged);
  layer.SetSize(width_, height_);
  view.SetSize(width_, height_);
  // Each tile row is read once and written to both while it is still in the cache.
  const int32_t columns = Columns();
  for (int32_t y = 0; y < height_; ++y) {
    TColor32* a = layer.ScanLine(y);
    TColor32* b = view.ScanLine(y);
    const int32_t row = y / kTile, inTile = y % kTile;
    for (int32_t column = 0; column < columns; ++column) {
      const int32_t tw = TileWidth(column);
      const TColor32* tile = tiles_[size_t(row) * size_t(columns) + size_t(column)].get() + size_t(inTile) * size_t(tw);
      std::memcpy(a + column * kTile, tile, size_t(tw) * sizeof(TColor32));
      std::memcpy(b + column * kTile, tile, size_t(tw) * sizeof(TColor32));
    }
  }
  CopyPropertiesInto(layer);
  CopyPropertiesInto(view);
}

// The caller passes one set through all snapshots, so a shared tile is counted only by the first
// that holds it. The tile's size comes from its index: with 3 columns, index 7 is column 1 of row
// 2.
size_t TUndoSnapshot::AddHeldBytes(std::unordered_set<const void*>& counted) const {
  size_t bytes = 0;
  const int32_t columns = Columns();
  for (size_t i = 0; i < tiles_.size(); ++i)
    if (counted.insert(tiles_[i].get()).second) {
      const int32_t column = int32_t(i % size_t(columns)), row = int32_t(i / size_t(columns));
      bytes += size_t(TileWidth(column)) * size_t(TileHeight(row)) * sizeof(TColor32);
    }
  return bytes;
}

// ---------------------------------------------------------------- the lists

namespace {

// The entries as a state keeps them: those of `neighbour` when they are the same.
std::shared_ptr<const TPaletteEntries> SharedPalette(const TPaletteEntries& entries, const TUndoNode* neighbour) {
  // Palettes are compared by content, and the entries are const, so several states can hold the
  // same block.
  if (neighbour && neighbour->Palette && *neighbour->Palette == entries) return neighbour->Palette;
  return std::make_shared<const TPaletteEntries>(entries);
}

}  // namespace

void TUndoHistory::Clear() {
  FreeList(UndoList);
  FreeList(RedoList);
  UndoCursor = nullptr;
}

void TUndoHistory::ClearRedo() { FreeList(RedoList); }

TUndoNode* TUndoHistory::Last() const {
  TUndoNode* n = UndoList;
  while (n && n->Next) n = n->Next;
  return n;
}

// Base states do not count: a list made only of them has nothing to undo.
bool TUndoHistory::CanUndo() const {
  for (const TUndoNode* n = UndoList; n; n = n->Next)
    if (n->Id != -1) return true;
  return false;
}

int32_t TUndoHistory::ChainLength(const TUndoNode* Node) {
  int32_t count = 0;
  for (; Node; Node = Node->Next) ++count;
  return count;
}

size_t TUndoHistory::HeldBytes() const {
  size_t bytes = 0;
  std::unordered_set<const void*> counted;
  for (const TUndoNode* list : {UndoList, RedoList})
    for (const TUndoNode* n = list; n; n = n->Next) bytes += n->Snapshot.AddHeldBytes(counted);
  return bytes;
}

// Frees the states after Node; Node itself stays as the end of its chain.
void TUndoHistory::FreeUndoChain(TUndoNode* Node) {
  if (!Node) return;
  TUndoNode* rest = Node->Next;
  Node->Next = nullptr;
  FreeList(rest);
}

// Node must be in the undo list: one without a Previous is taken for that list's head, and
// UndoList is moved on to its Next. The cursor is cleared if it pointed at the freed node.
void TUndoHistory::DeleteUndoNode(TUndoNode* Node) {
  if (!Node) return;
  if (Node->Previous)
    Node->Previous->Next = Node->Next;
  else
    UndoList = Node->Next;
  if (Node->Next) Node->Next->Previous = Node->Previous;
  if (UndoCursor == Node) UndoCursor = nullptr;
  delete Node;
}

// Puts the state at the front of the redo list, so the last one undone is the first redone:
// undoing actions 6 and then 5 leaves 5, 6.
void TUndoHistory::MoveUndoToRedo(TUndoNode* Node) {
  if (!Node) return;
  if (Node->Previous)
    Node->Previous->Next = Node->Next;
  else
    UndoList = Node->Next;
  if (Node->Next) Node->Next->Previous = Node->Previous;
  Node->Previous = nullptr;
  Node->Next = RedoList;
  if (RedoList) RedoList->Previous = Node;
  RedoList = Node;
}

// Takes the front of the redo list and appends it to the end of the undo list, which restores the
// original order.
void TUndoHistory::MoveRedoToUndo() {
  TUndoNode* node = RedoList;
  if (!node) return;
  RedoList = node->Next;
  if (RedoList) RedoList->Previous = nullptr;
  node->Next = nullptr;
  node->Previous = Last();
  if (node->Previous)
    node->Previous->Next = node;
  else
    UndoList = node;
}

// Merges the oldest undoable action into the base states of its layers. Every state of that
// action's id goes: the nearest older state of the same layer (its base) takes its pixels, size,
// depth and palette; a state with no older one of its layer becomes that layer's base itself.
void TUndoHistory::FoldOldestAction() {
  TUndoNode* oldest = UndoList;
  while (oldest && oldest->Id == -1) oldest = oldest->Next;
  if (!oldest) return;
  const int32_t id = oldest->Id;
  // With a base, action 0 and action 1 on one layer, folding gives the base the picture of action
  // 0 and frees that node; undoing action 1 then still lands on the right picture.
  TUndoNode* n = oldest;
  while (n && n->Id == id) {
    TUndoNode* next = n->Next;
    TUndoNode* target = n->Previous;
    while (target && target->LayerIndex != n->LayerIndex) target = target->Previous;
    if (!target) {
      // With Id -1 the state no longer counts as undoable, but later states of its layer can still
      // be undone back to it.
      n->Id = -1;
    } else {
      // The folded state's pixels move into the base; tiles of the base's old picture that no
      // other state shares are freed.
      target->Snapshot = std::move(n->Snapshot);
      target->Width = n->Width;
      target->Height = n->Height;
      target->ColorDepth = n->ColorDepth;
      target->Palette = n->Palette;
      DeleteUndoNode(n);
    }
    n = next;
  }
}

// Called once the action has changed the picture, as it records the result. The redo list is
// dropped and old states are folded even when undo is switched off; only the recording is skipped.
void TUndoHistory::SaveUndo() {
  UndoCursor = UndoList;
  ClearRedo();

  const int32_t levels = host_.UndoLevels();
  for (;;) {
    // The count starts at 1 for the state about to be added: with 3 levels and 3 action states it
    // is 4, so one action is folded. The CanUndo test ends the loop when the limit is 0 or less
    // and nothing is left to fold.
    int32_t count = 1;
    for (const TUndoNode* n = UndoList; n; n = n->Next)
      if (n->Id != -1) ++count;
    if (count <= levels || !CanUndo()) break;
    FoldOldestAction();
  }

  if (!host_.UndoOn()) return;
  host_.SetRedoEnabled(false);
  // The unique_ptr owns the node until it is linked, so an exception while the picture is recorded
  // does not leak it.
  auto node = std::make_unique<TUndoNode>();
  TBitmap32& view = host_.ViewBitmap();
  TBitmap32* active = host_.ActiveLayerBitmap();
  node->LayerIndex = active ? host_.ActiveLayerTag() : 0;
  // The newest state of the same layer: what the action left unchanged is shared with it.
  const TUndoNode* previous = Last();
  while (previous && previous->LayerIndex != node->LayerIndex) previous = previous->Previous;
  node->Snapshot.Record(active ? *active : view, previous ? &previous->Snapshot : nullptr);
  node->Width = view.Width();
  node->Height = view.Height();
  node->ColorDepth = host_.ColorDepthCode();
  node->Id = UndoId++;
  // The palette belongs to the program, not to a layer, so it is compared with the newest state of
  // any layer.
  node->Palette = SharedPalette(host_.ProgramPaletteEntries(), Last());

  TUndoNode* added = node.release();
  added->Previous = Last();
  if (added->Previous)
    added->Previous->Next = added;
  else
    UndoList = added;
  host_.SetUndoEnabled(CanUndo());
}

// Records the active layer as a base state, with no tile sharing. The caller can keep passing the
// same variable: null at first finds the end of the list, and afterwards it holds the state just
// added. It must be the true last state, because its Next is overwritten.
void TUndoHistory::SaveBaseState(TUndoNode*& newest) {
  if (!newest) newest = Last();
  ClearRedo();
  if (!host_.UndoOn()) return;
  host_.SetRedoEnabled(false);
  auto node = std::make_unique<TUndoNode>();
  TBitmap32& view = host_.ViewBitmap();
  TBitmap32* active = host_.ActiveLayerBitmap();
  node->LayerIndex = active ? host_.ActiveLayerTag() : 0;
  node->Snapshot.Record(active ? *active : view);
  node->Width = view.Width();
  node->Height = view.Height();
  node->ColorDepth = host_.ColorDepthCode();
  node->Id = -1;
  // An action numbered -1 would be taken for a base state, so numbering is moved to 0.
  if (UndoId == -1) UndoId = 0;
  node->Palette = SharedPalette(host_.ProgramPaletteEntries(), newest);
  TUndoNode* added = node.release();
  added->Previous = newest;
  if (newest)
    newest->Next = added;
  else
    UndoList = added;
  newest = added;
}

// Writes the state's picture to its layer and to the view, then hands the host the matching colour
// depth and palette. A state without a palette passes default entries.
void TUndoHistory::RestoreInto(const TUndoNode& state, bool hideTabsForTwoColors) {
  TBitmap32* layer = host_.ImageLayerBitmap(state.LayerIndex);
  TBitmap32& view = host_.ViewBitmap();
  if (layer) {
    state.Snapshot.AssignToBoth(*layer, view);
  } else {
    // No image layer (a document without layers records its view bitmap as layer 0).
    state.Snapshot.AssignTo(view);
  }
  host_.StateRestored(MakeColorDepthRestore(state.ColorDepth, state.Palette ? *state.Palette : TPaletteEntries{},
                                            hideTabsForTwoColors));
}

// Must run after the layer has been restored, since the mask is made from the active layer's
// present pixels. It does nothing unless the host's edit tab is 2.
void TUndoHistory::RebuildMask() {
  if (host_.EditTab() != 2) return;
  TBitmap32* mask = host_.MaskBitmap();
  TBitmap32* active = host_.ActiveLayerBitmap();
  if (mask && active) AlphaToGrayscale(*mask, *active);
}

void TUndoHistory::UndoStep() {
  TUndoNode* last = Last();
  while (last && last->Id < 0) last = last->Previous;
  // The search skips states of other layers: with bases for layers 0 and 1 and then an action on
  // layer 0, the target is the base of layer 0. Without a target no state moves, but the button
  // and view are still refreshed.
  TUndoNode* target = last ? last->Previous : nullptr;
  while (target && target->LayerIndex != last->LayerIndex) target = target->Previous;
  if (target) {
    host_.SetRedoEnabled(true);
    // The state before the undone one is laid back; the undone one waits in the redo list.
    MoveUndoToRedo(last);
    RestoreInto(*target, true);
  }
  RebuildMask();
  host_.SetUndoEnabled(CanUndo());
  host_.RepaintView();
}

void TUndoHistory::Undo() {
  // The newest action is the newest state that is not a base state: a layer added after it
  // leaves base states behind it, and they are not part of it.
  TUndoNode* last = Last();
  while (last && last->Id < 0) last = last->Previous;
  // Neighbouring states with the same Id form one action: for Ids 4, 5, 5 two steps are taken.
  // They are counted beforehand because each step moves a state out of the list.
  int32_t steps = 1;
  if (last)
    for (TUndoNode* n = last; n->Previous && n->Previous->Id == last->Id; n = n->Previous) ++steps;
  for (int32_t i = 0; i < steps; ++i) UndoStep();
}

void TUndoHistory::Redo() {
  if (RedoList) {
    // The Id is read first because each pass moves the head away; the loop goes on while the next
    // state belongs to the same action. States are laid back in the order they were made.
    const int32_t id = RedoList->Id;
    while (RedoList && RedoList->Id == id) {
      host_.SetUndoEnabled(true);
      RestoreInto(*RedoList, false);
      MoveRedoToUndo();
    }
  }
  RebuildMask();
  host_.SetRedoEnabled(CanRedo());
}

// Removes the states of a deleted layer and closes the gap in the numbering: after dropping layer
// 2, states of layer 3 become layer 2. The redo list is emptied first, so only the undo list needs
// renumbering.
void TUndoHistory::DropLayerUndo(int32_t LayerIndex) {
  ClearRedo();
  for (;;) {
    // The search restarts at the head after each deletion, because the node under the cursor has
    // been freed. The cursor ends as null.
    UndoCursor = UndoList;
    while (UndoCursor && UndoCursor->LayerIndex != LayerIndex) UndoCursor = UndoCursor->Next;
    if (!UndoCursor) break;
    DeleteUndoNode(UndoCursor);
  }
  for (TUndoNode* n = UndoList; n; n = n->Next)
    if (n->LayerIndex > LayerIndex) --n->LayerIndex;
}

// newTagOf is indexed by the old tag: {1, 0, -1} swaps layers 0 and 1 and leaves 2 alone. Each
// state is mapped once from its old value, so a swap does not undo itself. Tags outside the vector
// are kept.
void TUndoHistory::FollowLayerTags(const std::vector<int32_t>& newTagOf) {
  auto follow = [&](TUndoNode* list) {
    for (TUndoNode* n = list; n; n = n->Next)
      if (n->LayerIndex >= 0 && size_t(n->LayerIndex) < newTagOf.size() && newTagOf[size_t(n->LayerIndex)] >= 0)
        n->LayerIndex = newTagOf[size_t(n->LayerIndex)];
  };
  follow(UndoList);
  follow(RedoList);
}

}  // namespace brm
