// The colour and tone pages: noise, contrast, colour correction, grey, equalisation, gamma,
// halftone, hue and saturation, posterize, colour reduction, solarize and threshold.
#include <string>

#include "codecs/image_processing.h"
#include "effects/catalogue/page_helpers.h"
#include "effects/catalogue/pages.h"
#include "raster/color_correction.h"
#include "raster/effects.h"
#include "raster/filters.h"

namespace brm {

namespace {

// The automatic contrast level of the "Auto Contrast" page.
constexpr int32_t kAutoContrastLevel = 10;

}  // namespace

// One in-place routine serves both Apply and the preview. The noise goes straight onto the picture
// handed in, so the work copy is left unread.
TEffectPage AddNoisePage() {
  TEffectPage page;
  page.Caption = "Add Noise";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {effect_pages::Bar("nredbar", "Red", 0, 255, 30, "NRedEdit"),
                   effect_pages::Bar("ngreenbar", "Green", 0, 255, 30, "NGreenEdit"),
                   effect_pages::Bar("nbluebar", "Blue", 0, 255, 30, "NBlueEdit"),
                   effect_pages::Check("CheckBox11", "Maximum Effect"),
                   effect_pages::Check("CheckBox12", "Apply Effect using only Gray values")};
  auto run = [](TBitmap32& picture, const TEffectValues& v) {
    // A ticked "Maximum Effect" overrides the three bars: 0xFFFFFFFF puts 255 in each channel.
    // Otherwise the bars' 0 to 255 range fits the byte casts, so no value wraps; 30 stays 30.
    const TColor32 amounts =
        v.Int("CheckBox11")
            ? 0xFFFFFFFFu
            : Color32FromRGBA(uint8_t(v.Int("nredbar")), uint8_t(v.Int("ngreenbar")), uint8_t(v.Int("nbluebar")));
    AddNoise(picture, amounts, v.Int("CheckBox12") != 0);
  };
  effect_pages::SetPageRoutines(page, [run](TBitmap32& dst, TBitmap32&, const TEffectValues& v) { run(dst, v); });
  return page;
}

// The page has no controls and runs at a fixed level. Being OnResult and not Fresh, a second Apply
// works on the picture the first one already changed.
TEffectPage AutoContrastPage() {
  TEffectPage page;
  page.Caption = "Auto Contrast";
  page.ApplyKind = TEffectApplyKind::OnResult;
  effect_pages::SetResultRoutines(page, [](TBitmap32& result, const TEffectValues&) {
    AutoContrastPicture(result.Bits(), effect_pages::PixelCount(result), kAutoContrastLevel);
  });
  return page;
}

namespace {

// The correction mode and gains of an entry of the "Color Correction" list.
void ColorCorrectionParameters(int32_t entry, int32_t& p1, int32_t& p2, int32_t& mode, int32_t& p3) {
  // The case numbers are positions in the page's list, so the order of entries there must match.
  // From entry 3 on, the six "Reduce" entries share mode 7 and differ only in p1: entry 3, "Reduce
  // Red from Green", gives 1 and entry 8, "Reduce Green from Blue", gives 6.
  switch (entry) {
    case 0: p1 = 0, p2 = 0, mode = 8, p3 = 0; break;     // "Balance"
    case 1: p1 = 18, p2 = 18, mode = 1, p3 = 18; break;  // "Gamma"
    case 2: p1 = 10, p2 = 10, mode = 6, p3 = 10; break;  // "Saturation"
    default: p1 = entry - 2, p2 = 0, mode = 7, p3 = 0; break;
  }
}

}  // namespace

// There is no Preview routine, so the thumbnail stays plain, and the list is built with redraws
// off because choosing an entry would change nothing there.
TEffectPage ColorCorrectionPage() {
  TEffectPage page;
  page.Caption = "Color Correction";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {effect_pages::Combo(
      "spSkinComboBox1", "Color Correction:",
      {"Balance", "Gamma", "Saturation", "Reduce Red from Green", "Reduce Blue from Green", "Reduce Green from Red",
       "Reduce Blue from Red", "Reduce Red from Blue", "Reduce Green from Blue"},
      0, false)};
  page.Apply = [](TEffectImages& images, TBitmap32&, const TEffectValues& v, const TEffectContext&) {
    int32_t p1 = 0, p2 = 0, mode = 0, p3 = 0;
    ColorCorrectionParameters(v.Int("spSkinComboBox1"), p1, p2, mode, p3);
    // The call names the effect image instead of the target parameter; the two are the same
    // picture here because the page does not set FiltersAlphaFirst. The outcome is then copied,
    // since ResultIn tells the dialog that the routine fills the result image itself.
    Couleurs(p1, p2, mode, p3, images.Effect, images.Work);
    effect_pages::CopyPicture(images.Result, images.Effect);
  };
  return page;
}

TEffectPage ConvertToGraysPage() {
  TEffectPage page;
  page.Caption = "Convert to Grays";
  page.ResultIn = TEffectResultPlace::Result;
  // The grey picture is built from the work copy, which holds the target's pixels on entry. Apply
  // also has to fill the result image, while the preview below needs only its own picture.
  page.Apply = [](TEffectImages& images, TBitmap32& target, const TEffectValues&, const TEffectContext&) {
    ColorToGrayscale(target, images.Work, true);
    effect_pages::CopyPicture(images.Result, target);
  };
  page.Preview = [](TEffectImages& images, const TEffectValues&, const TEffectContext&) {
    ColorToGrayscale(images.Preview, images.Work, true);
  };
  return page;
}

TEffectPage EqualizePage() {
  TEffectPage page;
  page.Caption = "Equalize";
  page.ResultIn = TEffectResultPlace::Result;
  page.ApplyKind = TEffectApplyKind::Fresh;
  page.Controls = {effect_pages::Radios("RadioGroup7", "Histogram", {"Red", "Green", "Blue", "Gray"}, 3)};
  page.Apply = [](TEffectImages& images, TBitmap32&, const TEffectValues&, const TEffectContext&) {
    // Equalizing changes pixels in place, so the result is first reloaded from the effect image.
    // Without this copy a repeated Apply would equalize an already equalized picture, against the
    // page's Fresh kind.
    effect_pages::CopyPicture(images.Result, images.Effect);
    EqualizePicture(images.Result.Bits(), effect_pages::PixelCount(images.Result));
  };
  return page;
}

// The control names are exact, case-sensitive keys with mixed spelling, such as "Gammaredbar"
// beside "gammabluebar". A name that differs between the list and the routine raises
// EArgumentError when the value is read.
TEffectPage GammaCorrectionPage() {
  TEffectPage page;
  page.Caption = "Gamma Correction";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {effect_pages::Bar("gammabrightbar", "Brightness", -255, 255, 0, "Edit6"),
                   effect_pages::Bar("Gammacbar", "Contrast", -255, 255, 0, "Edit7"),
                   effect_pages::Bar("Gammaredbar", "Gamma Red", 0, 255, 0, "Edit8"),
                   effect_pages::Bar("GammaGreenBar", "Gamma Green", 0, 255, 0, "Edit9"),
                   effect_pages::Bar("gammabluebar", "Gamma Blue", 0, 255, 0, "Edit10")};
  auto run = [](TBitmap32& dst, const TBitmap32& src, const TEffectValues& v) {
    // The argument order differs from the order on the page: the three gammas come first, then
    // contrast, then brightness. All are plain integers, so the compiler would not notice a swap.
    GammaCorrect(dst, src, v.Int("Gammaredbar"), v.Int("GammaGreenBar"), v.Int("gammabluebar"), v.Int("Gammacbar"),
                 v.Int("gammabrightbar"));
  };
  effect_pages::SetPageRoutines(page, run);
  return page;
}

TEffectPage HalftonePage() {
  TEffectPage page;
  page.Caption = "Halftone";
  // Fresh makes each Apply dither the effect image again, not the black and white outcome of the
  // previous Apply.
  page.ApplyKind = TEffectApplyKind::Fresh;
  effect_pages::SetResultRoutines(page, [](TBitmap32& result, const TEffectValues&) {
    OrderedDitherBlackWhite(result.Bits(), result.Width(), result.Height());
  });
  return page;
}

TEffectPage HueAndSaturationPage() {
  TEffectPage page;
  page.Caption = "Hue and Saturation";
  page.ResultIn = TEffectResultPlace::Result;
  // The all-channels branch changes the result image even during a preview. This flag makes the
  // dialog load the thumbnail into the result beforehand and put the page's base picture back
  // afterwards; without it a preview would alter the full-size picture.
  page.PreviewThroughResult = true;
  page.Controls = {effect_pages::Bar("HueBar", "Hue", -180, 180, 0),
                   effect_pages::Bar("satbar", "Saturation", -100, 100, 0),
                   effect_pages::Bar("hbrightbar", "Brightness", -100, 100, 0),
                   effect_pages::Combo("ComboBox1", "Channel", {"Red", "Green", "Blue", "All Color Channels"}, 3)};
  // With all channels the variation works on the result image itself; otherwise one channel
  // takes its new value from the work copy.
  auto run = [](TBitmap32& result, TBitmap32& dst, const TBitmap32& work, const TEffectValues& v) {
    const int32_t channel = v.Int("ComboBox1");
    // Entry 3 is "All Color Channels"; entries 0 to 2 are passed on as the channel number, so the
    // list order matters.
    if (channel == 3) {
      HSVVariation(result.Bits(), effect_pages::PixelCount(result), v.Int("HueBar"), v.Int("satbar"),
                   v.Int("hbrightbar"));
      // Both branches end with dst and result equal, so the target or preview picture matches the
      // result whichever branch ran.
      effect_pages::CopyPicture(dst, result);
    } else {
      AdjustHSL(dst, work, v.Int("HueBar"), v.Int("satbar"), v.Int("hbrightbar"), channel);
      effect_pages::CopyPicture(result, dst);
    }
  };
  page.Apply = [run](TEffectImages& images, TBitmap32& target, const TEffectValues& v, const TEffectContext&) {
    run(images.Result, target, images.Work, v);
  };
  page.Preview = [run](TEffectImages& images, const TEffectValues& v, const TEffectContext&) {
    run(images.Result, images.Preview, images.Work, v);
  };
  return page;
}

TEffectPage PosterizePage() {
  TEffectPage page;
  page.Caption = "Posterize";
  page.ResultIn = TEffectResultPlace::Result;
  // Redraws is off, so moving the bar does not refresh the thumbnail. The range of 0 to 255 keeps
  // the byte cast below from wrapping.
  page.Controls = {effect_pages::Bar("posterizebar", "Posterize", 0, 255, 205, {}, false)};
  effect_pages::SetPageRoutines(
      page, [](TBitmap32& dst, TBitmap32&, const TEffectValues& v) { Posterize(dst, uint8_t(v.Int("posterizebar"))); });
  return page;
}

TEffectPage ReduceColorsPage() {
  TEffectPage page;
  page.Caption = "Reduce Colors";
  page.ResultIn = TEffectResultPlace::Result;
  page.ApplyKind = TEffectApplyKind::Fresh;
  page.Controls = {effect_pages::Bar("colorsbar", "Number of colors", 2, 256, 16, "ColorsEdit", false),
                   effect_pages::Label("Label36", "This image currently contains")};
  page.Apply = [](TEffectImages& images, TBitmap32& target, const TEffectValues& v, const TEffectContext&) {
    // The reduction runs on a copy in the result image and leaves the target with its full
    // colours. After trying 16 colours, an Apply with 64 can therefore start from the unreduced
    // picture. With no Preview routine the thumbnail shows no reduction.
    effect_pages::CopyPicture(images.Result, target);
    ReducePictureColors(images.Result.Bits(), images.Result.Width(), images.Result.Height(), v.Int("colorsbar"));
  };
  return page;
}

TEffectPage SolarizePage() {
  TEffectPage page;
  page.Caption = "Solarize";
  page.ResultIn = TEffectResultPlace::Result;
  // The bar starts at 1, so the routine is never given a level of 0 from it. Solarize works in
  // place on the picture it is handed.
  page.Controls = {effect_pages::Bar("slider1", "Solarize", 1, 255, 125)};
  effect_pages::SetPageRoutines(
      page, [](TBitmap32& dst, TBitmap32&, const TEffectValues& v) { Solarize(dst, v.Int("slider1")); });
  return page;
}

TEffectPage ThresholdPage() {
  TEffectPage page;
  page.Caption = "Threshold";
  // Fresh matters when the level is changed between runs: an Apply at 120 followed by one at 60
  // compares the effect image's own tones with 60, not the output of the first run.
  page.ApplyKind = TEffectApplyKind::Fresh;
  page.Controls = {effect_pages::Bar("threshholdbar", "Threshold", 0, 255, 120)};
  effect_pages::SetResultRoutines(page, [](TBitmap32& result, const TEffectValues& v) {
    ThresholdPicture(result.Bits(), effect_pages::PixelCount(result), v.Int("threshholdbar"));
  });
  return page;
}

}  // namespace brm
