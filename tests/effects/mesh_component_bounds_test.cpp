// The mesh box's zoom edit at the ends of its arrows' range (1 to 500): a zoom typed at either end
// moves the arrows there; one past the end is taken as the zoom but leaves the arrows as they were.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSpinBox>

#include "effects/mesh_component.h"

namespace brm {
namespace {

TEST(MeshZoomBounds, TheArrowsFollowTypedZoomsUpToTheirEnds) {
  TMesh mesh;
  mesh.resize(216, 308);
  struct ZoomCase {
    const char* Text;
    double Zoom;
    int Arrows;
  };
  const ZoomCase cases[] = {
      {"300", 3.0, 300}, {"500", 5.0, 500}, {"250", 2.5, 250}, {"501", 5.01, 250},
      {"1", 0.01, 1},    {"40", 0.4, 40},   {"0", 0.4, 40},
  };
  for (const ZoomCase& c : cases) {
    mesh.ZoomEdit->setText(c.Text);
    EXPECT_DOUBLE_EQ(mesh.ZoomFactor(), c.Zoom) << c.Text;
    EXPECT_EQ(mesh.ZoomArrows->value(), c.Arrows) << c.Text;
  }
}

}  // namespace
}  // namespace brm
