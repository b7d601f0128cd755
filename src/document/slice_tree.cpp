/*
 * Builds and edits a binary tree of rectangles in which a node owns its two halves and each half
 * points, without owning, at the other. A cut is not stored by itself: it is the coordinate the
 * two halves share, so moving it means rewriting that coordinate in both halves and in the
 * descendants whose edges lie on it. The searches recurse and hand their result back through a
 * reference that keeps its old value when nothing matches, so the caller has to initialise it.
 */
#include "document/slice_tree.h"

#include <algorithm>
#include <climits>

namespace brm {

std::unique_ptr<TSliceNode> NewSliceRoot(const TRect& area) {
  auto root = std::make_unique<TSliceNode>();
  root->X1 = area.Left;
  root->Y1 = area.Top;
  root->X2 = area.Right;
  root->Y2 = area.Bottom;
  root->Orientation = soRoot;
  return root;
}

namespace {

// Sibling stays null here; SplitSlice links the halves once both exist.
std::unique_ptr<TSliceNode> NewHalf(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t orientation) {
  auto n = std::make_unique<TSliceNode>();
  n->X1 = x1;
  n->Y1 = y1;
  n->X2 = x2;
  n->Y2 = y2;
  n->Orientation = orientation;
  return n;
}

// The largest edge coordinate below `cut` and the smallest above it, along y (across) or x
// (down), over a subtree.
void ParallelEdges(const TSliceNode* node, bool alongY, int32_t cut, int32_t& below, int32_t& above) {
  VisitSlices(node, [&](const TSliceNode& n) {
    const int32_t edges[2] = {alongY ? n.Y1 : n.X1, alongY ? n.Y2 : n.X2};
    for (int32_t v : edges) {
      // The strict tests leave out the cut itself. Both limits only tighten, so one pair can
      // collect over the two halves in turn.
      if (v < cut) below = std::max(below, v);
      if (v > cut) above = std::min(above, v);
    }
  });
}

}  // namespace

bool SplitSlice(TSliceNode*& current, bool vertical, int32_t X, int32_t Y) {
  TSliceNode* c = current;
  if (!c) return false;
  if (vertical ? !(c->X1 < X && X < c->X2) : !(c->Y1 < Y && Y < c->Y2)) return false;
  if (vertical) {
    // Storing a new half frees the old one with its descendants, so pointers into the former
    // subtree are dead afterwards. A slice from X 0 to 100 cut down at 40 becomes 0 to 40 and 40
    // to 100.
    c->FirstChild = NewHalf(c->X1, c->Y1, X, c->Y2, soVertical);
    c->SecondChild = NewHalf(X, c->Y1, c->X2, c->Y2, soVertical);
  } else {
    c->FirstChild = NewHalf(c->X1, c->Y1, c->X2, Y, soHorizontal);
    c->SecondChild = NewHalf(c->X1, Y, c->X2, c->Y2, soHorizontal);
  }
  c->FirstChild->Sibling = c->SecondChild.get();
  c->SecondChild->Sibling = c->FirstChild.get();
  current = nullptr;
  return true;
}

void FindSliceAt(TSliceNode* node, const TPoint& startPoint, const TPoint& lastPoint, TSliceNode*& current) {
  if (!node) return;
  FindSliceAt(node->FirstChild.get(), startPoint, lastPoint, current);
  FindSliceAt(node->SecondChild.get(), startPoint, lastPoint, current);
  if (node->IsLeaf() && node->X1 < startPoint.X && lastPoint.X < node->X2 && node->Y1 < startPoint.Y &&
      lastPoint.Y < node->Y2)
    current = node;
}

void FindSliceParent(TSliceNode* node, const TSliceNode* current, TSliceNode*& parent) {
  if (!node || parent) return;
  // Without the null test, a null current would equal the absent children of the first leaf.
  if (current && (node->FirstChild.get() == current || node->SecondChild.get() == current)) parent = node;
  FindSliceParent(node->FirstChild.get(), current, parent);
  FindSliceParent(node->SecondChild.get(), current, parent);
}

// Tests a node before its children, so a deeper match overwrites a shallower one. The point
// shifted up 6 must fall in the node and shifted down 6 in its sibling: with halves 0 to 100 and
// 100 to 200, y from 95 to 105 picks the upper half.
void HitSliceEdge(TSliceNode* node, const TSliceNode* root, TCursor cursor, const TPoint& point, TSliceNode*& found) {
  if (!node) return;
  const int32_t x = point.X, y = point.Y;
  const TSliceNode* s = node->Sibling;
  if (node != root && s) {
    if (cursor == crSizeNS && node->Orientation == soHorizontal && node->Y1 < y - 6 && y - 6 < node->Y2 &&
        s->Y1 < y + 6 && y + 6 < s->Y2)
      found = node;
    else if (cursor == crSizeWE && node->Orientation == soVertical && node->X1 < x - 6 && x - 6 < node->X2 &&
             s->X1 < x + 6 && x + 6 < s->X2)
      found = node;
  }
  HitSliceEdge(node->FirstChild.get(), root, cursor, point, found);
  HitSliceEdge(node->SecondChild.get(), root, cursor, point, found);
}

void MoveSliceEdge(bool moving, TSliceNode* node, int32_t OldY, int32_t OldX, int32_t NewY, int32_t NewX) {
  if (!node) return;
  auto moveY = [&] {
    if (node->Y1 == OldY)
      node->Y1 = NewY;
    else if (node->Y2 == OldY)
      node->Y2 = NewY;
  };
  auto moveX = [&] {
    if (node->X1 == OldX)
      node->X1 = NewX;
    else if (node->X2 == OldX)
      node->X2 = NewX;
  };
  const TSliceNode* s = node->Sibling;
  switch (node->Orientation) {
    case soHorizontal:
      if (moving && s) {
        if (node->Y2 < s->Y2) {
          OldY = node->Y2;
          node->Y2 = NewY;
        } else {
          OldY = node->Y1;
          node->Y1 = NewY;
        }
      } else if (!moving) {
        moveY();
        moveX();
      }
      break;
    case soVertical:
      if (moving && s) {
        if (node->X2 < s->X2) {
          OldX = node->X2;
          node->X2 = NewX;
        } else {
          OldX = node->X1;
          node->X1 = NewX;
        }
      } else if (!moving) {
        moveX();
        moveY();
      }
      break;
    default: break;
  }
  // The children only compare their edges with the old values. On the axis that did not move, the
  // old value is still the -1 passed by MoveSliceCut, so the new value there goes unused.
  MoveSliceEdge(false, node->FirstChild.get(), OldY, OldX, NewY, NewX);
  MoveSliceEdge(false, node->SecondChild.get(), OldY, OldX, NewY, NewX);
}

bool MoveSliceCut(TSliceNode* picked, const TPoint& to) {
  if (!picked || !picked->Sibling || picked->Orientation == soRoot) return false;
  const bool across = picked->Orientation == soHorizontal;
  TSliceNode* s = picked->Sibling;
  const bool pickedFirst = across ? picked->Y2 < s->Y2 : picked->X2 < s->X2;
  TSliceNode* first = pickedFirst ? picked : s;
  TSliceNode* second = pickedFirst ? s : picked;
  const int32_t cut = across ? first->Y2 : first->X2;
  int32_t below = INT32_MIN, above = INT32_MAX;
  ParallelEdges(first, across, cut, below, above);
  ParallelEdges(second, across, cut, below, above);
  // Unset limits are tested first, which keeps the additions from overflowing; clamp needs a low
  // bound that is not above the high one.
  if (below == INT32_MIN || above == INT32_MAX || below + 1 > above - 1) return false;
  const int32_t want = across ? to.Y : to.X;
  // With halves 0 to 100 and 100 to 200 and a deeper parallel cut at 150, a drag to 180 stops at
  // 149.
  const int32_t at = std::clamp(want, below + 1, above - 1);
  if (at == cut) return true;
  const int32_t newY = across ? at : to.Y, newX = across ? to.X : at;
  // The clamp keeps the cut between the pair's outer edges, so after the first call the comparison
  // in the second still tells which half is which.
  MoveSliceEdge(true, picked, -1, -1, newY, newX);
  MoveSliceEdge(true, s, -1, -1, newY, newX);
  return true;
}

// Children are tested before their parent, so the parent's cursor wins where both match. An X2 of
// 100 matches X from 96 to 104, a narrower band than HitSliceEdge accepts.
void HoverSliceEdge(bool& found, int32_t X, const TSliceNode* node, int32_t Y, TCursor& cursor) {
  if (!node) return;
  HoverSliceEdge(found, X, node->FirstChild.get(), Y, cursor);
  HoverSliceEdge(found, X, node->SecondChild.get(), Y, cursor);
  if (X - 5 < node->X2 && node->X2 < X + 5 && node->Y1 - 5 < Y && Y < node->Y2 + 5) {
    cursor = crSizeWE;
    found = true;
  }
  if (Y - 5 < node->Y2 && node->Y2 < Y + 5 && node->X1 - 5 < X && X < node->X2 + 5) {
    cursor = crSizeNS;
    found = true;
  }
}

}  // namespace brm
