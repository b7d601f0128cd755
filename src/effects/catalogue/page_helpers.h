// Small builders shared by the effect pages: control descriptions, the scaling of image positions
// for the thumbnail, and the steps every page ends with.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "effects/effect_page.h"
#include "raster/bitmap32.h"

namespace brm::effect_pages {

// The sharpen kernel (bias 0, divisor 8), which "Enhance Photo" previews with too.
inline constexpr int32_t kSharpenKernel[25] = {0,  0, 0, 0, 0,  0, 0, -1, 0, 0, 0, -1, 12,
                                               -1, 0, 0, 0, -1, 0, 0, 0,  0, 0, 0, 0};

TEffectControl Bar(const std::string& name, const std::string& caption, int32_t min, int32_t max, int32_t def,
                   const std::string& echo = {}, bool redraws = true);
TEffectControl Spin(const std::string& name, const std::string& caption, int32_t min, int32_t max, int32_t def,
                    bool redraws = true);
// A spin edit without a range.
TEffectControl FreeSpin(const std::string& name, const std::string& caption, int32_t def = 0, bool redraws = true);
TEffectControl Combo(const std::string& name, const std::string& caption, std::vector<std::string> items,
                     int32_t def = 0, bool redraws = true);
TEffectControl Radios(const std::string& name, const std::string& caption, std::vector<std::string> items,
                      int32_t def = 0);
TEffectControl Check(const std::string& name, const std::string& caption, bool checked = false, bool redraws = true);
TEffectControl Radio(const std::string& name, const std::string& caption, const std::string& group, bool checked);
// A colour swatch with its first and second colour (class-library colours, red in the low byte).
TEffectControl Swatch(const std::string& name, const std::string& caption, int32_t color, int32_t color2,
                      bool redraws = true);
TEffectControl Label(const std::string& name, const std::string& caption);
TEffectControl Button(const std::string& name, const std::string& caption);
// The same control in a group box, or first hidden.
TEffectControl InGroup(TEffectControl control, const std::string& group);
TEffectControl Hidden(TEffectControl control);

// The routines of a page whose effect writes one picture from the work copy: Apply runs it on the
// target and gives the result image the target; the preview runs it on the preview. A routine
// that works in place ignores the work copy.
using TPageRoutine = std::function<void(TBitmap32& dst, TBitmap32& work, const TEffectValues& values)>;
void SetPageRoutines(TEffectPage& page, TPageRoutine routine);

// The routines of a page whose operation works on the result image itself and is previewed through
// it. A Fresh page's Apply starts from the effect image (made opaque) each time; otherwise the
// operation goes on from the result as it is.
using TResultRoutine = std::function<void(TBitmap32& result, const TEffectValues& values)>;
void SetResultRoutines(TEffectPage& page, TResultRoutine routine);

// A swatch's colour as an opaque engine colour.
TColor32 SwatchColor(const TEffectValues& values, const std::string& name);
TColor32 SwatchColor2(const TEffectValues& values, const std::string& name);

// Image positions and lengths on the thumbnail: multiplied by the scale, truncated toward zero.
int32_t ScaleX(const TEffectImages& images, int32_t value);
int32_t ScaleY(const TEffectImages& images, int32_t value);

// Width x height.
inline size_t PixelCount(const TBitmap32& picture) { return size_t(picture.Width()) * size_t(picture.Height()); }

// `to` becomes a copy of `from` (size and pixels).
void CopyPicture(TBitmap32& to, const TBitmap32& from);

}  // namespace brm::effect_pages
