#include "document/undo.h"

#include "raster/filters.h"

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

TColorDepthRestore MakeColorDepthRestore(int32_t code, const TPaletteEntries& entries,
                                         bool hideTabsForTwoColors) {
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

void FreeList(TUndoNode*& head) {
  while (head) {
    TUndoNode* next = head->Next;
    delete head;
    head = next;
  }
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
  for (const TUndoNode* list : {UndoList, RedoList})
    for (const TUndoNode* n = list; n; n = n->Next)
      bytes += size_t(n->Snapshot->Width()) * size_t(n->Snapshot->Height()) * sizeof(TColor32);
  if (spare_) bytes += size_t(spare_->Width()) * size_t(spare_->Height()) * sizeof(TColor32);
  return bytes;
}

void TUndoHistory::FreeUndoChain(TUndoNode* Node) {
  if (!Node) return;
  TUndoNode* rest = Node->Next;
  Node->Next = nullptr;
  FreeList(rest);
}

void TUndoHistory::DeleteUndoNode(TUndoNode* Node) {
  if (!Node) return;
  if (Node->Previous) Node->Previous->Next = Node->Next;
  else UndoList = Node->Next;
  if (Node->Next) Node->Next->Previous = Node->Previous;
  if (UndoCursor == Node) UndoCursor = nullptr;
  delete Node;
}

void TUndoHistory::MoveUndoToRedo(TUndoNode* Node) {
  if (!Node) return;
  if (Node->Previous) Node->Previous->Next = Node->Next;
  else UndoList = Node->Next;
  if (Node->Next) Node->Next->Previous = Node->Previous;
  Node->Previous = nullptr;
  Node->Next = RedoList;
  if (RedoList) RedoList->Previous = Node;
  RedoList = Node;
}

void TUndoHistory::MoveRedoToUndo() {
  TUndoNode* node = RedoList;
  if (!node) return;
  RedoList = node->Next;
  if (RedoList) RedoList->Previous = nullptr;
  node->Next = nullptr;
  node->Previous = Last();
  if (node->Previous) node->Previous->Next = node;
  else UndoList = node;
}

// Merges the oldest undoable action into the base states of its layers. Every state of that
// action's id goes: the nearest older state of the same layer (its base) takes its pixels, size,
// depth and palette; a state with no older one of its layer becomes that layer's base itself.
void TUndoHistory::FoldOldestAction() {
  TUndoNode* oldest = UndoList;
  while (oldest && oldest->Id == -1) oldest = oldest->Next;
  if (!oldest) return;
  const int32_t id = oldest->Id;
  TUndoNode* n = oldest;
  while (n && n->Id == id) {
    TUndoNode* next = n->Next;
    TUndoNode* target = n->Previous;
    while (target && target->LayerIndex != n->LayerIndex) target = target->Previous;
    if (!target) {
      n->Id = -1;
    } else {
      // The folded state's pixels move into the base; the base's old pixels are kept as the
      // spare buffer of the next recording instead of being freed and allocated again.
      std::swap(target->Snapshot, n->Snapshot);
      target->Width = n->Width;
      target->Height = n->Height;
      target->ColorDepth = n->ColorDepth;
      target->Palette = n->Palette;
      spare_ = std::move(n->Snapshot);
      DeleteUndoNode(n);
    }
    n = next;
  }
}

void TUndoHistory::SaveUndo() {
  UndoCursor = UndoList;
  ClearRedo();

  const int32_t levels = host_.UndoLevels();
  for (;;) {
    int32_t count = 1;
    for (const TUndoNode* n = UndoList; n; n = n->Next)
      if (n->Id != -1) ++count;
    if (count <= levels || !CanUndo()) break;
    FoldOldestAction();
  }

  if (!host_.UndoOn()) {
    spare_.reset();
    return;
  }
  host_.SetRedoEnabled(false);
  auto node = std::make_unique<TUndoNode>();
  node->Snapshot = spare_ ? std::move(spare_) : std::make_unique<TBitmap32>();
  TBitmap32& view = host_.ViewBitmap();
  if (TBitmap32* active = host_.ActiveLayerBitmap()) {
    node->Snapshot->Assign(active);
    node->LayerIndex = host_.ActiveLayerTag();
  } else {
    node->Snapshot->Assign(&view);
    node->LayerIndex = 0;
  }
  node->Width = view.Width();
  node->Height = view.Height();
  node->ColorDepth = host_.ColorDepthCode();
  node->Id = UndoId++;
  node->Palette = host_.ProgramPaletteEntries();

  TUndoNode* added = node.release();
  added->Previous = Last();
  if (added->Previous) added->Previous->Next = added;
  else UndoList = added;
  host_.SetUndoEnabled(CanUndo());
}

void TUndoHistory::RestoreInto(const TUndoNode& state, bool hideTabsForTwoColors) {
  TBitmap32* layer = host_.ImageLayerBitmap(state.LayerIndex);
  TBitmap32& view = host_.ViewBitmap();
  if (layer) {
    layer->Assign(state.Snapshot.get());
    view.Assign(layer);
  } else {
    // No image layer (a document without layers records its view bitmap as layer 0).
    view.Assign(state.Snapshot.get());
  }
  host_.StateRestored(MakeColorDepthRestore(state.ColorDepth, state.Palette, hideTabsForTwoColors));
}

void TUndoHistory::RebuildMask() {
  if (host_.EditTab() != 2) return;
  TBitmap32* mask = host_.MaskBitmap();
  TBitmap32* active = host_.ActiveLayerBitmap();
  if (mask && active) AlphaToGrayscale(*mask, *active);
}

void TUndoHistory::UndoStep() {
  TUndoNode* last = Last();
  while (last && last->Id < 0) last = last->Previous;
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
  int32_t steps = 1;
  if (last)
    for (TUndoNode* n = last; n->Previous && n->Previous->Id == last->Id; n = n->Previous) ++steps;
  for (int32_t i = 0; i < steps; ++i) UndoStep();
}

void TUndoHistory::Redo() {
  if (RedoList) {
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

void TUndoHistory::DropLayerUndo(int32_t LayerIndex) {
  ClearRedo();
  for (;;) {
    UndoCursor = UndoList;
    while (UndoCursor && UndoCursor->LayerIndex != LayerIndex) UndoCursor = UndoCursor->Next;
    if (!UndoCursor) break;
    DeleteUndoNode(UndoCursor);
  }
  for (TUndoNode* n = UndoList; n; n = n->Next)
    if (n->LayerIndex > LayerIndex) --n->LayerIndex;
}

}  // namespace brm
