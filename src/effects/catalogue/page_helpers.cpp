/*
 * Builds the control descriptions that effect pages list, and wires a page's Apply and Preview to
 * one drawing routine. The control makers build on one another: a simpler one fills the shared
 * fields, then the caller changes the kind or adds its own. SetPageRoutines draws from Work into
 * the target or preview, and Apply then copies the target to Result. SetResultRoutines draws on
 * Result itself in both cases. The remaining helpers turn stored values into opaque colours and
 * preview-sized lengths.
 */
#include "effects/catalogue/page_helpers.h"

#include <utility>

#include "raster/color32.h"

namespace brm::effect_pages {

namespace {

TEffectControl Named(TEffectControlKind kind, const std::string& name, const std::string& caption, bool redraws) {
  TEffectControl c;
  c.Kind = kind;
  c.Name = name;
  c.Caption = caption;
  c.Redraws = redraws;
  return c;
}

}  // namespace

TEffectControl Bar(const std::string& name, const std::string& caption, int32_t min, int32_t max, int32_t def,
                   const std::string& echo, bool redraws) {
  TEffectControl c = Named(TEffectControlKind::TrackBar, name, caption, redraws);
  c.Min = min;
  c.Max = max;
  c.Default = def;
  c.Echo = echo;
  return c;
}

TEffectControl Spin(const std::string& name, const std::string& caption, int32_t min, int32_t max, int32_t def,
                    bool redraws) {
  TEffectControl c = Bar(name, caption, min, max, def, {}, redraws);
  c.Kind = TEffectControlKind::SpinEdit;
  return c;
}

TEffectControl FreeSpin(const std::string& name, const std::string& caption, int32_t def, bool redraws) {
  // The range of 0 to 0 is only a filler, since Bounded is switched off next.
  TEffectControl c = Spin(name, caption, 0, 0, def, redraws);
  c.Bounded = false;
  return c;
}

TEffectControl Combo(const std::string& name, const std::string& caption, std::vector<std::string> items, int32_t def,
                     bool redraws) {
  TEffectControl c = Named(TEffectControlKind::ComboBox, name, caption, redraws);
  // Must be taken before the move, after which the size of items can't be relied on. Five items
  // give a Max of 4, the last valid index; an empty list gives -1.
  c.Max = int32_t(items.size()) - 1;
  c.Items = std::move(items);
  c.Default = def;
  return c;
}

TEffectControl Radios(const std::string& name, const std::string& caption, std::vector<std::string> items,
                      int32_t def) {
  TEffectControl c = Combo(name, caption, std::move(items), def);
  c.Kind = TEffectControlKind::RadioGroup;
  return c;
}

TEffectControl Check(const std::string& name, const std::string& caption, bool checked, bool redraws) {
  TEffectControl c = Named(TEffectControlKind::CheckBox, name, caption, redraws);
  c.Max = 1;
  c.Default = checked ? 1 : 0;
  return c;
}

TEffectControl Radio(const std::string& name, const std::string& caption, const std::string& group, bool checked) {
  TEffectControl c = Check(name, caption, checked);
  c.Kind = TEffectControlKind::RadioButton;
  // InGroup writes this same field, so wrapping a radio button in it would replace the name shared
  // with its companions.
  c.Group = group;
  return c;
}

TEffectControl Swatch(const std::string& name, const std::string& caption, int32_t color, int32_t color2,
                      bool redraws) {
  TEffectControl c = Named(TEffectControlKind::Swatch, name, caption, redraws);
  c.Default = color;
  c.Default2 = color2;
  return c;
}

TEffectControl Label(const std::string& name, const std::string& caption) {
  return Named(TEffectControlKind::Label, name, caption, false);
}

TEffectControl Button(const std::string& name, const std::string& caption) {
  return Named(TEffectControlKind::Button, name, caption, false);
}

TEffectControl InGroup(TEffectControl control, const std::string& group) {
  control.Group = group;
  return control;
}

TEffectControl Hidden(TEffectControl control) {
  control.Visible = false;
  return control;
}

// Both lambdas hold their own copy of the routine, so they stay usable after this call returns.
void SetPageRoutines(TEffectPage& page, TPageRoutine routine) {
  page.Apply = [routine](TEffectImages& images, TBitmap32& target, const TEffectValues& values, const TEffectContext&) {
    routine(target, images.Work, values);
    CopyPicture(images.Result, target);
  };
  page.Preview = [routine](TEffectImages& images, const TEffectValues& values, const TEffectContext&) {
    routine(images.Preview, images.Work, values);
  };
}

void SetResultRoutines(TEffectPage& page, TResultRoutine routine) {
  page.ResultIn = TEffectResultPlace::Result;
  page.PreviewThroughResult = true;
  // Read now and captured by value, so ApplyKind must be set before this call; a later change
  // would not reach Apply.
  const bool fresh = page.ApplyKind == TEffectApplyKind::Fresh;
  page.Apply = [routine, fresh](TEffectImages& images, TBitmap32&, const TEffectValues& values, const TEffectContext&) {
    if (fresh) {
      // A fresh apply starts again from Effect, so earlier results do not pile up. Otherwise the
      // routine works on what Result already holds.
      CopyPicture(images.Result, images.Effect);
      images.Result.ResetAlpha();
    }
    routine(images.Result, values);
  };
  page.Preview = [routine](TEffectImages& images, const TEffectValues& values, const TEffectContext&) {
    routine(images.Result, values);
  };
}

TColor32 SwatchColor(const TEffectValues& values, const std::string& name) {
  // The top byte is alpha; setting all its bits makes the colour opaque whatever the conversion
  // left there.
  return Color32(TColor(values.Int(name))) | 0xFF000000u;
}

TColor32 SwatchColor2(const TEffectValues& values, const std::string& name) {
  return Color32(TColor(values.Int(name + ".Color2"))) | 0xFF000000u;
}

// The cast drops the fraction toward zero: at a scale of 0.25, 7 becomes 1 and 3 becomes 0.
int32_t ScaleX(const TEffectImages& images, int32_t value) { return int32_t(float(value) * images.PreviewScaleX); }
int32_t ScaleY(const TEffectImages& images, int32_t value) { return int32_t(float(value) * images.PreviewScaleY); }

void CopyPicture(TBitmap32& to, const TBitmap32& from) {
  // Does nothing when both are the same bitmap, so an Apply whose target is Result itself needs no
  // special case.
  if (&to != &from) to.Assign(&from);
}

}  // namespace brm::effect_pages
