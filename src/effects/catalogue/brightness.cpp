// "Brightness": adds the amount to every colour channel, or to red, green or blue alone.
#include "effects/catalogue/catalogue.h"
#include "effects/catalogue/page_helpers.h"
#include "raster/effects.h"

namespace brm {

namespace {

void BrightenPicture(TBitmap32& dst, const TBitmap32& src, const TEffectValues& values) {
  const int32_t channel = values.Int("RadioGroup5");
  // Entry 0, or a value outside 1 to 3, means all channels. Entry 2 gives the flags false, true,
  // false, so green alone changes.
  const bool all = channel < 1 || channel > 3;
  AdjustBrightness(dst, src, values.Int("brightbar"), all || channel == 1, all || channel == 2, all || channel == 3);
}

TEffectPage MakeBrightnessPage() {
  TEffectPage page;
  page.Caption = "Brightness";
  page.Controls = {
      effect_pages::Bar("brightbar", "Brightness:", -255, 255, 10),
      effect_pages::Radios("RadioGroup5", "",
                           {"Brighten/Darken All color channels", "Brighten/Darken only Red color channel",
                            "Brighten/Darken only Green color channel", "Brighten/Darken only Blue color channel"}),
  };
  // Apply and Preview differ just in where they write. Both read images.Work and leave it
  // unchanged, so the amount is not added twice by running the routine again.
  page.Apply = [](TEffectImages& images, TBitmap32& target, const TEffectValues& values, const TEffectContext&) {
    BrightenPicture(target, images.Work, values);
  };
  page.Preview = [](TEffectImages& images, const TEffectValues& values, const TEffectContext&) {
    BrightenPicture(images.Preview, images.Work, values);
  };
  return page;
}

}  // namespace

const TEffectPage& BrightnessPage() {
  // Built on the first call and kept until the program ends. EffectPages stores its address, so
  // the page must not become a temporary or a copy.
  static const TEffectPage page = MakeBrightnessPage();
  return page;
}

}  // namespace brm
