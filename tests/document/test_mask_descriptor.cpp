// The mask descriptor's text and the mask picture, without any window: what Copy and Cut write,
// and how a paste reads a damaged or foreign text.
#include <gtest/gtest.h>

#include <vector>

#include "document/mask_descriptor.h"

namespace brm {
namespace {

constexpr int32_t kCapacity = 1002;

TEST(MaskDescriptor, WritesEveryFieldWithItsCommaAndRegionPointsRelativeToTheCorner) {
  EXPECT_EQ(WriteMaskDescriptor(8, 120, 80), "BRMMask30,8,120,80,");
  EXPECT_EQ(WriteMaskDescriptor(16, 200, 40), "BRMMask30,16,200,40,");
  EXPECT_EQ(WriteMaskDescriptor(6, 50, 40, {{10, 20}, {59, 20}, {35, 59}}, {10, 20}),
            "BRMMask30,6,50,40,3,0,0,49,0,25,39,");
  // Only a region lists points.
  EXPECT_EQ(WriteMaskDescriptor(3, 5, 6, {{1, 1}}), "BRMMask30,3,5,6,");
}

TEST(MaskDescriptor, ReadingStopsSilentlyAtTheFirstDamagedField) {
  struct Case {
    const char* text;
    bool present;
    int32_t shape, width, height, count;
    bool outline;
  };
  const Case cases[] = {
      {"Hello from another program", false, -1, -1, -1, -1, false},
      {"brmmask30,3,100,60,", false, -1, -1, -1, -1, false},  // the key is case-sensitive
      {" BRMMask30,3,100,60,", false, -1, -1, -1, -1, false},
      {"BRMMask30,3,100,60,", true, 3, 100, 60, -1, true},
      {"BRMMask30,3,120,", true, 3, 120, -1, -1, false},    // height missing
      {"BRMMask30,3,120,80", true, 3, 120, -1, -1, false},  // no comma after the height
      {"BRMMask30,3,12x,80,", true, 3, -1, -1, -1, false},
      {"BRMMask30,3,,80,", true, 3, -1, -1, -1, false},
      {"BRMMask30,3,1.5,80,", true, 3, -1, -1, -1, false},
      {"BRMMask30,3,99999999999,80,", true, 3, -1, -1, -1, false},  // out of range
      {"BRMMask30,", true, -1, -1, -1, -1, false},
      {"BRMMask30", true, -1, -1, -1, -1, false},
      {"BRMMask30,8,120,80,", true, 8, 120, 80, -1, false},
      {"BRMMask30,6,50,40,3,0,0,49,0,25,39,", true, 6, 50, 40, 3, true},
      {"BRMMask30,6,50,40,3,0,0,49,0,25,", true, 6, 50, 40, 3, false},  // a point cut short
      {"BRMMask30,6,50,40,2000,", true, 6, 50, 40, -1, false},          // more than a selection holds
      {"BRMMask30,6,50,40,-1,", true, 6, 50, 40, -1, false},
      {"BRMMask30,6,50,40,0,", true, 6, 50, 40, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TMaskDescriptor d = ReadMaskDescriptor(c.text, kCapacity);
    EXPECT_EQ(d.Present, c.present);
    EXPECT_EQ(d.Shape, c.shape);
    EXPECT_EQ(d.Width, c.width);
    EXPECT_EQ(d.Height, c.height);
    EXPECT_EQ(d.PointCount, c.count);
    EXPECT_EQ(d.HasOutline(), c.outline);
  }
  const TMaskDescriptor region = ReadMaskDescriptor("BRMMask30,6,50,40,3,0,0,49,0,25,39,", kCapacity);
  ASSERT_EQ(region.Points.size(), 3u);
  EXPECT_EQ(region.Points[1], (TPoint{49, 0}));
  EXPECT_EQ(region.Points[2], (TPoint{25, 39}));
}

TEST(MaskDescriptor, ATextLongerThanTheBufferIsReadOnlyToItsLimit) {
  // 1,002 points fit the selection, but the text is cut before the last ones are complete.
  std::string text = "BRMMask30,6,10,10,1002,";
  while (text.size() < kMaxMaskDescriptorLength + 100) text += "000000000000000000001,";
  const TMaskDescriptor d = ReadMaskDescriptor(text, kCapacity);
  EXPECT_EQ(d.PointCount, 1002);
  EXPECT_LT(d.Points.size(), 1002u);
  EXPECT_FALSE(d.HasOutline());
  const TMaskDescriptor exact =
      ReadMaskDescriptor(WriteMaskDescriptor(6, 9, 9, std::vector<TPoint>(1002, {4, 5})), kCapacity);
  EXPECT_TRUE(exact.HasOutline());
}

TEST(MaskDescriptor, TheMaskPictureCarriesAlphaAsGreyAndComesBackExactly) {
  TBitmap32 sel;
  sel.SetSize(3, 2);
  const TColor32 pixels[] = {0xFF102030u, 0x80405060u, 0x00000000u, 0x01FFFFFFu, 0xFE0000FFu, 0x7F7F7F7Fu};
  for (int32_t i = 0; i < 6; ++i) sel.SetPixel(i % 3, i / 3, pixels[i]);
  TBitmap32 picture;
  BuildMaskPicture(sel, picture);
  ASSERT_EQ(picture.Width(), 6);
  EXPECT_EQ(picture.GetPixel(4, 0), 0xFF808080u);
  EXPECT_EQ(picture.GetPixel(5, 0), 0xFF000000u);
  TBitmap32 back;
  ASSERT_TRUE(SplitMaskPicture(picture, back));
  ASSERT_EQ(back.Width(), 3);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(back.GetPixel(i % 3, i / 3), pixels[i]) << i;
  // The intensity of a coloured right half, not one channel.
  picture.SetPixel(3, 0, 0xFF00FF00u);
  ASSERT_TRUE(SplitMaskPicture(picture, back));
  EXPECT_EQ(back.GetPixel(0, 0) >> 24, 174u * 255u >> 8);
  // Too narrow to hold two halves.
  TBitmap32 narrow;
  narrow.SetSize(1, 4);
  EXPECT_FALSE(SplitMaskPicture(narrow, back));
  EXPECT_EQ(back.Width(), 3);
  // Two columns are wide enough: one selection pixel, its alpha from the white right one.
  TBitmap32 pair;
  pair.SetSize(2, 1);
  pair.SetPixel(0, 0, 0xFF102030u);
  pair.SetPixel(1, 0, 0xFFFFFFFFu);
  ASSERT_TRUE(SplitMaskPicture(pair, back));
  ASSERT_EQ(back.Width(), 1);
  EXPECT_EQ(back.GetPixel(0, 0), 0xFF102030u);
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

// A region reads as many points as its count gives; fields after them belong to no point.
TEST(MaskDescriptor, ARegionReadsOnlyTheCountedPoints) {
  struct Case {
    const char* text;
    std::vector<TPoint> points;
  };
  const Case cases[] = {
      {"BRMMask30,6,50,40,2,0,0,49,0,25,39,", {{0, 0}, {49, 0}}},
      {"BRMMask30,6,50,40,0,7,8,", {}},
      {"BRMMask30,6,50,40,1,3,4,5,6,7,8,", {{3, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TMaskDescriptor d = ReadMaskDescriptor(c.text, kCapacity);
    EXPECT_EQ(d.PointCount, int32_t(c.points.size()));
    EXPECT_EQ(d.Points, c.points);
    EXPECT_TRUE(d.HasOutline());
  }
}

}  // namespace
}  // namespace brm
