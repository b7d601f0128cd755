// A small reader of ASCII DXF drawings: the header's extents, the layers and, per layer, one list
// of entities of each kind (lines, circles, arcs, polylines, points, texts), with the drawing of
// an entity list through a world-to-screen mapping. A file that cannot be read gives a drawing
// named "ERROR".
#pragma once

#include <QPointF>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace brm {

struct TDxfPoint3 {
  double X = 0, Y = 0, Z = 0;
};

enum class TDxfEntityKind { Line, Circle, Arc, Polyline, Point, Text };

struct TDxfEntity {
  TDxfEntityKind Kind = TDxfEntityKind::Line;
  std::vector<TDxfPoint3> Points;       // line: 2; circle, arc, point, text: the centre or insertion point
  double Radius = 0;                    // circle and arc; text: height
  double StartAngle = 0, EndAngle = 0;  // arc, degrees counter-clockwise
  bool Closed = false;                  // polyline
  int32_t Color = 256;                  // the DXF colour number (256: by layer)
  std::string Text;
};

// The entities of one kind on one layer.
class Entity_List {
 public:
  std::string Name;  // the entity kind: "LINE", "CIRCLE", "ARC", "POLYLINE", "POINT", "TEXT"
  std::vector<TDxfEntity> Entities;
  // Draws every entity with the painter's pen through `map` (world to screen).
  void Draw(QPainter& painter, const std::function<QPointF(double x, double y)>& map) const;
};

struct DXF_Layer {
  std::string Name;
  int32_t Color = 7;
  std::vector<std::unique_ptr<Entity_List>> Lists;
};

class DXF_Object {
 public:
  // Reads `fileName`; Name becomes the file's name without its folder, or "ERROR" when the file
  // cannot be read as a DXF drawing.
  explicit DXF_Object(const std::string& fileName);
  // Reads a drawing from its text.
  static std::unique_ptr<DXF_Object> FromText(const std::string& text, const std::string& name);

  std::string Name;
  std::vector<std::unique_ptr<DXF_Layer>> Layers;
  // The lower and upper corners: the header's $EXTMIN and $EXTMAX, or the entities' bounds when
  // the header names none.
  TDxfPoint3 ExtentMin, ExtentMax;

  // The outline: the drawing's name, each layer's name after two blanks and each of its entity
  // lists' names after four, with the entity list of each line (null for the others).
  struct TOutlineLine {
    std::string Text;
    const Entity_List* List = nullptr;
  };
  std::vector<TOutlineLine> Outline() const;

 private:
  DXF_Object() = default;
  bool Parse(const std::string& text);
};

}  // namespace brm
