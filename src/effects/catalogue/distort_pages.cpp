// The pages that move, shape or light pixels: cloud, curl, fuzzy edges, lenses, marble, mesh,
// mirror, mosaic, pinch, pixelize, ripple, spotlight, spray, tiles, waves and whirlpool.
#include <memory>
#include <string>

#include "effects/catalogue/page_helpers.h"
#include "effects/catalogue/pages.h"
#include "effects/mesh_component.h"
#include "effects/mesh_overlays.h"
#include "raster/effect_routines.h"
#include "raster/effects.h"
#include "raster/mosaic.h"
#include "raster/plasma.h"
#include "raster/shapes.h"

namespace brm {

namespace {

// Right and bottom are the last column and row, not one past them: a picture 100 wide and 50 high
// gives 0, 0, 99, 49.
TRect WholePicture(const TBitmap32& picture) { return {0, 0, picture.Width() - 1, picture.Height() - 1}; }

// The list of the "Mosaic" page names its shapes in another order than the mosaic routine
// numbers them: "Diamonds" is the routine's shape 3 and "Squares" its shape 2.
constexpr int32_t kMosaicShapes[6] = {0, 1, 3, 2, 4, 5};

// Entries outside the table are passed on unchanged instead of reading past its end.
int32_t MosaicShape(int32_t entry) { return entry >= 0 && entry < 6 ? kMosaicShapes[entry] : entry; }

void RunFuzzEdge(TBitmap32& dst, const TEffectValues& v) {
  // Line width and fading are settings of the bitmap itself, made before the shape is drawn. They
  // remain set on dst after the call.
  dst.Setlinewidth(uint16_t(v.Int("FuzzBar")));
  dst.FadeOn = true;
  const TColor32 color = effect_pages::SwatchColor(v, "MVShape2"), color2 = effect_pages::SwatchColor2(v, "MVShape2");
  const int32_t x2 = dst.Width() - 1, y2 = dst.Height() - 1, style = v.Int("ComboBox6");
  switch (v.Int("RadioGroup3")) {
    // The rectangle takes the two colours in the opposite order to the ellipse and the button. The
    // border style goes to the first two shapes alone, which is why the page disables its list for
    // the button.
    case 0: FuzzyRectangle(dst, 0, 0, x2, y2, color, color2, style, 255); break;
    case 1: FuzzyEllipse(dst, 0, 0, x2, y2, color2, color, style, true, 255); break;
    default: DrawButton3D(dst, 0, 0, x2, y2, color2, color, 255); break;
  }
}

// The bubble lens of `source` drawn back onto it at the lens box's corner.
void RunBubbleLens(TBitmap32& picture, TBitmap32& work, int32_t cx, int32_t cy, int32_t w, int32_t h,
                   int32_t refraction) {
  // Lens leaves its picture in work, so the work copy is used up here. An empty work means there
  // is no lens to draw, and the picture stays as it is.
  Lens(picture, work, cx, cy, w, h, refraction);
  if (work.Empty()) return;
  work.SetDrawMode(dmOpaque);
  picture.Draw(cx, cy, &work);
}

// Glare is drawn with the width alone as its size, while the diffuse light uses width and height
// and is confined to the given area.
void RunSpotlight(TBitmap32& dst, TBitmap32& work, const TEffectValues& v, int32_t cx, int32_t cy, int32_t w, int32_t h,
                  int32_t areaW, int32_t areaH, bool preview) {
  const TColor32 color = effect_pages::SwatchColor(v, "MVShape6");
  if (v.Int("RadioButton6")) {
    Glare(dst, work, color, cx, cy, w, 64, 32);
  } else {
    // The spin fields start at 1, but scaling them down to the thumbnail can give 0. The preview
    // then draws no light.
    if (preview && (w <= 0 || h <= 0)) return;
    // The area's last two bounds are inclusive, hence areaW - 1 and areaH - 1.
    BumpLight(dst, work, cx, cy, w, h, 0, 0, 0, areaW - 1, areaH - 1, color, true);
  }
}

void RunWave(TBitmap32& picture, const TEffectValues& v) {
  // In the single directions the first bar is the wave length and the second the amplitude.
  // SineBoth gets each bar twice, as a whole number and as a float, so there the bars are a
  // horizontal and a vertical wave length, as the page's changing captions say.
  const int32_t a = v.Int("TrackBar2"), b = v.Int("Trackbar3");
  switch (v.Int("RadioGroup1")) {
    case 0: SineLr(b, picture, float(a)); break;
    case 1: SineUD(b, picture, float(a)); break;
    default: SineBoth(a, b, float(a), float(b), picture); break;
  }
}

}  // namespace

TEffectPage CloudPage() {
  TEffectPage page;
  page.Caption = "Cloud";
  page.ResultIn = TEffectResultPlace::Result;
  page.ApplyKind = TEffectApplyKind::Fresh;
  page.Controls = {effect_pages::Bar("trackbar8", "Intensity", 1, 100, 50),
                   effect_pages::Bar("Trackbar14", "Cloudiness", 1, 200, 64)};
  // DoPlasma writes into images.Work, so the work copy holds the cloud afterwards, in Apply as in
  // the preview.
  page.Apply = [](TEffectImages& images, TBitmap32&, const TEffectValues& v, const TEffectContext&) {
    DoPlasma(images.Work, v.Int("Trackbar14"), v.Int("trackbar8"));
    effect_pages::CopyPicture(images.Result, images.Work);
  };
  page.Preview = [](TEffectImages& images, const TEffectValues& v, const TEffectContext&) {
    DoPlasma(images.Work, v.Int("Trackbar14"), v.Int("trackbar8"));
    effect_pages::CopyPicture(images.Preview, images.Work);
  };
  return page;
}

TEffectPage CurlEdgesPage() {
  TEffectPage page;
  page.Caption = "Curl Edges";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {effect_pages::Combo("ComboBox4", "Curl", {"Curl Left ", "Curl Right ", "Curl Top ", "Curl Bottom "}),
                   effect_pages::Bar("GaugeBar6", "Transparancy:", 0, 255, 255),
                   effect_pages::Bar("Curlbar", "Curl Size:", 6, 250, 100),
                   effect_pages::Check("CheckBox14", "Shade", true),
                   effect_pages::Check("CheckBox13", "Keep Image"),
                   effect_pages::Swatch("MVShape4", "Color", 0xFFFFFF, 0x000000)};
  // The size is a separate argument because Apply passes the bar's value and the preview a scaled
  // one. The "Curl" entry goes to CurlEdge unchanged, so the order of the list is fixed by that
  // routine.
  auto run = [](TBitmap32& dst, const TBitmap32& src, const TEffectValues& v, int32_t size) {
    CurlEdge(dst, src, v.Int("ComboBox4"), size, v.Int("GaugeBar6"), effect_pages::SwatchColor(v, "MVShape4"),
             v.Int("CheckBox13") != 0, v.Int("CheckBox14") != 0);
  };
  page.Apply = [run](TEffectImages& images, TBitmap32& target, const TEffectValues& v, const TEffectContext&) {
    run(target, images.Work, v, v.Int("Curlbar"));
    effect_pages::CopyPicture(images.Result, target);
  };
  // The size shrinks with the thumbnail; the transparency is the same as Apply's.
  page.Preview = [run](TEffectImages& images, const TEffectValues& v, const TEffectContext&) {
    // The horizontal scale is used for all four curls, also for those at the top and bottom.
    run(images.Preview, images.Work, v, effect_pages::ScaleX(images, v.Int("Curlbar")));
  };
  return page;
}

TEffectPage FuzzEdgePage() {
  TEffectPage page;
  page.Caption = "Fuzz Edge";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {
      effect_pages::Bar("FuzzBar", "Width", 2, 100, 20, "FuzzEdit"),
      effect_pages::Radios("RadioGroup3", "Shape", {"Rectangle", "Ellipse", "3D Button"}, 0),
      effect_pages::Combo("ComboBox6", "Border Style", {"Single", "Double", "Reverse Single", "Reverse Double"}),
      effect_pages::Swatch("MVShape2", "Color", 0xFFFFFF, 0x000000)};
  // The border is drawn straight onto dst; the work bitmap is not used.
  effect_pages::SetPageRoutines(page, [](TBitmap32& dst, TBitmap32&, const TEffectValues& v) { RunFuzzEdge(dst, v); });
  page.OnChange = [](const std::string&, TEffectPageState& state) {
    state.Enabled["ComboBox6"] = state.Values.Int("RadioGroup3") != 2;
  };
  return page;
}

TEffectPage LensPage() {
  TEffectPage page;
  page.Caption = "Lens";
  page.ResultIn = TEffectResultPlace::Result;
  // The two radio buttons share the group "LensMode", and the routines test RadioButton4 alone:
  // when it is off, the fish-eye runs. The fields of "GroupBox2" belong to the bubble lens and
  // start hidden because the fish-eye is chosen first.
  page.Controls = {
      effect_pages::Radio("RadioButton3", "Use fish-eye lens", "LensMode", true),
      effect_pages::Radio("RadioButton4", "Use bubble lens", "LensMode", false),
      effect_pages::Hidden(effect_pages::InGroup(effect_pages::FreeSpin("SpinEdit33", "Middle X"), "GroupBox2")),
      effect_pages::Hidden(effect_pages::InGroup(effect_pages::FreeSpin("SpinEdit34", "Middle Y"), "GroupBox2")),
      effect_pages::Hidden(effect_pages::InGroup(effect_pages::FreeSpin("SpinEdit31", "Width", 100), "GroupBox2")),
      effect_pages::Hidden(effect_pages::InGroup(effect_pages::FreeSpin("SpinEdit32", "Height", 100), "GroupBox2")),
      effect_pages::Hidden(
          effect_pages::InGroup(effect_pages::Bar("trackbar16", "Refraction", 10, 200, 20), "GroupBox2"))};
  page.Apply = [](TEffectImages& images, TBitmap32& target, const TEffectValues& v, const TEffectContext& context) {
    // The bubble lens draws onto target and uses images.Work as its scratch bitmap. The fish-eye
    // bends images.Work in place, so its outcome has to be copied into target before the common
    // copy to images.Result.
    if (v.Int("RadioButton4")) {
      RunBubbleLens(target, images.Work, v.Int("SpinEdit33"), v.Int("SpinEdit34"), v.Int("SpinEdit31"),
                    v.Int("SpinEdit32"), v.Int("trackbar16"));
    } else {
      FishEye(images.Work, 0.7f, context.Gauge);
      effect_pages::CopyPicture(target, images.Work);
    }
    effect_pages::CopyPicture(images.Result, target);
  };
  page.Preview = [](TEffectImages& images, const TEffectValues& v, const TEffectContext&) {
    if (v.Int("RadioButton4")) {
      // Place and size are in picture pixels and are scaled to the thumbnail, each along its own
      // axis. The refraction is passed as it is.
      RunBubbleLens(images.Preview, images.Work, effect_pages::ScaleX(images, v.Int("SpinEdit33")),
                    effect_pages::ScaleY(images, v.Int("SpinEdit34")),
                    effect_pages::ScaleX(images, v.Int("SpinEdit31")),
                    effect_pages::ScaleY(images, v.Int("SpinEdit32")), v.Int("trackbar16"));
    } else {
      FishEye(images.Work, 0.7f);
      effect_pages::CopyPicture(images.Preview, images.Work);
    }
  };
  page.OnChange = [](const std::string&, TEffectPageState& state) {
    state.Visible["GroupBox2"] = state.Values.Int("RadioButton4") != 0;
  };
  return page;
}

TEffectPage MarbleizePage() {
  TEffectPage page;
  page.Caption = "Marbleize";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {effect_pages::Bar("Trackbar5", "Turbulence", 2, 100, 4),
                   effect_pages::Bar("trackbar6", "Diffusion", 2, 100, 4),
                   effect_pages::Bar("trackbar7", "Symmetry", 2, 100, 90)};
  auto run = [](TBitmap32& work, const TEffectValues& v) {
    TBitmap32 scratch;
    // The bars are stretched to the routine's range: turbulence 4 is passed as 40 and symmetry 90
    // as 180.
    Marble(v.Int("Trackbar5") * 10, v.Int("trackbar7") * 2, float(v.Int("trackbar6")), work, scratch);
  };
  effect_pages::SetPageRoutines(page, [run](TBitmap32& dst, TBitmap32& work, const TEffectValues& v) {
    // Marble leaves its picture in work, so the copy to dst must follow.
    run(work, v);
    effect_pages::CopyPicture(dst, work);
  });
  return page;
}

TEffectPage MeshPage() {
  TEffectPage page;
  page.Caption = "Mesh";
  page.ResultIn = TEffectResultPlace::Result;
  // The mesh files are looked up once, when the page is made, so files added later don't appear in
  // the list. The shared pointers keep the list and the feature points alive in every copy of the
  // routine, and the same points object is handed to each run.
  auto files = std::make_shared<const std::vector<TMeshFileEntry>>(FindMeshFiles());
  auto points = std::make_shared<TFeaturePoints>();
  page.Controls = {effect_pages::Combo("ComboBox10", "Type of Mesh to place over image:", MeshListEntries(*files)),
                   effect_pages::Bar("GaugeBar10", "Size of Mesh:", 10, 50, 50),
                   effect_pages::Swatch("MVShape7", "Color", 0xC0C0C0, 0xC0C0C0)};
  auto run = [files, points](TBitmap32& picture, TBitmap32& work, const TEffectValues& v) {
    // Made from the same file list as the combo box, so the chosen index names the same entry in
    // both.
    const std::vector<std::string> entries = MeshListEntries(*files);
    const int32_t index = v.Int("ComboBox10");
    // An index outside the list leaves the picture without a mesh.
    if (index < 0 || index >= int32_t(entries.size())) return;
    TMeshOverlayOptions options;
    options.LineColor = TColor(v.Int("MVShape7"));
    options.MeshSize = v.Int("GaugeBar10");
    TMesh mesh;
    ApplyMeshEntry(entries[size_t(index)], picture, work, mesh, *files, options, *points);
  };
  // The overlay's own scratch bitmap: the work copy stays what Redo brings back.
  effect_pages::SetPageRoutines(page, [run](TBitmap32& dst, TBitmap32&, const TEffectValues& v) {
    TBitmap32 scratch;
    run(dst, scratch, v);
  });
  page.OnChange = [](const std::string&, TEffectPageState& state) {
    // The size bar is shown for the first entry of the list and hidden for the others.
    state.Visible["GaugeBar10"] = state.Values.Int("ComboBox10") == 0;
  };
  return page;
}

TEffectPage MirrorPage() {
  TEffectPage page;
  page.Caption = "Mirror";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {
      effect_pages::Combo("ComboBox5", "Mirror",
                          {"left to right", "right to left", "top to bottom", "bottom to top", "All using top left",
                           "All using top right", "All using bottom left", "All using bottom right"})};
  // Mirror works in place on dst, and the list entry is its mode number, so the order of the names
  // must stay as it is.
  effect_pages::SetPageRoutines(
      page, [](TBitmap32& dst, TBitmap32&, const TEffectValues& v) { Mirror(dst, v.Int("ComboBox5")); });
  return page;
}

TEffectPage MosaicPage() {
  TEffectPage page;
  page.Caption = "Mosaic";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {
      effect_pages::Combo("ComboBox2", "Shape",
                          {"Circles", "Multi Sided Polygons", "Diamonds", "Squares", "Stars", "Rectangles"}),
      effect_pages::Check("CheckBox6", "Random"),
      effect_pages::Check("CheckBox7", "Overlapping"),
      effect_pages::Bar("GaugeBar5", "Size", 2, 20, 10),
      effect_pages::Bar("GaugeBar4", "Intensity", 0, 255, 255),
      effect_pages::Swatch("MVShape3", "Grout", 0x000000, 0xFFFFFF)};
  auto run = [](TBitmap32& dst, const TBitmap32& src, const TEffectValues& v) {
    // The list entry is translated by MosaicShape first: "Diamonds" is entry 2 and reaches Mosaic
    // as shape 3. Passing the entry directly would swap diamonds and squares.
    Mosaic(dst, src, MosaicShape(v.Int("ComboBox2")), v.Int("GaugeBar5"), v.Int("GaugeBar4"), v.Int("CheckBox6") != 0,
           v.Int("CheckBox7") != 0, effect_pages::SwatchColor(v, "MVShape3"));
  };
  effect_pages::SetPageRoutines(page, run);
  return page;
}

TEffectPage PinchPage() {
  TEffectPage page;
  page.Caption = "Pinch";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {effect_pages::Bar("pinchbar", "Pinch Degree", -100, 100, 20),
                   effect_pages::Bar("radiusbar", "Pinch Size", 1, 100, 20),
                   effect_pages::Bar("twistbar", "Twist Degree", -360, 360, 0),
                   effect_pages::FreeSpin("SpinEdit42", "Center X"), effect_pages::FreeSpin("SpinEdit43", "Center Y")};
  auto run = [](TBitmap32& dst, const TBitmap32& src, const TEffectValues& v, int32_t cx, int32_t cy) {
    // Size and degree become fractions: a size of 20 is 0.2, and the degree runs from -1.0 to 1.0.
    // The twist stays in degrees.
    Pinch(dst, src, cx, cy, v.Int("radiusbar") / 100.0, v.Int("pinchbar") / 100.0, double(v.Int("twistbar")));
  };
  page.Apply = [run](TEffectImages& images, TBitmap32& target, const TEffectValues& v, const TEffectContext&) {
    run(target, images.Work, v, v.Int("SpinEdit42"), v.Int("SpinEdit43"));
    effect_pages::CopyPicture(images.Result, target);
  };
  page.Preview = [run](TEffectImages& images, const TEffectValues& v, const TEffectContext&) {
    // The centre is a pixel position and has to be scaled to the thumbnail. The radius is a
    // fraction already, so it is passed unscaled.
    run(images.Preview, images.Work, v, effect_pages::ScaleX(images, v.Int("SpinEdit42")),
        effect_pages::ScaleY(images, v.Int("SpinEdit43")));
  };
  return page;
}

TEffectPage PixelizePage() {
  TEffectPage page;
  page.Caption = "Pixelize";
  page.ResultIn = TEffectResultPlace::Result;
  TEffectControl clipArt;
  clipArt.Kind = TEffectControlKind::ClipArtButton;
  clipArt.Name = "StampTool";
  clipArt.Caption = "Change Clipart";
  clipArt.Visible = false;
  // The clip art button and the intensity bar start hidden because squares are selected first;
  // both serve the clip art entry.
  page.Controls = {
      effect_pages::Bar("TrackBar1", "Size", 2, 100, 2, "Edit2"),
      effect_pages::Radios("RadioGroup2", "Pixel representation",
                           {"Use squares to represent pixelization", "Use circles to represent pixelization",
                            "Use stars to represent pixelization", "Use Clipart to represent pixelization"},
                           0),
      effect_pages::Hidden(effect_pages::Bar("GaugeBar11", "Intensity:", 0, 255, 255)), clipArt};
  page.Apply = [](TEffectImages& images, TBitmap32& target, const TEffectValues& v, const TEffectContext& context) {
    // Gives target the same pixels as images.Work before the effect runs, because the clip art
    // branch also hands target to CircMosaic. The mosaic itself works on images.Work, which is
    // copied over target at the end.
    effect_pages::CopyPicture(target, images.Work);
    const int32_t size = v.Int("TrackBar1");
    switch (v.Int("RadioGroup2")) {
      case 0: Pixelize(size, images.Work); break;
      // Circles are shape 0 and stars shape 1 for CircMosaic, one less than their list entries,
      // while clip art is 3 in both.
      case 1: CircMosaic(size, images.Work, 0, {}, context.Gauge); break;
      case 2: CircMosaic(size, images.Work, 1, {}, context.Gauge); break;
      default: {
        TClipArtMosaic clip;
        // clip borrows target by address, so it must not be kept beyond this call. The bar's range
        // of 0 to 255 fits the one-byte opacity.
        clip.EffectImage = &target;
        clip.Stamps = context.ClipArt;
        clip.Opacity = uint8_t(v.Int("GaugeBar11"));
        CircMosaic(size, images.Work, 3, clip, context.Gauge);
        break;
      }
    }
    effect_pages::CopyPicture(target, images.Work);
    effect_pages::CopyPicture(images.Result, target);
  };
  // Clip art has no preview: the plain thumbnail stays.
  page.Preview = [](TEffectImages& images, const TEffectValues& v, const TEffectContext&) {
    // The size is not scaled to the thumbnail, unlike the curl size or the lens fields.
    const int32_t size = v.Int("TrackBar1");
    switch (v.Int("RadioGroup2")) {
      case 0: Pixelize(size, images.Work); break;
      case 1: CircMosaic(size, images.Work, 0); break;
      case 2: CircMosaic(size, images.Work, 1); break;
      default: return;
    }
    effect_pages::CopyPicture(images.Preview, images.Work);
  };
  page.OnChange = [](const std::string&, TEffectPageState& state) {
    const bool clip = state.Values.Int("RadioGroup2") == 3;
    state.Visible["GaugeBar11"] = clip;
    state.Visible["StampTool"] = clip;
  };
  return page;
}

TEffectPage RipplePage() {
  TEffectPage page;
  page.Caption = "Ripple";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {
      effect_pages::Bar("ampbar", "Amplitude", 1, 100, 6), effect_pages::Bar("Wavelenbar", "Wave Length", 1, 200, 6),
      effect_pages::Bar("phasebar", "Wave Phases", 0, 360, 2), effect_pages::Check("CheckBox2", "Reflect")};
  auto run = [](TBitmap32& dst, const TBitmap32& src, const TEffectValues& v) {
    // The rectangle covers all of dst, so the ripple is not limited to a part of the picture.
    Ripple(dst, src, v.Int("ampbar"), v.Int("Wavelenbar"), float(v.Int("phasebar")), v.Int("CheckBox2") != 0,
           WholePicture(dst));
  };
  effect_pages::SetPageRoutines(page, run);
  return page;
}

TEffectPage SpotlightPage() {
  TEffectPage page;
  page.Caption = "Spotlight";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {effect_pages::Radio("RadioButton5", "Diffuse", "SpotMode", true),
                   effect_pages::Radio("RadioButton6", "Glare", "SpotMode", false),
                   effect_pages::Swatch("MVShape6", "Light color", 0xFFFFFF, 0x000000),
                   effect_pages::Spin("SpinEdit35", "Width", 1, 10000, 100),
                   effect_pages::Spin("SpinEdit36", "Height", 1, 10000, 100),
                   effect_pages::FreeSpin("SpinEdit37", "Middle X"),
                   effect_pages::FreeSpin("SpinEdit38", "Middle Y")};
  page.Apply = [](TEffectImages& images, TBitmap32& target, const TEffectValues& v, const TEffectContext&) {
    // The lit area is the whole page base, and the size fields can't be below 1, so no check for
    // an empty spot is asked for here.
    RunSpotlight(target, images.Work, v, v.Int("SpinEdit37"), v.Int("SpinEdit38"), v.Int("SpinEdit35"),
                 v.Int("SpinEdit36"), images.PageBase.Width(), images.PageBase.Height(), false);
    effect_pages::CopyPicture(images.Result, target);
  };
  page.Preview = [](TEffectImages& images, const TEffectValues& v, const TEffectContext&) {
    // Centre and size are scaled along their own axes and the area is the thumbnail's. The last
    // argument turns on the check for a size that scaled down to nothing.
    RunSpotlight(images.Preview, images.Work, v, effect_pages::ScaleX(images, v.Int("SpinEdit37")),
                 effect_pages::ScaleY(images, v.Int("SpinEdit38")), effect_pages::ScaleX(images, v.Int("SpinEdit35")),
                 effect_pages::ScaleY(images, v.Int("SpinEdit36")), images.Thumb.Width(), images.Thumb.Height(), true);
  };
  // The glare spot stays round: its width and height follow one another.
  page.OnChange = [](const std::string& changed, TEffectPageState& state) {
    // Diffuse light may be oval, so its two sides stay independent.
    if (!state.Values.Int("RadioButton6")) return;
    // The field just edited leads: typing 80 as the width sets the height to 80, and the other way
    // round. Switching to glare alone changes neither field.
    if (changed == "SpinEdit35")
      state.Values.Ints["SpinEdit36"] = state.Values.Int("SpinEdit35");
    else if (changed == "SpinEdit36")
      state.Values.Ints["SpinEdit35"] = state.Values.Int("SpinEdit36");
  };
  return page;
}

TEffectPage SprayPage() {
  TEffectPage page;
  page.Caption = "Spray";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {effect_pages::Bar("TrackBar4", "Spray", 2, 100, 6)};
  effect_pages::SetPageRoutines(page, [](TBitmap32& dst, TBitmap32& work, const TEffectValues& v) {
    // Spray scatters the pixels of work in place, and dst receives them with the copy that
    // follows.
    Spray(v.Int("TrackBar4"), work);
    effect_pages::CopyPicture(dst, work);
  });
  return page;
}

TEffectPage TileMakerPage() {
  TEffectPage page;
  page.Caption = "Tile Maker";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {
      effect_pages::Bar("GaugeBar1", "Intensity", 0, 255, 125),
      effect_pages::Combo(
          "ComboBox8", "Tile",
          {"left to right", "top to bottom", "both with dominant center", "both with no dominant center"}, 2)};
  effect_pages::SetPageRoutines(page, [](TBitmap32& dst, TBitmap32& work, const TEffectValues& v) {
    // MakeTile reads work and builds the tile in dst, with the list entry as its mode. The order
    // of the "Tile" names is therefore part of the effect.
    MakeTile(dst, work, v.Int("GaugeBar1"), v.Int("ComboBox8"));
    // A later drawing of dst then replaces the pixels under it instead of blending with them.
    dst.SetDrawMode(dmOpaque);
  });
  return page;
}

TEffectPage WavePage() {
  TEffectPage page;
  page.Caption = "Wave";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {effect_pages::Radios("RadioGroup1", "Direction",
                                        {"Produce a wave from left to right", "Produce a wave from top to bottom",
                                         "Produce a wave from left to right and top to bottom"},
                                        0),
                   effect_pages::Bar("TrackBar2", "Wave Length:", 2, 100, 6),
                   effect_pages::Bar("Trackbar3", "Amplitude:", 2, 100, 6)};
  page.Apply = [](TEffectImages& images, TBitmap32& target, const TEffectValues& v, const TEffectContext& context) {
    if (context.Gauge) context.Gauge(0, 0);
    // The wave runs in place on target, as the preview does on its own image. images.Work is not
    // touched by this page.
    RunWave(target, v);
    effect_pages::CopyPicture(images.Result, target);
  };
  page.Preview = [](TEffectImages& images, const TEffectValues& v, const TEffectContext&) {
    RunWave(images.Preview, v);
  };
  page.OnChange = [](const std::string&, TEffectPageState& state) {
    // Entry 2 bends both ways, and RunWave then treats the bars as two wave lengths, so the
    // captions have to change with it.
    const bool both = state.Values.Int("RadioGroup1") == 2;
    state.Captions["TrackBar2"] = both ? "Horizontal Wave Length:" : "Wave Length:";
    state.Captions["Trackbar3"] = both ? "Vertical Wave Length:" : "Amplitude:";
  };
  return page;
}

TEffectPage WhirlpoolPage() {
  TEffectPage page;
  page.Caption = "Whirlpool";
  page.ResultIn = TEffectResultPlace::Result;
  page.Controls = {effect_pages::Bar("Whirlpoolbar", "Whirlpool", 1, 30, 10),
                   effect_pages::FreeSpin("SpinEdit40", "Center X"), effect_pages::FreeSpin("SpinEdit41", "Center Y"),
                   effect_pages::Radios("RadioGroup6", "Spiral Direction", {"Clockwise", "Counter Clockwise"}, 0)};
  auto run = [](TBitmap32& dst, const TBitmap32& src, const TEffectValues& v, int32_t cx, int32_t cy) {
    // The direction is the list entry itself, 0 for clockwise and 1 for counter clockwise.
    Whirlpool(dst, src, v.Int("Whirlpoolbar"), v.Int("RadioGroup6"), cx, cy);
  };
  page.Apply = [run](TEffectImages& images, TBitmap32& target, const TEffectValues& v, const TEffectContext&) {
    run(target, images.Work, v, v.Int("SpinEdit40"), v.Int("SpinEdit41"));
    effect_pages::CopyPicture(images.Result, target);
  };
  page.Preview = [run](TEffectImages& images, const TEffectValues& v, const TEffectContext&) {
    // Just the centre is scaled to the thumbnail. The strength is the same as in Apply.
    run(images.Preview, images.Work, v, effect_pages::ScaleX(images, v.Int("SpinEdit40")),
        effect_pages::ScaleY(images, v.Int("SpinEdit41")));
  };
  return page;
}

}  // namespace brm
