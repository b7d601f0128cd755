/*
 * Runs the catalogue's effect pages without the dialog, then a few of them through the real
 * dialog. The helpers stand in for the dialog's frame: one collects a page's control defaults, one
 * fills the image set from a picture, and two run Apply and Preview with the image copies that a
 * page expects beforehand. A typical test fills the images, changes a few control values by name,
 * applies, and compares pixels with a known pattern or with a direct call of the raster function.
 * The image set carries state from one run to the next, so several tests apply twice to tell pages
 * that start afresh from pages that build on their last result. The last fixture repeats some of
 * this through the form, with the data directory moved to a temporary place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "codecs/image_processing.h"
#include "common/test_util.h"
#include "effects/catalogue/catalogue.h"
#include "effects/catalogue/page_helpers.h"
#include "effects/catalogue/pages.h"
#include "effects/frame/effects_form.h"
#include "platform/alerts.h"
#include "raster/color_correction.h"
#include "raster/effects.h"
#include "raster/palette.h"

namespace brm {
namespace {

// ---- the dialog's frame as far as the pages need it ----

// The values a page starts with: every control at its default.
TEffectValues CatalogueDefaults(const TEffectPage& page) {
  // Entries are keyed by control name, and a name that gets no entry here raises when a page asks
  // for it through Int or Text. Controls that hold no value of their own, such as labels and
  // buttons, are therefore left out on purpose.
  TEffectValues v;
  for (const auto& c : page.Controls) {
    switch (c.Kind) {
      case TEffectControlKind::Swatch:
        // A swatch carries two colours under one control, so the second is kept under a derived
        // key: a swatch named MVShape1 fills MVShape1 and MVShape1.Color2.
        v.Ints[c.Name] = c.Default;
        v.Ints[c.Name + ".Color2"] = c.Default2;
        break;
      case TEffectControlKind::FolderList:
        // A folder list has a second text entry under its Echo name. Both start empty, which the
        // texture page takes as nothing chosen.
        v.Texts[c.Name] = "";
        v.Texts[c.Echo] = "";
        break;
      case TEffectControlKind::FileEdit: v.Texts[c.Name] = ""; break;
      case TEffectControlKind::FilterList:
      case TEffectControlKind::ClipArtButton:
      case TEffectControlKind::Button:
      case TEffectControlKind::Label: break;
      default: v.Ints[c.Name] = c.Default; break;
    }
  }
  return v;
}

// The dialog's images for a picture: result, effect image and page base the picture, the
// thumbnail the picture itself (scale 1) unless one is given, the alpha an opaque grey.
void CatalogueImages(TEffectImages& im, const TBitmap32& picture, const TBitmap32* thumb = nullptr) {
  im.Result.Assign(&picture);
  im.Effect.Assign(&picture);
  im.PageBase.Assign(&picture);
  im.Thumb.Assign(thumb ? thumb : &picture);
  im.Alpha.SetSize(picture.Width(), picture.Height());
  // An empty picture gives an empty alpha, which is left uncleared.
  if (!im.Alpha.Empty()) im.Alpha.Clear(0xFFFFFFFFu);
  // The guard keeps an empty picture from dividing 0 by 0; its scales then stay as the image set
  // was constructed. Otherwise a 40 x 30 thumbnail of an 80 x 60 picture gives 0.5 both ways.
  if (picture.Width() > 0 && picture.Height() > 0) {
    im.PreviewScaleX = float(im.Thumb.Width()) / float(picture.Width());
    im.PreviewScaleY = float(im.Thumb.Height()) / float(picture.Height());
  }
}

// Apply as the dialog runs it: the alpha pass first where the page asks, the work copy made
// before each pass, the result made opaque afterwards.
void CatalogueApply(const TEffectPage& page, TEffectImages& im, const TEffectValues& v,
                    const TEffectContext& context = {}) {
  if (page.FiltersAlphaFirst) {
    // Work has to be a copy of the very plane handed to Apply, so it is filled again before the
    // second pass. Without that the colour pass would find the alpha's pixels in Work.
    im.Work.Assign(&im.Alpha);
    page.Apply(im, im.Alpha, v, context);
  }
  im.Work.Assign(&im.Effect);
  page.Apply(im, im.Effect, v, context);
  // Pixel comparisons in the tests include the alpha byte, so expected values are written with FF
  // on top.
  im.Result.ResetAlpha();
}

// The preview as the dialog draws it.
void CataloguePreview(const TEffectPage& page, TEffectImages& im, const TEffectValues& v,
                      const TEffectContext& context = {}) {
  // Preview starts as the plain thumbnail, so a page that has no preview function, or one that
  // draws nothing, shows the unfiltered picture.
  im.Preview.Assign(&im.Thumb);
  im.Work.Assign(&im.Thumb);
  if (!page.Preview) return;
  if (page.PreviewThroughResult) {
    // Such a page draws into Result, so Result is lent out: it takes the thumbnail, is drawn on,
    // and is copied to Preview. It is then refilled from PageBase, not from what it held before,
    // so a test must check an applied result before it calls this.
    im.Result.Assign(&im.Thumb);
    page.Preview(im, v, context);
    im.Preview.Assign(&im.Result);
    im.Result.Assign(&im.PageBase);
  } else {
    page.Preview(im, v, context);
  }
}

// A bitmap that tests can pass around by value.
struct TCataloguePicture : TBitmap32 {
  // Declaring the copy constructor below suppresses the implicit default one, so it is asked for
  // here. The copy starts as an empty bitmap and takes the pixels over with Assign.
  TCataloguePicture() = default;
  TCataloguePicture(const TCataloguePicture& other) : TBitmap32() { Assign(&other); }
};

// Multiplying by 0x010101 repeats the level in the three colour bytes: 99 is 0x63 and gives
// 0xFF636363. The level must lie in 0 to 255, as a larger one would carry into the neighbouring
// bytes.
TCataloguePicture CatalogueGrey(int32_t w, int32_t h, int32_t grey) {
  TCataloguePicture b;
  b.SetSize(w, h);
  if (!b.Empty()) b.Clear(0xFF000000u | uint32_t(grey) * 0x010101u);
  return b;
}

// A colourful picture whose pixels all differ.
TCataloguePicture CataloguePicture(int32_t w, int32_t h) {
  // Red steps by 7 along a row and green by 5 from row to row, both modulo 256. As 7 and 5 are
  // odd, no pair of red and green repeats up to 256 x 256, so a pixel's colour tells where it came
  // from. Pixel (3, 2), for example, has red 23, green 50 and blue 6.
  TCataloguePicture b;
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.SetPixel(x, y, Color32FromRGBA(uint8_t(x * 7 + y), uint8_t(y * 5 + 40), uint8_t((x * y) & 0xFF)));
  return b;
}

// Sizes are compared first, so the loops read only coordinates that both bitmaps have. Two empty
// bitmaps of the same size count as equal, and a difference in alpha alone counts as a difference.
bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

// Red is bits 16 to 23 of the pixel. One channel is enough for the grey pictures, whose three
// channels are equal.
int32_t RedAt(const TBitmap32& b, int32_t x, int32_t y) { return int32_t((b.GetPixel(x, y) >> 16) & 0xFF); }

// ---- the catalogue as a whole ----

TEST(EffectCatalogue, HoldsTheFortyFourPagesWithDistinctCaptionsAndNames) {
  const std::vector<TEffectPage> pages = CatalogueEffectPages();
  EXPECT_EQ(pages.size(), 44u);
  std::set<std::string> captions;
  for (const auto& page : pages) {
    // insert reports false in second when the caption is already there. Captions must be unique
    // because FindEffectPage looks pages up by them.
    EXPECT_TRUE(captions.insert(page.Caption).second) << page.Caption;
    // Apply is called without a check by the helper above, whereas Preview may be missing.
    EXPECT_TRUE(page.Apply) << page.Caption;
    std::set<std::string> names;
    for (const auto& c : page.Controls) {
      // Control names need to be unique only within a page, since they are the keys of its value
      // maps.
      EXPECT_TRUE(names.insert(c.Name).second) << page.Caption << " " << c.Name;
      // A spin edit that is not bounded is passed over here, because its Min and Max do not limit
      // it.
      if (c.Kind == TEffectControlKind::TrackBar || (c.Kind == TEffectControlKind::SpinEdit && c.Bounded)) {
        EXPECT_TRUE(c.Min <= c.Default && c.Default <= c.Max) << page.Caption << " " << c.Name;
      }
    }
  }
  EXPECT_EQ(captions.count("Brightness"), 0u);  // the dialog's own page
  EXPECT_EQ(captions.count("Plugins"), 0u);
}

// Every page applies and previews with its defaults on an ordinary picture, a 1 x 1 one and an
// empty one, and keeps the result's size.
TEST(EffectCatalogue, EveryPageRunsOnOrdinaryTinyAndEmptyPictures) {
  for (const auto& page : CatalogueEffectPages()) {
    // The 1 x 1 and 0 x 0 pictures reach the places where a filter divides by the size or reads a
    // neighbour. All three sizes are run with default values only.
    for (auto [w, h] : {std::pair{24, 18}, std::pair{1, 1}, std::pair{0, 0}}) {
      const TCataloguePicture picture = CataloguePicture(w, h);
      TEffectImages im;
      CatalogueImages(im, picture);
      const TEffectValues v = CatalogueDefaults(page);
      ASSERT_NO_THROW(CatalogueApply(page, im, v)) << page.Caption << " " << w;
      EXPECT_EQ(im.Result.Width(), w) << page.Caption;
      EXPECT_EQ(im.Result.Height(), h) << page.Caption;
      ASSERT_NO_THROW(CataloguePreview(page, im, v)) << page.Caption << " " << w;
      EXPECT_EQ(im.Preview.Width(), w) << page.Caption;
    }
  }
}

// Whole numbers and texts live in separate maps, so "a" is known to Int but not to Text. Assigning
// through Ints or Texts creates an entry without complaint, so a name misspelt in a test's
// assignment is not caught there.
TEST(EffectCatalogue, AMisspeltControlNameRaises) {
  TEffectValues v;
  v.Ints["a"] = 1;
  EXPECT_EQ(v.Int("a"), 1);
  EXPECT_THROW(v.Int("b"), EArgumentError);
  EXPECT_THROW(v.Text("a"), EArgumentError);
}

// ---- kinds of apply ----

TEST(EffectCatalogue, FreshPagesStartFromTheSameImageEachTime) {
  // These pages read the unchanged effect image and write only the result. Applying twice with the
  // same values must therefore give the same picture, not the effect on top of itself.
  for (auto make : {EqualizePage, ReduceColorsPage, HalftonePage, ThresholdPage, LineEngravePage, CloudPage}) {
    const TEffectPage page = make();
    EXPECT_EQ(page.ApplyKind, TEffectApplyKind::Fresh) << page.Caption;
    const TCataloguePicture picture = CataloguePicture(40, 30);
    TEffectImages im;
    CatalogueImages(im, picture);
    const TEffectValues v = CatalogueDefaults(page);
    CatalogueApply(page, im, v);
    // The second Apply overwrites Result, so the first one is kept as a deep copy. The lambda is
    // called on the spot only to let the copy be const.
    const TCataloguePicture first = [&] {
      TCataloguePicture b;
      b.Assign(&im.Result);
      return b;
    }();
    // If the defaults changed nothing, the comparison of the two runs below would hold for any
    // page.
    EXPECT_FALSE(SamePixels(first, picture)) << page.Caption;
    CatalogueApply(page, im, v);
    EXPECT_TRUE(SamePixels(im.Effect, picture)) << page.Caption;
    if (page.Caption != "Cloud") {  // a new cloud each time
      EXPECT_TRUE(SamePixels(im.Result, first)) << page.Caption;
    }
  }
}

// The counterpart of the fresh pages: here the second Apply starts from what the first one left,
// so equal values still give a new picture.
TEST(EffectCatalogue, AutoContrastAndAllChannelHueChangeTheResultAgainEachTime) {
  const TCataloguePicture picture = CataloguePicture(40, 30);
  for (auto make : {AutoContrastPage, HueAndSaturationPage}) {
    const TEffectPage page = make();
    TEffectImages im;
    CatalogueImages(im, picture);
    TEffectValues v = CatalogueDefaults(page);
    // Hue and Saturation gets bar values of its own so that the first Apply is sure to change
    // something; ComboBox1 stays at its default of 3, the all-channel entry.
    if (page.Caption == "Hue and Saturation") {
      EXPECT_EQ(v.Int("ComboBox1"), 3);
      v.Ints["HueBar"] = 30;
      v.Ints["satbar"] = 20;
    }
    CatalogueApply(page, im, v);
    TBitmap32 once;
    once.Assign(&im.Result);
    EXPECT_FALSE(SamePixels(once, picture)) << page.Caption;
    CatalogueApply(page, im, v);
    EXPECT_FALSE(SamePixels(im.Result, once)) << page.Caption;
  }
}

TEST(EffectCatalogue, ColorCorrectionEntriesFromThreePassChannelMixing) {
  const TEffectPage page = ColorCorrectionPage();
  const TCataloguePicture picture = CataloguePicture(20, 10);
  // List entries 3 to 8 stand for mixing modes 1 to 6, so the expected picture comes from calling
  // Couleurs directly with n - 2.
  for (int32_t n = 3; n <= 8; ++n) {
    TEffectImages im;
    CatalogueImages(im, picture);
    TEffectValues v = CatalogueDefaults(page);
    v.Ints["spSkinComboBox1"] = n;
    CatalogueApply(page, im, v);
    TBitmap32 expected, work;
    expected.Assign(&picture);
    Couleurs(n - 2, 0, 7, 0, expected, work);
    EXPECT_TRUE(SamePixels(im.Result, expected)) << n;
    // The effect image receives the same pixels as the result, so a further Apply would go on from
    // there.
    EXPECT_TRUE(SamePixels(im.Effect, expected)) << n;
  }
  // With no preview function there is nothing to draw, and so the page's first control does not
  // ask for a redraw either.
  EXPECT_FALSE(page.Preview);
  EXPECT_FALSE(page.Controls[0].Redraws);
}

TEST(EffectCatalogue, UserDefinedReadsRowRColumnCFromSpinEdit3Plus5RPlusC) {
  const TEffectPage page = UserDefinedPage();
  EXPECT_TRUE(page.FiltersAlphaFirst);
  const TCataloguePicture picture = CataloguePicture(12, 12);
  // The 25 cells of the 5 x 5 kernel are SpinEdit3 to SpinEdit27, row by row. The three cases land
  // on SpinEdit5, SpinEdit13 and SpinEdit26, and a swap of row and column would show because r and
  // c differ in each.
  for (auto [r, c] : {std::pair{0, 2}, std::pair{2, 0}, std::pair{4, 3}}) {
    TEffectImages im;
    CatalogueImages(im, picture);
    TEffectValues v = CatalogueDefaults(page);
    // The whole kernel is cleared first, so that no default weight adds to the single 1.
    for (int32_t i = 3; i <= 27; ++i) v.Ints["SpinEdit" + std::to_string(i)] = 0;
    v.Ints["SpinEdit" + std::to_string(3 + 5 * r + c)] = 1;
    CatalogueApply(page, im, v);
    // A single 1 at row r, column c picks the pixel (x + c - 2, y + r - 2).
    for (int32_t y = 2; y < 10; ++y)
      for (int32_t x = 2; x < 10; ++x)
        EXPECT_EQ(im.Result.GetPixel(x, y), picture.GetPixel(x + c - 2, y + r - 2)) << r << "," << c;
  }
}

// The same picture is sharpened with the bar at its default and at 80. Equal results show that the
// bar's value does not enter the filter.
TEST(EffectCatalogue, SharpenAlwaysUsesBiasZeroAndDivisorEight) {
  const TEffectPage page = SharpenPage();
  const TCataloguePicture picture = CataloguePicture(16, 16);
  TEffectImages a, b;
  CatalogueImages(a, picture);
  CatalogueImages(b, picture);
  TEffectValues v = CatalogueDefaults(page);
  CatalogueApply(page, a, v);
  v.Ints["sharpenbar"] = 80;
  CatalogueApply(page, b, v);
  EXPECT_TRUE(SamePixels(a.Result, b.Result));
  // A flat grey of 64: (12 - 4) x 64 / 8 = 64.
  TEffectImages flat;
  CatalogueImages(flat, CatalogueGrey(8, 8, 64));
  CatalogueApply(page, flat, v);
  EXPECT_EQ(RedAt(flat.Result, 4, 4), 64);
  EXPECT_FALSE(page.Controls[0].Visible);
}

TEST(EffectCatalogue, ControlsThatDoNotRedrawThePreview) {
  for (auto make : {BlurPage, PosterizePage, ColorCorrectionPage, EnhancePhotoPage, WaterMarkPage}) {
    const TEffectPage page = make();
    for (const auto& c : page.Controls) EXPECT_FALSE(c.Redraws) << page.Caption << " " << c.Name;
  }
}

// ---- tone pages ----

TEST(EffectCatalogue, ThresholdAt99TurnsGrey100WhiteAndGrey99Black) {
  // The comparison is strict: a level equal to the threshold turns black and only a greater one
  // turns white. The two pixels, 100 and 99, sit on either side of that edge.
  const TEffectPage page = ThresholdPage();
  TCataloguePicture picture = CatalogueGrey(2, 1, 100);
  // 0x63 is 99, the threshold itself.
  picture.SetPixel(1, 0, 0xFF636363u);
  TEffectImages im;
  CatalogueImages(im, picture);
  TEffectValues v = CatalogueDefaults(page);
  EXPECT_EQ(v.Int("threshholdbar"), 120);
  v.Ints["threshholdbar"] = 99;
  CatalogueApply(page, im, v);
  EXPECT_EQ(im.Result.GetPixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(im.Result.GetPixel(1, 0), 0xFF000000u);
  CataloguePreview(page, im, v);
  EXPECT_EQ(im.Preview.GetPixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(im.Preview.GetPixel(1, 0), 0xFF000000u);
  EXPECT_TRUE(SamePixels(im.Result, picture));  // the preview leaves the page base in the result
}

TEST(EffectCatalogue, ReduceColorsLeavesAtMostNColours) {
  const TEffectPage page = ReduceColorsPage();
  const TCataloguePicture picture = CataloguePicture(64, 40);
  TEffectImages im;
  CatalogueImages(im, picture);
  // The 64 x 40 source has 2560 different colours, so the limits checked below are reached only by
  // real reduction.
  EXPECT_GT(CountPictureColors(picture.Bits(), effect_pages::PixelCount(picture)), 256u);
  TEffectValues v = CatalogueDefaults(page);
  EXPECT_EQ(v.Int("colorsbar"), 16);
  CatalogueApply(page, im, v);
  EXPECT_LE(CountPictureColors(im.Result.Bits(), effect_pages::PixelCount(im.Result)), 16u);
  // Two colours is a case of its own: the result holds nothing but pure black and pure white, not
  // two colours picked from the picture.
  v.Ints["colorsbar"] = 2;
  CatalogueApply(page, im, v);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const TColor32 c = im.Result.GetPixel(x, y);
      EXPECT_TRUE(c == 0xFF000000u || c == 0xFFFFFFFFu);
    }
  EXPECT_FALSE(page.Preview);
}

TEST(EffectCatalogue, TintMapRewritesTheProgramPaletteForTheRun) {
  const TEffectPage page = TintPage();
  TEffectImages im;
  CatalogueImages(im, CatalogueGrey(4, 4, 128));
  TEffectValues v = CatalogueDefaults(page);
  // Control colours keep red in the low byte, while bitmap pixels keep it in bits 16 to 23. The
  // same red is therefore 0x0000FF here and 0xFFFF0000 in the result.
  v.Ints["MVShape1"] = 0x0000FF;  // red
  v.Ints["CheckBox8"] = 1;
  CatalogueApply(page, im, v);
  // The palette belongs to the program and not to the image set, so the new entries outlast this
  // Apply. Entry 128 is read because the picture is a flat grey of 128.
  EXPECT_EQ(PaletteIndexColor(128), 0x0000FF);
  EXPECT_EQ(im.Result.GetPixel(1, 1), 0xFFFF0000u);
}

// ---- Line Engrave ----

TEST(EffectCatalogue, LineEngraveDensityDecidesTheRowPattern) {
  // The source is black, so white rows are the engraved lines. In these cases a positive density n
  // draws one line every n + 1 rows: 10 gives rows 0, 11 and 22. Zero or a negative density n
  // draws 2 - n white rows and then leaves one black: 0 gives two of three, -2 gives four of five.
  const TEffectPage page = LineEngravePage();
  struct TCase {
    int32_t Density;
    std::string Rows;  // W white, . black, for rows 0..
  };
  for (const TCase& c :
       {TCase{10, "W..........W..........W"}, TCase{0, "WW.WW.WW.WW"}, TCase{-2, "WWWW.WWWW.W"}, TCase{1, "W.W.W.W"}}) {
    // The pattern's length sets the picture's height, so a longer string checks more rows.
    const int32_t h = int32_t(c.Rows.size());
    TEffectImages im;
    CatalogueImages(im, CatalogueGrey(6, h, 0));
    TEffectValues v = CatalogueDefaults(page);
    v.Ints["Linesizebar"] = c.Density;
    CatalogueApply(page, im, v);
    for (int32_t y = 0; y < h; ++y) {
      const TColor32 expected = c.Rows[size_t(y)] == 'W' ? 0xFFFFFFFFu : 0xFF000000u;
      // The picture is 6 wide, and a line covers columns 0 to 4 only.
      for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(im.Result.GetPixel(x, y), expected) << c.Density << " row " << y;
      EXPECT_EQ(im.Result.GetPixel(5, y), 0xFF000000u);  // the line's end is left out
    }
  }
}

// ---- WaterMark ----

class EffectCatalogueWaterMark : public ::testing::Test {
 protected:
  // Saves a mark into the fixture's temporary directory and returns the full path, ready to go
  // into Edit5.
  std::string WriteMark(const std::string& name, const TBitmap32& picture) {
    const std::string path = dir_ / name;
    picture.SaveToFile(path);
    return path;
  }
  TEffectPage page_ = WaterMarkPage();
  test::TTempDir dir_;
  // Collects the alerts raised while a test runs. gtest builds a new fixture for each test, so the
  // record starts empty.
  TPromptRecorder prompts_;
};

TEST_F(EffectCatalogueWaterMark, OnlyBmpFilesOfAnyCaseAreAccepted) {
  const TCataloguePicture white = CatalogueGrey(4, 4, 255);
  TEffectImages im;
  CatalogueImages(im, CatalogueGrey(10, 10, 0));
  TEffectValues v = CatalogueDefaults(page_);
  // The file does exist, so the alert that follows is not about a missing file.
  v.Texts["Edit5"] = WriteMark("mark.png", white);
  CatalogueApply(page_, im, v);
  ASSERT_EQ(prompts_.Records.size(), 1u);
  EXPECT_EQ(prompts_.Records[0].Caption, "Error");
  EXPECT_EQ(prompts_.Records[0].Text, "Sorry, only .BMP images may be used as Watermarks.");
  EXPECT_EQ(RedAt(im.Result, 0, 0), 0);
  // A missing file with the right ending is passed over quietly: the record stays at one alert and
  // the picture stays black.
  v.Texts["Edit5"] = dir_ / "missing.bmp";
  CatalogueApply(page_, im, v);
  EXPECT_EQ(prompts_.Records.size(), 1u);
  EXPECT_EQ(RedAt(im.Result, 0, 0), 0);
  v.Texts["Edit5"] = WriteMark("mark.bmp", white);
  CatalogueApply(page_, im, v);
  EXPECT_EQ(prompts_.Records.size(), 1u);
  EXPECT_NEAR(RedAt(im.Result, 0, 0), 127, 1);  // intensity 50: master alpha 127
  // The 4 x 4 mark covers columns and rows 0 to 3, so (4, 4) is the first pixel diagonally outside
  // it.
  EXPECT_EQ(RedAt(im.Result, 4, 4), 0);
  // A BMP that cannot be read raises from the load, through the dialog's Apply frame.
  test::WriteFile(dir_ / "broken.bmp", std::string("BM not a bitmap"));
  v.Texts["Edit5"] = dir_ / "broken.bmp";
  EXPECT_ANY_THROW(CatalogueApply(page_, im, v));
  EXPECT_EQ(prompts_.Records.size(), 1u);
}

TEST_F(EffectCatalogueWaterMark, PositionsOutsideThePictureClipAndTheKeyColourTurnsTransparent) {
  TCataloguePicture mark = CatalogueGrey(4, 4, 255);
  mark.SetPixel(0, 0, 0xFF000080u);
  // With the offsets set below, mark pixel (1, 3) lands on picture pixel (9, 1).
  mark.SetPixel(1, 3, 0xFF000080u);  // the key colour inside the mark too
  TEffectImages im;
  CatalogueImages(im, CatalogueGrey(10, 10, 0));
  TEffectValues v = CatalogueDefaults(page_);
  // The mixed case in the file's ending must not matter.
  v.Texts["Edit5"] = WriteMark("MARK.Bmp", mark);
  v.Ints["SpinEdit46"] = 100;
  // SpinEdit44 is the left edge and SpinEdit45 the top edge, so mark pixel (c, r) goes to (8 + c,
  // r - 2). Columns 2 and 3 would fall on 10 and 11, beyond the right edge, and rows 0 and 1 above
  // the top; both are cut off.
  v.Ints["SpinEdit44"] = 8;
  v.Ints["SpinEdit45"] = -2;
  v.Ints["CheckBox4"] = 1;
  CatalogueApply(page_, im, v);
  // The mark's rows 2 and 3, columns 0 and 1 land on the picture's top right corner.
  EXPECT_EQ(RedAt(im.Result, 8, 0), 255);
  EXPECT_EQ(RedAt(im.Result, 9, 0), 255);
  EXPECT_EQ(RedAt(im.Result, 9, 1), 0);  // mark (1, 3) has the key colour: transparent
  EXPECT_EQ(RedAt(im.Result, 8, 1), 255);
  EXPECT_EQ(RedAt(im.Result, 8, 2), 0);  // below the mark
  EXPECT_EQ(im.Result.Width(), 10);
}

// ---- Enhance Photo ----

TEST(EffectCatalogue, EnhancePhotoIlluminationMixesHalfWithTheOriginal) {
  const TEffectPage page = EnhancePhotoPage();
  TEffectImages im;
  CatalogueImages(im, CatalogueGrey(6, 6, 128));
  TEffectValues v = CatalogueDefaults(page);
  v.Ints["ComboBox11"] = 6;
  CatalogueApply(page, im, v);
  // 128 becomes 128 / 255 x 127 + 128 = 192, and half of it with the original 128 gives 160.
  EXPECT_NEAR(RedAt(im.Result, 3, 3), 160, 1);
}

TEST(EffectCatalogue, EnhancePhotoBlendingMixesNoHalfCopy) {
  const TEffectPage page = EnhancePhotoPage();
  TEffectImages im;
  CatalogueImages(im, CatalogueGrey(6, 6, 200));
  TEffectValues v = CatalogueDefaults(page);
  v.Ints["ComboBox11"] = 5;
  v.Ints["ComboBox14"] = 10;  // Multiply
  v.Ints["MVShape8"] = 0x000000;
  v.Ints["GaugeBar12"] = 255;
  CatalogueApply(page, im, v);
  // Multiplying with black gives 0. Had the original been mixed in by half, as the illumination
  // entry does, 200 would have come out near 100.
  EXPECT_LE(RedAt(im.Result, 3, 3), 2);  // all black, not half of 200
  TEffectPageState state;
  state.Values = v;
  // OnChange gets the name of the changed control and reads the new value from the state. It
  // answers by setting entries in the state's maps, which is why no form is needed here.
  page.OnChange("ComboBox11", state);
  EXPECT_TRUE(state.Visible["fillpanel"]);
}

TEST(EffectCatalogue, EnhancePhotoPreviewsAsSharpen) {
  const TCataloguePicture picture = CataloguePicture(20, 20);
  TEffectImages a, b;
  CatalogueImages(a, picture);
  CatalogueImages(b, picture);
  TEffectValues v = CatalogueDefaults(EnhancePhotoPage());
  v.Ints["ComboBox11"] = 4;
  CataloguePreview(EnhancePhotoPage(), a, v);
  CataloguePreview(SharpenPage(), b, CatalogueDefaults(SharpenPage()));
  EXPECT_TRUE(SamePixels(a.Preview, b.Preview));
}

// ---- Perspective ----

TEST(EffectCatalogue, PerspectiveAtSmallestMarginsLeavesThePictureAlmostUnchanged) {
  // The margins stay at their defaults, so only the direction changes from run to run. A direction
  // that turns the picture must turn it back again, or the size and position checks below would
  // fail.
  const TEffectPage page = PerspectivePage();
  const TCataloguePicture picture = CataloguePicture(40, 30);
  for (int32_t direction = 0; direction < 4; ++direction) {
    TEffectImages im;
    CatalogueImages(im, picture);
    TEffectValues v = CatalogueDefaults(page);
    v.Ints["ComboBox7"] = direction;
    CatalogueApply(page, im, v);
    ASSERT_EQ(im.Result.Width(), 40);
    ASSERT_EQ(im.Result.Height(), 30);
    // Every pixel comes from the same place or a neighbour: the remap moves nothing further.
    int32_t same = 0;
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        bool near = false;
        // The source pixels all differ, so a match within the 3 x 3 neighbourhood really bounds
        // how far a pixel moved. GetPixelS is used because x + dx and y + dy step outside the
        // picture at its borders.
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx)
            near = near || im.Result.GetPixel(x, y) == picture.GetPixelS(x + dx, y + dy);
        EXPECT_TRUE(near) << direction << " at " << x << "," << y;
        same += im.Result.GetPixel(x, y) == picture.GetPixel(x, y);
      }
    // Being near is not enough, as a shift of the whole picture by one pixel would pass. More than
    // 400 of the 1200 pixels must also stay exactly in place.
    EXPECT_GT(same, 40 * 30 / 3) << direction;
  }
}

TEST(EffectCatalogue, PerspectiveBottomToTopTurnsNothing) {
  const TEffectPage page = PerspectivePage();
  const TCataloguePicture picture = CataloguePicture(40, 30);
  TEffectImages im;
  CatalogueImages(im, picture);
  TEffectValues v = CatalogueDefaults(page);
  // Direction 3 needs no turning, so the result can be compared with a single direct remap.
  // GaugeBar9, GaugeBar8 and GaugeBar7 supply its three numbers in that order.
  v.Ints["ComboBox7"] = 3;
  v.Ints["GaugeBar9"] = 50;
  v.Ints["GaugeBar8"] = 20;
  v.Ints["GaugeBar7"] = 60;
  CatalogueApply(page, im, v);
  TBitmap32 expected;
  PerspectiveRemap(expected, picture, 50, 20, 60);
  EXPECT_TRUE(SamePixels(im.Result, expected));
  // The far margin's rows above it are black.
  EXPECT_EQ(im.Result.GetPixel(20, 0), 0xFF000000u);
}

TEST(EffectCatalogue, PerspectiveRestartsThePictureButGoesOnWithTheAlpha) {
  const TEffectPage page = PerspectivePage();
  const TCataloguePicture picture = CataloguePicture(40, 30);
  TEffectImages im;
  CatalogueImages(im, picture);
  TEffectValues v = CatalogueDefaults(page);
  v.Ints["ComboBox7"] = 3;
  v.Ints["GaugeBar8"] = 30;
  CatalogueApply(page, im, v);
  // Both planes are copied out now, since the second Apply overwrites them.
  TBitmap32 result1, alpha1;
  result1.Assign(&im.Result);
  alpha1.Assign(&im.Alpha);
  CatalogueApply(page, im, v);
  EXPECT_TRUE(SamePixels(im.Result, result1));
  EXPECT_FALSE(SamePixels(im.Alpha, alpha1));
  TBitmap32 twice;
  // The second run's alpha must equal a remap of the first run's alpha, not of the original opaque
  // one. The 1s are the defaults of GaugeBar9 and GaugeBar7.
  PerspectiveRemap(twice, alpha1, 1, 30, 1);
  EXPECT_TRUE(SamePixels(im.Alpha, twice));
}

TEST(EffectCatalogue, PerspectiveWithMeetingMarginsOrOneRowChangesNothing) {
  const TEffectPage page = PerspectivePage();
  // The remap's height is the turned picture's: "Left to Right" (0) turns a quarter.
  for (auto [w, h, nearMargin, farMargin, direction] : {std::tuple{40, 30, 100, 100, 0}, std::tuple{40, 30, 100, 60, 1},
                                                        std::tuple{40, 1, 1, 1, 3}, std::tuple{1, 40, 1, 1, 0}}) {
    // The last two cases are the same limit seen from both sides: 40 x 1 has one row as it stands,
    // and 1 x 40 has one row after the quarter turn.
    const TCataloguePicture picture = CataloguePicture(w, h);
    TEffectImages im;
    CatalogueImages(im, picture);
    // One grey pixel marks a corner of the alpha. A uniform alpha could be turned or remapped
    // without the comparison noticing.
    im.Alpha.SetPixel(0, 0, 0xFF808080u);
    TBitmap32 alpha;
    alpha.Assign(&im.Alpha);
    TEffectValues v = CatalogueDefaults(page);
    v.Ints["GaugeBar9"] = nearMargin;
    v.Ints["GaugeBar8"] = farMargin;
    v.Ints["ComboBox7"] = direction;
    CatalogueApply(page, im, v);
    EXPECT_TRUE(SamePixels(im.Result, picture)) << w << "x" << h << " " << nearMargin << "/" << farMargin;
    EXPECT_TRUE(SamePixels(im.Effect, picture));
    EXPECT_TRUE(SamePixels(im.Alpha, alpha));
    CataloguePreview(page, im, v);
  }
}

// ---- Detect Edges, Curl Edges, Acid Wash, Pixelize ----

TEST(EffectCatalogue, DetectEdgesOnAVerticalStepGivesALineAtTheStep) {
  const TEffectPage page = DetectEdgesPage();
  TCataloguePicture picture = CatalogueGrey(16, 8, 30);
  // The right and bottom bounds are exclusive, so columns 8 to 15 become light. The step lies
  // between columns 7 and 8, and both of them are marked as edge.
  picture.FillRectS(8, 0, 16, 8, 0xFFE0E0E0u);
  TEffectImages im;
  CatalogueImages(im, picture);
  CatalogueApply(page, im, CatalogueDefaults(page));
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 16; ++x)
      EXPECT_EQ(im.Result.GetPixel(x, y), (x == 7 || x == 8) ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
  CataloguePreview(page, im, CatalogueDefaults(page));
  // Preview and result can be equal pixel for pixel only because the thumbnail here is the picture
  // itself at scale 1.
  EXPECT_TRUE(SamePixels(im.Preview, im.Result));
}

TEST(EffectCatalogue, CurlEdgesPreviewsWithTheUnscaledTransparency) {
  const TEffectPage page = CurlEdgesPage();
  const TCataloguePicture picture = CataloguePicture(80, 60);
  const TCataloguePicture thumb = CataloguePicture(40, 30);
  TEffectImages im;
  CatalogueImages(im, picture, &thumb);
  TEffectValues v = CatalogueDefaults(page);
  // The preview scale is 0.5, so the curl size of 40 shrinks to 20 in the expected call. The
  // transparency is a strength and not a length, so it stays at 100.
  v.Ints["GaugeBar6"] = 100;
  v.Ints["Curlbar"] = 40;
  CataloguePreview(page, im, v);
  TBitmap32 expected;
  expected.Assign(&thumb);
  CurlEdge(expected, thumb, 0, 20, 100, 0xFFFFFFFFu, false, true);
  EXPECT_TRUE(SamePixels(im.Preview, expected));
}

TEST(EffectCatalogue, AcidWashRunsOnTinyAndEmptyPicturesAndFiltersLargerOnes) {
  const TEffectPage page = AcidWashPage();
  // The 1 x 7 picture is one pixel wide but not tiny in both directions, so it gets past a check
  // for a single pixel.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{0, 0}, std::pair{1, 7}}) {
    const TCataloguePicture picture = CataloguePicture(w, h);
    TEffectImages im;
    CatalogueImages(im, picture);
    CatalogueApply(page, im, CatalogueDefaults(page));
    EXPECT_EQ(im.Result.Width(), w);
    if (w == 1 && h == 1) {
      EXPECT_TRUE(SamePixels(im.Result, picture));
    }
  }
  // A flat picture loses its mean: the low frequencies round the middle are cleared.
  TEffectImages flat;
  CatalogueImages(flat, CatalogueGrey(64, 64, 150));
  CatalogueApply(page, flat, CatalogueDefaults(page));
  EXPECT_EQ(RedAt(flat.Result, 30, 30), 0);
  // The effect image keeps its grey, so another Apply would start from the original again.
  EXPECT_TRUE(SamePixels(flat.Effect, CatalogueGrey(64, 64, 150)));
}

TEST(EffectCatalogue, PixelizeWithClipArtHasNoPreviewButApplies) {
  const TEffectPage page = PixelizePage();
  const TCataloguePicture picture = CataloguePicture(32, 32);
  TCataloguePicture stamp = CatalogueGrey(8, 8, 255);
  TEffectContext context;
  // The context holds plain pointers, so the stamp must stay alive until the last call that uses
  // the context.
  context.ClipArt = {&stamp};
  TEffectImages im;
  CatalogueImages(im, picture);
  TEffectValues v = CatalogueDefaults(page);
  v.Ints["RadioGroup2"] = 3;
  v.Ints["TrackBar1"] = 8;
  CataloguePreview(page, im, v, context);
  // In clip art mode the preview stays the plain thumbnail, which at scale 1 is the picture.
  EXPECT_TRUE(SamePixels(im.Preview, picture));
  CatalogueApply(page, im, v, context);
  EXPECT_FALSE(SamePixels(im.Result, picture));
  TEffectPageState state;
  state.Values = v;
  page.OnChange("RadioGroup2", state);
  EXPECT_TRUE(state.Visible["StampTool"]);
  EXPECT_TRUE(state.Visible["GaugeBar11"]);
}

TEST(EffectCatalogue, OilPaintButtonReducesRedFromGreenOnEffectAndResult) {
  const TEffectPage page = OilPaintPage();
  const TCataloguePicture picture = CataloguePicture(10, 10);
  TEffectImages im;
  CatalogueImages(im, picture);
  // Buttons act outside Apply, so the helper that normally fills Work has not run and the test
  // fills it itself. The last check shows that the button leaves Work as it was.
  im.Work.Assign(&picture);
  page.OnButton("Button1", im, CatalogueDefaults(page));
  TBitmap32 expected, work;
  expected.Assign(&picture);
  // Mode 1 is the same mixing that entry 3 of Color Correction uses.
  Couleurs(1, 0, 7, 0, expected, work);
  EXPECT_TRUE(SamePixels(im.Effect, expected));
  EXPECT_TRUE(SamePixels(im.Result, expected));
  EXPECT_TRUE(SamePixels(im.Work, picture));
}

TEST(EffectCatalogue, PageRulesShowHideAndRelabel) {
  struct TCase {
    TEffectPage Page;
    std::string Control;
    int32_t Value;
    std::function<bool(TEffectPageState&)> Check;
  };
  const std::vector<TCase> cases = {
      {BumpPage(), "RadioButton2", 1, [](TEffectPageState& s) { return s.Visible["GroupBox1"]; }},
      {LensPage(), "RadioButton4", 1, [](TEffectPageState& s) { return s.Visible["GroupBox2"]; }},
      {FuzzEdgePage(), "RadioGroup3", 2, [](TEffectPageState& s) { return !s.Enabled["ComboBox6"]; }},
      {MeshPage(), "ComboBox10", 1, [](TEffectPageState& s) { return !s.Visible["GaugeBar10"]; }},
      {WavePage(), "RadioGroup1", 2,
       [](TEffectPageState& s) {
         return s.Captions["TrackBar2"] == "Horizontal Wave Length:" &&
                s.Captions["Trackbar3"] == "Vertical Wave Length:";
       }},
      {SpotlightPage(), "RadioButton6", 1,
       [](TEffectPageState& s) {
         s.Values.Ints["SpinEdit35"] = 77;
         return true;
       }},
  };
  for (const auto& c : cases) {
    // Each case starts from the page's defaults, changes one control as a user would, and then
    // lets the page's rule react.
    TEffectPageState state;
    state.Values = CatalogueDefaults(c.Page);
    state.Values.Ints[c.Control] = c.Value;
    c.Page.OnChange(c.Control, state);
    EXPECT_TRUE(c.Check(state)) << c.Page.Caption;
  }
  // The glare spot stays round.
  const TEffectPage spot = SpotlightPage();
  TEffectPageState state;
  state.Values = CatalogueDefaults(spot);
  state.Values.Ints["RadioButton6"] = 1;
  // Changing one side of the spot to 77 must copy it to SpinEdit36. The value is read through Int,
  // which would raise if the entry were missing.
  state.Values.Ints["SpinEdit35"] = 77;
  spot.OnChange("SpinEdit35", state);
  EXPECT_EQ(state.Values.Int("SpinEdit36"), 77);
}

TEST(EffectCatalogue, TextureFromAFileThatCannotBeReadRaises) {
  const TEffectPage page = TexturePage();
  test::TTempDir dir;
  test::WriteFile(dir / "broken.bmp", std::string("BM not a picture"));
  TEffectImages im;
  CatalogueImages(im, CataloguePicture(8, 8));
  TEffectValues v = CatalogueDefaults(page);
  CatalogueApply(page, im, v);  // nothing chosen: nothing happens
  EXPECT_TRUE(SamePixels(im.Result, CataloguePicture(8, 8)));
  // Once a file is named, a failed load is not swallowed as the empty choice is: the exception
  // leaves Apply.
  v.Texts["ListBox4"] = dir / "broken.bmp";
  EXPECT_ANY_THROW(CatalogueApply(page, im, v));
  // A readable texture embosses the picture.
  CatalogueGrey(4, 4, 255).SaveToFile(dir / "white.bmp");
  v.Texts["ListBox4"] = dir / "white.bmp";
  CatalogueApply(page, im, v);
  EXPECT_FALSE(SamePixels(im.Result, CataloguePicture(8, 8)));
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

// The full list is the 44 catalogue pages plus Brightness and Plugins, which gives the 46 checked
// at the end. A caption that differs only in case finds nothing and returns a null pointer.
TEST(EffectCatalogueLookup, FindsEveryPageOfTheEffectListByItsExactCaption) {
  const char* captions[] = {"Acid Wash",     "Add Noise",
                            "Auto Contrast", "Blur",
                            "Brightness",    "Bump",
                            "Cloud",         "Color Correction",
                            "Contour",       "Convert to Grays",
                            "Curl Edges",    "Detect Edges",
                            "Enhance Photo", "Equalize",
                            "Fuzz Edge",     "Gamma Correction",
                            "Halftone",      "Hue and Saturation",
                            "Lens",          "Line Engrave",
                            "Marbleize",     "Melt",
                            "Mesh",          "Mirror",
                            "Mosaic",        "Motion",
                            "Oil Paint",     "Perspective",
                            "Pinch",         "Pixelize",
                            "Plugins",       "Posterize",
                            "Reduce Colors", "Ripple",
                            "Sharpen",       "Solarize",
                            "Spotlight",     "Spray",
                            "Texture",       "Threshold",
                            "Tile Maker",    "Tint",
                            "User Defined",  "Wave",
                            "WaterMark",     "Whirlpool"};
  for (const char* caption : captions) {
    const TEffectPage* page = FindEffectPage(caption);
    ASSERT_NE(page, nullptr) << caption;
    EXPECT_EQ(page->Caption, caption);
  }
  EXPECT_EQ(FindEffectPage("acid wash"), nullptr);
  EXPECT_EQ(EffectPages().size(), 46u);
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

// The catalogue's pages as the effects dialog runs them.
struct EffectCatalogueInDialog : ::testing::Test {
  test::TTempDir dir;
  std::string oldData;
  void SetUp() override {
    // getenv returns null for an unset variable, which must not be assigned to a string. oldData
    // then stays empty and tells TearDown to unset the variable again.
    if (const char* d = std::getenv("XDG_DATA_HOME")) oldData = d;
    // The form looks for its data below this directory, so the tests neither read nor change the
    // user's own files. The environment belongs to the whole process, so the change must be undone
    // after each test.
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    std::filesystem::create_directories((dir / "data") + "/brightmere");
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the variable stops pointing at
    // the temporary directory while that still exists. A variable that was set but empty is
    // removed too, which the XDG rules treat alike.
    if (oldData.empty())
      unsetenv("XDG_DATA_HOME");
    else
      setenv("XDG_DATA_HOME", oldData.c_str(), 1);
  }
};

TEST_F(EffectCatalogueInDialog, FreshAndAccumulatingPagesBehaveThroughTheDialog) {
  TEffectsForm form;
  const TCataloguePicture source = CataloguePicture(40, 30);
  form.LoadSource(source, false);
  form.ShowPage("Line Engrave");
  form.FormShow();
  form.SetControlValue("Linesizebar", 10);
  // This click is the dialog's Apply. With density 10 the second engraved line falls on row 11,
  // and its last column, 39, is left out of the check.
  form.BitBtn5Click();
  TCataloguePicture first;
  first.Assign(&form.Images.Result);
  for (int32_t x = 0; x < 39; ++x) EXPECT_EQ(first.GetPixel(x, 11), 0xFFFFFFFFu);
  form.BitBtn5Click();
  EXPECT_TRUE(SamePixels(form.Images.Result, first));  // fresh: the same again

  // Detect Edges accumulates: a second Apply works on the first's edges.
  form.ShowPage("Detect Edges");
  form.BitBtn5Click();
  TCataloguePicture edges;
  edges.Assign(&form.Images.Result);
  EXPECT_FALSE(SamePixels(edges, first));
  form.BitBtn5Click();
  EXPECT_FALSE(SamePixels(form.Images.Result, edges));
  // One undo takes back both Detect Edges applies and returns to the engraved picture with which
  // the page was opened.
  form.UndoBtnClick();
  EXPECT_TRUE(SamePixels(form.Images.Result, first));

  // The preview of a page drawn through the result leaves the result alone.
  form.ShowPage("Acid Wash");
  // The engraved picture is now the page's base, so that is what Result must hold again after the
  // preview has borrowed it.
  form.adjustpreview();
  EXPECT_TRUE(SamePixels(form.Images.Result, first));
  EXPECT_EQ(form.Images.Preview.Width(), form.Images.Thumb.Width());
}

TEST_F(EffectCatalogueInDialog, TheWaterMarkAlertComesThroughTheDialog) {
  // The recorder is created before the form, so it is in place when the alert comes and is
  // destroyed after the form.
  TPromptRecorder prompts;
  TEffectsForm form;
  form.LoadSource(CatalogueGrey(20, 20, 0), false);
  form.ShowPage("WaterMark");
  form.FormShow();
  CatalogueGrey(4, 4, 255).SaveToFile(dir / "mark.jpg");
  form.SetControlText("Edit5", dir / "mark.jpg");
  form.BitBtn5Click();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Text, "Sorry, only .BMP images may be used as Watermarks.");
  // The refused file left the picture black, so the second attempt starts from the same source. At
  // intensity 100 the mark is pure white over columns and rows 0 to 3: (2, 2) lies inside it and
  // (6, 6) outside.
  CatalogueGrey(4, 4, 255).SaveToFile(dir / "mark.bmp");
  form.SetControlText("Edit5", dir / "mark.bmp");
  form.SetControlValue("SpinEdit46", 100);
  form.BitBtn5Click();
  EXPECT_EQ(form.Images.Result.GetPixel(2, 2), 0xFFFFFFFFu);
  EXPECT_EQ(form.Images.Result.GetPixel(6, 6), 0xFF000000u);
}

}  // namespace
}  // namespace brm
