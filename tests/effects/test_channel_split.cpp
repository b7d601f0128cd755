// The channel split's and the combination's pure parts: the combined caption, the HSV round
// trip, and pictures of differing sizes refused.
#include <gtest/gtest.h>

#include <cstdlib>

#include "effects/channels/channel_split.h"

namespace brm {
namespace {

TEST(ChannelSplit, TheCombinedCaptionDropsTheFirstBracketedPart) {
  struct Case {
    const char* caption;
    const char* combined;
  };
  for (const Case c :
       {Case{"photo.png (Red)", "photo.png  (Combined RGB)"}, Case{"a (x) (y)", "a  (y) (Combined RGB)"},
        Case{"a)b(c", "a)b(c (Combined RGB)"}, Case{"plain", "plain (Combined RGB)"}, Case{"", " (Combined RGB)"}})
    EXPECT_EQ(CombinedCaption(c.caption), c.combined) << c.caption;
}

TEST(ChannelSplit, HsvChannelsCombineBackWithinRounding) {
  TBitmap32 picture;
  picture.SetSize(16, 16);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x)
      picture.SetPixel(x, y, 0x80000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 77u);
  const std::vector<std::unique_ptr<TBitmap32>> channels = SplitChannels(picture, TChannelSet::Hsv);
  ASSERT_EQ(channels.size(), 3u);
  TBitmap32 back;
  ASSERT_TRUE(CombinePictures(TCombineMode::Hsv, {channels[0].get(), channels[1].get(), channels[2].get()}, back));
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const TColor32 a = picture.GetPixel(x, y), b = back.GetPixel(x, y);
      EXPECT_EQ(b >> 24, 255u);
      for (int shift : {0, 8, 16})
        EXPECT_LE(std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)), 6) << x << "," << y;
    }
}

TEST(ChannelSplit, PicturesOfDifferingSizesOrMissingOnesAreRefused) {
  TBitmap32 big, small, result;
  big.SetSize(8, 8);
  small.SetSize(8, 4);
  result.SetSize(2, 2);
  EXPECT_FALSE(CombinePictures(TCombineMode::Rgb, {&big, &big, &small}, result));
  EXPECT_FALSE(CombinePictures(TCombineMode::Rgb, {&small, &big, &big}, result));  // larger ones too
  EXPECT_FALSE(CombinePictures(TCombineMode::Cmyk, {&big, &big, &big}, result));   // the fourth is missing
  EXPECT_FALSE(CombinePictures(TCombineMode::Cmyk, {&big, &big, &big, nullptr}, result));
  EXPECT_EQ(result.Width(), 2);  // nothing written
  EXPECT_TRUE(CombinePictures(TCombineMode::Rgb, {&big, &big, &big, nullptr}, result));
  EXPECT_EQ(result.Width(), 8);
}

}  // namespace
}  // namespace brm
