/*
 * Turns the slice tree and the mapped areas of a view into an HTML fragment. MapAreasOf copies the
 * areas out of the layers; WritePage then walks the tree twice, first for the image maps, then for
 * the nested tables and pictures. The walks share no list of maps: their numbers agree because
 * both visit the leaves in the same order and count those for which HasAreas holds. A change to
 * that order or test must reach both walks.
 */
#include "document/split_page.h"

#include <algorithm>
#include <utility>

#include "codecs/format_table.h"
#include "document/edit_target.h"
#include "platform/arith.h"
#include "raster/bitmap_layer.h"

namespace brm {

std::vector<TMapArea> MapAreasOf(const TLayerCollection& layers) {
  std::vector<TMapArea> areas;
  for (int32_t i = 1; i < layers.Count(); ++i) {
    const auto* layer = dynamic_cast<const TBitmapLayer*>(layers.Items(i));
    if (!layer || layer->OwnTab != tabInternet) continue;
    if (layer->ObjectKind != 5 && layer->ObjectKind != 1 && layer->ObjectKind != 14) continue;
    TMapArea area;
    area.Kind = layer->ObjectKind;
    const TFloatRect& l = layer->Location();
    area.Bounds = {Trunc(l.Left), Trunc(l.Top), Trunc(l.Right), Trunc(l.Bottom)};
    if (area.Kind == 14) {
      // A negative count becomes 0 and a large one stops at the slot count, which bounds the index
      // below.
      const int32_t n = std::clamp(layer->PointCount, 0, kObjectPointSlots);
      for (int32_t k = 0; k < n; ++k) area.Points.push_back(layer->Points[size_t(k)]);
    }
    area.Url = layer->Text;
    areas.push_back(std::move(area));
  }
  return areas;
}

std::string HtmlAttributeText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Building a second string in one pass keeps the ampersands of new entities from being escaped
  // again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c; break;
    }
  }
  return out;
}

bool IsSliceExtension(const std::string& upperExtension) {
  const std::vector<std::string> known = ListedExtensions(TFormatList::WebSlices);
  // The match is exact, dot and case included, so the caller must upper-case the extension first.
  return std::find(known.begin(), known.end(), upperExtension) != known.end();
}

// The stream is held by reference and must outlive the writer.
TSplitPageWriter::TSplitPageWriter(std::ostream& out, std::string baseName, std::string upperExtension,
                                   std::vector<TMapArea> areas)
    : Out_(out), BaseName_(std::move(baseName)), Ext_(std::move(upperExtension)), Areas_(std::move(areas)) {}

void TSplitPageWriter::Line(const std::string& text) { Out_ << text << '\n'; }

// Inner edges stay as they are because the neighbour starts on the shared coordinate. A root from
// 0 to 99 cut down at 40 gives slices from 0 to 40 and 40 to 100, together 100 columns. While
// Root_ is null nothing is widened.
TRect TSplitPageWriter::SliceRect(const TSliceNode& node) const {
  TRect r{node.X1, node.Y1, node.X2, node.Y2};
  if (Root_) {
    if (r.Right == Root_->X2) ++r.Right;
    if (r.Bottom == Root_->Y2) ++r.Bottom;
  }
  return r;
}

// An area belongs to every slice its rectangle overlaps (right and bottom edges excluded).
bool TSplitPageWriter::InSlice(const TMapArea& area, const TRect& slice) const {
  const TRect& a = area.Bounds;
  // An area without width or height could still pass the overlap test below when it lies inside
  // the slice.
  if (a.Left >= a.Right || a.Top >= a.Bottom) return false;
  return a.Left < slice.Right && slice.Left < a.Right && a.Top < slice.Bottom && slice.Top < a.Bottom;
}

bool TSplitPageWriter::HasAreas(const TRect& slice) const {
  return std::any_of(Areas_.begin(), Areas_.end(), [&](const TMapArea& a) { return InSlice(a, slice); });
}

void TSplitPageWriter::WritePage(const TSliceNode* root) {
  // Set before either walk, because SliceRect and WriteSplitTable compare against it.
  Root_ = root;
  Line("<!-- Start of split image code -->");
  Line("");
  MapNumber_ = 1;
  WriteImageMap(root);
  Line("");
  // Counting restarts so that each USEMAP names the MAP written for the same slice.
  MapNumber_ = 1;
  SliceNumber_ = 1;
  InTable_ = false;
  WriteSplitTable(root);
  Line("");
  Line("<!-- End of split image code -->");
}

void TSplitPageWriter::WriteImageMap(const TSliceNode* node) {
  if (!node) return;
  if (node->IsLeaf()) {
    const TRect slice = SliceRect(*node);
    if (HasAreas(slice)) {
      Line("<MAP NAME=\"Map" + std::to_string(MapNumber_) + "\">");
      ++MapNumber_;
      // Coordinates count from the slice's own corner and are not clipped: a rectangle from 30 to
      // 50 appears as -10 to 10 in a slice starting at 40.
      const int32_t dx = slice.Left, dy = slice.Top;
      for (const TMapArea& area : Areas_) {
        if (!InSlice(area, slice)) continue;
        const TRect& r = area.Bounds;
        std::string text;
        if (area.Kind == 1) {
          const int32_t cx = (r.Right - r.Left) / 2 + r.Left - dx;
          const int32_t cy = (r.Bottom - r.Top) / 2 + r.Top - dy;
          // Half the shorter side keeps the circle inside its box: 21 by 30 gives a radius of 10.
          const int32_t radius = std::min(r.Right - r.Left, r.Bottom - r.Top) / 2;
          text = "<AREA SHAPE=\"circle\" COORDS=\"" + std::to_string(cx) + "," + std::to_string(cy) + "," +
                 std::to_string(radius) + "\"";
        } else if (area.Kind == 14) {
          std::string points;
          for (const TPoint& p : area.Points) {
            if (!points.empty()) points += ",";
            points += std::to_string(p.X - dx) + "," + std::to_string(p.Y - dy);
          }
          text = "<AREA SHAPE=\"poly\" COORDS=\"" + points + "\"";
        } else {
          text = "<AREA SHAPE=\"rect\" COORDS=\"" + std::to_string(r.Left - dx) + "," + std::to_string(r.Top - dy) +
                 "," + std::to_string(r.Right - dx) + "," + std::to_string(r.Bottom - dy) + "\"";
        }
        Out_ << text;
        if (!area.Url.empty())
          Line(" href=\"" + HtmlAttributeText(area.Url) + "\">");
        else
          Line(">");
      }
      Line("</MAP>");
    }
  }
  WriteImageMap(node->FirstChild.get());
  WriteImageMap(node->SecondChild.get());
}

// A divided node opens a table with one row. A cut down puts both halves in that row; a cut across
// ends it after the first half and starts another. A divided half nests its table in a cell of the
// outer one, while an undivided root yields a bare picture without a cell.
void TSplitPageWriter::WriteSplitTable(const TSliceNode* node, bool first) {
  if (!node) return;
  const bool isRoot = node == Root_;
  const bool divided = !node->IsLeaf() && node->SecondChild;
  if (divided) {
    if (!isRoot) Line("<TD>");
    InTable_ = true;
    const TRect a = SliceRect(*node->FirstChild), b = SliceRect(*node->SecondChild);
    Line("<TABLE BORDER=\"0\" CELLPADDING=\"0\" CELLSPACING=\"0\" WIDTH=\"" + std::to_string(b.Right - a.Left) +
         "\" HEIGHT=\"" + std::to_string(b.Bottom - a.Top) + "\">");
    Line("<TR>");
  } else {
    const TRect slice = SliceRect(*node);
    const std::string w = std::to_string(slice.Width()), h = std::to_string(slice.Height());
    if (InTable_) Line("<TD ROWSPAN=\"1\" COLSPAN=\"1\" WIDTH=\"" + w + "\" HEIGHT=\"" + h + "\">");
    const bool known = IsSliceExtension(Ext_);
    // Base name page with .PNG gives page1.PNG, page2.PNG and so on, in the order of the walk.
    const std::string name = known ? BaseName_ + std::to_string(SliceNumber_) + Ext_ : BaseName_;
    if (known && SaveSlice) SaveSlice(name, slice);
    const bool mapped = HasAreas(slice);
    ++SliceNumber_;
    // Only the page gets the escaped name; SaveSlice received the raw one.
    const std::string shown = HtmlAttributeText(name);
    // The ALT value stays open here, and the branch below closes its quote.
    Out_ << "<IMG SRC=\"" << shown << "\" WIDTH=\"" << w << "\" HEIGHT=\"" << h << "\" BORDER=\"0\" ALT=\"" << shown;
    if (mapped) {
      const std::string map = "Map" + std::to_string(MapNumber_);
      Line(InTable_ ? "\" USEMAP=\"#" + map + "\"></TD>" : "\" USEMAP=\"#" + map + "\">");
      ++MapNumber_;
    } else {
      Line(InTable_ ? "\"></TD>" : "\">");
    }
    // Orientation describes the cut that made this node, which is the one the enclosing table lays
    // out.
    if (node->Orientation == soHorizontal && first) {
      Line("</TR>");
      Line("<TR>");
    }
  }
  WriteSplitTable(node->FirstChild.get(), true);
  WriteSplitTable(node->SecondChild.get(), false);
  if (divided) {
    Line("</TR>");
    Line("</TABLE>");
    if (!isRoot) Line("</TD>");
    // A divided first half changes rows too, but only after its nested table and cell are closed.
    if (node->Orientation == soHorizontal && first && !isRoot) {
      Line("</TR>");
      Line("<TR>");
    }
  }
}

}  // namespace brm
