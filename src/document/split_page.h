// The split-image web page: the slices of the Internet tab laid out again in nested HTML tables,
// one picture per undivided slice, and an image map for every slice that holds mapped areas.
// The page is written to a stream, lines ending in "\n"; the slice pictures are written by the
// caller, which the writer asks for each slice in the order the page names them.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "document/slice_tree.h"
#include "raster/geometry.h"

namespace brm {

class TLayerCollection;

// One clickable area of the page.
struct TMapArea {
  int32_t Kind = 5;            // 5 rectangle, 1 circle, 14 polygon
  TRect Bounds;                // image pixels, each coordinate truncated
  std::vector<TPoint> Points;  // the polygon's points, image pixels
  std::string Url;             // empty: the area links nowhere
};

// The mapped areas of a view: layers from index 1 up that belong to the Internet tab and are
// rectangles, circles or polygons, in view order.
std::vector<TMapArea> MapAreasOf(const TLayerCollection& layers);

// The text with "&", quotes, "<" and ">" written as entities, fit for an attribute value.
std::string HtmlAttributeText(const std::string& text);

// Whether the page's slice pictures are written for an upper-cased extension (".BMP", ".PNG",
// ".TGA", ".JPG", ".TIF", ".PCX", ".GIF"); others name every slice by the bare base name.
bool IsSliceExtension(const std::string& upperExtension);

class TSplitPageWriter {
 public:
  // `baseName` is the page's file name without folder and extension, `upperExtension` the
  // slices' extension with its dot.
  TSplitPageWriter(std::ostream& out, std::string baseName, std::string upperExtension, std::vector<TMapArea> areas);

  // Asked for every undivided slice: the slice picture's file name (no folder) and the slice's
  // part of the picture. Not asked for an extension that names no picture format.
  std::function<void(const std::string& imageName, const TRect& part)> SaveSlice;

  // The whole fragment: comments, the image maps, the tables. A missing root writes the comments
  // and empty lines only.
  void WritePage(const TSliceNode* root);
  // The image maps of the subtree, in pre-order.
  void WriteImageMap(const TSliceNode* node);
  // The tables and pictures of the subtree. `first`: the node is the first half of its parent's
  // cut, after which the table starts a new row when the cut runs across.
  void WriteSplitTable(const TSliceNode* node, bool first = false);

  // A slice's rectangle as the page uses it: the root's right and bottom edges are the picture's
  // last column and row, so the slices on them reach one pixel further.
  TRect SliceRect(const TSliceNode& node) const;

 private:
  bool InSlice(const TMapArea& area, const TRect& slice) const;
  bool HasAreas(const TRect& slice) const;
  void Line(const std::string& text);

  std::ostream& Out_;
  std::string BaseName_, Ext_;
  std::vector<TMapArea> Areas_;
  const TSliceNode* Root_ = nullptr;
  int32_t MapNumber_ = 1;
  int32_t SliceNumber_ = 1;
  bool InTable_ = false;
};

}  // namespace brm
