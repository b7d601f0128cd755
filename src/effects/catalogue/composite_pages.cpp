// The pages made of several operations: enhance photo, perspective, watermark, tint, texture,
// line engrave, acid wash and edge detection.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include <QImage>

#include "codecs/format_table.h"
#include "codecs/image_processing.h"
#include "effects/catalogue/page_helpers.h"
#include "effects/catalogue/pages.h"
#include "platform/file_names.h"
#include "raster/blend_modes.h"
#include "raster/color_correction.h"
#include "raster/effect_routines.h"
#include "raster/effects.h"
#include "raster/fills.h"
#include "raster/filters.h"
#include "raster/palette.h"
#include "shared/dialogs/alert.h"

namespace brm {

namespace {

// The weights add up to 16 - 12 = 4, the same 4 that EnhanceApply hands to Convolve with them.
// Change the two together.
constexpr int32_t kPhotoSharpenKernel[25] = {0,  0, 0, 0,  0,  0,  -1, -2, -1, 0, 0, -2, 16,
                                             -2, 0, 0, -1, -2, -1, 0,  0,  0,  0, 0, 0};

// Half-way rounding to the even neighbour, as the remap's arithmetic asks.
int32_t RoundEven(double x) { return int32_t(std::nearbyint(x)); }

// ---- Enhance Photo ----

void EnhanceGamma(int32_t style, TBitmap32& dst, const TBitmap32& src) {
  // The styles are the entry numbers of the "Style" list. The tint removers raise the channels
  // opposite the tint: style 8, "Remove Yellow Tint", adds 20 to blue, and style 9, "Remove Blue
  // Tint", adds 20 to red and green. The default returns before GammaCorrect, so dst keeps its
  // pixels.
  int32_t red = 0, green = 0, blue = 0, contrast = 0, brightness = 0;
  switch (style) {
    case 0: brightness = -60, contrast = -150; break;
    case 1: brightness = -50, contrast = 50; break;
    case 2:
    case 3:
    case 4: brightness = -60, contrast = -50; break;
    case 7: blue = 20, green = 20; break;
    case 8: blue = 20; break;
    case 9: red = 20, green = 20; break;
    case 10: red = 20, blue = 20; break;
    default: return;  // styles 5 and 6 correct nothing here
  }
  GammaCorrect(dst, src, red, green, blue, contrast, brightness);
}

// Runs in stages: optional sharpening into target, the style's own change in images.Result, a copy
// of that in half, the colour correction into target, and last either a colour blend or a mix with
// half. The finished picture ends in images.Result, where the page's ResultIn says it lies.
void EnhanceApply(TEffectImages& images, TBitmap32& target, const TEffectValues& v, const TEffectContext& context) {
  const int32_t style = v.Int("ComboBox11");
  if (v.Int("CheckBox5")) Convolve(target, images.Work, kPhotoSharpenKernel, 4, 0);
  effect_pages::CopyPicture(images.Result, target);
  images.Result.ResetAlpha();
  if (style == 2) {
    EqualizePicture(images.Result.Bits(), effect_pages::PixelCount(images.Result));
  } else if (style == 3 || style == 4) {
    const int32_t amount = style == 3 ? 10 : 20;
    HSVVariation(images.Result.Bits(), effect_pages::PixelCount(images.Result), amount, amount, amount);
    effect_pages::CopyPicture(target, images.Result);
  }
  TBitmap32 half;
  // Taken before EnhanceGamma, which for most styles writes target anew from images.Work. The
  // sharpening and the equalized or more saturated colours reach the final mix through this copy.
  half.Assign(&images.Result);
  EnhanceGamma(style, target, images.Work);
  if (style == 5) {
    // The list entry is an offset into the blend table, so the order of the "Blend Style" names
    // must match the order of the table.
    const TLayerBlendProc blend = LayerBlendProc(kFirstLayerBlendIndex + v.Int("ComboBox14"));
    const TColor32 color = effect_pages::SwatchColor(v, "MVShape8");
    const uint8_t weight = uint8_t(v.Int("GaugeBar12"));
    const int32_t w = target.Width(), h = target.Height();
    if (context.Gauge) context.Gauge(0, w * h);
    // Without a blend routine for the entry the loop does not run and the picture stays unblended.
    for (int32_t y = 0; y < h && blend; ++y) {
      TColor32* row = target.ScanLine(y);
      for (int32_t x = 0; x < w; ++x) blend(color, row[x], weight);
      // Progress counts pixels: in a picture 100 wide and 50 high the first row reports 100 of
      // 5000.
      if (context.Gauge) context.Gauge((y + 1) * w, w * h);
    }
  } else if (style == 6) {
    TColor32* p = target.Bits();
    for (size_t i = 0, n = effect_pages::PixelCount(target); i < n; ++i) {
      uint32_t out = 0xFF000000u;
      for (int32_t shift = 0; shift <= 16; shift += 8) {
        const double c = double((p[i] >> shift) & 0xFF);
        // Lifts the middle tones and keeps the ends: 0 stays 0, 255 stays 255, and 100 becomes 100
        // / 255 * 155 + 100 = 160.8, rounded to 161. The same formula serves the three colour
        // bytes, so their order doesn't matter, and the pixel comes out opaque.
        out |= uint32_t(std::clamp(RoundEven(c / 255.0 * (255.0 - c) + c), 0, 255)) << shift;
      }
      p[i] = out;
    }
  }
  // Style 5 is left out because its blend was already weighted by the "Intensity" bar.
  if (style != 5) {
    // Half the corrected picture, half the picture before the correction.
    half.SetDrawMode(dmBlend);
    half.SetMasterAlpha(128);
    images.Effect.Draw(0, 0, &half);
  }
  effect_pages::CopyPicture(images.Result, images.Effect);
}

// ---- Perspective ----

// The quarter turn of each direction; "Bottom to Top" turns nothing.
int32_t PerspectiveAngle(int32_t direction) {
  // The remap narrows a picture towards its top alone, so the other directions are made by turning
  // the picture first and turning it back afterwards. The case numbers are the entries of
  // ComboBox7.
  switch (direction) {
    case 0: return 90;
    case 1: return 180;
    case 2: return 270;
    default: return 0;
  }
}

// The turned picture's height.
int32_t TurnedHeight(const TBitmap32& picture, int32_t angle) {
  // A quarter turn swaps the sides: a picture 400 wide and 300 high is 400 high after 90 or 270
  // degrees, and still 300 high after 180.
  return angle == 90 || angle == 270 ? picture.Width() : picture.Height();
}

// Whether the remap can draw: a picture at least 2 pixels high whose far margin lies above the
// near one. Anything else would divide by zero, so the picture is then left as it is.
bool PerspectiveDraws(int32_t h, const TEffectValues& v) {
  // The margins are worked out as in PerspectiveRemap and must stay the same there. With h = 101,
  // a near margin of 100 and a far margin of 60, bottom is 100 - 50 = 50 and top is 60, so nothing
  // can be drawn.
  if (h <= 1) return false;
  const int32_t bottom = h - 1 - RoundEven(((h - 1) / 2) * v.Int("GaugeBar9") / 100.0);
  const int32_t top = RoundEven((h - 1) * v.Int("GaugeBar8") / 100.0);
  return bottom - top > 0;
}

// Turns the result image and gives it to the preview or the effect image and to the work copy.
void TurnResult(TEffectImages& images, int32_t angle, bool toPreview) {
  // No rotation is needed, but the preview or effect image and the work copy must still be filled,
  // since PerspectivePass reads the work copy next.
  if (angle == 0) {
    effect_pages::CopyPicture(toPreview ? images.Preview : images.Effect, images.Result);
    effect_pages::CopyPicture(images.Work, images.Result);
    return;
  }
  QImage picture;
  images.Result.AssignTo(picture);
  // The picture goes through 24-bit pixels, which carry no alpha.
  picture = picture.convertToFormat(QImage::Format_BGR888);
  TRotateImages rotate;
  rotate.Result = &picture;
  rotate.Preview = &images.Preview;
  rotate.EffectImage = &images.Effect;
  rotate.WorkBitmap = &images.Work;
  rotateimage(angle, toPreview, rotate);
  // rotate.Result points at the local QImage, so the turned picture has to be brought back into
  // images.Result by hand.
  images.Result.Assign(picture);
}

// One pass of the effect over the result image: turn, remap, turn back.
void PerspectivePass(TEffectImages& images, const TEffectValues& v, bool toPreview) {
  // TurnResult starts from images.Result and leaves the turned picture in drawn and in
  // images.Work. The remap reads the work copy and writes drawn, and the copy back into
  // images.Result gives the second turn its input. "Left to Right" turns by 90 and then by 270
  // degrees.
  const int32_t angle = PerspectiveAngle(v.Int("ComboBox7"));
  TBitmap32& drawn = toPreview ? images.Preview : images.Effect;
  TurnResult(images, angle, toPreview);
  PerspectiveRemap(drawn, images.Work, v.Int("GaugeBar9"), v.Int("GaugeBar8"), v.Int("GaugeBar7"));
  effect_pages::CopyPicture(images.Result, drawn);
  // Angle 0 must stay 0: 360 would miss the plain copy in TurnResult and ask for a rotation.
  TurnResult(images, angle == 0 ? 0 : 360 - angle, toPreview);
}

// ---- Tint, Texture ----

void RunTint(TBitmap32& dst, const TBitmap32& work, const TEffectValues& v) {
  const TColor tint = TColor(v.Int("MVShape1"));
  // Without the palette option dst is coloured as it stands, and the two checkboxes for lightening
  // and darkening have no effect.
  if (!v.Int("CheckBox8")) {
    Colorize(dst, Color32(tint));
    return;
  }
  ColorToGrayscale(dst, work, true);
  // Sets up the palette that PaletteIndexColor reads below, so it has to come before the loop that
  // fills map.
  BuildTintPalette(tint, v.Int("CheckBox9") != 0, v.Int("CheckBox10") != 0);
  std::array<TColor32, 256> map{};
  for (int32_t i = 0; i < 256; ++i) map[size_t(i)] = Color32(PaletteIndexColor(i)) | 0xFF000000u;
  TColor32* p = dst.Bits();
  // dst is gray by now, so its red byte is the brightness and serves as the index: gray 200 takes
  // palette colour 200. Looking colours up in map spares a palette call per pixel.
  for (size_t i = 0, n = effect_pages::PixelCount(dst); i < n; ++i) p[i] = map[(p[i] >> 16) & 0xFF];
}

// The picture is in dst, and work is given up to hold the texture. After this call work no longer
// contains the picture it came with.
void RunTexture(TBitmap32& dst, TBitmap32& work, const TEffectValues& v) {
  const std::string& file = v.Text("ListBox4");
  if (file.empty()) return;
  if (v.Int("CheckBox3")) {
    TBitmap32 texture;
    texture.LoadFromFile(file);
    // Opaque drawing replaces the work pixels, so nothing of the old picture shows through the
    // texture. Drawn to the bounds of work, the texture takes that size; without stretching, the
    // file is loaded into work directly.
    texture.SetDrawMode(dmOpaque);
    texture.DrawToRect(&work, work.BoundsRect());
  } else {
    work.LoadFromFile(file);
  }
  ApplyTextureEmboss(dst, work);
}

// ---- Line Engrave, Acid Wash ----

void RunLineEngrave(TBitmap32& picture, const TEffectValues& v) {
  const int32_t w = picture.Width(), h = picture.Height();
  const int32_t density = v.Int("Linesizebar");
  int32_t run = 0;
  for (int32_t y = 0; y < h;) {
    // A one-pixel line to the last column, which the line's end leaves out.
    TColor32* row = picture.ScanLine(y);
    for (int32_t x = 0; x < w - 1; ++x) row[x] = 0xFFFFFFFFu;
    // A positive density leaves that many rows free between lines: 1 draws rows 0, 2, 4. Zero and
    // below draw |density| + 2 adjoining lines and then leave one row free: 0 draws rows 0 and 1,
    // skips 2, and goes on with 3 and 4.
    if (density > 0) {
      y += density + 1;
    } else if (run < std::abs(density) + 1) {
      ++y;
      ++run;
    } else {
      y += 2;
      run = 0;
    }
  }
  // Runs after the lines are drawn, so the threshold works on the lines as well as on the picture.
  ThresholdPicture(picture.Bits(), effect_pages::PixelCount(picture), v.Int("engravebar"));
}

// Transforms the picture, clears a zone in the middle of the transform and turns the rest back
// into pixels in the same bitmap.
void RunAcidWash(TBitmap32& picture, const TEffectValues& v, const TEffectContext& context) {
  const int32_t w = picture.Width(), h = picture.Height();
  if (w <= 0 || h <= 0) return;  // nothing to transform, and no zone to size
  TFourierImage fourier;
  TFourierImage::TProgress progress;
  // progress refers to context and must not outlive this call. With no gauge it stays empty, as in
  // the preview.
  if (context.Gauge) progress = [&context](int32_t percent) { context.Gauge(percent, 100); };
  fourier.Build(picture.Bits(), w, h, progress);
  const int32_t n = fourier.Size();
  // The bar counts steps of a fortieth of the transform's size, in whole numbers. With n = 256, a
  // picture 200 wide and a bar at 10, a step is 256 / 40 = 6 and x1 is 60, so the zone runs from
  // 60 to 196. A higher setting narrows it. Pictures under 40 pixels divide by their own side
  // instead.
  const int32_t x1 = v.Int("Trackbar12") * (n / std::min(w, 40));
  const int32_t y1 = v.Int("Trackbar13") * (n / std::min(h, 40));
  fourier.ClearZone(x1, y1, n - x1, n - y1);
  fourier.Restore(picture.Bits(), progress);
  if (context.Gauge) context.Gauge(0, 100);
}

}  // namespace

// Draws src as a trapezoid on black, in a bitmap of the same size. Each target row between the
// margins picks a source row and stretches it over a span that widens downwards. dst must not be
// src, because dst is cleared before the source pixels are read.
void PerspectiveRemap(TBitmap32& dst, const TBitmap32& src, int32_t nearMargin, int32_t farMargin, int32_t focalPoint) {
  const int32_t w = src.Width(), h = src.Height();
  dst.SetSize(w, h);
  // A height of 1 would make the divisor h - 1 zero below.
  if (w <= 0 || h <= 1) {
    effect_pages::CopyPicture(dst, src);
    return;
  }
  // o is the indent of the span at row 0 and t its right end there. With w = 200, h = 101 and a
  // focal point of 50, o is 50, t is 150 and c is 0.5, so row 0 spans 50 to 150 and row 100 spans
  // 0 to 200.
  const int32_t o = RoundEven((w / 2) * focalPoint / 100.0);
  const int32_t t = w - o;
  const int32_t bottom = h - 1 - RoundEven(((h - 1) / 2) * nearMargin / 100.0);
  const int32_t top = RoundEven((h - 1) * farMargin / 100.0);
  if (bottom - top <= 0) {
    effect_pages::CopyPicture(dst, src);
    return;
  }
  const double c = double(o) / (h - 1);
  // Spreads the whole source height over the rows between the margins. With h = 101, a near margin
  // of 20 and a far margin of 30, bottom is 90, top is 30 and e is 100 / 60, so target row 60
  // shows source row 50.
  const double e = double(h - 1) / (bottom - top);
  dst.Clear(0xFF000000u);
  for (int32_t y = std::max(top, 0); y <= bottom && y < h; ++y) {
    const int32_t sourceRow = RoundEven((y - top) * e);
    const int32_t left = RoundEven(o - y * c);
    const int32_t right = RoundEven(y * c + t);
    // Rows without width would divide by zero in step. A focal point of 100 does this at row 0 of
    // a picture 200 wide, where left and right are both 100.
    if (right <= left) continue;
    const double step = double(w - 1) / (right - left);
    double a = 0;
    for (int32_t x = left; x < right; ++x) {
      // Stepping before reading makes the last pixel of the span land on source column w - 1. The
      // first one reads column step rather than 0.
      a += step;
      dst.SetPixelS(x, y, src.GetPixelS(RoundEven(a), sourceRow));
    }
  }
}

TEffectPage AcidWashPage() {
  TEffectPage page;
  page.Caption = "Acid Wash";
  page.ResultIn = TEffectResultPlace::Result;
  page.ApplyKind = TEffectApplyKind::Fresh;
  page.PreviewThroughResult = true;
  page.Controls = {effect_pages::Bar("Trackbar12", "Width", 1, 20, 10),
                   effect_pages::Bar("Trackbar13", "Height", 1, 20, 10)};
  // Works on a copy, so images.Effect keeps its pixels and images.Result alone receives the washed
  // picture. The preview instead transforms images.Result in place and passes an empty context, so
  // it reports no progress.
  page.Apply = [](TEffectImages& images, TBitmap32&, const TEffectValues& v, const TEffectContext& context) {
    if (images.Effect.Empty()) return;
    TBitmap32 picture;
    picture.Assign(&images.Effect);
    RunAcidWash(picture, v, context);
    images.Result.TakePixels(picture);
  };
  page.Preview = [](TEffectImages& images, const TEffectValues& v, const TEffectContext&) {
    RunAcidWash(images.Result, v, {});
  };
  return page;
}

TEffectPage DetectEdgesPage() {
  TEffectPage page;
  page.Caption = "Detect Edges";
  page.ResultIn = TEffectResultPlace::Result;
  // The edges are found in place, with images.Effect as both source and target, and then copied to
  // images.Result. The preview reads the thumbnail and must size its own bitmap first, since
  // SobelEdges gets bare pixel pointers.
  page.Apply = [](TEffectImages& images, TBitmap32&, const TEffectValues&, const TEffectContext&) {
    TBitmap32& e = images.Effect;
    SobelEdges(e.Bits(), e.Bits(), e.Width(), e.Height());
    effect_pages::CopyPicture(images.Result, e);
  };
  page.Preview = [](TEffectImages& images, const TEffectValues&, const TEffectContext&) {
    images.Preview.SetSize(images.Thumb.Width(), images.Thumb.Height());
    SobelEdges(images.Thumb.Bits(), images.Preview.Bits(), images.Thumb.Width(), images.Thumb.Height());
  };
  return page;
}

TEffectPage EnhancePhotoPage() {
  TEffectPage page;
  page.Caption = "Enhance Photo";
  page.ResultIn = TEffectResultPlace::Result;
  // The positions in the "Style" list are the style numbers tested in EnhanceGamma and
  // EnhanceApply, so entries can't be moved or inserted on their own. The controls grouped as
  // "fillpanel" start hidden, because entry 0 is selected at first and they serve style 5.
  page.Controls = {
      effect_pages::Combo(
          "ComboBox11", "Style",
          {"Enhance by Contrast", "Enhance by More Contrast", "Enhance by Equalizing", "Enhance by Color Saturation",
           "Enhance by More Color Saturation", "Enhance by Blending", "Add Illumination", "Remove Red Tint",
           "Remove Yellow Tint", "Remove Blue Tint", "Remove Green Tint"},
          0, false),
      effect_pages::Check("CheckBox5", "Sharpen Photo", false, false),
      effect_pages::Hidden(
          effect_pages::InGroup(effect_pages::Bar("GaugeBar12", "Intensity", 0, 255, 128, {}, false), "fillpanel")),
      effect_pages::Hidden(effect_pages::InGroup(
          effect_pages::Combo("ComboBox14", "Blend Style",
                              {"Dodge",    "Burn",       "Freeze",   "Hard Light", "Bright Light", "Soft Light",
                               "Glow",     "Heat",       "Screen",   "Reflect",    "Multiply",     "Subtractive",
                               "Additive", "Difference", "Negation", "Exclusion",  "Overlay",      "Saturation",
                               "Hue",      "Lightness",  "Blue",     "Green",      "Red"},
                              0, false),
          "fillpanel")),
      effect_pages::Hidden(effect_pages::InGroup(
          effect_pages::Swatch("MVShape8", "Blend Color", 0xFFFFFF, 0x000000, false), "fillpanel"))};
  page.Apply = EnhanceApply;
  // The thumbnail shows the sharpened picture, whatever the style.
  page.Preview = [](TEffectImages& images, const TEffectValues&, const TEffectContext&) {
    Convolve(images.Preview, images.Work, effect_pages::kSharpenKernel, 8, 0);
  };
  page.OnChange = [](const std::string&, TEffectPageState& state) {
    state.Visible["fillpanel"] = state.Values.Int("ComboBox11") == 5;
  };
  return page;
}

TEffectPage LineEngravePage() {
  TEffectPage page;
  page.Caption = "Line Engrave";
  page.ApplyKind = TEffectApplyKind::Fresh;
  page.Controls = {effect_pages::Bar("engravebar", "Detail", 0, 255, 120),
                   effect_pages::Bar("Linesizebar", "Density", -10, 10, 1)};
  effect_pages::SetResultRoutines(page, RunLineEngrave);
  return page;
}

TEffectPage PerspectivePage() {
  TEffectPage page;
  page.Caption = "Perspective";
  page.ResultIn = TEffectResultPlace::Result;
  page.PreviewThroughResult = true;
  page.Controls = {
      effect_pages::Combo(
          "ComboBox7", "Perspective Direction:", {"Left to Right", "Top to Bottom", "Right to Left", "Bottom to Top"}),
      effect_pages::Bar("GaugeBar9", "Near Margin", 1, 100, 1), effect_pages::Bar("GaugeBar8", "Far Margin", 1, 100, 1),
      effect_pages::Bar("GaugeBar7", "Focal Point", 1, 100, 1)};
  page.Apply = [](TEffectImages& images, TBitmap32&, const TEffectValues& v, const TEffectContext&) {
    const int32_t angle = PerspectiveAngle(v.Int("ComboBox7"));
    // Tested before anything is copied, so settings that can't be drawn leave every image as it
    // was.
    if (!PerspectiveDraws(TurnedHeight(images.PageBase, angle), v)) return;
    // The alpha pass goes on from the current alpha picture.
    if (!images.Alpha.Empty() && PerspectiveDraws(TurnedHeight(images.Alpha, angle), v)) {
      // PerspectivePass takes its input from images.Result and leaves its output in images.Effect,
      // so the alpha picture is passed through both. This pass must come first: the picture pass
      // reuses the same images and has to leave its own result in them.
      effect_pages::CopyPicture(images.Result, images.Alpha);
      images.Result.ResetAlpha();
      PerspectivePass(images, v, false);
      effect_pages::CopyPicture(images.Alpha, images.Effect);
    }
    // The picture pass starts again from the page base.
    effect_pages::CopyPicture(images.Effect, images.PageBase);
    effect_pages::CopyPicture(images.Result, images.PageBase);
    images.Result.ResetAlpha();
    PerspectivePass(images, v, false);
  };
  page.Preview = [](TEffectImages& images, const TEffectValues& v, const TEffectContext&) {
    const int32_t angle = PerspectiveAngle(v.Int("ComboBox7"));
    // The preview pass works on images.Result, so the margins are tested against that picture's
    // height rather than the page base.
    if (!PerspectiveDraws(TurnedHeight(images.Result, angle), v)) return;
    PerspectivePass(images, v, true);
  };
  return page;
}

TEffectPage TexturePage() {
  TEffectPage page;
  page.Caption = "Texture";
  page.ResultIn = TEffectResultPlace::Result;
  TEffectControl list;
  list.Kind = TEffectControlKind::FolderList;
  list.Name = "ListBox4";
  list.Caption = "Texture";
  list.Echo = "Edit4";
  page.Controls = {list, effect_pages::Check("CheckBox3", "Stretch Texture to fit Image")};
  page.Apply = [](TEffectImages& images, TBitmap32& target, const TEffectValues& v, const TEffectContext&) {
    // RunTexture would return on an empty name too, but the copy to images.Result has to be
    // skipped as well.
    if (v.Text("ListBox4").empty()) return;
    RunTexture(target, images.Work, v);
    effect_pages::CopyPicture(images.Result, target);
  };
  page.Preview = [](TEffectImages& images, const TEffectValues& v, const TEffectContext&) {
    RunTexture(images.Preview, images.Work, v);
  };
  return page;
}

TEffectPage TintPage() {
  TEffectPage page;
  page.Caption = "Tint";
  page.ResultIn = TEffectResultPlace::Result;
  // CheckBox9 and CheckBox10 shape the palette, so they count just while CheckBox8 is on.
  page.Controls = {effect_pages::Swatch("MVShape1", "Tint", 0x0080FF, 0x000000),
                   effect_pages::Check("CheckBox8", "Map to a 256 color gradient palette"),
                   effect_pages::Check("CheckBox9", "Lighten the first 128 colors in the palette"),
                   effect_pages::Check("CheckBox10", "Darken the last 128 colors in the palette")};
  effect_pages::SetPageRoutines(page,
                                [](TBitmap32& dst, TBitmap32& work, const TEffectValues& v) { RunTint(dst, work, v); });
  return page;
}

TEffectPage WaterMarkPage() {
  TEffectPage page;
  page.Caption = "WaterMark";
  page.ResultIn = TEffectResultPlace::Result;
  TEffectControl file;
  file.Kind = TEffectControlKind::FileEdit;
  file.Name = "Edit5";
  file.Caption = "Image to use as WaterMark:";
  file.Redraws = false;
  page.Controls = {file, effect_pages::FreeSpin("SpinEdit44", "X", 0, false),
                   effect_pages::FreeSpin("SpinEdit45", "Y", 0, false),
                   effect_pages::Spin("SpinEdit46", "Intensity %", 1, 100, 50, false),
                   effect_pages::Check("CheckBox4", "Make Image transparent", false, false)};
  page.Apply = [](TEffectImages& images, TBitmap32&, const TEffectValues& v, const TEffectContext&) {
    const std::string& name = v.Text("Edit5");
    std::error_code error;
    // The overload with an error code reports a bad path as false instead of throwing.
    if (name.empty() || !std::filesystem::is_regular_file(name, error)) return;
    if (FormatOfName(name) != FormatOfExtension(".BMP")) {  // bitmaps only, by the format table
      ShowAlert("Error", "Sorry, only .BMP images may be used as Watermarks.");
      return;
    }
    TBitmap32 mark;
    mark.LoadFromFile(name);
    if (mark.Empty()) return;
    mark.SetDrawMode(dmBlend);
    // Turns the percentage into an alpha in whole numbers: 50 gives 127, 1 gives 2 and 100 gives
    // 255.
    mark.SetMasterAlpha(uint32_t(v.Int("SpinEdit46") * 255 / 100));
    if (v.Int("CheckBox4")) {
      // The top left pixel names the transparent colour. Pixels equal to it in all four bytes lose
      // their alpha and vanish in the blend; a slightly different shade stays visible.
      const TColor32 key = mark.GetPixel(0, 0);
      TColor32* p = mark.Bits();
      for (size_t i = 0, n = effect_pages::PixelCount(mark); i < n; ++i)
        if (p[i] == key) p[i] &= 0x00FFFFFFu;
    }
    // The mark is blended into images.Effect, and the copy after it brings the outcome to where
    // ResultIn points.
    images.Effect.Draw(v.Int("SpinEdit44"), v.Int("SpinEdit45"), &mark);
    effect_pages::CopyPicture(images.Result, images.Effect);
  };
  return page;
}

}  // namespace brm
