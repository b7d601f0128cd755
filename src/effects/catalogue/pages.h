// The effect pages of the catalogue, one function a page. Each returns the page's description
// with its Apply and Preview routines; the catalogue keeps one of each.
#pragma once

#include <string>
#include <vector>

#include "effects/effect_page.h"

namespace brm {

// Colour and tone.
TEffectPage AddNoisePage();
TEffectPage AutoContrastPage();
TEffectPage ColorCorrectionPage();
TEffectPage ConvertToGraysPage();
TEffectPage EqualizePage();
TEffectPage GammaCorrectionPage();
TEffectPage HalftonePage();
TEffectPage HueAndSaturationPage();
TEffectPage PosterizePage();
TEffectPage ReduceColorsPage();
TEffectPage SolarizePage();
TEffectPage ThresholdPage();

// Neighbourhood filters.
TEffectPage BlurPage();
TEffectPage BumpPage();
TEffectPage ContourPage();
TEffectPage MeltPage();
TEffectPage MotionPage();
TEffectPage OilPaintPage();
TEffectPage SharpenPage();
TEffectPage UserDefinedPage();

// Distortions, shapes and lights.
TEffectPage CloudPage();
TEffectPage CurlEdgesPage();
TEffectPage FuzzEdgePage();
TEffectPage LensPage();
TEffectPage MarbleizePage();
TEffectPage MeshPage();
TEffectPage MirrorPage();
TEffectPage MosaicPage();
TEffectPage PinchPage();
TEffectPage PixelizePage();
TEffectPage RipplePage();
TEffectPage SpotlightPage();
TEffectPage SprayPage();
TEffectPage TileMakerPage();
TEffectPage WavePage();
TEffectPage WhirlpoolPage();

// Effects made of several operations.
TEffectPage AcidWashPage();
TEffectPage DetectEdgesPage();
TEffectPage EnhancePhotoPage();
TEffectPage LineEngravePage();
TEffectPage PerspectivePage();
TEffectPage TexturePage();
TEffectPage TintPage();
TEffectPage WaterMarkPage();

// The perspective remap of "Perspective": `dst` (sized to `src`) turns opaque black and the rows
// from the far margin down to the near one show all of `src` squeezed into a trapezoid that widens
// downwards. A picture under 2 pixels high, or margins that meet or cross, copy `src` unchanged.
void PerspectiveRemap(TBitmap32& dst, const TBitmap32& src, int32_t nearMargin, int32_t farMargin, int32_t focalPoint);

// Every page above, in the order of the effect list.
std::vector<TEffectPage> CatalogueEffectPages();

}  // namespace brm
