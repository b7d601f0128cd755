// The neighbourhood pages: blur, bump, contour, melt, motion, oil paint, sharpen and the user's
// own 5 x 5 filter.
#include <algorithm>
#include <string>

#include "effects/catalogue/page_helpers.h"
#include "effects/catalogue/pages.h"
#include "raster/color_correction.h"
#include "raster/effects.h"

namespace brm {

namespace {

// The weights add up to 1, three cells of 1 and one of -2. That matches the divisor of 1 and bias
// of 0 that RunBump passes, so an evenly coloured area keeps its brightness.
constexpr int32_t kBumpKernel[25] = {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, -2, 0, 0, 0, 0, 0, 0};
// The weights add up to 2, 32 in the centre against -30 around it, so flat areas nearly cancel
// while edges stand out. The Density bar supplies the divisor.
constexpr int32_t kContourKernel[25] = {0,  0, 0, 0,  0,  0,  -6, -2, -6, 0, 0, -1, 32,
                                        -1, 0, 0, -6, -2, -6, 0,  0,  0,  0, 0, 0};

// The effects dialog's gauge as the melt routine reports to it.
class TContextGauge : public TEffectGauge {
 public:
  // Keeps a reference, not a copy, so the context must outlive the gauge. The Melt page meets this
  // by making its gauge on the stack inside one Apply call.
  explicit TContextGauge(const TEffectContext& context) : context_(context) {}
  // A new maximum restarts the count from 0 and is reported at once, so the old position is not
  // shown against the new maximum.
  void SetMaxValue(int32_t value) override {
    max_ = value;
    position_ = 0;
    Report();
  }
  void AddProgress(int32_t steps) override {
    position_ += steps;
    Report();
  }

 private:
  void Report() {
    // The callback is optional; with none set, the counts are still kept but nothing is reported.
    if (context_.Gauge) context_.Gauge(position_, max_);
  }
  const TEffectContext& context_;
  int32_t max_ = 0, position_ = 0;
};

// The "Bump" page's light or filter on `dst` from `work`; lengths already scaled.
void RunBump(TBitmap32& dst, TBitmap32& work, const TEffectValues& v, int32_t mx, int32_t my, int32_t w, int32_t h,
             bool preview) {
  if (v.Int("RadioButton2")) {
    // Scaling drops fractions, so a small light can shrink to nothing in the preview: a width of 3
    // at a scale of 0.25 becomes 0. The light is then skipped and dst stays as it was. Apply
    // passes the unscaled spin values, whose minimum is 1.
    if (preview && (w <= 0 || h <= 0)) return;
    BumpLight(dst, work, mx, my, w, h, v.Int("TrackBar15"), 0, 0, dst.Width() - 1, dst.Height() - 1,
              effect_pages::SwatchColor(v, "MVShape5"), false);
  } else {
    Convolve(dst, work, kBumpKernel, 1, 0);
  }
}

// The "Motion" page's mode: 1 zoom, 2 radial, 0 linear.
int32_t MotionMode(const TEffectValues& v) {
  // Zoom is tested first and linear is the fallback, so LinearButton itself is not consulted.
  if (v.Int("ZoomButton")) return 1;
  if (v.Int("RadialButton")) return 2;
  return 0;
}

// The motion trail: copies of `copy` blended over `dst` (`scratch` for the radial turns). Each
// copy is laid at a weight that lets the trail show through without burying the picture.
void RunMotion(TBitmap32& dst, TBitmap32& copy, TBitmap32& scratch, const TEffectValues& v) {
  const int32_t amount = v.Int("MotionBar");
  // The master alpha set next matters only because the copy is blended; an opaque draw would
  // ignore it and cover dst.
  copy.SetDrawMode(dmBlend);
  // The weight falls as the amount grows but stops at 16. Amount 2 gives 255 / 3 = 85 and amount
  // 14 gives 17; from 15 up the floor holds, since amount 50 would give only 5 and leave each copy
  // barely visible.
  copy.SetMasterAlpha(uint32_t(std::max(16, 255 / (amount + 1))));
  MotionBlur(dst, copy, scratch, amount, v.Int("anglebar"), MotionMode(v));
}

// Cell i comes from the control numbered 3 + i, so the cells are SpinEdit3 to SpinEdit27 and the
// centre, i = 12, is SpinEdit15. UserDefinedPage must create the same names, or Int throws.
void ReadUserKernel(const TEffectValues& v, int32_t kernel[25]) {
  for (int32_t i = 0; i < 25; ++i) kernel[i] = v.Int("SpinEdit" + std::to_string(3 + i));
}

}  // namespace

// The bevel choice reaches Blur as the index of the chosen item, 0 for None up to 4 for Outside
// Ellipse, so reordering the list would change what an entry does.
TEffectPage BlurPage() {
  TEffectPage page;
  page.Caption = "Blur";
  page.ResultIn = TEffectResultPlace::Result;
  page.FiltersAlphaFirst = true;
  page.Controls = {
      effect_pages::Bar("blurbar", "Blur", 1, 10, 1, {}, false),
      effect_pages::Combo("ComboBox9", "Bevel Style:",
                          {"None", "Inside Rectangle", "Outside Rectangle", "Inside Ellipse", "Outside Ellipse"}, 0,
                          false),
      effect_pages::Bar("GaugeBar3", "Bevel Offset:", 1, 100, 1, {}, false)};
  effect_pages::SetPageRoutines(page, [](TBitmap32& dst, TBitmap32& work, const TEffectValues& v) {
    Blur(dst, work, v.Int("blurbar"), v.Int("ComboBox9"), v.Int("GaugeBar3"));
  });
  return page;
}

// RadioButton1 convolves with kBumpKernel, while RadioButton2 lights the picture from the
// GroupBox1 controls. Apply and Preview are written out separately because the light's position
// and size are given in full-picture pixels and must be scaled down for the preview.
TEffectPage BumpPage() {
  TEffectPage page;
  page.Caption = "Bump";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {
      effect_pages::Radio("RadioButton1", "Use bump filter", "BumpMode", true),
      effect_pages::Radio("RadioButton2", "Use light source", "BumpMode", false),
      effect_pages::InGroup(effect_pages::Swatch("MVShape5", "Light color", 0xFFFFFF, 0x000000), "GroupBox1"),
      effect_pages::InGroup(effect_pages::Spin("SpinEdit1", "Width", 1, 10000, 100), "GroupBox1"),
      effect_pages::InGroup(effect_pages::Spin("SpinEdit2", "Height", 1, 10000, 100), "GroupBox1"),
      effect_pages::InGroup(effect_pages::FreeSpin("SpinEdit29", "Middle X"), "GroupBox1"),
      effect_pages::InGroup(effect_pages::FreeSpin("SpinEdit30", "Middle Y"), "GroupBox1"),
      effect_pages::InGroup(effect_pages::Bar("TrackBar15", "Color Intensity", 1, 100, 1), "GroupBox1")};
  // The bump filter is the default mode, so the light controls start hidden, in step with what
  // OnChange works out later.
  for (auto& c : page.Controls)
    if (c.Group == "GroupBox1") c.Visible = false;
  page.Apply = [](TEffectImages& images, TBitmap32& target, const TEffectValues& v, const TEffectContext&) {
    RunBump(target, images.Work, v, v.Int("SpinEdit29"), v.Int("SpinEdit30"), v.Int("SpinEdit1"), v.Int("SpinEdit2"),
            false);
    effect_pages::CopyPicture(images.Result, target);
  };
  page.Preview = [](TEffectImages& images, const TEffectValues& v, const TEffectContext&) {
    RunBump(images.Preview, images.Work, v, effect_pages::ScaleX(images, v.Int("SpinEdit29")),
            effect_pages::ScaleY(images, v.Int("SpinEdit30")), effect_pages::ScaleX(images, v.Int("SpinEdit1")),
            effect_pages::ScaleY(images, v.Int("SpinEdit2")), true);
  };
  // Ignores which control changed and tests the current values, so the group's visibility cannot
  // drift from the chosen mode.
  page.OnChange = [](const std::string&, TEffectPageState& state) {
    state.Visible["GroupBox1"] = state.Values.Int("RadioButton2") != 0;
  };
  return page;
}

TEffectPage ContourPage() {
  TEffectPage page;
  page.Caption = "Contour";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {effect_pages::Bar("trackbar10", "Contour Amount", 0, 300, 0),
                   effect_pages::Bar("trackbar11", "Density", 1, 20, 1),
                   effect_pages::Radios("RadioGroup4", "BackGround Color", {"Black", "White"}, 0)};
  auto run = [](TBitmap32& dst, const TBitmap32& src, const TEffectValues& v) {
    const int32_t amount = v.Int("trackbar10");
    // Black makes the bias negative and White positive: an amount of 120 is passed as -120 or 120.
    // At 0 the choice makes no difference.
    Convolve(dst, src, kContourKernel, v.Int("trackbar11"), v.Int("RadioGroup4") == 0 ? -amount : amount);
  };
  effect_pages::SetPageRoutines(page, run);
  return page;
}

TEffectPage MeltPage() {
  TEffectPage page;
  page.Caption = "Melt";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {effect_pages::Bar("GaugeBar2", "Melt", 1, 40, 15)};
  page.Apply = [](TEffectImages& images, TBitmap32& target, const TEffectValues& v, const TEffectContext& context) {
    TContextGauge gauge(context);
    Melt(target, images.Work, v.Int("GaugeBar2"), &gauge);
    effect_pages::CopyPicture(images.Result, target);
  };
  page.Preview = [](TEffectImages& images, const TEffectValues& v, const TEffectContext&) {
    // The preview passes no gauge, so only the full-size run moves the dialog's progress.
    Melt(images.Preview, images.Work, v.Int("GaugeBar2"), nullptr);
  };
  return page;
}

// The trail is blended over what the destination already holds, so the picture being repeated has
// to be a separate bitmap. Work serves as scratch here, not as the source it is on the Contour
// page.
TEffectPage MotionPage() {
  TEffectPage page;
  page.Caption = "Motion";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {
      effect_pages::Radio("LinearButton", "Linear (moves image along a straight path)", "MotionMode", false),
      effect_pages::Radio("RadialButton", "Radial (rotates image around center)", "MotionMode", false),
      effect_pages::Radio("ZoomButton", "Zoom (shrinks image)", "MotionMode", true),
      effect_pages::Bar("MotionBar", "Amount", 2, 50, 2, "MotionEdit"),
      effect_pages::Bar("anglebar", "Angle", 0, 360, 45, "AngleEdit")};
  page.Apply = [](TEffectImages& images, TBitmap32& target, const TEffectValues& v, const TEffectContext&) {
    TBitmap32 copy;
    // Must come before RunMotion, which draws on target; a copy taken later would already contain
    // the trail.
    copy.Assign(&target);
    RunMotion(target, copy, images.Work, v);
    effect_pages::CopyPicture(images.Result, target);
  };
  page.Preview = [](TEffectImages& images, const TEffectValues& v, const TEffectContext&) {
    TBitmap32 copy;
    copy.Assign(&images.Thumb);
    RunMotion(images.Preview, copy, images.Work, v);
  };
  return page;
}

TEffectPage OilPaintPage() {
  TEffectPage page;
  page.Caption = "Oil Paint";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {effect_pages::Bar("OilBar", "Oil Paint", 1, 10, 1), effect_pages::Button("Button1", "Button1")};
  effect_pages::SetPageRoutines(
      page, [](TBitmap32& dst, TBitmap32& work, const TEffectValues& v) { OilPaint(dst, work, v.Int("OilBar")); });
  // "Button1" reduces red from green on the effect and result images at once; the work copy that
  // Redo brings back is left alone.
  page.OnButton = [](const std::string& button, TEffectImages& images, const TEffectValues&) {
    if (button != "Button1") return;
    TBitmap32 work;
    Couleurs(1, 0, 7, 0, images.Effect, work);
    // Couleurs has changed Effect in place, so a plain copy brings Result level without running
    // the change a second time.
    effect_pages::CopyPicture(images.Result, images.Effect);
  };
  return page;
}

// Follows the same steps as SetPageRoutines, but reads no control values: kernel, divisor 8 and
// bias 0 are fixed.
TEffectPage SharpenPage() {
  TEffectPage page;
  page.Caption = "Sharpen";
  page.ResultIn = TEffectResultPlace::Result;
  // The bar is hidden: the bias stays 0 whatever it holds.
  page.Controls = {effect_pages::Hidden(effect_pages::Bar("sharpenbar", "Sharpen", 0, 100, 0))};
  page.Apply = [](TEffectImages& images, TBitmap32& target, const TEffectValues&, const TEffectContext&) {
    Convolve(target, images.Work, effect_pages::kSharpenKernel, 8, 0);
    effect_pages::CopyPicture(images.Result, target);
  };
  page.Preview = [](TEffectImages& images, const TEffectValues&, const TEffectContext&) {
    Convolve(images.Preview, images.Work, effect_pages::kSharpenKernel, 8, 0);
  };
  return page;
}

// The starting values form a filter that changes nothing: 1 in the centre cell, 0 in the other 24,
// divisor 1 and bias 0.
TEffectPage UserDefinedPage() {
  TEffectPage page;
  page.Caption = "User Defined";
  page.ResultIn = TEffectResultPlace::Result;
  page.FiltersAlphaFirst = true;
  // The drawing routine below does not read this list; only the cells, the divisor and the bias
  // reach Convolve.
  TEffectControl list;
  list.Kind = TEffectControlKind::FilterList;
  list.Name = "ComboBox3";
  list.Caption = "Filter";
  page.Controls.push_back(list);
  // The order matters, as the cells fill a grid five wide: i = 12 lands in the middle, row 2 and
  // column 2 counting from 0.
  for (int32_t i = 0; i < 25; ++i)
    page.Controls.push_back(effect_pages::InGroup(
        effect_pages::Spin("SpinEdit" + std::to_string(3 + i), "", -200, 200, i == 12 ? 1 : 0, false), "FilterMatrix"));
  page.Grids["FilterMatrix"] = TEffectGrid{"Filter Matrix Effect:", 5};
  page.Controls.push_back(effect_pages::Spin("SpinEdit28", "Bias factor to apply to filter", -255, 255, 0, false));
  page.Controls.push_back(effect_pages::Spin("SpinEdit39", "Divisor", -300, 300, 1, false));
  page.Controls.push_back(effect_pages::Label(
      "Label105", "Note: Typically the Divisor is set to be equal to the sum of all filter matrix items "));
  auto run = [](TBitmap32& dst, const TBitmap32& src, const TEffectValues& v) {
    int32_t kernel[25];
    ReadUserKernel(v, kernel);
    Convolve(dst, src, kernel, v.Int("SpinEdit39"), v.Int("SpinEdit28"));
  };
  effect_pages::SetPageRoutines(page, run);
  return page;
}

}  // namespace brm
