// The slice tree of the Internet tab: the picture cut into rectangular slices for a web page.
// Each cut divides one slice into two halves, across (a horizontal cut) or down (a vertical cut),
// and a half can be cut again, so the slices form a binary tree whose leaves are the slices a
// page shows. This unit holds the tree and its geometry only; the document window drives it
// with the mouse and draws it.
#pragma once

#include <cstdint>
#include <memory>

#include "raster/geometry.h"
#include "raster/layers.h"

namespace brm {

// Orientation of a node: one half of a horizontal cut (top or bottom), one half of a vertical
// cut (left or right), or the root.
enum : uint8_t { soHorizontal = 0, soVertical = 1, soRoot = 2 };

struct TSliceNode {
  // Corners in image pixels; the two halves of a cut share the cut's coordinate.
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  uint8_t Orientation = soRoot;
  // The top or left half and the bottom or right half of this node's cut; both or neither.
  std::unique_ptr<TSliceNode> FirstChild, SecondChild;
  // The other half of the cut that made this node; nullptr for the root.
  TSliceNode* Sibling = nullptr;

  bool IsLeaf() const { return !FirstChild; }
};

// A root covering the area (right and bottom inclusive), without cuts.
std::unique_ptr<TSliceNode> NewSliceRoot(const TRect& area);

// Cuts `current` at (X, Y): down at X when vertical, else across at Y. The node's old subtree is
// freed; current becomes nullptr. A point not strictly inside the node cuts nothing (false), so
// that no half turns inside out.
bool SplitSlice(TSliceNode*& current, bool vertical, int32_t X, int32_t Y);

// The leaf of the subtree that holds both points strictly inside it becomes `current`; a point
// on a cut or outside the picture leaves `current` as it was.
void FindSliceAt(TSliceNode* node, const TPoint& startPoint, const TPoint& lastPoint, TSliceNode*& current);

// The node one of whose children is `current`; `parent` is left alone when it is set already or
// nothing is found.
void FindSliceParent(TSliceNode* node, const TSliceNode* current, TSliceNode*& parent);

// The cut within 6 pixels of `point`, as the cursor shown says: crSizeNS a horizontal cut,
// crSizeWE a vertical one. The top or left half of the deepest such cut is written to `found`;
// nothing is written without a match. The root never matches.
void HitSliceEdge(TSliceNode* node, const TSliceNode* root, TCursor cursor, const TPoint& point, TSliceNode*& found);

// Moves a cut and every edge of the subtree that lay on it. With moving, the node's own edge on
// its cut goes to the new value and the old one is passed down; without, an edge equal to an old
// value takes the new one (an old value of -1 matches no edge). The root itself never moves.
void MoveSliceEdge(bool moving, TSliceNode* node, int32_t OldY, int32_t OldX, int32_t NewY, int32_t NewX);

// Moves the cut of the picked half and its sibling to the point, stopped one pixel short of the
// nearest parallel edge on either side (the pair's outer edges or a deeper cut). False when the
// picked node is no half of a cut or the cut has no room to move.
bool MoveSliceCut(TSliceNode* picked, const TPoint& to);

// Near the right edge of a slice (within 5 pixels, across its height widened by 5) the cursor
// becomes crSizeWE; near its bottom edge crSizeNS, which wins near a corner. `found` is set on a
// match and the cursor is never reset here.
void HoverSliceEdge(bool& found, int32_t X, const TSliceNode* node, int32_t Y, TCursor& cursor);

// Every node of the subtree, in drawing order: children before their parent.
template <class F>
void VisitSlices(const TSliceNode* node, F&& f) {
  if (!node) return;
  VisitSlices(node->FirstChild.get(), f);
  VisitSlices(node->SecondChild.get(), f);
  f(*node);
}

}  // namespace brm
