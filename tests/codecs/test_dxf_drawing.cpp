/*
 * Checks how DXF_Object sorts a drawing's entities into layers and, inside each layer, into lists
 * by kind, and how it settles the drawing's extents. A drawing comes in as a path given to the
 * constructor or as text given to FromText together with the name to report. A failed read shows
 * as "ERROR" in Name, so several tests assert Name before they index into the layers. The first
 * tests read sample files, while the later ones build their text in place as pairs of lines, a
 * group code and then its value.
 */
#include <gtest/gtest.h>

#include <string>

#include "codecs/dxf_drawing.h"

namespace brm {
namespace {

// The closing slash lets a test append a bare file name. BRM_SOURCE_ROOT has to be defined when
// this is compiled.
const std::string kDxf = std::string(BRM_SOURCE_ROOT) + "/tests/data/dxf/";

TEST(DxfDrawing, ReadsLayersListsAndHeaderExtents) {
  DXF_Object d(kDxf + "square_and_circle.dxf");
  EXPECT_EQ(d.Name, "square_and_circle.dxf");
  EXPECT_EQ(d.ExtentMin.X, 0.0);
  EXPECT_EQ(d.ExtentMax.X, 200.0);
  EXPECT_EQ(d.ExtentMax.Y, 100.0);
  std::vector<std::string> outline;
  // The star marks rows whose List is set, so one comparison checks the text, the indent (two
  // spaces a level) and which rows stand for a list.
  for (const auto& line : d.Outline()) outline.push_back(line.Text + (line.List ? "*" : ""));
  // This order also fixes the indexes used below: Layers[0] is WALLS and its Lists[1] is POLYLINE,
  // while Layers[1]->Lists[1] is the ARC list of DOORS.
  EXPECT_EQ(outline, (std::vector<std::string>{"square_and_circle.dxf", "  WALLS", "    LINE*", "    POLYLINE*",
                                               "  DOORS", "    CIRCLE*", "    ARC*"}));
  const Entity_List& lines = *d.Layers[0]->Lists[0];
  ASSERT_EQ(lines.Entities.size(), 2u);
  EXPECT_EQ(lines.Entities[1].Points[0].X, 200.0);
  EXPECT_EQ(lines.Entities[1].Points[1].Y, 100.0);
  const TDxfEntity& poly = d.Layers[0]->Lists[1]->Entities[0];
  EXPECT_TRUE(poly.Closed);
  ASSERT_EQ(poly.Points.size(), 3u);
  EXPECT_EQ(poly.Points[2].Y, 50.0);
  const TDxfEntity& arc = d.Layers[1]->Lists[1]->Entities[0];
  EXPECT_EQ(arc.Radius, 10.0);
  EXPECT_EQ(arc.EndAngle, 90.0);
  EXPECT_EQ(d.Layers[1]->Color, 3);
}

TEST(DxfDrawing, ExtentsFromEntitiesWithoutHeader) {
  DXF_Object d(kDxf + "polyline_no_header.dxf");
  ASSERT_EQ(d.Name, "polyline_no_header.dxf");
  // Exact comparison works here because values such as -5.5 and -7.75 have exact binary forms.
  EXPECT_EQ(d.ExtentMin.X, -5.5);
  EXPECT_EQ(d.ExtentMin.Y, -7.75);
  EXPECT_EQ(d.ExtentMax.X, 12.0);
  EXPECT_EQ(d.ExtentMax.Y, 3.0);
  ASSERT_EQ(d.Layers.size(), 2u);
  EXPECT_EQ(d.Layers[0]->Name, "0");
  EXPECT_EQ(d.Layers[0]->Lists[0]->Entities[0].Points.size(), 2u);
  EXPECT_EQ(d.Layers[1]->Lists[1]->Entities[0].Text, "Hello");
}

TEST(DxfDrawing, UnreadableFilesAreNamedError) {
  // "/" is a directory, so it exists but holds no drawing. It is wrapped in std::string because
  // the braced list needs one element type.
  for (const std::string& name : {kDxf + "bad_number.dxf", kDxf + "missing.dxf", std::string("/")}) {
    DXF_Object d(name);
    EXPECT_EQ(d.Name, "ERROR") << name;
    EXPECT_TRUE(d.Layers.empty());
  }
  EXPECT_EQ(DXF_Object::FromText("", "x")->Name, "ERROR");                 // no section
  EXPECT_EQ(DXF_Object::FromText("0\nSECTION\n2\n", "x")->Name, "ERROR");  // value missing
  EXPECT_EQ(DXF_Object::FromText("zero\nSECTION\n", "x")->Name, "ERROR");  // code not a number
  // Lines ending in CR LF must read like plain ones, and an ENTITIES section with nothing in it is
  // still a valid drawing.
  EXPECT_EQ(DXF_Object::FromText("0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n", "ok")->Name, "ok");
}

// The header's extents stand for the drawing when both corners are given in order; otherwise the
// extents are those of the entities (here a line from (0, 0) to (10, 5)).
TEST(DxfDrawing, HeaderExtentsWinOnlyWhenWholeAndInOrder) {
  // The result has no EOF pair, since the entities text that follows it supplies one.
  auto header = [](const std::string& vars) { return "0\nSECTION\n2\nHEADER\n" + vars + "0\nENDSEC\n"; };
  auto point = [](const char* name, double x, double y) {
    return "9\n" + std::string(name) + "\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n30\n0\n";
  };
  // No accepted header box below equals this line's box, so the numbers show which source was
  // used.
  const std::string entities =
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n5\n0\nENDSEC\n0\nEOF\n";
  struct Case {
    const char* what;
    std::string vars;
    double minX, minY, maxX, maxY;
  };
  // Equal coordinates count as in order: the flat box has 4 for both x values and is kept. One
  // reversed axis rejects the whole header, so 20 > -2 in x discards the y range -3 to 15 as well.
  const Case cases[] = {
      {"both corners", point("$EXTMIN", -2, -3) + point("$EXTMAX", 20, 15), -2, -3, 20, 15},
      {"corners after another variable", "9\n$ACADVER\n1\nAC1009\n" + point("$EXTMAX", 30, 40) + point("$EXTMIN", 1, 2),
       1, 2, 30, 40},
      {"a flat header box", point("$EXTMIN", 4, 4) + point("$EXTMAX", 4, 9), 4, 4, 4, 9},
      {"only the lower corner", point("$EXTMIN", -2, -3), 0, 0, 10, 5},
      {"only the upper corner", point("$EXTMAX", 20, 15), 0, 0, 10, 5},
      {"corners turned round in x", point("$EXTMIN", 20, -3) + point("$EXTMAX", -2, 15), 0, 0, 10, 5},
      {"corners turned round in y", point("$EXTMIN", -2, 15) + point("$EXTMAX", 20, -3), 0, 0, 10, 5},
      {"names under another code", "1\n$EXTMIN\n10\n-2\n20\n-3\n1\n$EXTMAX\n10\n20\n20\n15\n", 0, 0, 10, 5},
  };
  for (const Case& c : cases) {
    const auto d = DXF_Object::FromText(header(c.vars) + entities, "x");
    ASSERT_EQ(d->Name, "x") << c.what;
    EXPECT_EQ(d->ExtentMin.X, c.minX) << c.what;
    EXPECT_EQ(d->ExtentMin.Y, c.minY) << c.what;
    EXPECT_EQ(d->ExtentMax.X, c.maxX) << c.what;
    EXPECT_EQ(d->ExtentMax.Y, c.maxY) << c.what;
  }
}

// Every group code of an entity lands in its own field: the first point (10, 20, 30), a line's
// second point (11, 21, 31), radius or height (40), the two angles (50, 51), colour (62), the
// closed flag (70) and the text (1). A light-weight polyline's 10/20 pairs are its points; a
// stray 20 before its first 10, and its elevation (30), add no point.
TEST(DxfDrawing, GroupCodesFillTheEntityFields) {
  // The entities name layers A and B only through code 8, with no layer table, and the layers are
  // expected in order of first use.
  const std::string text =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n8\nA\n62\n5\n10\n1.5\n20\n-2\n30\n3\n11\n4\n21\n5.25\n31\n-6\n"
      "0\nCIRCLE\n8\nA\n10\n7\n20\n8\n30\n9\n40\n2.5\n"
      "0\nARC\n8\nB\n10\n-1\n20\n-3\n40\n4\n50\n30\n51\n210\n"
      "0\nTEXT\n8\nB\n10\n11\n20\n12\n40\n1.75\n1\nHello\n"
      "0\nLWPOLYLINE\n8\nB\n70\n1\n20\n99\n30\n7\n10\n1\n20\n2\n10\n3\n20\n4\n10\n5\n20\n6\n"
      "0\nLWPOLYLINE\n8\nB\n70\n0\n10\n-8\n20\n-9\n"
      "0\nENDSEC\n0\nEOF\n";
  const auto d = DXF_Object::FromText(text, "fields");
  ASSERT_EQ(d->Name, "fields");
  ASSERT_EQ(d->Layers.size(), 2u);
  // Finds a list by name, so the checks don't depend on the order of lists in a layer. The layer
  // index must be valid, which the size assertion above ensures.
  auto list = [&](size_t layer, const char* name) -> const Entity_List& {
    for (const auto& l : d->Layers[layer]->Lists)
      if (l->Name == name) return *l;
    ADD_FAILURE() << "no list " << name << " on layer " << layer;
    // Static, because a reference to it is returned. Being empty, it then stops the caller at its
    // own size assertion.
    static const Entity_List none;
    return none;
  };
  // Plain nested vectors let one comparison cover the number of points, their order and all three
  // coordinates.
  auto points = [](const TDxfEntity& e) {
    std::vector<std::vector<double>> out;
    for (const TDxfPoint3& p : e.Points) out.push_back({p.X, p.Y, p.Z});
    return out;
  };
  using P = std::vector<std::vector<double>>;
  EXPECT_EQ(d->Layers[0]->Name, "A");
  EXPECT_EQ(d->Layers[1]->Name, "B");

  const Entity_List& lines = list(0, "LINE");
  ASSERT_EQ(lines.Entities.size(), 1u);
  EXPECT_EQ(points(lines.Entities[0]), (P{{1.5, -2, 3}, {4, 5.25, -6}}));
  EXPECT_EQ(lines.Entities[0].Color, 5);

  const Entity_List& circles = list(0, "CIRCLE");
  ASSERT_EQ(circles.Entities.size(), 1u);
  EXPECT_EQ(points(circles.Entities[0]), (P{{7, 8, 9}}));
  EXPECT_EQ(circles.Entities[0].Radius, 2.5);
  EXPECT_EQ(circles.Entities[0].Color, 256);  // by layer when not given

  const Entity_List& arcs = list(1, "ARC");
  ASSERT_EQ(arcs.Entities.size(), 1u);
  // The arc gives no code 30, so its Z stays 0.
  EXPECT_EQ(points(arcs.Entities[0]), (P{{-1, -3, 0}}));
  EXPECT_EQ(arcs.Entities[0].Radius, 4.0);
  EXPECT_EQ(arcs.Entities[0].StartAngle, 30.0);
  EXPECT_EQ(arcs.Entities[0].EndAngle, 210.0);

  const Entity_List& texts = list(1, "TEXT");
  ASSERT_EQ(texts.Entities.size(), 1u);
  EXPECT_EQ(points(texts.Entities[0]), (P{{11, 12, 0}}));
  EXPECT_EQ(texts.Entities[0].Radius, 1.75);
  EXPECT_EQ(texts.Entities[0].Text, "Hello");

  // Both entities are written as LWPOLYLINE but are filed under POLYLINE.
  const Entity_List& polylines = list(1, "POLYLINE");
  ASSERT_EQ(polylines.Entities.size(), 2u);
  // The stray 99 does not become the Y of the first point, and the elevation 7 does not reach Z:
  // the first 10/20 pair gives (1, 2, 0).
  EXPECT_EQ(points(polylines.Entities[0]), (P{{1, 2, 0}, {3, 4, 0}, {5, 6, 0}}));
  EXPECT_TRUE(polylines.Entities[0].Closed);
  // Nothing carries over from the polyline before: this one has just its own point and is open.
  EXPECT_EQ(points(polylines.Entities[1]), (P{{-8, -9, 0}}));
  EXPECT_FALSE(polylines.Entities[1].Closed);
}

}  // namespace
}  // namespace brm
