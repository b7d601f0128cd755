// "Brightness": adds the amount to every colour channel, or to red, green or blue alone.
#include "effects/catalogue/catalogue.h"
#include "raster/effects.h"

namespace brm {

namespace {

void BrightenPicture(TBitmap32& dst, const TBitmap32& src, const TEffectValues& values) {
  const int32_t channel = values.Int("RadioGroup5");
  const bool all = channel < 1 || channel > 3;
  AdjustBrightness(dst, src, values.Int("brightbar"), all || channel == 1, all || channel == 2, all || channel == 3);
}

TEffectPage MakeBrightnessPage() {
  TEffectPage page;
  page.Caption = "Brightness";
  TEffectControl bar;
  bar.Kind = TEffectControlKind::TrackBar;
  bar.Name = "brightbar";
  bar.Caption = "Brightness:";
  bar.Min = -255;
  bar.Max = 255;
  bar.Default = 10;
  TEffectControl channels;
  channels.Kind = TEffectControlKind::RadioGroup;
  channels.Name = "RadioGroup5";
  channels.Items = {"Brighten/Darken All color channels", "Brighten/Darken only Red color channel",
                    "Brighten/Darken only Green color channel", "Brighten/Darken only Blue color channel"};
  page.Controls = {bar, channels};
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
  static const TEffectPage page = MakeBrightnessPage();
  return page;
}

}  // namespace brm
