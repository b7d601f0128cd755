// The channel split and the combination: the channels each split lists, what their pictures hold,
// the combined caption, the HSV round trip, and pictures of differing sizes refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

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

// The four splits: their channels in order (layer name, caption suffix, channel code) and whether
// the pictures are drawn in colour.
TEST(ChannelSplit, EachSplitListsItsChannelsAndTheirColouring) {
  struct Channel {
    std::string name, suffix;
    int code;
    bool operator==(const Channel&) const = default;
  };
  struct Case {
    TChannelSet set;
    bool colour;
    std::vector<Channel> channels;
  };
  const std::vector<Channel> rgb = {{"Red", "(Red)", 1}, {"Green", "(Green)", 2}, {"Blue", "(Blue)", 3}};
  const Case cases[] = {
      {TChannelSet::RgbColor, true, rgb},
      {TChannelSet::RgbGray, false, rgb},
      {TChannelSet::Cmyk,
       false,
       {{"Cyan", "(Cyan)", 10}, {"Magenta", "(Magenta)", 11}, {"Yellow", "(Yellow)", 12}, {"Black", "(Black)", 13}}},
      {TChannelSet::Hsv, true, {{"Hue", "(Hue)", 4}, {"Saturation", "(Saturation)", 5}, {"Value", "(Value)", 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.set));
    EXPECT_EQ(ChannelsInColour(c.set), c.colour);
    std::vector<Channel> got;
    for (const TChannelSpec& s : ChannelsOf(c.set)) got.push_back({s.LayerName, s.Suffix, s.Code});
    EXPECT_EQ(got, c.channels);
  }
}

// What each channel picture holds for a few source colours (the source's alpha is ignored, every
// channel picture is opaque): red, green and blue in their own colour or as grey, the CMYK grey
// levels after the black is taken out, and the hue as a fully saturated colour beside the grey
// saturation and value.
TEST(ChannelSplit, ChannelPicturesHoldTheirChannelInColourOrGrey) {
  struct Case {
    TChannelSet set;
    TColor32 source;  // alpha, red, green, blue
    std::vector<TColor32> channels;
  };
  const Case cases[] = {
      {TChannelSet::RgbColor, 0x40FFFF00u, {0xFFFF0000u, 0xFF00FF00u, 0xFF000000u}},
      {TChannelSet::RgbColor, 0x00336699u, {0xFF330000u, 0xFF006600u, 0xFF000099u}},
      {TChannelSet::RgbGray, 0x40FFFF00u, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u}},
      {TChannelSet::RgbGray, 0x00336699u, {0xFF333333u, 0xFF666666u, 0xFF999999u}},
      {TChannelSet::Cmyk, 0x80FF8000u, {0xFF000000u, 0xFF7F7F7Fu, 0xFFFFFFFFu, 0xFF000000u}},
      {TChannelSet::Cmyk, 0x80333333u, {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFFCCCCCCu}},
      {TChannelSet::Hsv, 0x10FF0000u, {0xFFFF0000u, 0xFFFFFFFFu, 0xFFFFFFFFu}},
      {TChannelSet::Hsv, 0x100000FFu, {0xFF0000FFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.set) << " of " << std::hex << c.source);
    TBitmap32 source;
    source.SetSize(3, 2);
    source.Clear(c.source);
    const std::vector<std::unique_ptr<TBitmap32>> got = SplitChannels(source, c.set);
    ASSERT_EQ(got.size(), c.channels.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i]->Width(), 3);
      ASSERT_EQ(got[i]->Height(), 2);
      for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
          EXPECT_EQ(got[i]->GetPixel(x, y), c.channels[i]) << i << " at " << x << "," << y;
    }
  }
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
