/*
 * Reads DXF text into layers and entity lists, and draws such a list. The text is first split into
 * group-code and value pairs; TParser then walks them once with a single cursor, filling the
 * DXF_Object it was given, and works out the extents last because they may depend on the entities.
 * A failure at any stage returns false up to the constructor or FromText, which empties the
 * drawing and names it "ERROR". Outline hands out pointers to the lists, on which Draw can then be
 * called.
 */
#include "codecs/dxf_drawing.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace brm {

namespace {

// One group code with its value; the value stays text until a reader knows which type the code
// calls for.
struct TPair {
  int32_t Code = 0;
  std::string Value;
};

// Carriage returns count as blanks because getline splits at the line feed only, so text with CR
// LF line ends leaves one on each line.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// The whole string has to be a number: "12" passes, while "12a", an empty string and "+12" fail.
bool ToInt(const std::string& s, int32_t& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

// from_chars does not accept a leading plus, so it is stepped over here. Infinities and NaN are
// refused, which keeps them out of the coordinates.
bool ToDouble(const std::string& s, double& v) {
  const char* b = s.data();
  if (!s.empty() && s[0] == '+') ++b;
  auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(v);
}

// The group-code and value pairs of the text; false when a code is not a number.
bool ReadPairs(const std::string& text, std::vector<TPair>& pairs) {
  std::istringstream in(text);
  std::string codeLine, valueLine;
  while (std::getline(in, codeLine)) {
    const std::string code = Trim(codeLine);
    // Blank text after the last pair is tolerated only at the very end; a blank code line anywhere
    // else fails in ToInt.
    if (code.empty() && in.peek() == EOF) break;
    // A code without its value line makes the whole text unreadable.
    if (!std::getline(in, valueLine)) return false;
    TPair pair;
    if (!ToInt(code, pair.Code)) return false;
    pair.Value = Trim(valueLine);
    pairs.push_back(std::move(pair));
  }
  return true;
}

// These names are also the keys by which Add finds the list of a kind, so each kind needs a
// distinct one.
const char* KindName(TDxfEntityKind kind) {
  switch (kind) {
    case TDxfEntityKind::Line: return "LINE";
    case TDxfEntityKind::Circle: return "CIRCLE";
    case TDxfEntityKind::Arc: return "ARC";
    case TDxfEntityKind::Polyline: return "POLYLINE";
    case TDxfEntityKind::Point: return "POINT";
    case TDxfEntityKind::Text: return "TEXT";
  }
  return "";
}

// A cursor parser over the pairs. The section readers leave `i_` just past ENDSEC, while the field
// readers stop on the next code 0 without consuming it, so that their caller can see what begins
// there. A false return means a malformed value and ends the parse.
class TParser {
 public:
  TParser(const std::vector<TPair>& pairs, DXF_Object& drawing) : p_(pairs), d_(drawing) {}

  // Pairs outside a section are skipped one by one, and a text without any SECTION is not taken
  // for a drawing.
  bool Run() {
    bool sawSection = false, headerExtents = false;
    bool haveMin = false, haveMax = false;
    while (i_ < p_.size()) {
      if (!Is(0, "SECTION")) {
        ++i_;
        continue;
      }
      sawSection = true;
      ++i_;
      // The section's name has to be the very next pair after SECTION.
      if (i_ >= p_.size() || p_[i_].Code != 2) return false;
      const std::string section = p_[i_++].Value;
      if (section == "HEADER") {
        if (!ReadHeader(haveMin, haveMax)) return false;
      } else if (section == "TABLES") {
        if (!ReadTables()) return false;
      } else if (section == "ENTITIES") {
        if (!ReadEntities()) return false;
      } else {
        SkipSection();
      }
    }
    // Header corners count only when both were given and are in order; a pair such as 1e20 for the
    // lower and -1e20 for the upper corner falls back to the entities' bounds.
    headerExtents = haveMin && haveMax && d_.ExtentMin.X <= d_.ExtentMax.X && d_.ExtentMin.Y <= d_.ExtentMax.Y;
    if (!headerExtents) EntityExtents();
    return sawSection;
  }

 private:
  bool Is(int32_t code, const char* value) const {
    return i_ < p_.size() && p_[i_].Code == code && p_[i_].Value == value;
  }

  // When the pairs run out before ENDSEC the section simply ends there; the other section readers
  // treat a cut-off section the same way.
  void SkipSection() {
    while (i_ < p_.size() && !Is(0, "ENDSEC")) ++i_;
    if (i_ < p_.size()) ++i_;
  }

  // Stops at code 0 or 9, so the next header variable or the end of the section is left for the
  // caller. A coordinate that does not appear keeps its earlier value.
  bool ReadPoint(TDxfPoint3& point, int32_t base) {
    // Codes base, base + 10 and base + 20 follow one another.
    while (i_ < p_.size() && p_[i_].Code != 0 && p_[i_].Code != 9) {
      const int32_t c = p_[i_].Code;
      double v;
      if (c == base || c == base + 10 || c == base + 20) {
        if (!ToDouble(p_[i_].Value, v)) return false;
        (c == base ? point.X : c == base + 10 ? point.Y : point.Z) = v;
      }
      ++i_;
    }
    return true;
  }

  bool ReadHeader(bool& haveMin, bool& haveMax) {
    while (i_ < p_.size() && !Is(0, "ENDSEC")) {
      if (p_[i_].Code == 9 && (p_[i_].Value == "$EXTMIN" || p_[i_].Value == "$EXTMAX")) {
        const bool isMin = p_[i_].Value == "$EXTMIN";
        // The name pair has to be passed first: it has code 9 itself, and ReadPoint would stop on
        // it at once.
        ++i_;
        if (!ReadPoint(isMin ? d_.ExtentMin : d_.ExtentMax, 10)) return false;
        (isMin ? haveMin : haveMax) = true;
      } else {
        ++i_;
      }
    }
    if (i_ < p_.size()) ++i_;
    return true;
  }

  // Only a code 0 LAYER opens an entry; the table's own name, a code 2 pair with the same value,
  // does not match. Layers named here exist even when no entity uses them, so they show in the
  // outline.
  bool ReadTables() {
    while (i_ < p_.size() && !Is(0, "ENDSEC")) {
      if (Is(0, "LAYER")) {
        ++i_;
        std::string name;
        int32_t color = 7;
        while (i_ < p_.size() && p_[i_].Code != 0) {
          if (p_[i_].Code == 2) name = p_[i_].Value;
          if (p_[i_].Code == 62 && !ToInt(p_[i_].Value, color)) return false;
          ++i_;
        }
        // Looking the layer up rather than adding it means a repeated name updates the colour of
        // the one layer.
        if (!name.empty()) Layer(name).Color = color;
      } else {
        ++i_;
      }
    }
    if (i_ < p_.size()) ++i_;
    return true;
  }

  // Finds a layer by name or appends it, so layers stand in order of first mention. The reference
  // stays valid when more layers are added, because the vector holds pointers and the layer itself
  // does not move.
  DXF_Layer& Layer(const std::string& name) {
    for (auto& layer : d_.Layers)
      if (layer->Name == name) return *layer;
    d_.Layers.push_back(std::make_unique<DXF_Layer>());
    d_.Layers.back()->Name = name;
    return *d_.Layers.back();
  }

  // Puts the entity in its layer's list for that kind, creating layer and list on first use; lists
  // are therefore never empty. An entity without a layer name goes to layer "0".
  void Add(const std::string& layerName, TDxfEntity entity) {
    DXF_Layer& layer = Layer(layerName.empty() ? "0" : layerName);
    const std::string kind = KindName(entity.Kind);
    for (auto& list : layer.Lists)
      if (list->Name == kind) {
        list->Entities.push_back(std::move(entity));
        return;
      }
    layer.Lists.push_back(std::make_unique<Entity_List>());
    layer.Lists.back()->Name = kind;
    layer.Lists.back()->Entities.push_back(std::move(entity));
  }

  // Reads the group codes of one entity up to the next code 0; with `vertices` the repeated
  // 10/20 pairs of a light-weight polyline become its points.
  bool ReadFields(TDxfEntity& e, std::string& layer, bool vertices) {
    // Codes 10 to 30 gather in p1 and 11 to 31 in p2, whatever their order; they become points
    // only after the last field.
    TDxfPoint3 p1, p2;
    while (i_ < p_.size() && p_[i_].Code != 0) {
      const TPair& f = p_[i_++];
      double v = 0;
      switch (f.Code) {
        case 8: layer = f.Value; break;
        case 1: e.Text = f.Value; break;
        case 62:
          if (!ToInt(f.Value, e.Color)) return false;
          break;
        case 70: {
          int32_t flags = 0;
          if (!ToInt(f.Value, flags)) return false;
          // Only the lowest bit means closed, so 129 closes the polyline as 1 does.
          e.Closed = (flags & 1) != 0;
          break;
        }
        case 10:
        case 20:
        case 30:
        case 11:
        case 21:
        case 31:
        case 40:
        case 50:
        case 51:
          if (!ToDouble(f.Value, v)) return false;
          if (f.Code == 10) {
            if (vertices) {
              // Each code 10 starts a new point and the 20 after it completes it: 10 = 1, 20 = 2,
              // 10 = 3, 20 = 4 gives (1, 2) and (3, 4).
              e.Points.push_back({v, 0, 0});
            } else {
              p1.X = v;
            }
          } else if (f.Code == 20) {
            if (vertices && !e.Points.empty())
              e.Points.back().Y = v;
            else
              p1.Y = v;
          } else if (f.Code == 30) {
            p1.Z = v;
          } else if (f.Code == 11) {
            p2.X = v;
          } else if (f.Code == 21) {
            p2.Y = v;
          } else if (f.Code == 31) {
            p2.Z = v;
          } else if (f.Code == 40) {
            // One field serves two purposes: the radius of a circle or arc, and the height of a
            // text.
            e.Radius = v;
          } else if (f.Code == 50) {
            e.StartAngle = v;
          } else {
            e.EndAngle = v;
          }
          break;
        default: break;
      }
    }
    // Outside the vertex mode there is always at least one point, (0, 0, 0) if the file gave no
    // coordinates, and a line always has two. ReadEntities relies on this when it takes the front
    // point of a VERTEX.
    if (!vertices) {
      e.Points.push_back(p1);
      if (e.Kind == TDxfEntityKind::Line) e.Points.push_back(p2);
    }
    return true;
  }

  // Each turn starts at a code 0 pair and ends at the next one. Types without a reader have their
  // fields skipped, so they do not make the drawing fail.
  bool ReadEntities() {
    while (i_ < p_.size() && !Is(0, "ENDSEC")) {
      if (p_[i_].Code != 0) {
        ++i_;
        continue;
      }
      const std::string type = p_[i_++].Value;
      TDxfEntity e;
      std::string layer;
      if (type == "LINE" || type == "CIRCLE" || type == "ARC" || type == "POINT" || type == "TEXT") {
        e.Kind = type == "LINE"     ? TDxfEntityKind::Line
                 : type == "CIRCLE" ? TDxfEntityKind::Circle
                 : type == "ARC"    ? TDxfEntityKind::Arc
                 : type == "POINT"  ? TDxfEntityKind::Point
                                    : TDxfEntityKind::Text;
        if (!ReadFields(e, layer, false)) return false;
        Add(layer, std::move(e));
      } else if (type == "LWPOLYLINE") {
        e.Kind = TDxfEntityKind::Polyline;
        if (!ReadFields(e, layer, true)) return false;
        if (!e.Points.empty()) Add(layer, std::move(e));
      } else if (type == "POLYLINE") {
        e.Kind = TDxfEntityKind::Polyline;
        // The POLYLINE record can carry a point of its own that is not a vertex, so it is read
        // into a separate entity and only the closed flag, the colour and the layer are taken
        // over.
        TDxfEntity head;
        if (!ReadFields(head, layer, false)) return false;
        e.Closed = head.Closed;
        e.Color = head.Color;
        // The vertices follow as records of their own. Their layer is read but dropped: the
        // polyline stays whole on the layer of its head.
        while (Is(0, "VERTEX")) {
          ++i_;
          TDxfEntity vertex;
          std::string vertexLayer;
          if (!ReadFields(vertex, vertexLayer, false)) return false;
          e.Points.push_back(vertex.Points.front());
        }
        if (Is(0, "SEQEND")) {
          ++i_;
          while (i_ < p_.size() && p_[i_].Code != 0) ++i_;
        }
        if (!e.Points.empty()) Add(layer, std::move(e));
      } else {
        while (i_ < p_.size() && p_[i_].Code != 0) ++i_;
      }
    }
    if (i_ < p_.size()) ++i_;
    return true;
  }

  // An arc counts as its full circle, so the box can be larger than what is drawn: centre (5, 5)
  // with radius 2 gives (3, 3) to (7, 7). Texts count by their insertion point alone.
  void EntityExtents() {
    double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
    auto take = [&](double x, double y) {
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    };
    for (const auto& layer : d_.Layers)
      for (const auto& list : layer->Lists)
        for (const TDxfEntity& e : list->Entities)
          for (const TDxfPoint3& p : e.Points) {
            if (e.Kind == TDxfEntityKind::Circle || e.Kind == TDxfEntityKind::Arc) {
              take(p.X - e.Radius, p.Y - e.Radius);
              take(p.X + e.Radius, p.Y + e.Radius);
            } else {
              take(p.X, p.Y);
            }
          }
    // The limits start inverted and the first point sets both, so they are still inverted only
    // when there was no point at all.
    if (minX > maxX) {
      d_.ExtentMin = {};
      d_.ExtentMax = {};
      return;
    }
    d_.ExtentMin = {minX, minY, 0};
    d_.ExtentMax = {maxX, maxY, 0};
  }

  // Held by reference: the pairs and the drawing have to outlive the parser, as they do in Parse.
  const std::vector<TPair>& p_;
  DXF_Object& d_;
  size_t i_ = 0;
};

}  // namespace

DXF_Object::DXF_Object(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  Name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream text;
  // The tests run in order: open, copy, parse. Inserting a stream buffer that yields no characters
  // sets the fail state, so an empty file also ends as "ERROR".
  if (!in || !(text << in.rdbuf()) || !Parse(text.str())) {
    Name = "ERROR";
    // Parsing fills the drawing as it goes, so a failure halfway leaves layers and corners behind
    // that have to be cleared.
    Layers.clear();
    ExtentMin = ExtentMax = {};
  }
}

// Uses plain new because the default constructor is private and make_unique could not reach it. A
// failure still returns an object, never null.
std::unique_ptr<DXF_Object> DXF_Object::FromText(const std::string& text, const std::string& name) {
  std::unique_ptr<DXF_Object> d(new DXF_Object());
  d->Name = name;
  if (!d->Parse(text)) {
    d->Name = "ERROR";
    d->Layers.clear();
    d->ExtentMin = d->ExtentMax = {};
  }
  return d;
}

bool DXF_Object::Parse(const std::string& text) {
  std::vector<TPair> pairs;
  if (!ReadPairs(text, pairs)) return false;
  TParser parser(pairs, *this);
  return parser.Run();
}

// The list pointers are borrowed from the drawing and are valid only as long as it keeps those
// lists.
std::vector<DXF_Object::TOutlineLine> DXF_Object::Outline() const {
  std::vector<TOutlineLine> lines;
  lines.push_back({Name, nullptr});
  for (const auto& layer : Layers) {
    lines.push_back({"  " + layer->Name, nullptr});
    for (const auto& list : layer->Lists) lines.push_back({"    " + list->Name, list.get()});
  }
  return lines;
}

void Entity_List::Draw(QPainter& painter, const std::function<QPointF(double, double)>& map) const {
  for (const TDxfEntity& e : Entities) {
    if (e.Points.empty()) continue;
    const TDxfPoint3& c = e.Points.front();
    switch (e.Kind) {
      case TDxfEntityKind::Line:
        if (e.Points.size() >= 2) painter.drawLine(map(c.X, c.Y), map(e.Points[1].X, e.Points[1].Y));
        break;
      case TDxfEntityKind::Point: painter.drawPoint(map(c.X, c.Y)); break;
      case TDxfEntityKind::Circle:
      case TDxfEntityKind::Arc: {
        // Drawn as a polygon through the mapping, so that a mirrored or stretched view stays right.
        double start = 0, sweep = 360;
        if (e.Kind == TDxfEntityKind::Arc) {
          start = e.StartAngle;
          // An end before the start runs through zero: 350 to 10 gives -340, and adding 360 makes
          // a sweep of 20 degrees. Equal angles, or 0 to 360, give 0 and so a full turn.
          sweep = std::fmod(e.EndAngle - e.StartAngle, 360.0);
          // The difference of two huge angles can overflow to infinity, for which fmod gives NaN;
          // that is drawn as a full circle.
          if (!std::isfinite(sweep)) sweep = 360;
          if (sweep <= 0) sweep += 360;
        }
        QPolygonF poly;
        constexpr int steps = 72;
        // Both ends are included, 73 points for 72 steps, so a full circle returns to its start;
        // each step is then 5 degrees.
        for (int k = 0; k <= steps; ++k) {
          const double a = (start + sweep * k / steps) * M_PI / 180;
          poly << map(c.X + e.Radius * std::cos(a), c.Y + e.Radius * std::sin(a));
        }
        painter.drawPolyline(poly);
        break;
      }
      case TDxfEntityKind::Polyline: {
        QPolygonF poly;
        for (const TDxfPoint3& p : e.Points) poly << map(p.X, p.Y);
        // drawPolyline does not join the ends, so a closed polyline repeats its first point.
        if (e.Closed) poly << map(c.X, c.Y);
        painter.drawPolyline(poly);
        break;
      }
      case TDxfEntityKind::Text: {
        const QPointF at = map(c.X, c.Y);
        // The text height goes through the mapping like any other length: a height of 2.5 at 4
        // pixels a unit gives 10. The absolute value covers a mapping that turns the y axis over.
        const double height = std::abs(map(c.X, c.Y + e.Radius).y() - at.y());
        // The lower bound also keeps the truncated pixel size at 1 or more, as setPixelSize
        // requires; texts outside the range are left out.
        if (height < 1 || height > 10000) break;
        QFont font = painter.font();
        font.setPixelSize(int(height));
        painter.setFont(font);
        painter.drawText(at, QString::fromStdString(e.Text));
        break;
      }
    }
  }
}

}  // namespace brm
