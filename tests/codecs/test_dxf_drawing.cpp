#include <gtest/gtest.h>

#include <string>

#include "codecs/dxf_drawing.h"

namespace brm {
namespace {

const std::string kDxf = std::string(BRM_SOURCE_ROOT) + "/tests/data/dxf/";

TEST(DxfDrawing, ReadsLayersListsAndHeaderExtents) {
  DXF_Object d(kDxf + "square_and_circle.dxf");
  EXPECT_EQ(d.Name, "square_and_circle.dxf");
  EXPECT_EQ(d.ExtentMin.X, 0.0);
  EXPECT_EQ(d.ExtentMax.X, 200.0);
  EXPECT_EQ(d.ExtentMax.Y, 100.0);
  std::vector<std::string> outline;
  for (const auto& line : d.Outline()) outline.push_back(line.Text + (line.List ? "*" : ""));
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
  for (const std::string& name : {kDxf + "bad_number.dxf", kDxf + "missing.dxf", std::string("/")}) {
    DXF_Object d(name);
    EXPECT_EQ(d.Name, "ERROR") << name;
    EXPECT_TRUE(d.Layers.empty());
  }
  EXPECT_EQ(DXF_Object::FromText("", "x")->Name, "ERROR");                 // no section
  EXPECT_EQ(DXF_Object::FromText("0\nSECTION\n2\n", "x")->Name, "ERROR");  // value missing
  EXPECT_EQ(DXF_Object::FromText("zero\nSECTION\n", "x")->Name, "ERROR");  // code not a number
  EXPECT_EQ(DXF_Object::FromText("0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n", "ok")->Name, "ok");
}

}  // namespace
}  // namespace brm
