#include <gtest/gtest.h>

#include <utility>

#include "raster/bitmap_layer.h"
#include "raster/lazy_array.h"

using namespace brm;

namespace {

TEST(LazyArray, ReadsSeeZerosUntilTheFirstWriteAndCopiesAreDeep) {
  TLazyArray<TPoint, 1002> points;
  const auto& seen = points;
  EXPECT_EQ(seen[1001].X, 0);
  EXPECT_EQ(seen.data()[5].Y, 0);
  EXPECT_FALSE(points.Allocated());  // reading took no memory
  points[3] = TPoint{7, 9};
  ASSERT_TRUE(points.Allocated());
  EXPECT_EQ(seen[3].Y, 9);
  EXPECT_EQ(seen[4].X, 0);

  TLazyArray<TPoint, 1002> copy = points;
  copy[3].X = 100;
  EXPECT_EQ(points[3].X, 7);
  copy = TLazyArray<TPoint, 1002>{};
  EXPECT_FALSE(copy.Allocated());
  EXPECT_EQ(std::as_const(copy)[3].X, 0);
}

// A layer that is never an object keeps no point lists, mesh or frame palette; a layer copy of an
// object keeps its points.
TEST(LazyArray, OnlyLayersThatUseTheirObjectFieldsHoldThem) {
  TLayerCollection layers;
  auto* image = new TBitmapLayer(&layers);
  image->Bitmap()->SetSize(4, 4);
  image->SetLocation(TFloatRect{0, 0, 4, 4});
  TBitmap32 buffer;
  buffer.SetSize(8, 8);
  image->Paint(&buffer);
  EXPECT_FALSE(image->Points.Allocated() || image->PointsF.Allocated() || image->BasePoints.Allocated() ||
               image->Mesh.ModelFaces.Allocated() || image->Mesh.ViewFaces.Allocated() ||
               image->FramePalette.Allocated());
  auto* object = new TBitmapLayer(&layers);
  object->Points[1] = TPoint{5, 6};
  object->Mesh.ModelFaces[2].VertexCount = 4;
  const Mesh3D mesh = object->Mesh;
  EXPECT_EQ(mesh.ModelFaces[2].VertexCount, 4);
  EXPECT_EQ(object->Points[1].Y, 6);
  // Every layer shares one stripe picture.
  EXPECT_EQ(image->StripeBitmap, object->StripeBitmap);
}

}  // namespace
